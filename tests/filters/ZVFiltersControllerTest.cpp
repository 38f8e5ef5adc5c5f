#include "app/ZVApplication.h"
#include "filters/ZVFiltersController.h"

#include "app/ZVMainMenu.h"
#include "ci/Filter.h"
#include "filters/ZVFilterManager.h"
#include "filters/ZVImageUnits.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVLayerEditor.h"

#include "../document/DocumentTestSupport.h"
#include "CompositionsStandIn.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace ZVFiltersControllerTest {

namespace {

using Controller = ZVFiltersController;

// Looks at the menu's direct items only, not inside submenus, and returns the first match or null.
QAction* itemWithTag(QMenu* menu, int tag)
{
    for (QAction* item : menu->actions()) {
        if (ZVMainMenu::tagOfItem(item) == tag)
            return item;
    }
    return nullptr;
}

// Separators become "-", so one list comparison covers both the order of the items and the place
// where the groups divide.
QStringList titles(QMenu* menu)
{
    QStringList result;
    for (QAction* item : menu->actions())
        result << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return result;
}

// The match is exact, so an item that opens a palette is found only with its "..." included.
QAction* itemTitled(QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

// The fixed part of the Filters menu as the main menu makes it.
class FiltersMenu : public testing::Test {
protected:
    void SetUp() override
    {
        // The layout matters to the tests: tags 6001 to 6010 take positions 0 to 9, then come the
        // separator and the compositions item, twelve in all.
        auto* repeat = menu_.addAction("Apply Last Filter");
        ZVMainMenu::setTagOfItem(repeat, 6001);
        for (int tag = 6002; tag <= 6010; ++tag)
            ZVMainMenu::setTagOfItem(menu_.addMenu(QString::number(tag))->menuAction(), tag);
        menu_.addSeparator();
        QMenu* compositions = menu_.addMenu("Compositions");
        ZVMainMenu::setTagOfItem(compositions->menuAction(), 6020);
        // The five composition groups, one submenu each, start out empty. The controller fills
        // them or takes them away.
        for (int tag = 6021; tag <= 6025; ++tag)
            ZVMainMenu::setTagOfItem(compositions->addMenu(QString::number(tag))->menuAction(), tag);
    }
    // The shared controller outlives this test's host.
    void TearDown() override { controller_->setCompositionsHost(nullptr); }

    // Must run before build(). QFile::copy does not overwrite, so the image units folder may not
    // already hold a unit of this name. A failed assertion here leaves only this helper, not the
    // test that called it.
    void installTestImageUnit()
    {
        ASSERT_TRUE(QDir().mkpath(ZVImageUnitsFolder()));
        ASSERT_TRUE(QFile::copy(ZV_TEST_PLUGINS_DIR "/image-units/TestImageUnit.so",
                                ZVImageUnitsFolder() + "/TestImageUnit.so"));
    }

    // Engine filters the menus are tested with, declared as the engine's own.
    static void registerBuiltInFixtures()
    {
        // The radius is a second input besides the image, which gives the filter a palette and its
        // title a "...". The name is one the action table knows, so the item also gets a proper
        // action.
        static const ci::FilterDescription bump{
            .name = "CIBumpDistortion",
            .displayName = "Bump Distortion",
            .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
            .inputs = {ci::imageInput("inputImage"),
                       ci::numberInput("inputRadius", "CIAttributeTypeDistance", 300, 0, 600)},
        };
        // Hands the image straight back, since the menu tests look at the description and not at
        // the result.
        ci::registerFilterFunction(bump, [](const ci::FilterInputs& in) { return in.image("inputImage"); });
    }

    // The argument names a folder under the test plug-ins. A folder that does not exist stands for
    // a missing compositions plug-in.
    void build(const char* compositionsVariant = "compositions")
    {
        build(std::make_unique<ZVQCCompositionsManager>(
            QStringLiteral(ZV_TEST_PLUGINS_DIR "/%1/ZVQCCompositions.so").arg(compositionsVariant)));
    }
    // The fixture owns the host and the controller gets a plain pointer to it. The host and the
    // delegate have to be set before the update, which fills the menu from them.
    void build(std::unique_ptr<ZVQCCompositionsManager> host)
    {
        host_ = std::move(host);
        controller_->setCompositionsHost(host_.get());
        controller_->becomeDelegateOfFiltersMenu(&menu_);
        controller_->menuNeedsUpdate(&menu_);
    }

    // Null both for a missing tag and for an item without a submenu, so callers assert on it where
    // the submenu may have been removed.
    QMenu* submenu(int tag) { return itemWithTag(&menu_, tag) ? itemWithTag(&menu_, tag)->menu() : nullptr; }

    QMenu menu_;
    Controller* controller_ = Controller::sharedInstance();
    std::unique_ptr<ZVQCCompositionsManager> host_;
};

} // namespace

TEST(ZVFiltersControllerTables, RegistryActionsAndCustomEntries)
{
    Controller* controller = Controller::sharedInstance();
    // Initialising again gives back the one shared controller, so the state one test leaves in it
    // is visible to the next.
    EXPECT_EQ(Controller::init(), controller);

    const auto& registry = controller->filters();
    EXPECT_EQ(registry.size(), 104u);
    QSet<QString> lowered;
    QStringList endingInBlank;
    for (const auto& entry : registry) {
        lowered.insert(entry.id.toLower());
        if (entry.id.endsWith(' '))
            endingInBlank << entry.id;
        EXPECT_FALSE(entry.className.isEmpty());
    }
    // As many lower-case ids as entries means that no two ids differ in case alone.
    EXPECT_EQ(lowered.size(), 104);
    // The blank at the end is part of these three ids. A lookup with a trimmed id would not match
    // them, so the blanks must survive any tidying of the table.
    EXPECT_EQ(endingInBlank, (QStringList{"Hue And Saturation ", "Colorize ", "Replace Color "}));

    // Case counts; an unknown id goes through the string table.
    EXPECT_EQ(controller->localizedNameForFilterID("Levels"), "Levels");
    EXPECT_EQ(controller->localizedNameForFilterID("levels"), "levels");
    EXPECT_EQ(controller->localizedNameForFilterID("Not A Filter"), "Not A Filter");

    const auto& actions = controller->manualFiltersActions();
    EXPECT_EQ(actions.size(), 78u);
    int leopard = 0;
    for (const auto& [name, entry] : actions) {
        EXPECT_TRUE(entry.value("action").toString().endsWith(':')) << name.toStdString();
        // The comparison adds 1 for each entry marked "YES". These entries give their menu items
        // the Leopard tag.
        leopard += entry.value("leopard").toString() == "YES";
    }
    EXPECT_EQ(leopard, 15);
    // Whole maps are compared, so an additional key would fail as surely as a wrong value. An
    // unmarked entry has no "leopard" key at all, which the menu relies on when it chooses the
    // tag.
    EXPECT_EQ(actions.at("CIBoxBlur"), (QVariantMap{{"action", "filter_blur_box:"}, {"leopard", "YES"}}));
    EXPECT_EQ(actions.at("CIGaussianBlur"), (QVariantMap{{"action", "gaussianBlur:"}}));
    EXPECT_TRUE(Controller::filterInfoDictFromAction(nullptr, true).isEmpty());

    const auto& custom = controller->customAddedFilters();
    // The keys are submenu tags written as strings: 6005 is stylize and 6009 the generators.
    ASSERT_EQ(custom.size(), 2u);
    ASSERT_EQ(custom.at("6005").size(), 2u);
    ASSERT_EQ(custom.at("6009").size(), 1u);
    EXPECT_EQ(custom.at("6005")[0].id, "ZVEqualizeFilter");
    EXPECT_FALSE(custom.at("6005")[0].hasSettings);
    EXPECT_EQ(custom.at("6005")[1].id, "ZV_CIF_Noise");
    EXPECT_TRUE(custom.at("6005")[1].hasSettings);
    EXPECT_EQ(custom.at("6009")[0].className, "ZVGeneratorFiltersManager");
}

TEST(ZVFiltersControllerTables, WordRemoval)
{
    // The tag decides which word goes: "Distortion" for 6002, "Blur" for 6003, "Tile" for 6007,
    // "Transition" for 6010. It is removed as plain text, even inside a longer word, so
    // "MyDistortionX" gives "MyX", and a blank left at either end goes too, so "Distortion Bump"
    // gives "Bump". Tags 6004 and 6005 leave the title alone.
    const struct {
        QString title;
        int tag;
        QString expected;
    } cases[] = {
        {"Bump Distortion", 6002, "Bump"},
        {"Distortion Bump", 6002, "Bump"},
        {"MyDistortionX", 6002, "MyX"},
        {"bump distortion", 6002, "bump distortion"}, // case-sensitive
        {"Gaussian Blur", 6003, "Gaussian"},
        {"Affine Tile", 6007, "Affine"},
        {"Bars Swipe Transition", 6010, "Bars Swipe"},
        {"Gaussian Blur", 6005, "Gaussian Blur"},
        {"Sharpen Luminance", 6004, "Sharpen Luminance"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Controller::removeSpecificWordFrom(c.title, c.tag), c.expected) << c.title.toStdString();
    // A null title stays null and does not turn into an empty string, which isEmpty() would not
    // tell apart.
    EXPECT_TRUE(Controller::removeSpecificWordFrom(QString(), 6003).isNull());

    // The list form treats each title by itself and keeps the order.
    EXPECT_EQ(Controller::removeSpecificWordFromTitles({"Zoom Blur", "Box Blur"}, 6003), (QStringList{"Zoom", "Box"}));
    EXPECT_EQ(Controller::removeSpecificWordFromTitles({"Zoom Blur"}, 6004), QStringList{"Zoom Blur"});
    EXPECT_TRUE(Controller::removeSpecificWordFromTitles({}, 6003).isEmpty());
}

TEST_F(FiltersMenu, BuildsTheCategorySubmenusOnceFromTheEngineAndTheImageUnits)
{
    installTestImageUnit();
    registerBuiltInFixtures();
    build();
    // The expectations below count on the test unit's filters, so there is no point in going on if
    // the custom filters were not loaded.
    ASSERT_TRUE(controller_->customsFiltersLoaded());

    // Geometry and Gradient come from the test unit, inserted after the ten fixed items.
    ASSERT_GE(menu_.actions().size(), 12);
    // Positions 0 to 9 hold the fixed items, so the new submenus land at 10 and 11 and push the
    // separator and the compositions down by two.
    EXPECT_EQ(ZVMainMenu::tagOfItem(menu_.actions().at(10)), 6011);
    EXPECT_EQ(ZVMainMenu::tagOfItem(menu_.actions().at(11)), 6012);
    EXPECT_EQ(menu_.actions().at(10)->text(), "Geometry");
    EXPECT_EQ(menu_.actions().at(11)->text(), "Gradient");
    EXPECT_EQ(titles(submenu(6011)), QStringList{"Test Geometry..."});

    // The engine's own blurs and the unit's "Gaussian Blur" share one title: one item.
    QMenu* blur = submenu(6003);
    EXPECT_EQ(titles(blur).count("Gaussian..."), 1);
    EXPECT_EQ(itemTitled(blur, "Disc..."), nullptr); // excluded
    QAction* motion = itemTitled(blur, "Motion...");
    ASSERT_NE(motion, nullptr);
    // The item holds the action's name, while its data holds the engine's filter name. The two
    // together say what a click does and with which filter.
    EXPECT_EQ(motion->property(Controller::ActionProperty).toString(), "filter_blur_motion:");
    EXPECT_EQ(motion->data().toString(), "CIMotionBlur");
    // Motion blur has no Leopard mark in the table, so its item keeps the plain tag 0.
    EXPECT_EQ(ZVMainMenu::tagOfItem(motion), 0);

    QAction* bump = itemTitled(submenu(6002), "Bump...");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->property(Controller::ActionProperty).toString(), "filter_distortion_bump:");

    // Stylize: the unit's "Noise" pushes the custom entry to "Noise 2"; the
    // untitled unit shows its filter name; one input means no palette.
    QMenu* stylize = submenu(6005);
    const QStringList stylizeTitles = titles(stylize);
    EXPECT_TRUE(stylizeTitles.contains("Noise..."));
    EXPECT_TRUE(stylizeTitles.contains("Noise 2..."));
    // Only the title gets the number. The data still holds the real filter id, so the renamed item
    // opens the right filter.
    EXPECT_EQ(itemTitled(stylize, "Noise 2...")->data().toString(), "ZV_CIF_Noise");
    EXPECT_EQ(itemTitled(stylize, "Noise 2...")->property(Controller::ActionProperty).toString(),
              "filter_generator_noise:");
    QAction* scalar = itemTitled(stylize, "Test Scalar...");
    ASSERT_NE(scalar, nullptr);
    // A unit's filter is not in the action table and gets the general image unit action.
    EXPECT_EQ(scalar->property(Controller::ActionProperty).toString(), "filter_customImageUnitAction:");
    EXPECT_TRUE(stylizeTitles.contains("TestUnitUntitled..."));
    // indexOf gives -1 for a title that is missing. The comparisons that ask for a place after the
    // separator therefore also prove that the item exists.
    const int separator = int(stylizeTitles.indexOf("-"));
    ASSERT_GT(separator, 0);
    EXPECT_GT(stylizeTitles.indexOf("Test Image Only"), separator);
    EXPECT_GT(stylizeTitles.indexOf("Equalize"), separator);
    // The engine's own: those with settings above the separator, the comic effect below it.
    for (const char* title : {"Line Overlay...", "Shaded Material...", "Spot Color...", "Spot Light..."}) {
        // Needed beside the next check: a missing title would give -1 and pass as being above the
        // separator.
        EXPECT_GE(stylizeTitles.indexOf(title), 0) << title;
        EXPECT_LT(stylizeTitles.indexOf(title), separator) << title;
    }
    EXPECT_GT(stylizeTitles.indexOf("Comic Effect"), separator);

    // Sorted by the full titles, case ignored.
    QStringList withSettings = stylizeTitles.mid(0, separator);
    // The dots would upset the order. A blank sorts before a full stop, so "Noise 2..." would come
    // ahead of "Noise...", while without the dots "Noise" comes first.
    for (QString& title : withSettings)
        title.chop(3);
    QStringList sorted = withSettings;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(withSettings, sorted);

    // False colour never has a palette; a filter in colour adjustment and effect lists once.
    QMenu* color = submenu(6008);
    const QStringList colorTitles = titles(color);
    EXPECT_GT(colorTitles.indexOf("False Color"), colorTitles.indexOf("-"));
    // The separator is in the list as "-", so this also shows that there is no more than one.
    for (const QString& title : colorTitles)
        EXPECT_EQ(colorTitles.count(title), 1) << title.toStdString();
    EXPECT_EQ(itemTitled(submenu(6010), "Dissolve"), nullptr);

    // A second opening builds nothing.
    const QStringList before = titles(&menu_);
    // The pointer is kept as well as the titles, because a submenu rebuilt with the same titles
    // would still have new item objects.
    QAction* firstMotion = itemTitled(submenu(6003), "Motion...");
    Q_EMIT menu_.aboutToShow();
    EXPECT_EQ(titles(&menu_), before);
    EXPECT_EQ(itemTitled(submenu(6003), "Motion..."), firstMotion);
}

TEST_F(FiltersMenu, WithoutImageUnitsNoGeometryOrGradientSubmenu)
{
    // Built without installing the test unit. Those two submenus are made only when some filter
    // belongs in them, unlike the fixed ones.
    build();
    EXPECT_EQ(itemWithTag(&menu_, 6011), nullptr);
    EXPECT_EQ(itemWithTag(&menu_, 6012), nullptr);
    EXPECT_EQ(titles(submenu(6009)).count("Clouds..."), 1);
}

TEST_F(FiltersMenu, CompositionGroups)
{
    build();
    QMenu* compositions = submenu(6020);
    ASSERT_NE(compositions, nullptr);
    // Without this flag the test would pass even if the menu held no composition with a palette.
    bool sawPalette = false;
    for (QAction* group : compositions->actions()) {
        ASSERT_NE(group->menu(), nullptr);
        // An empty group would open an empty submenu, so a group that is still here must hold
        // something.
        EXPECT_FALSE(group->menu()->actions().isEmpty()) << group->text().toStdString();
        for (QAction* item : group->menu()->actions()) {
            if (item->isSeparator())
                continue;
            // Composition items carry the Leopard tag whether or not they open a palette.
            EXPECT_EQ(ZVMainMenu::tagOfItem(item), Controller::LeopardItemTag);
            const QString action = item->property(Controller::ActionProperty).toString();
            if (item->text().endsWith("...")) {
                sawPalette = true;
                EXPECT_EQ(action, "filter_QCCompositionAction:");
            } else {
                EXPECT_EQ(action, "filter_QCCompositionAction_withoutPalette:");
            }
            EXPECT_FALSE(item->data().toString().isEmpty());
        }
    }
    EXPECT_TRUE(sawPalette);
}

TEST_F(FiltersMenu, AGroupWithoutCompositionsLosesItsItem)
{
    // Distortion and Generator have none; Stylize only some with parameters,
    // Other only some without, Transition both.
    auto plugIn = std::make_unique<CompositionsStandIn>();
    // The index counts groups from 0 and the tags from 6021, so index 1 is tag 6022, 3 is 6024 and
    // 4 is 6025. Indexes 0 and 2 stay empty, so 6021 and 6023 have to go.
    plugIn->withParameters[1] = {"Glow"};
    plugIn->withoutParameters[3] = {"Mono"};
    plugIn->withParameters[4] = {"Fade"};
    plugIn->withoutParameters[4] = {"Cut"};
    build(std::make_unique<ZVQCCompositionsManager>(std::move(plugIn)));

    QMenu* compositions = submenu(6020);
    ASSERT_NE(compositions, nullptr) << "groups with compositions keep the item";
    QList<int> tags;
    for (QAction* group : compositions->actions())
        tags << ZVMainMenu::tagOfItem(group);
    EXPECT_EQ(tags, (QList<int>{6022, 6024, 6025}));
    // The separator appears only between the two kinds. Glow and Mono stand alone without one,
    // while Fade and Cut have one between them.
    EXPECT_EQ(titles(itemWithTag(compositions, 6022)->menu()), QStringList{"Glow..."});
    EXPECT_EQ(titles(itemWithTag(compositions, 6024)->menu()), QStringList{"Mono"});
    EXPECT_EQ(titles(itemWithTag(compositions, 6025)->menu()), (QStringList{"Fade...", "-", "Cut"}));
}

TEST_F(FiltersMenu, WithoutTheCompositionsPlugInTheLastTwoItemsGo)
{
    build("no-such-plug-in");
    EXPECT_EQ(itemWithTag(&menu_, 6020), nullptr);
    // Twelve items less the compositions and the separator before them leaves the ten fixed ones.
    // Removing the compositions alone would leave a separator at the end of the menu.
    EXPECT_EQ(menu_.actions().size(), 10);
    EXPECT_FALSE(menu_.actions().last()->isSeparator());
}

TEST_F(FiltersMenu, ItemsAreDisabledWithoutALayerToEdit)
{
    build();
    QMenu* blur = submenu(6003);
    // Validation runs on this signal, so an item's state is not meaningful until its submenu has
    // been told it is about to show.
    Q_EMIT blur->aboutToShow();
    for (QAction* item : blur->actions()) {
        if (!item->isSeparator())
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }
}

namespace {

// The list is open to the test, which swaps its contents between checks. It is read afresh at each
// call, so a change counts from the next validation on.
class SelectedLayers : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return layers; }
    ZVLayerList layers;
};

} // namespace

