// The common form of the effect palettes on real palettes over a real
// document window: when an opening, a slider, a step button or Reset
// previews, Cancel and OK with the undo stack and the last-filter record,
// and the queued end of a preview.
#include "EffectPalettesTestSupport.h"

#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVSharpenFiltersManager.h"

namespace {

using namespace effectstest;
using Blur = Recording<ZVBlurFiltersManager>;
using Form = ZVEffectFilterManager::AdjustForm;

constexpr std::size_t kGaussian = 0, kBox = 4;

class EffectFilterManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        useRecording<ZVBlurFiltersManager>("ZVBlurFiltersManager");
        useRecording<ZVSharpenFiltersManager>("ZVSharpenFiltersManager");
    }
    Blur* blur() const { return managerOf<ZVBlurFiltersManager>("ZVBlurFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return blur()->palette(filter); }
    ci::Image previewImage() const
    {
        const auto editor = layer->layerEditor();
        auto* holder = editor ? dynamic_cast<IMCIImageHolderLayer*>(editor->layer().get()) : nullptr;
        return holder ? holder->ciImage() : ci::Image();
    }
};

TEST_F(EffectFilterManagerTest, OpeningPreviewsOnlyWhenTheDefaultsDifferFromTheZeroedLastValues)
{
    const struct {
        const char* filter;
        std::size_t index;
        int previews;
    } cases[] = {{"Gaussian Blur", 0, 0}, {"Motion Blur", 1, 0}, {"Noise Reduction", 2, 0},
                 {"Zoom Blur", 3, 0},     {"Box Blur", 4, 1},    {"Disc Blur", 5, 1}};
    for (const auto& c : cases) {
        runPalette(c.filter, [&] {
            ASSERT_TRUE(blur()->openFilter());
            EXPECT_EQ(*blur()->openFilter(), c.index) << c.filter;
            EXPECT_TRUE(palette(c.index).panel->isVisible());
            EXPECT_EQ(int(blur()->previews.size()), c.previews) << c.filter;
            EXPECT_EQ(layer->layerEditor() != nullptr, c.previews > 0) << c.filter << ": the layer shows unchanged";
            drain();
            EXPECT_EQ(int(blur()->previews.size()), c.previews) << c.filter << ": the end of the preview catches up with nothing";
            click(palette(c.index).cancelButton);
        });
        blur()->previews.clear();
    }
}

TEST_F(EffectFilterManagerTest, ASliderBackAtTheLastPreviewedValueOrResetToItPreviewsNothing)
{
    runPalette("Box Blur", [&] {
        UmbraSlider* radius = palette(kBox).sliders[0];
        ASSERT_EQ(blur()->previews.size(), 1u);
        EXPECT_EQ(number(blur()->previews[0][0], "inputRadius"), 10.0);
        slide(radius, 20);
        drain();
        ASSERT_EQ(blur()->previews.size(), 2u);
        EXPECT_EQ(palette(kBox).valueFields[0]->stringValue(), "20");
        slide(radius, 20);
        EXPECT_EQ(blur()->previews.size(), 2u) << "unchanged";
        slide(radius, 10);
        drain();
        ASSERT_EQ(blur()->previews.size(), 3u);
        click(palette(kBox).resetButton);
        EXPECT_EQ(blur()->previews.size(), 3u) << "Reset equals the last preview";
        EXPECT_EQ(blur()->count("blur_box_resetAction:"), 1);
        click(palette(kBox).cancelButton);
    });
}

TEST_F(EffectFilterManagerTest, ASliderActionDuringAPreviewIsDroppedAndTheEndOfThePreviewCatchesUp)
{
    runPalette("Gaussian Blur", [&] {
        UmbraSlider* radius = palette(kGaussian).sliders[0];
        blur()->duringNextPreview = [&] {
            EXPECT_FALSE(blur()->isThreadDone());
            slide(radius, 30);
        };
        slide(radius, 20);
        ASSERT_EQ(blur()->previews.size(), 1u) << "the nested action starts no second step";
        EXPECT_FLOAT_EQ(float(number(blur()->previews[0][0], "inputRadius")), 4.0f);
        EXPECT_EQ(palette(kGaussian).valueFields[0]->stringValue(), "30") << "the fields follow at once";
        drain();
        ASSERT_EQ(blur()->previews.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(blur()->previews[1][0], "inputRadius")), 9.0f);
        EXPECT_EQ(blur()->count("_gaussianThreadDone"), 2);
        click(palette(kGaussian).cancelButton);
    });
}

