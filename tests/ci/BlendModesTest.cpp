/*
 * Checks the blend formulas in two implementations: ci::blendPixel, the per-pixel reference, and
 * ci::blendSpan, the vectorised path over a run of pixels. Tables hold hand-worked results for
 * unpremultiplied colours; checkCases composites them at several alphas and compares both
 * implementations with that. Further tests compare the two with each other on random pixels and
 * check transparency, range, rounding and finiteness. onEveryInstructionSet repeats a check on
 * each vector target by changing a process-wide Highway setting, which it resets at the end; tests
 * that do not use it run on the target chosen at run time.
 */
#include "ci/BlendModes.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <random>
#include <vector>

namespace BlendModesTest {

using ci::BlendMode;
using ci::BlendPixel;

namespace {

// Colour without alpha. The tables keep it unpremultiplied, and it becomes a BlendPixel only
// through premultiplied() or composite().
struct RGB {
    float r, g, b;
};

// One case: unpremultiplied backdrop Cb and source Cs, and B(Cb, Cs) worked
// out by hand from the mode's formula (the working is in the comment).
struct BlendCase {
    BlendMode mode;
    // The backdrop comes first here, as in B(Cb, Cs), while composite and evaluateBothWays take
    // the source first. Swapping the two goes unnoticed in symmetric modes such as Multiply but
    // breaks Overlay or ColorBurn.
    RGB backdrop;
    RGB source;
    // B alone, before any alpha; composite mixes it with the uncovered parts of both layers.
    RGB blended;
    // Printed in the failure trace, so a failing case shows the arithmetic it was expected to
    // follow.
    const char* working;
};

// The channels of the common pair hit different branches:
// red (Cb 0.5, Cs 0.25), green (Cb 0.25, Cs 0.75), blue (Cb 0.75, Cs 0.625).
constexpr RGB commonBackdrop{0.5f, 0.25f, 0.75f};
// All six values of the pair are short binary fractions that float holds exactly. Hard mix's green
// sum, .25 + .75, is therefore exactly 1 and really tests the threshold.
constexpr RGB commonSource{0.25f, 0.75f, 0.625f};

// These modes treat each channel on its own, so one row makes three independent checks. The table
// is not derived from blendModeCount: a new mode gets a hand-worked check only when a row is
// added.
const BlendCase separableCases[] = {
    {BlendMode::Multiply, commonBackdrop, commonSource, {0.125f, 0.1875f, 0.46875f}, "Cb·Cs"},
    {BlendMode::Screen, commonBackdrop, commonSource, {0.625f, 0.8125f, 0.90625f},
     "Cb+Cs−Cb·Cs: .75−.125, 1−.1875, 1.375−.46875"},
    {BlendMode::Overlay, commonBackdrop, commonSource, {0.25f, 0.375f, 0.8125f},
     "Cb≤.5: Cs·2Cb = .25·1, .75·.5; Cb>.5: screen(.625, .5) = 1.125−.3125"},
    {BlendMode::Darken, commonBackdrop, commonSource, {0.25f, 0.25f, 0.625f}, "min"},
    {BlendMode::Lighten, commonBackdrop, commonSource, {0.5f, 0.75f, 0.75f}, "max"},
    {BlendMode::ColorDodge, commonBackdrop, commonSource, {0.6666667f, 1.0f, 1.0f},
     "min(1, Cb/(1−Cs)): .5/.75, .25/.25 = 1, .75/.375 = 2 → 1"},
    {BlendMode::ColorBurn, commonBackdrop, commonSource, {0.0f, 0.0f, 0.6f},
     "1−min(1, (1−Cb)/Cs): 1−min(1, 2), 1−.75/.75, 1−.25/.625 = 1−.4"},
    {BlendMode::HardLight, commonBackdrop, commonSource, {0.25f, 0.625f, 0.8125f},
     "Cs≤.5: Cb·2Cs = .5·.5; Cs>.5: screen(.25, .5) = .75−.125, screen(.75, .25) = 1−.1875"},
    {BlendMode::SoftLight, commonBackdrop, commonSource, {0.375f, 0.375f, 0.77900635f},
     "Cs≤.5: Cb−(1−2Cs)Cb(1−Cb) = .5−.5·.5·.5; Cs>.5, Cb≤.25: D = ((16·.25−12)·.25+4)·.25 = .5, "
     ".25+.5·(.5−.25); Cb>.25: D = √.75 = .8660254, .75+.25·(.8660254−.75)"},
    {BlendMode::Difference, commonBackdrop, commonSource, {0.25f, 0.5f, 0.125f}, "|Cb−Cs|"},
    {BlendMode::Exclusion, commonBackdrop, commonSource, {0.5f, 0.625f, 0.4375f},
     "Cb+Cs−2CbCs: .75−.25, 1−.375, 1.375−.9375"},
    {BlendMode::LinearBurn, commonBackdrop, commonSource, {0.0f, 0.0f, 0.375f}, "max(Cb+Cs−1, 0)"},
    {BlendMode::LinearDodge, commonBackdrop, commonSource, {0.75f, 1.0f, 1.0f}, "min(Cb+Cs, 1)"},
    {BlendMode::VividLight, commonBackdrop, commonSource, {0.0f, 0.5f, 1.0f},
     "Cs≤.5: burn(.5, .5) = 1−1; Cs>.5: dodge(.25, .5) = .25/.5, dodge(.75, .25) = .75/.75"},
    {BlendMode::LinearLight, commonBackdrop, commonSource, {0.0f, 0.75f, 1.0f},
     "clamp(Cb+2Cs−1): 0, .25+1.5−1, 1.25 → 1"},
    {BlendMode::PinLight, commonBackdrop, commonSource, {0.5f, 0.5f, 0.75f},
     "Cs≤.5: min(.5, .5); Cs>.5: max(.25, .5), max(.75, .25)"},
    {BlendMode::HardMix, commonBackdrop, commonSource, {0.0f, 1.0f, 1.0f},
     "Cb+Cs ≥ 1: .75 no, exactly 1 yes, 1.375 yes"},
};

// The singular edges and the branches the common pair misses; every channel
// carries the same pair.
const BlendCase edgeCases[] = {
    {BlendMode::ColorDodge, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Cb = 0 wins over Cs = 1"},
    {BlendMode::ColorDodge, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {1, 1, 1}, "Cs = 1 → 1"},
    {BlendMode::ColorDodge, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, "Cb = 0 → 0"},
    {BlendMode::ColorBurn, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, "Cb = 1 wins over Cs = 0"},
    {BlendMode::ColorBurn, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}, "Cs = 0 → 0"},
    {BlendMode::ColorBurn, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, "Cb = 1 → 1"},
    {BlendMode::VividLight, {0.75f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f},
     "burn(.75, .5) = 1−.25/.5"},
    {BlendMode::VividLight, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, "burn(1, 0) = 1"},
    {BlendMode::VividLight, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "dodge(0, 1) = 0"},
    {BlendMode::SoftLight, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "D(0) = 0"},
    {BlendMode::SoftLight, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, "1−1·1·0"},
    {BlendMode::PinLight, {0.75f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, "min(.75, .5)"},
    {BlendMode::PinLight, {0.25f, 0.25f, 0.25f}, {0.875f, 0.875f, 0.875f}, {0.75f, 0.75f, 0.75f},
     "max(.25, .75)"},
    {BlendMode::LinearLight, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "clamp(−1) = 0"},
    {BlendMode::HardMix, {0.5f, 0.25f, 0.5f}, {0.5f, 0.5f, 0.25f}, {1, 0, 0}, "1, .75, .75"},
    {BlendMode::HardMix, {100 / 255.0f, 100 / 255.0f, 100 / 255.0f}, {155 / 255.0f, 155 / 255.0f, 155 / 255.0f},
     {1, 1, 1}, "8-bit values summing to 1"},
};

// Cs = (.8, .2, .4): Lum .24+.118+.044 = .402, Sat .6.
// Cb = (.3, .6, .5): Lum .09+.354+.055 = .499, Sat .3.
constexpr RGB hueBackdrop{0.3f, 0.6f, 0.5f};
// The channel order differs from the backdrop's: red is largest and green smallest here, green
// largest and red smallest there. SetSat therefore has to find the maximum, middle and minimum for
// each colour.
constexpr RGB hueSource{0.8f, 0.2f, 0.4f};

// Here each output channel depends on all three inputs through Lum and Sat. The last two rows push
// a channel outside 0 to 1, so the colour is scaled towards its luminosity: green .6 in the Color
// row becomes .9 − .3·.1/.7 = .857.
const BlendCase nonSeparableCases[] = {
    {BlendMode::Hue, hueBackdrop, hueSource, {0.698f, 0.398f, 0.498f},
     "SetSat(Cs, .3) = (.3, 0, (.4−.2)·.3/.6 = .1), Lum .101; + (.499−.101)"},
    {BlendMode::Saturation, hueBackdrop, hueSource, {0.101f, 0.701f, 0.501f},
     "SetSat(Cb, .6) = (0, .6, (.5−.3)·.6/.3 = .4), Lum .398; + (.499−.398)"},
    {BlendMode::Color, hueBackdrop, hueSource, {0.897f, 0.297f, 0.497f}, "Cs + (.499−.402)"},
    {BlendMode::Luminosity, hueBackdrop, hueSource, {0.203f, 0.503f, 0.403f}, "Cb + (.402−.499)"},
    {BlendMode::Hue, hueBackdrop, {0.5f, 0.5f, 0.5f}, {0.499f, 0.499f, 0.499f},
     "a grey source has no hue: SetSat gives 0, SetLum the backdrop's grey"},
    {BlendMode::Saturation, {0.4f, 0.4f, 0.4f}, hueSource, {0.4f, 0.4f, 0.4f}, "a grey backdrop stays grey"},
    {BlendMode::Color, {0.9f, 0.9f, 0.9f}, {1, 0, 0}, {1.0f, 0.8571429f, 0.8571429f},
     "(1,0,0) + .6 = (1.6, .6, .6), Lum .9, max 1.6 > 1: .9 + (C−.9)·.1/.7"},
    {BlendMode::Luminosity, {1, 0, 0}, {0.1f, 0.1f, 0.1f}, {0.3333333f, 0, 0},
     "(1,0,0) − .2 = (.8, −.2, −.2), Lum .1, min −.2 < 0: .1 + (C−.1)·.1/.3"},
};

// Casts every integer below blendModeCount, which needs the enumerators to be numbered from 0
// without gaps. A mode added within that count joins the tests that loop over this list.
std::vector<BlendMode> allModes()
{
    std::vector<BlendMode> modes;
    for (int i = 0; i < ci::blendModeCount; ++i)
        modes.push_back(BlendMode(i));
    return modes;
}

// At alpha .5, (.8, .2, .4) becomes (.4, .1, .2, .5).
BlendPixel premultiplied(const RGB& c, float alpha) { return {c.r * alpha, c.g * alpha, c.b * alpha, alpha}; }

// The compositing rule written out on its own terms, from unpremultiplied colour.
BlendPixel composite(const RGB& cs, float as, const RGB& cb, float ab, const RGB& blended)
{
    // The three terms are the area covered by the source alone, by the backdrop alone and by both.
    // At αs .5 and αb .25 their weights are .375, .125 and .125, which add up to the result alpha
    // of .625.
    auto channel = [&](float s, float b, float x) { return s * as * (1 - ab) + b * ab * (1 - as) + as * ab * x; };
    return {channel(cs.r, cb.r, blended.r), channel(cs.g, cb.g, blended.g), channel(cs.b, cb.b, blended.b),
            as + ab - as * ab};
}

// The mode through the reference and through the fast path; the span is long
// enough for whole vectors and a tail on every instruction set.
std::vector<BlendPixel> evaluateBothWays(BlendMode mode, const BlendPixel& top, const BlendPixel& bottom)
{
    // The length is odd, so a vector holding any even number of pixels leaves a remainder.
    constexpr int spanLength = 37;
    // The -1 fill makes an output pixel that was never written fail the comparison.
    std::vector<float> tops, bottoms, outputs(4 * spanLength, -1.0f);
    for (int i = 0; i < spanLength; ++i) {
        tops.insert(tops.end(), top.begin(), top.end());
        bottoms.insert(bottoms.end(), bottom.begin(), bottom.end());
    }
    ci::blendSpan(mode, tops.data(), bottoms.data(), outputs.data(), spanLength);
    std::vector<BlendPixel> results{ci::blendPixel(mode, top, bottom)};
    // All pixels of the span are the same, so the first stands for the whole vectors and the last
    // for the tail. With the reference in front, callers get three results to check.
    for (int i : {0, spanLength - 1})
        results.push_back({outputs[4 * i], outputs[4 * i + 1], outputs[4 * i + 2], outputs[4 * i + 3]});
    return results;
}

void expectPixelNear(const BlendPixel& actual, const BlendPixel& expected, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// Each case opaque over opaque (the result is B itself), half-transparent
// over opaque, opaque over half-transparent, and with both partly transparent.
void checkCases(const BlendCase* begin, const BlendCase* end)
{
    // The alphas are powers of two, so premultiplying by them does not round the colour, and pairs
    // that sit exactly on a branch, such as hard mix at .5 + .5, stay there.
    constexpr std::pair<float, float> alphaPairs[] = {{1, 1}, {0.5f, 1}, {1, 0.5f}, {0.5f, 0.25f}};
    for (const BlendCase* c = begin; c != end; ++c) {
        for (const auto& [as, ab] : alphaPairs) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c->mode) << " (" << c->working << "), αs " << as
                                            << ", αb " << ab);
            // The expectation comes from the unpremultiplied table values, while the
            // implementations below see only premultiplied pixels, so their own recovery of the
            // colour is tested as well.
            const BlendPixel expected = composite(c->source, as, c->backdrop, ab, c->blended);
            for (const BlendPixel& result :
                 evaluateBothWays(c->mode, premultiplied(c->source, as), premultiplied(c->backdrop, ab)))
                expectPixelNear(result, expected, 2e-6f);
        }
    }
}

// The fast path is compiled for several instruction sets and picks the best
// at run time; run a check on each one this processor has.
template <class Check>
void onEveryInstructionSet(Check check)
{
    // The target list is fetched once, before the loop, so narrowing the supported set inside it
    // does not shorten the list.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        // Leaves this one target enabled for the whole process, so the next blendSpan call has to
        // use it.
        hwy::SetSupportedTargetsForTest(target);
        check();
    }
    // Zero lifts the restriction, so later tests pick the best target again. A failed ASSERT
    // inside check only returns from check, so this line is still reached.
    hwy::SetSupportedTargetsForTest(0);
}

