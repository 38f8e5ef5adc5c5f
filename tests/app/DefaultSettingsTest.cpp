/*
 * Runs the application's preference check against the shared defaults store and verifies which
 * keys it writes, which it leaves alone and how it takes over an older update-check key. The store
 * is shared by the whole process and backed by a file, so the fixture empties it before and after
 * each test. A test then seeds keys if it needs them, calls checkPreferences and reads the values
 * back. To read from the file rather than from memory, the store has to be synchronized first and
 * the shared object dropped after that.
 */
#include "app/DefaultSettings.h"
#include "app/ZVApplication.h"
#include "platform/ColorArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace DefaultSettingsTest {

using platform::UserDefaults;

namespace {

class DefaultSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clearEverything(); }
    void TearDown() override { clearEverything(); }

    // The order matters: the removals are synchronized to the file before the shared object is
    // dropped, or the next object could read the old keys back. The local reference is not to be
    // used after the reset.
    static void clearEverything()
    {
        auto& defaults = UserDefaults::standardUserDefaults();
        for (const QString& key : defaults.storedKeys())
            defaults.removeObjectForKey(key);
        defaults.synchronize();
        UserDefaults::resetStandardUserDefaults();
    }

    // Fetches the store anew on each call, so a test can go on using it after
    // resetStandardUserDefaults().
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
};

TEST_F(DefaultSettingsTest, FirstLaunchWritesEveryKeyWithItsValue)
{
    ZVApplication::sharedApplication()->checkPreferences();
    defaults().synchronize();
    UserDefaults::resetStandardUserDefaults(); // read back from the file

    struct Expected {
        const char* key;
        double value;
    };
    // Switches are listed as 0 or 1 and read as doubles, whatever kind is stored: ZVSnapToLayers
    // is 0 here, yet stands as false in the file.
    const Expected numbers[] = {
        {"dontShowWelcomeScreen", 0}, {"preferences_general_newImageContents", 0},
        {"preferences_transparency_gridSize", 1}, {"preferences_transparency_gridColor", 0},
        {"preferences_general_paletteHide", 1}, {"preferences_general_infoLabelsEnabled", 1},
        {"panels_edit_fill_blendMode", 0}, {"panels_edit_fill_opacity", 100},
        {"panels_edit_fill_preserveTransparency", 0}, {"panels_edit_stroke_width", 1},
        {"panels_edit_stroke_position", 2}, {"panels_edit_stroke_blendMode", 0},
        {"panels_edit_stroke_opacity", 100}, {"panels_edit_stroke_preserveTransparency", 0},
        {"ZVSU_checkOnStartup", 1}, {"movetool_showTransformControls", 0}, {"imagesize_units", 1},
        {"canvassize_units", 0}, {"save_lastJpegQuality", 85}, {"save_lastJpeg2000Quality", 100},
        {"save_lastTiffCompressionIndex", 1}, {"export_lastJpegQuality", 85},
        {"export_lastJpeg2000Quality", 100}, {"export_lastTiffCompressionIndex", 0},
        {"ZVSnapToGuides", 1}, {"ZVSnapToGrid", 1}, {"ZVSnapToLayers", 0},
        {"ZVSnapToDocumentBounds", 1}, {"ZVSnapToSlices", 1}, {"ZVGridSpaceKey", 50},
        {"ZVGridSpaceUnitKey", 0}, {"ZVGridSubdivisionsKey", 5},
    };
    for (const auto& expected : numbers) {
        const QString key = QString::fromLatin1(expected.key);
        // Presence is checked apart from the value, so a key expected to be 0 must really be
        // stored and not merely read as zero.
        ASSERT_TRUE(defaults().objectForKey(key).isValid()) << expected.key;
        EXPECT_DOUBLE_EQ(defaults().doubleForKey(key), expected.value) << expected.key;
    }

    struct ExpectedColour {
        const char* key;
        platform::ArchivedColor colour;
    };
    // The foreground and background colours are expected in the calibrated RGB space, the guide,
    // slice and grid colours in the device one.
    const ExpectedColour colours[] = {
        {"gui_foregroundColor", {platform::CalibratedRGBColorSpace, 0, 0, 0, 1}},
        {"gui_backgroundColor", {platform::CalibratedRGBColorSpace, 1, 1, 1, 1}},
        {"ZVGuidesColorKey", {platform::DeviceRGBColorSpace, 0.4, 0.8, 1.0, 1.0}},
        {"ZVSlicesColorKey", {platform::DeviceRGBColorSpace, 244.0 / 255, 179.0 / 255, 60.0 / 255, 1.0}},
        {"ZVGridColorKey", {platform::DeviceRGBColorSpace, 0.2, 0.2, 0.2, 1.0}},
    };
    for (const auto& expected : colours) {
        const auto colour = platform::unarchiveColor(defaults().objectForKey(QString::fromLatin1(expected.key)));
        ASSERT_TRUE(colour) << expected.key;
        EXPECT_EQ(*colour, expected.colour) << expected.key;
    }

    // Catches keys missing from the tables: 32 numbers and 5 colours make 37. A default added to
    // the check needs a row above, or this fails.
    EXPECT_EQ(defaults().storedKeys().size(), qsizetype(std::size(numbers) + std::size(colours)));

    // The file is plain text: a number as a number, a colour as a map of its components.
    QFile file(defaults().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("ZVGridSpaceKey=50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ZVSnapToLayers=false")));
    // Only the start of the line and one component are matched, so the test does not depend on the
    // order of the map's entries.
    const auto gridColour = std::find_if(lines.cbegin(), lines.cend(),
                                         [](const QString& line) { return line.startsWith(QLatin1String("ZVGridColorKey={")); });
    ASSERT_NE(gridColour, lines.cend());
    EXPECT_TRUE(gridColour->contains(QLatin1String("0.2"))) << gridColour->toStdString();
}

