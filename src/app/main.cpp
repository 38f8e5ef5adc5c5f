#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVDocumentSavingSheets.h"
#include "app/ZVLaunch.h"
#include "app/ZVMainMenu.h"
#include "app/ZVMainMenuWindow.h"
#include "app/ZVPalettesController.h"
#include "app/ZVReadBackBenchmark.h"
#include "app/ZVSharedSizePanelController.h"
#include "app/ZVShellServices.h"
#include "app/ZVSingleInstance.h"
#include "app/ZVWindowActivation.h"
#include "controls/UmbraPanel.h"
#include "controls/X11WindowHints.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanelController.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVAdjustmentsManagers.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVEffectsManagers.h"
#include "filters/ZVFiltersController.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "layers_palette/ZVMasksController.h"
#include "platform/Document.h"
#include "platform/UserDefaults.h"
#include "model/IMMagickWand.h"
#include "model/ZVTextToolInterface.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVCloneStampTool.h"
#include "paint/ZVGradientTool.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVColorPaintTool.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVDocumentStroke.h"
#include "paint/ZVDualColorWell.h"
#include "paint/ZVEraserTool.h"
#include "paint/ZVEyeDropperTool.h"
#include "paint/ZVPaintBucketTool.h"
#include "paint/ZVPaintFilters.h"
#include "paint/ZVPaintShellTools.h"
#include "paint/ZVStrengthPaintTool.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "sharing/ZVPhotoBrowserController.h"
#include "sharing/ZVSharingShellService.h"
#include "sharing/ZVVideoCaptureController.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSliceTool.h"
#include "slices/ZVSlicesController.h"
#include "text/ZVTT_CanvasText.h"
#include "text/ZVTextTool.h"
#include "tools/ZVRefineSelectionController.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropTool.h"
#include "transform/ZVMoveTool.h"
#include "transform/ZVTransformController.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVWindowsShellService.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {
// The selection model of the document in front, if any.
ZVSelectionController* currentSelection()
{
    auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    return document ? dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController()) : nullptr;
}

// What the shell asks of the tools controller and the selection so far.
class ShellTools : public ZVPaintShellTools {
public:
    void TT_saveLastTypingAttributes() override
    {
        if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
            textTool->TT_saveLastTypingAttributes();
    }
    bool hasSelection() const override
    {
        const ZVSelectionController* selection = currentSelection();
        return selection && selection->hasSelection();
    }
    bool isSelectionDrawingDisabled() const override
    {
        const ZVSelectionController* selection = currentSelection();
        return selection && selection->isSelectionDrawingDisabled();
    }
    void setSelectionDrawingDisabled(bool disabled) override
    {
        if (ZVSelectionController* selection = currentSelection())
            selection->setSelectionDrawingDisabled(disabled);
    }
    bool hasCropInProgress() const override
    {
        const auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
        const ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
        const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
        return view && view->hasCropInProgress();
    }
    // The current document is in Export for Web mode.
    bool isSaveForWebInProgress() const override
    {
        const auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
        const ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
        const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
        return view && view->isSaveForWebInProgress();
    }
    bool fillTextLayer(const std::shared_ptr<IMBaseLayer>& layer, const ZVColor::Pointer& color) override
    {
        ZVTextTool* tool = textTool();
        return tool && tool->TT_fillTextLayer(layer, color);
    }
    void TT_Action_CommitCurrentEditingWithESC() override
    {
        if (ZVTextTool* tool = textTool())
            tool->TT_Action_CommitCurrentEditingWithESC();
    }
    bool TT_isRasterized(const std::shared_ptr<IMBaseLayer>& layer) const override
    {
        const auto* text = dynamic_cast<const IMTextLayer_Cadra*>(layer.get());
        return !text || text->TT_isRasterized();
    }
    bool TT_acceptsKeyEquivalent(quint16 keyCode, quint32 modifierFlags, const QString& characters) override
    {
        ZVTextTool* tool = textTool();
        return tool && tool->TT_acceptsKeyEquivalent(keyCode, modifierFlags, characters);
    }
    void restoreOldToolFromMove() override { ZVToolsController::sharedInstance().restoreOldToolFromMove(); }
    void fixAutoselectLayer() override
    {
        if (ZVMoveTool* tool = ZVMoveTool::paletteMoveTool())
            tool->fixAutoselectLayer();
    }
    bool hasGuideBeingDragged() const override
    {
        const ZVMoveTool* tool = ZVMoveTool::paletteMoveTool();
        return tool && tool->hasGuideBeingDragged();
    }

