// The generated palettes: descriptions from a filter's attributes, the
// slider texts and typed numbers, the layout of the rows for each case, the
// step buttons, and the palette running on a real document window.
#include "EffectPalettesTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVRopeControl.h"
#include "controls/Rope.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVCustomUnitsManager.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMimeData>

#include <cmath>
#include <deque>
#include <numbers>

namespace ZVCustomUnitsManagerTest {

namespace {

using namespace effectstest;
using M = ZVCustomUnitsManager;

// Describes a number input with the range 0 to 100. Without a default value the field stays unset,
// which is not the same as 0, and without a title the display name stays empty, so the palette has
// to fall back on the key.
ci::InputDescription numberIn(const char* key, const char* type, std::optional<double> defaultValue,
                            const char* title = nullptr)
{
    ci::InputDescription input;
    input.key = QLatin1String(key);
    input.kind = ci::Value::Kind::Number;
    input.type = QLatin1String(type);
    if (defaultValue)
        input.defaultValue = *defaultValue;
    input.minimum = 0.0;
    input.maximum = 100.0;
    if (title)
        input.displayName = QLatin1String(title);
    return input;
}

// The key doubles as the display name, so the caption expected for such an input is the key with a
// colon. No range is set.
ci::InputDescription vector(const char* key, const char* type, std::optional<ci::Vector> defaultValue)
{
    ci::InputDescription input;
    input.key = QLatin1String(key);
    input.kind = ci::Value::Kind::Vector;
    input.type = QLatin1String(type);
    if (defaultValue)
        input.defaultValue = *defaultValue;
    input.displayName = QLatin1String(key);
    return input;
}

// Runs inside the next output of a test filter, once.
std::function<void()>& duringNextOutput()
{
    // One hook shared by all the test filters. An empty function means that nothing is to run.
    static std::function<void()> hook;
    return hook;
}

// Registers a test filter whose output is its input image inverted.
void testFilter(const char* name, std::vector<ci::InputDescription> inputs)
{
    // The registry keeps the description by address: it lives as long as the program.
    static std::deque<ci::FilterDescription> descriptions;
    // A deque leaves its elements where they are when it grows at the end, so the addresses held
    // by the registry stay good. A vector would move them.
    ci::FilterDescription& d = descriptions.emplace_back(
        ci::FilterDescription{.name = QLatin1String(name), .displayName = QStringLiteral("Test ") + QLatin1String(name)});
    // Every test filter takes the picture as its first input, ahead of the inputs under test.
    d.inputs.push_back(ci::imageInput("inputImage"));
    for (auto& input : inputs)
        d.inputs.push_back(std::move(input));
    // The output does not depend on the other inputs. What a preview used is therefore read from
    // the manager's records and not from the pixels.
    ci::registerFilterFunction(d, [](const ci::FilterInputs& in) {
        // The exchange empties the hook before calling it. If the hook itself leads to another
        // output, that one finds nothing to run and cannot recurse.
        if (duringNextOutput())
            std::exchange(duringNextOutput(), {})();
        return ci::Filter::filterWithName("CIColorInvert", {{"inputImage", in.image("inputImage")}})->outputImage();
    });
}

void registerTestFilters()
{
    // The initialiser of a local static runs on the first call only, so each test can ask for the
    // filters and none is registered twice.
    static const bool once = [] {
        testFilter("ZVTestOnlyImage", {});
        // Three components, five components and no default at all: the five show what becomes of a
        // vector longer than four, and the last leaves nothing to tell the number of fields from.
        testFilter("ZVTestVectors", {vector("inputThree", "", ci::Vector(0, 0, 0)),
                                     vector("inputFive", "", ci::Vector::withValues({0, 0, 0, 0, 0})),
                                     vector("inputUntyped", "", std::nullopt)});
        ci::InputDescription ranged = numberIn("inputRanged", "CIAttributeTypeScalar", 3.0);
        // The minimum is given without a slider minimum, and the slider maximum without a maximum,
        // so each end of the slider's range has to come from a different attribute.
        ranged.minimum = 2.0, ranged.maximum = ci::Value(), ranged.sliderMaximum = 40.0;
        testFilter("ZVTestRanged", {ranged, numberIn("inputNoDefault", "CIAttributeTypeScalar", std::nullopt)});
        testFilter("ZVTestPoint", {vector("inputCenter", "CIAttributeTypePosition", ci::Vector(5, 5))});
        testFilter("ZVTestSlider", {numberIn("inputAmount", "CIAttributeTypeScalar", 10.0, "Amount")});
        testFilter("ZVTestPointsAndSlider", {vector("inputCenter", "CIAttributeTypePosition", ci::Vector(1, 1)),
                                             vector("inputPoint", "CIAttributeTypePosition", ci::Vector(2, 2)),
                                             numberIn("inputAmount", "CIAttributeTypeScalar", 10.0, "Amount")});
        testFilter("ZVTestCheckboxLast", {numberIn("inputAmount", "CIAttributeTypeScalar", 10.0, "Amount"),
                                          numberIn("inputFlag", "CIAttributeTypeBoolean", 1.0, "Flag")});
        ci::InputDescription image;
        image.key = "inputTexture", image.kind = ci::Value::Kind::Image, image.displayName = "Texture";
        ci::InputDescription colour;
        colour.key = "inputColor", colour.kind = ci::Value::Kind::Color, colour.displayName = "Color";
        colour.defaultValue = ci::Color(1, 0, 0, 1);
        // The order matters: the layout test expects these inputs from top to bottom, with the two
        // sliders between the image and the colour.
        testFilter("ZVTestRows", {image, numberIn("inputAmount", "CIAttributeTypeTime", 0.5, "Time"),
                                  numberIn("inputWidth", "CIAttributeTypeDistance", 20.0, "Width"), colour});
        testFilter("ZVTestUntitled", {numberIn("inputUntitled", "CIAttributeTypeScalar", 1.0)});
        static const std::vector<std::uint8_t> red = [] {
            // 4 by 4 pixels of 4 bytes in the order B, G, R, A, so 255 in the third and fourth
            // byte is opaque red. A row takes the 16 bytes given to the image below.
            std::vector<std::uint8_t> b(4 * 4 * 4);
            for (std::size_t i = 0; i < b.size(); i += 4)
                b[i] = 0, b[i + 1] = 0, b[i + 2] = 255, b[i + 3] = 255;
            return b;
        }();
        ci::InputDescription given;
        given.key = "inputTexture", given.kind = ci::Value::Kind::Image, given.displayName = "Texture";
        given.defaultValue = ci::Image::imageWithBitmapCopy(red.data(), 16, 4, 4, ci::PixelFormat::BGRA8);
        testFilter("ZVTestDefaultImage", {given});
        testFilter("ZVTestOffset", {vector("inputOffset", "CIAttributeTypeOffset", ci::Vector(1, 2))});
        return true;
    }();
    (void)once;
}

TEST(CustomUnitsDescription, EntriesKindsAndRangesFromTheAttributes)
{
    // These tests have no fixture to register the filters for them.
    registerTestFilters();
    M::Counts counts;
    const QVariantMap only = M::filterDescription("ZVTestOnlyImage", &counts);
    // QVariantMap returns its keys in sorted order, so the list can be compared as a whole. The
    // picture itself makes no entry under its own key.
    EXPECT_EQ(only.keys(), QStringList({"_fCIname", "_fInput", "_fTitle"}));
    EXPECT_EQ(only.value("_fCIname"), "ZVTestOnlyImage");
    EXPECT_EQ(only.value("_fTitle"), "Test ZVTestOnlyImage");

    const QVariantMap vectors = M::filterDescription("ZVTestVectors", &counts);
    EXPECT_EQ(vectors.value("inputThree").toMap().value("_guiType"), M::ThreeNumbers);
    // Five components are shown with the four-number kind, and counted among the vectors of four.
    EXPECT_EQ(vectors.value("inputFive").toMap().value("_guiType"), M::FourNumbers);
    EXPECT_FALSE(vectors.value("inputUntyped").toMap().contains("_guiType")) << "no kind, no row";
    EXPECT_EQ(counts.vectors3, 1);
    EXPECT_EQ(counts.vectors4, 1);

    const QVariantMap ranged = M::filterDescription("ZVTestRanged", &counts);
    const QVariantMap entry = ranged.value("inputRanged").toMap();
    EXPECT_EQ(entry.value("_sliderMIN").toDouble(), 2.0) << "the minimum without a slider minimum";
    EXPECT_EQ(entry.value("_sliderMAX").toDouble(), 40.0);
    EXPECT_EQ(entry.value("_iconType"), 0);
    EXPECT_FALSE(ranged.value("inputNoDefault").toMap().contains("_default"));
    // An input without a default value still gets its slider and is counted.
    EXPECT_EQ(counts.sliders, 2);
}

TEST(CustomUnitsText, SliderTextsAndTypedNumbers)
{
    // Time is shown in hundredths (0.25 as 25) and an angle in degrees (half of pi as 90). The
    // 250.7 is cut to 250, where rounding would give 251.
    EXPECT_EQ(M::sliderValueText(0.25, "CIAttributeTypeTime"), "25");
    EXPECT_EQ(M::sliderValueText(std::numbers::pi / 2, "CIAttributeTypeAngle"), "90");
    EXPECT_EQ(M::sliderValueText(250.7, "CIAttributeTypeScalar"), "250");
    EXPECT_EQ(M::sliderValueText(2.5, ""), "2.50");
    // With both separators present the last one is the decimal point, so 1,234.5 and 1.234,5 are
    // the same number. A lone comma is decimal too. A minus counts before the digits, even with a
    // space after it, but not behind them, and no text at all gives 0.
    const std::pair<std::optional<QString>, double> typed[] = {
        {"1,234.5", 1234.5}, {"1.234,5", 1234.5}, {"12,5", 12.5}, {"-3.5", -3.5}, {"  7\n", 7.0}, {std::nullopt, 0.0},
        {"-35", -35.0}, {"-3", -3.0}, {"- 7", -7.0}, {"-,5", -0.5}, {"3-", 3.0}};
    for (const auto& [text, value] : typed)
        EXPECT_EQ(M::parseStringIntoDecimalNumber(text), value) << text.value_or("nil").toStdString();
}

TEST(CustomUnitsSteps, OneStepByTheRangeNeverLeavingIt)
{
    // The step depends on the range: 1 for the ranges of 96, 100 and 200, and 0.05 for those of 1
    // and 90. The last two rows test the ends: 100 stays 100, and 0.02 - 0.05 stops at 0 instead
    // of going below.
    const struct {
        float minimum, maximum, value;
        bool increase;
        float expected;
    } steps[] = {{0, 100, 50, true, 51},       {0, 1, 0.5f, true, 0.5f + 0.05f}, {0, 96, 50, false, 49},
                 {0, 90, 50, true, 50.05f},    {0, 200, 50, true, 51},           {0, 100, 100, true, 100},
                 {0, 1, 0.02f, false, 0.0f}};
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(M::steppedValue(s.value, s.minimum, s.maximum, s.increase), s.expected)
            << s.minimum << "-" << s.maximum << " " << s.value;
}

class CustomUnitsManagerTest : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped())
            return;
        registerTestFilters();
        // Done once for each test, before any palette is opened with this manager.
        manager.loadNib();
    }
    void TearDown() override
    {
        // The hook captures locals of a test by reference. One that never ran must not be left for
        // the next test, where those locals are gone.
        duringNextOutput() = {};
        // The provider is static and would otherwise stay set for the tests that follow.
        ZVRopeControl::setMainCanvasProvider({});
        EffectPaletteFixture::TearDown();
    }
    // Opens the filter's palette and runs `whileUp` inside its modal run.
    void open(const QString& filter, const std::function<void()>& whileUp)
    {
        // Context object of the timer below. If the palette returns without running an event loop,
        // the destruction of `scope` drops the timer, and the lambda cannot run later on
        // references that no longer exist.
        QObject scope;
        bool ran = false;
        // A timer of zero fires as soon as events are processed, which is inside the palette's
        // modal run, because the call that opens the palette does not return before it is closed.
        QTimer::singleShot(0, &scope, [&] {
            ran = true;
            whileUp();
            // Closes a palette that `whileUp` left open. This also covers a failed ASSERT, which
            // returns from `whileUp` only; without the cancel the modal run would not end.
            if (manager.isOpen())
                manager.cu_cancelAction();
        });
        // As the filters controller names the undo step before it opens a palette.
        controller->setUndoLastName(filter);
        manager.showPalleteForFilter(filter);
        // Without this, a palette that never came up would let all the checks in `whileUp` be
        // passed over silently.
        EXPECT_TRUE(ran);
    }
    // For a slider row, index 0 is the slider, 1 its number field, 2 the decrease and 3 the
    // increase button. For a vector, the index counts the number fields. A key without a record
    // gives null.
    QWidget* control(const QString& key, int index = 0) const
    {
        const auto record = manager.record(key);
        return record ? record->ui[index].data() : nullptr;
    }
    // Left edge of the controls: a margin of 6, the width of the caption column and a gap of 8. It
    // is calculated from `captions`, so a test must set the captions it expects before it asks for
    // this.
    double x1() const { return 6 + ZVFilterPaletteLayout::captionColumnWidth(captions) + 8; }

    M manager;
    QStringList captions;
};

