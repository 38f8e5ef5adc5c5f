// The adjustments manager on its real palettes over a two-layer document:
// which identifiers open a palette and how the slices pause around each
// opening, the Image menu, the palettes' opening previews, value fields, step
// buttons and Reset, the preview cycle with actions queued in the modal run,
// and OK and Cancel with and without a selection.
#include "AdjustmentPalettesTestSupport.h"

#include "ci/Context.h"

#include <QMenu>
#include <QMenuBar>

namespace ZVImageGroupFiltersManagerTest {

namespace {

using namespace adjustmentstest;

// The tests share one manager across several palettes within a test, so its lists of previews and
// commits grow from one opening to the next unless a test clears them.
class ImageGroupFiltersManagerTest : public AdjustmentPaletteFixture {};

// The order is that of Block: a position in this list is used as a Block value and the other way
// round, so a new entry must go in the same place in both. Trailing spaces count. "Hue And
// Saturation" is 7 and "Hue And Saturation " is 10; "Colorize " is 11 and "Colorize" is 12.
constexpr const char* kIdentifiers[] = {"Brightness And Contrast", "Exposure", "Posterize", "Threshold",
                                        "Shadow / Highlight", "Color Balance", "Levels", "Hue And Saturation",
                                        "Curves", "Channel Mixer", "Hue And Saturation ", "Colorize ", "Colorize"};

TEST_F(ImageGroupFiltersManagerTest, EachIdentifierOpensItsPaletteBetweenOnePauseAndResumeOfTheSlices)
{
    for (std::size_t block = 0; block < std::size(kIdentifiers); ++block) {
        // Cleared for each palette, so the list holds the calls of one opening and a second pause
        // would be seen.
        slices.calls.clear();
        // The body runs inside the modal run, and the click on Cancel ends it. What is checked
        // after runPalette therefore holds once the palette has closed.
        runPalette(kIdentifiers[block], [&] {
            ASSERT_TRUE(manager()->openFilter());
            EXPECT_EQ(*manager()->openFilter(), block) << kIdentifiers[block];
            EXPECT_TRUE(palette(Block(block)).panel->isVisible());
            // The panel must be the modal window itself, not merely visible.
            EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), palette(Block(block)).panel);
            EXPECT_EQ(slices.calls, QStringList{"begin"}) << "paused before the modal run";
            click(palette(Block(block)).cancelButton);
        });
        // The resume has to come after the modal run: the body saw "begin" alone.
        EXPECT_EQ(slices.calls, (QStringList{"begin", "end"})) << kIdentifiers[block];
    }
}

