// CICheapBlur, CIMotionBlur, CIZoomBlur, CIDiscBlur, CIMedianFilter, CINoiseReduction,
// CISharpenLuminance and CIUnsharpMask as filters: their declaration blocks,
// identities, extents and regions of interest, the cheap blur as the
// Gaussian it stands for, and the two sharpenings against their formulas.

#include "ConvolutionTestImages.h"
#include "EngineTestSupport.h"

#include "ci/Filter.h"
#include "ci/Geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

namespace BlurSharpenFiltersTest {

using citest::filtered;
using zvtest::FloatImage;

namespace {

// Packs the rows with no padding: the stride is width × 4 bytes, so a 20 × 16 rectangle needs 1280
// bytes. The buffer length comes straight from the rectangle, which must therefore have a finite,
// whole-numbered size; the extent of an infinite image won't do.
std::vector<std::uint8_t> render8(const ci::Image& image, const ci::Rect& rect)
{
    std::vector<std::uint8_t> bytes(std::size_t(rect.size.width * rect.size.height) * 4);
    ci::Context().render(image, bytes.data(), std::ptrdiff_t(rect.size.width) * 4, rect, ci::PixelFormat::RGBA8);
    return bytes;
}

// One numeric input of a declaration block. The default and both bounds are plain doubles, so an
// input whose value is a vector, such as inputCenter, can't be put here and needs checks of its
// own.
struct Expected {
    QString key;
    QString type;
    double defaultValue;
    double minimum;
    double maximum;
};

// An empty category stands for a filter outside the blur and sharpen categories, and changes the
// whole category list that the test expects. The inputs leave out inputImage, which the test
// counts and checks separately.
struct BlockCase {
    QString name;
    QString displayName;
    QString category;
    std::vector<Expected> inputs;
};

} // namespace

TEST(BlurSharpenFilters, DeclareCoreImageAttributes)
{
    const double pi = std::numbers::pi;
    const BlockCase cases[] = {
        {"CICheapBlur", "Cheap Blur", "",
         {{"inputSampling", "CIAttributeTypeDistance", 1.5, 0, 10}, {"inputPasses", "CIAttributeTypeCount", 2, 0, 10}}},
        {"CIMotionBlur", "Motion Blur", "CICategoryBlur",
         {{"inputRadius", "CIAttributeTypeDistance", 20, 0, 100}, {"inputAngle", "CIAttributeTypeAngle", 0, -pi, pi}}},
        {"CIZoomBlur", "Zoom Blur", "CICategoryBlur", {{"inputAmount", "CIAttributeTypeDistance", 20, 0, 200}}},
        {"CIDiscBlur", "Disc Blur", "CICategoryBlur", {{"inputRadius", "CIAttributeTypeDistance", 8, 0, 100}}},
        {"CIMedianFilter", "Blur Median", "CICategoryBlur", {}},
        {"CINoiseReduction", "Noise Reduction", "CICategoryBlur",
         {{"inputNoiseLevel", "CIAttributeTypeScalar", 0.02, 0, 0.1},
          {"inputSharpness", "CIAttributeTypeScalar", 0.4, 0, 2}}},
        {"CISharpenLuminance", "Sharpen Luminance", "CICategorySharpen",
         {{"inputSharpness", "CIAttributeTypeScalar", 0.4, 0, 2}}},
        {"CIUnsharpMask", "Unsharp Mask", "CICategorySharpen",
         {{"inputRadius", "CIAttributeTypeDistance", 2.5, 0, 100},
          {"inputIntensity", "CIAttributeTypeScalar", 0.5, 0, 1}}},
    };
    for (const BlockCase& c : cases) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(c.name);
        // An ASSERT, since d is dereferenced from here on. It also ends the whole test, so a
        // filter that isn't registered hides the results of the cases after it.
        ASSERT_NE(d, nullptr) << c.name.toStdString();
        EXPECT_EQ(d->displayName, c.displayName);
        // The painting tools' cheap blur is in no category a Filters submenu lists.
        EXPECT_EQ(d->categories, c.category.isEmpty()
                                     ? QStringList({"CICategoryStillImage", "CICategoryVideo"})
                                     : QStringList({c.category, "CICategoryStillImage", "CICategoryVideo",
                                                    "CICategoryBuiltIn"}));
        // The 1 is for inputImage, and the comparison adds another 1 for CIZoomBlur alone, whose
        // inputCenter is not in the table: 1 + 1 + 1 = 3 inputs there, 0 + 1 = 1 for
        // CIMedianFilter. Comparing counts catches an input declared beyond those listed, which
        // the lookups by key below would miss.
        ASSERT_EQ(d->inputs.size(), c.inputs.size() + 1 + (c.name == "CIZoomBlur")) << c.name.toStdString();
        EXPECT_EQ(d->inputs[0].key, "inputImage");
        for (const Expected& e : c.inputs) {
            const ci::InputDescription* input = d->input(e.key);
            ASSERT_NE(input, nullptr) << e.key.toStdString();
            EXPECT_EQ(input->type, e.type) << e.key.toStdString();
            EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), e.defaultValue) << e.key.toStdString();
            EXPECT_DOUBLE_EQ(input->minimum.toNumber(), e.minimum) << e.key.toStdString();
            EXPECT_DOUBLE_EQ(input->maximum.toNumber(), e.maximum) << e.key.toStdString();
        }
    }
    const ci::InputDescription* center = ci::Filter::attributesForFilterName("CIZoomBlur")->input("inputCenter");
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->type, "CIAttributeTypePosition");
    EXPECT_EQ(center->defaultValue.toVector(), ci::Vector(150, 150));
}

