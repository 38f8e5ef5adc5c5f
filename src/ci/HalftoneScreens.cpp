#include "ci/HalftoneScreens.h"

#include "ci/ColorEffectRows.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ci::halftone {
namespace {

// The covered fraction of a unit cell by a disc of squared radius s about its centre.
double dotArea(double s)
{
    if (s <= 0.25)
        return std::numbers::pi * s;
    if (s >= 0.5)
        return 1.0;
    const double d = std::sqrt(s);
    // Four circular segments beyond the cell's sides, each cut at ½ from the centre.
    const double segment = s * std::acos(0.5 / d) - 0.5 * std::sqrt(s - 0.25);
    return std::numbers::pi * s - 4 * segment;
}

} // namespace

namespace detail {

// Filled when the library loads, before any render reads it.
const std::array<float, kDotSteps + 2> dotTable = [] {
    std::array<float, kDotSteps + 2> t{};
    for (int i = 0; i <= kDotSteps; ++i)
        t[std::size_t(i)] = float(dotArea(0.5 * i / kDotSteps));
    t[kDotSteps + 1] = 1.0f;
    return t;
}();

} // namespace detail

Placement placementFromInputs(const FilterInputs& in, bool hasAngle)
{
    const Vector centre = in.vector("inputCenter");
    return {centre.valueAtIndex(0), centre.valueAtIndex(1), hasAngle ? in.number("inputAngle") : 0.0,
            std::max(in.number("inputWidth"), 1.0)};
}

float edgeFromInputs(const FilterInputs& in)
{
    return float(1 - std::clamp(in.number("inputSharpness"), 0.0, 1.0));
}

PatternPoint patternPoint(const Placement& placement, double x, double y)
{
    return patternPoint(placement, std::cos(placement.angle), std::sin(placement.angle), x, y);
}

PatternPoint patternPoint(const Placement& placement, double c, double s, double x, double y)
{
    const double dx = x - placement.centreX, dy = y - placement.centreY;
    return {(c * dx + s * dy) / placement.width, (c * dy - s * dx) / placement.width};
}

namespace {

// Pixels of a screen from pattern points (u0 + i stepU, v0 + i stepV); the
// screen is a template argument so the loop has no switch in it.
template <Screen screen, class Real>
void screenPixels(const float* in, float* out, int count, Real u0, Real v0, Real stepU, Real stepV, float edge)
{
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const float a = in[3];
        if (!(a > 0)) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const double u = double(u0 + Real(i) * stepU), v = double(v0 + Real(i) * stepV);
        float p;
        if constexpr (screen == Screen::Dot)
            p = dotValue(u, v);
        else if constexpr (screen == Screen::Line)
            p = lineValue(v);
        else if constexpr (screen == Screen::Hatched)
            p = hatchedValue(u, v);
        else
            p = circularValue(std::sqrt(u * u + v * v));
        const float luma = std::clamp((kLumaRed * in[0] + kLumaGreen * in[1] + kLumaBlue * in[2]) / a, 0.0f, 1.0f);
        const float grey = coverage(luma, p, edge) * a;
        out[0] = out[1] = out[2] = grey;
        out[3] = a;
    }
}

} // namespace

void periodicScreenRowReference(Screen screen, const float* in, float* out, int count, int first, float u0, float v0,
                                float stepU, float stepV, float edge)
{
    using Pixels = void (*)(const float*, float*, int, float, float, float, float, float);
    // In the order of Screen.
    static constexpr Pixels pixels[] = {&screenPixels<Screen::Dot, float>, &screenPixels<Screen::Line, float>,
                                        &screenPixels<Screen::Hatched, float>};
    // The same single-precision points as the vector rows.
    assert(screen != Screen::Circular);
    for (int i = 0; i < count; ++i) {
        const float offset = float(first + i);
        const float u = std::fma(offset, stepU, u0), v = std::fma(offset, stepV, v0);
        pixels[int(screen)](in + 4 * i, out + 4 * i, 1, u, v, 0.0f, 0.0f, edge);
    }
}

RingPoints ringPoints(PatternPoint start, double stepU, double stepV)
{
    // Made for every block of every row: not std::hypot, a library call that
    // guards a range this one leaves flat below anyway (overflow is infinite).
    const double radius = std::sqrt(start.u * start.u + start.v * start.v);
    // Past this the fraction of a ring is lost in double precision too: one flat ring.
    if (!(radius < 1e15))
        return {0, 0, 0, 0};
    return {float(detail::frac(radius)), float(radius), float(start.u * stepU + start.v * stepV),
            float(stepU * stepU + stepV * stepV)};
}

