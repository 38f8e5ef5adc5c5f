#pragma once

// What the other folders ask of sharing: each document window's Send To
// controller, whether the person types in the photo browser, and File >
// Import. The executable installs one at start-up.

#include "app/ZVShellServices.h"

class ZVSharingShellService : public ZVShellSharing {
public:
    std::unique_ptr<ZVShellSendTo> makeSendToController() override;
    bool isTypingInPhotoBrowser() const override;
    void showImport() override;
    void applicationWillTerminate() override;
};