TEST_F(ImageGroupFiltersManagerTest, IdentifiersWithoutAPaletteStartNoModalRunYetPauseAndResumeTheSlices)
{
    // Made by the first choice; the filters controller matches in any case.
    const std::vector<std::uint8_t> before = bytes();
    for (const char* identifier : {"Replace Color ", "brightness and contrast", "Shadow / highlight"}) {
        slices.calls.clear();
        // The timer belongs to this object. When the object goes at the end of the pass, a timer
        // that has not fired goes with it and cannot touch the pass's local variables later.
        QObject scope;
        bool modal = false;
        // The timer fires if an event loop starts, which is what a modal run would do. It notes
        // the fact and aborts the run, so a palette opened by mistake fails the test instead of
        // blocking it.
        QTimer::singleShot(0, &scope, [&] {
            if (QWidget* window = ZVApplication::sharedApplication()->modalWindow()) {
                modal = true;
                ZVApplication::sharedApplication()->abortModal();
                window->hide();
            }
        });
        controller->showPalleteOfFilter(QLatin1String(identifier));
        // A choice without a palette still creates the manager.
        ASSERT_TRUE(manager()) << identifier;
        EXPECT_FALSE(modal) << identifier;
        EXPECT_FALSE(manager()->openFilter());
        EXPECT_EQ(slices.calls, (QStringList{"begin", "end"})) << identifier;
    }
    slices.calls.clear();
    // Goes to the manager directly, past the controller's matching of names, with an identifier
    // that is not in the list above. The pause and resume are expected all the same.
    manager()->showPalleteForFilter(QStringLiteral("Vibrance"));
    EXPECT_EQ(slices.calls, (QStringList{"begin", "end"})) << "an unknown name";
    // Draining first makes sure that no late preview is missed by the checks that follow.
    drain();
    EXPECT_TRUE(manager()->previews.empty());
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(ImageGroupFiltersManagerTest, TheImageMenuEnablesTheTwelvePalettesAndKeepsTheOtherAdjustmentsOff)
{
    // A copy of the pointer goes into the source, so the layer stays alive for as long as the
    // source is installed.
    const std::shared_ptr<IMBitmapLayer> edited = layer;
    ZVLayerEditor::setLayerForEditingSource([edited]() -> std::shared_ptr<IMBaseLayer> { return edited; });
    QMenuBar bar;
    QMenu* menu = controller->installImageMenu(&bar);
    ASSERT_TRUE(menu);
    // The items are enabled or disabled when the menu is about to show, so the signal is sent by
    // hand and the menu never has to appear.
    Q_EMIT menu->aboutToShow();
    // The source is set on the class and not on an object, so it is removed as soon as the menu
    // has been updated and cannot reach another test.
    ZVLayerEditor::setLayerForEditingSource({});
    const QStringList enabled{"image_brightnessAndContrast:", "image_exposure:", "image_posterize:",
                              "image_threshold:", "image_ShadowHighlights:", "image_colorBalance:",
                              "image_Levels:", "image_newHueAndSaturation:", "image_curves:",
                              "image_hueAndSaturation:", "image_newColorize:", "image_channelMixer:",
                              "image_colorize:", "image_selectColor:", "image_newReplaceColor:"};
    // Every adjustment item has its palette now.
    const QStringList disabled{};
    int seen = 0;
    for (QAction* item : menu->actions()) {
        // Items are recognised by their action property, so a change of title or position does not
        // matter here.
        const QString action = item->property(ZVFiltersController::ActionProperty).toString();
        if (enabled.contains(action)) {
            EXPECT_TRUE(item->isEnabled()) << action.toStdString();
            ++seen;
        } else if (disabled.contains(action)) {
            EXPECT_FALSE(item->isEnabled()) << action.toStdString();
            ++seen;
        }
    }
    // The loop checks just the items it finds. Without this count, an adjustment absent from the
    // menu would pass unnoticed.
    EXPECT_EQ(seen, enabled.size() + disabled.size());
}

TEST_F(ImageGroupFiltersManagerTest, PosterizeAndThresholdPreviewAtOpeningTheOthersDoNot)
{
    // A negative value marks a palette that must open without a preview. Its key stays unused.
    const struct {
        Block block;
        const char* key;
        double value; // of the opening preview; none when negative
    } cases[] = {{Block::BrightnessAndContrast, "", -1},
                 {Block::Exposure, "", -1},
                 {Block::Posterize, "inputLevels", 2},
                 {Block::Threshold, "threshold", 128.0 / 255.0}};
    for (const auto& c : cases) {
        // The first pass has no manager yet. Later passes must drop the previews of the palette
        // before.
        if (manager())
            manager()->previews.clear();
        runPalette(kIdentifiers[c.block], [&] {
            if (c.value < 0) {
                EXPECT_TRUE(manager()->previews.empty()) << kIdentifiers[c.block];
                EXPECT_EQ(layer->layerEditor(), nullptr);
            } else {
                ASSERT_EQ(manager()->previews.size(), 1u) << kIdentifiers[c.block];
                // The first index picks the preview and the second the filter in its chain.
                // Threshold passes its level as a fraction, so 128 arrives as 128 / 255, about
                // 0.502.
                EXPECT_FLOAT_EQ(float(number(manager()->previews[0][0], c.key)), float(c.value));
                EXPECT_TRUE(previewImage());
            }
            // The opening preview queues a follow-up that compares the controls with what was last
            // shown. Nothing has changed, so the count must stay as it was.
            drain();
            EXPECT_EQ(manager()->previews.size(), c.value < 0 ? 0u : 1u) << "the follow-up finds nothing new";
            click(palette(c.block).cancelButton);
        });
    }
}

TEST_F(ImageGroupFiltersManagerTest, ShadowHighlightPreviewsAtOpeningOnlyWhenTheAmountsDifferFromTheLastPreview)
{
    // Clears the recorded previews, opens the palette, runs the given checks and cancels. The
    // amounts last previewed are kept by the manager apart from this list, and the four openings
    // below build on each other through them, so their order matters.
    const auto open = [&](const std::function<void()>& whileUp) {
        if (manager())
            manager()->previews.clear();
        runPalette("Shadow / Highlight", [&] {
            whileUp();
            click(palette(Block::ShadowHighlight).cancelButton);
        });
    };
    // The sliders open at 1 and the remembered amounts are still 0. They differ, so the palette
    // previews.
    open([&] {
        ASSERT_EQ(manager()->previews.size(), 1u) << "nothing previewed before: amounts 0";
        const Chain& chain = manager()->previews[0];
        EXPECT_EQ(chain[0]->name(), "CIHighlightShadow");
        const struct {
            const char* key;
            double value;
        } inputs[] = {{"inputShadowAmount", 1},     {"inputHighlightAmount", 1}, {"inputShadowTonalWidth", 1},
                      {"inputShadowRadius", 1},     {"inputHighlightTonalWidth", 1},
                      {"inputHighlightRadius", 1},  {"inputColorCorrection", 0}, {"inputMidtoneContrast", 1}};
        for (const auto& input : inputs)
            EXPECT_EQ(number(chain[0], input.key), input.value) << input.key;
        // The neutral slider position 1 is shown as 0.
        EXPECT_EQ(palette(Block::ShadowHighlight).valueFields[0]->stringValue(), "0");
    });
    open([&] { EXPECT_TRUE(manager()->previews.empty()) << "the last preview showed (1, 1)"; });
    open([&] {
        EXPECT_TRUE(manager()->previews.empty());
        // Leaves (1.5, 1) as the last amounts previewed. Cancel does not take that back, which the
        // next opening relies on.
        slide(palette(Block::ShadowHighlight).sliders[0], 1.5);
        drain();
        EXPECT_EQ(manager()->previews.size(), 1u);
    });
    // The sliders are at (1, 1) again, which differs from the remembered (1.5, 1), so this opening
    // previews.
    open([&] { EXPECT_EQ(manager()->previews.size(), 1u) << "the last preview showed (1.5, 1)"; });
}

TEST_F(ImageGroupFiltersManagerTest, ValueFieldsShowTheirPalettesForms)
{
    // The palettes turn positions into text in different ways. Brightness and contrast subtract
    // 100 and round halves away from zero: 150.5 gives 50.5 and shows 51, 49.5 gives -50.5 and
    // shows -51. Posterize and Threshold cut the fraction off, so 2.6 shows 2. Shadow and
    // highlight show the distance from 1 in percent, so 0 is -100 and 2 is 100.
    const struct {
        Block block;
        std::size_t slider;
        double value;
        const char* text;
    } cases[] = {{Block::BrightnessAndContrast, 0, 0, "-100"},   {Block::BrightnessAndContrast, 0, 150.5, "51"},
                 {Block::BrightnessAndContrast, 1, 49.5, "-51"}, {Block::BrightnessAndContrast, 1, 200, "100"},
                 {Block::Exposure, 0, -37.5, "-38"},             {Block::Exposure, 0, 100, "100"},
                 {Block::Posterize, 0, 2.6, "2"},                {Block::Threshold, 0, 200.9, "200"},
                 {Block::ShadowHighlight, 0, 1, "0"},            {Block::ShadowHighlight, 0, 0, "-100"},
                 {Block::ShadowHighlight, 1, 2, "100"},          {Block::ShadowHighlight, 1, 1.255, "26"}};
    for (const auto& c : cases) {
        runPalette(kIdentifiers[c.block], [&] {
            slide(palette(c.block).sliders[c.slider], c.value);
            EXPECT_EQ(palette(c.block).valueFields[c.slider]->stringValue(), c.text)
                << kIdentifiers[c.block] << " at " << c.value;
            drain();
            click(palette(c.block).cancelButton);
        });
    }
    // The field truncates; the filter gets the slider's value as it is.
    manager()->previews.clear();
    runPalette("Posterize", [&] {
        slide(palette(Block::Posterize).sliders[0], 2.6);
        // Checked before draining, since the slide makes its preview at once.
        ASSERT_EQ(manager()->previews.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(manager()->previews[1][0], "inputLevels")), 2.6f);
        drain();
        click(palette(Block::Posterize).cancelButton);
    });
}

