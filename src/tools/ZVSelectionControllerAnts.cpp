// The marching ants: the outline drawn in the canvas's overlay with the
// "selection_pattern" brush, its phase clock and the dissolve that dims it.

#include "tools/ZVSelectionController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraImages.h"
#include "tools/ZVSelectionControllerCanvas.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

const QString kPatternName = QStringLiteral("selection_pattern");
// The pattern repeats every 8 rows, which divides the phase's 16 steps.
constexpr int kPatternSize = 8;

// The nearest whole number of v in single precision, halves away from zero.
int roundSingle(double v)
{
    return int(std::round(float(v)));
}

// Seconds on a clock that never runs backwards, so setting the system time can't make a fade jump.
// Only the difference between two readings has a meaning.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool applicationModalWindowUp()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    return application && application->modalWindow();
}

} // namespace

// The clocks.

void ZVSelectionController::setUpAnimations()
{
    // An empty environment gets both default hooks filled in, so no tick meets a missing clock or
    // modal test. The timers are wired here but not started.
    setAnimationEnvironment({});
    m_selectionAnimation.setInterval(kAnimationIntervalMilliseconds);
    m_dissolveSelectionAnimation.setInterval(kAnimationIntervalMilliseconds);
    QObject::connect(&m_selectionAnimation, &QTimer::timeout, [this] { _adjustSelectionAnimationState(); });
    QObject::connect(&m_dissolveSelectionAnimation, &QTimer::timeout,
                     [this] { _adjustDissolveSelectionAnimationState(); });
}

void ZVSelectionController::setAnimationEnvironment(ZVSelectionAnimationEnvironment environment)
{
    if (!environment.now)
        environment.now = steadySeconds;
    if (!environment.isModalWindowUp)
        environment.isModalWindowUp = applicationModalWindowUp;
    m_animationEnvironment = std::move(environment);
}

void ZVSelectionController::_setSelectionAnimationState(std::int32_t state)
{
    // A C++ remainder keeps the sign of its left operand, so one % isn't enough for a negative
    // sum: -3 stays -3, plus 16 is 13, and the last % leaves 13. A sum of 18 goes to 2, 18 and 2.
    // The tick's countdown relies on the range 0 to 15.
    m_selectionAnimationState = ((state + kPatternPhaseOffset) % 16 + 16) % 16;
}

void ZVSelectionController::_adjustSelectionAnimationState()
{
    ZVSelectionControllerCanvas* canvas = currentCanvas();
    // Only the main document window's ants march.
    if (!canvas || !canvas->isWindowMain())
        return;
    // With the canvas outside the main window the tick has already returned, so the phase stands
    // still and a modal window that opens or closes is noticed on a later tick.
    const bool modal = m_animationEnvironment.isModalWindowUp();
    // m_modalDissolveState remembers what the last tick acted on, so a fade starts once, on the
    // change. Without it each tick under a modal window would call dissolveSelection again and
    // reset its time stamp.
    if (!m_modalDissolveState && modal) {
        dissolveSelection();
        m_modalDissolveState = true;
    } else if (m_modalDissolveState && !modal) {
        dissolveSelectionBack();
        m_modalDissolveState = false;
    }
    if (--m_selectionAnimationState < 0)
        m_selectionAnimationState = 15;
    // A delegate may remove itself when told.
    const auto delegates = m_selectionAnimationRedisplayDelegates;
    // The copy holds shared pointers, so a delegate that drops out during the loop lives until the
    // loop ends, and one removed by an earlier delegate is still told this once.
    for (const auto& delegate : delegates)
        delegate->_selectionAnimationDidAdjustAnimationState();
    setNeedsDisplaySelection();
}

void ZVSelectionController::_addSelectionAnimationRedisplayDelegate(
    std::shared_ptr<ZVSelectionAnimationRedisplayDelegate> delegate)
{
    if (delegate)
        m_selectionAnimationRedisplayDelegates.push_back(std::move(delegate));
}

void ZVSelectionController::_removeSelectionAnimationRedisplayDelegate(
    const ZVSelectionAnimationRedisplayDelegate* delegate)
{
    std::erase_if(m_selectionAnimationRedisplayDelegates,
                  [delegate](const auto& held) { return held.get() == delegate; });
}

