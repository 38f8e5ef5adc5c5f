/*
 * Drives an undo manager through grouping, undo, redo, naming, limits, targets, misuse and
 * notifications. Handlers append a number to a shared vector and usually register themselves
 * again, which is how an undo fills the redo stack and a redo fills the undo stack. Groups close
 * when a run-loop turn ends, and most tests end one by hand with endTurn(), so the place of that
 * call decides which registrations form one step. The run loop is shared between tests and is
 * drained before and after each one.
 */
#include "platform/UndoManager.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace UndoManagerTest {

using platform::RunLoop;
using platform::UndoManager;

namespace {

// Counts failed assertions and keeps their messages while it lives.
class AssertionRecorder {
public:
    // The handler captures this, so the recorder must stay at the address where it was built until
    // its destructor puts the previous handler back.
    AssertionRecorder()
        : m_previous(platform::setAssertionHandler(
              [this](const char*, int, const QString& message) { messages.push_back(message); }))
    {
    }
    ~AssertionRecorder() { platform::setAssertionHandler(m_previous); }

    // Declared before m_previous, whose initialiser installs the handler, so the vector already
    // exists when the first message can arrive.
    std::vector<QString> messages;

private:
    platform::AssertionHandler m_previous;
};

class UndoManagerTest : public testing::Test {
protected:
    // Draining at both ends keeps a group-closing action scheduled in one test from firing in the
    // middle of the next.
    void SetUp() override { endTurn(); }
    void TearDown() override { endTurn(); }

    // One end of an event-loop turn.
    static void endTurn() { RunLoop::runPendingActionsForTesting(); }

    // A call that logs `value` when run and registers `again` (when given)
    // as its own undo, as every undo handler does.
    void registerStep(UndoManager& manager, int value, bool registersAgain = true)
    {
        // The fixture's address is the target, which lets a test remove these calls by passing
        // this. The handler keeps a reference to the manager, and its repeated registration lands
        // on the opposite stack when it runs during an undo or a redo. With registersAgain false
        // the step leaves nothing behind to reverse it.
        manager.registerUndoWithTarget(this, [this, &manager, value, registersAgain] {
            ran.push_back(value);
            if (registersAgain)
                registerStep(manager, value, registersAgain);
        });
    }

    std::vector<int> ran;
};

} // namespace

TEST_F(UndoManagerTest, RegistrationsOfOneTurnFormOneStepUndoneLastFirst)
{
    UndoManager manager;
    endTurn(); // the first turn opens the first, empty group
    EXPECT_EQ(manager.groupingLevel(), 1);
    EXPECT_FALSE(manager.canUndo());

    registerStep(manager, 1);
    registerStep(manager, 2);
    endTurn();
    registerStep(manager, 3);
    endTurn();

    // The steps are {1, 2} and {3}. The first undo runs 3, the second runs 2 before 1 because
    // calls inside a group run in reverse.
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{3}));
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(manager.canUndo());
    EXPECT_TRUE(manager.canRedo());

    // Undoing registered the handlers again in the order 2, 1, so running that group backwards
    // gives 1, 2, the original order.
    manager.redo();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1, 1, 2}));
    EXPECT_TRUE(manager.canUndo());
}

