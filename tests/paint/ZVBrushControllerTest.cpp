// The brush controller over collection files: start-up provisioning and the
// choice of collection, selection, saving, following renames, the commands,
// the keyboard steps and the change notification.

#include "BrushCollectionTestSupport.h"

#include "app/ZVMainMenu.h"

#include <QAction>
#include <QDirIterator>

namespace ZVBrushControllerTest {

using namespace brushtest;

namespace {

// Both fixtures are empty so that the two suites can share one set-up. The start tests lay out
// files and stored settings first, because the first call of radii() or controller() starts the
// controller under test. The tests of the second suite open with startWith() instead and work on a
// controller that already has a list.
class ZVBrushControllerStartTest : public CollectionFixture {};
class ZVBrushControllerTest : public CollectionFixture {};

// Walks subfolders too and includes hidden files, so a stray temporary file makes a comparison
// fail. The paths are relative to the folder, and they are sorted because a directory walk has no
// fixed order. Folders themselves are not listed.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << QDir(folder).relativeFilePath(walk.next());
    files.sort();
    return files;
}

QAction* itemWithTag(int tag)
{
    // The application object owns the item, so callers can pass it on inline without deleting it.
    auto* item = new QAction(qApp);
    ZVMainMenu::setTagOfItem(item, tag);
    return item;
}

// An editor whose sheet is open on a brush of its own.
class EditingEditor : public ZVBrushEditor {
public:
    bool isEditingInProgress() const override { return editing; }
    ZVPaintingBrush::Pointer currentBrush() const override { return brush; }
    void brushSheetCancel() override
    {
        // Clearing the flag makes the fake behave like a closed sheet: isEditingInProgress()
        // answers false from here on. A second close that still reached this method would show up
        // as a second count in cancels.
        editing = false;
        ++cancels;
    }
    // Records the holder instead of opening a sheet, so a test can check which brush the command
    // passed on.
    void showEditBrushSheetForWindow(QWidget*, const ZVBrushHolder::Pointer& holder) override { edited = holder; }
    void showNewBrushSheetForWindow(QWidget*) override { ++newSheets; }

    bool editing = true;
    int cancels = 0;
    int newSheets = 0;
    ZVBrushHolder::Pointer edited;
    ZVPaintingBrush::Pointer brush = ZVPaintingBrush::init();
};

} // namespace

// The user folder starts without collections. Both default files must arrive there, and the path
// at the end must be that of the copy in the user folder, not of the file in the defaults folder.
TEST_F(ZVBrushControllerStartTest, AFreshFolderGetsTheDefaultsAndLoadsDefault)
{
    writeCollection(defaultsFolder() + "/Default.zvb", {5, 10});
    writeCollection(defaultsFolder() + "/Round.zvb", {30});
    EXPECT_EQ(radii(), (std::vector<double>{5, 10}));
    EXPECT_EQ(filesUnder(userFolder()), (QStringList{"Default.zvb", "Round.zvb"}));
    EXPECT_EQ(lastLoaded(), "Default");
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Default.zvb"));
}

TEST_F(ZVBrushControllerStartTest, TheLastLoadedNameWinsWhenItLoads)
{
    writeCollection(defaultsFolder() + "/Default.zvb", {5, 10});
    writeCollection(defaultsFolder() + "/Round.zvb", {30});
    // The name is stored without folder or extension and has to be in place before radii() starts
    // the controller. Default.zvb would load as well, so getting 30 rather than 5 and 10 shows
    // that the stored name goes first.
    painttest::defaults().setObject(QStringLiteral("Round"), ZVBrushController::LastLoadedCollectionKey);
    EXPECT_EQ(radii(), std::vector<double>{30});

    // A name that loads nothing, or that would lead out of the folder, falls back on Default.
    for (const QString name : {"Missing", "../Brushes/Round"}) {
        // The running controller has already chosen its collection. Releasing it makes the next
        // radii() go through start-up again, now with the name stored in between.
        ZVBrushController::releaseSharedInstance();
        painttest::defaults().setObject(name, ZVBrushController::LastLoadedCollectionKey);
        EXPECT_EQ(radii(), (std::vector<double>{5, 10})) << name.toStdString();
    }
}

