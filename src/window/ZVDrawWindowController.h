#pragma once

// ZVDrawWindowController: the window controller of one document window. It
// builds the window (a ZVDocumentWindow holding the canvas in a document
// scroll view with a centring clip view) the first time the window is asked
// for, sizes it to the image, forwards the window's events to the canvas,
// places sheets, shows the progress sheet, switches the rulers and their
// origin (with undo), prints at print size and switches quick-mask mode.
// Every redraw request of the editor ends here: imageChanged and
// imageChangedInRect check the model's dirty layers and mark the area for
// the canvas's next display pass, synchronously.
//
//   auto controller = std::make_shared<ZVDrawWindowController>(document);
//   document.addWindowController(controller);
//   controller->showWindow();
//
// Main thread only, except setProgressBarValue.

#include "app/ZVShellServices.h"
#include "app/ZVSheetPositionDelegate.h"
#include "controls/ZVColorsPanelMatrix.h"
#include "document/ZVDocumentServices.h"
#include "opensave/ZVOS_FileManager.h"
#include "platform/Geometry.h"
#include "render/ZVViewCollaborators.h"
#include "window/ZVCustomWindow.h"
#include "window/ZVWindowTransformController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class IMBaseLayer;
class IMBitmapLayer;
class QAction;
class QWidget;
class ZVCenteringClipView;
class ZVDocument;
class ZVDocumentScrollView;
class ZVDocumentWindow;
class ZVImageBuffer;
class ZVView;
struct ZVViewDraggingInfo;
class ZVViewInterfaceController;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraSlider;
class UmbraTextField;
class ZVPlatformMatrix;
class ZVTrimPreviewView;

