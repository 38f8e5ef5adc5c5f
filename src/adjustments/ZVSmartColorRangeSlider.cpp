/*
 * Ties a slider's press, drag and release to a mask preview and to three rings drawn around the
 * knob in an overlay. The cell receives the tracking calls, passes the range and target colour to
 * the slider's animator and starts its fades. Painting the knob reports its position to the
 * slider, which moves the rings, while the animator is given the ring view on each press to set
 * their progress. The overlay therefore has to exist before the press reports a point or starts
 * the fade.
 */
#include "adjustments/ZVSmartColorRangeSlider.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "filters/ZVFilterManager.h"
#include "paint/ZVSmartColorWellView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ZVSmartColorRangeImages {

namespace {

constexpr QSize kKnobSize(15, 15);

// A round knob with a target's ring at its centre, the range's emblem.
void drawKnob(QPainter& p, const QSize& size, bool pressed)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.7), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(pressed ? 0.95 : 0.78, 1.0));
    p.drawEllipse(centre, 6.5, 6.5);
    p.setPen(QPen(UmbraStyle::calibratedWhite(pressed ? 0.35 : 0.25, 1.0), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 3.0, 3.0);
}

// A thin white circle filling its image.
void drawRing(QPainter& p, const QSize& size, double alpha)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, alpha), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
}

} // namespace

// Called by both the cell's and the ring view's constructors, since either may need the images
// first; the once flag makes later calls do nothing.
void registerImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UmbraImages::registerImage(QStringLiteral("RadiusButtonN"), kKnobSize,
                                   [](QPainter& p, const QSize& s) { drawKnob(p, s, false); });
        UmbraImages::registerImage(QStringLiteral("RadiusButtonP"), kKnobSize,
                                   [](QPainter& p, const QSize& s) { drawKnob(p, s, true); });
        UmbraImages::registerImage(QStringLiteral("RadiusRingSmall"), {23, 23},
                                   [](QPainter& p, const QSize& s) { drawRing(p, s, 0.9); });
        UmbraImages::registerImage(QStringLiteral("RadiusRingMiddle"), {31, 31},
                                   [](QPainter& p, const QSize& s) { drawRing(p, s, 0.7); });
        UmbraImages::registerImage(QStringLiteral("RadiusRingBig"), {39, 39},
                                   [](QPainter& p, const QSize& s) { drawRing(p, s, 0.5); });
    });
}

} // namespace ZVSmartColorRangeImages

namespace {

const UmbraImageSlot& knobNormal()
{
    static const UmbraImageSlot slot(QStringLiteral("RadiusButtonN"));
    return slot;
}

const UmbraImageSlot& knobPressed()
{
    static const UmbraImageSlot slot(QStringLiteral("RadiusButtonP"));
    return slot;
}

// Halves away from zero, as a single float.
float roundedf(double value)
{
    return std::round(float(value));
}

} // namespace

// The slider.

ZVSmartColorRangeSlider::ZVSmartColorRangeSlider(QWidget* parent) : UmbraSlider(parent)
{
    // The palettes' filters take the range as the value ÷ 200: with that
    // maximum the mask (value ÷ maximum) shows the range they apply.
    setMinValue(0);
    setMaxValue(kMaximum);
}

// If the palette has already destroyed its child, the QPointer is null and the delete does
// nothing.
ZVSmartColorRangeSlider::~ZVSmartColorRangeSlider()
{
    // The ring window belongs to the palette, which may outlive the slider.
    delete m_transparentAnimationWindow.data();
}

std::unique_ptr<UmbraSliderCell> ZVSmartColorRangeSlider::newSliderCell() const
{
    return std::make_unique<ZVSmartColorRangeSliderCell>(QString());
}

void ZVSmartColorRangeSlider::setTargetColorWell(ZVSmartColorWellView* well)
{
    // Held in a QPointer, so a well destroyed before the slider reads as no well and targetColor()
    // answers nullopt.
    m_targetColorWell = well;
}

ZVSmartColorWellView* ZVSmartColorRangeSlider::getTargetColorWell() const
{
    return m_targetColorWell;
}

std::optional<ci::Color> ZVSmartColorRangeSlider::targetColor() const
{
    if (!m_targetColorWell)
        return std::nullopt;
    return ZVFilterManager::CIColorFromNSColor(m_targetColorWell->color());
}

// A release leaves the window in place because the cell starts the fade back only after this call,
// and the rings still need somewhere to draw.
void ZVSmartColorRangeSlider::setMouseDowned(bool mouseDowned)
{
    m_mouseDowned = mouseDowned;
    if (mouseDowned)
        setupAnimationWindow();
    else
        m_lastCellKnobDrawPoint = QPointF();
}

ZVSmartColorSliderAnimationWindowContentView* ZVSmartColorRangeSlider::ringView() const
{
    auto* window = qobject_cast<ZVSmartColorSliderAnimationWindow*>(m_transparentAnimationWindow.data());
    return window ? window->contentView() : nullptr;
}

