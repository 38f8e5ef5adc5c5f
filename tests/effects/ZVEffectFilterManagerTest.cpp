// The common form of the effect palettes on real palettes over a real
// document window: when an opening, a slider, a step button or Reset
// previews, Cancel and OK with the undo stack and the last-filter record,
// the queued end of a preview; and the members' hooks: inputs set on the
// chain, inputs in the last-done comparison, a centre that starts as done,
// and image wells.
#include "EffectPalettesTestSupport.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformColorWell.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVSharpenFiltersManager.h"

#include <QPainter>
#include <QTemporaryDir>

namespace ZVEffectFilterManagerTest {

namespace {

using namespace effectstest;
using Blur = Recording<ZVBlurFiltersManager>;
using Form = ZVEffectFilterManager::AdjustForm;

// Positions in the Blur manager's list of filters, the same indices that the first test's table
// pairs with "Gaussian Blur" and "Box Blur". They index palette(), so they must follow that order.
constexpr std::size_t kGaussian = 0, kBox = 4;

// Runs palettes of the real Blur and Sharpen managers, each wrapped in Recording so that a test
// can count previews, commits and named actions. The tests reach the manager through blur(), under
// the same class name that SetUp() registers.
class EffectFilterManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip raised in the base SetUp() returns from that function alone, so this one has to
        // ask before it goes on.
        if (IsSkipped())
            return;
        useRecording<ZVBlurFiltersManager>("ZVBlurFiltersManager");
        useRecording<ZVSharpenFiltersManager>("ZVSharpenFiltersManager");
    }
    Blur* blur() const { return managerOf<ZVBlurFiltersManager>("ZVBlurFiltersManager"); }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return blur()->palette(filter); }
};

// The last values start at zero on each opening, and the opening previews if the defaults differ
// from them. Box Blur opens at radius 10, which is not 0, so it makes one preview; the first four
// filters make none and leave the layer without an editor.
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
            // An ASSERT inside the lambda leaves the lambda and not the test, so the code after
            // runPalette still runs when it fails.
            ASSERT_TRUE(blur()->openFilter());
            EXPECT_EQ(*blur()->openFilter(), c.index) << c.filter;
            EXPECT_TRUE(palette(c.index).panel->isVisible());
            EXPECT_EQ(int(blur()->previews.size()), c.previews) << c.filter;
            EXPECT_EQ(layer->layerEditor() != nullptr, c.previews > 0) << c.filter << ": the layer shows unchanged";
            // Runs the queued end of the opening's preview. It compares the controls with the
            // values just previewed, finds them equal and must not start another step, so the
            // count stays as it was.
            drain();
            EXPECT_EQ(int(blur()->previews.size()), c.previews) << c.filter << ": the end of the preview catches up with nothing";
            click(palette(c.index).cancelButton);
        });
        // The same manager serves all six cases, so the list is emptied to keep the expected count
        // per opening.
        blur()->previews.clear();
    }
}

// The count of previews follows the value last previewed, not the number of actions: the opening
// at 10 makes 1, a move to 20 makes 2, 20 again adds none, back to 10 makes 3, and Reset to the
// default of 10 adds none.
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
        // 10 was previewed before, at the opening, but the comparison is with the latest preview,
        // which was 20, so this one counts.
        slide(radius, 10);
        drain();
        ASSERT_EQ(blur()->previews.size(), 3u);
        click(palette(kBox).resetButton);
        EXPECT_EQ(blur()->previews.size(), 3u) << "Reset equals the last preview";
        // Shows that the click did reach the reset action, so the unchanged preview count comes
        // from the comparison and not from a dead button.
        EXPECT_EQ(blur()->count("blur_box_resetAction:"), 1);
        click(palette(kBox).cancelButton);
    });
}

// While a preview runs, isThreadDone() is false and a slider action starts nothing, although the
// value field is updated. The move is not lost: when the queued end of the preview runs, it sees
// the slider at 30 against a previewed 20 and makes the second step itself.
TEST_F(EffectFilterManagerTest, ASliderActionDuringAPreviewIsDroppedAndTheEndOfThePreviewCatchesUp)
{
    runPalette("Gaussian Blur", [&] {
        UmbraSlider* radius = palette(kGaussian).sliders[0];
        // The hook runs inside the next preview, so it must be set before the slide that starts
        // one. The opening of Gaussian Blur makes no preview that could use it up.
        blur()->duringNextPreview = [&] {
            EXPECT_FALSE(blur()->isThreadDone());
            slide(radius, 30);
        };
        slide(radius, 20);
        ASSERT_EQ(blur()->previews.size(), 1u) << "the nested action starts no second step";
        // The input is not the slider's value: 20 arrives as 4 and, further down, 30 as 9, which
        // fits the value squared over 100. Getting 4 here also shows that the nested move to 30
        // did not reach the chain already being previewed.
        EXPECT_FLOAT_EQ(float(number(blur()->previews[0][0], "inputRadius")), 4.0f);
        EXPECT_EQ(palette(kGaussian).valueFields[0]->stringValue(), "30") << "the fields follow at once";
        drain();
        ASSERT_EQ(blur()->previews.size(), 2u);
        EXPECT_FLOAT_EQ(float(number(blur()->previews[1][0], "inputRadius")), 9.0f);
        // One end for each preview: the first catches up with 30, the second finds nothing new and
        // stops the sequence.
        EXPECT_EQ(blur()->count("_gaussianThreadDone"), 2);
        click(palette(kGaussian).cancelButton);
    });
}

