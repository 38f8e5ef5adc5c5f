#pragma once

// The document's undo manager (and the quick mask's): the platform's undo
// manager with what the editor adds to it: a delegate told before each group
// closes (the document counts its changes there), groups that carry an extra
// object for the move tool, dropping the last step for the text tool, and
// undo and redo that stay unavailable while the focused canvas is cropping,
// exporting for the web or has its editing menu items disabled.

#include "platform/UndoManager.h"

#include <QString>

#include <any>
#include <functional>
#include <memory>

class ZVUndoManager;

class ZVUndoGroup : public platform::UndoGroup {
public:
    using Pointer = std::shared_ptr<ZVUndoGroup>;

    explicit ZVUndoGroup(std::shared_ptr<platform::UndoGroup> parent) : platform::UndoGroup(std::move(parent)) {}

    // Extra information a caller attaches to the step; kept with the group.
    const std::any& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::any object) { m_representedObject = std::move(object); }

private:
    std::any m_representedObject;
};

class ZVUndoManagerDelegate {
public:
    virtual ~ZVUndoManagerDelegate() = default;
    // Before every group closes, nested ones included.
    virtual void undoManagerWillCloseUndoGrouping(ZVUndoManager& undoManager) = 0;
};

class ZVUndoManager : public platform::UndoManager {
public:
    // Whether the canvas that has the keyboard focus blocks undo and redo
    // (a crop or a web export in progress, or editing menu items disabled by
    // its interface controller). The window code installs the answer; while
    // none is installed nothing blocks.
    using KeyCanvasBlocksUndoQuery = std::function<bool()>;
    static void setKeyCanvasBlocksUndoQuery(KeyCanvasBlocksUndoQuery query);

    ZVUndoManager() = default;

    // Not kept.
    void setDelegate(ZVUndoManagerDelegate* delegate) { m_delegate = delegate; }
    ZVUndoManagerDelegate* delegate() const { return m_delegate; }

    bool canUndo() const override;
    bool canRedo() const override;

    // Drops the top step of the undo stack (the text tool ends its edit so).
    void TT_cancelLastAction();
    // Takes the top step back for good: its calls run with registration
    // off, so nothing is left to redo. An open group is closed first.
    void TT_takeBackLastAction();
    // The open group, and the top of the undo stack; none when missing.
    ZVUndoGroup::Pointer _privateCurrentUndoGroup() const;
    ZVUndoGroup::Pointer _privateLastUndoGroup() const;

    // A folder path in the temporary directory, named "zanvora<seconds since
    // 1 January 2001>", computed once per process; the temporary directory is
    // created when missing, the folder itself is not.
    static QString undoFolder();
    // That folder with a new unique name appended.
    static QString uniqueUndoFilePath();

protected:
    GroupPointer makeUndoGroup(GroupPointer parent) override;
    void undoGroupingWillClose() override;

private:
    static bool keyCanvasBlocksUndo();

    ZVUndoManagerDelegate* m_delegate = nullptr;
};
