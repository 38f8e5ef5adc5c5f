#pragma once

// A button of a tabbed view's strip: icon and label drawn by its cell, no
// border, showing its image only.

#include "controls/ZVPlatformButton.h"

class ZVTabbedViewButtonCell;

class ZVTabbedViewButton : public ZVPlatformButton {
    Q_OBJECT

public:
    explicit ZVTabbedViewButton(QWidget* parent = nullptr);

    ZVTabbedViewButtonCell* tabCell() const;

    // Installs a new tab cell with the old cell's settings.
    void awakeFromNib() override;
};
