// The presets library: the file in the application-support folder, its
// defaults, lookups, unique names, imports, the pop-up, edit mode and units.
#include "app/ZVImagePresetsManager.h"
#include "controls/ZVPlatformPopUpButton.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace ZVImagePresetsManagerTest {

namespace {

using P = ZVImagePreset;
using Manager = ZVImagePresetsManager;

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to the caller.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes raw bytes, so a test can put something on disk that is no property list at all. It returns
// void because ASSERT_TRUE may only be used in a void function; a failure there leaves this
// helper, not the calling test.
void writeContents(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, and a test's data folder does not exist until
    // something is written into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Goes through a real preset, so the dictionary has the keys the manager reads, an ID among them.
// Sizes are in pixels: {8.5, 11} passed here means 8.5 by 11 pixels. Tests that need a bad entry
// spoil one key of the result afterwards.
QVariantMap presetDictionary(const QString& title, std::int32_t group, platform::Size size = {640, 480},
                             float resolution = 72)
{
    return P::newPresetWithTitle(title, group, size, P::Pixels, resolution, P::PixelsPerInch)->representationDictionary();
}

// Serves both file kinds of these tests: a whole library, with a list under each group key, and a
// single exported preset, whose dictionary is the top level itself.
void writeLibrary(const QString& path, const QVariantMap& library)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(platform::PropertyList::writeFile(library, path, platform::PropertyListFormat::XML));
}

// Keeps the order of the list, so comparing the result with a QStringList checks the order of the
// presets as well as which ones are there.
QStringList titles(const Manager::PresetList& presets)
{
    QStringList result;
    for (const auto& preset : presets)
        result.append(preset->getTitle());
    return result;
}

// Catches failed platform assertions for as long as it lives, which lets a test provoke one and
// compare its text. The handler is global, so keep the recorder in a narrow scope: assertions
// raised elsewhere in that time would be collected here too.
class AssertionRecorder {
public:
    AssertionRecorder()
    {
        // The handler holds this object's address, so the recorder must stay where it was built.
        // The destructor puts the previous handler back before the message list is destroyed.
        m_previous = platform::setAssertionHandler([this](const char*, int, const QString& m) { messages.append(m); });
    }
    ~AssertionRecorder() { platform::setAssertionHandler(m_previous); }
    QStringList messages;

private:
    platform::AssertionHandler m_previous;
};

// Each test gets its own data folder, so its library starts missing.
class PresetsLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        // The running test's name keeps the folders apart, for example
        // ".../presets-LookupsByIDAndTitleAndUniqueNames". Two tests of this fixture therefore
        // never see each other's library.
        m_dataHome = zvtest::isolatedRoot() + QStringLiteral("/presets-")
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        qputenv("XDG_DATA_HOME", m_dataHome.toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        // Done here and not just in the test that changes the paths, because a failed ASSERT
        // leaves that test early and the next one would find no bundle resources.
        platform::Bundle::mainBundle().setSearchPathsForTesting({});
    }

    // Spelled out without asking the manager, so that the first test can hold the manager's own
    // path against it.
    QString libraryPath() const { return m_dataHome + QStringLiteral("/Zanvora/ImagePresets.zvimagepresets"); }
    // Looked up afresh on each call, so the answer follows the search paths in force at that
    // moment.
    QString defaultsPath() const
    {
        return platform::Bundle::mainBundle().pathForResource(QStringLiteral("ZVDefaultImagePresets"), QStringLiteral("zvdip"));
    }

    // A library of the given titles per group (the rest empty), loaded.
    void loadLibrary(Manager& manager, const std::vector<std::pair<int, QString>>& presets)
    {
        QVariantMap library;
        for (const auto& [group, title] : presets) {
            const QString key = Manager::libraryKeyForGroup(group);
            // A key that is not there yet gives an empty list, so the first title of a group
            // starts its list and later ones are appended: {0, "VGA"}, {0, "SVGA"} end up in that
            // order under one key.
            QVariantList list = library.value(key).toList();
            list.append(presetDictionary(title, group));
            // The list above is a copy; without this insert the appended preset would be lost.
            library.insert(key, list);
        }
        // The file has to exist before the manager loads, or it would bring in the defaults
        // instead of the given titles.
        writeLibrary(libraryPath(), library);
        manager.loadSavedPresetsIfNeeded();
        ASSERT_TRUE(manager.savedPresetsLoaded());
    }

