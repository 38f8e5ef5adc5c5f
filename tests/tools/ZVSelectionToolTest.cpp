// The selection tool base through the marquee on a real canvas: the mode the
// left Shift and Option keys choose, the cursors, moving the selection's
// outline by dragging and with the arrow keys, and the mode buttons' cells.

#include "MarqueeTestSupport.h"

#include "controls/UmbraImages.h"
#include "tools/ZVCursors.h"
#include "tools/ZVSelectionModeMatrix.h"
#include "tools/ZVSelectionTypeButtonCell.h"

#include <QPainter>

namespace ZVSelectionToolTest {

namespace {

using marqueetest::MarqueeFixture;
namespace Key = platform::MacKey;

class ZVSelectionToolTest : public MarqueeFixture {
protected:
    void SetUp() override
    {
        MarqueeFixture::SetUp();
        if (IsSkipped())
            return;
        // Away from the canvas's edges and the background layer's centre.
        selection->selectRect({100, 100, 50, 40}, 0);
        endTurn();
        original = selection->maskOffset();
    }

    platform::Point moved() const
    {
        return {selection->maskOffset().x - original.x, selection->maskOffset().y - original.y};
    }
    // A press inside the selection at tool point (120, 120), dragged by (dx, dy).
    void moveBy(double dx, double dy, bool release = true)
    {
        press(*marquee, {120, 121});
        dragTo(*marquee, {120 + dx / 2, 121 + dy / 2});
        dragTo(*marquee, {120 + dx, 121 + dy});
        if (release)
            this->release(*marquee, {120 + dx, 121 + dy});
    }

    platform::Point original;
};

TEST_F(ZVSelectionToolTest, TheLeftModifierKeysChooseTheModeWhileASelectionExists)
{
    ZVSelectionModeMatrix* buttons = marquee->selectionModeMatrix();
    ASSERT_TRUE(buttons);
    struct Case {
        std::initializer_list<quint16> keys;
        int storedMode;
        int mode;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{}, 2, 2},
        {{Key::Shift, Key::Option}, 0, 3},
        {{Key::Shift}, 2, 1},
        {{Key::Option}, 0, 2},
        // The right-hand keys change nothing.
        {{Key::RightShift}, 0, 0},
        {{Key::RightOption}, 3, 3},
        {{Key::RightShift, Key::RightOption}, 1, 1},
    };
    for (const Case& c : cases) {
        marquee->setOptionValue(c.storedMode, ZVSelectionTool::modeOptionName);
        marquee->activate();
        for (const quint16 key : c.keys)
            setKey(*marquee, key, true);
        SCOPED_TRACE(testing::Message() << "keys " << c.keys.size() << " stored " << c.storedMode);
        EXPECT_EQ(marquee->selectionInfoSelectionMode(), c.mode);
        EXPECT_EQ(buttons->selectedTag(), c.mode);
        // Showing a held key's mode does not store it.
        EXPECT_EQ(marquee->userInterfaceSelectionMode(), c.storedMode);
        const QCursor expected[] = {marquee->newSelectionCursor(), marquee->addSelectionCursor(),
                                    marquee->minusSelectionCursor(), marquee->intersectionSelectionCursor()};
        QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
        EXPECT_TRUE(ZVCursorExtensions::isSameCursor(marquee->cursorForView(*view), expected[c.mode]));
        for (const quint16 key : c.keys)
            setKey(*marquee, key, false);
        EXPECT_EQ(buttons->selectedTag(), c.storedMode);
    }
    // The four cursors differ.
    EXPECT_FALSE(ZVCursorExtensions::isSameCursor(marquee->newSelectionCursor(), marquee->addSelectionCursor()));
    EXPECT_FALSE(ZVCursorExtensions::isSameCursor(marquee->minusSelectionCursor(),
                                                  marquee->intersectionSelectionCursor()));
    EXPECT_EQ(marquee->newSelectionCursor().hotSpot(), QPoint(9, 7));
    EXPECT_EQ(ZVSelectionTool::selectionMoveCursor().hotSpot(), QPoint(2, 0));

