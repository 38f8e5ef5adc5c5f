// ZV_CIF_Noise: gaussian noise added to the unpremultiplied colour of
// "inputImage", "inputAmount" percent of it; monochrome ("inputIsMonochrome"
// 1) adds the table's red to all three channels. The table value n (0 to 1)
// adds (n − 0.5) × 8 × amount; the pixel is clamped, gets its own alpha back
// and is premultiplied again, so transparent pixels stay transparent.

#include "effects/ZVEffectsFilters.h"
#include "effects/ZVNoiseTable.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <cmath>

namespace {

bool opaquePixels(const float* pixels, int count)
{
    bool opaque = true;
    for (int j = 0; j < count; ++j)
        opaque &= pixels[4 * j + 3] == 1.0f;
    return opaque;
}

// std::clamp(a + b, 0, 1) element by element, without branches.
void addClamped(const float* a, const float* b, int count, float* out)
{
    for (int k = 0; k < count; ++k) {
        float v = a[k] + b[k];
        v = v < 0.0f ? 0.0f : v;
        out[k] = 1.0f < v ? 1.0f : v;
    }
}

class ZV_CIF_Noise final : public ci::Filter {
public:
    ZV_CIF_Noise() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CIF_Noise",
            .displayName = "Custom ZV_CIF_Noise Filter",
            .categories = effectsFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::valueInput("inputAmount", ci::Value::Kind::Number),
                       ci::valueInput("inputIsMonochrome", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const ci::Rect extent = input.extent();
        // The table is counted from the image's lower-left corner; an infinite image from the origin.
        const double originX = ci::isInfiniteRect(extent) ? 0 : extent.origin.x;
        const double originY = ci::isInfiniteRect(extent) ? 0 : extent.origin.y;
        const float amount = float(numberValue("inputAmount")) / 100;
        const bool monochrome = numberValue("inputIsMonochrome") == 1.0;
        const float scale = 8 * amount / 65535;
        const int components = monochrome ? 1 : 3;
        const ci::ColorKernel kernel("filterKernel", 1, [=](const ci::ColorKernelSpan& span) {
            const std::int64_t row = std::int64_t(std::floor(span.y - originY));
            const std::int64_t firstColumn = std::int64_t(std::floor(span.x - originX));
            // The table a piece of the span at a time, in vector lanes.
            constexpr int piece = 256;
            std::uint16_t table[3 * piece];
            float added[4 * piece];
            for (int start = 0; start < span.count; start += piece) {
                const int count = std::min(piece, span.count - start);
                zvnoise::keptTableSpan(firstColumn + start, row, count, components, table);
                const float* in = span.inputs[0] + 4 * start;
                float* outPiece = span.output + 4 * start;
                if (opaquePixels(in, count)) {
                    // Alpha 1 plus 0 clamps to 1: one straight run the compiler vectorises.
                    for (int j = 0; j < count; ++j) {
                        for (int c = 0; c < 3; ++c)
                            added[4 * j + c] = (float(table[(monochrome ? 0 : c) * count + j]) - 32767.5f) * scale;
                        added[4 * j + 3] = 0;
                    }
                    addClamped(in, added, 4 * count, outPiece);
                    continue;
                }
                for (int j = 0; j < count; ++j) {
                    const float* p = span.inputs[0] + 4 * (start + j);
                    float* o = span.output + 4 * (start + j);
                    const float alpha = p[3];
                    if (alpha <= 0) {
                        std::fill(o, o + 4, 0.0f);
                        continue;
                    }
                    // Opaque, dividing and multiplying by the alpha change nothing.
                    const bool opaque = alpha == 1.0f;
                    for (int c = 0; c < 3; ++c) {
                        const float n = (float(table[(monochrome ? 0 : c) * count + j]) - 32767.5f) * scale;
                        o[c] = opaque ? std::clamp(p[c] + n, 0.0f, 1.0f)
                                      : std::clamp(p[c] / alpha + n, 0.0f, 1.0f) * alpha;
                    }
                    o[3] = alpha;
                }
            }
        }, ci::ColorKernelReads::ColorsAndPosition);
        return kernel.apply(extent, {input});
    }
};

} // namespace

void registerZV_CIF_Noise()
{
    ci::registerFilterClass<ZV_CIF_Noise>();
}