BlendPixel randomPremultipliedPixel(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0, 1);
    // Decides the kind of alpha: about 15% of pixels are fully transparent, 15% opaque, and the
    // rest get a separate draw. A pick of .1 gives 0, .2 gives 1 and .5 draws again. Without this,
    // the exact ends would hardly ever occur.
    const float pick = unit(random);
    const float alpha = pick < 0.15f ? 0.0f : pick < 0.3f ? 1.0f : unit(random);
    // Scaling by alpha keeps every colour at or below it, as premultiplied data requires. A braced
    // list is evaluated left to right, so the draws go to red, green and blue in a fixed order.
    return {unit(random) * alpha, unit(random) * alpha, unit(random) * alpha, alpha};
}

} // namespace

TEST(BlendModes, SeparableModesMatchHandComputedTable)
{
    onEveryInstructionSet([] { checkCases(std::begin(separableCases), std::end(separableCases)); });
}

TEST(BlendModes, SingularEdgesFollowThePiecewiseDefinitions)
{
    // Taken literally, colour dodge at Cb 0 and Cs 1 is 0/0. A NaN result fails EXPECT_NEAR, so
    // the table's choice of 0 is enforced.
    onEveryInstructionSet([] { checkCases(std::begin(edgeCases), std::end(edgeCases)); });
}

