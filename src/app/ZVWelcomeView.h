#pragma once

// The view that fills the welcome window: it paints the animated scene and
// turns presses on the three button areas into button presses. Presses
// elsewhere are not its own and go on to the window.

#include <QRectF>
#include <QWidget>

#include <memory>

class ZVWelcomeScreen;

class ZVWelcomeView : public QWidget {
    Q_OBJECT

public:
    explicit ZVWelcomeView(QWidget* parent = nullptr);
    ~ZVWelcomeView() override;

    // Makes the scene when there is none yet and starts watching menus.
    void awakeFromNib();
    void launchWelcomeScreenDelay(double delay);
    void showWelcomeScreenButtons();
    void removeAnimationScreen();

    // The view for a point in its own coordinates (y downwards): itself
    // inside one of the three areas, otherwise none.
    QWidget* hitTest(const QPoint& point);
    // A point in the view (y downwards) in the areas' coordinates (y upwards).
    QPointF sceneLocation(const QPointF& point) const;

    ZVWelcomeScreen* welcomeScreen() const { return m_welcomeScreen.get(); }
    // The areas, y upwards.
    QRectF newImageRect;
    QRectF openImageRect;
    QRectF startUsingRect;
    QRectF pressedLayerRect;

    // Where the recent-documents menu pops up, in the view (y downwards).
    QPoint recentMenuLocation() const;

    void menuClosed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<ZVWelcomeScreen> m_welcomeScreen;
    bool m_tracking = false;
};