// A step from exactly the maximum gives no new value in either form, so the slider stays at 100
// and no slider action leads to a preview.
TEST_F(EffectFilterManagerTest, PlusAtTheUpperBoundChangesNothingInBothForms)
{
    runPalette("Gaussian Blur", [&] {
        slide(palette(kGaussian).sliders[0], 100);
        drain();
        // Counted after the drain, so that the end of the slide's own preview cannot be mistaken
        // for an effect of the button.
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

// Previews go to the layer's editor and not into its pixels, so Cancel has to drop the editor and
// nothing else: no bytes to restore and no undo step to remove.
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
    // Lets work still queued at Cancel run before the checks, so that a late end of preview
    // bringing the editor back would be noticed.
    platform::RunLoop::runPendingActionsForTesting();
    // The opening at 10, then 3, then 6.
    EXPECT_EQ(blur()->previews.size(), 3u);
    EXPECT_EQ(layer->layerEditor(), nullptr) << "the preview is gone";
    EXPECT_EQ(blur()->lastOperationLayer(), nullptr);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(palette(kBox).panel->isVisible());
}

// OK writes the chain to the layer as a single undo step and records it as the last filter. The
// record is read after the undo, so it also has to outlive the undoing of the step it describes.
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
    // The record keeps the chain's filters as a list of filter pointers inside variants. Box Blur
    // has one link, and its radius is the slider's value of 4 with no conversion.
    const QVariantList filters = delegate.getLastFilterInfo()->value("__filters").toList();
    ASSERT_EQ(filters.size(), 1);
    const auto recorded = filters[0].value<ZVFilterOperation::FilterPointer>();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->name(), "CIBoxBlur");
    EXPECT_EQ(number(recorded, "inputRadius"), 4.0);
    EXPECT_EQ(delegate.getFilterManagerClass(), "ZVBlurFiltersManager");
    // The flag must be down again once the palette has closed by OK.
    EXPECT_FALSE(delegate.isFilterInAction());
}

// A preview leaves its end in the queue, and OK can come before that end runs. The end must then
// not be taken up at all, or it would see the slider at 5 against a previewed 3 and hang a new
// preview on a layer already committed.
TEST_F(EffectFilterManagerTest, AnEndOfPreviewQueuedBeforeOKDoesNothingAfterIt)
{
    int ends = 0;
    runPalette("Disc Blur", [&] {
        drain();
        // Taken after the opening's own preview has ended, so any later increase would come from
        // the end that the next slide queues.
        ends = blur()->count("blur_disc_filterThreadDone");
        slide(palette(5).sliders[0], 3);
        // A move the last step did not see: its end would preview it.
        palette(5).sliders[0]->setDoubleValue(5);
        click(palette(5).okButton);
        drain();
    });
    drain();
    // The opening's preview and the one at 3. The value 5 was never previewed, yet the commit
    // below carries it, because OK builds its chain from the controls as they stand.
    EXPECT_EQ(blur()->previews.size(), 2u);
    EXPECT_EQ(blur()->count("blur_disc_filterThreadDone"), ends);
    EXPECT_EQ(layer->layerEditor(), nullptr) << "no preview hangs on the committed layer";
    ASSERT_EQ(blur()->commits.size(), 1u);
    EXPECT_EQ(number(blur()->commits[0][0], "inputRadius"), 5.0);
}

// Identifiers are matched with their case, so "gaussian blur" finds no palette. The call must then
// return without a modal session, which is why it is made here with no runner around it.
TEST_F(EffectFilterManagerTest, AnIdentifierTheManagerDoesNotKnowShowsNothing)
{
    // A palette opened and cancelled first, so that an open filter or a visible panel left behind
    // by it would be caught below.
    runPalette("Box Blur", [&] { click(palette(kBox).cancelButton); });
    blur()->showPalleteForFilter(QStringLiteral("gaussian blur"));
    EXPECT_FALSE(blur()->openFilter());
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    for (std::size_t i = 0; i < blur()->declarations().size(); ++i)
        EXPECT_FALSE(palette(i).panel->isVisible());
}