TEST_F(ImageGroupFiltersManagerTest, StepButtonsStopAtTheirLimitsAndThresholdStepsByOddAndEvenTags)
{
    // Where from and to are equal, the slider already stands at its limit for that direction. The
    // lower limits differ: contrast goes down to 0, Posterize to 2 and Threshold to 1.
    const struct {
        Block block;
        std::size_t slider;
        double from;
        bool plus;
        double to;
    } cases[] = {{Block::BrightnessAndContrast, 1, 200, true, 200}, {Block::BrightnessAndContrast, 0, 0, false, 0},
                 {Block::BrightnessAndContrast, 0, 150, true, 151}, {Block::BrightnessAndContrast, 1, 1, false, 0},
                 {Block::Exposure, 0, 100, true, 100},              {Block::Exposure, 0, -100, false, -100},
                 {Block::Posterize, 0, 30, true, 30},               {Block::Posterize, 0, 3, false, 2},
                 {Block::Threshold, 0, 255, true, 255},             {Block::Threshold, 0, 1, false, 1},
                 {Block::Threshold, 0, 100, true, 101}};
    for (const auto& c : cases) {
        runPalette(kIdentifiers[c.block], [&] {
            UmbraSlider* slider = palette(c.block).sliders[c.slider];
            slide(slider, c.from);
            // The slide's follow-up must be out of the way first, or the click could fall into an
            // unfinished preview cycle and start none.
            drain();
            const std::size_t previews = manager()->previews.size();
            click(c.plus ? palette(c.block).increaseButtons[c.slider] : palette(c.block).decreaseButtons[c.slider]);
            EXPECT_EQ(slider->doubleValue(), c.to) << kIdentifiers[c.block] << " from " << c.from;
            // A step that moves the slider previews once, and a step stopped at the limit does not
            // preview.
            EXPECT_EQ(manager()->previews.size(), previews + (c.to != c.from ? 1 : 0)) << kIdentifiers[c.block];
            drain();
            click(palette(c.block).cancelButton);
        });
    }
    // Threshold reads the tag alone: odd up, even down.
    runPalette("Threshold", [&] {
        UmbraSlider* slider = palette(Block::Threshold).sliders[0];
        ZVPlatformButton* button = palette(Block::Threshold).increaseButtons[0];
        // The slider opens at 128 and each click builds on the one before: 129, 128, 129, 128,
        // 127. Tags 11 and 10 show that the size of the tag has no influence, and 0 counts as
        // even.
        for (const auto& [tag, to] : {std::pair{3, 129.0}, {2, 128.0}, {11, 129.0}, {10, 128.0}, {0, 127.0}}) {
            button->setTag(tag);
            click(button);
            EXPECT_EQ(slider->doubleValue(), to) << "tag " << tag;
        }
        // The loop ends with tag 0, which would make the increase button step down.
        button->setTag(1);
        drain();
        click(palette(Block::Threshold).cancelButton);
    });
}