TEST_F(UndoManagerTest, TheRealEventLoopClosesOneGroupPerTurn)
{
    UndoManager manager;
    QEventLoop loop;
    int turn = 0;
    // Each timer event is its own turn of the loop.
    std::function<void()> nextTurn = [&] {
        if (++turn <= 3) {
            registerStep(manager, turn);
            QTimer::singleShot(5, &loop, nextTurn);
        } else {
            loop.quit();
        }
    };
    QTimer::singleShot(0, &loop, nextTurn);
    loop.exec();

    // Three undos giving 3, 2, 1 show that the loop closed a group after each timer event. With
    // one shared group the first undo would have run all three.
    for (int step = 0; step < 3; ++step)
        manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(UndoManagerTest, GroupsStayOpenDuringAModalRunUnlessTheirModesIncludeIt)
{
    UndoManager manager;
    {
        // With the default modes, the action that closes the group is held back while the scope
        // lives. Both endTurn() calls inside therefore leave 1 and 2 in the same group, and the
        // one after the scope closes it.
        RunLoop::ModalScope modal;
        registerStep(manager, 1);
        endTurn();
        registerStep(manager, 2);
        endTurn();
    }
    endTurn();
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{2, 1})) << "changes made in a modal run are one step";

    UndoManager modalManager;
    // With the modal modes the first endTurn() closes the group of 1 at once, so a single undo
    // afterwards runs 2 and nothing else.
    modalManager.setRunLoopModes(platform::RunLoopModes::IncludingModal);
    ran.clear();
    {
        RunLoop::ModalScope modal;
        registerStep(modalManager, 1);
        endTurn();
        registerStep(modalManager, 2);
        endTurn();
    }
    modalManager.undo();
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST_F(UndoManagerTest, UndoClosesTheOpenGroupFirst)
{
    UndoManager manager;
    // No turn ends in this test, so the group opened by the registration itself is still open when
    // undo is called.
    registerStep(manager, 1);
    EXPECT_TRUE(manager.canUndo()) << "the open group holds a call";
    // A step without a name answers a null string, and the menu title falls back to the bare verb.
    EXPECT_TRUE(manager.undoActionName().isNull());
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");

    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // Undo closed the group and opened no new one. The next group comes from a later registration
    // or the end of a turn.
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_TRUE(manager.canRedo());
}

TEST_F(UndoManagerTest, NewChangesEmptyTheRedoStackButUndoRegistrationsDoNot)
{
    UndoManager manager;
    registerStep(manager, 1);
    endTurn();
    registerStep(manager, 2);
    endTurn();

    manager.undo(); // 2 moves to the redo stack
    manager.undo(); // 1 joins it; the existing redo step stays
    EXPECT_TRUE(manager.canRedo());
    manager.redo();
    manager.redo();
    // Undo runs 2 then 1, and redo takes the last undone step first, so it runs 1 then 2.
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 1, 2}));
    EXPECT_FALSE(manager.canRedo());

    manager.undo();
    EXPECT_TRUE(manager.canRedo());
    // This registration happens outside any undo or redo, which is what marks it as a new change.
    // The registrations made by handlers during the undos above left the redo steps alone.
    registerStep(manager, 3);
    EXPECT_FALSE(manager.canRedo()) << "a new change clears redo";
}

TEST_F(UndoManagerTest, NestedGroupsJoinTheirParent)
{
    UndoManager manager;
    // Without grouping by event a registration opens no group on demand, so the test must open one
    // before each registerStep call.
    manager.setGroupsByEvent(false);
    manager.beginUndoGrouping();
    registerStep(manager, 1);
    manager.beginUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 2);
    registerStep(manager, 2);
    manager.setActionName("Inner");
    manager.endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), 1);
    // The nested group has already passed its name to the parent, so this later call replaces
    // "Inner".
    manager.setActionName("Outer");
    manager.endUndoGrouping();

    EXPECT_EQ(manager.undoActionName(), "Outer");
    // The inner group was merged, so one undo runs both calls, last first: 2 from the inner group,
    // then 1 from the outer.
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    EXPECT_EQ(manager.redoActionName(), "Outer");
    endTurn(); // grouping by event is off: the closing action opens nothing
    EXPECT_EQ(manager.groupingLevel(), 0);
}

