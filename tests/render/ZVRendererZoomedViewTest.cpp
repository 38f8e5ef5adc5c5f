// The composite seen in a view zoomed out: the layers come from their reduced
// copies and the composite is evaluated at the view's resolution. Its pixels
// are those of the composite made at the model's size and then reduced, on
// photo-like layers within a step in 255.

#include "RenderTestSupport.h"

#include <cmath>

namespace ZVRendererZoomedViewTest {

using namespace rendertest;

namespace {

class ZoomedViewTest : public RendererFixture {
protected:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 900;

    void SetUp() override
    {
        RendererFixture::SetUp();
        makeModel(kWidth, kHeight);
    }

    // Smooth colours over the layer, alpha varying with `phase`.
    IMBitmapLayer::Pointer smoothLayer(platform::Rect rect, float phase, std::int32_t code, std::int32_t opacity)
    {
        auto layer = solidLayer(rect, bgra(0, 0, 0, 0), code, opacity);
        const auto holder = layer->layerPixelsHolder();
        for (int y = 0; y < int(rect.size.height); ++y) {
            for (int x = 0; x < int(rect.size.width); ++x) {
                const float u = float(x) / float(rect.size.width), v = float(y) / float(rect.size.height);
                const float a = 0.6f + 0.4f * std::sin(2 * u + 3 * v + phase);
                auto byte = [a](float c) { return int(std::lround(std::clamp(c, 0.0f, 1.0f) * a * 255)); };
                setPixel(holder, x, y,
                         bgra(byte(0.5f + 0.4f * std::sin(3 * u + phase)), byte(0.3f + 0.5f * v * (1 - u)),
                              byte(0.7f - 0.4f * u * v), int(std::lround(a * 255))));
            }
        }
        addOnTop(layer);
        return layer;
    }
};

} // namespace

TEST_F(ZoomedViewTest, ReducedViewMatchesTheModelSizeCompositeReduced)
{
    smoothLayer({0, 0, kWidth, kHeight}, 0, 39, 100);
    smoothLayer({100, 50, 900, 700}, 1, 37, 70);    // multiply, its edges inside the view
    smoothLayer({0, 0, kWidth, kHeight}, 2, 44, 85); // screen

    for (const float zoom : {0.25f, 0.1f, 0.5f}) {
        const ci::Image composite = renderer->viewImageForVisibleRect({0, 0, kWidth, kHeight}, zoom);
        ASSERT_TRUE(composite) << zoom;
        const ci::AffineTransform view = ci::AffineTransform::scale(zoom, zoom);
        const ci::Rect bounds{0, 0, std::floor(kWidth * zoom), std::floor(kHeight * zoom)};
        const Bitmap seen = renderCIRect(composite.imageByApplyingTransform(view), bounds);
        // An intermediate makes the composite at the model's size first.
        const Bitmap reference =
            renderCIRect(composite.imageByInsertingIntermediate().imageByApplyingTransform(view), bounds);
        float largest = 0;
        for (std::size_t i = 0; i < seen.pixels.size(); ++i)
            largest = std::max(largest, std::fabs(seen.pixels[i] - reference.pixels[i]));
        EXPECT_LE(largest, 1.0f / 255) << zoom;
    }
}

}  // namespace ZVRendererZoomedViewTest
