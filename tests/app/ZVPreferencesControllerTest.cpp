// The Preferences window: the grid units and their limits, opening and pane
// sizes, the settings its controls write and follow, the checkerboard
// notifications, and the Check Now sheet with the update service's double.
#include "app/ZVPreferencesController.h"

#include "AppTestSupport.h"
#include "support/LoopbackHTTPSServer.h"
#include "support/SettledGeometry.h"
#include "ShellStandIns.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVMainMenu.h"
#include "app/ZVSU_StatusAlertPanel.h"
#include "app/ZVUpdateManager.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVProgressView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

namespace ZVPreferencesControllerTest {

namespace {

using zvtest::app;
using zvtest::choose;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Saved in SetUp and put back in TearDown. A test that writes a key outside this list has to clean
// up itself, as the Check Now tests do with InfoURLKey.
const QStringList kKeys{"dontShowWelcomeScreen", "preferences_general_newImageContents",
                        "preferences_general_paletteHide", "preferences_general_infoLabelsEnabled",
                        "preferences_transparency_gridSize", "preferences_transparency_gridColor",
                        "ZVGridSpaceKey", "ZVGridSpaceUnitKey", "ZVGridSubdivisionsKey",
                        "ZVRulersMeasurementUnitKey", "ZVSU_checkOnStartup"};

// The position is the unit number stored under ZVGridSpaceUnitKey, from 0 for pixels to 6 for
// percent, so the order must stay in step with the controller's units.
const char* const kGridUnitTitles[] = {"pixels", "inches", "cm", "mm", "points", "picas", "percent"};

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& key : kKeys)
            m_saved.insert(key, defaults().objectForKey(key));
        defaults().setInteger(50, QStringLiteral("ZVGridSpaceKey"));
        defaults().setInteger(0, QStringLiteral("ZVGridSpaceUnitKey"));
        defaults().setInteger(5, QStringLiteral("ZVGridSubdivisionsKey"));
        // Without a stored unit the ruler pop-up falls back to its default, which a test below
        // checks as Pixels.
        defaults().removeObjectForKey(QStringLiteral("ZVRulersMeasurementUnitKey"));
        ZVPreferencesController::releaseSharedInstance();
        ZVShellService<ZVShellWindows>::install(&m_windows);
    }
    void TearDown() override
    {
        ZVPreferencesController::releaseSharedInstance();
        ZVShellService<ZVShellWindows>::install(nullptr);
        for (const QString& key : kKeys)
            defaults().setObject(m_saved.value(key), key);
    }

    static ZVPreferencesController& controller() { return ZVPreferencesController::sharedInstance(); }
    static const ZVPreferencesOutlets& outlets() { return controller().outlets(); }
    static UmbraPanel* window() { return controller().window(); }

    static void type(UmbraTextField* field, const QString& text)
    {
        // Goes through real key events, as the limits are applied to what a person types. The
        // selection is deleted first so that the old text does not mix in.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // A pick in the strip as the person makes it, then the resize's end.
    static void clickPane(int index)
    {
        ZVPreferencesToolbar* strip = outlets().toolbar;
        // Repaints before reading the pane rectangles, then clicks the middle of the one asked
        // for.
        strip->repaint();
        const platform::Rect r = strip->panes()[std::size_t(index)].rect;
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(r.origin.x + r.size.width / 2), int(r.origin.y + r.size.height / 2)));
        // A frame read while the window is still changing height would be a value in between.
        EXPECT_TRUE(zvtest::waitFor([] { return !controller().isResizing(); }));
    }

    // m_windows writes to the log inside m_shell, so m_shell has to be declared before it: it is
    // then built earlier and destroyed later.
    zvtest::InstalledStandIns m_shell;
    zvtest::RecordingWindows m_windows{m_shell.log};
    ZVApplicationDelegate m_delegate;

private:
    QVariantMap m_saved;
};