void ZVSelectionController::_startSelectionAnimation()
{
    // Starting a running QTimer begins its interval anew, so without the isActive test a quick run
    // of selection changes could keep putting off the next tick.
    if (!m_selectionAnimation.isActive() && !m_selectionAnimationPaused)
        m_selectionAnimation.start();
}

void ZVSelectionController::_stopSelectionAnimation()
{
    m_selectionAnimation.stop();
}

void ZVSelectionController::pauseSelectionAnimation()
{
    // The flag outlasts the stop: _startSelectionAnimation refuses while it is set, so a selection
    // change during the pause can't restart the ants.
    m_selectionAnimationPaused = true;
    _stopSelectionAnimation();
}

void ZVSelectionController::resumeSelectionAnimation()
{
    m_selectionAnimationPaused = false;
    if (!m_selectionAnimation.isActive() && (hasSelection() || !m_selectionAnimationRedisplayDelegates.empty()))
        _startSelectionAnimation();
}

void ZVSelectionController::_checkAnimationAfterSelectionChange()
{
    // The kept outline's memory goes with the selection.
    if (!hasSelection())
        m_antsRaster = {};
    if (!hasSelection() && m_selectionAnimationRedisplayDelegates.empty())
        _stopSelectionAnimation();
    else
        _startSelectionAnimation();
    // Redraws the whole overlay, because after a deselect setNeedsDisplaySelection returns early
    // and wouldn't mark the place where the old outline still stands.
    if (ZVSelectionControllerCanvas* canvas = currentCanvas())
        canvas->setOverlayNeedsDisplay();
}

// The dissolve.

void ZVSelectionController::dissolveSelection()
{
    // m_dissolveProgress is left alone, so a fade turned round halfway goes on from its present
    // value, say 40, without a jump in opacity.
    m_dissolveSelectionAnimationIsAnimatingToOpaque = false;
    // Holds the time of the last step, not a difference. Stamping it here keeps the idle time
    // before the fade out of the first step.
    m_dissolveDelta = m_animationEnvironment.now();
    if (!m_dissolveSelectionAnimation.isActive())
        m_dissolveSelectionAnimation.start();
}

void ZVSelectionController::dissolveSelectionBack()
{
    m_dissolveSelectionAnimationIsAnimatingToOpaque = true;
    m_dissolveDelta = m_animationEnvironment.now();
    if (!m_dissolveSelectionAnimation.isActive())
        m_dissolveSelectionAnimation.start();
}

void ZVSelectionController::_adjustDissolveSelectionAnimationState()
{
    const double now = m_animationEnvironment.now();
    // Real time, not ticks: a full fade takes an eighth of a second.
    const double step = (now - m_dissolveDelta) * kDissolveSpeed;
    m_dissolveProgress = m_dissolveSelectionAnimationIsAnimatingToOpaque ? float(m_dissolveProgress - step)
                                                                         : float(m_dissolveProgress + step);
    // Progress 0 is opaque and 100 the dimmest. Steps follow elapsed time and seldom land on an
    // end, so both ends clamp and stop the timer: 98 plus a step of 5 is 103, which becomes 100.
    if (m_dissolveProgress < 0.0001f) {
        m_dissolveProgress = 0;
        m_dissolveSelectionAnimation.stop();
    } else if (m_dissolveProgress > 99.99f) {
        m_dissolveProgress = 100;
        m_dissolveSelectionAnimation.stop();
    }
    setNeedsDisplaySelection();
    m_dissolveDelta = now;
}

// Drawing.

QImage ZVSelectionController::selectionPatternImage()
{
    // The static initialiser runs once, on the first call and before the lookup below. A pixel
    // with x + y of 3 is black, of 4 white and of 8 black again, so the tile repeats without a
    // seam.
    static const bool registered = UmbraImages::registerImage(
        kPatternName, {kPatternSize, kPatternSize}, [](QPainter& painter, const QSize& size) {
            // Diagonal stripes, four pixels black and four white.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    painter.fillRect(x, y, 1, 1, ((x + y) / 4) % 2 == 0 ? Qt::black : Qt::white);
        });
    Q_UNUSED(registered);
    return UmbraImages::imageNamed(kPatternName);
}

QBrush ZVSelectionController::selectionPatternColorWithOpacity(double opacity)
{
    static const QBrush shared(selectionPatternImage());
    if (std::abs(opacity - 1.0) < 0.001)
        return shared;
    const QImage pattern = selectionPatternImage();
    QImage faded(pattern.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, pattern);
    painter.end();
    return QBrush(faded);
}

