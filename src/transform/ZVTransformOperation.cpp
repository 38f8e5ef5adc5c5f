/*
 * Keeps a transform's box as control points and turns layer and selection geometry into the
 * transform info. A rectangle in image coordinates is flipped into base coordinates, spread over
 * nine points, and then moved by matrices or by single points; a press snapshots the sets for
 * undo. The window's controller is looked up through the view on each use, so the view has to be
 * set before the box or the info is built. Modal answers and zoom changes go to that controller,
 * and its state notification comes back to the interface chain. The drawing methods take points
 * already converted to overlay coordinates.
 */
#include "transform/ZVTransformOperation.h"

#include "transform/ZVTransformController.h"
#include "transform/ZVTransformTools.h"

#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

// Stored as Qt's own types, so that a reader of the info gets them back with toRectF() and
// toPointF().
QVariant rectValue(const platform::Rect& rect) { return QVariant(rect.toQRectF()); }
QVariant pointValue(platform::Point point) { return QVariant(point.toQPointF()); }

// The middle handles show only on edges at least this long, in overlay units.
constexpr double kMiddleHandleMinimumEdge = 30;
// Handle images are drawn from the point minus this.
constexpr double kHandleImageOffset = 6;

} // namespace

ZVTransformOperation::~ZVTransformOperation()
{
    // The observer's lambda captures this, so it must not outlive the operation.
    platform::NotificationCenter::defaultCenter().removeObserver(m_stateObserver);
}

void ZVTransformOperation::setZVView(ZVView* view)
{
    // The view goes to the base first, because the controller lookup below starts from zvView().
    ZVViewInterfaceOperation::setZVView(view);
    ZVTransformController* controller = _transformControllerIfExists();
    if (!controller)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The old token is given up before the new one overwrites it; otherwise a second call would
    // leave two observers, one of them no longer removable.
    center.removeObserver(m_stateObserver);
    m_stateObserver = center.addObserver(StateChangedNotification, controller,
                                         [this](const platform::Notification&) { transformActiveStatusDidChange(); });
}

ZVTransformController* ZVTransformOperation::_transformController() const
{
    return _transformControllerIfExists();
}

// Walks from view to window controller to transform controller and gives null as soon as a step is
// missing or has another type, so callers test the result.
ZVTransformController* ZVTransformOperation::_transformControllerIfExists() const
{
    auto* window = zvView() ? dynamic_cast<ZVDrawWindowController*>(zvView()->zvWindowController()) : nullptr;
    return window ? dynamic_cast<ZVTransformController*>(window->transformControllerIfExists()) : nullptr;
}

// Runs from the observer set up in setZVView and has the interface chain read this operation's
// mode answers again.
void ZVTransformOperation::transformActiveStatusDidChange()
{
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->interfaceModeSettingsDidChangeWithSender(this);
}

bool ZVTransformOperation::transformIsActive() const
{
    // Without a controller the answer is false, so the shouldDisable answers built on it then
    // block nothing.
    const ZVTransformController* controller = _transformControllerIfExists();
    return controller && controller->transformIsActive();
}

// Control points.

void ZVTransformOperation::transformControlPointsOfType(int type, int andCopyToType,
                                                        const ci::AffineTransform& transform, bool includeCenter)
{
    // Works on a copy, so the source set stays as it was unless both types are the same. With
    // includeCenter false the target still receives the source's centre, untransformed.
    Points points = m_points[type];
    transformControlPoints(points, transform, includeCenter);
    m_points[andCopyToType] = points;
}

void ZVTransformOperation::transformControlPoints(Points& points, const ci::AffineTransform& transform,
                                                  bool includeCenter)
{
    // The centre is place 8, the last one, so stopping at 8 leaves out just that point.
    for (int place = 0; place < (includeCenter ? 9 : 8); ++place)
        points[place] = transform.apply(points[place]);
}

