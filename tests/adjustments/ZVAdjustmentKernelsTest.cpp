// The brightness-and-contrast and threshold filters against double-precision
// references worked out on unpremultiplied 8-bit colour: identity at the
// defaults, the contrast curve's values, the threshold's edge, alpha kept,
// transparent pixels left transparent; their registration; and the vector
// rows against the plain ones.
#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVImageGroupFiltersManager.h"

#include "ci/Context.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Pixel = std::array<int, 4>; // R, G, B, A, unpremultiplied 8-bit

class AdjustmentKernelsTest : public testing::Test {
protected:
    void SetUp() override { registerAdjustmentsFilters(); }

    // The pixels premultiplied in a one-row image, run through the filter,
    // and answered unpremultiplied in double precision.
    static std::vector<std::array<double, 4>> run(const char* name, const ci::ValueMap& values,
                                                  const std::vector<Pixel>& pixels)
    {
        const int width = int(pixels.size());
        std::vector<std::uint8_t> in(std::size_t(width) * 4);
        for (int i = 0; i < width; ++i) {
            const Pixel& p = pixels[std::size_t(i)];
            for (int c = 0; c < 3; ++c)
                in[std::size_t(4 * i + c)] = std::uint8_t(std::lround(p[c] * p[3] / 255.0));
            in[std::size_t(4 * i + 3)] = std::uint8_t(p[3]);
        }
        const ci::Image image = ci::Image::imageWithBitmap(in.data(), width * 4, width, 1, ci::PixelFormat::RGBA8);
        ci::ValueMap inputs = values;
        inputs["inputImage"] = image;
        const auto filter = ci::Filter::filterWithName(name, inputs);
        EXPECT_TRUE(filter);
        const ci::Image output = filter ? filter->outputImage() : ci::Image();
        EXPECT_FALSE(output.isNull());
        std::vector<float> out(std::size_t(width) * 4);
        if (!output.isNull())
            ci::Context().render(output, out.data(), width * 16, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBAf);
        std::vector<std::array<double, 4>> result;
        for (int i = 0; i < width; ++i) {
            const double a = out[std::size_t(4 * i + 3)];
            std::array<double, 4> p{0, 0, 0, a};
            for (int c = 0; c < 3; ++c)
                p[std::size_t(c)] = a > 0 ? out[std::size_t(4 * i + c)] / a : out[std::size_t(4 * i + c)];
            result.push_back(p);
        }
        return result;
    }

    // The colour the input pixel holds once premultiplied to bytes.
    static double stored(const Pixel& p, int c)
    {
        return p[3] == 0 ? 0.0 : std::lround(p[c] * p[3] / 255.0) / double(p[3]);
    }
};

const std::vector<Pixel> kPixels{{0, 0, 0, 255},     {255, 255, 255, 255}, {128, 64, 200, 255}, {10, 250, 127, 255},
                                 {200, 100, 50, 128}, {90, 180, 30, 51},    {255, 0, 128, 3},    {0, 0, 0, 0},
                                 {77, 77, 77, 255}};

TEST_F(AdjustmentKernelsTest, BrightnessAndContrastMatchTheFormulaKeepAlphaAndLeaveTransparencyAlone)
{
    const struct {
        double brightness, contrast;
    } cases[] = {{0, 1}, {0.2, 2.5}, {-0.35, 0.25}, {1, 4}, {-1, 1}, {0.05, 0.7}};
    for (const auto& c : cases) {
        const auto out = run("ZVBrightnessAndContrastFilter",
                             {{"inputBrightness", c.brightness}, {"inputContrast", c.contrast}}, kPixels);
        for (std::size_t i = 0; i < kPixels.size(); ++i) {
            const Pixel& p = kPixels[i];
            EXPECT_NEAR(out[i][3], p[3] / 255.0, 1e-6) << "alpha kept, pixel " << i;
            if (p[3] == 0) {
                EXPECT_EQ(out[i], (std::array<double, 4>{0, 0, 0, 0})) << "transparent stays transparent";
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double x = stored(p, k);
                const double expected = std::clamp((x - 0.5) * c.contrast + 0.5 + c.brightness, 0.0, 1.0);
                // A low alpha magnifies the float rounding of the premultiplied result.
                EXPECT_NEAR(out[i][std::size_t(k)], expected, 2e-5 * 255.0 / p[3])
                    << "b " << c.brightness << " c " << c.contrast << " pixel " << i << " channel " << k;
            }
        }
    }
}

TEST_F(AdjustmentKernelsTest, TheDefaultSlidersAreTheIdentityAndTheContrastCurveMeetsAtOne)
{
    const struct {
        float slider, contrast;
    } curve[] = {{0, 0.25f}, {100, 1}, {150, 2.5f}, {200, 4}, {50, 0.625f}};
    for (const auto& c : curve)
        EXPECT_FLOAT_EQ(ZVImageGroupFiltersManager::brightcon_contrastFilterValueFromSliderValue(c.slider), c.contrast)
            << c.slider;
    EXPECT_EQ(ZVImageGroupFiltersManager::brightcon_contrastFilterValueFromSliderValue(100), 1.0f) << "exactly";

    const auto out = run("ZVBrightnessAndContrastFilter", {{"inputBrightness", 0.0}, {"inputContrast", 1.0}}, kPixels);
    for (std::size_t i = 0; i < kPixels.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[i][std::size_t(k)], stored(kPixels[i], k), 1e-6) << i;
}

