/*
 * Draws a stroke along the edge of an image's alpha by running spreading passes, one for each
 * pixel of reach, then cutting the band out of the result and colouring it. outputImage starts
 * from the shape when no cache is given; otherwise it finishes a cached spread without running
 * more passes. For that the caller first asks for outputUpdatedCache and hands the result back
 * with its pass count. A further output adjusts the layer's own edge to go with the stroke.
 */
#include "paint/ZVStrokeFilter.h"

#include "paint/ZVStrokeKernels.h"
#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace ZVStrokeKernels;

namespace {

constexpr int largestWidth = 100;

std::atomic<long> requestedPasses{0};

// Both ends are included: 3 to 7 adds 5, while an empty run such as 11 to 5 adds nothing.
void countPasses(int first, int last)
{
    if (last >= first)
        requestedPasses += last - first + 1;
}

ci::Rect grown(const ci::Rect& r, double by)
{
    return ci::outsetRect(r, by, by);
}

// A run's first pass reads its start image one pixel beyond the run's domain.
ci::Image startOf(const ci::Image& shape, const ci::Rect& runDomain)
{
    return preparation(shape, grown(runDomain, 1));
}

} // namespace

const ci::FilterDescription& ZVStrokeFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVStrokeFilter",
        .displayName = "ZVStrokeFilter",
        .categories = {"CICategoryStillImage"},
        .inputs = {ci::imageInput("inputImage"),
                   ci::numberInput("inputWidth", "CIAttributeTypeInteger", 1, 1, largestWidth),
                   ci::numberInput("inputStrokeType", "CIAttributeTypeInteger", Outside, Inside, Outside),
                   ci::colorInput("inputColor", ci::Color::black()),
                   ci::imageInput("inputCache", false),
                   ci::numberInput("inputCachedIterationsCount", "CIAttributeTypeCount", 0, 0, largestWidth),
                   ci::numberInput("inputStrokeOpacity", "CIAttributeTypeScalar", 1, 0, 1)},
        .otherOutputs = {"outputUpdatedCache", "outputAdjustedLayerImage"},
    };
    return d;
}

ci::Image ZVStrokeFilter::outputImage() const
{
    return hasValue("inputCache") ? outputImageFromCache() : outputImageFromScratch();
}

ci::Value ZVStrokeFilter::otherOutput(const QString& key) const
{
    if (key == QLatin1String("outputUpdatedCache"))
        return outputUpdatedCache();
    if (key == QLatin1String("outputAdjustedLayerImage"))
        return outputAdjustedLayerImage();
    return {};
}

long ZVStrokeFilter::passesRequested()
{
    return requestedPasses;
}

// Hands the image straight to the passes; it is neither prepared nor counted here.
ci::Image ZVStrokeFilter::applyStrokeFromIteration(int first, int last, const ci::Image& image,
                                                   const ci::Rect& definition)
{
    return iterations(first, last, image, definition);
}

// Rounds, then clamps: 3.5 becomes 4, 0 becomes 1 and 250 becomes 100.
int ZVStrokeFilter::width() const
{
    return int(std::clamp(std::lround(finiteNumberValue("inputWidth")), 1L, long(largestWidth)));
}

// Not clamped, so each switch on it needs a default for other numbers.
int ZVStrokeFilter::strokeType() const
{
    return int(std::lround(finiteNumberValue("inputStrokeType")));
}

ci::Rect ZVStrokeFilter::definition() const
{
    const ci::Image input = imageValue("inputImage");
    if (input.isNull())
        return ci::nullRect();
    if (input.isInfinite()) {
        ZV_LOG(QStringLiteral("ZVStrokeFilter: a shape without bounds has no edge to stroke"));
        return ci::nullRect();
    }
    const ci::PixelRect pixels = ci::pixelsTouchedBy(input.extent());
    return pixels.isEmpty() ? ci::nullRect() : pixels.toRect();
}