// The single old file and the supplied defaults both lay claim to the name Default.zvb. The old
// brushes 77, 78 and 79 must win over 5 and 10, the old file must be gone from its former place,
// and Round.zvb must still be copied beside it.
TEST_F(ZVBrushControllerStartTest, TheOldFileBecomesDefaultAndIsNotOverwritten)
{
    writeCollection(defaultsFolder() + "/Default.zvb", {5, 10});
    writeCollection(defaultsFolder() + "/Round.zvb", {30});
    writeCollection(supportFolder() + "/Brushes.zvb", {77, 78, 79});
    EXPECT_EQ(radii(), (std::vector<double>{77, 78, 79}));
    EXPECT_FALSE(QFile::exists(supportFolder() + "/Brushes.zvb"));
    EXPECT_EQ(filesUnder(userFolder()), (QStringList{"Default.zvb", "Round.zvb"}));
}

// The one collection lies in a subfolder, and that is enough to count the user folder as
// provisioned. No default file is added, and with no Default.zvb to load, the nested collection is
// the one opened.
TEST_F(ZVBrushControllerStartTest, ACollectionAnywhereInTheFolderStopsTheCopying)
{
    writeCollection(defaultsFolder() + "/Default.zvb", {5, 10});
    writeCollection(userFile("Mine/Deep.zvb"), {40});
    EXPECT_EQ(radii(), std::vector<double>{40});
    EXPECT_EQ(filesUnder(userFolder()), QStringList{"Mine/Deep.zvb"});
}

// Start-up must get past a Default.zvb that cannot be read and go on to B.zvb. The unreadable file
// has to keep its bytes: falling back must neither repair nor replace it.
TEST_F(ZVBrushControllerStartTest, ABadDefaultFallsToTheFirstCollectionThatLoads)
{
    writeBytes(userFile("Default.zvb"), "not a database at all");
    writeCollection(userFile("B.zvb"), {12});
    EXPECT_EQ(radii(), std::vector<double>{12});
    EXPECT_EQ(bytesOf(userFile("Default.zvb")), QByteArray("not a database at all"));
}

TEST_F(ZVBrushControllerStartTest, TheStoredIndexSelectsWithinTheList)
{
    // An empty stored value means that the key is missing, which differs from a stored 0. A
    // missing key acts like index 4: with five brushes it selects 4, with three it lies outside 0
    // to 2 and gives 0. Stored values outside the list, such as 12 or -1 with five brushes, give 0
    // too.
    struct Case {
        std::optional<int> stored;
        int count;
        int selected;
    };
    for (const Case c : {Case{12, 5, 0}, Case{std::nullopt, 5, 4}, Case{std::nullopt, 3, 0}, Case{2, 5, 2},
                         Case{-1, 5, 0}}) {
        // Each case needs a start-up of its own, since the stored index is read for a newly loaded
        // list. The old controller goes before the file and the setting for the next case are
        // written.
        ZVBrushController::releaseSharedInstance();
        // This local list hides the helper radii() within the loop, so the checks below ask the
        // controller directly.
        std::vector<double> radii;
        for (int i = 0; i < c.count; ++i)
            radii.push_back(10 + i);
        writeCollection(userFile("Default.zvb"), radii);
        if (c.stored)
            painttest::defaults().setInteger(*c.stored, ZVBrushController::SelectedBrushIndexKey);
        else
            painttest::defaults().removeObjectForKey(ZVBrushController::SelectedBrushIndexKey);
        EXPECT_EQ(controller().selectedBrushIndex(), c.selected) << c.count;
        // The index actually used is also written back. After the first case the settings hold 0
        // instead of the 12 that was put there.
        EXPECT_EQ(storedIndex(), c.selected);
        QFile::remove(userFile("Default.zvb"));
    }
}

