// The text tool on the canvas: its cursors, the hit zones of the edited
// layer, the mouse gestures and the creation of text layers.

#include "text/ZVTextTool.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraImages.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "text/ZVTT_CanvasText.h"
#include "text/ZVTT_PointTextLayout.h"
#include "text/ZVTextToolImages.h"
#include "tools/ZVCursors.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVTransformCursors.h"

#include <QGuiApplication>
#include <QTextCursor>

#include <cmath>

namespace {

// The zone of a press, kept in m_mouseDownAction until the release. kCreate is also the resting
// value: it is set at the start of each press and put back after a move or resize, so
// m_willNeedNewLayer must decide whether a layer is really to be made. kEditOpened never comes
// from the hit test; mouseDownAt sets it when a press opens another text layer.
enum Action {
    kCreate = 0,
    kInText = 1,
    kMove = 2,
    kLeftBottom = 3,
    kLeft = 4,
    kLeftTop = 5,
    kTop = 6,
    kRightTop = 7,
    kRight = 8,
    kRightBottom = 9,
    kBottom = 10,
    kEditOpened = 11,
};

// Half the side of a knob's square, and the width of the band along the
// sides, in screen points.
constexpr double kKnobHalf = 11;

// The rectangle spanned by two points: the smaller corner, absolute sizes.
platform::Rect spanned(platform::Point a, platform::Point b)
{
    // Taking the minimum and the absolute difference lets a drag run in any direction: (50, 10)
    // and (20, 40) give origin (20, 10) and size 30 × 30, never a negative side.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(float(a.x - b.x)), std::abs(float(a.y - b.y))};
}

// Ten per cent of a side, never under 50.
platform::Point drawOffsetFor(platform::Size size)
{
    // For a frame of 800 × 300 the offset is 80 across and 50 down, since a tenth of 300 is only
    // 30.
    return {std::max(50.0f, std::round(0.1f * float(size.width))), std::max(50.0f, std::round(0.1f * float(size.height)))};
}

// Null for other kinds of layer and for a text layer that no longer answers isTextLayer(), so
// callers need a single test.
std::shared_ptr<IMTextLayer_Cadra> unrasterizedText(const std::shared_ptr<IMBaseLayer>& layer)
{
    const auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer);
    return text && text->isTextLayer() ? text : nullptr;
}

ZVShellLayers& layersPalette() { return ZVShellService<ZVShellLayers>::shared(); }

} // namespace

// Queries.

QImage ZVTextTool::iconForAnimation()
{
    registerTextToolImages();
    return UmbraImages::imageNamed(QStringLiteral("TextBig"));
}

const ZVTT_TextView::Pointer& ZVTextTool::TT_getZVViewTextView() const
{
    // The method returns a reference, so the empty pointer has to outlive the call; hence the
    // static.
    static const ZVTT_TextView::Pointer none;
    return m_currentLayer ? m_currentLayer->TT_getTextView() : none;
}

bool ZVTextTool::TT_ZVViewHasTextView() const
{
    ZVView* view = toolsController() ? currentMainView() : nullptr;
    return view && ZVTT_CanvasText::of(*view).TT_hasTextView();
}

QString ZVTextTool::uniqueTextLayerNameWithMagickWand(const IMMagickWand& model)
{
    const QString base = ZVLocalizedString("Text Layer");
    // The first free number wins, so gaps are filled: with "Text Layer 2" alone in the document
    // the next name ends in 1, and after that in 3.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!model.hasLayerNamed(name))
            return name;
    }
}

// Maps a base point to the overlay's coordinates, where the knobs keep one size at every zoom.
// Without a view the point comes back unchanged.
platform::Point ZVTextTool::TT_overlayWindowPointFromZVViewBasePoint(platform::Point basePoint) const
{
    const ZVView* view = toolsController() ? currentMainView() : nullptr;
    if (!view)
        return basePoint;
    const float zoom = view->zoom();
    // Rounding happens in zoomed units and is then undone, so the result falls on a whole screen
    // point: at zoom 2 an x of 10.3 becomes 20.6, rounds to 21 and returns as 10.5. Without an
    // overlay the last line multiplies it back to 21.
    const platform::Point rounded{std::round(float(zoom * basePoint.x)) / zoom, std::round(float(zoom * basePoint.y)) / zoom};
    if (const ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*const_cast<ZVView*>(view)).TT_getContentView())
        return overlay->TT_convertZVViewPointIntoLocal(rounded);
    return {rounded.x * zoom, rounded.y * zoom};
}

