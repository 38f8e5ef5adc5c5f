#pragma once

// A title-bar button of a dark window, 14 × 16 points, drawn from one of
// four images: pressed while held, hover while the pointer is over any
// title-bar button of the same window, normal while the window is main
// (active), inactive otherwise. The buttons of one window learn of the
// pointer through "ZVWindowButtonMouseEntered" and
// "ZVWindowButtonMouseExited", posted with the window as object.

#include "controls/ZVPlatformButton.h"

#include "platform/NotificationCenter.h"

#include <QPointer>

class ZVWindowButton : public ZVPlatformButton {
    Q_OBJECT

public:
    static inline const QString MouseEnteredNotification = QStringLiteral("ZVWindowButtonMouseEntered");
    static inline const QString MouseExitedNotification = QStringLiteral("ZVWindowButtonMouseExited");

    explicit ZVWindowButton(QWidget* parent = nullptr);
    ~ZVWindowButton() override;

    void setNormalImage(const QImage& image);
    void setOverImage(const QImage& image);
    void setPressedImage(const QImage& image);
    void setInactiveImage(const QImage& image);
    QImage normalImage() const { return m_normalImage; }
    QImage overImage() const { return m_overImage; }
    QImage pressedImage() const { return m_pressedImage; }
    QImage inactiveImage() const { return m_inactiveImage; }

    bool mouseInside() const { return m_mouseInside; }
    // The image the next drawing shows.
    virtual QImage imageToDraw() const;

    QSize sizeHint() const override { return {14, 16}; }

protected:
    bool isWindowMain() const;

    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void viewDidMoveToWindow();
    void stopObserving();

    QImage m_normalImage;
    QImage m_overImage;
    QImage m_pressedImage;
    QImage m_inactiveImage;
    bool m_mouseInside = false;
    QPointer<QWidget> m_observedWindow;
    platform::NotificationCenter::Token m_enteredToken = 0;
    platform::NotificationCenter::Token m_exitedToken = 0;
};
