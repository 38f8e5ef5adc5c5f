// Filters > Apply Last Filter on a real document: the replay of the base
// manager (fresh copies, the hook once per copy, the selection's mask) and
// the repeat of a palette's, a generator's and a palette-less filter giving
// the pixels of their OK, each one undo step; clouds come out new.
#include "EffectPalettesTestSupport.h"

#include "ci/PlugInLoader.h"
#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVCustomUnitsManager.h"
#include "effects/ZVGeneratorFiltersManager.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "window/ZVActionTipAnimator.h"

namespace ZVFilterRepeatTest {

namespace {

using namespace effectstest;
using M = ZVGeneratorFiltersManager;

// The base replay, with what its hook was handed.
class Watching : public ZVFilterManager {
public:
    // Left empty because the replay works from the recorded filters and needs no palette.
    void loadNib() override {}
    // The mask has to be looked at from inside the hook: by the end of the run the manager has
    // given it up, and a check made afterwards would find none in either case.
    void _lastConfigureFilterIfNeeded(ci::Filter& filter, const QVariantMap& info) override
    {
        hooked.push_back(&filter);
        masked.push_back(bool(getLayerMask()));
        infos.push_back(info);
    }
    // Addresses kept only to compare identities. They are never followed, since the replay's
    // copies need not outlive the run.
    std::vector<const ci::Filter*> hooked;
    std::vector<bool> masked;
    std::vector<QVariantMap> infos;
};

// The generator manager, keeping a copy of each filter its hook configured.
class WatchedGenerators : public Recording<ZVGeneratorFiltersManager> {
public:
    // The inherited hook runs first, so the copy holds the values it has just set. Copying also
    // shields the record from later changes to the replay's filter.
    void _lastConfigureFilterIfNeeded(ci::Filter& filter, const QVariantMap& info) override
    {
        Recording::_lastConfigureFilterIfNeeded(filter, info);
        configured.push_back(filter.copy());
    }
    std::vector<ZVFilterOperation::FilterPointer> configured;
};

class FilterRepeat : public EffectPaletteFixture {
protected:
    // The models get a selection controller because the replay test selects a rectangle through
    // one.
    void prepareModel() override { giveModelsASelectionController(); }
    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // asked about here before its objects are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ZVShellService<ZVShellColors>::install(&colors);
        // The delegate's command is tried on the same controller that the tests use directly, so
        // both share one set of managers.
        ZVShellService<ZVShellFilters>::install(controller);
        useRecording<ZVBlurFiltersManager>("ZVBlurFiltersManager");
        ZVFilterManager::registerClass("ZVPalleteLessFiltersManager", [] { return std::make_unique<ZVPalleteLessFiltersManager>(); });
        registered << "ZVPalleteLessFiltersManager";
        ZVFilterManager::registerClass("ZVGeneratorFiltersManager", [] { return std::make_unique<WatchedGenerators>(); });
        registered << "ZVGeneratorFiltersManager";
        // Starts from an empty undo stack. The checks that nothing can be undone after one Undo
        // count steps and would fail over leftovers.
        undo().removeAllActions();
    }
    void TearDown() override
    {
        // The services hold pointers to the fixture's controller and colours, so they are
        // withdrawn before the base class takes the document down.
        ZVShellService<ZVShellFilters>::install(nullptr);
        ZVShellService<ZVShellColors>::install(nullptr);
        // Loaded plug-ins are global. Forgetting them keeps the image units of one test out of the
        // next.
        ci::forgetLoadedPlugIns();
        EffectPaletteFixture::TearDown();
        ZVActionTipAnimator::releaseSharedAnimator();
    }
    // Undo as the menu does it, once the turn's group has closed; answers its name.
    QString undoOnce()
    {
        settle();
        EXPECT_TRUE(undo().canUndo());
        // The name is read before undoing; afterwards the stack would answer with the name of the
        // step below, or with none.
        const QString name = undo().undoActionName();
        undo().undo();
        settle();
        return name;
    }
    static void settle()
    {
        // Events come first, then the actions put off to the end of the run loop's turn.
        drain();
        platform::RunLoop::runPendingActionsForTesting();
    }
    // OK (by `commit`), Undo, then Apply Last Filter: the repeat leaves the
    // pixels of the OK in one undo step named "Last Filter".
    void expectRepeatGivesTheOK(const char* name, const std::function<void()>& commit)
    {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> original = bytes();
        commit();
        settle();
        const std::vector<std::uint8_t> committed = bytes();
        // A filter that left the pixels alone would pass every comparison below, so the change
        // itself is required first.
        ASSERT_NE(committed, original) << "the filter changes the layer";
        ASSERT_TRUE(delegate.getLastFilterInfo());
        // Back to the starting pixels, so that the repeat works on the same input as the OK did.
        // Without this the filter would be applied twice over.
        undoOnce();
        ASSERT_EQ(bytes(), original);

        delegate.filter_applyLastFilter();
        EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr) << "no palette shows";
        EXPECT_EQ(bytes(), committed);
        EXPECT_EQ(undoOnce(), "Last Filter");
        EXPECT_EQ(bytes(), original) << "one undo step";
        // The OK's step was undone before the repeat and the repeat's step just now, so a second
        // step made by the repeat would show here.
        EXPECT_FALSE(undo().canUndo());
    }
    // Installed by address as the shared colours, so a test changes the current colours by
    // assigning to its members.
    SharedColors colors;
};

} // namespace