    QString m_dataHome;
    QByteArray m_savedDataHome;
};

TEST_F(PresetsLibrary, FirstUseCopiesTheDefaultsAndReadsThemOnce)
{
    // The byte comparison below needs a real file on its right-hand side, so the test stops here
    // if the bundle has no defaults.
    ASSERT_FALSE(defaultsPath().isEmpty());
    Manager manager;
    EXPECT_EQ(Manager::_savedImagePresetsFilePath(), libraryPath());
    manager.loadSavedPresetsIfNeeded();
    ASSERT_TRUE(manager.savedPresetsLoaded());
    EXPECT_EQ(contentsOf(libraryPath()), contentsOf(defaultsPath())); // byte for byte
    for (int group = 0; group < Manager::groupCount; ++group) {
        const auto presets = manager.savedPresetsInGroup(group);
        EXPECT_FALSE(presets.isEmpty()) << group;
        for (const auto& preset : presets) {
            EXPECT_EQ(preset->getGroup(), group);
            EXPECT_EQ(preset->getID().length(), P::generatedIDLength); // stable from the first run
        }
    }
    // Remembered before the file is emptied, to show that the second load call leaves the lists in
    // memory as they were.
    const QString firstID = manager.savedPresetsInGroup(0).value(0)->getID();

    writeLibrary(libraryPath(), {}); // read once per run: a later change is not seen
    manager.loadSavedPresetsIfNeeded();
    EXPECT_EQ(manager.savedPresetsInGroup(0).value(0)->getID(), firstID);

    // A fresh manager plays the next launch. The emptied library still exists as a file, so it is
    // read as it stands and the defaults are not copied over it: a user who deleted every preset
    // does not get them back.
    Manager nextRun;
    nextRun.loadSavedPresetsIfNeeded();
    EXPECT_TRUE(nextRun.savedPresetsInGroup(0).isEmpty());
}

TEST_F(PresetsLibrary, SavesAtomicallyAndReloadsTheSameLists)
{
    Manager manager;
    loadLibrary(manager, {{0, "VGA"}, {3, "Letter"}});
    // Goes into the list in memory; the file on disk still holds just VGA and Letter until the
    // save below.
    manager.addNewPresetToOriginalsWithTitle(QStringLiteral("Poster"), P::PrintGroup, 50, 70, P::Centimeters, 150,
                                             P::PixelsPerInch);
    ASSERT_TRUE(manager.saveImagePresetsToFile());
    EXPECT_TRUE(contentsOf(libraryPath()).startsWith("<?xml"));
    // An exact match of the folder's files, so a temporary file left behind by the save would fail
    // here.
    EXPECT_EQ(QDir(m_dataHome + "/Zanvora").entryList(QDir::Files), QStringList{"ImagePresets.zvimagepresets"});

    Manager nextRun;
    nextRun.loadSavedPresetsIfNeeded();
    EXPECT_EQ(titles(nextRun.savedPresetsInGroup(3)), (QStringList{"Letter", "Poster"}));
    for (int group = 0; group < Manager::groupCount; ++group) {
        const auto before = manager.savedPresetsInGroup(group);
        const auto after = nextRun.savedPresetsInGroup(group);
        // Has to stop the test on a mismatch, since the loop below indexes the second list with
        // the first one's positions.
        ASSERT_EQ(before.size(), after.size());
        // The reloaded presets are different objects, so they are compared by content and not by
        // pointer.
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_TRUE(after[i]->isEqualTo(before[i].get())) << after[i]->description().toStdString();
    }
}

