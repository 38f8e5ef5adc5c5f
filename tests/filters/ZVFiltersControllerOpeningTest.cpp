// Opening and applying filters from the menu actions: the road to the
// managers, the manager cache, the undo name, the held document and the
// layer check with its rasterize prompt; and the Image menu.

#include "FilterManagersTestSupport.h"

#include "app/ZVApplication.h"
#include "app/ZVMainMenu.h"
#include "ci/PlugInLoader.h"
#include "controls/UmbraButton.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

namespace ZVFiltersControllerOpeningTest {

namespace {

using filterstest::FilterManagersFixture;
using filterstest::requests;
using Controller = ZVFiltersController;

// Looks the ID up exactly, case included, and gives an empty name for an unknown one. A wrong ID
// in the table of actions therefore shows up as a mismatch with the class that was really asked.
QString classOfID(const QString& filterID)
{
    for (const auto& entry : Controller::sharedInstance()->filters()) {
        if (entry.id == filterID)
            return entry.className;
    }
    return {};
}

class FilterOpening : public FilterManagersFixture {};

TEST_F(FilterOpening, EveryMenuActionReachesItsManagerWithItsID)
{
    for (const Controller::FilterAction& action : Controller::filterActions()) {
        // Emptied before each action, so that a count of one belongs to this action alone.
        requests().clear();
        controller->perform(QString::fromLatin1(action.action));
        ASSERT_EQ(requests().size(), 1u) << action.action;
        const filterstest::Request& request = requests().front();
        // Filters with a palette ask their manager to show it; the others are applied at once.
        EXPECT_EQ(request.kind, action.hasPalette ? "show" : "apply") << action.action;
        EXPECT_EQ(request.filterID, QString::fromLatin1(action.filterID)) << action.action;
        EXPECT_EQ(request.className, classOfID(request.filterID)) << action.action;
    }
    // The colour effects' Posterize is the adjustments' palette.
    requests().clear();
    controller->perform("filter_coleff_posterize:");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().front().className, "ZVImageGroupFiltersManager");

    // The older and the newer palette of one manager, made and loaded once.
    requests().clear();
    controller->perform("image_hueAndSaturation:");
    controller->perform("image_newHueAndSaturation:");
    ASSERT_EQ(requests().size(), 2u);
    // The older palette's ID ends with a space, and that is all that sets it apart from the newer
    // one. Trimming IDs anywhere on the way would open the wrong palette.
    EXPECT_EQ(requests()[0].filterID, "Hue And Saturation ");
    EXPECT_EQ(requests()[1].filterID, "Hue And Saturation");
    EXPECT_EQ(requests()[0].manager, requests()[1].manager);
    // The loop above has performed every action, so each class in the registry has a manager by
    // now. However many palettes it has shown, its panels were loaded once, and never for the
    // class without palettes.
    for (const QString& name : filterstest::registryClassNames()) {
        const int expectedLoads = name == QLatin1String("ZVPalleteLessFiltersManager") ? 0 : 1;
        ASSERT_NE(manager(name), nullptr) << name.toStdString();
        EXPECT_EQ(manager(name)->nibLoads, expectedLoads) << name.toStdString();
    }
}

TEST_F(FilterOpening, UnknownIDsActionsAndUnregisteredClassesDoNothing)
{
    openDocument();
    controller->showPalleteOfFilter("No Such Filter");
    controller->applyPalleteLessFilter("No Such Filter");
    controller->perform("filter_customImageUnitAction:");
    controller->perform("noSuchAction:");
    // Registering an empty maker takes the class out, so the action after it names a known filter
    // that nobody can open.
    ZVFilterManager::registerClass("ZVBlurFiltersManager", {});
    controller->perform("gaussianBlur:");
    EXPECT_TRUE(requests().empty());
    // The failed attempt leaves no null entry or half-made manager in the cache, and the document
    // is not held either.
    EXPECT_EQ(controller->filterManagerOfClass("ZVBlurFiltersManager"), nullptr);
    EXPECT_EQ(controller->filteredDocument(), nullptr);
}

// A generated item of the Filters submenus opens its filter.
TEST_F(FilterOpening, AGeneratedFiltersItemOpensItsFilter)
{
    QMenu filters;
    // The tag ties the submenu to its category, so it is set before the controller is asked to
    // load the filters for 6003.
    ZVMainMenu::setTagOfItem(filters.addMenu("Blur")->menuAction(), 6003);
    controller->becomeDelegateOfFiltersMenu(&filters);
    controller->loadFiltersForCategory({"CICategoryBlur"}, 6003);
    QAction* boxBlur = nullptr;
    for (QAction* item : filters.actions().front()->menu()->actions()) {
        // The item is found by the engine's filter name in its data, as its text may be
        // translated. The request below carries the registry's own ID, "Box Blur", instead.
        if (item->data() == QLatin1String("CIBoxBlur"))
            boxBlur = item;
    }
    ASSERT_NE(boxBlur, nullptr);
    boxBlur->trigger();
    // The menu is a local, so the controller is told to let go of it before it is destroyed.
    controller->becomeDelegateOfFiltersMenu(nullptr);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().front().kind, "show");
    EXPECT_EQ(requests().front().filterID, "Box Blur");
}

