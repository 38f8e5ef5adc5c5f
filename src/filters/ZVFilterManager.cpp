/*
 * Finds filter managers by class name in one process-wide table and gives them the steps they
 * share around a filter run. Opening a palette and replaying a record both store the current
 * document first, because the layer preparation and the mask capture that follow read it. The
 * replay then builds a chain of copied filters and hands it, with the mask, to a
 * ZVFilterOperation. The mask stays held until it is released or captured anew.
 */
#include "filters/ZVFilterManager.h"

#include "app/ZVApplication.h"
#include "app/ZVOpenGLInfoProvider.h"
#include "ci/ColorSpace.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "filters/ZVFilterOperation.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/Log.h"

#include <map>

namespace {

struct Registration {
    ZVFilterManager::Factory factory;
    QStringList filterIDs;
};

std::map<QString, Registration>& factories()
{
    // Built on first use, so a registration made during static initialisation finds a constructed
    // map.
    static std::map<QString, Registration> registered;
    return registered;
}

ZVDocument* currentDocumentOfApplication() { return dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()); }

ZVLayerPixelsHolder* pixelsHolderOf(const std::shared_ptr<IMBaseLayer>& layer)
{
    // Null for a layer that is not a bitmap layer or has no holder, so callers test it. The
    // pointer is not owned.
    const auto* bitmap = dynamic_cast<const IMBitmapLayer*>(layer.get());
    return bitmap ? bitmap->layerPixelsHolder().get() : nullptr;
}

// One full redraw that leaves the canvas's last composite as it was.
void redrawWithFlushingDisabled(ZVDocument* document)
{
    if (!document)
        return;
    IMMagickWand& model = document->magickWand();
    model.disableFlushing();
    model.forceRedrawImage();
    model.enableFlushing();
}

} // namespace

void ZVFilterManager::registerClass(const QString& className, Factory factory, QStringList filterIDs)
{
    if (factory)
        factories()[className] = {std::move(factory), std::move(filterIDs)};
    else
        factories().erase(className);
}

bool ZVFilterManager::isClassRegistered(const QString& className) { return factories().count(className) != 0; }

bool ZVFilterManager::classOpensFilter(const QString& className, const QString& filterID)
{
    const auto found = factories().find(className);
    return found != factories().end()
        && (found->second.filterIDs.isEmpty() || found->second.filterIDs.contains(filterID));
}

std::unique_ptr<ZVFilterManager> ZVFilterManager::createManagerOfClass(const QString& className)
{
    const auto found = factories().find(className);
    // The factory runs on each call; the table keeps no manager, so the caller owns the result.
    return found != factories().end() ? found->second.factory() : nullptr;
}

void ZVFilterManager::showPalleteForFilter(const QString& filterID)
{
    _document = currentDocumentOfApplication();
    ZVShellLayers& layers = ZVShellService<ZVShellLayers>::shared();
    // An id that starts with a slash takes the full preparation, whatever
    // shouldDisableCacheBeforeFilterOperation answers. Other ids get the shorter one below, which
    // leaves the Accelerate setting alone, or none when a subclass answers false.
    if (filterID.startsWith(QLatin1Char('/'))) {
        filterOperationPrepareLayers(layers.selectedLayers());
    } else if (shouldDisableCacheBeforeFilterOperation()) {
        // One list serves both loops, so caching is turned on again for the same layers it was
        // turned off for, once the redraw between them is over.
        const ZVLayerList selected = layers.selectedLayers();
        for (const auto& layer : selected) {
            layer->setDirty(true);
            if (ZVLayerPixelsHolder* holder = pixelsHolderOf(layer))
                holder->disableCaching();
        }
        redrawWithFlushingDisabled(_document);
        for (const auto& layer : selected) {
            if (ZVLayerPixelsHolder* holder = pixelsHolderOf(layer))
                holder->enableCaching();
        }
    }

    captureSelectionMask();
}

