// The transform panel on a real document window. Its free page: typing with
// units, the steppers and the wheel with one undo step per gesture, keep
// aspect ratio, the ignore flags, the units menus and Undo typed in a field;
// the page of each kind with the panel's width following it; the panel's
// dark texts; Undo typed in the panel during a skew.

#include "TransformTestSupport.h"

#include "controls/UmbraStyle.h"
#include "controls/ZVStepper.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "model/IMMagickWand.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVMoveTool.h"
#include "transform/ZVTransformOperationFree.h"
#include "transform/ZVTransformOperationPerspectiveGroup.h"
#include "window/ZVActionTipAnimator.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace ZVTransformControlPanelTest {

namespace {

using namespace transformtest;
using Free = ZVTransformOperationFree;

// Each test starts a transform with begin or beginType, acts through the panel or the controller,
// and reads the operation and its undo steps. Much of the work is deferred, so the helpers run the
// pending actions before results are read.
class TransformPanelTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // A skipped base set-up ends here, since the lines below use the controller and the view.
        // TearDown makes the same test for the same reason.
        if (IsSkipped())
            return;
        clearUnitsDefaults();
        // Both fields start in unit 6, which the fields show as percent, whatever an earlier run
        // saved. Many expected values rest on this: 50 typed without a unit means half of 20.
        controller->setFree_width_unit(6);
        controller->setFree_height_unit(6);
        // Undo typed in the panel finds the transform through the selected tool's canvas.
        ZVMoveTool::installInToolsController(ZVToolsController::services());
        // The order matters: the tool is installed first, then the shared controller is reset, and
        // only then is the tool selected by its class name and given the canvas.
        ZVToolsController::resetSharedInstance();
        ZVToolsController::sharedInstance().changeToolTo(ZVMoveTool::staticClassName);
        ZVToolsController::sharedInstance().setMainView(view);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // A menu still open from a test would keep grabbing the input, so it is closed first.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            clearUnitsDefaults();
            // The tools controller, its services and its tool makers are shared by the whole
            // process and would carry over into the next test.
            ZVToolsController::resetSharedInstance();
            ZVToolsController::services() = {};
            ZVToolsController::removeAllToolMakers();
        }
        ControllerFixture::TearDown();
    }
    static void clearUnitsDefaults()
    {
        // Choosing a unit writes it to the user defaults, so the keys are removed both before and
        // after a test.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::WidthUnitKey);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::HeightUnitKey);
    }
    // A free transform of a 20 × 20 layer at the resolution, with its panel.
    Free& begin(float dpi = 72)
    {
        IMMagickWand& wand = document->magickWand();
        // The resolution is set before the transform begins, as lengths in inches or centimetres
        // are converted with it. At the default of 72, 2 inches are 144 pixels.
        wand.setImageUnits(1);
        wand.setImageResolution({dpi, dpi});
        beginType(30000);
        auto* free = dynamic_cast<Free*>(controller->activeOperation().get());
        EXPECT_TRUE(free);
        return *free;
    }
    void beginType(int type)
    {
        paintOpaque({0, 0, kCanvas, kCanvas});
        // Pending actions run once so that the painting is settled before the transform starts,
        // and again after the menu action so that the panel exists when it is fetched.
        platform::RunLoop::runPendingActionsForTesting();
        window->menu_edit_transform_begin(type);
        platform::RunLoop::runPendingActionsForTesting();
        panel = controller->panel();
        EXPECT_TRUE(panel);
    }
    // The animation's last frame set and the window system caught up with it:
    // the notice of an earlier frame's size can arrive after the last one is
    // set and report the older width for a moment.
    void waitForFrame() const
    {
        // Waits in the event loop until both conditions hold or the wait times out. The end of the
        // animation alone is not enough, as the width can lag behind it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QWidget* box = panel->selectedPageLastSubview();
            return !panel->isAnimatingFrame() && box && panel->tabView()->width() == box->width();
        }));
    }
    // The page's box of controls wholly inside the panel, and the pages' view
    // no wider than it.
    void expectPanelFitsItsPage() const
    {
        const QWidget* box = panel->selectedPageLastSubview();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(box);
        EXPECT_EQ(panel->tabView()->width(), box->width()) << panel->selectedPageIdentifier().toStdString();
        // The box is mapped into the panel's coordinates first, as its own position is relative to
        // its parent.
        const QRect inPanel(box->mapTo(panel, QPoint(0, 0)), box->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << panel->selectedPageIdentifier().toStdString();
    }
    void restart()
    {
        // Cancels the running transform, so that a loop can begin a new one for its next case.
        controller->cancelAction(nullptr);
        platform::RunLoop::runPendingActionsForTesting();
    }
    // The names of the transform's steps, newest first; undoes them all.
    QStringList undoAll()
    {
        // Steps may still be waiting to be registered, so they are let in before the history is
        // read, and again after each undo.
        platform::RunLoop::runPendingActionsForTesting();
        platform::UndoManager* undo = controller->transformUndoManager();
        QStringList names;
        // The limit of 100 names ends the loop should undoing keep leaving something to undo.
        while (undo->canUndo() && names.size() < 100) {
            names << undo->undoActionName();
            undo->undo();
            platform::RunLoop::runPendingActionsForTesting();
        }
        return names;
    }
    // Reports the text to the controller as if it had been typed, but does not put it into the
    // field. Tests that check the field's own text therefore call setText first.
    void type(ZVTextFieldWithUnits* field, const QString& text)
    {
        controller->controlTextDidChange(field, text);
        platform::RunLoop::runPendingActionsForTesting();
    }
    // A point near the top left of a stepper, which hits the arrow that raises the value.
    static QPoint upperArrow(const ZVStepper*) { return {6, 4}; }

    // Fetched again by each beginType and null before the first one.
    ZVTransformControlPanel* panel = nullptr;
};

