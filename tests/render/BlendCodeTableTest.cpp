// Every blend code through the renderer's blend step (the filter the model
// chooses for the code), against values computed by hand from the formulas.
//
// Three (top, bottom) pairs, premultiplied RGBA:
//   A: t = (0.25, 0.5, 0.75, 1)   b = (0.5, 0.5, 0.5, 1)      both opaque
//   B: t = (0.25, 0, 0.5, 0.5)    b = (0.5, 0.25, 0, 1)       top at half alpha: Cs = (0.5, 0, 1)
//   C: t = (0, 0, 0, 0)           b = (0.5, 0.25, 0, 1)       transparent top
// For B the separable modes give co = 0.5·b + 0.5·B(Cb, Cs), αo = 1.

#include "RenderTestSupport.h"

namespace rendertest {
namespace BlendCodeTableTest {
namespace {

const Pixel kTopA{0.25f, 0.5f, 0.75f, 1};
const Pixel kBottomA{0.5f, 0.5f, 0.5f, 1};
const Pixel kTopB{0.25f, 0, 0.5f, 0.5f};
const Pixel kBottomB{0.5f, 0.25f, 0, 1};
const Pixel kTopC{0, 0, 0, 0};
const Pixel kBottomC{0.5f, 0.25f, 0, 1};

struct BlendCase {
    std::int32_t code;
    const char* name;
    Pixel a;
    Pixel b;
    Pixel c;
};

const Pixel kNormalA = kTopA;
const Pixel kNormalB{0.5f, 0.125f, 0.5f, 1};
const Pixel kScreenA{0.625f, 0.75f, 0.875f, 1};
const Pixel kScreenB{0.625f, 0.25f, 0.5f, 1};

const BlendCase kBlendCases[] = {
    {39, "Normal", kNormalA, kNormalB, kBottomC},
    {20, "Darken", {0.25f, 0.5f, 0.5f, 1}, {0.5f, 0.125f, 0, 1}, kBottomC},
    {37, "Multiply", {0.125f, 0.25f, 0.375f, 1}, {0.375f, 0.125f, 0, 1}, kBottomC},
    {8, "Color Burn", {0, 0, 1.0f / 3, 1}, {0.25f, 0.125f, 0, 1}, kBottomC},
    {54, "Linear Burn", {0, 0, 0.25f, 1}, {0.25f, 0.125f, 0, 1}, kBottomC},
    // B: lb = 0.29625 is not below lt = 0.13175: the top's colour is kept.
    {55, "Darker Color", kTopA, {0.5f, 0.125f, 0.5f, 1}, kBottomC},
    {33, "Lighten", {0.5f, 0.5f, 0.75f, 1}, {0.5f, 0.25f, 0.5f, 1}, kBottomC},
    {44, "Screen", kScreenA, kScreenB, kBottomC},
    {9, "Color Dodge", {2.0f / 3, 1, 1, 1}, {0.75f, 0.25f, 0, 1}, kBottomC},
    {56, "Linear Dodge", {0.75f, 1, 1, 1}, {0.75f, 0.25f, 0.5f, 1}, kBottomC},
    // The bottom is not darker-lumaed than the top in A or B: the bottom is kept, alpha becomes 1.
    {57, "Lighter Color", kBottomA, kBottomB, kBottomC},
    {40, "Overlay", kTopA, {0.5f, 0.125f, 0, 1}, kBottomC},
    {45, "Soft Light", {0.375f, 0.5f, 0.6035534f, 1}, {0.5f, 0.15625f, 0, 1}, kBottomC},
    {30, "Hard Light", kTopA, {0.5f, 0.125f, 0.5f, 1}, kBottomC},
    {58, "Vivid Light", {0, 0.5f, 1, 1}, {0.5f, 0.125f, 0, 1}, kBottomC},
    {59, "Linear Light", {0, 0.5f, 1, 1}, {0.5f, 0.125f, 0.5f, 1}, kBottomC},
    {60, "Pin Light", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.125f, 0.5f, 1}, kBottomC},
    {61, "Hard Mix", {0, 1, 1, 1}, {0.75f, 0.125f, 0.5f, 1}, kBottomC},
    {26, "Difference", {0.25f, 0, 0.25f, 1}, {0.25f, 0.25f, 0.5f, 1}, kBottomC},
    {29, "Exclusion", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 0.5f, 1}, kBottomC},
    // Subtract: clamp(b′ − t′): A (0.25, 0, 0); B (0, 0.25, 0).
    {51, "Subtract", {0.25f, 0, 0, 1}, {0.25f, 0.25f, 0, 1}, kBottomC},
    // Divide: clamp(b′ / t′): A (1, 1, 2/3); B (1, 1 for the zero top channel, 0).
    {64, "Divide", {1, 1, 2.0f / 3, 1}, {0.75f, 0.625f, 0, 1}, kBottomC},
    // Against a grey bottom: hue and saturation give the grey, colour the top's
    // colour moved to luminosity 0.5, luminosity a grey of the top's.
    {31, "Hue", {0.5f, 0.5f, 0.5f, 1}, {0.45875f, 0.20875f, 0.33375f, 1}, kBottomC},
    {43, "Saturation", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 0, 1}, kBottomC},
    {10, "Color", {0.2975f, 0.5475f, 0.7975f, 1}, {0.5126689f, 0.1503378f, 0.5f, 1}, kBottomC},
    {34, "Luminosity", {0.4525f, 0.4525f, 0.4525f, 1}, {0.4684874f, 0.2342437f, 0, 1}, kBottomC},
    // An opaque top always wins the dissolve draw; a transparent one never.
    {62, "Dissolve", kTopA, {}, kBottomC},
    // Codes outside the menus.
    {63, "Pass Through", kNormalA, kNormalB, kBottomC},
    {-1, "Behind", kBottomA, kBottomB, kBottomC},
    {65, "Replace", kTopA, kTopB, kTopC},
    {35, "Minimum", {0.25f, 0.5f, 0.5f, 1}, {0.25f, 0, 0, 0.5f}, kTopC},
    {5, "Screen (5)", kScreenA, kScreenB, kBottomC},
    {36, "Screen (36)", kScreenA, kScreenB, kBottomC},
    {0, "code 0", kNormalA, kNormalB, kBottomC},
    {100, "code 100", kNormalA, kNormalB, kBottomC},
    {-2, "code -2", kNormalA, kNormalB, kBottomC},
};

