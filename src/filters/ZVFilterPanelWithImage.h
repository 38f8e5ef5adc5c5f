#pragma once

// The panel of the filter palettes that take an image: a dark panel, no
// more (its events go through the panel's own handling unchanged).

#include "controls/UmbraPanel.h"

class ZVFilterPanelWithImage : public UmbraPanel {
    Q_OBJECT

public:
    using UmbraPanel::UmbraPanel;
};