TEST_F(TransformPanelTest, TypedValuesResizeInTheirUnits)
{
    enum Field { W, H };
    // The number is read in the unit typed after it, whatever its case, spaces or long form.
    // Without a unit the field's own applies: "120" is 120 % of 20, so 24. An unknown unit is
    // ignored: "50 furlongs" is read as 50 %, so 10.
    const struct {
        Field field;
        const char* text;
        double width, height;
        // The unit expected in the field afterwards, which must also have been saved to the
        // defaults.
        qint64 unit;
    } cases[] = {
        {W, "2 in", 144, 20, 1},
        {H, "120", 20, 24, 6},
        {W, "10 cm", 10 * 72 / 2.54, 20, 2},
        {W, "  2 Inches", 144, 20, 1},
        {W, "1 picas", 12, 20, 5},
        {W, "30 points", 30, 20, 4},
        {H, "7 PX", 20, 7, 0},
        {W, "50 furlongs", 10, 20, 6},
        {H, "-50 %", 20, -10, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Free& free = begin();
        type(c.field == W ? panel->widthField() : panel->heightField(), QString::fromUtf8(c.text));
        EXPECT_NEAR(free.currentWidth(), c.width, 1e-6);
        // Heights are compared by size alone, without their sign.
        EXPECT_NEAR(std::abs(free.currentHeight()), std::abs(c.height), 1e-6);
        EXPECT_EQ(c.field == W ? controller->free_width_unit() : controller->free_height_unit(), c.unit);
        const QString key = c.field == W ? ZVTransformController::WidthUnitKey : ZVTransformController::HeightUnitKey;
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults().objectForKey(key).toInt(), c.unit);
        // Each typed value makes exactly one step, and undoing it brings back the width of 20.
        EXPECT_EQ(undoAll(), QStringList{"Scale"});
        EXPECT_NEAR(free.currentWidth(), 20, 1e-9);
        restart();
        // A typed unit stays with its field. Without this reset, "50 furlongs" would be read in
        // the points of the case before it and give 50 instead of 10.
        controller->setFree_width_unit(6);
        controller->setFree_height_unit(6);
    }
}

