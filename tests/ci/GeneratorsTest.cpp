// CIStripesGenerator, CILenticularHaloGenerator, CIStarShineGenerator and
// CISunbeamsGenerator: each against a double-precision evaluation of its
// formula, the properties the generator palettes rely on, tiled and moved
// renders, the bad values and the declaration blocks.

#include "ByteRenderCheck.h"
#include "ConvolutionTestImages.h"
#include "support/SimdTargets.h"

#include "ci/Filter.h"
#include "ci/GeneratorRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace GeneratorsTest {

using zvtest::FloatImage;

namespace {

constexpr double pi = std::numbers::pi;
using Rgba = std::array<double, 4>;

// Renders the pixels whose lower corner is (x, y). Inputs missing from the values keep their
// defaults, and the name must be a registered one, since the lookup answers null for others.
FloatImage render(const QString& name, const ci::ValueMap& values, int x, int y, int width, int height)
{
    return zvtest::renderPixels(ci::Filter::filterWithName(name, values)->outputImage(), x, y, width, height);
}

// Cubic ramp from 0 at e0 to 1 at e1, flat beyond both. The edges must differ or the division
// fails; the star passes e^epsilon / 2 and e^epsilon, which do. For epsilon -2 these are 0.068 and
// 0.135, and a value halfway between gives 0.5.
double smoothstep(double e0, double e1, double v)
{
    const double u = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// Light under 1/512 (about 0.00195) becomes exactly 0, so 0.001 vanishes while 0.002 is kept
// whole. The tests for exact transparency rest on this cut.
double floorLight(double light)
{
    return light < 1.0 / 512 ? 0 : light;
}

// The striations, n^contrast, with the engine's noise as the given n.
double striation(double theta, double time, double contrast)
{
    // Taking the noise from the engine means the formula checks cover everything built on it but
    // not the noise itself, which has its own test below.
    return std::pow(double(ci::striationNoise(float(theta), float(time))), contrast);
}

// Premultiplied colour scaled by the light: (1, 0.7, 0.3, 0.8) at light 0.5 gives (0.4, 0.28,
// 0.12, 0.4). Alpha scales too, so unlit pixels are transparent rather than black.
Rgba lit(const ci::Color& colour, double light)
{
    return {colour.red() * colour.alpha() * light, colour.green() * colour.alpha() * light,
            colour.blue() * colour.alpha() * light, colour.alpha() * light};
}

// One set of halo parameters, used both as filter inputs by values() and as the expected picture
// by at(), so the two sides of a comparison cannot drift apart. The structs below follow the same
// plan. They are filled by position, so the order of the fields matters.
struct Halo {
    double cx, cy, radius, width, overlap, strength, contrast, time;
    ci::Color colour;
    ci::ValueMap values() const
    {
        return {{"inputCenter", ci::Vector(cx, cy)}, {"inputHaloRadius", radius}, {"inputHaloWidth", width},
                {"inputHaloOverlap", overlap}, {"inputStriationStrength", strength},
                {"inputStriationContrast", contrast}, {"inputTime", time}, {"inputColor", colour}};
    }
    Rgba at(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // Noise from 0 to 1 becomes a gain from 1 - strength to 1 + strength. The clamp matters
        // for strengths above 1: at strength 3, noise 0.2 would give -0.8 and is held at 0.
        const double s = std::max(0.0, 1 + strength * (2 * striation(std::atan2(dy, dx), time, contrast) - 1));
        const double rgb[3] = {colour.red(), colour.green(), colour.blue()};
        Rgba out{0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            // Distance from the channel's own ring in half widths, so the ring ends at -1 and 1.
            // Red lies inside, green on the radius and blue outside: radius 12, width 10 and
            // overlap 0.3 put them at 8.5, 12 and 15.5.
            const double t = (r - (radius + (i - 1) * width * (1 - overlap) / 2)) / (width / 2);
            // The profile (1 - t²)² is 1 on the ring and 0 at its edges. The inner max is needed
            // because squaring would turn the negative values beyond the edge back into light. The
            // cap at 1 comes after the striations, which can raise the light above it.
            const double light = floorLight(std::min(1.0, std::pow(std::max(0.0, 1 - t * t), 2) * s));
            out[std::size_t(i)] = rgb[i] * colour.alpha() * light;
            // Alpha follows the brightest of the three rings, so no premultiplied channel can
            // exceed it.
            out[3] = std::max(out[3], colour.alpha() * light);
        }
        return out;
    }
};

// A round glow plus two crossed rays, added, capped and then faded out at a threshold set by
// epsilon.
struct Star {
    double cx, cy, radius, scale, angle, opacity, width, epsilon;
    ci::Color colour;
    ci::ValueMap values() const
    {
        return {{"inputCenter", ci::Vector(cx, cy)}, {"inputRadius", radius}, {"inputCrossScale", scale},
                {"inputCrossAngle", angle}, {"inputCrossOpacity", opacity}, {"inputCrossWidth", width},
                {"inputEpsilon", epsilon}, {"inputColor", colour}};
    }
    Rgba at(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        // The glow is 1 at the centre and falls to one half at the radius.
        double sum = 1 / (1 + (dx * dx + dy * dy) / (radius * radius));
        // The second ray is the first turned by a quarter, so adding a quarter turn to the angle
        // gives the same picture.
        for (const double a : {angle, angle + pi / 2}) {
            // The offset in the ray's own axes. Brightness falls as a Gaussian across the ray and
            // exponentially along it; the absolute value of the distance along gives the ray two
            // equal arms.
            const double along = dx * std::cos(a) + dy * std::sin(a), across = dy * std::cos(a) - dx * std::sin(a);
            sum += std::exp(-std::pow(across / width, 2)) * std::exp(-std::fabs(along) / (scale * radius)) *
                   std::exp(opacity);
        }
        sum = std::min(sum, 1.0);
        // The fade leaves sums above e^epsilon alone and removes those below half of it: for
        // epsilon -3, full above 0.050 and nothing under 0.025. Both the sum and the fade carry
        // the light, so it drops faster than either.
        return lit(colour, floorLight(sum * smoothstep(std::exp(epsilon) / 2, std::exp(epsilon), sum)));
    }
};

// A solid disc with striated beams around it that end at a fixed reach.
struct Sun {
    double cx, cy, sunRadius, maxRadius, strength, contrast, time;
    ci::Color colour;
    ci::ValueMap values() const
    {
        return {{"inputCenter", ci::Vector(cx, cy)}, {"inputSunRadius", sunRadius},
                {"inputMaxStriationRadius", maxRadius}, {"inputStriationStrength", strength},
                {"inputStriationContrast", contrast}, {"inputTime", time}, {"inputColor", colour}};
    }
    Rgba at(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // The reach is a multiple of the disc's radius: 5 with a maximum of 2.2 ends at 16.
        const double reach = sunRadius * (1 + maxRadius);
        // The rim is one pixel wide: full light up to half a pixel inside the radius, none from
        // half a pixel outside.
        double light = std::clamp(sunRadius + 0.5 - r, 0.0, 1.0);
        // A maximum of 0 makes the reach equal to the disc's radius, and the division below would
        // be by zero.
        if (maxRadius > 0 && r < reach) {
            // Falls in a straight line from 1 at the rim to 0 at the reach, so with 5 and 16 it is
            // 0.5 at distance 10.5. The cap keeps it at 1 inside the disc.
            const double fall = std::min(1.0, (reach - r) / (reach - sunRadius));
            // The brighter of disc and beam wins instead of their sum, so where the disc is at
            // full light the beams cannot show.
            light = std::max(light, strength * striation(std::atan2(dy, dx), time, contrast) * fall);
        }
        return lit(colour, floorLight(std::min(light, 1.0)));
    }
};

// Vertical bands of two colours with an optional soft ramp around each boundary.
struct Stripes {
    double cx, width, sharpness;
    ci::Color colour0, colour1;
    // The centre's y goes to the filter but at() ignores y, so any value must give the same
    // picture.
    ci::ValueMap values(double cy = 3) const
    {
        return {{"inputCenter", ci::Vector(cx, cy)}, {"inputWidth", width}, {"inputSharpness", sharpness},
                {"inputColor0", colour0}, {"inputColor1", colour1}};
    }
    Rgba at(double x, double) const
    {
        // Distance to the nearest boundary, and which colour's stripe this is.
        const double u = (x - cx) / width, cell = std::floor(u);
        // Even cells carry colour 0. The absolute value is needed because fmod keeps the sign:
        // cell -1 would give -1, while here it gives 1 and counts as odd like cell 1.
        const double side = std::fmod(std::fabs(cell), 2) == 0 ? 1 : -1;
        // Both are in pixels. The ramp reaches this far to each side of a boundary: width 5 with
        // sharpness 0.4 gives 1.5, and sharpness 0 gives half a stripe.
        const double edge = std::min(u - cell, cell + 1 - u) * width, half = (1 - sharpness) * width / 2;
        // Runs from 0 on the boundary to 1 or -1 at the end of the ramp, so the colours meet in an
        // even mix. Sharpness 1 leaves no ramp, and the division is skipped.
        const double t = half > 0 ? side * std::min(1.0, edge / half) : side;
        // The mix is made of premultiplied colours, which matters when the two alphas differ.
        const Rgba c0 = lit(colour0, 1), c1 = lit(colour1, 1);
        Rgba out;
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = c1[c] + (c0[c] - c1[c]) * (t + 1) / 2;
        return out;
    }
};

using Formula = std::function<Rgba(double x, double y)>;

// The worst difference from the formula at the pixel centres; pixels whose
// light lies at the transparency floor may fall either side of it.
void expectFormula(const FloatImage& out, const Formula& formula, double tolerance, const std::string& what)
{
    double worst = 0;
    for (int y = out.y; y < out.y + out.height; ++y) {
        for (int x = out.x; x < out.x + out.width; ++x) {
            // Formulas are evaluated at pixel centres, half a unit in from the pixel's integer
            // corner.
            const Rgba expected = formula(x + 0.5, y + 0.5);
            for (int c = 0; c < 4; ++c) {
                const double d = std::fabs(out.at(x, y)[c] - expected[std::size_t(c)]);
                // A channel is let off when the larger value lies within 2e-4 of 1/512. There,
                // float and double rounding can fall on opposite sides of the cut, so 0.00196
                // against 0 passes.
                if (d > tolerance && std::fabs(std::max(expected[std::size_t(c)], double(out.at(x, y)[c])) - 1.0 / 512) > 2e-4)
                    ADD_FAILURE() << what << " at " << x << "," << y << " channel " << c << ": " << out.at(x, y)[c]
                                  << " against " << expected[std::size_t(c)];
                worst = std::max(worst, d);
            }
            // Stops after the first bad pixel instead of flooding the log. The check looks at the
            // whole test, so a failure recorded earlier also ends this comparison after one pixel.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Three different channels and an alpha below 1, so swapped channels or a forgotten
// premultiplication show up. Premultiplied it is (0.8, 0.56, 0.24, 0.8).
const ci::Color kWarm(1, 0.7, 0.3, 0.8);

// One case of each generator, small, its centre off the pixel grid.
struct Case {
    QString name;
    ci::ValueMap values;
    // Expected colour at a point, built from the same parameters as the values.
    Formula formula;
};

std::vector<Case> cases()
{
    const Halo halo{20.25, 14.5, 12, 10, 0.3, 0.8, 1.7, 0.2, kWarm};
    const Star star{20.25, 14.5, 4, 3, 0.4, -1, 1.5, -3, kWarm};
    const Sun sun{20.25, 14.5, 5, 2.2, 0.9, 1.4, 0.35, kWarm};
    const Stripes stripes{7.25, 5, 0.4, kWarm, ci::Color(0.1, 0.2, 0.9, 1)};
    // The lambdas capture copies, because the structs are locals and the cases outlive this
    // function.
    return {{"CIStripesGenerator", stripes.values(), [stripes](double x, double y) { return stripes.at(x, y); }},
            {"CILenticularHaloGenerator", halo.values(), [halo](double x, double y) { return halo.at(x, y); }},
            {"CIStarShineGenerator", star.values(), [star](double x, double y) { return star.at(x, y); }},
            {"CISunbeamsGenerator", sun.values(), [sun](double x, double y) { return sun.at(x, y); }}};
}

// Compares b's whole area with a, read at an offset of (dx, dy), so a must cover that shifted
// area. Equality is exact. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectEqualPixels(const FloatImage& a, const FloatImage& b, int dx, int dy, const std::string& what)
{
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(a.at(x + dx, y + dy)[c], b.at(x, y)[c]) << what << " at " << x << "," << y;
}

// Checks every channel for exact zero, so colour left behind under a zero alpha fails too.
bool allTransparent(const FloatImage& image)
{
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](float v) { return v == 0; });
}

} // namespace

TEST(Generators, StriationNoiseIsPeriodicSmoothAndShiftedByTheTime)
{
    // Starts at the angle of the first step, so the first difference is 0.
    double previous = ci::striationNoise(float(-pi), 0);
    for (int k = 0; k <= 4096; ++k) {
        // 4096 steps over 64 cells are 64 steps in each cell.
        const double theta = -pi + 2 * pi * k / 4096;
        const double n = ci::striationNoise(float(theta), 0);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 1);
        // 64 cells over the turn: never a jump between neighbours 1/64 of a cell apart.
        ASSERT_LT(std::fabs(n - previous), 0.05) << theta;
        previous = n;
        // One full turn later the noise is the same, so there is no seam where atan2 jumps from pi
        // to -pi. The small tolerance covers rounding of the angle to float.
        EXPECT_NEAR(ci::striationNoise(float(theta + 2 * pi), 0), n, 1e-4);
        // Time counts turns: 0.25 looks up the noise a quarter turn further on.
        EXPECT_NEAR(ci::striationNoise(float(theta), 0.25f), ci::striationNoise(float(theta + pi / 2), 0), 1e-4);
    }
    // A whole unit of time is a whole turn, so an animation from 0 to 1 closes on itself.
    EXPECT_NEAR(ci::striationNoise(0.3f, 1.0f), ci::striationNoise(0.3f, 0.0f), 1e-5);
}

TEST(Generators, MatchTheirFormulas)
{
    for (const Case& c : cases())
        expectFormula(render(c.name, c.values, -4, -3, 48, 36), c.formula, 2e-4, c.name.toStdString());
    // Hard and soft edges, rings apart and on one, rays along the axes, short and long beams.
    const ci::Color white(1, 1, 1, 1);
    // Sharpness 1 takes the branch without a ramp; sharpness 0 makes the ramps of neighbouring
    // boundaries meet in mid-stripe.
    const Stripes hard{-3, 4, 1, white, ci::Color(0, 0, 0, 1)}, soft{2.5, 6, 0, kWarm, white};
    // Overlap 0 puts the rings at 5, 9 and 13, and overlap 1 puts all three at 9. Strength 3 on
    // the second drives the gain into its clamp at 0.
    const Halo apart{10, 10.5, 9, 8, 0, 0, 1, 0, white}, one{10, 10.5, 9, 8, 1, 3, 0.5, 0.9, kWarm};
    const Star axes{10.5, 9, 3, 5, 0, -0.5, 3, -4, white};
    // The long beams end at 3 × 6 = 18, and their strength of 3 tests the cap on the light. The
    // second sun has maximum 0, so it skips the beams altogether.
    const Sun longBeams{10, 10, 3, 5, 3, 0.5, 0.7, white}, noBeams{10, 10, 6.3, 0, 2, 1, 0, kWarm};
    const std::pair<std::string, std::pair<ci::ValueMap, Formula>> more[] = {
        {"hard stripes", {hard.values(), [hard](double x, double y) { return hard.at(x, y); }}},
        {"soft stripes", {soft.values(), [soft](double x, double y) { return soft.at(x, y); }}},
        {"rings apart", {apart.values(), [apart](double x, double y) { return apart.at(x, y); }}},
        {"rings on one", {one.values(), [one](double x, double y) { return one.at(x, y); }}},
        {"rays on the axes", {axes.values(), [axes](double x, double y) { return axes.at(x, y); }}},
        {"long beams", {longBeams.values(), [longBeams](double x, double y) { return longBeams.at(x, y); }}},
        {"no beams", {noBeams.values(), [noBeams](double x, double y) { return noBeams.at(x, y); }}},
    };
    // Matched to the entries above by index, so both lists must keep the same order and length.
    const QString names[] = {"CIStripesGenerator", "CIStripesGenerator", "CILenticularHaloGenerator",
                             "CILenticularHaloGenerator", "CIStarShineGenerator", "CISunbeamsGenerator",
                             "CISunbeamsGenerator"};
    for (std::size_t i = 0; i < std::size(more); ++i)
        expectFormula(render(names[i], more[i].second.first, -2, -1, 24, 23), more[i].second.second, 2e-4, more[i].first);
}

TEST(Generators, StripesRepeatAlongXAndFollowTheCentreAndTheCheckerboardsBandRule)
{
    const Stripes stripes{4.5, 6, 0.3, kWarm, ci::Color(0, 0.5, 1, 1)};
    const FloatImage out = render("CIStripesGenerator", stripes.values(), -20, -9, 60, 18);
    // Columns stop at 27 because the period check reads 12 further, and 39 is the last column
    // rendered.
    for (int y = -9; y < 9; ++y)
        for (int x = -20; x < 28; ++x)
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(out.at(x, y)[c], out.at(x, -9)[c]) << "constant along y at " << x << "," << y;
                ASSERT_NEAR(out.at(x + 12, y)[c], out.at(x, y)[c], 1e-6) << "period 2 × width at " << x;
            }
    // Sharpness 1: the two colours only, colour 0 just right of the boundary.
    const Stripes hard{4.5, 6, 1, kWarm, ci::Color(0, 0.5, 1, 1)};
    const FloatImage two = render("CIStripesGenerator", hard.values(), -20, 0, 60, 1);
    const auto c0 = kWarm.premultiplied(), c1 = ci::Color(0, 0.5, 1, 1).premultiplied();
    for (int x = -20; x < 40; ++x) {
        // Adding 1000, an even number, keeps the argument of fmod positive without changing its
        // parity: x = -20 gives cell -4, then 996, hence colour 0. Pixel 4 has its centre exactly
        // on the boundary at 4.5, falls in cell 0 and takes colour 0.
        const bool first = std::fmod(std::floor((x + 0.5 - 4.5) / 6) + 1000, 2) == 0;
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(two.at(x, 0)[c], (first ? c0 : c1)[std::size_t(c)]) << x;
    }
    // The checkerboard's row through the middle of a square is the stripes.
    const ci::ValueMap board{{"inputCenter", ci::Vector(4.5, 2)}, {"inputWidth", 6.0}, {"inputSharpness", 0.3},
                             {"inputColor0", kWarm}, {"inputColor1", ci::Color(0, 0.5, 1, 1)}};
    // Row 5 has its centre at 5.5, within the square from 2 to 8 and 2.5 from its nearer edge. The
    // ramp is only 0.7 × 6 / 2 = 2.1 wide there, so the vertical bands have no effect on this row.
    const FloatImage checker = render("CICheckerboardGenerator", board, -20, 5, 60, 1);
    expectEqualPixels(checker, render("CIStripesGenerator", stripes.values(), -20, 5, 60, 1), 0, 0, "checkerboard");
}

