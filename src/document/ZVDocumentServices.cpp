#include "document/ZVDocumentServices.h"

#include "document/ZVDocument.h"
#include "platform/DocumentController.h"

namespace {

ZVDocumentLayersPalette* g_layersPalette = nullptr;
ZVDocumentMasksPalette* g_masksPalette = nullptr;

} // namespace

void ZVDocumentCloseInfo::performCloseSelector() const
{
    if (delegate && closeSelector)
        closeSelector(*this);
}

void ZVDocumentCloseInfo::performCancelSelector() const
{
    if (delegate && cancelSelector)
        cancelSelector(*this);
}

ZVDocumentControllerServices* ZVDocumentControllerServices::shared()
{
    return dynamic_cast<ZVDocumentControllerServices*>(platform::DocumentController::sharedDocumentController());
}

ZVDocumentLayersPalette* ZVDocumentLayersPalette::shared() { return g_layersPalette; }
void ZVDocumentLayersPalette::setShared(ZVDocumentLayersPalette* palette) { g_layersPalette = palette; }

ZVDocumentMasksPalette* ZVDocumentMasksPalette::shared() { return g_masksPalette; }
void ZVDocumentMasksPalette::setShared(ZVDocumentMasksPalette* palette) { g_masksPalette = palette; }