// Moving the last brush to the front gives every brush a new position. The file must then carry
// the numbers 0 to 3 without gaps, and the holders in memory must agree with it, so that reading
// by num gives back the order of the list.
TEST_F(ZVBrushControllerTest, ASaveNumbersTheFileInListOrder)
{
    startWith({10, 11, 12, 13});
    controller().exchangeBrushesWithNumbers({3}, 0);
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), (std::vector<double>{13, 10, 11, 12}));
    EXPECT_EQ(integersInFile(userFile("Default.zvb"), "SELECT num FROM ZVBrushHolder ORDER BY num"),
              (std::vector<qint64>{0, 1, 2, 3}));
    for (std::size_t i = 0; i < controller().brushes().size(); ++i)
        EXPECT_EQ(controller().brushes()[i]->num(), qint64(i));
}

TEST_F(ZVBrushControllerTest, LoadingSavesTheCurrentCollectionFirst)
{
    startWith({10, 11});
    writeCollection(userFile("Other.zvb"), {50});
    // The size step changes the brush in memory without a save being asked for. It gives the load
    // something to lose: if the old collection were not written first, Default.zvb would still
    // hold the radii from startWith().
    controller().increaseCurrentBrushSize();
    // Taken as a copy before the load, because radii() reads the current list and that belongs to
    // Other.zvb afterwards.
    const auto before = radii();
    ASSERT_TRUE(controller().loadCollectionAtPath(userFile("Other.zvb")));
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), before);
    EXPECT_EQ(lastLoaded(), "Other");
    EXPECT_EQ(radii(), std::vector<double>{50});
}

TEST_F(ZVBrushControllerTest, ARenameInTheFolderIsFollowedAndAMoveOutLoadsAnother)
{
    startWith({10, 11});
    writeCollection(userFile("Other.zvb"), {50});
    // Leaves an unsaved change, so that the checks after the rename can tell a followed file from
    // one that was merely loaded again.
    controller().increaseCurrentBrushSize();
    const auto stepped = radii();

    ASSERT_TRUE(QFile::rename(userFile("Default.zvb"), userFile("Renamed.zvb")));
    // The controller learns of the rename some time after it happens, so the test waits until the
    // stored name changes before it looks at anything else.
    EXPECT_TRUE(zvtest::waitFor([] { return lastLoaded() == "Renamed"; }));
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Renamed.zvb"));
    EXPECT_EQ(radii(), stepped);
    // Unsaved steps went into the renamed file.
    EXPECT_EQ(radiiInFile(userFile("Renamed.zvb")), stepped);

    QDir().mkpath(outsideFolder());
    // Leaving the folder is treated differently from a rename within it. The file is not followed;
    // Other.zvb, the one collection still in the folder, is loaded in its place. The file that was
    // moved out keeps the stepped brushes it had.
    ASSERT_TRUE(QFile::rename(userFile("Renamed.zvb"), outsideFolder() + "/Away.zvb"));
    EXPECT_TRUE(zvtest::waitFor([] { return lastLoaded() == "Other"; }));
    EXPECT_EQ(radii(), std::vector<double>{50});
    EXPECT_EQ(radiiInFile(outsideFolder() + "/Away.zvb"), stepped);
}

// A taken name gets a number, starting at 2: Pencils.zvb exists, so the first new file is "Pencils
// 2" and the next one "Pencils 3". The existing Pencils.zvb must keep its one brush of radius 3.
TEST_F(ZVBrushControllerTest, NewCollectionsTakeTheNextFreeName)
{
    startWith({10});
    writeCollection(userFile("Pencils.zvb"), {3});
    ASSERT_TRUE(controller().createAndLoadNewCollectionWithName("Pencils"));
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Pencils 2.zvb"));
    EXPECT_EQ(lastLoaded(), "Pencils 2");
    EXPECT_TRUE(controller().brushes().empty());
    // An empty collection is a valid state with no selected brush, so code that uses
    // selectedBrush() has to allow for null.
    EXPECT_EQ(controller().selectedBrush(), nullptr);
    ASSERT_TRUE(controller().createAndLoadNewCollectionWithName("Pencils"));
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Pencils 3.zvb"));
    EXPECT_EQ(radiiInFile(userFile("Pencils.zvb")), std::vector<double>{3});

    platform::Error error;
    // A name with a path in it is refused with an error in the collection domain. The refusal
    // comes before anything is switched: the collection made just above stays current.
    EXPECT_FALSE(controller().createAndLoadNewCollectionWithName("../Escape", &error));
    EXPECT_EQ(error.domain(), ZVBrushCollectionErrorDomain);
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Pencils 3.zvb"));
}

