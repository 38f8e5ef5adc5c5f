// The filters controller's other ways in: the compositions' menu items and
// the repeat of the last filter, with managers that record what they get.
#include "FilterManagersTestSupport.h"

#include "CompositionsMenu.h"
#include "CompositionsStandIn.h"
#include "app/ZVMainMenu.h"
#include "filters/ZVQCCompositionsManager.h"

#include <QAction>
#include <QMenu>

namespace ZVFiltersControllerRepeatTest {

namespace {

using Controller = ZVFiltersController;
using filterstest::requests;

// What a repeat handed the manager, and the undo name at that moment.
struct Replay {
    // The recorded settings as the manager received them, compared whole with record().
    QVariantMap info;
    QString undoName;
    // Borrowed pointer, compared by address only. It is null unless the controller had set a
    // filtered document by the time of the call.
    ZVDocument* filteredDocument = nullptr;
};

// A function-local static, so the list outlives the managers and the fixture. SetUp therefore has
// to clear it before each test.
std::vector<Replay>& replays()
{
    static std::vector<Replay> recorded;
    return recorded;
}

// Adds to the recording manager a snapshot of the controller's state from inside the repeat. That
// state is gone once applyLastFilterInfo returns: the filtered document is null again by then, so
// a test could not read it afterwards.
class ReplayingManager : public filterstest::RecordingManager {
public:
    using RecordingManager::RecordingManager;
    void applyLastFilterInfo(const QVariantMap& info) override
    {
        const Controller* controller = Controller::sharedInstance();
        replays().push_back({info, controller->undoLastName(), controller->filteredDocument()});
    }
    void applyFilter(const QString& filterID) override
    {
        // Read on entry, before the base class records the request, so the flag shows what was in
        // force when the controller made the call.
        wasQCC = isQCC();
        RecordingManager::applyFilter(filterID);
    }
    bool wasQCC = false;
};

class ActionTips : public ZVShellActionTips {
public:
    // Keeps each tip in order of arrival, so a test can check both that a tip was shown and that a
    // refused repeat shows none.
    void startAnimationWithZVDocument(platform::Document* document, const QString& message) override
    {
        shown.emplace_back(document, message);
    }
    std::vector<std::pair<platform::Document*, QString>> shown;
};

class FilterRepeat : public filterstest::FilterManagersFixture {
protected:
    void SetUp() override
    {
        FilterManagersFixture::SetUp();
        replays().clear();
        // The creator is registered here but a manager is not yet made. Capturing the bare name
        // pointer is fine because it points at a string literal, which lives as long as the
        // program.
        for (const char* name : {"ZVBlurFiltersManager", "ZVPalleteLessFiltersManager", "ZVQCCompositionsController"})
            ZVFilterManager::registerClass(name, [name] { return std::make_unique<ReplayingManager>(name, true); });
        ZVShellService<ZVShellActionTips>::install(&tips);
    }
    void TearDown() override
    {
        // The service holds a pointer to the tips member, and the controller holds the menu and
        // the host. All three die with the fixture while the shared controller lives on, so each
        // link is cut here before the members are destroyed.
        ZVShellService<ZVShellActionTips>::install(nullptr);
        ZVFilterManager::registerClass("ZVQCCompositionsController", {});
        controller->setCompositionsHost(nullptr);
        controller->becomeDelegateOfFiltersMenu(nullptr);
        FilterManagersFixture::TearDown();
    }

    // The smallest record that is not empty. The marker lets a test see that the same map arrived
    // unchanged.
    static QVariantMap record() { return {{"__filters", QVariantList{}}, {"marker", 7}}; }

    // The Filters menu's compositions part over a stand-in with one
    // composition of each kind in the stylize group.
    QMenu* buildCompositionsMenu()
    {
        auto plugIn = std::make_unique<CompositionsStandIn>();
        plugIn->withParameters[1] = {"/c/Swirl"};
        plugIn->withoutParameters[1] = {"/c/Flat"};
        host = std::make_unique<ZVQCCompositionsManager>(std::move(plugIn));
        controller->setCompositionsHost(host.get());
        ZVMainMenu::setTagOfItem(menu.addAction("Apply Last Filter"), 6001);
        menu.addSeparator();
        QMenu* compositions = filterstest::fillCompositionsMenu(*controller, menu);
        for (QAction* group : compositions->actions()) {
            if (ZVMainMenu::tagOfItem(group) == 6022)
                return group->menu();
        }
        return nullptr;
    }