// Each item of a unit opens its filter with the manager its parameters call
// for, or is off while that manager is not built; a unit's "Gaussian Blur",
// which takes the engine's item, opens the generated palette.
TEST_F(FilterOpening, EveryImageUnitItemOpensItsFilterOrIsOff)
{
    QTemporaryDir units;
    ASSERT_TRUE(units.isValid());
    // One unit is copied into an empty folder, so loading everything from that folder brings in
    // this unit and no other.
    ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-unit-faults/TestImageUnitMenuItems.so",
                            units.filePath("TestImageUnitMenuItems.so")));
    ci::loadAllPlugIns(units.path());
    ASSERT_TRUE(ci::isPlugInFilter("TestMenuGaussianBlur"));
    openDocument();
    const auto layer = selection.layers.front();
    ZVLayerEditor::setLayerForEditingSource([layer] { return layer; });
    registerRecording("ZVCustomUnitsManager", true);
    // The registration outlives the test. The guard takes it back even when an assertion leaves
    // early, so later tests do not meet this recording manager.
    const auto unregister = qScopeGuard([] { ZVFilterManager::registerClass("ZVCustomUnitsManager", {}); });

    QMenu filters;
    const std::pair<QStringList, int> rows[] = {
        {{"CICategoryBlur"}, 6003},    {{"CICategoryStylize"}, 6005},          {{"CICategoryGenerator"}, 6009},
        {{"CICategoryGeometryAdjustment"}, 6011}, {{"CICategoryGradient"}, 6012},
    };
    for (const auto& [categories, tag] : rows) {
        // Only 6003, 6005 and 6009 are given a submenu beforehand. The two categories from 6011 on
        // are loaded without one.
        if (tag < 6011)
            ZVMainMenu::setTagOfItem(filters.addMenu(QString::number(tag))->menuAction(), tag);
    }
    controller->becomeDelegateOfFiltersMenu(&filters);
    for (const auto& [categories, tag] : rows)
        controller->loadFiltersForCategory(categories, tag);
    controller->becomeDelegateOfFiltersMenu(nullptr);

    for (const bool withoutPaletteBuilt : {true, false}) {
        SCOPED_TRACE(withoutPaletteBuilt ? "all managers built" : "no manager for filters without parameters");
        if (!withoutPaletteBuilt) {
            // The managers of the first pass are released as well as the class being taken out, so
            // that the second pass cannot be served by a manager that was already made.
            controller->releaseFilterManagers();
            ZVFilterManager::registerClass("ZVPalleteLessFiltersManager", {});
        }
        int unitItems = 0;
        for (QAction* category : filters.actions()) {
            QMenu* submenu = category->menu();
            // Stands in for opening the submenu, so that its items are validated for the managers
            // that exist in this pass.
            Q_EMIT submenu->aboutToShow();
            for (QAction* item : submenu->actions()) {
                const QString filterName = item->data().toString();
                if (item->isSeparator() || !ci::isPlugInFilter(filterName))
                    continue;
                ++unitItems;
                // The dots at the end of the text are the sign of a filter with parameters. Such
                // items stay on in both passes; the others depend on the manager for filters
                // without a palette.
                const bool withPalette = item->text().endsWith("...");
                EXPECT_EQ(item->isEnabled(), withPalette || withoutPaletteBuilt) << item->text().toStdString();
                requests().clear();
                if (item->isEnabled())
                    item->trigger();
                if (!item->isEnabled())
                    continue;
                ASSERT_EQ(requests().size(), 1u) << item->text().toStdString();
                EXPECT_EQ(requests().front().kind, withPalette ? "show" : "apply");
                EXPECT_EQ(requests().front().className,
                          withPalette ? "ZVCustomUnitsManager" : "ZVPalleteLessFiltersManager");
                EXPECT_EQ(requests().front().filterID, filterName);
                EXPECT_EQ(requests().front().filteredDocument, document.get());
            }
        }
        // Its two, and the test unit's when another test installed it.
        EXPECT_GE(unitItems, 2);
    }

    QAction* gaussian = nullptr;
    for (QAction* item : filters.actions().front()->menu()->actions()) {
        if (item->text() == "Gaussian...")
            gaussian = item;
    }
    // Looked for in the first submenu, which is Blur, by its text: it has taken the place of the
    // engine's item while its data names the unit's filter.
    ASSERT_NE(gaussian, nullptr);
    EXPECT_TRUE(ci::isPlugInFilter(gaussian->data().toString()));
    requests().clear();
    gaussian->trigger();
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().front().kind, "show");
    // The filter comes from the unit, but the undo step is named like the built-in Gaussian Blur.
    EXPECT_EQ(requests().front().undoName, controller->localizedNameForFilterID("Gaussian Blur"));
}

