// The text tool on a document window's canvas: creating point and box text,
// the hit zones and cursors of the edited box, moving and resizing it, and
// opening an existing layer by a click.

#include "TextToolWindowSupport.h"

#include "support/X11Windows.h"
#include "tools/ZVCursors.h"
#include "text/ZVTT_PointTextLayout.h"
#include "transform/ZVTransformCursors.h"

#include <QFontMetricsF>

namespace ZVTextToolGesturesTest {

namespace {

using namespace texttest;

class ZVTextToolGesturesTest : public TextToolWindowFixture {};

TEST_F(ZVTextToolGesturesTest, aClickMakesPointTextAndADragMakesBoxText)
{
    struct Case {
        const char* name;
        platform::Point down;
        std::vector<platform::Point> drags;
        platform::Point up;
        bool box;
        platform::Point offset;
        platform::Size size;
        platform::Point origin;
    };
    // The font is measured on the text system's own paint device, as ascents depend on the
    // device's resolution.
    const double ascent = QFontMetricsF(tool().TT_lastTypingAttributes().font(), ZVTT_TextSystem::paintDevice()).ascent();
    // The layer's frame is the box with a margin on each side, and the rows fit a margin of 50 or
    // a tenth of the side, whichever is larger. A drag of 300 × 40 gives 400 × 140 with its origin
    // 50 up and left of the box; 1000 × 700 has margins of 100 and 70 and gives 1200 × 840. For
    // the click, 80 - 50 = 30 is the baseline less the margin, and taking off the ascent gives the
    // origin's y.
    const Case cases[] = {
        // Point text: the frame of an empty text, its first baseline through the click.
        {"click", {100, 80}, {}, {100, 80}, false, {50, 50}, {105, 150}, {50, std::round(30 - ascent)}},
        // One drag event, however short, makes box text.
        {"one drag", {40, 40}, {{41, 40}}, {41, 40}, true, {50, 50}, {101, 100}, {-10, -10}},
        {"300 x 40", {10, 20}, {{200, 50}, {310, 60}}, {310, 60}, true, {50, 50}, {400, 140}, {-40, -30}},
        {"dragged up and left", {200, 150}, {{100, 100}}, {100, 100}, true, {50, 50}, {200, 150}, {50, 50}},
        {"1000 x 700", {-300, -200}, {{700, 500}}, {700, 500}, true, {100, 70}, {1200, 840}, {-400, -270}},
    };
    // Names count on from one case to the next, so the order of the cases and the layers left by
    // earlier ones matter.
    int number = 0;
    for (const Case& c : cases) {
        gesture(c.down, c.drags, c.up);
        const auto layer = tool().TT_getCurrentTextLayer();
        ASSERT_TRUE(layer) << c.name;
        ++number;
        EXPECT_EQ(layer->name(), QStringLiteral("Text Layer %1").arg(number)) << c.name;
        EXPECT_EQ(layer->TT_hasBox(), c.box) << c.name;
        EXPECT_EQ(layer->TT_getDrawOffsetPoint(), c.offset) << c.name;
        EXPECT_EQ(layer->TT_getLayerSize(), c.size) << c.name;
        EXPECT_EQ(layer->TT_getLayerOrigin(), c.origin) << c.name;
        if (!c.box)
            EXPECT_EQ(layer->TT_getOriginalMouseDownPoint(), c.down) << c.name;
        EXPECT_TRUE(layer->TT_isEditing() && layer->TT_isFIrstEditing()) << c.name;
        EXPECT_EQ(palette.selected, ZVLayerList{layer}) << c.name;
        // The front of sublayers is the topmost layer.
        EXPECT_EQ(m_model->rootLayer()->sublayers().front(), layer) << c.name << ": above the selected layer";
        // The plain commit keeps the empty layer, so that the next one is numbered on.
        tool().TT_Action_CommitCurrentEditing();
    }
}

TEST_F(ZVTextToolGesturesTest, aNewLayerTakesThePlaceOfAnEmptyUnmaskedBitmapLayerAndUndoBringsItBack)
{
    const IMBaseLayer::Pointer background = m_model->layersList().front();
    const IMBaseLayer::Pointer empty = bitmapLayer(QStringLiteral("Empty"), 320, 200, {0, 0}, 1);
    m_model->rootLayer()->insertSublayer(empty, 0);
    palette.selected = {empty};
    // The fixture's palette answers whether a layer is empty from this set, so the layer has to be
    // entered by hand.
    palette.empty.insert(empty.get());

    click({60, 60});
    const auto text = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(text);
    EXPECT_EQ(tool().TT_emptyLayerReplacedByTextLayer(), empty);
    // The text layer stands where the empty one was, and the empty one has left the tree; only the
    // tool still knows it as the replaced layer.
    EXPECT_EQ(m_model->rootLayer()->sublayers(), (IMLayerList{text, background}));
    // Without any text the layer would be removed by the Escape commit, and there would be no new
    // layer to undo.
    type(QStringLiteral("Kept"));
    settle();
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_EQ(tool().TT_emptyLayerReplacedByTextLayer(), nullptr) << "dropped at the end of the first edit";

    platform::UndoManager& undo = *m_document->undoManager();
    settle();
    ASSERT_EQ(undo.undoActionName(), "New Text Layer");
    undo.undo();
    // One undo does both: it takes the text layer out and puts the empty one back at its old place
    // above the background.
    EXPECT_EQ(m_model->rootLayer()->sublayers(), (IMLayerList{empty, background}));
}

TEST_F(ZVTextToolGesturesTest, quickMaskModeIgnoresTheMouse)
{
    m_model->setQuickMaskMode(true);
    click({60, 60});
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), nullptr);
    EXPECT_EQ(topTextLayer(), nullptr);
    m_model->setQuickMaskMode(false);
}

