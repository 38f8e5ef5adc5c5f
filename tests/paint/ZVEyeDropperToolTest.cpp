// The eyedropper tool: taking colours on the canvas, the read-out and hex
// text, the mode pop-up and its context menu.
#include "EyeDropperTestSupport.h"

#include "tools/ZVClickAnimator.h"

#include <QClipboard>
#include <QMenu>

namespace ZVEyeDropperToolTest {

using namespace eyedroppertest;

namespace {

// Builds a colour from 8-bit components by dividing by 255, so 255 becomes 1.0 and 128 about
// 0.502.
ZVEyeDropperColor colorOf(int red, int green, int blue)
{
    return {{red / 255.0f, green / 255.0f, blue / 255.0f}, ci::ColorSpace::genericRGB()};
}

TEST(ZVEyeDropperHexTest, hexTextTruncatesEachComponent)
{
    // Whole bytes must come back unchanged, as 128 does in 80. In the last case the fractions are
    // cut off: 0.5 × 255 = 127.5 gives 7f, 0.999 × 255 = 254.7 gives fe and 0.0041 × 255 = 1.05
    // gives 01.
    struct Case {
        ZVEyeDropperColor color;
        const char* hex;
    } cases[] = {
        {colorOf(255, 128, 0), "#ff8000"},
        {colorOf(0, 0, 0), "#000000"},
        {colorOf(255, 255, 255), "#ffffff"},
        {{{0.5f, 0.999f, 0.0041f}, {}}, "#7ffe01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVEyeDropperTool::hexString(c.color), QLatin1String(c.hex)) << c.hex;
}

class EyeDropperToolTest : public EyeDropperFixture {
protected:
    // Four pixels a row: red, green, blue, grey.
    ZVView& showFourColours()
    {
        return showDocument(4, 4, {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}});
    }
    // Gives no value when no label is on show, which keeps that apart from a label with empty
    // text.
    static std::optional<QString> labelText()
    {
        const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
        return shown ? std::optional<QString>(shown->string) : std::nullopt;
    }
};

TEST_F(EyeDropperToolTest, aClickSetsTheForegroundAndOptionClickTheBackgroundWithoutMovingThePanel)
{
    ZVView& view = showFourColours();
    selectEyeDropper();
    // The counters are made after the tool is selected, so only changes caused by the clicks are
    // counted.
    painttest::NotificationCounter foregroundChanges(ZVColorsController::ForegroundColorChangedNotification);
    painttest::NotificationCounter backgroundChanges(ZVColorsController::BackgroundColorChangedNotification);

    // The pointer itself is moved to the pixel and the event carries the same place, so both ways
    // of finding the position agree.
    movePointer(pointOverPixel(view, 0, 0));
    view.mouseDown(mouseEvent(ZVViewEvent::Type::LeftMouseDown, view, 0, 0));
    view._mouseUp(mouseEvent(ZVViewEvent::Type::LeftMouseUp, view, 0, 0));
    EXPECT_EQ(eightBit(*colors().foregroundColor()), (std::array<int, 3>{200, 10, 10}));
    // Press and release together announce a single change; the release must not announce the same
    // colour again.
    EXPECT_EQ(foregroundChanges.count, 1);
    EXPECT_EQ(colors().colorPanel()->currentColor().red(), 200);
    // The click plays the ripple where it was made.
    ASSERT_TRUE(ZVClickAnimator::exists());
    // The ripple is placed in screen coordinates, so the clicked point is taken from view to
    // widget to screen. One pixel of difference is allowed for rounding.
    const QPointF ripple = ZVClickAnimator::sharedInstance().centrePoint();
    const QPointF clicked = view.mapToGlobal(view.widgetPointFromViewPoint(viewPointOverPixel(view, 0, 0)));
    EXPECT_LE((ripple - clicked).manhattanLength(), 1.0);

    // The panel follows the foreground colour. Remembering it here shows that an option-click,
    // which sets the background, leaves it alone.
    const QColor panelBefore = colors().colorPanel()->currentColor();
    movePointer(pointOverPixel(view, 1, 0));
    view.mouseDown(mouseEvent(ZVViewEvent::Type::LeftMouseDown, view, 1, 0, ZVModifiers::option));
    view._mouseUp(mouseEvent(ZVViewEvent::Type::LeftMouseUp, view, 1, 0, ZVModifiers::option));
    EXPECT_EQ(eightBit(*colors().backgroundColor()), (std::array<int, 3>{10, 200, 10}));
    EXPECT_EQ(eightBit(*colors().foregroundColor()), (std::array<int, 3>{200, 10, 10}));
    EXPECT_EQ(backgroundChanges.count, 1);
    EXPECT_EQ(colors().colorPanel()->currentColor(), panelBefore);
}

TEST_F(EyeDropperToolTest, holdingOptionLendsTheEyedropperToTheBrushAndAClickSetsTheForeground)
{
    ZVView& view = showFourColours();
    tools().changeTool(10);
    // Option is reported as a change of modifier keys, without a click, and that alone swaps the
    // brush for the eyedropper.
    view._flagsChanged(toolstest::flagsEvent(ZVModifiers::option));
    ASSERT_EQ(tools().selectedTool()->className(), QStringLiteral("ZVEyeDropperTool"));
    EXPECT_TRUE(tools().isEyedropperActivatedWithShortcut());
    // The loupe exists for the borrowed tool though the brush's options stay.
    ASSERT_NE(tool().eyeView(), nullptr);
    EXPECT_EQ(tools().selectedToolOptionsTabIdentifier(), QStringLiteral("brush"));

    movePointer(pointOverPixel(view, 2, 1));
    view.mouseDown(mouseEvent(ZVViewEvent::Type::LeftMouseDown, view, 2, 1, ZVModifiers::option));
    view._mouseUp(mouseEvent(ZVViewEvent::Type::LeftMouseUp, view, 2, 1, ZVModifiers::option));
    // Option is still down, yet the foreground is set. With a borrowed eyedropper the key only
    // means the loan, not the background as it does when the tool was chosen itself; the
    // background stays white.
    EXPECT_EQ(eightBit(*colors().foregroundColor()), (std::array<int, 3>{10, 10, 200}));
    EXPECT_EQ(eightBit(*colors().backgroundColor()), (std::array<int, 3>{255, 255, 255}));

    // Reporting no modifiers ends the loan and brings the brush back.
    view._flagsChanged(toolstest::flagsEvent(0));
    EXPECT_EQ(tools().selectedTool()->className(), QStringLiteral("ZVBrushTool"));
}

TEST_F(EyeDropperToolTest, aDragFollowsThePointerInTheColourAndTheLabelWhichFadesOnRelease)
{
    ZVView& view = showFourColours();
    selectEyeDropper();
    struct Step {
        int x;
        const char* label;
        std::array<int, 3> color;
    } steps[] = {
        {0, "R: 200, G: 10, B: 10", {200, 10, 10}},
        {1, "R: 10, G: 200, B: 10", {10, 200, 10}},
        {3, "R: 90, G: 90, B: 90", {90, 90, 90}},
    };
    // The first step presses and the others drag, with no release in between. Colour, label and
    // number field are checked after every step, so one that only caught up at the end would fail.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        movePointer(pointOverPixel(view, step.x, 2));
        if (i == 0)
            view.mouseDown(mouseEvent(ZVViewEvent::Type::LeftMouseDown, view, step.x, 2));
        else
            view._mouseDragged(mouseEvent(ZVViewEvent::Type::LeftMouseDragged, view, step.x, 2));
        EXPECT_EQ(eightBit(*colors().foregroundColor()), step.color) << step.label;
        EXPECT_EQ(labelText(), QString::fromLatin1(step.label));
        EXPECT_EQ(tool().redField()->text(), QString::number(step.color[0]));
    }
    view._mouseUp(mouseEvent(ZVViewEvent::Type::LeftMouseUp, view, 3, 2));
    // The release starts the fade and does not remove the label at once, so its disappearance has
    // to be waited for.
    EXPECT_TRUE(ZVInfoLabelsController::sharedInstance()->isFading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !labelText(); }));
}