TEST_F(PreferencesTest, GridUnitsConvertAndLimitTheSpacing)
{
    controller().showRulersPreferences();
    // stored is what the defaults must hold after the switch. 3 picas are 3 / 6 = 0.5 inches; 0.2
    // inches are 5.08 mm, which the limit raises to 10. To or from pixels the number stays, and
    // 150 percent is cut to 100 even though the unit does not change.
    const struct {
        float space;
        int from;
        int to;
        float stored;
    } switches[] = {
        {5, 2, 3, 50},    // cm to mm
        {1, 1, 4, 72},    // inches to points
        {0.2f, 1, 3, 10}, // 5.08 mm is below the minimum
        {50, 0, 1, 50},   // pixels are not lengths
        {20, 1, 0, 20},
        {3, 5, 1, 0.5f}, // picas to inches
        {150, 6, 6, 100},
    };
    for (const auto& c : switches) {
        // The starting unit goes straight into the defaults. Choosing an item opens the menu, and
        // that is when the controller takes note of the unit to convert from.
        defaults().setInteger(c.from, QStringLiteral("ZVGridSpaceUnitKey"));
        defaults().setFloat(c.space, QStringLiteral("ZVGridSpaceKey"));
        choose(outlets().gridUnitPopUpButton, QString::fromLatin1(kGridUnitTitles[c.to]));
        EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("ZVGridSpaceKey")), c.stored)
            << c.space << " from " << c.from << " to " << c.to;
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZVGridSpaceUnitKey")), c.to);
        EXPECT_EQ(controller().lastGridUnit(), c.to);
        EXPECT_EQ(outlets().gridSpaceField->text().toFloat(), c.stored) << "the bound field shows the result";
    }

    // The limit depends on the unit. Pixels are rounded to whole numbers, 12.6 to 13, and 1500
    // ends as 1, not at an upper bound; percent and cm are cut to 100 and 10000, while 5 mm and
    // 0.001 inches are raised to a minimum.
    const struct {
        int unit;
        const char* typed;
        float stored;
    } typings[] = {{0, "1500", 1}, {0, "0.4", 1}, {0, "12.6", 13}, {3, "5", 10}, {6, "150", 100}, {1, "0.001", 0.0139f},
                   {2, "20000", 10000}};
    for (const auto& c : typings) {
        defaults().setInteger(c.unit, QStringLiteral("ZVGridSpaceUnitKey"));
        // Only the stored number is limited: if the field turned to 10 after a 5 in mm, the person
        // could not go on to type 50.
        type(outlets().gridSpaceField, QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("ZVGridSpaceKey")), c.stored) << c.typed;
        EXPECT_EQ(outlets().gridSpaceField->text(), QString::fromLatin1(c.typed)) << "the field keeps its text";
    }
    // Subdivisions are whole numbers from 1 to 100: 2.4 becomes 2, and values beyond either end
    // are cut to it.
    const struct {
        const char* typed;
        qint64 stored;
    } subdivisions[] = {{"0", 1}, {"250", 100}, {"2.4", 2}, {"7", 7}};
    for (const auto& c : subdivisions) {
        type(outlets().gridSubdivisionsField, QString::fromLatin1(c.typed));
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZVGridSubdivisionsKey")), c.stored) << c.typed;
        EXPECT_EQ(outlets().gridSubdivisionsField->text(), QString::fromLatin1(c.typed));
    }

    // A unit index outside the table leaves its step alone.
    EXPECT_FLOAT_EQ(ZVPreferencesController::convertValue(12.5f, 1, 7), 12.5f);
    // 7 is one past percent, the last unit. With such an index neither a conversion nor a limit
    // applies, so 12.5 and 5000 come back as they went in.
    EXPECT_FLOAT_EQ(ZVPreferencesController::convertValue(12.5f, 7, 7), 12.5f);
    EXPECT_FLOAT_EQ(ZVPreferencesController::limitedGridSpace(5000, 7), 5000);
    EXPECT_FLOAT_EQ(ZVPreferencesController::limitedGridSpace(-3, ZVPreferencesController::Pixels), 1);
}

TEST_F(PreferencesTest, TheLastUnitIsTakenWhenTheMenuOpens)
{
    controller().showRulersPreferences();
    defaults().setFloat(2, QStringLiteral("ZVGridSpaceKey"));
    // The unit changes behind the pop-up's back; opening the menu notes it,
    // so 2 cm become 20 mm rather than 2 pixels 50.8 mm.
    defaults().setInteger(2, QStringLiteral("ZVGridSpaceUnitKey"));
    // Writing the default does not change the remembered unit, which is still the 0 from SetUp.
    EXPECT_EQ(controller().lastGridUnit(), 0);
    choose(outlets().gridUnitPopUpButton, QStringLiteral("mm"));
    EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("ZVGridSpaceKey")), 20);
}

