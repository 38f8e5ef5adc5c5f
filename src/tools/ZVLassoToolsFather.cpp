/*
 * Keeps the lasso path in progress and draws it over the canvas for the tools derived from this
 * class. Points enter through addPoint, stay in m_info in image units, and are converted to
 * overlay positions at each draw, so zooming needs no change to the path. The anti-alias state is
 * mirrored between a field, a check box and a stored option. Space sets a hand-mode flag that the
 * derived tools read to scroll instead of adding points.
 */
#include "tools/ZVLassoToolsFather.h"

#include "controls/UmbraCheckBoxCell.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVLassoToolImages.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionControllerViewCanvas.h"
#include "tools/ZVToolsController.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

ZVLassoToolsFather::ZVLassoToolsFather()
{
    registerLassoToolImages();
    // Brings the check box in line when the stored option changes. setAntialias itself stores
    // nothing, so following the option does not write it again.
    followOption(antialiasOptionName, [this](const QVariant&) { restoreAntialiasFromPreferences(); });
}

ZVLassoToolsFather::~ZVLassoToolsFather() { removeAllPoints(); }

// The path.

void ZVLassoToolsFather::addPoint(platform::Point point)
{
    // Constrained before the comparison, so two inputs that end up on the same point are stored
    // once. Only the last point is compared; a path may cross or return to earlier ones.
    const platform::Point p = constrainAddedPoint(point);
    if (m_info.pointsCount > 0 && m_info.points[std::size_t(m_info.pointsCount - 1)] == p)
        return;
    // The vector's size and pointsCapacity grow together: the first point makes room for 20, and
    // the 21st for 40.
    if (m_info.pointsCount == m_info.pointsCapacity) {
        m_info.pointsCapacity += kPointsStorageStep;
        m_info.points.resize(std::size_t(m_info.pointsCapacity));
    }
    m_info.points[std::size_t(m_info.pointsCount++)] = p;
}

// All three are reset together. If the old capacity stayed, the next addPoint would skip the
// resize and write into an empty vector.
void ZVLassoToolsFather::removeAllPoints()
{
    m_info.points = {};
    m_info.pointsCapacity = 0;
    m_info.pointsCount = 0;
}

void ZVLassoToolsFather::removeLastPoint()
{
    // Lowers the count and leaves the storage alone, so the next addPoint reuses the slot. An
    // empty path stays empty.
    if (m_info.pointsCount > 0)
        --m_info.pointsCount;
}

std::vector<platform::Point> ZVLassoToolsFather::pathPoints() const
{
    // Copies just the used entries: with three points in storage for 20, the result has three.
    return {m_info.points.begin(), m_info.points.begin() + m_info.pointsCount};
}

// Anti-aliasing.

void ZVLassoToolsFather::setAntialias(bool antialias)
{
    m_antialias = antialias;
    if (m_antialiasButton)
        m_antialiasButton->setState(antialias ? ZVOnState : ZVOffState);
}

void ZVLassoToolsFather::restoreAntialiasFromPreferences()
{
    const QVariant stored = optionValue(antialiasOptionName);
    // With nothing stored the present state is kept, which is on for a new tool.
    if (stored.isValid())
        setAntialias(stored.toInt() == ZVOnState);
}

ZVPlatformButton* ZVLassoToolsFather::makeAntialiasButton(QWidget* parent)
{
    auto* button = new ZVPlatformButton(parent);
    button->setObjectName(QStringLiteral("antialiasButton"));
    button->setCell(std::make_unique<UmbraCheckBoxCell>(ZVLocalizedString("Anti-alias")));
    button->setButtonType(ZVSwitchButton);
    button->setState(m_antialias ? ZVOnState : ZVOffState);
    button->setAction([this, button](QWidget*) {
        // The field changes before the option is stored, so a restore set off by followOption
        // reads the same state.
        m_antialias = button->state() == ZVOnState;
        setOptionValue(button->state(), antialiasOptionName);
    });
    m_antialiasButton = button;
    return button;
}

// Points and drawing.

platform::Point ZVLassoToolsFather::snappedLassoPointFromPoint(platform::Point point, const ZVView& view) const
{
    return view.snappedBasePoint(point);
}

platform::Point ZVLassoToolsFather::_overlayPointFromViewBasePoint(platform::Point point, float zoom,
                                                                   const ZVViewInterfaceController* chain)
{
    // The added 1 undoes the offset of the stored points, and the 1 taken off afterwards is in
    // view pixels. At zoom 2, a stored (10, 9) gives x = 20 and y = round(2 × 10) − 1 = 19.
    // Without a chain the view point is returned as it is.
    const platform::Point v{std::round(float(point.x) * zoom), std::round(zoom * float(point.y + 1)) - 1};
    return chain ? chain->getOverlayViewPointFromZVViewPoint(v) : v;
}

QPainterPath ZVLassoToolsFather::_lassoBezier(const ZVView& view) const
{
    QPainterPath path;
    if (m_info.pointsCount == 0)
        return path;
    const auto* chain = dynamic_cast<const ZVViewInterfaceController*>(view.viewInterfaceController());
    const float z = view.zoom();
    const platform::Point first = _overlayPointFromViewBasePoint(m_info.points[0], z, chain);
    path.moveTo(first.x, first.y);
    for (std::int32_t i = 1; i < m_info.pointsCount; ++i) {
        const platform::Point p = _overlayPointFromViewBasePoint(m_info.points[std::size_t(i)], z, chain);
        path.lineTo(p.x, p.y);
        // Starts a new subpath at the same place, so neighbouring segments are stroked separately,
        // with no joins. A path of one point holds just a move and draws nothing.
        path.moveTo(p.x, p.y);
    }
    return path;
}