void ZVTransformOperation::initControlPointsWithRect(const platform::Rect& rect)
{
    const double x = rect.origin.x, w = rect.size.width, h = rect.size.height;
    // Image y runs down and base y runs up, so the rectangle's lower edge becomes the smaller y.
    // With a canvas 100 high, the rectangle (10, 20, 40, 30) gives y = 50: place 0 is (10, 50),
    // place 2 (10, 80), place 4 (50, 80) and the centre (30, 65).
    const double y = canvasHeight() - rect.origin.y - h;
    m_points[1] = {{{x, y},
                    {x, y + h / 2},
                    {x, y + h},
                    {x + w / 2, y + h},
                    {x + w, y + h},
                    {x + w, y + h / 2},
                    {x + w, y},
                    {x + w / 2, y},
                    {x + w / 2, y + h / 2}}};
    m_points[2] = m_points[1];
    // isDirty() compares set 1 with this copy, so a freshly made box counts as unchanged.
    m_primaryActiveControlPoints = m_points[1];
}

platform::Rect ZVTransformOperation::boundsOfCornerPoints(const Points& p)
{
    // Starts from corner 0 and widens by the other three. Side middles and centre are not read, so
    // moving them alone leaves the bounds as they are.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int place : {2, 4, 6}) {
        x0 = std::min(x0, p[place].x), x1 = std::max(x1, p[place].x);
        y0 = std::min(y0, p[place].y), y1 = std::max(y1, p[place].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

platform::Rect ZVTransformOperation::_boundingRectForControlPointsType(int type, bool flipped) const
{
    // Flipping comes before rounding, so the result has whole edges in the coordinates asked for,
    // even with a fractional canvas height.
    platform::Rect bounds = boundsOfCorners(type);
    if (flipped)
        bounds = flippedRect(bounds);
    // Outward on every edge: flooring the origin and ceiling the size alone
    // would leave a partial last column or row out with a fractional origin.
    const double x0 = std::floor(platform::minX(bounds)), y0 = std::floor(platform::minY(bounds));
    // An origin of 10.6 with a width of 5 ends at 15.6, which gives 10 to 16 and a width of 6;
    // rounding up the width alone would stop at 15.
    return {x0, y0, std::ceil(platform::maxX(bounds)) - x0, std::ceil(platform::maxY(bounds)) - y0};
}

QString ZVTransformOperation::pointKeyForType(int type, int place)
{
    // Type 1, place 8 gives "CONTROL_POINT_1_8". Writing and reading both build their keys here,
    // so a change of format makes representations stored earlier read as missing points.
    return QStringLiteral("CONTROL_POINT_%1_%2").arg(type).arg(place);
}

QVariantMap ZVTransformOperation::representationOf(const std::array<Points, kPointTypes>& points)
{
    QVariantMap representation;
    for (int type = 0; type < kPointTypes; ++type)
        for (int place = 0; place < 9; ++place)
            representation.insert(pointKeyForType(type, place), stringFromPoint(points[type][place]));
    return representation;
}

void ZVTransformOperation::initControlPointsWithRepresentation(const QVariantMap& representation)
{
    // Replaces the three live sets only. The undo copy and the primary copy stay, so isDirty()
    // goes on comparing the restored set 1 with the box last made from a rectangle.
    for (int type = 0; type < kPointTypes; ++type)
        for (int place = 0; place < 9; ++place) {
            const QVariant value = representation.value(pointKeyForType(type, place));
            m_points[type][place] = value.isValid() ? pointFromString(value.toString()) : platform::Point{};
        }
}

bool ZVTransformOperation::isMousePoint(platform::Point mouse, platform::Point controlPoint, bool mouseLocal,
                                        bool controlLocal, bool isCenter, bool) const
{
    const ZVViewInterfaceController* chain = interfaceController();
    // Both points have to be in overlay coordinates before they are compared. Without an interface
    // chain they are compared as given.
    if (!mouseLocal && chain)
        mouse = chain->getOverlayViewPointFromBaseZVViewPoint(mouse, true);
    if (!controlLocal && chain)
        controlPoint = chain->getOverlayViewPointFromBaseZVViewPoint(controlPoint, true);
    // Half the side of the square: a handle at (100, 100) spans 89 to 111 on both axes, a centre
    // there 90 to 110.
    const double half = isCenter ? 10 : 11;
    return platform::pointInRect(mouse, {controlPoint.x - half, controlPoint.y - half, 2 * half, 2 * half});
}

bool ZVTransformOperation::isDirty() const
{
    std::lock_guard lock(m_lock);
    // Only set 1 is compared, so a drag held in set 2 does not count until it is copied over. A
    // box brought back to equal coordinates is no longer dirty unless the flag is set.
    return m_isDirty || m_points[1] != m_primaryActiveControlPoints;
}

// Mouse state.

void ZVTransformOperation::setMouseDownPoint(platform::Point overlayPoint)
{
    const ZVViewInterfaceController* chain = interfaceController();
    // Kept in base coordinates, so the press stays on the same spot of the image when the
    // overlay's mapping changes during a drag; mouseDownPoint() converts it back with the mapping
    // of that moment.
    m_mouseDownPoint = chain ? chain->getBaseZVViewPointFromOverlayView(overlayPoint, false) : overlayPoint;
}

platform::Point ZVTransformOperation::mouseDownPoint() const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? chain->getOverlayViewPointFromBaseZVViewPoint(m_mouseDownPoint, false) : m_mouseDownPoint;
}

void ZVTransformOperation::setMouseIsDowned(bool downed)
{
    // Only a press takes the snapshot. The release leaves it alone, so the points from before the
    // drag can still be read after the mouse is up.
    if (downed)
        __saveControlPointsForUndo();
    m_mouseIsDowned = downed;
}

// Identity: what only a subclass can answer.

int ZVTransformOperation::typeTag() const
{
    // The 0 returned here is none of the type tags, just as the -1 of locationByLocalMousePoint is
    // none of the places.
    ZV_ASSERT(false, "Subclass must implement this.");
    return 0;
}

QString ZVTransformOperation::undoActionNameForType(qint64) const
{
    ZV_ASSERT(false, "Subclass must implement this.");
    return {};
}

int ZVTransformOperation::locationByLocalMousePoint(platform::Point, const Points&) const
{
    ZV_ASSERT(false, "Subclass must implement this.");
    return -1;
}

void ZVTransformOperation::_forceUpdateCursor() { ZV_ASSERT(false, "Subclass must implement this."); }

// The transform info.

void ZVTransformOperation::initLayersTransformInfoWithLayers(const ZVLayerList& layers, platform::Rect box,
                                                             bool rectIsFlipped, bool useCurrentSelection,
                                                             const platform::Rect& rectForSelection)
{
    // From here on box is in base coordinates, y up, like the layer rectangles it is measured
    // against below.
    if (!rectIsFlipped)
        box = flippedRect(box);
    m_layersInfoForTransform.insert(OriginalBoundingRectKey, rectValue(box));
    m_layersInfoForTransform.insert(OriginalBoundingOriginKey, pointValue(box.origin));

    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    const bool hasSelection = selection && selection->hasSelection();
    platform::Rect selectionBox;
    if (hasSelection) {
        if (useCurrentSelection) {
            const auto layer = selection->selectionLayer();
            selectionBox = layer ? flippedRect(layer->layerRect()) : platform::zeroRect;
        } else {
            // Taken as it is, without a flip, so the caller has to pass it in base coordinates;
            // the rectangle of the selection layer above is flipped here.
            selectionBox = rectForSelection;
        }
        m_layersInfoForTransform.insert(SelectionOriginalRectKey, rectValue(selectionBox));
    }

    // Built afresh on each call and stored whole at the end, so layers of an earlier call do not
    // linger.
    QVariantMap layersInfo;
    for (const IMBaseLayer::Pointer& layer : layers) {
        platform::Rect r = flippedRect(layer->layerRect());
        // With a selection, only the part of the layer inside it is transformed, so size, origin
        // and corner offsets describe that part.
        if (hasSelection)
            r = platform::intersectionRect(selectionBox, r);
        using platform::maxX, platform::maxY, platform::minX, platform::minY;
        QVariantMap info;
        info.insert(LayerInfoLayerKey, QVariant::fromValue(layer));
        info.insert(LayerInfoSizeKey, QVariant(r.size.toQSizeF()));
        info.insert(LayerInfoOriginKey, pointValue(r.origin));
        // Each offset runs from a corner of the box to the same corner of the layer. For a box (0,
        // 0, 100, 80) and a layer (10, 20, 50, 40) they are LB (10, 20), LT (10, -20), RT (-40,
        // -20) and RB (-40, 20).
        info.insert(LayerInfoDvectorLBKey, pointValue({minX(r) - minX(box), minY(r) - minY(box)}));
        info.insert(LayerInfoDvectorLTKey, pointValue({minX(r) - minX(box), maxY(r) - maxY(box)}));
        info.insert(LayerInfoDvectorRTKey, pointValue({maxX(r) - maxX(box), maxY(r) - maxY(box)}));
        info.insert(LayerInfoDvectorRBKey, pointValue({maxX(r) - maxX(box), minY(r) - minY(box)}));
        // Keyed by the layer's ID, so a layer listed twice leaves one entry.
        layersInfo.insert(layer->uniqueID(), info);
    }
    m_layersInfoForTransform.insert(OriginalLayersInfoKey, layersInfo);
}

void ZVTransformOperation::saveCurrentSelectionState()
{
    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    // Without a selection nothing is written, so a reader must allow for a missing holder.
    if (!selection || !selection->hasSelection())
        return;
    m_layersInfoForTransform.insert(
        SelectionOriginalStateHolderKey,
        QVariant::fromValue(ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection)));
}