namespace {

// One filter with settings that make it do visible work on the 32 × 24 patch. The reach belongs to
// these very values: change a radius or an amount and it has to be worked out anew.
struct FilterCase {
    QString name;
    ci::ValueMap values;
    int reach; // how far an output pixel reads, for the cropped renders
};

// The photo-like patch is 32 × 24 at the origin; the zoom centre is its middle.
std::vector<FilterCase> filterCases()
{
    // A reach must stay below 12. The flat test compares rows from reach up to 24 − reach, so at
    // 12 its loop would be empty and pass without looking at a pixel; the 8 of CINoiseReduction
    // leaves 16 × 8 pixels. The 4 of CIZoomBlur holds only close to its centre, as its streaks
    // lengthen with the distance from it.
    return {
        {"CIMotionBlur", {{"inputRadius", 5.5}, {"inputAngle", 0.7}}, 7},
        {"CIZoomBlur", {{"inputCenter", ci::Vector(16, 12)}, {"inputAmount", 150.0}}, 4},
        {"CIDiscBlur", {{"inputRadius", 4.5}}, 5},
        {"CIMedianFilter", {}, 1},
        {"CINoiseReduction", {{"inputNoiseLevel", 0.1}, {"inputSharpness", 0.8}}, 8},
        {"CISharpenLuminance", {{"inputSharpness", 1.0}}, 7},
        {"CIUnsharpMask", {{"inputRadius", 2.0}, {"inputIntensity", 0.8}}, 7},
    };
}

} // namespace