TEST_F(EyeDropperToolTest, fieldsShowZeroUntilTheFirstCaptureThenTheRoundedValues)
{
    selectEyeDropper();
    // Fresh from the start, nothing has been read out yet.
    freshController();
    QStackedWidget* options = tools().toolOptionsTabView();
    options->show();
    ZVEyeDropperTool& fresh = tool();
    // The options view is made before the fields are read and is given a parent, which by Qt's
    // rules then deletes it.
    fresh.makeOptionsView()->setParent(options);
    for (QLabel* field : {fresh.redField(), fresh.greenField(), fresh.blueField()})
        EXPECT_EQ(field->text(), QStringLiteral("0"));

    auto* loupe = new ZVEyeDropperView;
    fresh.setEyeView(loupe);
    // The components become 127.5, 51 and 255. The read-out takes them from the loupe in two
    // calls, in this order: prepareValues, then updateValues, after which the fields hold the
    // text.
    loupe->setColor({{0.5f, 0.2f, 1.0f}, {}});
    fresh.prepareValues();
    fresh.updateValues();
    // 127.5 rounds up where the hex text truncates.
    EXPECT_EQ(fresh.values(), (std::array<int, 3>{128, 51, 255}));
    EXPECT_EQ(fresh.redField()->text(), QStringLiteral("128"));
    EXPECT_EQ(ZVEyeDropperTool::hexString(*loupe->color()), QStringLiteral("#7f33ff"));
}

