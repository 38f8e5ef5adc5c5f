// The view composite during a live edit. While one layer of the tree has an
// editor, or is the only one that changes from one redraw to the next (a
// layer being moved, or its floating content), every redraw changes that
// layer alone, yet the walk composites the whole stack again. So the
// composite of what lies beneath the edited layer is kept, at each group on
// the way down to it, from one redraw of a rectangle to the next, with the
// finished images of the costly layers above it (groups, masked layers,
// clipping bases), and each preview frame blends the edited layer's chain
// anew between the kept pixels, exactly as the whole walk does.
//
// The kept pixels are the engine's own for the same graph (ci::Context::
// imageByKeepingPixels), rendered as the view will see them: at the view's
// resolution when zoomed out, at the image's otherwise. Any other render of
// the composite computes the stack as before, so a kept image never
// changes a pixel.
//
// They are kept from the second redraw of the same rectangle on and serve
// that rectangle, so that a redraw of a strip or of a one-off rectangle
// costs no more than before,
// and dropped on any change to the tree or to another layer (the layers'
// dirty marks, properties, pixel holders, masks, editors), to the zoom, the
// canvas or the rectangle, and when the edit ends.

#include "render/ZVRenderer.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerEditor.h"

#include "ci/Geometry.h"

#include <QHash>

#include <algorithm>
#include <bit>

namespace {

bool isClipping(const IMBaseLayer& layer)
{
    const auto* clipping = dynamic_cast<const IMClippingMaskProtocol*>(&layer);
    return clipping && clipping->isClippingMaskLayer();
}

const ZVLayerEditor* enabledEditorOf(const IMBaseLayer* layer)
{
    const auto* editable = dynamic_cast<const IMEditableLayer*>(layer);
    const ZVLayerEditor* editor = editable ? editable->layerEditor().get() : nullptr;
    return editor && editor->isEnabled() ? editor : nullptr;
}

std::shared_ptr<IMBitmapLayerMask> maskOf(const IMBaseLayer& layer)
{
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(&layer);
    return maskable && maskable->hasLayerMask() ? maskable->layerMask() : nullptr;
}

// A pointer, number or flag as a signature's entry.
template <class Value>
void addToSignature(std::vector<std::uint64_t>& signature, Value value)
{
    if constexpr (std::is_pointer_v<Value>)
        signature.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(value)));
    else if constexpr (std::is_floating_point_v<Value>)
        signature.push_back(std::bit_cast<std::uint64_t>(double(value)));
    else
        signature.push_back(std::uint64_t(value));
}

} // namespace

void ZVRenderer::_liveEditWillWalk(const platform::Rect& visibleRect, float zoom)
{
    LiveEdit& live = m_liveEdit;
    IMBaseLayer::Pointer edited;
    bool byEditor = false;
    std::vector<LiveEditLevel> levels = _liveEditLevels(&edited, &byEditor, nullptr);
    // Without an editor, the layer that alone changed since the last redraw
    // is drawn anew: a layer being moved changes its origin, or its floating
    // content's, at every step, and nothing else.
    bool fresh = false;
    if (byEditor) {
        live.whole.clear();
        live.wholeParts.clear();
    } else {
        std::vector<std::pair<const IMBaseLayer*, std::size_t>> parts;
        std::vector<std::uint64_t> whole = _liveEditSignature(nullptr, zoom, &parts);
        IMBaseLayer::Pointer changed = _liveEditChangedLayer(whole, parts);
        const IMBaseLayer::Pointer last = live.byEditor ? nullptr : live.edited.lock();
        fresh = changed && changed != last;
        if (!changed)
            changed = last;
        live.whole = std::move(whole);
        live.wholeParts = std::move(parts);
        if (changed)
            levels = _liveEditLevels(&edited, &byEditor, changed);
    }
    if (levels.empty()) {
        _dropLiveEditBackdrops();
        live.edited.reset();
        live.requestedRect = visibleRect;
        return;
    }
    std::vector<std::uint64_t> signature = _liveEditSignature(edited, zoom);
    if (fresh) {
        // Nothing but that layer changed: the last redraw, seen as drawing
        // it anew, was the same.
        _dropLiveEditBackdrops();
        live.signature = signature;
    }
    live.edited = edited;
    live.byEditor = byEditor;
    if (signature != live.signature) {
        _dropLiveEditBackdrops();
        live.signature = std::move(signature);
        live.requestedRect = visibleRect;
        return;
    }
    // Only for the same rectangle: the walk places the layers' reduced
    // copies by the rectangle asked for, which moves pixels by a few
    // millionths of one.
    if (live.hasKept && visibleRect == live.keptRect) {
        live.mode = LiveEditMode::Use;
        return;
    }
    // Kept from the second redraw of the same rectangle on.
    const bool again = visibleRect == live.requestedRect;
    _dropLiveEditBackdrops();
    live.signature = std::move(signature);
    live.requestedRect = visibleRect;
    if (!again)
        return;
    live.mode = LiveEditMode::Keep;
    live.levels = std::move(levels);
    live.keptRect = visibleRect;
    live.zoom = zoom;
}