TEST_F(ZVTextToolGesturesTest, theEditedBoxHasItsHitZonesInScreenPointsAtEveryZoom)
{
    for (const float zoom : {1.0f, 2.0f}) {
        m_view->setZoom(zoom);
        QTest::qWait(20);
        // A box of 200 × 100 whose top-left corner is (60, 50), top-down.
        gesture({60, 50}, {{260, 150}}, {260, 150});
        const auto layer = tool().TT_getCurrentTextLayer();
        ASSERT_TRUE(layer && layer->TT_hasBox());
        const platform::Rect f = layer->TT_getLayerFrame(true, true);
        ASSERT_EQ(f, (platform::Rect{60, 50, 200, 100}));
        // The corners run from the frame's origin with y up: a is left-bottom, b left-top, c
        // right-top and d right-bottom.
        const platform::Point a{f.origin.x, f.origin.y};
        const platform::Point b{f.origin.x, f.origin.y + f.size.height};
        const platform::Point c{f.origin.x + f.size.width, f.origin.y + f.size.height};
        const platform::Point d{f.origin.x + f.size.width, f.origin.y};
        const auto mid = [](platform::Point u, platform::Point v) { return platform::Point{(u.x + v.x) / 2, (u.y + v.y) / 2}; };
        struct Zone {
            const char* name;
            platform::Point from;
            platform::Point screenOffset; // y up
            int action;
        };
        // Action 1 is the inside and 2 anywhere beyond the box. From 3 to 10 the knobs go round
        // from left-bottom by way of the top, corners odd and sides even. A side answers along its
        // whole length, not just at its middle knob: 6 points out still counts and 15 doesn't. At
        // the corner, 10 out both ways hits the knob and 12 misses it.
        const Zone zones[] = {
            {"inside", mid(a, c), {0, 0}, 1},
            {"one pixel out", a, {-0.5 * zoom, 10}, 1},
            {"left-bottom knob", a, {-10, -10}, 3},
            {"left middle", mid(a, b), {-10, 0}, 4},
            {"left-top knob", b, {-10, 10}, 5},
            {"top middle", mid(b, c), {0, 10}, 6},
            {"right-top knob", c, {10, 10}, 7},
            {"right middle", mid(c, d), {10, 0}, 8},
            {"right-bottom knob", d, {10, -10}, 9},
            {"bottom middle", mid(d, a), {0, -10}, 10},
            {"left band", a, {-6, 30}, 4},
            {"top band", b, {40, 6}, 6},
            {"right band", d, {6, 30}, 8},
            {"bottom band", a, {40, -6}, 10},
            {"beyond the band", a, {-15, 30}, 2},
            {"beyond the knob", a, {-12, -12}, 2},
        };
        for (const Zone& zone : zones) {
            // Offsets are in screen points, so they shrink in the image as the zoom grows: 10
            // points are 5 image pixels at zoom 2. The row "one pixel out" multiplies by the zoom
            // first and so stays half an image pixel outside at both zooms.
            const platform::Point p{zone.from.x + zone.screenOffset.x / zoom, zone.from.y + zone.screenOffset.y / zoom};
            EXPECT_EQ(tool().TT_getMousePositionActionForBaseZVViewPoint(p), zone.action) << zone.name << " at " << zoom;
        }
        // The next round drags from the same corner; with this edit still open, that drag would
        // act on the old box instead of making a new one.
        tool().TT_Action_CommitCurrentEditing();
    }

    const auto same = [](const QCursor& a, const QCursor& b) { return ZVCursorExtensions::isSameCursor(a, b); };
    const QCursor iBeam = ZVCursorExtensions::cursorWithImage(QStringLiteral("TypeCursor"), {9, 13});
    EXPECT_TRUE(same(tool().TT_cursorForAction(1, false), iBeam));
    EXPECT_EQ(tool().TT_cursorForAction(1, true).shape(), Qt::CrossCursor) << "with Option over the text";
    // Action 0 has the same cursor as the inside of the text.
    EXPECT_TRUE(same(tool().TT_cursorForAction(0, false), iBeam));
    EXPECT_TRUE(same(tool().TT_cursorForAction(2, false), TransformCursors::transformCursor_Move()));
    // Opposite corners share a cursor: left-bottom and right-top lie on one diagonal, left-top and
    // right-bottom on the other.
    for (const int diagonal : {3, 7})
        EXPECT_TRUE(same(tool().TT_cursorForAction(diagonal, false), ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()));
    for (const int diagonal : {5, 9})
        EXPECT_TRUE(same(tool().TT_cursorForAction(diagonal, false), ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()));
    for (const int side : {4, 8})
        EXPECT_TRUE(same(tool().TT_cursorForAction(side, false), ZVCursorExtensions::zanvoraResizeHorizontalCursor()));
    for (const int side : {6, 10})
        EXPECT_TRUE(same(tool().TT_cursorForAction(side, false), ZVCursorExtensions::zanvoraResizeVerticalCursor()));
}