TEST_F(EyeDropperToolTest, aStoredModeOutsideThePopUpSelectsItsNearestEnd)
{
    // The pop-up has five modes, with indexes 0 to 4. A stored 7 becomes 4 with a 31-pixel sample,
    // -2 becomes 0 with a single pixel, and 2 is in range and stays.
    struct Case {
        int stored;
        int index;
        int sampleSize;
    } cases[] = {{7, 4, 31}, {-2, 0, 1}, {2, 2, 5}};
    for (const Case& c : cases) {
        // Stored before the controller is rebuilt, so that the new tool meets the value when it
        // starts up.
        painttest::defaults().setInteger(c.stored, ZVEyeDropperTool::modeKey);
        freshController();
        tools().changeTool(15);
        EXPECT_EQ(tool().modeIndex(), c.index) << c.stored;
        EXPECT_EQ(tool().modePopUp()->indexOfSelectedItem(), c.index) << c.stored;
        EXPECT_EQ(tool().sampleSize(), c.sampleSize) << c.stored;
    }
}

TEST_F(EyeDropperToolTest, theContextMenuChangesTheModeCopiesHexAndCaptureResumesWhenItCloses)
{
    ZVView& view = showFourColours();
    ZVEyeDropperView& loupe = selectEyeDropper();
    movePointer(pointOverPixel(view, 3, 3));
    loupe.captureColor();
    // Opens the menu 400 pixels to the right of the sampled pixel and checks that capturing is
    // paused while it is open. The menu deletes itself on closing, so every part of the test opens
    // a new one.
    const auto openMenu = [&] {
        QMenu* menu = tool().contextualMenuForView(view);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pointOverPixel(view, 3, 3) + QPoint(400, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_FALSE(loupe.shouldCapture());
        return menu;
    };
    // Finds an action by the number in its data. Separators are passed over because data they do
    // not have would read as 0. The result is null when no action matches.
    const auto actionWithTag = [](QMenu* menu, int tag) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toInt() == tag)
                return action;
        return static_cast<QAction*>(nullptr);
    };

    // Choosing "11 by 11 Average": the pop-up and the key follow; moving over
    // the menu captured nothing, closing it captures at once.
    QMenu* menu = openMenu();
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Point Sample", "3 by 3 Average", "5 by 5 Average", "11 by 11 Average",
                                   "31 by 31 Average", "-", "Copy as HEX"}));
    // Emptied here so that the counts below cover only what happens while the menu is open and
    // when it closes.
    grabs.clear();
    QAction* eleven = actionWithTag(menu, 11);
    const QPoint onItem = menu->mapToGlobal(menu->actionGeometry(eleven).center());
    movePointer(onItem);
    // Waits three polling intervals, long enough for a timer that was still capturing to have
    // shown itself.
    QTest::qWait(3 * ZVEyeDropperView::kPollInterval);
    EXPECT_TRUE(grabs.empty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(eleven).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    EXPECT_TRUE(loupe.shouldCapture());
    EXPECT_EQ(grabs.size(), 1u);
    // The action is tagged with its sample size, 11, whereas the pop-up and the stored key use its
    // index, 3.
    EXPECT_EQ(tool().modePopUp()->indexOfSelectedItem(), 3);
    EXPECT_EQ(painttest::defaults().integerForKey(ZVEyeDropperTool::modeKey), 3);
    EXPECT_EQ(tool().sampleSize(), 11);

    // Closed without a choice: the mode stays and capturing resumes.
    menu = openMenu();
    // Escape closes the menu without triggering an action, so resuming must depend on the closing
    // and not on a choice.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    EXPECT_TRUE(loupe.shouldCapture());
    EXPECT_EQ(tool().modeIndex(), 3);

    // "Copy as HEX" puts the loupe's colour on the clipboard as plain text.
    loupe.setColor(colorOf(255, 128, 0));
    menu = openMenu();
    // Triggering an action from code does not close the menu, hence the explicit close afterwards.
    actionWithTag(menu, ZVEyeDropperTool::copyAsHexTag)->trigger();
    menu->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#ff8000"));
    // Copying must not be taken for a choice of mode, although it comes from the same menu: the
    // index stays at 3.
    EXPECT_EQ(tool().modeIndex(), 3);
}

} // namespace

}  // namespace ZVEyeDropperToolTest