TEST_F(TransformPanelTest, NothingUsableChangesNothingButTheAngleFieldRotatesToZero)
{
    Free& free = begin();
    // An empty text, a zero, or a text that does not start with a number gives no usable size, so
    // neither the width nor the history may change.
    for (const char* text : {"", "0", "abc", "0 px", " % 5"})
        type(panel->widthField(), QString::fromUtf8(text));
    // The present size typed again is no change.
    type(panel->widthField(), "20 px");
    EXPECT_EQ(free.currentWidth(), 20);
    EXPECT_EQ(controller->free_width_unit(), 0) << "the unit typed is kept";
    EXPECT_TRUE(undoAll().isEmpty());

    // Rotating the operation directly registers no step. The two steps found below come from "abc"
    // and "0", and undoing both ends at 40, not at 0.
    free.rotateToAngle(40);
    type(panel->angleField(), "abc");
    EXPECT_EQ(free.currentAngle(), 0);
    type(panel->angleField(), "0");
    EXPECT_EQ(undoAll(), (QStringList{"Rotate", "Rotate"})) << "the same angle again is a step";
    EXPECT_EQ(free.currentAngle(), 40);
}

TEST_F(TransformPanelTest, TheFieldsShowTheBoxInTheirUnitsAndKeepWhatIsTyped)
{
    Free& free = begin(300);
    controller->setFree_width_unit(2);
    // At 300 pixels per inch, 1181 pixels are 1181 * 2.54 / 300 = 9.9991 cm, which the field
    // rounds to 10. The height is not resized along and stays at 100 %.
    free.resizeToWidth(1181, false);
    EXPECT_EQ(panel->widthField()->text(), "10 cm");
    EXPECT_EQ(panel->heightField()->text(), "100 %");
    EXPECT_EQ(panel->angleField()->text(), QString("0 %1").arg(QChar(0xB0)));

    // Typing in the angle field: the wheel and the stepper follow, the text stays.
    panel->angleField()->setText("-90");
    type(panel->angleField(), panel->angleField()->text());
    EXPECT_EQ(panel->angleField()->text(), "-90");
    // The same angle reads differently in the two controls: the wheel counts round from 0 to 360,
    // so -90 is 270 there, while the stepper keeps the sign.
    EXPECT_DOUBLE_EQ(panel->angleSlider()->doubleValue(), 270);
    EXPECT_DOUBLE_EQ(panel->angleStepper()->doubleValue(), -90);
    panel->widthField()->setText("5 cm");
    type(panel->widthField(), panel->widthField()->text());
    EXPECT_EQ(panel->widthField()->text(), "5 cm");
    // The stepper holds the value in the field's unit, here centimetres, not in pixels.
    EXPECT_NEAR(panel->widthStepper()->doubleValue(), 5, 1e-9);
    // Feedback from elsewhere rewrites every field.
    free.rotateToAngle(30);
    EXPECT_EQ(panel->angleField()->text(), QString("30 %1").arg(QChar(0xB0)));
    EXPECT_EQ(panel->widthField()->text(), "5 cm");
}