// Every condition alone turns every item aimed at the controller off.
TEST_F(FiltersMenu, ValidationNeedsALayerADocumentAndAnIdleCanvas)
{
    build();
    documenttest::StandInDocumentController documents;
    auto document = std::make_shared<ZVDocument>();
    auto window = std::make_shared<documenttest::StandInWindowController>();
    document->addWindowController(window);
    documents.addDocument(document);
    window->widget.show();
    window->widget.activateWindow();
    // Activation is left to the window system and comes some time after the call, so the test
    // waits for it before it checks anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->widget));

    const auto layer = IMBitmapLayer::create();
    bool hasLayer = true;
    // Captured by reference, so flipping hasLayer changes the answer at the next validation. It
    // also ties the source to this function's locals, which is why it is removed at the end.
    ZVLayerEditor::setLayerForEditingSource([&]() -> std::shared_ptr<IMBaseLayer> {
        return hasLayer ? layer : nullptr;
    });
    SelectedLayers selection;
    selection.layers = {layer};
    ZVShellService<ZVShellLayers>::install(&selection);
    // The blurs (Median among them, without a palette) and the compositions
    // have their managers; the halftone screens and the tile effects have none yet.
    const QStringList managers{"ZVBlurFiltersManager", "ZVPalleteLessFiltersManager", "ZVQCCompositionsController"};
    // The creators return nothing, and the items are still enabled below. Validation asks only
    // whether the class is registered and needs no manager to be made.
    for (const QString& name : managers)
        ZVFilterManager::registerClass(name, [] { return std::unique_ptr<ZVFilterManager>(); });
    // Runs on every way out, including an assertion that returns early, so the registrations do
    // not reach later tests.
    const auto unregister = qScopeGuard([&] {
        for (const QString& name : managers)
            ZVFilterManager::registerClass(name, {});
    });

    QMenu* blur = submenu(6003);
    QMenu* compositions = itemWithTag(submenu(6020), 6021)->menu();
    // True only if every item in both menus has the wanted state. allEnabled(false) therefore
    // means that all are off, which is stricter than the negation of allEnabled(true).
    const auto allEnabled = [&](bool expected) {
        for (QMenu* menu : {blur, compositions}) {
            Q_EMIT menu->aboutToShow();
            for (QAction* item : menu->actions()) {
                if (!item->isSeparator() && item->isEnabled() != expected)
                    return false;
            }
        }
        return true;
    };
    // The starting point: with all conditions met everything is on, so each later failure has a
    // single cause.
    EXPECT_TRUE(allEnabled(true));
    // No manager of the halftone or tile palettes is registered here.
    for (const int tag : {6006, 6007}) {
        // A layer, a document and an idle canvas are all present here, so the missing manager
        // alone keeps these items off.
        QMenu* unmanaged = submenu(tag);
        ASSERT_NE(unmanaged, nullptr);
        Q_EMIT unmanaged->aboutToShow();
        for (QAction* item : unmanaged->actions())
            EXPECT_FALSE(item->isEnabled()) << item->text().toStdString() << ": opens nothing";
    }
    // The stylize palettes have no manager yet; the comic effect has the one without palettes.
    QMenu* stylize = submenu(6005);
    Q_EMIT stylize->aboutToShow();
    for (const char* title : {"Line Overlay...", "Shaded Material...", "Spot Color...", "Spot Light..."}) {
        ASSERT_NE(itemTitled(stylize, title), nullptr) << title;
        EXPECT_FALSE(itemTitled(stylize, title)->isEnabled()) << title;
    }
    ASSERT_NE(itemTitled(stylize, "Comic Effect"), nullptr);
    // It runs through the manager without palettes, which is registered above, so one submenu can
    // hold enabled and disabled items side by side.
    EXPECT_TRUE(itemTitled(stylize, "Comic Effect")->isEnabled());

    auto& view = window->view;
    // Calling set with true brings the condition about, and with false takes it away again.
    const struct {
        const char* condition;
        std::function<void(bool)> set;
    } conditions[] = {
        {"no bitmap layer", [&](bool on) { hasLayer = !on; }},
        {"no document", [&](bool on) { on ? documents.removeDocument(document.get()) : documents.addDocument(document); }},
        {"crop", [&](bool on) { view.cropInProgress = on; }},
        {"web export", [&](bool on) { view.saveForWeb = on; }},
        {"editing items off", [&](bool on) { view.interface.disablesEditingItems = on; }},
        {"nothing selected", [&](bool on) { selection.layers = on ? ZVLayerList{} : ZVLayerList{layer}; }},
    };
    for (const auto& c : conditions) {
        c.set(true);
        EXPECT_TRUE(allEnabled(false)) << c.condition;
        c.set(false);
        // Checked after each condition so that a leftover from one cannot be what turns the items
        // off for the next.
        EXPECT_TRUE(allEnabled(true)) << c.condition;
    }
    // While a palette runs modally no second filter opens over it.
    ZVApplication* application = ZVApplication::sharedApplication();
    ASSERT_NE(application, nullptr);
    QWidget palette;
    palette.show();
    bool offDuringTheRun = false;
    // runModalForWindow does not return until the modal run is stopped, so the check is queued
    // beforehand and fires inside the run's own event loop. It must also stop the run, or the test
    // would hang.
    QTimer::singleShot(0, &palette, [&] {
        offDuringTheRun = allEnabled(false);
        application->stopModal();
    });
    application->runModalForWindow(&palette);
    // Starts out false, so the test also fails if the queued check never ran.
    EXPECT_TRUE(offDuringTheRun);
    palette.hide();
    // Showing the palette may have taken the activation from the document's window, so it is asked
    // for again before the last check.
    window->widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->widget));
    EXPECT_TRUE(allEnabled(true));
    // Both services refer to locals of this test and must let go of them before it returns.
    ZVShellService<ZVShellLayers>::install(nullptr);
    ZVLayerEditor::setLayerForEditingSource(nullptr);
}

