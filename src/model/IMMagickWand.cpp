/*
 * Holds one document's layer tree, canvas size and resolution, and decides when the composite
 * image is made again. A load sets the canvas size, replaces the tree and then runs the dirty
 * check; a dirty quick mask or layer sends the list of layers to the renderer, whose image is kept
 * and the view told. The renderer and selection model come from process-wide factories, so code
 * here tests for them before use. Living models are kept in a shared list, which lets a layer be
 * traced back to its model through its topmost parent.
 */
#include "model/IMMagickWand.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMMask.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVColor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLinkedLayersGroup.h"
#include "model/ZVUndoManager.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <cmath>
#include <cstring>

namespace {

IMMagickWand::Collaborators& installedCollaborators()
{
    // A function-local static is built on first use, so a model made during static initialisation
    // elsewhere still finds it constructed.
    static IMMagickWand::Collaborators collaborators;
    return collaborators;
}

// Halves away from zero, in single precision.
double roundedSide(double side)
{
    // The cast to float comes first and can decide the result: 0.49999999 becomes 0.5 and rounds
    // to 1, and 16777217 becomes 16777216.
    return double(std::round(float(side)));
}

} // namespace

IMMagickWand::Collaborators IMMagickWand::setCollaborators(Collaborators collaborators)
{
    // The old factories are moved out before being overwritten, so a caller can put them back
    // later. Models already built keep the renderer and selection model they have.
    Collaborators previous = std::move(installedCollaborators());
    installedCollaborators() = std::move(collaborators);
    return previous;
}

// Creation and teardown.

namespace {
// Plain pointers, owning nothing: the constructor adds a model and the destructor takes it out.
// There is no lock, so models must be made, searched and destroyed on one thread.
std::vector<IMMagickWand*>& livingImageModels()
{
    static std::vector<IMMagickWand*> models;
    return models;
}
} // namespace

IMMagickWand* IMMagickWand::imageModelOwningLayer(const IMBaseLayer& layer)
{
    // A layer without a parent is its own top, so passing a root layer finds its model too. A
    // layer detached from its tree ends at a top that is no model's root and gives null.
    const IMBaseLayer* top = &layer;
    std::shared_ptr<IMGroupLayer> parent = layer.parentLayer();
    while (parent) {
        top = parent.get();
        parent = parent->parentLayer();
    }
    for (IMMagickWand* model : livingImageModels()) {
        if (model->rootLayer().get() == top)
            return model;
    }
    return nullptr;
}

IMMagickWand::IMMagickWand()
{
    // Registered before the factories run. The renderer is made first, so its factory receives a
    // model whose selection model is still null.
    livingImageModels().push_back(this);
    const Collaborators& collaborators = installedCollaborators();
    if (collaborators.makeRenderer)
        m_renderer = collaborators.makeRenderer(*this);
    if (collaborators.makeSelectionController)
        m_selectionController = collaborators.makeSelectionController();
    if (m_selectionController)
        m_selectionController->setMagickWand(this);
}

IMMagickWand::~IMMagickWand()
{
    // Leaving the list comes first, so a layer lookup made during the rest of the teardown cannot
    // return this half-destroyed model.
    std::erase(livingImageModels(), this);
    // Recorded undo calls hold this weakly; dropping it turns them into no-ops before the state
    // they would touch goes away.
    m_lifetime.reset();
    m_lastBrushState.clear();
    m_lastBrushStateValid = false;
    m_quickMaskUndoManager.reset();
    // The selection model and the renderer are shared and may outlive this object, so both are
    // told that the model is going before the references to them are dropped.
    if (m_selectionController)
        m_selectionController->setMagickWand(nullptr);
    if (m_renderer)
        m_renderer->willDeallocIMMagickWand(this);
    m_renderer.reset();
    m_imageToolOptions.clear();
    m_drawingAccumulator.reset();
    m_colorSyncController.reset();
    m_currentView = nullptr;
    m_selectionController.reset();
    m_lastRenderedImage = ci::Image();
    m_rootLayer.reset();
    m_masks.clear();
    m_currentMask.reset();
}

// Creation and loading.

