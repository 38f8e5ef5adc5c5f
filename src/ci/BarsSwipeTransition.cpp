// CIBarsSwipeTransition: the source, cut into bars "inputWidth" wide, slides
// off along "inputAngle", every other bar "inputBarOffset" behind the rest,
// uncovering the target (transition::BarsSwipe):
//   out = source(P − shift · direction) · weight + target(P) · (1 − weight),
// read bilinearly. The sheet that slides is the union of the two extents
// (the source's extent when that union is infinite), and so is the output.
// t = "inputTime" kept to 0 to 1.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

// Builds the kernel afresh from the current input values. With no finite, non-empty sheet to
// slide, the source comes back unchanged, whatever the time is.
Image barsSwipeOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    Rect sheet = uniteRects(source.extent(), target.extent());
    // An endless target makes the union infinite; the source's extent then bounds the slide. If
    // that is infinite too, there is no length to travel and the next check returns early.
    if (isInfiniteRect(sheet))
        sheet = source.extent();
    if (isEmptyExtent(sheet) || isInfiniteRect(sheet))
        return source;
    transition::BarsSwipe bars;
    bars.d = transition::Direction::at(in.number("inputAngle"));
    bars.width = std::max(in.number("inputWidth"), 1.0);
    // Keeping the offset at 0 or more is what keeps lag at or below lead further down.
    bars.offset = std::max(in.number("inputBarOffset"), 0.0);
    const transition::Span span = transition::spanAlong(sheet, bars.d);
    bars.low = span.low, bars.length = span.length();
    bars.t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    // bars is captured by value, so the kernel does not depend on this function's locals.
    const GeneralKernel kernel("CIBarsSwipeTransition", [bars](const KernelOutput& out,
                                                              std::span<const Sampler> inputs) {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            const double py = y + 0.5;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const double px = x + 0.5;
                const double shift = bars.shift(px, py);
                const float weight = float(bars.weight(px, py, shift));
                float from[4] = {}, to[4] = {};
                // At weight 0 or 1 one image has no part in the mix, so its read is skipped and
                // its array stays zero.
                if (weight > 0)
                    inputs[0].sample(px - shift * bars.d.c, py - shift * bars.d.s, from);
                if (weight < 1)
                    inputs[1].sample(px, py, to);
                transition::mixPixels(to, from, weight, o);
            }
        }
    });
    // The two extreme shifts. With length 300, offset 10 and t = 0.5, lead is 155 and lag 145; at
    // t = 1 they are 310 and 300, so even the late bars have gone the full length.
    const double lead = bars.t * (bars.length + bars.offset);
    const double lag = std::max(0.0, lead - bars.offset);
    // Gives the part of each input needed for dest. The target is read in place; the source is
    // read upstream, so dest is moved back by both extreme shifts and the two rectangles are
    // joined.
    return kernel.apply(sheet, {Sampler(source), Sampler(target)}, [bars, lead, lag](int index, const Rect& dest) {
        if (index == 1 || isInfiniteRect(dest))
            return dest;
        const auto moved = [&](double shift) {
            Rect r = dest;
            r.origin.x -= shift * bars.d.c, r.origin.y -= shift * bars.d.s;
            return r;
        };
        // The extra pixel on each side feeds the bilinear read, which also touches neighbouring
        // pixels.
        return outsetRect(uniteRects(moved(lead), moved(lag)), 1, 1);
    });
}

} // namespace

void registerBarsSwipeTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIBarsSwipeTransition",
        .displayName = "Bars Swipe",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 3.14, 0.0, 2 * transition::pi),
                   numberInput("inputWidth", "CIAttributeTypeDistance", 30.0, 2.0, 300.0),
                   numberInput("inputBarOffset", "CIAttributeTypeScalar", 10.0, 1.0, 100.0),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, barsSwipeOutput);
}

} // namespace ci
