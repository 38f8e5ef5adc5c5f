#pragma once

// Fixtures for the renderer's tests: an image model whose renderer is a
// ZVRenderer over an empty layer tree, bitmap layers over hand-filled 8-bit
// pixels, float images from hand-written pixels, and renders back to floats
// in the model's orientation (rows from the top of the canvas).

#include "ci/Context.h"
#include "ci/Filter.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "platform/Log.h"
#include "render/ZVRenderer.h"
#include "render/ZVRendererFilters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace rendertest {

using Pixel = std::array<float, 4>;         // premultiplied red, green, blue, alpha
using Bytes = std::array<std::uint8_t, 4>;  // premultiplied blue, green, red, alpha, as buffers hold them

inline constexpr float kTolerance = 1e-4f;
// Layers hold 8-bit pixels.
inline constexpr float kByteTolerance = 0.5f / 255.0f + 1e-4f;

inline Pixel fromBytes(const Bytes& bgra)
{
    return {bgra[2] / 255.0f, bgra[1] / 255.0f, bgra[0] / 255.0f, bgra[3] / 255.0f};
}

// An opaque or translucent colour as a buffer holds it: each of r, g, b, a
// in 0...255, premultiplied by the caller.
inline Bytes bgra(int red, int green, int blue, int alpha)
{
    return {std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red), std::uint8_t(alpha)};
}

inline ZVLayerPixelsHolder::Pointer holderOfSize(int width, int height, Bytes fill = {0, 0, 0, 0})
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(
        ZVImageBuffer::initWithSize({double(width), double(height)}));
    const auto buffer = holder->_imageBuffer();
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
        for (int x = 0; x < width; ++x)
            std::copy(fill.begin(), fill.end(), row + 4 * x);
    }
    return holder;
}

// Pixel (x, y) of the layer's own buffer, row 0 at the top.
inline void setPixel(const ZVLayerPixelsHolder::Pointer& holder, int x, int y, Bytes pixel)
{
    const auto buffer = holder->_imageBuffer();
    auto* at = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * std::size_t(x);
    std::copy(pixel.begin(), pixel.end(), at);
}

inline IMBitmapLayer::Pointer solidLayer(platform::Rect rect, Bytes fill, std::int32_t code = 39, std::int32_t opacity = 100)
{
    auto layer = IMBitmapLayer::initWithWandContainer(holderOfSize(int(rect.size.width), int(rect.size.height), fill),
                                                      QStringLiteral("layer"));
    layer->setLayerOrigin(rect.origin);
    layer->setCompositeOperator(code);
    layer->setOpacity(opacity);
    return layer;
}

// A layer mask whose grey is `grey` (0...255, opaque) over the rectangle.
inline IMBitmapLayerMask::Pointer solidMask(platform::Rect rect, int grey, std::int32_t edgeType)
{
    auto mask = IMBitmapLayerMask::initWithWandContainer(
        holderOfSize(int(rect.size.width), int(rect.size.height), bgra(grey, grey, grey, 255)), QString());
    mask->setLayerOrigin(rect.origin);
    mask->setEdgeType(edgeType);
    return mask;
}

// A selection layer holding `value` in all four bytes over the rectangle.
inline IMSelectionLayer::Pointer solidSelection(platform::Rect rect, int value)
{
    auto selection = IMSelectionLayer::initWithWandContainer(
        holderOfSize(int(rect.size.width), int(rect.size.height), bgra(value, value, value, value)),
        QStringLiteral("Selection Layer"));
    selection->setLayerOrigin(rect.origin);
    return selection;
}

