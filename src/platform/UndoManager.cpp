/*
 * Keeps undo and redo history as two stacks of closed groups, with registered calls collected in
 * the open group m_undoRedoGroup. Registration appends a call to that group. Closing a nested
 * group merges it into its parent, while closing a top-level group that has actions pushes it onto
 * a stack. Undo pops a group and runs its calls inside a fresh group, so whatever they register
 * becomes the redo step, and redo does the same in the other direction. With grouping by event, an
 * end-of-turn action on the run loop closes the open group and begins the next one.
 */
#include "platform/UndoManager.h"

#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <utility>

namespace platform {

// Groups.

UndoGroup::UndoGroup(std::shared_ptr<UndoGroup> parent) : m_parent(std::move(parent)) {}

UndoGroup::~UndoGroup() = default;

void UndoGroup::addInvocation(Invocation invocation)
{
    if (m_actions.empty())
        m_actions.reserve(2);
    m_actions.push_back(std::move(invocation));
}

// Calls run last registered first, so changes unwind in the opposite order to which they were
// made: A, B, C runs C, B, A.
void UndoGroup::perform()
{
    // A call may change this group's list (a handler removing a target), so
    // the calls run from a copy.
    const std::vector<Invocation> calls = m_actions;
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        // Calling an empty std::function throws, so an empty call is skipped.
        if (call->call)
            call->call();
    }
}

// Returns whether any action is left, which tells removeAllActionsWithTarget to keep the group or
// drop it.
bool UndoGroup::removeActionsForTarget(const void* target)
{
    // Walking from the back keeps the indexes still to be visited valid after an erase.
    for (std::size_t index = m_actions.size(); index-- > 0;) {
        if (m_actions[index].target == target)
            m_actions.erase(m_actions.begin() + std::ptrdiff_t(index));
    }
    return !m_actions.empty();
}

// The manager.

const QString UndoManager::checkpointNotification = QStringLiteral("NSUndoManagerCheckpointNotification");
const QString UndoManager::didOpenUndoGroupNotification = QStringLiteral("NSUndoManagerDidOpenUndoGroupNotification");
const QString UndoManager::willCloseUndoGroupNotification = QStringLiteral("NSUndoManagerWillCloseUndoGroupNotification");
const QString UndoManager::willUndoChangeNotification = QStringLiteral("NSUndoManagerWillUndoChangeNotification");
const QString UndoManager::didUndoChangeNotification = QStringLiteral("NSUndoManagerDidUndoChangeNotification");
const QString UndoManager::willRedoChangeNotification = QStringLiteral("NSUndoManagerWillRedoChangeNotification");
const QString UndoManager::didRedoChangeNotification = QStringLiteral("NSUndoManagerDidRedoChangeNotification");

// Even with nothing registered, the action scheduled here opens a group at the end of the turn if
// grouping is by event.
UndoManager::UndoManager()
{
    m_undoManagerStackArray.reserve(16);
    m_redoManagerStackArray.reserve(16);
    scheduleGroupClosing();
}

UndoManager::~UndoManager()
{
    // The queued action captures this, so it must not outlive the manager. RunLoop::cancel does
    // nothing off the main thread, so destruction belongs on the main thread.
    RunLoop::cancel(m_closingToken);
}

void UndoManager::postNotification(const QString& name) const
{
    NotificationCenter::defaultCenter().postNotification(name, static_cast<const void*>(this));
}

// Registration.

void UndoManager::registerUndoWithTarget(const void* target, std::function<void()> call)
{
    // Tested before any group is opened, so a disabled registration leaves no trace.
    if (m_undoRedoDisableCount > 0)
        return;
    // Without grouping by event the caller must have opened a group; otherwise one is opened on
    // demand and record() sees that its closing is scheduled.
    if (!m_undoRedoGroup) {
        if (!m_shouldGroupByEvent) {
            ZV_ASSERT(false, "registerUndo without beginUndoGrouping");
            return;
        }
        beginUndoGrouping();
    }
    record(target, std::move(call));
}

// Stores the target for the next forwardInvocation and returns the manager so the two can be
// chained. A null target counts as not prepared.
UndoManager& UndoManager::prepareWithInvocationTarget(const void* target)
{
    m_futureUndoTarget = target;
    return *this;
}

