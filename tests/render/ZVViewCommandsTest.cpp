#include "ViewTestSupport.h"

#include <QAction>
#include <QMenu>

namespace ZVViewCommandsTest {

namespace {

using namespace viewtest;
using Calls = std::vector<std::string>;

class ZVViewCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        makeView({400, 300}, {200, 100});
        // The brush starts out selected because a selected gradient tool suppresses the selection
        // menu; tests that need that case switch tools themselves.
        tools.selected = &brush;
        tools.gradient = &gradient;
        tools.crop = &crop;
    }

    RecordingTool brush{"brush"};
    RecordingTool gradient{"gradient"};
    RecordingTool crop{"crop"};
};

TEST_F(ZVViewCommands, MenuItemsAreValidatedByTheirTags)
{
    QString title;
    // The two zoom tags are refused at opposite ends: 7001 at zoom 32 and 7002 at 0.003, while the
    // other one stays enabled each time.
    view->setZoom(32.0f);
    EXPECT_FALSE(view->validateMenuItem(7001, &title));
    EXPECT_TRUE(view->validateMenuItem(7002, &title));
    view->setZoom(0.003f);
    EXPECT_TRUE(view->validateMenuItem(7001, &title));
    EXPECT_FALSE(view->validateMenuItem(7002, &title));

    EXPECT_TRUE(view->validateMenuItem(7019, &title));
    EXPECT_EQ(title, QStringLiteral("Show Rulers"));
    clip->rulers = true;
    view->validateMenuItem(7019, &title);
    EXPECT_EQ(title, QStringLiteral("Hide Rulers"));
    // Without a scroll view the rulers item is refused, even though the rulers flag is still on.
    clip->scrollView = false;
    EXPECT_FALSE(view->validateMenuItem(7019, &title));

    // The two keys have opposite senses. With neither in the dictionary, guides count as shown
    // ("Hide Guides") and the grid as hidden ("Show Grid").
    view->validateMenuItem(7020, &title);
    EXPECT_EQ(title, QStringLiteral("Hide Guides"));
    controller.document.rulers.insert(QStringLiteral("ZVGuidesHiddenKey"), true);
    EXPECT_TRUE(view->validateMenuItem(7020, &title));
    EXPECT_EQ(title, QStringLiteral("Show Guides"));

    view->validateMenuItem(7021, &title);
    EXPECT_EQ(title, QStringLiteral("Show Grid"));
    controller.document.rulers.insert(QStringLiteral("ZVGridVisibleKey"), true);
    EXPECT_TRUE(view->validateMenuItem(7021, &title));
    EXPECT_EQ(title, QStringLiteral("Hide Grid"));

    // A sentinel: a tag the view doesn't handle is still enabled, and its title must be left
    // untouched.
    title = QStringLiteral("unchanged");
    EXPECT_TRUE(view->validateMenuItem(1234, &title));
    EXPECT_EQ(title, QStringLiteral("unchanged"));
}

TEST_F(ZVViewCommands, ShowHideCommandsToggleTheRulersDictionaryWithTheirTips)
{
    controller.document.rulers.insert(QStringLiteral("ZVGridVisibleKey"), true);
    view->showHideGrid();
    EXPECT_FALSE(controller.document.rulers.value(QStringLiteral("ZVGridVisibleKey")).toBool());
    // The tip names the action just carried out, not the next one: hiding a visible grid gives
    // "Hide Grid", where the menu item would now read "Show Grid".
    EXPECT_EQ(tips.back(), QStringLiteral("Hide Grid"));
    view->showHideGrid();
    EXPECT_EQ(tips.back(), QStringLiteral("Show Grid"));

    controller.document.rulers.insert(QStringLiteral("ZVGuidesHiddenKey"), true);
    view->showHideGuides();
    EXPECT_FALSE(controller.document.rulers.value(QStringLiteral("ZVGuidesHiddenKey")).toBool());
    EXPECT_EQ(tips.back(), QStringLiteral("Show Guides"));

    clip->rulers = true;
    view->showHideRulers();
    EXPECT_EQ(tips.back(), QStringLiteral("Hide Rulers"));
    EXPECT_EQ(controller.rulersVisibleSet, false);
}