void ZVLassoToolsFather::drawPath(QPainter& painter, const ZVView& view,
                                  const std::vector<std::pair<platform::Point, platform::Point>>& faintSegments) const
{
    const auto* selection =
        view.magickWand() ? dynamic_cast<const ZVSelectionController*>(view.magickWand()->selectionController()) : nullptr;
    // Without a selection controller the phase is 0: the path is still drawn, but its pattern
    // stands still.
    const int p = selection ? selection->_selectionAnimationPatternPhase() : 0;
    const auto* chain = dynamic_cast<const ZVViewInterfaceController*>(view.viewInterfaceController());
    const float z = view.zoom();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shifts the pattern, not the lines: phase 3 moves it three pixels right and three down, and a
    // changing phase makes the ants march.
    const QTransform phase = QTransform::fromTranslate(p, p);
    QBrush faint = ZVSelectionController::selectionPatternColorWithOpacity(0.4);
    faint.setTransform(phase);
    painter.setPen(QPen(faint, 1));
    for (const auto& [from, to] : faintSegments) {
        const platform::Point a = _overlayPointFromViewBasePoint(from, z, chain);
        const platform::Point b = _overlayPointFromViewBasePoint(to, z, chain);
        painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    // The path is stroked after the faint segments, so it covers them where they overlap.
    QBrush full = ZVSelectionController::selectionPatternColor();
    full.setTransform(phase);
    painter.strokePath(_lassoBezier(view), QPen(full, 1));
    painter.restore();
}

void ZVLassoToolsFather::redisplayOverlay(ZVView& view) { ZVSelectionControllerViewCanvas(view).setOverlayNeedsDisplay(); }

// Space and the hand.

void ZVLassoToolsFather::_spaceKeyChangedIsPressedNow(bool isDown)
{
    // The flag is set before the cursor refresh, because the cursor depends on it.
    setHandToolMode(isDown);
    if (ZVView* view = currentMainView())
        view->updateCursor();
}

// Null without a tools controller or when it has no hand tool; callers have to test for it.
ZVHandTool* ZVLassoToolsFather::_handTool() const
{
    return toolsController() ? dynamic_cast<ZVHandTool*>(toolsController()->toolOfClass(ZVHandTool::staticClassName))
                             : nullptr;
}

void ZVLassoToolsFather::scrollWithEvent(const ZVViewEvent& event, ZVView& view)
{
    // The sign of deltaY is turned for the hand tool: deltas (3, 5) are passed as (3, −5). With no
    // hand tool the canvas stays put.
    if (ZVHandTool* hand = _handTool())
        hand->scrollByDelta({event.deltaX, -event.deltaY}, view);
}

void ZVLassoToolsFather::keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                        ZVView& view)
{
    ZVSelectionTool::keyDownAtPoint(point, modifiers, event, view);
    if (event.keyCode == platform::MacKey::Space)
        _spaceKeyChangedIsPressedNow(true);
}

void ZVLassoToolsFather::keyUpAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSelectionTool::keyUpAtPoint(point, modifiers, event, view);
    if (event.keyCode == platform::MacKey::Space)
        _spaceKeyChangedIsPressedNow(false);
}

void ZVLassoToolsFather::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSelectionTool::mouseUpAt(point, modifiers, event, view);
    // Ends hand mode even if Space is still down, so the next path starts by adding points.
    // Overrides that need the flag must read it before calling this.
    setHandToolMode(false);
}

// Cursors.

const QCursor& ZVLassoToolsFather::freehandCursor(int mode)
{
    // Built on first use, because QCursor needs a running GUI application. The array lasts for the
    // whole process, so the returned references stay valid.
    static const std::array<QCursor, 4> cursors = [] {
        registerLassoToolImages();
        const QPoint hotSpot(4, 17);
        std::array<QCursor, 4> made;
        const char* names[] = {"LassoMouseCursor", "LassoCursorPlus", "LassoCursorMinus", "LassoCursorIntersection"};
        for (int i = 0; i < 4; ++i)
            made[std::size_t(i)] = ZVCursorExtensions::cursorWithImage(QString::fromLatin1(names[i]), hotSpot);
        return made;
    }();
    // Modes out of range are clamped: −1 gives the new-selection cursor and 7 the intersection
    // one.
    return cursors[std::size_t(std::clamp(mode, 0, 3))];
}

const QCursor& ZVLassoToolsFather::polygonalCursor(int mode)
{
    static const std::array<QCursor, 4> cursors = [] {
        registerLassoToolImages();
        // The first corner of the polygon outline at cursor size, so a click lands where the drawn
        // line begins.
        const QPoint hotSpot(6, 16);
        std::array<QCursor, 4> made;
        const char* names[] = {"PolyLassoCursor", "PolyLassoCursorAdd", "PolyLassoCursorRemove",
                               "PolyLassoCursorIntersection"};
        for (int i = 0; i < 4; ++i)
            made[std::size_t(i)] = ZVCursorExtensions::cursorWithImage(QString::fromLatin1(names[i]), hotSpot);
        return made;
    }();
    return cursors[std::size_t(std::clamp(mode, 0, 3))];
}
