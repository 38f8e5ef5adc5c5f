#pragma once

// One document's web slices: the user's slice records in stacking order, the
// selection, undo of slice changes, unique IDs and names, the stacking-order
// commands, the whole-image slice of Export for Web and the automatic slice
// grid. Main thread only.

#include "document/ZVDocumentServices.h"
#include "platform/NotificationCenter.h"
#include "slices/ZVSliceGrid.h"

#include <functional>
#include <memory>
#include <optional>

class ZVDocument;

class ZVSlicesController : public ZVDocumentSlices, public std::enable_shared_from_this<ZVSlicesController> {
public:
    // The stacking-order modes.
    enum OrderingMode : qint32 { BringToFront = 0, BringForward = 1, SendBackward = 2, SendToBack = 3 };

    ZVSlicesController();
    ~ZVSlicesController() override;
    ZVSlicesController(const ZVSlicesController&) = delete;
    ZVSlicesController& operator=(const ZVSlicesController&) = delete;

    // Draws the IDs of new slices, 0 … 2³¹ − 1; answers the source it
    // replaces. An empty source is the process's own generator.
    using RandomSource = std::function<qint32()>;
    static RandomSource setRandomSource(RandomSource source);

    void setCurrentDocument(ZVDocument* document) override;
    ZVDocument* document() const { return m_document; }
    // The canvas of the document's main window, none without one.
    ZVDocumentCanvasView* zvView() const;

    const SliceList& slices() const override { return m_slices; }
    const SliceList& selectedSlices() const override { return m_selectedSlices; }
    Slice sliceWithUniqueID(qint32 uniqueID) const override;
    Slice sliceAtPoint(platform::Point point) const override;
    // Unique among the user slices; one more than the largest trailing
    // number of their names.
    qint32 uniqueSliceID() const;
    QString uniqueSliceName() const;

    Slice addSliceWithRect(const platform::Rect& rect, const ZVSliceInfo& infoDict = {},
                           bool registerUndo = true) override;
    void removeSlices(const SliceList& slices, bool registerUndo = true) override;
    void removeSelectedSlices() override;
    void _insertSlice(const Slice& slice, qint32 index) override;
    void setRect(const platform::Rect& rect, const Slice& slice) override;
    void moveSlice(const Slice& slice, platform::Point origin) override;
    void selectSlice(const Slice& slice, bool deselectOther) override;
    void deselect() override;
    void deselectSlice(const Slice& slice) override;
    void changeOrderingOfSlice(const Slice& slice, qint32 mode) override;
    void sliceSettingsChanged(const Slice& slice) override;

    std::optional<QVariantMap> _documentLastSliceInfo() override;
    void _setDocumentLastSliceInfo(const QVariantMap& info) override;

    void switchToDocumentSlice() override;
    void switchBackFromDocumentSlice() override;
    bool isInDocumentSliceMode() const { return m_documentSaveMode.has_value(); }
    void updateSlicesOptionsForDocument(ZVDocument& document) override {}
    void exportForWeb(ZVDocument& document) override {}

    void ignoreNextRedraw() override { m_ignoreNextRedraw = true; }
    void previewWillBeginRealTimeOperation() override { m_autoTrackingDisabled = true; }
    void previewDidEndRealTimeOperation() override { m_autoTrackingDisabled = false; }
    // A live operation is running.
    bool isAutoTrackingDisabled() const { return m_autoTrackingDisabled; }

    // The automatic grid: cached until slices, their order or their
    // rectangles change; none without user slices.
    std::shared_ptr<const ZVSliceGrid> slicesRects();
    // Built afresh, not cached.
    ZVSliceGrid _slicesRects() const;
    void clearSlicesRectCache() { m_cachedSlicesRects.reset(); }
    // The image: (0, 0, width, height).
    platform::Rect _sliceIntersectionRect() const;
    // The last entry of the cached grid holding the point; none when none.
    const ZVSliceGridEntry* sliceFromSlicesRectsAtPoint(platform::Point point);

private:
    // What undo of a slice change puts back.
    struct SlicesUndoRecord {
        SliceList slices;
        SliceList selectedID;
        QString actionName;
    };

    SlicesUndoRecord undoRecord(const QString& actionName) const;
    void registerSlicesUndo(const SlicesUndoRecord& record);
    void _undoSlices(const SlicesUndoRecord& record);
    void registerOrderingUndo(qint32 currentIndex, qint32 newIndex, const QString& actionName);
    void _sliceOrderingUndo(qint32 currentIndex, qint32 newIndex, const QString& actionName);
    platform::UndoManager* undoManager() const;
    // The grid dropped, the canvas redrawn and, when asked, the panel
    // refreshed.
    void slicesChanged(bool refreshPanel);
    void setNeedsDisplay() const;

    ZVDocument* m_document = nullptr; // the owner, not kept
    SliceList m_slices;
    SliceList m_selectedSlices;
    std::shared_ptr<const ZVSliceGrid> m_cachedSlicesRects;
    struct DocumentSaveMode {
        SliceList slices;
        SliceList selectedSlices;
    };
    std::optional<DocumentSaveMode> m_documentSaveMode;
    std::optional<QVariantMap> m_documentLastSliceInfo;
    bool m_ignoreNextRedraw = false;
    bool m_autoTrackingDisabled = false;
    platform::NotificationCenter::Token m_colorObserver = 0;
};
