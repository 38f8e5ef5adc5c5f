// The transition palettes on a document of three layers above the
// fixture's (one offset, one inside a group): the openings and what they
// compare, the step buttons, Reset and the fields, the filter values and the
// other inputs of every palette, Dissolve's neighbour and its black
// fallback, OK's undo step and last-filter record, Cancel, and the menu
// actions.
#include "EffectPalettesTestSupport.h"

#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVTransitionFiltersManager.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"

#include <cmath>
#include <map>
#include <numbers>

namespace ZVTransitionFiltersManagerTest {

namespace {

using namespace effectstest;
using Transitions = Recording<ZVTransitionFiltersManager>;

// Positions in the manager's palette table. They index palette(), declarations() and kIdentifiers
// alike, and two tests simply count from 0 to 7, so the order here and the order of the
// identifiers must change together.
constexpr std::size_t kCopyMachine = 0, kDissolve = 1, kFlash = 2, kMod = 3, kSwipe = 4, kPageCurl = 5, kRipple = 6,
                      kBarsSwipe = 7;

// One pixel in the byte order of the layer buffers: blue, green, red, alpha. The channels are
// ints, so near() can subtract two of them, and the tests can halve them, without wrapping at 0 or
// 255.
struct Pixel {
    int b, g, r, a;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A shell whose foreground is plainly not black. A palette that fell back to black instead of
// asking the shell would then hand a different inputColor, which the table test would notice.
class SharedColors : public ZVShellColors {
public:
    ZVColor::Pointer foregroundColor() const override { return ZVColor::colorWithRed(0.25, 0.5, 1, 1); }
};

std::shared_ptr<IMBitmapLayer> solidLayer(int width, int height, Pixel colour, platform::Point origin)
{
    // The colour is written as given, so it has to carry its own alpha; the constants below are
    // all opaque.
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are found through rowBytes() rather than width × 4, because a buffer's rows may
            // be padded.
            auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * x;
            p[0] = std::uint8_t(colour.b), p[1] = std::uint8_t(colour.g), p[2] = std::uint8_t(colour.r),
            p[3] = std::uint8_t(colour.a);
        }
    auto made = IMBitmapLayer::create();
    made->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
    made->setLayerOrigin(origin);
    made->setDirty(true);
    return made;
}

// The layer's pixel at canvas point (x, y), y down; transparent outside it.
Pixel pixelAt(const IMBitmapLayer& layer, int x, int y)
{
    const platform::Rect rect = layer.layerRect();
    // The canvas point becomes a column and row of the layer. For the green 6 × 5 layer at (3, 4),
    // canvas (8, 8) is column 5, row 4, its last pixel, while (9, 8) is column 6 and falls
    // outside. The check comes before the read, so a point off the layer never touches the buffer.
    const int column = x - int(rect.origin.x), row = y - int(rect.origin.y);
    if (column < 0 || row < 0 || column >= int(rect.size.width) || row >= int(rect.size.height))
        return {0, 0, 0, 0};
    const auto& holder = layer.layerPixelsHolder();
    const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(row) * holder->rowBytes() + 4 * column;
    return {p[0], p[1], p[2], p[3]};
}

// One level of slack per channel, for blends whose exact result lies between two bytes: half of
// 255 is 127.5, which may be stored as 127 or 128.
bool near(const Pixel& got, const Pixel& want)
{
    return std::abs(got.b - want.b) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.r - want.r) <= 1 &&
           std::abs(got.a - want.a) <= 1;
}

// The base (the fixture's 20 × 20 red and blue layer) at the bottom; above
// it a group of a 20 × 20 grey layer over a green 6 × 5 at (3, 4); on top a
// yellow 8 × 8 at (10, 2).
constexpr Pixel kGreen{0, 200, 0, 255}, kGrey{90, 90, 90, 255}, kYellow{0, 220, 220, 255};
// The two colours of the base layer. The tests sample red at (4, 6) and (2, 15) and blue at (15,
// 6) and (15, 8).
constexpr Pixel kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255};