// A manager that has not read the library knows just what was added to it since. Writing that out
// would replace the user's presets with this one entry, so the save is refused and no file is
// created.
TEST_F(PresetsLibrary, NothingIsSavedBeforeTheLibraryWasRead)
{
    Manager manager;
    manager.addNewPresetToOriginalsWithTitle(QStringLiteral("Lonely"), P::OtherGroup, 10, 10, 0, 72, 0);
    EXPECT_FALSE(manager.saveImagePresetsToFile());
    EXPECT_FALSE(QFileInfo::exists(libraryPath()));
}

TEST_F(PresetsLibrary, AnUnreadableLibraryIsKeptAsideAndReplacedByTheDefaults)
{
    writeContents(libraryPath(), "not a property list");
    Manager manager;
    manager.loadSavedPresetsIfNeeded();
    ASSERT_TRUE(manager.savedPresetsLoaded());
    EXPECT_FALSE(manager.savedPresetsInGroup(0).isEmpty());
    // The end of the backup's name is left open by the pattern, and the test relies on nothing but
    // the fixed part before it.
    const QStringList backups = QDir(m_dataHome + "/Zanvora").entryList({"ImagePresets.zvimagepresets.unreadable-*"});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(contentsOf(m_dataHome + "/Zanvora/" + backups[0]), QByteArray("not a property list"));

    // Saving is allowed again once the defaults have taken the place of the bad file, and the next
    // run reads the saved library normally.
    ASSERT_TRUE(manager.saveImagePresetsToFile());
    Manager nextRun;
    nextRun.loadSavedPresetsIfNeeded();
    EXPECT_EQ(nextRun.savedPresetsInGroup(0).size(), manager.savedPresetsInGroup(0).size());
}

TEST_F(PresetsLibrary, BadElementsAreLeftOutAndTheKeyDecidesTheList)
{
    // Starts from a valid dictionary and spoils one value, so the zero resolution is the single
    // reason for leaving this element out.
    QVariantMap zeroResolution = presetDictionary("Broken", 1);
    zeroResolution.insert("RESOLUTION", 0.0);
    writeLibrary(libraryPath(), {
        {"PRESETS_WEB", QVariantList{presetDictionary("Banner", 1), zeroResolution, QStringLiteral("junk"),
                                     presetDictionary("Stray", 4)}},
        {"PRESETS_PRINT", QStringLiteral("not a list")},
    });
    Manager manager;
    manager.loadSavedPresetsIfNeeded();
    // Of the four elements two survive. "Stray" says group 4 in its own dictionary but was stored
    // under the key of group 1, and that is where it is listed.
    EXPECT_EQ(titles(manager.savedPresetsInGroup(1)), (QStringList{"Banner", "Stray"}));
    // A value that is no list leaves its group empty and does not harm the other groups.
    EXPECT_TRUE(manager.savedPresetsInGroup(3).isEmpty());
}

TEST_F(PresetsLibrary, MissingDefaultsFailTheAssertionAndTheLoadIsTriedAgain)
{
    // The folder does not exist, so the lookup of the default presets finds nothing.
    platform::Bundle::mainBundle().setSearchPathsForTesting({m_dataHome + "/no-resources"});
    Manager manager;
    {
        AssertionRecorder recorder;
        manager.loadSavedPresetsIfNeeded();
        // Comparing the whole list also proves that the assertion fires exactly once for one load.
        EXPECT_EQ(recorder.messages, QStringList{"Default Image Presets could not be created."});
    }
    EXPECT_FALSE(manager.savedPresetsLoaded());
    EXPECT_FALSE(manager.saveImagePresetsToFile());
    EXPECT_FALSE(QFileInfo::exists(libraryPath()));
    EXPECT_FALSE(Manager::_generateDefaultImagePresetsFileAtPath(QString()));

    platform::Bundle::mainBundle().setSearchPathsForTesting({});
    // The same manager is used again: a failed load must not count as done, or presets would be
    // missing until the next launch.
    manager.loadSavedPresetsIfNeeded();
    EXPECT_TRUE(manager.savedPresetsLoaded());
}

