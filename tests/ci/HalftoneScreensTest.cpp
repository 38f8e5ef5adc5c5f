// CIDotScreen, CILineScreen, CIHatchedScreen, CICircularScreen and
// CICMYKHalftone: against a double-precision loop of their formulas, and the
// properties of a screen: the ends print solid, a flat grey covers its share
// of the area, the grid turns and moves with its inputs.

#include "ByteRenderCheck.h"
#include "ConvolutionTestImages.h"

#include "ci/Filter.h"
#include "ci/HalftoneScreens.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace HalftoneScreensTest {

using zvtest::FloatImage;

namespace {

constexpr double pi = std::numbers::pi;

// floor rather than truncation keeps the result in 0..1 for negative input as well: frac(-0.25) is
// 0.75. The cells therefore repeat unbroken across the pattern's centre instead of mirroring
// there.
double frac(double x)
{
    return x - std::floor(x);
}

// A triangle wave of period 1: lineP(0) is 1, lineP(0.25) is 0.5 and lineP(0.5) is 0. Its values
// are spread evenly over 0..1, so the part of a period where it stays below t has length t, and
// thresholding it at a grey covers that share of the area.
double lineP(double v)
{
    return 2 * std::fabs(frac(v) - 0.5);
}

// The area of a disc of radius d about a unit cell's centre inside the cell.
double dotP(double u, double v)
{
    const double x = frac(u) - 0.5, y = frac(v) - 0.5;
    const double d2 = x * x + y * y;
    // Up to radius 0.5 the whole disc lies inside the cell. The test also protects the formula
    // below, where a smaller d would push the argument of acos above 1 and the one of sqrt below
    // 0.
    if (d2 <= 0.25)
        return pi * d2;
    const double d = std::sqrt(d2);
    // Takes off the four circular segments that stick out past the cell's sides. At a corner d2 is
    // 0.5, so this is 1.571 - 4 * (0.393 - 0.25) = 1: P reaches exactly 1 where the disc fills the
    // cell.
    return pi * d2 - 4 * (d2 * std::acos(0.5 / d) - 0.5 * std::sqrt(d2 - 0.25));
}

double coverage(double value, double p, double edge)
{
    // Narrowing the ramp near the ends keeps it inside 0..1, so softening does not change the
    // covered area. With value 0.1 and edge 1 the width is 0.2 and the ramp runs from p = 0 to p =
    // 0.2; a full width of 1 would be cut off at 0 and shift the mean.
    const double width = edge * std::min({1.0, 2 * value, 2 * (1 - value)});
    // The width is zero for a hard edge and for the values 0 and 1, and must not be divided by. A
    // value of 1 needs its own test because p itself can be 1, as on the boundary between two
    // lines, where p < value would leave a dark pixel.
    if (width <= 0)
        return value >= 1 || p < value ? 1 : 0;
    return std::clamp(0.5 + (value - p) / width, 0.0, 1.0);
}

// Where the grid lies: its centre in pixels, its angle in radians and the cell width in pixels.
// The tests fill it by position, so the order of the fields matters.
struct Placement {
    double cx, cy, angle, width;
    // Maps a pixel position to pattern coordinates, in which one cell is 1 by 1: shift to the
    // centre, turn, then divide by the width. With centre (10, 10), angle 0 and width 7, y = 13.5
    // gives v = 0.5, the middle of a line. extraAngle lets each CMYK ink turn its own grid about
    // the same centre.
    std::array<double, 2> pattern(double x, double y, double extraAngle = 0) const
    {
        const double dx = x - cx, dy = y - cy, c = std::cos(angle + extraAngle), s = std::sin(angle + extraAngle);
        return {(c * dx + s * dy) / width, (c * dy - s * dx) / width};
    }
};

enum class Kind { Dot, Line, Hatched, Circular };

// The threshold P in 0..1 that coverage compares a pixel's value with. Each formula is scaled so
// that P < t holds on about a share t of the area, which is what the flat grey test relies on.
double screenP(Kind kind, const Placement& placement, double x, double y)
{
    const auto [u, v] = placement.pattern(x, y);
    switch (kind) {
    case Kind::Dot:
        return dotP(u, v);
    case Kind::Line:
        return lineP(v);
    case Kind::Hatched:
        // The larger of two independent even spreads is below t on a share t * t of the cell, so
        // squaring evens it out again: P < 0.25 needs both waves below 0.5, which is a quarter of
        // the cell.
        return std::pow(std::max(lineP(u), lineP(v)), 2);
    case Kind::Circular:
        // Rings depend only on the distance from the centre, so u, v and the angle play no part.
        return lineP(std::hypot(x - placement.cx, y - placement.cy) / placement.width);
    }
    return 0;
}

// Pairs each one-threshold filter with its formula. CICMYKHalftone is not in the table because it
// combines four dot grids, so the tests that cover it add it by name.
const std::array<std::pair<const char*, Kind>, 4> kScreens = {
    std::pair{"CIDotScreen", Kind::Dot}, std::pair{"CILineScreen", Kind::Line},
    std::pair{"CIHatchedScreen", Kind::Hatched}, std::pair{"CICircularScreen", Kind::Circular}};

// Sharpness runs opposite to the edge that coverage takes: the tests expect edge = 1 - sharpness,
// so a sharpness of 1 is a hard threshold.
ci::ValueMap screenValues(const QString& name, const Placement& p, double sharpness)
{
    ci::ValueMap values{{"inputCenter", ci::Vector(p.cx, p.cy)}, {"inputWidth", p.width}, {"inputSharpness", sharpness}};
    // The rings look the same at any angle, so this filter is set up without one.
    if (name != "CICircularScreen")
        values["inputAngle"] = p.angle;
    return values;
}

// Renders the rectangle from the origin to (width, height). The pixels come back as four floats
// each with colour premultiplied by alpha, so expected values have to be multiplied by alpha too.
FloatImage render(const QString& name, const ci::Image& input, const ci::ValueMap& values, int width, int height)
{
    auto filter = ci::Filter::filterWithName(name, values);
    filter->setValue(input, "inputImage");
    return zvtest::renderPixels(filter->outputImage(), 0, 0, width, height);
}

// Averages the red channel only, which is enough where the output is grey or red is the channel of
// interest. The image must hold at least one pixel, or this divides zero by zero.
double meanRed(const FloatImage& image)
{
    double sum = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        sum += image.pixels[i];
    return sum / double(image.pixels.size() / 4);
}

} // namespace

