#pragma once

// The hook of an object registered with a dark window's or panel's
// addMouseMoveListener(). The windows keep their listeners but deliver no
// mouse-moved events to them.

class QMouseEvent;
class QWidget;

class UmbraMouseMoveListener {
public:
    virtual ~UmbraMouseMoveListener() = default;
    virtual void umbraWindowMouseMoved(QWidget* window, QMouseEvent* event) = 0;
};