TEST(BlendModes, NonSeparableModesMatchHandComputedTable)
{
    onEveryInstructionSet([] { checkCases(std::begin(nonSeparableCases), std::end(nonSeparableCases)); });
}

TEST(BlendModes, TransparentPixelLeavesTheOtherUntouched)
{
    const BlendPixel clear{0, 0, 0, 0};
    // Half-transparent, white, black and mixed opaque pixels; black and white are where the dodge
    // and burn formulas have their special cases.
    const BlendPixel others[] = {{0.2f, 0.4f, 0.1f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0.3f, 0.6f, 0.9f, 1}};
    onEveryInstructionSet([&] {
        for (BlendMode mode : allModes()) {
            for (const BlendPixel& other : others) {
                SCOPED_TRACE(testing::Message() << "mode " << int(mode));
                // Compared exactly, without a tolerance: with one alpha at 0 the rule reduces to
                // the other pixel's stored values, so no rounding from dividing and multiplying by
                // alpha may show. The transparent pixel is tried as top here and as bottom below.
                for (const BlendPixel& result : evaluateBothWays(mode, clear, other))
                    EXPECT_EQ(result, other);
                for (const BlendPixel& result : evaluateBothWays(mode, other, clear))
                    EXPECT_EQ(result, other);
            }
        }
    });
}

