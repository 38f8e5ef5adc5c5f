// CICheckerboardGenerator: an infinite checkerboard of two colours, squares
// of "inputWidth" pixels with a corner at "inputCenter"; the square above and
// to the right of the centre has "inputColor0". "inputSharpness" 1 gives hard
// edges; lower values blend the colours over a band of (1 − sharpness) × width.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

class CheckerboardGenerator final : public Filter {
public:
    CheckerboardGenerator() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CICheckerboardGenerator",
            .displayName = "Checkerboard",
            .categories = {"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                       colorInput("inputColor0", Color(1, 1, 1, 1)), colorInput("inputColor1", Color(0, 0, 0, 1)),
                       numberInput("inputWidth", "CIAttributeTypeDistance", 80, 0, 800),
                       numberInput("inputSharpness", "CIAttributeTypeScalar", 1, 0, 1)},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Point centre = vectorValue("inputCenter").toPoint();
        const auto color0 = colorValue("inputColor0").premultiplied();
        const auto color1 = colorValue("inputColor1").premultiplied();
        const double width = numberValue("inputWidth");
        const double sharpness = std::clamp(numberValue("inputSharpness"), 0.0, 1.0);
        if (!(width > 0)) {
            // No squares: the whole plane is the first colour.
            return Image::imageWithColor(colorValue("inputColor0"));
        }
        // Half the blend band, in pixels.
        const double band = (1 - sharpness) * width / 2;
        const GeneralKernel kernel("CICheckerboardGenerator", [=](const KernelOutput& out, std::span<const Sampler>) {
            auto axis = [&](double p) {
                const double u = (p - 0) / width;
                const double cell = std::floor(u);
                const double sign = std::fmod(cell, 2.0) == 0 ? 1.0 : -1.0;
                if (band <= 0)
                    return sign;
                const double edge = std::min(u - cell, cell + 1 - u) * width;
                return sign * std::min(edge / band, 1.0);
            };
            for (int y = out.region.y; y < out.region.maxY(); ++y) {
                const double vy = axis(y + 0.5 - centre.y);
                float* row = out.row(y);
                for (int x = out.region.x; x < out.region.maxX(); ++x, row += 4) {
                    const double t = axis(x + 0.5 - centre.x) * vy;
                    const float mix = float((t + 1) / 2);
                    for (int c = 0; c < 4; ++c)
                        row[c] = color1[size_t(c)] + (color0[size_t(c)] - color1[size_t(c)]) * mix;
                }
            }
        });
        return kernel.apply(infiniteRect(), {}, {});
    }
};

} // namespace

void registerCheckerboardGeneratorFilter()
{
    registerFilterClass<CheckerboardGenerator>();
}

} // namespace ci
