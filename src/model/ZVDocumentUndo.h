#pragma once

// The document's side of undo: which undo manager the document answers at
// each moment, the change count that decides whether the window shows
// unsaved changes, the action tip after each undo and redo, and the two
// default undo handlers for layer holders that commands register directly.
//
// The document derives from it and answers the questions at the bottom
// (the application, its windows, the transform and the quick mask are built
// above the model):
//
//   auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(layer);
//   ... change the layer ...
//   document.registerDefaultUndoActionWithHolder(holder, ZVLocalizedString("Fill"));

#include "model/ZVUndoManager.h"
#include "platform/NotificationCenter.h"

#include <QString>

#include <cstdint>
#include <memory>

class ZVLayerUndoHolder;
class ZVLayerUndoHolderGroup;

class ZVDocumentUndo : public ZVUndoManagerDelegate {
public:
    // The change types of zanvoraUpdateChangeCount.
    static constexpr std::int64_t kChangeDone = 0;
    static constexpr std::int64_t kChangeUndone = 1;
    static constexpr std::int64_t kChangeCleared = 2;     // saved or reverted
    static constexpr std::int64_t kChangeTableEdit = 10000; // a value edited in the layers palette or slice settings
    static constexpr std::int64_t kChangeOther = 10001;
    // The clean value once the saved state can no longer be reached.
    static constexpr std::int64_t kUnreachableCleanState = -999;

    // Makes the document's own undo manager, its delegate and observer.
    ZVDocumentUndo();
    ~ZVDocumentUndo() override;
    ZVDocumentUndo(const ZVDocumentUndo&) = delete;
    ZVDocumentUndo& operator=(const ZVDocumentUndo&) = delete;

    // None while text is edited on the canvas; the transform's during an
    // active transform; the quick mask's in quick-mask mode; else the
    // document's own.
    platform::UndoManager* undoManager() const;
    ZVUndoManager* _realUndoManager() const { return m_undoManager.get(); }

    // The handlers: each captures the holder's layers whole, restores the
    // holder and registers itself again with the capture.
    void _defaultUndoActionWithHolder(const std::shared_ptr<ZVLayerUndoHolder>& holder);
    void _defaultUndoGroupActionWithHolder(const std::shared_ptr<ZVLayerUndoHolderGroup>& holder);
    // Registers the handler with the document as target on undoManager and
    // names the step; a null name keeps the open group's name.
    void registerDefaultUndoActionWithHolder(std::shared_ptr<ZVLayerUndoHolder> holder, const QString& actionName);
    void registerDefaultUndoGroupActionWithHolder(std::shared_ptr<ZVLayerUndoHolderGroup> holder,
                                                  const QString& actionName);

    // Change counting.

    void zanvoraUpdateChangeCount(std::int64_t changeType);
    // The platform's counting, replaced: does nothing.
    void updateChangeCount(std::int64_t) {}
    bool isDocumentEdited() const;
    // Tells every window of the document whether it is edited.
    void _checkEditedState();
    std::int64_t documentChangeCount() const { return m_documentChangeCount; }
    std::int64_t documentCleanStateValue() const { return m_documentCleanStateValue; }

    // Undo events of the document's own manager.

    void undoManagerWillCloseUndoGrouping(ZVUndoManager& undoManager) override;
    void _didUndo();
    void _didRedo();

protected:
    // What the glue asks of the document.

    // TT_isEditing of the application.
    virtual bool isTextEditingOnCanvas() const = 0;
    // The main window's transform's undo manager while the transform is
    // active; none otherwise (a transform controller is never made for it).
    virtual platform::UndoManager* activeTransformUndoManager() const = 0;
    // The image model's manager in quick-mask mode; none otherwise.
    virtual platform::UndoManager* quickMaskUndoManager() const = 0;
    virtual bool hasFile() const = 0;
    virtual bool wasCreatedNewDocumentOnOpen() const = 0;
    // setDocumentEdited of every window controller of the document.
    virtual void setWindowControllersDocumentEdited(bool edited) = 0;
    // imageChanged of the main window controller, with the document.
    virtual void mainWindowControllerImageChanged() = 0;
    // The action tip over the document controller's current document.
    virtual void showActionTip(const QString& message) = 0;

private:
    void refreshThumbnails(const std::vector<std::shared_ptr<class IMBaseLayer>>& layers) const;

    std::unique_ptr<ZVUndoManager> m_undoManager;
    platform::NotificationCenter::Token m_didUndoObserver = 0;
    platform::NotificationCenter::Token m_didRedoObserver = 0;
    std::int64_t m_documentChangeCount = 0;
    std::int64_t m_documentCleanStateValue = 0;
    bool m_global_undoRedo_hasPerformedRedo = false;
    // Recorded calls hold it weakly and do nothing once the document is gone.
    std::shared_ptr<ZVDocumentUndo*> m_lifetime = std::make_shared<ZVDocumentUndo*>(this);
};
