/*
 * Draws the crop frame over the canvas and turns pointer and key input into changes of the crop
 * area, its centre and the image's rotation. The area and centre live in the ZVCropOperation
 * looked up through m_mainView, while the press, the drag kind and the rotation so far are kept
 * here. A press picks its drag kind from the hit zones recorded by the last drawing; area and
 * rotation drags are then recomputed from the state at the press, and the release commits a
 * rotation or runs a double click's crop. Modifier changes and the autoscroll timer send synthetic
 * drags down the same path. Widget points run y down, overlay points y up, and canvas units become
 * view points when multiplied by the zoom.
 */
#include "transform/ZVCropOverlayContentView.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/ZVInfoLabelsController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerEditor.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVTool.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayWindow.h"
#include "transform/ZVCropTool.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformTools.h"

#include "ci/Filter.h"

#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The snapshot turned for the view. Zoomed out, the layer comes in as its
// reduced copy brought to the canvas's size: it is read at the reduced size
// and put back at the canvas's, so the turn samples the reduced copy and
// the view's own reduction cancels the last scale, as the transform preview
// does.
class TurnedSnapshotFilter final : public ci::Filter {
public:
    TurnedSnapshotFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        // Built once on first use and shared by all instances, which is why it can be handed out
        // by reference.
        static const ci::FilterDescription d{
            .name = "ZVTurnedSnapshotFilter",
            .displayName = "ZVTurnedSnapshotFilter",
            .categories = {"CICategoryStillImage"},
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputTransform", ci::Value::Kind::Transform),
                       ci::numberInput("inputLevelOfDetail", "CIAttributeTypeScalar", 1.0, 0.001, 1.0)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const ci::AffineTransform turn = transformValue("inputTransform");
        const double lod = numberValue("inputLevelOfDetail");
        // Written as a negation so that a NaN level also takes the plain turn, along with 0,
        // negative values and everything from 1 up. Past this point 1 / lod is finite.
        if (!(lod > 0 && lod < 1))
            return input.imageByApplyingTransform(turn, ci::Sampling::Linear);
        const ci::AffineTransform reduce = ci::AffineTransform::scale(lod, lod);
        const ci::AffineTransform enlarge = ci::AffineTransform::scale(1 / lod, 1 / lod);
        // The steps multiply out to the turn alone, since each reduction is undone by an
        // enlargement. At a level of 0.25 a layer 4000 wide is resampled to 1000, turned at that
        // size, and scaled by 4 at the end.
        return input.imageByApplyingTransform(reduce, ci::Sampling::Linear)
            .imageByApplyingTransform(enlarge.concatenated(turn).concatenated(reduce), ci::Sampling::Linear)
            .imageByApplyingTransform(enlarge, ci::Sampling::Linear);
    }
};

// Single precision, halves away from zero.
double rounded(double value) { return double(std::round(float(value))); }
int roundedInt(double value) { return int(std::round(float(value))); }

QColor white(double level, double alpha) { return QColor::fromRgbF(float(level), float(level), float(level), float(alpha)); }

// These alphas are not the final ones: paintEvent multiplies the whole drawing by the overlay's
// own alpha.
const QColor kShade = white(0.2, 0.9);
const QColor kCropArea = white(0.9, 0.07);
const QColor kFrame = white(0.9, 0.8);
const QColor kHandleFill = white(0.5, 1);
const QColor kCentreDisc = white(0.4, 0.7);

constexpr quint16 kSpaceKeyCode = platform::MacKey::Space;
// A float on purpose of type: the angle code below works in single precision throughout, and a
// double here would promote its expressions.
constexpr float kPi = 3.14159265358979323846f;

QRectF qRect(const platform::Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
platform::Rect pRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
// Both types list the matrix in the same order, so the fields carry over one to one without
// transposing.
QTransform qTransform(const ci::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

// The frame rectangle f with the thirds lines, none across below 10.
QPainterPath framePath(double x, double y, double w, double h)
{
    QPainterPath frame;
    frame.addRect(x, y, w, h);
    // The two directions are tested separately, so a wide, flat frame keeps its upright lines and
    // loses the level ones. A height of 100 puts lines at 33 and 67; rounding keeps them on whole
    // units.
    if (h >= 10)
        for (const double at : {rounded(h / 3), rounded(2 * (h / 3))}) {
            frame.moveTo(x, y + at);
            frame.lineTo(x + w, y + at);
        }
    if (w >= 10)
        for (const double at : {rounded(w / 3), rounded(2 * (w / 3))}) {
            frame.moveTo(x + at, y);
            frame.lineTo(x + at, y + h);
        }
    return frame;
}

// The 38 × 38 square about a centre.
platform::Rect centerSquare(platform::Point c) { return {c.x - 19, c.y - 19, 38, 38}; }

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

ZVCropOverlayContentView::ZVCropOverlayContentView(QWidget* parent)
    : QWidget(parent), m_self(std::make_shared<QPointer<ZVCropOverlayContentView>>(this))
{
    // Qt passes mouse events through to the widgets underneath, so the mouse methods of this class
    // run when they are called with a ZVViewEvent, not through Qt's own mouse handlers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);

    // Comes before the cursors and the centre image, which are looked up by name just below.
    registerTransformImages();
    m_moveCursor = ZVCursorExtensions::cursorWithImageCentredHotSpot(QStringLiteral("HandCursor"));
    m_resizeTopBottom = ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor();
    m_resizeBottomTop = ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor();
    // Named for the edge: the top and bottom edges move up and down.
    m_resizeHorizontal = ZVCursorExtensions::zanvoraResizeVerticalCursor();
    m_resizeVertical = ZVCursorExtensions::zanvoraResizeHorizontalCursor();
    m_centerMoveCursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("TransformPointer"), {1, 1});
    m_cropCenterImage = UmbraImages::imageNamed(QStringLiteral("CropCenterPoint"));

    m_autoscrollTimer.setInterval(ZVView::kAutoscrollInterval);
    connect(&m_autoscrollTimer, &QTimer::timeout, this, &ZVCropOverlayContentView::_scrollTimer);

    // The closure holds the shared pointer box and not this, so it can outlive the view: the
    // destructor empties the box and the closure then finds null.
    const std::shared_ptr<QPointer<ZVCropOverlayContentView>> self = m_self;
    m_flagsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        UmbraContentView::FlagsChangedNotification, nullptr, [self](const platform::Notification& notification) {
            const std::shared_ptr<const QKeyEvent> key = UmbraContentView::keyEventFromNotification(notification);
            if (!*self || !key)
                return;
            // The key event carries no pointer position, so the current one is filled in, along
            // with the modifiers translated from Qt's.
            ZVViewEvent event;
            event.type = ZVViewEvent::Type::FlagsChanged;
            event.modifierFlags = platform::KeyCodes::modifierFlagsFromQt(key->modifiers());
            event.screenLocation = QCursor::pos();
            (*self)->flagsChanged(event);
        });
}