TEST_F(CustomUnitsManagerTest, LayoutOfThePartsCases)
{
    captions = {"inputCenter:"};
    open("ZVTestPoint", [&] {
        EXPECT_EQ(manager.paletteSize().height, 105.0);
        EXPECT_EQ(manager.frameOf(control("inputCenter")).origin, platform::Point(x1(), 65));
        ASSERT_FALSE(manager.captions().empty());
        // The caption starts at the margin and sits 2 higher than its control, at 67 against 65.
        EXPECT_EQ(manager.frameOf(manager.captions()[0]).origin, platform::Point(6, 67));
    });
    captions = {"Amount:"};
    open("ZVTestSlider", [&] {
        EXPECT_EQ(manager.paletteSize().height, 115.0);
        EXPECT_DOUBLE_EQ(manager.paletteSize().width, x1() + 326);
        auto* decrease = qobject_cast<ZVPlatformButton*>(control("inputAmount", 2));
        auto* increase = qobject_cast<ZVPlatformButton*>(control("inputAmount", 3));
        ASSERT_TRUE(decrease && increase);
        // The tens digit is the number of the slider and the last digit the direction, 0 for down
        // and 1 for up.
        EXPECT_EQ(decrease->tag(), 10);
        EXPECT_EQ(increase->tag(), 11);
    });
    captions = {"inputCenter:", "inputPoint:", "Amount:"};
    open("ZVTestPointsAndSlider", [&] {
        EXPECT_EQ(manager.paletteSize().height, 120.0) << "5 higher";
        // The points keep their distance from the right edge, so what the palette has beyond a
        // width of 200 is added to their x.
        const double widened = manager.paletteSize().width - 200;
        // Visited from the last input up: the second point first.
        EXPECT_EQ(manager.frameOf(control("inputPoint")).origin, platform::Point(175 + widened, 120 - 22.2));
        EXPECT_EQ(manager.frameOf(control("inputCenter")).origin, platform::Point(157 + widened, 120 - 22.2));
    });
    captions = {"Amount:", "Flag:"};
    open("ZVTestCheckboxLast", [&] {
        EXPECT_EQ(manager.frameOf(control("inputFlag")).origin.y, 65.0);
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputFlag"))->state(), ZVOnState);
    });
    captions = {"Texture:", "Time:", "Width:", "Color:"};
    open("ZVTestRows", [&] {
        // Bottom up: colour at 69, the width slider raised by 4 over it, the
        // time slider, then the image lowered by 4 over a slider row.
        EXPECT_EQ(manager.frameOf(control("inputColor")).origin.y, 69 - 4.0);
        // The heights add up from the bottom: 69 + 27 + 4 - 3 = 97 for the width slider, 128 for
        // the time slider a row of 31 higher, and 158 for the image.
        EXPECT_EQ(manager.frameOf(control("inputWidth")).origin.y, 69 + 27 + 4 - 3.0);
        EXPECT_EQ(manager.frameOf(control("inputAmount")).origin.y, 69 + 27 + 4 + 31 - 3.0);
        EXPECT_EQ(manager.frameOf(control("inputTexture")).origin.y, 69 + 27 + 4 + 31 + 31 - 4.0);
        // Sliders are numbered from the bottom up, against the order of the inputs: the width,
        // which comes later, has 10 and the time has 20 and 21.
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputWidth", 2))->tag(), 10);
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputAmount", 2))->tag(), 20);
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputAmount", 3))->tag(), 21);
        const QImage time = UmbraImages::imageNamed("time_min");
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputAmount", 2))->image(), time);
        EXPECT_EQ(qobject_cast<ZVPlatformButton*>(control("inputAmount", 3))->image(), time);
    });
    captions = {"inputUntitled:"};
    open("ZVTestUntitled", [&] {
        ASSERT_FALSE(manager.captions().empty());
        // The input has no display name, so its key serves as the caption.
        EXPECT_EQ(qobject_cast<UmbraTextField*>(manager.captions()[0])->stringValue(), "inputUntitled:");
    });
}

