/*
 * Multiplies a colour by a mask's alpha, pixel by pixel, through a colour kernel. colouredMask
 * does the work for this filter and, with an alpha map, for ZVPaintBucketAAFilter;
 * descriptionNamed gives both the same inputs under their own names. filterWithName registers the
 * class and then creates the filter through the registry.
 */
#include "tools/ZVPaintBucketFillFilter.h"

#include "ci/Geometry.h"
#include "ci/Image.h"
#include "ci/Kernel.h"

#include <mutex>

ci::FilterDescription ZVPaintBucketFillFilter::descriptionNamed(const QString& name)
{
    return ci::FilterDescription{
        .name = name,
        .displayName = name,
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::colorInput("inputColor", ci::Color(1, 1, 1)),
                   ci::numberInput("inputZoom", "CIAttributeTypeScalar", 1.0, 0.0, 1.0)},
    };
}

const ci::FilterDescription& ZVPaintBucketFillFilter::description()
{
    static const ci::FilterDescription d = descriptionNamed("ZVPaintBucketFillFilter");
    return d;
}

void ZVPaintBucketFillFilter::registerFilter() { ci::registerFilterClass<ZVPaintBucketFillFilter>(); }

std::shared_ptr<ci::Filter> ZVPaintBucketFillFilter::filterWithName(const QString&)
{
    // Registered on each call before the lookup, so callers need no set-up of their own; the name
    // argument is ignored.
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

namespace {

struct ColourParameters {
    float red, green, blue;
    float (*alphaMap)(float);
};

} // namespace

ci::Image ZVPaintBucketFillFilter::colouredMask(const ci::Image& mask, const ci::Color& color,
                                                float (*alphaMap)(float))
{
    // Copied by value into the kernel's routine, so the caller's colour need not outlive this
    // call.
    const ColourParameters p{float(color.red()), float(color.green()), float(color.blue()), alphaMap};
    // One kernel per colour and map: the routine carries them.
    const ci::ColorKernel kernel("paintBucketColour", 1, [p](const ci::ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        for (int i = 0; i < span.count * 4; i += 4) {
            // A null map uses the mask's alpha as it is. With red 0.8 and alpha 0.5 the stored red
            // is 0.4.
            const float a = p.alphaMap ? p.alphaMap(in[i + 3]) : in[i + 3];
            span.output[i] = p.red * a;
            span.output[i + 1] = p.green * a;
            span.output[i + 2] = p.blue * a;
            span.output[i + 3] = a;
        }
    });
    return kernel.apply(mask.extent(), {mask});
}

ci::Image ZVPaintBucketFillFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    return colouredMask(imageValue("inputImage"), colorValue("inputColor"), nullptr);
}