// A small picture near the centre, and rows wider than a tile far from it
// with fine cells, where single-precision pattern points drift most.
struct FormulaCase {
    int width, height;
    Placement placement;
};
// In the second case the centre is thousands of pixels away and a cell is 1.3 pixels wide, so
// pattern coordinates run into the thousands while only their fraction matters.
const FormulaCase kFormulaCases[] = {{24, 18, {7.3, 4.1, 0.5, 5}}, {600, 3, {-5000.3, 3000.7, 0.5, 1.3}}};

TEST(HalftoneScreens, ScreensMatchTheirFormula)
{
    const double sharpness = 0.6;
    for (const auto& [width, height, placement] : kFormulaCases) {
        const FloatImage photo = zvtest::photoLikeImage(width, height);
        for (const auto& [name, kind] : kScreens) {
            const FloatImage out =
                render(name, zvtest::engineImage(photo), screenValues(name, placement, sharpness), width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const float* p = photo.at(x, y);
                    const double a = p[3];
                    // The grey is taken from the colour with alpha divided out; otherwise a half
                    // transparent white would be screened as mid grey. The three weights add up to
                    // 1, so white gives 1.
                    const double l = std::clamp((0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]) / a, 0.0, 1.0);
                    // The pattern is sampled at pixel centres, hence the 0.5, and the result is
                    // multiplied by alpha again to match the premultiplied output.
                    const double grey = coverage(l, screenP(kind, placement, x + 0.5, y + 0.5), 1 - sharpness) * a;
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(out.at(x, y)[c], grey, 2e-3) << name << " at " << x << "," << y << " of " << width;
                    // Alpha must pass through bit for bit, so it is compared exactly while the
                    // colours get a tolerance.
                    ASSERT_EQ(out.at(x, y)[3], p[3]);
                }
            }
        }
    }
}

TEST(HalftoneScreens, CMYKHalftoneMatchesItsFormula)
{
    const double sharpness = 0.5, gcr = 0.8, ucr = 0.6;
    for (const auto& [width, height, placement] : kFormulaCases) {
        const FloatImage photo = zvtest::photoLikeImage(width, height);
        ci::ValueMap values = screenValues("CICMYKHalftone", placement, sharpness);
        values["inputGCR"] = gcr;
        values["inputUCR"] = ucr;
        const FloatImage out = render("CICMYKHalftone", zvtest::engineImage(photo), values, width, height);
        // Degrees added to the filter's own angle for cyan, magenta, yellow and black, in the
        // order of ink[0] to ink[3].
        const double inkAngles[4] = {15, 75, 0, 45};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float* p = photo.at(x, y);
                const double a = p[3];
                double ink[4];
                // Each ink is the complement of one channel with alpha divided out: cyan of red,
                // magenta of green, yellow of blue.
                for (int c = 0; c < 3; ++c)
                    ink[c] = 1 - std::clamp(p[c] / a, 0.0, 1.0);
                // Black replaces a share of what the three inks have in common. It has to be
                // worked out before the loop below reduces them. Inks of 0.5, 0.6 and 0.9 give 0.8
                // * 0.5 = 0.4 black, and each then loses 0.6 * 0.4 = 0.24, leaving 0.26, 0.36 and
                // 0.66.
                ink[3] = gcr * std::min({ink[0], ink[1], ink[2]});
                for (int c = 0; c < 3; ++c)
                    ink[c] -= ucr * ink[3];
                double printed[4];
                for (int k = 0; k < 4; ++k) {
                    // Each ink is screened on its own turned grid, so the dots of the four inks
                    // fall in different places.
                    const auto [u, v] = placement.pattern(x + 0.5, y + 0.5, inkAngles[k] * pi / 180);
                    printed[k] = coverage(ink[k], dotP(u, v), 1 - sharpness);
                }
                // A channel is darkened by its own ink and by black, and the two multiply: where
                // either prints solid the channel is 0.
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(out.at(x, y)[c], (1 - printed[c]) * (1 - printed[3]) * a, 2e-3)
                        << x << "," << y << " of " << width << " " << c;
                ASSERT_EQ(out.at(x, y)[3], p[3]);
            }
        }
    }
}

