#pragma once

// What the document asks of the parts of the editor built above it: the
// document window's controller, its canvas view and the view's chain of
// interface delegates, the application's document controller, the layers
// and masks palettes, the Save As options, and a few application-wide
// answers. Each is an interface here; the windows, the application and the
// palettes implement them, and the document's tests use small stand-ins.

#include "document/ZVSliceRecord.h"
#include "platform/Document.h"
#include "platform/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class IMBaseLayer;
class QWidget;
class ZVDocument;
class ZVViewInterfaceDelegate;
struct ZVViewEvent;
class ZVDocumentViewInterfaceController;
class ZVSavePanel;
namespace platform {
class UndoManager;
}

// The canvas view of the document window.
class ZVDocumentCanvasView {
public:
    virtual ~ZVDocumentCanvasView() = default;

    virtual bool hasCropInProgress() const = 0;
    virtual bool isSaveForWebInProgress() const = 0;
    virtual void setIsSaveForWebInProgress(bool) {}
    // None while the view has no interface delegates.
    virtual ZVDocumentViewInterfaceController* viewInterfaceController() const = 0;

    virtual void resetQuartzEraseCache() = 0;
    // The image size in pixels that the view shows at zoom 1.
    virtual platform::Size baseSize() const = 0;
    virtual void setBaseSize(platform::Size size) = 0;
    // A zoom of 0 or less is ignored.
    virtual void setZoom(float zoom) = 0;
    virtual float zoom() const { return 1.0f; }
    virtual void updateFrameWithNewZoomValue() = 0;
    virtual void centerScrollView() = 0;
    virtual void scrollRectToVisible(const platform::Rect& rect) = 0;
    virtual platform::Rect frame() const = 0;
    // The clip view that holds the canvas: its frame, and the part of the
    // canvas it shows.
    virtual platform::Rect clipViewFrame() const = 0;
    virtual platform::Rect clipViewVisibleRect() const = 0;
    virtual void setNeedsDisplay() = 0;
    // The clip view, which draws the guides around the canvas.
    virtual void setClipViewNeedsDisplay() {}
    virtual void updateCursor() = 0;
};

// What the caller of the close check handed over: its handler (the delegate
// and its selector in one) and its context.
struct ZVDocumentInfoForClose {
    platform::Document::ShouldCloseHandler shouldCloseSelector;
    void* contextInfo = nullptr;
};

// The close question as the canvas's modal operations receive it. The
// operation that takes it calls performCloseSelector (after committing or
// cancelling itself) or, on Cancel, performCancelSelector when its alert ends.
// Two askers build it: the document's close (delegate: the document) and the
// application's quit (delegate: the application delegate).
struct ZVDocumentCloseInfo {
    using Selector = std::function<void(const ZVDocumentCloseInfo& info)>;

    ZVDocument* document = nullptr;
    // The object called back; not owned, only told apart.
    const void* delegate = nullptr;
    Selector closeSelector;
    Selector cancelSelector;
    // Only when the caller gave a handler.
    std::optional<ZVDocumentInfoForClose> infoForClose;

    bool hasDelegateAndCloseSelector() const { return delegate && closeSelector; }
    void performCloseSelector() const;
    void performCancelSelector() const;
};

// The canvas's chain of prioritised interface delegates.
class ZVDocumentViewInterfaceController {
public:
    virtual ~ZVDocumentViewInterfaceController() = default;

    // While a delegate (a modal canvas operation) wants the editing menu
    // items off.
    virtual bool shouldDisableEditingMenuItems() const = 0;
    // True when a modal canvas operation takes the close and shows its end
    // alert; false when no delegate takes it.
    virtual bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info) = 0;
    // Replaces any delegate of the name, keeps it and gives it the view.
    virtual void addDelegate(std::shared_ptr<ZVViewInterfaceDelegate>, int /*priority*/, const QString& /*name*/) {}
    virtual void removeDelegateWithName(const QString&) {}
};

// The optimise panel of the web export in its document mode: one is made
// for each time a document enters Export for Web mode.
class ZVDocumentOptimizePanel {
public:
    virtual ~ZVDocumentOptimizePanel() = default;