void ZVRenderer::_liveEditDidWalk()
{
    LiveEdit& live = m_liveEdit;
    if (live.mode == LiveEditMode::Keep) {
        // A level the walk did not reach (a hidden group on the way) keeps
        // nothing, and the levels above it could not leave out their children.
        live.hasKept = std::all_of(live.levels.begin(), live.levels.end(),
                                   [](const LiveEditLevel& level) { return level.kept || !level.keepsBackdrop; });
        if (!live.hasKept)
            live.levels.clear();
    }
    live.mode = LiveEditMode::Off;
}

void ZVRenderer::_dropLiveEditBackdrops()
{
    LiveEdit& live = m_liveEdit;
    live.mode = LiveEditMode::Off;
    live.levels.clear();
    live.hasKept = false;
    live.keptRect = platform::zeroRect;
    live.signature.clear();
}

std::size_t ZVRenderer::_liveEditKeptBackdropCount() const
{
    if (!m_liveEdit.hasKept)
        return 0;
    return std::size_t(std::count_if(m_liveEdit.levels.begin(), m_liveEdit.levels.end(),
                                     [](const LiveEditLevel& level) { return level.kept; }));
}

std::size_t ZVRenderer::_liveEditKeptLayerCount() const
{
    std::size_t count = 0;
    if (m_liveEdit.hasKept) {
        for (const LiveEditLevel& level : m_liveEdit.levels)
            count += level.above.size();
    }
    return count;
}

IMBaseLayer::Pointer ZVRenderer::_liveEditLayer() const
{
    return m_liveEdit.hasKept ? m_liveEdit.edited.lock() : nullptr;
}

ZVRenderer::LiveEditLevel* ZVRenderer::_liveEditLevelOfGroup(const IMGroupLayer& group)
{
    if (m_liveEdit.mode == LiveEditMode::Off)
        return nullptr;
    for (LiveEditLevel& level : m_liveEdit.levels) {
        if (level.group == &group)
            return &level;
    }
    return nullptr;
}

ci::Image ZVRenderer::_keepLiveEditImage(const ci::Image& image)
{
    if (!image)
        return image;
    // The copies of reduced layers that the walk queued must be in place.
    m_renderingQueue.waitUntilAllOperationsAreFinished();
    if (!m_liveEdit.context)
        m_liveEdit.context = std::make_unique<ci::Context>();
    // As the canvas renders it: zoomed out, the view's scale reaches the
    // layers and the composite is made at the view's resolution; otherwise
    // it is made at the image's and magnified above.
    const float zoom = m_liveEdit.zoom;
    const ci::AffineTransform transform =
        zoom < 1.0f ? ci::AffineTransform::scale(zoom, zoom) : ci::AffineTransform::identity();
    // The magnification reads a pixel around the rectangle.
    const ci::Rect asked = ci::outsetRect(transform.apply(m_liveEdit.keptRect), 2, 2);
    const ci::Rect bounds = ci::intersectRects(asked, transform.apply(image.extent()));
    if (ci::isNullRect(bounds))
        return image;
    return m_liveEdit.context->imageByKeepingPixels(image, transform, bounds);
}