TEST_F(ZVViewCommands, TheSelectionMenuListsItsItemsWithTheirTags)
{
    selection->selected = true;
    std::unique_ptr<QMenu> menu(view->menuForEvent({}));
    ASSERT_TRUE(menu);
    // A null call marks a separator. Where a call ends in a number, the command received its
    // action's tag, as 3010 does for "Fill..."; "Crop" reaches the crop tool although the brush is
    // selected.
    const struct {
        const char* title;
        int tag; // 0: none
        const char* call;
    } expected[] = {
        {"Deselect", 0, "controller.editDeselect"},
        {"Invert Selection", 0, "controller.editInvert"},
        {"Refine Selection...", 0, "document.refineSelection"},
        {"", 0, nullptr},
        {"Layer via Copy", -1000, "controller.layerViaCopy"},
        {"Layer via Cut", -1000, "controller.layerViaCut"},
        {"", 0, nullptr},
        {"Fill...", 3010, "document.showFillPanel 3010"},
        {"Stroke...", 3015, "document.showStrokePanel 3015"},
        {"", 0, nullptr},
        {"Crop", 0, "crop.crop"},
        {"", 0, nullptr},
        {"Transform", 30000, "controller.transform 30000"},
        {"Transform Selection", 30012, "controller.transform 30012"},
    };
    const QList<QAction*> actions = menu->actions();
    // Must stop the test on a mismatch, since the loop indexes the expected table by action
    // position.
    ASSERT_EQ(actions.size(), qsizetype(std::size(expected)));
    EXPECT_TRUE(menu->title().isEmpty());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& e = expected[i];
        QAction* action = actions[i];
        if (!e.call) {
            EXPECT_TRUE(action->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromLatin1(e.title));
        EXPECT_TRUE(action->shortcut().isEmpty());
        // An action without data reads as 0, matching the table's "none".
        EXPECT_EQ(action->data().isValid() ? action->data().toInt() : 0, e.tag) << e.title;
        calls().clear();
        action->trigger();
        EXPECT_EQ(calls(), (Calls{e.call})) << e.title;
    }
}

TEST_F(ZVViewCommands, WhenTheCanvasShowsNoMenu)
{
    // No selection, or the gradient tool selected, or a busy tool, or the
    // tool holding the mouse.
    EXPECT_EQ(view->menuForEvent({}), nullptr);
    // The selection stays on from here, so each null below comes from the tool condition alone;
    // every condition is undone before the next is set.
    selection->selected = true;
    tools.selected = &gradient;
    EXPECT_EQ(view->menuForEvent({}), nullptr);
    tools.selected = &brush;
    brush.busy = true;
    EXPECT_EQ(view->menuForEvent({}), nullptr);
    brush.busy = false;
    view->_setMouseDownSentToTool(true);
    EXPECT_EQ(view->menuForEvent({}), nullptr);

    // While a transform is active its menu comes first, whatever the tool.
    view->_setMouseDownSentToTool(false);
    controller.transformActive = true;
    calls().clear();
    // Selection and idle brush would otherwise give a menu; the null is the controller's own
    // answer, as the logged call shows.
    EXPECT_EQ(view->menuForEvent({}), nullptr);
    EXPECT_EQ(calls(), (Calls{"controller.transformMenu"}));
    EXPECT_TRUE(view->wantsCanvasContextualMenuForEvent({}));
}

TEST_F(ZVViewCommands, DragsAreRefusedWithoutADelegateAndCropNeedsItsDelegate)
{
    EXPECT_EQ(view->draggingEntered({}), 0);
    EXPECT_EQ(view->draggingUpdated({}), 0);
    EXPECT_FALSE(view->wantsPeriodicDraggingUpdates());
    EXPECT_FALSE(view->prepareForDragOperation({}));
    EXPECT_FALSE(view->performDragOperation({}));

    struct Accepting : ZVViewDragDelegate {
        std::optional<int> draggingEntered(const QVariant&) override { return 1; }
        std::optional<bool> performDragOperation(const QVariant&) override { return true; }
    };
    // The test keeps no reference of its own, so the view has to hold the delegate for the calls
    // below to reach it.
    view->setDragDelegate(std::make_shared<Accepting>());
    EXPECT_EQ(view->draggingEntered({}), 1);
    EXPECT_EQ(view->draggingUpdated({}), 0); // not implemented: the default
    EXPECT_TRUE(view->performDragOperation({}));

    // A crop tool is already set in the fixture, yet no crop is in progress: the answer follows
    // the delegate registered under the crop operation's name.
    EXPECT_FALSE(view->hasCropInProgress());
    chain->addDelegate(std::make_shared<RecordingDelegate>("crop"), 5000, ZVView::cropOperationName);
    EXPECT_TRUE(view->hasCropInProgress());
}

} // namespace

}  // namespace ZVViewCommandsTest