    virtual void setMainWindow(QWidget* window) = 0;
    virtual void _setLockedDocument(ZVDocument* document) = 0;
    virtual void setInterfaceToDocumentMode() = 0;
    virtual void updateSettings() = 0;
    // The panel's window, or none.
    virtual QWidget* optimizeWindow() = 0;
    virtual void _deactivateColorWells() = 0;
    // A key typed on the canvas, offered to the window's key equivalents.
    virtual bool performKeyEquivalent(const ZVViewEvent& event) = 0;
};

// The document's slices controller: its web slices in stacking order (index
// 0 the bottom), the selection of slices, their undo, and the whole-image
// slice of Export for Web. Rectangles in image pixels, y down.
class ZVDocumentSlices {
public:
    using Slice = ZVSliceRecord::Pointer;
    using SliceList = std::vector<Slice>;

    virtual ~ZVDocumentSlices() = default;

    // The owning document, not kept; none as it goes.
    virtual void setCurrentDocument(ZVDocument* document) = 0;

    virtual const SliceList& slices() const = 0;
    bool hasSlices() const { return !slices().empty(); }
    // In the order selected; the last is the selected slice.
    virtual const SliceList& selectedSlices() const = 0;
    Slice selectedSlice() const { return selectedSlices().empty() ? nullptr : selectedSlices().back(); }
    virtual Slice sliceWithUniqueID(qint32 uniqueID) const = 0;
    // The topmost slice whose rectangle, one pixel lower, holds the point.
    virtual Slice sliceAtPoint(platform::Point point) const = 0;

    // Adds a slice on top and selects it alone; the info's values replace
    // the fresh ID, name and settings.
    virtual Slice addSliceWithRect(const platform::Rect& rect, const ZVSliceInfo& infoDict = {},
                                   bool registerUndo = true) = 0;
    virtual void removeSlices(const SliceList& slices, bool registerUndo = true) = 0;
    virtual void removeSelectedSlices() = 0;
    // A negative index or one past the end puts the slice on top.
    virtual void _insertSlice(const Slice& slice, qint32 index) = 0;
    // Each value rounded to a whole pixel, the width and height at least 1.
    virtual void setRect(const platform::Rect& rect, const Slice& slice) = 0;
    virtual void moveSlice(const Slice& slice, platform::Point origin) = 0;
    virtual void selectSlice(const Slice& slice, bool deselectOther) = 0;
    virtual void deselect() = 0;
    virtual void deselectSlice(const Slice& slice) = 0;
    // Mode 0 to front, 1 forward, 2 backward, 3 to back.
    virtual void changeOrderingOfSlice(const Slice& slice, qint32 mode) = 0;
    // A slice's format or optimisation settings changed.
    virtual void sliceSettingsChanged(const Slice& slice) = 0;

    // The optimisation settings last used for a slice of this document.
    virtual std::optional<QVariantMap> _documentLastSliceInfo() = 0;
    virtual void _setDocumentLastSliceInfo(const QVariantMap& info) = 0;

    // The slices are put aside for one covering the whole canvas, and back.
    virtual void switchToDocumentSlice() = 0;
    virtual void switchBackFromDocumentSlice() = 0;
    // The slice tool's options.
    virtual void updateSlicesOptionsForDocument(ZVDocument& document) = 0;
    // The application-wide optimise panel exports the slices.
    virtual void exportForWeb(ZVDocument& document) = 0;

    // The optimised preview: whether it shows, the next redraw skipped, the
    // canvas redrawn, and a live operation (a crop, a move, Refine
    // Selection's preview) beginning and ending.
    virtual bool isPreviewing() const { return false; }
    virtual void ignoreNextRedraw() {}
    virtual void viewImageDidRedraw() {}
    virtual void generatePreviewAndFilesizeForSlice(const Slice& slice) {}
    virtual void previewWillBeginRealTimeOperation() {}
    virtual void previewDidEndRealTimeOperation() {}
};

// Refine Selection's panel for one document; the document makes it on first
// use and keeps it.
class ZVDocumentRefineSelection {
public:
    virtual ~ZVDocumentRefineSelection() = default;
    virtual void setDocument(ZVDocument* document) = 0;
    // Runs the panel over the current selection; returns when it is done.
    virtual void showSheet() = 0;
};