// The arithmetic alone, without a palette. Guarded asks whether the old value is inside the bound
// and then takes the whole step, so 99.5 goes to 100.5 past a maximum of 100. Clamped and Tagged
// take the step and cut it to the bounds, so 199.5 goes to 200.
TEST(EffectFilterSteps, TheThreeAdjustFormsWithTheirBoundsAndSteps)
{
    const struct {
        Form form;
        double value;
        bool plus;
        double minimum, maximum, step;
        // Empty means that the step changes nothing.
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
        // An ASSERT, because the comparison below reads both optionals and must not do so when
        // just one of them holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << int(c.form) << " " << c.value << " " << c.plus;
        if (got) {
            // Compared within rounding error, since steps such as 0.05 or 0.556 have no exact
            // binary form.
            EXPECT_DOUBLE_EQ(*got, *c.expected) << int(c.form) << " " << c.value << " " << c.plus;
        }
    }
}

// Two tagged parameters: the tag names the parameter and the direction.
class TaggedManager : public ZVEffectFilterManager {
public:
    TaggedManager() : ZVEffectFilterManager("TaggedManager", {block()}) {}
    // Static, because its result is an argument to the base constructor and is needed before the
    // object exists.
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

// A tag is ten times the parameter's position counted from one, plus 1 for the increase button: 10
// and 11 belong to the first parameter, 20 and 21 to the second.
TEST(EffectFilterSteps, TaggedStepsGoByTheTagOfTheButton)
{
    TaggedManager manager;
    // Builds the palette's controls, so it comes before the buttons and sliders are read. No
    // document window is needed for this.
    manager.loadNib();
    const auto& palette = manager.palette(0);
    EXPECT_EQ(palette.decreaseButtons[0]->tag(), 10);
    EXPECT_EQ(palette.increaseButtons[0]->tag(), 11);
    EXPECT_EQ(palette.decreaseButtons[1]->tag(), 20);
    EXPECT_EQ(palette.increaseButtons[1]->tag(), 21);
    // The state after each tag in turn, starting from 5 and 0.5. The second 21 that follows 1
    // stays there, as the step is clamped to the maximum. Both sliders are compared every time, so
    // a step that lands on the wrong parameter shows.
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

// A member using every hook: a tint read from outside at each chain, an
// outside value in the last-done comparison, a centre that starts as done
// (or not), an image well, and a check box with two colour wells whose
// colours the opening and Reset hooks put in.
class HookManager : public ZVEffectFilterManager {
public:
    // Indices into the list that blocks() returns; a new declaration or a changed order there has
    // to be matched here.
    static constexpr std::size_t kTinted = 0, kCentred = 1, kCentredPlain = 2, kWell = 3, kBoxed = 4, kLit = 5;
    // Static, because blocks() uses the name while the arguments of the base constructor are being
    // made, before any member exists.
    static inline const QString wellImage = QStringLiteral("HookWell.tiff");

    // What configureChain() found for Tinted at the moment of the call: whether it was for OK, how
    // many links the chain had by then, and the intensity already set on the first one.
    struct Seen {
        bool commit;
        std::size_t links;
        double intensity;
    };

    // The base is built before this body runs, so the declarations carry the image's name alone;
    // the image itself has to be registered before the Well palette opens. At 8 by 2 pixels, each
    // half is 4 columns wide.
    HookManager() : ZVEffectFilterManager("HookManager", blocks())
    {
        // Black on the left, white on the right.
        UmbraImages::registerImage(wellImage, {8, 2}, [](QPainter& p, const QSize& s) {
            p.fillRect(QRect(0, 0, s.width() / 2, s.height()), Qt::black);
            p.fillRect(QRect(s.width() / 2, 0, s.width() / 2, s.height()), Qt::white);
        });
    }

    // Read afresh for every chain but not part of memberInputs(), so changing it shows up in the
    // next preview without causing one.
    ci::Color tint = ci::Color(1, 0, 0, 1);
    // Handed out by memberInputs() for Tinted, so in contrast to the tint a change here does make
    // the next slider action preview.
    QVariantList outside;
    std::vector<Seen> seen;
    // What each of the Boxed hooks saw: the slider, the box, the previews so far.
    struct Values {
        double radius;
        int state;
        std::size_t previews;
    };
    // One entry for each call of the opening or Reset hook, taken before that hook puts in its
    // colours.
    std::vector<Values> openings, resets;
    // Has to be set before the Boxed palette opens, since valuesNow() calls it and an empty
    // std::function throws. The fixture supplies it because the list of previews belongs to
    // Recording, which wraps this class from outside.
    std::function<std::size_t()> previewCount;
    QColor first = Qt::red, second = Qt::green;
    // Lit: the points configureChain was given, and the height's range set at opening.
    std::vector<std::vector<ci::Vector>> pointsSeen;
    // Narrower than the maximum of 100 in the declaration, so a step that went by the declared
    // range would be told apart from one that goes by the slider's.
    double litMaximum = 7;

    static std::vector<Declaration> blocks()
    {
        // The conversion turns a slider at 40 into an intensity of 0.4. Unlike the other blocks,
        // Tinted does not ask for a slider action at opening, so it opens without a preview.
        Declaration tinted{.identifier = "Tinted", .prefix = "tinted", .filters = {"CIColorMonochrome"}};
        tinted.parameters = {{.name = "intensity", .caption = "Intensity", .inputKey = "inputIntensity",
                              .defaultValue = 0, .minimum = 0, .maximum = 100, .step = 1, .form = Form::Guarded,
                              .convert = scaledBy(0.01f)}};
        // With these set, a crop link is added behind the filter after configureChain() has run:
        // the hook sees one link, the finished chain has two.
        tinted.previewCrop = "0 0 0 0";
        tinted.okCrop = "0 0 0 0";
        Declaration centred{.identifier = "Centred", .prefix = "centred", .filters = {"CIDotScreen"}};
        // The default is 0, equal to the zeroed last value, so the slider gives no reason to
        // preview and the centre alone decides.
        centred.parameters = {{.name = "sharpness", .caption = "Sharpness", .inputKey = "inputSharpness",
                               .defaultValue = 0, .minimum = 0, .maximum = 1, .step = 0.1, .form = Form::Clamped}};
        centred.hasCenter = true;
        centred.centerStartsAsLastDone = true;
        centred.openingRunsSliderAction = true;
        // The copy differs in its names and in centerStartsAsLastDone, so a different number of
        // opening previews can come from that switch alone. The prefix changes too, to keep the
        // action names of the two apart.
        Declaration plain = centred;
        plain.identifier = "Centred Plain";
        plain.prefix = "centredplain";
        plain.centerStartsAsLastDone = false;
        Declaration well{.identifier = "Well", .prefix = "well", .filters = {"CIColorMap"}};
        // The palette has no slider, so the image is the one input that can cause a preview.
        well.imageWells = {{.name = "imageView", .caption = "Gradient", .inputKey = "inputGradientImage",
                            .openingImage = wellImage}};
        well.openingRunsSliderAction = true;
        well.names.imageChanged = "well_imageHasChanged:";
        // Each kind of control feeds its own link: the colours go to link 0, the check box to link
        // 1 and the radius to link 2. The tests read the chain by these positions. The two colour
        // wells are of different kinds, so both ways of reporting a colour are covered.
        Declaration boxed{.identifier = "Boxed", .prefix = "boxed",
                          .filters = {"CIFalseColor", "CISepiaTone", "CIGaussianBlur"}};
        boxed.parameters = {{.name = "radius", .caption = "Radius", .filterIndex = 2, .inputKey = "inputRadius",
                             .defaultValue = 2, .minimum = 0, .maximum = 10, .step = 1, .form = Form::Clamped}};
        boxed.checkBoxes = {{.name = "fullButton", .title = "Full", .filterIndex = 1, .inputKey = "inputIntensity",
                             .defaultState = true}};
        boxed.colorWells = {{.name = "smartWell", .caption = "First", .filterIndex = 0, .inputKey = "inputColor0"},
                            {.name = "filterWell", .caption = "Second", .filterIndex = 0, .inputKey = "inputColor1",
                             .kind = ZVEffectFilterManager::ColorWellKind::Filter}};
        boxed.openingRunsSliderAction = true;
        Declaration lit{.identifier = "Lit", .prefix = "lit", .filters = {"CISpotLight"}};
        lit.parameters = {{.name = "height", .caption = "Height", .inputKey = "inputBrightness", .defaultValue = 2,
                           .minimum = 0, .maximum = 100, .step = 1, .form = Form::Tagged, .roundsAfterStep = true}};
        lit.colorWells = {{.name = "light", .caption = "Light", .inputKey = "inputColor",
                           .kind = ZVEffectFilterManager::ColorWellKind::Filter, .openingColor = QColor(0, 0, 255)}};
        // The first point has no input key, so its position reaches the member through the values
        // passed to configureChain() and is not set on the filter.
        lit.points = {{.name = "from", .caption = "From"},
                      {.name = "to", .caption = "To", .inputKey = "inputLightPointsAt"}};
        lit.openingRunsSliderAction = true;
        lit.names.colorChanged = "lit_colorChanged:";
        return {tinted, centred, plain, well, boxed, lit};
    }

protected:
    // Called for previews and for OK, after the controls' values are on the chain and before the
    // crop is added. Tinted's intensity is noted before the tint is set, and the points are noted
    // for Lit, where one of them has no key.
    void configureChain(std::size_t filter, Chain& chain, const ChainValues& made, bool commit) override
    {
        if (filter == kLit)
            pointsSeen.push_back(made.points);
        if (filter != kTinted)
            return;
        seen.push_back({commit, chain.size(), number(chain[0], "inputIntensity")});
        chain[0]->setValue(tint, QStringLiteral("inputColor"));
    }
    // These values join the comparison with the last preview. An empty list adds nothing, so the
    // other palettes go by their controls alone.
    QVariantList memberInputs(std::size_t filter) const override
    {
        return filter == kTinted ? outside : QVariantList();
    }
    // Runs when the defaults are in the controls and before the first slider action, so what it
    // changes is already in the first preview: Lit's height starts at 6.5 and not at its default
    // of 2, and Boxed opens with red and green.
    void didSetOpeningValues(std::size_t filter) override
    {
        if (filter == kBoxed) {
            openings.push_back(valuesNow());
            putColours();
        }
        if (filter == kLit) {
            palette(kLit).sliders[0]->setMaxValue(litMaximum);
            palette(kLit).sliders[0]->setDoubleValue(litMaximum - 0.5);
        }
    }
    // The counterpart for Reset, again before the slider action. It does nothing for Lit, whose
    // slider keeps the range that the opening gave it.
    void didSetResetValues(std::size_t filter) override
    {
        if (filter == kBoxed) {
            resets.push_back(valuesNow());
            putColours();
        }
    }

private:
    Values valuesNow() const
    {
        return {palette(kBoxed).sliders[0]->doubleValue(), palette(kBoxed).checkBoxes[0]->state(), previewCount()};
    }
    void putColours()
    {
        palette(kBoxed).colorWells[0]->setColor(first);
        palette(kBoxed).colorWells[1]->setColor(second);
    }
};

using Hooks = Recording<HookManager>;

// Owns its manager directly instead of going through the application's managers, so each test
// starts with fresh counts and fresh last values.
class EffectFilterHooksTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        manager = std::make_unique<Hooks>();
        manager->previewCount = [this] { return manager->previews.size(); };
    }
    void TearDown() override
    {
        // The manager goes before the base fixture takes down what its palettes work on. After a
        // skipped SetUp() the pointer is null and reset() does nothing.
        manager.reset();
        EffectPaletteFixture::TearDown();
    }
    // Shows the palette and runs whileUp during its modal session. Each whileUp ends by clicking
    // Cancel or OK, which closes the session.
    void open(const char* identifier, const std::function<void()>& whileUp)
    {
        runModal([&] { manager->showPalleteForFilter(QLatin1String(identifier)); }, whileUp);
    }
    const ZVEffectFilterManager::Palette& palette(std::size_t filter) const { return manager->palette(filter); }
    ZVFilterPaletteImahgeView* well() const { return palette(HookManager::kWell).imageWells.at(0); }
    static ci::Color colorOf(const ZVFilterOperation::FilterPointer& filter, const char* key)
    {
        return filter->valueForKey(QLatin1String(key)).toColor();
    }

