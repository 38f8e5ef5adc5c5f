// The curves editor's drawing, its histogram images and its value labels.

#include "adjustments/ZVCurvesView.h"

#include "controls/UmbraImages.h"
#include "controls/ZVDropShadow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridColour = QColor::fromRgbF(0.45f, 0.45f, 0.45f);
const QColor kGuideColour(165, 154, 115);
constexpr double kCurveLineWidth = 1.1;
constexpr double kInactiveCurveAlpha = 0.25;
constexpr double kShadowBlurRadius = 4.0;
constexpr double kHistogramOpacity = 0.15;
// Where the labels stand in the label frame: the left one keeps its x and
// follows the point's y, the bottom one keeps its y and follows its x.
constexpr double kLeftLabelX = 25.0, kLeftLabelYOffset = 53.0;
constexpr double kBottomLabelY = 40.0, kBottomLabelXOffset = 46.0;
// The label offsets depend on these sizes. The left label's middle stands at y + 53 + 37 / 2 = y +
// 71.5 in the label frame and the bottom one's at x + 46 + 51 / 2 = x + 71.5, while the point
// itself lies at level + 3 + 69 = level + 72. A new size needs new offsets, or the labels drift
// off the guides.
const QSize kLeftLabelSize(52, 37), kBottomLabelSize(51, 39);

// The stretches of consecutive levels that `inside` holds, as first and last.
template <class Inside> std::vector<std::pair<int, int>> stretches(Inside inside)
{
    std::vector<std::pair<int, int>> made;
    for (int x = 0; x < 256; ++x) {
        if (!inside(x))
            continue;
        // Extends the run greedily, then moves x to its last level so that the loop resumes just
        // behind it. Levels 0, 1, 2 and 7 give {0, 2} and {7, 7}; a run still open at 255 ends
        // there.
        int last = x;
        while (last + 1 < 256 && inside(last + 1))
            ++last;
        made.emplace_back(x, last);
        x = last;
    }
    return made;
}

} // namespace

QColor ZVCurvesView::channelColor(int channel)
{
    switch (channel) {
    case ZVCurveRed:
        return QColor::fromRgbF(1, 0, 0);
    case ZVCurveGreen:
        return QColor::fromRgbF(128 / 255.0f, 1, 0);
    case ZVCurveBlue:
        return QColor::fromRgbF(0.4f, 0.8f, 1.0f);
    default:
        return QColor::fromRgbF(1, 1, 1);
    }
}

void ZVCurvesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Maps view y to height() - y, so level 0 at y 3 lands on row 258 of a 261-high widget. Images
    // drawn through this painter put their first row at the bottom, and text would come out
    // mirrored.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter);
}

