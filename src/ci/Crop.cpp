// CICrop: the image cut to a rectangle (x, y, width, height).

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

// Crops its input image lazily described by two named inputs; the static description supplies
// their names and defaults, and outputImage reads them back by the same strings, so a name changed
// in one place must change in the other.
class Crop final : public Filter {
public:
    Crop() : Filter(description()) {}

    // Static because the constructor passes the result to the base before any Crop exists; the
    // local is built on the first call and shared by all instances.
    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CICrop",
            .displayName = "Crop",
            .categories = {"CICategoryGeometryAdjustment", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       vectorInput("inputRectangle", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300))},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        // With no input image the result is a default-constructed Image, and the rectangle is not
        // read.
        if (input.isNull())
            return {};
        return input.imageByCroppingToRect(vectorValue("inputRectangle").toRect());
    }
};

} // namespace

void registerCropFilter()
{
    registerFilterClass<Crop>();
}

} // namespace ci