TEST_F(ImageGroupFiltersManagerTest, ResetPutsTheDefaultsBackAndShadowHighlightHasNeitherResetNorSteps)
{
    runPalette("Brightness And Contrast", [&] {
        const auto& controls = palette(Block::BrightnessAndContrast);
        // Both sliders are moved off 100, so Reset has two values to put back and is still
        // expected to preview just once.
        slide(controls.sliders[0], 130);
        drain();
        slide(controls.sliders[1], 40);
        drain();
        const std::size_t previews = manager()->previews.size();
        click(controls.resetButton);
        EXPECT_EQ(controls.sliders[0]->doubleValue(), 100.0);
        EXPECT_EQ(controls.sliders[1]->doubleValue(), 100.0);
        EXPECT_EQ(controls.valueFields[0]->stringValue(), "0");
        EXPECT_EQ(controls.valueFields[1]->stringValue(), "0");
        ASSERT_EQ(manager()->previews.size(), previews + 1);
        // Position 100 is neutral for both sliders but reaches the filter in two forms: as an
        // offset of 0 for brightness and as a factor of 1 for contrast.
        EXPECT_EQ(number(manager()->previews.back()[0], "inputBrightness"), 0.0);
        EXPECT_EQ(number(manager()->previews.back()[0], "inputContrast"), 1.0);
        drain();
        click(controls.cancelButton);
    });
    runPalette("Shadow / Highlight", [&] {
        const auto& controls = palette(Block::ShadowHighlight);
        EXPECT_EQ(controls.resetButton, nullptr);
        for (std::size_t k = 0; k < 2; ++k) {
            // The step buttons exist in the lists but are hidden, whereas the reset button is
            // null. Code that walks over the palettes has to allow for both.
            EXPECT_FALSE(controls.decreaseButtons[k]->isVisible());
            EXPECT_FALSE(controls.increaseButtons[k]->isVisible());
        }
        slide(controls.sliders[0], 0.5);
        drain();
        // The two actions are called on the manager directly, as the palette offers no control for
        // them. The slider stands at 0.5, so a reset to 1 or a step would show.
        manager()->resetAction(Block::ShadowHighlight);
        manager()->adjustButtonAction(Block::ShadowHighlight, 0, 1);
        EXPECT_EQ(controls.sliders[0]->doubleValue(), 0.5) << "their actions do nothing";
        click(controls.cancelButton);
    });
}