void ZVSmartColorRangeSlider::setLastCellKnobDrawPoint(const QPointF& point)
{
    m_lastCellKnobDrawPoint = point;
    // The ring view starts one margin above and to the left of the slider, so a knob at (50, 6)
    // here is at (70, 26) there. Before the first press there is no view, and the point is only
    // stored.
    if (ZVSmartColorSliderAnimationWindowContentView* rings = ringView())
        rings->updatePositionOnly(point + QPointF(kRingMargin, kRingMargin));
}

void ZVSmartColorRangeSlider::setupAnimationWindow()
{
    QWidget* palette = window();
    // A slider that is its own top-level window has no palette to lay the overlay on, so it gets
    // no rings.
    if (palette == this)
        return;
    // Worked out again on every press, so a moved or resized slider is followed: one of 150 × 27
    // at (30, 40) in the palette gives a frame of 190 × 67 at (10, 20).
    const QRect frame(mapTo(palette, QPoint(-kRingMargin, -kRingMargin)),
                      size() + QSize(2 * kRingMargin, 2 * kRingMargin));
    // The window is reused between presses and rebuilt only when it is gone or the slider now sits
    // in another palette.
    if (!m_transparentAnimationWindow || m_transparentAnimationWindow->parentWidget() != palette) {
        delete m_transparentAnimationWindow.data();
        m_transparentAnimationWindow = new ZVSmartColorSliderAnimationWindow(palette);
    }
    m_transparentAnimationWindow->setGeometry(frame);
    m_transparentAnimationWindow->raise();
    m_transparentAnimationWindow->show();
    m_transparentAnimationWindow->repaint();
    // Handed over on every press, because the animator is a shared instance and has to drive the
    // rings of the slider pressed last.
    animator().__setSliderAnimationView(ringView());
}

// The cell.

ZVSmartColorRangeSliderCell::ZVSmartColorRangeSliderCell(const QString& title) : UmbraSliderCell(title)
{
    ZVSmartColorRangeImages::registerImages();
    knobNormal().image();
    knobPressed().image();
}

// Null when the cell's control is not a range slider; the drawing and tracking methods check for
// that before using it.
ZVSmartColorRangeSlider* ZVSmartColorRangeSliderCell::slider() const
{
    return qobject_cast<ZVSmartColorRangeSlider*>(controlView());
}

double ZVSmartColorRangeSliderCell::knobThickness() const
{
    return knobNormal().width();
}

void ZVSmartColorRangeSliderCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    // The track goes first so that the knob lies over it.
    drawBarInside(painter, frame, false);
    drawKnob(painter);
}

void ZVSmartColorRangeSliderCell::drawKnob(QPainter& painter, const QRectF& knobRect)
{
    ZVSmartColorRangeSlider* owner = slider();
    const QImage& image = owner && owner->isMouseDowned() ? knobPressed().image() : knobNormal().image();
    // Centred across the knob rectangle and rounded to whole coordinates: a 15-wide image in a
    // rectangle 20 wide at x = 40 gives 42.5, drawn at 43. The same point is kept for the next
    // press and sent to the rings, so they stay aligned with the image as drawn.
    const QPointF point(roundedf((knobRect.width() - image.width()) / 2 + knobRect.x()), roundedf(knobRect.y() + 6));
    m_lastKnobDrawPoint = point;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(point, image);
    painter.restore();
    if (owner)
        owner->setLastCellKnobDrawPoint(point);
}

// Expects slider() to be non-null, which the tracking methods check first. A value of 50 out of
// 200 passes 0.25 and its half, 0.125; a maximum of 0 passes 0 instead of dividing by it. Without
// a well the animator keeps the target colour it had.
void ZVSmartColorRangeSliderCell::updateAnimator(double value) const
{
    ZVSmartColorRangeSlider* owner = slider();
    ZVSmartColorAnimator& animator = owner->animator();
    const float n = maxValue() > 0 ? float(value) / float(maxValue()) : 0.0f;
    animator.setNormalizedDiameter(n, n / 2);
    if (const std::optional<ci::Color> color = owner->targetColor())
        animator.setTargetColor(*color);
}

// The value is set, read back and then restored, so the answer is what the cell really holds for
// that point while the cell itself ends up unchanged.
double ZVSmartColorRangeSliderCell::valueForTrackingPoint(const QPointF& point)
{
    const double before = doubleValue();
    setDoubleValue(valueForPoint(point));
    const double value = doubleValue();
    setDoubleValue(before);
    return value;
}

bool ZVSmartColorRangeSliderCell::startTrackingAt(const QPointF& startPoint, QWidget* controlView)
{
    if (ZVSmartColorRangeSlider* owner = slider()) {
        // The order matters: pressing creates the ring window, the knob point then has a view to
        // go to, and the animator gets range and colour before its fade starts, so the first mask
        // already shows the pressed value.
        owner->setMouseDowned(true);
        owner->setLastCellKnobDrawPoint(m_lastKnobDrawPoint);
        updateAnimator(valueForTrackingPoint(startPoint));
        owner->animator().startAnimationToMask();
    }
    return UmbraSliderCell::startTrackingAt(startPoint, controlView);
}