TEST_F(PreferencesTest, TheFirstOpeningSizesTheWindowToItsPaneAndTheNextOnTheSamePaneDoesNot)
{
    auto& strip = *outlets().toolbar;
    EXPECT_EQ(strip.getSelectedID(), QStringLiteral("general"));
    // A height of 300 differs from the general pane's 262, so the check after opening shows that
    // the window was resized.
    window()->setFrame({100, 100, 400, 300}, false);
    controller().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(window()->frame().size, (platform::Size{400, 262}));
    EXPECT_EQ(controller().selectedPaneID(), QStringLiteral("general"));

    // Each pick keeps the top edge and animates to the pane's height; the
    // window system reports the last frame a moment after the animation ends.
    const double left = window()->frame().origin.x;
    const double top = window()->frame().origin.y;
    // Starts with a pane other than the open one and visits all four, so each pick changes the
    // height. Only the height may differ in the expected frame; left, top and the width of 400
    // stay.
    const struct {
        int index;
        const char* id;
        double height;
    } panes[] = {{2, "rulers", 560}, {1, "transparency", 195}, {3, "updates", 175}, {0, "general", 262}};
    for (const auto& pane : panes) {
        clickPane(pane.index);
        EXPECT_EQ(controller().selectedPaneID(), QString::fromLatin1(pane.id));
        const platform::Rect expected{left, top, 400, pane.height};
        EXPECT_EQ(zvtest::settledValue([&] { return window()->frame(); }, expected), expected) << pane.id;
    }

    clickPane(2);
    // Hidden with the rulers pane selected, whose own height is 560. The 500 set next must survive
    // the reopening, as the pane does not change.
    window()->hide();
    // A window that came to another height is left so when it opens on the pane it shows.
    window()->setFrame({100, 100, 400, 500}, false);
    defaults().setInteger(2, QStringLiteral("preferences_general_newImageContents"));
    defaults().setBool(true, QStringLiteral("dontShowWelcomeScreen"));
    defaults().setInteger(2, QStringLiteral("preferences_transparency_gridSize"));
    defaults().setInteger(1, QStringLiteral("preferences_transparency_gridColor"));
    defaults().setFloat(7.5f, QStringLiteral("ZVGridSpaceKey"));
    controller().showWindow();
    EXPECT_EQ(controller().selectedPaneID(), QStringLiteral("rulers")) << "the last pane picked";
    EXPECT_EQ(window()->frame().size.height, 500);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(outlets().general_newImageContentPopup->indexOfSelectedItem(), 2);
    EXPECT_EQ(outlets().general_onStartupPopup->indexOfSelectedItem(), 1);
    EXPECT_EQ(outlets().transparency_gridSizePopup->indexOfSelectedItem(), 2);
    EXPECT_EQ(outlets().transparency_gridColorPopup->indexOfSelectedItem(), 1);
    EXPECT_EQ(outlets().gridSpaceField->text(), QStringLiteral("7.5"));
    EXPECT_EQ(&ZVPreferencesController::sharedInstance(), &controller()) << "one controller";
}

TEST_F(PreferencesTest, ThePreferencesCommandOpensTheWindow)
{
    QMainWindow bar;
    ZVDocumentController documents;
    ZVMainMenu menu(bar.menuBar(), m_delegate);
    QAction* item = menu.itemWithTag(1002);
    ASSERT_TRUE(item);
    EXPECT_TRUE(menu.validateItem(item)) << "nothing but a modal run disables it";
    EXPECT_TRUE(menu.performItem(item));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(controller().selectedPaneID(), QStringLiteral("general"));
    window()->hide();
}