TEST(Generators, EachCheckerboardPixelMixesByItsColumnsAndItsRowsBandValue)
{
    // Wide enough for several tiles; soft and hard edges, a centre off the pixel grid.
    const ci::Color other(0, 0.5, 1, 0.75);
    for (const double sharpness : {0.3, 1.0}) {
        const ci::Point centre{-7.25, 3.5};
        const double width = 13;
        const ci::ValueMap board{{"inputCenter", ci::Vector(centre.x, centre.y)}, {"inputWidth", width},
                                 {"inputSharpness", sharpness}, {"inputColor0", kWarm}, {"inputColor1", other}};
        const int x0 = -300, y0 = -20, w = 700, h = 40;
        const FloatImage out = render("CICheckerboardGenerator", board, x0, y0, w, h);
        // At width 13 this is 4.55 for sharpness 0.3 and 0 for sharpness 1.
        const double halfBand = (1 - sharpness) * width / 2;
        const auto c0 = kWarm.premultiplied(), c1 = other.premultiplied();
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                float expected[4];
                // Uses the engine's own band and mixing functions, so this tests how the renderer
                // combines them, by multiplying the column's value with the row's, and the result
                // can be compared exactly.
                ci::mixBandColours(c0, c1,
                                   ci::bandValue(x + 0.5 - centre.x, width, halfBand)
                                       * ci::bandValue(y + 0.5 - centre.y, width, halfBand),
                                   expected);
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(out.at(x, y)[c], expected[c]) << sharpness << " at " << x << ", " << y;
            }
    }
}

