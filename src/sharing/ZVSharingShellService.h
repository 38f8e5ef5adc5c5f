#pragma once

// What the shell asks of sharing: each document window's Send To
// controller, and File > Import. The executable installs one at start-up.

#include "app/ZVShellServices.h"

class ZVSharingShellService : public ZVShellSharing {
public:
    std::unique_ptr<ZVShellSendTo> makeSendToController() override;
    void showImport() override;
    void applicationWillTerminate() override;
};
