#include "transform/ZV_CIF_LRotate.h"

#include "transform/ZVLanczosTable.h"
#include "transform/ZVTransformFilters.h"

#include "ci/Kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double halfPi = std::numbers::pi / 2;

// The bounding box of a rectangle's corners under x' = x + X·y, y' = y + Y·x.
ci::Rect sheared(const ci::Rect& r, double X, double Y)
{
    if (ci::isInfiniteRect(r) || r.size.width <= 0 || r.size.height <= 0)
        return r;
    const double xs[2] = {r.origin.x, r.origin.x + r.size.width};
    const double ys[2] = {r.origin.y, r.origin.y + r.size.height};
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const double x : xs)
        for (const double y : ys) {
            const double px = x + X * y, py = y + Y * x;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

ci::Rect widenedAlongAxis(const ci::Rect& r, bool alongX)
{
    return ci::outsetRect(r, alongX ? 4 : 0, alongX ? 0 : 4);
}

// Where a run of output pixels reads along the pass's axis: the sample point
// of its first pixel is `position`, and each next pixel's lies one further,
// so the phase (and with it the eight weights) holds for the whole run.
struct TapRun {
    std::int64_t first; // the source index of tap 0 of the run's first pixel
    const float* weights;
};

TapRun tapRunAt(double position)
{
    const double f = std::floor(position);
    const int phase = std::min(int((f - position + 1) * zvlanczos::phaseCount), zvlanczos::phaseCount - 1);
    return {std::int64_t(f) - 3, zvlanczos::decodedWeights(phase)};
}

// The eight-tap sum from source index `first` on a line of `count` pixels
// (from index `start`, `stride` floats apart; null when nothing was
// rendered there). Taps off the line read transparent.
inline void shearSample(const float* w, std::int64_t first, const float* line, std::int64_t start, int count,
                        std::ptrdiff_t stride, float* out)
{
    first -= start;
    float sum[4] = {0, 0, 0, 0};
    if (line && first >= 0 && first + zvlanczos::tapCount <= count) {
        const float* p = line + first * stride;
        for (int k = 0; k < zvlanczos::tapCount; ++k, p += stride)
            for (int c = 0; c < 4; ++c)
                sum[c] += w[k] * p[c];
    } else if (line) {
        for (int k = 0; k < zvlanczos::tapCount; ++k)
            if (first + k >= 0 && first + k < count)
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * line[(first + k) * stride + c];
    }
    std::copy(sum, sum + 4, out);
}

// A row of `n` outputs along x whose taps start at source index `first` and
// move one pixel each: the outputs whose taps all lie on the line take the
// plain eight-tap sum.
void shearRow(const float* w, std::int64_t first, int n, const float* line, std::int64_t start, int count, float* out)
{
    const std::int64_t inFrom = std::clamp<std::int64_t>(start - first, 0, n);
    const std::int64_t inTo = std::clamp<std::int64_t>(start + count - zvlanczos::tapCount - first + 1, inFrom, n);
    for (std::int64_t i = 0; i < inFrom; ++i)
        shearSample(w, first + i, line, start, count, 4, out + 4 * i);
    if (line) {
        const float* p = line + (first + inFrom - start) * 4;
        for (std::int64_t i = inFrom; i < inTo; ++i, p += 4) {
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < zvlanczos::tapCount; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += w[k] * p[4 * k + c];
            std::copy(sum, sum + 4, out + 4 * i);
        }
    } else {
        std::fill(out + 4 * inFrom, out + 4 * inTo, 0.0f);
    }
    for (std::int64_t i = inTo; i < n; ++i)
        shearSample(w, first + i, line, start, count, 4, out + 4 * i);
}

} // namespace

const ci::FilterDescription& ZV_CIF_LRotate::description()
{
    static const ci::FilterDescription d{
        .name = "ZV_CIF_LRotate",
        .displayName = "Custom Filter",
        .categories = transformFilterCategories(),
        .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                   ci::valueInput("inputAngle", ci::Value::Kind::Number)},
    };
    return d;
}

