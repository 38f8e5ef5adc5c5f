#pragma once

// One document's web slices: the user's slice records in stacking order, the
// selection, undo of slice changes, unique IDs and names, the stacking-order
// commands, the whole-image slice of Export for Web and the automatic slice
// grid, and the encoding of each slice into the file it will become, with
// its preview. Main thread only.

#include "ci/ColorSpace.h"
#include "document/ZVDocumentServices.h"
#include "imagelib/BufferDescription.h"
#include "platform/ColorArchive.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "slices/ZVKeptOverlay.h"
#include "slices/ZVSliceGrid.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>

class QMimeData;
class QWidget;
class ZVDocument;
class ZVSliceStringTexture;
class ZVView;
class ZVViewInterfaceController;
namespace ci {
class Context;
}

// Rendered slice pixels: premultiplied 8-bit alpha, red, green, blue, rows
// from the top, each padded to a multiple of 64 bytes. Empty when nothing
// could be allocated.
struct ZVSlicePixels {
    std::unique_ptr<std::uint8_t[]> bytes;
    imagelib::BufferDescription buffer;

    bool isEmpty() const { return !bytes; }
    // (width × 4 + 63) rounded down to a multiple of 64.
    static std::size_t rowBytesForWidth(std::size_t width) { return (width * 4 + 63) / 64 * 64; }
};

// The colour table of a palette encoding: 3 bytes a colour (the quantiser's
// whole table) and the number of colours it returned.
struct ZVSliceColorTable {
    QByteArray data;
    qint64 count = 0;
};