void UndoManager::forwardInvocation(std::function<void()> call)
{
    if (!m_futureUndoTarget) {
        ZV_ASSERT(false, "forwardInvocation without perparation");
        return;
    }
    const void* target = m_futureUndoTarget;
    // One preparation serves one call. It is used up even when registration is disabled, so a
    // stale target cannot attach to a later call.
    m_futureUndoTarget = nullptr;
    if (m_undoRedoDisableCount > 0)
        return;
    if (!m_undoRedoGroup) {
        if (!m_shouldGroupByEvent) {
            ZV_ASSERT(false, "forwardInvocation without beginUndoGrouping");
            return;
        }
        beginUndoGrouping();
    }
    record(target, std::move(call));
}

void UndoManager::record(const void* target, std::function<void()> call)
{
    m_undoRedoGroup->addInvocation({target, std::move(call)});
    // A fresh change invalidates the redo steps. Calls made by a running undo or redo are exempt,
    // otherwise redoing one step would discard the remaining ones.
    if (!m_isUndoing && !m_isRedoing)
        m_redoManagerStackArray.clear();
    if (!m_isRunLoopGroupingPending && m_shouldGroupByEvent)
        scheduleGroupClosing();
}

// Disabling nests: after two disables, registration resumes at the second enable.
void UndoManager::disableUndoRegistration()
{
    ++m_undoRedoDisableCount;
}

void UndoManager::enableUndoRegistration()
{
    if (m_undoRedoDisableCount == 0) {
        ZV_ASSERT(false, "enableUndoRegistration without disable");
        return;
    }
    --m_undoRedoDisableCount;
}

// Grouping.

void UndoManager::scheduleGroupClosing()
{
    // Cancelling first keeps at most one closing queued per manager; a token of 0 is ignored.
    RunLoop::cancel(m_closingToken);
    m_closingToken = RunLoop::performAtEndOfTurn(kGroupClosingOrder, [this] { closeGroupAtEndOfTurn(); },
                                                 m_undoRunLoopModes);
    m_isRunLoopGroupingPending = true;
}

void UndoManager::closeGroupAtEndOfTurn()
{
    m_closingToken = 0;
    if (m_shouldGroupByEvent) {
        // The group may already be gone, for instance after undo() closed it. A group closed here
        // without actions is dropped by pushClosedGroup, so idle turns add no undo steps.
        if (m_undoRedoGroup)
            endUndoGrouping();
        beginUndoGrouping();
    }
    m_isRunLoopGroupingPending = false;
}

void UndoManager::setRunLoopModes(RunLoopModes modes)
{
    if (modes == m_undoRunLoopModes)
        return;
    m_undoRunLoopModes = modes;
    // The modes are fixed when an action is queued, so a waiting one has to be queued again to
    // follow the new modes.
    scheduleGroupClosing();
}

void UndoManager::beginUndoGrouping()
{
    if (!m_isUndoing)
        postNotification(checkpointNotification);
    // The new group holds its parent, which forms the chain that groupingLevel counts and
    // endUndoGrouping steps back along.
    m_undoRedoGroup = makeUndoGroup(m_undoRedoGroup);
    postNotification(didOpenUndoGroupNotification);
}

UndoManager::GroupPointer UndoManager::makeUndoGroup(GroupPointer parent)
{
    return std::make_shared<UndoGroup>(std::move(parent));
}

void UndoManager::endUndoGrouping()
{
    if (!m_undoRedoGroup) {
        ZV_ASSERT(false, "endUndoGrouping without beginUndoGrouping");
        return;
    }
    postNotification(checkpointNotification);
    // This pointer keeps the group alive once m_undoRedoGroup moves on to the parent.
    GroupPointer closed = m_undoRedoGroup;
    m_undoRedoGroup = closed->parent();
    closed->orphan();

    // Observers already see the outer state: when the inner of two groups closes, groupingLevel
    // returns 1 here.
    postNotification(willCloseUndoGroupNotification);
    undoGroupingWillClose();

    if (m_undoRedoGroup) {
        // The nested calls are appended in their own order, so undoing the outer group reverses
        // them together with its other calls.
        for (const UndoGroup::Invocation& invocation : closed->actions())
            m_undoRedoGroup->addInvocation(invocation);
        // A name given inside a nested group names the step it joins.
        if (!closed->actionName().isEmpty() && !m_undoRedoGroup->keepsActionName())
            m_undoRedoGroup->setActionName(closed->actionName());
        return;
    }
    // A group filled during undo becomes a redo step; one filled during redo or ordinary work
    // becomes an undo step.
    pushClosedGroup(m_isUndoing ? m_redoManagerStackArray : m_undoManagerStackArray, std::move(closed));
}