TEST(Generators, HaloRingsSplitByColourAndStriationsFollowTheTime)
{
    // Overlap 1 with a grey colour: grey, the three rings on one.
    const ci::Color grey(0.6, 0.6, 0.6, 1);
    const Halo onOne{30, 30, 14, 10, 1, 0.9, 1.3, 0.4, grey};
    const FloatImage g = render("CILenticularHaloGenerator", onOne.values(), 0, 0, 60, 60);
    // Guards against an empty picture, in which the equal channels would prove nothing.
    bool any = false;
    for (std::size_t i = 0; i < g.pixels.size(); i += 4) {
        ASSERT_EQ(g.pixels[i], g.pixels[i + 1]);
        ASSERT_EQ(g.pixels[i], g.pixels[i + 2]);
        any = any || g.pixels[i + 3] > 0;
    }
    EXPECT_TRUE(any);
    // Overlap 0: along the row through the centre, the red, green and blue
    // peaks lie half the ring width apart, blue outermost.
    const Halo apart{0.5, 0.5, 20, 8, 0, 0, 1, 0, ci::Color(1, 1, 1, 1)};
    // The centre (0.5, 0.5) is the centre of pixel (0, 0), so in this row a pixel's x is its
    // distance from the centre.
    const FloatImage row = render("CILenticularHaloGenerator", apart.values(), 0, 0, 40, 1);
    for (int c = 0; c < 3; ++c) {
        int peak = 0;
        for (int x = 0; x < 40; ++x)
            if (row.at(x, 0)[c] > row.at(peak, 0)[c])
                peak = x;
        // Half of width 8 is 4, so the peaks for red, green and blue fall on 16, 20 and 24.
        EXPECT_EQ(peak, 20 + (c - 1) * 4) << "channel " << c;
    }
    // Strength 0: the time changes nothing; with striations it does.
    Halo plain{30, 30, 14, 10, 0.5, 0, 1.3, 0, kWarm};
    const FloatImage at0 = render("CILenticularHaloGenerator", plain.values(), 0, 0, 60, 60);
    plain.time = 0.6;
    expectEqualPixels(at0, render("CILenticularHaloGenerator", plain.values(), 0, 0, 60, 60), 0, 0, "strength 0");
    plain.strength = 1;
    // Only the strength differs from the render just compared, so the change must come from the
    // striations at time 0.6.
    EXPECT_NE(render("CILenticularHaloGenerator", plain.values(), 0, 0, 60, 60).pixels, at0.pixels);
    // Past the outer ring, at the defaults: exactly transparent.
    const ci::ValueMap defaults{{"inputCenter", ci::Vector(0, 0)}};
    // At the defaults blue lies at 70 + 87 × 0.23 / 2, about 80, and ends 43.5 further out, near
    // 123.5. The first column here is 124.
    EXPECT_TRUE(allTransparent(render("CILenticularHaloGenerator", defaults, 70 + 44 + 10, -20, 40, 40)));
    // The hole in the middle is clear too: red starts about 16.5 from the centre, and the farthest
    // pixel centre here is about 13.4 away.
    EXPECT_TRUE(allTransparent(render("CILenticularHaloGenerator", defaults, -10, -10, 20, 20)));
}