    std::unique_ptr<Hooks> manager;
};

// Three chains are expected: previews at 40 and 60 and the commit at 60, with intensities of 0.4,
// 0.6 and 0.6. The tint turns blue between the two slides, so the first chain has red and the
// other two blue.
TEST_F(EffectFilterHooksTest, AChainTakesOutsideInputsAfterItsSlidersAndBeforeItsCropAtEveryPreviewAndAtOK)
{
    open("Tinted", [&] {
        slide(palette(HookManager::kTinted).sliders[0], 40);
        drain();
        manager->tint = ci::Color(0, 0, 1, 1);
        EXPECT_EQ(manager->previews.size(), 1u) << "an outside input alone previews nothing";
        slide(palette(HookManager::kTinted).sliders[0], 60);
        drain();
        click(palette(HookManager::kTinted).okButton);
    });
    ASSERT_EQ(manager->seen.size(), 3u);
    const struct {
        bool commit;
        double intensity;
        ci::Color tint;
    } expected[] = {{false, 0.4, ci::Color(1, 0, 0, 1)}, {false, 0.6, ci::Color(0, 0, 1, 1)}, {true, 0.6, ci::Color(0, 0, 1, 1)}};
    // In the order in which configureChain() saw them, so each finished chain can be set beside
    // its entry in seen.
    const std::vector<Chain> chains = {manager->previews[0], manager->previews[1], manager->commits.at(0)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->seen[i].commit, expected[i].commit) << i;
        EXPECT_EQ(manager->seen[i].links, 1u) << i << ": before the crop marker";
        EXPECT_FLOAT_EQ(float(manager->seen[i].intensity), float(expected[i].intensity)) << i << ": after the sliders";
        ASSERT_EQ(chains[i].size(), 2u) << i;
        EXPECT_EQ(colorOf(chains[i][0], "inputColor"), expected[i].tint) << i;
    }
}

