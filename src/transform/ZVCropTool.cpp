#include "transform/ZVCropTool.h"

#include "render/ZVView.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropOperation.h"
#include "window/ZVViewInterfaceController.h"

#include <QWidget>

ZVCropTool::ZVCropTool() = default;

ZVCropTool::~ZVCropTool() = default;

void ZVCropTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) { return std::make_unique<ZVCropTool>(); });
}

ZVCropTool* ZVCropTool::paletteCropTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVCropTool*>(ZVToolsController::sharedInstance().toolOfClass(staticClassName));
}

ZVCropOperation* ZVCropTool::cropOperationOfView(const ZVView& view)
{
    auto* chain = dynamic_cast<ZVViewInterfaceController*>(view.viewInterfaceController());
    return chain ? dynamic_cast<ZVCropOperation*>(chain->delegateWithName(ZVView::cropOperationName)) : nullptr;
}

std::shared_ptr<ZVCropOperation> ZVCropTool::addCropOperationDelegateToView(ZVView& view)
{
    auto operation = std::make_shared<ZVCropOperation>();
    operation->setZVView(&view);
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->addDelegate(operation, ZVCropOperation::priority, ZVView::cropOperationName);
    return operation;
}

void ZVCropTool::doCrop()
{
    if (ZVView* view = currentMainView())
        doCropForView(*view);
}

void ZVCropTool::cancelCrop()
{
    if (ZVView* view = currentMainView())
        cancelCropForView(*view);
}

void ZVCropTool::doCropForView(ZVView& view)
{
    ZVCropOperation* operation = cropOperationOfView(view);
    if (!operation)
        return;
    operation->finishCropProcess();
    operation->hideCropWindow();
    if (QWidget* window = view.window())
        window->activateWindow();
    view.updateCursor();
    cropStateChanged();
}

void ZVCropTool::cancelCropForView(ZVView& view)
{
    ZVCropOperation* operation = cropOperationOfView(view);
    if (!operation)
        return;
    operation->setCropTransform(std::nullopt);
    operation->hideCropWindow();
    if (QWidget* window = view.window())
        window->activateWindow();
    view.updateCursor();
    cropStateChanged();
}