    ActionTips tips;
    QMenu menu;
    std::unique_ptr<ZVQCCompositionsManager> host;
};

} // namespace

TEST_F(FilterRepeat, NothingWithoutARecordOrBeforeAManagerOfItsClassExists)
{
    openDocument();
    // First an empty record, then an empty class name: either one alone stops the repeat.
    controller->applyLastFilterInfo({}, "ZVBlurFiltersManager");
    controller->applyLastFilterInfo(record(), {});
    // Recorded by a manager this process never made.
    controller->applyLastFilterInfo(record(), "ZVBlurFiltersManager");
    // The class was registered in SetUp, yet the lookup still gives null. The repeat looks for an
    // existing manager and does not create one.
    EXPECT_TRUE(replays().empty());
    EXPECT_EQ(controller->filterManagerOfClass("ZVBlurFiltersManager"), nullptr);
    EXPECT_TRUE(tips.shown.empty());
}

TEST_F(FilterRepeat, TheManagerOfTheRecordedClassReplaysItAsLastFilter)
{
    openDocument();
    // Opening the palette creates the blur manager; without this step the repeat would find none,
    // as in the test above.
    controller->showPalleteOfFilter("Gaussian Blur");
    // A different name is set first, so "Last Filter" in the replay can only have come from the
    // repeat itself.
    controller->setUndoLastName("Gaussian Blur");
    controller->applyLastFilterInfo(record(), "ZVBlurFiltersManager");
    ASSERT_EQ(replays().size(), 1u);
    EXPECT_EQ(replays()[0].info, record());
    EXPECT_EQ(replays()[0].undoName, "Last Filter");
    EXPECT_EQ(replays()[0].filteredDocument, document.get());
    ASSERT_EQ(tips.shown.size(), 1u);
    EXPECT_EQ(tips.shown[0].first, document.get());
    EXPECT_EQ(tips.shown[0].second, "Last Filter");
    // The document was set during the replay, as the record above shows, and is cleared again once
    // it is over.
    EXPECT_EQ(controller->filteredDocument(), nullptr);
}

TEST_F(FilterRepeat, TheLayerCheckAndTheRasterizePromptApply)
{
    openDocument();
    controller->showPalleteOfFilter("Gaussian Blur");
    const ZVLayerList layers = selection.layers;
    selection.layers.clear();
    // The manager exists and the record is complete, so the empty selection is the only thing that
    // holds this repeat back.
    controller->applyLastFilterInfo(record(), "ZVBlurFiltersManager");
    EXPECT_TRUE(replays().empty());

    // Told once not to ask: the text becomes pixels silently, then the repeat runs.
    platform::UserDefaults::standardUserDefaults().setBool(true, Controller::DoNotAskToRasterizeKey);
    const auto text = filterstest::TextLayer::make();
    selection.layers = {text};
    controller->applyLastFilterInfo(record(), "ZVBlurFiltersManager");
    // One call rasterized exactly the selected text layer.
    ASSERT_EQ(selection.rasterized.size(), 1u);
    EXPECT_EQ(selection.rasterized[0], ZVLayerList{text});
    EXPECT_EQ(replays().size(), 1u);
}

// With parameters the palette opens, undo name the title without its
// "..."; without, the composition runs at once, undo name the whole title.
TEST_F(FilterRepeat, CompositionItemsOpenOrRunTheirComposition)
{
    openDocument();
    QMenu* stylize = buildCompositionsMenu();
    ASSERT_NE(stylize, nullptr);
    QAction* withPalette = nullptr;
    QAction* without = nullptr;
    for (QAction* item : stylize->actions()) {
        // The item's data holds the composition path, which stays the same whatever the title
        // looks like.
        if (item->data() == QLatin1String("/c/Swirl"))
            withPalette = item;
        if (item->data() == QLatin1String("/c/Flat"))
            without = item;
    }
    ASSERT_TRUE(withPalette && without);
    EXPECT_EQ(withPalette->text(), "/c/Swirl...");
    const std::shared_ptr<IMBaseLayer> layer = selection.layers.front();
    // The items are enabled only with a layer to edit. The lambda keeps its own shared pointer, so
    // the layer stays alive for as long as the source is installed.
    ZVLayerEditor::setLayerForEditingSource([layer] { return layer; });
    Q_EMIT stylize->aboutToShow();
    EXPECT_TRUE(withPalette->isEnabled());
    EXPECT_TRUE(without->isEnabled());

    withPalette->trigger();
    without->trigger();
    // Triggered in this order, so request 0 is the palette's and request 1 the direct run.
    ASSERT_EQ(requests().size(), 2u);
    EXPECT_EQ(requests()[0].className, "ZVQCCompositionsController");
    EXPECT_EQ(requests()[0].kind, "show");
    EXPECT_EQ(requests()[0].filterID, "/c/Swirl");
    EXPECT_EQ(requests()[0].undoName, "/c/Swirl");
    EXPECT_EQ(requests()[1].className, "ZVPalleteLessFiltersManager");
    EXPECT_EQ(requests()[1].kind, "apply");
    EXPECT_EQ(requests()[1].filterID, "/c/Flat");
    EXPECT_EQ(requests()[1].undoName, "/c/Flat");
    auto* paletteLess = dynamic_cast<ReplayingManager*>(controller->filterManagerOfClass("ZVPalleteLessFiltersManager"));
    ASSERT_NE(paletteLess, nullptr);
    EXPECT_TRUE(paletteLess->wasQCC);
    // Showing the palette loads its nib once; running a composition directly loads none.
    EXPECT_EQ(manager("ZVQCCompositionsController")->nibLoads, 1);
    EXPECT_EQ(manager("ZVPalleteLessFiltersManager")->nibLoads, 0);

    // By action name, with the represented object alone.
    requests().clear();
    controller->perform("filter_QCCompositionAction:", QStringLiteral("/c/Swirl"));
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].undoName, "/c/Swirl");

    // Off while the palette's manager is not built.
    ZVFilterManager::registerClass("ZVQCCompositionsController", {});
    // The manager made by the first trigger still exists, but validation goes by the registration,
    // so clearing that is enough to turn the item off. Flat belongs to another manager and stays
    // on.
    Q_EMIT stylize->aboutToShow();
    EXPECT_FALSE(withPalette->isEnabled());
    EXPECT_TRUE(without->isEnabled());
}

}  // namespace ZVFiltersControllerRepeatTest
