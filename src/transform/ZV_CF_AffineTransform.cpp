// ZV_CF_AffineTransform: the image resampled bilinearly through
// "inputTransform" (m11, m12, m21, m22, tX, tY, each rounded to single
// precision); the domain is the input's mapped through the same matrix.

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"

namespace {

class ZV_CF_AffineTransform final : public ci::Filter {
public:
    ZV_CF_AffineTransform() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CF_AffineTransform",
            .displayName = "ZV_CF_AffineTransform",
            .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced", "CICategoryNonSquarePixels"},
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputTransform", ci::Value::Kind::Transform)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        // An unset matrix reads as all zeros, which maps everything onto a point.
        const ci::AffineTransform t = hasValue("inputTransform") ? transformValue("inputTransform")
                                                                 : ci::AffineTransform{0, 0, 0, 0, 0, 0};
        const ci::AffineTransform single{float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty)};
        bool invertible = false;
        single.inverted(&invertible);
        if (!invertible)
            return ci::Image::emptyImage();
        return input.imageByApplyingTransform(single, ci::Sampling::Linear);
    }
};

} // namespace

void registerZV_CF_AffineTransform()
{
    ci::registerFilterClass<ZV_CF_AffineTransform>();
}
