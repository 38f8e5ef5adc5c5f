/*
 * Fades a background image out wherever a second image is opaque, using a per-pixel kernel that
 * multiplies the background by one minus the other image's alpha. The color of that second image
 * has no effect.
 */
#include "model/ZVMagickWandSubtractFilter.h"

#include "ci/Geometry.h"
#include "ci/Kernel.h"

const ci::FilterDescription& ZVMagickWandSubtractFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVMagickWandSubtractFilter",
        .displayName = "ZVMagickWandSubtractFilter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
    };
    return d;
}

void ZVMagickWandSubtractFilter::registerFilter()
{
    ci::registerFilterClass<ZVMagickWandSubtractFilter>();
}

std::shared_ptr<ci::Filter> ZVMagickWandSubtractFilter::filterWithName(const QString&)
{
    // Registration comes first so that the lookup knows the name. The argument is ignored: this
    // filter is returned whatever name is passed.
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

ci::Image ZVMagickWandSubtractFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    static const ci::GeneralKernel subtract("zvmagickWandSubtract", [](const ci::KernelOutput& out,
                                                                        std::span<const ci::Sampler> in) {
        // The order must match the sampler list given to apply() below.
        const ci::Sampler& image = in[0];
        const ci::Sampler& background = in[1];
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                float filled[4];
                float color[4];
                image.read(x, y, filled);
                background.read(x, y, color);
                // Unpremultiplying the background and premultiplying it again
                // with the reduced alpha is a scale of all four components.
                const float keep = 1.0f - filled[3];
                // A background of (0.4, 0.2, 0, 0.8) under an alpha of 0.25 is scaled by 0.75 to
                // (0.3, 0.15, 0, 0.6).
                for (int c = 0; c < 4; ++c)
                    o[c] = color[c] * keep;
            }
        }
    });
    const ci::Image image = imageValue("inputImage");
    const ci::Image background = imageValue("inputBackgroundImage");
    // An output pixel reads both inputs at its own position, so the region needed equals the
    // region asked for. A kernel that read neighbors would have to return a larger one.
    return subtract.apply(ci::uniteRects(image.extent(), background.extent()),
                          {ci::Sampler(image, ci::Sampling::Nearest), ci::Sampler(background, ci::Sampling::Nearest)},
                          [](int, const ci::Rect& dest) { return dest; });
}