TEST(Generators, StarShineRaysTurnWithTheAngleAndFadeWithTheEpsilon)
{
    // The centre is that of pixel (30, 30), the middle of the 61 × 61 render, so mirrored pixels
    // lie at equal distances.
    const Star star{30.5, 30.5, 3, 6, 0.2, -0.5, 2, -4, kWarm};
    const FloatImage base = render("CIStarShineGenerator", star.values(), 0, 0, 61, 61);
    // A quarter turn swaps the two rays: the same image.
    Star quarter = star;
    quarter.angle += pi / 2;
    const FloatImage turned = render("CIStarShineGenerator", quarter.values(), 0, 0, 61, 61);
    for (std::size_t i = 0; i < base.pixels.size(); ++i)
        ASSERT_NEAR(turned.pixels[i], base.pixels[i], 2e-5) << i;
    // An eighth of a turn puts the rays on the diagonals.
    Star axes = star, diagonals = star;
    axes.angle = 0;
    diagonals.angle = pi / 4;
    const FloatImage onAxes = render("CIStarShineGenerator", axes.values(), 0, 0, 61, 61);
    const FloatImage onDiagonals = render("CIStarShineGenerator", diagonals.values(), 0, 0, 61, 61);
    // Pixels at the same distance from the centre, on a ray and off it:
    // (10, 0) and (6, 8) for the axes, (10, 10) and (14, 2) for the diagonals.
    for (const int k : {1, 2}) {
        // The glow depends on distance alone, so between two equally distant pixels the difference
        // must come from the ray. For k = 1 the offsets are (5, 0) and (3, 4), both 5 away.
        EXPECT_GT(onAxes.at(30 + 10 * k / 2, 30)[3], onAxes.at(30 + 6 * k / 2, 30 + 8 * k / 2)[3] + 0.1f) << k;
        EXPECT_GT(onDiagonals.at(30 + 5 * k, 30 + 5 * k)[3], onDiagonals.at(30 + 7 * k, 30 + k)[3] + 0.1f) << k;
        // The mirrored pixel lies on the second ray, which must be as bright as the first.
        EXPECT_NEAR(onDiagonals.at(30 + 5 * k, 30 + 5 * k)[3], onDiagonals.at(30 - 5 * k, 30 + 5 * k)[3], 2e-5) << k;
        // The same pixel loses its ray when the cross turns away from the axes.
        EXPECT_LT(onDiagonals.at(30 + 10 * k / 2, 30)[3], onAxes.at(30 + 10 * k / 2, 30)[3] - 0.1f) << k;
    }
    // Cross opacity −8: the glow alone, but for rays of e^−8.
    Star faint = star, glowOnly = star;
    faint.opacity = -8;
    // e^-1000 is 0 in double precision, so the formula for this star has no rays at all.
    glowOnly.opacity = -1000;
    const FloatImage f = render("CIStarShineGenerator", faint.values(), 0, 0, 61, 61);
    // Each ray adds at most e^-8, about 0.00034, to the sum, so two of them are allowed on top of
    // the usual tolerance.
    expectFormula(f, [glowOnly](double x, double y) { return glowOnly.at(x, y); }, 2 * std::exp(-8.0) + 2e-4,
                  "crossOpacity -8");
    // A lower epsilon reaches further along a row through the centre.
    int previousReach = 0;
    // The glow alone drops to half of e^epsilon, where the fade ends, about 6, 19 and 52 pixels
    // from the centre, so each step must reach further than the last.
    for (const double epsilon : {-1.0, -3.0, -5.0}) {
        Star s = faint;
        s.epsilon = epsilon;
        const FloatImage row = render("CIStarShineGenerator", s.values(), 30, 30, 200, 1);
        int reach = 0;
        for (int x = 30; x < 230; ++x)
            if (row.at(x, 30)[3] > 0)
                reach = x;
        EXPECT_GT(reach, previousReach) << epsilon;
        // Light in column 229, the last one, would mean that the row was too short to show where
        // it ends.
        EXPECT_LT(reach, 229) << epsilon;
        previousReach = reach;
    }
}