TEST_F(FilterRepeat, TheReplayCommitsNewCopiesHookedOnceEachWithTheSelectionsMask)
{
    auto invert = ci::Filter::filterWithName("CIColorInvert");
    invert->setDefaults();
    // A second filter object with the same settings, so that the list holds two separate filters
    // and the addresses can be compared one by one.
    auto again = invert->copy();
    const QVariantMap info{{"__filters", QVariantList{QVariant::fromValue(invert), QVariant::fromValue(again)}}};
    Watching manager;
    // The undo name is set by hand because the replay is called on the manager itself and not
    // through the delegate's command.
    controller->setUndoLastName("Last Filter");

    const std::vector<std::uint8_t> original = bytes();
    manager.applyLastFilterInfo(info);
    ASSERT_EQ(manager.hooked.size(), 2u);
    // The hook may change what it is given. Handing it copies keeps the recorded filters as they
    // were for the next repeat.
    EXPECT_NE(manager.hooked[0], invert.get());
    EXPECT_NE(manager.hooked[1], again.get());
    EXPECT_EQ(manager.infos[0], info);
    // Nothing is selected yet, so neither filter sees a mask.
    EXPECT_EQ(manager.masked, (std::vector<bool>{false, false}));
    // Inverting twice gives back each value: 255 becomes 0 and then 255 again. It also shows that
    // the second filter worked on the result of the first.
    EXPECT_EQ(bytes(), original) << "inverted twice";
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_FALSE(manager.getLayerMask()) << "given up";
    EXPECT_EQ(undoOnce(), "Last Filter");

    // Once inverted, inside a selection of the left half only.
    auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    ASSERT_NE(selection, nullptr);
    selection->_selectRect({0, 0, 10, 20}, IMSelectionServices::kModeNew);
    // The lists still hold the first run's two entries and would spoil the check for one masked
    // call.
    manager.hooked.clear(), manager.masked.clear();
    manager.applyLastFilterInfo({{"__filters", QVariantList{QVariant::fromValue(invert)}}});
    EXPECT_EQ(manager.masked, std::vector<bool>{true});
    const std::vector<std::uint8_t> after = bytes();
    // Takes the four bytes of one pixel, with rows of kCanvas pixels and no padding.
    const auto at = [&](int x, int y) { return std::vector<std::uint8_t>(after.begin() + 4 * (y * kCanvas + x), after.begin() + 4 * (y * kCanvas + x) + 4); };
    // In blue, green, red, alpha order the red pixel is 0, 0, 255, 255. Inverting the colour and
    // not the alpha gives 255, 255, 0, 255.
    EXPECT_EQ(at(2, 5), (std::vector<std::uint8_t>{255, 255, 0, 255})) << "red inverted";
    EXPECT_EQ(at(15, 5), (std::vector<std::uint8_t>{255, 0, 0, 255})) << "blue kept";
}

