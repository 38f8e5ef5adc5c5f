/*
 * Turns a drag on the canvas into a rectangular or oval selection and draws its marching outline
 * until the button comes up. The press and each drag event store two ends in m_selectionInfo;
 * updateSelectionWithSelectionContext turns them into corner pixels, both inclusive, which the
 * outline, the size label and the final selection all read. In these image coordinates y grows
 * upward, so top is the larger value. The press puts the delegate in the view's chain and on the
 * selection's animation clock, and the release undoes both. Oval mode is a flag on this same tool;
 * a companion tool supplies its antialias option, icon and constraint rule.
 */
#include "tools/ZVRectangularSelectionTool.h"

#include "controls/UmbraImages.h"
#include "controls/ZVInfoLabelsController.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPlatformMatrix.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVEllipticalSelectionTool.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionControllerViewCanvas.h"
#include "tools/ZVSelectionModeMatrix.h"
#include "tools/ZVSelectionToolImages.h"
#include "tools/ZVSelectionTypeButtonCell.h"
#include "tools/ZVToolsController.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// The tool in the canvas's chain, only to draw its outline in the overlay,
// and on the ants' clock. Events keep going to the tool through the tool
// event tracker. The tool clears its pointer when it goes.
class ZVRectangularSelectionTool::Delegate final : public ZVViewInterfaceProtocol,
                                                   public ZVViewOverlayDrawProtocol,
                                                   public ZVSelectionAnimationRedisplayDelegate {
public:
    explicit Delegate(ZVRectangularSelectionTool* tool) : tool(tool) {}

    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    // The tool invalidates the overlay itself, through redisplayOverlayOfZVView, whenever the
    // outline or the ants' phase changes.
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override
    {
        return tool && tool->drawInOverlayWindowPointerRect(context);
    }
    void _selectionAnimationDidAdjustAnimationState() override
    {
        if (tool)
            tool->_selectionAnimationDidAdjustAnimationState();
    }

    // Not owned. It becomes null in the tool's destructor while a shared pointer elsewhere may
    // still hold the delegate, hence the tests in the callbacks above.
    ZVRectangularSelectionTool* tool;
};

