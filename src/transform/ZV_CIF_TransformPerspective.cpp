// ZV_CIF_TransformPerspective: the layer mapped onto four canvas points by
// the engine's perspective transform. The preview (a preview tag of 0)
// below 100 % zoom ("inputDownsampleRatio") maps the layer reduced to the
// view's size onto the points reduced alike, and puts the result back at
// the canvas's size, which the view's own reduction cancels; the final
// rendering maps the layer at its own size.

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"
#include "ci/Vector.h"

namespace {

class ZV_CIF_TransformPerspective final : public ci::Filter {
public:
    ZV_CIF_TransformPerspective() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CIF_TransformPerspective",
            .displayName = "Custom ZV_CIF_TransformPerspective Filter",
            .categories = transformFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputTopLeft", ci::Value::Kind::Vector),
                       ci::valueInput("inputTopRight", ci::Value::Kind::Vector),
                       ci::valueInput("inputBottomLeft", ci::Value::Kind::Vector),
                       ci::valueInput("inputBottomRight", ci::Value::Kind::Vector),
                       ci::valueInput("inputDownsampleRatio", ci::Value::Kind::Number),
                       ci::valueInput("inputPreviewTag", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        double R = numberValue("inputDownsampleRatio");
        if (!(R >= 0.001 && R <= 1) || numberValue("inputPreviewTag") != 0)
            R = 1;
        const ci::AffineTransform reduce = ci::AffineTransform::scale(R, R);
        const auto perspective = ci::Filter::filterWithName("CIPerspectiveTransform");
        perspective->setValue(R == 1 ? input : input.imageByApplyingTransform(reduce), "inputImage");
        for (const char* corner : {"inputBottomLeft", "inputTopLeft", "inputTopRight", "inputBottomRight"}) {
            const ci::Vector point = vectorValue(corner);
            perspective->setValue(R == 1 ? point : ci::Vector::fromPoint(reduce.apply(point.toPoint())), corner);
        }
        const ci::Image output = perspective->outputImage();
        if (R == 1 || !output)
            return output;
        return output.imageByApplyingTransform(ci::AffineTransform::scale(1 / R, 1 / R));
    }
};

} // namespace

void registerZV_CIF_TransformPerspective()
{
    ci::registerFilterClass<ZV_CIF_TransformPerspective>();
}
