#pragma once

// What a window's delegate (ZVApplication::setDelegateForWindow) may answer
// to move where the window's sheets attach. The application asks it every
// time it places a sheet: when the sheet begins and whenever the window
// moves or resizes.

#include "platform/Geometry.h"

class QWidget;

class ZVSheetPositionDelegate {
public:
    virtual ~ZVSheetPositionDelegate() = default;

    // The sheet's frame centred at the top of the window (screen, y down)
    // and the frame it takes instead.
    virtual platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                                   const platform::Rect& proposed) const = 0;
};