ci::Image ZV_CIF_LRotate::lanczosTable()
{
    static const ci::Image table = ci::Image::imageWithBitmap(zvlanczos::tableData().data(), 4096, zvlanczos::phaseCount,
                                                              2, ci::PixelFormat::RGBA16);
    return table;
}

ci::Rect ZV_CIF_LRotate::regionOf(int samplerIndex, const ci::Rect& destRect, const ci::Vector& shear)
{
    if (samplerIndex >= 1)
        return ci::Rect(0, 0, zvlanczos::phaseCount, 2);
    return widenedAlongAxis(sheared(destRect, shear.X(), shear.Y()), shear.X() != 0);
}

ci::Image ZV_CIF_LRotate::shearPass(const ci::Image& input, const ci::Vector& direction, const ci::Vector& shear)
{
    const bool alongX = direction.X() != 0;
    const double X = shear.X(), Y = shear.Y();
    const ci::GeneralKernel kernel("shear", [alongX, X, Y](const ci::KernelOutput& out, std::span<const ci::Sampler> in) {
        const ci::Sampler& source = in[0];
        const ci::PixelRect& r = source.region();
        const auto inside = [](int v, int start, int size) { return v >= start && v < start + size; };
        const int width = out.region.width;
        if (alongX) {
            // Each row is shifted by its own amount: one run per row.
            for (int y = out.region.y; y < out.region.y + out.region.height; ++y) {
                const TapRun run = tapRunAt(out.region.x + 0.5 + (y + 0.5) * X);
                const float* row = inside(y, r.y, r.height) ? source.row(y) : nullptr;
                shearRow(run.weights, run.first, width, row, r.x, r.width, out.row(y));
            }
            return;
        }
        // Each column is shifted by its own amount: one run per column.
        std::vector<TapRun> runs(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i)
            runs[std::size_t(i)] = tapRunAt(out.region.y + 0.5 + (out.region.x + i + 0.5) * Y);
        for (int y = out.region.y; y < out.region.y + out.region.height; ++y) {
            float* o = out.row(y);
            for (int i = 0; i < width; ++i) {
                const int x = out.region.x + i;
                const TapRun& run = runs[std::size_t(i)];
                shearSample(run.weights, run.first + (y - out.region.y),
                            inside(x, r.x, r.width) ? source.pixel(x, r.y) : nullptr, r.y, r.height,
                            source.rowStride(), o + 4 * i);
            }
        }
    });
    const ci::Rect domain = widenedAlongAxis(sheared(input.extent(), -X, -Y), alongX);
    return kernel.apply(domain,
                        {ci::Sampler(input), ci::Sampler(lanczosTable(), ci::Sampling::Nearest, ci::Wrap::Clamp)},
                        [shear](int index, const ci::Rect& dest) { return regionOf(index, dest, shear); });
}

ci::Image ZV_CIF_LRotate::outputImage() const
{
    const ci::Image input = imageValue("inputImage");
    if (input.isNull())
        return {};
    const double degrees = numberValue("inputAngle");
    if (!std::isfinite(degrees))
        return ci::Image::emptyImage();
    const float q = float(degrees * std::numbers::pi / 180 / halfPi);
    const float n = std::round(q); // halves away from zero
    int k = int(std::fmod(double(n), 4.0));
    if (k < 0)
        k += 4;
    static const ci::AffineTransform quarterTurns[4] = {
        {1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
    const ci::Image turned = k == 0 ? input : input.imageByApplyingTransform(quarterTurns[k], ci::Sampling::Nearest);
    const double r = double(q - n) * halfPi;
    if (std::abs(r) < 0.000001)
        return turned;
    const double t = std::tan(r / 2), s = std::sin(r);
    const ci::Image pass1 = shearPass(turned, ci::Vector(1, 0), ci::Vector(t, 0));
    const ci::Image pass2 = shearPass(pass1, ci::Vector(0, 1), ci::Vector(0, -s));
    return shearPass(pass2, ci::Vector(1, 0), ci::Vector(t, 0));
}

void registerZV_CIF_LRotate()
{
    ci::registerFilterClass<ZV_CIF_LRotate>();
}