TEST_F(FilterOpening, TheIDIsFoundIgnoringCaseAndHandedOnWithItsOwnUndoName)
{
    openDocument();
    controller->setUndoLastName("Earlier");
    for (const char* asked : {"Gaussian Blur", "gaussian BLUR"}) {
        requests().clear();
        controller->showPalleteOfFilter(asked);
        ASSERT_EQ(requests().size(), 1u) << asked;
        // The ID is handed on as it was asked for, not in the registry's spelling, so a manager
        // has to compare it without regard to case as well.
        EXPECT_EQ(requests().front().filterID, asked);
        EXPECT_EQ(requests().front().undoName, controller->localizedNameForFilterID(asked)) << asked;
        EXPECT_EQ(requests().front().filteredDocument, document.get());
        // The document is held only while the manager works: the request saw it, and it is gone
        // again once the call returns.
        EXPECT_EQ(controller->filteredDocument(), nullptr);
    }
    EXPECT_EQ(controller->undoLastName(), "gaussian BLUR");
}

TEST_F(FilterOpening, AManagerFirstMadeWithoutAPaletteLoadsNoPanels)
{
    controller->applyPalleteLessFilter("Gaussian Blur");
    controller->showPalleteOfFilter("Motion Blur");
    ASSERT_EQ(requests().size(), 2u);
    EXPECT_EQ(requests()[0].manager, requests()[1].manager);
    // The manager was made for a filter without a palette, so its panels were not loaded then. The
    // later request to show one gets the same cached manager and does not make up for it.
    EXPECT_EQ(manager("ZVBlurFiltersManager")->nibLoads, 0);
    EXPECT_EQ(controller->filterManagerOfClass<filterstest::RecordingManager>(), manager("ZVBlurFiltersManager"));
}

// Ticks the box when asked and presses a button of the prompt once it runs
// modally; `shown` tells whether it ran.
void answerPromptWhenItRuns(bool ok, bool tickBox, bool* shown)
{
    *shown = false;
    // The prompt blocks its caller, so the answer is queued beforehand and runs inside the
    // prompt's own event loop. If no prompt comes, it runs at the caller's next processEvents;
    // `shown` must still be alive then, which is why the callers do that before leaving its scope.
    QTimer::singleShot(0, [=] {
        Controller* controller = Controller::sharedInstance();
        UmbraPanel* panel = controller->rasterizeAlertPanel();
        ZVApplication* application = ZVApplication::sharedApplication();
        if (!panel || !application || application->modalWindow() != panel || !panel->isVisible())
            return;
        *shown = true;
        // The box must be off each time the prompt appears, or an earlier tick would be stored
        // without being asked for.
        EXPECT_EQ(controller->rasterizeAlertDoNotShowButton()->state(), ZVOffState);
        if (tickBox)
            controller->rasterizeAlertDoNotShowButton()->performClick();
        // Pressing a button is what ends the modal loop. Without it the test would hang in the
        // prompt.
        panel->findChild<UmbraButton*>(ok ? "ok" : "cancel")->performClick();
    });
}