ZVCropOverlayContentView::~ZVCropOverlayContentView()
{
    // Besides ending the observation, the destructor empties the shared box at once, before Qt
    // would clear the QPointer itself. Other holders of the box, such as the layer editor's
    // selector, then stop calling into a half-destroyed view.
    platform::NotificationCenter::defaultCenter().removeObserver(m_flagsObserver);
    *m_self = nullptr;
}

ZVCropOperation* ZVCropOverlayContentView::cropOperation() const
{
    // Looked up on every call and not stored, so a change of operation is seen at once. Callers
    // must expect null, also when there is no main view.
    return m_mainView ? ZVCropTool::cropOperationOfView(*m_mainView) : nullptr;
}

bool ZVCropOverlayContentView::shouldConstrain() const
{
    const ZVCropOperation* crop = cropOperation();
    const platform::Size size = crop ? crop->cropConstrainSize() : platform::Size{};
    // Both sides must be positive. cornerDragRect divides width by height under this condition, so
    // a size with one side at zero counts as no constraint.
    return size.width > 0 && size.height > 0;
}

platform::Rect ZVCropOverlayContentView::localCropRect() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return platform::zeroRect;
    const platform::Rect zoomed = crop->zoomedCropArea();
    // Only the origin is mapped. The zoomed size is already in view units, and the overlay uses
    // the same scale.
    return {crop->overlayPointFromViewPoint(zoomed.origin), zoomed.size};
}

platform::Point ZVCropOverlayContentView::localCenterPoint() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView)
        return {};
    // The centre is stored in canvas units and must be scaled before it is mapped: a centre of
    // (100, 50) at zoom 0.5 is the view point (50, 25).
    const float zoom = m_mainView->zoom();
    const platform::Point c = crop->cropCenter();
    return crop->overlayPointFromViewPoint({double(float(c.x) * zoom), double(float(c.y) * zoom)});
}

platform::Rect ZVCropOverlayContentView::roiForCropLayer(const std::shared_ptr<IMBitmapLayer>& layer,
                                                         const platform::Rect& currentRect) const
{
    // A turned image reaches into the rectangle from anywhere in the layer.
    if (m_mouseDragTransform.isIdentity() || !layer)
        return currentRect;
    return layer->layerRect();
}

// Drawing.

void ZVCropOverlayContentView::paintEvent(QPaintEvent* event)
{
    // The drawing is kept in m_keptImage and redone when its inputs change or when the dirty
    // rectangle reaches beyond the part last drawn. Other paints copy from the image.
    const QRect dirty = event->rect();
    const KeptDrawing drawing = currentDrawing();
    // A new image has undefined contents, so the description of the old drawing is dropped with it
    // and the branch below has to redraw.
    if (m_keptImage.size() != size()) {
        m_keptImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_keptDrawing.reset();
    }
    // On this path nothing is drawn, so the cursor check that ends drawCropInImage has to be made
    // here, or a canvas scrolled under a resting pointer could leave the wrong cursor.
    if (m_keptDrawing == drawing && m_keptRect.contains(dirty)) {
        if (drawing.hasCrop)
            checkCursorForEvent();
    } else {
        // Drawn from clear, as on a new image.
        QPainter clear(&m_keptImage);
        // Source mode overwrites. With the default mode, filling with a transparent colour would
        // change nothing and the old frame would show through.
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(dirty, Qt::transparent);
        // Qt allows one active painter on an image at a time, and drawCropInImage opens its own.
        clear.end();
        // Turned to y up for the overlay: in a view 100 high, a dirty strip from y 10 with height
        // 20 becomes one from y 70.
        drawCropInImage(m_keptImage, {double(dirty.x()), double(height() - dirty.y() - dirty.height()),
                                      double(dirty.width()), double(dirty.height())});
        m_keptDrawing = drawing;
        // Just this part is known to match the description. Pixels outside it may be older, so a
        // later paint reaching beyond it draws again.
        m_keptRect = dirty;
    }
    // A child widget has no window alpha of its own.
    QPainter painter(this);
    painter.setOpacity(ZVCropOverlayWindow::alphaValue);
    painter.drawImage(dirty, m_keptImage, dirty);
}

ZVCropOverlayContentView::KeptDrawing ZVCropOverlayContentView::currentDrawing() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return {};
    // This must hold every value that drawCropInImage reads from the operation. One that is left
    // out could change without a redraw, and the kept image would go on showing the old state.
    return {true, localCropRect(), crop->cropTransform().value_or(ci::AffineTransform::identity()), shouldConstrain(),
            localCenterPoint()};
}

