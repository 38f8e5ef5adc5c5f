/*
 * Turns the bucket heights into three channel images and paints them translucently over one
 * another, with dashed lines at positions read from the slider view at paint time. Both ways of
 * loading end in setHistogramHeights, which replaces images and heights together, and
 * resetImageCaches clears both. Nothing here listens to the slider, so a moved point shows only at
 * the next repaint.
 */
#include "adjustments/ZVLevelsHistogramView.h"

#include "adjustments/ZVLevelsSliderView.h"

#include <QPainter>
#include <QPen>

ZVLevelsHistogramView::ZVLevelsHistogramView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ZVLevelsHistogramView::setHistogramImage(const ci::Image& image, const ci::Context& context)
{
    const auto heights = histogramHeights(image, context);
    if (heights)
        setHistogramHeights(*heights);
}

void ZVLevelsHistogramView::setHistogramHeights(const HistogramHeights& heights)
{
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (std::size_t c = 0; c < 3; ++c)
        m_images[c] = histogramChannelImage(heights[c], colours[c], {kImageWidth, kImageHeight}, kImageHeight);
    m_heights = heights;
    if (m_spinner)
        m_spinner->hide();
    update();
}

void ZVLevelsHistogramView::resetImageCaches()
{
    for (QImage& image : m_images)
        image = QImage();
    m_heights.reset();
    update();
}

void ZVLevelsHistogramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(0, height());
    painter.scale(1, -1);
    painter.setOpacity(0.4);
    for (const QImage& image : m_images)
        if (!image.isNull())
            painter.drawImage(QPointF(1, 1), image);
    painter.setOpacity(1);
    if (!m_levelsSlider)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(113, 113, 113, qRound(0.9 * 255)), 1);
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // The images start at x = 1 and are 256 wide, so black at 0 marks column 1 and white at 255
    // marks column 256, the last.
    const double xs[3] = {m_levelsSlider->blackPointValue() + 1.0, m_levelsSlider->grayPointValue() + 2.0,
                          m_levelsSlider->whitePointValue() + 1.0};
    for (const double x : xs)
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}
