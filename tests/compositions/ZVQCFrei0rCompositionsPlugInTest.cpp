/*
 * Follows effects from the repository through the plug-in: into menu titles, into a description of
 * the controls for their inputs, and through a renderer to pixels. The menu and collector tests
 * describe effects in memory and need no helper, while the palette tests load the test effects
 * through one. A palette run has a fixed order: collect the description, create the renderer,
 * which fills in the defaults, pass the current values on, render, and reset. The description is a
 * nested map that the tests and the plug-in both read and change, so it carries the state from one
 * step to the next.
 */
#include "Frei0rTestSupport.h"

#include "controls/UmbraStyle.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPlatformSlider.h"
#include "plugins/compositions/QCCOmpositionsInfoCollector.h"
#include "plugins/compositions/ZVQCFrei0rCompositionsPlugIn.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QObject>

#include <cmath>

namespace ZVQCFrei0rCompositionsPlugInTest {

// A point control that moves every point it is shown to a fixed place.
class MovingPointControl : public QObject {
    Q_OBJECT

public:
    // Differs from the default of 0.5 on both axes, so a value written back by the control can be
    // told from the default.
    platform::Point movedTo{0.25, 0.75};
    platform::Point shown;

    // The plug-in gets this control as a plain QObject and cannot know its class, so the method
    // has to be callable by name through the meta-object. The point goes both ways: it comes in as
    // the place to show and leaves as the place the control chose.
    Q_INVOKABLE void setToVisibleScales(platform::Point* point)
    {
        // Has to be noted before the next line overwrites the point.
        shown = *point;
        *point = movedTo;
    }
};

namespace {

using namespace zvtest;

// An effect described without its file: only the menus and the descriptions read it.
std::shared_ptr<const QCComposition> described(const QString& path, const QString& name, int type,
                                               QVector<frei0r::ParameterInfo> parameters = {})
{
    frei0r::EffectInfo effect;
    effect.path = path;
    effect.name = name;
    effect.pluginType = type;
    effect.parameters = std::move(parameters);
    return QCComposition::compositionWithEffect(effect);
}

// One parameter of each kind the descriptions tell apart: a Double becomes a slider, a Bool a
// check box and a Position a point control.
const frei0r::ParameterInfo radius{"Radius", frei0r::Double, {}};
const frei0r::ParameterInfo invert{"Invert", frei0r::Bool, {}};
const frei0r::ParameterInfo centre{"Centre", frei0r::Position, {}};

TEST(ZVQCFrei0rCompositionsPlugInMenus, TitlesAreUniqueAndMapBackToTheirIdentifiers)
{
    const auto glow = described("/fx/glow.so", "Glow", frei0r::Filter, {radius});
    QCCompositionRepository repository(
        QCCompositionRepository::CompositionList{glow, described("/fx/glow2.so", "Glow", frei0r::Filter, {radius}),
                                                 described("/fx/glow3.so", "Glow", frei0r::Filter, {radius}),
                                                 described("/fx/anonymous.so", "", frei0r::Filter, {radius})},
        nullptr);
    ZVQCFrei0rCompositionsPlugIn plugIn(repository);
    plugIn.loadQCCompositionsInfo();
    // Despite their name these lists hold identifiers, not display titles. They come sorted: the
    // anonymous effect was given last and stands first.
    EXPECT_EQ(plugIn.otherCompositionsTitles(),
              (QStringList{"/fx/anonymous.so", "/fx/glow.so", "/fx/glow2.so", "/fx/glow3.so"}));

    struct Case {
        QString identifier;
        QStringList inUse;
        QString title;
    };
    // A repeated name is numbered from the second effect on. When a title is in use, " (QC)" is
    // added, and when that is taken too, a number goes before it: with "Glow" and "Glow (QC)" in
    // use, the answer is "Glow 1 (QC)". An effect without a name shows its path less the leading
    // slash, and an unknown identifier comes back unchanged even when it is in use.
    for (const Case& c : {Case{"/fx/glow.so", {}, "Glow"}, Case{"/fx/glow2.so", {}, "Glow 2"},
                          Case{"/fx/glow3.so", {}, "Glow 3"}, Case{"/fx/anonymous.so", {}, "fx/anonymous.so"},
                          Case{"/fx/glow.so", {"Glow", "Glow (QC)"}, "Glow 1 (QC)"},
                          Case{"/fx/glow.so", {"Glow"}, "Glow (QC)"}, Case{"/nowhere.so", {"/nowhere.so"}, "/nowhere.so"}}) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(plugIn.titleOfCompositionWithID(c.identifier, c.inUse), c.title);
        // Asked after the title was given, because giving it is what makes the way back known.
        // This works even for "/nowhere.so", for which the last test, never having asked for the
        // title, gets null.
        EXPECT_EQ(plugIn.IDofCompositionWithTitle(c.title), c.identifier);
    }
    // Null is answered with null, and so is a title that was never handed out.
    EXPECT_TRUE(plugIn.titleOfCompositionWithID(QString(), {}).isNull());
    EXPECT_TRUE(plugIn.IDofCompositionWithTitle(QString()).isNull());
    EXPECT_TRUE(plugIn.IDofCompositionWithTitle("Never Given").isNull());

