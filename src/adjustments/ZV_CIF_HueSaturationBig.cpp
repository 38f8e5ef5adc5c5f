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

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVSmartHueController.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <array>
#include <memory>

namespace {

constexpr int kColumns = ZVSmartHueController::kHueCount;

std::shared_ptr<const adjustments::HueSaturationTables> tablesOf(const ci::Image& lut)
{
    std::array<float, 2 * 4 * kColumns> pixels{};
    ci::Context().render(lut, pixels.data(), std::ptrdiff_t(4 * kColumns * sizeof(float)),
                         ci::Rect(0, 0, kColumns, 2), ci::PixelFormat::RGBAf);
    auto tables = std::make_shared<adjustments::HueSaturationTables>();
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

ci::Image hueSaturationOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const ci::Image lut = in.image("inputLUT");
    if (!input || !lut)
        return {};
    const auto tables = tablesOf(lut);
    const ci::ColorKernel kernel("ZV_CIF_HueSaturationBig", 1, [tables](const ci::ColorKernelSpan& span) {
        adjustments::hueSaturationRow(span.inputs[0], span.output, span.count, *tables);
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