void ZVCropOverlayContentView::drawCropInImage(QImage& image, const platform::Rect& dirtyRect)
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return;
    QPainter painter(&image);
    // Overlay coordinates are y up from the lower-left corner.
    const QTransform overlay(1, 0, 0, -1, 0, image.height());
    painter.setTransform(overlay);
    platform::Rect r = localCropRect();
    // A one-unit pen along the full width would put the right side of the frame just past the
    // area, so the outline is drawn one short. The height is shortened in the same way for h
    // below.
    r.size.width -= 1;

    // The shade covers the whole dirty part first, and the crop area then replaces it in Source
    // mode. Blended on top instead, the area would stay as dark as its surroundings.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(qRect(dirtyRect), kShade);
    const ci::AffineTransform t = crop->cropTransform().value_or(ci::AffineTransform::identity());
    // In Qt the left factor applies first, so the crop transform works in y-up coordinates and the
    // flip follows. The other order would turn the frame the opposite way.
    painter.setTransform(qTransform(t) * overlay);
    painter.fillRect(qRect(r), kCropArea);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height - 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.strokePath(framePath(x, y, w, h), QPen(kFrame, 1));

    // Drawing also records the hit zones: entry 0 is a placeholder, 1 to 4 are the corners, 5 to 8
    // the middles of the sides, and 9 to 12 strips along the sides. zoneKindAt uses the same index
    // into zoneKinds, so the two tables must stay in step. The zones are kept in the frame's own
    // coordinates, before the crop transform.
    m_cursorRects = {platform::zeroRect,
                     {x, y + h - 8, 8, 8},
                     {x + w - 8, y + h - 8, 8, 8},
                     {x, y, 8, 8},
                     {x + w - 8, y, 8, 8},
                     {x + rounded(w / 2) - 4, y, 8, 8},
                     {x + rounded(w / 2) - 4, y + h - 8, 8, 8},
                     {x, y + rounded(h / 2) - 4, 8, 8},
                     {x + w - 8, y + rounded(h / 2) - 4, 8, 8},
                     {x, y - 7, w + 1, 8},
                     {x, y + h - 1, w, 8},
                     {x - 8, y, 8, h},
                     {x + w, y, 8, h + 1}};
    const bool constrained = shouldConstrain();
    QPainterPath handles;
    for (int entry = 1; entry <= 8; ++entry) {
        const bool middleAcross = entry == 5 || entry == 6;
        const bool middleUp = entry == 7 || entry == 8;
        // At 32 or less a middle handle would crowd the corners: with a width of 32 the corners
        // take 0 to 8 and 24 to 32, and the middle one 12 to 20. Under a constraint only the
        // corners can resize, so the middle handles are left out at any size.
        if ((middleAcross && (w <= 32 || constrained)) || (middleUp && (h <= 32 || constrained)))
            continue;
        handles.addRect(qRect(m_cursorRects[std::size_t(entry)]));
    }
    painter.fillPath(handles, kHandleFill);
    painter.strokePath(handles, QPen(kFrame, 1));

    // The centre mark is drawn without the crop transform, since localCenterPoint already gives
    // its place in the overlay.
    painter.setTransform(overlay);
    if (w >= 50 && h >= 50) {
        const platform::Point c = localCenterPoint();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath disc;
        disc.addEllipse(c.x - 9, c.y - 9, 19, 19);
        painter.fillPath(disc, kCentreDisc);
        painter.strokePath(disc, QPen(kFrame, 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
        // One unsmoothed pixel on a rounded position marks the exact centre inside the soft disc.
        painter.fillRect(QRectF(rounded(c.x), rounded(c.y), 1, 1), kFrame);
    }
    painter.end();
    // The zones have just changed, so the cursor under a resting pointer may have to change with
    // them.
    checkCursorForEvent();
}

QPainterPath ZVCropOverlayContentView::cropBezierPath() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return {};
    // Follows the outline drawn by drawCropInImage, including the sizes shortened by one and the
    // crop transform, so the bounds of this path enclose the turned frame.
    const platform::Rect r = localCropRect();
    const QPainterPath frame = framePath(r.origin.x, r.origin.y, r.size.width - 1, r.size.height - 1);
    return qTransform(crop->cropTransform().value_or(ci::AffineTransform::identity())).map(frame);
}

// Redisplay.

void ZVCropOverlayContentView::displayOverlayRect(const platform::Rect& overlayRect)
{
    // Overlay coordinates are y up; the widget's, y down.
    update(QRectF(overlayRect.origin.x, height() - platform::maxY(overlayRect), overlayRect.size.width,
                  overlayRect.size.height)
               .toAlignedRect());
}

void ZVCropOverlayContentView::displayFrameBounds()
{
    // The negative inset widens the bounds by 30 on each side, which takes in the pen's width.
    // Callers changing the area call this both before and after, so the old frame is erased and
    // the new one drawn.
    displayOverlayRect(platform::insetRect(pRect(cropBezierPath().boundingRect()), -30, -30));
}

void ZVCropOverlayContentView::convertToLocalAndDisplayRect(const platform::Rect& rect)
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView)
        return;
    // The rectangle comes in canvas units, unlike that of displayOverlayRect. Origin and size are
    // both scaled by the zoom, and the result is widened by 10 on each side for what is drawn
    // around the edges.
    const double zoom = m_mainView->zoom();
    const platform::Point origin = crop->overlayPointFromViewPoint({rect.origin.x * zoom, rect.origin.y * zoom});
    const platform::Rect local = ZVCropTool::fixedRect({origin, {rect.size.width * zoom, rect.size.height * zoom}});
    displayOverlayRect(platform::insetRect(local, -10, -10));
}

void ZVCropOverlayContentView::displayCanvas()
{
    const ZVViewApplication* application = ZVView::collaborators().application.get();
    // In full screen the canvas is drawn at once, between the screen updates.
    if (application && application->isFullScreen())
        m_mainView->repaint();
    else
        m_mainView->setNeedsDisplay();
}

// Geometry.

platform::Point ZVCropOverlayContentView::pointer() const
{
    // Reads the real cursor and not an event's position, so that true and synthetic drags measure
    // alike. The y axis is turned to run up from the lower edge, as the hit zones expect.
    const QPoint local = mapFromGlobal(QCursor::pos());
    return {double(local.x()), double(height() - local.y())};
}

int ZVCropOverlayContentView::zoneKindAt(platform::Point point, bool constrained) const
{
    // Runs from the last entry down, so the strips along the sides win over the handles they
    // overlap, and middle handles over corners. Under a constraint it starts at 4 and tests just
    // the corners.
    for (int entry = constrained ? 4 : 12; entry >= 1; --entry)
        if (platform::pointInRect(point, m_cursorRects[std::size_t(entry)]))
            return zoneKinds[std::size_t(entry)];
    return None;
}

platform::Rect ZVCropOverlayContentView::snappedCropAreaRect(const platform::Rect& rect) const
{
    if (!m_mainView)
        return rect;
    // The canvas snaps top-down rectangles.
    const double H = m_mainView->baseSize().height;
    const platform::Rect flipped{rect.origin.x, H - (rect.origin.y + rect.size.height), rect.size.width,
                                 rect.size.height};
    const platform::Rect s = m_mainView->snappedRect(flipped);
    return {s.origin.x, H - (s.origin.y + s.size.height), s.size.width, s.size.height};
}

platform::Point ZVCropOverlayContentView::snappedCropPoint(platform::Point point) const
{
    // A rectangle without size lets a single point use the same snapping.
    return snappedCropAreaRect({point, {0, 0}}).origin;
}

platform::Rect ZVCropOverlayContentView::mirroredAboutPressCenter(const platform::Rect& rect, bool vertical,
                                                                  bool horizontal) const
{
    // The moving edges are the ones the drag kind names; the opposite ones
    // become their mirror images about the centre the area had at the press.
    const platform::Rect& o = m_originalCropRect;
    platform::Rect r = rect;
    // The distance from the centre to the moving edge is doubled to give the size. With the centre
    // at 50, an edge at 20 gives origin 20 and size 60. An edge at 80 gives origin 80 and size
    // -60, so fixedRect has to come last.
    const auto mirror = [](double centre, double edge, double& origin, double& size) {
        const float half = float(centre - edge);
        origin = centre - half;
        size = 2 * double(half);
    };
    const int kind = m_dragType;
    // The flags name the direction of the moving edges, not of the movement: vertical edges change
    // x and the width, horizontal ones y and the height. Corners pass both.
    if (vertical) {
        const bool leftMoves = kind == LeftEdge || kind == LeftHandle || kind == TopLeft || kind == BottomLeft;
        mirror(o.origin.x + o.size.width / 2, leftMoves ? r.origin.x : r.origin.x + r.size.width, r.origin.x,
               r.size.width);
    }
    if (horizontal) {
        const bool bottomMoves = kind == BottomEdge || kind == BottomHandle || kind == BottomLeft || kind == BottomRight;
        mirror(o.origin.y + o.size.height / 2, bottomMoves ? r.origin.y : r.origin.y + r.size.height, r.origin.y,
               r.size.height);
    }
    return ZVCropTool::fixedRect(r);
}

