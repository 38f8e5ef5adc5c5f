#pragma once

// The content view of the dark windows and panels. It draws the nine-part
// dark frame and the centred title, moves its window when dragged by the
// title strip or the background, resizes it from the grip at the bottom
// right (keeping the top edge), and posts "ZVKeyDown", "ZVKeyUp" and
// "ZVFlagsChanged" for the keys that reach it before they go on, so that the
// canvas of the front document keeps receiving keys while a palette is key.
// With hits disabled it swallows every click except on the window's close
// button; a swallowed click counts as a click on the background.

#include "platform/Geometry.h"

#include <QPointF>
#include <QRect>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class UmbraContentViewHost;

namespace platform {
struct Notification;
}

// How the dark windows adopt a content view built elsewhere: the children
// of `target` other than `keep` are removed and deleted, then the children
// of `source` move into `target` in their order, keeping their geometry and
// whether they were hidden. `source` itself stays where it is.
void umbraAdoptSubviews(QWidget* target, QWidget* source, const QList<QWidget*>& keep = {});

class UmbraContentView : public QWidget {
    Q_OBJECT

public:
    // The key notifications: object the posting content view, user info
    // {"event": std::shared_ptr<const QKeyEvent>}.
    static inline const QString KeyDownNotification = QStringLiteral("ZVKeyDown");
    static inline const QString KeyUpNotification = QStringLiteral("ZVKeyUp");
    static inline const QString FlagsChangedNotification = QStringLiteral("ZVFlagsChanged");
    static inline const QString EventKey = QStringLiteral("event");
    // The key event carried by one of the notifications above, or null.
    static std::shared_ptr<const QKeyEvent> keyEventFromNotification(const platform::Notification& notification);

    // The nine parts of the frame in drawing order, and the images they use.
    enum Part { LB, LM, LT, MB, MM, MT, RB, RM, RT, PartCount };
    static QString imageNameForPart(Part part);

    explicit UmbraContentView(QWidget* parent = nullptr);
    ~UmbraContentView() override;

    // The window this view fills, when it answers the host questions.
    UmbraContentViewHost* host() const;

    void setHitDisabled(bool disabled);
    bool isHitDisabled() const { return m_hitDisabled; }
    // The view a click at `point` (this view's coordinates) reaches.
    QWidget* hitTest(const QPoint& point) const;

    bool isResizing() const { return m_isResizing; }
    bool isDragging() const { return m_isDragging; }

    // Geometry in this view's coordinates.
    QRect gripRect() const;
    QRect titleStripRect() const;
    QRectF titleRect() const;
    // Where each part of the frame is drawn, for the current size.
    std::array<QRectF, PartCount> partRects() const;
    // The image of the bottom-right part for the current window.
    QString bottomRightImageName() const;

    // The move and resize tracking, also driven by the panel's own dispatch
    // while a sheet is attached. Positions come from the events' global
    // positions.
    void mouseDown(QMouseEvent* event);
    void mouseDragged(QMouseEvent* event);
    void mouseUp(QMouseEvent* event);

    // Post the key notifications; the event is left for normal handling.
    void keyDown(QKeyEvent* event);
    void keyUp(QKeyEvent* event);
    void flagsChanged(QKeyEvent* event);
    // Whether a key event is a modifier key going down or up.
    static bool isModifierKey(const QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The frame and the title; subclasses that draw another background override paintEvent.
    void drawFrame(QPainter& painter, const QRect& dirtyRect);
    void drawTitle(QPainter& painter);

private:
    QWidget* windowCloseButton() const;
    platform::Rect windowFrame() const;

    bool m_isResizing = false;
    bool m_isDragging = false;
    platform::Rect m_startWindowFrame;
    platform::Point m_startLocation;
    bool m_hitDisabled = false;
};