TEST(BlurSharpenFilters, ZeroSizesAreIdentitiesInEightBits)
{
    // CIUnsharpMask is here twice because either a zero radius or a zero intensity must cancel it,
    // with the other input at its default. CINoiseReduction needs both zeros, since its sharpening
    // works independently of its noise level. CIZoomBlur keeps its default centre, (150, 150), far
    // outside the small image, which must not matter at amount 0.
    const struct {
        QString name;
        ci::ValueMap values;
    } cases[] = {
        {"CIMotionBlur", {{"inputRadius", 0.0}}},
        {"CIDiscBlur", {{"inputRadius", 0.0}}},
        {"CIZoomBlur", {{"inputAmount", 0.0}}},
        {"CIUnsharpMask", {{"inputRadius", 0.0}}},
        {"CIUnsharpMask", {{"inputIntensity", 0.0}}},
        {"CISharpenLuminance", {{"inputSharpness", 0.0}}},
        {"CINoiseReduction", {{"inputNoiseLevel", 0.0}, {"inputSharpness", 0.0}}},
    };
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(20, 16));
    const std::vector<std::uint8_t> expected = render8(input, input.extent());
    for (const auto& c : cases) {
        const ci::Image out = filtered(c.name, input, c.values);
        ASSERT_FALSE(out.isNull()) << c.name.toStdString();
        // Renders the input's extent and not the output's, so both buffers have the same length
        // and the byte index means the same pixel, even if a filter were to grow its extent. A
        // difference of one byte step is let through as rounding.
        const std::vector<std::uint8_t> got = render8(out, input.extent());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(int(got[i]) - int(expected[i])), 1) << c.name.toStdString() << " byte " << i;
    }
}

TEST(BlurSharpenFilters, FlatStaysFlatAndColourStaysWithinAlpha)
{
    FloatImage grey(0, 0, 32, 24);
    // An opaque colour with three different channels, so that a filter mixing up or desaturating
    // channels shows, which an even grey would hide.
    for (std::size_t i = 0; i < grey.pixels.size(); i += 4) {
        grey.pixels[i] = 0.6f, grey.pixels[i + 1] = 0.3f, grey.pixels[i + 2] = 0.2f, grey.pixels[i + 3] = 1;
    }
    FloatImage photo = zvtest::photoLikeImage(32, 24);
    // Scales alpha together with the colour, which keeps the pixels premultiplied: colour that was
    // within alpha before is still within it at half the size.
    for (std::size_t i = 0; i < photo.pixels.size(); ++i)
        photo.pixels[i] *= 0.5f; // half transparent everywhere
    for (const FilterCase& c : filterCases()) {
        const std::string name = c.name.toStdString();
        const FloatImage out = zvtest::renderPixels(filtered(c.name, zvtest::engineImage(grey), c.values), 0, 0, 32, 24);
        // Compares only pixels at least reach away from the border. Nearer to it a filter also
        // reads the transparency outside the image, and the result rightly differs from the flat
        // colour.
        for (int y = c.reach; y < 24 - c.reach; ++y)
            for (int x = c.reach; x < 32 - c.reach; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(out.at(x, y)[ch], grey.at(x, y)[ch], 1e-4) << name << " at " << x << "," << y;
        // Ten pixels of margin on each side take in the faded borders, where alpha changes fastest
        // and a sharpening is most likely to push colour past alpha or below zero.
        const FloatImage translucent =
            zvtest::renderPixels(filtered(c.name, zvtest::engineImage(photo), c.values), -10, -10, 52, 44);
        for (std::size_t i = 0; i < translucent.pixels.size(); i += 4) {
            const float a = translucent.pixels[i + 3];
            ASSERT_GE(a, 0.0f) << name;
            ASSERT_LE(a, 1.0f) << name;
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_GE(translucent.pixels[i + std::size_t(ch)], 0.0f) << name;
                // Premultiplied colour may not exceed its alpha. The 1e-6 absorbs float rounding
                // between the two channels; the bounds on alpha itself and on negative colour have
                // no such slack.
                ASSERT_LE(translucent.pixels[i + std::size_t(ch)], a + 1e-6f) << name;
            }
        }
    }
}

