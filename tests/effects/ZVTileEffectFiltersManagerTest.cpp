// The tile palettes on a document whose layer is offset from the canvas:
// every opening at the defaults with a preview, the parameter table (the
// conversions, the fields, both styles of step buttons and their limits),
// the affine transform, the centre's comparison at whole pixels, the four
// Perspective corners, OK's pixels over the layer and the canvas, Cancel,
// and the fifteen menu actions.
#include "EffectPalettesTestSupport.h"

#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVTileEffectFiltersManager.h"
#include "model/IMMagickWand.h"
#include "tools/ZVSelectionController.h"

#include <cmath>
#include <numbers>

namespace ZVTileEffectFiltersManagerTest {

namespace {

using namespace effectstest;
using Tiles = Recording<ZVTileEffectFiltersManager>;

// Positions of the palettes in the manager's table, in the same order as the fifteen menu actions
// listed in the first test: the row for opTile is number 3 there and kOpTile is 3 here. Inserting
// or reordering a filter shifts these numbers.
constexpr std::size_t kAffineClamp = 0, kAffineTile = 1, kKaleidoscope = 2, kOpTile = 3, kPerspective = 5,
                      kTriangle = 6, kEightfold = 7, kFourfoldTranslated = 10;

// The layer: 14 × 12 at (−3, 5) over the 20 × 20 canvas (y down), each
// pixel its own colour.
constexpr int kLayerX = -3, kLayerY = 5, kLayerWidth = 14, kLayerHeight = 12;

// Channels stand in the byte order of the layer's pixels, blue first. They are ints so that a
// failure message prints numbers and not characters.
struct Colour {
    int b, g, r, a;
    friend bool operator==(const Colour&, const Colour&) = default;
};
// Distinct for each pixel of the layer: the largest values are 13 × 17 = 221 for blue and 11 × 19
// = 209 for green, so the mask never wraps. A layer wider than 16 columns would wrap blue back to
// low values.
Colour colourAt(int column, int row) { return {(column * 17) & 255, (row * 19) & 255, 200, 255}; }

// Each test gets a fresh document with the offset, patterned layer, a real selection controller
// and a recording manager in place of the plain one. SetUp replaces the model's collaborators, so
// TearDown has to put them back.
class TileEffectFiltersManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be checked
        // again here before the document is touched.
        if (IsSkipped())
            return;
        // The setter returns the set it replaces, so passing an empty one reads the current
        // collaborators. The copy is kept before the factory is changed, and the edited set is
        // then installed in place of the empty one.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        savedModel = model;
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        // A document made now has the selection controller.
        openDocument({kCanvas, kCanvas});
        // A fatal assertion inside openDocument leaves only that function. Without this check the
        // lines below would go on with a document that may not have opened.
        ASSERT_FALSE(HasFatalFailure());
        auto buffer = ZVImageBuffer::initWithSize({kLayerWidth, kLayerHeight});
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x) {
                // Rows are addressed through rowBytes because a row may be padded beyond 14 × 4 =
                // 56 bytes.
                auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes() + 4 * x;
                const Colour c = colourAt(x, y);
                p[0] = std::uint8_t(c.b), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.r), p[3] = std::uint8_t(c.a);
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setLayerOrigin({kLayerX, kLayerY});
        layer->setDirty(true);
        ZVCanvasRopeTarget::install();
        useRecording<ZVTileEffectFiltersManager>("ZVTileEffectFiltersManager");
    }
    void TearDown() override
    {
        // Clears the provider before the base teardown. The collaborators go back last, so the
        // base teardown still runs with the set this fixture installed.
        ZVRopeControl::setMainCanvasProvider({});
        EffectPaletteFixture::TearDown();
        IMMagickWand::setCollaborators(savedModel);
    }

    Tiles* tiles() const { return managerOf<ZVTileEffectFiltersManager>("ZVTileEffectFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return tiles()->palette(filter); }
    // Acts as a user's drag. The position is set before the change is announced, so handlers run
    // by the announcement find the new point.
    static void moveRope(ZVRopeControl* rope, platform::Point to)
    {
        rope->setRopePosToLayerPoint(to);
        rope->_notifyAboutRopeChange();
    }
    static QString text(const ZVEffectFilterManager::Palette& p, std::size_t k) { return p.valueFields[k]->stringValue(); }

    IMMagickWand::Collaborators savedModel;
};

// ---- Opening ----

TEST_F(TileEffectFiltersManagerTest, EveryMenuActionOpensItsPaletteAtTheDefaultsWithAPreviewEvenAfterOtherValues)
{
    // The row number is also the filter's index in the manager. The engine name is what the first
    // filter of the preview chain must report.
    const struct {
        const char* action;
        const char* engine;
    } palettes[] = {
        {"filter_tile_affineClamp:", "CIAffineClamp"},
        {"filter_tile_affineTile:", "CIAffineTile"},
        {"filter_tile_kaleidoscope:", "CIKaleidoscope"},
        {"filter_tile_opTile:", "CIOpTile"},
        {"filter_tile_parallelogram:", "CIParallelogramTile"},
        {"filter_tile_perspective:", "CIPerspectiveTile"},
        {"filter_tile_triangle:", "CITriangleTile"},
        {"filter_tile_eightfold:", "CIEightfoldReflectedTile"},
        {"filter_tile_fourfold:", "CIFourfoldReflectedTile"},
        {"filter_tile_fourfoldrot:", "CIFourfoldRotatedTile"},
        {"filter_tile_fourfoldtrans:", "CIFourfoldTranslatedTile"},
        {"filter_tile_gliderefl:", "CIGlideReflectedTile"},
        {"filter_tile_sixfoldrefl:", "CISixfoldReflectedTile"},
        {"filter_tile_sixfoldrot:", "CISixfoldRotatedTile"},
        {"filter_tile_twelvefoldrefl:", "CITwelvefoldReflectedTile"},
    };
    // Captured across all fifteen palettes, so that the check after the loop finds a message about
    // an unknown input whichever filter caused it.
    testing::internal::CaptureStderr();
    for (const auto& p : palettes) {
        std::vector<float> openingValues;
        // The first opening records the converted values and is left through OK with everything
        // moved. The second must come back to the same defaults and is cancelled, which shows that
        // neither sliders nor points carry over.
        for (int opening = 0; opening < 2; ++opening) {
            runModal([&] { controller->perform(p.action); },
                     [&] {
                         // A failed ASSERT returns from this lambda only, not from the test.
                         ASSERT_TRUE(tiles() && tiles()->openFilter()) << p.action;
                         const std::size_t open = *tiles()->openFilter();
                         const auto& declaration = tiles()->declarations()[open];
                         ASSERT_EQ(tiles()->previews.size(), 1u) << p.action << ": previewed at once";
                         EXPECT_EQ(tiles()->previews[0][0]->name(), p.engine);
                         // The crop is added only by OK, whose chain holds two filters: the tile
                         // and then CICrop.
                         EXPECT_EQ(tiles()->previews[0].size(), 1u) << "no crop in a preview";
                         for (std::size_t k = 0; k < declaration.parameters.size(); ++k)
                             EXPECT_EQ(palette(open).sliders[k]->doubleValue(), declaration.parameters[k].defaultValue)
                                 << p.action << " " << k;
                         // Slider positions alone would not prove the reset, so the values after
                         // conversion are compared too, and exactly, as floats.
                         if (opening == 0)
                             openingValues = tiles()->convertedValues(open);
                         else
                             EXPECT_EQ(tiles()->convertedValues(open), openingValues);
                         drain();
                         // Leave the palette with other values and points.
                         for (std::size_t k = 0; k < declaration.parameters.size(); ++k)
                             slide(palette(open).sliders[k], declaration.parameters[k].maximum);
                         // Empty for palettes without corner ropes, so the loop does nothing
                         // there. The centre below is likewise tested for null, since not every
                         // palette has to have one.
                         for (ZVRopeControl* corner : palette(open).points)
                             moveRope(corner, {1, 2});
                         if (ZVRopeControl* centre = palette(open).centerView)
                             moveRope(centre, {3, 4});
                         drain();
                         click(opening == 0 ? palette(open).okButton : palette(open).cancelButton);
                     });
            // The same recording manager serves the next opening, which again expects exactly one
            // preview.
            tiles()->previews.clear();
        }
        // Takes back the commit of the first opening, so that the next filter starts from the
        // untouched layer. The cancelled opening left nothing to undo.
        if (undo().canUndo())
            undo().undo();
    }
    // Fetching the text also ends the capture, so it happens once, after the last palette.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("has no input"), std::string::npos) << log;
}

TEST_F(TileEffectFiltersManagerTest, AnIdentifierOfNoneOfTheFifteenOpensNoPanel)
{
    // The menus find the record ignoring case; the manager matches exactly.
    controller->showPalleteOfFilter("kaleidoscope");
    // The manager exists although no panel opened: the lower-case name got past the menus' lookup
    // and was turned down only by the manager's own comparison.
    ASSERT_TRUE(tiles());
    tiles()->showPalleteForFilter("Twirl Distortion");
    EXPECT_FALSE(tiles()->openFilter());
    EXPECT_TRUE(tiles()->previews.empty());
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    EXPECT_FALSE(palette(kKaleidoscope).panel->isVisible());
    EXPECT_EQ(layer->layerEditor(), nullptr);
}

// ---- The parameter table ----

TEST_F(TileEffectFiltersManagerTest, KaleidoscopeHandsItsCountTruncatedAndStepsStopAtItsLimits)
{
    runPalette("Kaleidoscope", [&] {
        // Slider 0 is the count, handed on as a whole number from 1 to 64. Slider 1 is the angle
        // in degrees.
        const auto& p = palette(kKaleidoscope);
        EXPECT_EQ(text(p, 0), "6");
        slide(p.sliders[0], 6.7);
        // The comparison uses the converted value: 6.7 truncates to the 6 of the opening preview,
        // so that preview stays the only one.
        ASSERT_EQ(tiles()->previews.size(), 1u) << "6.7 hands the 6 already shown";
        EXPECT_EQ(text(p, 0), "6");
        drain();
        // A step starts from the whole number.
        click(p.increaseButtons[0]);
        // The slider still stood at 6.7. The step truncates to 6 and adds 1, giving 7 and not 7.7.
        EXPECT_EQ(p.sliders[0]->doubleValue(), 7.0);
        ASSERT_EQ(tiles()->previews.size(), 2u);
        EXPECT_EQ(number(tiles()->previews[1][0], "inputCount"), 7.0);
        EXPECT_EQ(tiles()->count("kaleidoscope_countAdjustAction:"), 1);
        drain();
        // Starting positions from which the step would leave the range. At 1.6 the whole number is
        // 1 and one less is 0, so the step is refused and the slider keeps 1.6 without being
        // pulled to 1.
        const struct {
            double at;
            bool plus;
        } limits[] = {{1, false}, {64, true}, {1.6, false}, {64.0, true}};
        for (const auto& l : limits) {
            slide(p.sliders[0], l.at);
            drain();
            // Counted after the slide has drained, so that only a preview caused by the click
            // could change the number.
            const std::size_t previews = tiles()->previews.size();
            click(l.plus ? p.increaseButtons[0] : p.decreaseButtons[0]);
            EXPECT_EQ(p.sliders[0]->doubleValue(), l.at) << l.at;
            drain();
            EXPECT_EQ(tiles()->previews.size(), previews) << l.at;
        }
        // The angle: exactly 0.0174 per degree, 180 acting as 179.45°.
        slide(p.sliders[1], 180);
        // Compared exactly in float: 180 × 0.0174 is 3.132 radians, a little short of π. A
        // conversion by π / 180 would fail here.
        EXPECT_EQ(float(number(tiles()->previews.back()[0], "inputAngle")), 180.0f * 0.0174f);
        EXPECT_NEAR(number(tiles()->previews.back()[0], "inputAngle") * 180 / std::numbers::pi, 179.45, 0.01);
        drain();
        click(p.cancelButton);
    });
}

TEST_F(TileEffectFiltersManagerTest, TheFieldsShowTheirFormats)
{
    // Whole-number fields truncate toward zero: −45.9 shows -45, and −0.5 shows 0 without a sign.
    // Op Tile's second field shows ten times the slider, so 0.35 gives 3. The affine scale and
    // stretch sliders hold exponents of ten: 0.5 shows 3.16 and −1 shows 0.10, padded to five
    // characters.
    const struct {
        const char* filter;
        std::size_t index;
        std::vector<std::pair<double, const char*>> slider; // per slider: a value and its text, or none
        std::vector<const char*> opening;
    } cases[] = {
        {"Op Tile", kOpTile, {{-45.9, "-45"}, {0.35, "3"}, {999.9, "999"}}, {"0", "28", "65"}},
        {"Affine Clamp", kAffineClamp, {{12.5, "12"}, {-2, " 0.01"}, {2, "100.00"}, {-9.5, "-9"}},
         {"0", " 0.40", " 1.00", "0"}},
        {"Affine Tile", kAffineTile, {{0, "0"}, {0.5, " 3.16"}, {-1, " 0.10"}, {3, "3"}}, {"0", " 0.40", " 1.00", "0"}},
        {"Triangle Tile", kTriangle, {{150.8, "150"}, {-0.5, "0"}}, {"100", "0"}},
    };
    for (const auto& c : cases) {
        runPalette(c.filter, [&] {
            const auto& p = palette(c.index);
            // The opening texts are read before any slider moves, because the loop after this one
            // overwrites them.
            for (std::size_t k = 0; k < c.opening.size(); ++k)
                EXPECT_EQ(text(p, k), c.opening[k]) << c.filter << " " << k;
            for (std::size_t k = 0; k < c.slider.size(); ++k) {
                slide(p.sliders[k], c.slider[k].first);
                EXPECT_EQ(text(p, k), c.slider[k].second) << c.filter << " " << k;
                drain();
            }
            click(p.cancelButton);
        });
    }
}

TEST_F(TileEffectFiltersManagerTest, TheAffineTransformIsTheHandComputedMatrixAnchoredAtTheRopePoint)
{
    // The matrix alone.
    {
        // The arguments are scale 2, angle 0.5 in radians, stretch 3, skew 0.25 and the anchor
        // point. All are exact in binary, so passing them as floats costs nothing and the results
        // can be compared as doubles.
        const ci::AffineTransform made =
            ZVTileEffectFiltersManager::getAffineTransformFromValues(2, 0.5f, 3, 0.25f, 7, 9);
        const double s = std::sin(0.5), c = std::cos(0.5);
        // Stretch and skew act on the first column only, while scale acts on both. Here a is
        // (0.8776 − 0.25 × 0.4794) × 6, about 4.546, and d is 0.8776 × 2, about 1.755.
        EXPECT_DOUBLE_EQ(made.a, (c - 0.25 * s) * 3 * 2);
        EXPECT_DOUBLE_EQ(made.b, (s + 0.25 * c) * 3 * 2);
        EXPECT_DOUBLE_EQ(made.c, -s * 2);
        EXPECT_DOUBLE_EQ(made.d, c * 2);
        EXPECT_EQ(made.tx, 7);
        EXPECT_EQ(made.ty, 9);
    }

    runPalette("Affine Tile", [&] {
        const auto& p = palette(kAffineTile);
        // Reads the first filter of the chain, which is the tile in a preview and in a commit
        // alike.
        const auto transformOf = [&](const Chain& chain) {
            return chain.at(0)->valueForKey("inputTransform").toTransform();
        };
        ASSERT_EQ(tiles()->previews.size(), 1u);
        const ci::Vector centre = p.centerView->vector();
        const ci::AffineTransform opening = transformOf(tiles()->previews[0]);
        EXPECT_FLOAT_EQ(float(opening.a), 0.4f) << "scale 0.4, stretch 1";
        EXPECT_FLOAT_EQ(float(opening.d), 0.4f);
        // The translation is the rope's own point, so the tiling is anchored where the user sees
        // the centre.
        EXPECT_EQ(opening.tx, centre.X());
        EXPECT_EQ(opening.ty, centre.Y());
        drain();
        // The angle is still 0 and its cosine 1, so d is the scale alone: 10 to the −2 gives 0.01
        // and 10 to the 2 gives 100.
        const struct {
            std::size_t slider;
            double value;
            float scale;
        } scales[] = {{1, -2, 0.01f}, {1, 2, 100.0f}};
        for (const auto& e : scales) {
            slide(p.sliders[e.slider], e.value);
            EXPECT_EQ(float(transformOf(tiles()->previews.back()).d), e.scale) << e.value;
            drain();
        }
        // Chosen values: angle 30 (× 0.0174), scale 10^0.3, stretch 10^−0.5, skew 2; the point moved.
        slide(p.sliders[0], 30);
        slide(p.sliders[1], 0.3);
        slide(p.sliders[2], -0.5);
        slide(p.sliders[3], 2);
        moveRope(p.centerView, {4, 6});
        drain();
        click(p.okButton);
    });
    ASSERT_EQ(tiles()->commits.size(), 1u);
    const Chain& chain = tiles()->commits[0];
    ASSERT_EQ(chain.size(), 2u);
    const ci::AffineTransform t = chain[0]->valueForKey("inputTransform").toTransform();
    // The expected values are rounded to float at the same places as the palette's conversions.
    // The angle is 30 × 0.0174 = 0.522 radians, the scale about 1.995 and the stretch about 0.316.
    const double angle = double(30.0f * 0.0174f), scale = double(float(std::pow(10.0, double(0.3f))));
    const double stretch = double(float(std::pow(10.0, -0.5)));
    const double s = std::sin(angle), c = std::cos(angle);
    EXPECT_NEAR(t.a, (c - 2 * s) * stretch * scale, 1e-6);
    EXPECT_NEAR(t.b, (s + 2 * c) * stretch * scale, 1e-6);
    EXPECT_NEAR(t.c, -s * scale, 1e-6);
    EXPECT_NEAR(t.d, c * scale, 1e-6);
    EXPECT_EQ(t.tx, 4);
    EXPECT_EQ(t.ty, 6);
}

// The tens digit of a tag names the parameter, counted from 1, and the ones digit the direction, 1
// for up and 0 for down. So 11 raises the first parameter and 20 lowers the second.
TEST_F(TileEffectFiltersManagerTest, TheTaggedButtonsPickTheirParameterByTheTensAndIgnoreOthers)
{
    runPalette("Eightfold Reflected Tile", [&] {
        const auto& p = palette(kEightfold);
        ASSERT_EQ(p.sliders.size(), 2u);
        EXPECT_EQ(p.increaseButtons[0]->tag(), 11);
        EXPECT_EQ(p.decreaseButtons[1]->tag(), 20);
        drain();
        // The rows build on each other: the angle goes 0, 1, 2, 1 and then the width goes from 100
        // to 99. Tag 31 names a third parameter, which this palette lacks, and 5 has no tens
        // digit, so both leave sliders and previews alone.
        const struct {
            int tag;
            double angle, width;
            bool previews;
        } presses[] = {
            {11, 1, 100, true}, {11, 2, 100, true}, {10, 1, 100, true}, {20, 1, 99, true},
            {31, 1, 99, false}, {5, 1, 99, false},
        };
        for (const auto& press : presses) {
            const std::size_t before = tiles()->previews.size();
            // The parameter index passed is 0 throughout, yet tag 20 changes the second slider,
            // which shows that the tag decides.
            tiles()->adjustButtonAction(kEightfold, 0, press.tag);
            EXPECT_EQ(p.sliders[0]->doubleValue(), press.angle) << press.tag;
            EXPECT_EQ(p.sliders[1]->doubleValue(), press.width) << press.tag;
            EXPECT_EQ(tiles()->previews.size(), before + (press.previews ? 1 : 0)) << press.tag;
            drain();
        }
        // The angle stands at 1 degree and is converted by π / 180 here, not by the 0.0174 that
        // Kaleidoscope uses.
        EXPECT_EQ(float(number(tiles()->previews.back()[0], "inputAngle")), float(std::numbers::pi / 180.0));
        // All six presses are recorded, including the two that had no effect.
        EXPECT_EQ(tiles()->count("eightfold_buttonAdjustAction:"), 6);
        // At a limit the step changes nothing.
        slide(p.sliders[1], 200);
        drain();
        const std::size_t before = tiles()->previews.size();
        click(p.increaseButtons[1]);
        EXPECT_EQ(p.sliders[1]->doubleValue(), 200.0);
        drain();
        EXPECT_EQ(tiles()->previews.size(), before);
        click(p.cancelButton);
    });
}

// ---- The centre ----

TEST_F(TileEffectFiltersManagerTest, AMovedCentrePreviewsAndOneAtThePreviewedWholePixelDoesNot)
{
    runPalette("Kaleidoscope", [&] {
        ZVRopeControl* centre = palette(kKaleidoscope).centerView;
        drain();
        ASSERT_EQ(tiles()->previews.size(), 1u);
        moveRope(centre, {4, 7});
        ASSERT_EQ(tiles()->previews.size(), 2u);
        EXPECT_EQ(tiles()->previews[1][0]->valueForKey("inputCenter").toVector(), ci::Vector(4, 7));
        EXPECT_EQ(tiles()->count("kaleidoscope_centerHasChanged:"), 1);
        drain();
        // Rounds to (4, 7), the centre already previewed. Truncation would give (4, 6) and a new
        // preview. The handler still runs, hence its count of 2 with no third preview.
        moveRope(centre, {4.3, 6.6});
        drain();
        EXPECT_EQ(tiles()->previews.size(), 2u) << "rounds to the previewed centre";
        EXPECT_EQ(tiles()->count("kaleidoscope_centerHasChanged:"), 2);
        click(palette(kKaleidoscope).cancelButton);
    });
}

// The corners keep one order throughout: top left, top right, bottom left, bottom right. The y
// axis points up, so the top corners have the larger y, 15 against 5.
TEST_F(TileEffectFiltersManagerTest, PerspectiveCornersStartAtTheQuarterPointsPreviewWhenMovedAndReset)
{
    runPalette("Perspective Tile", [&] {
        const auto& corners = palette(kPerspective).points;
        ASSERT_EQ(corners.size(), 4u);
        // The whole 20 × 20 canvas in view at zoom 1: a quarter is 5 pixels.
        const ci::Vector places[4] = {{5, 15}, {15, 15}, {5, 5}, {15, 5}};
        const char* keys[4] = {"inputTopLeft", "inputTopRight", "inputBottomLeft", "inputBottomRight"};
        ASSERT_EQ(tiles()->previews.size(), 1u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(corners[k]->layer(), layer) << k;
            EXPECT_EQ(corners[k]->vector(), places[k]) << k;
            EXPECT_EQ(tiles()->previews[0][0]->valueForKey(keys[k]).toVector(), places[k]) << keys[k];
        }
        // Placing four corners at opening causes one update, not one for each corner.
        EXPECT_EQ(tiles()->count("perspective_update"), 1);
        drain();
        EXPECT_EQ(tiles()->previews.size(), 1u);
        for (std::size_t k = 0; k < 4; ++k) {
            moveRope(corners[k], {places[k].X() + 1, places[k].Y() - 2});
            // The opening preview plus one for each corner moved so far: after the first move,
            // with k at 0, there are 2.
            ASSERT_EQ(tiles()->previews.size(), 2 + k) << "corner " << k;
            EXPECT_EQ(tiles()->previews.back()[0]->valueForKey(keys[k]).toVector(),
                      ci::Vector(places[k].X() + 1, places[k].Y() - 2));
            drain();
        }
        EXPECT_EQ(tiles()->count("perspective_centerHasChanged:"), 4);
        click(palette(kPerspective).resetButton);
        EXPECT_EQ(tiles()->count("perspective_resetAction:"), 1);
        // One at opening, four from the moved corners and one from the reset.
        ASSERT_EQ(tiles()->previews.size(), 6u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(corners[k]->vector(), places[k]) << k;
            EXPECT_EQ(tiles()->previews.back()[0]->valueForKey(keys[k]).toVector(), places[k]) << keys[k];
        }
        drain();
        // Reset forgets the last preview: the same corners preview again.
        click(palette(kPerspective).resetButton);
        EXPECT_EQ(tiles()->previews.size(), 7u);
        drain();
        click(palette(kPerspective).cancelButton);
        // The ropes outlive the closed palette but must no longer be attached to the layer.
        for (ZVRopeControl* corner : corners)
            EXPECT_EQ(corner->layer(), nullptr);
    });
}

// ---- OK and Cancel ----

TEST_F(TileEffectFiltersManagerTest, OKCoversTheLayerAndTheCanvasWithTheTilingInOneUndoStep)
{
    // Taken before the palette opens, to be compared with the bytes after the undo.
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Fourfold Translated Tile", [&] {
        const auto& p = palette(kFourfoldTranslated);
        slide(p.sliders[2], 5);
        moveRope(p.centerView, {2, 6});
        drain();
        click(p.okButton);
    });
    // OK's remaining work is run here, before the layer's rectangle and pixels are read.
    platform::RunLoop::runPendingActionsForTesting();
    // The union of (−3, 5, 14, 12) and the 20 × 20 canvas, y down.
    const platform::Rect rect = layer->layerRect();
    // The layer covers x from −3 to 11 and y from 5 to 17, the canvas 0 to 20 both ways. Together
    // that is x from −3 to 20, 23 wide, and y from 0 to 20.
    EXPECT_EQ(rect, platform::Rect(-3, 0, 23, 20));
    // Every pixel is the one of the 5-pixel cell at (2, 6) (y up) it repeats.
    const auto& holder = layer->layerPixelsHolder();
    int wrong = 0;
    for (int row = 0; row < int(rect.size.height); ++row)
        for (int column = 0; column < int(rect.size.width); ++column) {
            const int x = column + int(rect.origin.x);
            const int yUp = kCanvas - 1 - (row + int(rect.origin.y));
            // The remainder in C++ keeps the sign of the dividend, so 5 is added and the remainder
            // taken again. For x = −2, −4 % 5 is −4, which becomes 1, so the source column is 3.
            // Sources stay within x 2 to 6 and y 6 to 10, all inside the original layer.
            const int sx = 2 + (((x - 2) % 5) + 5) % 5, syUp = 6 + (((yUp - 6) % 5) + 5) % 5;
            // Back to the layer's own pixels, rows from its top.
            const Colour want = colourAt(sx - kLayerX, (kCanvas - 1 - syUp) - kLayerY);
            const auto* px = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(row) * holder->rowBytes() +
                             4 * column;
            const Colour got{px[0], px[1], px[2], px[3]};
            // Every mismatch is counted, but only the first three are printed, so a wholly wrong
            // image doesn't flood the log with 460 messages.
            if (got != want && ++wrong <= 3)
                ADD_FAILURE() << "at " << x << "," << row + int(rect.origin.y) << ": " << got.b << " " << got.g << " "
                              << got.r << " " << got.a << " want " << want.b << " " << want.g;
        }
    EXPECT_EQ(wrong, 0);

    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Fourfold Translated Tile");
    ASSERT_TRUE(delegate.getLastFilterInfo());
    const QVariantList filters = delegate.getLastFilterInfo()->value("__filters").toList();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].value<ZVFilterOperation::FilterPointer>()->name(), "CIFourfoldTranslatedTile");
    // A tile filter's output has no bounds, so the committed chain needs the crop after it to
    // become a finite layer.
    EXPECT_EQ(filters[1].value<ZVFilterOperation::FilterPointer>()->name(), "CICrop");
    EXPECT_EQ(tiles()->commitCrops, QStringList{"[0 0 0 0]"});
    EXPECT_EQ(delegate.getFilterManagerClass(), "ZVTileEffectFiltersManager");
    undo().undo();
    // The commit enlarged the layer, so the undo has to bring back its rectangle as well as its
    // pixels.
    EXPECT_EQ(layer->layerRect(), platform::Rect(kLayerX, kLayerY, kLayerWidth, kLayerHeight));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo()) << "one step";
}

