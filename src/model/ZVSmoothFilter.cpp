/*
 * Rounds the edge of an image's alpha with a Gaussian blur, then makes it steep again with a
 * linear ramp. outputImage reads the strength, settingsForStrength turns it into a blur radius and
 * two ramp numbers, and refineEdge applies the ramp to the blurred image. Strength 0 returns the
 * input untouched, and a null input or blur gives a null image.
 */
#include "model/ZVSmoothFilter.h"

#include "ci/Kernel.h"

#include <algorithm>
#include <array>

const ci::FilterDescription& ZVSmoothFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVSmoothFilter",
        .displayName = "ZVSmoothFilter",
        .categories = {"CICategoryStillImage"},
        .inputs = {ci::imageInput("inputImage"), ci::valueInput("inputRadius", ci::Value::Kind::Number)},
    };
    return d;
}

void ZVSmoothFilter::registerFilter()
{
    ci::registerFilterClass<ZVSmoothFilter>();
}

std::shared_ptr<ci::Filter> ZVSmoothFilter::filterWithName(const QString&)
{
    // Registration comes first so that the lookup by name can find the class.
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

ZVSmoothFilter::Settings ZVSmoothFilter::settingsForStrength(int strength)
{
    static constexpr std::array<Settings, 15> table{{
        {0.9f, 1.55f, 0.48f}, {1.5f, 2.25f, 0.82f}, {2.0f, 3.0f, 1.2f},   {2.4f, 3.75f, 1.6f},
        {2.8f, 4.5f, 1.97f},  {3.2f, 5.25f, 2.36f}, {3.6f, 6.0f, 2.72f},  {4.0f, 6.75f, 3.1f},
        {4.4f, 7.5f, 3.48f},  {4.8f, 8.25f, 3.86f}, {5.2f, 9.0f, 4.24f},  {5.6f, 9.75f, 4.62f},
        {6.0f, 10.5f, 5.0f},  {6.4f, 11.25f, 5.37f}, {6.8f, 12.0f, 5.75f},
    }};
    const int r = std::clamp(strength, 1, 100);
    // Strengths 1 to 15 read their row directly: 5 gives radius 2.8, mult 4.5 and sub 1.97.
    Settings s = table[std::size_t(std::min(r, 15) - 1)];
    // Above 15 the last row is extended in equal steps: 20 is 5 beyond, giving radius 8.8, mult
    // 15.75 and sub 7.625.
    if (r > 15) {
        const double beyond = r - 15;
        s.blurRadius = float(double(s.blurRadius) + 0.4 * beyond);
        s.mult = float(double(s.mult) + 0.75 * beyond);
        s.sub = float(double(s.sub) + 0.375 * beyond);
    }
    return s;
}

ci::Image ZVSmoothFilter::refineEdge(const ci::Image& image, float mult, float sub)
{
    const ci::GeneralKernel kernel("RefineEdge", [mult, sub](const ci::KernelOutput& out,
                                                             std::span<const ci::Sampler> in) {
        const ci::Sampler& source = in[0];
        const ci::PixelRect& have = source.region();
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            // A row is read through a plain pointer only if the source region covers all of it;
            // otherwise each pixel goes through read.
            const bool whole = y >= have.y && y < have.maxY() && out.region.x >= have.x
                && out.region.maxX() <= have.maxX();
            const float* p = whole ? source.pixel(out.region.x, y) : nullptr;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                float sample[4];
                if (p) {
                    std::copy_n(p, 4, sample);
                    p += 4;
                } else {
                    source.read(x, y, sample);
                }
                const float a = sample[3];
                // Avoids dividing by zero below; written as a negation, it also catches NaN.
                if (!(a > 0)) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                // Unpremultiply, ramp the alpha, premultiply again.
                const float alpha = std::clamp(a * mult - sub, 0.0f, 1.0f);
                // One factor does both steps. At strength 5 an alpha of 0.5 becomes 0.5 × 4.5 −
                // 1.97 = 0.28, so the colours are scaled by 0.56.
                const float scale = alpha / a;
                o[0] = sample[0] * scale;
                o[1] = sample[1] * scale;
                o[2] = sample[2] * scale;
                o[3] = alpha;
            }
        }
    });
    // Each output pixel depends only on the input pixel at the same place, so the region needed is
    // the region asked for.
    return kernel.apply(image.extent(), {ci::Sampler(image, ci::Sampling::Nearest)},
                        [](int, const ci::Rect& dest) { return dest; });
}

ci::Image ZVSmoothFilter::outputImage() const
{
    const ci::Image input = imageValue("inputImage");
    if (input.isNull())
        return {};
    // The conversion drops fractions: 5.9 acts as 5, and 0.9 as 0, which returns the input.
    const int strength = std::clamp(int(numberValue("inputRadius")), 0, 100);
    if (strength == 0)
        return input;
    const Settings s = settingsForStrength(strength);
    auto blur = ci::Filter::filterWithName("CIGaussianBlur");
    blur->setValue(input, "inputImage");
    blur->setValue(double(s.blurRadius), "inputRadius");
    const ci::Image blurred = blur->outputImage();
    if (blurred.isNull())
        return {};
    return refineEdge(blurred, s.mult, s.sub);
}