// Puts a recording manager in place of the plain one, so that a test can drive a real palette and
// then read the previews, commits and action counts it caused. The document starts with the base
// layer alone; a test that needs neighbours calls addLayersAbove() and select() first.
class TransitionFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to ask
        // before it goes on to install anything.
        if (IsSkipped())
            return;
        // The shell service is given the address of a member of this fixture, which is why
        // TearDown puts null back before the object goes away.
        ZVShellService<ZVShellColors>::install(&colors);
        ZVCanvasRopeTarget::install();
        useRecording<ZVTransitionFiltersManager>("ZVTransitionFiltersManager");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so these resets also happen when
        // nothing was installed. The shared state is cleared before the base class takes its own
        // part down.
        ZVRopeControl::setMainCanvasProvider({});
        ZVShellService<ZVShellColors>::install(nullptr);
        EffectPaletteFixture::TearDown();
    }

    void addLayersAbove()
    {
        // Inserting at 0 puts a layer on top, so the group goes in first and the yellow layer
        // second, leaving yellow, group, base from the top down. Within the group addSublayer goes
        // downwards: grey is added first and green ends up as the bottom child. Dissolve's choice
        // of neighbour depends on this order.
        const auto& root = document->magickWand().rootLayer();
        group = IMGroupLayer::create();
        grey = solidLayer(20, 20, kGrey, {0, 0});
        green = solidLayer(6, 5, kGreen, {3, 4});
        group->addSublayer(grey);
        group->addSublayer(green);
        root->insertSublayer(group, 0);
        top = solidLayer(8, 8, kYellow, {10, 2});
        root->insertSublayer(top, 0);
    }
    // Changes which layer the next palette works on. Without this call it is the fixture's base
    // layer.
    void select(const std::shared_ptr<IMBitmapLayer>& chosen) { selection.layer = chosen; }

    Transitions* transitions() const { return managerOf<ZVTransitionFiltersManager>("ZVTransitionFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return transitions()->palette(filter); }
    const ZVEffectFilterManager::Declaration& declaration(std::size_t filter) const
    {
        return transitions()->declarations()[filter];
    }
    // Stands in for a drag: the position is set and the change is then announced by hand. The pair
    // counts as one change, as the centre test checks through its _centerHasChanged: count.
    static void moveRope(ZVRopeControl* rope, platform::Point to)
    {
        rope->setRopePosToLayerPoint(to);
        rope->_notifyAboutRopeChange();
    }
    // Opens Dissolve on the selected layer, sets its time and commits.
    void dissolve(double time)
    {
        runPalette("Dissolve", [&] {
            // The preview started by the slider is drained before OK is clicked, so the commit
            // does not meet a preview still under way.
            slide(palette(kDissolve).sliders[0], time);
            drain();
            click(palette(kDissolve).okButton);
        });
        // Pending run loop actions are flushed here so that callers can read pixels or undo
        // straight after this returns.
        platform::RunLoop::runPendingActionsForTesting();
    }

    SharedColors colors;
    // These stay null until addLayersAbove() has run.
    std::shared_ptr<IMGroupLayer> group;
    std::shared_ptr<IMBitmapLayer> grey, green, top;
};

// The names the palettes open by, in the order of the constants above. The undo step of a
// committed filter carries the same text, which the OK test compares.
const char* const kIdentifiers[] = {"Copy Machine", "Dissolve", "Flash", "Mod", "Swipe", "Page Curl", "Ripple",
                                    "Bars Swipe"};

// ---- Opening ----

TEST_F(TransitionFiltersManagerTest, EveryActionOpensItsPaletteTwiceWithAPreviewAndOthersOpenNothing)
{
    // Ties each menu action to its place in the table and to the engine filter that its first
    // preview must run.
    const struct {
        const char* action;
        std::size_t index;
        const char* engine;
    } palettes[] = {
        {"filter_transition_copymachine:", kCopyMachine, "CICopyMachineTransition"},
        {"filter_transition_dissolve:", kDissolve, "CIDissolveTransition"},
        {"filter_transition_flash:", kFlash, "CIFlashTransition"},
        {"filter_transition_mod:", kMod, "CIModTransition"},
        {"filter_transition_swipe:", kSwipe, "CISwipeTransition"},
        {"filter_transition_pagecurl:", kPageCurl, "CIPageCurlTransition"},
        {"filter_transition_ripple:", kRipple, "CIRippleTransition"},
        {"filter_transition_barsswipe:", kBarsSwipe, "CIBarsSwipeTransition"},
    };
    // Standard error is captured over all the openings, because setting an input that a filter
    // lacks shows up as a "has no input" message and not as a failed call.
    testing::internal::CaptureStderr();
    for (const auto& p : palettes) {
        // The second pass uses the same manager again, so it shows that nothing remembered from
        // the first opening suppresses the first preview or alters the starting values.
        for (int opening = 0; opening < 2; ++opening) {
            runModal([&] { controller->perform(p.action); },
                     [&] {
                         ASSERT_TRUE(transitions() && transitions()->openFilter()) << p.action;
                         ASSERT_EQ(*transitions()->openFilter(), p.index) << p.action;
                         const QString prefix = declaration(p.index).prefix;
                         ASSERT_EQ(transitions()->previews.size(), 1u) << p.action << " opening " << opening;
                         EXPECT_EQ(transitions()->previews[0][0]->name(), p.engine);
                         EXPECT_EQ(transitions()->count(prefix + "_applyFilter:"), 1) << p.action;
                         for (std::size_t k = 0; k < declaration(p.index).parameters.size(); ++k)
                             EXPECT_EQ(palette(p.index).sliders[k]->doubleValue(),
                                       declaration(p.index).parameters[k].defaultValue)
                                 << p.action << " " << k;
                         drain();
                         EXPECT_EQ(transitions()->previews.size(), 1u) << "the end of the preview has nothing new";
                         // Away and back to the previewed value: nothing new.
                         UmbraSlider* time = palette(p.index).sliders[0];
                         // Moving the time to 40 gives the second preview. Sending 40 again
                         // matches the values last previewed, so the count has to stay at 2.
                         slide(time, 40);
                         drain();
                         EXPECT_EQ(transitions()->previews.size(), 2u) << p.action;
                         slide(time, 40);
                         drain();
                         EXPECT_EQ(transitions()->previews.size(), 2u) << p.action;
                         // The palette is cancelled with its time at 60, and the second opening
                         // must still show the declared defaults.
                         slide(time, 60);
                         drain();
                         click(palette(p.index).cancelButton);
                     });
            // The records outlive a palette, so they are emptied for the next opening to be able
            // to expect exactly one preview and one _applyFilter:.
            transitions()->previews.clear();
            transitions()->operations.clear();
        }
    }
    // Disintegrate with Mask reaches the manager and opens nothing; nor does a stranger.
    for (const char* identifier : {"Disintegrate with Mask", "Twirl Distortion", "dissolve"}) {
        // The last of the three differs from a real identifier just by its small d, so it also
        // shows that names are matched with their case.
        transitions()->showPalleteForFilter(identifier);
        EXPECT_FALSE(transitions()->openFilter()) << identifier;
        EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    }
    // The same refusal through the menu: no preview is recorded and the layer is left without an
    // editor.
    controller->perform("filter_transition_desintwithmask:");
    EXPECT_TRUE(transitions()->previews.empty());
    EXPECT_EQ(layer->layerEditor(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("has no input"), std::string::npos) << log;
}

TEST_F(TransitionFiltersManagerTest, DissolveOpensWithItsLastTimeAtMinusOneAndPreviewsTimeZero)
{
    runPalette("Dissolve", [&] {
        ASSERT_EQ(transitions()->previews.size(), 1u);
        // The opening time is 0. The last-done time starts at -1, as the declaration shows below,
        // so 0 counts as a change and the first preview runs. Starting it at 0 would make the
        // opening look already done. Once previewed, the last-done value is 0.
        EXPECT_EQ(number(transitions()->previews[0][0], "inputTime"), 0.0);
        EXPECT_EQ(transitions()->lastDoneValues(kDissolve), std::vector<float>{0.0f});
        click(palette(kDissolve).cancelButton);
    });
    EXPECT_EQ(declaration(kDissolve).openingLastDone, std::vector<float>{-1.0f});
}

// ---- The table ----

TEST_F(TransitionFiltersManagerTest, EveryRowHandsItsScaledValuesAndItsOtherInputs)
{
    // A rounded degree. Half a turn comes to 180 × 0.0174 = 3.132 and not 3.14159, and the angles
    // of Copy Machine, Mod, Swipe and Page Curl are expected with it. Bars Swipe uses the exact
    // factor on the next line.
    const float older = 0.0174f;
    const float degree = float(std::numbers::pi / 180.0);
    // The raw slider positions of one palette and the engine values they must become. Most are
    // divided, as time 37 to 0.37 or a striation radius of 33 to 3.3, while widths and radii such
    // as 321 pass unchanged. The expectations are worked out in float so that they can be compared
    // exactly.
    const struct Row {
        std::size_t index;
        std::vector<double> sliders;
        std::vector<std::pair<const char*, float>> keys;
    } rows[] = {
        {kCopyMachine, {37, 180, 321, 77},
         {{"inputTime", 37.0f / 100}, {"inputAngle", 180 * older}, {"inputWidth", 321}, {"inputOpacity", 77.0f / 100}}},
        {kDissolve, {63}, {{"inputTime", 63.0f / 100}}},
        {kFlash, {12, 33, 250, 401, 9},
         {{"inputTime", 12.0f / 100}, {"inputMaxStriationRadius", 33.0f / 10}, {"inputStriationStrength", 250.0f / 100},
          {"inputStriationContrast", 401.0f / 100}, {"inputFadeThreshold", 9.0f / 100}}},
        {kMod, {50, -200, 7, 650},
         {{"inputTime", 0.5f}, {"inputAngle", -200 * older}, {"inputRadius", 7}, {"inputCompression", 650}}},
        {kSwipe, {25, 180, 0.5, 99},
         {{"inputTime", 0.25f}, {"inputAngle", 180 * older}, {"inputWidth", 0.5f}, {"inputOpacity", 99.0f / 100}}},
        {kPageCurl, {50, 180, 33},
         {{"inputTime", 0.5f}, {"inputAngle", 180 * older}, {"inputRadius", 33}}},
        {kRipple, {70, 250, -20}, {{"inputTime", 0.7f}, {"inputWidth", 250}, {"inputScale", -20}}},
        {kBarsSwipe, {80, 180, 120, 55},
         {{"inputTime", 0.8f}, {"inputAngle", 180 * degree}, {"inputWidth", 120}, {"inputBarOffset", 55}}},
    };
    addLayersAbove();
    // With the grey child selected, Dissolve's neighbour is the yellow layer, whose offset makes
    // its extent easy to tell from the canvas.
    select(grey);
    for (const Row& row : rows) {
        const char* identifier = kIdentifiers[row.index];
        runPalette(identifier, [&] {
            const auto& p = palette(row.index);
            ASSERT_EQ(p.sliders.size(), row.sliders.size()) << identifier;
            for (std::size_t k = 0; k < row.sliders.size(); ++k)
                p.sliders[k]->setDoubleValue(row.sliders[k]);
            // What the manager hands, before the operation fills its placeholders in.
            std::map<QString, ci::Value> handed;
            // The values are copied while the preview is being handed over. The recorded chain is
            // no substitute, since by the time it is read below its placeholders have been
            // replaced by real extents and centres.
            transitions()->duringNextPreview = [&] {
                const auto& transition = transitions()->previews.back()[0];
                for (const QString& key : transition->inputKeys())
                    handed[key] = transition->valueForKey(key);
            };
            // The sliders are set first and the action is sent once by hand, so one preview
            // carries the whole row.
            transitions()->sliderAction(row.index);
            // An empty map means that no preview ran, which would happen if a row equalled the
            // values already previewed.
            ASSERT_FALSE(handed.empty()) << identifier;
            const Chain& chain = transitions()->previews.back();
            for (const auto& [key, value] : row.keys)
                EXPECT_EQ(float(number(chain[0], key)), value) << identifier << " " << key;

            // Dissolve, Mod and Bars Swipe must not be handed an extent at all, so the key's
            // absence is checked as well as its presence.
            const bool extent = row.index == kCopyMachine || row.index == kSwipe || row.index == kPageCurl ||
                                row.index == kFlash || row.index == kRipple;
            EXPECT_EQ(handed.count("inputExtent"), extent ? 1u : 0u) << identifier;
            if (extent) {
                EXPECT_EQ(handed["inputExtent"].toVector().count(), 4) << identifier << ": a placeholder";
                // The union of the layer and the canvas, in engine space.
                EXPECT_EQ(chain[0]->valueForKey("inputExtent").toVector(), ci::Vector(0, 0, 20, 20)) << identifier;
            }
            if (row.index == kMod) {
                EXPECT_EQ(handed["inputCenter"].toVector(), ci::Vector(-1, -1));
                EXPECT_EQ(chain[0]->valueForKey("inputCenter").toVector(), ci::Vector(10, 10));
            }
            if (row.index == kFlash || row.index == kRipple)
                EXPECT_EQ(handed["inputCenter"].toVector(), p.centerView->vector()) << identifier;
            const ci::Image target = handed["inputTargetImage"].toImage();
            ASSERT_TRUE(target) << identifier;
            if (row.index == kDissolve) {
                // The yellow layer above the group, where it lies (y up: 20 − 2 − 8).
                EXPECT_EQ(target.extent(), ci::Rect(10, 10, 8, 8));
            } else {
                // The other palettes go towards an endless transparent image. It has no finite
                // extent to render, so a single pixel is cropped out and looked at.
                EXPECT_TRUE(target.isInfinite()) << identifier;
                const QImage one = rendered(target.imageByCroppingToRect(ci::Rect(3, 3, 1, 1)));
                EXPECT_EQ(one.pixel(0, 0), 0u) << identifier << ": transparent";
            }
            if (row.index == kCopyMachine || row.index == kFlash || row.index == kSwipe)
                EXPECT_EQ(handed["inputColor"].toColor(), transitions()->primaryGlobalColor()) << identifier;
            const bool shaded = row.index == kPageCurl || row.index == kRipple;
            // Page Curl and Ripple share the manager's 128 × 8 shading image; the comparison is by
            // extent.
            if (shaded) {
                const ci::Image shading = handed["inputShadingImage"].toImage();
                ASSERT_TRUE(shading) << identifier;
                EXPECT_EQ(shading.extent(), ci::Rect(0, 0, 128, 8));
                EXPECT_EQ(shading.extent(), transitions()->defaultShadingImage().extent()) << "the one image";
            }
            if (row.index == kPageCurl)
                EXPECT_FALSE(handed["inputBacksideImage"].toImage()) << "none";
            EXPECT_EQ(chain.size(), 1u) << identifier << ": a preview runs the one filter";
            drain();
            click(p.okButton);
        });
        // The commit is looked up after the run loop has been flushed, since OK may leave work
        // pending there.
        platform::RunLoop::runPendingActionsForTesting();
        ASSERT_FALSE(transitions()->commits.empty());
        const Chain& committed = transitions()->commits.back();
        for (const auto& [key, value] : row.keys)
            EXPECT_EQ(float(number(committed[0], key)), value) << identifier << " commits " << key;
        // Page Curl is the exception on commit: a second filter follows the transition and a crop
        // is recorded for it. The other seven commit the transition by itself with no crop.
        EXPECT_EQ(transitions()->commitCrops.back(), row.index == kPageCurl ? "[0 0 0 0]" : "") << identifier;
        EXPECT_EQ(committed.size(), row.index == kPageCurl ? 2u : 1u) << identifier;
        // Each row starts from the untouched grey layer, which keeps the expected extent at 20 ×
        // 20.
        undo().undo();
    }
    // Bars Swipe's 180 is π; the others' is 3.132.
    EXPECT_FLOAT_EQ(180 * degree, float(std::numbers::pi));
    EXPECT_FLOAT_EQ(180 * older, 3.132f);
    // The foreground colour is the shell's bluish one, not the default black.
    EXPECT_NE(transitions()->primaryGlobalColor(), ci::Color::black());
}

TEST_F(TransitionFiltersManagerTest, TaggedStepsStayInTheirRangesAndResetRestoresDefaultsAndCentre)
{
    for (std::size_t index = 0; index < 8; ++index) {
        const char* identifier = kIdentifiers[index];
        runPalette(identifier, [&] {
            const auto& p = palette(index);
            const auto& parameters = declaration(index).parameters;
            drain();
            for (std::size_t k = 0; k < parameters.size(); ++k) {
                // A button's tag says which parameter it steps and which way: 10 × (k + 1) is down
                // and one more is up. The third parameter has 30 and 31.
                const int tens = 10 * int(k + 1);
                EXPECT_EQ(p.decreaseButtons[k]->tag(), tens) << identifier;
                EXPECT_EQ(p.increaseButtons[k]->tag(), tens + 1) << identifier;
                // One up and one down from the middle of the range, each previewing.
                const double middle = std::round((parameters[k].minimum + parameters[k].maximum) / 2) + 0.5;
                // The middle is a whole number plus a half, such as 50.5 for a range of 0 to 100.
                // Stepping to 51.5 and back shows that a step adds or takes 1 and does not round
                // the slider.
                slide(p.sliders[k], middle);
                drain();
                std::size_t previews = transitions()->previews.size();
                click(p.increaseButtons[k]);
                EXPECT_EQ(p.sliders[k]->doubleValue(), middle + 1) << identifier << " " << k;
                // The count is raised inside the comparison, so it stays the running total that
                // the step down is then checked against.
                EXPECT_EQ(transitions()->previews.size(), ++previews);
                drain();
                // The step down goes straight to the action with the button's tag, and is still
                // counted among the adjust calls below.
                transitions()->adjustButtonAction(index, 0, tens);
                EXPECT_EQ(p.sliders[k]->doubleValue(), middle) << identifier << " " << k;
                EXPECT_EQ(transitions()->previews.size(), ++previews);
                drain();
                // At either end: nothing changes, nothing previews.
                for (const bool plus : {false, true}) {
                    const double end = plus ? parameters[k].maximum : parameters[k].minimum;
                    slide(p.sliders[k], end);
                    drain();
                    previews = transitions()->previews.size();
                    // A step that leaves the slider where it was must not start a preview, even
                    // though the button's action runs.
                    click(plus ? p.increaseButtons[k] : p.decreaseButtons[k]);
                    EXPECT_EQ(p.sliders[k]->doubleValue(), end) << identifier << " " << k;
                    drain();
                    EXPECT_EQ(transitions()->previews.size(), previews) << identifier << " " << k;
                }
                // Near an end the step is clamped to it.
                slide(p.sliders[k], parameters[k].maximum - 0.5);
                drain();
                // From half a unit below the maximum a full step would overshoot by half, so the
                // slider must stop at the maximum.
                click(p.increaseButtons[k]);
                EXPECT_EQ(p.sliders[k]->doubleValue(), parameters[k].maximum) << identifier << " " << k;
                drain();
            }
            // Five adjust calls per parameter: one up, one down, one at each end and the clamped
            // one. The calls that changed nothing count too.
            EXPECT_EQ(transitions()->count(declaration(index).prefix + "_adjustButtonAction:"),
                      int(parameters.size()) * 5)
                << identifier;
            // The centre is moved away from the middle and the loop has left the sliders at their
            // maxima, so Reset has both to restore. It must do so with one preview, not one for
            // each control.
            if (p.centerView)
                moveRope(p.centerView, {2, 3});
            drain();
            const std::size_t before = transitions()->previews.size();
            click(p.resetButton);
            ASSERT_EQ(transitions()->previews.size(), before + 1) << identifier;
            for (std::size_t k = 0; k < parameters.size(); ++k)
                EXPECT_EQ(p.sliders[k]->doubleValue(), parameters[k].defaultValue) << identifier << " " << k;
            if (p.centerView) {
                EXPECT_EQ(p.centerView->vector(), ci::Vector(10, 10)) << identifier << ": the canvas middle";
                EXPECT_EQ(transitions()->previews.back()[0]->valueForKey("inputCenter").toVector(), ci::Vector(10, 10));
            }
            drain();
            click(p.cancelButton);
        });
    }
    // Mod's radius stays at 1 when stepped down; a step with a tag of no parameter does nothing.
    runPalette("Mod", [&] {
        const auto& p = palette(kMod);
        slide(p.sliders[2], 1);
        drain();
        const std::size_t before = transitions()->previews.size();
        // Tag 30 steps Mod's third parameter down from its minimum of 1. Tag 51 would belong to a
        // fifth parameter, and Mod has four; tag 1 lies below the first. None of the three may
        // move a slider or start a preview.
        transitions()->adjustButtonAction(kMod, 0, 30);
        transitions()->adjustButtonAction(kMod, 0, 51);
        transitions()->adjustButtonAction(kMod, 0, 1);
        drain();
        EXPECT_EQ(p.sliders[2]->doubleValue(), 1.0);
        EXPECT_EQ(transitions()->previews.size(), before);
        click(p.cancelButton);
    });
}

TEST_F(TransitionFiltersManagerTest, TheFieldsShowTheTruncatedSliders)
{
    runPalette("Flash", [&] {
        const auto& p = palette(kFlash);
        // The opening texts are cut, not rounded: the second field reads 25 while the engine gets
        // a radius of 2.58, so its slider stands at 25.8.
        const char* opening[] = {"0", "25", "50", "138", "85"};
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(p.valueFields[k]->stringValue(), opening[k]) << k;
        EXPECT_FLOAT_EQ(float(number(transitions()->previews[0][0], "inputMaxStriationRadius")), 2.58f);
        slide(p.sliders[3], 99.9);
        EXPECT_EQ(p.valueFields[3]->stringValue(), "99");
        drain();
        click(p.cancelButton);
    });
    runPalette("Mod", [&] {
        // A negative value tells truncation from flooring: -45.7 must show as -45, where flooring
        // would give -46.
        slide(palette(kMod).sliders[1], -45.7);
        EXPECT_EQ(palette(kMod).valueFields[1]->stringValue(), "-45");
        drain();
        click(palette(kMod).cancelButton);
    });
}

TEST_F(TransitionFiltersManagerTest, MovingOnlyTheFlashOrRippleCentrePreviews)
{
    for (const std::size_t index : {kFlash, kRipple}) {
        runPalette(kIdentifiers[index], [&] {
            ZVRopeControl* centre = palette(index).centerView;
            ASSERT_TRUE(centre);
            EXPECT_EQ(centre->layer(), layer);
            ASSERT_EQ(transitions()->previews.size(), 1u);
            // The manager remembers the centre of the last preview next to the slider values.
            // Comparing sliders alone would miss a move of the centre, since no slider changes
            // here.
            EXPECT_EQ(transitions()->lastCenterDone(index), centre->vector());
            drain();
            // One move of the rope gives one more preview, carrying the new point as its
            // inputCenter.
            moveRope(centre, {4, 7});
            ASSERT_EQ(transitions()->previews.size(), 2u);
            EXPECT_EQ(transitions()->previews[1][0]->valueForKey("inputCenter").toVector(), ci::Vector(4, 7));
            transitions()->previews.clear();
            EXPECT_EQ(transitions()->count(declaration(index).prefix + "_centerHasChanged:"), 1);
            drain();
            click(palette(index).cancelButton);
            // Closing the palette lets go of the layer, so the centre control does not keep hold
            // of it between openings.
            EXPECT_EQ(centre->layer(), nullptr) << "detached";
        });
    }
}

// ---- Dissolve's neighbour ----

TEST_F(TransitionFiltersManagerTest, DissolveLinesUpTheOffsetNeighbourAboveSkippingTheGroupToItsBottomChild)
{
    addLayersAbove();
    // The base: the next entry up is the group, whose bottom child is green.
    dissolve(100);
    // True here because a neighbour was found; the test without a layer above expects false.
    EXPECT_EQ(transitions()->layersOK(), true);
    // At time 100 nothing of the base remains. Green covers x 3 to 8 and y 4 to 8, so the first
    // two points are its opposite corners and the next three lie one pixel outside it. A neighbour
    // drawn at the origin or upside down would fail.
    for (const auto& [x, y, want] : std::vector<std::tuple<int, int, Pixel>>{
             {3, 4, kGreen}, {8, 8, kGreen}, {2, 4, {0, 0, 0, 0}}, {9, 8, {0, 0, 0, 0}}, {3, 9, {0, 0, 0, 0}},
             {15, 15, {0, 0, 0, 0}}})
        EXPECT_EQ(pixelAt(*layer, x, y), want) << x << "," << y;
    undo().undo();
    // Half way: half of each where both are, half the base elsewhere.
    dissolve(50);
    // Red at 255 and green at 200 halve to 128 and 100, and alpha stays full where both layers are
    // opaque. Where the base is alone, blue and alpha both fall to 128, as colour is stored
    // multiplied by alpha.
    EXPECT_TRUE(near(pixelAt(*layer, 4, 6), {0, 100, 128, 255})) << "red and green";
    EXPECT_TRUE(near(pixelAt(*layer, 15, 6), {128, 0, 0, 128})) << "half the blue";
    undo().undo();
    EXPECT_EQ(pixelAt(*layer, 4, 6), kRed);

    // The grey child: the group above it is skipped to the yellow on top.
    select(grey);
    dissolve(100);
    // Yellow covers x 10 to 17 and y 2 to 9. These are its opposite corners, followed by one pixel
    // to its left and one below it.
    EXPECT_EQ(pixelAt(*grey, 10, 2), kYellow);
    EXPECT_EQ(pixelAt(*grey, 17, 9), kYellow);
    EXPECT_EQ(pixelAt(*grey, 9, 2), Pixel({0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*grey, 10, 10), Pixel({0, 0, 0, 0}));
}

TEST_F(TransitionFiltersManagerTest, WithoutALayerAboveDissolveGoesTowardsBlackByItsTime)
{
    // A one-layer document, then the topmost of four.
    for (const bool four : {false, true}) {
        // In the second pass the yellow layer has three layers beneath it and none above. It must
        // take the black path just as the lone base does, and not pick a layer from below.
        if (four) {
            addLayersAbove();
            select(top);
        }
        IMBitmapLayer& chosen = four ? *top : *layer;
        // The point (15, 8) lies within both layers. The point (2, 15) is red in the base but
        // outside the yellow layer, so it shows how empty canvas is treated.
        const Pixel inside = four ? kYellow : kBlue;
        const platform::Rect rect = chosen.layerRect();
        dissolve(0);
        EXPECT_FALSE(transitions()->layersOK());
        EXPECT_EQ(pixelAt(chosen, 15, 8), inside) << "time 0 leaves the layer";
        EXPECT_EQ(pixelAt(chosen, 2, 15), four ? Pixel({0, 0, 0, 0}) : kRed);
        undo().undo();
        dissolve(50);
        // Black is opaque, so mixing halves the colour and leaves alpha at 255. Outside the yellow
        // layer nothing is mixed with black, which gives black at half alpha, 128.
        EXPECT_TRUE(near(pixelAt(chosen, 15, 8), {inside.b / 2, inside.g / 2, inside.r / 2, 255})) << four;
        EXPECT_TRUE(near(pixelAt(chosen, 2, 15), four ? Pixel{0, 0, 0, 128} : Pixel{0, 0, 128, 255})) << four;
        undo().undo();
        // The commit can enlarge a small layer to the canvas, so undo has to bring back its
        // rectangle as well as its pixels. The yellow one returns from 20 × 20 to 8 × 8 at (10,
        // 2).
        EXPECT_EQ(chosen.layerRect(), rect);
        dissolve(100);
        // Opaque black over the layer and the canvas.
        EXPECT_EQ(chosen.layerRect(), platform::Rect(0, 0, 20, 20)) << four;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {15, 8}, {2, 15}, {19, 19}})
            EXPECT_EQ(pixelAt(chosen, x, y), Pixel({0, 0, 0, 255})) << four << " " << x << "," << y;
        undo().undo();
    }
}

// ---- OK and Cancel ----

TEST_F(TransitionFiltersManagerTest, OKIsOneUndoStepAndOnlyFiveOfTheEightArmTheLastFilter)
{
    for (std::size_t index = 0; index < 8; ++index) {
        const char* identifier = kIdentifiers[index];
        // An earlier record is planted afresh for each filter. A filter that arms the record must
        // replace it and the others must leave it alone; without the planting, the record of the
        // previous pass would blur the two.
        delegate.setFiltermanagerClass("ZVEarlierManager");
        delegate.setLastFilterInfo(QVariantMap{{"earlier", true}});
        // With the history emptied first, canUndo() being false after a single undo proves that OK
        // added exactly one step.
        undo().removeAllActions();
        const std::vector<std::uint8_t> before = bytes();
        runPalette(identifier, [&] {
            slide(palette(index).sliders[0], 90);
            drain();
            click(palette(index).okButton);
        });
        platform::RunLoop::runPendingActionsForTesting();
        ASSERT_TRUE(undo().canUndo()) << identifier;
        EXPECT_EQ(undo().undoActionName(), identifier);
        EXPECT_NE(bytes(), before) << identifier;
        // Copy Machine, Dissolve and Bars Swipe commit normally but leave the last-filter record
        // as it was.
        const bool arms = index != kCopyMachine && index != kDissolve && index != kBarsSwipe;
        EXPECT_EQ(delegate.getFilterManagerClass(), arms ? "ZVTransitionFiltersManager" : "ZVEarlierManager")
            << identifier;
        ASSERT_TRUE(delegate.getLastFilterInfo());
        EXPECT_EQ(delegate.getLastFilterInfo()->contains("earlier"), !arms) << identifier;
        EXPECT_EQ(transitions()->count(declaration(index).prefix + "_okAction:"), 1);
        if (ZVRopeControl* centre = palette(index).centerView)
            EXPECT_EQ(centre->layer(), nullptr) << identifier;
        undo().undo();
        EXPECT_FALSE(undo().canUndo()) << identifier << ": one step";
        EXPECT_EQ(bytes(), before) << identifier;
    }
}

TEST_F(TransitionFiltersManagerTest, CancelLeavesThePixelsAndTheHistoryAndDetachesTheCentre)
{
    undo().removeAllActions();
    const std::vector<std::uint8_t> before = bytes();
    for (const std::size_t index : {kRipple, kPageCurl}) {
        runPalette(kIdentifiers[index], [&] {
            const auto& p = palette(index);
            slide(p.sliders[0], 50);
            // A preview has run by the time the palette is cancelled, so the unchanged pixels
            // below show that previews do not reach the layer itself.
            drain();
            if (p.centerView)
                moveRope(p.centerView, {5, 5});
            drain();
            // The layer has an editor while the palette is open. Cancel must take it off again and
            // release the operation's layer, both checked after the run loop is flushed.
            EXPECT_NE(layer->layerEditor(), nullptr);
            click(p.cancelButton);
            if (p.centerView)
                EXPECT_EQ(p.centerView->layer(), nullptr);
        });
        platform::RunLoop::runPendingActionsForTesting();
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(undo().canUndo());
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_FALSE(transitions()->lastOperationLayer());
        EXPECT_EQ(transitions()->count(declaration(index).prefix + "_cancelAction:"), 1);
    }
    EXPECT_TRUE(transitions()->commits.empty());
}

} // namespace

}  // namespace ZVTransitionFiltersManagerTest
