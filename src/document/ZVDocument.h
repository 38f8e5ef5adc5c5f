#pragma once

// The document: one per open image. It owns the image model, the undo side
// (change counting, the undo manager in charge), a unique ID and the rulers
// dictionary; it makes its window controller, shows its window (fitting a
// flat image to the screen or restoring a layered file's view), validates
// the menu items it is the target of, closes through the canvas's modal
// operations, remembers the folders last used for saving and exporting, and
// reads and writes its file through the image model's open/save side.
//
//   auto document = std::make_shared<ZVDocument>();
//   platform::Error error;
//   if (!document->readFromURL(url, QStringLiteral("PNG"), &error))
//       ...; // the framework's error, for the document controller to present
//
// Main thread only.

#include "ci/ColorSpace.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocumentServices.h"
#include "model/IMBaseLayer.h"
#include "model/ZVDocumentUndo.h"
#include "model/ZVImageBuffer.h"
#include "platform/Document.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class IMBaseLayer;
class IMMagickWand;
class QPrinter;
class ZVLayerPixelsHolder;
class ZVPrintOperation;
class ZVSavePanel;
class ZV_Print_Controller;
class ZVSaveProgressController;

class ZVDocument : public platform::Document, public ZVDocumentUndo {
public:
    // The layered format's type identifier.
    static inline const QString layeredFormatUTI = QStringLiteral("com.zanvora.zvm");

    // Menu items the document validates.
    enum MenuTag : int {
        SaveMenuTag = 2005,         // needs unsaved changes
        RevertMenuTag = 2007,       // needs unsaved changes and a file
        ExportForWebMenuTag = 2012,
        UndoMenuTag = 3001,
        RedoMenuTag = 3002,
        FillMenuTag = 3010,
        SelectionMenuTag = 3012,    // needs a selection
        StrokeMenuTag = 3015,
        PageSetupMenuTag = 2010,
        PrintMenuTag = 2013,        // not while a print runs
    };

    // Answers the collaborators it replaces.
    static ZVDocumentCollaborators setCollaborators(ZVDocumentCollaborators collaborators);
    static const ZVDocumentCollaborators& installedCollaborators();

    ZVDocument();
    ~ZVDocument() override;

    // A document for a file that a loader on a second thread would fill;
    // nothing is read.
    static std::shared_ptr<ZVDocument> incrementalInitWithContentsOfURL(const QUrl& url, const QString& type);

    IMMagickWand& magickWand() const { return *m_magickWand; }
    IMMagickWandOpenSave& magickWandOpenSave() const { return *m_magickWandOpenSave; }
    // Made with the document, before any file is read, and handed to the
    // image model and its open/save side.
    ZVColorSyncPanelsController* colorSyncPanelsController() const { return m_colorSyncPanelsController.get(); }
    ZVDocumentInfoPanelController* documentInfoPanelController() const { return m_documentInfoController.get(); }
    // The colour and info sheets on the main window; nothing without one.
    void menu_image_matchToProfile();
    void menu_image_assignProfile();
    void menu_file_getInfo();
    // File > Export: the Export sheet on the document's window.
    void menu_file_export();
    std::int32_t getDocumentOrientation() const { return m_documentInfoController->getFileOrientation(); }
    const QString& uniqueID() const { return m_uniqueID; }

    // Export for Web. A document without slices enters the mode: the
    // optimise panel in document mode, the palettes hidden and locked, and a
    // blocker on the canvas that pans, zooms and hands keys to the panel.
    static inline const QString webBlockerDelegateName = QStringLiteral("WEB_BLOCKER_DELEGATE_NAME");
    static constexpr int webBlockerPriority = 4250;
    static inline const QString exportForWebWindowOriginKey = QStringLiteral("ExportForWebWindowOrigin");
    void menu_ExportForWeb();
    void prepareForWebExport();
    // Harmless when the mode is off.
    void cleanupAfterWebExport();
    void _webExportSmarthideHide();
    void _webExportSmarthideShow();
    ZVDocumentOptimizePanel* _privateSlicesPanelController() const { return m_privateSlicesPanelController.get(); }
    // Leaves the mode first.
    void close() override;