void ZVTransformOperation::_clearSelectionImagesCache()
{
    // Drops the four selection images only; the original rectangle, the state holder and the
    // transparent background stay. Removing a key that is not there does nothing.
    for (const QString& key : {SelectionLayerTransformImageKey, SelectionLayerBackgroundImageKey,
                               SelectionLayerMaskTransformImageKey, SelectionLayerMaskBackgroundImageKey})
        m_layersInfoForTransform.remove(key);
}

// Modal answers.

QString ZVTransformOperation::endOperationAlertDocumentCloseMessageText()
{
    return ZVLocalizedString("Would you like to apply the transformation before closing the document?");
}

QString ZVTransformOperation::endOperationAlertInformativeText() { return ZVLocalizedString(""); }

void ZVTransformOperation::commitCurrentViewInterfaceOperation()
{
    // Takes the controller's OK path with this operation as the sender; without a controller the
    // call does nothing.
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->okAction(this);
}

void ZVTransformOperation::cancelCurrentViewInterfaceOperation()
{
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->cancelAction(this);
}

void ZVTransformOperation::hideInterfaceIfNeeded()
{
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->setInterfacePanelHidden(true);
}

void ZVTransformOperation::unhideInterfaceIfNeeded()
{
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->setInterfacePanelHidden(false);
}

