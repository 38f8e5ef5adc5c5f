// ZV_CIF_CLayer: one octave of the clouds' value noise, (f, f, f, 1) with the
// colour channels weighted by "inputZVpersistence", at
// p = (d + "inputZVseed") × "inputZVzoom" × "inputZVfrequency".

#include "effects/ZVCloudsKernel.h"
#include "effects/ZVEffectsFilters.h"

#include "ci/Filter.h"

#include <vector>

namespace {

// A single octave as a filter of its own. For each run of pixels it lets addOctaveRow build the
// noise in a scratch row, then spreads that one value over the colour channels.
class ZV_CIF_CLayer final : public ci::Filter {
public:
    ZV_CIF_CLayer() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        // Built at the first call and shared by all instances. The input names must match the
        // strings that outputImage() reads.
        static const ci::FilterDescription d{
            .name = "ZV_CIF_CLayer",
            .displayName = "Custom Filter",
            .categories = effectsFilterCategories(),
            .inputs = {ci::valueInput("inputZVseed", ci::Value::Kind::Vector),
                       ci::valueInput("inputZVzoom", ci::Value::Kind::Vector),
                       ci::valueInput("inputZVfrequency", ci::Value::Kind::Vector),
                       ci::valueInput("inputZVpersistence", ci::Value::Kind::Vector),
                       ci::valueInput("inputTextureMap", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Vector seed = vectorValue("inputZVseed"), zoom = vectorValue("inputZVzoom");
        const ci::Vector frequency = vectorValue("inputZVfrequency");
        const ci::Vector persistence = vectorValue("inputZVpersistence");
        const zvclouds::OctaveScale scale{seed.X(), seed.Y(), zoom.X(), zoom.Y(), frequency.X(), frequency.Y()};
        const float weights[3] = {float(persistence.X()), float(persistence.Y()), float(persistence.Z())};
        // Scale and weights are captured by copy, so the row function does not refer back to this
        // filter or its locals.
        return zvclouds::applyOverTexture(
            "zvNoiseLayer", imageValue("inputTextureMap"),
            [scale, weights](const zvclouds::LatticeTable& table, double x0, double y, int count, float* out) {
                // The row must start at zero because addOctaveRow adds to what is there. The
                // weight of 1 passed below leaves f unweighted.
                std::vector<float> f(std::size_t(count), 0.0f);
                zvclouds::addOctaveRow(table, scale, x0, y, count, 1.0f, f.data());
                for (int i = 0; i < count; ++i) {
                    // With f = 0.5 and weights 1, 0.5 and 0.25 the pixel becomes (0.5, 0.25,
                    // 0.125, 1). Nothing is clamped here, and alpha takes no weight.
                    for (int c = 0; c < 3; ++c)
                        out[4 * i + c] = f[std::size_t(i)] * weights[c];
                    out[4 * i + 3] = 1.0f;
                }
            });
    }
};

} // namespace

void registerZV_CIF_CLayer()
{
    ci::registerFilterClass<ZV_CIF_CLayer>();
}
