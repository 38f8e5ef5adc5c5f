/*
 * Saves a selection's mask and edge list to the shared undo store and puts them back once. Saving
 * copies the mask and hands over both blocks under two IDs built from one unique ID, while the
 * rectangle and the empty flag stay in the holder. The store's callback sets a shared atomic flag.
 * A restore that needs the blocks waits for both IDs before it reads that flag. Restoring or
 * destroying the holder gives the blocks up, and m_holdsStoredBlocks records which of the two
 * still has to.
 */
#include "model/ZVSelectionUndoHolder.h"

#include "imagelib/Copy.h"
#include "model/IMSelectionServices.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/Log.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>

const char* const ZVSelectionUndoHolder::restoreFailureLine =
    "Zanvora: Failed to restore selection undo holder undo state";

namespace {

void printRestoreFailure()
{
    std::fprintf(stdout, "%s\n", ZVSelectionUndoHolder::restoreFailureLine);
    std::fflush(stdout);
}

} // namespace

ZVSelectionUndoHolder::Pointer ZVSelectionUndoHolder::selectionHolderWithSelectionController(
    IMSelectionServices& selectionController)
{
    Pointer holder = initWithSelectionController(selectionController);
    holder->saveState();
    return holder;
}

ZVSelectionUndoHolder::Pointer ZVSelectionUndoHolder::initWithSelectionController(
    IMSelectionServices& selectionController)
{
    // make_shared needs a public constructor; the private ConstructionKey keeps outside code from
    // calling it.
    return std::make_shared<ZVSelectionUndoHolder>(ConstructionKey{}, selectionController);
}

ZVSelectionUndoHolder::ZVSelectionUndoHolder(ConstructionKey, IMSelectionServices& selectionController)
    : m_selectionController(selectionController.weak_from_this())
    , m_uniqueID(ZVUndoStoreManager::sharedUndoStoreManager()->uniqueStoreIDWithTag(QStringLiteral("selection")))
{
    // weak_from_this gives an expired pointer when no shared_ptr owns the model, and every later
    // save would then record an empty selection.
    ZV_ASSERT(!m_selectionController.expired(), "A selection holder needs a selection model owned by a shared pointer");
}

ZVSelectionUndoHolder::~ZVSelectionUndoHolder()
{
    releaseStoredBlocks();
}

void ZVSelectionUndoHolder::releaseStoredBlocks()
{
    if (!m_holdsStoredBlocks)
        return;
    // Cleared first, so a second call does nothing.
    m_holdsStoredBlocks = false;
    ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
    store->removeDataForStoreID(m_uniqueID);
    store->removeDataForStoreID(edgesStoreIDFromID(m_uniqueID));
}

void ZVSelectionUndoHolder::saveState()
{
    saveStateAnsweringBytes();
}

std::pair<QByteArray, QByteArray> ZVSelectionUndoHolder::saveStateAnsweringBytes()
{
    const std::shared_ptr<IMSelectionServices> selection = m_selectionController.lock();
    // A model that is gone is saved like one without a selection. No block goes to the store, so
    // no callback will come and the flag is set here.
    if (!selection || !selection->hasSelection()) {
        m_isEmpty = true;
        m_stateSaved->store(true);
        return {};
    }
    m_isEmpty = false;
    m_selectionRect = selection->maskRect();
    // Both sides are widened before multiplying: a 70,000 × 70,000 mask needs 4,900,000,000 bytes,
    // more than 32 bits hold.
    const std::uint64_t length = std::uint64_t(m_selectionRect.size.width) * std::uint64_t(m_selectionRect.size.height);
    // Copied in bands of mask rows.
    QByteArray maskBytes(qsizetype(length), Qt::Uninitialized);
    const auto maskWidth = std::size_t(m_selectionRect.size.width);
    const auto maskHeight = std::size_t(m_selectionRect.size.height);
    // The copy is tightly packed, with row bytes equal to the width. The const_cast only fits the
    // buffer type; the mask is the source.
    imagelib::copyPixels({const_cast<std::uint8_t*>(selection->mask()), maskHeight, maskWidth, maskWidth},
                         {maskBytes.data(), maskHeight, maskWidth, maskWidth}, imagelib::PixelSize::planar8);
    QByteArray edges = selection->_edgesData();
    storeBlocks(maskBytes, edges);
    return {maskBytes, edges};
}