TEST_F(TileEffectFiltersManagerTest, CancelAfterSeveralPreviewsLeavesTheLayerAndLetsGoOfRopesAndMask)
{
    // The cast succeeds only because SetUp installed the factory before it opened the document.
    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    ASSERT_TRUE(selection);
    // The selection has to exist before the palette opens, since the layer mask is captured at
    // opening.
    selection->selectRect({2, 2, 10, 10}, IMSelectionServices::kModeNew);
    platform::RunLoop::runPendingActionsForTesting();
    // Only the palette's steps count.
    undo().removeAllActions();
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Twelvefold Reflected Tile", [&] {
        EXPECT_TRUE(tiles()->getLayerMask()) << "captured at opening";
        // Row 14 of the menu table, the last: three after the glide-reflected tile at 11.
        const auto& p = palette(11 + 3);
        EXPECT_TRUE(p.centerView->rope()) << "on the canvas";
        slide(p.sliders[0], 30);
        drain();
        slide(p.sliders[1], 7);
        drain();
        moveRope(p.centerView, {8, 9});
        drain();
        // One at opening, then one each for the two sliders and the moved centre.
        EXPECT_EQ(tiles()->previews.size(), 4u);
        EXPECT_NE(layer->layerEditor(), nullptr);
        click(p.cancelButton);
        EXPECT_EQ(p.centerView->layer(), nullptr);
        EXPECT_FALSE(p.centerView->rope()) << "taken down";
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(tiles()->getLayerMask()) << "released";
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(layer->layerRect(), platform::Rect(kLayerX, kLayerY, kLayerWidth, kLayerHeight));
    // Holds only because the selection's own undo step was removed before the palette opened.
    // Cancel adds none.
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_TRUE(tiles()->commits.empty());
}

} // namespace

}  // namespace ZVTileEffectFiltersManagerTest