TEST_F(ImageGroupFiltersManagerTest, AnActionDuringAPreviewStartsNoneAndTheFollowUpShowsTheLatestValue)
{
    runPalette("Brightness And Contrast", [&] {
        UmbraSlider* contrast = palette(Block::BrightnessAndContrast).sliders[1];
        // Runs in the middle of the next preview and moves the slider again from there. The
        // manager is still busy, so this nested action may update the field but must not start a
        // second preview.
        manager()->duringNextPreview = [&] {
            EXPECT_FALSE(manager()->isThreadDone());
            slide(contrast, 150);
        };
        slide(contrast, 120);
        ASSERT_EQ(manager()->previews.size(), 1u);
        // The running preview keeps the value it started with. Contrast 120 gives 1 + 0.03 * 20 =
        // 1.6, while the field already shows 50 for the newer position 150.
        EXPECT_FLOAT_EQ(float(number(manager()->previews[0][0], "inputContrast")), 1.6f);
        EXPECT_EQ(palette(Block::BrightnessAndContrast).valueFields[1]->stringValue(), "50");
        // The follow-up finds the slider at 150, differing from what was previewed, and makes the
        // second preview with 1 + 0.03 * 50 = 2.5.
        drain();
        ASSERT_EQ(manager()->previews.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(manager()->previews[1][0], "inputContrast")), 2.5f);
        // One follow-up for each preview. The second finds nothing new, which ends the cycle.
        EXPECT_EQ(manager()->count("_brightnessContrastThredDone"), 2);
        EXPECT_GT(progressValues(), 0) << "the classic follow-ups set the progress bar";

        // Away and back before the follow-up: the follow-up finds the last values.
        slide(contrast, 150);
        UmbraSlider* brightness = palette(Block::BrightnessAndContrast).sliders[0];
        // From here on a preview is a failure in itself, not just a wrong count.
        manager()->duringNextPreview = [&] { FAIL() << "no preview"; };
        // The first two calls set the value without an action, so the manager is told once, when
        // brightness is back at 100.
        brightness->setDoubleValue(140);
        brightness->setDoubleValue(100);
        brightness->sendAction();
        drain();
        EXPECT_EQ(manager()->previews.size(), 2u);
        // Removed before Cancel, so the failing hook cannot outlive the step it was meant for.
        manager()->duringNextPreview = {};
        click(palette(Block::BrightnessAndContrast).cancelButton);
    });
}