// It is also the canvas delegate that draws the slices over the image while
// the slice tool shows them (under "SLICES_TRACKER_NAME", 4500), and it
// drives the optimised preview's overlay (ZVSlicesPreviewOverlayDelegate).
class ZVSlicesController : public ZVDocumentSlices,
                           public ZVViewInterfaceProtocol,
                           public std::enable_shared_from_this<ZVSlicesController> {
public:
    static inline const QString slicesTrackerName = QStringLiteral("SLICES_TRACKER_NAME");
    static constexpr int slicesTrackerPriority = 4500;
    static inline const QString slicesPreviewName = QStringLiteral("SLICES_PREVIEW_NAME");
    static constexpr int slicesPreviewPriority = 4400;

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

    std::optional<QVariantMap> _documentLastSliceInfo() override;
    void _setDocumentLastSliceInfo(const QVariantMap& info) override;

    void switchToDocumentSlice() override;
    void switchBackFromDocumentSlice() override;
    bool isInDocumentSliceMode() const { return m_documentSaveMode.has_value(); }
    // The palette's slice tool shows or hides the slices for the document.
    void updateSlicesOptionsForDocument(ZVDocument& document) override;
    // Export for Web of a document with slices: the folder chooser.
    void exportForWeb(ZVDocument& document) override;

    // ---- The optimised preview ----

    bool isPreviewing() const override { return m_previewEnabled; }
    void enablePreview() { m_previewEnabled = true; }
    void disablePreview();
    // When enabled: regenerates the previews when asked, then installs the
    // overlay; an installed overlay is only redisplayed.
    void showPreviewIfEnabledRegenerateSlices(bool regenerateSlices);
    void showPreviewIfEnabled() { showPreviewIfEnabledRegenerateSlices(true); }
    void hidePreview();
    // The overlay is shown and removed at once.
    void startSlicesShowAnimation() {}
    void startSlicesHideAnimation() {}
    void enablePreviewDelegateDrawing() { m_previewDrawingDisabled = false; }
    void disablePreviewDelegateDrawing() { m_previewDrawingDisabled = true; }
    bool _previewDrawingDisabled() const { return m_previewDrawingDisabled; }
    void previewWillBeginRealTimeOperation() override;
    void previewDidEndRealTimeOperation() override;
    void updatePreviewIfNeeded();
    // After each redraw of the image while previewing: regenerates and shows
    // the previews, unless a live change is on the canvas.
    void viewImageDidRedraw() override;
    // Skips the redraw reported in this turn of the event loop, if any: a
    // zoom that redraws nothing of the image reports none, and its flag must
    // not take the next edit's.
    void ignoreNextRedraw() override;
    // A live operation is running.
    bool isAutoTrackingDisabled() const { return m_autoTrackingDisabled; }
    bool isIgnoringNextRedraw() const { return m_ignoreNextRedraw; }

    // ---- Drawing the slices over the canvas ----

    // The slice colour of the settings ("ZVSlicesColorKey"), cached for all
    // controllers until that setting changes.
    static inline const QString sliceColorKey = QStringLiteral("ZVSlicesColorKey");
    static QColor sliceColor();
    static QColor autoSliceColor() { return sliceColor(); }
    static QColor selectedSliceColor() { return sliceColor(); }
    // The name tags' box: calibrated black at alpha 0.7.
    static QColor sliceTaglineColor() { return QColor::fromRgbF(0, 0, 0, 0.7f); }

    void setZVView(ZVView* view) override;
    // The canvas the slices are drawn on: the installed one, else the
    // document window's.
    ZVView* canvasView() const;
    bool viewDrawRect(const ZVViewDrawContext& context) override;
    // The name tag of the text, made on first use; none for an empty text.
    ZVSliceStringTexture* stringTextureWithName(const QString& name);
    // Drops the tags whose text is no user slice's name.
    void cleanupStringTextures();
    // A slice's settings or name changed.
    void sliceSettingsChanged(const Slice& slice) override;
    // The canvas view is going: its knob image and tags go with it.
    void zvViewOpenGLContextWillDealloc(const void* view);
    // The knob as drawn; null before the first knob.
    const QImage& knobImage() const { return m_knobImage; }
    // What the last frame drew, kept for the next while nothing it shows changes.
    const ZVKeptOverlay& keptOverlay() const { return m_keptOverlay; }
    std::size_t stringTextureCount() const { return m_stringTextures.size(); }
    // The tag made for the text; none when none was made.
    const ZVSliceStringTexture* cachedStringTexture(const QString& name) const
    {
        const auto it = m_stringTextures.find(name);
        return it == m_stringTextures.end() ? nullptr : it->second.get();
    }
    // The knobs' size on the canvas.
    static constexpr int kKnobSize = 11;
    // The visible area in image pixels, widened, for culling (view
    // coordinates, y up, as the canvas gives them).
    static platform::Rect cullingRect(const platform::Rect& frame, const platform::Rect& visibleRect, float zoom);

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

    // ---- Previews and encoding ----

    static ci::ColorSpace srgbColorSpace() { return ci::ColorSpace::sRGB(); }
    static ci::ColorSpace previewColorSpace() { return srgbColorSpace(); }
    static ci::ColorSpace outputColorSpace() { return srgbColorSpace(); }
    // The decoded picture of the slice's encoded data, premultiplied; kept in
    // the record. Null when there is none or it does not decode.
    static QImage sliceImageForSlice(const Slice& slice);
    // The matte of the settings: none when absent or not an archived colour.
    static std::optional<platform::ArchivedColor> matteColorOf(const QVariantMap& settings);
    // The table size a palette encoding writes for the colours the quantiser
    // returned: the smallest power of two not below them, 2 to 256.
    static int colorTableSizeForCount(qint64 returnedColors);

    // The composite of the image area (top-left origin), zero where nothing
    // is drawn; the colour space, none for the working one. Virtual for
    // tests that count renders.
    virtual ZVSlicePixels getPixelsForPreviewInRect(const platform::Rect& rect, std::size_t* rowBytes = nullptr,
                                                    const ci::ColorSpace* colorSpace = nullptr);
    // The slice rectangle inside the image.
    platform::Rect _previewRectFromSliceRect(const platform::Rect& sliceRect) const;

    // Encodes the slice as its format says and records the file, its size
    // and the area it covers; `inputBuffer`, when given, holds exactly the
    // pixels of that area. An unknown format leaves the record as it was.
    void generatePreviewAndFilesizeForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);
    void generatePreviewAndFilesizeForSlice(const Slice& slice) override
    {
        generatePreviewAndFilesizeForSlice(slice, nullptr);
    }
    void generateJPEGForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);
    void generatePNGForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);
    void generatePNGIndexedForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);
    void generateGIFForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);
    void generateWebPForSlice(const Slice& slice, const imagelib::BufferDescription* inputBuffer);

    // The files of rendered pixels, empty when the encoder fails. They only
    // read the pixels and may run on any thread; virtual for tests that make
    // an encoder fail. The quality is 0 to 100 (JPEG's becomes 20 to 100).
    virtual QByteArray getJPEGDataFromBuffer(const imagelib::BufferDescription& buffer,
                                             const std::optional<platform::ArchivedColor>& matteColor, qint32 quality) const;
    // With alpha, un-premultiplied, when transparency is asked and a pixel
    // is not opaque; else opaque over the matte.
    virtual QByteArray getPNGDataFromBuffer(const imagelib::BufferDescription& buffer, bool isTransparent,
                                            const std::optional<platform::ArchivedColor>& matteColor) const;
    // Only alpha 0 becomes transparent, and only when asked; the colour
    // table through `returnedOutputMap` when given.
    virtual QByteArray getPNGIndexedDataFromBuffer(const imagelib::BufferDescription& buffer, qint32 targetColors,
                                                   bool isTransparent, const std::optional<platform::ArchivedColor>& matteColor,
                                                   const QList<quint32>& lockedColors,
                                                   const QList<quint32>& ignoredColors,
                                                   ZVSliceColorTable* returnedOutputMap = nullptr) const;
    virtual QByteArray getGIFDataFromBuffer(const imagelib::BufferDescription& buffer, qint32 targetColors,
                                            bool isTransparent, const std::optional<platform::ArchivedColor>& matteColor,
                                            const QList<quint32>& lockedColors, const QList<quint32>& ignoredColors,
                                            ZVSliceColorTable* returnedOutputMap = nullptr) const;
    virtual QByteArray getWebPDataFromBuffer(const imagelib::BufferDescription& buffer,
                                             const std::optional<platform::ArchivedColor>& matteColor, qint32 quality) const;

    static void clearPreviewDataFromSlice(const Slice& slice);
    void regenerateSlicesPreviews() { regeneratePreviewsForSlices(m_slices); }
    // Synchronous; the slices are encoded in parallel and recorded in order.
    void regeneratePreviewsForSlices(const SliceList& slices);
    // While on, a render of the slices' union is kept and serves the next
    // regenerations whose union it covers.
    void _enableInputBufferCaching() { m_inputBufferCachingEnabled = true; }
    void _disableInputBufferCaching();
    bool isInputBufferCachingEnabled() const { return m_inputBufferCachingEnabled; }

    // Renders a union larger than this one slice at a time.
    static constexpr std::size_t kLargestUnionRenderBytes = std::size_t(1) << 30;

    // ---- Exporting for the web ----

    // "jpg", "png", "gif", "webp"; empty for an unknown format.
    static QString fileExtensionForFormat(const QString& format);
    // "JPG", "PNG", "GIF", "WEBP"; "JPG" for an unknown format.
    static QString promisedFileTypeForFormat(const QString& format);
    // The file of part `part` (from 1) of a slice in `partCount` parts: the
    // name made safe for a folder ("Slice" when nothing is left), blanks as
    // "-", numbered when there are two parts or more.
    static QString exportFileName(const QString& sliceName, int part, int partCount, const QString& extension);

    // One file of an export: a visible part of a slice.
    struct ExportPart {
        Slice slice;
        platform::Rect rect;
        QString fileName; // empty for a slice of an unknown format
    };
    // The visible parts of the slices, slice by slice, each slice's in grid
    // order; one grid serves them all.
    std::vector<ExportPart> exportPartsForSlices(const SliceList& slices) const;
    // The file of the area encoded by the slice's format, without the
    // panel's locked and ignored colours; empty when the pixels cannot be
    // read, the format is unknown or the encoder fails. `problem` says which.
    QByteArray exportDataForSliceInRect(const ZVSliceRecord& slice, const platform::Rect& rect,
                                        QString* problem = nullptr);

    // Writes a file per visible part of each slice into the folder; asks
    // before replacing a file when asked to. A write error is presented and
    // ends the export after that slice's parts; an alert then names every
    // file not written and why. Answers the names written, in order.
    QStringList saveSlices(const SliceList& slices, const QString& folder, bool askIfExists);
    // What a folder export did: the names written, and each file that was
    // not written with the reason.
    struct ExportReport {
        struct Unwritten {
            QString fileName;
            QString reason;
        };
        QString folder;
        QStringList written;
        std::vector<Unwritten> unwritten;
    };
    // The writing alone: the replace question on the window when asked, the
    // first write error handed to `presentWriteError` (may be empty).
    ExportReport writeSlices(const SliceList& slices, const QString& folder, QWidget* window, bool askIfExists,
                             const std::function<void(const platform::Error&)>& presentWriteError);
    // One alert naming every file not written; nothing when all were.
    static void presentExportReport(const ExportReport& report);
    // The whole slice as one file, replacing any file there; a write error
    // is presented. False when nothing was written.
    bool saveDocumentSlice(const Slice& slice, const QString& path);
    // The folder chooser's end: the folder becomes the export folder and
    // the user slices are written there.
    void sliceDirectoryOpenPanelDidEnd(const QString& folder, bool confirmed);

    // ---- Dragging slices out ----

    // The promised file types ("JPG", "PNG", "GIF", "WEBP", one a slice) as
    // a property list.
    static inline const QString promisedFileTypesPboardType = QStringLiteral("application/x-zanvora-promised-file-types");
    // The picture dragged: 250 × 40, the slices' thumbnail, the title and the
    // summed size.
    struct DragBadge {
        QImage image;
        QString title;
        QString sizeText;
    };
    // The drag's data: the files written when a target asks, into a private
    // folder. None when no slice has a preview area.
    QMimeData* dragDataForSlices(const SliceList& slices);
    DragBadge dragBadgeForSlices(const SliceList& slices);
    // Drags the slices from the view; the thumbnail's rectangle does not
    // affect the drag. Returns when the drag ends.
    void dragSlices(const SliceList& slices, QWidget* view, QPoint pressInView, const platform::Rect& thumbnailRect);
    // A target asked for the files: the dragged slices written into the
    // folder; a failure is kept for the end of the drag.
    QStringList namesOfPromisedFilesDroppedAtDestination(const QString& folder);
    // The drag ended, however: the dragged slices go and what was not
    // written is said.
    void draggedImageEndedAt();
    const SliceList& draggedSlices() const { return m_draggedSlices; }

