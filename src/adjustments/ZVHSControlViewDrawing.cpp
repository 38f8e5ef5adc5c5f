// The wheel's drawing and its floating label. The state is kept in the
// view's y-up coordinates; points are turned into the painter's downward
// ones only where something is drawn.
#include "adjustments/ZVHSControlView.h"

#include "adjustments/ZVHSControl_LabelsWindow.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Indexed by colour channel minus one, in step with kKnobBaseAngles. The first entry also supplies
// the art size for the whole knob layout.
const char* const kKnobImages[] = {"RedHueBlob", "YellowHueBlob", "GreenHueBlob",
                                   "CyanHueBlob", "BlueHueBlob", "MagentaHueBlob"};

QImage image(const QString& name) { return UmbraImages::imageNamed(name); }

// A negative index means the single knob of the master channel's one-colour mode. Other values
// index the table unchecked and must be 0 to 5.
QString knobImageName(int index, bool pressed)
{
    const QString name = QLatin1String(index < 0 ? "SaturationHueBlob" : kKnobImages[index]);
    return pressed ? name + QStringLiteral("_P") : name;
}

QColor lineColor() { return UmbraStyle::calibratedWhite(0.5, 1.0); }

float wrapped(float degrees)
{
    // fmod keeps the sign of its argument, so a negative remainder needs a full turn added: -30
    // becomes 330, while 750 becomes 30.
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0 ? degrees + 360 : degrees;
}

// The label's art with its text centred, the text's lower edge 16 points above the bottom.
QImage labelImage(int degrees)
{
    QImage label = image(QStringLiteral("HueLabelUp"));
    if (label.isNull())
        label = QImage(ZVHSControl_LabelsWindow::kImageViewWidth, ZVHSControl_LabelsWindow::kImageViewHeight,
                       QImage::Format_ARGB32_Premultiplied);
    label = label.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&label);
    QFont font = UmbraStyle::systemFontOfSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString text = QString::number(degrees) + QChar(0x00B0);
    const QFontMetricsF metrics(font);
    const double x = std::round((label.width() - metrics.horizontalAdvance(text)) / 2);
    // drawText places the baseline, so the descent is taken off as well to bring the text's lower
    // edge to 16. With a height of 39 and a descent of 2 the baseline lands at 21.
    painter.drawText(QPointF(x, label.height() - 16 - metrics.descent()), text);
    return label;
}

} // namespace

// Works out the knobs and the label's anchor for both painting and the floating label, so the two
// agree during a drag. Positions are lower-left corners, computed with the red knob's size for
// every knob.
ZVHSControlView::KnobLayout ZVHSControlView::knobLayout() const
{
    KnobLayout layout;
    const bool hueDrag = m_drag == Drag::Hue;
    // An unfinished drag is added on top of the stored hue here; outside a hue drag m_dragHueAngle
    // is ignored, whatever it holds.
    const float turn = hueDrag ? m_dragHueAngle : 0;
    const QSizeF red = QSizeF(image(QLatin1String(kKnobImages[0])).deviceIndependentSize());
    const int channel = zvHS_selectedTag();
    if (channel == 0 && m_masterOneColorMode) {
        const float angle = kOneColorKnobBaseAngle + m_masterHueOneColor + turn;
        layout.knobs.push_back({-1, angle, knobPointForRealAngle(angle, red), hueDrag});
        layout.hueLabelPoint = layout.knobs.back().position;
        layout.hueLabelValue = angle;
    } else if (channel == 0) {
        for (int index = 0; index < 6; ++index) {
            const float angle = kKnobBaseAngles[index] + m_channels[0].hue + turn;
            // The red knob's position is kept rounded, as it is drawn.
            layout.knobs.push_back({index, angle, knobPointForRealAngle(angle, red, index == 0),
                                    hueDrag && index == m_pressedBlobIndex});
        }
        if (m_pressedBlobIndex >= 0 && m_pressedBlobIndex < 6)
            layout.hueLabelPoint = layout.knobs[m_pressedBlobIndex].position;
        layout.hueLabelValue = kOneColorKnobBaseAngle + m_channels[0].hue + turn;
    } else {
        // Channels 1 to 6 use entries 0 to 5, so channel 3 shows the green knob. The label value
        // below starts from the one-colour base angle instead of this knob's own, so equal hue
        // shifts read the same on every channel.
        const float angle = kKnobBaseAngles[channel - 1] + m_channels[channel].hue + turn;
        layout.knobs.push_back({channel - 1, angle, knobPointForRealAngle(angle, red), hueDrag});
        layout.hueLabelPoint = layout.knobs.back().position;
        layout.hueLabelValue = kOneColorKnobBaseAngle + m_channels[channel].hue + turn;
    }
    return layout;
}

// Paints back to front: the wheel goes over the inner ends of the spokes, and the range controls
// come last so that they stay on top.
void ZVHSControlView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawColorsKnobs(painter, knobLayout());
    const QImage wheel = image(QStringLiteral("HSColorWheelSmall"));
    drawImage(painter, wheel, centredImageOrigin(wheel));
    const QImage guides = image(QStringLiteral("ColorWheelGuides"));
    drawImage(painter, guides, centredImageOrigin(guides));
    drawRangeControlls(painter);
}

