// The real compositions plug-in over test effects, from the Filters menu
// through the composition palettes to the layer's pixels and the undo step.
#include "EffectPalettesTestSupport.h"

#include "../filters/CompositionsMenu.h"

#include "app/ZVMainMenu.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "effects/ZVQCCompositionsController.h"
#include "filters/ZVQCCompositionsManager.h"
#include "window/ZVActionTipAnimator.h"

#include <QAction>
#include <QMenu>

namespace ZVQCFrei0rCompositionsEndToEndTest {

namespace {

using namespace effectstest;
using Pixel = std::array<std::uint8_t, 4>; // blue, green, red, alpha

// Nothing is called on a palette directly to start a run here: menu items trigger the filters
// controller, which makes a manager by class name, and the result is read from the layer. The host
// has to outlast the managers that work with it.
class CompositionsPlugIn : public EffectPaletteFixture {
protected:
    void SetUp() override
    {
        // Where the plug-in finds its helper and its effects, read once per process.
        qputenv("ZANVORA_PLUGINS_DIR", ZV_QCCOMPOSITIONS_PLUGINS_DIR);
        // Set before the host loads the plug-in, because a value that arrives after the first read
        // would not be seen in this process.
        qputenv("FREI0R_PATH", ZV_TEST_PLUGINS_DIR "/frei0r-plugin");
        EffectPaletteFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = std::make_unique<ZVQCCompositionsManager>(QStringLiteral(ZV_QCCOMPOSITIONS_PLUGINS_DIR "/ZVQCCompositions.so"));
        ASSERT_TRUE(host->hasPlugIn());
        controller->setCompositionsHost(host.get());
        // Two managers are needed: one shows a palette for effects with parameters, the other runs
        // effects without parameters at once.
        ZVFilterManager::registerClass("ZVQCCompositionsController",
                                       [] { return std::make_unique<ZVQCCompositionsController>(); });
        ZVFilterManager::registerClass("ZVPalleteLessFiltersManager",
                                       [] { return std::make_unique<ZVPalleteLessFiltersManager>(); });
        registered << "ZVQCCompositionsController" << "ZVPalleteLessFiltersManager";
        undo().removeAllActions();
    }
    void TearDown() override
    {
        // The managers are released while the host still exists, and the controller's pointer to
        // it is cleared last. There may be no controller if the set-up ended early.
        if (controller) {
            controller->becomeDelegateOfFiltersMenu(nullptr);
            controller->releaseFilterManagers();
            controller->setCompositionsHost(nullptr);
        }
        // The runs without a palette showed their tip: it goes with the application.
        ZVActionTipAnimator::releaseSharedAnimator();
        EffectPaletteFixture::TearDown();
        // The environment belongs to the process, so it is cleared for whatever tests run next.
        qunsetenv("ZANVORA_PLUGINS_DIR");
        qunsetenv("FREI0R_PATH");
    }