    // The buttons follow whoever writes the key.
    marquee->setOptionValue(3, ZVSelectionTool::modeOptionName);
    EXPECT_EQ(buttons->selectedTag(), 3);

    // A click on a button stores its mode; the release of a drag shows it again.
    buttons->selectCellWithTag(1);
    marquee->selectionModeChanged();
    EXPECT_EQ(marquee->userInterfaceSelectionMode(), 1);
    setKey(*marquee, Key::Option, true);
    press(*marquee, {300, 250});
    EXPECT_EQ(buttons->selectedTag(), 2);
    setKey(*marquee, Key::Option, false);
    dragTo(*marquee, {320, 270});
    release(*marquee, {320, 270});
    EXPECT_EQ(buttons->selectedTag(), 1);
}

TEST_F(ZVSelectionToolTest, WithoutASelectionEveryPressIsNewAndTheButtonsKeepTheStoredMode)
{
    selection->deselect();
    endTurn();
    marquee->setOptionValue(2, ZVSelectionTool::modeOptionName);
    marquee->_restoreRealSelectionMode();
    holdKeys({Key::Shift, Key::Option});
    press(*marquee, {50, 51});
    EXPECT_EQ(marquee->selectionInfoSelectionMode(), 0);
    EXPECT_EQ(marquee->selectionModeMatrix()->selectedTag(), 2);
    // In new mode the held keys constrain the shape instead.
    EXPECT_TRUE(marquee->selectionInfo().constrainToSquare);
    EXPECT_TRUE(marquee->selectionInfo().fromCenter);
    release(*marquee, {60, 56});
    EXPECT_EQ(marquee->selectionModeMatrix()->selectedTag(), 2);
}

TEST_F(ZVSelectionToolTest, OverTheSelectionInNewModeTheCursorIsTheMoveCursor)
{
    const auto pointAt = [&](double x, double y) {
        QCursor::setPos(view->mapToGlobal(view->widgetPointFromViewPoint({x, y}).toPoint()));
        return marquee->cursorForView(*view);
    };
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(pointAt(120.5, 121.5), ZVSelectionTool::selectionMoveCursor()));
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(pointAt(60.5, 61.5), marquee->newSelectionCursor()));
    // Shift over the selection: add mode, so the add cursor.
    holdKeys({Key::Shift});
    EXPECT_TRUE(ZVCursorExtensions::isSameCursor(pointAt(120.5, 121.5), marquee->addSelectionCursor()));
}

TEST_F(ZVSelectionToolTest, AClickInsideRemovesTheSelectionAndADragBackWhereItStartedRegistersNothing)
{
    press(*marquee, {120, 121});
    release(*marquee, {120, 121});
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(undo->undoActionName(), "Deselect");
    undo->undo();
    endTurn();
    ASSERT_TRUE(selection->hasSelection());

    press(*marquee, {120, 121});
    dragTo(*marquee, {135, 121});
    dragTo(*marquee, {120, 121});
    release(*marquee, {120, 121});
    EXPECT_TRUE(selection->hasSelection());
    EXPECT_EQ(moved(), (platform::Point{0, 0}));
    // The top step is still the selection made in the set-up.
    EXPECT_EQ(undo->undoActionName(), "Selection");
}

