// The composition palettes over the test compositions plug-in (and, where a
// description of the test's own is needed, the in-process stand-in): the
// opening order, the rows, the points, the step buttons, Reset, OK with the
// record for a repeat, and Cancel.
#include "EffectPalettesTestSupport.h"

#include "../filters/CompositionsStandIn.h"
#include "TestCompositionsRecord.h"

#include "controls/UmbraPopUpButton.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVCanvasRopeTarget.h"
#include "effects/ZVFilterColorWell.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVGeneratedPalette.h"
#include "effects/ZVQCCompositionsController.h"
#include "filters/ZVQCCompositionsManager.h"

#include <QLibrary>

namespace ZVQCCompositionsControllerTest {

namespace {

using namespace effectstest;
using Controller = ZVQCCompositionsController;

// Literal concatenation puts the build's plug-ins directory in front of the file name at compile
// time. SetUp uses this one path twice, for the host and for the symbol look-up, so both reach the
// same loaded library.
const QString kPlugIn = QStringLiteral(ZV_TEST_PLUGINS_DIR "/compositions/ZVQCCompositions.so");

// Palette, filters controller and test share one host here, and that host runs the loaded plug-in.
// The test watches from the other side, through a record that the plug-in exports, so the order
// and the arguments of the calls can be checked as they arrived.
class CompositionPalette : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // The base set-up can skip or fail, and returning from it does not stop this one. Without
        // the check the lines below would use a controller that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        host = std::make_unique<ZVQCCompositionsManager>(kPlugIn);
        ASSERT_TRUE(host->hasPlugIn());
        host->loadQCCompositionsInfo();
        // The temporary QLibrary finds the symbol in the library the host has already loaded, and
        // its destructor does not unload it, so the function and the record behind it stay valid
        // after this statement.
        auto recordOf = reinterpret_cast<TestCompositionsRecordFunction>(QLibrary(kPlugIn).resolve("zv_test_compositions_record"));
        ASSERT_NE(recordOf, nullptr);
        record = recordOf();
        // The record lives in the plug-in and so outlasts a single test. It is emptied after
        // loading the compositions' info, because a test expects collectInfoForCompositionsWithID
        // at index 0 of the calls.
        record->calls.clear();
        record->images.clear();
        controller->setCompositionsHost(host.get());
        palette.setCompositionsHost(host.get());
        palette.loadNib();
        // The undo stack starts empty, so that canUndo() being false after Cancel, or after one
        // undo, says something about the palette alone.
        undo().removeAllActions();
    }
    void TearDown() override
    {
        // The controller holds a plain pointer to the host, which is destroyed with this fixture's
        // members, so the pointer is cleared first. The controller itself is missing when the
        // set-up was skipped early.
        if (controller)
            controller->setCompositionsHost(nullptr);
        EffectPaletteFixture::TearDown();
    }

    // Shows the palette in a modal session and runs whileUp while it is up. The bodies passed in
    // end by clicking Cancel or OK, which is what closes the palette; checks on the closed state
    // belong after this call.
    void open(const QString& identifier, const std::function<void()>& whileUp)
    {
        runModal([&] { palette.showPalleteForFilter(identifier); }, whileUp);
    }
    QStringList operations() const
    {
        QStringList names;
        for (const TestCompositionsCall& call : record->calls)
            names << call.operation;
        return names;
    }
    // Counts exact matches of the render operation in the plug-in's record. Tests compare the
    // number before and after a change, since a preview and the absence of one are both part of
    // what they check.
    int renders() const { return int(operations().count("renderCIImageWithCurrentSettingsForCIImage")); }
    // Gives a copy of one input's part of the description, so it has to be asked again after a
    // change. It needs the palette up, because getGuiInfo() is null once the palette has closed.
    // An unknown key gives an empty map.
    QVariantMap entry(const QString& key) const { return host->getGuiInfo()->value(key).toMap(); }
    // One input can own several widgets, and n chooses among them: for a slider 1 is the slider
    // itself, 2 its number field, 3 the step down and 4 the step up. A widget of another kind than
    // asked for gives null.
    template <class Kind>
    Kind* control(const QString& key, int n = 1) const
    {
        return qobject_cast<Kind*>(palette.controlOf(key, n));
    }
    // The search goes by object name, so this relies on a caption carrying its own text, colon
    // included, as its name.
    UmbraTextField* caption(const QString& text) const
    {
        return palette.contentView()->findChild<UmbraTextField*>(text);
    }
    std::array<std::uint8_t, 4> pixelAt(int x, int y) const
    {
        // Rows are found through rowBytes and not through the width, so padding at the end of a
        // row does no harm. The four bytes come back as stored: blue, green, red, alpha. x and y
        // must lie within the layer.
        const auto& holder = layer->layerPixelsHolder();
        const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes() + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }

