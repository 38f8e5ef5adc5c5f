#pragma once

// Makes an image swell to five times its size and fade out over a frame on
// screen, in a quarter of a second. One shared see-through window shows it;
// a second pop while one runs starts again from the new image and frame.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QVariantAnimation>

class QWidget;

class ZVAnimatedPop : public QObject {
    Q_OBJECT

public:
    static ZVAnimatedPop* sharedInstance();
    ~ZVAnimatedPop() override;

    // The frame is in screen coordinates.
    void popWithImage(const QImage& image, const QRect& frame);

    static constexpr int kDurationMilliseconds = 250;

    // For tests: the window, what it shows and how far the pop has gone.
    QWidget* window() const { return m_window; }
    QImage contents() const { return m_contents; }
    QRectF contentLayerFrame() const { return m_layerFrame; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    double currentScale() const;
    double currentOpacity() const;

private:
    class ContentView;

    ZVAnimatedPop();
    void animationDidStop();

    QWidget* m_window = nullptr;
    ContentView* m_contentLayer = nullptr;
    QImage m_contents;
    QRectF m_layerFrame;
    QVariantAnimation m_animation;
};