TEST_F(AdjustmentKernelsTest, ThresholdWhitensFromTheLumaOnKeepingAlpha)
{
    // The luma of an 8-bit colour times 255000 is 299 R + 587 G + 114 B.
    const auto reaches = [](const Pixel& p, int level) { return 299 * p[0] + 587 * p[1] + 114 * p[2] >= 1000 * level; };
    std::vector<Pixel> pixels{{128, 128, 128, 255}, {127, 127, 127, 255}, {0, 0, 0, 255},  {0, 0, 3, 255},
                              {0, 2, 0, 255},       {1, 1, 1, 255},       {0, 0, 1, 255},  {255, 0, 0, 255},
                              {0, 218, 0, 255},     {0, 217, 0, 255},     {10, 250, 127, 255}, {0, 0, 0, 0}};
    // Luma exactly at the threshold and one step of the grid below it.
    pixels.push_back({100, 100, 200, 255}); // 299·100 + 587·100 + 114·200 = 111400
    pixels.push_back({99, 100, 200, 255});
    for (const int level : {128, 1, 255, 111}) {
        const auto out = run("ZVTresholdFilter", {{"threshold", level / 255.0}}, pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const Pixel& p = pixels[i];
            EXPECT_NEAR(out[i][3], p[3] / 255.0, 1e-6);
            const double expected = p[3] == 0 ? 0.0 : reaches(p, level) ? 1.0 : 0.0;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[i][std::size_t(k)], expected, 1e-6) << "level " << level << " pixel " << i;
        }
    }
    // 111400 / 1000 is between 111 and 112: the pair straddles no level but 111's edge.
    const auto at = run("ZVTresholdFilter", {{"threshold", 111.4 / 255.0}}, {{100, 100, 200, 255}, {99, 100, 200, 255}});
    EXPECT_EQ(at[0][0], 1.0) << "luma exactly at the threshold is white";
    EXPECT_EQ(at[1][0], 0.0) << "just below it is black";

    // Translucent pixels go by their own colour, not the premultiplied one.
    const auto translucent = run("ZVTresholdFilter", {{"threshold", 0.5}}, {{220, 220, 220, 40}, {60, 60, 60, 200}});
    EXPECT_NEAR(translucent[0][0], 1.0, 1e-6);
    EXPECT_NEAR(translucent[0][3], 40 / 255.0, 1e-6);
    EXPECT_NEAR(translucent[1][0], 0.0, 1e-6);
}

TEST_F(AdjustmentKernelsTest, TheFiltersAnswerNoImageWithoutTheirNumbersAndDeclareNoDefaults)
{
    const ci::Image image = ci::Image::imageWithBitmapCopy(std::array<std::uint8_t, 4>{1, 2, 3, 255}.data(), 4, 1, 1,
                                                           ci::PixelFormat::RGBA8);
    const struct {
        const char* name;
        const char* displayName;
        QStringList keys;
    } filters[] = {{"ZVBrightnessAndContrastFilter", "ZVBrightnessAndContrastFilter",
                    {"inputImage", "inputBrightness", "inputContrast"}},
                   {"ZVTresholdFilter", "Custom Thresh Filter", {"threshold", "inputImage"}}};
    for (const auto& f : filters) {
        const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(f.name);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->displayName, f.displayName);
        EXPECT_EQ(attributes->categories, adjustmentsFilterCategories());
        QStringList keys;
        for (const ci::InputDescription& input : attributes->inputs)
            keys << input.key;
        EXPECT_EQ(keys, f.keys) << "in the declared order";

        const auto filter = ci::Filter::filterWithName(f.name);
        ASSERT_TRUE(filter);
        filter->setDefaults();
        filter->setValue(image, QStringLiteral("inputImage"));
        EXPECT_TRUE(filter->outputImage().isNull()) << f.name << " without numbers";
        for (const QString& key : f.keys) {
            if (key != QLatin1String("inputImage")) {
                EXPECT_TRUE(filter->valueForKey(key).isNull()) << "no default for " << key.toStdString();
                filter->setValue(0.5, key);
            }
        }
        EXPECT_FALSE(filter->outputImage().isNull()) << f.name;
    }
}

TEST_F(AdjustmentKernelsTest, TheVectorRowsMatchThePlainOnesAtEveryLength)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const int count : {1, 2, 3, 5, 8, 17, 64}) {
        std::vector<float> in(std::size_t(count) * 4);
        for (int i = 0; i < count; ++i) {
            const float a = i % 5 == 0 ? 0.0f : unit(random);
            for (int c = 0; c < 3; ++c)
                in[std::size_t(4 * i + c)] = unit(random) * a;
            in[std::size_t(4 * i + 3)] = a;
        }
        std::vector<float> vector(in.size()), plain(in.size());
        adjustments::brightnessContrastRow(in.data(), vector.data(), count, 0.3f, 2.5f);
        adjustments::reference::brightnessContrastRow(in.data(), plain.data(), count, 0.3f, 2.5f);
        for (std::size_t k = 0; k < in.size(); ++k)
            EXPECT_NEAR(vector[k], plain[k], 1e-6f) << count << " " << k;
        adjustments::thresholdRow(in.data(), vector.data(), count, 0.45f);
        adjustments::reference::thresholdRow(in.data(), plain.data(), count, 0.45f);
        EXPECT_EQ(vector, plain) << count;
    }
}

} // namespace
