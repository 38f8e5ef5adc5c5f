// The dark stepper's bracketing of one press (one save, one undo
// registration), its arrows and images.
#include "HudKitTestSupport.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/ZVStepper.h"
#include "controls/ZVStepperCell.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ZVStepperTest {

namespace {

// The owner's side, as the transform panel plays it: save once, register
// once, then apply the value.
struct Owner {
    int actions = 0;
    int saves = 0;
    int registrations = 0;
    QList<double> applied;

    void attach(ZVStepper& stepper)
    {
        stepper.setAction([this, &stepper](QWidget*) {
            ++actions;
            if (stepper.isMarkedForSaveValuesForUndo()) {
                ++saves;
                stepper.setIsMarkedForSaveValuesForUndo(false);
            }
            if (stepper.isMarkedForUndoRegistration())
                ++registrations;
            applied.append(stepper.doubleValue());
        });
    }
};

class Stepper : public ::testing::Test {
protected:
    void SetUp() override
    {
        stepper.resize(13, 22);
        owner.attach(stepper);
        stepper.awakeFromNib();
        stepper.setMinValue(0);
        stepper.setMaxValue(10);
        stepper.setIncrement(1);
        stepper.setValueWraps(false);
        stepper.setDoubleValue(5);
    }

    ZVStepper stepper;
    Owner owner;
};

TEST_F(Stepper, APressThatChangesTheValueSavesOnceAndRegistersOnceAtTheEnd)
{
    hudtest::press(&stepper, {6, 4});
    EXPECT_FALSE(stepper.pressedBottomArrow());
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(owner.registrations, 0);
    hudtest::release(&stepper, {6, 4});
    EXPECT_EQ(owner.actions, 2); // the change, and the extra action at the end
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(owner.registrations, 1);
    EXPECT_EQ(owner.applied, (QList<double>{6, 6}));
    EXPECT_EQ(stepper.mouseDownValue(), 5);
}

TEST_F(Stepper, APressThatChangesNothingRegistersNothing)
{
    stepper.setDoubleValue(10);
    hudtest::press(&stepper, {6, 4});
    hudtest::release(&stepper, {6, 4});
    EXPECT_EQ(owner.actions, 1); // only the extra action
    EXPECT_EQ(owner.registrations, 0);
    EXPECT_FALSE(stepper.isMarkedForUndoRegistration());
}

TEST_F(Stepper, HoldingRepeatsTheStepButOnlyTheFirstActionSavesAndTheLastRegisters)
{
    ZVPlatformStepper::setAutorepeatIntervals(5, 5);
    stepper.setDoubleValue(0);
    hudtest::press(&stepper, {6, 4});
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.actions >= 4; }, 5000));
    hudtest::release(&stepper, {6, 4});
    ZVPlatformStepper::setAutorepeatIntervals(500, 100);
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(owner.registrations, 1);
    EXPECT_EQ(owner.applied.size(), owner.actions);
    EXPECT_GE(owner.applied.last(), 4);
    // The undo mark stays up until the next press starts.
    EXPECT_TRUE(stepper.isMarkedForUndoRegistration());
    stepper.setDoubleValue(10);
    hudtest::press(&stepper, {6, 4});
    EXPECT_FALSE(stepper.isMarkedForUndoRegistration());
    hudtest::release(&stepper, {6, 4});
}

TEST_F(Stepper, TheLowerElevenPointsAreTheBottomArrowAndItDrawsPressed)
{
    auto* cell = static_cast<ZVStepperCell*>(stepper.cell());
    hudtest::press(&stepper, {6, 15});
    EXPECT_TRUE(stepper.pressedBottomArrow());
    EXPECT_EQ(stepper.doubleValue(), 4);
    EXPECT_EQ(cell->lowerImage().name(), QStringLiteral("StepperButton2P"));
    EXPECT_EQ(cell->upperImage().name(), QStringLiteral("StepperButton1"));
    const QImage drawn = hudtest::render(&stepper);
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("StepperButton2P")), {0, 11}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("StepperButton1")), {0, 0}));
    hudtest::release(&stepper, {6, 15});
    EXPECT_EQ(cell->lowerImage().name(), QStringLiteral("StepperButton2"));

    hudtest::press(&stepper, {6, 10});
    EXPECT_FALSE(stepper.pressedBottomArrow());
    EXPECT_EQ(cell->upperImage().name(), QStringLiteral("StepperButton1P"));
    EXPECT_EQ(cell->lowerImage().name(), QStringLiteral("StepperButton2"));
    hudtest::release(&stepper, {6, 10});
}

