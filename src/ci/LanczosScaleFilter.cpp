// CILanczosScaleTransform: Lanczos-3 resampling by "inputScale" vertically
// and "inputScale" × "inputAspectRatio" horizontally, about the origin; a
// negative scale mirrors. The extent is the input's, scaled. When the image
// shrinks the kernel widens with 1 / scale, so fine detail averages out
// instead of aliasing. The input is transparent outside its extent. A scale
// of zero (or one too near it to resample) gives the empty image.

#include "ci/BuiltInFilters.h"
#include "ci/Convolution.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/Sampler.h"

#include <cmath>

namespace ci {
namespace {

class LanczosScaleTransform final : public Filter {
public:
    LanczosScaleTransform() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CILanczosScaleTransform",
            .displayName = "Lanczos Scale Transform",
            .categories = {"CICategoryGeometryAdjustment", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       numberInput("inputScale", "CIAttributeTypeScalar", 1.0, 0.0, 1.5, 0.05, 1.5),
                       numberInput("inputAspectRatio", "CIAttributeTypeScalar", 1.0, 0.0, 2.0, 0.05, 2.0)},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const double scaleY = numberValue("inputScale");
        const double scaleX = scaleY * numberValue("inputAspectRatio");
        if (!isUsableLanczosScale(scaleX) || !isUsableLanczosScale(scaleY))
            return Image::emptyImage();
        if (scaleX == 1 && scaleY == 1)
            return input;

        const GeneralKernel scaled("CILanczosScaleTransform",
            [scaleX, scaleY](const KernelOutput& out, std::span<const Sampler> inputs) {
                const Sampler& sampler = inputs[0];
                const PixelRect& region = sampler.region();
                ConstFloatPixelRegion source;
                if (!region.isEmpty())
                    source = {sampler.row(region.y), sampler.rowStride(), region.x, region.y, region.width,
                              region.height};
                lanczosScale(source,
                    {out.pixels, out.rowStride, out.region.x, out.region.y, out.region.width, out.region.height},
                    scaleX, scaleY);
            });
        const Rect domain = AffineTransform::scale(scaleX, scaleY).apply(input.extent());
        return scaled.apply(domain, {Sampler(input, Sampling::Nearest, Wrap::Transparent)},
            [scaleX, scaleY](int, const Rect& rect) {
                const PixelRect pixels = pixelsTouchedBy(rect);
                const PixelSpan xs = lanczosSourceSpan(pixels.x, pixels.maxX(), scaleX);
                const PixelSpan ys = lanczosSourceSpan(pixels.y, pixels.maxY(), scaleY);
                return Rect(xs.first, ys.first, xs.end - xs.first, ys.end - ys.first);
            });
    }
};

} // namespace

void registerLanczosScaleTransformFilter()
{
    registerFilterClass<LanczosScaleTransform>();
}

} // namespace ci
