#include "sharing/ZVSharingShellService.h"

#include "sharing/ZVSendToController.h"

std::unique_ptr<ZVShellSendTo> ZVSharingShellService::makeSendToController()
{
    return std::make_unique<ZVSendToController>();
}
