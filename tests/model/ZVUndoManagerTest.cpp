/*
 * Tests how the undo manager groups steps, what it reports to its delegate, when undo and redo are
 * refused, and where undo files go. Steps registered in one run loop turn form a group that closes
 * when the turn ends, so the tests end turns by hand to control the grouping. Handlers register
 * themselves again when they run, which is what gives an undo something to redo.
 */
#include "model/ZVUndoManager.h"

#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace ZVUndoManagerTest {

namespace {

struct CloseRecord {
    bool calledFromUndo;
    bool calledFromRedo;
};

class RecordingDelegate : public ZVUndoManagerDelegate {
public:
    void undoManagerWillCloseUndoGrouping(ZVUndoManager& manager) override
    {
        // The flags are read during the callback because they only hold while an undo or redo is
        // running; once redo() has returned, the flag is false again.
        closes.push_back({manager.isCalledFromUndo(), manager.isCalledFromRedo()});
    }
    std::vector<CloseRecord> closes;
};

class ZVUndoManagerTest : public testing::Test {
protected:
    // Runs actions still pending from earlier work, so that each test starts in a fresh turn.
    void SetUp() override { endTurn(); }
    void TearDown() override
    {
        // The query is static and outlives a single manager. It has to be cleared here, because a
        // test may install a lambda that refers to one of its local variables.
        ZVUndoManager::setKeyCanvasBlocksUndoQuery({});
        endTurn();
    }
    static void endTurn() { platform::RunLoop::runPendingActionsForTesting(); }

    // A handler that registers itself again, as undo handlers do.
    void registerStep(ZVUndoManager& manager)
    {
        // The handler keeps a reference to the manager, so it must not run after the manager is
        // gone.
        manager.registerUndoWithTarget(this, [this, &manager] { registerStep(manager); });
    }
};

} // namespace

TEST_F(ZVUndoManagerTest, TheDelegateLearnsWhichClosesComeFromUndoAndRedo)
{
    ZVUndoManager manager;
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);

    registerStep(manager);
    endTurn(); // closes the step, opens an empty group
    ASSERT_EQ(delegate.closes.size(), 1u);
    EXPECT_FALSE(delegate.closes[0].calledFromUndo);
    EXPECT_FALSE(delegate.closes[0].calledFromRedo);

    delegate.closes.clear();
    manager.undo(); // closes the empty open group, then the redo group
    ASSERT_EQ(delegate.closes.size(), 2u);
    EXPECT_TRUE(delegate.closes[0].calledFromUndo);
    EXPECT_TRUE(delegate.closes[1].calledFromUndo);

    delegate.closes.clear();
    manager.redo();
    ASSERT_EQ(delegate.closes.size(), 1u);
    EXPECT_TRUE(delegate.closes[0].calledFromRedo);
    EXPECT_FALSE(manager.isCalledFromRedo());

    // Locals are destroyed in reverse order, so the delegate goes before the manager and is
    // detached first. The turn ended afterwards must add no further record.
    manager.setDelegate(nullptr);
    endTurn();
    EXPECT_EQ(delegate.closes.size(), 1u);
}

TEST_F(ZVUndoManagerTest, GroupsCarryARepresentedObjectAndTheTextToolDropsTheLastStep)
{
    ZVUndoManager manager;
    EXPECT_EQ(manager._privateCurrentUndoGroup(), nullptr);
    EXPECT_EQ(manager._privateLastUndoGroup(), nullptr);

    registerStep(manager);
    endTurn();
    registerStep(manager);
    ASSERT_NE(manager._privateCurrentUndoGroup(), nullptr);
    // The object and the action name are set while the second group is still open; ending the turn
    // then makes it the last undo group.
    manager._privateCurrentUndoGroup()->setRepresentedObject(QStringLiteral("moved"));
    manager.setActionName("Move");
    endTurn();

    const ZVUndoGroup::Pointer last = manager._privateLastUndoGroup();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::any_cast<QString>(last->representedObject()), "moved");
    EXPECT_EQ(last->actionName(), "Move");

    // Drops the "Move" group and leaves the unnamed first step, so the action name becomes empty
    // and a single undo uses up the rest.
    manager.TT_cancelLastAction();
    EXPECT_NE(manager._privateLastUndoGroup(), last);
    EXPECT_TRUE(manager.undoActionName().isEmpty());
    manager.undo();
    EXPECT_FALSE(manager.canUndo());
    manager.TT_cancelLastAction(); // nothing left: harmless
}

TEST_F(ZVUndoManagerTest, ABusyCanvasBlocksUndoAndRedo)
{
    ZVUndoManager manager;
    registerStep(manager);
    endTurn();
    registerStep(manager);
    endTurn();
    // Two steps with one undone leave something to undo and something to redo, so the refusals
    // below can only come from the query.
    manager.undo();

    bool cropping = true;
    // Captures cropping by reference: setting the flag to false later changes the answer without
    // installing a new query.
    ZVUndoManager::setKeyCanvasBlocksUndoQuery([&] { return cropping; });
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_TRUE(manager.undoActionName().isNull());
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");

    cropping = false;
    EXPECT_TRUE(manager.canUndo());
    EXPECT_TRUE(manager.canRedo());
}

TEST_F(ZVUndoManagerTest, UndoFolderIsNamedFromTheTimeAndStaysTheSame)
{
    const QString folder = ZVUndoManager::undoFolder();
    // The folder sits directly in the temporary directory, and its name ends in digits only.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(QRegularExpression("^zanvora\\d+$").match(QFileInfo(folder).fileName()).hasMatch());
    EXPECT_EQ(ZVUndoManager::undoFolder(), folder);

    const QString first = ZVUndoManager::uniqueUndoFilePath();
    EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
    // Each call must give a new path, so that one step's file does not replace another's.
    EXPECT_NE(ZVUndoManager::uniqueUndoFilePath(), first);
}

}  // namespace ZVUndoManagerTest