namespace {

// Asks for the key's state at the moment of the call instead of reading the event's modifiers, so
// Space can be tested in the same way as Shift and Option.
bool keyDown(quint16 code) { return ZVKeyboardState::isKeyDown(code); }

// Null when the view has no chain or the chain is of another type; callers must test the result.
ZVViewInterfaceController* interfaceControllerOf(const ZVView& view)
{
    return dynamic_cast<ZVViewInterfaceController*>(view.viewInterfaceController());
}

// Null without a model or with a selection controller of another type; callers then leave out the
// selection work.
ZVSelectionController* selectionOf(const ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

// The mode indexes the array directly, so it must be 0 to 3: new, add, subtract, intersect. The
// cursors are built once, on the first call.
const QCursor& crossCursor(int mode)
{
    static const std::array<QCursor, 4> cursors = [] {
        // The images have to be registered before cursorWithImage looks them up by name.
        registerSelectionToolImages();
        const QPoint hotSpot(9, 7);
        return std::array<QCursor, 4>{ZVCursorExtensions::cursorWithImage(QStringLiteral("Cross"), hotSpot),
                                      ZVCursorExtensions::cursorWithImage(QStringLiteral("CrossPlus"), hotSpot),
                                      ZVCursorExtensions::cursorWithImage(QStringLiteral("CrossMinus"), hotSpot),
                                      ZVCursorExtensions::cursorWithImage(QStringLiteral("CrossIntersection"),
                                                                          hotSpot)};
    }();
    return cursors[std::size_t(mode)];
}

// The palette cells' images; copies kept for the life of the process.
const QImage& paletteCellImage(bool elliptical)
{
    static const QImage rectangle = UmbraImages::imageNamed(QStringLiteral("Rectangular_marquee"));
    static const QImage ellipse = UmbraImages::imageNamed(QStringLiteral("Elliptical_marquee"));
    return elliptical ? ellipse : rectangle;
}

} // namespace

ZVRectangularSelectionTool::ZVRectangularSelectionTool() : m_delegate(std::make_shared<Delegate>(this))
{
    registerSelectionToolImages();
}

ZVRectangularSelectionTool::~ZVRectangularSelectionTool()
{
    // Going away in the middle of a drag must not leave the outline's delegate in the view's
    // chain. Outside a drag m_dragView is null and there is nothing to remove.
    if (m_dragView)
        if (ZVViewInterfaceChain* chain = m_dragView->viewInterfaceController())
            chain->removeDelegateWithName(interfaceDelegateName);
    // The animation clock may still hold the delegate, so its later ticks have to find a null
    // tool.
    m_delegate->tool = nullptr;
}

void ZVRectangularSelectionTool::awakeFromNib()
{
    // Only a missing mode is given the default 0; a stored one is kept.
    if (!optionValue(modeOptionName).isValid())
        setOptionValue(0, modeOptionName);
    // Rectangle needs no call. Going through setEllipticalMode also brings the palette image and
    // the other dependents into line with the restored option.
    if (optionValue(isEllipticalOptionName).toBool())
        setEllipticalMode(true);
}

ZVEllipticalSelectionTool* ZVRectangularSelectionTool::ellipticalSelectionTool() const
{
    // Looked up on first use and then cached. A failed lookup stays null and is tried again at the
    // next call, so callers must cope with null until the tools controller and the companion are
    // there.
    if (!m_ellipticalSelectionTool && toolsController())
        m_ellipticalSelectionTool = dynamic_cast<ZVEllipticalSelectionTool*>(
            toolsController()->toolOfClass(ZVEllipticalSelectionTool::staticClassName));
    return m_ellipticalSelectionTool;
}

// Cursors and icons.

QCursor ZVRectangularSelectionTool::newSelectionCursor() { return crossCursor(0); }
QCursor ZVRectangularSelectionTool::addSelectionCursor() { return crossCursor(1); }
QCursor ZVRectangularSelectionTool::minusSelectionCursor() { return crossCursor(2); }
QCursor ZVRectangularSelectionTool::intersectionSelectionCursor() { return crossCursor(3); }

QImage ZVRectangularSelectionTool::iconForAnimation()
{
    if (m_ellipticalMode) {
        if (ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool())
            return elliptical->iconForAnimation();
        return UmbraImages::imageNamed(QStringLiteral("SelectOvalBig"));
    }
    return UmbraImages::imageNamed(QStringLiteral("SelectMarquee"));
}

// Options.

QWidget* ZVRectangularSelectionTool::makeOptionsView()
{
    auto* page = new QWidget;
    page->setObjectName(settingsIdentifier());
    page->setMinimumHeight(60);

    m_toolModeMatrix = makeToolModeMatrix(page, paletteCellImage(false), paletteCellImage(true),
                                          m_ellipticalMode ? 1 : 0, [this](int tag) {
                                              // Sets the flag directly, because the matrix already
                                              // shows the clicked cell; setEllipticalMode would
                                              // select that cell again.
                                              m_ellipticalMode = tag == 1;
                                              toolModeChanged();
                                          });

    ZVSelectionModeMatrix* modes = makeSelectionModeMatrix(page);
    modes->move(68, 10);

    if (ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool()) {
        // The companion makes the check box but it sits on this page, and toolModeChanged shows or
        // hides it later. Without a companion the page simply has none.
        ZVPlatformButton* antialias = elliptical->makeAntialiasButton(page);
        antialias->setGeometry(10, 36, 160, 18);
        antialias->setVisible(m_ellipticalMode);
    }
    return page;
}

void ZVRectangularSelectionTool::loadSettingsFromPreferences()
{
    ZVSelectionTool::loadSettingsFromPreferences();
    // The companion is never selected, so its options are never loaded on
    // their own: the check box follows its key whenever these are shown.
    if (ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool())
        elliptical->restoreAntialiasFromPreferences();
}

// The tool mode.

void ZVRectangularSelectionTool::setEllipticalMode(bool elliptical)
{
    m_ellipticalMode = elliptical;
    // The matrix exists only once the options page has been made, and the mode can be set before
    // that, as awakeFromNib does.
    if (m_toolModeMatrix)
        m_toolModeMatrix->selectCellWithTag(elliptical ? 1 : 0);
    toolModeChanged();
}

void ZVRectangularSelectionTool::toggleEllipticalcMode() { setEllipticalMode(!m_ellipticalMode); }

// Brings everything that depends on the mode into line: the stored default, the palette cell, the
// check box, the large icon and the cursor. m_ellipticalMode must already hold the new value,
// since each step reads it.
void ZVRectangularSelectionTool::toolModeChanged()
{
    platform::UserDefaults::standardUserDefaults().setBool(m_ellipticalMode, ellipticalModeKey);
    ZVToolsController* controller = toolsController();
    if (controller)
        controller->changeToolsMatrixCellImageOfTag(ZVToolsController::tagFromToolClass(className()),
                                                    paletteCellImage(m_ellipticalMode));
    if (ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool())
        if (ZVPlatformButton* antialias = elliptical->antialiasButton())
            antialias->setVisible(m_ellipticalMode);
    // The large icon belongs to the selected tool, so a change made while another tool is selected
    // leaves it alone.
    if (controller && controller->selectedTool() == this)
        controller->setAnimationViewToImage(iconForAnimation());
    if (ZVView* view = currentMainView())
        view->updateCursor();
}

// Rectangles are always kept to the image; for ovals the companion decides, and without one they
// are free. The comparison with this prevents endless recursion if the companion is this very
// object.
bool ZVRectangularSelectionTool::constrainToView()
{
    if (!drawsEllipse())
        return true;
    ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool();
    return elliptical && elliptical != this ? elliptical->constrainToView() : false;
}

void ZVRectangularSelectionTool::_setFromCenter(bool fromCenter)
{
    // An unchanged flag costs no recalculation. During a drag a change reshapes the outline at
    // once, without waiting for the pointer to move; between drags only the flag changes, and the
    // next press sets it afresh.
    if (m_selectionInfo.fromCenter == fromCenter)
        return;
    m_selectionInfo.fromCenter = fromCenter;
    if (m_dragView)
        updateSelectionWithSelectionContext(&m_selectionInfo, *m_dragView);
}

void ZVRectangularSelectionTool::_setConstrainToSquare(bool constrainToSquare)
{
    // Works like _setFromCenter: the stored ends stay as they are and only the corners derived
    // from them change.
    if (m_selectionInfo.constrainToSquare == constrainToSquare)
        return;
    m_selectionInfo.constrainToSquare = constrainToSquare;
    if (m_dragView)
        updateSelectionWithSelectionContext(&m_selectionInfo, *m_dragView);
}

// The drag.

void ZVRectangularSelectionTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                             ZVView& view)
{
    m_ellipticalModeOnMouseDown = m_ellipticalMode;
    // The base class goes first, as the action type tested next and the selection mode read below
    // depend on how it takes the press. A press it keeps for something else starts no outline.
    ZVSelectionTool::mouseDownAt(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn)
        return;
    m_dragView = &view;
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->addDelegate(m_delegate, kInterfaceDelegatePriority, interfaceDelegateName);

    ZVRectangularSelectionInfo& info = m_selectionInfo;
    // Cleared before the first update, which only ever sets the flag for a real movement; a value
    // left from an earlier drag would make a plain click count as a shape.
    info.isSelectionValid = false;
    const platform::Point p = toolPoint(point, view);
    // In the other modes Shift and Option chose the mode; pressed again
    // during the drag they still constrain.
    const bool newMode = info.selectionMode == 0;
    info.constrainToSquare = newMode && keyDown(platform::MacKey::Shift);
    info.fromCenter = newMode && keyDown(platform::MacKey::Option);
    // Both ends start on the same point, so the first update yields a single pixel that is not yet
    // valid and is not drawn.
    info.startPoint = info.currentPoint = p;
    info.isInAction = true;
    updateSelectionWithSelectionContext(&info, view);

    if (ZVSelectionController* selection = selectionOf(view)) {
        // Paired with the removal and stop in mouseUpAt. The clock's ticks make the ants march
        // even while the pointer rests.
        selection->_addSelectionAnimationRedisplayDelegate(m_delegate);
        selection->_startSelectionAnimation();
    }
}

void ZVRectangularSelectionTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                                ZVView& view)
{
    ZVSelectionTool::mouseDraggedTo(point, modifiers, event, view);
    if (selectionActionType() != kActionOwn)
        return;
    ZVRectangularSelectionInfo& info = m_selectionInfo;
    const platform::Point p = toolPoint(point, view);
    if (info.isInAction && keyDown(platform::MacKey::Space)) {
        // The outline moves instead of resizing.
        redisplayOverlayOfZVView(view, info);
        // Shifts the start by the pointer's step since the last event, before currentPoint is
        // overwritten. With start (10, 10), current (30, 20) and a new point (35, 22), the start
        // becomes (15, 12) and the ends stay 20 by 10 apart.
        info.startPoint = {info.startPoint.x + (p.x - info.currentPoint.x),
                           info.startPoint.y + (p.y - info.currentPoint.y)};
    }
    info.currentPoint = p;
    updateSelectionWithSelectionContext(&info, view);
}

void ZVRectangularSelectionTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                           ZVView& view)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    if (selectionActionType() == kActionOwn) {
        ZVRectangularSelectionInfo& info = m_selectionInfo;
        // Invalidates the outline's area while the corners still describe it, so that it is erased
        // once isInAction is false.
        redisplayOverlayOfZVView(view, info);
        if (ZVSelectionController* selection = selectionOf(view)) {
            selection->_removeSelectionAnimationRedisplayDelegate(m_delegate.get());
            selection->_stopSelectionAnimation();
        }
        // The corners of the last update are used; the release point itself is not read. The valid
        // flag survives a drag that comes back to its start: in mode 0 such a drag selects
        // nothing, while the other modes still apply the one pixel.
        if (info.isSelectionValid && (info.startPoint != info.currentPoint || info.selectionMode != 0))
            _actuallySelectRect(rectToSelectFromSelectionInfo(info), info.selectionMode, view);
        info.isSelectionValid = false;
        info.isInAction = false;
    }
    // Done for every action type, not just the tool's own, so no release leaves the delegate in
    // the chain.
    if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
        chain->removeDelegateWithName(interfaceDelegateName);
    m_dragView = nullptr;
    ZVSelectionTool::mouseUpAt(point, modifiers, event, view);
    m_ellipticalModeOnMouseDown = false;
}