    // Listed twice: the second record, numbered, replaces the first.
    QCCompositionRepository twice(QCCompositionRepository::CompositionList{glow, glow}, nullptr);
    ZVQCFrei0rCompositionsPlugIn again(twice);
    again.loadQCCompositionsInfo();
    EXPECT_EQ(again.otherCompositionsTitles(), QStringList{"/fx/glow.so"});
    EXPECT_EQ(again.titleOfCompositionWithID("/fx/glow.so", {}), "Glow 2");
}

TEST(ZVQCFrei0rCompositionsPlugInMenus, EachKindOfEffectGoesToItsGroup)
{
    QCCompositionRepository repository(
        QCCompositionRepository::CompositionList{
            described("/fx/filter.so", "Filter", frei0r::Filter, {radius}),
            described("/fx/plain.so", "Plain", frei0r::Filter),
            described("/fx/source.so", "Source", frei0r::Source, {radius}),
            described("/fx/blank.so", "Blank", frei0r::Source),
            // Its two image inputs count as parameters.
            described("/fx/mixer.so", "Mixer", frei0r::Mixer2)},
        nullptr);
    ZVQCFrei0rCompositionsPlugIn plugIn(repository);
    plugIn.loadQCCompositionsInfo();
    EXPECT_EQ(plugIn.otherCompositionsTitles(), QStringList{"/fx/filter.so"});
    // The image input that each filter has does not count as a parameter, so this effect lands in
    // the group without them.
    EXPECT_EQ(plugIn.otherCompositionsWithoutParamsTitles(), QStringList{"/fx/plain.so"});
    EXPECT_EQ(plugIn.generatorCompositionsTitles(), QStringList{"/fx/source.so"});
    EXPECT_EQ(plugIn.generatorCompositionsWithoutParamsTitles(), QStringList{"/fx/blank.so"});
    EXPECT_EQ(plugIn.transitionCompositionsTitles(), QStringList{"/fx/mixer.so"});
    // A mixer cannot get here: its two image inputs are enough to put it among those with
    // parameters.
    EXPECT_TRUE(plugIn.transitionCompositionsWithoutParamsTitles().isEmpty());
    for (const QStringList& empty :
         {plugIn.distortionCompositionsTitles(), plugIn.stylizeCompositionsTitles(),
          plugIn.distortionCompositionsWithoutParamsTitles(), plugIn.stylizeCompositionsWithoutParamsTitles()})
        EXPECT_TRUE(empty.isEmpty());
}

TEST(ZVQCFrei0rCompositionsPlugInMenus, WhatCountsAsParameters)
{
    struct Case {
        QStringList keys;
        QVariant timeDependent;
        bool has;
    };
    // A lone inputImage or inputScreenImage does not count, but a source and destination pair
    // does. Time dependence counts only as a boolean that is true; the text "true" is not
    // converted.
    for (const Case& c : {Case{{}, {}, false}, Case{{"inputImage"}, {}, false}, Case{{"inputScreenImage"}, {}, false},
                          Case{{"inputSourceImage", "inputDestinationImage"}, {}, true},
                          Case{{"inputParameter0"}, {}, true}, Case{{}, true, true}, Case{{}, false, false},
                          Case{{}, QStringLiteral("true"), false}}) {
        SCOPED_TRACE(c.keys.join(',').toStdString());
        EXPECT_EQ(ZVQCFrei0rCompositionsPlugIn::hasCompositionParamsWithInputKeys(c.keys, c.timeDependent), c.has);
    }
}

TEST(QCCOmpositionsInfoCollectorTest, DescribesEachInputByItsKind)
{
    QCCompositionRepository repository(
        QCCompositionRepository::CompositionList{
            described("/fx/glow.so", "Glow", frei0r::Filter, {radius, invert}),
            described("/fx/marks.so", "Marks", frei0r::Filter, {invert, centre}),
            described("/fx/label.so", "", frei0r::Filter, {{"Label", frei0r::String, {}}, centre, centre})},
        nullptr);

    QCCOmpositionsInfoCollector collector(repository);
    collector.collectInfoForCompositionsWithID("/fx/glow.so");
    ASSERT_TRUE(collector.getGuiInfo());
    // Takes a copy, which is renewed after each collect call below, since the collector's
    // description then belongs to another effect.
    QVariantMap info = *collector.getGuiInfo();
    EXPECT_EQ(info.value("_panelTitle"), "Glow");
    EXPECT_EQ(info.value("_compositionInputs").toStringList(),
              (QStringList{"inputImage", "inputParameter0", "inputParameter1"}));
    // The image is named among the inputs but gets no entry for a control.
    EXPECT_FALSE(info.contains("inputImage"));
    // The whole map is compared, so an additional key in the entry would fail as well.
    EXPECT_EQ(info.value("inputParameter0").toMap(),
              (QVariantMap{{"_mainObjectClass", "_slider_"}, {"_captionTitle", "Radius"}, {"_minimum", 0.0},
                           {"_maximum", 1.0}}));
    EXPECT_EQ(info.value("inputParameter1").toMap(),
              (QVariantMap{{"_mainObjectClass", "_checkbox_"}, {"_parameterTitle", "Invert"}}));
    EXPECT_EQ(info.value("_needCaptions"), true);
    // Repeats the measurement with the same font: the caption with its colon, in bold, rounded and
    // widened by 15. A caption measuring 41.6 would give 42 + 15 = 57. The check box has its title
    // on itself and adds no caption.
    QFont bold = UmbraStyle::systemFontOfSize(11);
    bold.setBold(true);
    const double captionWidth = QFontMetricsF(bold).horizontalAdvance("Radius:");
    // Guards the next comparison: with a font that measures nothing, both sides could agree on a
    // bare 15.
    EXPECT_GT(captionWidth, 20);
    EXPECT_EQ(info.value("_captionsWidth").toFloat(), float(std::round(captionWidth) + 15));

    // Only a check box and a point: no caption column.
    collector.collectInfoForCompositionsWithID("/fx/marks.so");
    info = *collector.getGuiInfo();
    // No captions leave a width of 0, and only the added 15 remains.
    EXPECT_EQ(info.value("_captionsWidth").toFloat(), 15.0f);
    EXPECT_EQ(info.value("_needCaptions"), false);
    EXPECT_EQ(info.value("inputX").toMap(),
              (QVariantMap{{"_mainObjectClass", "_rope_"}, {"_parameterTitle", "Centre X"}}));
    // The entry under inputX stands for the whole point, so inputY has none of its own.
    EXPECT_FALSE(info.contains("inputY"));

    // A text shows its caption alone; a second point is two sliders.
    collector.collectInfoForCompositionsWithID("/fx/label.so");
    info = *collector.getGuiInfo();
    EXPECT_EQ(info.value("_panelTitle"), "/fx/label.so");
    EXPECT_EQ(info.value("inputParameter0").toMap(),
              (QVariantMap{{"_mainObjectClass", "_string_"}, {"_captionTitle", "Label"}}));
    EXPECT_EQ(info.value("inputX").toMap().value("_mainObjectClass"), "_rope_");
    // The first point took inputX and inputY. The second, parameter 2, keeps its number, and each
    // of its axes has a slider with its own caption.
    EXPECT_EQ(info.value("inputParameter2X").toMap().value("_mainObjectClass"), "_slider_");
    EXPECT_EQ(info.value("inputParameter2Y").toMap().value("_captionTitle"), "Centre Y");

    collector.collectInfoForCompositionsWithID("/nowhere.so");
    // A failed lookup also clears what the last successful one had left.
    EXPECT_FALSE(collector.getGuiInfo());
    EXPECT_FALSE(collector.workComposition());
}

// Palette runs over the test effects, in a helper of their own.
class ZVQCFrei0rCompositionsPlugInTest : public testing::Test {
protected:
    // The order of these members matters: the repository is built from the host and the plug-in
    // from the repository, and they are destroyed in reverse.
    std::shared_ptr<ZVFrei0rHostConnection> host = frei0rTestHost();
    QCCompositionRepository repository{QStringList{frei0rTestFolder(), frei0rTestFolder("frei0r-plugin")}, host};
    ZVQCFrei0rCompositionsPlugIn plugIn{repository};
    // Fully clear, so where a mixer shows the background, the pixels come out as zeros.
    const ci::Image background = ci::Image::imageWithColor(ci::Color::clear());