TEST_F(ImageGroupFiltersManagerTest, OKCommitsOneStepEqualToTheLastPreviewAndLeavesTheLastFilterRecordAlone)
{
    const std::vector<std::uint8_t> under = bytesOf(*bottom);
    // A palette with a single slider ignores b.
    const struct {
        Block block;
        double a, b;
    } cases[] = {{Block::BrightnessAndContrast, 120, 150}, {Block::Exposure, 30, 0}, {Block::Posterize, 4, 0},
                 {Block::Threshold, 90, 0},                {Block::ShadowHighlight, 1.6, 0.4}};
    for (const auto& c : cases) {
        // Each pass starts from the same pixels, whatever the pass before did to the layer.
        fillTopLayer();
        const std::vector<std::uint8_t> before = bytes();
        // The marker is different for each palette, so a record left over from an earlier pass
        // would not compare equal.
        const QVariantMap record{{"__filters", QVariantList()}, {"marker", int(c.block)}};
        delegate.setLastFilterInfo(record);
        QImage shown;
        runPalette(kIdentifiers[c.block], [&] {
            const auto& controls = palette(c.block);
            slide(controls.sliders[0], c.a);
            drain();
            if (controls.sliders.size() > 1) {
                slide(controls.sliders[1], c.b);
                drain();
            }
            // Rendered while the preview is still up, because OK removes it.
            shown = rendered(previewImage());
            click(controls.okButton);
        });
        platform::RunLoop::runPendingActionsForTesting();
        const char* name = kIdentifiers[c.block];
        EXPECT_NE(bytes(), before) << name;
        ASSERT_EQ(shown.width(), kSide) << name;
        const std::vector<std::uint8_t> committed = bytes();
        int differ = 0;
        // Counts the bytes that are more than one level off. One level is allowed for rounding
        // between the two renderings.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < 4 * kSide; ++x)
                differ += std::abs(int(committed[std::size_t(y * 4 * kSide + x)]) - int(shown.constScanLine(y)[x])) > 1;
        EXPECT_EQ(differ, 0) << name << ": OK renders what the preview showed";
        EXPECT_EQ(layer->layerEditor(), nullptr);
        EXPECT_EQ(manager()->lastOperationLayer(), nullptr);
        ASSERT_TRUE(undo().canUndo());
        EXPECT_EQ(undo().undoActionName(), name);
        EXPECT_EQ(delegate.getLastFilterInfo(), record) << name;
        EXPECT_FALSE(delegate.isFilterInAction());
        // Compared with the copy taken before the first pass, so this covers all the commits so
        // far.
        EXPECT_EQ(bytesOf(*bottom), under) << "the other layer is untouched";
        // One undo must bring back every byte and leave the history empty, which also gives the
        // next pass a clean start.
        undo().undo();
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(undo().canUndo()) << name << ": one step";
    }
}

TEST_F(ImageGroupFiltersManagerTest, BrightnessAndContrastCommitTheFormulaOfTheSliders)
{
    runPalette("Brightness And Contrast", [&] {
        // Nothing is drained between the two slides and OK, so the second slide can fall into the
        // first one's cycle. The commit must hold both values all the same.
        slide(palette(Block::BrightnessAndContrast).sliders[0], 90);
        slide(palette(Block::BrightnessAndContrast).sliders[1], 50);
        click(palette(Block::BrightnessAndContrast).okButton);
    });
    ASSERT_EQ(manager()->commits.size(), 1u);
    // Brightness 90 is (90 - 100) / 100 = -0.1. Contrast below 100 does not follow the slope used
    // above it: 50 gives 0.625.
    EXPECT_FLOAT_EQ(float(number(manager()->commits[0][0], "inputBrightness")), -0.1f);
    EXPECT_FLOAT_EQ(float(number(manager()->commits[0][0], "inputContrast")), 0.625f);
    const std::vector<std::uint8_t> out = bytes();
    // The chosen pixels need an alpha above zero, since the calculation below divides by it.
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 9}, {14, 3}, {15, 15}}) {
        const auto c = colourAt(x, y);
        const std::uint8_t* p = out.data() + std::size_t(y * 4 * kSide + 4 * x);
        EXPECT_EQ(p[3], c[3]);
        // Maps red, green and blue to their places in the blue, green, red, alpha bytes.
        const int channels[3] = {2, 1, 0};
        for (int k = 0; k < 3; ++k) {
            // The layer holds colours multiplied by alpha and rounded to whole levels. Dividing
            // that rounded level by alpha gives the colour the filter really starts from, which
            // may differ slightly from c[k] / 255.
            const double stored = std::lround(c[k] * c[3] / 255.0) / double(c[3]);
            // Contrast scales around 0.5, then brightness is added, and the clamped result is
            // multiplied by alpha again. For an opaque 200: 0.784 - 0.5 = 0.284, times 0.625 is
            // 0.178, plus 0.4 is 0.578, which is about level 147.
            const double expected = std::clamp((stored - 0.5) * 0.625 + 0.5 - 0.1, 0.0, 1.0) * c[3];
            EXPECT_NEAR(p[channels[k]], expected, 1.0) << x << "," << y << " channel " << k;
        }
    }
}

