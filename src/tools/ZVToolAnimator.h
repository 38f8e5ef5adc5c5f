#pragma once

// ZVToolAnimator: shows the selected tool's enlarged icon (48 × 48) over its
// palette cell in the tools palette's animation view, with a springy pop when
// the tool changes and a short pulse on a double click. The icon springs
// from a third of its size to full size with a slight overshoot (a
// second-order response of omega 20 and zeta 0.333 sampled at 30 steps, held
// step by step over 0.8 s); the pulse scales it to 1.3 and back in 0.07 s
// each way. At most one icon is shown, the active one.
//
//   animator.setView(animationView);
//   animator.animateToolIcon(tool.iconForAnimation(), cellCentre);
//
// Main thread only.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPointF>

#include <memory>

class QPainter;
class QVariantAnimation;
class QWidget;
class ZVCustomAnimation;

class ZVToolAnimator : public QObject {
    Q_OBJECT

public:
    static constexpr int iconSide = 48;
    static constexpr int springDurationMilliseconds = 800;
    static constexpr double springStartScale = 0.333;
    static constexpr double springOmega = 20;
    static constexpr double springZeta = 0.333;
    static constexpr int springInterstitialSteps = 30;
    static constexpr int doubleClickMilliseconds = 70;

    explicit ZVToolAnimator(QObject* parent = nullptr);
    ~ZVToolAnimator() override;

    // The view the icon is painted over; the animator paints in its paint events.
    void setView(QWidget* view);
    QWidget* view() const { return m_view; }

    // The point is in the view's coordinates.
    void animateToolIcon(const QImage& image, QPointF center);
    // The active icon shows another image (a tool's mode changed its icon).
    void swapToolIcon(const QImage& image);
    // The active icon pulses; the image is not used.
    void animateDoubleClickWithIcon(const QImage& image);

    // What is shown now, for the tests and the painting.
    bool hasActiveIcon() const;
    QImage activeIcon() const;
    QPointF activeIconCenter() const;
    double activeIconScale() const;
    ZVCustomAnimation* scaleAnimation() const;
    QVariantAnimation* doubleClickAnimation() const;
    bool isAnimating() const;

private:
    class IconLayer;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paint(QPainter& painter) const;
    void redisplay();

    QPointer<QWidget> m_view;
    std::unique_ptr<IconLayer> m_activeIcon;
};