TEST_F(UndoManagerTest, ANameGivenInANestedGroupNamesTheTurnsStep)
{
    // A group of the turn is open when a command groups its own registrations.
    UndoManager manager;
    registerStep(manager, 1);
    endTurn();
    // The turn that just ended left a new group open, so this one is nested in it. Its name has to
    // reach the enclosing group, since that is the group that becomes the undo step.
    manager.beginUndoGrouping();
    registerStep(manager, 2);
    manager.setActionName("Erase");
    manager.endUndoGrouping();
    endTurn();
    EXPECT_EQ(manager.undoActionName(), "Erase");
    manager.undo();
    // The step of 1 was closed by the first endTurn() and is untouched by this undo.
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST_F(UndoManagerTest, ActionNamesAndMenuTitles)
{
    // One action name with the two menu titles expected for it. An empty name gives the same
    // titles as no name.
    struct Case {
        QString name;
        QString undoTitle;
        QString redoTitle;
    };
    const Case cases[] = {
        {"", "Undo", "Redo"},
        {"Brush", "Undo Brush", "Redo Brush"},
        {"Add Layer Mask", "Undo Add Layer Mask", "Redo Add Layer Mask"},
    };
    for (const Case& c : cases) {
        UndoManager manager;
        registerStep(manager, 1);
        manager.setActionName(c.name);
        // If the null name got through, the "Brush" row would lose its name and its title would
        // read just "Undo".
        manager.setActionName(QString()); // a null name is ignored
        endTurn();
        EXPECT_EQ(manager.undoActionName(), c.name);
        EXPECT_EQ(manager.undoMenuItemTitle(), c.undoTitle);
        // The redo stack is empty here, so there is no step to take a name from.
        EXPECT_TRUE(manager.redoActionName().isNull());
        EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");
        // The name travels with the step: undo carries it over to the redo side and the redo below
        // brings it back.
        manager.undo();
        EXPECT_EQ(manager.redoActionName(), c.name) << "the redo step keeps the undone step's name";
        EXPECT_EQ(manager.redoMenuItemTitle(), c.redoTitle);
        manager.redo();
        EXPECT_EQ(manager.undoActionName(), c.name);
    }

    UndoManager manager;
    // The manager is new and no turn has ended, so there is no group to hold the name and it is
    // dropped.
    manager.setActionName("No group"); // nothing is open yet
    EXPECT_TRUE(manager.undoActionName().isNull());
}

TEST_F(UndoManagerTest, ANameTheStepsCallsGiveAsTheirOwnStaysAfterUndoAndRedo)
{
    UndoManager manager;
    // Registers itself as its own undo and then names the group. The flag is captured by value
    // because it is a parameter, while the function and the manager are captured by reference and
    // must outlive every undo and redo.
    std::function<void(bool)> step = [&](bool own) {
        manager.registerUndoWithTarget(this, [&, own] { step(own); });
        if (own)
            manager.setOwnActionName("Remove Guide");
        else
            manager.setActionName("Renamed");
    };
    step(true);
    // Names the step as first performed. The undo below runs step(true) again, and the own name
    // given there wins over "Add Guide" for the redo step.
    manager.setActionName("Add Guide");
    endTurn();
    manager.undo();
    EXPECT_EQ(manager.redoActionName(), "Remove Guide");
    manager.redo();
    EXPECT_EQ(manager.undoActionName(), "Remove Guide");

    // A plain name given by the calls yields to the performed step's.
    UndoManager plain;
    // The empty inner registration exists so that the undo leaves a redo step to look at. Its
    // "Renamed" is a plain name, so the undone step's "Fill" replaces it.
    plain.registerUndoWithTarget(this, [&] {
        plain.registerUndoWithTarget(this, [] {});
        plain.setActionName("Renamed");
    });
    plain.setActionName("Fill");
    endTurn();
    plain.undo();
    EXPECT_EQ(plain.redoActionName(), "Fill");
}

TEST_F(UndoManagerTest, OnlyThePushedGroupTakesTheUndoneName)
{
    UndoManager manager;
    registerStep(manager, 1);
    manager.setActionName("Fill");
    endTurn();
    // A handler that registers nothing leaves the undo's own group empty, and an empty group is
    // not pushed to the redo stack.
    registerStep(manager, 2, /*registersAgain*/ false);
    manager.setActionName("Crop");
    endTurn();

    manager.undo(); // "Crop" registers nothing: no redo step
    EXPECT_FALSE(manager.canRedo());
    manager.undo();
    // "Crop" had no redo group to be given to, and its name must not stick to the next one pushed.
    EXPECT_EQ(manager.redoActionName(), "Fill");

    // A new change, so the redo step left by "Fill" is cleared and the second half starts with
    // both stacks empty.
    registerStep(manager, 3);
    manager.setActionName("Stroke");
    endTurn();
    registerStep(manager, 4, false);
    manager.setActionName("Trim");
    endTurn();
    // Undoes "Trim", which registers nothing and so leaves no redo step.
    manager.undo();
    manager.undo(); // "Stroke" goes to redo
    manager.redo();
    EXPECT_EQ(manager.undoActionName(), "Stroke");
    registerStep(manager, 5, false); // clears redo, then an empty redo
    endTurn();
    // Undoes the unnamed step of 5. "Stroke" is on top of the undo stack again and must still
    // carry its own name.
    manager.undo();
    EXPECT_EQ(manager.undoActionName(), "Stroke") << "an empty redo renames nothing";
}

TEST_F(UndoManagerTest, LevelsDropTheOldestGroups)
{
    UndoManager manager;
    // Four steps under a limit of three: closing the fourth pushes out step 1, so the undos run 4,
    // 3 and 2.
    manager.setLevelsOfUndo(3);
    for (int step = 1; step <= 4; ++step) {
        registerStep(manager, step);
        endTurn();
    }
    while (manager.canUndo())
        manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{4, 3, 2})) << "the first step was dropped";

    // Lowering the limit trims both stacks from their oldest end.
    manager.redo();
    // After one redo the undo stack holds 2 and the redo stack holds 4 and 3, with 3 to be redone
    // next. A limit of one cuts each stack to its newest group.
    manager.setLevelsOfUndo(1);
    ran.clear();
    while (manager.canUndo())
        manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{2}));
    ran.clear();
    // Undoing 2 pushed it onto a redo stack with room for one group, so the step that was there
    // gives way and 2 alone is redone.
    while (manager.canRedo())
        manager.redo();
    EXPECT_EQ(ran, (std::vector<int>{2})) << "the redo stack holds one group";
    EXPECT_EQ(manager.levelsOfUndo(), 1u);
}

