#pragma once

// The undo manager: two stacks of undo groups, each group an ordered list of
// recorded calls. A group opens on demand at the first registration and is
// closed at the end of the event-loop turn (order 350000), so everything one
// user action registers becomes one step. While a step is undone, what its
// calls register lands in a new group on the redo stack, and the other way
// round for redo. Main thread only.
//
//   manager.registerUndoWithTarget(item, [old](Item& i) { i.setName(old); });  // keeps item alive
//   manager.setActionName("Rename");
//   // ... end of the event-loop turn: the group closes ...
//   manager.undo();   // runs the call; what it registers becomes the redo step
//
// Misuse (ending a group that is not open, re-entering undo...) is a
// programming error: it fails an assertion naming the misuse ("endUndoGrouping
// without beginUndoGrouping"...) and the call does nothing.

#include "platform/RunLoop.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class UndoGroup {
public:
    // One recorded call. The target is only an identity (for removal by
    // target); whatever the call needs alive it captures itself.
    struct Invocation {
        const void* target = nullptr;
        std::function<void()> call;
    };

    explicit UndoGroup(std::shared_ptr<UndoGroup> parent);
    virtual ~UndoGroup();
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    const std::shared_ptr<UndoGroup>& parent() const { return m_parent; }
    // Lets go of the parent.
    void orphan() { m_parent.reset(); }

    void addInvocation(Invocation invocation);
    const std::vector<Invocation>& actions() const { return m_actions; }
    bool hasActions() const { return !m_actions.empty(); }
    // The calls, last registered first.
    void perform();
    // Removes every call on the target; true when calls remain.
    bool removeActionsForTarget(const void* target);

    const QString& actionName() const { return m_actionName; }
    void setActionName(const QString& actionName) { m_actionName = actionName; }
    // A name an undo or redo does not replace by the name of the step it performed.
    bool keepsActionName() const { return m_keepsActionName; }
    void setKeepsActionName(bool keeps) { m_keepsActionName = keeps; }

private:
    std::shared_ptr<UndoGroup> m_parent;
    std::vector<Invocation> m_actions;
    QString m_actionName = QStringLiteral("");
    bool m_keepsActionName = false;
};

class UndoManager {
public:
    using GroupPointer = std::shared_ptr<UndoGroup>;

    // Posted with the manager as object.
    static const QString checkpointNotification;             // "NSUndoManagerCheckpointNotification"
    static const QString didOpenUndoGroupNotification;       // "NSUndoManagerDidOpenUndoGroupNotification"
    static const QString willCloseUndoGroupNotification;     // "NSUndoManagerWillCloseUndoGroupNotification"
    static const QString willUndoChangeNotification;         // "NSUndoManagerWillUndoChangeNotification"
    static const QString didUndoChangeNotification;          // "NSUndoManagerDidUndoChangeNotification"
    static const QString willRedoChangeNotification;         // "NSUndoManagerWillRedoChangeNotification"
    static const QString didRedoChangeNotification;          // "NSUndoManagerDidRedoChangeNotification"

    // The order of the end-of-turn action that closes groups.
    static constexpr int kGroupClosingOrder = 350000;

    // Grouping by event is on; the closing action is scheduled at once, so
    // the first turn of the event loop opens the first (empty) group.
    UndoManager();
    virtual ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Registration.

