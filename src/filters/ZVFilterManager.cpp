#include "filters/ZVFilterManager.h"

#include "app/ZVApplication.h"
#include "ci/ColorSpace.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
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
    static std::map<QString, Registration> registered;
    return registered;
}

ZVDocument* currentDocumentOfApplication() { return dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()); }

ZVLayerPixelsHolder* pixelsHolderOf(const std::shared_ptr<IMBaseLayer>& layer)
{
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
    return found != factories().end() ? found->second.factory() : nullptr;
}

void ZVFilterManager::showPalleteForFilter(const QString& filterID)
{
    _document = currentDocumentOfApplication();
    ZVShellLayers& layers = ZVShellService<ZVShellLayers>::shared();
    if (filterID.startsWith(QLatin1Char('/'))) {
        filterOperationPrepareLayers(layers.selectedLayers());
    } else if (shouldDisableCacheBeforeFilterOperation()) {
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

    releaseLayerMask();
    if (!_document)
        return;
    IMMagickWand& model = _document->magickWand();
    const IMSelectionServices* selection = model.selectionController();
    if (selection && selection->hasSelection()) {
        if (const std::shared_ptr<IMBaseLayer> layer = layers.selectedLayerForEditing())
            _layerMask = model.ciSelectionMaskImageForLayer(layer);
    }
}

void ZVFilterManager::loadNib() { ZV_ASSERT(false, "Subclass responsibility"); }

void ZVFilterManager::applyFilter(const QString&)
{
    filterOperationPrepareLayers(ZVShellService<ZVShellLayers>::shared().selectedLayers());
}

ZVDocumentWindowController* ZVFilterManager::mainWindowController() const
{
    return _document ? _document->mainWindowController() : nullptr;
}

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
    const QColor rgb = color.toRgb();
    return ci::Color(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}
