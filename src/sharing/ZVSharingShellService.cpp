/*
 * Passes the shell's sharing requests on to the controllers that do the work, and keeps no state
 * of its own.
 */
#include "sharing/ZVSharingShellService.h"

#include "sharing/ZVImageCaptureController.h"
#include "sharing/ZVPhotoBrowserController.h"
#include "sharing/ZVSendToController.h"

std::unique_ptr<ZVShellSendTo> ZVSharingShellService::makeSendToController()
{
    return std::make_unique<ZVSendToController>();
}

bool ZVSharingShellService::isTypingInPhotoBrowser() const
{
    // A null browser counts as not typing, so the question can be asked before one exists.
    const ZVPhotoBrowserController* browser = ZVPhotoBrowserController::sharedPhotobrowserControllerIfExists();
    return browser && browser->isTypingInPhotoBrowser();
}

void ZVSharingShellService::showImport()
{
    ZVImageCaptureController::sharedImageCaptureController().showImport();
}

void ZVSharingShellService::applicationWillTerminate()
{
    ZVImageCaptureController::shutdown();
}
