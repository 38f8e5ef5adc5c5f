#include "window/ZVWindowsShellService.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "render/ZVView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVRulerView.h"

ZVView* ZVWindowsShellService::mainCanvas()
{
    auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    auto* controller = document ? dynamic_cast<ZVDrawWindowController*>(document->mainWindowController()) : nullptr;
    return controller && controller->isWindowLoaded() ? controller->view() : nullptr;
}

void ZVWindowsShellService::perform(const QString& command)
{
    ZVView* view = mainCanvas();
    if (!view)
        return;
    if (command == QLatin1String("zoomIn:"))
        view->zoomIn();
    else if (command == QLatin1String("zoomOut:"))
        view->zoomOut();
    else if (command == QLatin1String("zoomActualSize:"))
        view->actualSize();
    else if (command == QLatin1String("showHideRulers:"))
        view->showHideRulers();
    else if (command == QLatin1String("showHideGuides:"))
        view->showHideGuides();
    else if (command == QLatin1String("showHideGrid:"))
        view->showHideGrid();
}

bool ZVWindowsShellService::validateMenuItem(int tag, QString* title)
{
    const ZVView* view = mainCanvas();
    return view && view->validateMenuItem(tag, title);
}

void ZVWindowsShellService::setRulersNeedDisplay()
{
    const ZVView* view = mainCanvas();
    auto* controller = view ? dynamic_cast<ZVDrawWindowController*>(view->windowController()) : nullptr;
    ZVDocumentScrollView* scroll = controller ? controller->scrollView() : nullptr;
    if (!scroll || !scroll->rulersVisible())
        return;
    for (ZVRulerView* ruler : {scroll->horizontalRulerView(), scroll->verticalRulerView()}) {
        if (ruler)
            ruler->setNeedsDisplay();
    }
}