TEST(BlendModes, FastPathMatchesReference)
{
    onEveryInstructionSet([] {
        // Seeded inside the check, so each instruction set gets the same pixels and a failure can
        // be repeated.
        std::mt19937 random(7);
        for (BlendMode mode : allModes()) {
            // The lengths lie on and next to multiples of 4 and 16, so spans end exactly at a
            // vector, one pixel short of it and one past it; 1 and 3 may be all tail.
            for (std::size_t length : {1, 3, 4, 5, 15, 16, 17, 64, 101}) {
                std::vector<float> tops, bottoms;
                for (std::size_t i = 0; i < length; ++i) {
                    const BlendPixel t = randomPremultipliedPixel(random);
                    const BlendPixel b = randomPremultipliedPixel(random);
                    tops.insert(tops.end(), t.begin(), t.end());
                    bottoms.insert(bottoms.end(), b.begin(), b.end());
                }
                std::vector<float> outputs(tops.size());
                ci::blendSpan(mode, tops.data(), bottoms.data(), outputs.data(), length);
                // The output may be one of the inputs.
                std::vector<float> inPlace = bottoms;
                // Only the background is tried as the output buffer. The call overwrites inPlace,
                // so bottoms stays intact for the reference below.
                ci::blendSpan(mode, tops.data(), inPlace.data(), inPlace.data(), length);
                for (std::size_t i = 0; i < length; ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << int(mode) << ", length " << length << ", pixel " << i);
                    const float* t = &tops[4 * i];
                    const float* b = &bottoms[4 * i];
                    const BlendPixel expected =
                        ci::blendPixel(mode, {t[0], t[1], t[2], t[3]}, {b[0], b[1], b[2], b[3]});
                    expectPixelNear({outputs[4 * i], outputs[4 * i + 1], outputs[4 * i + 2], outputs[4 * i + 3]},
                                    expected, 1e-6f);
                    // The in-place result is held to the reference rather than to outputs, so an
                    // error common to both calls is still caught.
                    expectPixelNear({inPlace[4 * i], inPlace[4 * i + 1], inPlace[4 * i + 2], inPlace[4 * i + 3]},
                                    expected, 1e-6f);
                }
            }
        }
    });
}