double ZVSelectionController::selectionOpacityForDissolveProgress(float dissolveProgress)
{
    // Cut to whole percent, so the pattern kept by updateAntsRaster is rebuilt only when the
    // percentage changes: progress 0 gives 1.0, 100 gives 0.2, and 33 gives 73.6, cut to 0.73.
    return std::trunc((100.0 - double(dissolveProgress)) * 0.8 + 20.0) / 100.0;
}

QRect ZVSelectionController::selectionRectangle(const ZVSelectionEdge& edge, platform::Point maskOffset, double zoom)
{
    const double x = edge.x + maskOffset.x;
    const double y = edge.y + maskOffset.y;
    // Each side is rounded from its own coordinate, so neighbours share a border: at zoom 1.5,
    // pixel 1 spans 2 to 3 and pixel 2 spans 3 to 5. At zoom 0.25, pixel 0 spans 0 to 0, an empty
    // line that updateAntsRaster skips.
    const int left = roundSingle(x * zoom);
    const int right = roundSingle((x + 1) * zoom);
    const int bottom = roundSingle(y * zoom);
    const int top = roundSingle((y + 1) * zoom);
    // Each line is one overlay pixel thick, just inside the selected pixel.
    switch (edge.kind) {
    // The edge's own pixel lies outside the selection, so the line falls just beyond it, with y
    // pointing up. Pixel (2, 3) at zoom 4 spans columns 8 to 12 and rows 12 to 16: kAbove draws
    // row 11, kLeft column 12, kBelow row 16 and the default column 7.
    case ZVSelectionEdge::kAbove:
        return QRect(left, bottom - 1, right - left, 1);
    case ZVSelectionEdge::kLeft:
        return QRect(right, bottom, 1, top - bottom);
    case ZVSelectionEdge::kBelow:
        return QRect(left, top, right - left, 1);
    default:
        return QRect(left - 1, bottom, 1, top - bottom);
    }
}

std::vector<QRect> ZVSelectionController::selectionRectangles(std::span<const ZVSelectionEdge> edges,
                                                              platform::Point maskOffset, double zoom)
{
    std::vector<QRect> rects(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        rects[i] = selectionRectangle(edges[i], maskOffset, zoom);
    return rects;
}

bool ZVSelectionController::drawInOverlayWindowPointerRect(QPainter& painter, const platform::Rect& dirtyRect)
{
    if (m_selectionDrawingDisabled || m_edges.empty())
        return false;
    ZVSelectionControllerCanvas* canvas = currentCanvas();
    if (!canvas)
        return false;
    const platform::Size base = canvas->baseSize();
    const platform::Rect flipped = selectionRectInViewCoordinates();
    if (!platform::intersectsRect(flipped, {0, 0, base.width, base.height}))
        return false;

    // Drawing positions are image points times the zoom from the image's
    // bottom-left corner, y up; only the outline's area that is repainted.
    const double zoom = canvas->zoom();
    const platform::Point origin = canvas->overlayPointFromBasePoint({0, 0});
    // The rectangle's y runs down from the image's top. In an image 100 high, one at y 10 and 20
    // high has its lower side 70 above the bottom.
    const double bottom = modelImageSize().height - (flipped.origin.y + flipped.size.height);
    const QRect outline(int(std::floor(flipped.origin.x * zoom)) - 1, int(std::floor(bottom * zoom)) - 1,
                        int(std::ceil(flipped.size.width * zoom)) + 3, int(std::ceil(flipped.size.height * zoom)) + 3);
    const QRect dirty = QRectF(dirtyRect.origin.x - origin.x, dirtyRect.origin.y - origin.y, dirtyRect.size.width,
                               dirtyRect.size.height)
                            .toAlignedRect();
    const QRect area = outline & dirty;
    if (area.isEmpty())
        return false;

    // QPainter costs far more a rectangle than the pixels do: the outline is
    // laid down in a layer of the area, then drawn once. Where rectangles
    // meet, a pixel is written once, so a translucent outline is as even as
    // an opaque one. The outline's pixels are kept between ticks; a tick
    // only lays the pattern at its phase over them.
    updateAntsRaster(area, zoom, selectionOpacityForDissolveProgress(m_dissolveProgress));
    AntsRaster& raster = m_antsRaster;
    const int width = area.width();
    const int patternHeight = raster.pattern.height();
    const int phase = _selectionAnimationPatternPhase();
    const auto wrap = [](int v, int period) { return ((v % period) + period) % period; };
    const int top = area.bottom();
    for (int row = 0; row < area.height(); ++row) {
        // The layer's row 0 is the area's top row; the pattern's rows run
        // down the overlay and move up with the phase.
        const int y = top - row;
        // wrap keeps the index valid when y - phase is negative: with 8 rows, -1 wraps to 7 and
        // reads row 0, while 0 reads row 7. Image rows count down where y counts up, hence the
        // subtraction from patternHeight - 1.
        const QRgb* pattern =
            raster.tiledPatternRows.data() + qsizetype(patternHeight - 1 - wrap(y - phase, patternHeight)) * width;
        const std::uint8_t* covered = raster.coverage.data() + qsizetype(row) * width;
        // Coverage is 0 or 1, so 0u minus it is all zeros or all ones. A zero word is a
        // transparent pixel, and the loop writes the full row, so nothing from the last tick
        // stays.
        auto* out = reinterpret_cast<QRgb*>(raster.layer.scanLine(row));
        for (int x = 0; x < width; ++x)
            out[x] = pattern[x] & (0u - QRgb(covered[x]));
    }
    const QImage& layer = raster.layer;
    // One blit in the device's own orientation.
    const QRectF target = painter.transform().mapRect(QRectF(area).translated(origin.x, origin.y));
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target.topLeft(), layer);
    painter.restore();
    return false;
}