ci::Image ZVStrokeFilter::outputImageFromScratch() const
{
    const ci::Image input = imageValue("inputImage");
    const ci::Rect d0 = definition();
    // No shape, or one without bounds, gives a null image; a bounded but empty one gives an empty
    // image.
    if (input.isNull() || ci::isNullRect(d0))
        return input.isNull() || input.isInfinite() ? ci::Image() : ci::Image::emptyImage();
    const int w = width();
    // Centre reaches half the width to each side, rounded up: 4 gives 2 passes, 5 gives 3, and the
    // half pixel too much is cut afterwards.
    const int h = (w + 1) / 2;
    const ci::Color color = colorValue("inputColor");
    switch (strokeType()) {
    case Inside: {
        // Grown by one because the first pass reads a pixel beyond d0; the stroke itself stays
        // within d0.
        const ci::Image shapeInverse = inverseAlpha(input, grown(d0, 1));
        countPasses(1, w);
        const ci::Image spread = iterations(1, w, startOf(shapeInverse, d0), d0);
        return colorize(substractAlpha(clampAlpha(spread, d0), shapeInverse, d0), color, d0);
    }
    case Outside: {
        // The stroke reaches w pixels past the shape, so the domain must too; taking the shape
        // away leaves the band around it.
        const ci::Rect domain = grown(d0, w);
        countPasses(1, w);
        const ci::Image spread = iterations(1, w, startOf(input, domain), domain);
        return colorize(substractAlpha(clampAlpha(spread, domain), input, domain), color, domain);
    }
    case Centre: {
        const ci::Rect domain = grown(d0, h);
        countPasses(1, h);
        ci::Image spread = mergedIterations(h, input, domain, d0, grown(d0, 1));
        if (w % 2 == 1)
            spread = cutHalfAlpha(spread, domain);
        return colorize(clampAlpha(spread, domain), color, domain);
    }
    default:
        return {};
    }
}

ci::Image ZVStrokeFilter::outputUpdatedCache() const
{
    const ci::Image input = imageValue("inputImage");
    const ci::Rect d0 = definition();
    if (input.isNull() || ci::isNullRect(d0))
        return input.isNull() || input.isInfinite() ? ci::Image() : ci::Image::emptyImage();
    // Grown by the largest width, whatever the current one, so that later passes can go on from
    // this cache over the same domain. The stroke type is not read, so one cache serves all three.
    const ci::Rect domain = grown(d0, largestWidth);
    const ci::Image start = imageValue("inputCache");
    if (start.isNull()) {
        countPasses(1, 1);
        // With the line before, this adds width() passes in all; at width 1 it adds none.
        countPasses(2, width());
        return mergedIterations(width(), input, domain, domain, domain);
    }
    const int count = int(std::lround(finiteNumberValue("inputCachedIterationsCount")));
    // Only the passes still lacking are counted: 4 cached and a width of 9 leave 5 to 9.
    countPasses(count + 1, width());
    return iterations(count + 1, width(), start, domain);
}

ci::Image ZVStrokeFilter::outputImageFromCache() const
{
    const ci::Image input = imageValue("inputImage");
    const ci::Image cache = imageValue("inputCache");
    const ci::Rect d0 = definition();
    if (input.isNull() || cache.isNull() || ci::isNullRect(d0))
        return input.isNull() || input.isInfinite() ? ci::Image() : ci::Image::emptyImage();
    const int w = width();
    const int h = (w + 1) / 2;
    const int type = strokeType();
    const int cached = int(std::lround(finiteNumberValue("inputCachedIterationsCount")));
    const int needed = type == Centre ? h : w;
    // A cache with too few passes cannot be finished; one with more can, since finishedStroke is
    // given the surplus. An unknown type skips this test and gets the cache back as it is.
    if (type >= Inside && type <= Outside && cached < needed) {
        ZV_ASSERT(false, "Cache updated with necessary stroke iterations must be already prepared and provided to "
                         "filter object at this point.");
        return {};
    }
    const ci::Color color = colorValue("inputColor");
    switch (type) {
    case Outside:
        return finishedStroke(cache, cached - w, input, color, grown(d0, w));
    case Inside:
        return finishedStroke(cache, cached - w, inverseAlpha(input, d0), color, d0);
    case Centre: {
        // For width 5 and 8 cached passes, h is 3 and the surplus 5.5: five passes too many, plus
        // the half pixel of an odd width.
        const double surplus = (cached - h) + (w % 2 == 1 ? 0.5 : 0.0);
        return finishedStroke(cache, surplus, {}, color, grown(d0, h));
    }
    default:
        return cache;
    }
}

ci::Image ZVStrokeFilter::outputAdjustedLayerImage() const
{
    const ci::Image input = imageValue("inputImage");
    const ci::Rect d0 = definition();
    // This output stands for the layer itself, so without usable bounds, as with Centre below, the
    // input comes back unchanged.
    if (input.isNull() || ci::isNullRect(d0))
        return input;
    const double opacity = finiteNumberValue("inputStrokeOpacity");
    switch (strokeType()) {
    case Inside:
        return decreaseEdgeOpacity(input, opacity, d0);
    case Outside:
        return increaseEdgeOpacity(input, opacity, d0);
    default:
        return input;
    }
}