TEST_F(FilterOpening, ATextLayerIsTurnedIntoPixelsFirstWhenThePersonAgrees)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString key = Controller::DoNotAskToRasterizeKey;
    // The order matters: the third case stores the wish not to be asked, and the fourth relies on
    // finding it there.
    const struct {
        const char* name;
        bool ok;
        bool tickBox;
        bool promptExpected;
        bool goesOn;
        bool storedAfter;
    } cases[] = {
        {"cancel", false, false, true, false, false},
        {"ok, asking again", true, false, true, true, false},
        {"ok, not asking again", true, true, true, true, true},
        // The stored answer: no prompt, the text turned into pixels silently.
        {"not asked", true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests().clear();
        selection.rasterized.clear();
        const auto text = filterstest::TextLayer::make();
        // A bitmap is selected along with the text. Only the text may be turned into pixels, so
        // the list recorded below has that one layer in it.
        selection.layers = {text, IMBitmapLayer::create()};
        bool shown = false;
        answerPromptWhenItRuns(c.ok, c.tickBox, &shown);
        controller->showPalleteOfFilter("Gaussian Blur");
        // Lets the queued answer run when no prompt used it up, as in the last case.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, c.promptExpected);
        EXPECT_FALSE(controller->rasterizeAlertPanel() && controller->rasterizeAlertPanel()->isVisible());
        // Cancel stops everything: no layer is changed and the manager hears nothing.
        EXPECT_EQ(requests().size(), c.goesOn ? 1u : 0u);
        ASSERT_EQ(selection.rasterized.size(), c.goesOn ? 1u : 0u);
        if (c.goesOn)
            EXPECT_EQ(selection.rasterized.front(), ZVLayerList{text});
        EXPECT_EQ(defaults.boolForKey(key), c.storedAfter);
        EXPECT_EQ(controller->filteredDocument(), nullptr);
    }
}

TEST_F(FilterOpening, LayersThatNeedNoPixelsFirstGetNoPrompt)
{
    // While its mask is edited, the filter works on the mask, which is made of pixels already, so
    // the text needs no change. A mask that is merely present does not count.
    const auto editedMask = filterstest::TextLayer::make();
    editedMask->setHasLayerMask(true);
    editedMask->setIsEditingMask(true);
    const auto shownMask = filterstest::TextLayer::make();
    shownMask->setHasLayerMask(true);
    const auto rasterized = filterstest::TextLayer::make();
    rasterized->rasterized = true;
    const struct {
        const char* name;
        std::shared_ptr<IMBaseLayer> layer;
        bool prompt;
    } cases[] = {
        {"text whose mask is edited", editedMask, false},
        {"text whose mask is not edited", shownMask, true},
        {"text already in pixels", rasterized, false},
        {"bitmap", IMBitmapLayer::create(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests().clear();
        selection.layers = {c.layer};
        bool shown = false;
        // Answers with cancel. Where a prompt comes up, the filter is therefore not applied, and
        // the number of requests tells the two outcomes apart.
        answerPromptWhenItRuns(false, false, &shown);
        controller->applyPalleteLessFilter("Invert");
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, c.prompt);
        EXPECT_EQ(requests().size(), c.prompt ? 0u : 1u);
        EXPECT_TRUE(selection.rasterized.empty());
    }
}

// Nobody registered the class: the text stays text and nobody is asked.
TEST_F(FilterOpening, NoPromptForAFilterWhoseManagerCannotBeMade)
{
    ZVFilterManager::registerClass("ZVBlurFiltersManager", {});
    selection.layers = {filterstest::TextLayer::make()};
    bool shown = false;
    answerPromptWhenItRuns(true, false, &shown);
    controller->showPalleteOfFilter("Gaussian Blur");
    QCoreApplication::processEvents();
    // The manager is looked for before the layer is. Asking first would turn the text into pixels
    // for a filter that then cannot open.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(selection.rasterized.empty());
    EXPECT_TRUE(requests().empty());
}

TEST_F(FilterOpening, NothingSelectedOpensNothing)
{
    selection.layers.clear();
    controller->showPalleteOfFilter("Gaussian Blur");
    controller->applyPalleteLessFilter("Invert");
    EXPECT_TRUE(requests().empty());
    // The layer check comes before the manager is made, so a vain call leaves the cache empty.
    EXPECT_EQ(controller->filterManagerOfClass("ZVBlurFiltersManager"), nullptr);
}

TEST_F(FilterOpening, TheImageMenuFollowsEditAndEnablesWhatCanOpen)
{
    QMenuBar bar;
    for (const auto& [tag, title] : {std::pair{2000, "File"}, {3000, "Edit"}, {5000, "Layer"}})
        ZVMainMenu::setTagOfItem(bar.addMenu(title)->menuAction(), tag);
    QMenu* image = controller->installImageMenu(&bar);
    ASSERT_NE(image, nullptr);
    // A second call finds the menu already there and returns it, without adding another one to the
    // bar.
    EXPECT_EQ(controller->installImageMenu(&bar), image);
    QList<int> menuTags;
    for (QAction* item : bar.actions())
        menuTags << ZVMainMenu::tagOfItem(item);
    // The new menu goes right after Edit, which is found by its tag 3000, and so before Layer.
    EXPECT_EQ(menuTags, (QList<int>{2000, 3000, Controller::ImageMenuTag, 5000}));

    QStringList expected;
    for (const Controller::FilterAction& action : Controller::filterActions()) {
        const QString name = QString::fromLatin1(action.action);
        // The expected items come from the table of actions itself, in its order, so a new image
        // action has to appear in the menu too. Replace Color is in the table but not in the menu.
        if (name.startsWith("image_") && name != QLatin1String("image_ReplaceColor:"))
            expected << name;
    }
    QStringList actions;
    for (QAction* item : image->actions()) {
        if (!item->isSeparator())
            actions << item->property(Controller::ActionProperty).toString();
    }
    EXPECT_EQ(actions, expected);

    openDocument();
    const auto layer = IMBitmapLayer::create();
    ZVLayerEditor::setLayerForEditingSource([layer]() -> std::shared_ptr<IMBaseLayer> { return layer; });
    selection.layers = {layer};
    // Emitting aboutToShow runs the validation as opening the menu would, so each call gives the
    // state at that moment.
    const auto enabledActions = [&] {
        Q_EMIT image->aboutToShow();
        QSet<QString> enabled;
        for (QAction* item : image->actions()) {
            if (!item->isSeparator() && item->isEnabled())
                enabled << item->property(Controller::ActionProperty).toString();
        }
        return enabled;
    };
    QSet<QString> all(expected.begin(), expected.end());
    // These three stay off even when every manager can be made and a layer is selected.
    const QSet<QString> unspecified{"image_AutoLevels:", "image_AutoContrast:", "image_AutoColor:"};
    EXPECT_EQ(enabledActions(), all - unspecified);

    // Without their manager's class, the items without a palette are off.
    ZVFilterManager::registerClass("ZVPalleteLessFiltersManager", {});
    // No filter has been opened in this test, so no manager is cached, and taking out the class is
    // enough to switch these four off.
    const QSet<QString> withoutPalette{"image_Enhance:", "image_invert:", "image_equalize:", "image_desaturate:"};
    EXPECT_EQ(enabledActions(), all - unspecified - withoutPalette);

    for (QAction* item : image->actions()) {
        if (item->property(Controller::ActionProperty) == QLatin1String("image_Levels:"))
            item->trigger();
    }
    // Levels has a palette, so it still opens after the class without palettes is gone.
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().front().filterID, "Levels");

    // Nothing selected: the controller's own rule turns everything off.
    selection.layers.clear();
    EXPECT_TRUE(enabledActions().isEmpty());
}