platform::Rect ZVCropOverlayContentView::edgeDragRect(platform::Point delta, quint32 modifierFlags) const
{
    const platform::Rect& o = m_originalCropRect;
    const double right = o.origin.x + o.size.width, top = o.origin.y + o.size.height;
    const double dx = delta.x, dy = delta.y;
    // Starts from the rectangle at the press on each drag, so rounding and snapping do not add up
    // and moving back restores the old size.
    platform::Rect r = o;
    bool vertical = false;
    switch (m_dragType) {
    case LeftEdge:
    case LeftHandle: {
        // Deltas are negative to the right, hence the subtraction. With the area at x 10 and width
        // 100, dragging the left edge 20 to the right gives dx -20, an edge at 30 and a width of
        // 80; the right edge stays.
        const platform::Point s = snappedCropPoint({o.origin.x - dx, o.origin.y});
        r.origin.x = s.x;
        r.size.width = right - s.x;
        vertical = true;
        break;
    }
    case RightEdge:
    case RightHandle:
        // Only the size changes here, because the origin is the fixed side. Dragged past it the
        // size turns negative, which the fixedRect at the end takes up.
        r.size.width = snappedCropPoint({right - dx, top}).x - o.origin.x;
        vertical = true;
        break;
    case TopEdge:
    case TopHandle:
        r.size.height = snappedCropPoint({right, top - dy}).y - o.origin.y;
        break;
    // What remains are the bottom edge and its handle: dragArea sends corners to cornerDragRect
    // and handles a move itself.
    default: {
        const platform::Point s = snappedCropPoint({o.origin.x, o.origin.y - dy});
        r.origin.y = s.y;
        r.size.height = top - s.y;
        break;
    }
    }
    // Option resizes from the centre, so the opposite edge moves too. The flag passed tells which
    // axis is mirrored.
    if (modifierFlags & ZVModifiers::option)
        return mirroredAboutPressCenter(r, vertical, !vertical);
    return ZVCropTool::fixedRect(r);
}

platform::Rect ZVCropOverlayContentView::cornerDragRect(platform::Point delta, quint32 modifierFlags) const
{
    const platform::Rect& o = m_originalCropRect;
    const double right = o.origin.x + o.size.width, top = o.origin.y + o.size.height;
    const int kind = m_dragType;
    const bool leftMoves = kind == TopLeft || kind == BottomLeft;
    const bool topMoves = kind == TopLeft || kind == TopRight;
    const bool constrained = shouldConstrain();
    // The operation is used unchecked: this runs within mouseDragged, which has already returned
    // if there is none.
    const platform::Size constraint = cropOperation()->cropConstrainSize();
    // Meaningful only under a constraint. Without one the height may be 0 and the quotient
    // infinite or NaN, so it must be read inside the constrained branches alone.
    const float ratio = float(constraint.width) / float(constraint.height);

    platform::Point moving{(leftMoves ? o.origin.x : right) - delta.x, (topMoves ? top : o.origin.y) - delta.y};
    if (constrained && !topMoves) {
        // The bottom edge follows the width before snapping.
        const double width = leftMoves ? o.size.width + delta.x : o.size.width - delta.x;
        moving.y = top - double(float(width) / ratio);
    }
    const platform::Point s = snappedCropPoint(moving);
    // The corner opposite the moving one stays fixed. When left or bottom moves, both origin and
    // size change; otherwise the size alone does.
    platform::Rect r{leftMoves ? s.x : o.origin.x, topMoves ? o.origin.y : s.y,
                     leftMoves ? right - s.x : s.x - o.origin.x, topMoves ? s.y - o.origin.y : top - s.y};
    const bool option = modifierFlags & ZVModifiers::option;
    if (constrained) {
        // For the top corners the height can follow the snapped width directly, since the origin
        // at the bottom does not depend on it.
        if (topMoves)
            r.size.height = double(float(r.size.width) / ratio);
        return option ? mirroredAboutPressCenter(r, true, true) : ZVCropTool::fixedRect(r);
    }
    // An area without an aspect (no width or height) is not fitted to it.
    if ((modifierFlags & ZVModifiers::shift) && o.size.width > 0 && o.size.height > 0) {
        // Shift keeps the proportions the area had at the press. Only the fitted size is taken,
        // and the rectangle is then set again from the fixed corner, which would otherwise drift.
        const platform::Size fitted = ZVCropTool::fitRect(r, float(o.size.width / o.size.height)).size;
        r = {leftMoves ? right - fitted.width : o.origin.x, topMoves ? o.origin.y : top - fitted.height, fitted.width,
             fitted.height};
    }
    return option ? mirroredAboutPressCenter(r, true, true) : ZVCropTool::fixedRect(r);
}

// Rotation.

float ZVCropOverlayContentView::shiftSteppedDegrees(float degrees)
{
    // The step down holds for less than 7 degrees above a multiple of 15: 20 becomes 15 and 22
    // becomes 30. Because floor rounds towards minus infinity, -5 is measured from -15 and becomes
    // 0.
    const float step = std::floor(degrees / 15) * 15;
    return degrees - step < 7 ? step : step + 15;
}

int ZVCropOverlayContentView::displayedAngle(float radians, float sumDegrees)
{
    // Gives the angle from -179 to 180 with clockwise positive. A sum of 30 becomes 330 and then
    // -30, one of 350 becomes 10, and 0 becomes 360 and is set back to 0.
    int v = int(std::round(radians * 180 / kPi + sumDegrees));
    v %= 360;
    if (v < 0)
        v += 360;
    v = 360 - v;
    if (v == 360)
        v = 0;
    return v > 180 ? v - 360 : v;
}

float ZVCropOverlayContentView::rotationSincePress(platform::Point p, quint32 modifierFlags) const
{
    const platform::Point c = localCenterPoint();
    // Both this angle and the one saved at the press run from the pointer to the centre, so that
    // shared half turn cancels in the difference.
    float a = std::atan2(float(c.y - p.y), float(c.x - p.x)) - m_mouseDownAngle;
    // Shift steps the turn made since the press, not the total, so an image already turned by 10
    // degrees goes on to 25.
    if (modifierFlags & ZVModifiers::shift)
        a = shiftSteppedDegrees(a * 180 / kPi) * kPi / 180;
    // The difference can fall either side of zero when the pointer crosses the cut of atan2. It is
    // brought into 0 to a full turn, so a small clockwise turn comes out as nearly a full one.
    if (a < 0)
        a += 2 * kPi;
    while (a > 2 * kPi)
        a -= 2 * kPi;
    return a;
}