// Layer origins and the frames the gestures work on count y downwards, while the view's base
// points count it upwards. With a base height of 600, a base y of 150 becomes 450.
platform::Point ZVTextTool::topDownPoint(platform::Point viewPoint, const ZVView& view) const
{
    const platform::Point base = view.basePointFromPoint(viewPoint);
    return {base.x, view.baseSize().height - base.y};
}

// Hit zones.

int ZVTextTool::TT_getMousePositionActionForBaseZVViewPoint(platform::Point p) const
{
    if (!m_currentLayer || !m_currentLayer->TT_isEditing())
        return kCreate;
    const platform::Rect f = m_currentLayer->TT_getLayerFrame(true, true);
    if (!m_currentLayer->TT_hasBox())
        return platform::pointInRect(p, f) ? kInText : kMove;
    // The text area is tested first, one base unit wider on each side, so only the outer part of a
    // knob reacts and a press near the edge inside the box still places the caret.
    if (platform::pointInRect(p, {f.origin.x - 1, f.origin.y - 1, f.size.width + 2, f.size.height + 2}))
        return kInText;

    const platform::Point q = TT_overlayWindowPointFromZVViewBasePoint(p);
    // The corners run from the origin around the frame. As y grows upwards here, a at the origin
    // is the bottom left and b above it is the top left.
    const platform::Point a = TT_overlayWindowPointFromZVViewBasePoint({f.origin.x, f.origin.y});
    const platform::Point b = TT_overlayWindowPointFromZVViewBasePoint({f.origin.x, f.origin.y + f.size.height});
    const platform::Point c =
        TT_overlayWindowPointFromZVViewBasePoint({f.origin.x + f.size.width, f.origin.y + f.size.height});
    const platform::Point d = TT_overlayWindowPointFromZVViewBasePoint({f.origin.x + f.size.width, f.origin.y});
    const auto middle = [](platform::Point u, platform::Point v) {
        return platform::Point{std::round((u.x + v.x) / 2), std::round((u.y + v.y) / 2)};
    };
    const struct {
        platform::Point centre;
        int action;
    } knobs[] = {{a, kLeftBottom}, {middle(a, b), kLeft},  {b, kLeftTop},     {middle(b, c), kTop},
                 {c, kRightTop},   {middle(c, d), kRight}, {d, kRightBottom}, {middle(d, a), kBottom}};
    // On a small box the squares overlap and the earlier entry wins: with sides 16 points high on
    // screen, the left middle lies 8 points from the bottom left corner, and a press between them
    // resizes by the corner.
    for (const auto& knob : knobs) {
        if (platform::pointInRect(q, {knob.centre.x - kKnobHalf, knob.centre.y - kKnobHalf, 2 * kKnobHalf, 2 * kKnobHalf}))
            return knob.action;
    }
    // The band joins the knobs along the sides, so a side can be dragged anywhere along its
    // length. Its corners are already covered by the corner knobs, which is why x can be tested
    // before y without turning a corner into a side.
    const platform::Rect band{a.x - kKnobHalf, a.y - kKnobHalf, d.x - a.x + 2 * kKnobHalf, b.y - a.y + 2 * kKnobHalf};
    if (platform::pointInRect(q, band)) {
        if (q.x <= a.x)
            return kLeft;
        if (q.x >= d.x)
            return kRight;
        if (q.y <= a.y)
            return kBottom;
        if (q.y >= b.y)
            return kTop;
    }
    return kMove;
}

// Opposite corners and opposite sides share a cursor because they resize along the same axis. The
// default serves kCreate and kEditOpened with the I-beam; the option key matters only over the
// text.
QCursor ZVTextTool::TT_cursorForAction(int action, bool optionDown) const
{
    switch (action) {
    case kInText:
        return optionDown ? QCursor(Qt::CrossCursor) : m_cursorIBeam;
    case kMove:
        return m_moveCursor;
    case kLeftBottom:
    case kRightTop:
        return m_cursorLBRT;
    case kLeftTop:
    case kRightBottom:
        return m_cursorLTRB;
    case kLeft:
    case kRight:
        return m_cursorLMRM;
    case kTop:
    case kBottom:
        return m_cursorMTMB;
    default:
        return m_cursorIBeam;
    }
}