// Seven items come from three presets: two of group 0, a separator, one of group 2, a separator,
// then Clipboard and Custom. The empty groups 1, 3 and 4 add neither items nor separators.
TEST_F(PresetsLibrary, PopUpListsTheGroupsWithSeparatorsThenClipboardAndCustom)
{
    Manager manager;
    loadLibrary(manager, {{0, "VGA"}, {0, "SVGA"}, {2, "Postcard"}});
    ZVPlatformPopUpButton popUp;
    manager.reloadPopup(&popUp);
    const QList<ZVMenuItem>& items = popUp.popUpCell()->menu();
    ASSERT_EQ(items.size(), 7);
    // Preset tags count on across the groups and skip separators, so Postcard is at index 3 but
    // has tag 2. Separators are checked for their flag alone.
    const std::tuple<QString, int, bool> expected[] = {
        {"VGA", 0, false}, {"SVGA", 1, false}, {"", 0, true}, {"Postcard", 2, false}, {"", 0, true},
        {"Clipboard", 113998, false}, {"Custom", 113999, false},
    };
    for (int i = 0; i < 7; ++i) {
        const auto& [title, tag, separator] = expected[i];
        EXPECT_EQ(items[i].separator, separator) << i;
        if (separator)
            continue;
        EXPECT_EQ(items[i].title, title);
        EXPECT_EQ(items[i].tag, tag);
    }
    const auto postcard = items[3].representedObject.value<P::Pointer>();
    // The item carries the very preset object of the manager's list, not a copy of it.
    EXPECT_EQ(postcard, manager.savedPresetsInGroup(2).value(0));
    EXPECT_FALSE(items[5].representedObject.isValid());

    Manager empty;
    loadLibrary(empty, {});
    // Refilling the same pop-up must drop the seven old items. With no presets there is no
    // separator above Clipboard either.
    empty.reloadPopup(&popUp);
    ASSERT_EQ(popUp.numberOfItems(), 2);
    EXPECT_EQ(popUp.popUpCell()->itemAtIndex(0)->tag, 113998);
    EXPECT_EQ(popUp.popUpCell()->itemAtIndex(1)->tag, 113999);
}

TEST_F(PresetsLibrary, LookupsByIDAndTitleAndUniqueNames)
{
    Manager manager;
    // "Banner" and "banner" differ just in case, and "Banner-1" already holds the first suffix.
    // The lookups and the unique names below depend on both.
    loadLibrary(manager, {{1, "Banner"}, {1, "Banner-1"}, {4, "banner"}});
    const auto banner = manager.savedPresetsInGroup(1).value(0);
    EXPECT_EQ(manager.presetWithID(banner->getID()), banner); // not listed yet: found by searching
    // Titles must match exactly: the lower-case name skips both presets of group 1, and a trailing
    // space is enough to find nothing.
    EXPECT_EQ(manager.presetWithName(QStringLiteral("banner")), manager.savedPresetsInGroup(4).value(0));
    EXPECT_FALSE(manager.presetWithName(QStringLiteral("Banner ")));
    EXPECT_FALSE(manager.presetWithID(QString()));
    EXPECT_FALSE(manager.presetWithName(QString()));

    // "Banner" is taken and so is "Banner-1", which makes "Banner-2" the first free name. A free
    // name such as "Poster" comes back unchanged.
    EXPECT_EQ(manager.uniquePresetNameForString(QStringLiteral("Banner")), QStringLiteral("Banner-2"));
    EXPECT_EQ(manager.uniquePresetNameForString(QStringLiteral("Poster")), QStringLiteral("Poster"));
    // Uniqueness is judged by the titles as they are now, so renaming the preset frees "Banner"
    // although "Banner-1" is still there.
    manager.savedPresetsInGroup(1).value(0)->setTitle(QStringLiteral("Old Banner"));
    EXPECT_EQ(manager.uniquePresetNameForString(QStringLiteral("Banner")), QStringLiteral("Banner"));

    const auto stray = manager.addNewPresetToOriginalsWithTitle(QStringLiteral("Stray"), 9, 1, 1, 0, 72, 0);
    ASSERT_TRUE(stray);
    EXPECT_FALSE(manager.presetWithName(QStringLiteral("Stray"))); // made, kept nowhere
}