class ZVDrawWindowController : public QObject,
                               public ZVDocumentWindowController,
                               public ZVViewWindowController,
                               public ZVCustomWindowDelegate,
                               public ZVSheetPositionDelegate,
                               public ZVColorsPanelMatrixAdjustmentDelegate,
                               public ZVOS_QuickOpenProtocol {
    Q_OBJECT

public:
    static inline const QString RulersVisibleKey = QStringLiteral("ZVRulersVisibleKey");
    static inline const QString RulersOffsetKey = QStringLiteral("ZVRulersOffsetKey");
    static inline const QString GuidesHiddenKey = QStringLiteral("ZVGuidesHiddenKey");
    static inline const QString GridVisibleKey = QStringLiteral("ZVGridVisibleKey");
    // File > Send To, the parent of the items file_sendTo performs.
    static constexpr int SendToMenuTag = 2011;

    // Not owned: the document owns its window controllers.
    explicit ZVDrawWindowController(ZVDocument& document);
    ~ZVDrawWindowController() override;

    ZVDocument* zvDocument() const { return m_document; }
    ZVDocumentUndo* document() const override;

    // The window, loaded on first use.
    QWidget* window() const override;
    ZVDocumentWindow* documentWindow() const;
    bool isWindowLoaded() const { return m_windowDidLoaded; }
    // The canvas; asking for it loads the window.
    ZVView* view() const;
    ZVDocumentCanvasView* mainView() const override;
    ZVDocumentScrollView* scrollView() const;
    ZVCenteringClipView* clipView() const;
    ZVViewInterfaceController* viewInterfaceController() const;
    platform::UndoManager* undoManager() const;

    void showWindow() override;
    // In front and key, the canvas taking the keyboard.
    void makeWindowKeyAndOrderFront() override;
    void setDocumentEdited(bool edited) override;
    void resizeWindowToFitImage() override;
    // The window's size for the image at 100 %, within its limits, its frame
    // within the main screen's visible area.
    platform::Size windowContentSizeForImage() const;
    // The frame that fits the canvas, keeping the window's top-left corner.
    platform::Rect calculateFittingRectForWindow() const;

    // The New Layer sheet, its controller made by the layers palette on
    // first use and kept; nothing shows without a palette.
    void showNewLayerSheet(QWidget* sender);
    // File > Send To: the controller is made by the sharing service on
    // first use and kept; none without the service. file_sendTo runs the
    // service of the item's tag on this window's document.
    ZVShellSendTo* sendToController() const;
    void file_sendTo(int tag);

    // Redraws. The flag and the limit change nothing.
    void imageChanged(const void* sender) override;
    void imageChangedInRect(const platform::Rect& rect);
    void redrawWithThreads(bool threads);
    void redrawWithThreads(bool threads, const platform::Rect& rect);
    void redrawWithThreads(bool threads, const platform::Rect& rect, int threadsLimit);

    // Progress: the sheet is indeterminate; any thread may report a value,
    // which is handed to the main thread without waiting and never shown.
    void showProgressIndicator() override;
    void hideProgressIndicator() override;
    void setProgressBarValue(int value);
    QWidget* progressSheet() const { return m_dropSheet; }
    int progressValuesReceived() const { return m_progressValuesReceived; }

    // The two sheets of a Save: the alert that offers to merge the layers
    // into the flat file, and the JPEG quality (percent, 0 to 100).
    void showSaveMergedImageAlertSheet() override;
    // The crop tool's "CropConfirmAlert" sheet, made once for the window;
    // its buttons end it with 1 (Don't Crop), 2 (Crop) and 3 (Cancel).
    bool isCropAlertLoaded() const { return m_cropAlertLoaded; }
    void setCropAlertLoaded(bool loaded) { m_cropAlertLoaded = loaded; }
    QWidget* cropAlert() const { return m_cropAlert; }
    void setCropAlert(QWidget* alert) { m_cropAlert = alert; }
    void cropConfirmDontCrop() { endCropAlert(1); }
    void cropConfirmCrop() { endCropAlert(2); }
    void cropConfirmCancel() { endCropAlert(3); }
    void saveMerged_action_cancel();
    void saveMerged_action_saveAnyway();
    void saveMerged_action_saveAs();
    void jpegSave_showSheetWithQuaityValue(float quality) override;
    void jpegSave_resetAction();
    void jpegSave_cancelAction();
    void jpegSave_okAction();
    // Nothing sets these two.
    bool isJpegQualitySaved() const { return m_jpegQualitySaved; }
    int getSavedJpegQuality() const { return m_savedJpegQuality; }
    QWidget* saveMergedSheetWindow() const;
    QWidget* jpegSaveWindow() const;
    UmbraSlider* jpegSaveSlider() const;
    void synchronizeWindowTitleWithDocumentName() override;

    // The zoom at which the image shows at its printed size.
    static float printSizeZoomForResolution(float dotsPerInch);
    void printSize();

    // Rulers.
    void setRulersVisible(bool visible) override;
    void setRulerOffset(platform::Point offset);
    platform::Point getRulerOffset() const;
    void _undoRulersOffset(const QVariantMap& record);
    // The New Guide sheet (ZVDrawWindowControllerGuides.cpp), built once:
    // orientation cells tagged 0 and 1, a position field and a unit pop-up
    // tagged with the rulers' unit indexes. 0 or 1 preselects that cell;
    // any other value keeps the last choice.
    struct NewGuideSheetOutlets {
        UmbraSheet* sheet = nullptr;
        ZVPlatformMatrix* orientationMatrix = nullptr;
        UmbraTextField* positionField = nullptr;
        UmbraPopUpButton* positionUnitsPopUp = nullptr;
    };
    const NewGuideSheetOutlets& newGuideSheetOutlets() const;
    void showNewGuideSheet() { showNewGuideSheetWithOrientation(-1); }
    void showNewGuideSheetWithOrientation(std::int32_t orientation);
    void newGuideSheetOk();
    void newGuideSheetCancel();
    void newGuideHelp();
    // Image > Trim and Reveal All (ZVDrawWindowControllerTrim.cpp). The Trim
    // sheet, built once: mode cells tagged 0 (transparent), 1 (top-left
    // colour) and 2 (bottom-right colour), the four side check boxes and the
    // side picker; its settings are kept in the user defaults after OK.
    struct TrimSheetOutlets {
        UmbraSheet* sheet = nullptr;
        ZVPlatformMatrix* modeMatrix = nullptr;
        UmbraButton* topCheckbox = nullptr;
        UmbraButton* rightCheckbox = nullptr;
        UmbraButton* bottomCheckbox = nullptr;
        UmbraButton* leftCheckbox = nullptr;
        ZVTrimPreviewView* preview = nullptr;
        UmbraButton* helpButton = nullptr;
        UmbraButton* resetButton = nullptr;
        UmbraButton* cancelButton = nullptr;
        UmbraButton* okButton = nullptr;
    };
    const TrimSheetOutlets& trimSheetOutlets() const;
    void image_trim();
    void image_trim_ok();
    void image_trim_cancel();
    void image_trim_reset() { image_trim_loadStartingSettings(); }
    void image_trim_sideChange();
    void image_trim_help();
    void imageTrim_sidesChanged() {}
    void image_trim_loadStartingSettings();
    void image_revealAll();
    // The canvas's guides and grid drawers; nothing before the window loads.
    void setGuidesDrawerInstalled(bool installed) override;
    void setGridDrawerInstalled(bool installed) override;

    // Drops on the canvas (ZVDrawWindowControllerDrop.cpp): layers dragged
    // from the layers palette are copied in, image files become layers and
    // brush files are imported. Operations answer 0 (none) or 1 (copy).
    static constexpr std::uint64_t kDropProgressSheetBytes = 500000;
    static constexpr int kDropBrushesIndex = 10000;
    int draggingEntered(const ZVViewDraggingInfo& info) const;
    int draggingUpdated(const ZVViewDraggingInfo& info) const { return draggingEntered(info); }
    bool prepareForDragOperation(const ZVViewDraggingInfo& info) const;
    bool performDragOperation(const ZVViewDraggingInfo& info);
    void draggingEnded(const ZVViewDraggingInfo& info);
    int dragOperatioWithDraggingInfo(const ZVViewDraggingInfo& info) const;
    // The open document with the unique ID, in the document controller's order.
    static ZVDocument* documentWithID(const QString& uniqueID);
    void setDragAndDropBuffer(std::shared_ptr<ZVImageBuffer> buffer);
    // Wraps the quick open's bytes; the new layer owns them.
    void ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width, std::uint32_t height,
                                          std::size_t rowBytes, const QByteArray& colorSpaceData,
                                          bool wasConvertedToGenericRGB) override;
    // A dropped layer's origin (image pixels from the top left) for the
    // k-th layer of the size, dropped at the view point (y up).
    platform::Point dropOriginForLayer(int k, platform::Size layerSize, platform::Point locationInView,
                                       bool centred) const;

    // The Edit and Select commands (ZVDrawWindowControllerEdit.cpp). Copy,
    // Cut and Clear work on the selected pixels of the layer being edited;
    // Clear without a selection removes the selected layers.
    void copy();
    void cut();
    void paste();
    void delete_();
    void selectAll();
    void editSelectAll();
    void editDeselect() override;
    void editInvert() override;
    void reselect();
    void loadSelection();
    // A selection from the layer's alpha (a group's merged pixels, a mask's
    // values); beeps for a layer that has none.
    void loadSelectionOfLayer(const std::shared_ptr<IMBaseLayer>& layer);
    // Whether a new layer was made; a refusal beeps and changes nothing.
    bool layerViaCopy(QAction* sender);
    bool layerViaCut(QAction* sender);
    void layerViaCopy() override { layerViaCopy(nullptr); }
    void layerViaCut() override { layerViaCut(nullptr); }
    // Commits the text edit in progress on the canvas.
    void finalizeTextOperationIfNeeded() override;
    // A pasted layer's origin, in image pixels from the top left: the middle
    // of the canvas's visible rectangle (view coordinates, y up) in its frame.
    static platform::Point pastedLayerOrigin(const platform::Rect& visible, const platform::Rect& frame, float zoom,
                                             platform::Size layerSize);

    // Keys and menu items (ZVDrawWindowControllerKeys.cpp). The event's
    // characters are the key's with Shift alone applied.
    bool performKeyEquivalent(const ZVViewEvent& event) override;
    // Whether the item of the tag (under the item of parentTag) is enabled;
    // sets `checked` for the item that shows a check mark.
    bool validateMenuItem(int tag, int parentTag = 0, std::optional<bool>* checked = nullptr) const;
    // The transform of this window; none until one is made. The first makes
    // it when there is a maker.
    ZVWindowTransformController* transformController();
    ZVWindowTransformController* transformControllerIfExists() const { return m_transformController.get(); }
    void setTransformController(std::unique_ptr<ZVWindowTransformController> controller);
    bool transformIsActive() const override;
    bool activeTransformOperationIsMouseDowned() const override;
    QMenu* transformContextualMenu() override;
    platform::UndoManager* activeTransformUndoManager() const override;
    void menu_edit_transform_begin(int tag) override;

    // Quick mask.
    void toggleQuickMask();
    void switchMaskOrSimpleMode(int selectedTag);
    // Sets the tools palette's mode buttons to quick mask or standard mode.
    void switchQuickMaskMatrixToMaskMode(bool maskMode);

    // Sheets sit 2 points lower, 3 in full screen.
    platform::Rect windowWillPositionSheet(const platform::Rect& proposed) const;
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                           const platform::Rect& proposed) const override;

    // The offsets of the cells of the window's option lists.
    std::optional<platform::Point> matrixCellIconAdjustmentForTag(int tag) const override;
    std::optional<platform::Point> matrixCellTextAdjustmentForTag(int tag) const override;

    void setFirstZoom(bool firstZoom);
    bool firstZoom() const { return m_firstZoom; }

    // The document window controller, as the document asks it.
    platform::Rect windowFrame() const override;
    void setWindowFrame(const platform::Rect& frame) override;
    platform::Size windowMinSize() const override;
    platform::Size windowMaxSize() const override;
    platform::Rect constrainFrameRectToScreen(const platform::Rect& frame) const override;
    platform::Rect mainScreenVisibleFrame() const override;
    bool isInFullScreen() const override;
    void setFullScreen(bool fullScreen) override;

    // The window controller, as the canvas asks it.
    ZVViewDocument* viewDocument() override;
    IMMagickWand* magickWand() override;
    const void* windowContentView() const override;

    // The window's delegate.
    void windowDidBecomeKey() override;
    void windowDidResignKey() override;
    void windowDidBecomeMain() override;
    void windowDidResignMain() override;
    void windowWillClose() override;
    void windowDidResize() override;
    void windowDidMove() override;
    void windowWillMove() override;
    platform::Size windowWillResizeToSize(platform::Size proposed) override;
    std::optional<platform::Rect> windowWillUseStandardFrame(const platform::Rect& defaultFrame) override;
    bool windowShouldZoom(const platform::Rect& frame) override;
    bool askDocumentShouldClose(std::function<void(bool shouldClose)> close) override;
    bool documentHasFile() const override;