QCursor ZVTextTool::cursorForView(ZVView& view)
{
    // Both points are refreshed even when a cached cursor is returned. Despite its name,
    // m_baseLastCursorPoint holds the view point; the base point is in m_lastCursorPoint.
    m_baseLastCursorPoint = view.viewPointFromWidgetPoint(view.mapFromGlobal(QCursor::pos()));
    m_lastCursorPoint = view.basePointFromPoint(m_baseLastCursorPoint);
    // A press that starts a move, a resize or a new frame fixes the cursor until the release, so
    // it doesn't flicker as the pointer crosses other zones during the drag.
    if (m_cachedCursor)
        return *m_cachedCursor;
    const bool option = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    return TT_cursorForAction(TT_getMousePositionActionForBaseZVViewPoint(m_lastCursorPoint), option);
}

// The gestures.

void ZVTextTool::redrawOverlay() const
{
    if (ZVView* view = toolsController() ? currentMainView() : nullptr)
        if (ZVTT_OverlayWindowContentView* overlay = ZVTT_CanvasText::of(*view).TT_getContentView())
            overlay->update();
}

// Starts one of three gestures: a press on the layer being edited goes to its text or starts a
// move or resize; a press on another visible text layer opens that one; any other press prepares a
// new layer, which is only made on release. The fields set here are what mouseDraggedTo and
// mouseUpAt go by.
void ZVTextTool::mouseDownAt(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    IMMagickWand* model = magickWand();
    if (!model || model->isQuickMaskMode())
        return;
    // The overlay is configured before the hit test, because the test converts its points through
    // the overlay's content view when there is one.
    ZVTT_CanvasText::of(view).TT_configureOverLayWindowIfNeeded();
    const platform::Point p = topDownPoint(point, view);
    m_mouseDowned = true;
    m_isDragging = false;
    m_willNeedNewLayer = false;
    m_mouseDownAction = kCreate;
    // The press itself is where the pointer is.
    m_lastCursorPoint = view.basePointFromPoint(point);

    if (m_currentLayer && m_currentLayer->TT_isEditing()) {
        const int code = TT_getMousePositionActionForBaseZVViewPoint(m_lastCursorPoint);
        // The text view handles its own press. The action stays kCreate with m_willNeedNewLayer
        // false, so the tool's drag and release change no layer.
        if (code == kInText) {
            if (const ZVTT_TextView::Pointer& textView = m_currentLayer->TT_getTextView())
                textView->mouseDown(event, view);
            return;
        }
        m_mouseDownAction = code;
        m_mouseDownPoint = p;
        m_cachedCursor = TT_cursorForAction(code, false);
        // This frame counts y downwards, like p, unlike the one used for the hit test. The fixed
        // points below are therefore top-down: y is the upper edge and y + h the lower one.
        const platform::Rect frame = m_currentLayer->TT_getLayerFrame(false, true);
        m_frameDrawRect = frame;
        const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
        switch (code) {
        case kMove: {
            const platform::Point origin = m_currentLayer->TT_getLayerOrigin();
            // Keeping the distance from pointer to origin stops the layer from jumping to the
            // pointer: with the origin at (100, 100) and a press at (90, 95) it is (10, 5), and a
            // drag to (190, 195) puts the origin at (200, 200).
            m_moveLayerOriginDiff = {origin.x - p.x, origin.y - p.y};
            break;
        }
        // A corner drag needs only the opposite corner, which stays where it is while the pointer
        // supplies the other one.
        case kLeftBottom:
            m_resizeCorner2ndPoint = {x + w, y};
            break;
        // A side drag keeps the whole opposite side: one end is the corner point, and
        // m_resizeSideConst is the other end's remaining coordinate. For a frame at (10, 20) of
        // 100 × 50 these are (110, 20) and 70; dragging to x = 40 spans (40, 20) to (110, 70), a
        // box of 70 × 50.
        case kLeft:
            m_resizeCorner2ndPoint = {x + w, y};
            m_resizeSideConst = float(y + h);
            break;
        case kLeftTop:
            m_resizeCorner2ndPoint = {x + w, y + h};
            break;
        // For top and bottom the constant is an x: the same frame gives (10, 70) and 110, so
        // dragging the top to y = 0 yields 100 × 70 at (10, 0).
        case kTop:
            m_resizeCorner2ndPoint = {x, y + h};
            m_resizeSideConst = float(x + w);
            break;
        case kRightTop:
            m_resizeCorner2ndPoint = {x, y + h};
            break;
        case kRight:
            m_resizeCorner2ndPoint = {x, y + h};
            m_resizeSideConst = float(y);
            break;
        case kRightBottom:
            m_resizeCorner2ndPoint = {x, y};
            break;
        case kBottom:
            m_resizeCorner2ndPoint = {x + w, y};
            m_resizeSideConst = float(x);
            break;
        default:
            break;
        }
        return;
    }

    // The first hit in the palette's order wins. A mask in the list stands for the layer it
    // belongs to, so it leads to that layer's text.
    for (const std::shared_ptr<IMBaseLayer>& listed : layersPalette().layers()) {
        std::shared_ptr<IMBaseLayer> layer = listed;
        if (const auto mask = std::dynamic_pointer_cast<IMBitmapLayerMask>(layer))
            layer = mask->maskParentLayer();
        const auto text = unrasterizedText(layer);
        if (!text || !text->isVisible())
            continue;
        // A zero rectangle means there is no special click area, and the layer's text frame is
        // used instead.
        platform::Rect click = TT_realRectForClickInTextLayer(text);
        if (click == platform::zeroRect)
            click = text->TT_getLayerFrame(false, true);
        if (!platform::pointInRect(p, click))
            continue;
        beginEditing(text);
        // The caret goes where the click was.
        if (const ZVTT_TextView::Pointer& textView = text->TT_getTextView()) {
            // The text view is asked for only after beginEditing, and it converts the unflipped
            // view point itself. A range of length 0 is a caret.
            const int index = textView->characterIndexForPoint(textView->containerPointFromViewPoint(point));
            textView->setSelectedRange({index, 0});
            textViewDidChangeSelection(*textView, false);
        }
        // With this action a drag only redraws the overlay and the release does nothing further,
        // so the press that opened the text can't also move or resize it.
        m_mouseDownAction = kEditOpened;
        return;
    }

    m_cachedCursor = m_cursorIBeam;
    m_willNeedNewLayer = true;
    // The starting corner is snapped like the moving one, so both ends of a new box follow the
    // same rule.
    m_mouseDownPoint = TT_draw_snap_snappedPoint(p);
}