TEST_F(CustomUnitsManagerTest, PreviewsOnlyOnChangesAndOKCommitsOneStep)
{
    open("ZVTestSlider", [&] {
        const auto first = manager.record("inputAmount");
        ASSERT_TRUE(first && first->lastUsedValue);
        EXPECT_EQ(first->lastUsedValue->value.toNumber(), 10.0) << "the first preview at opening";
        EXPECT_NE(layer->layerEditor(), nullptr);
        drain();
        auto* slider = qobject_cast<UmbraSlider*>(control("inputAmount"));
        slide(slider, 30);
        drain();
        EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 30.0);
        EXPECT_EQ(qobject_cast<UmbraTextField*>(control("inputAmount", 1))->stringValue(), "30.00");
        // The range of 0 to 100 gives a step of 1, so the slider goes from 30 to 31.
        click(qobject_cast<ZVPlatformButton*>(control("inputAmount", 3)));
        EXPECT_EQ(slider->doubleValue(), 31.0);
        // The record is read directly afterwards, without a drain, so Reset has to preview before
        // it returns.
        manager.cu_resetAction();
        EXPECT_EQ(slider->doubleValue(), 10.0);
        EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 10.0) << "Reset previews";
        manager.cu_okAction();
    });
    // Lets work that OK left in the run loop finish before the undo stack is examined.
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_TRUE(undo().canUndo());
    // The name comes from `open`, which sets it on the controller before the palette is shown.
    EXPECT_EQ(undo().undoActionName(), "ZVTestSlider");
    undo().undo();
    // A single undo empties the stack, so neither the previews nor the reset have left steps of
    // their own.
    EXPECT_FALSE(undo().canUndo()) << "one step";
    EXPECT_EQ(delegate.getFilterManagerClass(), "ZVCustomUnitsManager");
    EXPECT_FALSE(manager.record("inputAmount")) << "no record left";
}