TEST_F(UndoManagerTest, RemovingATargetDropsTheGroupsItEmpties)
{
    UndoManager manager;
    int other = 0;
    // Records a call under another target. The handler does not register again, so undoing it
    // leaves no redo step, and the target's address serves as an identity for the removal below.
    auto registerOther = [&](int value) {
        manager.registerUndoWithTarget(&other, [this, value] { ran.push_back(value); });
    };
    registerOther(10);
    endTurn();
    registerStep(manager, 1);
    registerOther(11);
    endTurn();
    registerOther(12); // still in the open group

    // Two closed groups are affected: {10} becomes empty and disappears, {1, 11} keeps 1. The open
    // group with 12 is left as it is.
    manager.removeAllActionsWithTarget(&other);
    EXPECT_TRUE(manager.canUndo());
    manager.undo(); // the open group was not touched
    EXPECT_EQ(ran, (std::vector<int>{12}));
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{12, 1}));
    EXPECT_FALSE(manager.canUndo()) << "the group of 10 alone was dropped";

    // Undoing 1 registered it again under this on the redo stack, so the removal has to reach that
    // stack too.
    manager.removeAllActionsWithTarget(this);
    EXPECT_FALSE(manager.canRedo());
}

TEST_F(UndoManagerTest, RecordedCallsKeepTheirTargetAlive)
{
    auto target = std::make_shared<int>(7);
    std::weak_ptr<int> watch = target;
    int seen = 0;
    {
        UndoManager manager;
        // This form takes a shared pointer and hands the handler a reference to the pointed-to
        // value, so the handler needs no owning copy of its own.
        manager.registerUndoWithTarget(target, [&seen](int& value) { seen = value; });
        target.reset();
        // The test has given up its own pointer, so the recorded call is what keeps the integer
        // alive.
        EXPECT_FALSE(watch.expired());
        endTurn();
        manager.undo();
        EXPECT_EQ(seen, 7);
        EXPECT_TRUE(watch.expired()) << "the undone group was dropped with its call";
    }

    auto kept = std::make_shared<int>(1);
    watch = kept;
    UndoManager manager;
    manager.registerUndoWithTarget(kept, [](int&) {});
    kept.reset();
    // No turn has ended, so the call sits in an open group. Clearing must release what that group
    // owns as well.
    manager.removeAllActions();
    EXPECT_TRUE(watch.expired());
}