void ZVTextTool::mouseDraggedTo(platform::Point point, quint32, const ZVViewEvent&, ZVView& view)
{
    if (!m_mouseDowned)
        return;
    // There is no minimum distance: one drag event is enough for createTextLayer to make a box
    // instead of point text.
    m_isDragging = true;
    const platform::Point p = topDownPoint(point, view);
    switch (m_mouseDownAction) {
    case kCreate:
        if (m_willNeedNewLayer) {
            m_frameDrawRect = spanned(m_mouseDownPoint, TT_draw_snap_snappedPoint(p));
            redrawOverlay();
        }
        return;
    case kMove:
        if (!m_currentLayer)
            return;
        m_needSaveUndo = true;
        // The origin is worked out from the pointer and the stored difference, not added up from
        // step to step, so no error builds up. A move isn't snapped, unlike a resize.
        m_currentLayer->TT_setLayerOrigin({p.x + m_moveLayerOriginDiff.x, p.y + m_moveLayerOriginDiff.y});
        m_currentLayer->setDirty(true);
        m_frameDrawRect = m_currentLayer->TT_getLayerFrame(false, true);
        TT_redrawTextLayer(m_currentLayer, true);
        imageChanged();
        redrawOverlay();
        return;
    case kLeftBottom:
    case kLeftTop:
    case kRightTop:
    case kRightBottom:
        m_needSaveUndo = true;
        // If the pointer passes the fixed corner, spanned() swaps the sides and the box opens out
        // the other way.
        applyBoxResize(spanned(TT_draw_snap_snappedPoint(p), m_resizeCorner2ndPoint));
        return;
    case kLeft:
    case kRight: {
        m_needSaveUndo = true;
        const platform::Point s = TT_draw_snap_snappedPoint(p);
        // Only the pointer's x is used; the height comes from the two stored y values, so moving
        // up or down during a side drag changes nothing.
        const platform::Rect across = spanned({s.x, m_resizeCorner2ndPoint.y}, {m_resizeCorner2ndPoint.x, m_resizeSideConst});
        applyBoxResize(across);
        return;
    }
    case kTop:
    case kBottom: {
        m_needSaveUndo = true;
        const platform::Point s = TT_draw_snap_snappedPoint(p);
        const platform::Rect up = spanned({m_resizeCorner2ndPoint.x, s.y}, {m_resizeSideConst, m_resizeCorner2ndPoint.y});
        applyBoxResize(up);
        return;
    }
    default:
        redrawOverlay();
        return;
    }
}

