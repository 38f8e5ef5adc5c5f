/*
 * Connects three parties that otherwise know only interfaces: the canvas, the documents and the
 * application object. The canvas gets factories for its interface controller and rulers tracker
 * and an object that forwards its questions to the application. Documents get a factory for their
 * window controller, and the application gets an object that reaches the rulers through the main
 * window's controller.
 */
#include "window/ZVDocumentWindows.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "render/ZVView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVRulerView.h"
#include "window/ZVRulersViewTracker.h"
#include "window/ZVViewInterfaceController.h"

#include <QApplication>

namespace {

// The application object's answers to the canvas.
class CanvasApplication : public ZVViewApplication {
public:
    bool isFullScreen() const override
    {
        // The application is looked up on each call, not stored, so without one the answer is
        // simply false; the methods below do the same with false, null or no action.
        const ZVApplication* application = ZVApplication::sharedApplication();
        return application && application->isFullScreen();
    }
    bool TT_isEditing() const override
    {
        const ZVApplication* application = ZVApplication::sharedApplication();
        return application && application->TT_isEditing();
    }
    QWidget* lastDocumentKeyWindow() const override
    {
        const ZVApplication* application = ZVApplication::sharedApplication();
        return application ? application->lastDocumentKeyWindow() : nullptr;
    }
    void setLastDocumentKeyWindow(QWidget* window) override
    {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->setLastDocumentKeyWindow(window);
    }
    QString keyWindowClassName() const override
    {
        const QWidget* key = QApplication::activeWindow();
        // Empty when no window of this program is active.
        return key ? QString::fromLatin1(key->metaObject()->className()) : QString();
    }
};

// The rulers of the main document window look disabled while a sheet is up.
class CanvasRulers : public ZVApplication::CanvasRulers {
public:
    void disable(QWidget* mainWindow) override
    {
        for (ZVRulerView* ruler : rulersOf(mainWindow))
            ruler->disable();
    }
    void updateHighlight(QWidget* mainWindow) override
    {
        for (ZVRulerView* ruler : rulersOf(mainWindow))
            ruler->updateHighlight();
    }

private:
    static std::vector<ZVRulerView*> rulersOf(QWidget* window)
    {
        // The cast gives null for a null window or one of another class, and the list then stays
        // empty.
        auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
        ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
        // isWindowLoaded() is asked first because scrollView() would build the window itself.
        ZVDocumentScrollView* scroll = controller && controller->isWindowLoaded() ? controller->scrollView() : nullptr;
        std::vector<ZVRulerView*> rulers;
        if (scroll) {
            for (ZVRulerView* ruler : {scroll->horizontalRulerView(), scroll->verticalRulerView()}) {
                // A ruler that has not been made yet is null and is left out.
                if (ruler)
                    rulers.push_back(ruler);
            }
        }
        return rulers;
    }
};

} // namespace

void addDocumentWindowCollaborators(ZVViewCollaborators& collaborators)
{
    collaborators.makeViewInterfaceController = [](ZVView& view) -> std::unique_ptr<ZVViewInterfaceChain> {
        return std::make_unique<ZVViewInterfaceController>(view);
    };
    collaborators.makeRulersViewTracker = [] { return std::make_shared<ZVRulersViewTracker>(); };
    collaborators.application = std::make_shared<CanvasApplication>();
}

void installDocumentWindowFactory()
{
    // The returned set is extended and installed again below; until then an empty set is in place.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    collaborators.makeWindowController = [](ZVDocument& document) -> std::shared_ptr<ZVDocumentWindowController> {
        return std::make_shared<ZVDrawWindowController>(document);
    };
    collaborators.isFullScreen = [] {
        const ZVApplication* application = ZVApplication::sharedApplication();
        return application && application->isFullScreen();
    };
    ZVDocument::setCollaborators(std::move(collaborators));
    // Static because the application is given its address and may use it long after this function
    // returns.
    static CanvasRulers rulers;
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->setCanvasRulers(&rulers);
}
