#pragma once

// One pointer or key event as the canvas hands it on: the location already
// in the canvas view's coordinates (image pixels times the zoom, y up, origin
// at the canvas's bottom-left corner), the modifiers as the classic desktop's
// flags (platform::ModifierFlag) and the key by its virtual key code. Events
// enter the canvas from Qt once, in ZVView, where the y axis is flipped.

#include "platform/Geometry.h"

#include <QPointF>
#include <QString>
#include <QtGlobal>

struct ZVViewEvent {
    enum class Type {
        LeftMouseDown,
        LeftMouseUp,
        LeftMouseDragged,
        RightMouseDown,
        RightMouseUp,
        MouseMoved,
        ScrollWheel,
        KeyDown,
        KeyUp,
        FlagsChanged,
        Periodic,
        TabletProximity,
    };

    // What made a pointer event: a mouse, or a tablet pen's tip or eraser end.
    enum class PointerType { Mouse, Pen, Eraser };

    Type type = Type::MouseMoved;
    PointerType pointerType = PointerType::Mouse;
    platform::Point locationInView;
    // Global (screen) position, Qt's y-down pixels.
    QPointF screenLocation;
    quint32 modifierFlags = 0;
    // Seconds since an arbitrary start.
    double timestamp = 0;
    int clickCount = 0;
    float pressure = 0;
    // A tablet pen's rotation in degrees; 0 for a mouse.
    double rotation = 0;
    // Wheel steps: positive y scrolls up (away from the person).
    double deltaX = 0;
    double deltaY = 0;
    quint16 keyCode = 0;
    QString characters;
    bool isARepeat = false;
    // 0 for events the canvas made itself.
    qint64 eventNumber = 0;

    bool isMouseEvent() const
    {
        return type == Type::LeftMouseDown || type == Type::LeftMouseUp || type == Type::LeftMouseDragged
               || type == Type::RightMouseDown || type == Type::RightMouseUp || type == Type::MouseMoved;
    }
};
