// The palette's row menu, shown by real right clicks and Control-clicks on
// the list: what it holds for each kind of selection, the right click's
// selection rule, the empty menu, and each item reaching its command.

#include "LayersPaletteTestSupport.h"

#include "../support/TestEnvironment.h"
#include "RenderedTextLayer.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "layers_palette/ZVLayersShellService.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace ZVLayersContextMenuTest {

// The menu is a popup, which wants the palette's window active.
const zvtest::PrivateDisplaySuite privateDisplay("ZVLayersContextMenuTest");

namespace {

using layerspalettetest::LayersCommandsFixture;
using LayerList = ZVLayersController::LayerList;

// The fixture keeps a layers service and an application delegate installed for the length of a
// test. Its helpers send real mouse events to the outline and then read whatever popup came up.
// The using declarations make inherited helpers public because the tables' lambdas reach them
// through a reference to this class, and protected access of that kind does not compile from the
// class that TEST_F derives.
class ZVLayersContextMenuTest : public LayersCommandsFixture {
public:
    // For the tables' set-up steps.
    using LayersCommandsFixture::select;
    using LayersCommandsFixture::showOnPalette;
    using LayersPaletteFixture::palette;

protected:
    void SetUp() override
    {
        LayersCommandsFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to look for
        // it before it builds anything more.
        if (IsSkipped())
            return;
        ZVShellService<ZVShellLayers>::install(&service);
        delegate = std::make_unique<ZVApplicationDelegate>();
    }
    // Undoes SetUp in reverse: the menu goes first, then the delegate, then the service
    // registration. GoogleTest also runs this after a skipped SetUp, where the menu and the
    // delegate are still null and both steps do nothing.
    void TearDown() override
    {
        closeMenu();
        delegate.reset();
        // The service was installed by address and is a member of this fixture, so the
        // registration is cleared before the member is destroyed.
        ZVShellService<ZVShellLayers>::install(nullptr);
        LayersCommandsFixture::TearDown();
    }