TEST_F(ZVBrushControllerTest, ADraggedOutFileHoldsCopiesInOrder)
{
    startWith({10, 11, 12});
    const QString dragged = outsideFolder() + "/Dragged.zvb";
    QDir().mkpath(outsideFolder());
    const auto& brushes = controller().brushes();
    // The file follows the order of the array passed in, not the order of the list: brushes 2 and
    // 0 are written as 12, 10. The current collection is left as it is.
    ASSERT_TRUE(controller().saveBrushesArray({brushes[2], brushes[0]}, dragged));
    const QByteArray written = bytesOf(dragged);
    EXPECT_EQ(radiiInFile(dragged), (std::vector<double>{12, 10}));
    // Deleting a brush that was also written out shows that the file holds copies. Its bytes must
    // not change when the list does.
    controller().deleteBrush(brushes[2]);
    EXPECT_EQ(radii(), (std::vector<double>{10, 11}));
    EXPECT_EQ(bytesOf(dragged), written);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(filesUnder(outsideFolder()), QStringList{"Dragged.zvb"});
    // The folder "none" does not exist. Saving reports failure instead of creating it.
    EXPECT_FALSE(controller().saveBrushesArray({controller().brushes()[0]}, outsideFolder() + "/none/x.zvb"));
}

TEST_F(ZVBrushControllerTest, ForeignFilesAreRefusedAndNothingChanges)
{
    startWith({10, 11, 12});
    // Moves the selection off the brush selected at start, so that a refused load which reset the
    // selection would be noticed.
    controller().selectNextBrush();
    const QByteArray current = bytesOf(userFile("Default.zvb"));
    const auto selected = controller().selectedBrush();

    writeBytes(userFile("Text.zvb"), "just some text, long enough to look like something");
    writeCollection(userFile("Cut.zvb"), {10, 20, 30, 40, 50, 60});
    // Keeps the intact bytes, from which the cases below cut pieces: the first 50 bytes, the first
    // half, and all but the last byte. Even a single missing byte has to be noticed.
    const QByteArray whole = bytesOf(userFile("Cut.zvb"));
    // The right table name is not enough. This table has only id and num; the next file lacks one
    // column of an otherwise good collection, and the last has a view where a table belongs, under
    // the same name.
    runSQL(userFile("Foreign.zvb"), "CREATE TABLE ZVBrushHolder (id INTEGER PRIMARY KEY, num INTEGER);");
    writeCollection(userFile("NoColumn.zvb"), {10});
    ASSERT_TRUE(runSQL(userFile("NoColumn.zvb"), "ALTER TABLE ZVBrushHolder DROP COLUMN thumbnailData"));
    writeCollection(userFile("AView.zvb"), {10});
    ASSERT_TRUE(runSQL(userFile("AView.zvb"), "DROP TABLE ZVBrushAttributesHolder;"
                                              "CREATE VIEW ZVBrushAttributesHolder AS SELECT 1 AS id, x'' AS attributes"));

    struct Case {
        QString name;
        QByteArray bytes; // written over the file first, when not empty
    };
    const std::vector<Case> cases = {
        {"Text.zvb", {}},
        {"Cut.zvb", whole.left(50)},
        {"Cut.zvb", whole.left(whole.size() / 2)},
        {"Cut.zvb", whole.left(whole.size() - 1)},
        {"Foreign.zvb", {}},
        {"NoColumn.zvb", {}},
        {"AView.zvb", {}},
        {"Missing.zvb", {}},
    };
    for (const Case& c : cases) {
        // The three cut cases share one file, which is written anew for each. For the other cases
        // the file stays as prepared above, and Missing.zvb is not created at all.
        if (!c.bytes.isEmpty())
            writeBytes(userFile(c.name), c.bytes);
        // Read just before the attempt, so the comparison below shows that a refused file is not
        // altered by being opened.
        const QByteArray bad = bytesOf(userFile(c.name));
        platform::Error error;
        EXPECT_FALSE(controller().loadCollectionAtPath(userFile(c.name), false, &error)) << c.name.toStdString();
        EXPECT_EQ(error.domain(), ZVBrushCollectionErrorDomain);
        // The message has to name the file, and a reason has to come with it, so that the user can
        // tell which file was refused and why.
        EXPECT_TRUE(error.localizedDescription().contains(c.name)) << error.localizedDescription().toStdString();
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        EXPECT_EQ(bytesOf(userFile(c.name)), bad) << c.name.toStdString();
        EXPECT_EQ(lastLoaded(), "Default");
        // From here on the state from before the attempt is checked: the same selected holder, the
        // same three radii and an untouched current file. A load must therefore check the new file
        // fully before it gives up the old list.
        EXPECT_EQ(controller().selectedBrush(), selected);
        EXPECT_EQ(radii(), (std::vector<double>{10, 11, 12}));
        EXPECT_EQ(bytesOf(userFile("Default.zvb")), current);
    }
}