// The slider stays at 0 throughout, so each preview here is caused by the list in outside. The
// opening makes no slider action for Tinted, so the test calls it by hand.
TEST_F(EffectFilterHooksTest, OutsideValuesPreviewWhenTheyDifferFromTheLastPreviewsAndEveryOpeningForgetsThem)
{
    manager->outside = {QStringLiteral("a")};
    open("Tinted", [&] {
        EXPECT_TRUE(manager->lastInputsDone(HookManager::kTinted).isEmpty());
        EXPECT_EQ(manager->previews.size(), 0u) << "the opening only writes the fields";
        manager->sliderAction(HookManager::kTinted);
        ASSERT_EQ(manager->previews.size(), 1u) << "nothing was previewed with them yet";
        EXPECT_EQ(manager->lastInputsDone(HookManager::kTinted), QVariantList{QStringLiteral("a")});
        drain();
        manager->sliderAction(HookManager::kTinted);
        EXPECT_EQ(manager->previews.size(), 1u) << "the same values";
        manager->outside = {QStringLiteral("b")};
        manager->sliderAction(HookManager::kTinted);
        EXPECT_EQ(manager->previews.size(), 2u);
        drain();
        click(palette(HookManager::kTinted).cancelButton);
    });
    EXPECT_TRUE(manager->lastInputsDone(HookManager::kTinted).isEmpty()) << "released by Cancel";
    open("Tinted", [&] {
        manager->sliderAction(HookManager::kTinted);
        // The list still holds "b", which was the last one previewed. Had Cancel not dropped the
        // remembered values, this action would find them equal and the count would stay at 2.
        EXPECT_EQ(manager->previews.size(), 3u) << "the earlier opening's values count no more";
        drain();
        click(palette(HookManager::kTinted).okButton);
    });
    EXPECT_TRUE(manager->lastInputsDone(HookManager::kTinted).isEmpty()) << "released by OK";
}