    // Right-clicks the row (a Control-click when asked) and answers the menu
    // that came up, null when none did.
    QMenu* rightClick(int row, bool controlClick = false)
    {
        // Closing the earlier menu first means that a popup found below belongs to this click, not
        // to the one before.
        closeMenu();
        const QPoint point = at(outline().contentRectOfRow(row).center());
        if (controlClick) {
            // On the Mac, Qt reports the Control key as MetaModifier and the Command key as
            // ControlModifier, so this is a Control-click with the left button.
            QTest::mousePress(outline().viewport(), Qt::LeftButton, Qt::MetaModifier, point);
            QTest::mouseRelease(outline().viewport(), Qt::LeftButton, Qt::MetaModifier, point);
        } else {
            QTest::mousePress(outline().viewport(), Qt::RightButton, {}, point);
            QTest::mouseRelease(outline().viewport(), Qt::RightButton, {}, point);
        }
        // With no popup up, activePopupWidget() gives null and qobject_cast passes it on, which is
        // how callers learn that no menu was shown. The pointer is also kept in the member so that
        // the next click or TearDown can close the menu.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu;
    }
    void closeMenu()
    {
        if (menu)
            menu->close();
        // Qt holds back deleteLater() until control returns to an event loop. Asking for
        // DeferredDelete events by type delivers them now, so a menu that deletes itself on
        // closing is gone at once. Treat menu and action pointers taken earlier as dead after this
        // call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Titles in order, "-" for a separator.
    static QStringList titles(const QMenu* shown)
    {
        // A null menu gives an empty list, the same as a menu without items, so tests that care
        // about the difference assert the pointer first.
        QStringList list;
        if (shown)
            for (const QAction* item : shown->actions())
                list << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return list;
    }
    // Finds the first action whose whole text matches, or null. The menu itself must not be null.
    static QAction* item(const QMenu* shown, const QString& title)
    {
        for (QAction* action : shown->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    int rowOf(const IMBaseLayer::Pointer& layer) const { return outline().rowForItem(layer.get()); }

    ZVLayersShellService service;
    std::unique_ptr<ZVApplicationDelegate> delegate;
    // A QPointer turns null by itself when the menu is destroyed, so closeMenu() can be called
    // twice, or after the menu has deleted itself.
    QPointer<QMenu> menu;
};

// A layer that does not implement the mask protocol counts as having no mask, so this can be asked
// of a layer of another kind.
bool hasMask(const IMBaseLayer::Pointer& layer)
{
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
    return maskable && maskable->hasLayerMask();
}
// The hasMask() test comes first because layerMask() is used without a null check. A layer with a
// mask must be an IMBitmapLayer here, since the cast's result is used directly as well.
bool maskVisible(const IMBaseLayer::Pointer& layer)
{
    return hasMask(layer) && std::dynamic_pointer_cast<IMBitmapLayer>(layer)->layerMask()->isVisible();
}
bool clipping(const IMBaseLayer::Pointer& layer)
{
    const auto* mark = dynamic_cast<const IMClippingMaskProtocol*>(layer.get());
    return mark && mark->isClippingMaskLayer();
}
// Looks for b in the group that a belongs to, and is false when a has no group. The link recorded
// on b itself is not read.
bool linked(const IMBaseLayer::Pointer& a, const IMBaseLayer::Pointer& b)
{
    const auto& link = a->linkedLayersGroup();
    if (!link)
        return false;
    const auto& members = link->linkedLayers();
    return std::find(members.begin(), members.end(), b) != members.end();
}

// Stands for a modal canvas operation: once added as a delegate of the view interface, it reports
// that the editing menu items should be disabled.
class ForbidsEditing : public ZVViewInterfaceProtocol {
public:
    bool shouldDisableEditingMenuItems() override { return true; }
};

// Runs the table twice, first with the right button and then with a Control-click, so both
// gestures must give the same menu. A case's setUp builds its own document, which lets the second
// pass start afresh.
TEST_F(ZVLayersContextMenuTest, TheMenuHoldsWhatTheSelectionAllows)
{
    // An empty list in a case means that check is left out, so exactly cannot be used to expect an
    // empty menu. The includes are matched in order with gaps allowed, and the excludes may not
    // appear at any position.
    struct Case {
        const char* name;
        // Builds the document and selects; answers the row to click.
        std::function<int(ZVLayersContextMenuTest&)> setUp;
        QStringList exactly;  // the whole menu, when given
        QStringList includes; // in this order
        QStringList excludes;
    };
    const std::vector<Case> cases = {
        {"quick mask, two layers",
         [](ZVLayersContextMenuTest& t) {
             auto a = bitmap("a");
             Document doc = t.showOnPalette({a, bitmap("b")});
             doc.controller->toggleQuickMask();
             t.select({a});
             return 0;
         },
         {"New Layer", "-", "Merge All Layers"}},
        {"quick mask, one layer",
         [](ZVLayersContextMenuTest& t) {
             Document doc = t.showOnPalette({bitmap("a")});
             doc.controller->toggleQuickMask();
             return 0;
         },
         {"New Layer"}},
        {"the only layer",
         [](ZVLayersContextMenuTest& t) {
             // The exact list also shows what a lone layer does not get: there is no Delete, no
             // clipping item and no merge.
             t.showOnPalette({bitmap("a")});
             return 0;
         },
         {"New Layer", "-", "Duplicate", "-", "Add Mask", "-", "Group"}},
        {"a visible mask and none: ties",
         [](ZVLayersContextMenuTest& t) {
             auto a = bitmap("a"), b = bitmap("b");
             addMask(a);
             // One of the two selected layers has a visible mask, a tie of one to one, and the
             // menu then offers Add over Remove and Enable over Disable. The third layer stays
             // unselected, so Delete can be offered.
             t.showOnPalette({a, b, bitmap("c")});
             t.select({a, b});
             return 0;
         },
         {},
         {"Delete", "Add Mask", "Enable Mask", "Link", "Merge Layers", "Merge All Layers"},
         {"Remove Mask", "Disable Mask", "Unlink"}},
        {"two visible masks",
         [](ZVLayersContextMenuTest& t) {
             auto a = bitmap("a"), b = bitmap("b");
             addMask(a);
             addMask(b);
             t.showOnPalette({a, b});
             // The selection covers the whole document, and Delete is missing, unlike in the case
             // before, where a layer would remain.
             t.select({a, b});
             return 0;
         },
         {},
         {"Remove Mask", "Disable Mask"},
         {"Add Mask", "Enable Mask", "Delete"}},
        {"two groups",
         [](ZVLayersContextMenuTest& t) {
             auto g = group("g", {bitmap("x")}), h = group("h", {bitmap("y")});
             t.showOnPalette({g, h});
             t.select({g, h});
             return 0;
         },
         {},
         {"Group", "Ungroup", "-", "Merge Groups", "Merge All Layers"},
         {"Merge Layers", "Merge Group"}},
        {"one group",
         [](ZVLayersContextMenuTest& t) {
             auto g = group("g", {bitmap("x")});
             t.showOnPalette({g, bitmap("a")});
             t.select({g});
             return 0;
         },
         {},
         {"Ungroup", "Merge Group"},
         {"Merge Layers", "Merge Groups"}},
        {"a group and a layer",
         [](ZVLayersContextMenuTest& t) {
             IMBaseLayer::Pointer g = group("g", {bitmap("x")}), a = bitmap("a");
             t.showOnPalette({g, a});
             t.select({g, a});
             return 0;
         },
         {},
         {"Ungroup", "Merge Layers"},
         {"Merge Groups", "Merge Group"}},
        {"one layer of two: no merge of the selection",
         [](ZVLayersContextMenuTest& t) {
             t.showOnPalette({bitmap("a"), bitmap("b")});
             // A freshly shown document has row 0 selected, so the click on row 1 moves the
             // selection there before the menu is filled.
             return 1;
         },
         {},
         {"Group", "-", "Merge All Layers"},
         {"Merge Layers", "Ungroup", "Convert into Pixels"}},
        {"a text layer",
         [](ZVLayersContextMenuTest& t) {
             t.showOnPalette({RenderedTextLayer::initWithSize({4, 4}, "text"), bitmap("b")});
             return 0;
         },
         {},
         {"-", "Convert into Pixels", "-", "Add Mask"}},
        {"a clipping candidate",
         [](ZVLayersContextMenuTest& t) {
             // The clicked layer has another one beneath it to clip to. The lone layer's exact
             // list has no such item.
             t.showOnPalette({bitmap("a"), bitmap("b")});
             return 0;
         },
         {},
         {"Add Mask", "-", "Create Clipping Mask", "-", "Group"},
         {"Release Clipping Mask"}},
        {"a clipping mask",
         [](ZVLayersContextMenuTest& t) {
             auto a = bitmap("a");
             t.showOnPalette({a, bitmap("b")});
             // The flag is set on the layer after the document is shown, so the menu has to read
             // the layer's present state.
             a->setIsClippingMaskLayer(true);
             return 0;
         },
         {},
         {"-", "Release Clipping Mask", "-"},
         {"Create Clipping Mask"}},
        {"linked layers",
         [](ZVLayersContextMenuTest& t) {
             auto a = bitmap("a"), b = bitmap("b");
             t.showOnPalette({a, b});
             t.select({a, b});
             // The link is made with the palette's own command. Link is still expected beside
             // Unlink for layers that are already linked.
             t.palette->linkLayers();
             return 0;
         },
         {},
         {"Link", "Unlink", "Select Linked", "-", "Group"}},
    };
    for (bool controlClick : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (controlClick ? " (Control-click)" : ""));
            const int row = test.setUp(*this);
            drawRows();
            const QMenu* shown = rightClick(row, controlClick);
            // An assertion, not an expectation, because the title is read through this pointer
            // next.
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title(), QStringLiteral("Layers Menu"));
            const QStringList got = titles(shown);
            if (!test.exactly.isEmpty())
                EXPECT_EQ(got, test.exactly);
            // The search for a title starts just after the previous match. For "-", "Release
            // Clipping Mask", "-" the last separator must therefore be a second one, below the
            // item. After a miss the start stays where it was, so one absent title does not make
            // the later ones fail too.
            qsizetype from = 0;
            for (const QString& title : test.includes) {
                const qsizetype at = got.indexOf(title, from);
                EXPECT_GE(at, 0) << title.toStdString() << " in " << got.join(", ").toStdString();
                from = at < 0 ? from : at + 1;
            }
            // QStringList::contains() compares whole titles, so "Merge Group" can be excluded
            // while "Merge Groups" is in the menu.
            for (const QString& title : test.excludes)
                EXPECT_FALSE(got.contains(title)) << title.toStdString();
        }
    }
}

// Compares the mask items in two states of the same two-layer selection. With one mask, Add and
// Enable carry the tags 50200 and 50201; with two, Remove and Disable carry 0.
TEST_F(ZVLayersContextMenuTest, TheMaskItemsCarryTheirTags)
{
    auto a = bitmap("a"), b = bitmap("b");
    addMask(a);
    showOnPalette({a, b});
    select({a, b});
    const QMenu* ties = rightClick(0);
    ASSERT_TRUE(ties);
    EXPECT_EQ(ZVMainMenu::tagOfItem(item(ties, "Add Mask")), 50200);
    EXPECT_EQ(ZVMainMenu::tagOfItem(item(ties, "Enable Mask")), 50201);
    // The mask goes straight onto the layer without showing the document again. The second click
    // must build its menu from the layers as they now are, and it also closes the first menu, so
    // that pointer is finished with.
    addMask(b);
    const QMenu* masked = rightClick(0);
    ASSERT_TRUE(masked);
    EXPECT_EQ(ZVMainMenu::tagOfItem(item(masked, "Remove Mask")), 0);
    EXPECT_EQ(ZVMainMenu::tagOfItem(item(masked, "Disable Mask")), 0);
}

TEST_F(ZVLayersContextMenuTest, NoDocumentOrAModalCanvasOperationGivesNoMenu)
{
    palette->setMainWindow(nullptr);
    palette->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->window()));
    // There is no row to aim at without a document, so the click uses a fixed point in place of
    // rightClick(), which needs a row's rectangle.
    QTest::mousePress(outline().viewport(), Qt::RightButton, {}, QPoint(20, 10));
    QTest::mouseRelease(outline().viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Asked directly, the outline answers with a menu object that has no actions, not with null.
    // The click above shows that such a menu is not popped up.
    EXPECT_TRUE(outline().menuForEvent(QMouseEvent(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10),
                                                   Qt::RightButton, Qt::RightButton, {}))
                    ->actions()
                    .isEmpty());

    Document doc = showOnPalette({bitmap("a"), bitmap("b")});
    // From here the document and its rows are present, so the two null answers below come from the
    // delegate.
    doc.controller->viewInterfaceController()->addDelegate(std::make_shared<ForbidsEditing>(), 5001,
                                                           QStringLiteral("kOperationName_Transform"));
    EXPECT_EQ(rightClick(0), nullptr);
    EXPECT_EQ(rightClick(1, true), nullptr);
}

