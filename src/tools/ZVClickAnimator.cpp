/*
 * Plays the ripple with one animation that drives one window. Each step passes its progress to the
 * animator, which sets the window's opacity, stores the value and repaints; the view then draws
 * the image in the square computed from that value. A start first stops and hides a running
 * ripple, then places the window, rewinds to 0 and only after that shows it, so the old ring
 * doesn't flash at the new point. The animator is made on first use and stays until it is released
 * or the process ends.
 */
#include "tools/ZVClickAnimator.h"

#include "controls/UmbraImages.h"
#include "tools/ZVToolsPaletteImages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {
// The slot is apart from sharedInstance so that exists and releaseSharedInstance can reach it
// without creating an animator.
std::unique_ptr<ZVClickAnimator>& sharedSlot()
{
    static std::unique_ptr<ZVClickAnimator> animator;
    return animator;
}
} // namespace

// Hands every step's progress on to the animator.
class ZVClickAnimator::ClickAnimation : public ZVAnimation {
public:
    ClickAnimation(ZVClickAnimator& animator)
        : ZVAnimation(durationSeconds, ZVAnimationCurve::EaseIn, &animator), m_animator(animator)
    {
    }
    void setCurrentProgress(float progress) override
    {
        ZVAnimation::setCurrentProgress(progress);
        m_animator.setCurrentProgress(progress);
    }

private:
    ZVClickAnimator& m_animator;
};

// Draws the ring image into its square of the window.
class ZVClickAnimator::ClickAnimationView : public QWidget {
public:
    ClickAnimationView(ZVClickAnimator& animator, QWidget* parent) : QWidget(parent), m_animator(animator)
    {
        registerToolsPaletteImages();
        m_image = UmbraImages::imageNamed(QStringLiteral("ClickAnimationImage"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Source mode replaces the pixels, alpha included. Painting transparent in the usual mode
        // would change nothing and leave the previous ring in place.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        if (m_image.isNull())
            return;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_animator.imageRect(), m_image);
    }

private:
    ZVClickAnimator& m_animator;
    QImage m_image;
};

ZVClickAnimator& ZVClickAnimator::sharedInstance()
{
    std::unique_ptr<ZVClickAnimator>& slot = sharedSlot();
    if (!slot)
        slot.reset(new ZVClickAnimator);
    return *slot;
}

bool ZVClickAnimator::exists() { return sharedSlot() != nullptr; }

void ZVClickAnimator::releaseSharedInstance() { sharedSlot().reset(); }

void ZVClickAnimator::animateAtScreenPoint(QPointF point) { sharedInstance().startAtScreenPoint(point); }

ZVClickAnimator::ZVClickAnimator()
{
    // The window takes neither input nor focus, so clicks reach what lies beneath the ripple and
    // the active window stays active.
    m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                        | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                                        | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    m_window->setObjectName(QStringLiteral("ZVClickAnimationWindow"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_window->resize(windowSide, windowSide);
    m_window->setWindowOpacity(0.999);
    m_view = new ClickAnimationView(*this, m_window);
    m_view->setGeometry(0, 0, windowSide, windowSide);
    m_animation = new ClickAnimation(*this);
    m_animation->setFrameRate(0);
    m_animation->setDelegate(this);
}

ZVClickAnimator::~ZVClickAnimator()
{
    // The delegate goes first, so that stopping can't call back into an animator that is being
    // destroyed.
    m_animation->setDelegate(nullptr);
    m_animation->stopAnimation();
    // Widgets cannot outlive the application object; at exit the process keeps them.
    if (QCoreApplication::instance())
        delete m_window;
}

ZVAnimation* ZVClickAnimator::animation() const { return m_animation; }

QRect ZVClickAnimator::imageRect() const
{
    // Progress 0 gives side 10 at origin 22, 0.5 gives side 32 at origin 11, and 1 gives side 54
    // at origin 0, which fills the window.
    const int side = int(std::round(m_animationValue * 44.0f)) + 10;
    const int origin = int(std::round((windowSide - side) / 2.0f));
    return {origin, origin, side, side};
}

void ZVClickAnimator::startAtScreenPoint(QPointF point)
{
    m_centre = point;
    m_animation->stopAnimation();
    if (m_window->isVisible())
        m_window->hide();
    // 27 is half of the window's 54, so the point ends in the middle: (100, 100) puts the corner
    // at (73, 73).
    m_window->setGeometry(int(std::round(float(point.x()) - 27.0f)), int(std::round(float(point.y()) - 27.0f)),
                          windowSide, windowSide);
    // From the start, not from where a stopped ripple was.
    m_animation->ZVAnimation::setCurrentProgress(0.0f);
    // The qualified call above bypasses the override and resets only the animation. This resets
    // opacity and ring size before the window is shown.
    setCurrentProgress(0.0f);
    m_animation->startAnimation();
    m_window->show();
    m_window->raise();
}

void ZVClickAnimator::setCurrentProgress(float progress)
{
    m_window->setWindowOpacity(1.0 - progress);
    m_animationValue = progress;
    // Paints at once instead of queueing an update, so the ring's size keeps up with the opacity
    // just set.
    m_view->repaint();
    if (progress == 1.0f)
        m_window->hide();
}