// Rendered from an input cropped to the region of interest, a rectangle
// comes out as from the whole input; and nothing lies outside the extent.
TEST(BlurSharpenFilters, CroppedInputsAndExtents)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(32, 24));
    for (const FilterCase& c : filterCases()) {
        const std::string name = c.name.toStdString();
        const ci::Image whole = filtered(c.name, input, c.values);
        const ci::Rect extent = whole.extent();
        const FloatImage all = zvtest::renderPixels(whole, -20, -20, 72, 64);
        // Walks the same 72 × 64 pixels as the render above and tests each pixel's centre, x +
        // 0.5, against the extent, which need not lie on whole pixels. Outside it the value must
        // be exactly 0, as a faint tail there would be lost to callers that trust the extent.
        for (int y = -20; y < 44; ++y)
            for (int x = -20; x < 52; ++x)
                if (!platform::pointInRect(ci::Point{x + 0.5, y + 0.5}, extent))
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(all.at(x, y)[ch], 0.0f) << name << " at " << x << "," << y;
        // Near the zoom centre, whose streaks stay short there.
        const int x = 12, y = 8, size = 8;
        // The square spans 12 to 20 by 8 to 16 and has the zoom centre (16, 12) in its middle.
        // With reach 7 the crop is Rect(5, 1, 22, 22); the largest reach, 8, gives Rect(4, 0, 24,
        // 24), which just fits the image's 24 rows. A reach set too small lets transparent pixels
        // into the square and the comparison fails.
        const ci::Image cropped = filtered(c.name,
            input.imageByCroppingToRect(ci::Rect(x - c.reach, y - c.reach, size + 2 * c.reach, size + 2 * c.reach)),
            c.values);
        EXPECT_LT(zvtest::maximumDifference(zvtest::renderPixels(cropped, x, y, size, size),
                      zvtest::renderPixels(whole, x, y, size, size)),
            1e-5)
            << name;
    }
}

TEST(BlurSharpenFilters, ExtentsGrowAsDeclared)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(32, 24));
    const ci::Rect e = input.extent();
    // A fractional radius rounds up to whole pixels, 4.5 to 5. The motion blur grows only along
    // its direction: at angle 0 that is 6 to the left and right and nothing above or below.
    EXPECT_EQ(filtered("CIDiscBlur", input, {{"inputRadius", 4.5}}).extent(), ci::outsetRect(e, 5, 5));
    EXPECT_EQ(filtered("CIMotionBlur", input, {{"inputRadius", 6.0}, {"inputAngle", 0.0}}).extent(),
        ci::outsetRect(e, 6, 0));
    // These filters read neighbouring pixels but write only where the input has pixels, so their
    // extent stays put at the default settings.
    for (const QString name : {"CIMedianFilter", "CINoiseReduction", "CISharpenLuminance", "CIUnsharpMask"})
        EXPECT_EQ(filtered(name, input).extent(), e) << name.toStdString();
    // k = 0.5 doubles the extent about the centre, and a pixel for the samples.
    EXPECT_EQ(filtered("CIZoomBlur", input, {{"inputCenter", ci::Vector(0, 0)}, {"inputAmount", 500.0}}).extent(),
        ci::Rect(-1, -1, 66, 50));
    EXPECT_TRUE(ci::isInfiniteRect(filtered("CIZoomBlur", input, {{"inputAmount", 1000.0}}).extent()));
}