TEST_F(ZVSelectionToolTest, DragsMoveTheSelectionByWholePixelsAndShiftKeepsToAnAxisOrADiagonal)
{
    struct Case {
        double dx, dy;
        bool shift;
        platform::Point expected;
    };
    const Case cases[] = {
        {10.4, 0, false, {10, 0}},
        {10.5, 0, false, {11, 0}},
        {-10.5, 0, false, {-11, 0}},
        {30, 4, true, {30, 0}},
        {4, -30, true, {0, -30}},
        {20, 18, true, {18, 18}},
        {-20, 18, true, {-18, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << (c.shift ? " with Shift" : ""));
        // Shift at the press would choose add mode: it is pressed during the move.
        press(*marquee, {120, 121});
        if (c.shift)
            setKey(*marquee, Key::Shift, true);
        dragTo(*marquee, {120 + c.dx, 121 + c.dy});
        EXPECT_EQ(moved(), c.expected);
        setKey(*marquee, Key::Shift, false);
        release(*marquee, {120 + c.dx, 121 + c.dy});
        undo->undo();
        endTurn();
        ASSERT_EQ(moved(), (platform::Point{0, 0}));
    }

    // The ants' pattern travels with the outline: the phase follows each step.
    selection->pauseSelectionAnimation();
    const std::int32_t phase = selection->selectionAnimationState();
    moveBy(6, 0, false);
    EXPECT_EQ(selection->selectionAnimationState(), (phase - 6 + 16) % 16);
    release(*marquee, {126, 121});
    undo->undo();
    endTurn();
    selection->resumeSelectionAnimation();

    // Shift pressed and released mid-drag takes effect at once.
    moveBy(30, 4, false);
    EXPECT_EQ(moved(), (platform::Point{30, 4}));
    setKey(*marquee, Key::Shift, true);
    EXPECT_EQ(moved(), (platform::Point{30, 0}));
    setKey(*marquee, Key::Shift, false);
    EXPECT_EQ(moved(), (platform::Point{30, 4}));
    release(*marquee, {150, 125});
}

TEST_F(ZVSelectionToolTest, AMoveSnapsToAGuideShowsItsOffsetAndIsOneUndoStep)
{
    // A vertical guide two pixels right of where the right edge lands.
    document->addGuide({{"ZVGuidePositionKey", 162}, {"ZVGuideOrientationKey", 1}});
    endTurn();
    moveBy(10, 0, false);
    EXPECT_EQ(moved(), (platform::Point{12, 0}));
    release(*marquee, {130, 121});

    undo->undo();
    endTurn();
    EXPECT_EQ(moved(), (platform::Point{0, 0}));

    // Down in the view is y down: the label's ΔY is positive.
    press(*marquee, {120, 121});
    dragTo(*marquee, {121, 116});
    dragTo(*marquee, {120, 111});
    EXPECT_EQ(moved(), (platform::Point{0, -10}));
    EXPECT_EQ(labelText(), QStringLiteral("ΔX: 0 px, ΔY: 10 px"));
    release(*marquee, {120, 111});
    EXPECT_EQ(labelText(), QString());
    EXPECT_EQ(undo->undoActionName(), "Move Selection");
    // The intermediate positions are no steps of their own.
    undo->undo();
    endTurn();
    EXPECT_EQ(moved(), (platform::Point{0, 0}));
    EXPECT_EQ(undo->undoActionName(), "Add Guide");
}

TEST_F(ZVSelectionToolTest, ArrowKeysMoveTheSelectionAndDoNothingWithoutOne)
{
    const auto key = [&](quint16 code, quint32 flags) {
        marquee->keyDownAtPoint({0, 0}, flags, toolstest::keyEvent({}, code, flags), *view);
        endTurn();
    };
    key(Key::RightArrow, ZVModifiers::shift);
    EXPECT_EQ(moved(), (platform::Point{10, 0}));
    key(Key::UpArrow, 0);
    EXPECT_EQ(moved(), (platform::Point{10, 1}));
    // Arrows as characters, a later one of the same axis winning.
    marquee->keyDownAtPoint({0, 0}, 0, toolstest::keyEvent(QString(QChar(0xF702)) + QChar(0xF703), 0xffff), *view);
    EXPECT_EQ(moved(), (platform::Point{11, 1}));
    EXPECT_EQ(undo->undoActionName(), "Move Selection");

    selection->deselect();
    endTurn();
    key(Key::LeftArrow, 0);
    EXPECT_EQ(undo->undoActionName(), "Deselect");
}

TEST_F(ZVSelectionToolTest, PointsAreClampedIntoTheImage)
{
    struct Case {
        platform::Point in, out;
    };
    for (const Case& c : {Case{{-3, 500}, {0, 299}}, Case{{450.5, -0.5}, {399, 0}}, Case{{12.25, 7.5}, {12.25, 7.5}}})
        EXPECT_EQ(marquee->constrainPoint(c.in, *view), c.out);
}

// The cells of the options.

TEST(ZVSelectionTypeButtonCellTest, PlusDarkerAddsAndTakesOneAndTheCellDrawsOnlyItsIcon)
{
    // Opaque pixels add and take one; a transparent side leaves the other.
    struct Case {
        QRgb destination, source, result;
    };
    const Case cases[] = {
        {qRgba(200, 100, 30, 255), qRgba(100, 250, 255, 255), qRgba(45, 95, 30, 255)},
        {qRgba(50, 60, 70, 255), qRgba(0, 0, 0, 0), qRgba(50, 60, 70, 255)},
        {qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},
        // Half-covered mid grey over light grey.
        {qRgba(200, 200, 200, 255), qRgba(64, 64, 64, 128), qRgba(136, 136, 136, 255)},
    };
    for (const Case& c : cases) {
        QImage destination(1, 1, QImage::Format_ARGB32_Premultiplied);
        destination.setPixel(0, 0, c.destination);
        QImage source(1, 1, QImage::Format_ARGB32_Premultiplied);
        source.setPixel(0, 0, c.source);
        ZVSelectionTypeButtonCell::compositePlusDarker(destination, source, {0, 0});
        EXPECT_EQ(destination.pixel(0, 0), c.result) << std::hex << c.destination << " " << c.source;
    }

    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    icon.fill(qRgba(100, 100, 100, 255));
    ZVSelectionTypeButtonCell cell;
    cell.setImage(icon);
    const auto drawn = [&](bool highlighted, int state) {
        QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        canvas.setPixel(3, 3, qRgba(200, 200, 200, 255));
        cell.setHighlighted(highlighted);
        cell.setState(state);
        QPainter painter(&canvas);
        cell.drawWithFrame(painter, QRectF(2, 2, 20, 20), nullptr);
        painter.end();
        return canvas;
    };
    // Plain: the 16 × 16 icon at the frame's origin, nothing beyond.
    const QImage plain = drawn(false, ZVOffState);
    EXPECT_EQ(plain.pixel(2, 2), qRgba(100, 100, 100, 255));
    EXPECT_EQ(plain.pixel(17, 17), qRgba(100, 100, 100, 255));
    EXPECT_EQ(plain.pixel(18, 18), 0u);
    // Pressed: only where something was drawn.
    const QImage pressed = drawn(true, ZVOffState);
    EXPECT_EQ(pressed.pixel(3, 3), qRgba(100, 100, 100, 255));
    EXPECT_EQ(pressed.pixel(5, 5), 0u);
    // On: plus-darker on the pixels beneath.
    const QImage on = drawn(false, ZVOnState);
    EXPECT_EQ(on.pixel(3, 3), qRgba(45, 45, 45, 255));
    EXPECT_EQ(on.pixel(5, 5), qRgba(100, 100, 100, 255));
}

TEST_F(ZVSelectionToolTest, TheModeButtonsDrawTheirImagesAtTheirPoints)
{
    ZVSelectionModeMatrix* buttons = marquee->selectionModeMatrix();
    ASSERT_TRUE(buttons);
    const QImage shot = buttons->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int mode = 0; mode < ZVSelectionModeMatrix::kModeCount; ++mode) {
        const QImage image =
            UmbraImages::imageNamed(QString::fromLatin1(ZVSelectionModeMatrix::imageNames()[std::size_t(mode)]));
        const QPoint at = ZVSelectionModeMatrix::imagePoints()[std::size_t(mode)];
        // An opaque pixel of each image shows where the matrix put it.
        int checked = 0;
        for (int y = 1; y < image.height() && checked < 5; ++y)
            for (int x = 0; x < image.width() && checked < 5; ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && shot.rect().contains(at + QPoint(x, y))) {
                    EXPECT_EQ(shot.pixel(at + QPoint(x, y)), image.pixel(x, y)) << mode;
                    ++checked;
                }
        EXPECT_GT(checked, 0) << mode;
    }
}

} // namespace

}  // namespace ZVSelectionToolTest