// Valid premultiplied inputs (0 ≤ c ≤ α ≤ 1) give valid outputs, including at
// the values where the formulas divide or branch.
TEST(BlendModes, ValidInputsGiveValidOutputs)
{
    // 1e-7 as an alpha makes unpremultiplying divide by almost nothing, and 1 - 1e-7 is still
    // below 1 as a float, where neighbouring values are about 6e-8 apart.
    const float levels[] = {0.0f, 1e-7f, 0.25f, 0.5f, 0.75f, 1 - 1e-7f, 1.0f};
    std::vector<BlendPixel> pixels;
    // Seven alphas, seven reds and three greens give 147 pixels, and pairing each with each gives
    // 21,609 blends per mode. Blue runs against red, so one pixel can hold both a high and a low
    // channel.
    for (float alpha : levels)
        for (float red : levels)
            for (float green : {0.0f, 0.5f, 1.0f})
                pixels.push_back({red * alpha, green * alpha, (1 - red) * alpha, alpha});
    std::vector<float> tops, bottoms;
    for (const BlendPixel& top : pixels) {
        for (const BlendPixel& bottom : pixels) {
            tops.insert(tops.end(), top.begin(), top.end());
            bottoms.insert(bottoms.end(), bottom.begin(), bottom.end());
        }
    }
    const std::size_t count = tops.size() / 4;
    auto expectValid = [](BlendMode mode, const BlendPixel& result) {
        const float alpha = result[3];
        // Alpha gets no slack, while colour may stray by 1e-6 for rounding. NaN fails both
        // conditions because its comparisons are false. ASSERT returns from the lambda only, so
        // the remaining pairs are still checked.
        ASSERT_TRUE(alpha >= 0 && alpha <= 1) << "mode " << int(mode);
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(result[c] >= -1e-6f && result[c] <= alpha + 1e-6f)
                << "mode " << int(mode) << " channel " << c << " gives " << result[c] << " at alpha " << alpha;
    };
    for (BlendMode mode : allModes()) {
        std::vector<float> outputs(tops.size());
        // One call blends all the pairs, so the extreme values fall at varied positions within the
        // vectors.
        ci::blendSpan(mode, tops.data(), bottoms.data(), outputs.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const float* t = &tops[4 * i];
            const float* b = &bottoms[4 * i];
            expectValid(mode, ci::blendPixel(mode, {t[0], t[1], t[2], t[3]}, {b[0], b[1], b[2], b[3]}));
            expectValid(mode, {outputs[4 * i], outputs[4 * i + 1], outputs[4 * i + 2], outputs[4 * i + 3]});
        }
    }
}

