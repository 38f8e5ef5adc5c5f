// ZVSubtractBlendMode (code 51) and ZVDivideBlendMode (code 64): the
// difference b′ − t′ or the quotient b′ / t′ of the unpremultiplied colours,
// clamped to 0...1 per channel, mixed with the separable-alpha form
//   n = b·(1 − t.a) + t·(1 − b.a) + d·t.a·b.a,   αn = t.a + (1 − t.a)·b.a,
// and clamped. A top channel of 0 divides to 1 (0 / 0 included).

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

namespace {

// The two channel functions are template arguments to one span loop, one filter class and one
// registration helper, so each blend gets its own instantiation with its own statics.
float subtractChannel(float bottom, float top)
{
    return zvpixel::clamp01(bottom - top);
}

float divideChannel(float bottom, float top)
{
    // The test also sends negative tops to 1. 0.2 / 0.5 gives 0.4, while 0.6 / 0.3 is clamped from
    // 2 to 1.
    return top > 0 ? zvpixel::clamp01(bottom / top) : 1.0f;
}

template <float (*channel)(float, float)>
void blendSpan(const ci::ColorKernelSpan& span)
{
    for (int i = 0; i < span.count; ++i) {
        const float* t = span.inputs[0] + 4 * i;
        const float* b = span.inputs[1] + 4 * i;
        float* out = span.output + 4 * i;
        const float both = t[3] * b[3];
        for (int c = 0; c < 3; ++c) {
            // Subtracting with b = 0.4 at alpha 0.8 and t = 0.1 at alpha 0.5: d = 0.5 − 0.2 = 0.3,
            // n = 0.2 + 0.02 + 0.12 = 0.34, alpha 0.9.
            const float d = channel(zvpixel::unpremultiplied(b[c], b[3]), zvpixel::unpremultiplied(t[c], t[3]));
            out[c] = zvpixel::clamp01(b[c] * (1 - t[3]) + t[c] * (1 - b[3]) + d * both);
        }
        out[3] = zvpixel::clamp01(t[3] + (1 - t[3]) * b[3]);
    }
}

template <float (*channel)(float, float)>
class UnpremultipliedBlendFilter final : public ci::Filter {
public:
    explicit UnpremultipliedBlendFilter(const ci::FilterDescription& description) : Filter(description) {}

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // One kernel per channel function, named after the first instance to get here. The image
        // order passed to apply() must match blendSpan: top first, background second.
        static const ci::ColorKernel kernel(name(), 2, blendSpan<channel>);
        const ci::Image top = imageValue("inputImage");
        const ci::Image background = imageValue("inputBackgroundImage");
        // The union keeps pixels that only one image covers.
        return kernel.apply(ci::uniteRects(top.extent(), background.extent()), {top, background});
    }
};

ci::FilterDescription describe(const QString& name)
{
    return {
        .name = name,
        .displayName = name,
        .categories = rendererFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
    };
}

template <float (*channel)(float, float)>
void registerBlend(const QString& name)
{
    // Static because the factory reads it after this function has returned; a second call for the
    // same channel function would keep the first name.
    static const ci::FilterDescription description = describe(name);
    ci::registerFilter(description, [] { return std::make_shared<UnpremultipliedBlendFilter<channel>>(description); });
}

} // namespace

void registerZVSubtractBlendMode()
{
    registerBlend<subtractChannel>("ZVSubtractBlendMode");
}

void registerZVDivideBlendMode()
{
    registerBlend<divideChannel>("ZVDivideBlendMode");
}