ci::AffineTransform ZVCropOverlayContentView::rotationAboutCropCenter(float radians) const
{
    const platform::Point c = cropOperation()->cropCenter();
    // The centre is moved to the origin, turned there and moved back; concatenated applies the
    // receiver first. Without the two shifts the image would swing about the canvas's origin.
    return ci::AffineTransform::translation(-c.x, -c.y)
        .concatenated(ci::AffineTransform::rotation(double(radians)))
        .concatenated(ci::AffineTransform::translation(c.x, c.y));
}

void ZVCropOverlayContentView::showRotationPreview()
{
    IMMagickWand* model = m_mainView ? m_mainView->magickWand() : nullptr;
    // Each cast gives null for another type, so with a different renderer, or an overlay layer
    // that is no bitmap, the preview is simply not shown.
    auto* renderer = model ? dynamic_cast<ZVRenderer*>(model->renderer()) : nullptr;
    const auto layer = renderer ? std::dynamic_pointer_cast<IMBitmapLayer>(renderer->overlayLayer()) : nullptr;
    if (!layer)
        return;
    // The editor is made on the first preview and found again on the layer afterwards; later drags
    // just replace its filter.
    ZVLayerEditor::Pointer editor = layer->layerEditor();
    if (!editor) {
        // The snapshot turns as a whole; no pixel is touched until the crop.
        editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
        // The selector stays with the editor, which may outlast this view, so it goes through the
        // shared box and hands back the rectangle as given once the view is gone.
        const std::shared_ptr<QPointer<ZVCropOverlayContentView>> self = m_self;
        editor->setSourceROISelector(
            [self](const std::shared_ptr<IMBitmapLayer>& l, const platform::Rect& rect) {
                return *self ? (*self)->roiForCropLayer(l, rect) : rect;
            },
            self);
        editor->setPreserveTransparencyMode(2);
        layer->setLayerEditor(editor);
    }
    auto filter = std::make_shared<TurnedSnapshotFilter>();
    filter->setValue(ci::Value(m_mouseDragTransform), QStringLiteral("inputTransform"));
    // Kept to the range the filter declares. From zoom 1 up the level is 1, so the filter turns
    // the layer without reducing it first.
    filter->setValue(ci::Value(std::clamp(double(m_mainView->zoom()), 0.001, 1.0)), QStringLiteral("inputLevelOfDetail"));
    // A new filter on each drag carries the new transform, which is the whole one since the start
    // and not a step added to the last.
    editor->setFilter(std::move(filter));
}

// Cursors.

int ZVCropOverlayContentView::rotateCursorIndexForAngle(float radians)
{
    // The direction from the centre to the pointer, counter-clockwise from the right.
    const float d = 360 - ((radians / -kPi) * 180 + 180);
    for (int i = 0; i < 8; ++i)
        if (float(45 * i - 23) < d && d < float(45 * i + 23))
            return i;
    return 0;
}

const QCursor& ZVCropOverlayContentView::rotateCursorForAngle(float radians)
{
    // The transform box's cursors: image "Rotate<i>" points i × 45° counter-clockwise
    // from the right, the bearing 90 − 45 i clockwise from straight up.
    const int i = rotateCursorIndexForAngle(radians);
    // Adding 450 and not 90 keeps the value positive before the remainder: index 2 gives 0 and
    // index 7 gives 135.
    return ZVTransformTools::sharedInstance()._cursor_rotate_forDegreeAngle(double((450 - 45 * i) % 360));
}

void ZVCropOverlayContentView::checkCursorForEvent(const ZVViewEvent*)
{
    if (!m_mainView)
        return;
    // Holding space overrides the zones, also in the middle of another drag. The drag kind stays
    // Scroll after space is let go, until the next press chooses again.
    if (ZVKeyboardState::isKeyDown(kSpaceKeyCode)) {
        // A drag in progress goes on as a hand scroll, from here.
        if (m_mouseDown && m_dragType != Scroll)
            m_lastPoint = pointer();
        m_dragType = Scroll;
        setCurrentCursor(m_moveCursor);
        m_mainView->updateCursor();
        return;
    }
    const platform::Point p = pointer();
    const platform::Rect r = localCropRect();
    const platform::Point c = localCenterPoint();
    const platform::Rect centerZone{c.x - 9, c.y - 9, double(m_cropCenterImage.width()),
                                    double(m_cropCenterImage.height())};
    // Asked for all the zones even under a constraint; the test below then sets aside those that
    // are not corners.
    const int zone = zoneKindAt(p, false);
    const auto rotateCursor = [&] { return rotateCursorForAngle(std::atan2(float(c.y - p.y), float(c.x - p.x))); };
    // While the button is down the cursor keeps the shape it had at the press, except in a
    // rotation, where it follows the pointer around the centre.
    if (m_mouseDown) {
        if (m_dragType == Rotate)
            setCurrentCursor(rotateCursor());
        return;
    }
    if (platform::pointInRect(p, centerZone))
        setCurrentCursor(m_centerMoveCursor);
    else if (zone == None || (shouldConstrain() && (zone < TopLeft || zone > BottomRight)))
        setCurrentCursor(platform::pointInRect(p, r) ? m_moveCursor : rotateCursor());
    else if (zone == TopLeft || zone == BottomRight)
        setCurrentCursor(m_resizeTopBottom);
    else if (zone == TopRight || zone == BottomLeft)
        setCurrentCursor(m_resizeBottomTop);
    else if (zone == TopEdge || zone == BottomEdge || zone == TopHandle || zone == BottomHandle)
        setCurrentCursor(m_resizeHorizontal);
    else
        setCurrentCursor(m_resizeVertical);
}

void ZVCropOverlayContentView::mouseMoved(const ZVViewEvent& event)
{
    // During a press the drags look after the cursor themselves.
    if (m_mouseDown || !m_mainView)
        return;
    checkCursorForEvent(&event);
    m_mainView->updateCursor();
}

// Labels.

void ZVCropOverlayContentView::showLabel(const ZVViewEvent& event, const QString& text) const
{
    // A null position counts as not set and is replaced by the cursor's. QPointF also calls the
    // exact point (0, 0) null.
    const QPointF screen = event.screenLocation.isNull() ? QPointF(QCursor::pos()) : event.screenLocation;
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(screen, text, {10, 10}, false, 0, false);
}