platform::Rect ZVRectangularSelectionTool::rectToSelectFromSelectionInfo(const ZVRectangularSelectionInfo& info)
{
    const platform::Point topLeft = info.selectionTopLeftPoint;
    const platform::Point bottomRight = info.selectionBottomRightPoint;
    // The corners are inclusive pixels, hence the + 1: columns 10 to 19 give a width of 10, and
    // one pixel gives 1 by 1. The origin is the lower left corner, as y grows upward.
    return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x + 1, topLeft.y - bottomRight.y + 1};
}

platform::Rect ZVRectangularSelectionTool::snappedRectWithDefaultSettings(const platform::Rect& rect,
                                                                          const ZVView& view, float* xAccuracy,
                                                                          float* yAccuracy) const
{
    return view.snappedRect(rect, nullptr, true, false, nullptr, false, platform::zeroRect, xAccuracy, yAccuracy);
}

// Derives the corners from the two ends in a fixed order: validity, clamping, rounding to pixels,
// snapping, then square and centre. The ends are only read, so a key change can run it again with
// the same points.
void ZVRectangularSelectionTool::updateSelectionWithSelectionContext(ZVRectangularSelectionInfo* context,
                                                                     ZVView& view)
{
    if (!context)
        return;
    ZVRectangularSelectionInfo& info = *context;
    // Invalidates the old outline before the corners change; the call at the end does the same for
    // the new one. Without this one, traces of a shrinking outline would remain.
    redisplayOverlayOfZVView(view, info);

    const float z = view.zoom();
    const double width = view.baseSize().width;
    const double height = view.baseSize().height;
    const bool constrained = constrainToView();

    // Valid once the pointer moved more than three view points from the press.
    const float t = 3.0f / z;
    // At zoom 2 the threshold is 1.5 image pixels, at zoom 0.5 it is 6. Moving back under it does
    // not clear the flag, so a shape can be made very small once the drag has begun.
    if (std::abs(float(info.startPoint.x - info.currentPoint.x)) > t
        || std::abs(float(info.startPoint.y - info.currentPoint.y)) > t)
        info.isSelectionValid = true;
    // A kept-in shape that lies wholly outside the image selects nothing. The 1 by 1 rectangles
    // give the ends an area even when they coincide. The flag returns by itself once a later
    // update finds the drag over the image.
    const platform::Rect ends = platform::unionRect({info.startPoint, {1, 1}}, {info.currentPoint, {1, 1}});
    if (constrained && !platform::intersectsRect(ends, {0, 0, width, height}))
        info.isSelectionValid = false;

    platform::Point s = info.startPoint;
    platform::Point c = info.currentPoint;
    if (constrained) {
        s = constrainPoint(s, view);
        c = constrainPoint(c, view);
    }

    // Pixel indices: the pixel under each point.
    const float h = 0.5f / z;
    // The added half view point matters less as the zoom grows: at zoom 1, x 10.6 becomes 11,
    // while at zoom 8, x 10.9 stays 10.
    const float x1 = std::floor(float(s.x) + h);
    const float y1 = std::ceil(float(s.y) - h);
    const float x2 = std::floor(float(c.x) + h);
    const float y2 = std::ceil(float(c.y) - h);
    float left = std::min(x1, x2);
    float right = std::max(x1, x2);
    float top = std::max(y1, y2);
    float bottom = std::min(y1, y2);

    // Snapping in flipped image coordinates, below 400 %.
    if (z < 4) {
        // The upper left and lower right corners are snapped separately, as empty rectangles. Only
        // top and right may need the one pixel step, so only their accuracies are asked for.
        float a = 0;
        const platform::Rect upper =
            snappedRectWithDefaultSettings({left, height - top, 0, 0}, view, nullptr, &a);
        // Back to upward y. In an image 100 high, top row 58 is passed as 42; if that snaps to 40,
        // the result is 60, and the step below makes it row 59, whose upper edge is at 60.
        float snappedTop = float(height - upper.origin.y);
        // The upper edge of the top row then lies on the snap line.
        if (std::abs(a) < 0.0001f || std::abs(top - snappedTop) >= 0.0001f)
            snappedTop -= 1;
        float b = 0;
        const platform::Rect lower =
            snappedRectWithDefaultSettings({right, height - bottom, 0, 0}, view, &b, nullptr);
        // The same for columns: a line at x 80 must end the shape with column 79. The left and
        // bottom edges need no step, because a pixel's index is already the position of its left
        // or lower edge.
        float snappedRight = float(lower.origin.x);
        // The right edge of the last column then lies on the snap line.
        if (std::abs(b) < 0.0001f || std::abs(right - snappedRight) >= 0.0001f)
            snappedRight -= 1;
        const float snappedBottom = float(height - lower.origin.y);
        // A shape one pixel wide (or high) is not snapped on that axis.
        if (std::abs(left - right) >= 0.0001f) {
            left = float(upper.origin.x);
            right = snappedRight;
        }
        if (std::abs(top - bottom) >= 0.0001f) {
            top = snappedTop;
            bottom = snappedBottom;
        }
    }

    // The press's side and the pointer's side.
    const float ys = y1 > y2 ? top : bottom;
    // Compares with the snapped side, so the square and centre modes below measure from the edges
    // after snapping, not from the raw points.
    const float yc = ys > y2 ? bottom : top;
    const float xs = x2 > x1 ? left : right;
    const float xc = x2 > xs ? right : left;
    // In rectangle mode the far edge stays in the image.
    const auto keepInImage = [constrained](float centre, float radius, double size) {
        if (!constrained)
            return radius;
        // Shortens the radius to the nearer border: in a width of 100, centre 10 with radius 30
        // gives 10, and centre 90 with radius 30 gives 9, as the last column is 99.
        if (centre - radius < 0)
            return std::abs(centre);
        if (centre + radius > float(size - 1))
            return std::abs(float(size - 1) - centre);
        return radius;
    };
    if (info.constrainToSquare && info.fromCenter) {
        const float rx = keepInImage(xs, std::abs(xs - xc), width);
        const float ry = keepInImage(ys, std::abs(ys - yc), height);
        // The smaller radius wins after both were limited, so the square fits the image on both
        // axes.
        const float d = std::min(rx, ry);
        left = xs - d;
        right = xs + d;
        bottom = ys - d;
        top = ys + d;
    } else if (info.constrainToSquare) {
        const float dx = xs - xc;
        const float dy = ys - yc;
        // The shorter side sets the square, which grows from the press towards the pointer. Press
        // (10, 50) and pointer (40, 30) give d = 20: columns 10 to 30 and rows 30 to 50, 21 pixels
        // each way.
        const float d = std::min(std::abs(dx), std::abs(dy));
        left = dx > 0 ? xs - d : xs;
        right = dx > 0 ? xs : xs + d;
        bottom = dy > 0 ? ys - d : ys;
        top = dy > 0 ? ys : ys + d;
    } else if (info.fromCenter) {
        const float rx = keepInImage(xs, std::abs(xs - xc), width);
        const float ry = keepInImage(ys, std::abs(ys - yc), height);
        // The press's pixel is the middle, so sizes are odd: centre 50 with radius 10 covers
        // columns 40 to 60, 21 pixels.
        left = xs - rx;
        right = xs + rx;
        bottom = ys - ry;
        top = ys + ry;
    }
    // Both edges can snap to one line. At x 80 left becomes 80 and right 79; the swap restores the
    // order that the inclusive widths rely on.
    if (left > right)
        std::swap(left, right);
    if (bottom > top)
        std::swap(bottom, top);
    info.selectionTopLeftPoint = {left, top};
    info.selectionBottomRightPoint = {right, bottom};

    // The label shows the size that would be selected. Hiding uses sharedInstanceIfExists, so a
    // controller is not created merely to hide nothing.
    if (info.isSelectionValid) {
        const QString label = QString::asprintf(ZVLocalizedString("W: %d px, H: %d px").toUtf8().constData(),
                                                int(right - left + 1), int(top - bottom + 1));
        ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(lastPointerScreenLocation(), label, {10, 10},
                                                                         false, 0, false);
    } else if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists()) {
        labels->hideLabelAfterDelay(0, false);
    }
    redisplayOverlayOfZVView(view, info);
}