    // Records the call in the open group, opening one when grouping by
    // event; dropped while registration is disabled. Outside undo and redo a
    // registration empties the redo stack.
    void registerUndoWithTarget(const void* target, std::function<void()> call);
    // The same, keeping the target alive as long as the call is recorded.
    template <class T, class Call>
    void registerUndoWithTarget(const std::shared_ptr<T>& target, Call&& call)
    {
        registerUndoWithTarget(static_cast<const void*>(target.get()),
                               [target, call = std::forward<Call>(call)]() mutable { call(*target); });
    }
    // The prepare-then-call form: the next forwarded call is recorded on the
    // prepared target, which is then forgotten.
    UndoManager& prepareWithInvocationTarget(const void* target);
    void forwardInvocation(std::function<void()> call);

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_undoRedoDisableCount == 0; }

    // Grouping.

    void beginUndoGrouping();
    void endUndoGrouping();
    // The number of open groups.
    int groupingLevel() const;
    bool groupsByEvent() const { return m_shouldGroupByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_shouldGroupByEvent = groupsByEvent; }
    RunLoopModes runLoopModes() const { return m_undoRunLoopModes; }
    // A change reschedules the closing action in the new modes.
    void setRunLoopModes(RunLoopModes modes);
    // 0: no limit. Drops the oldest groups of both stacks beyond the limit.
    unsigned levelsOfUndo() const { return m_numOfLevelsToUndo; }
    void setLevelsOfUndo(unsigned levels);

    // Undo and redo.

    virtual bool canUndo() const;
    virtual bool canRedo() const;
    // Closes the one open group first.
    void undo();
    void undoNestedGroup();
    void redo();
    bool isUndoing() const { return m_isUndoing; }
    bool isRedoing() const { return m_isRedoing; }
    // Set only while the group of an undo or redo (or the one undo closes
    // first) is being closed.
    bool isCalledFromUndo() const { return m_isCalledFromUndo; }
    bool isCalledFromRedo() const { return m_isCalledFromRedo; }

    // Names and menu titles.

    // Names the open group; ignored for a null name or without open group.
    // An undo or redo gives the step it registers the name of the step it
    // performed, unless that step's calls name it with setOwnActionName.
    void setActionName(const QString& actionName);
    void setOwnActionName(const QString& actionName);
    // The name of the top group while canUndo (canRedo) answers yes; a null
    // string otherwise.
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const { return undoMenuTitleForUndoActionName(undoActionName()); }
    QString redoMenuItemTitle() const { return redoMenuTitleForUndoActionName(redoActionName()); }
    // "Undo <name>", or "Undo" alone for an empty name.
    virtual QString undoMenuTitleForUndoActionName(const QString& actionName) const;
    virtual QString redoMenuTitleForUndoActionName(const QString& actionName) const;

    // Removal.

    // Drops the open groups and both stacks, clears the undoing and redoing
    // flags and enables registration.
    void removeAllActions();
    // From both stacks (not the open group); groups left without calls go.
    void removeAllActionsWithTarget(const void* target);

protected:
    // The group class the manager makes.
    virtual GroupPointer makeUndoGroup(GroupPointer parent);
    // After the will-close notification of every group closed.
    virtual void undoGroupingWillClose() {}

    const GroupPointer& openGroup() const { return m_undoRedoGroup; }
    const std::vector<GroupPointer>& undoStack() const { return m_undoManagerStackArray; }
    const std::vector<GroupPointer>& redoStack() const { return m_redoManagerStackArray; }
    // Takes the top group off the undo stack; none when it is empty.
    GroupPointer popUndoStack();

private:
    void postNotification(const QString& name) const;
    void record(const void* target, std::function<void()> call);
    void scheduleGroupClosing();
    void closeGroupAtEndOfTurn();
    void endUndoGroupingCalledFrom(bool* calledFromFlag);
    void pushClosedGroup(std::vector<GroupPointer>& stack, GroupPointer group);
    static void dropOldestGroups(std::vector<GroupPointer>& stack, unsigned levels);

    std::vector<GroupPointer> m_redoManagerStackArray;
    std::vector<GroupPointer> m_undoManagerStackArray;
    GroupPointer m_undoRedoGroup;
    const void* m_futureUndoTarget = nullptr;
    RunLoopModes m_undoRunLoopModes = RunLoopModes::DefaultOnly;
    bool m_isRedoing = false;
    bool m_isUndoing = false;
    bool m_shouldGroupByEvent = true;
    bool m_isRunLoopGroupingPending = false;
    unsigned m_undoRedoDisableCount = 0;
    unsigned m_numOfLevelsToUndo = 0;
    bool m_isCalledFromUndo = false;
    bool m_isCalledFromRedo = false;
    RunLoop::Token m_closingToken = 0;
};

} // namespace platform