TEST_F(ZVBrushControllerTest, AFailedSaveLeavesTheFileAndTheListAndTriesAgain)
{
    startWith({10, 11});
    const QByteArray foreign = "replaced by something that is not a collection";
    // The current collection is replaced behind the controller's back. The next save must not
    // write over contents that are not a collection, yet the move itself stays in effect in
    // memory.
    writeBytes(userFile("Default.zvb"), foreign);
    controller().exchangeBrushesWithNumbers({1}, 0);
    EXPECT_EQ(bytesOf(userFile("Default.zvb")), foreign);
    EXPECT_EQ(radii(), (std::vector<double>{11, 10}));

    // With a proper collection back at the path, saving works again. The list in memory wins: the
    // file's single brush of radius 1 gives way to 11, 10, including the move whose save had
    // failed.
    writeCollection(userFile("Default.zvb"), {1});
    controller().saveBrushes();
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), (std::vector<double>{11, 10}));
}

TEST_F(ZVBrushControllerTest, SizeAndHardnessStep)
{
    struct Case {
        QString key;
        double from;
        bool increase;
        double to;
    };
    const QString size = brushkeys::radius;
    const QString hardness = brushkeys::hardness;
    // A step goes to the next mark rather than by a fixed amount: 9 goes up to 10, 12 down to 10.
    // Marks lie further apart for larger sizes, so 400 goes down to 300 but 399 to 350. Sizes stop
    // at 1 and 1000, hardness at 0 and 100; hardness 65 goes to 75 or 50, and -3 comes up to 0.
    const std::vector<Case> cases = {
        {size, 9, true, 10},       {size, 10, true, 15},       {size, 12, false, 10},   {size, 400, false, 300},
        {size, 399, false, 350},   {size, 1000, true, 1000},   {size, 1, false, 1},     {size, 49, true, 50},
        {size, 250, true, 300},    {hardness, 65, true, 75},   {hardness, 65, false, 50},
        {hardness, 100, false, 75}, {hardness, 0, false, 0},   {hardness, 100, true, 100}, {hardness, -3, true, 0},
    };
    startWith({10});
    for (const Case& c : cases) {
        const auto holder = c.key == size ? holderWithRadius(c.from) : holderWithRadius(10, c.from);
        // Puts the starting value into the selected brush itself, so every case runs on the same
        // holder and no file has to be loaded between cases.
        ZVBrushController::updateSettingsOfBrushHolder(*controller().selectedBrush(),
                                                      *ZVBrushController::paintingBrushFromBrushHolder(*holder));
        // Created after the starting value is set, so that it counts just what the step posts. One
        // notification is expected even where the value stays put, as with 1000 going up.
        painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
        if (c.key == size)
            c.increase ? controller().increaseCurrentBrushSize() : controller().decreaseCurrentBrushSize();
        else
            c.increase ? controller().increaseCurrentBrushHardness() : controller().decreaseCurrentBrushHardness();
        const QVariantMap settings =
            controller().selectedBrush()->attributesHolder().savedForm().value("settings").toMap();
        EXPECT_EQ(settings.value(c.key).toDouble(), c.to) << c.key.toStdString() << " " << c.from;
        EXPECT_EQ(changes.count, 1);
        if (c.key == size) {
            EXPECT_EQ(controller().selectedBrush()->sizeForThumbnail().toDouble(), c.to);
            // The brush used for painting is one wider than the rounded radius setting: a step to
            // 15 gives a width of 16. The check also shows that painting picks up the new size at
            // once.
            EXPECT_EQ(ZVBrushController::brushForPainting()->size().width, std::round(c.to) + 1);
        }
    }
}