void ZVHSControlView::drawColorsKnobs(QPainter& painter, const KnobLayout& layout)
{
    const QSizeF red = QSizeF(image(QLatin1String(kKnobImages[0])).deviceIndependentSize());
    const QPointF centre = toWidget(m_globalCenterPoint);
    QPen dashed(lineColor(), 1.0);
    dashed.setDashPattern({1, 1});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    // Layout positions are corners for art of the red knob's size, so half that size leads back to
    // the centre where the spoke must end.
    for (const Knob& knob : layout.knobs)
        painter.drawLine(centre, toWidget(knob.position + QPointF(red.width() / 2, red.height() / 2)));
    painter.setPen(QPen(lineColor(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kKnobTrackRadius, kKnobTrackRadius);
    // Whole points keep the knobs sharp.
    for (const Knob& knob : layout.knobs) {
        // The corner is worked out again from this image's own size; the layout's corner would put
        // art of another size off centre.
        const QImage art = image(knobImageName(knob.index, knob.pressed));
        drawImage(painter, art, knobPointForRealAngle(knob.viewAngle, QSizeF(art.deviceIndependentSize())));
    }
}

void ZVHSControlView::drawRangeControlls(QPainter& painter)
{
    if (!isColorChannel(zvHS_selectedTag()))
        return;
    const RangeControls controls = rangeControls();
    const float left = wrapped(controls.left);
    const float right = wrapped(controls.right);
    const QPointF centre = toWidget(m_globalCenterPoint);
    // The painter's arcs run counter-clockwise as seen for positive sweeps,
    // as hue angles do.
    const auto sector = [&](float radius, float sweep) {
        QPainterPath path;
        path.moveTo(centre);
        path.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), left, sweep);
        path.closeSubpath();
        return path;
    };
    painter.save();
    // Wrapping the difference carries the band across 0: left 350 and right 20 give -330, which
    // wraps to a sweep of 30.
    painter.setClipPath(sector(kBandSectorRadius, wrapped(right - left)));
    const QImage band = image(QStringLiteral("DegreeLabel"));
    drawImage(painter, band, centredImageOrigin(band));
    painter.restore();

    painter.save();
    // The same edges swept the other way cover the rest of the circle, -330 in that example.
    painter.setClipPath(sector(kWashedOutRadius, -wrapped(left - right)));
    const QImage washedOut = image(QStringLiteral("HSColorWheelSmallDesaturated"));
    drawImage(painter, washedOut, centredImageOrigin(washedOut), 0.55);
    // The clip must go before the edge lines and handles are drawn, or their parts outside the
    // slice would be cut off.
    painter.restore();

    painter.setPen(QPen(lineColor(), 1.0));
    painter.drawLine(centre, toWidget(controls.leftPoint));
    painter.drawLine(centre, toWidget(controls.rightPoint));
    for (const bool isLeft : {true, false}) {
        const bool dragged = m_drag == (isLeft ? Drag::LeftRange : Drag::RightRange);
        const QImage handle = image(dragged ? QStringLiteral("HueDegree_P") : QStringLiteral("HueDegree"));
        const QPointF point = isLeft ? controls.leftPoint : controls.rightPoint;
        const QPointF corner = point - QPointF(handle.width() / 2.0, handle.height() / 2.0);
        drawImage(painter, handle, QPointF(std::round(corner.x()), std::round(corner.y())));
    }
}

// Refreshes the label's image and place for the drag in progress; it neither shows nor hides the
// label, and leaves it untouched when nothing is dragged.
void ZVHSControlView::drawDegreeLabelIfNeeded()
{
    ZVHSControl_LabelsWindow* labels = m_transparentLabelsWindow;
    if (!labels)
        return;
    // Points of the view, offsets in the label window, which reaches the margin beyond the view.
    if (m_drag == Drag::Hue) {
        const KnobLayout layout = knobLayout();
        labels->setLabelImage(labelImage(hueLabelDegrees(layout.hueLabelValue, m_controllType)));
        labels->setImageViewOrigin(
            {std::round(layout.hueLabelPoint.x() + 32), std::round(layout.hueLabelPoint.y() + 54)});
    } else if (isRangeDragging()) {
        const bool left = m_drag == Drag::LeftRange;
        const RangeControls controls = rangeControls();
        // 450 minus the angle turns a counter-clockwise angle from the right into a clockwise one
        // from the top, plus a full turn: 90 gives 360 and 0 gives 450.
        labels->setLabelImage(labelImage(rangeLabelDegrees(450 - (left ? controls.left : controls.right))));
        const QPointF point = left ? controls.leftPoint : controls.rightPoint;
        labels->setImageViewOrigin({point.x() + 25, point.y() + 44});
    }
}

void ZVHSControlView::drawImage(QPainter& painter, const QImage& art, QPointF lowerLeft, double opacity) const
{
    if (art.isNull())
        return;
    painter.save();
    painter.setOpacity(opacity);
    // The painter wants the top-left corner, so the art's height comes off too: in a view 200
    // high, art 40 high with its lower edge at 30 starts at 130.
    painter.drawImage(QPointF(lowerLeft.x(), height() - lowerLeft.y() - art.deviceIndependentSize().height()), art);
    painter.restore();
}

QPointF ZVHSControlView::centredImageOrigin(const QImage& art) const
{
    const QSizeF size = art.deviceIndependentSize();
    return {std::floor((width() - size.width()) / 2), std::floor((height() - size.height()) / 2)};
}

QPointF ZVHSControlView::toWidget(QPointF viewPoint) const { return {viewPoint.x(), height() - viewPoint.y()}; }
