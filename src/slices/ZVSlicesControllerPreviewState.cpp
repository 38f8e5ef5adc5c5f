// ZVSlicesController: when the optimised preview shows, hides and is
// regenerated. The canvas reports every redraw of the image; live operations
// bracket their changes so that no stale preview covers them.

#include "slices/ZVSlicesController.h"

#include "document/ZVDocument.h"
#include "model/IMEditableLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMMagickWand.h"
#include "render/ZVView.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSlicesPreviewOverlayDelegate.h"
#include "window/ZVViewInterfaceController.h"

namespace {

// A null layer gives false, since dynamic_cast of a null pointer is null; the mask check below
// relies on this for a layer without a mask.
bool hasLayerEditor(const IMBaseLayer* layer)
{
    const auto* editable = dynamic_cast<const IMEditableLayer*>(layer);
    return editable && editable->layerEditor();
}

// A live change is on a layer or its mask (the canvas shows it, not the pixels).
bool hasLiveLayerEdit(const IMMagickWand& model)
{
    for (const IMBaseLayer::Pointer& layer : model.layersList()) {
        if (hasLayerEditor(layer.get()))
            return true;
        if (const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
            maskable && hasLayerEditor(maskable->layerMask().get()))
            return true;
    }
    return false;
}

} // namespace

// The cleared flag is what keeps the overlay away: showPreviewIfEnabledRegenerateSlices returns
// early on it, whereas hidePreview alone lasts only until the next show.
void ZVSlicesController::disablePreview()
{
    m_previewEnabled = false;
    hidePreview();
}

void ZVSlicesController::showPreviewIfEnabledRegenerateSlices(bool regenerateSlices)
{
    if (!m_previewEnabled)
        return;
    if (regenerateSlices)
        regenerateSlicesPreviews();
    if (ZVViewInterfaceController* chain = viewInterfaceChain()) {
        // Looking the overlay up by name keeps it single. One already in the chain is only told to
        // redisplay, without a new show animation.
        if (chain->hasDelegateWithName(slicesPreviewName)) {
            updatePreviewIfNeeded();
            return;
        }
        // The chain keeps the overlay and gives it the canvas.
        chain->addDelegate(std::make_shared<ZVSlicesPreviewOverlayDelegate>(weak_from_this()), slicesPreviewPriority,
                           slicesPreviewName);
        setNeedsDisplay();
        startSlicesShowAnimation();
    }
    ZVSharedSlicesPanelController::updateSettingsIfExists();
}

void ZVSlicesController::hidePreview()
{
    if (ZVViewInterfaceController* chain = viewInterfaceChain())
        chain->removeDelegateWithName(slicesPreviewName);
    setNeedsDisplay();
    startSlicesHideAnimation();
}

// Until previewDidEndRealTimeOperation, canvas redraws are ignored. The state is a flag and not a
// count, so the first end call resumes tracking however many begins came before it.
void ZVSlicesController::previewWillBeginRealTimeOperation()
{
    m_autoTrackingDisabled = true;
    hidePreview();
}

void ZVSlicesController::previewDidEndRealTimeOperation()
{
    m_autoTrackingDisabled = false;
    showPreviewIfEnabled();
}

// The flag lasts for one redraw or until the end of the run loop turn, whichever comes first, so a
// redraw that never arrives does not swallow a later one.
void ZVSlicesController::ignoreNextRedraw()
{
    m_ignoreNextRedraw = true;
    platform::RunLoop::cancel(m_ignoreNextRedrawEnd);
    m_ignoreNextRedrawEnd = platform::RunLoop::performAtEndOfTurn(
        0,
        [this] {
            m_ignoreNextRedrawEnd = 0;
            m_ignoreNextRedraw = false;
        },
        platform::RunLoopModes::IncludingModal);
}

void ZVSlicesController::updatePreviewIfNeeded()
{
    ZVViewInterfaceController* chain = viewInterfaceChain();
    if (auto* overlay =
            chain ? dynamic_cast<ZVSlicesPreviewOverlayDelegate*>(chain->delegateWithName(slicesPreviewName)) : nullptr)
        overlay->redisplayPreview();
}

void ZVSlicesController::viewImageDidRedraw()
{
    // Tested before the one-shot flag, so a redraw during a live operation does not use that flag
    // up.
    if (m_autoTrackingDisabled)
        return;
    if (m_ignoreNextRedraw) {
        m_ignoreNextRedraw = false;
        return;
    }
    ZVView* view = canvasView();
    const bool liveChange = m_document
                            && (hasLiveLayerEdit(m_document->magickWand()) || m_document->magickWand().overlayLayer()
                                || (view && view->hasCropInProgress()));
    // Only the overlay goes; m_previewEnabled is untouched, so the first redraw without a live
    // change regenerates the slices and shows it again.
    if (liveChange) {
        hidePreview();
        return;
    }
    regenerateSlicesPreviews();
    // The slices were regenerated just above, whether or not the preview is enabled, so false
    // avoids encoding them twice.
    showPreviewIfEnabledRegenerateSlices(false);
    ZVSharedSlicesPanelController::updateSettingsIfExists();
}