TEST(Generators, SunbeamsLeaveTheDiscAloneAndEndAtTheirReach)
{
    const Sun sun{25.5, 25, 6, 2.5, 0.8, 1.2, 0.1, kWarm};
    // With strength 0 the beams add no light, which leaves the disc as a reference for the
    // comparisons below.
    const Sun disc{25.5, 25, 6, 2.5, 0, 1.2, 0.1, kWarm};
    const FloatImage discOnly = render("CISunbeamsGenerator", disc.values(), 0, 0, 51, 50);
    Sun noReach = sun;
    noReach.maxRadius = 0;
    expectEqualPixels(discOnly, render("CISunbeamsGenerator", noReach.values(), 0, 0, 51, 50), 0, 0, "reach 0");
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 51; ++x) {
            const double r = std::hypot(x + 0.5 - 25.5, y + 0.5 - 25);
            const double light = std::clamp(6.5 - r, 0.0, 1.0);
            // The formula of the disc alone: full light up to 5.5 from the centre, gone at 6.5,
            // times the colour's alpha of 0.8.
            ASSERT_NEAR(discOnly.at(x, y)[3], light < 1.0 / 512 ? 0 : 0.8 * light, 1e-6) << x << "," << y;
        }
    // The time moves the beams, never the disc.
    const FloatImage at0 = render("CISunbeamsGenerator", sun.values(), 0, 0, 51, 50);
    Sun later = sun;
    later.time = 0.45;
    const FloatImage at1 = render("CISunbeamsGenerator", later.values(), 0, 0, 51, 50);
    bool beamsMoved = false;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 51; ++x) {
            const double r = std::hypot(x + 0.5 - 25.5, y + 0.5 - 25);
            // Up to 5.5 the disc is at full light, so no beam can change the pixel. Between there
            // and 7 nothing is compared, because beams may show through the soft rim.
            if (r <= 5.5) {
                ASSERT_EQ(at1.at(x, y)[3], at0.at(x, y)[3]) << x << "," << y;
            }
            beamsMoved = beamsMoved || (r > 7 && at1.at(x, y)[3] != at0.at(x, y)[3]);
        }
    }
    EXPECT_TRUE(beamsMoved);
    // Beyond sunRadius × (1 + maxStriationRadius) = 21: transparent.
    const FloatImage far = render("CISunbeamsGenerator", sun.values(), -40, -40, 130, 130);
    for (int y = -40; y < 90; ++y) {
        for (int x = -40; x < 90; ++x) {
            if (std::hypot(x + 0.5 - 25.5, y + 0.5 - 25) > 21) {
                ASSERT_EQ(far.at(x, y)[3], 0.0f) << x << "," << y;
            }
        }
    }
}