// With the switch on, the position the control takes at opening is stored as already previewed, so
// the opening's slider action finds no difference. Without it there is no such position yet, and
// the same action makes one preview.
TEST_F(EffectFilterHooksTest, ACentreThatStartsAsDoneMakesNoFirstPreviewAloneButAMovedOneDoes)
{
    const struct {
        const char* filter;
        std::size_t index;
        std::size_t openingPreviews;
    } cases[] = {{"Centred", HookManager::kCentred, 0}, {"Centred Plain", HookManager::kCentredPlain, 1}};
    for (const auto& c : cases) {
        manager->previews.clear();
        open(c.filter, [&] {
            ZVRopeControl* centre = palette(c.index).centerView;
            ASSERT_EQ(centre->layer(), layer);
            EXPECT_EQ(manager->previews.size(), c.openingPreviews) << c.filter;
            // The stored position is looked at when no preview was made; after one it would be
            // filled in either case.
            if (c.openingPreviews == 0) {
                ASSERT_TRUE(manager->lastCenterDone(c.index));
                EXPECT_EQ(*manager->lastCenterDone(c.index), centre->vector()) << "where the control put it";
            }
            drain();
            const ci::Vector start = centre->vector();
            centre->setRopePosToLayerPoint({3, 4});
            centre->_notifyAboutRopeChange();
            drain();
            ASSERT_EQ(manager->previews.size(), c.openingPreviews + 1) << c.filter;
            EXPECT_EQ(manager->previews.back()[0]->valueForKey("inputCenter").toVector(), ci::Vector(3, 4));
            // Going back to the start still previews, because the comparison is with (3, 4), the
            // last position previewed, and not with the opening's.
            centre->setRopePosToLayerPoint({start.X(), start.Y()});
            centre->_notifyAboutRopeChange();
            drain();
            EXPECT_EQ(manager->previews.size(), c.openingPreviews + 2) << c.filter << ": back where it started";
            click(palette(c.index).cancelButton);
            EXPECT_EQ(centre->layer(), nullptr);
        });
    }
}

// The well's TIFF data is what gets compared. The previews count up as follows: the opening 1, the
// grey drop 2, the same drop again still 2, Reset 3, grey once more 4, and the second opening 5.
TEST_F(EffectFilterHooksTest, AWellOpensWithItsImagePreviewsItsDataOnceAndResetPutsItBack)
{
    const QImage opening = UmbraImages::imageNamed(HookManager::wellImage);
    // Made in the premultiplied format because it is compared with a rendered image, and QImage
    // counts images of different formats as unequal.
    QImage grey(4, 2, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(128, 128, 128));
    open("Well", [&] {
        EXPECT_EQ(well()->image(), opening);
        ASSERT_EQ(manager->previews.size(), 1u) << "nothing was previewed yet";
        const QImage gradient = rendered(manager->previews[0][0]->valueForKey("inputGradientImage").toImage());
        EXPECT_EQ(gradient, opening) << "made from the well's data";
        EXPECT_EQ(manager->lastInputsDone(HookManager::kWell), QVariantList{well()->TIFFRepresentation()});
        drain();
        EXPECT_EQ(manager->previews.size(), 1u);

        QMimeData data;
        data.setData(QStringLiteral("image/png"), pngOf(grey));
        dropOn(well(), data);
        EXPECT_EQ(manager->count("well_imageHasChanged:"), 1);
        ASSERT_EQ(manager->previews.size(), 2u);
        EXPECT_EQ(rendered(manager->previews[1][0]->valueForKey("inputGradientImage").toImage()), grey);
        drain();
        dropOn(well(), data);
        drain();
        EXPECT_EQ(manager->previews.size(), 2u) << "the same bytes again";

        click(palette(HookManager::kWell).resetButton);
        EXPECT_EQ(well()->image(), opening);
        EXPECT_EQ(manager->previews.size(), 3u);
        drain();
        // Grey previews again, since Reset made the opening image the last one done. It also
        // leaves the well with a foreign image at Cancel, which the next opening has to replace.
        dropOn(well(), data);
        drain();
        click(palette(HookManager::kWell).cancelButton);
    });
    open("Well", [&] {
        EXPECT_EQ(well()->image(), opening) << "every opening puts the image back";
        // Four from the first opening and one more now: the image is the old one, but the
        // remembered inputs were released when the palette closed.
        EXPECT_EQ(manager->previews.size(), 5u);
        click(palette(HookManager::kWell).cancelButton);
    });
}