TEST_F(CustomUnitsManagerTest, AParameterWithoutDefaultStaysIdleAndVectorsTakeTypedText)
{
    open("ZVTestRanged", [&] {
        // Without a default the input has no current value, although its slider is there. The
        // checks below show that the other input is previewed all the same.
        EXPECT_FALSE(manager.record("inputNoDefault")->currValue);
        drain();
        EXPECT_EQ(manager.record("inputRanged")->lastUsedValue->value.toNumber(), 3.0) << "previewed once";
        EXPECT_EQ(manager.record("inputNoDefault")->lastUsedValue->value.toNumber(), 0.0) << "never handed on";
        // Cancelled here on purpose, to have its effects checked after the run. `open` then finds
        // the palette closed and leaves it alone.
        manager.cu_cancelAction();
    });
    EXPECT_FALSE(undo().canUndo()) << "Cancel leaves no step";
    EXPECT_EQ(layer->layerEditor(), nullptr);
    open("ZVTestOffset", [&] {
        auto* second = qobject_cast<UmbraTextField*>(control("inputOffset", 1));
        ASSERT_TRUE(second);
        // Only the second component is typed. The first keeps its default of 1, and the text is
        // read with the comma as the decimal sign, which gives (1, 1234.5).
        second->setText("1.234,5");
        drain();
        EXPECT_EQ(manager.record("inputOffset")->lastUsedValue->value.toVector(), ci::Vector(1, 1234.5));
        EXPECT_FALSE(manager.record("inputAmount")) << "nothing of an earlier palette";
    });
}

} // namespace