private:
    // The application's beep, or the system's without one.
    static void beep();
    void showTip(const QString& message);
    // A new layer of the layer's selected pixels where they lie, with its
    // opacity and blend mode; none when nothing is selected of it.
    std::shared_ptr<IMBitmapLayer> layerOfSelectedPixels(const std::shared_ptr<IMBaseLayer>& layer,
                                                         const QString& name) const;
    bool performLayerViaKey(bool cut);
    // The outlets of a sheet built once, which delete the sheet when they go.
    // A sheet still attached when its window goes has gone with the window.
    template <class Outlets, class Sheet>
    static std::shared_ptr<Outlets> outletsOwningSheet(Sheet* sheet)
    {
        auto outlets = std::shared_ptr<Outlets>(new Outlets, [guard = QPointer<Sheet>(sheet)](Outlets* o) {
            delete guard.data();
            delete o;
        });
        outlets->sheet = sheet;
        return outlets;
    }
    class CanvasView;
    class ViewDocument;

    static std::shared_ptr<ZVViewDragDelegate> makeDragDelegate(ZVDrawWindowController* controller);
    bool performLayersDrop(const ZVViewDraggingInfo& info);
    bool performFilesDrop(const ZVViewDraggingInfo& info);
    void loadWindow() const;
    void windowDidLoad();
    void applyWindowSizeForImage();
    void setRulersOffsetAndRegisterUndo(const QString& oldOffsetText, const QString& newOffsetText);
    struct SaveSheets;
    SaveSheets& saveSheets() const;

    ZVDocument* m_document;
    std::weak_ptr<platform::Document> m_documentLifetime;
    mutable QPointer<ZVDocumentWindow> m_window;
    ZVDocumentScrollView* m_scrollView = nullptr;
    ZVCenteringClipView* m_clipView = nullptr;
    QPointer<ZVView> m_view;
    std::unique_ptr<CanvasView> m_canvasView;
    std::unique_ptr<ViewDocument> m_viewDocument;
    QPointer<QWidget> m_dropSheet;
    void endCropAlert(int returnCode);
    bool m_cropAlertLoaded = false;
    QPointer<QWidget> m_cropAlert;
    std::shared_ptr<ZVImageBuffer> m_dragAndDropBuffer;
    bool m_firstZoom = true;
    bool m_windowDidLoaded = false;
    bool m_closing = false;
    bool m_jpegQualitySaved = false;
    int m_savedJpegQuality = 100;
    int m_progressValuesReceived = 0;
    std::unique_ptr<ZVShellNewLayerSheet> m_newLayerSheetController;
    std::unique_ptr<ZVWindowTransformController> m_transformController;
    // Shared: its type is known only where the sheets are made.
    mutable std::shared_ptr<SaveSheets> m_saveSheets;
    mutable std::shared_ptr<NewGuideSheetOutlets> m_newGuideSheet;
    mutable std::shared_ptr<TrimSheetOutlets> m_trimSheet;
    // Last, so that it goes first: its sheets sit on this window.
    mutable std::unique_ptr<ZVShellSendTo> m_sendToController;
};