// Unpremultiplied from 8-bit pixels, 2/9 + 7/9 comes out one ulp under 1 in
// float; the pair still sums to 1 and must reach the threshold.
TEST(BlendModes, HardMixThresholdSurvivesUnpremultiplyRounding)
{
    const float alpha = 9 / 255.0f;
    const BlendPixel top{2 / 255.0f, 2 / 255.0f, 2 / 255.0f, alpha};
    const BlendPixel bottom{7 / 255.0f, 7 / 255.0f, 7 / 255.0f, alpha};
    // The parts where only one layer covers, each scaled by 1 − alpha; they do not depend on the
    // mode.
    const float kept = 2 / 255.0f * (1 - alpha) + 7 / 255.0f * (1 - alpha);
    // The overlap adds alpha² times B, with B = 1. That gives 9/255 = .03529; had the sum missed
    // the threshold, B = 0 would leave .03405, far outside the 1e-7 tolerance.
    const float colour = kept + alpha * alpha * 1;
    for (const BlendPixel& result : evaluateBothWays(BlendMode::HardMix, top, bottom))
        expectPixelNear(result, {colour, colour, colour, alpha + alpha - alpha * alpha}, 1e-7f);
}

// Working colours can leave 0...1 (a colour matrix upstream, rounding): the
// formulas must still give numbers, never NaN or infinity.
TEST(BlendModes, OutOfRangeColourStaysFinite)
{
    // Besides values above 1 and below 0, some colours exceed their alpha: .6 at alpha .5
    // unpremultiplies to 1.2, and colour at alpha 0 would divide by zero. The ordinary pixels at
    // the end let each odd one meet a normal partner.
    const BlendPixel odd[] = {
        {1.2f, -0.1f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 0.5f}, {0.1f, 0.2f, 0.3f, 0}, {-0.2f, -0.2f, -0.2f, 1},
        {2, 2, 2, 1},           {0.5f, 0.5f, 0.5f, 1},     {0, 0, 0, 1},         {1, 1, 1, 1},
    };
    // Every pixel serves as top and as bottom, 64 pairs per mode. The ASSERT sits in the test
    // body, so the first value that is not finite ends the test.
    for (BlendMode mode : allModes())
        for (const BlendPixel& top : odd)
            for (const BlendPixel& bottom : odd)
                for (const BlendPixel& result : evaluateBothWays(mode, top, bottom))
                    for (float value : result)
                        ASSERT_TRUE(std::isfinite(value)) << "mode " << int(mode);
}

}  // namespace BlendModesTest