TEST_F(TransformPanelTest, AStepperPressIsOneStepHoweverLongItIsHeld)
{
    // Shortens the delay and the interval so that ten repeats take only moments. The setting is
    // shared by all steppers, so the test puts longer ones back at its end.
    ZVPlatformStepper::setAutorepeatIntervals(5, 5);
    Free& free = begin();
    ZVStepper* stepper = panel->widthStepper();
    panel->show();
    // The simulated mouse presses need the panel to be on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    // One click: 100 % to 101 %.
    QTest::mouseClick(stepper, Qt::LeftButton, {}, upperArrow(stepper));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_NEAR(free.currentWidth(), 20.2, 1e-9);
    // A hold through ten repeats more.
    QTest::mousePress(stepper, Qt::LeftButton, {}, upperArrow(stepper));
    // Each step adds 1 % of 20, so 0.2. The press and ten repeats make eleven of them on top of
    // 20.2, which is 22.4; the tiny allowance covers the rounding of repeated sums.
    EXPECT_TRUE(QTest::qWaitFor([&] { return free.currentWidth() >= 20.2 + 11 * 0.2 - 1e-9; }));
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, upperArrow(stepper));
    // Read after the release, because further repeats may have come in before the button went up.
    const double held = free.currentWidth();
    // One step for the click and one for the whole hold, however many repeats it had.
    EXPECT_EQ(undoAll(), (QStringList{"Scale", "Scale"}));
    EXPECT_EQ(free.currentWidth(), 20);
    controller->transformUndoManager()->redo();
    EXPECT_NEAR(free.currentWidth(), 20.2, 1e-9);
    controller->transformUndoManager()->redo();
    EXPECT_NEAR(free.currentWidth(), held, 1e-9);

    // The angle stepper rotates; a value that converts to no size is ignored.
    QTest::mouseClick(panel->angleStepper(), Qt::LeftButton, {}, upperArrow(panel->angleStepper()));
    EXPECT_EQ(free.currentAngle(), 1);
    // Setting the value sends no action by itself, so the action is called by hand. Zero would
    // give a width of nothing, and the earlier width must stay.
    stepper->setDoubleValue(0);
    controller->free_widthStepperAction();
    EXPECT_NEAR(free.currentWidth(), held, 1e-9);
    ZVPlatformStepper::setAutorepeatIntervals(500, 100);
}

TEST_F(TransformPanelTest, AWheelGestureIsOneRotateStep)
{
    Free& free = begin();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ZVTransformAngleSlider* wheel = panel->angleSlider();
    EXPECT_EQ(wheel->sliderType(), ZVCircularSlider);
    const QPoint c = wheel->rect().center();
    // The gesture starts at the top of the wheel, passes the right edge and ends at the bottom,
    // which is half a turn.
    QTest::mousePress(wheel, Qt::LeftButton, {}, {c.x(), 0});
    for (const QPoint p : {QPoint(wheel->width(), c.y()), QPoint(c.x(), wheel->height())}) {
        // The event names no button as its cause but reports the left one as held, which is how Qt
        // describes a drag.
        QMouseEvent move(QEvent::MouseMove, p, wheel->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(wheel, &move);
    }
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, {c.x(), wheel->height()});
    // Half a turn may be shown as 180 or -180, so the sign is dropped. The tolerance of 10 allows
    // for whole-pixel positions on a small wheel.
    EXPECT_NEAR(std::abs(ZVTransformController::displayAngle(free.currentAngle())), 180, 10);
    EXPECT_EQ(undoAll(), QStringList{"Rotate"});
    EXPECT_EQ(free.currentAngle(), 0);
}