protected:
    // kLargestUnionRenderBytes; smaller in tests.
    virtual std::size_t largestUnionRenderBytes() const { return kLargestUnionRenderBytes; }

private:
    // What one slice's encoding gives, before it is recorded.
    struct EncodedSlice {
        bool encoded = false; // false: nothing to encode, the record is cleared
        QByteArray data;
        std::optional<ZVSliceColorTable> gifTable;
    };
    // Encodes the pixels of the slice's preview area as its format says.
    // Exported files leave out the panel's colour lists.
    enum class ColorLists { panels, none };
    EncodedSlice encodeSlice(const ZVSliceRecord& slice, const imagelib::BufferDescription& pixels,
                             ColorLists colorLists = ColorLists::panels) const;
    static void recordEncodedSlice(const Slice& slice, const platform::Rect& previewRect, const EncodedSlice& encoded);
    static bool isKnownFormat(const QVariantMap& settings);
    const ci::Context& context();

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
    platform::RunLoop::Token m_ignoreNextRedrawEnd = 0;
    bool m_autoTrackingDisabled = false;
    bool m_previewEnabled = false;
    bool m_previewDrawingDisabled = false;
    platform::NotificationCenter::Token m_colorObserver = 0;
    platform::NotificationCenter::Token m_viewGoingObserver = 0;
    ZVView* m_zvView = nullptr; // the canvas while installed, not owned
    QImage m_knobImage;
    const void* m_knobContext = nullptr; // the view the knob was made for, never dereferenced
    bool m_knobOpaque = false;
    struct OverlayScene;
    std::shared_ptr<const OverlayScene> m_keptScene;
    ZVKeptOverlay m_keptOverlay;
    void paintOverlayScene(QPainter& painter, const OverlayScene& scene);
    void dropKeptOverlay()
    {
        m_keptOverlay.drop();
        m_keptScene.reset();
    }
    std::unordered_map<QString, std::unique_ptr<ZVSliceStringTexture>> m_stringTextures;

    static void sliceColorChanged();
    void _prepareKnobTexture();
    // Eight knobs on the corners and the edges' middles of the rectangle
    // (view pixels, centres at half pixels); each centred at a point.
    void _paintKnobsForRect(QPainter& painter, const platform::Rect& rect);
    void _paintKnob(QPainter& painter, platform::Point centre);
    void _removeKnobTexture() { m_knobImage = QImage(); m_knobContext = nullptr; }
    ZVViewInterfaceController* viewInterfaceChain() const;
    bool m_inputBufferCachingEnabled = false;
    // The cached render, the image area it covers and whether every pixel
    // of it is opaque, found once for all the slider steps it serves.
    struct CachedRender {
        platform::Rect rect;
        ZVSlicePixels pixels;
        bool opaque = false;
    };
    // Whether the pixels lie in the cached render and it is opaque: the
    // encoders then spare their look for alpha below 255.
    bool isInOpaqueCachedRender(const imagelib::BufferDescription& pixels) const;
    std::optional<CachedRender> m_cachedInputBuffer;
    std::unique_ptr<ci::Context> m_context;
    SliceList m_draggedSlices;
    // What the drop left unwritten, said when the drag ends.
    std::optional<ExportReport> m_dragReport;
};