    bool transformIsActive() const override
    {
        const auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
        const auto* window = document ? dynamic_cast<const ZVDrawWindowController*>(document->mainWindowController())
                                      : nullptr;
        return window && window->transformIsActive();
    }
    void saveCurrentSelectedTabSettings() override { ZVToolsController::sharedInstance().saveCurrentSelectedTabSettings(); }
    bool gradientOptionsSelected() const override { return ZVToolsController::sharedInstance().gradientOptionsSelected(); }

    // The gradient entries answer from the palette's gradient tool.
    ToolKind selectedToolKind() const override
    {
        if (ZVGradientTool::selectedGradientTool())
            return ToolKind::Gradient;
        const ZVMoveTool* move = ZVMoveTool::paletteMoveTool();
        if (move && ZVToolsController::sharedInstance().selectedTool() == move)
            return ToolKind::Move;
        return ZVPaintShellTools::selectedToolKind();
    }
    bool isGradientActive() const override
    {
        ZVGradientTool* tool = ZVGradientTool::paletteGradientTool();
        return tool && tool->isGradientActive();
    }
    void selectPreviousGradientType() override { withGradientTool(&ZVGradientTool::selectPreviousGradientType); }
    void selectNextGradientType() override { withGradientTool(&ZVGradientTool::selectNextGradientType); }
    void selectPreviousGradient() override { withGradientTool(&ZVGradientTool::selectPreviousGradient); }
    void selectNextGradient() override { withGradientTool(&ZVGradientTool::selectNextGradient); }
    void selectPreviousGradientBlendMode() override { withGradientTool(&ZVGradientTool::selectPreviousBlendingMode); }
    void selectNextGradientBlendMode() override { withGradientTool(&ZVGradientTool::selectNextBlendingMode); }
    void updateGradient() override { withGradientTool(&ZVGradientTool::updateGradient); }

private:
    static ZVTextTool* textTool()
    {
        return dynamic_cast<ZVTextTool*>(ZVToolsController::sharedInstance().toolOfClass(ZVTextTool::staticClassName));
    }
    static void withGradientTool(void (ZVGradientTool::*operation)())
    {
        if (ZVGradientTool* tool = ZVGradientTool::paletteGradientTool())
            (tool->*operation)();
    }
};

// A tools service that sends a command to the document window controller.
std::function<void(ZVViewWindowController&)> drawWindowCommand(void (ZVDrawWindowController::*command)())
{
    return [command](ZVViewWindowController& controller) {
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
            (window->*command)();
    };
}
} // namespace