void IMMagickWand::newImageWithSize(platform::Size size, float resolution, std::int32_t resolutionType,
                                    const ZVColor* backgroundColor, bool transparentBackground)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(size);
    if (!buffer) {
        ZV_LOG(QStringLiteral("No memory for a new image of %1 × %2 pixels").arg(size.width).arg(size.height));
        return;
    }
    // Without a colour, or when transparency is asked for, the buffer stays as initWithSize made
    // it. The size test keeps the first-row fill and row copies away from an empty buffer.
    if (!transparentBackground && backgroundColor && buffer->bufferWidth() > 0 && buffer->bufferHeight() > 0) {
        const float alpha = backgroundColor->alpha();
        // Bytes run blue, green, red, alpha, with the colours multiplied by alpha and fractions
        // cut off. Red 0.5 at alpha 0.5 gives 63.75, stored as 63, beside an alpha of 127.
        const std::uint8_t pixel[4] = {
            std::uint8_t(backgroundColor->blue() * 255.0f * alpha),
            std::uint8_t(backgroundColor->green() * 255.0f * alpha),
            std::uint8_t(backgroundColor->red() * 255.0f * alpha),
            std::uint8_t(alpha * 255.0f),
        };
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (std::size_t x = 0; x < buffer->bufferWidth(); ++x)
            std::memcpy(bytes + 4 * x, pixel, 4);
        // Later rows are copied from the finished first row. Steps use rowBytes, which may exceed
        // width × 4, while the copy length is just the pixels, so row padding is not written.
        for (std::size_t y = 1; y < buffer->bufferHeight(); ++y)
            std::memcpy(bytes + y * buffer->rowBytes(), bytes, buffer->bufferWidth() * 4);
    }
    // Units and resolution are set before the shared load step, because that step can redraw and
    // should find the new values.
    setImageUnits(resolutionType);
    setImageResolution({resolution, resolution});
    _newLoadCommonWithBuffer(std::move(buffer));
}

bool IMMagickWand::newImageFromTIFFData(const QByteArray& data, float resolution, std::int32_t resolutionType)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithTIFFData(data);
    // Tested before a setter runs, which is what leaves the model unchanged when the data cannot
    // be read.
    if (!buffer)
        return false;
    setImageUnits(resolutionType);
    setImageResolution({resolution, resolution});
    _newLoadCommonWithBuffer(std::move(buffer));
    return true;
}

void IMMagickWand::_newLoadCommonWithBuffer(ZVImageBuffer::Pointer buffer, bool redraw)
{
    if (!buffer)
        return;
    // The size must be read here, since the buffer is moved into the layer's pixel holder below.
    setImageSize({double(buffer->bufferWidth()), double(buffer->bufferHeight())});
    m_rootLayer = IMRootLayer::create();
    m_masks.clear();

    const IMBitmapLayer::Pointer layer = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(buffer)), ZVLocalizedString("Untitled Layer"));
    layer->setOpacity(100);
    layer->setCompositeOperator(39);
    layer->setVisible(true);
    m_rootLayer->insertSublayer(layer, 0);

    if (redraw)
        imageChanged();
    // setImageSize above already passed the size on, but before the old tree was replaced; here
    // the selection model hears it with the new layer in place.
    if (m_selectionController)
        m_selectionController->setImageSize(m_cachedImageSize);
}

void IMMagickWand::setColorSyncController(std::shared_ptr<IMMagickWandColorSyncController> controller)
{
    m_colorSyncController = std::move(controller);
}

// Size and resolution.

void IMMagickWand::setImageSize(platform::Size size)
{
    m_cachedImageSize = {roundedSide(size.width), roundedSide(size.height)};
    if (m_selectionController) {
        m_selectionController->setImageSize(m_cachedImageSize);
        m_selectionController->selectionChanged();
    }
}

float IMMagickWand::getDPIinInches() const
{
    // The horizontal value stands for both directions. With unit 1 it is returned as it is;
    // otherwise 100 pixels per centimetre gives 254 per inch.
    const float horizontal = float(m_resolution.width);
    return m_imageUnits == 1 ? horizontal : horizontal * 2.54f;
}

std::int32_t IMMagickWand::pixelsPerMeter() const
{
    // Multiplying by 100 completes the centimetre case: 100 per centimetre gives 10000. For
    // inches, 300 gives 30000 / 2.54, about 11811.02, rounded to 11811.
    float perMeter = float(m_resolution.width) * 100.0f;
    if (m_imageUnits == 1)
        perMeter = perMeter / 2.54f;
    return std::int32_t(std::lround(perMeter));
}

platform::Size IMMagickWand::thumbnailSize() const
{
    return IMBaseLayer::_thumbnailSizeFromImageSize(m_cachedImageSize);
}

ci::ColorSpace IMMagickWand::workingColorSpace() const
{
    return m_colorSyncController ? m_colorSyncController->embeddedProfileColorSpace() : ci::ColorSpace();
}