    // Windows.

    void makeWindowControllers() override;
    // The first window controller, or none.
    ZVDocumentWindowController* mainWindowController() const;
    // The window's title; an untitled document is named by it from then on.
    void setTitleTo(const QString& title);
    QString displayName() const override;
    void showWindows() override;
    bool fitOnStartup() const { return m_shouldFitImageOnStartup; }
    void _startupFitImage() { m_shouldFitImageOnStartup = true; }
    void _setShouldFitImageOnSTartup(bool fit) { m_shouldFitImageOnStartup = fit; }
    void setLoadedZVMzoom(float zoom) { m_loaded_zvm_zoom = zoom; }
    void setLoadedZVMvisibleRect(const platform::Rect& rect) { m_loaded_zvm_visibleRect = rect; }
    void setLoadedZVMWindowRect(const platform::Rect& rect) { m_loaded_zvm_windowRect = rect; }
    float loadedZVMzoom() const { return m_loaded_zvm_zoom; }
    const platform::Rect& loadedZVMvisibleRect() const { return m_loaded_zvm_visibleRect; }
    const platform::Rect& loadedZVMWindowRect() const { return m_loaded_zvm_windowRect; }
    // The crop in progress ends first, then the platform's question.
    void shouldCloseWindowController(ZVDocumentWindowController& windowController, ShouldCloseHandler handler,
                                     void* contextInfo);

    // Menu validation of the items the document is the target of.
    bool validateMenuItem(int tag) const;

    // Closing through the canvas's modal operations.

    void canCloseDocumentWithDelegate(ShouldCloseHandler handler, void* contextInfo) override;
    // Continues at the next turn of the event loop, modal runs included.
    void viewInterfaceControllerContinueClosingWithInfo(const std::optional<ZVDocumentInfoForClose>& infoForClose);
    void _viewInterfaceControllerContinueClosingWithInfo(const std::optional<ZVDocumentInfoForClose>& infoForClose);
    void viewInterfaceControllerCancelClosingWithInfo(const std::optional<ZVDocumentInfoForClose>& infoForClose);

    // Reading and writing.

