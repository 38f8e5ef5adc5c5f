// CIHighlightShadow: lifts shadows and lowers highlights by the luma Y of
// the unpremultiplied colour, weighed by the blurred luma B around each
// pixel (a gaussian of standard deviation the radius). Amount 1 is neutral;
// with s = shadow amount − 1 and h = highlight amount − 1:
//   shadow weight max(0, 1 − B / shadow tonal width)²,
//   highlight weight max(0, 1 − (1 − B) / highlight tonal width)²;
//   Y moves s × shadow weight of the way to white (to black for s < 0), then
//   h × highlight weight of the way to black (to white for h < 0);
//   Y′ = 0.5 + (Y − 0.5) × midtone contrast;
//   colour correction 0 scales the colour by Y′ / Y, 1 adds Y′ − Y, and
//   between the two are mixed. Alpha is kept.
// B is the alpha-weighted mean of the luma, so transparent surroundings
// do not darken edges.

#include "ci/AdjustmentRows.h"
#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

Image blurredLuma(const Image& luma, double radius)
{
    if (!(radius > 0))
        return luma;
    auto blur = Filter::filterWithName("CIGaussianBlur", {{"inputImage", luma}, {"inputRadius", radius}});
    return blur ? blur->outputImage().imageByCroppingToRect(luma.extent()) : Image();
}

Image highlightShadowOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    HighlightShadowSettings s;
    s.shadow = float(in.number("inputShadowAmount") - 1);
    s.highlight = float(in.number("inputHighlightAmount") - 1);
    s.shadowWidth = float(in.number("inputShadowTonalWidth"));
    s.highlightWidth = float(in.number("inputHighlightTonalWidth"));
    s.colorCorrection = float(in.number("inputColorCorrection"));
    s.midtoneContrast = float(in.number("inputMidtoneContrast"));
    if (s.shadow == 0 && s.highlight == 0 && s.midtoneContrast == 1)
        return input;
    const ColorKernel toLuma("CIHighlightShadowLuma", 1, [](const ColorKernelSpan& span) {
        lumaRow(span.inputs[0], span.output, span.count);
    });
    const Image luma = toLuma.apply(input.extent(), {input});
    const double shadowRadius = std::max(in.number("inputShadowRadius"), 0.0);
    const double highlightRadius = std::max(in.number("inputHighlightRadius"), 0.0);
    const Image shadowLuma = blurredLuma(luma, shadowRadius);
    if (shadowRadius == highlightRadius) {
        const ColorKernel kernel("CIHighlightShadow", 2, [s](const ColorKernelSpan& span) {
            highlightShadowRow(span.inputs[0], span.inputs[1], span.inputs[1], span.output, span.count, s);
        });
        return kernel.apply(input.extent(), {input, shadowLuma});
    }
    const ColorKernel kernel("CIHighlightShadow", 3, [s](const ColorKernelSpan& span) {
        highlightShadowRow(span.inputs[0], span.inputs[1], span.inputs[2], span.output, span.count, s);
    });
    return kernel.apply(input.extent(), {input, shadowLuma, blurredLuma(luma, highlightRadius)});
}

} // namespace

void registerHighlightShadowFilter()
{
    static const FilterDescription description{
        .name = "CIHighlightShadow",
        .displayName = "Highlight Shadow",
        .categories = {"CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputShadowAmount", "CIAttributeTypeScalar", 1.0, 0.0, 2.0),
                   numberInput("inputShadowTonalWidth", "CIAttributeTypeScalar", 1.0, 0.0, 1.0),
                   numberInput("inputShadowRadius", "CIAttributeTypeDistance", 1.0, 0.0, 100.0),
                   numberInput("inputHighlightAmount", "CIAttributeTypeScalar", 1.0, 0.0, 2.0),
                   numberInput("inputHighlightTonalWidth", "CIAttributeTypeScalar", 1.0, 0.0, 1.0),
                   numberInput("inputHighlightRadius", "CIAttributeTypeDistance", 1.0, 0.0, 100.0),
                   numberInput("inputColorCorrection", "CIAttributeTypeScalar", 0.0, 0.0, 1.0),
                   numberInput("inputMidtoneContrast", "CIAttributeTypeScalar", 1.0, 0.0, 2.0)},
    };
    registerFilterFunction(description, highlightShadowOutput);
}

} // namespace ci