namespace {

TEST_F(CustomUnitsManagerTest, TabWalksTheNumberFieldsADroppedImagePreviewsAndNothingOutlivesTheOpening)
{
    captions = {"Texture:", "Time:", "Width:", "Color:"};
    // A QPointer turns null when its widget is destroyed, so it can be examined after the palette
    // has closed.
    QPointer<QWidget> firstWell;
    open("ZVTestRows", [&] {
        auto* top = qobject_cast<ZVPreciseNumberField*>(control("inputAmount", 1));
        auto* bottom = qobject_cast<ZVPreciseNumberField*>(control("inputWidth", 1));
        ASSERT_TRUE(top && bottom);
        // The fields form a ring that goes by their place on the palette. With only two sliders,
        // the last leads straight back to the first.
        EXPECT_EQ(top->nextField(), bottom) << "from the top slider down";
        EXPECT_EQ(bottom->nextField(), top) << "and round";

        auto* well = qobject_cast<ZVFilterPaletteImahgeView*>(control("inputTexture"));
        ASSERT_TRUE(well);
        firstWell = well;
        QImage green(30, 30, QImage::Format_ARGB32_Premultiplied);
        green.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
        QMimeData data;
        data.setData("image/png", png);
        // A drop is preceded by an enter event, as in a real drag. The well gets both directly,
        // without going through the window system.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(well, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(well, &drop);
        ASSERT_EQ(well->image().size(), QSize(30, 30)) << "the drop was taken";
        drain();
        // For a dropped image the record keeps the TIFF data, so the comparison is with the bytes
        // the well gives now.
        EXPECT_EQ(manager.record("inputTexture")->lastUsedValue->tiff, well->TIFFRepresentation()) << "previewed";

        // A picture of the palette is written only when this variable names a folder. The checks
        // do not depend on it.
        const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            manager.panel()->grab().save(QDir(folder).filePath("generated-palette.png"));
    });
    EXPECT_TRUE(firstWell.isNull()) << "the controls go with the palette";
    int posts = 0;
    open("ZVTestSlider", [&] {
        EXPECT_FALSE(manager.record("inputTexture"));
        // A notification of a control of the first palette reaches nothing.
        ZVFilterColorWell stray;
        // The sender is a well created here that is no part of the open palette. The test asks
        // only that the post is survived, and the counter shows that it returned.
        platform::NotificationCenter::defaultCenter().postNotification(ZVFilterColorWell::ColorChangedNotification, &stray);
        ++posts;
    });
    EXPECT_EQ(posts, 1);
}

TEST_F(CustomUnitsManagerTest, AnImageGivenByTheAttributesShowsAndIsHandedOn)
{
    open("ZVTestDefaultImage", [&] {
        auto* well = qobject_cast<ZVFilterPaletteImahgeView*>(control("inputTexture"));
        ASSERT_TRUE(well);
        // Checked without a drain: the default image is in the well as soon as the palette is up.
        ASSERT_EQ(well->image().size(), QSize(4, 4));
        EXPECT_EQ(well->image().pixelColor(1, 1), QColor(255, 0, 0));
        const auto handed = manager.record("inputTexture")->lastUsedValue;
        ASSERT_TRUE(handed);
        // Unlike a dropped image, which is compared by its TIFF data, the default is passed to the
        // filter as an image value.
        EXPECT_EQ(handed->value.kind(), ci::Value::Kind::Image) << "the given image itself";
    });
}

TEST_F(CustomUnitsManagerTest, TypingInANumberFieldMovesItsSliderAndPreviews)
{
    open("ZVTestSlider", [&] {
        auto* field = qobject_cast<ZVPreciseNumberField*>(control("inputAmount", 1));
        auto* slider = qobject_cast<UmbraSlider*>(control("inputAmount"));
        ASSERT_TRUE(field && slider);
        // The window is activated before the field takes the focus, so that the typed keys find
        // the field as they would for a user.
        manager.panel()->activateWindow();
        field->setFocus();
        // The field already holds the default's text. With everything selected, the typed digits
        // replace it and are not added to it.
        field->selectAll();
        QTest::keyClicks(field, "42");
        // Each digit is a change of its own, so 4 comes before 42. After the drain, the slider and
        // the last preview must both have the final number.
        drain();
        EXPECT_EQ(slider->doubleValue(), 42.0);
        EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 42.0);
    });
}