// At the values 0 and 1 the ramp has no width whatever the sharpness, so no trace of the grid may
// show, not even in a fully soft screen.
TEST(HalftoneScreens, WhiteAndBlackPrintSolidAtAnySharpness)
{
    std::vector<QString> names = {"CICMYKHalftone"};
    for (const auto& [name, kind] : kScreens)
        names.push_back(name);
    for (const QString& name : names) {
        for (const double sharpness : {0.0, 0.7, 1.0}) {
            for (const float level : {0.0f, 1.0f}) {
                const ci::Image flat = zvtest::engineImage([&] {
                    FloatImage f(0, 0, 40, 40);
                    for (std::size_t i = 0; i < f.pixels.size(); i += 4)
                        f.pixels[i] = f.pixels[i + 1] = f.pixels[i + 2] = level, f.pixels[i + 3] = 1;
                    return f;
                }());
                // screenValues sets neither inputGCR nor inputUCR, so CICMYKHalftone has to print
                // black solid with its own defaults for them.
                const FloatImage out = render(name, flat, screenValues(name, {13.5, 20, 0.4, 6}, sharpness), 40, 40);
                for (std::size_t i = 0; i < out.pixels.size(); ++i)
                    ASSERT_NEAR(out.pixels[i], i % 4 == 3 ? 1.0f : level, 1e-6)
                        << name.toStdString() << " sharpness " << sharpness << " level " << level;
            }
        }
    }
}

TEST(HalftoneScreens, AFlatGreyCoversItsShareOfTheArea)
{
    const int side = 240;
    for (const auto& [name, kind] : kScreens) {
        // The rings get a wider tolerance than the three periodic screens.
        const double tolerance = kind == Kind::Circular ? 0.05 : 0.02;
        for (const float grey : {0.2f, 0.5f, 0.75f}) {
            // Soft and hard edges must give the same mean, since the ramp lies evenly about the
            // grey: at 0.75 and sharpness 0.7 it is 0.15 wide and spans P from 0.675 to 0.825.
            for (const double sharpness : {0.7, 1.0}) {
                FloatImage flat(0, 0, side, side);
                for (std::size_t i = 0; i < flat.pixels.size(); i += 4)
                    flat.pixels[i] = flat.pixels[i + 1] = flat.pixels[i + 2] = grey, flat.pixels[i + 3] = 1;
                const FloatImage out = render(name, zvtest::engineImage(flat),
                    screenValues(name, {side / 2.0, side / 2.0, 0.3, 6}, sharpness), side, side);
                EXPECT_NEAR(meanRed(out), grey, tolerance) << name << " grey " << grey << " sharpness " << sharpness;
            }
        }
    }
}

TEST(HalftoneScreens, SharpnessOneGivesTwoValuesOnly)
{
    FloatImage ramp(0, 0, 64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            float* p = ramp.at(x, y);
            // Premultiplied at alpha 0.5: the stored values run from 0 to 0.5, which is a full
            // ramp from black to white once alpha is divided out. Paper therefore prints as 0.5,
            // not 1.
            p[0] = p[1] = p[2] = float(x) / 63 * 0.5f, p[3] = 0.5f;
        }
    for (const char* name : {"CIDotScreen", "CILineScreen", "CIHatchedScreen", "CICircularScreen", "CICMYKHalftone"}) {
        const FloatImage out = render(name, zvtest::engineImage(ramp), screenValues(name, {5, 5, 0.2, 4}, 1), 64, 16);
        bool sawInk = false, sawPaper = false;
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            // Compared exactly, because any value in between would mean that a soft edge is left
            // at sharpness 1.
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(out.pixels[i + c] == 0 || out.pixels[i + c] == 0.5f) << name << " " << out.pixels[i + c];
            sawInk |= out.pixels[i] == 0;
            sawPaper |= out.pixels[i] == 0.5f;
        }
        // Without this an output that is all ink or all paper would pass the check above.
        EXPECT_TRUE(sawInk && sawPaper) << name;
    }
}