void ZVRectangularSelectionTool::_actuallySelectRect(const platform::Rect& rect, std::int32_t mode, ZVView& view)
{
    ZVSelectionController* selection = selectionOf(view);
    if (!selection)
        return;
    if (!drawsEllipse()) {
        selection->selectRect(rect, mode);
        return;
    }
    const ZVEllipticalSelectionTool* elliptical = ellipticalSelectionTool();
    // Without a companion to ask, the oval is antialiased.
    selection->selectOvalInRect(rect, mode, !elliptical || elliptical->shouldAntialiasSelection());
}

// The outline.

platform::Rect ZVRectangularSelectionTool::_rectForRedisplayngSelectionInfo(const ZVRectangularSelectionInfo& info,
                                                                           const ZVView& view) const
{
    const float z = view.zoom();
    const double left = info.selectionTopLeftPoint.x;
    const double top = info.selectionTopLeftPoint.y;
    const double right = info.selectionBottomRightPoint.x;
    const double bottom = info.selectionBottomRightPoint.y;
    // View units, with a spare image pixel at the left and bottom only. At zoom 2, columns 10 to
    // 19 give 18 to 40, and 40 is exactly the shape's right edge; the outset below adds the margin
    // there and absorbs the rounding.
    const platform::Rect area{std::floor(float(left - 1) * z), std::floor(float(bottom - 1) * z),
                              std::ceil(float(right - left + 2) * z), std::ceil(float(top - bottom + 2) * z)};
    return platform::insetRect(area, -2, -2);
}