// With row 0 selected, a click on row 2 and then a Control-click on row 1 move the selection. With
// a and b selected, a click on the third row leaves both selected and the menu is about them, not
// about the clicked row.
TEST_F(ZVLayersContextMenuTest, TheRightClickSelectsTheRowOnlyOverAtMostOneSelectedRow)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    showOnPalette({a, b, c});
    ASSERT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    ASSERT_TRUE(rightClick(2));
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});
    ASSERT_TRUE(rightClick(1, true));
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});

    select({a, b});
    ASSERT_TRUE(rightClick(2));
    EXPECT_EQ(palette->selectedLayersForPropertiesChangingList(), (LayerList{a, b}));
    EXPECT_TRUE(titles(menu).contains("Merge Layers"));

    // While a name is edited a right click shows nothing and changes nothing.
    select({a});
    palette->contextmenu_renameLayer();
    // Makes sure the editor is really open; otherwise the null menus below would prove nothing
    // about editing.
    ASSERT_GE(outline().editedRow(), 0);
    EXPECT_EQ(rightClick(2), nullptr);
    EXPECT_EQ(rightClick(2, true), nullptr);
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // The same row is still being edited, so the clicks have not ended the edit either.
    EXPECT_EQ(outline().editedRow(), 0);
}

// The steps share one document and run in order, with later ones relying on earlier ones: Disable
// Mask needs the mask from Add Mask, Select Linked needs Link, and Ungroup needs the parent made
// by Group. Moving or removing a step can break those after it.
TEST_F(ZVLayersContextMenuTest, EachItemReachesItsCommand)
{
    struct Step {
        const char* title;
        std::function<void(ZVLayersContextMenuTest&, LayerList&)> select;
        // Given the layers and how many the palette listed before.
        std::function<bool(const LayerList&, ZVLayersContextMenuTest&, std::size_t)> done;
        const char* undoName; // none for a command without a step
    };
    // The index is into the layers list, not into the rows, so the rows that New Layer and
    // Duplicate add do not shift it.
    const auto only = [](int index) {
        return [index](ZVLayersContextMenuTest& t, LayerList& l) { t.select({l[index]}); };
    };
    const auto pair = [](ZVLayersContextMenuTest& t, LayerList& l) { t.select({l[0], l[1]}); };
    // The sizes are compared as int because the change can be negative. New Layer takes the
    // palette from 5 layers to 6, Duplicate to 7, and Delete back to 6.
    const auto count = [](int change) {
        return [change](const LayerList&, ZVLayersContextMenuTest& t, std::size_t before) {
            return int(t.palette->layers().size()) == int(before) + change;
        };
    };
    const std::vector<Step> steps = {
        {"New Layer", only(0), count(1), "New Layer"},
        {"Duplicate", only(0), count(1), "Duplicate Layer"},
        {"Delete", only(4), count(-1), "Delete Layer"},
        // The stand-in text layer stays text: its step shows that the command ran.
        {"Convert into Pixels", only(3), [](const LayerList&, auto&, std::size_t) { return true; },
         "Convert into Pixels"},
        {"Add Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return hasMask(l[0]); }, "Add Layer Mask"},
        {"Disable Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return hasMask(l[0]) && !maskVisible(l[0]); },
         "Disable Layer Mask"},
        {"Enable Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return maskVisible(l[0]); }, "Enable Layer Mask"},
        {"Remove Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return !hasMask(l[0]); }, "Remove Layer Mask"},
        {"Create Clipping Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return clipping(l[0]); },
         "Create Clipping Mask"},
        {"Release Clipping Mask", only(0), [](const LayerList& l, auto&, std::size_t) { return !clipping(l[0]); },
         "Release Clipping Mask"},
        {"Link", pair, [](const LayerList& l, auto&, std::size_t) { return linked(l[0], l[1]); }, "Link Layers"},
        {"Select Linked", only(0),
         [](const LayerList& l, ZVLayersContextMenuTest& t, std::size_t) {
             return t.palette->selectedLayersForPropertiesChangingList() == LayerList{l[0], l[1]};
         },
         nullptr},
        {"Unlink", pair, [](const LayerList& l, auto&, std::size_t) { return !linked(l[0], l[1]); }, "Unlink Layers"},
        {"Group", pair,
         [](const LayerList& l, auto& t, std::size_t) {
             // Grouped means that both layers share a parent other than the root; sharing a parent
             // alone was already true before the step.
             const auto parent = l[0]->parentLayer();
             return parent && parent == l[1]->parentLayer() && parent != t.palette->currentDocument()->magickWand().rootLayer();
         },
         "Group Layers"},
        {"Ungroup", [](ZVLayersContextMenuTest& t, LayerList& l) { t.select({l[0]->parentLayer()}); },
         [](const LayerList& l, auto& t, std::size_t) {
             return l[0]->parentLayer() == t.palette->currentDocument()->magickWand().rootLayer();
         },
         "Ungroup Layers"},
        {"Merge Layers", pair, count(-1), "Merge Layers"},
        {"Merge All Layers", only(0), [](const LayerList&, auto& t, std::size_t) { return t.palette->layers().size() == 1; },
         "Merge All Layers"},
    };
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    auto text = RenderedTextLayer::initWithSize({4, 4}, "text");
    LayerList layers = {a, b, c, text, bitmap("d")};
    showOnPalette(layers);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        step.select(*this, layers);
        drawRows();
        // Clicking the first selected row keeps the click over the selection the step has just
        // made.
        const int row = outline().selectedRowIndexes().isEmpty() ? 0 : int(outline().selectedRowIndexes().front());
        const QMenu* shown = rightClick(row);
        ASSERT_TRUE(shown);
        QAction* action = item(shown, QString::fromLatin1(step.title));
        ASSERT_TRUE(action) << titles(shown).join(", ").toStdString();
        // Counted after the click and right before the trigger, so the difference is the command's
        // doing.
        const std::size_t before = palette->layers().size();
        action->trigger();
        // The action belongs to the menu, so it is not touched after this.
        closeMenu();
        endTurn();
        EXPECT_TRUE(step.done(layers, *this, before));
        if (step.undoName)
            EXPECT_EQ(undo->undoActionName(), QString::fromLatin1(step.undoName));
        // The merges replace the layers the table names.
        if (QLatin1String(step.title) == QLatin1String("Merge Layers"))
            layers = palette->layers();
    }
}

} // namespace

namespace {

TEST_F(ZVLayersContextMenuTest, HelpOpensTheLayersPageOfTheContextHelp)
{
    // Records the addresses in place of opening them. Both ways into the help, the palette's
    // command and the tag 10302, must ask for the same page.
    std::vector<QUrl> opened;
    const auto previous = ZVApplicationDelegate::setURLOpener([&](const QUrl& url) { opened.push_back(url); });
    palette->layers_showHelp();
    delegate->showContextSpecificMenuForTag(10302);
    // The opener captures a local by reference, so the previous one is put back before an
    // assertion can leave the test early.
    ZVApplicationDelegate::setURLOpener(previous);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
}

} // namespace

}  // namespace ZVLayersContextMenuTest