TEST(Generators, SameForAnyTilingMoveAndSimdTargetAndPremultiplied)
{
    for (const Case& c : cases()) {
        const std::string what = c.name.toStdString();
        // Rendered once, before the SIMD targets are switched, so every tile on every target is
        // held to the same pixels exactly.
        const FloatImage whole = render(c.name, c.values, -6, -5, 50, 40);
        EXPECT_TRUE(ci::Filter::filterWithName(c.name, c.values)->outputImage().isInfinite()) << what;
        zvtest::forEachSimdTarget([&](const std::string& target) {
            // All three areas lie inside the whole render; they start at different columns and
            // have different widths, so pixels fall at different places within a row's run.
            for (const auto& [x, y, w, h] : {std::array{-6, -5, 50, 40}, std::array{10, 3, 21, 9}, std::array{-6, 20, 7, 15}}) {
                SCOPED_TRACE(target);
                expectEqualPixels(whole, render(c.name, c.values, x, y, w, h), 0, 0, what + " tile");
            }
        });
        // The centre moved by whole pixels moves every pixel with it.
        ci::ValueMap moved = c.values;
        const ci::Vector centre = moved["inputCenter"].toVector();
        // Whole-pixel steps keep the centre's fraction, so each pixel sees the same offset as
        // before and exact equality can be asked for.
        moved["inputCenter"] = ci::Vector(centre.X() + 37, centre.Y() - 1000);
        // The moved render is compared back against the first one, so the offset is the opposite
        // of the move.
        expectEqualPixels(whole, render(c.name, moved, -6 + 37, -5 - 1000, 50, 40), -37, 1000, what + " moved");
        // In premultiplied pixels no colour channel may exceed alpha.
        for (std::size_t i = 0; i < whole.pixels.size(); i += 4)
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(whole.pixels[i + std::size_t(k)], whole.pixels[i + 3]) << what;
    }
    // Light far from its centre is exactly transparent.
    const std::pair<QString, ci::ValueMap> lights[] = {
        {"CILenticularHaloGenerator", {{"inputCenter", ci::Vector(0, 0)}}},
        {"CIStarShineGenerator", {{"inputCenter", ci::Vector(0, 0)}}},
        {"CISunbeamsGenerator", {{"inputCenter", ci::Vector(0, 0)}}}};
    // The nearest pixels are nearly 5000 from the centre, while the default halo ends near 124 and
    // the default beams at 40 × 3.58, about 143.
    for (const auto& [name, values] : lights)
        EXPECT_TRUE(allTransparent(render(name, values, 3000, -4000, 30, 30))) << name.toStdString();
}

