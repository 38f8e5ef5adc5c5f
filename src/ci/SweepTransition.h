#pragma once

// What the copy machine and the swipe share: a band sweeping across
// "inputExtent" along "inputAngle", mixing the source into the target by u
// (transition::SweepBand), then `colourBand(pixel, colour, u)` colouring the
// mixed pixel with "inputColor". Transparent outside the extent.

#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci::transition {

template <class ColourBand>
Image sweepOutput(const FilterInputs& in, const char* name, ColourBand colourBand)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Rect extent = in.vector("inputExtent").toRect();
    const double t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    const auto band = SweepBand::at(extent, in.number("inputAngle"), in.number("inputWidth"), t);
    const Color color = in.value("inputColor").toColor();
    const std::array<float, 3> colour{float(color.red()), float(color.green()), float(color.blue())};
    const ColorKernel kernel(name, 2, [=](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            const double u = band.behind(span.x + i, span.y);
            float* out = span.output + 4 * i;
            mixPixels(span.inputs[0] + 4 * i, span.inputs[1] + 4 * i, float(u), out);
            colourBand(out, colour.data(), u);
        }
    }, ColorKernelReads::ColorsAndPosition);
    return kernel.apply(intersectRects(extent, uniteRects(source.extent(), target.extent())), {source, target});
}

} // namespace ci::transition