bool ZVTransformOperation::viewZoomChanged()
{
    ZVTransformController* controller = _transformControllerIfExists();
    // The update is forced to clear its cache, and only while a transform is active. The return
    // value is false either way.
    if (controller && controller->transformIsActive())
        controller->updateActiveOperationTransformWithInfo({{ZVTransformController::ForceCacheClearKey, true}});
    return false;
}

// Drawing.

void ZVTransformOperation::_draw_linesWithControlPoints(QPainter& painter, const Points& points, bool isActive) const
{
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const std::vector<double>& dash = isActive ? tools.draw_linedash_active() : tools.draw_linedash_inactive();
    // Only corners are joined, and the path ends at place 0 again to close the frame. A moved side
    // middle therefore does not bend the line.
    QPainterPath path(points[0].toQPointF());
    for (int place : {2, 4, 6, 0})
        path.lineTo(points[place].toQPointF());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    QPen pen(tools.draw_controlLineColor_dark(), 1);
    // A cosmetic pen stays one pixel wide whatever the painter's scale.
    pen.setCosmetic(true);
    // Square or round caps would lengthen each dash into the gap that the second pass fills.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(QList<qreal>(dash.begin(), dash.end()));
    pen.setDashOffset(0);
    painter.strokePath(path, pen);
    pen.setColor(tools.draw_controlLineColor_light());
    // Starts the light pass one dash further into the pattern, so that it falls into the gaps of
    // the dark one. With a pattern of 4 and 4, dark covers 0 to 4 and light 4 to 8. The dash list
    // must not be empty, since its first entry is read.
    pen.setDashOffset(dash.front());
    painter.strokePath(path, pen);
    painter.restore();
}