TEST_F(CustomUnitsManagerTest, AChangeDuringAPreviewIsPreviewedByTheQueuedCheck)
{
    open("ZVTestSlider", [&] {
        // Finishes what the opening has queued. Otherwise a late preview could use up the hook
        // before the slide to 30.
        drain();
        auto* slider = qobject_cast<UmbraSlider*>(control("inputAmount"));
        ASSERT_TRUE(slider);
        bool ran = false;
        // Set only now, so that it runs inside the preview made by the slide to 30. It moves the
        // same slider again while that preview is still being calculated.
        duringNextOutput() = [&] {
            ran = true;
            slide(slider, 60);
            // The record already says 30 while the output is being made, so a value of 60 here
            // would mean that a second preview had started inside the first.
            EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 30.0) << "no preview inside one";
        };
        slide(slider, 30);
        ASSERT_TRUE(ran);
        // Between the preview and the queued check the two values differ: the slider's 60 is
        // recorded as current, and 30 is what was last previewed.
        EXPECT_EQ(manager.record("inputAmount")->currValue->value.toNumber(), 60.0);
        EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 30.0);
        drain();
        EXPECT_EQ(manager.record("inputAmount")->lastUsedValue->value.toNumber(), 60.0) << "caught up";
    });
}

TEST_F(CustomUnitsManagerTest, PointControlsFollowTheDocumentWindowsMoves)
{
    // Installed before the palette opens, because the point controls need a target view in the
    // document's canvas. TearDown clears the control's provider again.
    ZVCanvasRopeTarget::install();
    open("ZVTestPointsAndSlider", [&] {
        drain();
        for (const char* key : {"inputCenter", "inputPoint"}) {
            auto* point = qobject_cast<ZVRopeControl*>(control(key));
            ASSERT_TRUE(point && point->rope()) << key;
            ASSERT_NE(point->targetView(), nullptr) << "points into the document's canvas";
            EXPECT_EQ(point->targetView()->canvasWindow(), window);
        }
        auto* point = qobject_cast<ZVRopeControl*>(control("inputCenter"));
        point->setRopePosToLayerPoint({3, 4});
        // The position is set by code here, so the change is announced explicitly. The record
        // checked after the drain shows that it reached the manager.
        point->_notifyAboutRopeChange();
        drain();
        ASSERT_EQ(manager.record("inputCenter")->lastUsedValue->value.toVector(), ci::Vector(3, 4));
        const platform::Point before = point->rope()->lastLinkPos();
        const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        // Does nothing unless the variable names a folder, so an ordinary run takes no
        // screenshots.
        const auto shoot = [&](const char* name) {
            if (!folder.isEmpty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QLatin1String(name)));
        };
        shoot("points-before-move.png");
        window->move(window->pos() + QPoint(30, 20));
        // The move reaches the rope through events, so the test waits for the position to change
        // and then a little longer, in case the move arrives in several parts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return point->rope()->lastLinkPos() != before; }));
        QTest::qWait(100);
        shoot("points-after-move.png");
        // The end of the rope shifts by exactly the distance the window moved, 30 across and 20
        // down.
        EXPECT_EQ(point->rope()->lastLinkPos().x - before.x, 30);
        EXPECT_EQ(point->rope()->lastLinkPos().y - before.y, 20);
        drain();
        // Only the place on the screen has changed. The point is held in the layer's coordinates,
        // so following the window must not alter the value given to the filter.
        EXPECT_EQ(manager.record("inputCenter")->currValue->value.toVector(), ci::Vector(3, 4)) << "the same point";
    });
}

} // namespace

}  // namespace ZVCustomUnitsManagerTest