// The press.

void ZVCropOverlayContentView::mouseDown(const ZVViewEvent& event)
{
    ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView)
        return;
    // Activated by hand, since the overlay takes no focus itself.
    if (QWidget* window = m_mainView->window(); window && !window->isActiveWindow())
        window->activateWindow();
    m_mouseDown = true;
    // The default for a press that hits nothing else, so dragging outside the frame turns the
    // image. The tests below replace it.
    m_dragType = Rotate;
    m_startPoint = pointer();
    m_mouseDownCenter = crop->cropCenter();
    // Screen positions, y up, as the hand scroll in full screen measures them.
    const QPointF screen = event.screenLocation.isNull() ? QPointF(QCursor::pos()) : event.screenLocation;
    // The sign of y is stored turned over; dragScroll's formula counts on it.
    m_mdPoint = {screen.x(), -screen.y()};
    m_mdOrigin = m_mainView->frame().origin;
    const platform::Point c = localCenterPoint();
    // Saved for every press, before the kind is known, as the angle that rotationSincePress
    // subtracts.
    m_mouseDownAngle = std::atan2(float(c.y - m_startPoint.y), float(c.x - m_startPoint.x));
    m_endCropOnMouseUp = false;
    // The crop waits for the release. Kind None makes mouseDragged ignore movement in between, and
    // mouseUp does not take it for a rotation.
    if (event.clickCount >= 2) {
        m_endCropOnMouseUp = true;
        m_dragType = None;
        return;
    }
    // Hand scrolling and window resizing return before the autoscroll timer starts. Both already
    // move the canvas or its window, and autoscrolling would work against them.
    if (ZVKeyboardState::isKeyDown(kSpaceKeyCode)) {
        m_dragType = Scroll;
        m_lastPoint = m_startPoint;
        return;
    }
    // The grip lies in the lower right corner, where y is 0 in these coordinates.
    if (m_resizingEnabled
        && platform::pointInRect(m_startPoint, {width() - resizeGripSide, 0, resizeGripSide, resizeGripSide})) {
        m_dragType = ResizeWindow;
        if (QWidget* window = m_mainView->window())
            m_originalResizeRect = window->geometry();
        m_resizeStartPoint = QCursor::pos();
        return;
    }
    m_lastAutoscrollEvent = event;
    m_autoscrollTimer.start();
    m_originalCropRect = crop->cropArea();
    // The centre mark comes first, so it can still be grabbed where it lies over a handle or
    // inside the area.
    if (platform::pointInRect(m_startPoint, {c.x - 9, c.y - 9, centerSide, centerSide})) {
        m_dragType = Center;
    } else {
        // Inside the area means a move, unless a handle or side strip also holds the point, in
        // which case the zone's kind replaces it. A kind of None is zero and leaves the choice as
        // it was.
        if (platform::pointInRect(m_startPoint, localCropRect()))
            m_dragType = Move;
        if (const int kind = zoneKindAt(m_startPoint, shouldConstrain()))
            m_dragType = kind;
    }
    // Done after the hit tests, which need plain overlay points. With the visible origin added,
    // the start point stays fixed on the canvas, so scrolling during the drag counts as movement.
    const platform::Point visible = m_mainView->visibleRect().origin;
    m_startPoint = {m_startPoint.x + visible.x, m_startPoint.y + visible.y};
}

// The drags, each from the state of the press.

void ZVCropOverlayContentView::mouseDragged(const ZVViewEvent& event)
{
    ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView || m_dragType == None)
        return;
    if (m_autoscrollTimer.isActive())
        m_lastAutoscrollEvent = event;
    const platform::Point p = pointer();
    const platform::Point visible = m_mainView->visibleRect().origin;
    const float zoom = m_mainView->zoom();
    // Dragging right or up gives a negative delta.
    const platform::Point delta{rounded(float(m_startPoint.x - (p.x + visible.x)) / zoom),
                                rounded(float(m_startPoint.y - (p.y + visible.y)) / zoom)};
    switch (m_dragType) {
    case ResizeWindow:
        dragResizeWindow();
        return;
    case Rotate:
        dragRotate(event, p);
        return;
    case Scroll:
        dragScroll(event, p);
        return;
    case Center:
        dragCenter(event, delta);
        return;
    default:
        dragArea(event, delta);
        return;
    }
}

void ZVCropOverlayContentView::dragResizeWindow()
{
    QWidget* window = m_mainView->window();
    if (!window)
        return;
    const QPoint m = QCursor::pos();
    const QRect& o = m_originalResizeRect;
    // Screens are y down here: the grip moves the bottom edge, the top stays.
    const int width = std::max(o.width() + (m.x() - m_resizeStartPoint.x()), window->minimumWidth());
    const int height = std::max(o.height() + (m.y() - m_resizeStartPoint.y()), window->minimumHeight());
    window->setGeometry(window->geometry().x(), o.y(), width, height);
}

void ZVCropOverlayContentView::dragRotate(const ZVViewEvent& event, platform::Point p)
{
    const float a = rotationSincePress(p, event.modifierFlags);
    // The name and the degree sign go in before formatting, so that only the number is left for
    // asprintf to fill.
    showLabel(event, QString::asprintf(ZVLocalizedString("%@: %d%C")
                                           .replace(QStringLiteral("%@"), ZVLocalizedString("Angle"))
                                           .replace(QStringLiteral("%C"), QString(QChar(0x00B0)))
                                           .toUtf8()
                                           .constData(),
                                       displayedAngle(a, m_imageRotationSum)));
    // The image turns under the frame; the area stays.
    m_mouseDragTransform = m_rotateTransform.concatenated(rotationAboutCropCenter(a));
    showRotationPreview();
    displayCanvas();
    checkCursorForEvent(&event);
}

void ZVCropOverlayContentView::dragScroll(const ZVViewEvent& event, platform::Point p)
{
    if (m_mainView->windowController() && m_mainView->windowController()->isInFullScreen()) {
        // The canvas itself moves in the window, keeping some of it inside.
        const QPointF screen = event.screenLocation.isNull() ? QPointF(QCursor::pos()) : event.screenLocation;
        // Because the stored y is turned over, this moves against the screen's y: pressed at 300
        // and now at 340, the origin changes by -340 + 300 = -40.
        const platform::Point n{m_mdOrigin.x + screen.x() - m_mdPoint.x, m_mdOrigin.y - screen.y() - m_mdPoint.y};
        m_mainView->setFrameOrigin(m_mainView->_constrainedOrigin(n));
        m_mainView->repaint();
        return;
    }
    ZVViewClipView* clip = m_mainView->clipView();
    if (!clip)
        return;
    const platform::Point origin = clip->bounds().origin;
    // The scroll origin moves against the pointer, so the canvas appears to follow the hand.
    clip->scrollToPoint(clip->constrainScrollPoint(
        {origin.x + rounded(m_lastPoint.x - p.x), origin.y + rounded(m_lastPoint.y - p.y)}));
    clip->reflectScrolledClipView();
    // Unlike the other drags this one works in steps, so the point must be renewed each time or
    // earlier movement would be counted again.
    m_lastPoint = p;
    // The frame's place in the overlay depends on the scroll position, so the whole overlay is
    // redrawn.
    update();
}