TEST(BlurSharpenFilters, TheCheapBlurIsTheGaussianOfSamplingTimesTheRootOfThePasses)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(32, 24));
    // Variances of repeated blurs add up, so n passes of σ s make one Gaussian of σ s × √n: 1 × √4
    // = 2, and 3 × √1 = 3.
    const struct {
        double sampling, passes, sigma;
    } cases[] = {{1.5, 2, 1.5 * std::numbers::sqrt2}, {1, 4, 2}, {3, 1, 3}};
    for (const auto& c : cases) {
        const ci::Image cheap = filtered("CICheapBlur", input, {{"inputSampling", c.sampling}, {"inputPasses", c.passes}});
        const ci::Image gaussian = filtered("CIGaussianBlur", input, {{"inputRadius", c.sigma}});
        // Extent and pixels must match with no tolerance at all. An approximation by several small
        // blurs would fail here, however close it came.
        EXPECT_EQ(cheap.extent(), gaussian.extent()) << c.sigma;
        EXPECT_EQ(zvtest::maximumDifference(zvtest::renderPixels(cheap, -10, -10, 52, 44),
                      zvtest::renderPixels(gaussian, -10, -10, 52, 44)),
            0.0)
            << c.sigma;
    }
    // The tools' setting reads 7 whole pixels away, inside the 10 they read
    // around a redraw: a crop of 7 past a region gives the region's pixels.
    const ci::Image whole = filtered("CICheapBlur", input);
    // 3σ comes to about 6.36, and the extent grows by that fraction, without the rounding up that
    // the disc blur does. Whole pixels have to be read, hence the crop of 7: around the 8 × 6
    // region at (12, 10) it starts at (5, 3) and measures 22 × 20.
    const double reach = 3 * 1.5 * std::numbers::sqrt2;
    EXPECT_EQ(whole.extent(), ci::outsetRect(input.extent(), reach, reach));
    const ci::Image cropped = filtered("CICheapBlur", input.imageByCroppingToRect(ci::Rect(5, 3, 8 + 14, 6 + 14)));
    EXPECT_LT(zvtest::maximumDifference(zvtest::renderPixels(cropped, 12, 10, 8, 6),
                  zvtest::renderPixels(whole, 12, 10, 8, 6)),
        1e-6);
    // With no passes or no sampling the output compares equal to the input as an image. That asks
    // for more than the byte comparison used for the other filters' zero sizes, because nothing is
    // rendered.
    for (const ci::ValueMap& none : {ci::ValueMap{{"inputPasses", 0.0}}, ci::ValueMap{{"inputSampling", 0.0}}})
        EXPECT_EQ(filtered("CICheapBlur", input, none), input);
}

TEST(BlurSharpenFilters, NonFiniteValuesTakeTheDefault)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(20, 16));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QString name;
        QString key;
        double value;
    } cases[] = {
        {"CIMotionBlur", "inputRadius", nan}, {"CIMotionBlur", "inputAngle", inf}, {"CIDiscBlur", "inputRadius", inf},
        {"CIZoomBlur", "inputAmount", nan}, {"CINoiseReduction", "inputNoiseLevel", nan},
        {"CISharpenLuminance", "inputSharpness", -inf}, {"CIUnsharpMask", "inputIntensity", nan},
    };
    // A NaN or an infinity must give the pixels of the untouched filter and leave a message naming
    // the filter on stderr. The message has to come out while filtered() runs, so the capture
    // encloses just that call; gtest allows one capture at a time, so it is closed before the next
    // begins.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const ci::Image bad = filtered(c.name, input, {{c.key, c.value}});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.name.toStdString()), std::string::npos) << log;
        const ci::Image good = filtered(c.name, input);
        EXPECT_EQ(bad.extent(), good.extent()) << c.name.toStdString();
        EXPECT_EQ(zvtest::maximumDifference(zvtest::renderPixels(bad, -2, -2, 24, 20),
                      zvtest::renderPixels(good, -2, -2, 24, 20)),
            0.0)
            << c.name.toStdString();
    }
    testing::internal::CaptureStderr();
    // One bad component discards the whole vector. Keeping the finite 3 would put the centre at
    // another height than the default 150, and the extent would no longer match.
    const ci::Image zoom = filtered("CIZoomBlur", input, {{"inputCenter", ci::Vector(nan, 3)}});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CIZoomBlur"), std::string::npos);
    EXPECT_EQ(zoom.extent(), filtered("CIZoomBlur", input).extent());
}

namespace {

// Works on premultiplied pixels and divides by alpha to get the luma of the colour itself: grey
// 0.2 at alpha 0.5 gives 0.4. The weights add up to 1, so opaque white gives 1. Alpha 0 has no
// colour to recover and gives 0 instead of a division by zero.
double luma(const float* p)
{
    return p[3] > 0 ? (0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]) / p[3] : 0.0;
}