// Paints from back to front, so the order decides what covers what. drawLabels takes no painter:
// it moves, shows or hides the sibling labels, which therefore follow a new selection or active
// channel only with the next repaint.
void ZVCurvesView::drawRect(QPainter& painter)
{
    drawHistogram(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawGrid(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawGuide(painter);
    drawCurves(painter);
    drawPointBounds(painter);
    drawLabels();
}

void ZVCurvesView::drawHistogram(QPainter& painter) const
{
    const QImage& image = m_histogramImages[std::size_t(m_activeChannel)];
    if (image.isNull())
        return;
    // The saved state keeps the low opacity from reaching the grid and the curves drawn next.
    painter.save();
    painter.setOpacity(kHistogramOpacity);
    painter.drawImage(QPointF(kMargin, kMargin), image);
    painter.restore();
}

void ZVCurvesView::drawGrid(QPainter& painter) const
{
    // The outline follows the widget's size, but the quarter lines, the diagonal and the points
    // use fixed level positions. They agree only at kSide by kSide: there the far edge is 261 - 3
    // = 258, which is level 255, and each outline side is 261 - 6 + 1 = 256 pixels long.
    const double W = width(), H = height();
    painter.save();
    // Point-wide filled lines on the levels' own pixels: level L lights the
    // pixel from L + 3 to L + 4, so the outline runs on levels 0 and 255.
    painter.fillRect(QRectF(kMargin, kMargin, W - 2 * kMargin + 1, 1), kGridColour);
    painter.fillRect(QRectF(kMargin, H - kMargin, W - 2 * kMargin + 1, 1), kGridColour);
    painter.fillRect(QRectF(kMargin, kMargin, 1, H - 2 * kMargin + 1), kGridColour);
    painter.fillRect(QRectF(W - kMargin, kMargin, 1, H - 2 * kMargin + 1), kGridColour);
    // The quarter levels 64, 128 and 192.
    for (const double at : {67.0, 131.0, 195.0}) {
        // One pixel shorter than the outline, ending at 258, where the outline's own far line
        // begins.
        painter.fillRect(QRectF(at, kMargin, 1, H - 2 * kMargin), kGridColour);
        painter.fillRect(QRectF(kMargin, at, W - 2 * kMargin, 1), kGridColour);
    }
    // The diagonal, one pixel a level.
    for (int level = 0; level < 256; ++level)
        painter.fillRect(QRectF(level + kMargin, level + kMargin, 1, 1), kGridColour);
    painter.restore();
}

void ZVCurvesView::drawGuide(QPainter& painter) const
{
    const Channel& channel = active();
    // The selection is -1 when nothing is selected; an index past the end is treated the same way.
    if (channel.selected < 0 || channel.selected >= int(channel.curve.points.size()))
        return;
    const ZVCurvePoint& point = channel.curve.points[std::size_t(channel.selected)];
    const double W = width(), H = height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(kGuideColour, 1.0);
    // Dash lengths count in pen widths, so with a width of 1 these are 4 on and 5 off. The flat
    // cap keeps them so; a square cap would lengthen each dash by half a width at both ends.
    pen.setDashPattern({4, 5});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(point.x + kMargin, kMargin), QPointF(point.x + kMargin, H - kMargin));
    painter.drawLine(QPointF(kMargin, point.y + kMargin), QPointF(W - kMargin, point.y + kMargin));
    painter.restore();
}

void ZVCurvesView::drawCurves(QPainter& painter) const
{
    // Under the composite, the colour channels that differ from the diagonal show faintly. They go
    // first so that the active curve lies on top.
    if (m_activeChannel == ZVCurveComposite)
        for (int channel = ZVCurveRed; channel <= ZVCurveBlue; ++channel)
            if (needToDrawCurveForChannel(channel))
                drawCurveForChannel(painter, channel);
    drawCurveForChannel(painter, m_activeChannel);
}

bool ZVCurvesView::needToDrawCurveForChannel(int number) const
{
    const std::vector<ZVCurvePoint>& points = m_channels[std::size_t(number)].curve.points;
    // An exact comparison: (0, 0), (100, 100) and (255, 255) leave the channel out, while a single
    // point at (100, 101) brings it in.
    return std::any_of(points.begin(), points.end(), [](const ZVCurvePoint& p) { return p.x != p.y; });
}

void ZVCurvesView::drawCurveForChannel(QPainter& painter, int number) const
{
    const Channel& channel = m_channels[std::size_t(number)];
    const double W = width(), H = height();
    QPainterPath clip;
    // At the normal size this spans y 2 to 259, one beyond levels 0 and 255 on either side, so
    // that runs along the edges keep their full 1.1 line width. It also cuts off the parts of the
    // spline that leave the box.
    clip.addRect(QRectF(kMargin, kMargin - 1, W - 2 * kMargin, H - 4));
    const bool isActive = number == m_activeChannel;
    if (isActive) {
        // Not through the point boxes.
        QPainterPath boxes;
        // The box is centred on the middle of the level's pixel: for x = 100 it covers 101 to 106,
        // with its middle at 103.5.
        for (const ZVCurvePoint& point : channel.curve.points)
            boxes.addRect(QRectF(point.x + kMargin - 2, point.y + kMargin - 2, 5, 5));
        clip = clip.subtracted(boxes);
    }
    const QPainterPath path = getFullCurveBezierPathForChannel(number);
    QColor colour = channelColor(number);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    // Draws on the painter it is given, because the shadow below calls it with one of its own.
    const auto stroke = [&path](QPainter& on, const QColor& in) {
        on.setPen(QPen(in, kCurveLineWidth));
        on.setBrush(Qt::NoBrush);
        on.drawPath(path);
    };
    if (isActive) {
        stroke(painter, colour);
    } else {
        // Copied before the alpha drops to a quarter, so the shadow gets the opaque colour and
        // only the line is faint. With no offset the shadow surrounds the line evenly, as a glow.
        const QColor full = colour;
        colour.setAlphaF(float(kInactiveCurveAlpha));
        ZVDropShadow(full, kShadowBlurRadius, {0, 0}).paint(painter, QRectF(0, 0, W, H),
                                                             [&](QPainter& on) { stroke(on, colour); });
    }
    painter.restore();
}

QPainterPath ZVCurvesView::getFullCurveBezierPathForChannel(int number) const
{
    const Channel& channel = m_channels[std::size_t(number)];
    const std::vector<ZVCurvePoint>& points = channel.curve.points;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // front() and back() need at least one point, so a channel must have its points before it is
    // first painted.
    const ZVCurvePoint& first = points.front();
    const ZVCurvePoint& last = points.back();
    // Left of the first point and right of the last the curve is level. A first point at (20, 30)
    // gives a run from (3, 33) to (23, 33) before the pieces start.
    path.moveTo(kMargin, first.y + kMargin);
    path.lineTo(first.x + kMargin, first.y + kMargin);
    for (const std::array<QPointF, 4>& piece : channel.bezierPoints) {
        path.lineTo(piece[0]);
        path.cubicTo(piece[1], piece[2], piece[3]);
    }
    path.lineTo(255.0 + kMargin, last.y + kMargin);

    // The pieces follow the spline past the box; the table's clamped levels
    // become runs along the edges.
    const double bottom = kMargin, top = 255.0 + kMargin;
    std::vector<std::pair<int, int>> low, high;
    double shift = 0.0;
    // With equal end heights the line closing the path is horizontal, and with both ends at 0 it
    // would lie on the bottom edge itself. The plotted table decides instead: an entry of 0 counts
    // as low, 255 as high. This relies on curvePoints having been recalculated after the last
    // edit.
    if (first.y == last.y) {
        low = stretches([&](int x) { return channel.curvePoints[std::size_t(x)].y() <= bottom; });
        high = stretches([&](int x) { return channel.curvePoints[std::size_t(x)].y() >= top; });
        shift = 2.0;
    } else {
        // contains() treats the open path as closed by a straight line from its end back to its
        // start. An edge position is thus inside where the curve has gone past that edge, away
        // from the closing line.
        const QPainterPath area = path;
        low = stretches([&](int x) { return area.contains(QPointF(x, bottom)); });
        high = stretches([&](int x) { return area.contains(QPointF(x, top)); });
    }
    // Each run becomes a subpath of its own, so the result suits stroking, not filling.
    for (const auto& [from, to] : low) {
        path.moveTo(from + shift, bottom);
        path.lineTo(to + shift, bottom);
    }
    for (const auto& [from, to] : high) {
        path.moveTo(from + shift, top);
        path.lineTo(to + shift, top);
    }
    return path;
}

void ZVCurvesView::drawPointBounds(QPainter& painter) const
{
    const Channel& channel = active();
    for (std::size_t i = 0; i < channel.curve.points.size(); ++i) {
        const ZVCurvePoint& point = channel.curve.points[i];
        // With no selection the index is -1, which matches no point, and all get the normal box.
        // The image goes to (x, y) without the margin, so a 7-pixel image has its middle at x +
        // 3.5, the middle of the level's pixel.
        const QImage& box = int(i) == channel.selected ? m_selectedPointImage : m_normalPointImage;
        painter.drawImage(QPointF(point.x, point.y), box);
    }
}

// The labels.

void ZVCurvesView::setupTransparentWindow()
{
    // The labels belong to the parent because they reach outside the view, where a child of the
    // view would be clipped: the left one starts 69 - 25 = 44 points left of it. Without a parent
    // nothing is made. Repeated calls are harmless to existing labels, which are raised and sent
    // home until the next paint places them.
    QWidget* window = parentWidget();
    if (!window)
        return;
    const auto make = [&](QLabel*& label, const char* name, const char* image, QSize size) {
        // After the view has moved to another parent, the label is made anew there.
        if (label && label->parentWidget() != window) {
            delete label;
            label = nullptr;
        }
        if (!label) {
            label = new QLabel(window);
            label->setObjectName(QLatin1String(name));
            // The left label overlaps the box by a few points, and the mouse must still reach the
            // view there.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setFocusPolicy(Qt::NoFocus);
            label->resize(size);
            label->setPixmap(QPixmap::fromImage(UmbraImages::imageNamed(QLatin1String(image))));
            label->hide();
        }
        label->raise();
    };
    make(m_leftLabelImageView, "curves_leftLabel", "CurvesLabelLeft", kLeftLabelSize);
    make(m_bottomLabelImageView, "curves_bottomLabel", "CurvesLabelBottom", kBottomLabelSize);
    // Their homes before the first selection.
    const auto place = [&](QLabel* label, double x, double y) {
        const QPointF origin = QPointF(this->x(), window->height() - this->y() - height())
                               - QPointF(kLabelFrameOffset, kLabelFrameOffset) + QPointF(x, y);
        // move() wants the top left corner with y down, so the label's height comes off as well.
        // In a 400-high parent, a 261-high view at y 50 has its bottom at 400 - 50 - 261 = 89 and
        // the frame at 20; a label home of 200 becomes 220, and a 37-high label moves to y 143.
        label->move(int(std::lround(origin.x())), window->height() - int(std::lround(origin.y())) - label->height());
    };
    place(m_leftLabelImageView, kLeftLabelX, 200.0);
    place(m_bottomLabelImageView, 200.0, kBottomLabelY);
}

void ZVCurvesView::drawLabels()
{
    QWidget* window = parentWidget();
    // Until setupTransparentWindow has run there are no labels to place.
    if (!m_leftLabelImageView || !m_bottomLabelImageView || !window)
        return;
    const Channel& channel = active();
    if (channel.selected < 0 || channel.selected >= int(channel.curve.points.size())) {
        m_leftLabelImageView->hide();
        m_bottomLabelImageView->hide();
        return;
    }
    const ZVCurvePoint& point = channel.curve.points[std::size_t(channel.selected)];
    // The label frame's origin in the window, y up.
    const QPointF frame = QPointF(x(), window->height() - y() - height()) - QPointF(kLabelFrameOffset, kLabelFrameOffset);
    const auto show = [&](QLabel* label, float value, int type, double x, double y) {
        // Cuts the fraction off, so 127.9 shows as 127. The accessible name also records which
        // number the pixmap holds: it is redrawn only when the whole number changes, not on every
        // paint. A new label has no name yet, so its first showing always draws the number.
        const QString text = QString::number(int(value));
        if (label->accessibleName() != text) {
            label->setPixmap(QPixmap::fromImage(labelImageForValue(value, type)));
            label->setAccessibleName(text);
        }
        label->move(int(std::lround(frame.x() + x)),
                    window->height() - int(std::lround(frame.y() + y)) - label->height());
        label->show();
        label->raise();
    };
    show(m_leftLabelImageView, point.y, 0, kLeftLabelX, point.y + kLeftLabelYOffset);
    show(m_bottomLabelImageView, point.x, 1, point.x + kBottomLabelXOffset, kBottomLabelY);
}

QImage ZVCurvesView::labelImageForValue(float value, int type) const
{
    if (type != 0 && type != 1)
        return {};
    const QSize size = type == 0 ? kLeftLabelSize : kBottomLabelSize;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the background is drawn
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(0, 0, UmbraImages::imageNamed(type == 0 ? QStringLiteral("CurvesLabelLeft")
                                                              : QStringLiteral("CurvesLabelBottom")));
    QFont font = this->font();
    font.setPointSizeF(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString text = QString::number(int(value));
    const QFontMetricsF metrics(font);
    // Rounded so the text starts on a whole pixel: an advance of 18.3 in the 52-wide label gives
    // 16.85, hence 17.
    const double left = std::round((size.width() - metrics.horizontalAdvance(text)) / 2.0);
    // The text's line starts 13 points above the bottom.
    painter.drawText(QPointF(left, size.height() - 13.0 - metrics.descent()), text);
    return image;
}

// The histogram.

void ZVCurvesView::setCIImageForH(const ci::Image& image, const ci::Context& context)
{
    // When no heights come back, the previous images stay and no repaint is requested.
    if (const auto heights = histogramHeights(image, context))
        setHistogramHeights(*heights);
}

void ZVCurvesView::setHistogramHeights(const HistogramHeights& heights)
{
    std::array<std::uint8_t, 256> tallest{};
    // The composite takes the tallest channel at each level, not the sum: heights of 40, 90 and 10
    // give 90, so it stays within a byte.
    for (std::size_t i = 0; i < 256; ++i)
        tallest[i] = std::max({heights[0][i], heights[1][i], heights[2][i]});
    const QSize size(256, 256);
    m_histogramImages[ZVCurveComposite] = histogramChannelImage(tallest, channelColor(ZVCurveComposite), size, 256);
    for (int channel = ZVCurveRed; channel <= ZVCurveBlue; ++channel)
        m_histogramImages[std::size_t(channel)] =
            histogramChannelImage(heights[std::size_t(channel - 1)], channelColor(channel), size, 256);
    update();
}