class BlendCodeTable : public ::testing::TestWithParam<BlendCase> {
protected:
    void SetUp() override { registerRendererFilters(); }
};

TEST_P(BlendCodeTable, GivesTheHandComputedPixels)
{
    const BlendCase& c = GetParam();
    const ci::Image top = rowImage({kTopA, kTopB, kTopC});
    const ci::Image bottom = rowImage({kBottomA, kBottomB, kBottomC});
    const ci::Image blended = ZVRenderer::blendImage(top, bottom, c.code, 1.0f);
    ASSERT_FALSE(blended.isNull()) << c.name;
    const Bitmap out = renderCIRect(blended, ci::Rect(0, 0, 3, 1));
    EXPECT_TRUE(pixelNear(out.at(0, 0), c.a)) << c.name << ", pair A";
    if (c.code != 62) {
        EXPECT_TRUE(pixelNear(out.at(1, 0), c.b)) << c.name << ", pair B";
    }
    EXPECT_TRUE(pixelNear(out.at(2, 0), c.c)) << c.name << ", pair C";
}

INSTANTIATE_TEST_SUITE_P(EveryCode, BlendCodeTable, ::testing::ValuesIn(kBlendCases),
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                             std::string name = info.param.name;
                             std::string out;
                             for (char ch : name)
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     out += ch;
                             return out + "_" + std::to_string(info.index);
                         });

struct PairCase {
    std::int32_t code;
    const char* what;
    Pixel top;
    Pixel bottom;
    Pixel expected;
};

// The cases the table's pairs do not reach.
const PairCase kPairCases[] = {
    // Two 50 % whites: the separable-alpha form keeps the colour at 1 (0.75 at alpha 0.75).
    {55, "Darker Color, two half whites", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f},
     {0.75f, 0.75f, 0.75f, 0.75f}},
    // The darker bottom (luma 0.25 < 0.5) is chosen: C = (0.5, 0.5, 0.5);
    // 0.5·0.5 + 0.25·0.5 + 0.25·0.5 = 0.5.
    {55, "Darker Color, darker bottom", {0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.5f},
     {0.5f, 0.5f, 0.5f, 0.75f}},
    // The lighter top is chosen whole; only the alpha changes.
    {57, "Lighter Color, lighter top", {0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.5f},
     {0.5f, 0.5f, 0.5f, 0.75f}},
    // Whole pixels, never channels of both: the top (luma 0.299) is darker than the bottom (0.587).
    {55, "Darker Color, whole pixels", {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}},
    {57, "Lighter Color, whole pixels", {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
    // A top channel of 0 divides to 1.
    {64, "Divide by a zero top channel", {0, 0.5f, 1, 1}, {0.5f, 0.25f, 0, 1}, {1, 0.5f, 0, 1}},
    {64, "Divide 0 by 0", {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}},
    // b′ − t′ below 0 is clamped to 0.
    {51, "Subtract below zero", {1, 1, 1, 1}, {0.5f, 0.25f, 0, 1}, {0, 0, 0, 1}},
    // Nothing beneath: the top as it is.
    {51, "Subtract over transparency", {0.25f, 0, 0.5f, 0.5f}, {0, 0, 0, 0}, {0.25f, 0, 0.5f, 0.5f}},
    {64, "Divide over transparency", {0.25f, 0, 0.5f, 0.5f}, {0, 0, 0, 0}, {0.25f, 0, 0.5f, 0.5f}},
};

TEST(BlendCodePairs, GiveTheHandComputedPixels)
{
    registerRendererFilters();
    for (const PairCase& c : kPairCases) {
        const ci::Image blended = ZVRenderer::blendImage(rowImage({c.top}), rowImage({c.bottom}), c.code, 1.0f);
        const Bitmap out = renderCIRect(blended, ci::Rect(0, 0, 1, 1));
        EXPECT_TRUE(pixelNear(out.at(0, 0), c.expected)) << c.what;
    }
}

TEST(BlendCodePairs, DarkerAndLighterColourCoverTheUnionOfTheExtents)
{
    registerRendererFilters();
    const ci::Image top = solidImage(ci::Rect(0, 0, 2, 1), {1, 0, 0, 1});
    const ci::Image bottom = solidImage(ci::Rect(4, 0, 2, 1), {0, 1, 0, 1});
    for (std::int32_t code : {55, 57}) {
        const ci::Image blended = ZVRenderer::blendImage(top, bottom, code, 1.0f);
        EXPECT_EQ(blended.extent(), ci::Rect(0, 0, 6, 1)) << code;
        const Bitmap out = renderCIRect(blended, ci::Rect(0, 0, 6, 1));
        EXPECT_TRUE(pixelNear(out.at(0, 0), {1, 0, 0, 1})) << code;
        EXPECT_TRUE(pixelNear(out.at(3, 0), {0, 0, 0, 0})) << code;
        EXPECT_TRUE(pixelNear(out.at(5, 0), {0, 1, 0, 1})) << code;
    }
}

} // namespace
}  // namespace BlendCodeTableTest
} // namespace rendertest
