// ZV_CIF_TransformPerspective: the layer mapped onto four canvas points by
// the engine's perspective transform. The downsample ratio and the preview
// tag are accepted and change nothing.

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"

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
        const auto perspective = ci::Filter::filterWithName("CIPerspectiveTransform");
        perspective->setValue(input, "inputImage");
        perspective->setValue(vectorValue("inputBottomLeft"), "inputBottomLeft");
        perspective->setValue(vectorValue("inputTopLeft"), "inputTopLeft");
        perspective->setValue(vectorValue("inputTopRight"), "inputTopRight");
        perspective->setValue(vectorValue("inputBottomRight"), "inputBottomRight");
        return perspective->outputImage();
    }
};

} // namespace

void registerZV_CIF_TransformPerspective()
{
    ci::registerFilterClass<ZV_CIF_TransformPerspective>();
}