void ZVCropOverlayContentView::dragCenter(const ZVViewEvent& event, platform::Point delta)
{
    ZVCropOperation* crop = cropOperation();
    // Both old positions are read before the centre changes, so its former place can be redrawn at
    // the end.
    const platform::Point oldCenter = crop->cropCenter();
    const platform::Point oldLocal = localCenterPoint();
    const platform::Point s = snappedCropPoint({m_mouseDownCenter.x - delta.x, m_mouseDownCenter.y - delta.y});
    crop->setCropCenter(s);
    // About 10 view points in canvas units: 20 at zoom 0.5 and 3 at zoom 3. Above zoom 10 it is 0,
    // and the strict comparisons below can then never hold.
    const double tolerance = std::trunc(10.0f / m_mainView->zoom());
    const platform::Rect area = crop->cropArea();
    const platform::Point mid{platform::midX(area), platform::midY(area)};
    m_isCenterSticky = mid.x - tolerance < s.x && s.x < mid.x + tolerance && mid.y - tolerance < s.y
                       && s.y < mid.y + tolerance;
    // Near the middle of the area the centre jumps to it and, through m_isCenterSticky, keeps
    // following it in later area drags and arrow key moves. Dragging it away clears the flag.
    if (m_isCenterSticky)
        crop->setCropCenter(mid);
    // Y is counted from the top of the canvas for display. The label shows the snapped pointer
    // position, also while the centre is held at the middle.
    showLabel(event, QString::asprintf(ZVLocalizedString("X: %d px, Y: %d px").toUtf8().constData(), roundedInt(s.x),
                                       roundedInt(m_mainView->baseSize().height - s.y)));
    // The first call takes canvas units and the second overlay units, each covering the old and
    // the new place of the mark.
    convertToLocalAndDisplayRect(platform::unionRect(centerSquare(oldCenter), centerSquare(crop->cropCenter())));
    displayOverlayRect(platform::unionRect(centerSquare(oldLocal), centerSquare(localCenterPoint())));
}

void ZVCropOverlayContentView::dragArea(const ZVViewEvent& event, platform::Point delta)
{
    ZVCropOperation* crop = cropOperation();
    // Marks the old frame before the area changes; the matching call at the end marks the new one.
    displayFrameBounds();
    const platform::Rect& o = m_originalCropRect;
    if (m_dragType == Move) {
        const platform::Rect s =
            snappedCropAreaRect({o.origin.x - delta.x, o.origin.y - delta.y, o.size.width, o.size.height});
        // The placeholder becomes a capital delta, since a move shows the distance and not the
        // position. Y is negated so that downwards reads as positive.
        QString format = ZVLocalizedString("%CX: %d px, %CY: %d px");
        format.replace(QStringLiteral("%C"), QString(QChar(0x0394)));
        showLabel(event, QString::asprintf(format.toUtf8().constData(), roundedInt(s.origin.x - o.origin.x),
                                           roundedInt(-(s.origin.y - o.origin.y))));
        crop->setCropAreaToRect(s);
        convertToLocalAndDisplayRect(platform::unionRect(o, s));
    } else {
        const bool corner = m_dragType >= TopLeft && m_dragType <= BottomRight;
        const platform::Rect r = corner ? cornerDragRect(delta, event.modifierFlags)
                                        : edgeDragRect(delta, event.modifierFlags);
        showLabel(event, QString::asprintf(ZVLocalizedString("W: %d px, H: %d px").toUtf8().constData(),
                                           roundedInt(r.size.width), roundedInt(r.size.height)));
        crop->setCropAreaToRect(r);
    }
    const ZVViewApplication* application = ZVView::collaborators().application.get();
    if (application && application->isFullScreen())
        m_mainView->repaint();
    makeCenterStickyIfNeeded();
    displayFrameBounds();
}

void ZVCropOverlayContentView::makeCenterStickyIfNeeded()
{
    ZVCropOperation* crop = cropOperation();
    if (!m_isCenterSticky || !crop)
        return;
    // Read before the centre is replaced, so that the mark's old place is redrawn along with the
    // new one.
    const platform::Point old = crop->cropCenter();
    const platform::Rect area = crop->cropArea();
    crop->setCropCenter({platform::midX(area), platform::midY(area)});
    convertToLocalAndDisplayRect(platform::unionRect(centerSquare(old), centerSquare(crop->cropCenter())));
}

void ZVCropOverlayContentView::mouseUp(const ZVViewEvent& event)
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    // Has to run while m_mouseDown is still set, so that a release without a press does not commit
    // a turn.
    if (m_dragType == Rotate && m_mouseDown && cropOperation()) {
        const float a = rotationSincePress(pointer(), event.modifierFlags);
        // The sum serves the angle label and is kept from 0 up to 360: 350 plus 20 gives 10.
        m_imageRotationSum = std::fmod(m_imageRotationSum + a * 180 / kPi, 360.0f);
        if (m_imageRotationSum < 0)
            m_imageRotationSum += 360;
        // The turn is measured afresh at the release and becomes the base for the next one. Both
        // transforms must agree afterwards, or the next rotation would jump.
        m_rotateTransform = m_rotateTransform.concatenated(rotationAboutCropCenter(a));
        m_mouseDragTransform = m_rotateTransform;
        if (!m_mouseDragTransform.isIdentity())
            showRotationPreview();
        displayCanvas();
    }
    m_lastAutoscrollEvent.reset();
    m_autoscrollTimer.stop();
    // Cleared before the cursor check, which otherwise treats the button as still down and leaves
    // the zones unread.
    m_mouseDown = false;
    checkCursorForEvent(&event);
    if (m_mainView)
        m_mainView->updateCursor();
    if (m_endCropOnMouseUp) {
        // Cleared before the crop runs, so a release arriving later does not crop again. The crop
        // comes last, once the drag state has been wound up.
        m_endCropOnMouseUp = false;
        if (ZVCropTool* tool = ZVCropTool::paletteCropTool(); tool && m_mainView)
            tool->doCropForView(*m_mainView);
    }
}

// Autoscroll and modifier changes: synthetic drags at the pointer.