bool ZVSmartColorRangeSliderCell::continueTracking(const QPointF& lastPoint, const QPointF& currentPoint,
                                                   QWidget* controlView)
{
    ZVSmartColorRangeSlider* owner = slider();
    if (!owner || !owner->isMouseDowned())
        return false;
    // The base class moves the value and decides whether tracking goes on; the mask is then
    // refreshed from the current point, whatever that answer is.
    const bool goOn = UmbraSliderCell::continueTracking(lastPoint, currentPoint, controlView);
    updateAnimator(valueForTrackingPoint(currentPoint));
    owner->animator().updateMaskImage();
    return goOn;
}

void ZVSmartColorRangeSliderCell::stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView,
                                               bool mouseIsUp)
{
    if (ZVSmartColorRangeSlider* owner = slider()) {
        // Tracking that ends with the button still down keeps the pressed state, yet the mask
        // fades back either way.
        if (mouseIsUp)
            owner->setMouseDowned(false);
        // Uses the value the cell has settled on, not the stop point, so the preview ends on the
        // range actually held.
        updateAnimator(doubleValue());
        owner->animator().startAnimationFromMask();
        // Repaints the slider so that the knob returns to its normal image after a release.
        owner->update();
    }
    UmbraSliderCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
}

// The ring window and its rings.

ZVSmartColorSliderAnimationWindow::ZVSmartColorSliderAnimationWindow(QWidget* palette)
    : QWidget(palette), m_contentView(new ZVSmartColorSliderAnimationWindowContentView(this))
{
    // Mouse events pass through to the controls below, and without a background of its own the
    // overlay shows nothing but the rings.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ZVSmartColorSliderAnimationWindow::resizeEvent(QResizeEvent*)
{
    // The view fills the window exactly, so the margin offset added to knob points holds in its
    // coordinates as well.
    m_contentView->setGeometry(rect());
}

ZVSmartColorSliderAnimationWindowContentView::ZVSmartColorSliderAnimationWindowContentView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    ZVSmartColorRangeImages::registerImages();
    m_ring1 = UmbraImages::imageNamed(QStringLiteral("RadiusRingSmall"));
    m_ring2 = UmbraImages::imageNamed(QStringLiteral("RadiusRingMiddle"));
    m_ring3 = UmbraImages::imageNamed(QStringLiteral("RadiusRingBig"));
}

// Each ring takes a third of the progress: at 0.5 the small ring is full, the middle one is at
// about 0.5 and the big one still at 0. The clamp holds finished rings at 1 and waiting ones at 0,
// and running the progress backwards removes the big ring first.
void ZVSmartColorSliderAnimationWindowContentView::updateRingsWithProgress(float progress, const QPointF& point)
{
    m_animationProgress = std::clamp(progress, 0.0f, 1.0f);
    m_baseRingsPoint = point;
    const auto fraction = [this](float start) {
        return std::clamp((m_animationProgress - start) / 0.3333f, 0.0f, 1.0f);
    };
    m_fractionR1 = fraction(0.0f);
    m_fractionR2 = fraction(0.3333f);
    m_fractionR3 = fraction(0.6666f);
    update();
}

// The animator supplies progress alone, so the last known knob position is kept.
void ZVSmartColorSliderAnimationWindowContentView::_update_rings_with_progress(float progress)
{
    updateRingsWithProgress(progress, m_baseRingsPoint);
}

void ZVSmartColorSliderAnimationWindowContentView::updatePositionOnly(const QPointF& point)
{
    // The slider reports its knob on every paint; stopping here when nothing moved avoids a
    // needless redraw of the overlay.
    if (point == m_baseRingsPoint)
        return;
    m_baseRingsPoint = point;
    // Asked while the slider paints its knob: drawn with the same frame.
    update();
}

// The stored point is the knob image's top left, so half the knob is added: with a 15 × 15 knob,
// (70, 26) gives a centre of (77.5, 33.5).
QPointF ZVSmartColorSliderAnimationWindowContentView::ringsCentre() const
{
    const QSizeF knob = knobNormal().size();
    return m_baseRingsPoint + QPointF(knob.width() / 2, knob.height() / 2);
}

void ZVSmartColorSliderAnimationWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPointF centre = ringsCentre();
    for (const auto& [ring, fraction] : {std::pair{&m_ring1, m_fractionR1}, {&m_ring2, m_fractionR2}, {&m_ring3, m_fractionR3}}) {
        // Rings that have not begun to show are skipped, so at progress 0 the view paints nothing
        // even though its window stays visible.
        if (fraction <= 0 || ring->isNull())
            continue;
        // The fraction sets opacity only; each ring keeps its size, and the spreading effect comes
        // from larger rings appearing in turn.
        painter.setOpacity(fraction);
        painter.drawImage(centre - QPointF(ring->width() / 2.0, ring->height() / 2.0), *ring);
    }
}
