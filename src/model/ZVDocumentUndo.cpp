/*
 * Records layer undo steps and works out whether the document counts as edited. A command
 * registers a holder of saved layer state; when the step runs, the handler captures the present
 * state, restores the holder and registers the capture through the same function, so each run
 * leaves its opposite behind. Steps go to whichever manager undoManager answers, while counting
 * and tips follow the document's own manager through a delegate call and two notifications. The
 * edited state compares a running change count with its value at the last clean point.
 */
#include "model/ZVDocumentUndo.h"

#include "model/IMBaseLayer.h"
#include "model/IMMagickWandServices.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLayerUndoHolderGroup.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

ZVDocumentUndo::ZVDocumentUndo() : m_undoManager(std::make_unique<ZVUndoManager>())
{
    m_undoManager->setDelegate(this);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Cast to the base before it becomes void*: the base part of an object may lie at another
    // address, and observers are matched by address.
    const void* manager = static_cast<const platform::UndoManager*>(m_undoManager.get());
    m_didUndoObserver = center.addObserver(platform::UndoManager::didUndoChangeNotification, manager,
                                           [this](const platform::Notification&) { _didUndo(); });
    m_didRedoObserver = center.addObserver(platform::UndoManager::didRedoChangeNotification, manager,
                                           [this](const platform::Notification&) { _didRedo(); });
}

ZVDocumentUndo::~ZVDocumentUndo()
{
    // The observers capture a bare this, so they must go before the document does.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_didUndoObserver);
    center.removeObserver(m_didRedoObserver);
    m_undoManager->setDelegate(nullptr);
}

platform::UndoManager* ZVDocumentUndo::undoManager() const
{
    // The order is the priority. While text is edited the answer is null, and the register
    // functions then drop their step silently.
    if (isTextEditingOnCanvas())
        return nullptr;
    if (platform::UndoManager* transform = activeTransformUndoManager())
        return transform;
    if (platform::UndoManager* quickMask = quickMaskUndoManager())
        return quickMask;
    return m_undoManager.get();
}

// The default handlers.

void ZVDocumentUndo::registerDefaultUndoActionWithHolder(std::shared_ptr<ZVLayerUndoHolder> holder,
                                                         const QString& actionName)
{
    platform::UndoManager* manager = undoManager();
    if (!manager || !holder)
        return;
    // The step may sit on a transform's or quick mask's manager, which the document does not own,
    // so the block holds the document weakly but the holder strongly.
    std::weak_ptr<ZVDocumentUndo*> lifetime = m_lifetime;
    manager->registerUndoWithTarget(this, [lifetime, holder] {
        if (const auto document = lifetime.lock())
            (*document)->_defaultUndoActionWithHolder(holder);
    });
    manager->setActionName(actionName);
}

void ZVDocumentUndo::registerDefaultUndoGroupActionWithHolder(std::shared_ptr<ZVLayerUndoHolderGroup> holder,
                                                              const QString& actionName)
{
    platform::UndoManager* manager = undoManager();
    if (!manager || !holder)
        return;
    std::weak_ptr<ZVDocumentUndo*> lifetime = m_lifetime;
    manager->registerUndoWithTarget(this, [lifetime, holder] {
        if (const auto document = lifetime.lock())
            (*document)->_defaultUndoGroupActionWithHolder(holder);
    });
    manager->setActionName(actionName);
}

void ZVDocumentUndo::_defaultUndoActionWithHolder(const std::shared_ptr<ZVLayerUndoHolder>& holder)
{
    if (!holder)
        return;
    const IMBaseLayer::Pointer layer = holder->layer();
    // Must come before restoreState, or the capture would hold the restored state and the opposite
    // step would change nothing.
    ZVLayerUndoHolder::Pointer redoHolder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
    holder->restoreState();
    // The capture carries no name, so the next step keeps its group's name.
    registerDefaultUndoActionWithHolder(std::move(redoHolder), holder->actionName());
    if (layer)
        layer->setDirty(true);
    mainWindowControllerImageChanged();
    if (layer)
        refreshThumbnails({layer});
}