void ringScreenRowReference(const float* in, float* out, int count, int first, const RingPoints& rings, float edge)
{
    for (int i = 0; i < count; ++i) {
        const float n = float(first + i);
        const float q = n * std::fma(n, rings.stepSquared, 2 * rings.along);
        const float root = std::sqrt(std::max(rings.radius * rings.radius + q, 0.0f));
        const float r = rings.fraction + q / std::max(root + rings.radius, 1e-30f);
        screenPixels<Screen::Circular, float>(in + 4 * i, out + 4 * i, 1, r, 0.0f, 0.0f, 0.0f, edge);
    }
}

namespace {

// A fraction of a cell, 0 to 1, in 2^-32 of one, to nearest; 1 rounds to 0
// again. The sum with ½ truncated: std::llround is a library call, made for
// every block of every row.
std::uint32_t phaseOfFraction(double fraction)
{
    return std::uint32_t(std::uint64_t(std::int64_t(fraction * 0x1p32 + 0.5)));
}

} // namespace

std::uint32_t cellPhase(double coordinate)
{
    return phaseOfFraction(detail::frac(coordinate + 0.5));
}

std::uint32_t phaseStep(double step)
{
    // Whole cells are no step at all.
    return phaseOfFraction(detail::frac(step));
}

InkPoints inkPoints(const std::array<double, 4>& u0, const std::array<double, 4>& v0,
                    const std::array<double, 4>& stepU, const std::array<double, 4>& stepV)
{
    InkPoints points;
    for (std::size_t k = 0; k < 4; ++k) {
        points.u0[k] = cellPhase(u0[k]);
        points.v0[k] = cellPhase(v0[k]);
        points.stepU[k] = phaseStep(stepU[k]);
        points.stepV[k] = phaseStep(stepV[k]);
    }
    return points;
}

Image screenImage(const Image& input, Screen screen, const Placement& placement, float edge)
{
    const double c = std::cos(placement.angle), s = std::sin(placement.angle);
    const double stepU = c / placement.width;
    const double stepV = -s / placement.width;
    // A block's piece of a span from the block's first pattern point.
    auto periodicPiece = [=](PatternPoint start, int count, int first) {
        return PeriodicPiece{count, first, float(detail::frac(start.u)), float(detail::frac(start.v))};
    };
    auto ringPiece = [=](PatternPoint start, int count, int first) {
        return RingPiece{count, first, ringPoints(start, stepU, stepV)};
    };
    // In wide tiles: each row's call and the set-up of its pieces serve four blocks.
    const ColorKernel kernel(
        "HalftoneScreen", 1,
        [=](const ColorKernelSpan& span) {
            forEachBlock(int(std::floor(span.x)), span.count, [&](int i, int count, int blockX, int first) {
                const PatternPoint start = patternPoint(placement, c, s, blockX + 0.5, span.y);
                const float* in = span.inputs[0] + 4 * i;
                float* out = span.output + 4 * i;
                if (screen == Screen::Circular) {
                    ringScreenRow(in, out, count, first, ringPoints(start, stepU, stepV), edge);
                } else {
                    const PeriodicPiece piece = periodicPiece(start, count, first);
                    periodicScreenRow(screen, in, out, count, first, piece.u0, piece.v0, float(stepU), float(stepV),
                                      edge);
                }
            });
        },
        ColorKernelReads::ColorsAndPosition,
        [=](const ColorKernelByteSpan& span) {
            // A block's pattern point on the span's row.
            auto from = [&](int blockX) { return patternPoint(placement, c, s, blockX + 0.5, span.y); };
            if (screen == Screen::Circular)
                runBlocksAsPieces(
                    span, [&](int blockX, int n, int first) { return ringPiece(from(blockX), n, first); },
                    [&](const BytePixels& row, std::span<const RingPiece> pieces) {
                        ringScreenRow(row, pieces, edge);
                    });
            else
                runBlocksAsPieces(
                    span, [&](int blockX, int n, int first) { return periodicPiece(from(blockX), n, first); },
                    [&](const BytePixels& row, std::span<const PeriodicPiece> pieces) {
                        periodicScreenRow(screen, row, pieces, float(stepU), float(stepV), edge);
                    });
        },
        true);
    return kernel.apply(input.extent(), {input});
}

Image screenFilterOutput(const FilterInputs& in, Screen screen)
{
    return screenImage(in.image("inputImage"), screen, placementFromInputs(in, screen != Screen::Circular),
                       edgeFromInputs(in));
}

std::vector<InputDescription> screenInputs(bool hasAngle, double minimumWidth, double sliderMaximumWidth)
{
    std::vector<InputDescription> inputs{imageInput("inputImage"),
                                         vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150))};
    if (hasAngle)
        inputs.push_back(numberInput("inputAngle", "CIAttributeTypeAngle", 0, -std::numbers::pi, std::numbers::pi));
    inputs.push_back(numberInput("inputWidth", "CIAttributeTypeDistance", 6, minimumWidth, sliderMaximumWidth, 2, sliderMaximumWidth));
    inputs.push_back(numberInput("inputSharpness", "CIAttributeTypeScalar", 0.7, 0, 1));
    return inputs;
}

} // namespace ci::halftone