TEST(HalftoneScreens, TheGridTurnsWithTheAngleAndMovesWithTheCentre)
{
    FloatImage flat(0, 0, 48, 48);
    for (std::size_t i = 0; i < flat.pixels.size(); i += 4)
        flat.pixels[i] = flat.pixels[i + 1] = flat.pixels[i + 2] = 0.4f, flat.pixels[i + 3] = 1;
    const ci::Image input = zvtest::engineImage(flat);
    // Lines run along x at angle 0 and along y a quarter turn later.
    const FloatImage along = render("CILineScreen", input, screenValues("CILineScreen", {10, 10, 0, 7}, 0.5), 48, 48);
    // At a quarter turn v depends on x instead of y, so the same lines now change along x.
    const FloatImage turned = render("CILineScreen", input, screenValues("CILineScreen", {10, 10, pi / 2, 7}, 0.5), 48, 48);
    // The largest step between neighbouring pixels along each axis tells the direction of the
    // lines: next to nothing along a line, large across it.
    double alongX = 0, alongY = 0, turnedX = 0, turnedY = 0;
    for (int y = 0; y + 1 < 48; ++y) {
        for (int x = 0; x + 1 < 48; ++x) {
            alongX = std::max(alongX, double(std::fabs(along.at(x + 1, y)[0] - along.at(x, y)[0])));
            alongY = std::max(alongY, double(std::fabs(along.at(x, y + 1)[0] - along.at(x, y)[0])));
            turnedX = std::max(turnedX, double(std::fabs(turned.at(x + 1, y)[0] - turned.at(x, y)[0])));
            turnedY = std::max(turnedY, double(std::fabs(turned.at(x, y + 1)[0] - turned.at(x, y)[0])));
        }
    }
    EXPECT_LT(alongX, 1e-6);
    // Across the lines one pixel moves P by 2/7. The ramp for grey 0.4 at sharpness 0.5 is 0.4
    // wide, so steps of up to about 0.7 can occur.
    EXPECT_GT(alongY, 0.1);
    // Looser than the bound for the unturned lines, since the cosine of pi / 2 does not come out
    // as exactly zero in floating point.
    EXPECT_LT(turnedY, 1e-4);
    EXPECT_GT(turnedX, 0.1);

    // Moving the centre by (3, 5) moves every screen by as many pixels.
    for (const char* name : {"CIDotScreen", "CILineScreen", "CIHatchedScreen", "CICircularScreen", "CICMYKHalftone"}) {
        const FloatImage here = render(name, input, screenValues(name, {20.25, 17.5, 0.6, 6}, 0.7), 48, 48);
        // A shift by whole pixels makes the samples hit the same pattern points again. The flat
        // input matters here: with a picture the greys under the moved grid would differ.
        const FloatImage moved = render(name, input, screenValues(name, {23.25, 22.5, 0.6, 6}, 0.7), 48, 48);
        for (int y = 0; y + 5 < 48; ++y)
            for (int x = 0; x + 3 < 48; ++x)
                ASSERT_NEAR(moved.at(x + 3, y + 5)[0], here.at(x, y)[0], 1e-4) << name << " " << x << "," << y;
    }
}

TEST(HalftoneScreens, CMYKInksFollowTheColourAndMoveGreyToBlack)
{
    const auto flatImage = [](float r, float g, float b) {
        FloatImage f(0, 0, 48, 48);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4)
            f.pixels[i] = r, f.pixels[i + 1] = g, f.pixels[i + 2] = b, f.pixels[i + 3] = 1;
        return zvtest::engineImage(f);
    };
    // Pattern and sharpness stay fixed, so results differ only through the colour and the two
    // black settings.
    auto halftone = [&](const ci::Image& input, double gcr, double ucr) {
        ci::ValueMap values = screenValues("CICMYKHalftone", {9, 4, 0.2, 6}, 0.7);
        values["inputGCR"] = gcr;
        values["inputUCR"] = ucr;
        return render("CICMYKHalftone", input, values, 48, 48);
    };
    // Half cyan: green and blue stay paper white; red follows the cyan dots.
    const FloatImage cyan = halftone(flatImage(0.5f, 1, 1), 1, 0.5);
    float redLow = 1, redHigh = 0;
    for (std::size_t i = 0; i < cyan.pixels.size(); i += 4) {
        // Exact, because magenta and yellow are 0 here. The common part of the three inks is then
        // 0 too, so no black is printed even with full replacement.
        ASSERT_EQ(cyan.pixels[i + 1], 1.0f);
        ASSERT_EQ(cyan.pixels[i + 2], 1.0f);
        redLow = std::min(redLow, cyan.pixels[i]), redHigh = std::max(redHigh, cyan.pixels[i]);
    }
    // Together with the next check this shows real dots: a plain tint of 0.5 would pass the check
    // of the mean but not these two.
    EXPECT_LT(redLow, 0.1f);
    EXPECT_GT(redHigh, 0.9f);
    EXPECT_NEAR(meanRed(cyan), 0.5, 0.03);

    // Mid grey: all of it as black ink with full replacement and removal, none without.
    const ci::Image grey = flatImage(0.5f, 0.5f, 0.5f);
    // Inks of 0.5 give 0.5 black, and full removal then takes 0.5 from each of the others, leaving
    // them at 0. With one grid printing, the three channels have to be identical.
    const FloatImage black = halftone(grey, 1, 1);
    // With no black the three inks stay at 0.5 and print on grids at different angles, so
    // somewhere the channels must differ although the input is grey.
    const FloatImage colours = halftone(grey, 0, 0);
    bool coloured = false;
    for (std::size_t i = 0; i < black.pixels.size(); i += 4) {
        ASSERT_EQ(black.pixels[i], black.pixels[i + 1]);
        ASSERT_EQ(black.pixels[i], black.pixels[i + 2]);
        // One differing pixel is enough, since dots of different inks may well coincide at some
        // pixels.
        coloured |= colours.pixels[i] != colours.pixels[i + 1] || colours.pixels[i] != colours.pixels[i + 2];
    }
    EXPECT_TRUE(coloured);
    EXPECT_NEAR(meanRed(black), 0.5, 0.03);
}