TEST_F(TransformPanelTest, KeepAspectRatioKeepsTheLastEditedSide)
{
    Free& free = begin();
    QCheckBox* keep = panel->keepAspectCheckBox();
    // The height becomes 50 % of 20, so 10, and the width 150 %, so 30, which breaks the square
    // shape.
    type(panel->heightField(), "50");
    type(panel->widthField(), "150");
    // The side edited last is the one that is kept. With the height chosen, the width must go from
    // 30 to 10, as the layer was square.
    controller->free_setLastEditedFieldTo(panel->heightField());
    keep->setChecked(true);
    EXPECT_TRUE(controller->freeTransform_keepAspectRatio());
    EXPECT_NEAR(free.currentHeight(), 10, 1e-9);
    EXPECT_NEAR(free.currentWidth(), 10, 1e-9) << "the original aspect ratio";
    keep->setChecked(false);
    // Names come newest first. Clearing the box added no step of its own, so three remain.
    EXPECT_EQ(undoAll(), (QStringList{"Change Aspect Ratio", "Scale", "Scale"}));
    EXPECT_FALSE(keep->isChecked()) << "undo restores the switch and the box";

    // After the angle: the width is kept; turned on by the free transform, nothing moves.
    type(panel->widthField(), "150");
    controller->free_setLastEditedFieldTo(panel->angleField());
    // Without the second argument the switch acts like a click on the box: it registers a step and
    // resizes. The width of 30 is kept and the height follows it to 30.
    controller->setFreeTransform_keepAspectRatio(true);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(keep->isChecked());
    EXPECT_NEAR(free.currentWidth(), 30, 1e-9);
    EXPECT_NEAR(free.currentHeight(), 30, 1e-9);
    // With true as the second argument the switch changes without resizing and without a step, so
    // the list below names only the two typed sizes and the one change made before.
    controller->setFreeTransform_keepAspectRatio(false, true);
    type(panel->heightField(), "50");
    EXPECT_NEAR(free.currentHeight(), 10, 1e-9);
    controller->setFreeTransform_keepAspectRatio(true, true);
    EXPECT_NEAR(free.currentHeight(), 10, 1e-9);
    EXPECT_EQ(undoAll(), (QStringList{"Scale", "Change Aspect Ratio", "Scale"}));
}

TEST_F(TransformPanelTest, TheUnitsMenusSetTheirFieldsUnitOnly)
{
    begin();
    QMenu* widthMenu = controller->free_fieldMenu_width();
    ASSERT_TRUE(widthMenu);
    // The position of an item is its unit's number: the second item is inches, unit 1, and the
    // first sets unit 0, pixels. The angle has no units, so its menu is empty.
    ASSERT_EQ(widthMenu->actions().size(), 7);
    EXPECT_EQ(widthMenu->actions()[1]->text(), "inches");
    EXPECT_TRUE(controller->free_fieldMenu_angle()->actions().isEmpty());
    // A marker text no size would produce. If choosing the width's unit refreshed the height field
    // too, the marker would be gone.
    panel->heightField()->setText("typed");
    widthMenu->actions()[0]->trigger();
    EXPECT_EQ(controller->free_width_unit(), 0);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().objectForKey(ZVTransformController::WidthUnitKey).toInt(), 0);
    EXPECT_EQ(panel->widthField()->text(), "20 px");
    EXPECT_EQ(panel->heightField()->text(), "typed");
}

TEST_F(TransformPanelTest, WhileEditingUndoStepsTheTransformAndTheMenuIsTheUnits)
{
    Free& free = begin();
    panel->show();
    panel->activateWindow();
    // Key presses need the panel to be the active window, or the field does not get the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ZVTextFieldWithUnits* width = panel->widthField();
    width->setFocus();
    // Selecting the text lets the first key replace the percentage shown there instead of adding
    // to it.
    width->selectAll();
    QTest::keyClicks(width, "2 in");
    platform::RunLoop::runPendingActionsForTesting();
    // Real key presses report the text after each key, so the size passes through intermediate
    // values such as 2 % before "2 in" makes it 144.
    EXPECT_EQ(free.currentWidth(), 144);
    EXPECT_EQ(controller->free_lastEditedField(), width);
    QTest::keyClick(width, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(width->text(), "2 i") << "no keystroke undone";
    // The width divided by 72 is in inches, the unit typed. The expected text is made from the
    // current size, so the test does not depend on which intermediate size the undo returned to.
    EXPECT_EQ(width->text(), ZVTransformController::_stringForFieldValue(free.currentWidth() / 72, 1))
        << "the field shows the size the undo restored";
    EXPECT_LT(free.currentWidth(), 144) << "the last step undone";

    // A right click while editing: the units menu, its unit checked.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), width->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(width, &menuEvent);
    QMenu* shown = width->lastShownMenu();
    ASSERT_EQ(shown, controller->free_fieldMenu_width());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }));
    // The typed unit outlives the undo, so inches, number 1, must be the only item checked.
    for (QAction* item : shown->actions())
        EXPECT_EQ(item->isChecked(), item->data().toInt() == 1) << item->text().toStdString();
    shown->close();
    QContextMenuEvent angleEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(panel->angleField(), &angleEvent);
    // The angle's menu has no items, so a right click there must show none.
    EXPECT_EQ(panel->angleField()->lastShownMenu(), nullptr);
}

