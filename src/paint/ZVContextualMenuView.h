#pragma once

// The content of a ZVContextualWindow: a dark rounded body whose controls
// work like a menu's. startTrackingWithEvent() puts the window's top-left
// corner at a screen point, moved sideways to stay on the screen's
// available area, and keeps it up until a left or right press lands outside
// it, or a menu opens, or the application becomes inactive or hidden.
//
// Blocking, the call runs a nested event loop and returns once the window
// is down; the press that closed it goes on to where it landed, so it still
// acts, and the menu counts as visible until it has. Listening,
// the call returns at once and the application's event listener closes the
// window on a later press; presses not later than the opening event never
// close it. Main thread only.
//
//   window->contentView()->startTrackingWithEvent(nullptr, QCursor::pos(), false);

#include "app/ZVApplication.h"

#include <QPointer>
#include <QWidget>

class QEvent;
class QEventLoop;
class QPainterPath;

class ZVContextualMenuView : public QWidget, public ZVApplication::EventListener {
    Q_OBJECT

public:
    static constexpr float cornerRadius = 8;

    explicit ZVContextualMenuView(QWidget* parent = nullptr);
    ~ZVContextualMenuView() override;

    // The time stamp that opens listening mode is the application's current
    // event's; the event argument is not needed here.
    void startTrackingWithEvent(const QEvent* event, QPoint screenPoint, bool block = true);
    // Named apart from QWidget::isVisible(), which it would hide.
    bool isMenuVisible() const { return m_isVisible; }
    // A left or right press.
    static bool shouldCancelWithEvent(const QEvent* event);
    // Takes the window off the screen and ends tracking in either mode.
    void _hideMenu();

    void zvEventListenerEventReceived(QEvent* event) override;
    void _hideWindowListenThreadCallbackWithEvent(const QEvent* event);

    // Where the window's top-left corner goes for a point on a screen's
    // available area, the window being that wide.
    static QPoint positionForScreenPoint(QPoint screenPoint, const QRect& availableArea, int windowWidth);

    // The rounded body in the rectangle.
    static QPainterPath bodyPath(const QRectF& bounds);

    // Called by the window when it goes off the screen.
    void windowDidHide();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopListening();
    bool isInPopUp(const QWidget* widget) const;

    bool m_keepOn = false;
    bool m_threadKeepOn = false;
    bool m_isVisible = false;
    double m_eventTimestamp = 0;
    bool m_observing = false;
    QEventLoop* m_loop = nullptr;
    // A press outside ended a blocking run and is still being delivered.
    bool m_closingPress = false;
};