TEST(HalftoneScreens, FarCentresAndOddWidthsStayValid)
{
    const FloatImage photo = zvtest::photoLikeImage(16, 12);
    // Centres beyond the float range, a centre where neighbouring doubles are 16 apart so that
    // pixel offsets are lost, a zero and a negative width, and a cell far larger than the picture.
    const struct {
        double cx, cy, width;
    } cases[] = {{1e300, -1e300, 6}, {1e17, 3, 6}, {5, 5, 0}, {5, 5, -2}, {5, 5, 1e12}};
    for (const QString& name : {QString("CIDotScreen"), QString("CILineScreen"), QString("CIHatchedScreen"),
                                QString("CICircularScreen"), QString("CICMYKHalftone")}) {
        for (const auto& c : cases) {
            const FloatImage out = render(name, zvtest::engineImage(photo),
                screenValues(name, {c.cx, c.cy, 0.3, c.width}, 0.7), 16, 12);
            for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
                for (int k = 0; k < 3; ++k) {
                    // No formula is compared here, only that each colour is a valid premultiplied
                    // one, from 0 to alpha. NaN fails both comparisons, so they catch that as
                    // well.
                    ASSERT_GE(out.pixels[i + std::size_t(k)], 0.0f) << name.toStdString() << " " << c.cx << " " << c.width;
                    ASSERT_LE(out.pixels[i + std::size_t(k)], out.pixels[i + 3]) << name.toStdString() << " " << c.cx;
                }
                ASSERT_EQ(out.pixels[i + 3], photo.pixels[i + 3]);
            }
        }
    }
}

TEST(HalftoneScreens, VectorRowsMatchThePlainLoopOnEverySimdTarget)
{
    // Rows longer than a block of pattern points, ending in a partial vector.
    const FloatImage source = zvtest::photoLikeImage(131, 2);
    // Both rows of the picture are handed over as one run of 262 pixels.
    const int count = source.width * source.height;
    // The body runs for each target in turn. A failing ASSERT returns from this lambda only, not
    // from the test.
    zvtest::forEachSimdTarget([&](const std::string& target) {
        // The rings are not among these, as they have functions of their own, checked further
        // down.
        for (const ci::halftone::Screen screen :
             {ci::halftone::Screen::Dot, ci::halftone::Screen::Line, ci::halftone::Screen::Hatched}) {
            for (const int first : {0, 3, 17}) {
                std::vector<float> expected(source.pixels.size()), actual(source.pixels.size());
                ci::halftone::periodicScreenRowReference(screen, source.pixels.data(), expected.data(), count, first,
                                                         0.37f, 0.81f, 0.11f, -0.07f, 0.3f);
                ci::halftone::periodicScreenRow(screen, source.pixels.data(), actual.data(), count, first, 0.37f, 0.81f,
                                                0.11f, -0.07f, 0.3f);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_NEAR(actual[i], expected[i], 1e-4) << target << " screen " << int(screen) << " at " << i;
            }
        }
        // Rings at the centre, near it and far from it, going out and coming in.
        for (const ci::halftone::PatternPoint start : {ci::halftone::PatternPoint{0, 0}, {0.4, -1.7}, {-3846.2, 2307.7}}) {
            for (const int first : {0, 17}) {
                const ci::halftone::RingPoints rings = ci::halftone::ringPoints(start, 0.11, -0.07);
                std::vector<float> expected(source.pixels.size()), actual(source.pixels.size());
                ci::halftone::ringScreenRowReference(source.pixels.data(), expected.data(), count, first, rings, 0.3f);
                ci::halftone::ringScreenRow(source.pixels.data(), actual.data(), count, first, rings, 0.3f);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_NEAR(actual[i], expected[i], 1e-4) << target << " rings from " << start.u << " at " << i;
            }
        }
        const ci::halftone::InkPoints inks = ci::halftone::inkPoints(
            {0.1, 0.7, 0.4, 0.9}, {0.2, 0.3, 0.6, 0.05}, {0.15, -0.05, 0.2, 0.1}, {0.04, 0.16, 0.0, -0.11});
        for (const int first : {0, 5}) {
            std::vector<float> expected(source.pixels.size()), actual(source.pixels.size());
            ci::halftone::cmykRowReference(source.pixels.data(), expected.data(), count, first, inks, 0.3f, 0.8f, 0.5f);
            ci::halftone::cmykScreenRow(source.pixels.data(), actual.data(), count, first, inks, 0.3f, 0.8f, 0.5f);
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(actual[i], expected[i], 1e-4) << target << " CMYK at " << i;
        }
    });
}

