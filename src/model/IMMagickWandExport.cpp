// The export image: built when the Export sheet opens, used by every save
// until the sheet ends, then destroyed.

#include "model/IMMagickWand.h"

#include "imagelib/ChannelPermute.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// With no application object there is no main thread to compare with, so the answer is then yes.
bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

// The layer and, when it has one, its mask.
template <typename Step>
void forLayerAndMask(const IMBaseLayer::Pointer& layer, const Step& step)
{
    step(*layer);
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
    if (maskable && maskable->hasLayerMask() && maskable->layerMask())
        step(*maskable->layerMask());
}

} // namespace

void IMMagickWand::export_generateExportWand()
{
    ZV_ASSERT(onMainThread(), "This method should run on main thread only.");
    if (!onMainThread())
        return;
    // Layers are restored before the render and kept from faulting out again until
    // export_destroyExportWand lifts the flag. That holds when the image could not be made as
    // well, so the destroy call must follow a failed build too.
    p_export_restoreAllLayersFromFaultAndDisableAutoFaulting();
    m_export_flatPixelsHolder = pixelHolderForSaveOperation();
    if (!m_export_flatPixelsHolder) {
        // Saves then flatten anew, as they do without an export.
        ZV_LOG(QStringLiteral("The export image could not be made: not enough memory."));
        return;
    }
    m_export_flatPixelsHolder->setIsExportWandHolder(true);
    // The merge leaves its pixels as BGRA. Source and destination are the same buffer, so the swap
    // to RGBA needs no second image.
    if (const ZVImageBuffer::Pointer pixels = m_export_flatPixelsHolder->_imageBuffer())
        imagelib::permuteChannels(pixels->bufferDescription(), pixels->bufferDescription(),
                                  imagelib::kSwapFirstAndThirdChannel);
}

void IMMagickWand::export_destroyExportWand()
{
    ZV_ASSERT(onMainThread(), "This method should run on main thread only.");
    if (!onMainThread())
        return;
    // Only this reference goes: a save that still holds the pointer from _export_getExportWand
    // keeps the pixels alive until it lets go.
    m_export_flatPixelsHolder.reset();
    p_export_allowAllLayersToUseAutofaulting();
}

std::shared_ptr<ZVLayerPixelsHolder> IMMagickWand::_export_getExportWand() const
{
    // Null outside an export and after a failed build, so callers must test it. The caller shares
    // ownership.
    return m_export_flatPixelsHolder;
}

void IMMagickWand::p_export_restoreAllLayersFromFaultAndDisableAutoFaulting()
{
    for (const IMBaseLayer::Pointer& layer : layersList())
        forLayerAndMask(layer, [](IMBaseLayer& each) {
            each.restoreLayerFromFaultIfNeeded();
            each.setAutoFaultingDisabled(true);
        });
}

void IMMagickWand::p_export_allowAllLayersToUseAutofaulting()
{
    for (const IMBaseLayer::Pointer& layer : layersList())
        forLayerAndMask(layer, [](IMBaseLayer& each) { each.setAutoFaultingDisabled(false); });
}