TEST(Generators, RenderStraightToTheFloatRendersBytes)
{
    for (const Case& c : cases()) {
        const ci::Image image = ci::Filter::filterWithName(c.name, c.values)->outputImage();
        for (const ci::PixelFormat format : {ci::PixelFormat::BGRA8, ci::PixelFormat::RGBA8, ci::PixelFormat::ARGB8}) {
            EXPECT_TRUE(zvtest::rendersStraightToBytes(image, ci::Rect(-7, 2, 75, 5), format)) << c.name.toStdString();
            // The byte result is held to the float render of the same area in each of the three
            // channel orders.
            zvtest::expectFloatRenderBytes(image, ci::Rect(-7, 2, 75, 25), format, c.name.toStdString());
        }
    }
}

// The rows skip the pixels outside their lit offsets: far along the rays and
// at the palettes' defaults, every pixel is still the formula's.
TEST(Generators, SkippedPixelsAreTransparentByTheFormula)
{
    const ci::Color colour(1, 0.8, 0.6, 1);
    // Rays along the rows, slanted, and along the columns: a ray on an axis lights a long run of
    // its row, while a slanted one lights short runs that move from row to row.
    for (const double angle : {0.0, 0.6, pi / 2}) {
        // With these values a ray fades out about 600 pixels from the centre, so strips of 1400 to
        // each side include its end and the skipped pixels after it.
        const Star star{0.5, 0.25, 50, 15, angle, -2, 2.5, -2, colour};
        expectFormula(render("CIStarShineGenerator", star.values(), -1400, -1400, 2800, 4), [star](double x, double y) {
            return star.at(x, y);
        }, 2e-4, "star row");
        expectFormula(render("CIStarShineGenerator", star.values(), -4, -1400, 8, 2800), [star](double x, double y) {
            return star.at(x, y);
        }, 2e-4, "star column");
        expectFormula(render("CIStarShineGenerator", star.values(), -300, -300, 600, 600), [star](double x, double y) {
            return star.at(x, y);
        }, 2e-4, "star");
    }
    // Light runs from about 16.5 to 123.5, so this area has rows with a gap in the middle as well
    // as empty margins.
    const Halo halo{0.5, 0.25, 70, 87, 0.77, 0.5, 1, 0, colour};
    expectFormula(render("CILenticularHaloGenerator", halo.values(), -200, -200, 400, 400),
                  [halo](double x, double y) { return halo.at(x, y); }, 2e-4, "halo");
    const Sun sun{0.5, 0.25, 40, 2.58, 0.5, 1.38, 0, colour};
    expectFormula(render("CISunbeamsGenerator", sun.values(), -200, -200, 400, 400),
                  [sun](double x, double y) { return sun.at(x, y); }, 2e-4, "sun");
}

TEST(Generators, BadValuesGiveDefinedImages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto c0 = kWarm.premultiplied();
    // A width of zero or less has no bands to count, so the whole plane takes colour 0.
    for (const double width : {0.0, -5.0}) {
        const FloatImage flat = render("CIStripesGenerator", {{"inputWidth", width}, {"inputColor0", kWarm}}, -3, -3, 9, 9);
        for (std::size_t i = 0; i < flat.pixels.size(); ++i)
            ASSERT_EQ(flat.pixels[i], c0[i % 4]) << width;
    }
    const std::pair<QString, ci::ValueMap> transparent[] = {
        {"CILenticularHaloGenerator", {{"inputHaloRadius", 0.0}}},
        {"CILenticularHaloGenerator", {{"inputHaloWidth", 0.0}}},
        {"CILenticularHaloGenerator", {{"inputHaloWidth", -3.0}}},
        {"CIStarShineGenerator", {{"inputRadius", 0.0}}},
        {"CIStarShineGenerator", {{"inputRadius", -1.0}}},
        {"CISunbeamsGenerator", {{"inputSunRadius", 0.0}}},
        {"CISunbeamsGenerator", {{"inputSunRadius", -2.0}}},
    };
    for (const auto& [name, values] : transparent) {
        ci::ValueMap atOrigin = values;
        // The default centre (150, 150) lies about 185 from the nearest pixel of this area, beyond
        // the reach of the default halo and beams, so without the move the check could pass on any
        // values.
        atOrigin["inputCenter"] = ci::Vector(0, 0);
        EXPECT_TRUE(allTransparent(render(name, atOrigin, -20, -20, 40, 40))) << name.toStdString();
    }
    // Zero ray width or scale: the glow without rays, no division by zero.
    for (const char* key : {"inputCrossWidth", "inputCrossScale"}) {
        const FloatImage star = render("CIStarShineGenerator", {{"inputCenter", ci::Vector(0, 0)}, {key, 0.0}}, -20, -20, 40, 40);
        for (const float v : star.pixels)
            ASSERT_TRUE(std::isfinite(v)) << key;
        // The remaining fields repeat the filter's defaults, and the opacity of -1000 removes the
        // rays. The width stays at 2.5, since the formula would divide by a zero width.
        const Star glow{0, 0, 50, 15, 0.6, -1000, 2.5, -2, ci::Color(1, 0.8, 0.6, 1)};
        expectFormula(star, [glow](double x, double y) { return glow.at(x, y); }, 2e-4, key);
    }
    // Non-finite numbers fall back to the defaults.
    for (const char* name : {"CIStripesGenerator", "CILenticularHaloGenerator", "CIStarShineGenerator", "CISunbeamsGenerator"}) {
        auto filter = ci::Filter::filterWithName(name);
        // Taken before the loop changes the same filter, and placed around the default centre so
        // that the comparison covers lit pixels.
        const FloatImage defaults = zvtest::renderPixels(filter->outputImage(), 100, 100, 100, 100);
        // Only numbers can be NaN here; the centre and the colours keep their defaults.
        for (const ci::InputDescription& input : filter->attributes().inputs)
            if (input.kind == ci::Value::Kind::Number)
                filter->setValue(nan, input.key);
        expectEqualPixels(defaults, zvtest::renderPixels(filter->outputImage(), 100, 100, 100, 100), 0, 0,
                          std::string(name) + " NaN");
    }
}

