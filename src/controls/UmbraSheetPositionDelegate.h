#pragma once

// The shared window delegate that moves where sheets attach: 23 points
// higher than the window proposes, so a sheet covers the dark title strip.

#include "platform/Geometry.h"

class QWidget;

class UmbraSheetPositionDelegate {
public:
    static UmbraSheetPositionDelegate& sharedInstance();

    // The proposed rectangle (window coordinates, y downward) raised by 23
    // points; x, width and height unchanged.
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet, const platform::Rect& proposed) const;

private:
    UmbraSheetPositionDelegate() = default;
};