TEST_F(Stepper, AwakeFromNibCopiesOnlyTheAction)
{
    ZVStepper fresh;
    fresh.setMaxValue(100);
    fresh.setDoubleValue(42);
    int actions = 0;
    fresh.setAction([&actions](QWidget*) { ++actions; });
    fresh.awakeFromNib();
    EXPECT_EQ(fresh.doubleValue(), 0);
    EXPECT_EQ(fresh.stepperCell()->maxValue(), 59);
    fresh.sendAction();
    EXPECT_EQ(actions, 1);
}

// A press whose release never comes: the stepper ends it where it lost the
// pointer and sends no further step; the owner's bracket still closes once,
// with an undo registration for what the press changed.
class HeldStepper : public Stepper {
protected:
    void SetUp() override
    {
        Stepper::SetUp();
        ZVPlatformStepper::setAutorepeatIntervals(5, 5);
        stepper.show();
        hudtest::press(&stepper, {6, 4});
        EXPECT_TRUE(QTest::qWaitFor([&] { return owner.actions >= 3; }, 5000));
    }
    void TearDown() override { ZVPlatformStepper::setAutorepeatIntervals(500, 100); }

    // After the press lost its release: no more steps while the repeat would
    // have run many, then the one closing action.
    void expectEndedWithoutRelease()
    {
        EXPECT_FALSE(stepper.isTracking());
        const int actions = owner.actions;
        const double value = stepper.doubleValue();
        QTest::qWait(60);
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_EQ(stepper.doubleValue(), value);
        EXPECT_EQ(owner.actions, actions + 1) << "only the closing action";
        EXPECT_EQ(owner.registrations, 1);
        // The release that arrives late changes nothing.
        hudtest::release(&stepper, {6, 4});
        EXPECT_EQ(owner.actions, actions + 1);
    }
};

TEST_F(HeldStepper, HidingEndsThePress)
{
    stepper.hide();
    expectEndedWithoutRelease();
}

TEST_F(HeldStepper, DisablingEndsThePress)
{
    stepper.setEnabled(false);
    expectEndedWithoutRelease();
}

TEST_F(HeldStepper, APopupTakingThePointerEndsThePress)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(300, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stepper.isTracking(); }, 5000));
    menu.close();
    expectEndedWithoutRelease();
}

// The action opens an alert, as a refused value does: the alert's run takes
// the release, and the stepper stops before the alert's loop turns once.
TEST_F(Stepper, AModalRunBegunByTheActionEndsThePress)
{
    ZVPlatformStepper::setAutorepeatIntervals(5, 5);
    int stepsInsideTheRun = 0;
    bool inRun = false;
    stepper.setAction([&](QWidget*) {
        ++owner.actions;
        if (inRun) {
            ++stepsInsideTheRun;
            return;
        }
        if (owner.actions != 2)
            return;
        inRun = true;
        platform::RunLoop::ModalScope alert;
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
        inRun = false;
    });
    hudtest::press(&stepper, {6, 4});
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.actions >= 2 && !inRun; }, 5000));
    EXPECT_FALSE(stepper.isTracking());
    EXPECT_EQ(stepsInsideTheRun, 0);
    const double value = stepper.doubleValue();
    QTest::qWait(40);
    EXPECT_EQ(stepper.doubleValue(), value);
    hudtest::release(&stepper, {6, 4});
    ZVPlatformStepper::setAutorepeatIntervals(500, 100);
}

} // namespace

}  // namespace ZVStepperTest