TEST_F(ZVBrushControllerTest, DeletingSelectsTheNeighbourAndKeepsTheLastBrush)
{
    startWith({10, 11, 12});
    // Selecting the last brush covers the case with no following neighbour: after the deletion the
    // selection falls back from index 2 to 1.
    controller().setSelectedBrush(controller().brushes()[2]);
    QAction* deleteItem = itemWithTag(ZVBrushController::DeleteBrushTag);
    controller().brushContextMenuAction(deleteItem);
    EXPECT_EQ(radii(), (std::vector<double>{10, 11}));
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), (std::vector<double>{10, 11}));

    controller().setSelectedBrush(controller().brushes()[0]);
    controller().deleteBrush(controller().selectedBrush());
    EXPECT_EQ(radii(), std::vector<double>{11});
    EXPECT_EQ(controller().selectedBrushIndex(), 0);
    // With one brush left the menu item is disabled, and the direct call below is refused as well.
    // The rule holds in deleteBrush() itself and does not depend on the menu.
    EXPECT_FALSE(controller().validateMenuItem(deleteItem));
    controller().deleteBrush(controller().selectedBrush());
    EXPECT_EQ(radii(), std::vector<double>{11});
    EXPECT_EQ(storedIndex(), 0);
}

TEST_F(ZVBrushControllerTest, MovingAndCopyingWithinTheList)
{
    // Each radius equals the brush's first position, so the expected lists can be read as a record
    // of what moved where.
    startWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    controller().setSelectedBrush(controller().brushes()[5]);
    const auto selected = controller().selectedBrush();
    controller().exchangeBrushesWithNumbers({5}, 1);
    EXPECT_EQ(radii(), (std::vector<double>{0, 5, 1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(controller().selectedBrush(), selected);
    // A target beyond the end means the end: 40 in a list of ten puts the brush last. Copying
    // treats 99 the same way further down.
    controller().exchangeBrushesWithNumbers({1}, 40);
    EXPECT_EQ(radii(), (std::vector<double>{0, 1, 2, 3, 4, 6, 7, 8, 9, 5}));
    // A number outside the list does nothing.
    for (const std::vector<int>& numbers : {std::vector<int>{10}, std::vector<int>{-1}, std::vector<int>{0, 12}}) {
        // All numbers are checked before anything moves. In {0, 12} the 0 is valid, but the 12
        // makes the whole call do nothing.
        controller().exchangeBrushesWithNumbers(numbers, 0);
        controller().copyBrushesWithNumbers(numbers, 0);
        EXPECT_EQ(radii(), (std::vector<double>{0, 1, 2, 3, 4, 6, 7, 8, 9, 5}));
    }
    controller().copyBrushesWithNumbers({0}, 99);
    EXPECT_EQ(radii(), (std::vector<double>{0, 1, 2, 3, 4, 6, 7, 8, 9, 5, 0}));
    // Equal radii alone would also fit one holder listed twice; the copy must be a holder of its
    // own.
    EXPECT_NE(controller().brushes()[10], controller().brushes()[0]);
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), radii());
}

// The copy takes index 3 and pushes the original to 4. The selection stays with the original
// holder, so its index changes but the brush does not, and no change is announced.
TEST_F(ZVBrushControllerTest, DuplicatingPutsTheCopyInFront)
{
    startWith({0, 1, 2, 3, 4});
    controller().setSelectedBrush(controller().brushes()[3]);
    const auto original = controller().selectedBrush();
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    controller().brushContextMenuAction(itemWithTag(ZVBrushController::DuplicateBrushTag));
    EXPECT_EQ(radii(), (std::vector<double>{0, 1, 2, 3, 3, 4}));
    EXPECT_NE(controller().brushes()[3], original);
    EXPECT_EQ(controller().brushes()[4], original);
    EXPECT_EQ(controller().selectedBrush(), original);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(controller().brushes()[4]->num(), 4);
}

TEST_F(ZVBrushControllerTest, MenuItemsAreValidatedByTag)
{
    startWith({10, 11});
    struct Case {
        int tag;
        bool withTwo;
        bool withOne;
        bool withNone;
    };
    // The columns hold the expected answer with two, one and no brushes in the list. Deleting
    // needs at least two, editing and duplicating need one, and new and import are available even
    // in an empty collection.
    const std::vector<Case> cases = {
        {ZVBrushController::EditBrushTag, true, true, false},
        {ZVBrushController::DeleteBrushTag, true, false, false},
        {ZVBrushController::DuplicateBrushTag, true, true, false},
        {ZVBrushController::NewBrushTag, true, true, true},
        {ZVBrushController::ImportBrushesTag, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller().validateMenuItem(itemWithTag(c.tag)), c.withTwo) << c.tag;
    controller().deleteBrush(controller().brushes()[1]);
    for (const Case& c : cases)
        EXPECT_EQ(controller().validateMenuItem(itemWithTag(c.tag)), c.withOne) << c.tag;
    ASSERT_TRUE(controller().createAndLoadNewCollectionWithName("Empty"));
    for (const Case& c : cases)
        EXPECT_EQ(controller().validateMenuItem(itemWithTag(c.tag)), c.withNone) << c.tag;
}

TEST_F(ZVBrushControllerTest, TheChangeNotificationIsPostedExactlyWhenTheBrushChanges)
{
    startWith({10, 11, 12});
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);
    controller().setSelectedBrush(controller().brushes()[1]);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.lastObject, &controller());

    // The same brush again posts nothing but writes the index again.
    painttest::defaults().setInteger(99, ZVBrushController::SelectedBrushIndexKey);
    controller().setSelectedBrush(controller().brushes()[1]);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(storedIndex(), 1);

    // From index 1 the two steps go to 2 and then wrap round to 0, and the step back wraps to 2.
    // Three changes on top of the first one make four.
    controller().selectNextBrush();
    controller().selectNextBrush();
    EXPECT_EQ(controller().selectedBrushIndex(), 0);
    controller().selectPrevBrush();
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    EXPECT_EQ(changes.count, 4);

    // Moving the selected brush to the front and copying it in front of itself changes its index
    // from 2 to 0 and then to 1. The brush stays the same, so the count stays at 4.
    controller().exchangeBrushesWithNumbers({2}, 0);
    controller().copyBrushesWithNumbers({0}, 0);
    EXPECT_EQ(changes.count, 4);
    controller().brushEditorSettingsChanged();
    EXPECT_EQ(changes.count, 5);
    // The new brush goes in right after the selected one at index 1 and becomes the selection,
    // which gives index 2 and a post.
    controller().addNewPaintingBrush(*ZVPaintingBrush::init());
    EXPECT_EQ(changes.count, 6);
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    writeCollection(userFile("Other.zvb"), {1, 2});
    ASSERT_TRUE(controller().loadCollectionAtPath(userFile("Other.zvb")));
    EXPECT_EQ(changes.count, 7);
    // Going to a collection without brushes leaves nothing selected, and that posts nothing: the
    // count stays at 7.
    ASSERT_TRUE(controller().createAndLoadNewCollectionWithName("Empty"));
    EXPECT_EQ(changes.count, 7);
}