std::pair<ZVSelectionUndoHolder::Pointer, ZVSelectionUndoHolder::Pointer>
ZVSelectionUndoHolder::twoSelectionHoldersWithSelectionController(IMSelectionServices& selectionController)
{
    Pointer first = initWithSelectionController(selectionController);
    Pointer second = initWithSelectionController(selectionController);
    const auto [maskBytes, edges] = first->saveStateAnsweringBytes();
    // The second holder takes the first one's result instead of reading the selection again, so
    // both describe the same state.
    second->m_isEmpty = first->m_isEmpty;
    second->m_selectionRect = first->m_selectionRect;
    if (first->m_isEmpty)
        second->m_stateSaved->store(true);
    else
        // The same bytes under the second holder's IDs: the store joins equal blocks.
        second->storeBlocks(maskBytes, edges);
    return {std::move(first), std::move(second)};
}

void ZVSelectionUndoHolder::storeBlocks(const QByteArray& maskBytes, const QByteArray& edges)
{
    ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
    // The edge block's result is ignored because a restore can do without it; only the mask's
    // answer decides whether the state counts as saved.
    m_holdsStoredBlocks = true;
    // Each block keeps its bytes alive until the store has written them.
    store->saveData(edges, edgesStoreIDFromID(m_uniqueID), [edges](bool) {});
    // The callback captures the shared flag and not the holder, so an answer that arrives after
    // the holder is destroyed still writes to live memory.
    store->saveData(maskBytes, m_uniqueID,
                    [stateSaved = m_stateSaved, maskBytes](bool stored) { stateSaved->store(stored); });
}

bool ZVSelectionUndoHolder::restoreState()
{
    const std::shared_ptr<IMSelectionServices> selection = m_selectionController.lock();
    if (!selection) {
        printRestoreFailure();
        return false;
    }

    bool restored = true;
    // Both conditions matter: a holder that never saved, or was already restored, is also empty
    // but has its flag down. It takes the other branch and fails at the flag check.
    if (m_isEmpty && m_stateSaved->load()) {
        selection->_clearCurrentArray();
    } else {
        ZVUndoStoreManager* store = ZVUndoStoreManager::sharedUndoStoreManager();
        const QString edgesID = edgesStoreIDFromID(m_uniqueID);
        // The flag is set from a store thread, so reading it before these waits could take a
        // pending save for a failed one.
        store->waitForStoreID(m_uniqueID);
        store->waitForStoreID(edgesID);
        if (!m_stateSaved->load()) {
            printRestoreFailure();
            return false;
        }
        selection->setNeedsDisplaySelection();
        platform::Error maskError;
        const QByteArray maskBytes = store->restoreAndReleaseDataForStoreID(m_uniqueID, &maskError);
        platform::Error edgesError;
        QByteArray edges = store->restoreAndReleaseDataForStoreID(edgesID, &edgesError);
        // From here the destructor leaves the store alone, even if a read failed.
        m_holdsStoredBlocks = false;
        // Edges that cannot be read are computed again from the mask.
        if (!edgesError.isNull())
            edges.clear();
        // An unreadable mask stops at the first condition and never reaches the selection.
        restored = maskError.isNull() && selection->restoreSelectionFromData(maskBytes, m_selectionRect, edges);
        if (!restored)
            printRestoreFailure();
    }
    selection->setNeedsDisplaySelection();
    // Back to the unsaved state, so a second restore returns false unless saveState runs in
    // between.
    m_stateSaved->store(false);
    m_isEmpty = true;
    return restored;
}
