// The collections menu of the Brushes palette's action button: its items for
// folders of collection files, rebuilt at every showing, where it opens, and
// what its items do.
#include "BrushesPaletteTestSupport.h"

#include "app/ZVMainMenu.h"
#include "controls/UmbraButton.h"

#include <QFileDialog>
#include <QMenu>

namespace ZVBrushCollectionsMenuTest {

using namespace brushtest;

namespace {

// Gives the tests a readable view of the controller's menu. The helpers ask the controller for the
// menu on each call instead of keeping it, because a test may release the shared controller and
// get another.
class ZVBrushCollectionsMenuTest : public BrushesPaletteFixture {
protected:
    void TearDown() override
    {
        // A test that clicks the button leaves the popup open, so it is hidden before the base
        // class tears down. The check avoids asking for a controller when none exists.
        if (ZVBrushController::exists())
            controller().actionMenu()->hide();
        BrushesPaletteFixture::TearDown();
    }

    static QMenu& menu() { return *controller().actionMenu(); }

    // Holds plain copies of an action's state, so a list stays usable after a rebuild replaces the
    // actions. The equality lets whole lists be compared, and the stream operator makes a mismatch
    // readable in the test output.
    struct Item {
        QString title;
        bool enabled;
        bool checked;
        QString data;
        friend bool operator==(const Item&, const Item&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Item& item)
        {
            return out << item.title.toStdString() << (item.enabled ? "" : " (off)") << (item.checked ? " (on)" : "")
                       << " " << item.data.toStdString();
        }
    };
    // The added items, a separator shown as "-".
    static std::vector<Item> addedItems()
    {
        std::vector<Item> items;
        for (const QAction* action : menu().actions()) {
            // The tag tells the added items, separator included, from entries the menu had of its
            // own.
            if (ZVMainMenu::tagOfItem(action) != ZVBrushController::ImportBrushesMenuTag)
                continue;
            items.push_back({action->isSeparator() ? "-" : action->text(), action->isEnabled(), action->isChecked(),
                             action->data().toString()});
        }
        return items;
    }
    // Searches the whole menu, not just the tagged items, and returns null when no text matches.
    // Look the item up again after a rebuild.
    static QAction* itemTitled(const QString& title)
    {
        for (QAction* action : menu().actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

TEST_F(ZVBrushCollectionsMenuTest, ListsTheFolderWithTheCurrentCollectionChecked)
{
    struct Case {
        const char* name;
        std::vector<QString> files;
        std::vector<Item> expected;
    };
    const Item separator{"-", true, false, {}};
    const Item import{"Import Brushes...", true, false, {}};
    // Titles drop folder and extension, and the order follows the title, not the path:
    // Sub/Inner.zvb sorts as "Inner", between "Default" and "Zeta". The data keeps the path
    // relative to the user folder.
    const std::vector<Case> cases{
        {"empty", {}, {{"None", false, false, {}}, separator, import}},
        {"four",
         {"Default.zvb", "Alpha.zvb", "Zeta.zvb", "Sub/Inner.zvb"},
         {{"Alpha", true, false, "Alpha.zvb"},
          {"Default", true, true, "Default.zvb"},
          {"Inner", true, false, "Sub/Inner.zvb"},
          {"Zeta", true, false, "Zeta.zvb"},
          separator,
          import}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old controller goes first, so that the one created by the next controller() call
        // starts from this case's files and not from the previous case's collection.
        ZVBrushController::releaseSharedInstance();
        QDir(userFolder()).removeRecursively();
        for (const QString& file : c.files)
            writeCollection(userFile(file), {10, 20});
        // Notes in the folder are no collections.
        writeBytes(userFile("notes.txt"), "x");
        EXPECT_EQ(controller().currentCollectionPath().isEmpty(), c.files.empty());
        controller().updateActionMenu();
        EXPECT_EQ(addedItems(), c.expected);
    }
}

TEST_F(ZVBrushCollectionsMenuTest, IsRebuiltAtEveryShowingAfterItsOwnItems)
{
    startWith({10});
    // Carries no tag, so a rebuild must leave it in place and at the front.
    QAction* own = menu().addAction("Own");
    controller().updateActionMenu();
    controller().updateActionMenu();
    // "Default", the separator and the import item. Two updates in a row must not double them to
    // six.
    EXPECT_EQ(addedItems().size(), 3u);

    // Written after the last explicit update, so it can appear only if the click itself rebuilds
    // the menu.
    writeCollection(userFile("Later.zvb"), {5, 6});
    showPalette();
    // Away from the screen's right edge, where the menu would move left to fit.
    window().move(400, 300);
    QTest::mouseClick(controller().actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu()));
    EXPECT_EQ(menu().actions().front(), own);
    ASSERT_EQ(addedItems().size(), 4u);
    // Every item but the menu's own carries the tag.
    EXPECT_EQ(menu().actions().size(), 5);
    EXPECT_EQ(addedItems().front().title, "Default");
    EXPECT_EQ(addedItems()[1].title, "Later");
    // Below the button's lower-left corner.
    const UmbraButton& button = *controller().actionButton();
    // The menu opens 15 pixels below the button's bottom edge, aligned with its left side.
    EXPECT_EQ(menu().pos(), button.mapToGlobal(QPoint(0, button.height() + 15)));
}

TEST_F(ZVBrushCollectionsMenuTest, ItemsLoadTheirCollectionOrOpenTheImportPanel)
{
    startWith({10});
    writeCollection(userFile("Sub/Other.zvb"), {30, 31, 32});
    showPalette();
    controller().updateActionMenu();
    // Stops the test here if the item is missing, since the next line dereferences the result.
    ASSERT_TRUE(itemTitled("Other"));
    itemTitled("Other")->trigger();
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Sub/Other.zvb"));
    EXPECT_EQ(radii(), (std::vector<double>{30, 31, 32}));
    // The check mark is read after another update, which brings the items in line with the newly
    // loaded collection.
    controller().updateActionMenu();
    EXPECT_TRUE(itemTitled("Other")->isChecked());
    EXPECT_FALSE(itemTitled("Default")->isChecked());

    // The trigger returns while the panel is still open, so the test can find it among the
    // window's children and dismiss it.
    itemTitled("Import Brushes...")->trigger();
    auto* panel = window().findChild<QFileDialog*>("ZVBrushImportPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
}

} // namespace

}  // namespace ZVBrushCollectionsMenuTest