TEST_F(ZVBrushControllerTest, WhileTheEditorEditsPaintingUsesItsBrush)
{
    startWith({10, 11});
    EditingEditor editor;
    controller().setBrushEditor(&editor);
    // As long as the editor reports an edit in progress, painting uses the very brush object being
    // edited, not the selected one from the list.
    EXPECT_EQ(ZVBrushController::brushForPainting(), editor.brush);

    controller().brushContextMenuAction(itemWithTag(ZVBrushController::EditBrushTag));
    EXPECT_EQ(editor.edited, controller().selectedBrush());
    controller().brushContextMenuAction(itemWithTag(ZVBrushController::NewBrushTag));
    EXPECT_EQ(editor.newSheets, 1);
    // Import has no panel yet; other tags do nothing.
    for (const int tag : {int(ZVBrushController::ImportBrushesTag), 15, 0})
        controller().brushContextMenuAction(itemWithTag(tag));
    EXPECT_EQ(radii(), (std::vector<double>{10, 11}));
    EXPECT_EQ(editor.newSheets, 1);

    // Quitting asks the shell's brushes to close the editor first.
    ZVShellService<ZVShellBrushes>::install(&controller());
    ZVShellService<ZVShellBrushes>::shared().closeBrushEditorIfOpened();
    EXPECT_EQ(editor.cancels, 1);
    // The first call ended the edit, so the second finds nothing open and must not cancel again.
    ZVShellService<ZVShellBrushes>::shared().closeBrushEditorIfOpened();
    EXPECT_EQ(editor.cancels, 1);
    const auto painting = ZVBrushController::brushForPainting();
    ASSERT_NE(painting, nullptr);
    EXPECT_NE(painting, editor.brush);
    // Painting is back to the selected brush: radius 10 plus one. This is a different object from
    // the editor's brush.
    EXPECT_EQ(painting->size().width, 11);
    // The editor is a local object, so the controller must let go of it before the test returns.
    controller().setBrushEditor(nullptr);
}

