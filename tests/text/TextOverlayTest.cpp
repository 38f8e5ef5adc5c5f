// The editing overlay over a document window's canvas: where it sits, and
// what it draws for box text, point text and a box being dragged out.

#include "../window/WindowTestSupport.h"
#include "TextTestSupport.h"

#include "support/SettledGeometry.h"
#include "support/TestEnvironment.h"
#include "text/ZVTT_CanvasText.h"
#include "window/ZVDocumentWindow.h"

#include <QImage>

#include <cmath>
#include <set>

namespace TextOverlayTest {

namespace {

using namespace texttest;

// QColor::rgb() yields this with alpha 255, so comparing pixels with it also demands an opaque
// frame.
const QColor kBlue(70, 140, 210);

// Tests share one text tool, so both ends of a test clear the state it may carry over. The raw
// pointers below own nothing and are set only once a window can be shown.
class TextOverlayTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches a window.
        if (IsSkipped())
            return;
        textTool().TT_setCurrentTextLayer(nullptr);
        // No gesture under way: earlier tests may leave the tool's last mouse-down action set.
        textTool().TT_setMouseDownAction(0);
        // The image is 200 high, which is why the tests turn a top-down y into a y-up one with 200
        // - y.
        ZVDrawWindowController& controller = makeDocument({320, 200});
        m_model = &documents.back()->magickWand();
        m_window = controller.window();
        m_window->move(40, 40);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_view = controller.view();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a skipped SetUp, when no window or document was
        // made.
        if (!canShowOpenGL())
            return;
        textTool().TT_setCurrentTextLayer(nullptr);
        textTool().TT_setWillNeedNewLayer(false);
        textTool().TT_setIsDragging(false);
        WindowFixture::TearDown();
    }

    // The overlay drawn on its own, and the screenshot saved under the name.
    QImage overlayImage(const QString& name)
    {
        // There is a content view only after TT_configureOverLayWindowIfNeeded, so a test calls
        // that first.
        ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*m_view).TT_getContentView();
        // The overlay is grabbed before the window because a caret image is used up by the first
        // drawing, and the returned image has to hold it. ARGB32 is not premultiplied, so its
        // pixels compare directly with QColor values.
        const QImage image = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        zvtest::saveScreenshot(image, name);
        // And the window with the canvas under it, to be looked at.
        zvtest::saveScreenshot(m_window->grab().toImage(), name + QStringLiteral("-window"));
        return image;
    }
    // An image point (y up) in the overlay's pixels.
    QPoint pixelOf(platform::Point base) const
    {
        const ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*m_view).TT_getContentView();
        // The local point still has y up, while image rows count from the top. In an overlay 200
        // high, local y 160 becomes row 40, the row just under that edge.
        const platform::Point local = overlay->TT_convertZVViewPointIntoLocal(base);
        return {int(local.x), int(overlay->height() - local.y)};
    }

    IMMagickWand* m_model = nullptr;
    QWidget* m_window = nullptr;
    ZVView* m_view = nullptr;
};

TEST_F(TextOverlayTest, theOverlayCoversTheClipViewFollowsItsResizesAndGoesAtCommit)
{
    ZVTT_CanvasText& text = ZVTT_CanvasText::of(*m_view);
    ASSERT_EQ(text.TT_getContentView(), nullptr);
    text.TT_configureOverLayWindowIfNeeded();
    ZVTT_OverlayWindowContentView* overlay = text.TT_getContentView();
    // Fatal on failure, since the lines below dereference the overlay.
    ASSERT_NE(overlay, nullptr);
    QWidget* clip = m_view->clipView()->widget();
    EXPECT_EQ(overlay->parentWidget(), clip);
    EXPECT_EQ(overlay->geometry(), clip->rect());
    EXPECT_EQ(text.TT_overlayWindowRect(), QRect(clip->mapToGlobal(QPoint()), clip->size()));
    // Clicks must fall through to the canvas underneath, and the overlay must not take the
    // keyboard focus from the text being edited.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);
    // A second call keeps the one overlay.
    text.TT_configureOverLayWindowIfNeeded();
    EXPECT_EQ(text.TT_getContentView(), overlay);

    // The overlay follows the window's size as the window system reports it.
    const QSize grown = m_window->size() + QSize(120, 60);
    // A resize may take effect only after the window system answers, so the test waits for the
    // window's size first and then for the overlay to catch up.
    m_window->resize(grown);
    EXPECT_EQ(zvtest::settledValue([&] { return m_window->size(); }, grown), grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == clip->rect(); }));
    // Repeats the awaited condition so that a failure prints both rectangles.
    EXPECT_EQ(overlay->geometry(), clip->rect());

    text.TT_removeTextOverlayWindow();
    EXPECT_EQ(text.TT_getContentView(), nullptr);
}