// The document window's controller. Screen rectangles are in the screen's
// coordinates, y downwards.
class ZVDocumentWindowController : public platform::WindowController {
public:
    // The canvas, or none before the window has loaded.
    virtual ZVDocumentCanvasView* mainView() const = 0;
    // The transform's undo manager while a transform is active in the
    // window; none otherwise.
    virtual platform::UndoManager* activeTransformUndoManager() const { return nullptr; }

    virtual void setRulersVisible(bool visible) = 0;
    // The canvas's guides and grid drawers: installing keeps the one there
    // is. Windows without a canvas chain do nothing.
    virtual void setGuidesDrawerInstalled(bool installed) {}
    virtual void setGridDrawerInstalled(bool installed) {}
    virtual void resizeWindowToFitImage() = 0;
    // Redraws the whole image.
    virtual void imageChanged(const void* sender) = 0;

    virtual platform::Rect windowFrame() const = 0;
    // Applied without redisplay.
    virtual void setWindowFrame(const platform::Rect& frame) = 0;
    virtual platform::Size windowMinSize() const = 0;
    virtual platform::Size windowMaxSize() const = 0;
    virtual platform::Rect constrainFrameRectToScreen(const platform::Rect& frame) const = 0;
    virtual platform::Rect mainScreenVisibleFrame() const = 0;
    virtual bool isInFullScreen() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;

    // The two sheets of a Save: the alert that offers to merge the layers
    // into the flat file, and the JPEG quality sheet (quality in percent).
    // Windows without them show nothing.
    virtual void showSaveMergedImageAlertSheet() {}
    virtual void jpegSave_showSheetWithQuaityValue(float quality) {}
    virtual void synchronizeWindowTitleWithDocumentName() {}
    // The window's progress indicator while a print makes its page.
    virtual void showProgressIndicator() {}
    virtual void hideProgressIndicator() {}
};

// The application's document controller, as documents use it.
class ZVDocumentControllerServices {
public:
    virtual ~ZVDocumentControllerServices() = default;

    // The shared document controller when it is the application's; none otherwise.
    static ZVDocumentControllerServices* shared();

    // Returns once no other reader holds the PDF-open lock.
    virtual void ZVOSF_Open_PDF_wait() = 0;
    // The document whose file is being read, or none.
    virtual void setCurrentPDFDocument(ZVDocument* document) = 0;
    // The framework's format name of the type ("JPG" when the tables do not know it).
    virtual QByteArray magickTypeFromType(const QString& type, const ZVDocument* document) const = 0;
    // Whether the tables know a format name of the type.
    virtual bool hasMagickTypeForType(const QString& type) const = 0;
    virtual QString documentUTIforType(const QString& type) const = 0;
    virtual QString defaultType() const = 0;

    virtual void saveAs_setGlobalLastUsedPath(const QString& path) = 0;
    virtual void export_setGlobalLastUsedPath(const QString& path) = 0;
    virtual QString saveAs_getGlobalLastUsedPath() const = 0;
    virtual QString export_getGlobalLastUsedPath() const = 0;

    // The formats table's rows ("displayName", "fullFormat", "magickFormat")
    // and the extensions of a type, for the save panels; none here.
    virtual QVariantList _fFormats_allFormatsInfo() const { return {}; }
    virtual QVariantList _fFormats_mainFormatsInfo() const { return {}; }
    virtual std::optional<QVariantMap> _fFormats_infoForFull(const QString& fullFormat) const { return {}; }
    virtual QStringList allowedExtensionsForDocumentType(const QString& type) const { return {}; }
    // Whether the open/save framework writes files of a format name; by
    // default, what its writers answer.
    virtual bool _fFormats_canWriteMagickFormat(const QString& magickFormat) const;
};

// The layers palette, installed by the palette once it exists.
class ZVDocumentLayersPalette {
public:
    virtual ~ZVDocumentLayersPalette() = default;

    // The installed palette (not owned), or none.
    static ZVDocumentLayersPalette* shared();
    static void setShared(ZVDocumentLayersPalette* palette);

    virtual void loadLayers() = 0;
    virtual void reloadTable() = 0;
    // Shows the window's document; while its canvas crops, clicks are ignored.
    virtual void setMainWindow(QWidget* window) {}
    // Forgets what it keeps for the document.
    virtual void _documentWithUniqueIDWillDealloc(const QString& uniqueID) = 0;