bool ZVRenderer::_isLiveEditLayerWorthKeeping(const IMBaseLayer& layer) const
{
    if (layer.isGroupLayer() || layer.isTextLayer())
        return true;
    if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(layer); mask && mask->isVisible())
        return true;
    if (const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(&layer); bitmap && bitmap->_hasAttachedMoveLayer())
        return true;
    // A base drawn with the layers clipped to it.
    const std::shared_ptr<IMGroupLayer> parent = layer.parentLayer();
    if (!parent)
        return false;
    const IMGroupLayer::LayerList siblings = parent->sublayers();
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [&layer](const IMBaseLayer::Pointer& sibling) { return sibling.get() == &layer; });
    return found != siblings.begin() && found != siblings.end() && *(found - 1) && isClipping(**(found - 1));
}

std::vector<ZVRenderer::LiveEditLevel> ZVRenderer::_liveEditLevels(IMBaseLayer::Pointer* editedLayer, bool* byEditor,
                                                                   const IMBaseLayer::Pointer& changed) const
{
    *byEditor = false;
    if (!m_magickWand || !m_magickWand->rootLayer())
        return {};
    // One layer edited, by its own editor or its mask's.
    IMBaseLayer::Pointer edited;
    for (const IMBaseLayer::Pointer& layer : m_magickWand->layersList()) {
        const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer);
        if (!enabledEditorOf(layer.get()) && !(mask && enabledEditorOf(mask.get())))
            continue;
        *byEditor = true;
        if (edited)
            return {};
        edited = layer;
    }
    if (!edited && changed && !changed->isGroupLayer())
        edited = changed;
    if (!edited)
        return {};

    std::vector<IMBaseLayer::Pointer> way{edited};
    for (auto parent = edited->parentLayer(); parent; parent = parent->parentLayer())
        way.push_back(parent);
    if (way.back() != m_magickWand->rootLayer())
        return {};
    std::vector<LiveEditLevel> levels;
    for (auto it = way.rbegin(); it + 1 != way.rend(); ++it) {
        const auto group = std::static_pointer_cast<IMGroupLayer>(*it);
        const IMBaseLayer::Pointer& child = *(it + 1);
        LiveEditLevel level;
        level.group = group.get();
        if (isClipping(*child)) {
            // Drawn with its base, the nearest layer below that clips nothing.
            const IMGroupLayer::LayerList siblings = group->sublayers();
            auto found = std::find(siblings.begin(), siblings.end(), child);
            while (found != siblings.end() && isClipping(**found))
                ++found;
            if (found == siblings.end())
                return {};
            level.child = found->get();
            levels.push_back(level);
            break;
        }
        level.child = child.get();
        if (child->isGroupLayer())
            level.keepsBackdrop =
                !_canGroupLayerUsePassThroughCompositeMode(static_cast<const IMGroupLayer&>(*child));
        levels.push_back(level);
    }
    *editedLayer = edited;
    return levels;
}

