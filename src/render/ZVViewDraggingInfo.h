#pragma once

// What a drag over the canvas tells its drag delegate: the dragged data, the
// pointer in view coordinates (y up), the action the drag proposes, the
// actions its source allows and the modifiers held. Handed over in a
// QVariant through the view's drag relays; the data lives as long as the
// Qt event it came from.

#include "platform/Geometry.h"

#include <QMetaType>
#include <QMimeData>

struct ZVViewDraggingInfo {
    const QMimeData* pasteboard = nullptr;
    platform::Point locationInView;
    Qt::DropAction proposedAction = Qt::IgnoreAction;
    Qt::DropActions sourceOperationMask = Qt::IgnoreAction;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Q_DECLARE_METATYPE(ZVViewDraggingInfo)