// Every filter of the action table the engine has lands in the submenu of
// its categories, under its shortened title, with the table's action.
TEST_F(FiltersMenu, EveryRegisteredFilterOfTheActionTableIsInItsSubmenu)
{
    build();
    // Both colour categories lead to 6008. A filter in both is looked up twice and has to be the
    // same single item. Categories outside this list have no submenu and are passed over.
    const std::pair<const char*, int> categoryTags[] = {
        {"CICategoryDistortionEffect", 6002}, {"CICategoryBlur", 6003},       {"CICategorySharpen", 6004},
        {"CICategoryStylize", 6005},          {"CICategoryHalftoneEffect", 6006}, {"CICategoryTileEffect", 6007},
        {"CICategoryColorAdjustment", 6008},  {"CICategoryColorEffect", 6008}, {"CICategoryGenerator", 6009},
        {"CICategoryTransition", 6010},
    };
    int checked = 0;
    for (const auto& [name, entry] : controller_->manualFiltersActions()) {
        // Null when the engine has no filter of that name. The table may name more filters than
        // the engine offers, so such entries are skipped and not counted as failures.
        const ci::FilterDescription* attributes = ci::Filter::attributesForFilterName(name);
        if (!attributes || !attributes->categories.contains("CICategoryBuiltIn"))
            continue;
        const auto filter = ci::Filter::filterWithName(name);
        for (const auto& [category, tag] : categoryTags) {
            if (!attributes->categories.contains(category))
                continue;
            // Puts the title together as the menu should. A filter shown as "Bump Distortion" with
            // a radius becomes "Bump" under 6002 and then "Bump...". The same filter in another
            // category can have a different title there.
            const QString title = Controller::removeSpecificWordFrom(attributes->displayName, tag)
                                  + (Controller::hasFilterParameters(*filter) ? "..." : "");
            QAction* item = itemTitled(submenu(tag), title);
            ASSERT_NE(item, nullptr) << name.toStdString() << " in " << tag;
            EXPECT_EQ(item->data().toString(), name);
            EXPECT_EQ(item->property(Controller::ActionProperty).toString(), entry.value("action").toString());
            // The tag follows from the key being there, whatever its value.
            EXPECT_EQ(ZVMainMenu::tagOfItem(item), entry.contains("leopard") ? Controller::LeopardItemTag : 0);
            ++checked;
        }
    }
    // Guards against a run in which each entry was skipped and nothing was compared.
    EXPECT_GT(checked, 0);
}