// The main menu makes the Image menu with the canvas turns: the adjustments
// go above them, and their validation leaves the turns alone.
TEST_F(FilterOpening, AnImageMenuOfTheMainMenuGainsTheAdjustmentsAboveItsOwnItems)
{
    QMenuBar bar;
    ZVMainMenu::setTagOfItem(bar.addMenu("Edit")->menuAction(), 3000);
    QMenu* own = bar.addMenu("Image");
    ZVMainMenu::setTagOfItem(own->menuAction(), Controller::ImageMenuTag);
    // An item without the action property, which is how the menu's own entries differ from the
    // adjustments.
    QAction* turn = own->addAction("Rotate 180°");
    ASSERT_EQ(controller->installImageMenu(&bar), own);
    EXPECT_EQ(bar.actions().size(), 2);
    const QList<QAction*> items = own->actions();
    // The least there can be: one adjustment, the separator and the turn.
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items.first()->property(Controller::ActionProperty).isValid());
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(items.last(), turn);
    EXPECT_EQ(controller->installImageMenu(&bar), own);
    // Compared with the count after the first call, so a second set of adjustments or a second
    // separator would show.
    EXPECT_EQ(own->actions().size(), items.size()) << "installed once";
    Q_EMIT own->aboutToShow();
    // The validation has no rule for this item and must pass over it. Treating an item without an
    // action as one that cannot open would switch the canvas turns off.
    EXPECT_TRUE(turn->isEnabled());
}

} // namespace

}  // namespace ZVFiltersControllerOpeningTest