    // The layered file's values of the palette, by document unique ID. What
    // an open hands over waits for that document's first loadLayers.
    using ExpansionStates = std::vector<std::pair<std::shared_ptr<IMBaseLayer>, bool>>;
    virtual void setOpenSelectionIndexes(const QString& uniqueID, const QList<qint64>& indexes) {}
    virtual void setVisibleTableRect(const QString& uniqueID, const platform::Rect& rect) {}
    virtual void setOpenExpansionStates(const QString& uniqueID, const ExpansionStates& states) {}
    // What a save writes: the document's own values, none when the palette
    // has none for it.
    virtual std::optional<QList<qint64>> selectionIndexesForDocument(const QString& uniqueID) const
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Rect> tableVisibleRectForDocument(const QString& uniqueID) const
    {
        return std::nullopt;
    }
    virtual bool isItemExpandedInDocument(const QString& uniqueID, const IMBaseLayer& layer) const { return false; }
};

// The masks palette, installed by the palette once it exists.
class ZVDocumentMasksPalette {
public:
    virtual ~ZVDocumentMasksPalette() = default;

    static ZVDocumentMasksPalette* shared();
    static void setShared(ZVDocumentMasksPalette* palette);

    virtual void setMainWindow(QWidget* window) = 0;
    virtual void loadMasks() = 0;
    virtual void selectionChanged() = 0;
    // The layered file's values: the rows to select once after an open and
    // the part of the list to scroll into view.
    virtual void setOpenSelectionIndexes(const QList<qint64>& indexes) = 0;
    virtual void setVisibleTableRect(const platform::Rect& rect) = 0;
    // What a layered save stores: the selected rows less the quick mask's.
    virtual QList<qint64> selectionIndexesWithoutQuickMask() const = 0;
    virtual platform::Rect tableVisibleRect() const = 0;
};

// The Save As options and the Export sheet, as the document's save flow and
// its writes ask them (ZVSavePanelController).
class ZVDocumentSavePanelController {
public:
    virtual ~ZVDocumentSavePanelController() = default;

    // The copy check box of the Save As options is on.
    virtual bool _saveAs_savingAsCopy() const = 0;
    // An Export is running through the document's save machinery.
    virtual bool export_inProgress() const = 0;

    // The choices of the options. Qualities in percent, fraction cut off.
    virtual int getJPEGquality() const = 0;
    virtual int getJPEG2000quality() const = 0;
    // 1 none, 5 LZW.
    virtual int getTiffCompressionTag() const = 0;
    virtual int getTIFFCompression() const { return getTiffCompressionTag(); }

    // A Save As, in the order the document calls them before the panel
    // shows; the type and format name are read back when the file is written.
    virtual void setLastDocument(ZVDocument* document) {}
    virtual void setJPEGQuality(float jpegQuality, float jpeg2000Quality, int tiffCompressionIndex) {}
    virtual void _saveAs_setCurrentFileType(const QString& type, int layersCount) {}
    virtual void prepareSavePanel(ZVSavePanel* panel, ZVDocument* document) {}
    virtual void setCurrentDocumentURL(const QUrl& url) {}
    virtual QString fileTypeFromLastRunSavePanel() { return {}; }
    virtual QString magickFileTypeFromLastRunSavePanel() const { return {}; }
    // File > Export: opens the Export sheet on the window.
    virtual void _export_startForWindow(QWidget* window, ZVDocument* document) {}
    // The save panel of an Export, prepared instead of the Save As one.
    virtual void prepareExportPanel(ZVSavePanel* panel, ZVDocument* document) {}
    // The end of a save or a cancelled panel, for the Export sheet.
    virtual void export_DidFinishProcessAndSaved(bool saved) {}
    // The Export sheet's last word on the properties of a type.
    virtual void export_EXIF_IPTC_modifyInfoIfNeededInDictionary(QVariantMap& info, const QString& uti) const {}
    // An Export that encodes its file itself hands it over at this path.
    virtual bool isUsingOSFforExport() const { return true; }
    virtual QString export_tempFilePath() const { return {}; }
};

