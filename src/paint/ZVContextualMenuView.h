#pragma once

// The content of a ZVContextualWindow: a dark rounded body whose controls
// work like a menu's. startTrackingWithEvent() puts the window's top-left
// corner at a screen point, moved left where it would leave the screen's
// available area, and keeps it up until the person clicks outside it. With
// block false it returns at once; with block true it returns when the
// window has closed.
//
//   window->contentView()->startTrackingWithEvent(nullptr, QCursor::pos(), false);

#include <QWidget>

class QEvent;
class QPainterPath;

class ZVContextualMenuView : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;

    explicit ZVContextualMenuView(QWidget* parent = nullptr);

    // The event that asked for the menu is not needed to track here.
    void startTrackingWithEvent(const QEvent* event, QPoint screenPoint, bool block);
    // Named apart from QWidget::isVisible(), which it would hide.
    bool isMenuVisible() const { return m_isVisible; }
    // Takes the window off the screen.
    void _hideMenu();

    // Where the window's top-left corner goes for a point on a screen's
    // available area, the window being that wide.
    static QPoint positionForScreenPoint(QPoint screenPoint, const QRect& availableArea, int windowWidth);

    // The rounded body in the rectangle.
    static QPainterPath bodyPath(const QRectF& bounds);

    // Called by the window when it closes.
    void windowDidHide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isVisible = false;
};