void ZVFilterManager::captureSelectionMask()
{
    // Released before the checks, so that without a document, a selection or a layer no mask from
    // an earlier palette stays behind.
    releaseLayerMask();
    if (!_document)
        return;
    IMMagickWand& model = _document->magickWand();
    const IMSelectionServices* selection = model.selectionController();
    if (selection && selection->hasSelection()) {
        if (const std::shared_ptr<IMBaseLayer> layer = ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing())
            _layerMask = model.ciSelectionMaskImageForLayer(layer);
    }
}

std::shared_ptr<IMBitmapLayer> ZVFilterManager::layerForEditing()
{
    return std::dynamic_pointer_cast<IMBitmapLayer>(ZVShellService<ZVShellLayers>::shared().selectedLayerForEditing());
}

void ZVFilterManager::dropPreview(std::shared_ptr<IMBitmapLayer>& previewLayer)
{
    // The caller's own pointer is cleared through the reference, so a second call skips this part
    // and just releases the mask and redraws.
    if (previewLayer) {
        previewLayer->setHasFilterPreview(false);
        previewLayer.reset();
    }
    releaseLayerMask();
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
}

platform::Rect ZVFilterManager::compositionAreaOfLayer(ZVDocument& document, const IMBaseLayer& layer)
{
    // With an 800 × 600 canvas and a 300 × 200 layer at (-100, 50), the union is 900 × 600 at
    // (-100, 0). The conversion takes the canvas height, not that of the union, which grows when a
    // layer reaches past the top or bottom edge.
    const platform::Size canvas = document.magickWand().imageSize();
    return canvasRectToCoreImage(platform::unionRect({0, 0, canvas.width, canvas.height}, layer.layerRect()),
                                 canvas.height);
}

void ZVFilterManager::createCompositionRenderer(ZVQCCompositionsManager& host, ZVDocument& document,
                                                const platform::Rect& area, QOpenGLContext* viewContext)
{
    IMMagickWand& model = document.magickWand();
    const ZVColorSyncPanelsController* profiles = document.colorSyncPanelsController();
    // The embedded profile decides when the document has a panels controller; otherwise the
    // model's working space does.
    const ci::ColorSpace space = profiles ? profiles->embeddedProfileColorSpace() : model.workingColorSpace();
    host.createRendererAndFillDefaultValuesForSize(area.size, area.origin,
                                                   ZVOpenGLInfoProvider::sharedInstance().maxTextureSize(),
                                                   model.transparentBackgroundImage(), space, viewContext);
}

// Runs the prologue, copies the recorded chain, restores a composition if the record names one,
// then applies the chain. The result of the apply is not looked at, so the cleanup runs after a
// failed replay too.
void ZVFilterManager::applyLastFilterInfo(const QVariantMap& info)
{
    _document = currentDocumentOfApplication();
    ZVShellLayers& layers = ZVShellService<ZVShellLayers>::shared();
    filterOperationPrepareLayers(layers.selectedLayers());
    captureSelectionMask();
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(layers.selectedLayerForEditing());
    // The mask was captured above, so giving up here has to release it as well.
    if (!_document || !layer) {
        releaseLayerMask();
        return;
    }

    ZVFilterOperation::FilterChain chain;
    for (const QVariant& recorded : info.value(QStringLiteral("__filters")).toList()) {
        // An entry of another type converts to a null pointer and is passed over like a null
        // filter.
        const auto filter = recorded.value<ZVFilterOperation::FilterPointer>();
        if (!filter)
            continue;
        // The record keeps its own copy: a replay never changes what the next one replays.
        ZVFilterOperation::FilterPointer copy = filter->copy();
        _lastConfigureFilterIfNeeded(*copy, info);
        chain.push_back(std::move(copy));
    }

    // Declared outside the block because its memory is reset at the very end, after the operation
    // has been destroyed.
    ZVQCCompositionsManager* host = nullptr;
    {
        ZVFilterOperation operation(_document, layer, {}, _layerMask);
        if (info.contains(QStringLiteral("QC_compositionID"))) {
            const QString identifier = info.value(QStringLiteral("QC_compositionID")).toString();
            // The presence of the key counts, not its value: the record leaves it out for a
            // composition without an interface.
            const bool hasInterface = info.contains(QStringLiteral("QC_hasInterface"));
            operation.setIsQuartzComposerFilter(true);
            operation.setQCID(identifier);
            operation.setQChasInterface(hasInterface);
            operation.setRenderingPreview(false);
            host = ZVFiltersController::sharedInstance()->compositionsHost();
            // The render answers the current composition: one without a
            // palette is made current too, as the palette-less run does.
            if (host) {
                // The composition must be current before the renderer is made, since
                // createCompositionRenderer is given no identifier.
                host->collectInfoForCompositionsWithID(identifier);
                createCompositionRenderer(*host, *_document, compositionAreaOfLayer(*_document, *layer), nullptr);
            }
            if (hasInterface && host) {
                // Recorded values overwrite those with the same key in the description; keys the
                // record lacks keep what is there. This has to come before the values go to the
                // renderer.
                if (const std::shared_ptr<QVariantMap> description = host->getGuiInfo()) {
                    const QVariantMap params = info.value(QStringLiteral("QC_params")).toMap();
                    for (auto it = params.begin(); it != params.end(); ++it)
                        description->insert(it.key(), it.value());
                }
                host->setCurrentValuesToRenderer_setLasts(false, true);
            }
        }
        operation.applyCoreImageFilters(chain);
    }

    layer->setHasFilterPreview(false);
    if (ZVDocumentWindowController* window = mainWindowController())
        window->imageChanged(this);
    releaseLayerMask();
    if (host)
        host->resetMemory();
}

