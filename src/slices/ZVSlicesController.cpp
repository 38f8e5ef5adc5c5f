/*
 * Keeps the slices of a document in stacking order, the last one on top, together with the
 * selection, and carries out the changes made to them. Both lists hold shared pointers to the same
 * records, so a rectangle changed through one is seen through the other and in undo records.
 * Changes to the list or to a rectangle drop the cached grid and ask for a redraw, and the grid is
 * built again when next asked for. Undo restores lists or swaps positions, while moves and resizes
 * are left for their callers to register.
 */
#include "slices/ZVSlicesController.h"

#include "ci/Context.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSliceStringTexture.h"
#include "slices/ZVSliceTool.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// One source shared by all controllers. It is empty until setRandomSource installs one, and is
// returned by reference so that it can be replaced.
ZVSlicesController::RandomSource& installedRandomSource()
{
    static ZVSlicesController::RandomSource source;
    return source;
}

qint32 randomSliceID()
{
    if (const ZVSlicesController::RandomSource& source = installedRandomSource())
        return source();
    // Seeded once, at first use. The built-in numbers run from 0 to the largest qint32, so they
    // are never negative.
    static std::mt19937 generator{std::random_device{}()};
    static std::uniform_int_distribution<qint32> values(0, std::numeric_limits<qint32>::max());
    return values(generator);
}

// Each value to the nearest whole pixel, in single precision.
double roundedCoordinate(double value) { return std::round(float(value)); }

// The integer a name's last blank-separated word starts with; 0 for none.
qint64 trailingNumber(const QString& name)
{
    // Without a blank lastIndexOf gives -1, so the word starts at 0 and is the whole name. "Slice
    // 12" gives 12, "Slice 3b" gives 3 and "Slice" gives 0.
    const QStringView word = QStringView(name).mid(name.lastIndexOf(QLatin1Char(' ')) + 1);
    qsizetype i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == QLatin1Char('-') || word[i] == QLatin1Char('+')))
        negative = word[i++] == QLatin1Char('-');
    qint64 value = 0;
    // Capped at each digit, so a long run of digits can't overflow. isDigit also accepts digits of
    // other scripts, for which the subtraction of '0' would be wrong, hence the ASCII test.
    for (; i < word.size() && word[i].isDigit() && word[i].unicode() < 128; ++i)
        value = std::min<qint64>(value * 10 + (word[i].unicode() - '0'), std::numeric_limits<qint32>::max());
    return negative ? -value : value;
}

// Compares pointers, so it takes out this very record wherever it occurs and does nothing if it is
// absent. The argument must not refer to an element of the list itself, since std::remove moves
// elements while it still compares with it.
void removeAll(ZVDocumentSlices::SliceList& list, const ZVSliceRecord::Pointer& slice)
{
    list.erase(std::remove(list.begin(), list.end(), slice), list.end());
}

} // namespace

ZVSlicesController::ZVSlicesController()
{
    // A new slice colour shows at the next redraw.
    m_colorObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr, [this](const platform::Notification& notification) {
            // Other settings changes send the same notification and are passed over.
            if (notification.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString() == sliceColorKey) {
                sliceColorChanged();
                setNeedsDisplay();
            }
        });
    m_viewGoingObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVView::mainOpenGLContextWillDeallocNotificationName, nullptr,
        [this](const platform::Notification& notification) { zvViewOpenGLContextWillDealloc(notification.object); });
}

ZVSlicesController::~ZVSlicesController()
{
    // Both observers capture this, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(m_colorObserver);
    platform::NotificationCenter::defaultCenter().removeObserver(m_viewGoingObserver);
    platform::RunLoop::cancel(m_ignoreNextRedrawEnd);
}

ZVSlicesController::RandomSource ZVSlicesController::setRandomSource(RandomSource source)
{
    // Returns the previous source, so the caller can put it back. An empty function brings back
    // the built-in generator.
    return std::exchange(installedRandomSource(), std::move(source));
}

void ZVSlicesController::setCurrentDocument(ZVDocument* document)
{
    m_document = document;
    if (!document) {
        platform::NotificationCenter::defaultCenter().removeObserver(m_colorObserver);
        m_colorObserver = 0;
    }
}

ZVDocumentCanvasView* ZVSlicesController::zvView() const
{
    ZVDocumentWindowController* controller = m_document ? m_document->mainWindowController() : nullptr;
    return controller ? controller->mainView() : nullptr;
}

// Looking up.

ZVSlicesController::Slice ZVSlicesController::sliceWithUniqueID(qint32 uniqueID) const
{
    for (const Slice& slice : m_slices)
        if (slice->uniqueID == uniqueID)
            return slice;
    return nullptr;
}