TEST_F(TextOverlayTest, anEditedBoxHasADashedFrameAndKnobsOnItsLongSides)
{
    struct Case {
        const char* name;
        platform::Rect box; // top-down text frame
        bool sideKnobsLeftRight;
    };
    // Both boxes are 200 wide, so the top edge has a middle knob in each case. Only the height
    // differs: sides of 100 have middle knobs, sides of 40 do not.
    for (const Case& c : {Case{"tall", {40, 40, 200, 100}, true}, Case{"flat", {40, 60, 200, 40}, false}}) {
        m_model->rootLayer()->removeAllSublayers();
        const auto layer = boxTextLayer(*m_model, "Box", c.box);
        layer->TT_setIsEditing(true);
        textTool().TT_setCurrentTextLayer(layer);
        // Needed in each round, because the end of the loop removes the overlay.
        ZVTT_CanvasText::of(*m_view).TT_configureOverLayWindowIfNeeded();
        const QImage image = overlayImage(QStringLiteral("overlay-box-") + c.name);

        // Along the top edge, away from the knobs: black and blue dashes, nothing else.
        const double flippedTop = 200 - c.box.origin.y;
        const QPoint from = pixelOf({c.box.origin.x, flippedTop});
        std::set<QRgb> colors;
        int changes = 0;
        QRgb last = 0;
        // The 80 pixels from 10 to 89 lie between the corner knob and the middle knob, which is
        // 100 from the corner at one pixel per image point.
        for (int x = from.x() + 10; x < from.x() + 90; ++x) {
            const QRgb pixel = image.pixel(x, from.y());
            colors.insert(pixel);
            // The first pixel has no predecessor, so it is not counted as a change.
            changes += x > from.x() + 10 && pixel != last;
            last = pixel;
        }
        // Equality of the sets requires both colors to occur and rejects a third, such as a blend
        // from antialiasing.
        EXPECT_EQ(colors, (std::set<QRgb>{QColor(Qt::black).rgb(), kBlue.rgb()})) << c.name;
        // Dashes of 4 over 80 pixels make 20 dashes and at least 19 changes; the limit of 18
        // leaves one to spare, while dashes of 5 would give at most 16 and fail.
        EXPECT_GE(changes, 80 / 4 - 2) << c.name << ": dashes of 4";
        // Knobs: white at each corner; at side midpoints only for long sides.
        const double left = c.box.origin.x;
        const double right = left + c.box.size.width;
        const double bottom = flippedTop - c.box.size.height;
        const auto white = [&](platform::Point at) {
            const QPoint p = pixelOf(at);
            // Two pixels right and up of the point is off the dashed lines that run through it,
            // yet still within a knob centered there.
            return image.pixel(p.x() + 2, p.y() - 2) == QColor(Qt::white).rgb();
        };
        for (const platform::Point corner : {platform::Point{left, bottom}, {left, flippedTop}, {right, flippedTop},
                                             {right, bottom}})
            EXPECT_TRUE(white(corner)) << c.name;
        // Rounded to a whole image point before it is mapped: 110 for the tall box, 120 for the
        // flat one.
        const double middleY = std::round((bottom + flippedTop) / 2);
        EXPECT_EQ(white({left, middleY}), c.sideKnobsLeftRight) << c.name;
        EXPECT_EQ(white({right, middleY}), c.sideKnobsLeftRight) << c.name;
        EXPECT_TRUE(white({std::round((left + right) / 2), flippedTop})) << c.name;
        ZVTT_CanvasText::of(*m_view).TT_removeTextOverlayWindow();
    }
}