void ZVTransformOperation::_draw_controlPoints(QPainter& painter, const Points& points, bool isActive,
                                               bool drawCenter) const
{
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const QImage handle = isActive ? tools.draw_image_controlPoint_active() : tools.draw_image_controlPoint_inactive();
    // Images are drawn upright: the painter's y runs up.
    const auto drawUpright = [&painter](const QImage& image, double x, double y) {
        painter.save();
        // Moves to the image's top edge and then mirrors y, as the image would otherwise appear
        // upside down. An image 12 units high drawn at y = 94 starts at 106 and fills down to 94.
        // Dividing by the pixel ratio gives its height in overlay units.
        painter.translate(x, y + image.height() / image.devicePixelRatio());
        painter.scale(1, -1);
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    };
    painter.save();
    // Opacity and composition mode may come changed from the caller; the handles are drawn
    // plainly, and restore() puts the caller's state back.
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto drawHandle = [&](int place) {
        drawUpright(handle, points[place].x - kHandleImageOffset, points[place].y - kHandleImageOffset);
    };
    // Corners are drawn at any size, so even a tiny box keeps handles.
    for (int place : {0, 2, 6, 4})
        drawHandle(place);
    // Each edge is measured by itself, since opposite edges of a distorted box can differ: at 29
    // units an edge shows no middle handle, at 30 it does.
    const auto longEnough = [&](int a, int b) {
        return tools.distanceFromPoint(points[a], points[b]) >= kMiddleHandleMinimumEdge;
    };
    if (longEnough(0, 2))
        drawHandle(1);
    if (longEnough(6, 4))
        drawHandle(5);
    if (longEnough(0, 6))
        drawHandle(7);
    if (longEnough(2, 4))
        drawHandle(3);
    // The centre needs both the caller's wish and the tools' consent for this box.
    if (drawCenter && tools.centerPointShouldBeDrawnAccordingToTheControlPoints(points)) {
        const QImage center = tools.draw_image_controlPoint_center();
        const double w = center.width() / center.devicePixelRatio(), h = center.height() / center.devicePixelRatio();
        // Rounded to whole overlay units: a centre at x = 50 with an image 15 wide gives 42.5,
        // drawn at 43.
        drawUpright(center, std::round(points[8].x - w / 2), std::round(points[8].y - h / 2));
    }
    painter.restore();
}

// Coordinates and the view's parts.

platform::Rect ZVTransformOperation::flippedRect(const platform::Rect& rect) const
{
    // The flip is its own inverse, so it serves both directions: on a canvas 100 high, y = 20 with
    // height 30 gives 50, and 50 gives 20 again.
    return {rect.origin.x, canvasHeight() - rect.origin.y - rect.size.height, rect.size.width, rect.size.height};
}

// Without a view the height is 0 and every flip lands below zero, so the view has to be set before
// a box is made.
double ZVTransformOperation::canvasHeight() const { return zvView() ? zvView()->baseSize().height : 0; }

// Without a view the zoom is 1, which leaves a value scaled by it unchanged.
double ZVTransformOperation::viewZoom() const { return zvView() ? zvView()->zoom() : 1; }

ZVViewInterfaceController* ZVTransformOperation::interfaceController() const
{
    // Null without a view or when its controller has another type; the point conversions above
    // then use their input unchanged.
    return zvView() ? dynamic_cast<ZVViewInterfaceController*>(zvView()->viewInterfaceController()) : nullptr;
}

IMMagickWand* ZVTransformOperation::magickWand() const { return zvView() ? zvView()->magickWand() : nullptr; }