ZVSlicesController::Slice ZVSlicesController::sliceAtPoint(platform::Point point) const
{
    // Searched from the end, so the topmost slice wins. The rectangle is tested one pixel further
    // along y: one from 10 to 15 is tested as 11 to 16.
    for (auto slice = m_slices.rbegin(); slice != m_slices.rend(); ++slice)
        if (platform::pointInRect(point, platform::offsetRect((*slice)->rect, 0, 1)))
            return *slice;
    return nullptr;
}

qint32 ZVSlicesController::uniqueSliceID() const
{
    for (;;) {
        // Draws until the number is free among the present slices. An installed source must
        // therefore come up with an unused number at some point, or the loop doesn't end.
        const qint32 candidate = randomSliceID();
        if (!sliceWithUniqueID(candidate))
            return candidate;
    }
}

QString ZVSlicesController::uniqueSliceName() const
{
    qint64 next = 1;
    for (const Slice& slice : m_slices) {
        // One more than the highest number found, whatever the word before it, and gaps aren't
        // filled: "Slice 2" and "Header 7" lead to 8. Zero and negative numbers are ignored.
        const qint64 k = trailingNumber(slice->name);
        if (k >= 1 && k >= next)
            next = k + 1;
    }
    return QStringLiteral("%1 %2").arg(ZVLocalizedString("Slice")).arg(next);
}

// Changing slices.

ZVSlicesController::Slice ZVSlicesController::addSliceWithRect(const platform::Rect& rect, const ZVSliceInfo& infoDict,
                                                               bool registerUndo)
{
    auto slice = std::make_shared<ZVSliceRecord>();
    // Copied before the grid is cleared below, as the rectangle passed in may lie inside that
    // grid. Unlike setRect, this doesn't round.
    slice->rect = rect;
    // An ID that is passed in isn't checked, so the caller must keep it unique; sliceWithUniqueID
    // returns the first match.
    slice->uniqueID = infoDict.uniqueID ? *infoDict.uniqueID : uniqueSliceID();
    slice->name = infoDict.name ? *infoDict.name : uniqueSliceName();
    if (infoDict.settings) {
        slice->settings = *infoDict.settings;
    } else {
        slice->settings = {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, qint64(100)}};
        if (ZVSharedSlicesPanelController::exists()) {
            // Values from the panel replace the defaults of the same key, so JPEG and 100 remain
            // just where the panel has nothing to say.
            if (const std::optional<QVariantMap> last = ZVSharedSlicesPanelController::_lastSliceInfo())
                slice->settings.insert(*last);
        }
    }

    // Taken before the lists change, because it holds the state that undo goes back to.
    const SlicesUndoRecord before = undoRecord(ZVLocalizedString("New Slice"));
    m_selectedSlices = {slice};
    m_slices.push_back(slice);
    if (registerUndo)
        registerSlicesUndo(before);
    clearSlicesRectCache();
    setNeedsDisplay();
    generatePreviewAndFilesizeForSlice(slice);
    ZVSharedSlicesPanelController::updateSettingsIfExists();
    return slice;
}

void ZVSlicesController::removeSlices(const SliceList& slices, bool registerUndo)
{
    // A copy first: the selection itself may be passed.
    const SliceList removed = slices;
    const SlicesUndoRecord before = undoRecord(ZVLocalizedString("Remove Slice"));
    // Taken out of both lists, or a removed slice would stay selected and still be moved by the
    // arrow keys.
    for (const Slice& slice : removed) {
        removeAll(m_selectedSlices, slice);
        removeAll(m_slices, slice);
    }
    if (registerUndo)
        registerSlicesUndo(before);
    slicesChanged(true);
}

void ZVSlicesController::removeSelectedSlices() { removeSlices(m_selectedSlices, true); }

void ZVSlicesController::_insertSlice(const Slice& slice, qint32 index)
{
    if (!slice)
        return;
    // An index out of range puts the slice on top instead of failing. An index equal to the size
    // is valid and does the same.
    if (index < 0 || std::size_t(index) > m_slices.size())
        index = qint32(m_slices.size());
    m_slices.insert(m_slices.begin() + index, slice);
    slicesChanged(false);
}

void ZVSlicesController::setRect(const platform::Rect& rect, const Slice& slice)
{
    if (!slice)
        return;
    // Sizes are held at 1 after rounding: {10.4, 5.5, 0.3, 20.5} becomes {10, 6, 1, 21}.
    slice->rect = {roundedCoordinate(rect.origin.x), roundedCoordinate(rect.origin.y),
                   std::max(1.0, roundedCoordinate(rect.size.width)),
                   std::max(1.0, roundedCoordinate(rect.size.height))};
    // The panel isn't refreshed here, as this runs at each step of a resize.
    slicesChanged(false);
}

