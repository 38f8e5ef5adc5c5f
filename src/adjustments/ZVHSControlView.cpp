#include "adjustments/ZVHSControlView.h"

#include "adjustments/ZVHSControlImages.h"
#include "adjustments/ZVHSControl_LabelsWindow.h"
#include "adjustments/ZVHSTabView.h"
#include "adjustments/ZVSmartHueController.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraSliderCell.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <cmath>

namespace {

// Band angles of each channel after a reset: the channels' defaults.
const auto& kDefaultRanges = ZVSmartHueController::defaultRanges();
static_assert(ZVSmartHueController::kChannelCount == ZVHSControlView::kChannelCount);

// The least gap kept between the two outer angles of a band.
constexpr float kLeastBand = 5;
// Distances closer than this count as equal when the nearest knob is chosen.
constexpr float kEqualDistance = 1e-3f;

// Into [0, 360), adding or subtracting 360 as often as needed.
float wrapDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0)
        degrees += 360;
    return degrees >= 360 ? degrees - 360 : degrees;
}

// One addition or subtraction of 360 at most.
float wrapOnce(float degrees)
{
    if (degrees < 0)
        return degrees + 360;
    if (degrees >= 360)
        return degrees - 360;
    return degrees;
}

int wrapDegrees(int degrees)
{
    degrees %= 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

QSizeF imageSize(const char* name)
{
    return QSizeF(UmbraImages::imageNamed(QLatin1String(name)).deviceIndependentSize());
}

} // namespace

ZVHSControlView::ZVHSControlView(QWidget* parent) : QWidget(parent)
{
    resize(kDefaultSide, kDefaultSide);
    for (int channel = 0; channel < kChannelCount; ++channel)
        m_channels[channel].ranges = kDefaultRanges[channel];
}

ZVHSControlView::~ZVHSControlView()
{
    // The label layer belongs to the palette's window while attached.
    delete m_transparentLabelsWindow.data();
}

void ZVHSControlView::awakeFromNib()
{
    ZVHSControlImages::registerImages();
    m_globalCenterPoint = QPointF(width() / 2.0, height() / 2.0);
    m_masterOneColorMode = false;
    if (!m_observingApplication) {
        m_observingApplication = true;
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                appBecomeActive();
        });
    }
}

void ZVHSControlView::appBecomeActive()
{
    if (window()->isVisible())
        update();
}

int ZVHSControlView::zvHS_selectedTag() const { return m_colorsTabView ? m_colorsTabView->selectedTag() : 0; }

void ZVHSControlView::setMasterOneColorMode(bool oneColor)
{
    m_masterOneColorMode = oneColor;
    update();
}

// Geometry.

float ZVHSControlView::degreeForPoint(QPointF relative)
{
    // Measured in double by the kit; the single-precision result must stay below 360 too.
    const float degrees = static_cast<float>(UmbraSliderCell::degreeForPoint(relative));
    return degrees >= 360 ? degrees - 360 : degrees;
}

float ZVHSControlView::distanceFromPoint(QPointF from, QPointF to)
{
    return std::hypot(float(to.x() - from.x()), float(to.y() - from.y()));
}

QPointF ZVHSControlView::getRangeControlPointForAngle(float viewAngle) const
{
    return m_globalCenterPoint + UmbraSliderCell::pointForAngle(wrapDegrees(viewAngle), kRangeHandleRadius);
}

QPointF ZVHSControlView::knobPointForRealAngle(float viewAngle, QSizeF size, bool needToRound) const
{
    const QPointF centre = m_globalCenterPoint + UmbraSliderCell::pointForAngle(wrapDegrees(viewAngle), kKnobTrackRadius);
    const QPointF corner = centre - QPointF(size.width() / 2, size.height() / 2);
    if (!needToRound)
        return corner;
    return {std::round(corner.x()), std::round(corner.y())};
}

// Values.

void ZVHSControlView::resetParams()
{
    if (m_colorsTabView)
        m_colorsTabView->setSelectedTag(0);
    m_masterHueOneColor = m_oneColorStartHue;
    m_masterSatOneColor = 50;
    m_masterLghOneColor = 0;
    for (int channel = 0; channel < kChannelCount; ++channel)
        m_channels[channel] = Channel{0, 0, 0, kDefaultRanges[channel]};
    m_drag = Drag::None;
    m_dragHueAngle = 0;
    update();
}

float ZVHSControlView::hueForChannel(int channel) const
{
    if (channel < 0 || channel >= kChannelCount)
        return 0;
    float hue = channel == 0 && m_masterOneColorMode ? m_masterHueOneColor : m_channels[channel].hue;
    if (m_drag == Drag::Hue && channel == zvHS_selectedTag())
        hue += m_dragHueAngle;
    return hue;
}