TEST_F(EffectFilterManagerTest, PlusAtTheUpperBoundChangesNothingInBothForms)
{
    runPalette("Gaussian Blur", [&] {
        slide(palette(kGaussian).sliders[0], 100);
        drain();
        const std::size_t previews = blur()->previews.size();
        click(palette(kGaussian).increaseButtons[0]);
        EXPECT_EQ(palette(kGaussian).sliders[0]->doubleValue(), 100.0);
        EXPECT_EQ(blur()->previews.size(), previews);
        click(palette(kGaussian).cancelButton);
    });
    blur()->previews.clear();
    runPalette("Box Blur", [&] {
        slide(palette(kBox).sliders[0], 100);
        drain();
        const std::size_t previews = blur()->previews.size();
        click(palette(kBox).increaseButtons[0]);
        EXPECT_EQ(palette(kBox).sliders[0]->doubleValue(), 100.0);
        EXPECT_EQ(blur()->previews.size(), previews);
        click(palette(kBox).cancelButton);
    });
}

TEST_F(EffectFilterManagerTest, CancelAfterSeveralPreviewsLeavesPixelsAndUndoAsTheyWere)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Box Blur", [&] {
        slide(palette(kBox).sliders[0], 3);
        drain();
        slide(palette(kBox).sliders[0], 6);
        drain();
        EXPECT_TRUE(previewImage());
        EXPECT_EQ(blur()->lastOperationLayer(), layer);
        click(palette(kBox).cancelButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(blur()->previews.size(), 3u);
    EXPECT_EQ(layer->layerEditor(), nullptr) << "the preview is gone";
    EXPECT_EQ(blur()->lastOperationLayer(), nullptr);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(palette(kBox).panel->isVisible());
}