void ZVSlicesController::moveSlice(const Slice& slice, platform::Point origin)
{
    if (!slice)
        return;
    slice->rect.origin = {roundedCoordinate(origin.x), roundedCoordinate(origin.y)};
    slicesChanged(false);
}

void ZVSlicesController::selectSlice(const Slice& slice, bool deselectOther)
{
    if (deselectOther)
        m_selectedSlices.clear();
    // Added at the end, and the tool tests knobs from that end. A null slice with deselectOther
    // simply clears the selection.
    if (slice)
        m_selectedSlices.push_back(slice);
    setNeedsDisplay();
    ZVSharedSlicesPanelController::updateSettingsIfExists();
}

void ZVSlicesController::deselect()
{
    m_selectedSlices.clear();
    setNeedsDisplay();
    ZVSharedSlicesPanelController::updateSettingsIfExists();
}

void ZVSlicesController::deselectSlice(const Slice& slice)
{
    removeAll(m_selectedSlices, slice);
    setNeedsDisplay();
    ZVSharedSlicesPanelController::updateSettingsIfExists();
}


// Undo of slice changes: the arrays are copied, the records shared.

ZVSlicesController::SlicesUndoRecord ZVSlicesController::undoRecord(const QString& actionName) const
{
    // Only the pointers are copied, so going back to this record restores which slices exist,
    // their order and the selection, but not a rectangle changed since.
    return {m_slices, m_selectedSlices, actionName};
}

platform::UndoManager* ZVSlicesController::undoManager() const
{
    return m_document ? m_document->undoManager() : nullptr;
}

void ZVSlicesController::registerSlicesUndo(const SlicesUndoRecord& record)
{
    platform::UndoManager* manager = undoManager();
    if (!manager)
        return;
    // The undo manager may outlive the controller, so the step holds a weak pointer and does
    // nothing once the controller is gone. This needs the controller to be owned by a shared_ptr;
    // otherwise the lock fails each time.
    std::weak_ptr<ZVSlicesController> controller = weak_from_this();
    manager->registerUndoWithTarget(this, [controller, record] {
        if (const auto live = controller.lock())
            live->_undoSlices(record);
    });
    manager->setActionName(record.actionName);
}

void ZVSlicesController::_undoSlices(const SlicesUndoRecord& record)
{
    // The present state is registered before it is overwritten, so the undo can itself be taken
    // back.
    registerSlicesUndo(undoRecord(record.actionName));
    m_slices = record.slices;
    m_selectedSlices = record.selectedID;
    slicesChanged(true);
}

// Stacking order: the slice and the one at the target index change places.

void ZVSlicesController::changeOrderingOfSlice(const Slice& slice, qint32 mode)
{
    const auto found = std::find(m_slices.begin(), m_slices.end(), slice);
    // A slice that isn't in the list, such as one already removed, is left alone and registers
    // nothing.
    if (!slice || found == m_slices.end())
        return;
    const qint32 count = qint32(m_slices.size());
    const qint32 i = qint32(found - m_slices.begin());
    qint32 t = i;
    QString name;
    switch (mode) {
    case BringToFront:
        t = count - 1;
        name = ZVLocalizedString("Bring to Front");
        break;
    case BringForward:
        t = i + 1;
        name = ZVLocalizedString("Bring Forward");
        break;
    case SendBackward:
        t = i - 1;
        name = ZVLocalizedString("Send Backward");
        break;
    case SendToBack:
        t = 0;
        name = ZVLocalizedString("Send to Back");
        break;
    default:
        break;
    }
    // Bring Forward on the last slice gives an index one past the end, which is clamped back to
    // its own place, so the swap changes nothing.
    t = std::clamp(t, 0, count - 1);
    registerOrderingUndo(i, t, name);
    // A swap, not a shift: bringing A to the front of A, B, C, D gives D, B, C, A, with B and C
    // where they were.
    std::swap(m_slices[std::size_t(i)], m_slices[std::size_t(t)]);
    slicesChanged(true);
}

void ZVSlicesController::registerOrderingUndo(qint32 currentIndex, qint32 newIndex, const QString& actionName)
{
    platform::UndoManager* manager = undoManager();
    if (!manager)
        return;
    std::weak_ptr<ZVSlicesController> controller = weak_from_this();
    // Two indexes are enough, since the same swap undoes itself. They fit the list because later
    // steps are undone first.
    manager->registerUndoWithTarget(this, [controller, currentIndex, newIndex, actionName] {
        if (const auto live = controller.lock())
            live->_sliceOrderingUndo(currentIndex, newIndex, actionName);
    });
    manager->setActionName(actionName);
}

