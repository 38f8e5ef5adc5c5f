// ZVDissolveFilter ("Custom Dissolve Filter"): Dissolve (code 62). Each pixel
// shows the top colour at full strength with a probability equal to the
// top's alpha, and the background otherwise. The pseudo-random value depends
// only on the pixel's position in the image, so the pattern stays put while
// the view pans and redraws; between zoom 0.5 and 1.5 its cells are one
// screen pixel wide (1 / zoom image pixels), otherwise one image pixel.
// "inputZoomLevel" left unset counts as 1.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

#include <cmath>

namespace {

double fraction(double value)
{
    return value - std::floor(value);
}

// In double precision so that the pattern is the same on every run and for
// every tile split.
double dissolveValueAt(double x, double y, double cellsPerPixel)
{
    double qx = std::floor(x * cellsPerPixel) / cellsPerPixel;
    double qy = std::floor(y * cellsPerPixel) / cellsPerPixel;
    qy += fraction(std::sin(qx * 75.542 + qy * 35.7124) * 22854.812);
    return fraction(std::sin(qx * 2.124 + qy * 24.3598) * 22854.812);
}

class ZVDissolveFilter final : public ci::Filter {
public:
    ZVDissolveFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVDissolveFilter",
            .displayName = "Custom Dissolve Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage"),
                       ci::valueInput("inputZoomLevel", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        const double zoom = hasValue("inputZoomLevel") ? numberValue("inputZoomLevel") : 1.0;
        const double cellsPerPixel = zoom < 0.5 || zoom > 1.5 ? 1.0 : zoom;
        const ci::ColorKernel kernel("ZVDissolveFilter", 2, [cellsPerPixel](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                const float* t = span.inputs[0] + 4 * i;
                const float* b = span.inputs[1] + 4 * i;
                float* out = span.output + 4 * i;
                const float alpha = t[3];
                if (alpha > 0 && dissolveValueAt(span.x + i, span.y, cellsPerPixel) < alpha) {
                    // The top made opaque.
                    for (int c = 0; c < 3; ++c)
                        out[c] = zvpixel::unpremultiplied(t[c], alpha);
                    out[3] = 1;
                } else {
                    for (int c = 0; c < 4; ++c)
                        out[c] = b[c];
                }
            }
        }, ci::ColorKernelReads::ColorsAndPosition);
        const ci::Image top = imageValue("inputImage");
        const ci::Image background = imageValue("inputBackgroundImage");
        return kernel.apply(ci::uniteRects(top.extent(), background.extent()), {top, background});
    }
};

} // namespace

void registerZVDissolveFilter()
{
    ci::registerFilterClass<ZVDissolveFilter>();
}