TEST_F(PreferencesTest, TheControlsWriteTheirKeysAndFollowThemBack)
{
    controller().showWindow();
    choose(outlets().general_onStartupPopup, QStringLiteral("Do Nothing"));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("dontShowWelcomeScreen")));
    choose(outlets().general_onStartupPopup, QStringLiteral("Show Welcome Screen"));
    // Asks for the stored object itself, so a removed key would not pass as false.
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("dontShowWelcomeScreen")), QVariant(false));
    const char* contents[] = {"White", "Black", "Transparent"};
    // Runs from 2 down to 0, so the pick of White has to replace a stored 1 and cannot pass on an
    // untouched 0.
    for (int index : {2, 1, 0}) {
        choose(outlets().general_newImageContentPopup, QString::fromLatin1(contents[index]));
        EXPECT_EQ(defaults().integerForKey(QStringLiteral("preferences_general_newImageContents")), index);
    }

    // The palette setting is a number, the info labels a boolean.
    defaults().setInteger(1, QStringLiteral("preferences_general_paletteHide"));
    // The box follows the default without the window being reopened; the click then turns the 1
    // into 0.
    EXPECT_EQ(outlets().general_paletteHideBox->state(), ZVOnState);
    QTest::mouseClick(outlets().general_paletteHideBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("preferences_general_paletteHide")).toInt(), 0);
    defaults().setBool(false, QStringLiteral("preferences_general_infoLabelsEnabled"));
    EXPECT_EQ(outlets().general_infoLabelsBox->state(), ZVOffState) << "a change elsewhere reaches the box";
    QTest::mouseClick(outlets().general_infoLabelsBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("preferences_general_infoLabelsEnabled")), QVariant(true));

    defaults().setBool(true, QStringLiteral("ZVSU_checkOnStartup"));
    EXPECT_EQ(outlets().updates_checkOnStartupBox->state(), ZVOnState);
    QTest::mouseClick(outlets().updates_checkOnStartupBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("ZVSU_checkOnStartup")), QVariant(false));

    // The ruler unit shows the default new documents take, writes it and
    // tells the open documents.
    EXPECT_EQ(outlets().rulersUnitPopUpButton->titleOfSelectedItem(), QStringLiteral("Pixels"));
    defaults().setInteger(4, QStringLiteral("ZVRulersMeasurementUnitKey"));
    EXPECT_EQ(outlets().rulersUnitPopUpButton->titleOfSelectedItem(), QStringLiteral("Points"));
    choose(outlets().rulersUnitPopUpButton, QStringLiteral("Centimeters"));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZVRulersMeasurementUnitKey")), 2);
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("rulersUnit 2")));
    window()->hide();
}

TEST_F(PreferencesTest, TheCheckerboardNotificationsCarryTheIndexAlsoForTheSameItem)
{
    std::vector<platform::Notification> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Keeps a copy of each notification in a local vector, so both observers have to be removed
    // before the test ends; a later post would write to a vector that is gone.
    const auto note = [&posted](const platform::Notification& n) { posted.push_back(n); };
    const auto sizeToken = center.addObserver(ZVPreferencesController::GridSizeChangedNotification, nullptr, note);
    const auto colorToken = center.addObserver(ZVPreferencesController::GridColorChangedNotification, nullptr, note);
    controller().showWindowWithPane(QStringLiteral("transparency"));
    choose(outlets().transparency_gridSizePopup, QStringLiteral("Large"));
    // The second Large leaves the stored value at 2 and still has to post.
    choose(outlets().transparency_gridSizePopup, QStringLiteral("Large"));
    choose(outlets().transparency_gridColorPopup, QStringLiteral("Dark"));
    choose(outlets().transparency_gridColorPopup, QStringLiteral("Light"));
    center.removeObserver(sizeToken);
    center.removeObserver(colorToken);

    ASSERT_EQ(posted.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(posted[i].name, ZVPreferencesController::GridSizeChangedNotification);
        EXPECT_EQ(posted[i].object, &controller());
        EXPECT_EQ(posted[i].userInfo, (QVariantMap{{"currentGridSize", 2}}));
    }
    EXPECT_EQ(posted[2].userInfo, (QVariantMap{{"currentGridColor", 2}}));
    EXPECT_EQ(posted[3].userInfo, (QVariantMap{{"currentGridColor", 0}}));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("preferences_transparency_gridSize")), 2);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("preferences_transparency_gridColor")), 0);
    window()->hide();
}

