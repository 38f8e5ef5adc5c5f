#pragma once

// What the document windows ask of sharing: each window's Send To
// controller. The executable installs one at start-up.

#include "app/ZVShellServices.h"

class ZVSharingShellService : public ZVShellSharing {
public:
    std::unique_ptr<ZVShellSendTo> makeSendToController() override;
};