// Channel 0 answers the one-colour values in one-colour mode, as the hue does.
float ZVHSControlView::satForChannel(int channel) const
{
    if (channel < 0 || channel >= kChannelCount)
        return 0;
    return channel == 0 && m_masterOneColorMode ? m_masterSatOneColor : m_channels[channel].saturation;
}

float ZVHSControlView::lghForChannel(int channel) const
{
    if (channel < 0 || channel >= kChannelCount)
        return 0;
    return channel == 0 && m_masterOneColorMode ? m_masterLghOneColor : m_channels[channel].lightness;
}

void ZVHSControlView::setWorkSaturation(float saturation)
{
    const int channel = zvHS_selectedTag();
    (channel == 0 && m_masterOneColorMode ? m_masterSatOneColor : m_channels[channel].saturation) = saturation;
}

void ZVHSControlView::setWorkLightness(float lightness)
{
    const int channel = zvHS_selectedTag();
    (channel == 0 && m_masterOneColorMode ? m_masterLghOneColor : m_channels[channel].lightness) = lightness;
}

float ZVHSControlView::getWorkSaturation() const
{
    const int channel = zvHS_selectedTag();
    return channel == 0 && m_masterOneColorMode ? m_masterSatOneColor : m_channels[channel].saturation;
}

float ZVHSControlView::getWorkLightness() const
{
    const int channel = zvHS_selectedTag();
    return channel == 0 && m_masterOneColorMode ? m_masterLghOneColor : m_channels[channel].lightness;
}

float ZVHSControlView::getRangeIndex(int index, int channel) const
{
    if (channel < 0 || channel >= kChannelCount || index < 0 || index > 3)
        return 0;
    return m_channels[channel].ranges[index];
}

// Moving one outer angle of a band to x pushes the other one along when x
// passes it, keeps 5 degrees between them, and puts the inner angles at the
// thirds. Left and right are mirror images: only the side of the band differs.
void ZVHSControlView::setWorkLeftRangeAngle(float hueAngle) { moveOuterRangeAngle(hueAngle, true); }

void ZVHSControlView::setWorkRightRangeAngle(float hueAngle) { moveOuterRangeAngle(hueAngle, false); }

void ZVHSControlView::moveOuterRangeAngle(float hueAngle, bool left)
{
    const int channel = zvHS_selectedTag();
    if (!isColorChannel(channel))
        return;
    std::array<float, 4>& ranges = m_channels[channel].ranges;
    float x = wrapDegrees(hueAngle);
    const float own = left ? ranges[0] : ranges[3];
    float other = left ? ranges[3] : ranges[0];
    const float d = wrapOnce(x - other);
    const float m = wrapOnce(own + 180 - other);
    if (m > 180 && d > m)
        other = x - kLeastBand;
    else if (m <= 180 && 0 < d && d < m)
        other = x + kLeastBand;
    // The gap is taken without wrapping.
    const float gap = std::fabs(other - x);
    // An edge that lands exactly on the other one pushes it on, as one that passes it does.
    if (gap < kLeastBand)
        other = other > x || (left && other == x) ? x + kLeastBand : x - kLeastBand;
    if (gap > 360 - kLeastBand)
        other = x > other ? x + kLeastBand : x - kLeastBand;
    x = wrapDegrees(x);
    other = wrapDegrees(other);
    const float start = left ? x : other;
    const float end = left ? other : x;
    const float span = wrapDegrees(end - start);
    ranges = {wrapDegrees(std::round(start)), wrapDegrees(std::round(start + span / 3)),
              wrapDegrees(std::round(start + 2 * span / 3)), wrapDegrees(std::round(end))};
    update();
}

// Mouse.

QPointF ZVHSControlView::viewPoint(const QMouseEvent& event) const
{
    return {event.position().x(), height() - event.position().y()};
}