TEST_F(UndoManagerTest, PreparedTargetsAndDisabledRegistration)
{
    UndoManager manager;
    int target = 0;
    // The target is set first and the call is then recorded under it, in place of passing both to
    // registerUndoWithTarget.
    manager.prepareWithInvocationTarget(&target).forwardInvocation([this] { ran.push_back(1); });
    manager.disableUndoRegistration();
    // Disabling nests: two calls need two enables. The single enable between the next
    // registrations is not enough, so 4 is dropped just like 2 and 3.
    manager.disableUndoRegistration();
    EXPECT_FALSE(manager.isUndoRegistrationEnabled());
    registerStep(manager, 2);
    manager.prepareWithInvocationTarget(&target).forwardInvocation([this] { ran.push_back(3); });
    manager.enableUndoRegistration();
    registerStep(manager, 4);
    manager.enableUndoRegistration();
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());
    endTurn();

    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    manager.redo();
    manager.removeAllActionsWithTarget(&target);
    EXPECT_FALSE(manager.canUndo()) << "the forwarded call was recorded on the prepared target";
}

TEST_F(UndoManagerTest, MisuseFailsAnAssertionAndChangesNothing)
{
    struct Case {
        const char* message;
        std::function<void(UndoManager&)> misuse;
    };
    // The texts are compared whole with what the manager reports, so a change of wording there
    // needs the same change here. Each misuse must raise one assertion and leave no step on either
    // stack.
    const Case cases[] = {
        {"enableUndoRegistration without disable", [](UndoManager& m) { m.enableUndoRegistration(); }},
        {"endUndoGrouping without beginUndoGrouping", [](UndoManager& m) { m.endUndoGrouping(); }},
        {"registerUndo without beginUndoGrouping",
         [](UndoManager& m) {
             // With grouping by event on, the registration would open a group on demand and no
             // assertion would fail.
             m.setGroupsByEvent(false);
             m.registerUndoWithTarget(&m, [] {});
         }},
        {"forwardInvocation without perparation", [](UndoManager& m) { m.forwardInvocation([] {}); }},
        {"forwardInvocation without beginUndoGrouping",
         [](UndoManager& m) {
             m.setGroupsByEvent(false);
             m.prepareWithInvocationTarget(&m).forwardInvocation([] {});
         }},
        {"undo with nested groups",
         [](UndoManager& m) {
             m.beginUndoGrouping();
             m.beginUndoGrouping();
             m.undo();
             // The refused undo leaves the groups open, so they are closed here. They are empty
             // and add no undo step.
             m.endUndoGrouping();
             m.endUndoGrouping();
         }},
        {"undoNestedGroup before endUndoGrouping",
         [](UndoManager& m) {
             m.beginUndoGrouping();
             m.undoNestedGroup();
             m.endUndoGrouping();
         }},
        {"undoNestedGroup while undoing or redoing",
         [](UndoManager& m) {
             // The call closes the undo's own group first, or the open
             // group would be reported instead.
             m.registerUndoWithTarget(&m, [&m] {
                 m.endUndoGrouping();
                 m.undoNestedGroup();
             });
             m.undo();
         }},
        {"redo while undoing or redoing",
         [](UndoManager& m) {
             // The handler runs while the manager is undoing, which is the state in which redo
             // must refuse.
             m.registerUndoWithTarget(&m, [&m] { m.redo(); });
             m.undo();
         }},
    };
    for (const Case& c : cases) {
        // A fresh manager for each row keeps open groups and changed settings from reaching the
        // next. It is built before the recorder and therefore destroyed after it.
        UndoManager manager;
        AssertionRecorder assertions;
        c.misuse(manager);
        // Fatal on purpose: front() below needs a message, and a second one would mean that the
        // misuse set off another failure.
        ASSERT_EQ(assertions.messages.size(), 1u) << c.message;
        EXPECT_EQ(assertions.messages.front().toStdString(), c.message);
        EXPECT_TRUE(manager.isUndoRegistrationEnabled()) << c.message;
        EXPECT_FALSE(manager.canUndo()) << c.message;
        EXPECT_FALSE(manager.canRedo()) << c.message;
    }
}

