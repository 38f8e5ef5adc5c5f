/*
 * Scales the mask down when the zoom is below 1, blurs it, remaps and colours it through
 * ZVPaintBucketFillFilter::colouredMask, and scales the result back, so the output keeps the
 * mask's scale while the blur works on fewer pixels. Missing inputs give an empty image.
 */
#include "tools/ZVPaintBucketAAFilter.h"

#include "ci/Geometry.h"
#include "ci/Image.h"
#include "tools/ZVPaintBucketFillFilter.h"

#include <algorithm>
#include <cmath>

const ci::FilterDescription& ZVPaintBucketAAFilter::description()
{
    static const ci::FilterDescription d = ZVPaintBucketFillFilter::descriptionNamed("ZVPaintBucketAAFilter");
    return d;
}

void ZVPaintBucketAAFilter::registerFilter() { ci::registerFilterClass<ZVPaintBucketAAFilter>(); }

std::shared_ptr<ci::Filter> ZVPaintBucketAAFilter::filterWithName(const QString&)
{
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

double ZVPaintBucketAAFilter::levelFromZoom(double zoom)
{
    // Values near zero count as 1, then the range applies: 0.02 gives 0.05 and 3 gives 1.
    if (std::fabs(zoom) < 0.001)
        zoom = 1.0;
    return std::clamp(zoom, 0.05, 1.0);
}

ci::Image ZVPaintBucketAAFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    const double s = levelFromZoom(numberValue("inputZoom"));
    const bool scaled = std::fabs(s - 1.0) >= 0.001;
    ci::Image mask = imageValue("inputImage");
    if (scaled) {
        auto scale = ci::Filter::filterWithName("CIAffineTransform");
        scale->setValue(mask, "inputImage");
        scale->setValue(ci::AffineTransform::scale(s, s), "inputTransform");
        mask = scale->outputImage();
    }
    auto blur = ci::Filter::filterWithName("CIGaussianBlur");
    blur->setValue(mask, "inputImage");
    // The radius shrinks with the mask: at 0.5 it is 1, which enlarging by 2 turns back into 2
    // image pixels.
    blur->setValue(2.0 * s, "inputRadius");
    const ci::Image coloured = ZVPaintBucketFillFilter::colouredMask(
        blur->outputImage(), colorValue("inputColor"), [](float a) { return std::clamp(4.0f * a - 1.0f, 0.0f, 1.0f); });
    if (!scaled)
        return coloured;
    auto back = ci::Filter::filterWithName("CIAffineTransform");
    back->setValue(coloured, "inputImage");
    back->setValue(ci::AffineTransform::scale(1.0 / s, 1.0 / s), "inputTransform");
    return back->outputImage();
}