    static QString effect(const char* file, const char* folder = "frei0r")
    {
        return frei0rTestFolder(folder) + QLatin1Char('/') + QLatin1String(file);
    }
    QVariantMap entry(const QString& key) { return plugIn.getGuiInfo()->value(key).toMap(); }
    // The inner map is handed out as a copy, so a change reaches the description only when the
    // whole entry is put back. There has to be a description, as the pointer is not checked.
    void setEntry(const QString& key, const QString& name, const QVariant& value)
    {
        QVariantMap changed = entry(key);
        changed.insert(name, value);
        plugIn.getGuiInfo()->insert(key, changed);
    }
    // Takes the first two steps of a run. A failed assertion leaves only this helper, not the test
    // that called it, and the renderer is not checked, because one test expects none.
    void start(const QString& identifier, const platform::Rect& area)
    {
        plugIn.collectInfoForCompositionsWithID(identifier);
        ASSERT_TRUE(plugIn.getGuiInfo());
        plugIn.createRendererAndFillDefaultValuesForSize(area.size, area.origin, 4096, background,
                                                         ci::ColorSpace::sRGB(), nullptr);
    }
    // The picture moved to `origin`, as the layer shows it.
    static ci::Image placed(const Picture& picture, double x, double y)
    {
        return picture.image().imageByApplyingTransform(ci::AffineTransform::translation(x, y));
    }
    // Moves the image back to the origin first, because Picture::of() reads from (0, 0).
    static Picture pixelsAt(const ci::Image& image, double x, double y, int width, int height)
    {
        return Picture::of(image.imageByApplyingTransform(ci::AffineTransform::translation(-x, -y)), width, height);
    }
};

TEST_F(ZVQCFrei0rCompositionsPlugInTest, DefaultsGoIntoTheDescriptionAndOntoTheControls)
{
    plugIn.loadQCCompositionsInfo();
    const QString filter = effect("TestFilter.so");
    plugIn.collectInfoForCompositionsWithID(filter);
    ASSERT_TRUE(plugIn.getGuiInfo());
    EXPECT_EQ(plugIn.getGuiInfo()->value("_panelTitle"), "Test Filter");
    EXPECT_EQ(plugIn.getGuiInfo()->value("_compositionID"), filter);

    ZVPlatformButton invertBox;
    ZVPlatformSlider shiftSlider;
    shiftSlider.setMaxValue(1);
    // Set on the slider and in the entry, away from the default of 0.0, so that the reset below
    // can be seen in both.
    shiftSlider.setDoubleValue(0.7);
    MovingPointControl point;
    // The controls have to be in the description before the renderer is created, since that call
    // is the one that sets them.
    setEntry("inputParameter0", "_UIobject_1", QVariant::fromValue<QObject*>(&invertBox));
    setEntry("inputParameter1", "_UIobject_1", QVariant::fromValue<QObject*>(&shiftSlider));
    setEntry("inputParameter1", "_currentValue", 0.7);
    setEntry("inputX", "_UIobject_1", QVariant::fromValue<QObject*>(&point));
    plugIn.createRendererAndFillDefaultValuesForSize({64, 48}, {40, 30}, 4096, background, {}, nullptr);

    const QVariantMap info = *plugIn.getGuiInfo();
    // The call takes the size before the origin, so {40, 30} is the place of the layer and {64,
    // 48} its size.
    EXPECT_EQ(info.value("_imageX"), 40.0f);
    EXPECT_EQ(info.value("_imageY"), 30.0f);
    EXPECT_EQ(info.value("_imageWidth"), 64.0f);
    EXPECT_EQ(info.value("_imageHeight"), 48.0f);
    EXPECT_EQ(entry("inputParameter0").value("_currentValue"), true);
    EXPECT_EQ(invertBox.state(), 1);
    // A new renderer starts again at the defaults.
    EXPECT_EQ(entry("inputParameter1").value("_currentValue"), 0.0);
    EXPECT_EQ(shiftSlider.doubleValue(), 0.0);
    EXPECT_EQ(entry("inputParameter2").value("_defaultValue").value<QColor>(), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(entry("inputParameter5").value("_defaultValue"), "64x48");

    // Both coordinates live in the entry of inputX, told apart by an X or Y at the end of the
    // name.
    const QVariantMap centre = entry("inputX");
    EXPECT_EQ(centre.value("_defaultValueX"), 0.5);
    EXPECT_EQ(centre.value("_defaultValueY"), 0.5);
    EXPECT_EQ(centre.value("_layerWidth"), 64.0f);
    EXPECT_EQ(centre.value("_layerHeight"), 48.0f);
    // The control was shown the default and moved it.
    EXPECT_EQ(point.shown, (platform::Point{0.5, 0.5}));
    // The default stays at 0.5, while the place the control answered with becomes the current
    // value.
    EXPECT_EQ(centre.value("_currentValueX"), 0.25);
    EXPECT_EQ(centre.value("_currentValueY"), 0.75);
}

TEST_F(ZVQCFrei0rCompositionsPlugInTest, APointIsKeptOnTheLayerAndSentAsAPartOfTheWholeImage)
{
    start(effect("TestOffCentre.so", "frei0r-plugin"), {0, 0, 64, 48});
    EXPECT_EQ(entry("inputX").value("_defaultValueX"), 1.0);
    EXPECT_DOUBLE_EQ(entry("inputX").value("_defaultValueY").toDouble(), 0.3);
    EXPECT_EQ(entry("inputX").value("_currentValueX"), 1.0);

    // Describes the visible part of a larger zoomed image. A current value of 0.5 is a fraction of
    // that part: across, 100 + 0.5 * 400 = 300 of 1000, or 0.3; down, 50 + 0.5 * 300 = 200 of 600,
    // or a third. The zoom factor does not enter into these results.
    plugIn.setViewInfoDict({{"_zoom_", 2.0}, {"_origin_", "{100, 50}"}, {"_visibleSize_", "{400, 300}"},
                            {"_zoomSize_", "{1000, 600}"}});
    setEntry("inputX", "_currentValueX", 0.5);
    // One axis is given as a double and the other as a float; both kinds have to be accepted.
    setEntry("inputX", "_currentValueY", 0.5f);
    // With these arguments the renderer gets the values and nothing is noted as last used; the
    // call with them swapped, further down, notes the last used values.
    plugIn.setCurrentValuesToRenderer_setLasts(false, true);
    // The conversion passes through single precision, so the expected number is rounded to a float
    // before it is compared as a double.
    EXPECT_EQ(plugIn.renderer()->valueForInputKey("inputX").toDouble(), double(float(0.3)));
    EXPECT_EQ(plugIn.renderer()->valueForInputKey("inputY").toDouble(), double(float(200.0 / 600.0)));
    EXPECT_FALSE(entry("inputX").contains("_lastUsedValueX"));

    plugIn.setCurrentValuesToRenderer_setLasts(true, false);
    // What is remembered is the fraction of the visible part, 0.5, and not the converted 0.3 that
    // the renderer received.
    EXPECT_EQ(entry("inputX").value("_lastUsedValueX"), 0.5);
    EXPECT_EQ(entry("inputX").value("_lastUsedValueY"), 0.5f);
    EXPECT_EQ(entry("inputParameter1").value("_lastUsedValue"), 0.0);
}

TEST_F(ZVQCFrei0rCompositionsPlugInTest, AnInverterAnswersItsPixelsAtTheLayersPlace)
{
    // Has to be wider than 16, as the last test shows that a width of 16 gets no renderer.
    const Picture picture = testPicture(20, 17);
    start(effect("TestFilter.so"), {40, 30, 20, 17});
    plugIn.setCurrentValuesToRenderer_setLasts(false, true);
    const ci::Image rendered = plugIn.renderCIImageWithCurrentSettingsForCIImage(placed(picture, 40, 30), false, {});
    // The answer lies where the layer lies, not at the origin.
    EXPECT_EQ(rendered.extent(), ci::Rect(40, 30, 20, 17));
    const Picture result = pixelsAt(rendered, 40, 30, 20, 17);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(result.at(x, y), inverted(picture.at(x, y))) << x << ", " << y;
    }

    // Previews keep the first copy of the layer; the final render takes it anew.
    const Picture black{20, 17, std::vector<Pixel>(20 * 17, Pixel{0, 0, 0, 255})};
    // Changes a parameter along with the picture, so the next preview shows that new values take
    // effect although the old copy of the layer is kept.
    setEntry("inputParameter6", "_currentValue", true);
    plugIn.setCurrentValuesToRenderer_setLasts(false, true);
    const Picture preview =
        pixelsAt(plugIn.renderCIImageWithCurrentSettingsForCIImage(placed(black, 40, 30), false, {}), 40, 30, 20, 17);
    // The first picture holds {15, 195, 15, 255} here, which gives {240, 60, 0, 255} with red
    // cleared. The black layer would have given {255, 255, 0, 255}, the result expected from the
    // final render.
    EXPECT_EQ(preview.at(5, 5), inverted(picture.at(5, 5), true));
    const ci::Image final = plugIn.renderCIImageWithCurrentSettingsForCIImage(placed(black, 40, 30), true, {});
    EXPECT_EQ(pixelsAt(final, 40, 30, 20, 17).at(5, 5), (Pixel{255, 255, 0, 255}));

    // The answer owns its pixels; the run's description is gone.
    plugIn.resetMemory();
    EXPECT_FALSE(plugIn.getGuiInfo());
    EXPECT_FALSE(plugIn.renderer());
    EXPECT_EQ(pixelsAt(final, 40, 30, 20, 17).at(19, 16), (Pixel{255, 255, 0, 255}));
    // The first answer still has its pixels too, untouched by the two renders that came after it.
    EXPECT_EQ(pixelsAt(rendered, 40, 30, 20, 17).at(3, 4), inverted(picture.at(3, 4)));
}

TEST_F(ZVQCFrei0rCompositionsPlugInTest, AMixerTakesTheLayerAndTheBackgroundAndASourceReplacesTheArea)
{
    const Picture red{32, 24, std::vector<Pixel>(32 * 24, Pixel{0, 0, 255, 255})};
    start(effect("TestMixer.so"), {8, 4, 32, 24});
    // The empty identifier leaves the run begun by start() in use, so it is the mixer that
    // renders.
    Picture mixed = pixelsAt(plugIn.renderImageWithoutInterfaceFromCompositionID({}, placed(red, 8, 4), 4096, {}),
                             8, 4, 32, 24);
    // The 32 columns are split in the middle: 0 to 15 show the red layer, 16 to 31 the clear
    // background. The corners on both sides of the split pin down its place.
    EXPECT_EQ(mixed.at(0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(mixed.at(15, 23), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(mixed.at(16, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(mixed.at(31, 23), (Pixel{0, 0, 0, 0}));
    plugIn.resetMemory();

    start(effect("TestSource.so"), {8, 4, 32, 24});
    plugIn.setCurrentValuesToRenderer_setLasts(false, true);
    const ci::Image grey = plugIn.renderCIImageWithCurrentSettingsForCIImage(placed(red, 8, 4), false, {});
    EXPECT_EQ(grey.extent(), ci::Rect(8, 4, 32, 24));
    const Picture area = pixelsAt(grey, 8, 4, 32, 24);
    // Opaque grey everywhere means that nothing of the red layer shows through.
    for (const Pixel& pixel : area.pixels)
        ASSERT_EQ(pixel, (Pixel{128, 128, 128, 255}));
}

TEST_F(ZVQCFrei0rCompositionsPlugInTest, WithoutARendererTheLayerComesBackAsItWas)
{
    // The refusal is logged while the renderer is being created, so the capture has to surround
    // start().
    testing::internal::CaptureStderr();
    start(effect("TestFilter.so"), {5, 6, 16, 40});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Width must be > 16."), std::string::npos) << log;
    EXPECT_FALSE(plugIn.renderer());
    // The size of the layer is written into the description even when no renderer comes of it.
    EXPECT_EQ(plugIn.getGuiInfo()->value("_imageWidth"), 16.0f);
    // The defaults are filled in only with a renderer, so neither the plain entries nor the point
    // may have one.
    for (const QString& key : {"inputParameter0", "inputParameter1", "inputX"}) {
        EXPECT_FALSE(entry(key).contains("_defaultValue")) << key.toStdString();
        EXPECT_FALSE(entry(key).contains("_defaultValueX")) << key.toStdString();
    }
    // Called without a renderer on purpose: the step has to be harmless, and the layer must still
    // come back unchanged from both ways of rendering.
    plugIn.setCurrentValuesToRenderer_setLasts(true, true);
    const ci::Image layer = placed(testPicture(16, 40), 5, 6);
    EXPECT_EQ(plugIn.renderCIImageWithCurrentSettingsForCIImage(layer, false, {}), layer);
    EXPECT_EQ(plugIn.renderImageWithoutInterfaceFromCompositionID({}, layer, 4096, {}), layer);

    // An identifier the repository does not hold starts no run.
    plugIn.collectInfoForCompositionsWithID("/nowhere.so");
    EXPECT_FALSE(plugIn.getGuiInfo());
    EXPECT_TRUE(plugIn.IDofCompositionWithTitle("/nowhere.so").isNull());
    // Without a description the call has nothing to build from and leaves the plug-in without a
    // renderer; a final render then returns the layer as well.
    plugIn.createRendererAndFillDefaultValuesForSize({64, 48}, {}, 4096, background, {}, nullptr);
    EXPECT_FALSE(plugIn.renderer());
    EXPECT_EQ(plugIn.renderCIImageWithCurrentSettingsForCIImage(layer, true, {}), layer);
}

} // namespace

}  // namespace ZVQCFrei0rCompositionsPlugInTest

#include "ZVQCFrei0rCompositionsPlugInTest.moc"
