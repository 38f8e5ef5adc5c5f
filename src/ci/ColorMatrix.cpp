// CIColorMatrix: each unpremultiplied pixel s becomes (R·s, G·s, B·s, A·s) +
// bias, then is premultiplied again (alpha clamped to 0 to 1).

#include "ci/BuiltInFilters.h"
#include "ci/ColorMatrixKernel.h"
#include "ci/Filter.h"

namespace ci {
namespace {

// The filter does no pixel work itself: outputImage gathers the five vector inputs into one
// ColorMatrixRows and leaves the arithmetic to applyColorMatrix.
class ColorMatrix final : public Filter {
public:
    ColorMatrix() : Filter(description()) {}

    static const FilterDescription& description()
    {
        // Built on the first call and shared by every instance. The default vectors form the
        // identity matrix with zero bias, so untouched inputs ask for no change.
        static const FilterDescription d{
            .name = "CIColorMatrix",
            .displayName = "Color Matrix",
            .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                           "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"),
                       vectorInput("inputRVector", "CIAttributeTypeCount", Vector(1, 0, 0, 0), "Red Vector"),
                       vectorInput("inputGVector", "CIAttributeTypeCount", Vector(0, 1, 0, 0), "Green Vector"),
                       vectorInput("inputBVector", "CIAttributeTypeCount", Vector(0, 0, 1, 0), "Blue Vector"),
                       vectorInput("inputAVector", "CIAttributeTypeCount", Vector(0, 0, 0, 1), "Alpha Vector"),
                       vectorInput("inputBiasVector", "CIAttributeTypeCount", Vector(0, 0, 0, 0), "Bias Vector")},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        ColorMatrixRows matrix;
        const char* keys[4] = {"inputRVector", "inputGVector", "inputBVector", "inputAVector"};
        for (int row = 0; row < 4; ++row) {
            // Each vector is one row, the weights of the input's r, g, b and a in one output
            // channel: an inputRVector of (0, 1, 0, 0) makes the new red the old green.
            const Vector v = vectorValue(QString::fromLatin1(keys[row]));
            for (int column = 0; column < 4; ++column)
                matrix.rows[row][column] = float(v.valueAtIndex(column));
        }
        const Vector bias = vectorValue("inputBiasVector");
        for (int c = 0; c < 4; ++c)
            matrix.bias[c] = float(bias.valueAtIndex(c));
        // A bias on alpha colours the transparent plane around the image too.
        const Rect extent = matrix.bias[3] > 0 ? infiniteRect() : input.extent();
        // With an alpha bias of 0.5 a transparent pixel gets alpha 0.5, so the result has no edge.
        // A bias on colour alone is multiplied by alpha 0 there and vanishes, so the input's
        // extent is enough.
        return applyColorMatrix("CIColorMatrix", matrix, input, extent);
    }
};

} // namespace

void registerColorMatrixFilter()
{
    registerFilterClass<ColorMatrix>();
}

} // namespace ci