    bool readFromURL(const QUrl& url, const QString& type, platform::Error* error) override;
    // A type the document tables do not know is refused with an error.
    bool writeToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                    const QUrl& originalContentsURL, platform::Error* error) override;
    // Moves the folders the write asked for; file codes mean nothing here.
    QVariantMap fileAttributesToWriteToURL(const QUrl& url, const QString& type,
                                           platform::SaveOperation saveOperation, const QUrl& originalContentsURL,
                                           platform::Error* error) override;
    // A TIFF's compression becomes the next Save's choice.
    void extractTiffCompressionFromPropDict(const QVariantMap& properties);
    // The save options' index for a TIFF compression code: 1 for LZW and
    // PackBits, else 0.
    static int TIFFCompressionIndexFromConst(qint64 compression);
    static QStringList getNotOwnedFileTypesArray();
    // What a save reports of its progress, in percent; the progress sheet
    // shows it while it is up.
    void currentSaveOperationDidReportProgress(float percent);
    float lastReportedSaveProgress() const { return m_lastReportedSaveProgress; }

    // Saving: File > Save, Save As and Save To, the checks before a write
    // and the sheets on the way (the save-merged alert and the JPEG quality
    // sheet of the window, the save panel, the progress sheet).

    // A caller's did-save: the document, whether it saved, the caller's context.
    using DidSaveHandler = std::function<void(ZVDocument* document, bool didSave, void* contextInfo)>;
    void saveDocument();
    void saveDocumentAs();
    void saveDocumentTo();
    void saveDocumentWithDelegate(DidSaveHandler didSave, void* contextInfo);
    // The save panel as a sheet on the window, then the save to the chosen file.
    void runModalSavePanelForSaveOperation(platform::SaveOperation saveOperation, DidSaveHandler didSave,
                                           void* contextInfo);
    // Whether Save may write over the current file.
    bool _saveAs_canPerformSaveOperation() const;
    // Whether the save-merged alert may be offered.
    bool _saveMerged_canSaveOverCurrentLocation() const;
    // The bits per channel of the file the document was read from, 8 once a
    // save has written it (saves write 8).
    int fileBitsPerChannel() const { return m_fileBitsPerChannel; }
    // Whether Save over the current file would keep fewer bits per channel
    // than the file has; the save-merged alert asks first.
    bool _save_keepsFewerBitsPerChannel() const;
    void saveMerged_setSaveMergedValue(bool saveMerged);
    void _saveMerged_resetValues();
    void setSaveJpegQualityIsSavedWithValue(float quality);
    void performDirectSave();
    // The platform's save with a completion of the document's own; the
    // layered format shows the progress sheet meanwhile. With the copy box
    // of the options on, a Save As runs as Save To.
    void saveToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                   DidSaveHandler didSave, void* contextInfo);
    // A failure hides the progress sheet.
    bool saveToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                   platform::Error* error) override;
    bool prepareSavePanel(ZVSavePanel* savePanel);
    // The save panel's sheet ended: 0 is Cancel.
    void savePanelWasClosed(QWidget* savePanel, int closeResult);
    bool shouldRunSavePanelWithAccessoryView() const { return true; }
    QString fileTypeFromLastRunSavePanel();
    void showSaveProgressPanel();
    void hideSaveProgressPanel();
    // None before the first layered save.
    ZVSaveProgressController* saveProgressController() const { return m_saveProgressController.get(); }
    bool saveProgressSheetWasShowed() const { return m_saveProgressSheetWasShowed; }
    // The document types the editor writes (role "Editor"), by name and identifier.
    static QStringList writableTypes();

    // File metadata of flat files.

    // The TIFF, JFIF, EXIF, PNG and IPTC values of the document, over the
    // properties of the file it was opened from.
    QVariantMap documentIPT_EXIFproperties() const;
    // The same completed for writing a file of the type. A real write uses
    // this one on the main thread: it consumes the direct-save flag and the
    // need-from-panel flags and remembers the qualities in the user defaults.
    QVariantMap ZVOSF_documentIPT_EXIFpropertiesForUTI(const QString& uti);
    // The same dictionary without changing anything, for a save that only
    // measures (the Export size estimate, on a thread of its own).
    QVariantMap documentIPT_EXIFpropertiesForUTIWithoutSaving(const QString& uti) const;

    // The quality fields a write of a type reads and may change.
    struct SaveQualityState {
        bool directSave = false;
        float jpegQuality = 0;     // percent
        float jpeg2000Quality = 0; // percent
        int tiffCompressionIndex = 0;
        bool needJPEG2000FromPanel = true;
        bool needTIFFFromPanel = true;
    };
    // What the save options answer (or stand in for without options).
    struct SaveOptionsChoices {
        int jpegQuality = 85;
        int jpeg2000Quality = 100;
        int tiffCompressionTag = 1;
    };
    struct PropertiesForType {
        QVariantMap properties;
        SaveQualityState state; // the fields after the write
    };
    // A pure function of its arguments: the document's properties completed
    // for the type, and what the write leaves in the quality fields.
    static PropertiesForType propertiesForUTI(QVariantMap documentProperties, const QString& uti,
                                              const SaveQualityState& state, const SaveOptionsChoices& options);

    // The IPTC keyword block: datasets of the keywords (each cut to 64
    // characters, in lossy ASCII) in a Photoshop image resource, or, for
    // TIFF, the datasets alone padded to a multiple of 4 bytes.
    static QByteArray getIPTCprofileDataForKeywords(const QStringList& keywords, bool isTIF);
    static QByteArray dataForByte(int value);
    static QByteArray dataForShort(int value);
    static QByteArray dataForLong(qint64 value);
    static QByteArray dataFromString(const QString& text);
    // "save_lastJpegQuality" and the others, as the write found them.
    SaveQualityState saveQualityState() const;

    // Revert.

    void revertDocumentToSaved() override;
    bool revertToContentsOfURL(const QUrl& url, const QString& type, platform::Error* error) override;

    // Names and folders.

    void setFileURL(const QUrl& url) override;
    // The file name without its extension; else the window's title; else
    // the localised "Zanvora picture".
    QString getDocumentName() const;
    void saveAs_setLastUsedPath(const QString& path, bool ignoreGlobal);
    void export_setLastUsedPath(const QString& path, bool ignoreGlobal);
    // The document's folder, else the application-wide one.
    QString saveAs_getLastUsedPath() const;
    QString export_getLastUsedPath() const;
    void setIsCreatedNewOnOpen(bool created) { m_createdNewOnOpen = created; }
    bool wasCreatedNewDocumentOnOpen() const override { return m_createdNewOnOpen; }
    void setPDFEndedOK(bool endedOK) { m_pdfEndedOK = endedOK; }
    QUrl lastPDFURL() const { return {}; }

    // Change counting and undo, as the document architecture asks.

    void updateChangeCount(std::int64_t change) override {}
    bool isDocumentEdited() const override { return ZVDocumentUndo::isDocumentEdited(); }
    platform::UndoManager* undoManager() const override { return ZVDocumentUndo::undoManager(); }

    // Fields other Parts read and set.

    const QVariantMap& rulersDictionary() const { return m_rulersDictionary; }
    int saveOKCounter() const { return m_saveOKCounter; }
    void setSaveOKCounter(int counter) { m_saveOKCounter = counter; }
    bool isDirectSave() const { return m_directSave; }
    void setDirectSave(bool direct) { m_directSave = direct; }
    float save_jpeg2000Quality() const { return m_save_jpeg2000Quality; }
    int save_tiffCompressionIndex() const { return m_save_tiffCompressionIndex; }
    bool save_needToTakeJPEG2000QualityFromPanel() const { return m_save_needToTakeJPEG2000QualityFromPanel; }
    bool save_needToTakeTIFFCompressionFromPanel() const { return m_save_needToTakeTIFFCompressionFromPanel; }
    bool saveAs_JPEGqualitySaved() const { return m_saveAs_JPEGqualitySaved; }
    float saveAs_JPEGqualityValue() const { return m_saveAs_JPEGqualityValue; }
    bool saveAs_needChangeSaveAsPath() const { return m_saveAs_needChangeSaveAsPath; }
    bool export_needChangeExportPath() const { return m_export_needChangeExportPath; }
    bool saveMerged_global_allowedToOverwrite() const { return m_saveMerged_global_allowedToOverwrite; }
    bool saveMerged_global_alertSheetWasPresented() const { return m_saveMerged_global_alertSheetWasPresented; }
    float print_workDPI() const { return m_print_workDPI; }
    // The layered format's custom metadata, and the guides and slices that
    // its reader and writer share.

    // A new dictionary of the custom metadata each call.
    QVariantMap ZVOSF_CustomClearedMetadata() const;
    // The rulers dictionary itself.
    QVariantMap& ZVOSF_DocumentRulersInfo() { return m_rulersDictionary; }
    bool hasGuides() const;
    void addGuidesToMetadataDictionaryIfNeeded(QVariantMap& metadata) const;
    // Nothing for none; the flag has no effect: guides from a file replace
    // the document's.
    void readGuidesFromMetadataIfNeeded(const std::optional<QVariantMap>& metadata, bool performMerge = true);
    // The layered file's slices: each checked (ZVSavedSlice), a duplicate
    // ID replaced, added without undo. Slices beyond the maximum are left
    // out: the slice grid grows with the square of their count.
    static constexpr qsizetype maximumLoadedSlices = 10000;
    void loadSlicesFromFileInfo(const QVariantList& slices);
    // Of "_DOCUMENT_SLICES_INFO_", the two slices flags that are booleans.
    void loadSlicesInfo(const QVariantMap& slicesInfo);
    QVariantList cleanSlicesArrayRepresentation() const;
    // Printing (ZVDocumentPrint.cpp): the print settings with their undo,
    // File > Page Setup and File > Print. A print flattens the image, shows
    // the print panel with the print controller's accessory, and makes the
    // page on a thread of its own; the clean-up runs on the main thread.

    // Made from the printer's default layout on first use.
    const QVariantMap& printInfo();
    // Whether the document holds settings of its own (a file may bring them).
    bool hasPrintInfo() const { return m_printInfo.has_value(); }
    // Registers "Change Print Settings" while undo registration is enabled.
    void setPrintInfo(const QVariantMap& printInfo);
    // The undo handler: the same steps, so undo and redo swap the settings.
    void print_new_undoActionWithPrintInfo(const QVariantMap& printInfo) { setPrintInfo(printInfo); }
    // Stores the fit control's state under "ZVScaleToFit" and posts
    // "ZVPrintViewScaleToFitChanged" with it.
    void print_fitInPageChanged(int state);
    // The print panel's accessory, made on first use.
    ZV_Print_Controller& printController();
    // Qt's page setup dialog on the settings; OK keeps its layout, undoably.
    void runPageLayout();
    // Called once, after the clean-up, with whether the page was made.
    using DidPrintHandler = std::function<void(ZVDocument* document, bool didPrint)>;
    // The settings join the print info (ZVPrintInfo::outputFileNameKey prints
    // to a PDF file). Without memory for the flattened image the person is
    // told and nothing prints.
    void printDocumentWithSettings(const QVariantMap& settings, bool showPrintPanel, DidPrintHandler didPrint);
    // File > Print: the panel, no settings.
    void printDocument();
    // A printer set up from the print info and the settings, its margins the
    // paper's imageable area, and the controller laid out for the print image.
    std::unique_ptr<QPrinter> printOperationWithSettings(const QVariantMap& settings);
    // The image model's resolution in pixels per inch: 72 for unit 0, × 2.54
    // per centimetre.
    float getRealDPI() const;
    // The print image of the print under way; null outside a print.
    const QImage& _print_CGImage() const { return m_print_image; }
    float _print_getWorkDPI() const { return m_print_workDPI; }
    bool isPrinting() const { return m_print_runningOperation != nullptr; }
    // Releases the print's image, flattened copy and operation.
    void _print_cleanupOnMainThread();

    // The rulers dictionary (ZVDocumentRulers.cpp): the rulers' unit and
    // origin, the guides with their undo, the grid and slices flags, the
    // colours of guides and grid and the ruler units in image pixels.

    // Invalid when the key is absent.
    QVariant rulersDictionaryValueForKey(const QString& key) const { return m_rulersDictionary.value(key); }
    // An invalid value removes the key. The slices flags post their
    // notifications on every store; the guides-hidden and grid-visible flags
    // install or remove the canvas's drawers through the window controller.
    void setRulersValue(const QVariant& value, const QString& key);
    // Empty without guides.
    QVariantList guides() const;
    // The index of the record in the guides: the same record when it is
    // there, else the last equal one (orientation and position); -1 for none.
    qsizetype indexOfGuide(const QVariantMap& guide) const;
    // Appends the record, undoable as "Add Guide".
    void addGuide(const QVariantMap& guide);
    // Undoes an add ("shouldRemove" YES) or redoes it.
    void _undoGuidesAddRemove(const QVariantMap& record);
    // Copies of the guides, moved with the canvas or scaled with the image,
    // on whole pixels.
    QVariantList guidesMovedByOffset(platform::Point offset) const;
    QVariantList guidesCopyWithWRatio(float wRatio, float hRatio) const;
    // Copies of the guides as the function answers each one's orientation
    // (true: vertical) and position from its own, on whole pixels.
    using GuideTransform = std::function<std::pair<bool, double>(bool vertical, float position)>;
    QVariantList guidesCopyWithTransform(const GuideTransform& transform) const;
    // Records of "_horizontal" and "_position"; none is ignored.
    void setupGuidesWithInfo(const std::optional<QVariantList>& info);
    QColor guidesColor() const;
    QColor gridColor() const;
    static QColor _defaultGuidesColor();
    // Image pixels per ruler unit; orientation 0 measures across.
    float unitConversionFactorFromIndex(std::int32_t index, std::uint64_t orientation) const;
    // A position measured from the rulers' origin, as a guide position.
    float guidePositionFromAbsolutePosition(float position, std::uint64_t orientation) const;
    // The stored unit, pixels when it is not one of the seven.
    std::int32_t rulersMeasurementUnit() const;
    // The stored origin, (0, 0) when it is not a usable point.
    platform::Point rulersOffset() const;
    // The two rulers of the document's window, which register themselves;
    // not owned, none once they go.
    void setWeakHorizontalRuler(QWidget* ruler) { m_weakHorizontalRuler = ruler; }
    void setWeakVerticalRuler(QWidget* ruler) { m_weakVerticalRuler = ruler; }
    QWidget* weakHorizontalRuler() const { return m_weakHorizontalRuler; }
    QWidget* weakVerticalRuler() const { return m_weakVerticalRuler; }
    // Checked values: a unit outside 0 ... 6 is pixels; an origin that is not
    // two finite numbers within the coordinate limit is (0, 0); a guide
    // without a finite position within the limit or an integer orientation
    // is none.
    static std::int32_t checkedRulersUnit(const QVariant& value);
    static platform::Point checkedRulersOffset(platform::Point offset);
    static std::optional<QVariantMap> checkedGuide(const QVariantMap& guide);
    // The document's slices controller, none when no maker is installed; the
    // object of the slices notifications.
    ZVDocumentSlices* slicesController() const { return m_slicesController.get(); }

    // Whole-image geometry (ZVDocumentGeometry.cpp): Image Size, Canvas Size
    // and the five turns and mirrors of the Image menu, each one undo step
    // whose handler serves undo and redo. Sizes and points in the records and
    // infos are "{w, h}" and "{x, y}" strings.

    // "size", "resolution", "resolutionType" (0 pixels per inch, 1 per
    // centimetre). A side outside 1 ... 30000 pixels or a resolution that is
    // not a finite number above 0 is refused: logged, nothing changes.
    void resizeImageWithInfo(const QVariantMap& info);
    void _imageResizeUndoWithDict(const QVariantMap& record);
    // Operation 0 image size (with the rich text), 1 crop, 2 trim: the
    // geometry of the unrasterized text layers of the list goes under
    // "__TEXT_LAYERS_INFO__" by unique ID; nothing without such a layer.
    void _imageResize_addTextLayersInfoForOperation(std::int32_t operation,
                                                    const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                                                    QVariantMap& dictionary) const;
    // "size" and the optional "layersOffset" that every layer, mask, slice,
    // guide and the selection moves by; the same size limits.
    void setCanvasSizeWithInfo(const QVariantMap& info);
    void _canvasSizeUndoWithInfo(const QVariantMap& record);
    void imageRotate180();
    void imageRotate90CW();
    void imageRotate90CCW();
    void imageFlipHorizontal();
    void imageFlipVertical();
    void _defaultRotateCanvasUndoGroupActionWithInfo(const QVariantMap& record);

    // Image > Image Size and Canvas Size: the sheets of the size controller,
    // made on first use; nothing while the editor makes none.
    ZVDocumentSizeController* sizeController();
    void imageSizeMenu();
    void canvasSizeMenu();

    // Trim and Reveal All (ZVDocumentTrim.cpp). The rectangle to keep, in
    // canvas pixels: mode 0 cuts transparent borders, 1 those of the top-left
    // pixel's colour, any other mode the bottom-right pixel's; canvasOnly
    // looks at the canvas alone, else at every layer's pixels. None when the
    // merged pixels cannot be had (the person is told).
    std::optional<platform::Rect> trimmedCanvasRectByMode(std::int32_t mode, bool trimTop, bool trimRight,
                                                          bool trimBottom, bool trimLeft, bool canvasOnly);
    // "mode" and the booleans "top", "right", "bottom", "left".
    void trim_performWithInfo(const QVariantMap& info);
    void _trim_undo(const QVariantMap& record);
    // "_canvasSize_", the optional "_translateOffset_" every layer, mask,
    // guide and slice moves by, and "_actionMessage_".
    void _translateLayersResizeCanvasWithInfo(const QVariantMap& info);
    void _translateLayersResizeCanvasUndoWithInfo(const QVariantMap& record);
    // The slices' rectangles by unique ID under "slices", then every slice moved.
    void _addSlicesInfoDictionaryToMutableDictionary(QVariantMap& dictionary, platform::Point offset);
    // Grows the canvas over every layer's pixels; nothing when all lie on it.
    void revealAll();

    // The save options, made on first use; none while the editor makes none.
    ZVDocumentSavePanelController* savepanelController();
    // Edit > Stroke of this document, made on first use; none while the
    // editor makes none.
    ZVDocumentStrokeOperations* strokeOperations();
    // Refine Selection over the current selection; a beep and nothing
    // without one, since the preview is built from the selection.
    void refineSelection();
    bool canRefineSelection() const;
    // The Stroke panel for this document; nothing without stroke operations.
    void showStrokePanel();
    // The Fill panel for this document, after preparing its mask.
    void showFillPanel();

    // Layer > New Layer from Camera (ZVDocumentCamera.cpp): the camera sheet
    // on the document's window; nothing while the editor makes no sheet.
    void newLayerFromiSight();
    // Accepted (1) with a snapshot: the snapshot becomes a new layer "From
    // Camera" centred on the canvas, at the top, in one undo step. The
    // session stops in every case.
    void videoInputSheetDidEnd(int returnCode);
    ZVDocumentVideoCapture* videoCaptureController() const { return m_videoCaptureController.get(); }
    // The snapshot's pixels in the working colour space; null for a null image.
    static ZVImageBuffer::Pointer pixelsOfSnapshot(const QImage& snapshot, const ci::ColorSpace& workingColorSpace);

