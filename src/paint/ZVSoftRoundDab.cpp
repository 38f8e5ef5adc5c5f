#include "paint/ZVSoftRoundDab.h"

#include "paint/ZVSoftRoundDabSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace softrounddab {

namespace {

// The soft dab's fall-off: 255 − table[m] is the coverage at fall-off step m.
constexpr std::uint8_t hardnessFallOff[256] = {
    0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 6,
    7, 8, 9, 10, 11, 12, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23,
    25, 26, 27, 29, 30, 32, 33, 35, 37, 39, 41, 42, 44, 46, 48, 50,
    51, 53, 55, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82,
    85, 87, 89, 91, 93, 95, 97, 100, 102, 104, 106, 108, 110, 112, 115, 117,
    119, 121, 123, 125, 127, 130, 132, 134, 136, 138, 140, 142, 144, 146, 148, 150,
    152, 154, 156, 158, 160, 161, 163, 165, 167, 169, 171, 172, 174, 176, 178, 179,
    181, 182, 184, 185, 187, 189, 190, 192, 193, 195, 196, 198, 199, 200, 202, 203,
    204, 205, 207, 208, 209, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221,
    222, 223, 224, 225, 225, 226, 227, 228, 229, 230, 230, 231, 232, 233, 234, 234,
    235, 235, 236, 236, 237, 237, 238, 238, 239, 239, 240, 240, 240, 241, 241, 242,
    242, 243, 243, 244, 244, 245, 245, 246, 246, 246, 246, 247, 247, 247, 247, 248,
    248, 248, 248, 249, 249, 249, 249, 249, 249, 250, 250, 250, 250, 250, 250, 251,
    251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 252, 252, 252, 252, 252,
    252, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254,
    254, 254, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

// Fall-off steps from here out are the rim band that is left unpainted.
constexpr int outermostFallOffStep = 243;
// Rim steps are worked out this many pixels of a row at a time, or this
// many bytes of rows at a time.
constexpr int stepStretch = 256;
constexpr std::size_t stepBlock = 8192;
// Laying the core through tables pays from about this core radius on.
constexpr float tableCoreRadius = 12;

// Halves away from zero, for the non-negative values a dab has.
int roundedByte(float value)
{
    // Exact in double, and truncation is the floor for these values.
    return int(double(value) + 0.5);
}

// The fall-off step's opacity at that distance from the centre; false for
// the outermost band, which is left.
bool rimOpacity(const Dab& dab, float distance, float& opacity)
{
    const auto reach = std::max<std::int64_t>(0, std::int64_t((dab.radius - distance) * 65536));
    const std::int64_t q = reach / dab.divisor;
    const int m = q > 255 ? 0 : 255 - int(q);
    if (m >= outermostFallOffStep)
        return false;
    opacity = float(255 - hardnessFallOff[m]) / 255 * dab.opacity;
    return true;
}

// An opacity as the pixels take it: at most 1, and in 255ths.
struct Opacity {
    float a;
    int ai;
};

Opacity opacityOf(float a)
{
    a = std::min(a, 1.0f);
    return {a, roundedByte(a * 255)};
}

// Inlined: a call per pixel costs as much as the arithmetic.
[[gnu::always_inline]] inline void lay(std::uint8_t* pixel, const Dab& dab, Opacity opacity)
{
    const float a = opacity.a;
    const int ai = opacity.ai;
    if (ai == 0)
        return;
    if (dab.preview) {
        const double da = a;
        const double keep = 1 - da;
        pixel[0] = std::uint8_t(dab.red * da + pixel[0] * keep);
        pixel[1] = std::uint8_t(dab.green * da + pixel[1] * keep);
        pixel[2] = std::uint8_t(dab.blue * da + pixel[2] * keep);
        pixel[3] = std::uint8_t(255 * da + pixel[3] * keep);
    } else {
        const float keep = 1 - a;
        pixel[0] = std::uint8_t(float(dab.blue) * a + float(pixel[0]) * keep);
        pixel[1] = std::uint8_t(float(dab.green) * a + float(pixel[1]) * keep);
        pixel[2] = std::uint8_t(float(dab.red) * a + float(pixel[2]) * keep);
        pixel[3] = std::uint8_t(ai + pixel[3] * (255 - ai) / 255);
    }
}

// Each byte of a pixel laid over at one opacity, by its old value.
struct LayingTables {
    std::uint8_t byte[4][256];

    LayingTables(const Dab& dab, float a)
    {
        for (int value = 0; value < 256; ++value) {
            std::uint8_t pixel[4] = {std::uint8_t(value), std::uint8_t(value), std::uint8_t(value),
                                     std::uint8_t(value)};
            lay(pixel, dab, opacityOf(a));
            for (int channel = 0; channel < 4; ++channel)
                byte[channel][value] = pixel[channel];
        }
    }
};

// The first index in [first, last] where a predicate that turns from false to
// true holds (it holds at last), starting from a guess.
template <typename Predicate>
std::int64_t firstWhere(std::int64_t first, std::int64_t last, double guess, const Predicate& holds)
{
    std::int64_t i = std::int64_t(std::clamp(guess, double(first), double(last)));
    if (holds(i)) {
        while (i > first && holds(i - 1))
            --i;
    } else {
        while (!holds(i))
            ++i;
    }
    return i;
}

// The last index in [first, last] where a predicate that turns from true to
// false holds (it holds at first), starting from a guess.
template <typename Predicate>
std::int64_t lastWhere(std::int64_t first, std::int64_t last, double guess, const Predicate& holds)
{
    std::int64_t i = std::int64_t(std::clamp(guess, double(first), double(last)));
    if (holds(i)) {
        while (i < last && holds(i + 1))
            ++i;
    } else {
        while (!holds(i))
            --i;
    }
    return i;
}

// A step's opacity in the painting order with the colour's share worked out:
// the same products the pixel loop takes.
struct StepLaying {
    float keep, blue, green, red;
    int ai;
};

[[gnu::always_inline]] inline void layPainting(std::uint8_t* pixel, const StepLaying& laying)
{
    if (laying.ai == 0)
        return;
    pixel[0] = std::uint8_t(laying.blue + float(pixel[0]) * laying.keep);
    pixel[1] = std::uint8_t(laying.green + float(pixel[1]) * laying.keep);
    pixel[2] = std::uint8_t(laying.red + float(pixel[2]) * laying.keep);
    pixel[3] = std::uint8_t(laying.ai + pixel[3] * (255 - laying.ai) / 255);
}

// Each fall-off step's opacity at one dab opacity and colour, worked out when
// first met. Kept per thread from dab to dab: a stroke's dabs often share them.
struct StepOpacities {
    float dabOpacity = -1;
    std::uint8_t red = 0, green = 0, blue = 0;
    bool known[256] = {};
    Opacity opacity[256];
    StepLaying laying[256];

    void useFor(const Dab& dab)
    {
        if (dab.opacity == dabOpacity && dab.red == red && dab.green == green && dab.blue == blue)
            return;
        dabOpacity = dab.opacity;
        red = dab.red;
        green = dab.green;
        blue = dab.blue;
        std::fill_n(known, 256, false);
    }
};

thread_local StepOpacities stepOpacities;

// The rim's opacities by fall-off step.
class RimOpacities {
public:
    explicit RimOpacities(const Dab& dab) : m_dab(dab), m_inverseDivisor(1.0 / double(dab.divisor))
    {
        m_steps.useFor(dab);
    }

    // Below 256 × divisor: q = reach / divisor by a reciprocal, corrected
    // to the exact quotient. False for the outermost band, which is left.
    bool opacityAt(std::int64_t reach, Opacity& opacity)
    {
        std::int64_t q = std::int64_t(double(reach) * m_inverseDivisor);
        if ((q + 1) * m_dab.divisor <= reach)
            ++q;
        else if (q * m_dab.divisor > reach)
            --q;
        return opacityOfStep(q > 255 ? 0 : 255 - int(q), opacity);
    }

    // False for the outermost band, which is left.
    bool opacityOfStep(int m, Opacity& opacity)
    {
        if (m >= outermostFallOffStep)
            return false;
        learn(m);
        opacity = m_steps.opacity[m];
        return true;
    }

    bool layingOfStep(int m, StepLaying& laying)
    {
        if (m >= outermostFallOffStep)
            return false;
        learn(m);
        laying = m_steps.laying[m];
        return true;
    }

private:
    void learn(int m)
    {
        if (m_steps.known[m])
            return;
        const Opacity o = opacityOf(float(255 - hardnessFallOff[m]) / 255 * m_dab.opacity);
        m_steps.opacity[m] = o;
        m_steps.laying[m] = {1 - o.a, float(m_dab.blue) * o.a, float(m_dab.green) * o.a, float(m_dab.red) * o.a, o.ai};
        m_steps.known[m] = true;
    }

    const Dab& m_dab;
    double m_inverseDivisor;
    StepOpacities& m_steps = stepOpacities;
};

// Every fall-off step's opacity and its 255ths at one dab opacity, for the
// vector laying; 0 and 0 where the pixel loop leaves the pixel (the outermost
// band and opacities of no whole 255th). Kept per thread from dab to dab.
// A pen stroke's dabs each have an opacity of their own, so the table is
// made again at almost every dab: the steps' coverage is divided out once,
// and the outermost band stays at 0 for good.
struct PaintingSteps {
    float dabOpacity = -1;
    alignas(64) float opacity[256] = {};
    alignas(64) std::int32_t bytes[256] = {};

    static const float* coverage()
    {
        static const auto table = [] {
            std::array<float, 256> quotients{};
            for (int m = 0; m < 256; ++m)
                quotients[std::size_t(m)] = float(255 - hardnessFallOff[m]) / 255;
            return quotients;
        }();
        return table.data();
    }

    void useFor(const Dab& dab)
    {
        if (dab.opacity == dabOpacity)
            return;
        dabOpacity = dab.opacity;
        paintingOpacities(coverage(), dab.opacity, outermostFallOffStep, opacity, bytes);
    }
};

thread_local PaintingSteps paintingSteps;

// The painting order with fall-off: each row's steps over the columns that
// can hold the circle, laid a vector at a time as they are made. Pixels of
// the outermost band, outside the circle too, are laid at opacity 0, which
// keeps them.
void paintRowsBySteps(const Dab& dab, const imagelib::BufferDescription& pixels, std::int64_t firstColumn,
                      std::int64_t lastColumn, std::int64_t firstRow, std::int64_t lastRow)
{
    PaintingSteps& table = paintingSteps;
    table.useFor(dab);
    const PaintingRows rows{static_cast<std::uint8_t*>(pixels.data), pixels.rowBytes, firstColumn, lastColumn,
                            firstRow, lastRow, dab.centreX, dab.centreY, dab.radius, std::int32_t(dab.divisor),
                            dab.red, dab.green, dab.blue, outermostFallOffStep};
    softrounddab::paintRowsBySteps(rows, table.opacity, table.bytes);
}

} // namespace

void paintRows(const Dab& dab, const imagelib::BufferDescription& pixels, std::int64_t firstColumn,
               std::int64_t lastColumn, std::int64_t firstRow, std::int64_t lastRow)
{
    if (dab.fallsOff && !dab.preview && dab.radius < largestVectorStepRadius) {
        paintRowsBySteps(dab, pixels, firstColumn, lastColumn, firstRow, lastRow);
        return;
    }
    const float rSquared = dab.radius * dab.radius;
    const float coreOpacity = std::min(dab.opacity, 1.0f);
    // Core pixels hold at least 256 × divisor in 65536ths of a pixel inside
    // the rim: fall-off step 0, the full opacity.
    const std::int64_t coreReach = 256 * dab.divisor;
    const float coreRadius = dab.fallsOff ? dab.radius - float(coreReach) / 65536 : dab.radius;
    const bool usesTables = coreRadius >= tableCoreRadius && lastRow - firstRow >= 8;
    // On the heap: small dabs, which have none, would clear its room.
    std::unique_ptr<LayingTables> tables;
    if (usesTables)
        tables = std::make_unique<LayingTables>(dab, coreOpacity);

    RimOpacities rimOpacities(dab);
    const bool vectorSteps = dab.fallsOff && dab.radius < largestVectorStepRadius;
    const float coreSquared = coreRadius * coreRadius;

    // The column nearest the centre, where a row's span and core lie if
    // anywhere: the tests below only grow with the distance from it.
    const auto nearest = [&] {
        const double below = std::floor(double(dab.centreX));
        std::int64_t column = std::int64_t(std::clamp(below, double(firstColumn), double(lastColumn)));
        if (column < lastColumn && column == std::int64_t(below)) {
            const float here = float(column) - dab.centreX;
            const float next = float(column + 1) - dab.centreX;
            if (next * next < here * here)
                ++column;
        }
        return column;
    }();

    const auto layRim = [&](std::uint8_t* pixel, const std::uint8_t* steps, int count) {
        if (!dab.preview) {
            for (int k = 0; k < count; ++k, pixel += 4) {
                StepLaying laying;
                if (rimOpacities.layingOfStep(steps[k], laying))
                    layPainting(pixel, laying);
            }
            return;
        }
        for (int k = 0; k < count; ++k, pixel += 4) {
            Opacity a;
            if (rimOpacities.opacityOfStep(steps[k], a))
                lay(pixel, dab, a);
        }
    };
    // Without core tables, whole rows through the rim (below), several rows'
    // steps at a time.
    const int columns = int(lastColumn - firstColumn + 1);
    const std::size_t stride = (std::size_t(columns) + 63) / 64 * 64;
    if (vectorSteps && !tables && stride <= stepBlock) {
        alignas(64) std::uint8_t steps[stepBlock];
        const int rowsPerBlock = int(stepBlock / stride);
        for (std::int64_t j = firstRow; j <= lastRow; j += rowsPerBlock) {
            const int rows = int(std::min<std::int64_t>(rowsPerBlock, lastRow - j + 1));
            fallOffSteps(firstColumn, columns, j, rows, dab.centreX, dab.centreY, dab.radius,
                         std::int32_t(dab.divisor), steps, stride);
            for (int k = 0; k < rows; ++k)
                layRim(pixels.row(std::size_t(j + k)) + firstColumn * 4, steps + std::size_t(k) * stride, columns);
        }
        return;
    }

    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        std::uint8_t* row = pixels.row(std::size_t(j));
        const float dy = float(j) - dab.centreY;
        const float rowTerm = dy * dy / rSquared;
        const auto inside = [&](std::int64_t i) {
            const float dx = float(i) - dab.centreX;
            return dx * dx / rSquared + rowTerm <= 1;
        };
        const auto distance = [&](std::int64_t i) {
            const float dx = float(i) - dab.centreX;
            return std::sqrt(dx * dx + dy * dy);
        };
        const auto isCore = [&](std::int64_t i) {
            return std::max<std::int64_t>(0, std::int64_t((dab.radius - distance(i)) * 65536)) >= coreReach;
        };
        const auto rim = [&](std::int64_t from, std::int64_t to) {
            if (!vectorSteps) {
                for (std::int64_t i = from; i <= to; ++i) {
                    const auto reach = std::max<std::int64_t>(0, std::int64_t((dab.radius - distance(i)) * 65536));
                    Opacity a;
                    if (rimOpacities.opacityAt(reach, a))
                        lay(row + i * 4, dab, a);
                }
                return;
            }
            // The steps a stretch at a time, then the pixels.
            alignas(64) std::uint8_t steps[stepStretch];
            for (std::int64_t start = from; start <= to; start += stepStretch) {
                const int count = int(std::min<std::int64_t>(stepStretch, to - start + 1));
                fallOffSteps(start, count, j, 1, dab.centreX, dab.centreY, dab.radius, std::int32_t(dab.divisor),
                             steps, stepStretch);
                layRim(row + start * 4, steps, count);
            }
        };
        // Without core tables the row goes through the rim whole: a pixel
        // outside the circle falls in the outermost band, which is left; that
        // band is at least 1/20 of a pixel wide, far beyond any rounding.
        if (vectorSteps && !tables) {
            rim(firstColumn, lastColumn);
            continue;
        }
        if (!inside(nearest))
            continue;
        // Guesses from the circles; the tests themselves settle the edges.
        const double halfSpan = std::sqrt(std::max(0.0, double(rSquared) - double(dy) * dy));
        const std::int64_t left = firstWhere(firstColumn, nearest, std::ceil(dab.centreX - halfSpan), inside);
        const std::int64_t right = lastWhere(nearest, lastColumn, std::floor(dab.centreX + halfSpan), inside);
        std::int64_t coreLeft = left;
        std::int64_t coreRight = right;
        // Without tables the rim's own arithmetic gives the core its full
        // opacity too, and costs less than finding the core's edges.
        if (dab.fallsOff) {
            if (tables && isCore(nearest)) {
                const double halfCore = std::sqrt(std::max(0.0, double(coreSquared) - double(dy) * dy));
                coreLeft = firstWhere(left, nearest, std::ceil(dab.centreX - halfCore), isCore);
                coreRight = lastWhere(nearest, right, std::floor(dab.centreX + halfCore), isCore);
            } else {
                coreLeft = nearest + 1;
                coreRight = nearest;
            }
        }
        if (coreLeft > coreRight) {
            rim(left, right);
            continue;
        }
        rim(left, coreLeft - 1);
        if (tables) {
            for (std::int64_t i = coreLeft; i <= coreRight; ++i) {
                std::uint8_t* pixel = row + i * 4;
                pixel[0] = tables->byte[0][pixel[0]];
                pixel[1] = tables->byte[1][pixel[1]];
                pixel[2] = tables->byte[2][pixel[2]];
                pixel[3] = tables->byte[3][pixel[3]];
            }
        } else {
            const Opacity core = opacityOf(coreOpacity);
            for (std::int64_t i = coreLeft; i <= coreRight; ++i)
                lay(row + i * 4, dab, core);
        }
        rim(coreRight + 1, right);
    }
}

namespace plain {

void paintRows(const Dab& dab, const imagelib::BufferDescription& pixels, std::int64_t firstColumn,
               std::int64_t lastColumn, std::int64_t firstRow, std::int64_t lastRow)
{
    const float rSquared = dab.radius * dab.radius;
    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        std::uint8_t* row = pixels.row(std::size_t(j));
        const float dy = float(j) - dab.centreY;
        for (std::int64_t i = firstColumn; i <= lastColumn; ++i) {
            const float dx = float(i) - dab.centreX;
            if (!(dx * dx / rSquared + dy * dy / rSquared <= 1))
                continue;
            float a = dab.opacity;
            if (dab.fallsOff && !rimOpacity(dab, std::sqrt(dx * dx + dy * dy), a))
                continue;
            lay(row + i * 4, dab, opacityOf(a));
        }
    }
}

} // namespace plain

} // namespace softrounddab
