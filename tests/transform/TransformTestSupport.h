#pragma once

// A document window over a small transparent canvas with its transform
// controller installed, layers painted by hand, the composite read back as
// rows of alpha, and test operations that stand in for the interactive
// kinds: they set their points directly, with or without the affine
// information.

#include "../window/WindowTestSupport.h"

#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "tools/ZVSelectionController.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformOperation.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVViewInterfaceController.h"

#include <array>
#include <vector>

namespace transformtest {

using Pixel = std::array<int, 4>; // B, G, R, A
// Rows of a picture, the top row first.
using Rows = std::vector<std::vector<int>>;

class PerspectiveTestOperation : public ZVTransformOperation {
public:
    QString operationID() const override { return QStringLiteral("PerspectiveTestOperation"); }
    int typeTag() const override { return kTypePerspective; }
    bool isInteractive() const override { return true; }
};

class AffineTestOperation : public ZVTransformOperation, public ZVTransformAffineInfoProtocol {
public:
    QString operationID() const override { return QStringLiteral("AffineTestOperation"); }
    int typeTag() const override { return kTypeFree; }
    bool isInteractive() const override { return true; }
    double currentWidth() const override { return width; }
    double currentHeight() const override { return height; }
    double currentAngle() const override { return angle; }

    // Set 1 moved by (dx, dy) in base coordinates.
    void moveBy(double dx, double dy)
    {
        transformControlPointsOfType(1, 1, ci::AffineTransform::translation(dx, dy), true);
    }

    double width = 0, height = 0, angle = 0;
};

class TransformFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        window = &makeDocument({kCanvas, kCanvas});
        document = dynamic_cast<ZVDocument*>(window->document());
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(document->magickWand().layersList().front());
        view = window->window()->findChild<ZVView*>();
        auto made = std::make_unique<ZVTransformController>(view);
        controller = made.get();
        window->setTransformController(std::move(made));
    }

    static constexpr int kCanvas = 20;

    // Opaque pixels of the colour at x, y over the rectangle (image coordinates).
    template <class F>
    static void paint(IMBitmapLayer& target, const platform::Rect& rect, F colour)
    {
        auto buffer = ZVImageBuffer::initWithSize(rect.size);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (int y = 0; y < int(rect.size.height); ++y)
            for (int x = 0; x < int(rect.size.width); ++x) {
                const Pixel p = colour(x, y);
                for (int c = 0; c < 4; ++c)
                    bytes[std::size_t(y) * buffer->rowBytes() + 4 * x + c] = std::uint8_t(p[c]);
            }
        target.setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        target.setLayerOrigin(rect.origin);
        target.setDirty(true);
    }
    void paintOpaque(const platform::Rect& rect)
    {
        paint(*layer, rect, [](int, int) { return Pixel{0, 0, 255, 255}; });
    }

    // The composite over the canvas, B, G, R, A, top row first.
    std::vector<Pixel> composite() const
    {
        auto* renderer = dynamic_cast<ZVRenderer*>(document->magickWand().renderer());
        std::vector<std::uint8_t> bytes(std::size_t(kCanvas) * kCanvas * 4);
        renderer->prepareForRenderingToPixels();
        const ci::Image image = renderer->imageForRenderingRect({0, 0, kCanvas, kCanvas});
        safeRender(IMCIRenderingContext(), image, bytes.data(), std::size_t(kCanvas) * 4,
                   canvasRectToCoreImage({0, 0, kCanvas, kCanvas}, kCanvas), ci::PixelFormat::BGRA8, {});
        renderer->doneRenderingToPixels();
        std::vector<Pixel> pixels;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return pixels;
    }
    // 1 where the composite is opaque, 0 where clear, 2 anywhere between.
    Rows coverage() const
    {
        const std::vector<Pixel> pixels = composite();
        Rows rows(kCanvas, std::vector<int>(kCanvas));
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x) {
                const int a = pixels[std::size_t(y) * kCanvas + x][3];
                rows[y][x] = a == 255 ? 1 : a == 0 ? 0 : 2;
            }
        return rows;
    }
    // The rows of a picture with the rectangles (image coordinates) set to 1.
    static Rows picture(std::initializer_list<platform::Rect> rects)
    {
        Rows rows(kCanvas, std::vector<int>(kCanvas));
        for (const platform::Rect& r : rects)
            for (int y = int(r.origin.y); y < int(platform::maxY(r)); ++y)
                for (int x = int(r.origin.x); x < int(platform::maxX(r)); ++x)
                    rows[y][x] = 1;
        return rows;
    }

    ZVSelectionController& selection() const
    {
        return *dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    }
    // The selection model's rectangles run up from the bottom.
    void selectImageRect(const platform::Rect& r) const
    {
        selection().selectRect({r.origin.x, kCanvas - r.origin.y - r.size.height, r.size.width, r.size.height},
                               IMSelectionServices::kModeNew);
    }

    // An operation over the box (image coordinates) with the layers, made
    // as the controller makes one, and active.
    template <class Operation>
    std::shared_ptr<Operation> start(const platform::Rect& box, const ZVLayerList& layers)
    {
        auto operation = std::make_shared<Operation>();
        operation->setZVView(view);
        operation->initControlPointsWithRect(box);
        operation->saveCurrentSelectionState();
        operation->initLayersTransformInfoWithLayers(layers, box, false, true, platform::zeroRect);
        controller->setLayersToTransform(layers);
        controller->setActiveOperation(operation);
        return operation;
    }
    void install(const std::shared_ptr<ZVTransformOperation>& operation)
    {
        window->viewInterfaceController()->addDelegate(operation, ZVTransformController::OperationPriority,
                                                        ZVTransformController::OperationName);
    }

    ZVDrawWindowController* window = nullptr;
    ZVDocument* document = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    ZVView* view = nullptr;
    ZVTransformController* controller = nullptr;
};

// The window makes its own controller, as the editor installs it, and the
// layers palette names the layers to transform.
class ControllerFixture : public TransformFixture {
protected:
    void SetUp() override
    {
        TransformFixture::SetUp();
        if (IsSkipped())
            return;
        ZVTransformController::install();
        window->setTransformController(nullptr);
        controller = dynamic_cast<ZVTransformController*>(window->transformController());
        ASSERT_TRUE(controller);
        windowtest::TestApplication::beeps = 0;
        ZVLayersController::installPaletteWindowProvider();
        ZVLayersController::sharedInstance().setMainWindow(window->window());
        ZVShellService<ZVShellLayers>::install(&shellLayers);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ZVActionTipAnimator::releaseSharedAnimator();
            ZVShellService<ZVShellLayers>::install(nullptr);
            ZVLayersController::sharedInstance().setMainWindow(nullptr);
            ZVWindowTransformController::maker() = {};
            ZVWindowTransformController::boxTest() = {};
        }
        TransformFixture::TearDown();
    }

    ZVLayersShellService shellLayers;
};

// A mouse event at an overlay point of the operation.
inline ZVViewEvent overlayMouseEvent(ZVViewEvent::Type type, const ZVTransformOperation& operation,
                                     platform::Point local, quint32 flags = 0, int clicks = 1)
{
    ZVViewEvent event;
    event.type = type;
    // The view point of an overlay point: the same offset at every zoom.
    const platform::Point origin = operation.interfaceController()->getOverlayViewPointFromZVViewPoint({0, 0});
    event.locationInView = {local.x - origin.x, local.y - origin.y};
    event.modifierFlags = flags;
    event.clickCount = clicks;
    return event;
}

} // namespace transformtest