TEST_F(ZVTextToolGesturesTest, thePointerSetsTheCursorOverTheEditedBox)
{
    gesture({60, 50}, {{260, 150}}, {260, 150});
    // cursorForView takes no position, so the real pointer is moved to the point first. The points
    // are image coordinates with y down.
    const auto cursorAt = [&](platform::Point image) {
        zvtest::movePointerTo(m_view->mapToGlobal(widgetPoint(image)));
        return tool().cursorForView(*m_view);
    };
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(cursorAt({150, 100}), tool().TT_cursorForAction(1, false)));
    // 5 right of and 5 below the corner at (260, 150), which is on the right-bottom knob.
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(cursorAt({265, 155}), ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()));
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(cursorAt({20, 20}), TransformCursors::transformCursor_Move()));
}

TEST_F(ZVTextToolGesturesTest, dragsMoveTheLayerAndResizeTheBoxThroughItsFixedCorner)
{
    gesture({60, 50}, {{260, 150}}, {260, 150});
    const auto layer = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(layer);

    // Anywhere away from the box moves it.
    gesture({20, 180}, {{30, 170}}, {40, 185});
    EXPECT_EQ(layer->TT_getLayerFrame(false, true), (platform::Rect{80, 55, 200, 100}));
    EXPECT_TRUE(tool().TT_needSaveUndo());

    // The right-bottom knob dragged past the left edge: the box flips over.
    gesture({283, 158}, {{200, 120}, {30, 190}}, {30, 190});
    EXPECT_EQ(layer->TT_getLayerFrame(false, true), (platform::Rect{30, 55, 50, 135}));
    EXPECT_EQ(layer->TT_getDrawOffsetPoint(), (platform::Point{50, 50}));
    // A side moves one edge only.
    gesture({55, 193}, {{55, 150}}, {55, 150});
    EXPECT_EQ(layer->TT_getLayerFrame(false, true), (platform::Rect{30, 55, 50, 95}));
    // The action is back at 0 once the resize is over.
    EXPECT_EQ(tool().TT_mouseDownAction(), 0);
}

TEST_F(ZVTextToolGesturesTest, aClickOnAVisibleTextLayerOpensItAndAHiddenOneIsPassedOver)
{
    const auto shown = pointTextLayer(*m_model, "<span style='font-size:40pt'>Shown</span>", {40, 80});
    const auto hidden = pointTextLayer(*m_model, "<span style='font-size:40pt'>Hidden</span>", {40, 160});
    hidden->setVisible(false);

    click({60, 150});
    const auto made = tool().TT_getCurrentTextLayer();
    ASSERT_TRUE(made);
    EXPECT_NE(made, hidden) << "a new layer over the hidden one";
    EXPECT_FALSE(hidden->TT_isEditing());
    // Escape removes a new layer that is still empty, whereas the plain commit would keep it and
    // spoil the count at the end.
    tool().TT_Action_CommitCurrentEditingWithESC();
    EXPECT_FALSE(made->parentLayer()) << "empty, and gone with Escape";

    click({60, 70});
    EXPECT_EQ(tool().TT_getCurrentTextLayer(), shown);
    EXPECT_TRUE(shown->TT_isEditing());
    // The click that opened the layer keeps an action of its own, 11, after the release.
    EXPECT_EQ(tool().TT_mouseDownAction(), 11);
    EXPECT_EQ(palette.selected, ZVLayerList{shown});
    int textLayers = 0;
    for (const auto& layer : m_model->layersList())
        textLayers += layer->isTextLayer();
    // Shown and hidden are the two; a third would mean that the click had made a layer instead of
    // opening one.
    EXPECT_EQ(textLayers, 2) << "no layer was made";
}

