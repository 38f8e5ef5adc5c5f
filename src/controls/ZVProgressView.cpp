/*
 * Paints a bar from named images in one of two modes, each with its own animation whose ticks only
 * ask for a repaint. A value becomes a fraction of the range and then an overlay width in pixels,
 * to which the overlay slides from the width on show. The stripes run only while the bar is both
 * indeterminate and visible, so setIndeterminate and the show and hide events all go through
 * updateStripesAnimation.
 */
#include "controls/ZVProgressView.h"

#include "controls/ZVControlArtwork.h"
#include "controls/ZVQuartzUtilities.h"

#include <QPainter>

namespace {

constexpr double kBarHeight = 9.0;
constexpr double kStripesTravel = 20.0;

} // namespace

ZVProgressView::ZVProgressView(QWidget* parent) : ZVProgressView(QRect(0, 0, 0, int(kBarHeight)), parent) {}

ZVProgressView::ZVProgressView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    buildLayers();
}

ZVProgressView* ZVProgressView::createWithProgressViewStyle(int, QWidget* parent)
{
    return new ZVProgressView(QRect(0, 0, 0, int(kBarHeight)), parent);
}

void ZVProgressView::buildLayers()
{
    ZVControlArtwork::registerImages();
    m_overlayAnimation.setDuration(kDefaultAnimationMilliseconds);
    connect(&m_overlayAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // One loop covers 20 points in 250 ms, or 80 points a second, and a loop count of -1 repeats
    // it without end.
    m_stripesAnimation.setStartValue(-kStripesTravel);
    m_stripesAnimation.setEndValue(0.0);
    m_stripesAnimation.setDuration(kDefaultAnimationMilliseconds);
    m_stripesAnimation.setLoopCount(-1);
    connect(&m_stripesAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ZVProgressView::setProgress(double progress)
{
    setProgress(progress, progress != 0.0);
    m_progress = progress;
}

void ZVProgressView::setProgress(double progress, bool animate)
{
    // Must be read before stop(), after which the target width would be returned. A slide from 0
    // to 100 caught at 40 and sent on to 150 thus starts at 40 and does not jump to 100.
    const double shownBefore = displayedOverlayWidth();
    m_overlayAnimation.stop();
    // Uses the view's width at this call; the overlay keeps that size through a later resize until
    // progress is set again.
    m_overlayWidth = static_cast<double>(static_cast<float>(progress)) * width();
    m_overlayHeight = height();
    if (animate && shownBefore != m_overlayWidth) {
        m_overlayAnimation.setStartValue(shownBefore);
        m_overlayAnimation.setEndValue(m_overlayWidth);
        m_overlayAnimation.start();
    }
    m_progress = progress;
    update();
}

double ZVProgressView::displayedOverlayWidth() const
{
    if (m_overlayAnimation.state() == QAbstractAnimation::Running)
        return m_overlayAnimation.currentValue().toDouble();
    return m_overlayWidth;
}

void ZVProgressView::setDoubleValue(double value)
{
    const double range = m_maxValue - m_minValue;
    // Avoids a division by zero and leaves m_value alone too. Both bounds start at 0, so a value
    // set before them is dropped.
    if (range == 0.0)
        return;
    // A value of exactly 0 empties the bar without going through the range: in 10 to 20 it gives 0
    // and not -1, while 15 gives 0.5.
    setProgress(value == 0.0 ? 0.0 : (value - m_minValue) / range);
    m_value = value;
}

void ZVProgressView::incrementBy(double delta) { setDoubleValue(doubleValue() + delta); }

void ZVProgressView::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    updateStripesAnimation();
    update();
}

double ZVProgressView::stripesPosition() const
{
    if (m_stripesAnimation.state() == QAbstractAnimation::Running)
        return m_stripesAnimation.currentValue().toDouble();
    return -kStripesTravel;
}

// The stripes slide for ever while they can be seen; a hidden bar costs nothing.
void ZVProgressView::updateStripesAnimation()
{
    const bool wanted = m_indeterminate && isVisible();
    if (wanted && m_stripesAnimation.state() != QAbstractAnimation::Running)
        m_stripesAnimation.start();
    else if (!wanted)
        m_stripesAnimation.stop();
}

void ZVProgressView::showEvent(QShowEvent*) { updateStripesAnimation(); }

void ZVProgressView::hideEvent(QHideEvent*) { updateStripesAnimation(); }

void ZVProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), GetCGImageNamed(QStringLiteral("ProgressBackground.png")));

    // Both layers stand on the bottom edge of the view.
    if (m_indeterminate) {
        const double x = stripesPosition();
        painter.save();
        // Moving the painter carries the pattern's origin along, which makes the stripes slide.
        // The extra 20 points keep the right end covered: at x = -20, a bar 100 wide is filled
        // from -20 to 100.
        painter.translate(x, height() - kBarHeight);
        painter.fillRect(QRectF(0, 0, width() + kStripesTravel, kBarHeight),
            GetCGPatternNamed(QStringLiteral("ProgressIndeterminate.png")));
        painter.restore();
        return;
    }
    const double shown = displayedOverlayWidth();
    // A width of 0 or less, as from a value below the minimum, draws no overlay.
    if (shown > 0)
        painter.drawImage(QRectF(0, height() - m_overlayHeight, shown, m_overlayHeight),
            GetCGImageNamed(QStringLiteral("ProgressOverlay.png")));
}