void ZVRectangularSelectionTool::redisplayOverlayOfZVView(ZVView& view, const ZVRectangularSelectionInfo& info)
{
    const ZVViewInterfaceController* chain = interfaceControllerOf(view);
    if (!chain)
        return;
    const platform::Rect area = _rectForRedisplayngSelectionInfo(info, view);
    // Only the origin is converted; the size is used unchanged in the overlay.
    const platform::Point origin = chain->getOverlayViewPointFromZVViewPoint(area.origin);
    ZVSelectionControllerViewCanvas(view).setOverlayNeedsDisplayInRect({origin, area.size});
}

void ZVRectangularSelectionTool::_selectionAnimationDidAdjustAnimationState()
{
    if (ZVView* view = m_dragView ? m_dragView.data() : currentMainView())
        redisplayOverlayOfZVView(*view, m_selectionInfo);
}

bool ZVRectangularSelectionTool::drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context)
{
    ZVView* view = m_dragView ? m_dragView.data() : currentMainView();
    // Until the drag passes the threshold in updateSelectionWithSelectionContext there is no
    // outline, so a click does not flash one.
    if (context.painter && view && m_selectionInfo.isInAction && m_selectionInfo.isSelectionValid)
        _actuallyDrawCurrentSelection(*context.painter, *view);
    // The delegates behind draw too.
    return false;
}