std::vector<std::uint64_t>
ZVRenderer::_liveEditSignature(const IMBaseLayer::Pointer& editedLayer, float zoom,
                               std::vector<std::pair<const IMBaseLayer*, std::size_t>>* parts) const
{
    std::vector<std::uint64_t> s;
    auto add = [&s](auto value) { addToSignature(s, value); };
    const platform::Rect canvas = canvasRect();
    add(m_magickWand);
    add(canvas.size.width);
    add(canvas.size.height);
    add(zoom);
    add(m_roiBugFix);
    add(m_ignoreCacheZoomCheck);
    add(editedLayer.get());
    add(enabledEditorOf(editedLayer.get()));

    // The edited layer's chain is drawn anew each time: only its place
    // counts. Groups are marked dirty whenever a child is drawn: their
    // children and properties say what changed.
    auto addLayer = [&](const IMBaseLayer& layer, auto& addChildren) -> void {
        if (parts)
            parts->emplace_back(&layer, s.size());
        // The address and the ID: a new layer may take a freed one's address.
        add(&layer);
        add(qHash(layer.uniqueID()));
        if (&layer == editedLayer.get())
            return;
        add(layer.isVisible());
        add(layer.opacity());
        add(layer.compositeOperator());
        add(isClipping(layer));
        // A group's rectangle is its children's.
        if (!layer.isGroupLayer()) {
            const platform::Rect rect = layer.layerRect();
            add(rect.origin.x);
            add(rect.origin.y);
            add(rect.size.width);
            add(rect.size.height);
        }
        add(enabledEditorOf(&layer));
        if (!layer.isGroupLayer())
            add(layer.dirtyMarkCount());
        if (const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(&layer)) {
            add(bitmap->layerPixelsHolder().get());
            add(bitmap->layerPixelsHolder() && bitmap->layerPixelsHolder()->isImageBufferDirty());
            add(bitmap->_attachedSelectionMoveLayer().get());
            if (const auto move = bitmap->_attachedSelectionMoveLayer())
                add(move->dirtyMarkCount());
        }
        if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(layer)) {
            add(mask.get());
            add(mask->isVisible());
            add(mask->edgeType());
            add(mask->dirtyMarkCount());
            add(mask->layerPixelsHolder().get());
            add(enabledEditorOf(mask.get()));
        }
        if (const auto* group = dynamic_cast<const IMGroupLayer*>(&layer)) {
            const IMGroupLayer::LayerList children = group->sublayers();
            add(children.size());
            for (const IMBaseLayer::Pointer& child : children) {
                if (child)
                    addChildren(*child, addChildren);
            }
        }
    };
    addLayer(*m_magickWand->rootLayer(), addLayer);
    return s;
}

IMBaseLayer::Pointer ZVRenderer::_liveEditChangedLayer(
    const std::vector<std::uint64_t>& whole, const std::vector<std::pair<const IMBaseLayer*, std::size_t>>& parts) const
{
    const std::vector<std::uint64_t>& before = m_liveEdit.whole;
    const auto& beforeParts = m_liveEdit.wholeParts;
    if (parts.empty() || parts != beforeParts || whole.size() != before.size())
        return nullptr;
    auto differ = [&](std::size_t from, std::size_t to) {
        return !std::equal(whole.begin() + std::ptrdiff_t(from), whole.begin() + std::ptrdiff_t(to),
                           before.begin() + std::ptrdiff_t(from));
    };
    // The canvas, the zoom and the modes come first.
    if (differ(0, parts.front().second))
        return nullptr;
    const IMBaseLayer* found = nullptr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t end = i + 1 < parts.size() ? parts[i + 1].second : whole.size();
        if (!differ(parts[i].second, end))
            continue;
        if (found)
            return nullptr;
        found = parts[i].first;
    }
    if (!found || found->isGroupLayer())
        return nullptr;
    for (const IMBaseLayer::Pointer& layer : m_magickWand->layersList()) {
        if (layer.get() == found)
            return layer;
    }
    return nullptr;
}

// What a canvas shows during a live edit, and where it changed since.

