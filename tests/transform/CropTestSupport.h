/*
 * Builds the scene that crop tests run in and measures what a crop leaves behind. SetUp puts the
 * collaborators and the crop tool in place before it makes the 100 × 100 document, then hands that
 * document's view to the tools controller. A test adds its layers and either runs crop() for a
 * whole pass or calls beginCrop() to stop with the overlay showing. The results are read back as
 * opaque bounds, raw layer bytes or overlay alpha. Layer rectangles are in image-model
 * coordinates, while pixel rows count from the layer's own first row.
 */
#pragma once

// A document window with the tools controller and the palette's crop tool,
// layers of plain colours placed by hand, and the crop driven as the crop
// tool drives it.

#include "../window/WindowTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "slices/ZVSlicesController.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropTool.h"

#include <array>
#include <functional>

namespace croptest {

using Pixel = std::array<int, 4>; // B, G, R, A

class CropFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        // Setting an empty set hands back the one in force, so that one member can be changed and
        // the others kept. Until the set is put back there are no collaborators, so no model may
        // be made in between.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        // The frame's size and position show in the info label, which the person may turn off.
        platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("preferences_general_infoLabelsEnabled"));
        ZVCropTool::installInToolsController();
        // The result is not used; the call makes sure that the controller exists, with the crop
        // tool already registered, before there is a document.
        ZVToolsController::sharedInstance();
        // The window fixture's tear-down puts the previous collaborators back.
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
        // Made only after all the collaborators are set, since the document looks to them for its
        // slices controller.
        controller = &makeDocument({100, 100});
        document = controller->zvDocument();
        view = controller->view();
        controller->window()->resize(500, 400);
        controller->window()->show();
        // Lets the event loop handle the showing and the resize before the view is given to the
        // tools.
        QTest::qWait(20);
        ZVToolsController::sharedInstance().setMainView(view);
    }
    void TearDown() override
    {
        if (canShowOpenGL()) {
            // Undoes the set-up in reverse: the controller first, then the makers that it was
            // built with.
            ZVToolsController::resetSharedInstance();
            ZVToolsController::removeAllToolMakers();
        }
        WindowFixture::TearDown();
    }

    IMMagickWand& model() const { return document->magickWand(); }
    // Dereferenced without a check, so it may be used only after SetUp has installed the crop
    // tool.
    ZVCropTool& tool() const { return *ZVCropTool::paletteCropTool(); }

    // A layer over the rectangle (image-model coordinates) of one colour, on top.
    std::shared_ptr<IMBitmapLayer> addLayer(const platform::Rect& rect, Pixel colour, const QString& name = "L")
    {
        auto buffer = ZVImageBuffer::initWithSize(rect.size);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        // Rows are stepped by rowBytes, which may exceed 4 × width, so pixel (2, 1) starts at
        // rowBytes + 8. Fractional sizes are cut to whole pixels.
        for (int y = 0; y < int(rect.size.height); ++y)
            for (int x = 0; x < int(rect.size.width); ++x)
                for (int c = 0; c < 4; ++c)
                    bytes[std::size_t(y) * buffer->rowBytes() + 4 * x + c] = std::uint8_t(colour[c]);
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer), name);
        layer->setLayerOrigin(rect.origin);
        // Index 0 is the top, so a layer added later covers those added before it.
        model().rootLayer()->insertSublayer(layer, 0);
        layer->setDirty(true);
        return layer;
    }

    // The layer's opaque pixels' bounds, image-model coordinates.
    static platform::Rect opaqueBounds(const IMBitmapLayer& layer)
    {
        const auto& holder = layer.layerPixelsHolder();
        const platform::Rect r = layer.layerRect();
        // The bounds start inside out, so the first opaque pixel sets all four. If x0 is still at
        // its start value, no pixel counted and the result is the zero rectangle.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (int y = 0; y < int(r.size.height); ++y)
            for (int x = 0; x < int(r.size.width); ++x) {
                const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes() + 4 * x;
                // Alpha 128 counts and 127 does not, so faint edge pixels, as a rotation may
                // leave, do not widen the bounds.
                if (p[3] > 127) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        if (x0 == INT32_MAX)
            return platform::zeroRect;
        // Both ends are included, hence the + 1: columns 3 to 7 are 5 wide. The layer's origin
        // moves the result into image-model coordinates.
        return {r.origin.x + x0, r.origin.y + y0, double(x1 - x0 + 1), double(y1 - y0 + 1)};
    }
    static std::vector<std::uint8_t> bytesOf(const IMBitmapLayer& layer)
    {
        std::vector<std::uint8_t> out;
        const auto& holder = layer.layerPixelsHolder();
        const platform::Rect rect = layer.layerRect();
        for (int y = 0; y < int(rect.size.height); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            // Copies only the 4 × width bytes in use, so padding at the row ends cannot make equal
            // layers compare as different.
            out.insert(out.end(), row, row + 4 * int(rect.size.width));
        }
        return out;
    }

    // The crop set up as the tool sets it up, with the overlay shown.
    std::shared_ptr<ZVCropOperation> beginCrop(const platform::Rect& area)
    {
        auto crop = ZVCropTool::addCropOperationDelegateToView(*view);
        crop->setCropConstrainSize({0, 0});
        crop->setCropTransform(ci::AffineTransform::identity());
        // The centre is that of the area itself: {10, 20, 40, 30} gives (30, 35).
        crop->setCropCenter({platform::midX(area), platform::midY(area)});
        crop->setCropAreaToRect(area);
        crop->showCropWindow();
        return crop;
    }
    void crop(const platform::Rect& area, bool removing, const ci::AffineTransform& rotation = {})
    {
        // Type 1 removes the pixels outside the area and 0 does not. It is set before the
        // operation begins.
        tool().setCropType(removing ? 1 : 0);
        auto operation = beginCrop(area);
        if (!rotation.isIdentity())
            operation->contentView()->setRotateTransform(rotation);
        operation->finishCropProcess();
        operation->hideCropWindow();
    }
    platform::UndoManager& undo() const { return *document->undoManager(); }

    // The overlay's whole drawing, before the window's alpha, and the alpha
    // at an overlay point (y up).
    static QImage captureOverlay(ZVCropOverlayContentView& overlay)
    {
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared first; alpha read later then comes
        // from the overlay alone.
        image.fill(Qt::transparent);
        overlay.drawCropInImage(image, {0, 0, double(image.width()), double(image.height())});
        return image;
    }
    static int alphaAt(const QImage& image, double x, double y)
    {
        // Image rows run downwards, so y is turned over: in an image 400 high, y = 0 reads row
        // 399. The point must lie inside the image.
        return qAlpha(image.pixel(int(x), image.height() - 1 - int(y)));
    }

    // Borrowed from the window fixture and set in SetUp; they stay null when the test is skipped.
    ZVDrawWindowController* controller = nullptr;
    ZVDocument* document = nullptr;
    ZVView* view = nullptr;
};

} // namespace croptest
