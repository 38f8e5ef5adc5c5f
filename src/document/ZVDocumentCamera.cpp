// Layer > New Layer from Camera: the camera sheet of the document and the
// layer its accepted snapshot becomes.

#include "document/ZVDocument.h"

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLayerUndoHolder.h"
#include "opensave/ColorConversion.h"
#include "platform/LocalizedString.h"

#include <cmath>

// Starting the command makes the capture controller on first use, opens its sheet on the document
// window and then starts the session. When the sheet ends, the callback takes a snapshot only for
// return code 1, turns it into a pixel buffer in the working colour space and adds it to the root
// layer as a centred layer. The controller stays in a member for the next use, so the callback
// stops the session at its end, whether or not a layer was made.
void ZVDocument::newLayerFromiSight()
{
    ZVDocumentWindowController* windowController = mainWindowController();
    if (!windowController)
        return;
    if (!m_videoCaptureController && installedCollaborators().makeVideoCaptureController) {
        m_videoCaptureController = installedCollaborators().makeVideoCaptureController(*this);
        m_videoInputPanelLoaded = m_videoCaptureController != nullptr;
    }
    if (!m_videoCaptureController)
        return;
    // The controller lives with the document, so the call back cannot outlive it.
    m_videoCaptureController->beginSheetForWindow(windowController->window(),
                                                  [this](int returnCode) { videoInputSheetDidEnd(returnCode); });
    m_videoCaptureController->startCaptureSession();
}

ZVImageBuffer::Pointer ZVDocument::pixelsOfSnapshot(const QImage& snapshot, const ci::ColorSpace& workingColorSpace)
{
    // When no buffer comes back, null is passed on, and the caller then adds no layer and
    // registers no undo step.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithImage(snapshot);
    if (!buffer)
        return nullptr;
    const ci::ColorSpace sRGB = ci::ColorSpace::sRGB();
    // The snapshot's pixels are taken as sRGB. The buffer's own rows are converted, and only when
    // the working space has another identity.
    if (workingColorSpace.identity() != sRGB.identity())
        opensave::convertPremultipliedBGRARows(buffer->bufferDescription(), sRGB.iccProfile(),
                                               workingColorSpace.iccProfile());
    return buffer;
}

void ZVDocument::videoInputSheetDidEnd(int returnCode)
{
    if (!m_videoCaptureController)
        return;
    m_videoCaptureController->orderOut();
    const QImage snapshot = returnCode == 1 ? m_videoCaptureController->capturedImage() : QImage();
    ZVImageBuffer::Pointer buffer = pixelsOfSnapshot(snapshot, m_magickWand->workingColorSpace());
    if (buffer) {
        const double width = double(buffer->bufferWidth());
        const double height = double(buffer->bufferHeight());
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                          ZVLocalizedString("From Camera"));
        const platform::Size canvas = m_magickWand->imageSize();
        // A 640 by 480 snapshot on an 801 by 600 canvas gets x = round(80.5) = 81 and y = 60. One
        // larger than the canvas gets a negative origin and overhangs it on both sides.
        layer->setLayerOrigin({std::round((canvas.width - width) / 2), std::round((canvas.height - height) / 2)});
        layer->setVisible(true);
        layer->setOpacity(100);
        layer->setCompositeOperator(39);

        const std::shared_ptr<IMRootLayer> root = m_magickWand->rootLayer();
        // The holder must save the root before the insertion below; made later, it would already
        // contain the new layer.
        m_magickWand->registerDefaultUndoWithActionNameUndoHolder(
            ZVLocalizedString("Layer from Camera"), ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(root), true);
        root->insertSublayer(layer, 0);
        if (ZVDocumentWindowController* windowController = mainWindowController())
            windowController->imageChanged(this);
        if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
            palette->reloadTable();
            palette->selectLayers({layer});
        }
    }
    m_videoCaptureController->stopCaptureSession();
}