TEST_F(ImageGroupFiltersManagerTest, CancelAfterPreviewsLeavesPixelsAndHistoryAsTheyWere)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Threshold", [&] {
        slide(palette(Block::Threshold).sliders[0], 60);
        drain();
        slide(palette(Block::Threshold).sliders[0], 200);
        drain();
        EXPECT_TRUE(previewImage());
        // While a preview is up, the manager holds on to the layer it belongs to. Cancel has to
        // let go of it, as checked below.
        EXPECT_EQ(manager()->lastOperationLayer(), layer);
        click(palette(Block::Threshold).cancelButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    // One preview from opening and one for each slide. Cancel adds none.
    EXPECT_EQ(manager()->previews.size(), 3u);
    EXPECT_EQ(layer->layerEditor(), nullptr) << "the preview is gone";
    EXPECT_EQ(manager()->lastOperationLayer(), nullptr);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(palette(Block::Threshold).panel->isVisible());
}

TEST_F(ImageGroupFiltersManagerTest, WithASelectionOnlyTheSelectedAreaChanges)
{
    // Columns 4 to 9 of rows 2 to 7 from the top, y up for the selection.
    select({4, kSide - 8, 6, 6});
    // Taken after the selection is made, so the comparison covers the filter's effect and not the
    // selecting.
    const std::vector<std::uint8_t> before = bytes();
    // The same rectangle counted from the top: the selection's y of kSide - 8 with height 6 ends
    // two rows below the top edge, which makes rows 2 to 7.
    const auto inside = [](int x, int y) { return x >= 4 && x < 10 && y >= 2 && y < 8; };
    // Used for both the preview image and the committed bytes, which is why the row length is
    // passed in: an image may pad its rows.
    const auto check = [&](const std::uint8_t* pixels, std::ptrdiff_t rowBytes, const char* what) {
        int changedInside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t* p = pixels + y * rowBytes + 4 * x;
                const std::uint8_t* q = before.data() + std::size_t(y * 4 * kSide + 4 * x);
                const bool same = std::equal(p, p + 4, q);
                if (!inside(x, y))
                    EXPECT_TRUE(same) << what << " changed " << x << "," << y;
                else
                    changedInside += !same;
            }
        // The area has 36 pixels and more than half of them must change. Asking for all would be
        // wrong, since a pixel may already have the value the threshold gives it.
        EXPECT_GT(changedInside, 18) << what;
    };
    // Threshold previews at opening, so there is a result to look at without moving a slider.
    runPalette("Threshold", [&] {
        // The commit relies on the mask taken at this point, so it must last until OK has used it.
        ASSERT_TRUE(manager()->getLayerMask()) << "captured at opening";
        // What the canvas draws: the preview blended through the captured mask.
        const QImage shown = rendered(ZVFilterOperation::blendFilterOfEditor(layer->layerEditor(), {}, previewImage(),
                                                                             manager()->getLayerMask()));
        ASSERT_EQ(shown.width(), kSide);
        check(shown.constBits(), shown.bytesPerLine(), "the preview");
        click(palette(Block::Threshold).okButton);
    });
    EXPECT_FALSE(manager()->getLayerMask()) << "released by OK";
    // The committed rows are packed without padding, four bytes for each of kSide pixels.
    check(bytes().data(), 4 * kSide, "the commit");
}

} // namespace

}  // namespace ZVImageGroupFiltersManagerTest