// The flag is true just while the group closes, so code running during the close can tell that
// undo or redo caused it.
void UndoManager::endUndoGroupingCalledFrom(bool* calledFromFlag)
{
    *calledFromFlag = true;
    endUndoGrouping();
    *calledFromFlag = false;
}

void UndoManager::pushClosedGroup(std::vector<GroupPointer>& stack, GroupPointer group)
{
    if (!group->hasActions())
        return;
    // Makes room for the newcomer: with a limit of 3 and 3 groups stored, 3 - 3 + 1 = 1 oldest
    // group goes, and the push brings the stack back to 3. A limit of 0 means unlimited.
    if (m_numOfLevelsToUndo > 0 && stack.size() >= m_numOfLevelsToUndo)
        stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t(stack.size() - m_numOfLevelsToUndo + 1));
    stack.push_back(std::move(group));
}

int UndoManager::groupingLevel() const
{
    int level = 0;
    for (const UndoGroup* group = m_undoRedoGroup.get(); group; group = group->parent().get())
        ++level;
    return level;
}

void UndoManager::dropOldestGroups(std::vector<GroupPointer>& stack, unsigned levels)
{
    // With 5 groups and 3 levels, the 2 at the front, the oldest, are erased.
    if (stack.size() > levels)
        stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t(stack.size() - levels));
}

void UndoManager::setLevelsOfUndo(unsigned levels)
{
    m_numOfLevelsToUndo = levels;
    if (levels == 0)
        return;
    dropOldestGroups(m_undoManagerStackArray, levels);
    dropOldestGroups(m_redoManagerStackArray, levels);
}

// Undo and redo.

bool UndoManager::canUndo() const
{
    // Actions in the open group count too, since undo() closes a single open group before undoing.
    return !m_undoManagerStackArray.empty() || (m_undoRedoGroup && m_undoRedoGroup->hasActions());
}

bool UndoManager::canRedo() const
{
    postNotification(checkpointNotification);
    return !m_redoManagerStackArray.empty();
}

void UndoManager::undo()
{
    // A lone open group, usually the event's own, is closed so that its actions become the step to
    // undo. Deeper nesting is refused, because the caller's groups are still unfinished.
    if (groupingLevel() == 1)
        endUndoGroupingCalledFrom(&m_isCalledFromUndo);
    if (m_undoRedoGroup) {
        ZV_ASSERT(false, "undo with nested groups");
        return;
    }
    undoNestedGroup();
}

void UndoManager::undoNestedGroup()
{
    postNotification(checkpointNotification);
    if (m_undoRedoGroup) {
        ZV_ASSERT(false, "undoNestedGroup before endUndoGrouping");
        return;
    }
    if (m_isUndoing || m_isRedoing) {
        ZV_ASSERT(false, "undoNestedGroup while undoing or redoing");
        return;
    }
    if (m_undoManagerStackArray.empty())
        return;

    postNotification(willUndoChangeNotification);
    GroupPointer undone = popUndoStack();
    const QString actionName = undone->actionName();

    // Set before the group begins, because endUndoGrouping chooses the redo stack by this flag and
    // record() spares the redo stack while it is set.
    m_isUndoing = true;
    beginUndoGrouping();
    // Kept for comparison after the close, when the group is on the redo stack only if the calls
    // registered something.
    const GroupPointer redoGroup = m_undoRedoGroup;
    undone->perform();
    // A call may have closed the group itself; only a group still open is ours to close.
    if (m_undoRedoGroup)
        endUndoGroupingCalledFrom(&m_isCalledFromUndo);
    m_isUndoing = false;
    m_isRedoing = false;

    // Only the group this undo pushed takes the name: a step whose calls
    // registered nothing must not rename an older redo step.
    if (!m_redoManagerStackArray.empty() && m_redoManagerStackArray.back() == redoGroup
        && !redoGroup->keepsActionName())
        redoGroup->setActionName(actionName);
    postNotification(didUndoChangeNotification);
}

