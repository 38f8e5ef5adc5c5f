#pragma once

// A saved selection: the mask and its edge list go to the undo store, the
// mask rectangle stays here. Undo steps of selection changes, Reselect and
// the commands that move or resize the canvas keep one.
//
//   auto holder = ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection);
//   ... the selection changes ...
//   holder->restoreState();   // the saved selection again (once)
//
// A holder of no selection restores to no selection. Main thread; the store
// answers from its own threads, so a restore first waits for the block.

#include "platform/Geometry.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

class IMSelectionServices;

class ZVSelectionUndoHolder {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVSelectionUndoHolder>;

    // The log line of a failed restore.
    static const char* const restoreFailureLine; // "Zanvora: Failed to restore selection undo holder undo state"

    // A holder that has saved the selection at once. The selection model
    // must be owned by a shared pointer; the holder does not keep it alive.
    static Pointer selectionHolderWithSelectionController(IMSelectionServices& selectionController);
    // Two holders of the selection as it is now, each restored on its own,
    // from one copy of its bytes.
    static std::pair<Pointer, Pointer> twoSelectionHoldersWithSelectionController(IMSelectionServices& selectionController);
    // A holder that has not saved yet.
    static Pointer initWithSelectionController(IMSelectionServices& selectionController);

    ZVSelectionUndoHolder(ConstructionKey, IMSelectionServices& selectionController);
    // Lets the store drop the blocks that were never restored.
    ~ZVSelectionUndoHolder();
    ZVSelectionUndoHolder(const ZVSelectionUndoHolder&) = delete;
    ZVSelectionUndoHolder& operator=(const ZVSelectionUndoHolder&) = delete;

    void saveState();
    // False (and the failure line logged) when the saved selection could
    // not be put back; the selection is then unchanged.
    bool restoreState();
    // The saved selection was empty; also true once restored.
    bool isEmpty() const { return m_isEmpty; }
    const platform::Rect& selectionRect() const { return m_selectionRect; }
    const QString& uniqueID() const { return m_uniqueID; }
    static QString edgesStoreIDFromID(const QString& storeID) { return storeID + QStringLiteral("_EDGES"); }

    // The store's answer for the mask block (any thread).
    void _didSaveWithSucess(bool stored) { m_stateSaved->store(stored); }

private:
    void releaseStoredBlocks();
    // Hands the copied mask and edges to the store under this holder's IDs.
    void storeBlocks(const QByteArray& maskBytes, const QByteArray& edges);
    // saveState, answering the mask and edge bytes it handed over (none for
    // an empty selection).
    std::pair<QByteArray, QByteArray> saveStateAnsweringBytes();

    std::weak_ptr<IMSelectionServices> m_selectionController;
    QString m_uniqueID;
    // Set by the store's answer, which comes from one of its threads.
    std::shared_ptr<std::atomic<bool>> m_stateSaved = std::make_shared<std::atomic<bool>>(false);
    platform::Rect m_selectionRect;
    bool m_isEmpty = true;
    // Blocks were handed to the store and not fetched back yet.
    bool m_holdsStoredBlocks = false;
};

// Undo records of whole-image commands carry the holder in a QVariant.
Q_DECLARE_METATYPE(ZVSelectionUndoHolder::Pointer)
