/*
 * Keeps one icon layer with two animations and paints it from an event filter on the view. The
 * spring writes the layer's scale property and the pulse reports its value changes; both end in
 * redisplay(), which schedules a paint event that the filter answers by reading the current scale.
 * Starting a new tool icon replaces the layer together with its animations, while swapping the
 * image leaves them running.
 */
#include "tools/ZVToolAnimator.h"

#include "controls/ZVCustomAnimation.h"
#include "controls/ZVSecondOrderResponseEvaluator.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Each sampled value is held until the next one: the spring moves in steps.
class DiscreteCustomAnimation : public ZVCustomAnimation {
public:
    using ZVCustomAnimation::ZVCustomAnimation;

protected:
    // Here progress runs from 0 to 1 between two neighbouring key frames, so the earlier value
    // stays until the later one is reached.
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        return progress >= 1.0 ? to : from;
    }
};

} // namespace

// One icon over the view: its image, centre and scale, and its spring and
// pulse. Only the active one exists.
class ZVToolAnimator::IconLayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)

public:
    IconLayer(const QImage& image, QPointF center, ZVToolAnimator& animator)
        : m_image(image), m_center(center), m_animator(animator)
    {
        // The animation finds its target by the property name, so "scale" must match the
        // Q_PROPERTY above.
        m_spring.setTargetObject(this);
        m_spring.setPropertyName("scale");
        m_spring.setDuration(springDurationMilliseconds);
        m_spring.calculateKeyFramesWithEvaluationObject(ZVSecondOrderResponseEvaluator(springOmega, springZeta),
                                                        springStartScale, 1.0, springInterstitialSteps);
        // The whole pulse lasts 2 × 70 = 140 ms and peaks at 1.3 after 70 ms.
        m_pulse.setDuration(2 * doubleClickMilliseconds);
        m_pulse.setKeyValueAt(0.0, 1.0);
        m_pulse.setKeyValueAt(0.5, 1.3);
        m_pulse.setKeyValueAt(1.0, 1.0);
        connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { m_animator.redisplay(); });
    }

    // The spring keeps updating m_scale during a pulse, so the icon continues from the spring's
    // value once the pulse stops.
    double scale() const
    {
        // The pulse, added last, wins while it runs.
        return m_pulse.state() == QAbstractAnimation::Running ? m_pulse.currentValue().toDouble() : m_scale;
    }
    void setScale(double scale)
    {
        m_scale = scale;
        m_animator.redisplay();
    }

    QImage m_image;
    QPointF m_center;
    double m_scale = 1.0;
    DiscreteCustomAnimation m_spring;
    QVariantAnimation m_pulse;

private:
    ZVToolAnimator& m_animator;
};

ZVToolAnimator::ZVToolAnimator(QObject* parent) : QObject(parent) {}

// The layer holds a reference to this animator and calls redisplay() through it, so it goes first,
// while the other members still exist.
ZVToolAnimator::~ZVToolAnimator()
{
    m_activeIcon.reset();
    if (m_view)
        m_view->removeEventFilter(this);
}

void ZVToolAnimator::setView(QWidget* view)
{
    if (view == m_view)
        return;
    // m_view is a QPointer and turns null when the widget is destroyed, so the filter is removed
    // only from a living view. An active icon is kept and appears in the new view.
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (m_view)
        m_view->installEventFilter(this);
}

void ZVToolAnimator::animateToolIcon(const QImage& image, QPointF center)
{
    m_activeIcon = std::make_unique<IconLayer>(image, center, *this);
    // The layer starts with scale 1.0; setting the start scale before the spring runs avoids
    // showing the icon at full size first.
    m_activeIcon->setScale(springStartScale);
    m_activeIcon->m_spring.start();
    redisplay();
}

void ZVToolAnimator::swapToolIcon(const QImage& image)
{
    if (!m_activeIcon)
        return;
    m_activeIcon->m_image = image;
    redisplay();
}

void ZVToolAnimator::animateDoubleClickWithIcon(const QImage&)
{
    if (!m_activeIcon)
        return;
    // start() has no effect on a running animation, so stop() is needed for a second double click
    // to begin the pulse again.
    m_activeIcon->m_pulse.stop();
    m_activeIcon->m_pulse.start();
}

bool ZVToolAnimator::hasActiveIcon() const { return m_activeIcon != nullptr; }

QImage ZVToolAnimator::activeIcon() const { return m_activeIcon ? m_activeIcon->m_image : QImage(); }

QPointF ZVToolAnimator::activeIconCenter() const { return m_activeIcon ? m_activeIcon->m_center : QPointF(); }

// Returns 0.0 when there is no icon.
double ZVToolAnimator::activeIconScale() const { return m_activeIcon ? m_activeIcon->scale() : 0.0; }

ZVCustomAnimation* ZVToolAnimator::scaleAnimation() const { return m_activeIcon ? &m_activeIcon->m_spring : nullptr; }

QVariantAnimation* ZVToolAnimator::doubleClickAnimation() const
{
    return m_activeIcon ? &m_activeIcon->m_pulse : nullptr;
}

bool ZVToolAnimator::isAnimating() const
{
    return m_activeIcon && (m_activeIcon->m_spring.state() == QAbstractAnimation::Running
                            || m_activeIcon->m_pulse.state() == QAbstractAnimation::Running);
}

// Returning true ends the handling of the paint event, so the view's own paintEvent does not run
// while the filter is installed.
bool ZVToolAnimator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Paint) {
        QPainter painter(m_view);
        paint(painter);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ZVToolAnimator::paint(QPainter& painter) const
{
    if (!m_activeIcon || m_activeIcon->m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = m_activeIcon->m_center;
    const double scale = m_activeIcon->scale();
    // Moving the origin to the centre before scaling makes the icon grow around that point: 48
    // becomes about 16 at scale 0.333 and 62.4 at 1.3. The painter's transform is not restored, so
    // the caller should not draw with it afterwards.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.drawImage(QRectF(-iconSide / 2.0, -iconSide / 2.0, iconSide, iconSide), m_activeIcon->m_image);
}

// update() only schedules painting, so several calls in one pass of the event loop are merged.
void ZVToolAnimator::redisplay()
{
    if (m_view)
        m_view->update();
}

#include "ZVToolAnimator.moc"