TEST_F(PresetsLibrary, ImportsGetANewIDAndAUniqueTitleAtTheEndOfTheirGroup)
{
    Manager manager;
    loadLibrary(manager, {{3, "Letter"}, {3, "A4"}});
    const QVariantMap letter = presetDictionary("Letter", 3, {8.5, 11}, 300);
    const QString file = m_dataHome + "/Letter.zvip";
    writeLibrary(file, letter);

    ASSERT_TRUE(manager.loadPresetFromFile(file));
    // The same file a second time must give a second preset, not replace the first. "Letter" is
    // taken, so the imports become "Letter-1" and then "Letter-2".
    ASSERT_TRUE(manager.loadPresetFromFile(file));
    const auto print = manager.savedPresetsInGroup(3);
    EXPECT_EQ(titles(print), (QStringList{"Letter", "A4", "Letter-1", "Letter-2"}));
    EXPECT_NE(print[2]->getID(), letter.value("ID").toString());
    EXPECT_NE(print[2]->getID(), print[3]->getID());
    EXPECT_EQ(print[3]->getSize(), (platform::Size{8.5, 11}));

    // Overwrites the one import file with the given dictionary and turns the result round, so true
    // means the import was refused.
    const auto refuse = [&](const QVariantMap& dictionary) {
        writeLibrary(file, dictionary);
        return !manager.loadPresetFromFile(file);
    };
    QVariantMap noResolution = letter;
    noResolution.insert("RESOLUTION", 0.0);
    QVariantMap noGroup = letter;
    // Unlike a library, a single preset file has no group key to decide the list, so a GROUP that
    // matches none is a reason to refuse it.
    noGroup.insert("GROUP", 7);
    QVariantMap noTitle = letter;
    noTitle.remove("TITLE");
    EXPECT_TRUE(refuse(noResolution));
    EXPECT_TRUE(refuse(noGroup));
    EXPECT_TRUE(refuse(noTitle));
    writeContents(file, "garbage");
    EXPECT_FALSE(manager.loadPresetFromFile(file));
    EXPECT_FALSE(manager.loadPresetFromFile(m_dataHome + "/missing.zvip"));
    // Two originals and two good imports; none of the refused files left a preset behind.
    EXPECT_EQ(manager.savedPresetsInGroup(3).size(), 4);
}

