/*
 * Runs the colour filters and the generators on single pixels or small rectangles and compares the
 * floats with values worked out by hand. Inputs and results are premultiplied, while the filters
 * calculate on unpremultiplied colour, so most expected values are a colour multiplied by its
 * resulting alpha. The extents are checked too: a filter that gives colour to transparent pixels,
 * or a generator without an input image, must be infinite.
 */
#include "EngineTestSupport.h"

#include "ci/Filter.h"

#include <gtest/gtest.h>

namespace ColorFiltersTest {

using namespace ci;
using citest::Pixel;

namespace {

// Sets the input on the filter it is given and leaves its other values alone, so one filter can
// serve several pixels in turn.
Pixel filterOnePixel(const std::shared_ptr<Filter>& filter, Pixel in)
{
    filter->setValue(citest::solidImage(1, 1, in), "inputImage");
    return citest::renderFloats(filter->outputImage(), {0, 0, 1, 1}).at(0, 0);
}

void expectNear(const Pixel& actual, const Pixel& expected, const std::string& what)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-6) << what << " channel " << c;
}

} // namespace

TEST(CIColorFilters, InvertWorksOnUnpremultipliedColour)
{
    auto invert = Filter::filterWithName("CIColorInvert");
    // On premultiplied values the inversion comes to alpha − colour: 1 − 0.25 = 0.75 here, and 0.5
    // − 0.1 = 0.4 in the next case. At alpha 0 the pixel must stay clear and not turn white.
    expectNear(filterOnePixel(invert, {1, 0, 0.25f, 1}), {0, 1, 0.75f, 1}, "opaque");
    // Half-transparent 0.2 grey (premultiplied 0.1): inverted 0.8, premultiplied 0.4.
    expectNear(filterOnePixel(invert, {0.1f, 0.1f, 0.1f, 0.5f}), {0.4f, 0.4f, 0.4f, 0.5f}, "half");
    expectNear(filterOnePixel(invert, {0, 0, 0, 0}), {0, 0, 0, 0}, "clear");
}

TEST(CIColorFilters, ColorMatrixTable)
{
    // Vectors that a case leaves out keep their defaults, which together make the identity, as the
    // first case shows. Each other case thus tests only the rows it names.
    struct Case {
        const char* what;
        ValueMap vectors;
        Pixel in, expected;
    };
    const std::vector<Case> cases = {
        {"identity", {}, {0.2f, 0.3f, 0.4f, 0.5f}, {0.2f, 0.3f, 0.4f, 0.5f}},
        // Red from green, green from red, blue halved: on unpremultiplied (0.4, 0.6, 0.8) at alpha 0.5.
        {"swap and halve",
         {{"inputRVector", Vector(0, 1, 0, 0)}, {"inputGVector", Vector(1, 0, 0, 0)}, {"inputBVector", Vector(0, 0, 0.5, 0)}},
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.3f, 0.2f, 0.2f, 0.5f}},
        // A colour bias adds to unpremultiplied colour: 0.4 + 0.2 = 0.6 at alpha 0.5.
        {"bias", {{"inputBiasVector", Vector(0.2, 0, 0, 0)}}, {0.2f, 0.3f, 0.4f, 0.5f}, {0.3f, 0.3f, 0.4f, 0.5f}},
        // Alpha from red: (0.4, 0.6, 0.8) gets alpha 0.4.
        {"alpha from red", {{"inputAVector", Vector(1, 0, 0, 0)}}, {0.2f, 0.3f, 0.4f, 0.5f}, {0.16f, 0.24f, 0.32f, 0.4f}},
        // The alpha column of a colour row: red = 0.4 + 0.5 × alpha(0.5) = 0.65.
        {"alpha column", {{"inputRVector", Vector(1, 0, 0, 0.5)}}, {0.2f, 0.3f, 0.4f, 0.5f}, {0.325f, 0.3f, 0.4f, 0.5f}},
        // Alpha scaled past 1 is clamped before premultiplying.
        {"alpha clamp", {{"inputAVector", Vector(0, 0, 0, 4)}}, {0.2f, 0.3f, 0.4f, 0.5f}, {0.4f, 0.6f, 0.8f, 1}},
    };
    for (const Case& c : cases) {
        auto matrix = Filter::filterWithName("CIColorMatrix", c.vectors);
        expectNear(filterOnePixel(matrix, c.in), c.expected, c.what);
    }
}