TEST_F(TransformPanelTest, TheFieldsAndCaptionsAreDarkTransformTextFields)
{
    begin();
    // The search by class finds the number fields as well as the captions, since the field with
    // units is also a transform text field.
    QList<ZVTransformTextField*> texts = panel->findChildren<ZVTransformTextField*>();
    int fields = 0, captions = 0;
    for (ZVTransformTextField* text : texts) {
        SCOPED_TRACE(text->text().toStdString());
        EXPECT_TRUE(text->cell()) << "the dark cell";
        EXPECT_EQ(text->font(), UmbraStyle::systemFontOfSize(11));
        EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_FALSE(text->drawsBackground());
        const ZVAttributedString look = text->attributedStringValue();
        // An ASSERT, because the lines after it read the shadow and must not do so when there is
        // none.
        ASSERT_TRUE(look.shadow.has_value());
        EXPECT_EQ(look.shadow->color(), QColor(Qt::black));
        EXPECT_EQ(look.shadow->blurRadius(), 2);
        EXPECT_EQ(look.string, text->text()) << "the shadow covers the whole text";
        // The class separates the two kinds: fields with units can be edited, and the rest are
        // captions, which take neither edits nor the focus.
        if (qobject_cast<ZVTextFieldWithUnits*>(text)) {
            ++fields;
            EXPECT_TRUE(text->isEditable());
            continue;
        }
        ++captions;
        EXPECT_FALSE(text->isEditable());
        EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
        // The caption's width is compared with the width its text takes in its own font.
        EXPECT_GE(text->width(), QFontMetrics(text->font()).horizontalAdvance(text->text())) << "never cut";
    }
    EXPECT_EQ(fields, 3);
    EXPECT_EQ(captions, 5) << "W:, H: and the three titles";
    for (const char* title : {"Skew", "Distort", "Perspective"}) {
        const auto found = std::find_if(texts.begin(), texts.end(), [&](auto* t) { return t->text() == title; });
        EXPECT_NE(found, texts.end()) << title;
    }
}

TEST_F(TransformPanelTest, EachKindShowsItsPageAndThePanelTakesItsWidth)
{
    const struct {
        int type;
        // The free page has to come first, as the later rounds compare their panel's width with
        // the one stored in that round.
        const char* page;
    } kinds[] = {{30001, "FREE"}, {30002, "SKEW"}, {30003, "DISTORT"}, {30004, "PERSPECTIVE"}};
    int freeWidth = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.page);
        beginType(kind.type);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->selectedPageIdentifier(), kind.page);
        expectPanelFitsItsPage();
        // The round before gave the focus to the width field just before it ended, so this shows
        // that the panel drops an old focus when it is shown again.
        EXPECT_EQ(panel->focusWidget(), panel) << "a panel shown anew edits no field";
        if (kind.type == 30001)
            freeWidth = panel->width();
        else
            EXPECT_LT(panel->width(), freeWidth - 200) << "a title is narrower than the free controls";
        panel->widthField()->setFocus();
        restart();
    }

    // Changing the kind while the panel shows: the width follows, animated.
    beginType(30001);
    const QRect freeFrame = panel->geometry();
    // Switches the running transform to another kind without closing the panel. The page changes
    // at once, while the width is still being animated.
    controller->actionMenuAction(30004);
    EXPECT_EQ(panel->selectedPageIdentifier(), "PERSPECTIVE");
    EXPECT_TRUE(panel->isAnimatingFrame());
    waitForFrame();
    expectPanelFitsItsPage();
    EXPECT_EQ(panel->geometry().topLeft(), freeFrame.topLeft()) << "origin kept";
    EXPECT_EQ(panel->height(), freeFrame.height()) << "height kept";
    // The change of kind is a step in the transform's own history, so undoing it brings back the
    // page and, after another animation, the exact frame.
    controller->transformUndoManager()->undo();
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(panel->selectedPageIdentifier(), "FREE") << "undo of the change shows the free page again";
    waitForFrame();
    EXPECT_EQ(panel->geometry(), freeFrame);
}