TEST_F(PresetsLibrary, EditModeWorksOnCopiesUntilCommitted)
{
    Manager manager;
    loadLibrary(manager, {{0, "VGA"}, {3, "Letter"}});
    ZVPlatformPopUpButton popUp;
    // Filling the pop-up also fills the map from IDs to presets, which the last part of this test
    // depends on.
    manager.reloadPopup(&popUp);
    const auto saved = manager.savedPresetsInGroup(0).value(0);

    manager._saveEditablePresets();
    ASSERT_TRUE(manager.isInEditMode());
    // The copy keeps the ID of its original, so in edit mode the same lookup leads to the copy and
    // changes to it do not touch the saved preset.
    const auto copy = manager.presetWithID(saved->getID());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, saved);
    copy->setTitle(QStringLiteral("Renamed"));
    // The result points to the list that holds the given preset, found by the object itself; null
    // belongs to no list and gives null.
    ASSERT_TRUE(manager._private_arrayForPreset(copy.get()));
    EXPECT_EQ(manager._private_arrayForPreset(copy.get())->value(0), copy);
    EXPECT_FALSE(manager._private_arrayForPreset(nullptr));
    const QString file = m_dataHome + "/Web.zvip";
    writeLibrary(file, presetDictionary("Imported", 1));
    // An import during edit mode joins the editable lists, so Cancel can discard it like any other
    // change.
    ASSERT_TRUE(manager.loadPresetFromFile(file));
    EXPECT_EQ(titles(manager.editablePresetsInGroup(1)), QStringList{"Imported"});
    EXPECT_TRUE(manager.savedPresetsInGroup(1).isEmpty());

    manager._releaseEditablePresets(); // Cancel
    EXPECT_FALSE(manager.isInEditMode());
    EXPECT_EQ(manager.presetWithID(saved->getID()), saved);
    EXPECT_EQ(saved->getTitle(), QStringLiteral("VGA"));

    manager._saveEditablePresets();
    manager.presetWithID(saved->getID())->setTitle(QStringLiteral("Renamed"));
    manager._copyEditablePresets(); // OK
    // Committing puts the edited copies in the place of the saved presets, while the old object in
    // "saved" keeps its title VGA. That is why the next lookup can still tell the two apart.
    EXPECT_EQ(titles(manager.savedPresetsInGroup(0)), QStringList{"Renamed"});
    EXPECT_EQ(manager.presetWithID(saved->getID()), saved); // the pop-up's map, until it is refilled
    manager.reloadPopup(&popUp);
    EXPECT_EQ(manager.presetWithID(saved->getID())->getTitle(), QStringLiteral("Renamed"));
    EXPECT_EQ(popUp.popUpCell()->itemAtIndex(0)->title, QStringLiteral("Renamed"));
}

TEST(ZVImagePresetsManager, ConvertsBetweenPixelsInchesAndCentimetres)
{
    // At 150 pixels per inch, 300 pixels are 300 / 150 = 2 inches, or 2 * 2.54 = 5.08 cm, and the
    // inverse rows go back. Equal units, and the unknown unit 7 on either side, return the value
    // unchanged.
    const struct {
        float value;
        int from, to;
        float resolution;
        int resolutionUnit;
        float expected;
    } cases[] = {
        {300, P::Pixels, P::Inches, 150, P::PixelsPerInch, 2},
        {300, P::Pixels, P::Centimeters, 150, P::PixelsPerInch, 5.08f},
        {2, P::Inches, P::Centimeters, 150, P::PixelsPerInch, 5.08f},
        {5.08f, P::Centimeters, P::Inches, 150, P::PixelsPerInch, 2},
        {5.08f, P::Centimeters, P::Pixels, 150, P::PixelsPerInch, 300},
        {2, P::Inches, P::Pixels, 150, P::PixelsPerInch, 300},
        {100, P::Pixels, P::Pixels, 150, P::PixelsPerInch, 100},
        {100, P::Pixels, 7, 150, P::PixelsPerInch, 100},
        {100, 7, P::Inches, 150, P::PixelsPerInch, 100},
        {100, P::Pixels, P::Centimeters, 100, P::PixelsPerCentimeter, 1}, // 100 px at 100 px/cm
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Manager::_private_convertValue(c.value, c.from, c.to, c.resolution, c.resolutionUnit), c.expected,
                    1e-4)
            << c.value << " " << c.from << "->" << c.to;
    // 59.055 pixels per centimetre are about 150 per inch: 2 inches are 5.08 cm, and 5.08 * 59.055
    // = 299.9994. The rounded resolution misses 300 by more than the 1e-4 used above, hence the
    // wider tolerance.
    EXPECT_NEAR(Manager::_private_convertValue(2, P::Inches, P::Pixels, 59.055f, P::PixelsPerCentimeter), 300, 0.01);
    // A zero resolution is not caught by the conversion: 300 / 0 gives infinity, so callers have
    // to keep zero out.
    EXPECT_TRUE(std::isinf(Manager::_private_convertValue(300, P::Pixels, P::Inches, 0, P::PixelsPerInch)));
}

} // namespace

}  // namespace ZVImagePresetsManagerTest