void ZVDocumentUndo::_defaultUndoGroupActionWithHolder(const std::shared_ptr<ZVLayerUndoHolderGroup>& holder)
{
    if (!holder)
        return;
    const std::vector<IMBaseLayer::Pointer> layers = holder->layers();
    ZVLayerUndoHolderGroup::Pointer redoHolder = ZVLayerUndoHolderGroup::undoHolderGroupWithLayers(layers);
    holder->restoreState();
    registerDefaultUndoGroupActionWithHolder(std::move(redoHolder), holder->actionName());
    // Entries are not checked here, so a group must hold no null layer.
    for (const IMBaseLayer::Pointer& layer : layers)
        layer->setDirty(true);
    mainWindowControllerImageChanged();
    if (!layers.empty())
        refreshThumbnails(layers);
}

void ZVDocumentUndo::refreshThumbnails(const std::vector<IMBaseLayer::Pointer>& layers) const
{
    // The palette gets the address of the caller's vector, which for a single layer is a temporary
    // that ends with the call.
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared())
        palette->updateThumbnailOfLayersIfExists(&layers);
}

// Change counting.

void ZVDocumentUndo::zanvoraUpdateChangeCount(std::int64_t changeType)
{
    switch (changeType) {
    case kChangeDone:
        ++m_documentChangeCount;
        // Saved at 5, undone to 3, then two new changes: the count is 5 again but the content
        // differs, so the clean value becomes unreachable. After a redo, reaching 5 really is the
        // saved state.
        if (!m_global_undoRedo_hasPerformedRedo && m_documentChangeCount == m_documentCleanStateValue)
            m_documentCleanStateValue = kUnreachableCleanState;
        break;
    case kChangeUndone:
        --m_documentChangeCount;
        break;
    case kChangeCleared:
        m_documentCleanStateValue = m_documentChangeCount;
        break;
    case kChangeTableEdit:
        m_documentChangeCount += 500;
        break;
    case kChangeOther:
        ++m_documentChangeCount;
        break;
    default:
        ZV_LOG(QStringLiteral("Unknow change type: %1").arg(changeType));
        break;
    }
    _checkEditedState();
    // The redo mark covers one count call only, whatever its type.
    m_global_undoRedo_hasPerformedRedo = false;
}

bool ZVDocumentUndo::isDocumentEdited() const
{
    if (m_documentChangeCount != m_documentCleanStateValue)
        return true;
    // With the counts equal, a document without a file can still be edited, depending on how it
    // was opened.
    if (hasFile())
        return false;
    return wasCreatedNewDocumentOnOpen();
}

void ZVDocumentUndo::_checkEditedState()
{
    setWindowControllersDocumentEdited(isDocumentEdited());
}

// Undo events.

void ZVDocumentUndo::undoManagerWillCloseUndoGrouping(ZVUndoManager& undoManager)
{
    // Groups closed during an undo would add 1 and cancel the 1 that _didUndo takes off.
    if (undoManager.isCalledFromUndo() || undoManager.isCalledFromRedo())
        return;
    zanvoraUpdateChangeCount(kChangeDone);
}

namespace {

// "Undo Crop"; the word alone for a step without a name.
QString actionTipMessage(const QString& verb, const QString& actionName)
{
    if (actionName.isEmpty())
        return verb;
    return QStringLiteral("%1 %2").arg(verb, actionName);
}

} // namespace

void ZVDocumentUndo::_didUndo()
{
    m_global_undoRedo_hasPerformedRedo = false;
    zanvoraUpdateChangeCount(kChangeUndone);
    // The step just undone is now the next to redo, so its name is found there.
    showActionTip(actionTipMessage(ZVLocalizedString("Undo"), m_undoManager->redoActionName()));
}

void ZVDocumentUndo::_didRedo()
{
    m_global_undoRedo_hasPerformedRedo = true;
    showActionTip(actionTipMessage(ZVLocalizedString("Redo"), m_undoManager->undoActionName()));
}