TEST_F(TextOverlayTest, pointTextDrawsNothingAndANewBoxBeingDraggedHasNoKnobs)
{
    const auto point = pointTextLayer(*m_model, "<span style='font-size:30pt'>Point</span>", {60, 100});
    point->TT_setIsEditing(true);
    textTool().TT_setCurrentTextLayer(point);
    ZVTT_CanvasText::of(*m_view).TT_configureOverLayWindowIfNeeded();
    const QImage empty = overlayImage(QStringLiteral("overlay-point"));
    int drawn = 0;
    // Counts pixels with any alpha at all, so even a faint trace of a frame fails.
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            drawn += qAlpha(empty.pixel(x, y)) != 0;
    EXPECT_EQ(drawn, 0);

    // With no current layer, the box comes from the tool's own drag state alone: a new layer is
    // awaited, a drag is under way, and the rectangle is given top-down. The overlay is still the
    // one set up above.
    textTool().TT_setCurrentTextLayer(nullptr);
    textTool().TT_setWillNeedNewLayer(true);
    textTool().TT_setIsDragging(true);
    textTool().TT_setFrameDrawRect({50, 50, 120, 80});
    const QImage dragged = overlayImage(QStringLiteral("overlay-dragged"));
    const QPoint corner = pixelOf({50, 200 - 50});
    // Either color will do, since the test does not depend on where the dashes start.
    const QRgb edge = dragged.pixel(corner.x() + 1, corner.y());
    EXPECT_TRUE(edge == QColor(Qt::black).rgb() || edge == kBlue.rgb());
    // This pixel lies diagonally inside the corner, where a knob or a filled box would show.
    EXPECT_EQ(qAlpha(dragged.pixel(corner.x() + 2, corner.y() + 2)), 0) << "no knob";
}

TEST_F(TextOverlayTest, aCaretImageIsDrawnOnceAtItsOrigin)
{
    ZVTT_CanvasText::of(*m_view).TT_configureOverLayWindowIfNeeded();
    ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*m_view).TT_getContentView();
    QImage caret(1, 20, QImage::Format_ARGB32_Premultiplied);
    caret.fill(Qt::white);
    // The origin is the caret's lower end with y up, so its 20 rows lie directly above this pixel
    // row. Rows 5 and 19 above it must be white and row 21 clear; the next column must be clear
    // too, as the caret is one pixel wide.
    const QPoint bottom = pixelOf({100, 80});
    const auto caretShown = [&](const QImage& image) {
        return image.pixel(bottom.x(), bottom.y() - 5) == QColor(Qt::white).rgb()
            && qAlpha(image.pixel(bottom.x() + 1, bottom.y() - 5)) == 0
            && image.pixel(bottom.x(), bottom.y() - 19) == QColor(Qt::white).rgb()
            && qAlpha(image.pixel(bottom.x(), bottom.y() - 21)) == 0;
    };

    // Not while the edited layer is not alone selected under the text tool.
    overlay->TT_displayWithZoom(1, false);
    overlay->TT_drawInsertationPointImage(caret, {100, 80});
    EXPECT_FALSE(caretShown(overlayImage(QStringLiteral("overlay-caret-not-editing"))));

    // The caret is handed over again after the flag changes, so this drawing does not depend on
    // what became of the first one.
    overlay->TT_displayWithZoom(1, true);
    overlay->TT_drawInsertationPointImage(caret, {100, 80});
    // A null image passed before the drawing must not discard the caret that is waiting.
    overlay->TT_drawInsertationPointImage(QImage(), {});
    EXPECT_TRUE(caretShown(overlayImage(QStringLiteral("overlay-caret"))));
    EXPECT_TRUE(overlay->TT_insertationPointImage().isNull()) << "consumed by the drawing";
    // This grabs the overlay anew with no caret handed over since, so a caret kept from the last
    // drawing would show up here.
    EXPECT_FALSE(caretShown(overlayImage(QStringLiteral("overlay-caret-after")))) << "drawn once";
}

} // namespace

}  // namespace TextOverlayTest