ci::ColorSpace IMMagickWand::displayColorSpace() const
{
    return m_colorSyncController ? m_colorSyncController->displayProfileColorSpace() : ci::ColorSpace();
}

// Layers.

IMMagickWand::LayerList IMMagickWand::layersList() const
{
    return m_rootLayer ? m_rootLayer->flatListOfSublayers() : LayerList();
}

std::vector<std::shared_ptr<IMBitmapLayerMask>> IMMagickWand::layersMasks() const
{
    std::vector<std::shared_ptr<IMBitmapLayerMask>> masks;
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
        // Both tests are needed: a layer may still hold a mask object while its mask is turned
        // off, and such a mask is left out.
        if (maskable && maskable->hasLayerMask() && maskable->layerMask())
            masks.push_back(maskable->layerMask());
    }
    return masks;
}

bool IMMagickWand::removeLayers(const LayerList& layers)
{
    // Every removed layer leaves its link group first.
    for (const IMBaseLayer::Pointer& listed : layersList()) {
        // This pass has to come before the removal below, because layersList no longer reaches a
        // layer once it is out of the tree. The local shared pointer keeps the group alive while
        // its members leave.
        const std::shared_ptr<ZVLinkedLayersGroup> linkGroup = listed->linkedLayersGroup();
        if (!linkGroup)
            continue;
        for (const IMBaseLayer::Pointer& layer : layers)
            linkGroup->removeLayer(layer);
    }

    bool removedAny = false;
    for (const IMBaseLayer::Pointer& layer : layers) {
        if (!layer)
            continue;
        const std::shared_ptr<IMGroupLayer> parent = layer->parentLayer();
        if (!parent)
            continue;
        // The count is read afresh for each layer. If a tree has two top-level layers and both are
        // to go, the first is removed and the second stays, so list order decides which survives.
        if (parent == m_rootLayer && m_rootLayer->sublayers().size() < 2)
            continue;
        parent->removeSublayer(layer);
        // From now on only undo data refers to it.
        layer->turnLayerIntoFaultIfNeeded();
        removedAny = true;
    }
    return removedAny;
}

bool IMMagickWand::hasLayerNamed(const QString& name) const
{
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        if (layer->name() == name)
            return true;
    }
    return false;
}

QString IMMagickWand::uniqueLayerNameWithTemplateString(const QString& templateString) const
{
    if (!hasLayerNamed(templateString))
        return templateString;
    // Numbers are tried upwards from 2, so gaps are filled: with "Layer" and "Layer 3" taken the
    // answer is "Layer 2". The loop ends because the tree holds finitely many names.
    for (std::uint64_t number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 %2").arg(templateString).arg(number);
        if (!hasLayerNamed(candidate))
            return candidate;
    }
}

QString IMMagickWand::uniqueLayerName() const
{
    return uniqueLayerNameWithTemplateString(ZVLocalizedString("Untitled Layer"));
}

QString IMMagickWand::uniqueGroupLayerName() const
{
    return uniqueLayerNameWithTemplateString(ZVLocalizedString("Untitled Group"));
}

IMBaseLayer::Pointer IMMagickWand::layerWithID(const QString& uniqueID) const
{
    // The quick mask and the floating selection content lie outside the tree, so they are added
    // after the listed layers, which win if an ID occurs twice.
    LayerList candidates = layersList();
    if (m_isQuickMaskMode && m_currentMask)
        candidates.push_back(m_currentMask);
    if (m_selectionController && m_selectionController->hasSelectionContent()) {
        if (auto content = m_selectionController->selectionContentLayer())
            candidates.push_back(std::move(content));
    }
    for (const IMBaseLayer::Pointer& candidate : candidates) {
        if (!candidate)
            continue;
        if (candidate->uniqueID() == uniqueID)
            return candidate;
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(candidate.get());
        // Unlike layersMasks, this does not ask hasLayerMask, so a mask that is held but turned
        // off can still be found by its ID.
        if (maskable && maskable->layerMask() && maskable->layerMask()->uniqueID() == uniqueID)
            return maskable->layerMask();
    }
    return nullptr;
}

platform::Point IMMagickWand::convertImagePoint(platform::Point point, const IMBaseLayer& toLocalInLayer) const
{
    // A shift without scaling: the point (10, 20) in a layer with origin (4, 5) becomes (6, 15).
    // Points left of or above the origin come out negative.
    const platform::Point origin = toLocalInLayer.layerOrigin();
    return {point.x - origin.x, point.y - origin.y};
}

// Dirty checking and redraw.