namespace {

// The one layer with an enabled editor, when that editor works pixel by
// pixel on an image its holder layer holds: no filter of its own, no
// callbacks that blend or widen what is read.
IMBaseLayer::Pointer pixelwiseEditedLayer(const IMMagickWand& model, std::shared_ptr<IMCIImageHolderLayer>* holder)
{
    IMBaseLayer::Pointer edited;
    for (const IMBaseLayer::Pointer& layer : model.layersList()) {
        const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*layer);
        if (mask && enabledEditorOf(mask.get()))
            return nullptr;
        if (!enabledEditorOf(layer.get()))
            continue;
        if (edited)
            return nullptr;
        edited = layer;
    }
    const ZVLayerEditor* editor = edited ? enabledEditorOf(edited.get()) : nullptr;
    if (!editor || editor->filter() || editor->blendingTarget() || editor->sourceLayerROISelector()
        || editor->selectionROISelector() || editor->isLayerImageRenderingDisabled())
        return nullptr;
    *holder = std::dynamic_pointer_cast<IMCIImageHolderLayer>(editor->layer());
    return *holder ? edited : nullptr;
}

} // namespace

ZVRenderer::LiveEditState ZVRenderer::liveEditState(float zoom) const
{
    LiveEditState state;
    if (!m_magickWand || !m_magickWand->rootLayer() || m_layerRenderingDisabled)
        return state;
    std::shared_ptr<IMCIImageHolderLayer> holder;
    const IMBaseLayer::Pointer edited = pixelwiseEditedLayer(*m_magickWand, &holder);
    if (!edited)
        return state;
    std::vector<std::uint64_t> s = _liveEditSignature(edited, zoom);
    auto add = [&s](auto value) { addToSignature(s, value); };
    // The edited layer's own part, but for its dirty marks: whoever shows a
    // new editor image marks it dirty each time.
    const IMBaseLayer* const ownLayers[] = {edited.get(), holder.get()};
    for (const IMBaseLayer* layer : ownLayers) {
        add(layer->isVisible());
        add(layer->opacity());
        add(layer->compositeOperator());
        const platform::Rect rect = layer->layerRect();
        add(rect.origin.x);
        add(rect.origin.y);
        add(rect.size.width);
        add(rect.size.height);
    }
    if (const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(edited.get())) {
        add(bitmap->layerPixelsHolder().get());
        add(bitmap->layerPixelsHolder() && bitmap->layerPixelsHolder()->isImageBufferDirty());
        add(bitmap->preserveTransparency());
        add(bitmap->_attachedSelectionMoveLayer().get());
    }
    if (const std::shared_ptr<IMBitmapLayerMask> mask = maskOf(*edited)) {
        add(mask.get());
        add(mask->isVisible());
        add(mask->edgeType());
        add(mask->dirtyMarkCount());
    }
    const ZVLayerEditor* editor = enabledEditorOf(edited.get());
    add(editor);
    add(holder.get());
    add(editor->placement());
    add(editor->clippingMode());
    add(editor->preserveTransparencyMode());
    add(editor->selectionRenderMode());
    add(editor->selectionLayer().get());
    if (editor->selectionLayer())
        add(editor->selectionLayer()->dirtyMarkCount());
    // What goes on top of the tree.
    add(m_overlayLayer.get());
    if (m_overlayLayer)
        add(m_overlayLayer->dirtyMarkCount());
    const IMBaseLayer::Pointer quickMask = _quickMaskLayer();
    add(quickMask.get());
    if (quickMask)
        add(quickMask->dirtyMarkCount());
    state.signature = std::move(s);
    state.editorImage = holder->ciImage();
    state.holder = std::move(holder);
    return state;
}

std::optional<platform::Rect> ZVRenderer::liveEditChangedRect(const LiveEditState& drawn, const LiveEditState& now)
{
    if (drawn.signature.empty() || now.signature != drawn.signature)
        return std::nullopt;
    // The same image: whatever asked for the redraw changed something else.
    if (!now.holder || !drawn.editorImage || now.editorImage == drawn.editorImage)
        return std::nullopt;
    return now.holder->changedAreaSince(drawn.editorImage);
}