// Reset, Cancel and OK have to stand in this order from left to right in every palette, however
// few controls it has. QRect's right() is the last column inside the rectangle, so a strict
// comparison means that no column is shared.
TEST_F(EffectFilterHooksTest, TheButtonsOfANarrowPaletteDoNotOverlap)
{
    manager->loadNib();
    for (std::size_t filter = 0; filter < manager->declarations().size(); ++filter) {
        const auto& p = palette(filter);
        EXPECT_LT(p.resetButton->geometry().right(), p.cancelButton->geometry().left()) << filter;
        EXPECT_LT(p.cancelButton->geometry().right(), p.okButton->geometry().left()) << filter;
        EXPECT_LE(p.okButton->geometry().right(), p.panel->contentView()->width()) << filter;
    }
}

// An empty well gives a chain without an output image. The change makes no new preview, and OK
// still builds and hands over its chain but has nothing to write, so pixels and undo stay
// untouched and the opening's preview is taken off the layer.
TEST_F(EffectFilterHooksTest, AWellWithoutAnImagePreviewsNothingAndItsOKCommitsNothing)
{
    const std::vector<std::uint8_t> before = bytes();
    open("Well", [&] {
        drain();
        well()->setImage(QImage());
        // Posted by hand, so the palette is told of the emptied well and the unchanged count is
        // its answer to that news.
        platform::NotificationCenter::defaultCenter().postNotification(ZVFilterPaletteImahgeView::ImageChangedNotification,
                                                                       well());
        drain();
        EXPECT_EQ(manager->previews.size(), 1u);
        click(palette(HookManager::kWell).okButton);
    });
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(manager->commits.size(), 1u);
    EXPECT_FALSE(manager->commits[0][0]->valueForKey("inputGradientImage").toImage());
    EXPECT_FALSE(manager->commits[0][0]->outputImage()) << "the chain makes no image";
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(layer->layerEditor(), nullptr);
}

// Follows one palette with a slider, a check box and two colour wells through opening, edits,
// Reset and OK. Previews: the opening 1, the box 2, the two wells 3 and 4, the slider 5 and Reset
// 6.
TEST_F(EffectFilterHooksTest, BoxAndColourRowsJoinTheInputsAndTheHooksSetValuesBeforeTheFirstAction)
{
    // Looks the palette up at each use, which is after open() has brought it up, instead of
    // holding a reference from before.
    const auto& boxed = [&]() -> const ZVEffectFilterManager::Palette& { return palette(HookManager::kBoxed); };
    const auto inputsOf = [](const Chain& chain) {
        return std::tuple(number(chain[1], "inputIntensity"), colorOf(chain[0], "inputColor0"),
                          colorOf(chain[0], "inputColor1"));
    };
    open("Boxed", [&] {
        ASSERT_EQ(manager->openings.size(), 1u);
        EXPECT_EQ(manager->openings[0].radius, 2.0) << "after the defaults";
        EXPECT_EQ(manager->openings[0].state, ZVOnState);
        EXPECT_EQ(manager->openings[0].previews, 0u) << "before the first action";
        ASSERT_EQ(manager->previews.size(), 1u);
        EXPECT_EQ(inputsOf(manager->previews[0]), std::tuple(1.0, ci::Color(1, 0, 0, 1), ci::Color(0, 1, 0, 1)));
        // The remembered inputs list the check box's state first and then the wells in the order
        // of their declaration.
        EXPECT_EQ(manager->lastInputsDone(HookManager::kBoxed), (QVariantList{1, QColor(Qt::red), QColor(Qt::green)}));
        drain();

        click(boxed().checkBoxes[0]);
        ASSERT_EQ(manager->previews.size(), 2u);
        EXPECT_EQ(number(manager->previews[1][1], "inputIntensity"), 0.0);
        drain();
        // However each kind of well reports its colour, a new colour must come to one preview, so
        // two wells take the count from 2 to 4.
        for (ZVPlatformColorWell* well : boxed().colorWells) {
            well->setColor(Qt::blue);
            well->sendAction();
            drain();
        }
        ASSERT_EQ(manager->previews.size(), 4u);
        EXPECT_EQ(inputsOf(manager->previews[3]), std::tuple(0.0, ci::Color(0, 0, 1, 1), ci::Color(0, 0, 1, 1)));
        boxed().colorWells[1]->sendAction();
        EXPECT_EQ(manager->previews.size(), 4u) << "the same colour again";

        slide(boxed().sliders[0], 7);
        drain();
        // Changed before Reset to show that the hook puts in the member's colour of that moment:
        // the chain after Reset has white and not the red of the opening.
        manager->first = Qt::white;
        click(boxed().resetButton);
        ASSERT_EQ(manager->resets.size(), 1u);
        EXPECT_EQ(manager->resets[0].radius, 2.0);
        EXPECT_EQ(manager->resets[0].state, ZVOnState);
        EXPECT_EQ(manager->resets[0].previews, 5u) << "before Reset's slider action";
        ASSERT_EQ(manager->previews.size(), 6u);
        EXPECT_EQ(inputsOf(manager->previews[5]), std::tuple(1.0, ci::Color(1, 1, 1, 1), ci::Color(0, 1, 0, 1)));
        drain();
        click(boxed().okButton);
    });
    ASSERT_EQ(manager->commits.size(), 1u);
    // The same inputs as in the preview made by Reset, so OK commits what was last shown.
    EXPECT_EQ(inputsOf(manager->commits[0]), std::tuple(1.0, ci::Color(1, 1, 1, 1), ci::Color(0, 1, 0, 1)));
}