    // The Filters menu's compositions part, as the filters controller fills it.
    void buildFiltersMenu()
    {
        ZVMainMenu::setTagOfItem(menu.addAction("Apply Last Filter"), 6001);
        // Submenus are kept by their group's tag, which lets a test find a group without relying
        // on its title or position. The map does not own them.
        for (QAction* group : filterstest::fillCompositionsMenu(*controller, menu)->actions())
            groups[ZVMainMenu::tagOfItem(group)] = group->menu();
    }
    QAction* item(int group, const QString& text) const
    {
        // value() gives null for a group that is not there, and the loop then runs over an empty
        // list, so an unknown group and an unknown text both end in null. The text must match in
        // full, with the dots of items that open a palette.
        QMenu* submenu = groups.value(group);
        for (QAction* each : submenu ? submenu->actions() : QList<QAction*>()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    }
    Pixel pixelAt(int x, int y) const
    {
        const std::vector<std::uint8_t> all = bytes();
        // Reads bytes() as rows of kCanvas pixels without padding. On a canvas 20 wide, the pixel
        // at 9, 19 starts at byte 4 * (19 * 20 + 9) = 1556.
        const std::size_t at = 4 * std::size_t(y * kCanvas + x);
        return {all[at], all[at + 1], all[at + 2], all[at + 3]};
    }
    // The document's left half and right half after a run.
    void expectHalves(const Pixel& left, const Pixel& right) const
    {
        // Besides the outer corners this looks at columns 9 and 10, on either side of the seam, so
        // a result shifted sideways by one pixel is noticed.
        EXPECT_EQ(pixelAt(0, 0), left);
        EXPECT_EQ(pixelAt(9, 19), left);
        EXPECT_EQ(pixelAt(10, 0), right);
        EXPECT_EQ(pixelAt(19, 19), right);
    }
    void settle()
    {
        drain();
        platform::RunLoop::runPendingActionsForTesting();
    }

    std::unique_ptr<ZVQCCompositionsManager> host;
    QMenu menu;
    QMap<int, QMenu*> groups;
};

} // namespace

// One effect with parameters goes through its palette, OK, undo and a repeat; then one without
// parameters runs and is repeated. The steps build on each other, as each run starts from the
// pixels the one before it left.
TEST_F(CompositionsPlugIn, EffectsOpenTheirPaletteOrRunAtOnceAndRepeatAsLastFilter)
{
    buildFiltersMenu();
    // Filters are the utility group; nothing here makes the other groups.
    EXPECT_EQ(groups.keys(), QList<int>{6024});
    QAction* testFilter = item(6024, "Test Filter...");
    QAction* plain = item(6024, "Test Plain");
    ASSERT_TRUE(testFilter && plain);
    EXPECT_TRUE(item(6024, "Test Off Centre..."));
    const std::vector<std::uint8_t> before = bytes();

    controller->setUndoLastName("Test Filter");
    runModal([&] { testFilter->trigger(); },
             [&] {
                 auto* palette = dynamic_cast<ZVQCCompositionsController*>(
                     controller->filterManagerOfClass("ZVQCCompositionsController"));
                 ASSERT_NE(palette, nullptr);
                 EXPECT_EQ(palette->panel()->windowTitle(), "Test Filter");
                 auto* shift = qobject_cast<UmbraSlider*>(palette->controlOf("inputParameter1"));
                 auto* invert = qobject_cast<ZVPlatformButton*>(palette->controlOf("inputParameter0"));
                 auto* clearRed = qobject_cast<ZVPlatformButton*>(palette->controlOf("inputParameter6"));
                 ASSERT_TRUE(shift && invert && clearRed);
                 EXPECT_TRUE(qobject_cast<ZVRopeControl*>(palette->controlOf("inputX")));
                 EXPECT_EQ(invert->state(), ZVOnState) << "the effect's default";
                 EXPECT_EQ(shift->doubleValue(), 0.0);
                 EXPECT_TRUE(previewImage());
                 // Inversion is already on, so this click adds to it. The blue half, {255, 0, 0},
                 // inverts to {0, 255, 255} and then loses its red, which leaves {0, 255, 0}.
                 click(clearRed);
                 drain();
                 EXPECT_EQ(clearRed->state(), ZVOnState);
                 click(palette->panel()->findChild<ZVPlatformButton*>("qc_okButton"));
             });
    settle();
    // Inverted, then red cleared: red becomes cyan, blue green.
    expectHalves({255, 255, 0, 255}, {0, 255, 0, 255});
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Test Filter");
    const std::vector<std::uint8_t> filtered = bytes();
    undo().undo();
    EXPECT_EQ(bytes(), before) << "one undo step";
    EXPECT_EQ(host->getGuiInfo(), nullptr);

    // Apply Last Filter: the same values again, without the palette.
    ASSERT_TRUE(delegate.getLastFilterInfo());
    // The undo above has restored the original pixels, so equal bytes afterwards mean the stored
    // values, the cleared red included, were applied again and not the effect's defaults.
    controller->applyLastFilterInfo(*delegate.getLastFilterInfo(), delegate.getFilterManagerClass());
    settle();
    EXPECT_EQ(bytes(), filtered);
    EXPECT_EQ(ZVApplication::sharedApplication()->modalWindow(), nullptr);

    // Without parameters: inverted at once.
    undo().undo();
    // Stops the test if the repeat was not undone in one step, since the expected colours below
    // hold only from the original pixels.
    ASSERT_EQ(bytes(), before);
    // Triggered outside runModal, because this effect shows no palette that would have to be
    // closed.
    plain->trigger();
    settle();
    expectHalves({255, 255, 0, 255}, {0, 255, 255, 255});
    // The record names the effect by the identifier stored in the menu item's data, not by its
    // title.
    EXPECT_EQ(delegate.getLastFilterInfo()->value("QC_compositionID").toString(), plain->data().toString());
    // Applied on top of the first inversion without an undo in between: 255 - (255 - v) is v
    // again, so the original bytes come back.
    controller->applyLastFilterInfo(*delegate.getLastFilterInfo(), delegate.getFilterManagerClass());
    settle();
    EXPECT_EQ(bytes(), before) << "inverted twice";
}

}  // namespace ZVQCFrei0rCompositionsEndToEndTest