// Takes the text frame, top-down, and sets the larger layer around it. A frame at (100, 100) of
// 800 × 300 has offsets 80 and 50, so the layer starts at (20, 50) and measures 960 × 400. Offset,
// origin and size belong together: changing one alone would shift the text inside its layer.
void ZVTextTool::applyBoxResize(platform::Rect frame)
{
    if (!m_currentLayer)
        return;
    m_frameDrawRect = frame;
    const platform::Point offset = drawOffsetFor(frame.size);
    m_currentLayer->TT_setDrawOffsetPoint(offset);
    m_currentLayer->TT_setLayerOrigin({frame.origin.x - offset.x, frame.origin.y - offset.y});
    m_currentLayer->TT_setLayerSize({frame.size.width + 2 * offset.x, frame.size.height + 2 * offset.y});
    // While a canvas is being edited its text view is rezoomed along with the layer; otherwise the
    // layer is redrawn directly.
    if (ZVView* view = editingCanvas())
        ZVTT_CanvasText::of(*view).TT_zoomCurrentTextView();
    else
        TT_zoomTextLayer(m_currentLayer, true);
    redrawOverlay();
}

void ZVTextTool::mouseUpAt(platform::Point point, quint32, const ZVViewEvent&, ZVView& view)
{
    if (!m_mouseDowned)
        return;
    m_mouseDowned = false;
    const platform::Point p = topDownPoint(point, view);
    const int action = m_mouseDownAction;
    switch (action) {
    case kMove:
        if (m_currentLayer) {
            // The release point may differ from the last drag point, so the origin is set once
            // more. The text view then takes over the layer's frame before it is zoomed, or it
            // would stay at its old place.
            m_currentLayer->TT_setLayerOrigin({p.x + m_moveLayerOriginDiff.x, p.y + m_moveLayerOriginDiff.y});
            m_currentLayer->setDirty(true);
            if (const ZVTT_TextView::Pointer& textView = m_currentLayer->TT_getTextView())
                textView->TT_setRealFrame(m_currentLayer->TT_getLayerFrame(true, true), true);
            ZVTT_CanvasText::of(view).TT_zoomCurrentTextView();
            imageChanged();
        }
        m_frameDrawRect = platform::zeroRect;
        m_moveLayerOriginDiff = {};
        m_mouseDownAction = kCreate;
        break;
    // Each drag step has already applied the new size, so the release only ends the gesture.
    case kLeftBottom:
    case kLeft:
    case kLeftTop:
    case kTop:
    case kRightTop:
    case kRight:
    case kRightBottom:
    case kBottom:
        m_mouseDownAction = kCreate;
        break;
    case kCreate:
        // The flag tells a press on empty canvas from one inside the edited text, which has the
        // same action. The font panels follow after the layer exists, since createTextLayer holds
        // their updates back while it works.
        if (m_willNeedNewLayer) {
            createTextLayer(p);
            TT_updateFontPanelsWithSelectedLayers();
            m_willNeedNewLayer = false;
        }
        break;
    default:
        return;
    }
    // From here cursorForView goes back to choosing the cursor by hit zone.
    m_cachedCursor.reset();
}

// Creating a text layer.