// A filter palette's colour well is heard by its notification, not while
// the opening or Reset put its colour; points without a key reach the
// member as they were compared; a rounded step keeps to the range the
// member gave the slider.
TEST_F(EffectFilterHooksTest, FilterWellsPointsWithoutKeysAndRoundedStepsInTheSlidersOwnRange)
{
    const auto& lit = [&]() -> const ZVEffectFilterManager::Palette& { return palette(HookManager::kLit); };
    open("Lit", [&] {
        ASSERT_EQ(manager->previews.size(), 1u) << "the opening colour is not heard";
        EXPECT_EQ(colorOf(manager->previews[0][0], "inputColor"), ci::Color(0, 0, 1, 1));
        // The value from the opening hook, 7 minus 0.5, and not the declared default of 2.
        EXPECT_EQ(number(manager->previews[0][0], "inputBrightness"), 6.5);
        drain();

        ZVRopeControl* from = lit().points[0];
        ZVRopeControl* to = lit().points[1];
        ASSERT_EQ(from->layer(), layer);
        from->setRopePosToLayerPoint({3, 4});
        from->_notifyAboutRopeChange();
        to->setRopePosToLayerPoint({5, 6});
        to->_notifyAboutRopeChange();
        // Each move previews at once, without a drain between them: one preview from the opening
        // and one from each point.
        ASSERT_EQ(manager->previews.size(), 3u);
        ASSERT_EQ(manager->pointsSeen.size(), 3u);
        // Both points in the order of their declaration, including the one that is set on no
        // filter input.
        EXPECT_EQ(manager->pointsSeen.back(), (std::vector<ci::Vector>{ci::Vector(3, 4), ci::Vector(5, 6)}));
        EXPECT_EQ(manager->previews.back()[0]->valueForKey("inputLightPointsAt").toVector(), ci::Vector(5, 6));
        drain();

        // Setting the colour is enough here, with no sendAction(), since the well's notification
        // runs the colour action.
        lit().colorWells[0]->setColor(Qt::red);
        EXPECT_EQ(manager->count("lit_colorChanged:"), 1);
        ASSERT_EQ(manager->previews.size(), 4u);
        EXPECT_EQ(colorOf(manager->previews.back()[0], "inputColor"), ci::Color(1, 0, 0, 1));
        drain();

        // 6.5 + 1 rounds to 8, past the member's maximum of 7.
        click(lit().increaseButtons[0]);
        EXPECT_EQ(lit().sliders[0]->doubleValue(), 7.0);
        drain();
        // At 7 a further step gives no change, so the count stays at 5: the opening, two points,
        // the colour and the step to 7.
        click(lit().increaseButtons[0]);
        EXPECT_EQ(manager->previews.size(), 5u) << "at the slider's own maximum";
        click(lit().decreaseButtons[0]);
        EXPECT_EQ(lit().sliders[0]->doubleValue(), 6.0);
        drain();

        const std::size_t before = manager->previews.size();
        click(lit().resetButton);
        // The count is still the 1 from the red set above. Reset's blue comes through the single
        // preview that its own slider action makes; if the well were heard as well, the colour
        // action would have run again.
        EXPECT_EQ(manager->count("lit_colorChanged:"), 1) << "Reset's colour is not heard";
        ASSERT_EQ(manager->previews.size(), before + 1);
        EXPECT_EQ(colorOf(manager->previews.back()[0], "inputColor"), ci::Color(0, 0, 1, 1));
        drain();
        click(lit().cancelButton);
        EXPECT_EQ(from->layer(), nullptr);
        EXPECT_EQ(to->layer(), nullptr);
    });
}

} // namespace

}  // namespace ZVEffectFilterManagerTest
