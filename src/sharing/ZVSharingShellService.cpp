#include "sharing/ZVSharingShellService.h"

#include "sharing/ZVImageCaptureController.h"
#include "sharing/ZVSendToController.h"

std::unique_ptr<ZVShellSendTo> ZVSharingShellService::makeSendToController()
{
    return std::make_unique<ZVSendToController>();
}

void ZVSharingShellService::showImport()
{
    ZVImageCaptureController::sharedImageCaptureController().showImport();
}

void ZVSharingShellService::applicationWillTerminate()
{
    ZVImageCaptureController::shutdown();
}
