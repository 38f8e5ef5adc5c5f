// ZV_CIF_HueSaturationBig: "inputImage" through the hue and saturation
// lookup image "inputLUT" (ZVSmartHueController's 360 × 2 image). Per
// pixel, unpremultiplied: to hue, saturation, lightness and chroma; the
// hue's column gives the new hue and the saturation change (scaled down
// for near-grey colours); back to RGB; then the colour lightness change of
// the new hue's column pulls the channels toward the pixel's minimum or
// maximum, and the Master lightness change toward black or white;
// premultiplied by the input's alpha. The four stages are one colour
// kernel, and the lookup image is rendered whole once per output into
// tables, whatever area is asked for.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSLConversions.h"
#include "adjustments/ZVSmartHueController.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kColumns = ZVSmartHueController::kHueCount;

// The lookup image's four used planes, each a column per source hue.
struct HueSaturationTables {
    std::array<float, kColumns> hue{};        // top row, red
    std::array<float, kColumns> saturation{}; // top row, green
    std::array<float, kColumns> lightness{};  // top row, blue
    std::array<float, kColumns> master{};     // bottom row, blue
};

std::shared_ptr<const HueSaturationTables> tablesOf(const ci::Image& lut)
{
    std::array<float, 2 * 4 * kColumns> pixels{};
    ci::Context().render(lut, pixels.data(), std::ptrdiff_t(4 * kColumns * sizeof(float)),
                         ci::Rect(0, 0, kColumns, 2), ci::PixelFormat::RGBAf);
    auto tables = std::make_shared<HueSaturationTables>();
    // The render's first row is the image's top row, y from 1 to 2.
    for (std::size_t i = 0; i < kColumns; ++i) {
        const float* top = pixels.data() + 4 * i;
        const float* bottom = top + 4 * kColumns;
        tables->hue[i] = top[0];
        tables->saturation[i] = top[1];
        tables->lightness[i] = top[2];
        tables->master[i] = bottom[2];
    }
    return tables;
}

// Below a chroma of 0.01 the saturation change fades with its square.
float nearGreyFactor(float chroma)
{
    if (chroma >= 0.01f)
        return 1.0f;
    const float ratio = chroma / 0.01f;
    return ratio * ratio;
}

void hueSaturationRow(const float* in, float* out, int count, const HueSaturationTables& tables)
{
    using namespace adjustments;
    for (int p = 0; p < count; ++p, in += 4, out += 4) {
        const float alpha = in[3];
        const float unpremultiply = alpha > 0.0f ? 1.0f / alpha : 0.0f;
        HSLD c = rgbToHSLD(in[0] * unpremultiply, in[1] * unpremultiply, in[2] * unpremultiply);
        if (c.h != kNoHue) {
            const auto n = std::size_t(hueTableIndex(c.h));
            c.s += (tables.saturation[n] - 0.5f) * 2.0f * nearGreyFactor(c.d);
            c.h = tables.hue[n];
        }
        c.h = std::clamp(c.h, 0.0f, 1.0f);
        c.s = std::clamp(c.s, 0.0f, 1.0f);
        c.l = std::clamp(c.l, 0.0f, 1.0f);
        float rgb[3];
        hslToRGB(c.h, c.s, c.l, rgb);

        const auto n = std::size_t(hueTableIndex(c.h));
        const float colour = (tables.lightness[n] - 0.5f) * 2.0f;
        const float master = (tables.master[n] - 0.5f) * 2.0f;
        const float min = std::min({rgb[0], rgb[1], rgb[2]});
        const float max = std::max({rgb[0], rgb[1], rgb[2]});
        for (int k = 0; k < 3; ++k) {
            float x = rgb[k];
            x = colour <= 0.0f ? x + (x - min) * colour : x + (max - x) * colour;
            x = std::clamp(x, 0.0f, 1.0f);
            x = master <= 0.0f ? x + x * master : x + (1.0f - x) * master;
            out[k] = std::clamp(x, 0.0f, 1.0f) * alpha;
        }
        out[3] = alpha;
    }
}

ci::Image hueSaturationOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const ci::Image lut = in.image("inputLUT");
    if (!input || !lut)
        return {};
    const auto tables = tablesOf(lut);
    const ci::ColorKernel kernel("ZV_CIF_HueSaturationBig", 1, [tables](const ci::ColorKernelSpan& span) {
        hueSaturationRow(span.inputs[0], span.output, span.count, *tables);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZV_CIF_HueSaturationBig()
{
    static const ci::FilterDescription description{
        .name = "ZV_CIF_HueSaturationBig",
        .displayName = "Custom ZV_CIF_HueSaturationBig Filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels"},
        .inputs = {requiredImageInput("inputImage"), requiredImageInput("inputLUT")},
    };
    ci::registerFilterFunction(description, hueSaturationOutput);
}
