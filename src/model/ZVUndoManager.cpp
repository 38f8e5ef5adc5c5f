/*
 * Extends the platform's undo manager with a process-wide veto on undo and redo, groups of its own
 * type, and ways to drop or reverse the last step. makeUndoGroup builds each group as a
 * ZVUndoGroup, which the unchecked casts in the two group lookups rely on. The folder and file
 * names at the end are computed paths and touch no undo state.
 */
#include "model/ZVUndoManager.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QUuid>

namespace {

ZVUndoManager::KeyCanvasBlocksUndoQuery& keyCanvasQuery()
{
    static ZVUndoManager::KeyCanvasBlocksUndoQuery query;
    return query;
}

} // namespace

void ZVUndoManager::setKeyCanvasBlocksUndoQuery(KeyCanvasBlocksUndoQuery query)
{
    keyCanvasQuery() = std::move(query);
}

bool ZVUndoManager::keyCanvasBlocksUndo()
{
    const KeyCanvasBlocksUndoQuery& query = keyCanvasQuery();
    // Calling an empty function would throw, so it is tested first.
    return query && query();
}

bool ZVUndoManager::canUndo() const
{
    return !keyCanvasBlocksUndo() && platform::UndoManager::canUndo();
}

bool ZVUndoManager::canRedo() const
{
    return !keyCanvasBlocksUndo() && platform::UndoManager::canRedo();
}

void ZVUndoManager::TT_cancelLastAction()
{
    popUndoStack();
}

void ZVUndoManager::TT_takeBackLastAction()
{
    if (groupingLevel() == 1)
        endUndoGrouping();
    const GroupPointer group = popUndoStack();
    if (!group)
        return;
    // With registration on, the calls made by perform could register their own reverse steps.
    disableUndoRegistration();
    group->perform();
    enableUndoRegistration();
}

ZVUndoGroup::Pointer ZVUndoManager::_privateCurrentUndoGroup() const
{
    return std::static_pointer_cast<ZVUndoGroup>(openGroup());
}

ZVUndoGroup::Pointer ZVUndoManager::_privateLastUndoGroup() const
{
    if (undoStack().empty())
        return nullptr;
    return std::static_pointer_cast<ZVUndoGroup>(undoStack().back());
}

ZVUndoManager::GroupPointer ZVUndoManager::makeUndoGroup(GroupPointer parent)
{
    return std::make_shared<ZVUndoGroup>(std::move(parent));
}

void ZVUndoManager::undoGroupingWillClose()
{
    if (m_delegate)
        m_delegate->undoManagerWillCloseUndoGrouping(*this);
}

QString ZVUndoManager::undoFolder()
{
    // The static runs the lambda once, so later calls return the same path though the clock has
    // moved on.
    static const QString folder = [] {
        QString temporary = QDir::tempPath();
        if (temporary.isEmpty())
            temporary = QStringLiteral("/tmp");
        QDir().mkpath(temporary);
        const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        const qint64 seconds = referenceDate.secsTo(QDateTime::currentDateTimeUtc());
        return QDir(temporary).filePath(QStringLiteral("zanvora%1").arg(qint32(seconds)));
    }();
    return folder;
}

QString ZVUndoManager::uniqueUndoFilePath()
{
    return QDir(undoFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}