// Y + s (Y − G(Y)) added to unpremultiplied R, G, B, clamped, in double
// precision; G the normalised sampled Gaussian of σ 1.69 over 6 pixels,
// the luma transparent outside the image.
FloatImage sharpenedByFormula(const FloatImage& in, double s)
{
    const double sigma = 1.69;
    std::vector<double> w;
    double total = 0;
    // Builds 13 weights, w[0] to w[12] for offsets −6 to 6, hence the i + 6 when they are read.
    // Their sum normalises one axis, so the two-dimensional sum below is divided by total twice.
    for (int i = -6; i <= 6; ++i) {
        w.push_back(std::exp(-i * i / (2 * sigma * sigma)));
        total += w.back();
    }
    FloatImage out(in.x, in.y, in.width, in.height);
    for (int y = in.y; y < in.y + in.height; ++y)
        for (int x = in.x; x < in.x + in.width; ++x) {
            // Pixels outside the image add nothing, and the weights are not normalised again for
            // them. Near a border G therefore drops, to about 0.38 of the luma at the corner of a
            // flat image, and the sharpening brightens the edge. The filter has to do the same to
            // match.
            double g = 0;
            for (int j = -6; j <= 6; ++j)
                for (int i = -6; i <= 6; ++i)
                    if (in.contains(x + i, y + j))
                        g += w[std::size_t(i + 6)] * w[std::size_t(j + 6)] / (total * total) * luma(in.at(x + i, y + j));
            const float* p = in.at(x, y);
            // One change serves all three channels, which keeps the differences between them.
            // Adding it to the unpremultiplied colour and multiplying by alpha again is the same
            // as adding change × alpha to the premultiplied channel, so no division is needed. The
            // clamp to 0 and alpha keeps the pixel valid.
            const double change = s * (luma(p) - g);
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c] = float(std::clamp(p[c] + change * p[3], 0.0, double(p[3])));
            out.at(x, y)[3] = p[3];
        }
    return out;
}

// An opaque vertical edge: (0.4, 0.3, 0.15) on the left and (0.7, 0.6, 0.45) from x = width / 2
// on. The channel offsets are equal on both sides, so the edge is one of luma alone, and there is
// room on either side for some overshoot before a channel clamps.
FloatImage colouredStep(int width, int height)
{
    FloatImage step(0, 0, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = x < width / 2 ? 0.3f : 0.6f;
            float* p = step.at(x, y);
            p[0] = v + 0.1f, p[1] = v, p[2] = v - 0.15f, p[3] = 1;
        }
    return step;
}

} // namespace

TEST(BlurSharpenFilters, SharpenLuminanceMatchesItsFormulaAndKeepsChroma)
{
    for (const FloatImage& source : {zvtest::photoLikeImage(24, 20), colouredStep(24, 12)})
        for (const double s : {0.4, 2.0}) {
            const FloatImage out = zvtest::renderPixels(
                filtered("CISharpenLuminance", zvtest::engineImage(source), {{"inputSharpness", s}}), 0, 0,
                source.width, source.height);
            EXPECT_LT(zvtest::maximumDifference(out, sharpenedByFormula(source, s)), 2.0 / 255) << s;
        }
    const FloatImage step = colouredStep(40, 12);
    double previousOvershoot = 0;
    for (const double s : {0.5, 1.0, 2.0}) {
        const FloatImage out = zvtest::renderPixels(
            filtered("CISharpenLuminance", zvtest::engineImage(step), {{"inputSharpness", s}}), 0, 0, 40, 12);
        // Stays more than 6 pixels away from the left and right borders, so along the row only the
        // step at x = 20 changes the luma that the Gaussian reads.
        for (int x = 8; x < 32; ++x) {
            const float* p = out.at(x, 6);
            // A clamped channel no longer moves with the others, so the differences below can't
            // hold for it. At s = 2 the dark side falls by about 0.23, which takes blue at x = 19
            // from 0.15 to below 0. Only the three colours are looked at: alpha is 1 here and
            // would skip each pixel.
            if (*std::min_element(p, p + 3) <= 0 || *std::max_element(p, p + 3) >= 1)
                continue; // clamped
            EXPECT_NEAR(p[0] - p[1], 0.1f, 1e-5) << x;
            EXPECT_NEAR(p[1] - p[2], 0.15f, 1e-5) << x;
        }
        // Pixel 20 is the first light one and 19 the last dark one. The Gaussian at the edge takes
        // about 0.38 of its weight from the other side, so green overshoots by about 0.38 × 0.3 ×
        // s: 0.06, 0.11 and 0.23 for the three strengths, well over the 0.01 asked for between
        // them.
        const double overshoot = out.at(20, 6)[1] - step.at(20, 6)[1];
        EXPECT_GT(overshoot, previousOvershoot + 0.01) << s;
        EXPECT_LT(out.at(19, 6)[1], step.at(19, 6)[1] - 0.01) << s;
        previousOvershoot = overshoot;
    }
}