void ZVTextTool::createTextLayer(platform::Point p)
{
    auto* document = TT_currentDocument();
    IMMagickWand* model = magickWand();
    if (!document || !model)
        return;
    // A previous edit ends before the new layer exists.
    if (m_currentLayer)
        TT_Action_CommitCurrentEditingWithESC();
    // Deselecting and reselecting layers would refresh the font tab halfway;
    // TT_updateFontPanelsWithSelectedLayers returns at once while this is set. It must be cleared
    // again before the method ends.
    m_ignoreFontPaletteUpdate = true;
    if (auto* selection = dynamic_cast<ZVSelectionController*>(model->selectionController()))
        selection->deselectAndRegisterUndo(true);

    const bool box = m_isDragging;
    const IMTextLayer_Cadra::Pointer layer = IMTextLayer_Cadra::newLayer();
    if (box) {
        const platform::Rect frame = m_frameDrawRect;
        const platform::Point offset = drawOffsetFor(frame.size);
        layer->TT_setHasBox(true);
        layer->TT_setDrawOffsetPoint(offset);
        layer->TT_setLayerOrigin({frame.origin.x - offset.x, frame.origin.y - offset.y});
        layer->TT_setLayerSize({frame.size.width + 2 * offset.x, frame.size.height + 2 * offset.y});
    } else {
        // A text frame of 5 × 50 at the click: the offset is the smallest one.
        layer->TT_setHasBox(false);
        layer->TT_setDrawOffsetPoint({50, 50});
        layer->TT_setLayerOrigin({p.x - 50, p.y - 50});
        // 105 is the width 5 plus 50 on each side, and 150 the height 50 plus the same. A click at
        // (200, 300) puts the layer's origin at (150, 250) and its text at the click.
        layer->TT_setLayerSize({105, 150});
        layer->TT_setOriginalMouseDownPoint(p);
    }
    layer->setVisible(true);
    layer->setOpacity(100);
    layer->setCompositeOperator(39);
    layer->setName(uniqueTextLayerNameWithMagickWand(*model));
    layer->TT_setAcceptsDynamicName(true);
    layer->TT_setIsFirstEditing(true);

    int index = 0;
    std::shared_ptr<IMBaseLayer> selected;
    std::shared_ptr<IMGroupLayer> parent = layersPalette().parentLayerForNewLayer(&index, &selected);
    if (!parent)
        parent = model->rootLayer();
    // A selected group or text layer is dropped here, so it can't be considered for replacement
    // below.
    if (selected && (selected->isGroupLayer() || selected->isTextLayer()))
        selected.reset();

    // The undo step takes the root layer's state before the tree is touched, so it covers both the
    // removal of an empty layer and the insertion. Registered later, it would hold a tree already
    // changed.
    model->registerDefaultUndoWithActionNameUndoHolder(
        ZVLocalizedString("New Text Layer"), ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model->rootLayer()), true);

    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(selected.get());
    // The new text takes the place of the selected layer only if that is an empty bitmap layer
    // without a mask and has a parent. The removed layer is kept in m_emptyLayerReplaced.
    if (selected && selected->isBitmapLayer() && maskable && !maskable->hasLayerMask()
        && layersPalette().isLayerEmpty(selected, false) && selected->parentLayer()) {
        m_emptyLayerReplaced = selected;
        selected->parentLayer()->removeSublayer(selected);
    }

    // The index was found before the removal and can now be too large: with 3 sublayers and index
    // 3, taking one out leaves 2, and the index is cut to 2.
    parent->insertSublayer(layer, std::size_t(std::clamp<int>(index, 0, int(parent->sublayers().size()))));
    imageChanged();
    // Reloading and selecting change the palette's selection. The switch keeps that from being
    // taken as the user leaving the edit, and has to enclose both calls.
    layersPalette().TT_setIgnoreSelectionChangeCommit(true);
    layersPalette().reloadTable();
    layersPalette().selectLayers({layer});
    layersPalette().TT_setIgnoreSelectionChangeCommit(false);
    m_ignoreFontPaletteUpdate = false;
    m_currentLayer = layer;

    // Every new layer has a text view of its own.
    const ZVTT_TextView::Pointer textView = ZVTT_TextView::create();
    if (box) {
        TT_setupPrimaryParamsForTextView(textView.get(), true);
        textView->TT_setRealFrame(m_frameDrawRect);
        textView->setContainerSize(m_frameDrawRect.size);
    } else {
        textView->TT_setRealFrame({p.x, p.y, 5, 50});
        // Only point text gets this typesetter; a box has a container of the drawn size instead.
        textView->setTypesetter(std::make_shared<ZVTT_TypeSetter>());
        TT_setupPrimaryParamsForTextView(textView.get(), false);
    }
    // New text continues with the attributes last typed with, after their colour has been
    // adjusted.
    textView->setTypingAttributes(TT_adjustColorInTypingAttributes(m_lastTypingAttributes));
    {
        QTextBlockFormat paragraph;
        paragraph.setAlignment(ZVTT_TextSystem::qtAlignment(TT_alignmentForNewLayer(!box)));
        // A fresh document already has one empty block, so the alignment applies before anything
        // is typed.
        QTextCursor(textView->textStorage()).setBlockFormat(paragraph);
    }
    textView->TT_setForceResignFirstResponder(false);
    layer->TT_setTextView(textView);
    // Undo state from a previous edit must not carry over, and the new layer already has its own
    // undo step, so nothing is pending.
    m_textViewUndoDict.clear();
    m_needSaveUndo = false;
    m_editingCanvas = currentMainView();
    layer->TT_setIsEditing(true);
    attachLiveEditor(layer);
    attachTextView(textView);
    observeTextStorage(layer);
    setApplicationIsEditing(true);
    textView->setUsesFontPanel(true);
    // A box is drawn at its given size; point text goes through the same path as a text change.
    if (box)
        TT_zoomTextLayer(layer, true);
    else
        _private_textDidChanged_inTextLayer(layer, true);
}