TEST_F(UndoManagerTest, RedoKeepsTheOpenGroupAside)
{
    UndoManager manager;
    registerStep(manager, 1);
    endTurn();
    manager.undo();
    endTurn(); // opens the next, empty group
    ASSERT_EQ(manager.groupingLevel(), 1);

    manager.redo();
    EXPECT_EQ(manager.groupingLevel(), 1) << "the open group is back after the redo";
    EXPECT_TRUE(manager.canUndo());
    // The undo stack now holds the redone 1 and the restored group takes 2. The next undo closes
    // that group and runs 2, the one after runs 1, which gives 1, 1, 2, 1 in all.
    registerStep(manager, 2); // into the group kept aside
    manager.undo();
    manager.undo();
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 2, 1}));
}

TEST_F(UndoManagerTest, NotificationsOfAnUndoAndARedo)
{
    UndoManager manager;
    registerStep(manager, 1);
    endTurn();

    std::vector<QString> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The empty name asks for every notification whose sender is this manager. The callback writes
    // to a local vector, so the observer has to be removed before the test returns.
    const auto token = center.addObserver(QString(), &manager,
                                          [&](const platform::Notification& n) { posted.push_back(n.name); });
    manager.undo();
    const std::vector<QString> undoSequence = {
        "NSUndoManagerCheckpointNotification",         // undo closes the open, empty group
        "NSUndoManagerWillCloseUndoGroupNotification",
        "NSUndoManagerCheckpointNotification",         // undoNestedGroup
        "NSUndoManagerWillUndoChangeNotification",
        "NSUndoManagerDidOpenUndoGroupNotification",   // no checkpoint while undoing
        "NSUndoManagerCheckpointNotification",
        "NSUndoManagerWillCloseUndoGroupNotification",
        "NSUndoManagerDidUndoChangeNotification",
    };
    EXPECT_EQ(posted, undoSequence);

    posted.clear();
    manager.redo();
    // The undo left no group open and no turn has ended since, so unlike the undo sequence this
    // one does not start by closing a group.
    const std::vector<QString> redoSequence = {
        "NSUndoManagerCheckpointNotification",
        "NSUndoManagerWillRedoChangeNotification",
        "NSUndoManagerCheckpointNotification",
        "NSUndoManagerDidOpenUndoGroupNotification",
        "NSUndoManagerCheckpointNotification",
        "NSUndoManagerWillCloseUndoGroupNotification",
        "NSUndoManagerDidRedoChangeNotification",
    };
    // Order and repeats both count: a second checkpoint or a missing one fails the comparison.
    EXPECT_EQ(posted, redoSequence);
    center.removeObserver(token);
}

TEST_F(UndoManagerTest, RemoveAllActionsResetsTheManager)
{
    UndoManager manager;
    registerStep(manager, 1);
    endTurn();
    registerStep(manager, 2);
    endTurn();
    // Builds up state to be reset: a closed step 1, an open group holding 3 and registration
    // switched off. The vector holds 2 from this undo.
    manager.undo();
    manager.beginUndoGrouping();
    registerStep(manager, 3);
    manager.disableUndoRegistration();

    manager.removeAllActions();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_TRUE(manager.isUndoRegistrationEnabled());

    registerStep(manager, 4); // opens a group on demand again
    endTurn();
    manager.undo();
    // Neither 1 nor 3 was run, so the vector shows the undo of 2 before the reset and of 4 after
    // it.
    EXPECT_EQ(ran, (std::vector<int>{2, 4}));
}

}  // namespace UndoManagerTest