TEST(BlurSharpenFilters, UnsharpMaskAddsTheDifferenceFromTheGaussian)
{
    const FloatImage source = zvtest::photoLikeImage(30, 22);
    const ci::Image input = zvtest::engineImage(source);
    for (const auto& [radius, k] : {std::pair{2.5, 0.5}, std::pair{6.0, 1.0}, std::pair{1.0, 3.0}}) {
        // The blur comes from the engine's own Gaussian at the same radius, so the test pins how
        // the mask is put together and not the Gaussian itself. An error shared by both filters
        // would go unnoticed here.
        const FloatImage blur = zvtest::renderPixels(filtered("CIGaussianBlur", input, {{"inputRadius", radius}}),
            0, 0, 30, 22);
        FloatImage expected(0, 0, 30, 22);
        // The difference is added to premultiplied colour and to alpha alike, unlike the luminance
        // sharpening, which leaves alpha as it was. Alpha is clamped first because it is the upper
        // limit for the colour. With k = 0.5, a value of 0.6 over a blur of 0.5 becomes 0.65.
        for (std::size_t i = 0; i < expected.pixels.size(); i += 4) {
            float p[4];
            for (int c = 0; c < 4; ++c)
                p[c] = source.pixels[i + c] + float(k) * (source.pixels[i + c] - blur.pixels[i + c]);
            const float a = std::clamp(p[3], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
                expected.pixels[i + c] = std::clamp(p[c], 0.0f, a);
            expected.pixels[i + 3] = a;
        }
        const FloatImage out = zvtest::renderPixels(
            filtered("CIUnsharpMask", input, {{"inputRadius", radius}, {"inputIntensity", k}}), 0, 0, 30, 22);
        EXPECT_LT(zvtest::maximumDifference(out, expected), 1e-5) << radius << " " << k;
    }
}

TEST(BlurSharpenFilters, NoiseReductionIsTheMeanThenTheSharpening)
{
    const ci::Image input = zvtest::engineImage(zvtest::photoLikeImage(24, 18));
    // Sharpness 0 switches the second stage off, which leaves the mean alone to be compared with
    // the kernel called directly on the pixels.
    const FloatImage mean = zvtest::renderPixels(
        filtered("CINoiseReduction", input, {{"inputNoiseLevel", 0.1}, {"inputSharpness", 0.0}}), 0, 0, 24, 18);
    FloatImage direct(0, 0, 24, 18);
    ci::noiseReductionMean(zvtest::photoLikeImage(24, 18).region(), direct.region(), 0.1,
        ci::ConvolutionPath::Reference);
    EXPECT_LT(zvtest::maximumDifference(mean, direct), 1e-6);
    const FloatImage both = zvtest::renderPixels(
        filtered("CINoiseReduction", input, {{"inputNoiseLevel", 0.1}, {"inputSharpness", 0.7}}), 0, 0, 24, 18);
    // The formula is applied to the mean, not to the source, which fixes the order of the two
    // stages. It also ties the filter's second stage to the σ 1.69 luminance sharpening used for
    // CISharpenLuminance.
    EXPECT_LT(zvtest::maximumDifference(both, sharpenedByFormula(direct, 0.7)), 2.0 / 255);
}

}  // namespace BlurSharpenFiltersTest