TEST(Generators, DeclareCoreImageAttributes)
{
    struct Number {
        QString key;
        QString type;
        double defaultValue, minimum, maximum;
    };
    const struct {
        QString name, displayName;
        QStringList keys;
        ci::Color colour;
        // Type, default and range of each numeric input; centre and colour are checked separately
        // below.
        std::vector<Number> numbers;
    } cases[] = {
        {"CIStripesGenerator", "Stripes", {"inputCenter", "inputColor0", "inputColor1", "inputWidth", "inputSharpness"},
         ci::Color(1, 1, 1, 1),
         {{"inputWidth", "CIAttributeTypeDistance", 80, 0, 800}, {"inputSharpness", "CIAttributeTypeScalar", 1, 0, 1}}},
        {"CILenticularHaloGenerator", "Lenticular Halo",
         {"inputCenter", "inputColor", "inputHaloRadius", "inputHaloWidth", "inputHaloOverlap",
          "inputStriationStrength", "inputStriationContrast", "inputTime"},
         ci::Color(1, 0.9, 0.8, 1),
         {{"inputHaloRadius", "CIAttributeTypeDistance", 70, 0, 1000},
          {"inputHaloWidth", "CIAttributeTypeDistance", 87, 0, 300},
          {"inputHaloOverlap", "CIAttributeTypeScalar", 0.77, 0, 1},
          {"inputStriationStrength", "CIAttributeTypeScalar", 0.5, 0, 3},
          {"inputStriationContrast", "CIAttributeTypeScalar", 1, 0, 5},
          {"inputTime", "CIAttributeTypeScalar", 0, 0, 1}}},
        {"CIStarShineGenerator", "Star Shine",
         {"inputCenter", "inputColor", "inputRadius", "inputCrossScale", "inputCrossAngle", "inputCrossOpacity",
          "inputCrossWidth", "inputEpsilon"},
         ci::Color(1, 0.8, 0.6, 1),
         {{"inputRadius", "CIAttributeTypeDistance", 50, 0, 300},
          {"inputCrossScale", "CIAttributeTypeScalar", 15, 0, 100},
          {"inputCrossAngle", "CIAttributeTypeAngle", 0.6, -pi, pi},
          {"inputCrossOpacity", "CIAttributeTypeScalar", -2, -8, 0},
          {"inputCrossWidth", "CIAttributeTypeDistance", 2.5, 0, 300},
          {"inputEpsilon", "CIAttributeTypeScalar", -2, -8, 0}}},
        {"CISunbeamsGenerator", "Sunbeams",
         {"inputCenter", "inputColor", "inputSunRadius", "inputMaxStriationRadius", "inputStriationStrength",
          "inputStriationContrast", "inputTime"},
         ci::Color(1, 0.5, 0, 1),
         {{"inputSunRadius", "CIAttributeTypeDistance", 40, 0, 800},
          {"inputMaxStriationRadius", "CIAttributeTypeScalar", 2.58, 0, 10},
          {"inputStriationStrength", "CIAttributeTypeScalar", 0.5, 0, 3},
          {"inputStriationContrast", "CIAttributeTypeScalar", 1.375, 0, 5},
          {"inputTime", "CIAttributeTypeScalar", 0, 0, 1}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.name.toStdString();
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(c.name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->displayName, c.displayName);
        // Exact list equality: the order counts, and an extra category would fail.
        EXPECT_EQ(d->categories, QStringList({"CICategoryGenerator", "CICategoryStillImage", "CICategoryBuiltIn"}));
        EXPECT_TRUE(ci::Filter::filterNamesInCategory("CICategoryGenerator").contains(c.name));
        QStringList keys;
        for (const ci::InputDescription& input : d->inputs)
            keys << input.key;
        // Keys are compared in order of declaration, so a reordered input fails as well as a
        // missing one.
        EXPECT_EQ(keys, c.keys) << name;
        EXPECT_EQ(d->input("inputCenter")->defaultValue.toVector(), ci::Vector(150, 150)) << name;
        // Relies on the second key in each entry above being a colour, either inputColor or
        // inputColor0.
        EXPECT_EQ(d->input(c.keys[1])->defaultValue.toColor(), c.colour) << name;
        for (const Number& n : c.numbers) {
            const ci::InputDescription* input = d->input(n.key);
            // Stops the test before the pointer is used if an input is missing.
            ASSERT_NE(input, nullptr) << n.key.toStdString();
            EXPECT_EQ(input->type, n.type) << name << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), n.defaultValue) << name << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->minimum.toNumber(), n.minimum) << name << " " << n.key.toStdString();
            EXPECT_DOUBLE_EQ(input->maximum.toNumber(), n.maximum) << name << " " << n.key.toStdString();
        }
    }
}

}  // namespace GeneratorsTest