int main(int argc, char** argv)
{
    platform::UserDefaults::setArguments(argc, argv);
    switch (launchOutcome(platform::UserDefaults::standardUserDefaults())) {
    case LaunchOutcome::ReadBackBenchmark:
        runReadBackBenchmark(argc, argv);
    case LaunchOutcome::ExitAtOnce:
        std::exit(0);
    case LaunchOutcome::Editor:
        break;
    }

    prepareLaunchEnvironment();
    // Read before the application object, which takes it for its own first window.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    ZVApplication application(argc, argv);
    // The document's own sheets run through the application object.
    ZVDocumentSheets documentSheets;
    documentSheets.beginSheet = [&application](QWidget* sheet, QWidget* window, std::function<void(QWidget*)> didEnd) {
        application.beginSheet(sheet, window, [didEnd](QWidget* ended, int) {
            if (didEnd)
                didEnd(ended);
        });
    };
    documentSheets.endSheet = [&application](QWidget* sheet) { application.endSheet(sheet); };
    documentSheets.setShouldUseSmartHideForSheet = [&application] { application.setShouldUseSmartHideForSheet(); };
    // A failure on a document's window is told in the application's alert.
    documentSheets.showAlert = [&application](QWidget*, const QString& message) {
        application.runAlertModalWithMessage(message, QString());
    };
    addDocumentSavingSheets(documentSheets, application);
    ZVDocumentSheets::setShared(documentSheets);
    // Each image model composites through its own renderer.
    IMMagickWand::Collaborators modelCollaborators = IMMagickWand::setCollaborators({});
    modelCollaborators.makeRenderer = [](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); };
    modelCollaborators.makeSelectionController = [] { return ZVSelectionController::create(); };
    IMMagickWand::setCollaborators(std::move(modelCollaborators));
    // Each document in its own dark window with the canvas.
    ZVViewCollaborators viewCollaborators;
    addDocumentWindowCollaborators(viewCollaborators);
    addToolsCollaborators(viewCollaborators);
    ZVTT_CanvasText::installInCanvases(viewCollaborators);
    addActionTipCollaborators(viewCollaborators);
    ZVView::setCollaborators(std::move(viewCollaborators));
    // The tools reach the document window controllers and the application.
    ZVToolsController::Services& toolServices = ZVToolsController::services();
    toolServices.toggleQuickMask = drawWindowCommand(&ZVDrawWindowController::toggleQuickMask);
    toolServices.deleteCommand = drawWindowCommand(&ZVDrawWindowController::delete_);
    toolServices.imageChangedInRect = [](ZVViewWindowController& controller, const platform::Rect& rect) {
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
            window->imageChangedInRect(rect);
    };
    toolServices.switchFullScreenMode = [&application] { application.switchFullScreenMode(); };
    toolServices.isFullScreen = [&application] { return application.isFullScreen(); };
    ZVDualColorWell::installToolsControllerServices(toolServices);
    ZVEyeDropperTool::installInToolsController(toolServices);
    static ShellTools shellTools;
    ZVShellService<ZVShellTools>::install(&shellTools);
    // Each document window makes its transform controller on first use.
    ZVTransformController::install();
    // The palette tools of later folders take their placeholders' places here,
    // before the controller is made: ZVToolsController::setToolMaker(class, maker).
    ZVToolsController::setToolMaker(ZVTextTool::staticClassName,
                                     [](ZVToolsController&) { return std::make_unique<ZVTextTool>(); });
    ZVColorPaintTool::installInToolsController();
    ZVStrengthPaintTool::installInToolsController();
    ZVCloneStampTool::installInToolsController();
    ZVGradientTool::installInToolsController();
    ZVPaintBucketTool::installInToolsController();
    ZVEraserTool::installInToolsController();
    ZVMoveTool::installInToolsController(toolServices);
    ZVCropTool::installInToolsController();
    ZVSliceTool::installInToolsController();
    // The optimise panel fits Tool Options to each page; the first switch makes it.
    toolServices.updateOptionsWindowWithCurrentSettingsSize = [] {
        ZVSharedSlicesPanelController::sharedInstance().updateOptionsWindowWithCurrentSettingsSize();
    };
    ZVToolsController::sharedInstance();
    ZVToolsController::installPaletteWindowProviders();
    // The shared colours' well in its place on the tools palette.
    if (QWidget* holder = ZVToolsController::sharedInstance().colorWellHolderView()) {
        auto* well = new ZVDualColorWell(holder);
        const int side = holder->height();
        well->setGeometry((holder->width() - side) / 2, 0, side, side);
    }
    // Documents, windows, transforms and the layers palette reach the text tool of the palette.
    ZVTextToolInterface::install(
        dynamic_cast<ZVTextTool*>(ZVToolsController::sharedInstance().toolOfClass(ZVTextTool::staticClassName)));
    // The layers palette answers for the model, the documents and the shell.
    ZVLayersController::installPaletteWindowProvider();
    ZVLayersController::sharedInstance();
    // The masks palette answers for the model and the documents.
    ZVMasksController::installPaletteWindowProvider();
    ZVMasksController::sharedInstance();
    static ZVLayersShellService shellLayers;
    ZVShellService<ZVShellLayers>::install(&shellLayers);
    installActionTipShellService();
    static ZVWindowsShellService shellWindows;
    ZVShellService<ZVShellWindows>::install(&shellWindows);
    // Each document window makes its Send To controller on first use.
    static ZVSharingShellService shellSharing;
    ZVShellService<ZVShellSharing>::install(&shellSharing);
    ZVPhotoBrowserController::installPaletteWindowProvider();
    installDocumentWindowFactory();
    // Each document's Save As options, made on first use.
    ZVDocumentCollaborators documentCollaborators = ZVDocument::setCollaborators({});
    documentCollaborators.makeRefineSelectionController = [](ZVDocument&) {
        return std::make_shared<ZVRefineSelectionController>();
    };
    documentCollaborators.makeSizeController = [](ZVDocument&) {
        return std::make_shared<ZVSharedSizePanelController>();
    };
    documentCollaborators.makeVideoCaptureController = [](ZVDocument&) {
        return std::make_shared<ZVVideoCaptureController>();
    };
    documentCollaborators.makeSlicesController = [](ZVDocument&) {
        return std::make_shared<ZVSlicesController>();
    };
    // Each Export for Web session's own optimise panel, in document mode.
    documentCollaborators.makeOptimizePanel = [](ZVDocument&) {
        return std::make_shared<ZVSharedSlicesPanelController>();
    };
    documentCollaborators.makeSavePanelController = [](ZVDocument&) {
        return std::make_shared<ZVSavePanelController>();
    };
    addActionTipCollaborators(documentCollaborators);
    documentCollaborators.wasOpenedFromPhotoLibrary = [](const QUrl& url) {
        ZVPhotoBrowserController* browser = ZVPhotoBrowserController::sharedPhotobrowserControllerIfExists();
        return browser && browser->fileURLWasOpenedFromIphotoOrAperture(url);
    };
    // While text is edited on a canvas the document answers no undo manager.
    documentCollaborators.isTextEditing = [] {
        const ZVApplication* application = ZVApplication::sharedApplication();
        return application && application->TT_isEditing();
    };
    // Saving and the size commands end a text edit first.
    documentCollaborators.commitTextEditing = [] {
        if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
            textTool->TT_Action_CommitCurrentEditingWithESC();
    };
    // A window that closes ends its crop first.
    documentCollaborators.cancelCropForView = [](ZVDocumentCanvasView& canvas) {
        ZVCropTool* crop = ZVToolsController::exists() ? ZVCropTool::paletteCropTool() : nullptr;
        for (QWidget* window : crop ? QApplication::topLevelWidgets() : QWidgetList()) {
            auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
            ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
            if (controller && controller->mainView() == &canvas && controller->view())
                crop->cancelCropForView(*controller->view());
        }
    };
    // The move tool's transform controls on each document as it first shows.
    documentCollaborators.addMoveToolTransformControlsOperationIfNeededOnOpenToDocument = [](ZVDocument& document) {
        ZVTransformController::addMoveToolTransformControlsOperationIfNeededOnOpenToDocument(&document);
    };
    // Edit > Stroke of each document, made on first use.
    ZVDocumentStroke::installInDocuments(documentCollaborators);
    // Export for Web hides the floating palettes and locks them until it ends.
    documentCollaborators.webExportHidePalettes = [] {
        ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
        palettes->hidePalettes();
        palettes->lockWithKey(ZVPalettesController::WebExportModeLockKey);
    };
    documentCollaborators.webExportShowPalettes = [] {
        ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
        palettes->unlockWithKey(ZVPalettesController::WebExportModeLockKey);
        palettes->showPalettes();
    };
    ZVDocument::setCollaborators(std::move(documentCollaborators));
    // Quitting is the application's own sequence, never the last window closing.
    application.setQuitOnLastWindowClosed(false);

    const QStringList files = fileArgumentsFromCommandLine(application.arguments());
    ZVSingleInstance instance;
    instance.setStartupId(startupId);
    if (const std::optional<bool> opened = instance.handOver(files))
        return *opened ? 0 : 1;

    // The painting folder's engine filters, which folders below it make by name.
    registerPaintFilters();
    // The effect palettes' engine filters and their managers.
    registerEffectsFilters();
    registerEffectsManagers();
    // The adjustments' engine filters and their manager.
    registerAdjustmentsFilters();
    registerAdjustmentsManagers();

    // The shared colours and their palettes, before anything reads a colour.
    ZVColorsController::installPaletteWindowProviders();
    ZVColorsController::sharedInstance();
    // The current brush collection; the controller serves the shell's brush keys and quitting.
    ZVShellService<ZVShellBrushes>::install(&ZVBrushController::sharedInstance());
    // The gradient library; opened "zvg" files reach its import.
    ZVShellService<ZVShellGradientLibrary>::install(&ZVGradientsController::sharedInstance());
    // The Filters menu's delegate and the target of its generated items.
    ZVShellService<ZVShellFilters>::install(ZVFiltersController::sharedInstance());

    ZVDocumentController documentController;
    ZVApplicationDelegate delegate;
    // The documents' sheets open their help pages through the delegate.
    ZVDocumentSheets sheetsWithHelp = ZVDocumentSheets::shared();
    sheetsWithHelp.showContextSpecificMenuForTag = [&delegate](int tag) { delegate.showContextSpecificMenuForTag(tag); };
    ZVDocumentSheets::setShared(sheetsWithHelp);

    // The main menu bar, above the documents at the top of the screen.
    ZVMainMenuWindow mainWindow;
    ZVMainMenu mainMenu(mainWindow.menuBar(), delegate);
    mainWindow.showBar();

    // A second plain launch brings nothing to open.
    const auto openHandedOverFiles = [&delegate](const QStringList& paths) -> std::optional<bool> {
        if (paths.isEmpty())
            return true;
        return delegate.applicationOpenFiles(paths);
    };
    // The files the person handed over show in front, or else the editor does.
    instance.setActivateHandler([&mainWindow](const QByteArray& handedOverStartupId) {
        QWidget* front = platform::WindowController::windowLastOrderedFront();
        activateWindowForLaunch(front && front->isVisible() ? front : &mainWindow, handedOverStartupId);
    });
    // An editor that took the socket without waiting its turn gets the files instead.
    if (!instance.listen(openHandedOverFiles)) {
        if (const std::optional<bool> opened = instance.handOver(files))
            return *opened ? 0 : 1;
        instance.listen(openHandedOverFiles);
    }

    // Launch runs inside the event loop, as the files the desktop sends do,
    // once the window manager has taken the menu bar out of the work area
    // the first windows and the palettes are placed in.
    bool launched = false;
    const auto launch = [&] {
        if (std::exchange(launched, true))
            return;
        delegate.applicationWillFinishLaunching(mainMenu.submenuWithTag(6000));
        if (!files.isEmpty())
            delegate.applicationOpenFiles(files);
        delegate.applicationDidFinishLaunching();
    };
    if (x11WindowManagerReservesBars() && !mainWindow.isLeftOutOfWorkArea() && application.primaryScreen()) {
        QObject::connect(application.primaryScreen(), &QScreen::availableGeometryChanged, &application,
                         [&] { QTimer::singleShot(0, &application, launch); });
        // A window manager that never answers delays the launch only a little.
        QTimer::singleShot(1000, &application, launch);
    } else {
        QTimer::singleShot(0, &application, launch);
    }
    const int status = application.exec();
    // A tip still animating at the end needs the application's timers to stop.
    ZVActionTipAnimator::releaseSharedAnimator();
    return status;
}