TEST(CIColorFilters, ColorMatrixAlphaBiasFillsThePlane)
{
    // The alpha bias turns even a clear pixel into alpha 0.5, and the red bias of 1 is
    // premultiplied by it to 0.5. The result has colour everywhere, so the extent can't stay that
    // of the input. Without a bias clear stays clear, and the 1 × 1 extent is kept.
    auto matrix = Filter::filterWithName("CIColorMatrix", {{"inputImage", citest::solidImage(1, 1, {0, 0, 0, 0})},
                                                           {"inputBiasVector", Vector(1, 0, 0, 0.5)}});
    const Image out = matrix->outputImage();
    EXPECT_TRUE(out.isInfinite());
    expectNear(citest::renderFloats(out, {40, 40, 1, 1}).at(0, 0), {0.5f, 0, 0, 0.5f}, "outside the input");
    auto plain = Filter::filterWithName("CIColorMatrix", {{"inputImage", citest::solidImage(1, 1, {0, 0, 0, 0})}});
    EXPECT_EQ(plain->outputImage().extent(), Rect(0, 0, 1, 1));
}

TEST(CIColorFilters, MaskToAlphaMakesWhiteOfTheMasksGrey)
{
    auto filter = Filter::filterWithName("CIMaskToAlpha");
    // An opaque grey g becomes white at alpha g, which is (g, g, g, g) when premultiplied; black
    // therefore turns fully clear.
    expectNear(filterOnePixel(filter, {1, 1, 1, 1}), {1, 1, 1, 1}, "white");
    expectNear(filterOnePixel(filter, {0, 0, 0, 1}), {0, 0, 0, 0}, "black");
    expectNear(filterOnePixel(filter, {0.25f, 0.25f, 0.25f, 1}), {0.25f, 0.25f, 0.25f, 0.25f}, "dark grey");
}

TEST(CIGenerators, ConstantColourAndCheckerboard)
{
    // The colour is given unpremultiplied: green 1 at alpha 0.5 renders as 0.5. The pixel lies far
    // from the origin to show that the plane really is filled.
    auto constant = Filter::filterWithName("CIConstantColorGenerator", {{"inputColor", Color(0, 1, 0, 0.5)}});
    const Image green = constant->outputImage();
    EXPECT_TRUE(green.isInfinite());
    expectNear(citest::renderFloats(green, {-1000, 7, 1, 1}).at(0, 0), {0, 0.5f, 0, 0.5f}, "constant");

    auto checker = Filter::filterWithName("CICheckerboardGenerator", {{"inputCenter", Vector(0, 0)},
                                                                      {"inputWidth", 2.0},
                                                                      {"inputColor0", Color(1, 1, 1, 1)},
                                                                      {"inputColor1", Color(0, 0, 0, 1)}});
    const Image board = checker->outputImage();
    EXPECT_TRUE(board.isInfinite());
    const citest::FloatBitmap out = citest::renderFloats(board, {-4, -4, 8, 8});
    for (int y = -4; y < 4; ++y) {
        for (int x = -4; x < 4; ++x) {
            // Integer division in C++ truncates towards zero, so the negative side uses (x − 1) /
            // 2 to round down: −1 and −2 give −1, −3 and −4 give −2. With a plain x / 2, −1 would
            // fall into square 0 and make it three pixels wide.
            const bool first = ((x >= 0 ? x / 2 : (x - 1) / 2) + (y >= 0 ? y / 2 : (y - 1) / 2)) % 2 == 0;
            EXPECT_EQ(out.atCI(x + 4, y + 4)[0], first ? 1.0f : 0.0f) << x << "," << y;
        }
    }
    // Softer edges blend the two colours at the square borders only.
    checker->setValue(0.0, "inputSharpness");
    const citest::FloatBitmap soft = citest::renderFloats(checker->outputImage(), {0, 0, 4, 1});
    EXPECT_GT(soft.at(0, 0)[0], 0.0f);
    EXPECT_LT(soft.at(0, 0)[0], 1.0f);
}

}  // namespace ColorFiltersTest