// Where the edited box's view and the overlay's frame sit at a zoom below 1.
TEST_F(ZVTextToolGesturesTest, theEditedViewAndTheOverlayFrameFollowTheZoom)
{
    // The box is given with y down. Its layer's origin lies the margin of 50 up and left of it, at
    // (10, 20).
    const auto layer = boxTextLayer(*m_model, "Box", {60, 70, 200, 100});
    ASSERT_EQ(layer->TT_getLayerOrigin(), (platform::Point{10, 20}));
    struct Case {
        float zoom;
        platform::Rect frame; // the view's, y up in the canvas's view coordinates
    };
    // The view's frame has y up, so on a canvas 200 high the box's y is 200 - 70 - 100 = 30. At
    // zoom 0.5 the frame is halved, but the bounds stay 200 × 100 because the text is laid out in
    // image pixels.
    for (const Case& c : {Case{1, {60, 30, 200, 100}}, Case{0.5f, {30, 15, 100, 50}}}) {
        m_view->setZoom(c.zoom);
        QTest::qWait(30);
        tool().TT_startToEditTextLayer(layer, false);
        EXPECT_EQ(editedView().frame(), c.frame) << c.zoom;
        EXPECT_EQ(editedView().boundsSize(), (platform::Size{200, 100})) << c.zoom;

        // On the overlay's pixels: the dashed top edge starts over the canvas
        // pixel of the frame's top-left corner.
        ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*m_view).TT_getContentView();
        ASSERT_TRUE(overlay);
        // The repaint happens in the event loop, so the wait has to come before the overlay is
        // grabbed.
        m_view->update();
        QTest::qWait(50);
        // In this format the colour and alpha values can be compared directly, without
        // premultiplication.
        const QImage image = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        zvtest::saveScreenshot(image, QStringLiteral("zoom-%1-overlay").arg(c.zoom));
        zvtest::saveScreenshot(m_window->grab().toImage(), QStringLiteral("zoom-%1-window").arg(c.zoom));
        // With y up, the top edge is the origin's y plus the height.
        const QPointF canvasPixel =
            m_view->widgetPointFromViewPoint({c.frame.origin.x, c.frame.origin.y + c.frame.size.height});
        // The overlay is a widget of its own, so the point goes through global coordinates to get
        // from the canvas to it.
        const QPoint corner = overlay->mapFromGlobal(m_view->mapToGlobal(canvasPixel.toPoint()));
        // The dashes alternate between these two colours without gaps, so each pixel on the edge
        // has to be one of them.
        const auto dash = [&](int x, int y) {
            const QRgb pixel = image.pixel(x, y);
            return pixel == QColor(Qt::black).rgb() || pixel == QColor(70, 140, 210).rgb();
        };
        int edge = 0;
        int above = 0;
        // From 8 to 40 right of the corner there are 32 pixels, clear of the corner's knob and, at
        // zoom 0.5 with an edge of 100, short of the middle one at 50. Three pixels above the edge
        // the overlay must be fully transparent.
        for (int x = corner.x() + 8; x < corner.x() + 40; ++x) {
            edge += dash(x, corner.y());
            above += qAlpha(image.pixel(x, corner.y() - 3)) != 0;
        }
        EXPECT_EQ(edge, 32) << "the top edge at " << c.zoom;
        EXPECT_EQ(above, 0) << "nothing above it at " << c.zoom;
        // At zoom 0.5 the side is 50 high with its knob around 25, so only the 10 pixels from 8 to
        // 18 are counted.
        int left = 0;
        // Short of the side's middle knob.
        for (int y = corner.y() + 8; y < corner.y() + 18; ++y)
            left += dash(corner.x(), y);
        EXPECT_EQ(left, 10) << "the left edge at " << c.zoom;
        tool().TT_Action_CommitCurrentEditing();
    }
}

} // namespace

}  // namespace ZVTextToolGesturesTest