// Edit > Stroke of one document: the panel and the live stroke on the layer
// selected for editing. The painting side makes it for each document on
// first use; the document releases it with itself.
class ZVDocumentStrokeOperations {
public:
    virtual ~ZVDocumentStrokeOperations() = default;
    // Runs the Stroke panel with this document as its delegate; returns when
    // the panel is done.
    virtual void showStrokePanel() = 0;

    // Edit > Fill. The panel prepares the mask itself; the one-step fills
    // prepare it (or take the selection's) before committing with their own
    // "compositeOp", "opacity", "preserveTransparency" and "color".
    virtual void showFillPanel() {}
    virtual void _prepareForFillOperationWithSelectedLayer() {}
    virtual void generateMaskImageFromCurrentLayer() {}
    virtual void fillOkAction(const QVariantMap& info) {}
};

// The Image Size and Canvas Size sheets of one document; the document makes
// it on first use and keeps it for its life.
class ZVDocumentSizeController {
public:
    virtual ~ZVDocumentSizeController() = default;
    virtual void imageSize_runForDocument(ZVDocument& document) = 0;
    virtual void beginCanvasSizeSheetForWindow(QWidget* window, ZVDocument& document) = 0;
};

// The camera snapshot sheet of one document: the document makes it on first
// use and keeps it for its life.
class ZVDocumentVideoCapture {
public:
    virtual ~ZVDocumentVideoCapture() = default;
    // Shows the sheet on the window; didEnd runs once when it ends, with 1
    // for Accept and 0 for Cancel. The sheet stays up until orderOut.
    virtual void beginSheetForWindow(QWidget* window, std::function<void(int returnCode)> didEnd) = 0;
    virtual void orderOut() = 0;
    virtual void startCaptureSession() = 0;
    virtual void stopCaptureSession() = 0;
    // The snapshot, mirrored like the live picture, in sRGB; null while none
    // is taken.
    virtual QImage capturedImage() const = 0;
};

// How documents reach what the editor builds above them; each may be left
// empty (no window, no options, nothing to cancel, not editing text, not in
// full screen).
struct ZVDocumentCollaborators {
    std::function<std::shared_ptr<ZVDocumentWindowController>(ZVDocument&)> makeWindowController;
    std::function<std::shared_ptr<ZVDocumentSavePanelController>(ZVDocument&)> makeSavePanelController;
    std::function<std::shared_ptr<ZVDocumentStrokeOperations>(ZVDocument&)> makeStrokeOperations;
    // The crop tool's cancelCropForView, called only while the tools controller exists.
    std::function<void(ZVDocumentCanvasView&)> cancelCropForView;
    // Text is being edited in place on a canvas.
    std::function<bool()> isTextEditing;
    // Ends and commits the text being edited, as Escape does.
    std::function<void()> commitTextEditing;
    // The application shows a document in its own full-screen mode.
    std::function<bool()> isFullScreen;
    std::function<void(ZVDocument&, const QString& message)> showActionTip;
    std::function<void(ZVDocument&)> addMoveToolTransformControlsOperationIfNeededOnOpenToDocument;
    // Export for Web: the optimise panel of one session in the mode, and the
    // floating palettes hidden and locked ("ZVWebExportModeLockKey") or
    // unlocked and shown again.
    std::function<std::shared_ptr<ZVDocumentOptimizePanel>(ZVDocument&)> makeOptimizePanel;
    // The document's slices controller, made in its initialisation.
    std::function<std::shared_ptr<ZVDocumentSlices>(ZVDocument&)> makeSlicesController;
    std::function<std::shared_ptr<ZVDocumentRefineSelection>(ZVDocument&)> makeRefineSelectionController;
    std::function<std::shared_ptr<ZVDocumentSizeController>(ZVDocument&)> makeSizeController;
    std::function<std::shared_ptr<ZVDocumentVideoCapture>(ZVDocument&)> makeVideoCaptureController;
    std::function<void()> webExportHidePalettes;
    std::function<void()> webExportShowPalettes;
    // The photo browser's answer for a picture it opened: from a photo
    // library and not asked about yet (the answer is used up).
    std::function<bool(const QUrl&)> wasOpenedFromPhotoLibrary;
};
