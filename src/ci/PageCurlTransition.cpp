// CIPageCurlTransition: the source, as a sheet within "inputExtent", is
// lifted from the extent's far end along "inputAngle" and rolled over a
// cylinder of "inputRadius" whose fold line crosses the extent as time goes
// (transition::PageCurl). Underneath lies the sheet's front (the source, read
// bilinearly where PageCurl says) or, where no sheet is, the target; on top
// the sheet's back, "inputBacksideImage" read at the same kind of point (the
// source itself without one), over what lies underneath:
//   under = target · (1 − w) + front · w,  out = back · w' over under,
// w, w' how much of the sheet is there, the alpha of out kept to the larger
// of the two layers' (transition::overKeepingAlpha). On the cylinder both sides are shaded
// by "inputShadingImage" at slope d / radius (front) and −d / radius (back)
// (transition::ShadingRow; none without one); the flat sheet is not.
// t = "inputTime" kept to 0 to 1. Transparent outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

// The bounds of the points at projection p0 to p1 along the curl's direction
// and, across it, within what `dest` spans; kept to the sheet.
Rect projectedBounds(const transition::PageCurl& curl, const Rect& dest, double p0, double p1, const Rect& sheet)
{
    if (!(p1 >= p0))
        return nullRect();
    const double x0 = dest.origin.x, x1 = x0 + dest.size.width, y0 = dest.origin.y, y1 = y0 + dest.size.height;
    const double a0 = std::min({curl.d.across(x0, y0), curl.d.across(x1, y0), curl.d.across(x0, y1), curl.d.across(x1, y1)});
    const double a1 = std::max({curl.d.across(x0, y0), curl.d.across(x1, y0), curl.d.across(x0, y1), curl.d.across(x1, y1)});
    double bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    bool first = true;
    for (const double p : {p0, p1})
        for (const double a : {a0, a1}) {
            const double x = p * curl.d.c - a * curl.d.s, y = p * curl.d.s + a * curl.d.c;
            if (first)
                bx0 = bx1 = x, by0 = by1 = y, first = false;
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
        }
    return intersectRects(outsetRect(Rect(bx0, by0, bx1 - bx0, by1 - by0), 1, 1), outsetRect(sheet, 1, 1));
}

// What the front and the back of a rectangle read.
Rect frontBounds(const transition::PageCurl& curl, const Rect& dest, const Rect& sheet)
{
    const transition::Span span = transition::spanAlong(dest, curl.d);
    const double d1 = std::min(span.high - curl.fold, curl.radius);
    const double high = d1 < 0 ? span.high : curl.fold + curl.radius * std::asin(std::clamp(d1 / curl.radius, 0.0, 1.0));
    return projectedBounds(curl, dest, span.low, std::max(high, std::min(span.high, curl.fold)), sheet);
}

Rect backBounds(const transition::PageCurl& curl, const Rect& dest, const Rect& sheet)
{
    const transition::Span span = transition::spanAlong(dest, curl.d);
    const auto read = [&](double d) {
        return d < 0 ? curl.fold + transition::pi * curl.radius - d
                     : curl.fold + transition::pi * curl.radius - curl.radius * std::asin(std::min(d / curl.radius, 1.0));
    };
    const double d0 = span.low - curl.fold;
    if (d0 >= curl.radius)
        return nullRect();
    return projectedBounds(curl, dest, read(std::min(span.high - curl.fold, curl.radius)), read(d0), sheet);
}

Image pageCurlOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Image backside = in.image("inputBacksideImage");
    const Image shading = in.image("inputShadingImage");
    const Rect extent = in.vector("inputExtent").toRect();
    const double t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    const auto curl = transition::PageCurl::at(extent, in.number("inputAngle"), in.number("inputRadius"), t);
    const transition::ShadingRow row = transition::ShadingRow::of(shading.isNull() ? Rect() : shading.extent());
    const GeneralKernel kernel("CIPageCurlTransition", [curl, row, extent](const KernelOutput& out,
                                                                          std::span<const Sampler> inputs) {
        const Sampler& front = inputs[0];
        const Sampler& under = inputs[1];
        const Sampler& back = inputs[2];
        const auto shade = [&](float* pixel, double slope) {
            if (row.flat)
                return;
            float sample[4], factor[3];
            inputs[3].sample(row.x(slope), row.y, sample);
            transition::shadingFactor(sample, factor);
            transition::shadePixel(pixel, factor);
        };
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            const double py = y + 0.5;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const double px = x + 0.5;
                const double d = curl.distance(px, py);
                Point read;
                under.sample(px, py, o);
                if (curl.front(px, py, read)) {
                    const float w = float(transition::inside(extent, read.x, read.y));
                    if (w > 0) {
                        float sheet[4];
                        front.sample(read, sheet);
                        if (d >= 0)
                            shade(sheet, d / curl.radius);
                        transition::mixPixels(o, sheet, w, o);
                    }
                }
                if (curl.back(px, py, read)) {
                    const float w = float(transition::inside(extent, read.x, read.y));
                    if (w > 0) {
                        float sheet[4];
                        back.sample(read, sheet);
                        if (d >= 0)
                            shade(sheet, -d / curl.radius);
                        transition::overKeepingAlpha(sheet, w, o);
                    }
                }
            }
        }
    });
    const Image shadingInput = shading.isNull() ? Image::emptyImage() : shading;
    return kernel.apply(intersectRects(extent, uniteRects(source.extent(), target.extent())),
                        {Sampler(source), Sampler(target), Sampler(backside.isNull() ? source : backside),
                         Sampler(shadingInput, Sampling::Linear, Wrap::Clamp)},
                        [curl, row, extent](int index, const Rect& dest) {
                            if (isInfiniteRect(dest))
                                return dest;
                            switch (index) {
                            case 0:
                                return frontBounds(curl, dest, extent);
                            case 1:
                                return dest;
                            case 2:
                                return backBounds(curl, dest, extent);
                            default:
                                return row.readRect();
                            }
                        });
}

} // namespace

void registerPageCurlTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIPageCurlTransition",
        .displayName = "Page Curl",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"), imageInput("inputBacksideImage", false),
                   imageInput("inputShadingImage", false),
                   vectorInput("inputExtent", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300)),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, -transition::pi, transition::pi),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 100.0, 0.01, 400.0)},
    };
    registerFilterFunction(description, pageCurlOutput);
}

} // namespace ci