TEST_F(FilterRepeat, GaussianBlurStripesAndFalseColorRepeatTheirOK)
{
    expectRepeatGivesTheOK("Gaussian Blur", [&] {
        runPalette("Gaussian Blur", [&] {
            auto* blur = managerOf<ZVBlurFiltersManager>("ZVBlurFiltersManager");
            // A value other than the opening one, so that a repeat with default settings would not
            // match the OK.
            slide(blur->palette(0).sliders[0], 40);
            drain();
            click(blur->palette(0).okButton);
        });
    });
    expectRepeatGivesTheOK("Stripes", [&] {
        runPalette("Stripes", [&] {
            auto* generators = dynamic_cast<WatchedGenerators*>(controller->filterManagerOfClass("ZVGeneratorFiltersManager"));
            drain();
            click(generators->palette(M::kStripes).okButton);
        });
    });
    // This filter has no palette, so the call itself does the work and there is no OK to click.
    expectRepeatGivesTheOK("False Color", [&] { controller->applyPalleteLessFilter("False Color"); });
}

TEST_F(FilterRepeat, ACloudsRepeatDrawsNewCloudsInTheCurrentColours)
{
    runPalette("Clouds", [&] {
        auto* generators = dynamic_cast<WatchedGenerators*>(controller->filterManagerOfClass("ZVGeneratorFiltersManager"));
        drain();
        click(generators->palette(M::kClouds).okButton);
    });
    settle();
    const std::vector<std::uint8_t> first = bytes();
    // Taken before the repeat. The list is a copy but its filters are shared pointers, so the last
    // check looks at the recorded filter itself.
    const QVariantList recorded = delegate.getLastFilterInfo()->value("__filters").toList();
    // The foreground changes between the OK and the repeat, so a repeat that used the recorded
    // colour would be found out.
    colors.foreground = ZVColor::colorWithRed(0, 1, 0, 1);
    delegate.filter_applyLastFilter();
    settle();
    auto* generators = dynamic_cast<WatchedGenerators*>(controller->filterManagerOfClass("ZVGeneratorFiltersManager"));
    // One configured copy for each recorded filter; the OK itself therefore went through the hook
    // for none of them.
    ASSERT_EQ(generators->configured.size(), recorded.size());
    const ZVFilterOperation::FilterPointer& clouds = generators->configured.back();
    ASSERT_EQ(clouds->name(), "ZV_CIF_CMaster");
    EXPECT_TRUE(clouds->valueForKey("inputTexture").toImage()) << "a texture of its own";
    EXPECT_EQ(clouds->valueForKey("inputBeginColor").toColor(), generators->primaryGlobalColor());
    EXPECT_NE(bytes(), first) << "new clouds";
    // The record keeps no texture: each repeat makes its own.
    EXPECT_FALSE(recorded.back().value<ZVFilterOperation::FilterPointer>()->valueForKey("inputTexture").toImage());
}

// An Image Unit with parameters opens the generated palette; one with fewer
// than two input keys runs at once; both are named as the engine names them.
TEST_F(FilterRepeat, ImageUnitsOpenTheGeneratedPaletteOrRunAtOnce)
{
    ci::loadAllPlugIns(QStringLiteral(ZV_TEST_PLUGINS_DIR "/image-units"));
    ZVFilterManager::registerClass("ZVCustomUnitsManager", [] { return std::make_unique<ZVCustomUnitsManager>(); });
    registered << "ZVCustomUnitsManager";
    runModal([&] { controller->applyCustomImageUnitWithName("TestUnitScalar"); }, [&] {
        auto* units = dynamic_cast<ZVCustomUnitsManager*>(controller->filterManagerOfClass("ZVCustomUnitsManager"));
        // A failed assertion returns only from this closure, not from the test, but it does keep
        // the null manager from being used below.
        ASSERT_TRUE(units && units->isOpen());
        click(units->panel()->findChild<ZVPlatformButton*>("cu_okButton"));
    });
    // The step is named after the unit's own name, "Test Scalar", passed through the controller's
    // localisation, and not after the class name used to start it.
    EXPECT_EQ(undoOnce(), controller->localizedNameForFilterID("Test Scalar"));
    EXPECT_FALSE(undo().canUndo());

    const std::vector<std::uint8_t> original = bytes();
    // Nothing is clicked: the unit takes only an image, so the call applies it straight away.
    controller->applyCustomImageUnitWithName("TestUnitImageOnly");
    settle();
    EXPECT_NE(controller->filterManagerOfClass("ZVPalleteLessFiltersManager"), nullptr);
    // A mean leaves flat colour as it is, so the difference can come only from pixels beside an
    // edge.
    EXPECT_NE(bytes(), original) << "the 3 x 3 mean across the two halves";
    EXPECT_EQ(undoOnce(), controller->localizedNameForFilterID("Test Image Only"));
    EXPECT_EQ(bytes(), original);
}

}  // namespace ZVFilterRepeatTest
