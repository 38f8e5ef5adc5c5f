#pragma once

// ZVSelectionModeMatrix: the four selection-mode buttons of the selection
// tools' options, one row of radio cells tagged 0 new, 1 add, 2 subtract and
// 3 intersect. It draws its cells, then the four mode images over them, each
// whole, at fixed points of its own coordinates.
//
//   auto* modes = new ZVSelectionModeMatrix(page);
//   modes->setAction([tool](QWidget*) { tool->selectionModeChanged(); });
//   modes->selectCellWithTag(2);   // shows subtract; sends no action

#include "controls/ZVPlatformMatrix.h"

#include <array>

class ZVSelectionModeMatrix : public ZVPlatformMatrix {
    Q_OBJECT

public:
    static constexpr int kModeCount = 4;
    static constexpr QSizeF kCellSize{40, 18};
    static constexpr QSizeF kSpacing{1, 0};

    explicit ZVSelectionModeMatrix(QWidget* parent = nullptr);

    // The mode images and where they are drawn, by mode.
    static const std::array<const char*, kModeCount>& imageNames();
    static const std::array<QPoint, kModeCount>& imagePoints();

protected:
    void paintEvent(QPaintEvent* event) override;
};