// The base only fails the assertion, so an override must not call it.
void ZVFilterManager::loadNib() { ZV_ASSERT(false, "Subclass responsibility"); }

void ZVFilterManager::applyFilter(const QString&)
{
    filterOperationPrepareLayers(ZVShellService<ZVShellLayers>::shared().selectedLayers());
}

ZVDocumentWindowController* ZVFilterManager::mainWindowController() const
{
    return _document ? _document->mainWindowController() : nullptr;
}

// Sets up each layer, redraws once for the whole list, then undoes the temporary holder settings.
// A layer without a pixels holder is just marked dirty.
void ZVFilterManager::filterOperationPrepareLayers(const ZVLayerList& layers)
{
    if (layers.empty())
        return;
    for (const auto& layer : layers) {
        ZVLayerPixelsHolder* holder = pixelsHolderOf(layer);
        if (holder)
            holder->_setWantsAccelerateFrameworkForInvert(true);
        layer->setDirty(true);
        if (holder)
            holder->disableCaching();
    }
    // With no document stored yet, the application's current one stands in. If that is null too,
    // the redraw is skipped and the holder settings are still undone.
    redrawWithFlushingDisabled(_document ? _document : currentDocumentOfApplication());
    for (const auto& layer : layers) {
        if (ZVLayerPixelsHolder* holder = pixelsHolderOf(layer)) {
            holder->enableCaching();
            holder->_setWantsAccelerateFrameworkForInvert(false);
        }
    }
}

ci::Color ZVFilterManager::primaryGlobalColor() const
{
    return globalColor(ZVShellService<ZVShellColors>::shared().foregroundColor());
}

ci::Color ZVFilterManager::secondaryGlobalColor() const
{
    return globalColor(ZVShellService<ZVShellColors>::shared().backgroundColor());
}

// Uses the embedded profile's space, or device RGB when there is no document, no panels controller
// or a null profile space. An empty colour gives a default ci::Color.
ci::Color ZVFilterManager::globalColor(const ZVColor::Pointer& color) const
{
    if (!color)
        return {};
    ci::ColorSpace space;
    if (const ZVColorSyncPanelsController* profiles = _document ? _document->colorSyncPanelsController() : nullptr)
        space = profiles->embeddedProfileColorSpace();
    if (space.isNull())
        space = ci::ColorSpace::deviceRGB();
    return color->ciColorWithColorSpace(space);
}

std::optional<ci::Color> ZVFilterManager::CIColorFromNSColor(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Components are read after conversion to RGB, so an opaque HSV colour (120, 255, 255) comes
    // out as 0, 1, 0 with alpha 1.
    const QColor rgb = color.toRgb();
    return ci::Color(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}