protected:
    bool isTextEditingOnCanvas() const override;
    platform::UndoManager* activeTransformUndoManager() const override;
    platform::UndoManager* quickMaskUndoManager() const override;
    bool hasFile() const override { return !fileURL().isEmpty(); }
    void setWindowControllersDocumentEdited(bool edited) override;
    void mainWindowControllerImageChanged() override;
    void showActionTip(const QString& message) override;
    // Without a file, Save in the close question is Save As.
    void saveDocumentForClosing(DidSaveForClosing didSave) override;

private:
    // The page is made on a thread of its own; after the panel, the layout
    // follows the paper it chose.
    void startPrintThread(const std::shared_ptr<ZVPrintOperation>& operation, bool afterPanel = false);
    // The end of a print, on the main thread: the clean-up, then the caller's handler.
    static void zvdocument_didPrint(const std::shared_ptr<ZVPrintOperation>& operation, bool didPrintPage);

    // What the completion of a save needs of its caller.
    struct SaveCompletionContext {
        DidSaveHandler didSave;
        void* contextInfo = nullptr;
    };
    void zanvoraDocument_didSave(bool didSave, const SaveCompletionContext& context);
    // The platform's own Save and save panel, without the document's checks.
    void saveDocumentInBase(DidSaveHandler didSave, void* contextInfo);
    // A Save refused for want of permission offers Save As instead of the
    // plain error.
    void saveToURLInBase(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                         const DidSaveHandler& didSave, void* contextInfo);
    static bool isPermissionError(const platform::Error& error);
    bool askToSaveElsewhere(const platform::Error& error) const;
    void commitTextEditing();
    bool applicationIsFullScreen() const;
    // The undo manager of the guides' steps: the document's own while text
    // is edited on the canvas, else the one in charge.
    platform::UndoManager* guidesUndoManager() const;
    // Save As with its choices asked afresh in the panel.
    void beginSaveAs(DidSaveHandler didSave);
    // The type as a type identifier, when the document tables know it.
    static QString typeIdentifierOf(const QString& type);
    bool hasTypeIdentifier(const QString& uti) const;

    enum class CanvasTurn { half, clockwise, counterClockwise, flipHorizontal, flipVertical };
    void rotateCanvas(CanvasTurn turn);
    // The view's new base size and frame, the whole canvas redrawn and the
    // thumbnails of the layers refreshed.
    void showNewCanvasSize(platform::Size size, const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                           bool recentreInFullScreen);
    // The handler with the record on the undo manager in charge, named.
    void registerGeometryUndo(void (ZVDocument::*handler)(const QVariantMap&), const QVariantMap& record,
                              const QString& actionName);
    bool hasSlices() const { return m_slicesController && m_slicesController->hasSlices(); }
    QVariantMap sliceRectsByUniqueID() const;
    // The trim record's layers, masks and text geometry of the present state.
    void addTrimLayerStates(QVariantMap& record, const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                            const std::vector<std::shared_ptr<IMBaseLayer>>& layerMasks) const;
    void moveLayersForTrim(const platform::Rect& kept);
    void restoreTrimmedTextLayers(const QVariantMap& record);
    void moveEveryLayerBy(platform::Point offset);
    void showTrimmedCanvas(const std::vector<std::shared_ptr<IMBaseLayer>>& layers);
    void restoreSliceRects(const QVariant& rects);
    void restoreGuides(const QVariant& guides);

    void fitWindowToImage(ZVDocumentWindowController& windowController, ZVDocumentCanvasView& view);
    void restoreLoadedView(ZVDocumentWindowController& windowController, ZVDocumentCanvasView& view);

    std::unique_ptr<IMMagickWand> m_magickWand;
    std::unique_ptr<IMMagickWandOpenSave> m_magickWandOpenSave;
    std::shared_ptr<ZVColorSyncPanelsController> m_colorSyncPanelsController;
    std::shared_ptr<ZVDocumentInfoPanelController> m_documentInfoController;
    QString m_uniqueID;
    QString m_title;
    bool m_shouldFitImageOnStartup = false;
    bool m_directSave = false;
    float m_loaded_zvm_zoom = 0;
    platform::Rect m_loaded_zvm_visibleRect;
    platform::Rect m_loaded_zvm_windowRect;
    std::shared_ptr<ZVDocumentSavePanelController> m_documentSavePanelController;
    std::shared_ptr<ZVDocumentStrokeOperations> m_strokeOperations;
    std::shared_ptr<ZVDocumentRefineSelection> m_refineSelectionController;
    std::shared_ptr<ZVDocumentSizeController> m_sizeController;
    std::shared_ptr<ZVDocumentVideoCapture> m_videoCaptureController;
    bool m_videoInputPanelLoaded = false;
    std::shared_ptr<ZVDocumentOptimizePanel> m_privateSlicesPanelController;
    int m_saveOKCounter = 0;
    bool m_createdNewOnOpen = false;
    float m_save_jpeg2000Quality = 0;
    int m_save_tiffCompressionIndex = 0;
    bool m_save_needToTakeJPEG2000QualityFromPanel = true;
    bool m_save_needToTakeTIFFCompressionFromPanel = true;
    QVariantMap m_rulersDictionary;
    QPointer<QWidget> m_weakHorizontalRuler;
    QPointer<QWidget> m_weakVerticalRuler;
    float m_print_workDPI = 0;
    bool m_saveAs_JPEGqualitySaved = false;
    float m_saveAs_JPEGqualityValue = 0;
    QString m_saveAs_lastUsedPath;
    QString m_export_lastUsedPath;
    bool m_saveAs_needChangeSaveAsPath = false;
    bool m_export_needChangeExportPath = false;
    bool m_saveMerged_global_allowedToOverwrite = false;
    bool m_saveMerged_global_alertSheetWasPresented = false;
    int m_fileBitsPerChannel = 8;
    bool m_pdfEndedOK = false;
    float m_lastReportedSaveProgress = 0;
    bool m_saveProgressSheetWasShowed = false;
    std::unique_ptr<ZVSaveProgressController> m_saveProgressController;
    std::shared_ptr<ZVDocumentSlices> m_slicesController;
    std::optional<QVariantMap> m_printInfo;
    std::shared_ptr<ZV_Print_Controller> m_global_printController;
    std::shared_ptr<ZVLayerPixelsHolder> m_print_flatImageHolder;
    QImage m_print_image;
    // The print under way, shared with its thread.
    std::shared_ptr<ZVPrintOperation> m_print_runningOperation;
    // Deferred calls hold it weakly and do nothing once the document is gone.
    std::shared_ptr<ZVDocument*> m_lifetime = std::make_shared<ZVDocument*>(this);
};
