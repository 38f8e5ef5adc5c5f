// CIDisintegrateWithMaskTransition: each point turns from the source to the
// target when the time passes the luminance l of "inputMaskImage" there
// (0.2125 r + 0.7154 g + 0.0721 b of its pixel, kept to 0 to 1), over a
// short ramp so that dark points go first and the white ones last:
//   cover = clamp((t (1 + e) − l) / e, 0, 1), e = 1/16,
//   out = source · (1 − cover) + target' · cover.
// What is left of the source casts a shadow on the target: its alpha ×
// (1 − cover), moved by "inputShadowOffset" and blurred by a Gaussian of
// "inputShadowRadius", darkens the target by "inputShadowDensity":
//   target'.rgb = target.rgb · (1 − density · shadow),  target'.a = target.a.
// Without a mask image the transition is a plain dissolve. t = "inputTime"
// kept to 0 to 1. Over the union of the two extents.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

constexpr float kRamp = 1.0f / 16;

float coverOf(const float* mask, float t)
{
    const float l = std::clamp(0.2125f * mask[0] + 0.7154f * mask[1] + 0.0721f * mask[2], 0.0f, 1.0f);
    return std::clamp((t * (1 + kRamp) - l) / kRamp, 0.0f, 1.0f);
}

Image shadowOf(const Image& source, const Image& mask, float t, const Vector& offset, double radius)
{
    const ColorKernel caster("CIDisintegrateWithMaskTransitionShadow", 2, [t](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            float* out = span.output + 4 * i;
            out[0] = out[1] = out[2] = 0;
            out[3] = span.inputs[0][4 * i + 3] * (1 - coverOf(span.inputs[1] + 4 * i, t));
        }
    });
    Image shadow = caster.apply(source.extent(), {source, mask})
                       .imageByApplyingTransform(AffineTransform::translation(offset.X(), offset.Y()));
    if (radius > 0) {
        auto blur = Filter::filterWithName("CIGaussianBlur", {{"inputImage", shadow}, {"inputRadius", radius}});
        shadow = blur ? blur->outputImage() : shadow;
    }
    return shadow;
}

Image disintegrateOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Image mask = in.image("inputMaskImage");
    const double t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    if (mask.isNull()) {
        auto dissolve = Filter::filterWithName("CIDissolveTransition",
                                               {{"inputImage", source}, {"inputTargetImage", target}, {"inputTime", t}});
        return dissolve ? dissolve->outputImage() : Image();
    }
    const Rect domain = uniteRects(source.extent(), target.extent());
    Image shadedTarget = target;
    const double density = std::clamp(in.number("inputShadowDensity"), 0.0, 1.0);
    if (density > 0) {
        const Image shadow = shadowOf(source, mask, float(t), in.vector("inputShadowOffset"),
                                      in.number("inputShadowRadius"));
        const ColorKernel darken("CIDisintegrateWithMaskTransitionDarken", 2, [density](const ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                const float* g = span.inputs[0] + 4 * i;
                const float keep = 1 - float(density) * std::clamp(span.inputs[1][4 * i + 3], 0.0f, 1.0f);
                float* out = span.output + 4 * i;
                out[0] = g[0] * keep, out[1] = g[1] * keep, out[2] = g[2] * keep, out[3] = g[3];
            }
        });
        shadedTarget = darken.apply(target.extent(), {target, shadow});
    }
    const ColorKernel kernel("CIDisintegrateWithMaskTransition", 3, [t](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i)
            transition::mixPixels(span.inputs[0] + 4 * i, span.inputs[1] + 4 * i,
                                  coverOf(span.inputs[2] + 4 * i, float(t)), span.output + 4 * i);
    });
    return kernel.apply(domain, {source, shadedTarget, mask});
}

} // namespace

void registerDisintegrateWithMaskTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIDisintegrateWithMaskTransition",
        .displayName = "Disintegrate with Mask",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"), imageInput("inputMaskImage", false),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputShadowRadius", "CIAttributeTypeDistance", 8.0, 0.0, 50.0),
                   numberInput("inputShadowDensity", "CIAttributeTypeScalar", 0.65, 0.0, 1.0),
                   vectorInput("inputShadowOffset", "CIAttributeTypeOffset", Vector(0, -10))},
    };
    registerFilterFunction(description, disintegrateOutput);
}

} // namespace ci