// The dots' corners (P past π/4) are worked out only for vectors where some
// ink's edge reaches them: inks ending just before, reaching into them, and
// both in one vector agree with the plain loop, soft and sharp.
TEST(HalftoneScreens, CMYKCornersAgreeWhereInksReachThemOrNot)
{
    // The ramp ends at the ink plus half its width, to be compared with π/4, about 0.785. With
    // edge 0.3, 0.685 is 0.189 wide and ends at 0.780, just before it, while 0.75 is 0.15 wide and
    // ends at 0.825, past it. With edge 0 the inks themselves lie on either side.
    const struct {
        float edge, light, dark;
    } cases[] = {{0.3f, 0.685f, 0.75f}, {0.0f, 0.78f, 0.82f}};
    const ci::halftone::InkPoints inks = ci::halftone::inkPoints({0.1, 0.7, 0.4, 0.9}, {0.2, 0.3, 0.6, 0.05},
                                                                 {0.15, -0.05, 0.2, 0.1}, {0.04, 0.16, 0.0, -0.11});
    const int count = 262;
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const auto& c : cases) {
            // All light, all dark, then runs of three of each.
            for (const int run : {count, 0, 3}) {
                std::vector<float> source;
                for (int i = 0; i < count; ++i) {
                    // A run of count makes i / run 0 throughout, so every pixel is light. A run of
                    // 0 skips the division and makes them all dark. A run of 3 gives pixels 0 to 2
                    // light, 3 to 5 dark and so on.
                    const float cyan = run > 0 && (i / run) % 2 == 0 ? c.light : c.dark;
                    // Only red is below 1, so cyan is the only ink and the common part that black
                    // is made from is 0.
                    source.insert(source.end(), {1 - cyan, 1, 1, 1});
                }
                std::vector<float> expected(source.size()), actual(source.size());
                ci::halftone::cmykRowReference(source.data(), expected.data(), count, 0, inks, c.edge, 0, 0);
                ci::halftone::cmykScreenRow(source.data(), actual.data(), count, 0, inks, c.edge, 0, 0);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_NEAR(actual[i], expected[i], 1e-4) << target << " edge " << c.edge << " run " << run << " at " << i;
            }
        }
    });
}

