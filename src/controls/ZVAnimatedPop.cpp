/*
 * Paints one image ever larger and fainter in an overlay window that lets input through.
 * popWithImage() places the window, stores the image and its frame, and restarts an animation from
 * 0 to 1. Each new value repaints ContentView, which asks the pop for its scale and opacity at
 * that moment. At the end the image is dropped, so the window stays shown but paints nothing.
 */
#include "controls/ZVAnimatedPop.h"

#include <QPainter>
#include <QWidget>

// Draws the pop's image at its current scale about the window's centre and
// at its current opacity, keeping the image's proportions.
class ZVAnimatedPop::ContentView : public QWidget {
public:
    ContentView(ZVAnimatedPop* pop, QWidget* parent) : QWidget(parent), m_pop(pop) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_pop->m_contents.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_pop->currentOpacity());
        const QRectF layer = m_pop->m_layerFrame;
        const QPointF centre = layer.center();
        // Scaling works about the origin, so the centre is moved there and back to stay fixed
        // while the image grows.
        painter.translate(centre);
        painter.scale(m_pop->currentScale(), m_pop->currentScale());
        painter.translate(-centre);
        QSizeF fitted = m_pop->m_contents.deviceIndependentSize();
        // A 64 by 32 image in a 100 by 100 frame becomes 100 by 50, then is centred.
        fitted.scale(layer.size(), Qt::KeepAspectRatio);
        const QRectF target(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2, fitted.width(), fitted.height());
        painter.drawImage(target, m_pop->m_contents);
    }

private:
    // Not owned. The pop's destructor deletes the window and this view with it, so the pointer
    // outlasts the view.
    ZVAnimatedPop* m_pop;
};

ZVAnimatedPop* ZVAnimatedPop::sharedInstance()
{
    static ZVAnimatedPop* shared = new ZVAnimatedPop;
    return shared;
}

ZVAnimatedPop::ZVAnimatedPop()
{
    // Bypassing the window manager keeps it from moving or decorating the window, whose place must
    // match the popped frame.
    m_window = new QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    m_window->setObjectName(QStringLiteral("ZVAnimatedPopWindow"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_contentLayer = new ContentView(this, m_window);

    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kDurationMilliseconds);
    connect(&m_animation, &QVariantAnimation::valueChanged, m_contentLayer, [this] { m_contentLayer->update(); });
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] { animationDidStop(); });
}

ZVAnimatedPop::~ZVAnimatedPop() { delete m_window; }

double ZVAnimatedPop::currentScale() const
{
    const double progress = m_animation.state() == QAbstractAnimation::Running ? m_animation.currentValue().toDouble() : 0.0;
    // Runs from 1 to 5, so halfway through it is 3; when nothing runs it is 1.
    return 1.0 + 4.0 * progress;
}

// The fade stays at 0 once it has run, until the next pop.
double ZVAnimatedPop::currentOpacity() const
{
    if (m_animation.state() == QAbstractAnimation::Running)
        return 1.0 - m_animation.currentValue().toDouble();
    // A finished run leaves the time at its full duration, which gives 0; before the first pop the
    // time is 0, which gives 1.
    return m_animation.currentTime() > 0 ? 0.0 : 1.0;
}

void ZVAnimatedPop::popWithImage(const QImage& image, const QRect& frame)
{
    m_animation.stop();
    const int w = frame.width();
    const int h = frame.height();
    // Room for five times the size, centred on the frame.
    m_window->setGeometry(frame.x() - 2 * w, frame.y() - 2 * h, 5 * w, 5 * h);
    m_contentLayer->setGeometry(QRect(QPoint(0, 0), m_window->size()));
    // In window coordinates. A 40 by 20 frame at (100, 100) gives a 200 by 100 window at (20, 60);
    // the layer at (80, 40) inside it lands back on (100, 100).
    m_layerFrame = QRectF(2 * w, 2 * h, w, h);
    m_contents = image;
    m_window->show();
    m_window->raise();
    m_animation.setCurrentTime(0);
    m_animation.start();
    m_contentLayer->update();
}

// Called from the finished signal, which stopping a run midway does not emit, so a pop that is cut
// short by another does not come here.
void ZVAnimatedPop::animationDidStop()
{
    m_contents = QImage();
    m_contentLayer->update();
}
