// ZVCurvesFilter: each unpremultiplied colour component of "inputImage"
// looked up in the values image "rezImage" (256 × 1: pixel i holds the
// output levels of input level i), at level c × 255 between two entries,
// clamped to the first and last entry; alpha kept, then clamped and
// premultiplied. The ramp's 256 entries are read once when the output is
// made, so the lookup is a colour kernel: per pixel, fused with the clamp a
// chain puts after it, and the ramp needs no render of its own per tile.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <array>
#include <memory>

namespace {

// The ramp's reds, greens and blues, each in a plane of 256.
std::shared_ptr<const std::array<float, 3 * 256>> rampEntries(const ci::Image& ramp)
{
    std::array<float, 4 * 256> pixels{};
    ci::Context().render(ramp, pixels.data(), std::ptrdiff_t(sizeof(pixels)), ci::Rect(0, 0, 256, 1),
                         ci::PixelFormat::RGBAf);
    auto planes = std::make_shared<std::array<float, 3 * 256>>();
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            (*planes)[256 * k + i] = pixels[4 * i + k];
    return planes;
}

ci::Image curvesOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const auto entries = rampEntries(in.image("rezImage"));
    const ci::ColorKernel kernel("CurvesKernel", 1, [entries](const ci::ColorKernelSpan& span) {
        adjustments::curvesRow(span.inputs[0], span.output, span.count, entries->data());
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVCurvesFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVCurvesFilter",
        .displayName = "Custom Curves Filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels"},
        .inputs = {requiredImageInput("inputImage"), requiredImageInput("rezImage")},
    };
    ci::registerFilterFunction(description, curvesOutput);
}