void IMMagickWand::setDirty(bool dirty)
{
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        layer->setDirty(dirty);
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
        if (maskable && maskable->layerMask())
            maskable->layerMask()->setDirty(true);
    }
}

void IMMagickWand::imageChanged()
{
    _checkForDirtyLayers();
}

// Stops at the first dirty layer, since one redraw covers the whole list. The flags are read here,
// not cleared.
void IMMagickWand::_checkForDirtyLayers()
{
    if (m_isQuickMaskMode && m_currentMask && m_currentMask->isDirty()) {
        _redrawImage();
        return;
    }
    for (const IMBaseLayer::Pointer& layer : layersList()) {
        if (layer->isDirty()) {
            _redrawImage();
            return;
        }
    }
}

IMMagickWand::LayerList IMMagickWand::redrawObjects() const
{
    LayerList objects = layersList();
    // The list runs from top to bottom, so inserting at the front places the quick mask above the
    // document's layers.
    if (m_isQuickMaskMode && m_currentMask)
        objects.insert(objects.begin(), m_currentMask);
    return objects;
}

void IMMagickWand::_redrawImage()
{
    // The renderer runs even while flushing is disabled; the setter then drops the result. The
    // view is told either way and finds the earlier composite.
    setLastRenderedImage(_redrawnLayers(redrawObjects(), false));
    if (m_currentView)
        m_currentView->didRedrawImage();
}

ci::Image IMMagickWand::_redrawnLayers(const LayerList& layers, bool isMergeOperation)
{
    // Without a renderer the result is a null image, and a redraw stores that in place of the last
    // composite unless flushing is disabled.
    return m_renderer ? m_renderer->_redrawnLayers(layers, isMergeOperation) : ci::Image();
}

void IMMagickWand::setLastRenderedImage(const ci::Image& image)
{
    if (m_flushingDisabled)
        return;
    m_lastRenderedImage = image;
}

IMBaseLayer::Pointer IMMagickWand::overlayLayer() const
{
    return m_renderer ? m_renderer->overlayLayer() : nullptr;
}

void IMMagickWand::setOverlayLayer(IMBaseLayer::Pointer layer)
{
    if (m_renderer)
        m_renderer->setOverlayLayer(std::move(layer));
}

std::int32_t IMMagickWand::backgroundType()
{
    return std::int32_t(platform::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("backgroundType")));
}

// Tool states.

std::vector<float>& IMMagickWand::lastBrushStateOfSize(std::int32_t count)
{
    // Growing keeps a caller that asks for more than the first from reading
    // past the end.
    if (!m_lastBrushStateValid || m_lastBrushState.size() < std::size_t(std::max(count, 0)))
        m_lastBrushState.resize(std::size_t(std::max(count, 0)), 0.0f);
    // Growing keeps earlier values and appends zeros: asking for 4 and then 6 gives the four old
    // values and two zeros, and asking for 3 afterwards still gives six. Growth may move the
    // storage, so pointers to its elements must not be kept between calls.
    m_lastBrushStateValid = true;
    return m_lastBrushState;
}

void IMMagickWand::setImageOptionValue(const QVariant& value, const QString& key)
{
    if (value.isValid())
        m_imageToolOptions.insert(key, value);
    else
        m_imageToolOptions.remove(key);
}

void IMMagickWand::resetDrawingAccumulatorWithRect(const platform::Rect& rect)
{
    // The old accumulator goes before the new one is made, so a pointer taken earlier from
    // drawingAccumulator is dead after this call, even for the same rectangle.
    m_drawingAccumulator.reset();
    if (rect != platform::zeroRect)
        m_drawingAccumulator = std::make_unique<ci::ImageAccumulator>(rect, ci::PixelFormat::ARGB8);
}

QByteArray IMMagickWand::bitmapData() const
{
    // The copy is made under the lock, so the caller can go on reading its own value while another
    // thread stores new data.
    std::lock_guard lock(m_bitmapDataLock);
    return m_bitmapData;
}

void IMMagickWand::_setBitmapData(const QByteArray& data)
{
    std::lock_guard lock(m_bitmapDataLock);
    m_bitmapData = data;
}

ci::Image IMMagickWand::ciImageRep() const
{
    // This image has its own lock, apart from the bitmap data's. Reading both takes two separate
    // steps, and one may be replaced in between.
    std::lock_guard lock(m_ciImageRepLock);
    return m_ciImageRep;
}

void IMMagickWand::_setCIImageRep(const ci::Image& image)
{
    std::lock_guard lock(m_ciImageRepLock);
    m_ciImageRep = image;
}