    // Declared before the palette on purpose of order: members are destroyed in reverse, so the
    // palette goes while the host it points to still exists.
    std::unique_ptr<ZVQCCompositionsManager> host;
    TestCompositionsRecord* record = nullptr;
    Controller palette;
};

// The in-process stand-in with a description of the test's own.
class StandInPalette : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto made = std::make_unique<CompositionsStandIn>();
        standIn = made.get();
        host = std::make_unique<ZVQCCompositionsManager>(std::move(made));
        palette.setCompositionsHost(host.get());
        palette.loadNib();
    }
    // Must run before the palette is shown, as the palette builds its rows from the description.
    // The keys set here replace entries of the same name. The inputs come as a list of their own
    // because a QVariantMap sorts by key and would lose the order of the rows.
    void describe(const QStringList& inputs, const QVariantMap& entries)
    {
        QVariantMap description = entries;
        description["_panelTitle"] = "Test";
        description["_compositionID"] = "/standin/Test";
        description["_compositionInputs"] = inputs;
        description["_captionsWidth"] = 60;
        standIn->description = description;
    }

    CompositionsStandIn* standIn = nullptr;
    std::unique_ptr<ZVQCCompositionsManager> host;
    Controller palette;
};

} // namespace

// Nothing renders before the renderer exists; the first preview follows it,
// and the plug-in's defaults show on every kind of control.
TEST_F(CompositionPalette, OpensWithoutRenderingUntilTheRendererExistsThenShowsTheDefaults)
{
    open("/test/Bulge", [&] {
        const QStringList calls = operations();
        const qsizetype made = calls.indexOf("createRendererAndFillDefaultValuesForSize");
        // indexOf gives -1 for an operation that was not called, so this stops the body before the
        // index is used on the record below.
        ASSERT_GE(made, 0);
        EXPECT_EQ(calls.indexOf("collectInfoForCompositionsWithID"), 0);
        // The first search covers the whole list, the second starts at the renderer's creation;
        // they agree only if no render came earlier. With no render at all both would be -1, which
        // the count on the next line rules out.
        EXPECT_EQ(calls.indexOf("renderCIImageWithCurrentSettingsForCIImage"), calls.indexOf("renderCIImageWithCurrentSettingsForCIImage", made));
        EXPECT_EQ(renders(), 1) << "the first preview";
        EXPECT_FALSE(palette.isIgnoringRendering());
        const QVariantList& arguments = record->calls[std::size_t(made)].arguments;
        EXPECT_EQ(arguments.value(0).toSizeF(), QSizeF(kCanvas, kCanvas));
        EXPECT_EQ(arguments.value(1).toPointF(), QPointF(0, 0));
        EXPECT_GT(arguments.value(2).toInt(), 0) << "the largest texture side";
        EXPECT_EQ(host->getGuiInfo()->value("_layerOriginX").toFloat(), 0.0f);

        EXPECT_EQ(control<UmbraSlider>("inputAmount")->doubleValue(), 2.0);
        EXPECT_EQ(control<UmbraTextField>("inputAmount", 2)->stringValue(), "2.00");
        EXPECT_EQ(control<ZVPlatformButton>("inputEnabled")->state(), ZVOnState);
        EXPECT_EQ(control<UmbraPopUpButton>("inputMode")->indexOfSelectedItem(), 2);
        EXPECT_EQ(control<ZVFilterColorWell>("inputColor")->color(), QColor(255, 0, 0));
        auto* well = control<ZVFilterPaletteImahgeView>("inputTexture");
        ASSERT_NE(well, nullptr);
        // The value handed on for an image input is the TIFF data of the well's picture, so the
        // two are compared byte for byte.
        EXPECT_EQ(entry("inputTexture").value("_currentValue").toByteArray(), well->TIFFRepresentation());
        EXPECT_NE(control<ZVRopeControl>("inputCenter_X"), nullptr);
        EXPECT_EQ(palette.panel()->windowTitle(), "Bulge");

        // Each preview queues the next check; with nothing changed it renders nothing.
        drain();
        // The queued check has run by now and found nothing new, so the count stays at 1. From
        // here on the count goes up by one for a changed value: 2 after the slider, 3 after the
        // checkbox.
        EXPECT_EQ(renders(), 1);
        palette.doPreviewOfFilter();
        EXPECT_EQ(renders(), 1) << "an unchanged description previews nothing";
        slide(control<UmbraSlider>("inputAmount"), 5);
        EXPECT_EQ(renders(), 2);
        EXPECT_EQ(entry("inputAmount").value("_currentValue").toFloat(), 5.0f);
        click(control<ZVPlatformButton>("inputEnabled"));
        EXPECT_EQ(entry("inputEnabled").value("_currentValue").toInt(), ZVOffState);
        EXPECT_EQ(renders(), 3);
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
}

// Rows from the last input up: captions alone for text and structure
// inputs, 14 high; the image's caption 36 higher; a point in the top row
// adds 5; a checkbox adds 2 to its space of 20; "-" titles are separators.
TEST_F(CompositionPalette, LaysTheRowsOutFromTheLastInputUp)
{
    open("/test/Bulge", [&] {
        // Left margin 6, captions 72 wide and a gap of 8 put the controls at x = 86.
        const double x1 = 6 + 72 + 8;
        const struct {
            const char* caption;
            // y counts from the bottom, so the last input has the smallest one. Data starts at 69,
            // Label is 14 higher at 83, and the image's row starts at 97 with its caption at 97 +
            // 36 = 133.
            double y;
        } captions[] = {{"Data:", 69}, {"Label:", 83}, {"Texture:", 97 + 36}, {"Color:", 197}, {"Mode:", 229},
                        {"Amount:", 285}};
        for (const auto& c : captions) {
            SCOPED_TRACE(c.caption);
            ASSERT_NE(caption(c.caption), nullptr);
            EXPECT_EQ(palette.frameOf(caption(c.caption)), (platform::Rect{6, c.y, 72, 14}));
        }
        EXPECT_EQ(palette.frameOf(control<QWidget>("inputTexture")), (platform::Rect{x1, 97, 87, 86}));
        EXPECT_EQ(palette.frameOf(control<QWidget>("inputColor")), (platform::Rect{x1, 193, 50, 22.2}));
        EXPECT_EQ(palette.frameOf(control<QWidget>("inputMode")), (platform::Rect{x1, 222, 150, 22}));
        EXPECT_EQ(palette.frameOf(control<QWidget>("inputEnabled")).origin.y, 259);
        EXPECT_EQ(palette.frameOf(control<QWidget>("inputAmount")).origin.y, 282);
        // The slider's row starts at 285, the height of its caption, and takes 31, which gives
        // 316; 15 more above it make 331.
        EXPECT_EQ(palette.paletteSize().height, 316 + 15);
        // The point's well is placed from the top edge down: 331 - 22.2 = 308.8. As 22.2 has no
        // exact binary form, the comparison allows for rounding.
        EXPECT_DOUBLE_EQ(palette.frameOf(control<QWidget>("inputCenter_X")).origin.y, 331 - 22.2);

        auto* mode = control<UmbraPopUpButton>("inputMode");
        ASSERT_EQ(mode->numberOfItems(), 3);
        // A separator takes up an index like any other item. That is why "Hard", the second real
        // choice, is item 2, and why the default of 2 selects it.
        EXPECT_TRUE(mode->popUpCell()->itemAtIndex(1)->separator);
        EXPECT_EQ(mode->popUpCell()->itemAtIndex(2)->title, "Hard");
        EXPECT_EQ(mode->cell()->controlSize(), 1);
        EXPECT_EQ(palette.captions().size(), 1u) << "the number fields only";
        EXPECT_EQ(control<ZVPlatformButton>("inputAmount", 3)->image().isNull(), false);
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
}

// A point is handed on as a part of the area the composition renders: 0 at
// its origin, 1 at its far corner; a move of X alone previews.
TEST_F(CompositionPalette, PointsArePartsOfTheUnionExtent)
{
    // The layer is moved before the palette opens, so that it sticks out 4 to the left of the
    // canvas. The area then runs from x = -4 and is 4 wider than the canvas, and its origin
    // differs from the canvas's own.
    layer->setLayerOrigin({-4, 0});
    layer->setDirty(true);
    open("/test/Bulge", [&] {
        const platform::Rect extent = palette.unionExtent();
        EXPECT_EQ(extent, (platform::Rect{-4, -0.0, kCanvas + 4, kCanvas}));
        EXPECT_EQ(host->getGuiInfo()->value("_layerOriginX").toFloat(), -4.0f);
        auto* point = control<ZVRopeControl>("inputCenter_X");
        ASSERT_NE(point, nullptr);
        // Placing the rope and reporting its new place are two calls; the checks below read the
        // entry after both.
        const auto move = [&](double x, double y) {
            point->setRopePosToLayerPoint({x, y});
            point->_notifyAboutRopeChange();
        };
        const double ex = extent.origin.x, ey = extent.origin.y;
        // The size is taken from the entry itself, as the part is measured against it: (x - ex) /
        // w gives 0 at ex, 0.5 at ex + w / 2 and 1 at ex + w.
        const double w = entry("inputCenter_X").value("_layerWidth").toDouble();
        const double h = entry("inputCenter_X").value("_layerHeight").toDouble();
        move(ex, ey);
        EXPECT_EQ(entry("inputCenter_X").value("_currentValueX").toFloat(), 0.0f);
        EXPECT_EQ(entry("inputCenter_X").value("_currentValueY").toFloat(), 0.0f);
        move(ex + w, ey + h);
        EXPECT_EQ(entry("inputCenter_X").value("_currentValueX").toFloat(), 1.0f);
        EXPECT_EQ(entry("inputCenter_X").value("_currentValueY").toFloat(), 1.0f);
        const int before = renders();
        // The point stood at the far corner, so this changes X from 1 to 0.5 and leaves Y at 1. A
        // check that looked at Y alone would miss it. The same move again must not render.
        move(ex + w / 2, ey + h);
        EXPECT_EQ(renders(), before + 1) << "X alone changed";
        move(ex + w / 2, ey + h);
        EXPECT_EQ(renders(), before + 1) << "nothing changed";
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
}

TEST(CompositionPaletteSteps, OneWhereTheRangeIsAboutAHundredOrMoreElseAHundredth)
{
    const struct {
        float value, minimum, maximum;
        bool increase;
        float expected;
    } cases[] = {
        {2, 0, 10, true, 2.01f},     // r = 0.1
        {2, 0, 10, false, 1.99f},
        {50, 0, 100, true, 51},      // r = 1
        {50, 0, 96, true, 51},       // |1 - r| = 0.04
        {50, 0, 94, true, 50.01f},   // |1 - r| = 0.06
        {200, 0, 360, false, 199},   // r > 1
        {10, 0, 10, true, 10},       // clamped
        {0, 0, 10, false, 0},
        {-0.005f, 0, 1, true, 0.005f},
    };
    for (const auto& c : cases) {
        // The trace names the value and its range, as a failure inside the loop would otherwise
        // not tell which case it was.
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.minimum << "..." << c.maximum);
        EXPECT_FLOAT_EQ(ZVGeneratedPalette::steppedValue(c.value, c.minimum, c.maximum, c.increase,
                                                         Controller::kFineStep),
                        c.expected);
    }
}

// Both step buttons work through the slider's range; Reset brings every
// control and value back and previews.
TEST_F(CompositionPalette, StepButtonsAndReset)
{
    ZVCanvasRopeTarget::install();
    open("/test/Bulge", [&] {
        auto* amount = control<UmbraSlider>("inputAmount");
        // Button 4 steps up from 2 to 2.01, then button 3 steps down twice, over 2.00 to 1.99, so
        // both directions are seen from either side of the default. Slider, entry and number field
        // must agree on the value.
        click(control<ZVPlatformButton>("inputAmount", 4));
        EXPECT_FLOAT_EQ(amount->floatValue(), 2.01f);
        EXPECT_FLOAT_EQ(entry("inputAmount").value("_currentValue").toFloat(), 2.01f);
        EXPECT_EQ(control<UmbraTextField>("inputAmount", 2)->stringValue(), "2.01");
        click(control<ZVPlatformButton>("inputAmount", 3));
        click(control<ZVPlatformButton>("inputAmount", 3));
        EXPECT_FLOAT_EQ(amount->floatValue(), 1.99f);

        // These changes take the inputs away from their defaults, so that Reset has something to
        // bring back on every kind of control checked below.
        slide(amount, 7);
        click(control<ZVPlatformButton>("inputEnabled"));
        control<UmbraPopUpButton>("inputMode")->selectItemAtIndex(0);
        control<UmbraPopUpButton>("inputMode")->sendAction();
        EXPECT_EQ(entry("inputMode").value("_currentValue").toInt(), 0);
        control<ZVFilterColorWell>("inputColor")->setColor(QColor(0, 0, 255));
        EXPECT_EQ(entry("inputColor").value("_currentValue").value<QColor>(), QColor(0, 0, 255));
        auto* point = control<ZVRopeControl>("inputCenter_X");
        point->setRopePosToLayerPoint({1, 1});
        point->_notifyAboutRopeChange();

        const int before = renders();
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_resetButton"));
        // Several controls change, yet the count rises by exactly one: Reset has to set them
        // without a preview for each and render once for the whole.
        EXPECT_EQ(renders(), before + 1);
        EXPECT_EQ(amount->doubleValue(), 2.0);
        EXPECT_EQ(control<ZVPlatformButton>("inputEnabled")->state(), ZVOnState);
        EXPECT_EQ(control<UmbraPopUpButton>("inputMode")->indexOfSelectedItem(), 2);
        EXPECT_EQ(control<ZVFilterColorWell>("inputColor")->color(), QColor(255, 0, 0));
        const QVariantMap centre = entry("inputCenter_X");
        EXPECT_EQ(centre.value("_currentValueX"), centre.value("_defaultValueX"));
        EXPECT_EQ(centre.value("_currentValueY"), centre.value("_defaultValueY"));
        // The default is expected at 0.5 across and 0.25 along the other axis of the canvas. The
        // rope's own conversion for the visible scale is applied first, and the result is rounded
        // to whole points.
        const platform::Point p = point->getLayerScalePointForVisibleScale({0.5, 0.25});
        EXPECT_EQ(point->selectedPoint(), (platform::Point{std::round(kCanvas * p.x), std::round(kCanvas * p.y)}));
        for (const char* key : {"inputAmount", "inputEnabled", "inputMode", "inputColor"})
            EXPECT_EQ(entry(key).value("_currentValue"), entry(key).value("_defaultValue")) << key;
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
}

// OK commits one undo step through the pass-through filter and arms the
// record, which keeps no control and none of the renderer's geometry;
// Cancel drops the preview; both let the host's memory go.
TEST_F(CompositionPalette, OKCommitsAndRecordsCancelDropsThePreview)
{
    // A copy of the pixels before any preview; both Cancel and the undo of OK must lead back to
    // exactly these bytes.
    const std::vector<std::uint8_t> before = bytes();
    open("/test/Bulge", [&] {
        EXPECT_TRUE(previewImage());
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(operations().last(), "resetMemory");
    EXPECT_EQ(host->getGuiInfo(), nullptr);
    // Cancel must not arm a repeat. It is checked before the OK run, which does arm one.
    EXPECT_FALSE(delegate.getLastFilterInfo());

    // Emptied so that the last operation read after OK belongs to the second run and not to the
    // Cancel before it.
    record->calls.clear();
    // As the filters controller names it for the item "Bulge...".
    controller->setUndoLastName("Bulge");
    open("/test/Bulge", [&] {
        slide(control<UmbraSlider>("inputAmount"), 6);
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_okButton"));
    });
    EXPECT_EQ(operations().last(), "resetMemory");
    EXPECT_EQ(layer->layerEditor(), nullptr);
    // The plug-in halves green and blue.
    EXPECT_EQ(pixelAt(2, 5), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // The left pixel is pure red and has no green or blue to halve, so it stays as it was. On the
    // right, blue goes from 255 to 127.5, and the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(pixelAt(15, 5)[0], 128, 1);
    // Queued events and the run loop's pending actions are worked off first, so the undo checks
    // see the state after the commit has settled.
    drain();
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Bulge");
    undo().undo();
    EXPECT_EQ(bytes(), before) << "one undo step";
    EXPECT_FALSE(undo().canUndo());

    ASSERT_TRUE(delegate.getLastFilterInfo());
    EXPECT_EQ(delegate.getFilterManagerClass(), "ZVQCCompositionsController");
    const QVariantMap info = *delegate.getLastFilterInfo();
    EXPECT_TRUE(info.contains("QC_hasInterface"));
    EXPECT_EQ(info.value("QC_compositionID").toString(), "/test/Bulge");
    const QVariantList filters = info.value("__filters").toList();
    ASSERT_EQ(filters.size(), 1);
    // The stored operation is read back out of the variant as a shared filter pointer; its name
    // shows that the commit went through the pass-through filter.
    EXPECT_EQ(filters[0].value<ZVFilterOperation::FilterPointer>()->name(), "ZVFooCIFilter");
    const QVariantMap params = info.value("QC_params").toMap();
    EXPECT_EQ(params.value("inputAmount").toMap().value("_currentValue").toFloat(), 6.0f);
    for (const char* geometry : {"_imageWidth", "_imageHeight", "_layerOriginX", "_layerOriginY"})
        EXPECT_FALSE(params.contains(geometry)) << geometry;
    for (auto it = params.begin(); it != params.end(); ++it) {
        // The widgets of an input are numbered from 1 to 4, as in control(). The record outlives
        // the palette, so a widget kept in it would be a pointer to something already gone.
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(it.value().toMap().contains(QStringLiteral("_UIobject_%1").arg(n))) << it.key().toStdString();
    }
}

// A repeat of a composition with a palette replays its stored values
// without showing it, then lets the host's memory go.
TEST_F(StandInPalette, ARepeatReplaysTheStoredValuesWithoutThePalette)
{
    // The default is 1 and the user's value below is 4, so a repeat that fell back to the default
    // would show.
    describe({"inputAmount"}, {{"inputAmount", QVariantMap{{"_mainObjectClass", "_slider_"}, {"_captionTitle", "Amount"},
                                                           {"_minimum", 0.0}, {"_maximum", 10.0}, {"_defaultValue", 1.0}}}});
    standIn->renderColour = ci::Color(0, 1, 0, 1);
    controller->setCompositionsHost(host.get());
    // The controller makes the manager by its class name, for the menu action as well as for the
    // repeat. The palette in use is therefore the controller's own, fetched in the body below, and
    // not this fixture's member.
    ZVFilterManager::registerClass("ZVQCCompositionsController", [] { return std::make_unique<Controller>(); });
    registered << "ZVQCCompositionsController";
    runModal([&] { controller->perform("filter_QCCompositionAction:", QStringLiteral("/standin/Test"), "Test..."); },
             [&] {
                 auto* made = dynamic_cast<Controller*>(controller->filterManagerOfClass("ZVQCCompositionsController"));
                 ASSERT_NE(made, nullptr);
                 slide(qobject_cast<UmbraSlider*>(made->controlOf("inputAmount")), 4);
                 click(made->panel()->findChild<ZVPlatformButton*>("qc_okButton"));
             });
    const std::vector<std::uint8_t> committed = bytes();
    drain();
    platform::RunLoop::runPendingActionsForTesting();
    // The commit is taken back so that the repeat has work to do. The next check makes sure the
    // pixels really differ, since otherwise their equality after the repeat would prove nothing.
    undo().undo();
    EXPECT_NE(bytes(), committed);

    standIn->calls.clear();
    // The service is installed just around the repeat and taken out again straight after, so that
    // it does not keep pointing at this test's controller.
    ZVShellService<ZVShellFilters>::install(controller);
    delegate.filter_applyLastFilter();
    ZVShellService<ZVShellFilters>::install(nullptr);
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);
    // The whole list is compared, so an extra preview fails as surely as a missing step. The
    // stored values go in after the renderer has filled in its defaults, which would overwrite
    // them in the other order.
    EXPECT_EQ(standIn->calls, (QStringList{"collectInfoForCompositionsWithID", "createRendererAndFillDefaultValuesForSize",
                                           "setCurrentValuesToRenderer_setLasts:0,1",
                                           "renderCIImageWithCurrentSettingsForCIImage", "resetMemory"}));
    // Read from the copy kept at render time, because resetMemory has run since then.
    EXPECT_EQ(standIn->descriptionAtRender.value("inputAmount").toMap().value("_currentValue").toFloat(), 4.0f);
    EXPECT_TRUE(standIn->lastRenderForOK);
    EXPECT_EQ(bytes(), committed);
    drain();
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Last Filter");
    // This fixture has no TearDown of its own, so the controller lets go of the host here, before
    // the host is destroyed.
    controller->setCompositionsHost(nullptr);
}

// A slider without a range runs from 0 to 360; a checkbox that is the last
// input sits 6 below its row, and its row takes 22.
TEST_F(StandInPalette, ASliderWithoutRangeAndACheckboxLast)
{
    describe({"inputAngle", "inputFlag"},
             {{"inputAngle", QVariantMap{{"_mainObjectClass", "_slider_"}, {"_captionTitle", "Angle"}}},
              {"inputFlag", QVariantMap{{"_mainObjectClass", "_checkbox_"}, {"_parameterTitle", "Flag"},
                                        {"_defaultValue", false}}}});
    runModal([&] { palette.showPalleteForFilter("/standin/Test"); }, [&] {
        auto* angle = qobject_cast<UmbraSlider*>(palette.controlOf("inputAngle"));
        ASSERT_NE(angle, nullptr);
        EXPECT_EQ(angle->minValue(), 0.0);
        EXPECT_EQ(angle->maxValue(), 360.0);
        // Rows start at 69. The checkbox sits at 63 and its row ends at 69 + 22 = 91; the slider
        // lies 3 below that, at 88. With 31 for the slider's row and 15 on top the palette is 137
        // high.
        EXPECT_EQ(palette.frameOf(palette.controlOf("inputFlag")).origin.y, 69 - 6);
        EXPECT_EQ(palette.frameOf(angle).origin.y, 69 + 22 - 3);
        EXPECT_EQ(palette.paletteSize().height, 69 + 22 + 31 + 15);
        click(palette.panel()->findChild<ZVPlatformButton*>("qc_cancelButton"));
    });
    EXPECT_EQ(standIn->calls.last(), "resetMemory");
}

}  // namespace ZVQCCompositionsControllerTest