// Float pixels, rows from the top, and reading them.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    Pixel at(int x, int rowFromTop) const
    {
        const float* p = pixels.data() + (std::size_t(rowFromTop) * std::size_t(width) + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Renders the model-space rectangle of an image placed in Core Image space
// on a canvas `canvasHeight` high.
inline Bitmap renderModelRect(const ci::Image& image, const platform::Rect& rect, double canvasHeight)
{
    Bitmap out;
    out.width = int(rect.size.width);
    out.height = int(rect.size.height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0.0f);
    static const ci::Context context;
    const ci::Rect bounds(rect.origin.x, canvasHeight - rect.origin.y - rect.size.height, rect.size.width,
                          rect.size.height);
    context.render(image, out.pixels.data(), std::ptrdiff_t(out.width) * 16, bounds, ci::PixelFormat::RGBAf);
    return out;
}

// An image of a row of pixels (Core Image y = 0, x = 0, 1, ...).
inline ci::Image rowImage(const std::vector<Pixel>& pixels)
{
    std::vector<float> floats;
    for (const Pixel& p : pixels)
        floats.insert(floats.end(), p.begin(), p.end());
    return ci::Image::imageWithBitmapCopy(floats.data(), std::ptrdiff_t(floats.size()) * 4, int(pixels.size()), 1,
                                          ci::PixelFormat::RGBAf);
}

inline ci::Image solidImage(const ci::Rect& rect, Pixel p)
{
    return ci::Image::imageWithColor(ci::Color(p[3] > 0 ? p[0] / p[3] : 0, p[3] > 0 ? p[1] / p[3] : 0,
                                               p[3] > 0 ? p[2] / p[3] : 0, p[3]))
        .imageByCroppingToRect(rect);
}

// Pixels of a Core Image rectangle, rows from the top.
inline Bitmap renderCIRect(const ci::Image& image, const ci::Rect& bounds)
{
    return renderModelRect(image, {bounds.origin.x, 0, bounds.size.width, bounds.size.height},
                           bounds.origin.y + bounds.size.height);
}

inline ::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, float tolerance = kTolerance)
{
    for (std::size_t c = 0; c < 4; ++c) {
        if (!(std::fabs(actual[c] - expected[c]) <= tolerance)) {
            return ::testing::AssertionFailure()
                << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A renderer whose quick-mask tint draws the given mask (the model's
// quick-mask mode is switched by code above the renderer).
class TestRenderer : public ZVRenderer {
public:
    using ZVRenderer::ZVRenderer;
    IMBaseLayer::Pointer quickMask;

protected:
    IMBaseLayer::Pointer _quickMaskLayer() const override { return quickMask ? quickMask : ZVRenderer::_quickMaskLayer(); }
};

// An image model of the given size with an empty layer tree and a TestRenderer.
class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRendererFilters();
        IMMagickWand::Collaborators collaborators;
        collaborators.makeRenderer = [](IMMagickWand& model) { return std::make_shared<TestRenderer>(&model); };
        m_previous = IMMagickWand::setCollaborators(std::move(collaborators));
        makeModel(8, 6);
    }
    void TearDown() override
    {
        model.reset();
        IMMagickWand::setCollaborators(std::move(m_previous));
    }

    void makeModel(int width, int height)
    {
        model = std::make_unique<IMMagickWand>();
        model->newImageWithSize({double(width), double(height)}, 72, 1, nullptr, true);
        model->rootLayer()->removeAllSublayers();
        renderer = static_cast<TestRenderer*>(model->renderer());
    }

    double canvasHeight() const { return model->imageSize().height; }
    platform::Rect canvas() const { return {{0, 0}, model->imageSize()}; }
    // Top of the stack.
    void addOnTop(const IMBaseLayer::Pointer& layer) { model->rootLayer()->insertSublayer(layer, 0); }

    // The view composite of the whole canvas at zoom 1.
    Bitmap composite(float zoom = 1.0f)
    {
        const platform::Rect all = canvas();
        const ci::Image image =
            renderer->viewImageForVisibleRect({0, 0, all.size.width, all.size.height}, zoom);
        return renderModelRect(image, all, canvasHeight());
    }
    Bitmap render(const ci::Image& image, const platform::Rect& rect) { return renderModelRect(image, rect, canvasHeight()); }
    Bitmap render(const ci::Image& image) { return render(image, canvas()); }

    std::unique_ptr<IMMagickWand> model;
    TestRenderer* renderer = nullptr;

private:
    IMMagickWand::Collaborators m_previous;
};

// Counts failed assertions while it lives.
class AssertionCounter {
public:
    AssertionCounter()
        : m_previous(platform::setAssertionHandler([this](const char*, int, const QString&) { ++count; }))
    {
    }
    ~AssertionCounter() { platform::setAssertionHandler(m_previous); }
    AssertionCounter(const AssertionCounter&) = delete;
    AssertionCounter& operator=(const AssertionCounter&) = delete;

    int count = 0;

private:
    platform::AssertionHandler m_previous;
};

} // namespace rendertest