// The engine's fifteen tile effects, each under its shortened title with its
// palette's action.
TEST_F(FiltersMenu, TheTileSubmenuListsTheFifteenTileEffects)
{
    build();
    // "Affine Clamp..." comes before "Affine..." because the order is set by the titles before
    // they are shortened: "Affine Clamp" sorts ahead of "Affine Tile". Sorting the short titles
    // would swap the two.
    const QStringList expected{"Affine Clamp...",
                               "Affine...",
                               "Eightfold Reflected...",
                               "Fourfold Reflected...",
                               "Fourfold Rotated...",
                               "Fourfold Translated...",
                               "Glide Reflected...",
                               "Kaleidoscope...",
                               "Op...",
                               "Parallelogram...",
                               "Perspective...",
                               "Sixfold Reflected...",
                               "Sixfold Rotated...",
                               "Triangle...",
                               "Twelvefold Reflected..."};
    QMenu* tile = submenu(6007);
    ASSERT_NE(tile, nullptr);
    // There is no "-" in the expected list, so this also proves that all fifteen have settings and
    // no separator was added.
    EXPECT_EQ(titles(tile), expected);
    for (QAction* item : tile->actions()) {
        // The engine name in the data is the key into the action table. at() throws for a name the
        // table lacks, so a tile filter without an entry fails the test.
        const QString name = item->data().toString();
        EXPECT_EQ(item->property(Controller::ActionProperty).toString(),
                  controller_->manualFiltersActions().at(name).value("action").toString())
            << name.toStdString();
        EXPECT_TRUE(item->property(Controller::ActionProperty).toString().startsWith("filter_tile_"));
    }
}

// The transition palettes' seven filters, under their shortened titles; the
// dissolve and the disintegration are left out of the generated submenus.
TEST_F(FiltersMenu, TheTransitionSubmenuListsThePalettesFilters)
{
    build();
    QStringList listed = titles(submenu(6010));
    // Sorted here, so this test checks which filters are listed and not in what order they stand.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Bars Swipe...", "Copy Machine...", "Flash...", "Mod...", "Page Curl...",
                                   "Ripple...", "Swipe..."}));
}

}  // namespace ZVFiltersControllerTest