TEST_F(ZVBrushControllerTest, SheetsOfTheBrushesWindowAttachLower)
{
    startWith({10});
    zvtest::resetPaletteState();
    class SheetEditor : public ZVBrushEditor {
    public:
        void showNewBrushSheetForWindow(QWidget* window) override
        {
            parent = window;
            // A real widget is shown as a sheet here, because its position is what the test
            // measures. The QPointer turns null if the widget is destroyed elsewhere.
            sheet = new QWidget;
            sheet->resize(120, 80);
            ZVApplication::sharedApplication()->beginSheet(sheet, window);
        }
        QWidget* parent = nullptr;
        QPointer<QWidget> sheet;
    } editor;
    controller().setBrushEditor(&editor);
    controller().showWindow();
    // The window has to stand still first, since the sheet's place is compared with the window's
    // geometry below.
    zvtest::waitForAnimations();
    controller().newBrush();
    ASSERT_NE(editor.parent, nullptr);
    EXPECT_EQ(editor.parent, controller().brushesWindow());
    ASSERT_TRUE(editor.sheet);
    EXPECT_TRUE(zvtest::waitFor([&] { return editor.sheet->isVisible(); }));
    EXPECT_EQ(editor.sheet->pos().y(), editor.parent->geometry().y() + int(ZVBrushController::sheetOffset));
    // The sheet is ended before it is deleted, so the application is done with the widget by the
    // time it goes.
    ZVApplication::sharedApplication()->endSheet(editor.sheet);
    delete editor.sheet;
    controller().setBrushEditor(nullptr);
    ZVPalettesController::releaseSharedPalettesController();
}

}  // namespace ZVBrushControllerTest