TEST_F(TransformPanelTest, DuringASkewThePanelsUndoStepsTheDragAndOKCommits)
{
    // At this zoom, 10 units on the overlay are 1 pixel of the image, so the drag below comes to
    // whole pixels.
    view->setZoom(10);
    beginType(30002);
    auto* skew = dynamic_cast<ZVTransformOperationPerspectiveGroup*>(controller->activeOperation().get());
    ASSERT_TRUE(skew);
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    // A copy of the control points, taken to compare with the points after undo.
    const auto before = skew->copyControliPointsOfType(1);
    const platform::Point c4 = skew->overlayPointOf(before[4], true);
    const platform::Point to{c4.x + 30, c4.y + 10};
    skew->mouseDown(overlayMouseEvent(ZVViewEvent::Type::LeftMouseDown, *skew, c4));
    skew->mouseDragged(overlayMouseEvent(ZVViewEvent::Type::LeftMouseDragged, *skew, to));
    skew->mouseUp(overlayMouseEvent(ZVViewEvent::Type::LeftMouseUp, *skew, to));
    platform::RunLoop::runPendingActionsForTesting();
    const auto dragged = skew->copyControliPointsOfType(1);
    // The 30 across come to 3 pixels, so x ends at 23, while the 10 in the other direction leave y
    // at 20: this skew runs along one axis.
    ASSERT_EQ(dragged[4], (platform::Point{23, 20}));

    // The free page's controls have no free transform to drive.
    controller->free_widthStepperAction();
    controller->free_angleSliderAction();
    controller->controlTextDidChange(panel->angleField(), "45");
    // The skew's drag is still the newest step, so none of the three calls above added one.
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Transform");

    // The key goes to the panel, not to the canvas. The panel reaches the transform's history
    // through the selected tool's view, the one set in SetUp.
    QTest::keyClick(panel, Qt::Key_Z, Qt::ControlModifier);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(skew->copyControliPointsOfType(1), before) << "Undo typed in the panel undoes the skew step";
    QTest::keyClick(panel, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(skew->copyControliPointsOfType(1), dragged) << "and Redo does it again";
    // With no canvas for the selected tool there is no history to step: Undo is swallowed.
    ZVToolsController::sharedInstance().setMainView(nullptr);
    EXPECT_EQ(ZVTransformController::transformUndoManagerOfCurrentDocument(), nullptr);
    QTest::keyClick(panel, Qt::Key_Z, Qt::ControlModifier);
    // The text is set first so that an undo inside the field itself would show.
    panel->angleField()->setText("12");
    QTest::keyClick(panel->angleField(), Qt::Key_Z, Qt::ControlModifier);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(skew->copyControliPointsOfType(1), dragged);
    EXPECT_EQ(panel->angleField()->text(), "12") << "no keystroke undone either";
    // The view is put back before OK, so the commit runs with the tool's canvas in place.
    ZVToolsController::sharedInstance().setMainView(view);

    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_FALSE(panel->isVisible());
    // The finished transform is now a step in the document's own history, which is separate from
    // the one used while transforming, though the name is the same.
    EXPECT_EQ(document->_realUndoManager()->undoActionName(), "Transform");
}

} // namespace

}  // namespace ZVTransformControlPanelTest