platform::Rect ZVRectangularSelectionTool::outlineOverlayRect(const ZVView& view) const
{
    const float z = view.zoom();
    const double left = m_selectionInfo.selectionTopLeftPoint.x;
    const double top = m_selectionInfo.selectionTopLeftPoint.y;
    const double right = m_selectionInfo.selectionBottomRightPoint.x;
    const double bottom = m_selectionInfo.selectionBottomRightPoint.y;
    // The view pixels the shape's image pixels cover.
    float l = std::round(float(left) * z);
    // The last view pixel covered, not the one after it: at zoom 2, columns 10 to 19 give 20 to
    // 39. Below 100 % a narrow shape can vanish: at zoom 0.5, column 11 alone gives 6 to 5, a
    // width of 0.
    float r = std::round(float(right + 1) * z) - 1;
    float b = std::round(float(bottom) * z);
    float t = std::round(float(top + 1) * z) - 1;
    // A rectangle's edges are pulled to the frame's border so they stay visible there. An oval is
    // left alone, since moving a side would change its curve.
    if (!drawsEllipse()) {
        const platform::Size frame = view.frame().size;
        l = std::clamp(l, 0.0f, float(frame.width - 1));
        r = std::clamp(r, 0.0f, float(frame.width - 1));
        b = std::clamp(b, 0.0f, float(frame.height - 1));
        t = std::clamp(t, 0.0f, float(frame.height - 1));
    }
    const ZVViewInterfaceController* chain = interfaceControllerOf(view);
    const platform::Point o = chain ? chain->getOverlayViewPointFromZVViewPoint({l, b}) : platform::Point{l, b};
    return {o.x, o.y, double(r - l + 1), double(t - b + 1)};
}

void ZVRectangularSelectionTool::_actuallyDrawCurrentSelection(QPainter& painter, const ZVView& view)
{
    const platform::Rect r = outlineOverlayRect(view);
    // Shapes too small for the zoom round to nothing and are not drawn, though they can still be
    // selected.
    if (r.size.width <= 0 || r.size.height <= 0)
        return;
    const ZVSelectionController* selection = selectionOf(view);
    const int phase = selection ? selection->_selectionAnimationPatternPhase() : 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QBrush pattern = ZVSelectionController::selectionPatternColor();
    const QRectF outline(r.origin.x, r.origin.y, r.size.width, r.size.height);
    if (!drawsEllipse()) {
        // The frame stays put while the pattern slides under it by the phase, which makes the ants
        // march.
        pattern.setTransform(QTransform::fromTranslate(0, phase));
        // A frame one unit wide inside the rectangle.
        painter.fillRect(QRectF(outline.left(), outline.top(), outline.width(), 1), pattern);
        painter.fillRect(QRectF(outline.left(), outline.bottom() - 1, outline.width(), 1), pattern);
        painter.fillRect(QRectF(outline.left(), outline.top(), 1, outline.height()), pattern);
        painter.fillRect(QRectF(outline.right() - 1, outline.top(), 1, outline.height()), pattern);
    } else {
        pattern.setTransform(QTransform::fromTranslate(0, 2 * phase));
        painter.setPen(QPen(pattern, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so half a unit inward keeps the one unit line inside the
        // rectangle.
        painter.drawEllipse(outline.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.restore();
}
