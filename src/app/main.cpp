#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVDocumentSavingSheets.h"
#include "app/ZVLaunch.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "app/ZVReadBackBenchmark.h"
#include "app/ZVShellServices.h"
#include "app/ZVSingleInstance.h"
#include "controls/UmbraPanel.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanelController.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "platform/UserDefaults.h"
#include "model/IMMagickWand.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdlib>

namespace {
// What the shell asks of the tools controller so far.
class ShellTools : public ZVShellTools {
public:
    void restoreOldToolFromMove() override { ZVToolsController::sharedInstance().restoreOldToolFromMove(); }
    void saveCurrentSelectedTabSettings() override { ZVToolsController::sharedInstance().saveCurrentSelectedTabSettings(); }
    bool gradientOptionsSelected() const override { return ZVToolsController::sharedInstance().gradientOptionsSelected(); }
};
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
    addDocumentSavingSheets(documentSheets, application);
    ZVDocumentSheets::setShared(documentSheets);
    // Each image model composites through its own renderer.
    IMMagickWand::Collaborators modelCollaborators = IMMagickWand::setCollaborators({});
    modelCollaborators.makeRenderer = [](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); };
    IMMagickWand::setCollaborators(std::move(modelCollaborators));
    // Each document in its own dark window with the canvas.
    ZVViewCollaborators viewCollaborators;
    addDocumentWindowCollaborators(viewCollaborators);
    addToolsCollaborators(viewCollaborators);
    ZVView::setCollaborators(std::move(viewCollaborators));
    // The tools reach the document window controllers and the application.
    ZVToolsController::Services& toolServices = ZVToolsController::services();
    toolServices.toggleQuickMask = [](ZVViewWindowController& controller) {
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
            window->toggleQuickMask();
    };
    toolServices.imageChangedInRect = [](ZVViewWindowController& controller, const platform::Rect& rect) {
        if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
            window->imageChangedInRect(rect);
    };
    toolServices.switchFullScreenMode = [&application] { application.switchFullScreenMode(); };
    static ShellTools shellTools;
    ZVShellService<ZVShellTools>::install(&shellTools);
    ZVToolsController::sharedInstance();
    // The layers palette answers for the model, the documents and the shell.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::LayersPalette, []() -> QWidget* { return ZVLayersController::sharedInstance().window(); });
    ZVLayersController::sharedInstance();
    static ZVLayersShellService shellLayers;
    ZVShellService<ZVShellLayers>::install(&shellLayers);
    installDocumentWindowFactory();
    // Each document's Save As options, made on first use.
    ZVDocumentCollaborators documentCollaborators = ZVDocument::setCollaborators({});
    documentCollaborators.makeSavePanelController = [](ZVDocument&) {
        return std::make_shared<ZVSavePanelController>();
    };
    ZVDocument::setCollaborators(std::move(documentCollaborators));
    // Quitting is the application's own sequence, never the last window closing.
    application.setQuitOnLastWindowClosed(false);

    const QStringList files = fileArgumentsFromCommandLine(application.arguments());
    ZVSingleInstance instance;
    if (const std::optional<bool> opened = instance.handOver(files))
        return *opened ? 0 : 1;

    ZVDocumentController documentController;
    ZVApplicationDelegate delegate;

    // The main menu bar; the document windows come with their own layer.
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Zanvora"));
    mainWindow.menuBar()->setNativeMenuBar(false);
    ZVMainMenu mainMenu(mainWindow.menuBar(), delegate);
    mainWindow.resize(640, 32);
    mainWindow.show();

    // A second plain launch brings nothing to open.
    instance.listen([&delegate](const QStringList& paths) -> std::optional<bool> {
        if (paths.isEmpty())
            return true;
        return delegate.applicationOpenFiles(paths);
    });

    // Launch runs inside the event loop, as the files the desktop sends do.
    QTimer::singleShot(0, &application, [&] {
        delegate.applicationWillFinishLaunching(mainMenu.submenuWithTag(6000));
        if (!files.isEmpty())
            delegate.applicationOpenFiles(files);
        delegate.applicationDidFinishLaunching();
    });
    return application.exec();
}