// A pixel's bits do not depend on the rest of its block: rows of light
// inks (each at most half a whole one, where the edges take a shorter way)
// give the same bits as the same rows with a dark pixel every 200, whose
// inks pass half and reach the dots' corners; over floats and bytes, soft
// and sharp, opaque and not.
TEST(HalftoneScreens, CMYKPixelsKeepTheirBitsWhateverElseTheirBlockHolds)
{
    const ci::halftone::InkPoints inks = ci::halftone::inkPoints({0.1, 0.7, 0.4, 0.9}, {0.2, 0.3, 0.6, 0.05},
                                                                 {0.15, -0.05, 0.2, 0.1}, {0.04, 0.16, 0.0, -0.11});
    // Over blocks of any length up to 512, ending in a partial vector.
    const int count = 1100;
    // Pixels 99, 299 and so on up to 1099. The last of them is also the last of the row, so the
    // partial vector at the end holds a dark pixel too.
    auto isDark = [](int i) { return i % 200 == 99; };
    std::vector<float> light, dark;
    for (int i = 0; i < count; ++i) {
        // Every third pixel is partly transparent, which mixes opaque and other alphas within a
        // vector.
        const float alpha = i % 3 == 0 ? 0.8f : 1.0f;
        // The channels stay between 0.55 and 0.95, so no light ink exceeds 0.45. The periods 7, 5
        // and 11 keep the three from repeating in step.
        const float rgb[3] = {0.55f + 0.4f * float(i % 7) / 6, 0.6f + 0.35f * float(i % 5) / 4,
                              0.95f - 0.4f * float(i % 11) / 10};
        for (const float c : rgb)
            light.push_back(c * alpha);
        light.push_back(alpha);
        // Inks of 0.98, 0.95 and 0.9 before black is taken out.
        const float darkRgb[4] = {0.02f * alpha, 0.05f * alpha, 0.1f * alpha, alpha};
        dark.insert(dark.end(), isDark(i) ? std::begin(darkRgb) : &light[light.size() - 4],
                    isDark(i) ? std::end(darkRgb) : &light[light.size()]);
    }
    std::vector<std::uint8_t> lightIn(std::size_t(count) * 4), darkIn(lightIn.size());
    // The byte rows are made from the same floats, so both kinds of input describe the same two
    // pictures up to rounding to 8 bits.
    ci::convertRowFromFloat(light.data(), ci::PixelFormat::RGBA8, reinterpret_cast<std::byte*>(lightIn.data()), count);
    ci::convertRowFromFloat(dark.data(), ci::PixelFormat::RGBA8, reinterpret_cast<std::byte*>(darkIn.data()), count);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const float edge : {0.3f, 0.0f, 1.0f}) {
            std::vector<float> fromLight(light.size()), fromDark(light.size());
            ci::halftone::cmykScreenRow(light.data(), fromLight.data(), count, 3, inks, edge, 0.8f, 0.5f);
            ci::halftone::cmykScreenRow(dark.data(), fromDark.data(), count, 3, inks, edge, 0.8f, 0.5f);
            std::vector<std::uint8_t> bytesFromLight(lightIn.size()), bytesFromDark(lightIn.size());
            // Input and output differ in channel order, so this run also covers the swap of red
            // and blue.
            ci::halftone::cmykScreenRow({lightIn.data(), ci::PixelFormat::RGBA8, bytesFromLight.data(),
                                         ci::PixelFormat::BGRA8, false},
                                        count, 3, inks, edge, 0.8f, 0.5f);
            ci::halftone::cmykScreenRow({darkIn.data(), ci::PixelFormat::RGBA8, bytesFromDark.data(),
                                         ci::PixelFormat::BGRA8, false},
                                        count, 3, inks, edge, 0.8f, 0.5f);
            for (int i = 0; i < count; ++i) {
                // Dark pixels have different inputs in the two rows, so only their neighbours can
                // be compared.
                if (isDark(i))
                    continue;
                // Compares the 16 bytes of four floats, not their values: even 0 against -0 would
                // count as a difference.
                ASSERT_EQ(std::memcmp(&fromLight[std::size_t(4 * i)], &fromDark[std::size_t(4 * i)], 16), 0)
                    << target << " edge " << edge << " floats of pixel " << i;
                ASSERT_EQ(std::memcmp(&bytesFromLight[std::size_t(4 * i)], &bytesFromDark[std::size_t(4 * i)], 4), 0)
                    << target << " edge " << edge << " bytes of pixel " << i;
            }
        }
    });
}

// Where the vector rows take reciprocals instead of dividing: alphas and
// values at the bottom of the float range, and the hard and soft ends of sharpness.
TEST(HalftoneScreens, VectorRowsAgreeAtTheEdgesOfTheFloatRange)
{
    // Small, yet still a normal float with a finite reciprocal of 1e35.
    const float tiny = 1e-35f;
    // Among them are fully transparent pixels, where dividing by alpha would be 0 / 0, colour
    // equal to a tiny alpha, whose quotient is 1, and colour 1 over alpha 1e-30, whose quotient of
    // 1e30 has to be clamped.
    const std::vector<std::array<float, 4>> kinds = {
        {0, 0, 0, 0}, {tiny, tiny, tiny, tiny}, {0, 0, 0, tiny}, {tiny, tiny, tiny, 1}, {1, 1, 1, 1},
        {0.5f, 0.2f, 0.1f, 0.6f}, {tiny, 0, 0, 1}, {1, 1, 1, 1e-30f}};
    std::vector<float> source;
    // 37 pixels are four rounds of the eight kinds plus five more. The odd count leaves a partial
    // vector at the end.
    for (int i = 0; i < 37; ++i)
        source.insert(source.end(), kinds[std::size_t(i) % kinds.size()].begin(), kinds[std::size_t(i) % kinds.size()].end());
    const int count = int(source.size() / 4);
    auto check = [&](const std::vector<float>& expected, const std::vector<float>& actual, const std::string& what) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Checked apart from the difference, so that an infinity or NaN is reported as such.
            ASSERT_TRUE(std::isfinite(actual[i])) << what << " at " << i;
            ASSERT_NEAR(actual[i], expected[i], 1e-4) << what << " at " << i;
        }
    };
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const float edge : {0.0f, 0.3f, 1.0f}) {
            const std::string what = target + " edge " + std::to_string(edge);
            std::vector<float> expected(source.size()), actual(source.size());
            for (const ci::halftone::Screen screen :
                 {ci::halftone::Screen::Dot, ci::halftone::Screen::Line, ci::halftone::Screen::Hatched}) {
                ci::halftone::periodicScreenRowReference(screen, source.data(), expected.data(), count, 0, 0.5f, 0.5f,
                                                         0.13f, 0.05f, edge);
                ci::halftone::periodicScreenRow(screen, source.data(), actual.data(), count, 0, 0.5f, 0.5f, 0.13f,
                                                0.05f, edge);
                check(expected, actual, what + " screen " + std::to_string(int(screen)));
            }
            const ci::halftone::RingPoints rings = ci::halftone::ringPoints({0, 0}, 0.13, 0.05);
            ci::halftone::ringScreenRowReference(source.data(), expected.data(), count, 0, rings, edge);
            ci::halftone::ringScreenRow(source.data(), actual.data(), count, 0, rings, edge);
            check(expected, actual, what + " rings");
            const ci::halftone::InkPoints inks = ci::halftone::inkPoints(
                {0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, {0.13, -0.05, 0.2, 0.1}, {0.05, 0.16, 0.0, -0.11});
            ci::halftone::cmykRowReference(source.data(), expected.data(), count, 0, inks, edge, 0.8f, 0.5f);
            ci::halftone::cmykScreenRow(source.data(), actual.data(), count, 0, inks, edge, 0.8f, 0.5f);
            check(expected, actual, what + " CMYK");
        }
    });
}