// Rebuilds only what went stale: coverage when the edges, offset, zoom or area change, the pattern
// when the opacity changes, and the tiled rows after either. The phase is no input, so a tick that
// changes only the phase rebuilds nothing here.
void ZVSelectionController::updateAntsRaster(const QRect& area, double zoom, double opacity)
{
    AntsRaster& raster = m_antsRaster;
    const int width = area.width();
    const bool sameOutline = raster.edgesGeneration == m_edgesGeneration && raster.maskOffset == m_maskOffset
        && raster.zoom == zoom && raster.area == area;
    if (!sameOutline) {
        raster.coverage.assign(std::size_t(width) * std::size_t(area.height()), 0);
        const int top = area.bottom();
        for (const ZVSelectionEdge& edge : m_edges) {
            const QRect r = selectionRectangle(edge, m_maskOffset, zoom) & area;
            if (r.isEmpty())
                continue;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                // Taking off area.left() lets overlay columns index the row directly. The right
                // side of a QRect is inclusive, hence the + 1 in the fill.
                std::uint8_t* row = raster.coverage.data() + qsizetype(top - y) * width - area.left();
                std::fill(row + r.left(), row + r.right() + 1, std::uint8_t(1));
            }
        }
        if (raster.layer.size() != area.size())
            raster.layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    }
    if (!sameOutline || raster.patternOpacity != opacity) {
        if (raster.patternOpacity != opacity) {
            raster.pattern =
                selectionPatternColorWithOpacity(opacity).textureImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            raster.patternOpacity = opacity;
        }
        const int patternWidth = raster.pattern.width();
        const int patternHeight = raster.pattern.height();
        raster.tiledPatternRows.resize(std::size_t(width) * std::size_t(patternHeight));
        // The stripes are anchored to the overlay, not to the area, so they don't shift when a
        // different part is repainted: a left side of -3 with a pattern 8 wide starts at column 5.
        const int firstColumn = ((area.left() % patternWidth) + patternWidth) % patternWidth;
        for (int patternRow = 0; patternRow < patternHeight; ++patternRow) {
            const auto* source = reinterpret_cast<const QRgb*>(raster.pattern.constScanLine(patternRow));
            QRgb* tiled = raster.tiledPatternRows.data() + qsizetype(patternRow) * width;
            for (int x = 0, column = firstColumn; x < width; ++x) {
                tiled[x] = source[column];
                if (++column == patternWidth)
                    column = 0;
            }
        }
    }
    raster.edgesGeneration = m_edgesGeneration;
    raster.maskOffset = m_maskOffset;
    raster.zoom = zoom;
    raster.area = area;
}