void ZVCropOverlayContentView::_scrollTimer()
{
    if (!m_lastAutoscrollEvent || !m_mainView || !m_mainView->clipView())
        return;
    // Compared after scrolling: if the canvas did not move, because the pointer is inside or the
    // end is reached, no drag is needed.
    const platform::Rect before = m_mainView->visibleRect();
    ZVViewEvent scroll = *m_lastAutoscrollEvent;
    scroll.type = ZVViewEvent::Type::LeftMouseDragged;
    scroll.locationInView = m_mainView->viewPointFromWidgetPoint(m_mainView->mapFromGlobal(scroll.screenLocation));
    scroll.timestamp = 0;
    scroll.eventNumber = 0;
    scroll.clickCount = 0;
    scroll.pressure = 1;
    m_mainView->clipView()->autoscroll(scroll);
    if (m_mainView->visibleRect() == before)
        return;
    // A resting pointer sends no drags of its own while the canvas moves under it, so one is made
    // to carry the frame along. It keeps the modifiers of the last event, and mouseDragged stores
    // it as the one the next tick starts from.
    ZVViewEvent drag = *m_lastAutoscrollEvent;
    drag.screenLocation = QCursor::pos();
    drag.locationInView = m_mainView->viewPointFromWidgetPoint(m_mainView->mapFromGlobal(drag.screenLocation));
    drag.timestamp = nowSeconds();
    drag.eventNumber = 0;
    mouseDragged(drag);
}

void ZVCropOverlayContentView::flagsChanged(const ZVViewEvent& event)
{
    // Shift and Option act without a pointer movement.
    if (!m_mouseDown || !m_mainView)
        return;
    // Repeats the drag at the same place with the new modifiers, so pressing Shift or Option
    // during a drag changes the result at once. Without a press there is nothing to repeat.
    ZVViewEvent drag;
    drag.type = ZVViewEvent::Type::LeftMouseDragged;
    drag.screenLocation = QCursor::pos();
    drag.locationInView = m_mainView->viewPointFromWidgetPoint(m_mainView->mapFromGlobal(drag.screenLocation));
    drag.modifierFlags = event.modifierFlags;
    drag.timestamp = nowSeconds();
    mouseDragged(drag);
}

// Keys.

void ZVCropOverlayContentView::keyDown(const ZVViewEvent& event)
{
    ZVCropOperation* crop = cropOperation();
    ZVCropTool* tool = ZVCropTool::paletteCropTool();
    if (!crop || !m_mainView)
        return;
    namespace MacKey = platform::MacKey;
    // If full screen cannot be toggled, the key goes on to the tests below like any other.
    if (event.characters.toLower() == QLatin1String("f") && m_mainView->canToggleFullScreen()) {
        if (ZVToolsController::services().switchFullScreenMode)
            ZVToolsController::services().switchFullScreenMode();
        return;
    }
    switch (event.keyCode) {
    case quint16(MacKey::Return):
    case quint16(MacKey::KeypadEnter):
        if (tool)
            tool->doCropForView(*m_mainView);
        return;
    case quint16(MacKey::Escape):
        if (tool)
            tool->cancelCropForView(*m_mainView);
        return;
    case quint16(MacKey::Period):
        // The period cancels only together with Command; alone it does nothing.
        if (tool && (event.modifierFlags & ZVModifiers::command))
            tool->cancelCropForView(*m_mainView);
        return;
    case kSpaceKeyCode:
        // The check itself reads the keyboard state and switches to hand scrolling.
        checkCursorForEvent();
        m_mainView->updateCursor();
        return;
    default:
        break;
    }
    // Every arrow among the characters counts, a later one replacing an
    // earlier one on its axis; a key without them counts by its code.
    const double step = (event.modifierFlags & ZVModifiers::shift) ? 10 : 1;
    double dx = 0, dy = 0;
    // Accepts both the arrow characters from 0xF700 to 0xF703 and the key codes, so the loop and
    // the fallback share one table. Up followed by down leaves -1, not 0.
    const auto take = [&](int arrow) {
        switch (arrow) {
        case 0xF700:
        case quint16(MacKey::UpArrow):
            dy = step;
            break;
        case 0xF701:
        case quint16(MacKey::DownArrow):
            dy = -step;
            break;
        case 0xF702:
        case quint16(MacKey::LeftArrow):
            dx = -step;
            break;
        case 0xF703:
        case quint16(MacKey::RightArrow):
            dx = step;
            break;
        default:
            break;
        }
    };
    for (const QChar character : event.characters)
        if (character.unicode() >= 0xF700 && character.unicode() <= 0xF703)
            take(character.unicode());
    // Only a key that gave no arrow character is judged by its code; this keeps one press from
    // being read twice.
    if (dx == 0 && dy == 0)
        take(event.keyCode);
    if (dx == 0 && dy == 0)
        return;
    // Moved by whole canvas units whatever the zoom, 10 with Shift and 1 without, and not snapped.
    crop->setCropAreaToRect(platform::offsetRect(crop->cropArea(), dx, dy));
    // A centre held at the middle of the area moves with it, as it does after a drag.
    if (m_isCenterSticky)
        crop->setCropCenter({platform::midX(crop->cropArea()), platform::midY(crop->cropArea())});
    update();
}

void ZVCropOverlayContentView::keyUp(const ZVViewEvent&)
{
    if (!m_mainView)
        return;
    // The space bar's release brings the cursor back.
    checkCursorForEvent();
    m_mainView->updateCursor();
}

// The context menu.

QMenu* ZVCropOverlayContentView::menuForEvent(const ZVViewEvent*)
{
    // Made without a parent, so nothing here deletes it and that is left to the caller.
    auto* menu = new QMenu(QString());
    // After the menu has closed.
    QObject::connect(menu->addAction(ZVLocalizedString("Crop")), &QAction::triggered, this,
                     [this] { QTimer::singleShot(1, this, &ZVCropOverlayContentView::_sendCrop); });
    QObject::connect(menu->addAction(ZVLocalizedString("Cancel")), &QAction::triggered, this,
                     [this] { QTimer::singleShot(1, this, &ZVCropOverlayContentView::_cancelCrop); });
    return menu;
}

void ZVCropOverlayContentView::_sendCrop()
{
    // The tool and the view are checked here, when the timer fires, since either may have gone
    // since the menu was used.
    if (ZVCropTool* tool = ZVCropTool::paletteCropTool(); tool && m_mainView)
        tool->doCropForView(*m_mainView);
}

void ZVCropOverlayContentView::_cancelCrop()
{
    if (ZVCropTool* tool = ZVCropTool::paletteCropTool(); tool && m_mainView)
        tool->cancelCropForView(*m_mainView);
}