void UndoManager::redo()
{
    if (m_isUndoing || m_isRedoing) {
        ZV_ASSERT(false, "redo while undoing or redoing");
        return;
    }
    postNotification(checkpointNotification);
    // Checked after the checkpoint, since an observer registering a change there clears the redo
    // stack.
    if (m_redoManagerStackArray.empty())
        return;

    postNotification(willRedoChangeNotification);
    GroupPointer redone = m_redoManagerStackArray.back();
    m_redoManagerStackArray.pop_back();
    const QString actionName = redone->actionName();

    // The open group waits aside; the redo's group is top-level.
    GroupPointer putAside = std::exchange(m_undoRedoGroup, nullptr);

    m_isRedoing = true;
    // With no group open, this one gets no parent, so closing it pushes onto the undo stack
    // instead of merging into the caller's group.
    beginUndoGrouping();
    const GroupPointer undoGroup = m_undoRedoGroup;
    redone->perform();
    if (m_undoRedoGroup)
        endUndoGroupingCalledFrom(&m_isCalledFromRedo);
    m_isRedoing = false;
    m_isUndoing = false;

    // The caller's group is open again, with its earlier actions, for later registrations.
    m_undoRedoGroup = std::move(putAside);
    if (!m_undoManagerStackArray.empty() && m_undoManagerStackArray.back() == undoGroup
        && !undoGroup->keepsActionName())
        undoGroup->setActionName(actionName);
    postNotification(didRedoChangeNotification);
}

UndoManager::GroupPointer UndoManager::popUndoStack()
{
    if (m_undoManagerStackArray.empty())
        return nullptr;
    GroupPointer top = m_undoManagerStackArray.back();
    m_undoManagerStackArray.pop_back();
    return top;
}

// Names and menu titles.

void UndoManager::setActionName(const QString& actionName)
{
    // A null name is ignored, but an empty one is passed on.
    if (actionName.isNull() || !m_undoRedoGroup)
        return;
    m_undoRedoGroup->setActionName(actionName);
}

void UndoManager::setOwnActionName(const QString& actionName)
{
    if (actionName.isNull() || !m_undoRedoGroup)
        return;
    m_undoRedoGroup->setActionName(actionName);
    // The mark stops a nested group's name, or the name carried over by undo and redo, from
    // replacing this one.
    m_undoRedoGroup->setKeepsActionName(true);
}

QString UndoManager::undoActionName() const
{
    // The name comes from the last closed group, so it is empty while the only undoable actions
    // sit in the open group.
    if (!canUndo() || m_undoManagerStackArray.empty())
        return {};
    return m_undoManagerStackArray.back()->actionName();
}

QString UndoManager::redoActionName() const
{
    if (!canRedo() || m_redoManagerStackArray.empty())
        return {};
    return m_redoManagerStackArray.back()->actionName();
}

QString UndoManager::undoMenuTitleForUndoActionName(const QString& actionName) const
{
    if (actionName.isEmpty())
        return ZVLocalizedString("Undo");
    // Both arguments are substituted in one pass, so a name containing "%1" stays intact. With an
    // untranslated "Undo", the name "Typing" gives "Undo Typing".
    return QStringLiteral("%1 %2").arg(ZVLocalizedString("Undo"), actionName);
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString& actionName) const
{
    if (actionName.isEmpty())
        return ZVLocalizedString("Redo");
    return QStringLiteral("%1 %2").arg(ZVLocalizedString("Redo"), actionName);
}

// Removal.

void UndoManager::removeAllActions()
{
    // Called from inside a running undo or redo, this leaves no open group, and the group check
    // after perform() then skips the close.
    m_undoRedoGroup.reset();
    m_undoManagerStackArray.clear();
    m_redoManagerStackArray.clear();
    m_isUndoing = false;
    m_isRedoing = false;
    m_undoRedoDisableCount = 0;
}

void UndoManager::removeAllActionsWithTarget(const void* target)
{
    for (auto* stack : {&m_redoManagerStackArray, &m_undoManagerStackArray}) {
        for (std::size_t index = stack->size(); index-- > 0;) {
            // A group emptied by the removal is dropped, so no step is left that would do nothing.
            if (!(*stack)[index]->removeActionsForTarget(target))
                stack->erase(stack->begin() + std::ptrdiff_t(index));
        }
    }
}

} // namespace platform