// Renders to 8-bit memory from an 8-bit picture make their bytes without
// float rows: the same bytes as the float render, on every SIMD target, for
// spans across the screens' blocks and tiles, odd starts and widths, and a
// render large enough that its stores bypass the caches. Bounds reaching
// past the picture take the float path.
TEST(HalftoneScreens, RendersToBytesMatchTheFloatRender)
{
    FloatImage photo = zvtest::photoLikeImage(300, 70);
    // Fully transparent pixels inside the picture, every seventh one of row 40, so the byte path
    // also meets an alpha of 0.
    for (int x = 0; x < 300; x += 7)
        std::fill_n(photo.at(x, 40), 4, 0.0f);
    const std::vector<QString> names{"CIDotScreen", "CILineScreen", "CIHatchedScreen", "CICircularScreen",
                                     "CICMYKHalftone"};
    auto filtered = [&](const QString& name, const ci::Image& input) {
        ci::ValueMap values = screenValues(name, {-40.3, 31.7, 0.4, 4.3}, 0.6);
        auto filter = ci::Filter::filterWithName(name, values);
        filter->setValue(input, "inputImage");
        return filter->outputImage();
    };
    // straight tells whether a render is expected to skip the float rows. The third rectangle ends
    // exactly at the picture's right part and bottom edge (60 + 10 = 70) and still does; the last
    // starts at x = -5 and ends at y = 80, so it does not.
    const struct {
        ci::PixelFormat in, out;
        ci::Rect bounds;
        bool straight;
    } cases[] = {{ci::PixelFormat::RGBA8, ci::PixelFormat::BGRA8, ci::Rect(0, 0, 300, 70), true},
                 {ci::PixelFormat::BGRA8, ci::PixelFormat::ARGB8, ci::Rect(3, 5, 261, 9), true},
                 {ci::PixelFormat::ARGB8, ci::PixelFormat::RGBA8, ci::Rect(250, 60, 11, 10), true},
                 {ci::PixelFormat::RGBA8, ci::PixelFormat::BGRA8, ci::Rect(-5, 60, 40, 20), false}};
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const auto& c : cases) {
            const ci::Image input = zvtest::byteImage(photo, c.in);
            for (const QString& name : names) {
                const ci::Image out = filtered(name, input);
                const std::string what = target + " " + name.toStdString();
                // Checks which path is taken, not only its result: if the byte path were silently
                // not used, the comparison below would still pass.
                EXPECT_EQ(zvtest::rendersStraightToBytes(out, c.bounds, c.out), c.straight) << what;
                zvtest::expectFloatRenderBytes(out, c.bounds, c.out, what);
            }
        }
    });
    // 8 MiB of output: the streamed stores.
    const FloatImage large = zvtest::photoLikeImage(2048, 1024);
    // Runs outside the loop over the targets, so this large picture is rendered once per filter.
    for (const QString& name : {QString("CIDotScreen"), QString("CICMYKHalftone")})
        zvtest::expectFloatRenderBytes(filtered(name, zvtest::byteImage(large, ci::PixelFormat::RGBA8)),
                                       ci::Rect(0, 0, 2048, 1024), ci::PixelFormat::BGRA8, name.toStdString());
}

}  // namespace HalftoneScreensTest