TEST_F(EffectFilterManagerTest, OKCommitsOneUndoStepNamedAfterTheFilterAndRecordsTheChain)
{
    const std::vector<std::uint8_t> before = bytes();
    runPalette("Box Blur", [&] {
        slide(palette(kBox).sliders[0], 4);
        drain();
        click(palette(kBox).okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_NE(bytes(), before);
    EXPECT_EQ(layer->layerEditor(), nullptr);
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Box Blur");
    undo().undo();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo()) << "one step";

    ASSERT_TRUE(delegate.getLastFilterInfo());
    const QVariantList filters = delegate.getLastFilterInfo()->value("__filters").toList();
    ASSERT_EQ(filters.size(), 1);
    const auto recorded = filters[0].value<ZVFilterOperation::FilterPointer>();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->name(), "CIBoxBlur");
    EXPECT_EQ(number(recorded, "inputRadius"), 4.0);
    EXPECT_EQ(delegate.getFilterManagerClass(), "ZVBlurFiltersManager");
    EXPECT_FALSE(delegate.isFilterInAction());
}

TEST_F(EffectFilterManagerTest, AnEndOfPreviewQueuedBeforeOKDoesNothingAfterIt)
{
    int ends = 0;
    runPalette("Disc Blur", [&] {
        drain();
        ends = blur()->count("blur_disc_filterThreadDone");
        slide(palette(5).sliders[0], 3);
        // A move the last step did not see: its end would preview it.
        palette(5).sliders[0]->setDoubleValue(5);
        click(palette(5).okButton);
        drain();
    });
    drain();
    EXPECT_EQ(blur()->previews.size(), 2u);
    EXPECT_EQ(blur()->count("blur_disc_filterThreadDone"), ends);
    EXPECT_EQ(layer->layerEditor(), nullptr) << "no preview hangs on the committed layer";
    ASSERT_EQ(blur()->commits.size(), 1u);
    EXPECT_EQ(number(blur()->commits[0][0], "inputRadius"), 5.0);
}

TEST_F(EffectFilterManagerTest, AnIdentifierTheManagerDoesNotKnowShowsNothing)
{
    runPalette("Box Blur", [&] { click(palette(kBox).cancelButton); });
    blur()->showPalleteForFilter(QStringLiteral("gaussian blur"));
    EXPECT_FALSE(blur()->openFilter());
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    for (std::size_t i = 0; i < blur()->declarations().size(); ++i)
        EXPECT_FALSE(palette(i).panel->isVisible());
}

TEST(EffectFilterSteps, TheThreeAdjustFormsWithTheirBoundsAndSteps)
{
    const struct {
        Form form;
        double value;
        bool plus;
        double minimum, maximum, step;
        std::optional<double> expected;
    } cases[] = {
        // Guarded: inside the bounds only, never clamped.
        {Form::Guarded, 99.5, true, 0, 100, 1, 100.5},
        {Form::Guarded, 100, true, 0, 100, 1, std::nullopt},
        {Form::Guarded, 0, false, 0, 100, 1, std::nullopt},
        {Form::Guarded, 0.3, false, 0, 100, 1, -0.7},
        {Form::Guarded, 100, true, 0, 200, 0.556, 100.556},
        {Form::Guarded, 200, true, 0, 200, 0.556, std::nullopt},
        // Clamped: to the bounds, only on a change.
        {Form::Clamped, 99.5, true, 0, 200, 1, 100.5},
        {Form::Clamped, 199.5, true, 0, 200, 1, 200},
        {Form::Clamped, 200, true, 0, 200, 1, std::nullopt},
        {Form::Clamped, 1, false, 1, 100, 1, std::nullopt},
        {Form::Clamped, 1.5, false, 1, 100, 1, 1},
        {Form::Clamped, 1, false, 0, 100, 1, 0},
        // Tagged: clamped as well.
        {Form::Tagged, 0.5, false, 0, 1, 0.05, 0.45},
        {Form::Tagged, 0.98, true, 0, 1, 0.05, 1},
        {Form::Tagged, 1, true, 0, 1, 0.05, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got =
            ZVEffectFilterManager::steppedValue(c.form, c.value, c.plus, c.minimum, c.maximum, c.step);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << int(c.form) << " " << c.value << " " << c.plus;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << int(c.form) << " " << c.value << " " << c.plus;
        }
    }
}

// Two tagged parameters: the tag names the parameter and the direction.
class TaggedManager : public ZVEffectFilterManager {
public:
    TaggedManager() : ZVEffectFilterManager("TaggedManager", {block()}) {}
    static Declaration block()
    {
        Declaration d{.identifier = "Tagged", .prefix = "tagged", .filters = {"CIColorInvert"}};
        d.parameters = {{.name = "first", .caption = "First", .inputKey = "inputFirst", .defaultValue = 5,
                         .minimum = 0, .maximum = 10, .step = 1, .form = Form::Tagged},
                        {.name = "second", .caption = "Second", .inputKey = "inputSecond", .defaultValue = 0.5,
                         .minimum = 0, .maximum = 1, .step = 0.25, .form = Form::Tagged}};
        return d;
    }
};

TEST(EffectFilterSteps, TaggedStepsGoByTheTagOfTheButton)
{
    TaggedManager manager;
    manager.loadNib();
    const auto& palette = manager.palette(0);
    EXPECT_EQ(palette.decreaseButtons[0]->tag(), 10);
    EXPECT_EQ(palette.increaseButtons[0]->tag(), 11);
    EXPECT_EQ(palette.decreaseButtons[1]->tag(), 20);
    EXPECT_EQ(palette.increaseButtons[1]->tag(), 21);
    const struct {
        int tag;
        double first, second;
    } steps[] = {{11, 6, 0.5}, {21, 6, 0.75}, {21, 6, 1}, {21, 6, 1}, {20, 6, 0.75}, {10, 5, 0.75}};
    for (const auto& s : steps) {
        // Any button of the filter: the tag decides.
        manager.adjustButtonAction(0, 0, s.tag);
        EXPECT_DOUBLE_EQ(palette.sliders[0]->doubleValue(), s.first) << s.tag;
        EXPECT_DOUBLE_EQ(palette.sliders[1]->doubleValue(), s.second) << s.tag;
    }
}

} // namespace
