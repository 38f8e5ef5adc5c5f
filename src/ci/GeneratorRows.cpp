#include "ci/GeneratorRows.h"

#include <numbers>

namespace ci {
namespace {

constexpr int kStriationCells = 64;

constexpr std::uint32_t mix32(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

constexpr std::array<float, kStriationCells + 1> kCellValues = [] {
    std::array<float, kStriationCells + 1> v{};
    for (int i = 0; i < kStriationCells; ++i)
        v[std::size_t(i)] = float(mix32(std::uint32_t(i) * 0x9e3779b9u + 0x632be5abu) >> 8) * (1.0f / 16777216.0f);
    v[kStriationCells] = v[0]; // the turn closes
    return v;
}();

// 1 + strength × (2 n^contrast − 1), kept ≥ 0.
float striationFactor(const Striation& s, float theta)
{
    const float n = std::pow(striationNoise(theta, s.time), s.contrast);
    return std::max(0.0f, 1 + s.strength * (2 * n - 1));
}

float floored(float light)
{
    return light < kLightFloor ? 0.0f : light;
}

void writeLight(const std::array<float, 4>& colour, float light, float* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = colour[std::size_t(c)] * light;
}

} // namespace

std::array<float, 4> lightColour(const Color& colour)
{
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return Color(unit(colour.red()), unit(colour.green()), unit(colour.blue()), unit(colour.alpha())).premultiplied();
}

LightCentre::LightCentre(const Point& p)
{
    // Far enough that no pixel near the centre could be asked for.
    constexpr double limit = 1e12;
    const double cx = std::clamp(p.x, -limit, limit), cy = std::clamp(p.y, -limit, limit);
    const double wx = std::floor(cx), wy = std::floor(cy);
    x = std::int64_t(wx);
    y = std::int64_t(wy);
    fx = float(0.5 - (cx - wx));
    fy = float(0.5 - (cy - wy));
}

float striationNoise(float theta, float time)
{
    const float turns = theta * float(0.5 / std::numbers::pi) + time;
    float s = (turns - std::floor(turns)) * kStriationCells;
    const int i = std::clamp(int(s), 0, kStriationCells - 1);
    const float f = std::clamp(s - float(i), 0.0f, 1.0f);
    const float a = kCellValues[std::size_t(i)], b = kCellValues[std::size_t(i) + 1];
    return a + (b - a) * (f * f * (3 - 2 * f));
}

void haloRow(const HaloShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float outer = std::max({shape.ringRadius[0], shape.ringRadius[1], shape.ringRadius[2]}) + shape.halfWidth;
    if (!(std::fabs(dy) < outer)) {
        std::fill(out, out + std::ptrdiff_t(count) * 4, 0.0f);
        return;
    }
    const float inverseHalf = 1 / shape.halfWidth;
    const bool striated = shape.striation.strength != 0;
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float r = std::sqrt(dx * dx + dy * dy);
        float light[3];
        bool lit = false;
        for (int c = 0; c < 3; ++c) {
            const float t = (r - shape.ringRadius[std::size_t(c)]) * inverseHalf;
            const float p = std::max(0.0f, 1 - t * t);
            light[c] = p * p;
            lit = lit || light[c] > 0;
        }
        if (lit && striated) {
            const float s = striationFactor(shape.striation, std::atan2(dy, dx));
            for (float& l : light)
                l *= s;
        }
        float alpha = 0;
        for (int c = 0; c < 3; ++c) {
            light[c] = floored(std::min(light[c], 1.0f));
            out[c] = shape.colour[std::size_t(c)] * light[c];
            alpha = std::max(alpha, light[c]);
        }
        out[3] = shape.colour[3] * alpha;
    }
}

void starShineRow(const StarShineShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float inverseRadius = 1 / shape.radius;
    const bool rays = shape.rayWidth > 0 && shape.rayLength > 0 && shape.rayOpacity > 0;
    const float inverseWidth = rays ? 1 / shape.rayWidth : 0, inverseLength = rays ? 1 / shape.rayLength : 0;
    const float fadeStart = shape.fadeEnd / 2, inverseFade = 1 / (shape.fadeEnd - fadeStart);
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float q = (dx * dx + dy * dy) * (inverseRadius * inverseRadius);
        float sum = 1 / (1 + q);
        if (rays) {
            const float along = dx * shape.cosAngle + dy * shape.sinAngle;
            const float across = dy * shape.cosAngle - dx * shape.sinAngle;
            const float a = along * inverseWidth, b = across * inverseWidth;
            sum += shape.rayOpacity * (std::exp(-b * b - std::fabs(along) * inverseLength) +
                                       std::exp(-a * a - std::fabs(across) * inverseLength));
        }
        sum = std::min(sum, 1.0f);
        const float u = std::clamp((sum - fadeStart) * inverseFade, 0.0f, 1.0f);
        writeLight(shape.colour, floored(sum * (u * u * (3 - 2 * u))), out);
    }
}

void sunbeamsRow(const SunbeamsShape& shape, float* out, int x, int y, int count)
{
    const float dy = shape.centre.dy(y);
    const float sunEdge = shape.sunRadius + 0.5f;
    const bool beams = shape.reach > shape.sunRadius && shape.striation.strength > 0;
    const float outer = beams ? std::max(shape.reach, sunEdge) : sunEdge;
    if (!(std::fabs(dy) < outer)) {
        std::fill(out, out + std::ptrdiff_t(count) * 4, 0.0f);
        return;
    }
    const float inverseSpan = beams ? 1 / (shape.reach - shape.sunRadius) : 0;
    for (int i = 0; i < count; ++i, out += 4) {
        const float dx = shape.centre.dx(x + i);
        const float r = std::sqrt(dx * dx + dy * dy);
        float light = std::clamp(sunEdge - r, 0.0f, 1.0f);
        if (beams && light < 1 && r < shape.reach) {
            const float fall = std::min((shape.reach - r) * inverseSpan, 1.0f);
            const float n = std::pow(striationNoise(std::atan2(dy, dx), shape.striation.time), shape.striation.contrast);
            light = std::max(light, shape.striation.strength * n * fall);
        }
        writeLight(shape.colour, floored(std::min(light, 1.0f)), out);
    }
}

Image generatorImage(const QString& name, GeneratorRow row)
{
    const GeneralKernel kernel(name, [row = std::move(row)](const KernelOutput& out, std::span<const Sampler>) {
        for (int y = out.region.y; y < out.region.maxY(); ++y)
            row(out.row(y), out.region.x, y, out.region.width);
    });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace ci