// The first of equal distances wins, in the order red, yellow, green, cyan, blue, magenta.
int ZVHSControlView::nearestMasterKnob(QPointF point) const
{
    const QSizeF red = imageSize("RedHueBlob");
    int nearest = 0;
    float nearestDistance = 0;
    for (int index = 0; index < 6; ++index) {
        const QPointF corner = knobPointForRealAngle(kKnobBaseAngles[index] + m_channels[0].hue, red, false);
        const QPointF centre = corner + QPointF(red.width() / 2, red.height() / 2);
        const float distance = distanceFromPoint(point, centre);
        if (index == 0 || distance < nearestDistance - kEqualDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

ZVHSControlView::RangeControls ZVHSControlView::rangeControls() const
{
    const std::array<float, 4>& ranges = m_channels[zvHS_selectedTag()].ranges;
    RangeControls controls;
    controls.left = ranges[0];
    controls.right = ranges[3];
    controls.leftPoint = getRangeControlPointForAngle(450 - controls.left);
    controls.rightPoint = getRangeControlPointForAngle(450 - controls.right);
    return controls;
}

QRectF ZVHSControlView::rangeHandleRect(QPointF centre) const
{
    const QSizeF size = imageSize("HueDegree");
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

void ZVHSControlView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = viewPoint(*event);
    const float distance = distanceFromPoint(point, m_globalCenterPoint);
    if (distance < kHueRingOuterRadius && distance >= kHueRingInnerRadius) {
        // A press anywhere on the ring turns the knobs; it need not hit one.
        m_drag = Drag::Hue;
        m_mouseDownAngleHue = degreeForPoint(point - m_globalCenterPoint);
        m_pressedBlobIndex = m_masterOneColorMode ? 0 : nearestMasterKnob(point);
    } else if (isColorChannel(zvHS_selectedTag())) {
        // Only a colour channel shows its band's handles; the left one wins where both lie.
        const RangeControls controls = rangeControls();
        if (rangeHandleRect(controls.leftPoint).contains(point))
            m_drag = Drag::LeftRange;
        else if (rangeHandleRect(controls.rightPoint).contains(point))
            m_drag = Drag::RightRange;
    }
    if (m_drag == Drag::None)
        return;
    if (m_transparentLabelsWindow) {
        m_transparentLabelsWindow->setImageViewOrigin({-100, -100});
        m_transparentLabelsWindow->setImageViewHidden(false);
    }
    update();
    drawDegreeLabelIfNeeded();
}

void ZVHSControlView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None)
        return;
    const QPointF relative = viewPoint(*event) - m_globalCenterPoint;
    const float hueAngle = 360 - (degreeForPoint(relative) - 90);
    const std::array<float, 4> before = m_channels[zvHS_selectedTag()].ranges;
    const float turnBefore = m_dragHueAngle;
    switch (m_drag) {
    case Drag::LeftRange:
        setWorkLeftRangeAngle(hueAngle);
        break;
    case Drag::RightRange:
        setWorkRightRangeAngle(hueAngle);
        break;
    case Drag::Hue:
        // Not wrapped: the turn is the end angle minus the start angle.
        m_dragHueAngle = degreeForPoint(relative) - m_mouseDownAngleHue;
        break;
    case Drag::None:
        break;
    }
    update();
    drawDegreeLabelIfNeeded();
    if (m_dragHueAngle != turnBefore || m_channels[zvHS_selectedTag()].ranges != before)
        platform::NotificationCenter::defaultCenter().postNotification(HueChangedNotification, this);
}

void ZVHSControlView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedBlobIndex = -1;
    if (m_transparentLabelsWindow)
        m_transparentLabelsWindow->setImageViewHidden(true);
    if (m_drag == Drag::Hue || m_drag == Drag::None) {
        const int channel = zvHS_selectedTag();
        // Turns accumulate over drags; they are never wrapped.
        (channel == 0 && m_masterOneColorMode ? m_masterHueOneColor : m_channels[channel].hue) += m_dragHueAngle;
        m_dragHueAngle = 0;
    }
    // The last drag step already reported the final value.
    m_drag = Drag::None;
    update();
}

// The floating label.

void ZVHSControlView::prepareLabelsWindow()
{
    QWidget* palette = window();
    if (!m_transparentLabelsWindow)
        m_transparentLabelsWindow = new ZVHSControl_LabelsWindow(palette);
    else if (m_transparentLabelsWindow->parentWidget() != palette)
        m_transparentLabelsWindow->setParent(palette);
    const QPoint origin = palette == this ? QPoint() : mapTo(palette, QPoint(0, 0));
    m_transparentLabelsWindow->setGeometry(QRect(origin, size()).adjusted(-kLabelsMargin, -kLabelsMargin,
                                                                          kLabelsMargin, kLabelsMargin));
    m_transparentLabelsWindow->show();
    m_transparentLabelsWindow->raise();
}

void ZVHSControlView::destroyLabelsWindow()
{
    if (!m_transparentLabelsWindow || !m_transparentLabelsWindow->parentWidget())
        return;
    m_transparentLabelsWindow->hide();
    m_transparentLabelsWindow->setParent(nullptr);
}

// For Hue and Saturation and Replace Color the label reads the shift of the
// hue, from −179 to 180; for Colorize the hue itself, from 0 to 359.
int ZVHSControlView::hueLabelDegrees(float labelValue, int controllType)
{
    const int rounded = int(std::lround(labelValue));
    switch (controllType) {
    case HueAndSaturationControll:
    case ReplaceColorControll: {
        const int hue = wrapDegrees(360 - (rounded - 90));
        return hue > 180 ? hue - 360 : hue;
    }
    case ColorizeControll:
        return wrapDegrees(360 - (rounded - 90));
    default:
        return rounded;
    }
}

// The dragged handle's hue angle.
int ZVHSControlView::rangeLabelDegrees(float labelValue)
{
    return wrapDegrees(360 - (int(std::lround(labelValue)) - 90));
}