TEST_F(DefaultSettingsTest, SecondLaunchWritesNothingAndKeepsStoredFalseValues)
{
    // Each seeded value is false, zero or of another kind, and differs from the default (1, 1, 85
    // and 5). A check that tested for truth instead of presence would overwrite them and be
    // noticed.
    defaults().setBool(false, QStringLiteral("preferences_general_infoLabelsEnabled"));
    defaults().setInteger(0, QStringLiteral("preferences_transparency_gridSize"));
    defaults().setFloat(0.0f, QStringLiteral("save_lastJpegQuality"));
    defaults().setObject(QStringLiteral("odd"), QStringLiteral("ZVGridSubdivisionsKey")); // another kind stays too
    // This first run fills in the keys not seeded above. The observer is added only afterwards, so
    // it counts the writes of the second run alone.
    ZVApplication::sharedApplication()->checkPreferences();

    int changes = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(QStringLiteral("NSUserDefaultsDidChangeNotification"), nullptr,
                                          [&](const platform::Notification&) { ++changes; });
    ZVApplication::sharedApplication()->checkPreferences();
    // Removed before the function ends, since the observer holds a reference to the local counter.
    center.removeObserver(token);

    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("preferences_general_infoLabelsEnabled")));
    // Asks the application as well as the store, so a stored false must also reach the code that
    // uses it.
    EXPECT_FALSE(ZVApplication::sharedApplication()->infoLabelsAreEnabled());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("preferences_transparency_gridSize")), 0);
    EXPECT_EQ(defaults().floatForKey(QStringLiteral("save_lastJpegQuality")), 0.0f);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("ZVGridSubdivisionsKey")), QStringLiteral("odd"));
}

TEST_F(DefaultSettingsTest, RemovedKeyComesBackAlone)
{
    ZVApplication::sharedApplication()->checkPreferences();
    // 3 differs from the default of 1, so a check that rewrote every key when one was missing
    // would show here.
    defaults().setInteger(3, QStringLiteral("imagesize_units"));
    defaults().removeObjectForKey(QStringLiteral("ZVGridSpaceKey"));
    ZVApplication::sharedApplication()->checkPreferences();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZVGridSpaceKey")), 50);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("imagesize_units")), 3);
}

TEST_F(DefaultSettingsTest, UpdateCheckTakesOverTheUpdatersOlderKey)
{
    // An invalid QVariant means that the key is not stored at all, which is not the same as a
    // stored false.
    struct Case {
        QVariant older;
        QVariant current;
        bool expected;
        bool olderRemains;
    };
    // With neither key the default is true. An older value alone is carried over, false included,
    // and its key removed. In the last row the older true must neither replace the current false
    // nor be removed.
    const Case cases[] = {
        {QVariant(), QVariant(), true, false},
        {QVariant(false), QVariant(), false, false},
        {QVariant(true), QVariant(), true, false},
        {QVariant(true), QVariant(false), false, true}, // our key present: nothing is done
    };
    for (const Case& c : cases) {
        // The fixture clears only around the whole test. Without this, the current key written in
        // one case would still be there in the next and stop the older one from being taken over.
        clearEverything();
        if (c.older.isValid())
            defaults().setObject(c.older, UpdaterCheckAtLaunchKey);
        if (c.current.isValid())
            defaults().setObject(c.current, CheckOnStartupKey);
        ZVApplication::sharedApplication()->checkPreferences();
        EXPECT_EQ(defaults().boolForKey(CheckOnStartupKey), c.expected);
        EXPECT_EQ(defaults().objectForKey(UpdaterCheckAtLaunchKey).isValid(), c.olderRemains);
    }
}

} // namespace

}  // namespace DefaultSettingsTest