void ZVSlicesController::_sliceOrderingUndo(qint32 currentIndex, qint32 newIndex, const QString& actionName)
{
    const qint32 count = qint32(m_slices.size());
    // Indexes that no longer fit the list end the step before anything is registered or swapped.
    if (currentIndex < 0 || currentIndex >= count || newIndex < 0 || newIndex >= count)
        return;
    registerOrderingUndo(currentIndex, newIndex, actionName);
    std::swap(m_slices[std::size_t(currentIndex)], m_slices[std::size_t(newIndex)]);
    slicesChanged(true);
}

// The document's last settings.

std::optional<QVariantMap> ZVSlicesController::_documentLastSliceInfo()
{
    // Taken from the panel once and then kept, so later changes in the panel don't alter it;
    // _setDocumentLastSliceInfo does. If the panel has none, it is asked again next time.
    if (!m_documentLastSliceInfo)
        m_documentLastSliceInfo = ZVSharedSlicesPanelController::_lastSliceInfo();
    return m_documentLastSliceInfo;
}

void ZVSlicesController::_setDocumentLastSliceInfo(const QVariantMap& info) { m_documentLastSliceInfo = info; }

// The whole-image slice of Export for Web.

void ZVSlicesController::switchToDocumentSlice()
{
    // A second switch would put the whole-image slice aside in place of the
    // user's slices.
    if (m_documentSaveMode)
        return;
    m_documentSaveMode = DocumentSaveMode{std::move(m_slices), std::move(m_selectedSlices)};
    // A moved-from list is valid, but its content isn't specified, so both are cleared before the
    // whole-image slice goes in.
    m_slices.clear();
    m_selectedSlices.clear();
    ZVSliceInfo info;
    // If there are no last settings this stays empty, and addSliceWithRect falls back to its
    // defaults.
    info.settings = _documentLastSliceInfo();
    // Drops the last suffix only: "photo.final.png" gives "photo.final".
    info.name = m_document ? QFileInfo(m_document->displayName()).completeBaseName() : QString();
    // No undo step is registered: undoing it would put back the empty lists, not the user's
    // slices.
    addSliceWithRect(_sliceIntersectionRect(), info, false);
}

void ZVSlicesController::switchBackFromDocumentSlice()
{
    if (!m_documentSaveMode)
        return;
    // Overwrites the lists, which drops the whole-image slice. The reset below is what lets the
    // next switch happen.
    m_slices = std::move(m_documentSaveMode->slices);
    m_selectedSlices = std::move(m_documentSaveMode->selectedSlices);
    m_documentSaveMode.reset();
    slicesChanged(true);
}

void ZVSlicesController::updateSlicesOptionsForDocument(ZVDocument& document)
{
    if (ZVSliceTool* tool = ZVSliceTool::paletteSliceTool())
        tool->updateSlicesOptionsForDocument(document);
}

// The grid.

std::shared_ptr<const ZVSliceGrid> ZVSlicesController::slicesRects()
{
    if (m_slices.empty())
        return nullptr;
    // Built on demand and kept until a change clears it, so code that changes a slice's rectangle
    // or the list must go through clearSlicesRectCache, or lookups answer from the old layout.
    if (!m_cachedSlicesRects)
        m_cachedSlicesRects = std::make_shared<const ZVSliceGrid>(_slicesRects());
    return m_cachedSlicesRects;
}

ZVSliceGrid ZVSlicesController::_slicesRects() const
{
    return buildSliceGrid(m_slices, _sliceIntersectionRect().size);
}

platform::Rect ZVSlicesController::_sliceIntersectionRect() const
{
    if (const ZVDocumentCanvasView* view = zvView())
        return {{0, 0}, view->baseSize()};
    // Before the window loads, the image model's size.
    return {{0, 0}, m_document ? m_document->magickWand().imageSize() : platform::Size{}};
}

const ZVSliceGridEntry* ZVSlicesController::sliceFromSlicesRectsAtPoint(platform::Point point)
{
    const std::shared_ptr<const ZVSliceGrid> grid = slicesRects();
    // The entry lies inside the grid, and the local pointer ends with this call. What keeps the
    // entry alive is the cache, so callers must not hold it across a change.
    return grid ? sliceGridEntryAtPoint(*grid, point) : nullptr;
}

void ZVSlicesController::slicesChanged(bool refreshPanel)
{
    clearSlicesRectCache();
    setNeedsDisplay();
    if (refreshPanel)
        ZVSharedSlicesPanelController::updateSettingsIfExists();
}

void ZVSlicesController::setNeedsDisplay() const
{
    // The document's main view is the fallback when no canvas view is set. With neither, the
    // request is dropped.
    if (ZVView* view = canvasView())
        view->setNeedsDisplay();
    else if (ZVDocumentCanvasView* canvas = zvView())
        canvas->setNeedsDisplay();
}