TEST_F(PreferencesTest, CheckNowRunsItsSheetUntilCancelOrTheEndOfTheCheck)
{
    controller().showWindowWithPane(QStringLiteral("updates"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    UmbraButton* checkNow = outlets().updates_checkNowButton;
    UmbraSheet* sheet = outlets().updates_sheet;
    ASSERT_TRUE(checkNow->isEnabled());

    // Needs Check Now enabled, since a disabled button ignores the click. Right after the click
    // the button is off, the sheet is attached to the window, and the progress runs without a
    // known end.
    const auto startCheck = [&] {
        QTest::mouseClick(checkNow, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        EXPECT_FALSE(checkNow->isEnabled());
        EXPECT_EQ(app().attachedSheet(window()), sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(outlets().updates_progress->isIndeterminate());
    };
    // The feed's answer waits, so the check is still running when Cancel comes.
    zvtest::LoopbackHTTPSServer server;
    // The answer is held back until release() is called, which keeps the check running for as long
    // as the test needs.
    server.answer(QStringLiteral("/feed"), {200, "<zanvora-updates/>", true});
    defaults().setObject(server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
    startCheck();
    // Waits for the request to arrive, so Cancel meets a check that is under way and not one that
    // has yet to start.
    EXPECT_TRUE(zvtest::waitFor([&] { return server.requestCount(QStringLiteral("/feed")) == 1; }))
        << "the update manager asked the feed";
    EXPECT_EQ(sheet->mapToGlobal(QPoint(0, 0)).y(), window()->mapToGlobal(QPoint(0, 0)).y() + 24)
        << "below the title strip";
    QTest::mouseClick(outlets().updates_cancelButton, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(app().attachedSheet(window()), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(checkNow->isEnabled());
    // The cancelled check ends without a window.
    server.release();
    EXPECT_TRUE(zvtest::waitFor([&] { return !m_delegate.ZVSU_updaterInProgress(); }));
    // A window that should not appear cannot be waited for, so this leaves a short time in which a
    // late one would show up.
    QTest::qWait(20);
    EXPECT_FALSE(m_delegate.updateManager().upToDateWindow()->isVisible());

    // The update manager's ends of a check; the button is its to enable again.
    m_delegate.ZVSU_setPreferencesCheckNowButtonEnabled(true);
    startCheck();
    // Posted by hand, to test only how the sheet reacts to the end of a check. The button has to
    // be enabled separately before the next start.
    platform::NotificationCenter::defaultCenter().postNotification(
        ZVPreferencesController::UpdateCheckFinishedNotification);
    EXPECT_EQ(app().attachedSheet(window()), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    m_delegate.ZVSU_setPreferencesCheckNowButtonEnabled(true);
    startCheck();
    controller().ZVSU_HideCheckNowSheet();
    EXPECT_EQ(app().attachedSheet(window()), nullptr);
    EXPECT_FALSE(checkNow->isEnabled());
    // Closing the sheet did not stop the check. It is cancelled and waited for before the server
    // and the delegate go away.
    m_delegate.ZVSU_cancelCurrentChecking();
    server.release();
    EXPECT_TRUE(zvtest::waitFor([&] { return !m_delegate.ZVSU_updaterInProgress(); }));
    // Not among kKeys, so TearDown would leave the address of the finished server behind.
    defaults().removeObjectForKey(ZVUpdateManager::InfoURLKey);
    window()->hide();
}

TEST_F(PreferencesTest, OpeningWhileACheckRunsLeavesCheckNowDisabled)
{
    zvtest::LoopbackHTTPSServer server;
    server.answer(QStringLiteral("/feed"), {200, "<zanvora-updates/>", true});
    defaults().setObject(server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
    // Starts the check without going through the Preferences window, so the button has had no
    // click that could have disabled it.
    m_delegate.updateManager().ZVSU_checkForLocalUpdate(false, true, true);
    m_delegate.showPreferences();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(outlets().updates_checkNowButton->isEnabled());
    server.release();
    EXPECT_TRUE(zvtest::waitFor([&] { return !m_delegate.ZVSU_updaterInProgress(); }));
    defaults().removeObjectForKey(ZVUpdateManager::InfoURLKey);
    // Calling this again with the window already open is enough to refresh the button once the
    // check is over.
    m_delegate.showPreferences();
    EXPECT_TRUE(outlets().updates_checkNowButton->isEnabled());
    window()->hide();
}

} // namespace

}  // namespace ZVPreferencesControllerTest
