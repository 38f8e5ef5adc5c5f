/*
 * Checks the gradients controller from start to quit: which library it loads, how commands and
 * imports change the list and the selection, and how the editor sheet works on an entry. A test
 * first puts a library file or a stored default in place, then lets the next call to the
 * controller load it, so files must be written before that call. restart() makes the controller
 * load again with the saved file kept, while startAfresh() goes back to the default library. The
 * tests share the stored defaults, the static library and the files under m_root. Entries are told
 * apart by their mark, the position of their first colour stop, which survives writing and
 * reading.
 */
#include "GradientLibraryTestSupport.h"

#include "app/ZVMainMenu.h"
#include "controls/ZVColorsPanelButtonCell.h"
#include "controls/ZVColorsPanelMatrix.h"
#include "paint/TesselGradientControl.h"
#include "paint/ZVGradientEditorSheet.h"
#include "paint/ZVGradientWell.h"

#include <QBuffer>
#include <QImageReader>

namespace ZVGradientsControllerTest {

using namespace gradienttest;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ZVGradientsControllerTest : public GradientLibraryFixture {};

} // namespace

TEST_F(ZVGradientsControllerTest, AFirstStartShowsTheDefaultLibraryAndQuittingWritesItBack)
{
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(gradients().selectedIndex(), 0);
    EXPECT_TRUE(painttest::defaults().boolForKey(ZVGradientsController::GradientsUpdatedKey));
    // Index 3 differs from the initial 0, so the stored value checked below can only come from
    // this selection.
    gradients().setSelectedGradientAtIndex(3);
    // Raises the application's quit signal through the meta-object, so the controller's save runs
    // at once while the application and the test go on.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(savedLibraryPath())), marks());
    EXPECT_EQ(painttest::defaults().integerForKey(ZVGradientsController::SelectedGradientKey), 3);
    QByteArray png = painttest::defaults().dataForKey(ZVGradientsController::SelectedGradientThumbnailKey);
    // The buffer reads from png without copying it, so png has to outlive both the buffer and the
    // reader. QImageReader opens the buffer itself.
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "PNG");
    EXPECT_EQ(reader.read().size(), gradients().selectedGradient()->thumbnail().size());
}

TEST_F(ZVGradientsControllerTest, StoredIndicesOutOfRangeAndUnreadableUserFilesFallBack)
{
    // Stored before this test first asks for the controller, as the index is checked against the
    // library it loads: 7 is past the last of five entries, so the selection becomes 0.
    painttest::defaults().setInteger(7, ZVGradientsController::SelectedGradientKey);
    EXPECT_EQ(gradients().selectedIndex(), 0);
    // Without the instance the class answers the library entry itself.
    restart();
    // Asking the class must not create the controller, which the next line asserts. The comparison
    // after it is by pointer: the answer is the library's own object, not an equal copy.
    const TinctGradient::Pointer answered = ZVGradientsController::librarySelectedGradient();
    ASSERT_FALSE(ZVGradientsController::exists());
    EXPECT_EQ(answered, ZVGradientsController::library().front());
    restart();
    // Written after restart() and before marks(), so the next load meets the unreadable file and
    // has to turn to the default library.
    brushtest::writeBytes(savedLibraryPath(), "not a property list");
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(ZVGradientsController::librarySelectedGradient()->colorStops().front()->position(), 0.0f);
}

// Each damaged file must lead to the defaults, a logged message and one kept copy with the damaged
// bytes unchanged. Quitting then writes the defaults to the saved path, so without that copy the
// user's file would be lost.
TEST_F(ZVGradientsControllerTest, AUserLibraryThatGivesNoGradientIsKeptAsideBeforeTheDefaultsAreSaved)
{
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString twelve = m_root.filePath("outside/twelve.zvg");
    writeLibrary(twelve, markedList({0.5f, 0.51f, 0.52f, 0.53f, 0.54f, 0.55f, 0.56f, 0.57f, 0.58f, 0.59f, 0.6f, 0.61f}));
    const QByteArray library = bytesOf(twelve);
    const qsizetype closing = library.lastIndexOf("</array>");
    // lastIndexOf answers -1 when the tag is missing; the write below would then hit byte 2 and
    // the case would test some other damage.
    ASSERT_GT(closing, 0);
    QByteArray retagged = library;
    // Offset 3 is the first r of the closing tag, so it becomes </axray>. The length and the
    // twelve entries before it stay the same, yet the file is no longer well-formed XML.
    retagged[closing + 3] = 'x';
    const QString one = m_root.filePath("outside/one.zvg");
    writeLibrary(one, {marked(0.5f)});
    QByteArray foreign = bytesOf(one);
    // If the class name were written differently, replace() would change nothing and the case
    // would hold a perfectly readable library.
    ASSERT_TRUE(foreign.contains("<string>TinctGradient</string>"));
    foreign.replace("<string>TinctGradient</string>", "<string>NSWindow</string>");

    const std::pair<const char*, QByteArray> cases[] = {
        {"not a property list", "not a property list"},
        {"cut short", library.left(library.size() / 2)},
        {"one tag byte changed", retagged},
        {"only a foreign entry", foreign},
    };
    const QDir folder(supportFolder());
    const QStringList keptPattern{QStringLiteral("SavedGradients.zvg.unreadable-*")};
    const std::vector<float> defaults{0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        restart();
        // Clears what the previous case kept aside, so that the count of 1 below speaks for this
        // case alone.
        for (const QString& old : folder.entryList(keptPattern))
            QFile::remove(folder.filePath(old));
        brushtest::writeBytes(savedLibraryPath(), bytes);
        // Capturing has to begin before marks(), since that call triggers the load that logs the
        // message.
        testing::internal::CaptureStderr();
        EXPECT_EQ(marks(), defaults);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(savedLibraryPath().toStdString() + " gives no gradient"), std::string::npos) << log;
        EXPECT_EQ(gradients().selectedIndex(), 0);
        // The save comes before the kept copy is read, which also shows that writing the defaults
        // leaves that copy alone.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(savedLibraryPath())), defaults);
        const QStringList kept = folder.entryList(keptPattern);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytesOf(folder.filePath(kept.first())), bytes);
    }

    // A first start has nothing to keep.
    startAfresh();
    // The last case left a kept file behind; with it still there the final isEmpty() check would
    // fail for the wrong reason.
    for (const QString& old : folder.entryList(keptPattern))
        QFile::remove(folder.filePath(old));
    EXPECT_EQ(marks(), defaults);
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(savedLibraryPath())), defaults);
    EXPECT_TRUE(folder.entryList(keptPattern).isEmpty());
}

// A radial gradient with one common centre and a starting radius larger than its ending radius is
// rewritten on load. The test checks the new radii and stops, then that saving and loading again
// does not rewrite it a second time.
TEST_F(ZVGradientsControllerTest, AnOldRadialGradientIsUpdatedOnce)
{
    auto radial = std::make_shared<TinctGradient>();
    radial->addColor(ZVColor::colorWithRed(1, 0, 0, 1), 0);
    radial->addColor(ZVColor::colorWithRed(0, 1, 0, 1), 0.5f);
    radial->addColor(ZVColor::colorWithRed(0, 0, 1, 1), 1);
    radial->setGradientType(TinctGradient::RadialType);
    radial->setRadialStartingPoint({0.5, 0.5});
    radial->setRadialEndingPoint({0.5, 0.5});
    radial->setRadialStartingRadius(0.8f);
    radial->setRadialEndingRadius(0.2f);
    writeLibrary(savedLibraryPath(), {radial, marked(0.25f)});

    gradients();
    const auto& library = ZVGradientsController::library();
    ASSERT_EQ(library.size(), 2u);
    const TinctGradient& updated = *library[0];
    EXPECT_EQ(updated.radialStartingRadius(), 0.0f);
    EXPECT_EQ(updated.radialEndingRadius(), 0.5f);
    // Reversed (blue first), then moved by (2 - j) × 0.05 and j × 0.075, capped at 1.
    ASSERT_EQ(updated.countOfColorStops(), 3);
    // The first stop was red before the update, so a red component of 0 shows that the order was
    // turned round.
    EXPECT_EQ(updated.colorStops()[0]->color()->red(), 0.0f);
    // Worked through from the reversed positions 0, 0.5 and 1: the first gets 2 × 0.05 = 0.1, the
    // middle one 0.05 + 0.075 and so 0.625, the last 2 × 0.075, which makes 1.15 and is capped at
    // 1.
    const float expected[] = {0.1f, 0.5f + 0.05f + 0.075f, 1.0f};
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(updated.colorStops()[std::size_t(j)]->position(), expected[j], 1e-6f) << j;
    EXPECT_FALSE(updated.thumbnail().isNull());
    // The entry next to the radial one passes through the same load and must keep its position.
    EXPECT_EQ(marksOf({library[1]}), std::vector<float>{0.25f});

    gradients().saveGradients();
    // The saved file now holds the updated gradient. Another pass over it would move the middle
    // stop away from 0.625, so finding it there proves the update ran once.
    restart();
    gradients();
    EXPECT_NEAR(ZVGradientsController::library()[0]->colorStops()[1]->position(), expected[1], 1e-6f);
    EXPECT_EQ(ZVGradientsController::library()[0]->radialEndingRadius(), 0.5f);
}

// The first start reads the default library and sets the updated flag, so the file it saves must
// not be treated as an old user library on the second start.
TEST_F(ZVGradientsControllerTest, ASecondStartAfterTheDefaultsChangesNoDefaultGradient)
{
    auto radial = marked(0.0f);
    radial->setGradientType(TinctGradient::RadialType);
    radial->setRadialStartingPoint({0.5, 0.5});
    radial->setRadialEndingPoint({0.5, 0.5});
    // Radii 0.3 and 0.9 differ from the 0 and 0.5 an update leaves in the test above, so an
    // unwanted update would show in either of them.
    radial->setRadialStartingRadius(0.3f);
    radial->setRadialEndingRadius(0.9f);
    writeLibrary(defaultLibraryPath(), {radial});
    gradients().saveGradients();
    restart();
    gradients();
    EXPECT_EQ(ZVGradientsController::library()[0]->radialStartingRadius(), 0.3f);
    EXPECT_EQ(ZVGradientsController::library()[0]->radialEndingRadius(), 0.9f);
}

// Runs each command on a fresh five-entry library and compares the resulting order and selection
// with a table row.
TEST_F(ZVGradientsControllerTest, CommandsInsertRemoveAndSelect)
{
    // One table row: the index selected beforehand, the command, and the marks and selected index
    // expected afterwards.
    struct Case {
        const char* name;
        int selected;
        std::function<void(ZVGradientsController&)> command;
        std::vector<float> marks;
        int selectedAfter;
    };
    const QString three = m_root.filePath("outside/three.zvg");
    writeLibrary(three, markedList({0.7f, 0.8f, 0.9f}));
    // Deleting at or before the selection moves it one down, but not below 0. A duplicate, a move
    // or a copy selects the first entry at the target, and so does an import at 2 or past the end;
    // an import at 0 or below keeps the index number, so 3 stays 3 although another gradient now
    // sits there. Targets outside the list are brought to its ends. Moving 3 and 4 to 1 keeps
    // their order (0.3, 0.4), while copying them turns it round (0.4, 0.3).
    const Case cases[] = {
        {"delete the selected", 2, [](auto& c) { c.deleteGradient(2); }, {0.0f, 0.1f, 0.3f, 0.4f}, 1},
        {"delete the first", 0, [](auto& c) { c.deleteGradient(0); }, {0.1f, 0.2f, 0.3f, 0.4f}, 0},
        {"delete before", 3, [](auto& c) { c.deleteGradient(1); }, {0.0f, 0.2f, 0.3f, 0.4f}, 2},
        {"duplicate", 1, [](auto& c) { c.duplicateSelectedGradient(); }, {0.0f, 0.1f, 0.1f, 0.2f, 0.3f, 0.4f}, 2},
        {"import at 2", 4, [&](auto& c) { EXPECT_TRUE(c.importGradientsFromFile(three, 2, true)); },
         {0.0f, 0.1f, 0.7f, 0.8f, 0.9f, 0.2f, 0.3f, 0.4f}, 2},
        {"import at 0", 3, [&](auto& c) { EXPECT_TRUE(c.importGradientsFromFile(three, 0, true)); },
         {0.7f, 0.8f, 0.9f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f}, 3},
        {"import past the end", 1, [&](auto& c) { EXPECT_TRUE(c.importGradientsFromFile(three, 9999, true)); },
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.7f, 0.8f, 0.9f}, 5},
        {"import before the start", 1, [&](auto& c) { EXPECT_TRUE(c.importGradientsFromFile(three, -4, true)); },
         {0.7f, 0.8f, 0.9f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f}, 1},
        {"move two to 1", 0, [](auto& c) { c.exchangeGradientsWithNumbers({3, 4}, 1); }, {0.0f, 0.3f, 0.4f, 0.1f, 0.2f}, 1},
        {"move past the end", 0, [](auto& c) { c.exchangeGradientsWithNumbers({0}, 40); }, {0.1f, 0.2f, 0.3f, 0.4f, 0.0f}, 4},
        {"move before the start", 0, [](auto& c) { c.exchangeGradientsWithNumbers({2}, -1); }, {0.2f, 0.0f, 0.1f, 0.3f, 0.4f}, 0},
        {"copy two to 1", 0, [](auto& c) { c.copyGradientsWithNumbers({3, 4}, 1); },
         {0.0f, 0.4f, 0.3f, 0.1f, 0.2f, 0.3f, 0.4f}, 1},
        {"copy past the end", 0, [](auto& c) { c.copyGradientsWithNumbers({1}, 99); }, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f}, 5},
    };
    for (const Case& each : cases) {
        // Imports write the saved library file, so going on with it would hand the next row a
        // longer list than its marks assume.
        startAfresh();
        gradients().setSelectedGradientAtIndex(each.selected);
        each.command(gradients());
        EXPECT_EQ(marks(), each.marks) << each.name;
        EXPECT_EQ(gradients().selectedIndex(), each.selectedAfter) << each.name;
        // Index and selected object are compared separately, as a command could correct one and
        // leave the other pointing at an old entry.
        EXPECT_EQ(gradients().selectedGradient(), ZVGradientsController::library()[std::size_t(each.selectedAfter)])
            << each.name;
    }
    // Every import is saved at once.
    startAfresh();
    // Read back from disk without quitting or saving: 5 default entries and 3 imported ones make
    // 8.
    ASSERT_TRUE(gradients().importGradientsFromFile(three, 1, true));
    EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(savedLibraryPath())).size(), 8u);
}

TEST_F(ZVGradientsControllerTest, DeleteIsDisabledAndDoesNothingWithOneGradient)
{
    writeLibrary(defaultLibraryPath(), markedList({0.5f}));
    QMenu* menu = gradients().gradientMenu();
    QAction* remove = nullptr;
    // The item is looked up by its tag, so the test does not depend on its title or its place in
    // the menu.
    for (QAction* item : menu->actions())
        if (ZVMainMenu::tagOfItem(item) == ZVGradientsController::DeleteGradientTag)
            remove = item;
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(gradients().validateMenuItem(remove));
    // Calls the action directly although validation refuses it, so the handler itself has to keep
    // the last gradient.
    gradients().gradientContextMenuAction(remove);
    EXPECT_EQ(marks(), std::vector<float>{0.5f});
    // With two entries the same item becomes valid again, so validation has to look at the current
    // library size on each call.
    gradients().duplicateSelectedGradient();
    EXPECT_TRUE(gradients().validateMenuItem(remove));
}

TEST_F(ZVGradientsControllerTest, AnImportThatReadsNothingAnswersNoAndSaysWhichFile)
{
    const QString broken = m_root.filePath("outside/broken.zvg");
    // Well-formed, but its list of gradients is empty. An import that yields no gradient counts as
    // failed, just like the missing file below.
    brushtest::writeBytes(broken, "<plist><dict><key>gradients</key><array/></dict></plist>");
    EXPECT_FALSE(gradients().importGradientsFromFile(broken, 2, true));
    EXPECT_FALSE(gradients().importGradientsFromFile(m_root.filePath("outside/missing.zvg"), 2, true));
    EXPECT_EQ(marks().size(), 5u);
    const QStringList alerts = brushtest::answerAlerts();
    ASSERT_EQ(alerts.size(), 2);
    // Joined into one text so that the check does not depend on the order in which the two alerts
    // are answered.
    const QString both = alerts.join(QLatin1Char('\n'));
    EXPECT_TRUE(both.contains(QStringLiteral("\u201cbroken.zvg\u201d could not be imported"))) << both.toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("\u201cmissing.zvg\u201d could not be imported"))) << both.toStdString();
}

TEST_F(ZVGradientsControllerTest, ThePanelTakesLibraryFilesAndFolders)
{
    const QString folder = m_root.filePath("outside/folder.zvg.d");
    QDir().mkpath(folder);
    // A folder is enabled whatever its name ends in, so that the user can open it; files are
    // judged by their extension, with upper and lower case alike.
    EXPECT_TRUE(ZVGradientsController::panelShouldEnableURL(folder));
    EXPECT_TRUE(ZVGradientsController::panelShouldEnableURL("/x/Library.ZVG"));
    EXPECT_TRUE(ZVGradientsController::panelShouldEnableURL("/x/a.zvg"));
    EXPECT_FALSE(ZVGradientsController::panelShouldEnableURL("/x/a.gradient"));
    EXPECT_FALSE(ZVGradientsController::panelShouldEnableURL("/x/a.zvb"));
    // The k-th chosen library goes in after the selection read anew.
    const QString one = m_root.filePath("outside/one.zvg");
    const QString two = m_root.filePath("outside/two.zvg");
    writeLibrary(one, markedList({0.7f}));
    writeLibrary(two, markedList({0.8f}));
    gradients().setSelectedGradientAtIndex(1);
    // The target is the current selection plus k plus 1, with k counted from 0 over the library
    // files alone. The first goes in at 1 + 0 + 1 = 2 and becomes selected, the second at 2 + 1 +
    // 1 = 4. Counting the skipped picture would have put 0.8 at 5.
    gradients().gradientsImportOpenPanelDidEnd({one, m_root.filePath("outside/skip.png"), two});
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.1f, 0.7f, 0.2f, 0.8f, 0.3f, 0.4f}));
}

// Follows one entry through the editor's ways of ending: OK after New inserts, OK after Edit
// replaces, Cancel and Reset put the old values back.
TEST_F(ZVGradientsControllerTest, TheEditorAddsReplacesAndRestores)
{
    showGradients();
    gradients().setSelectedGradientAtIndex(1);
    const TinctGradient::Pointer original = gradients().selectedGradient();

    // New: on OK the edit goes in after the selected entry, which is as it was.
    gradients().newGradient();
    ASSERT_TRUE(gradients().isEditorOpen());
    EXPECT_EQ(gradients().opType(), ZVGradientsController::AddOperation);
    EXPECT_NE(gradients().editedGradient(), original);
    TesselGradientControl* bar = gradients().gradientEditControl();
    // The stop is changed directly on the bar's gradient, so the sync call on the next line is
    // needed to pass the change on, as a user's drag would.
    bar->gradient()->colorStops().front()->setPosition(0.55f);
    bar->syncGradientToControlSettings();
    // Live changes reach the library entry.
    EXPECT_EQ(marks()[1], 0.55f);
    gradients().gradientPanelOk();
    EXPECT_FALSE(gradients().isEditorOpen());
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.1f, 0.55f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(ZVGradientsController::library()[1]->colorStops().front()->position(), 0.1f);
    EXPECT_EQ(gradients().selectedIndex(), 2);

    // Edit: OK replaces.
    gradients().editSelectedGradient();
    EXPECT_EQ(gradients().opType(), ZVGradientsController::ReplaceOperation);
    // The bar is the same control as in the first session, but its gradient is asked for again,
    // since each session edits its own.
    bar->gradient()->colorStops().front()->setPosition(0.6f);
    bar->syncGradientToControlSettings();
    gradients().gradientPanelOk();
    EXPECT_EQ(marks()[2], 0.6f);
    EXPECT_EQ(marks().size(), 6u);

    // Cancel and Reset restore the entry exactly.
    for (const bool reset : {false, true}) {
        // The first round cancels at once. The second resets, which must restore the entry and
        // leave the sheet open, and then cancels to close it.
        gradients().editSelectedGradient();
        bar->gradient()->setGradientType(TinctGradient::RadialType);
        bar->gradient()->colorStops().front()->setPosition(0.05f);
        bar->syncGradientToControlSettings();
        // Makes sure the damage reached the library; otherwise the restore checks below would pass
        // without anything being restored.
        EXPECT_EQ(marks()[2], 0.05f);
        if (reset) {
            gradients().resetGradient();
            EXPECT_EQ(marks()[2], 0.6f);
            EXPECT_TRUE(gradients().isEditorOpen());
        }
        gradients().gradientPanelCancel();
        const TinctGradient& restored = *ZVGradientsController::library()[2];
        EXPECT_EQ(restored.colorStops().front()->position(), 0.6f) << reset;
        EXPECT_EQ(restored.gradientType(), TinctGradient::LinearType) << reset;
        EXPECT_EQ(restored.countOfColorStops(), 2) << reset;
    }
}

TEST_F(ZVGradientsControllerTest, TheTypeChoosesTheWellsControls)
{
    // Pairs of gradient type and the control mode the well must take: types 0 to 2 give the mode
    // one higher, type 3 gives 0.
    const std::pair<int, int> modes[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (const auto& [type, mode] : modes) {
        gradients().setGradientType(type);
        EXPECT_EQ(gradients().gradientEditView()->controlMode(), mode) << type;
        EXPECT_EQ(gradients().gradientEditView()->gradientType(), type);
    }
    EXPECT_FALSE(gradients().gradientEditView()->canBecomeActiveWell());
    EXPECT_FALSE(gradients().gradientEditControl()->canBecomeActiveWell());
}

TEST_F(ZVGradientsControllerTest, TheTypeRowHighlightsTheChosenType)
{
    showGradients();
    // Set before the editor opens, so the type row has to pick up the entry's type by itself,
    // without a click.
    gradients().selectedGradient()->setGradientType(TinctGradient::RadialType);
    gradients().editSelectedGradient();
    auto* types = qobject_cast<ZVColorsPanelMatrix*>(gradients().gradientEditControl()->gradientTypeMatrix());
    ASSERT_TRUE(types);
    QTest::qWait(20);
    // Compares the row's selected tag, the state of each cell and the highlight in its layout,
    // since these could disagree. The tag doubles as the column number. A failed ASSERT leaves
    // only this lambda, not the test.
    const auto expectChosen = [types](int chosen) {
        EXPECT_EQ(types->selectedTag(), chosen);
        for (int tag = 0; tag < 3; ++tag) {
            auto* cell = dynamic_cast<ZVColorsPanelButtonCell*>(types->cellAtRow(0, tag));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->state() == ZVOnState, tag == chosen) << tag;
            const auto layout = cell->layoutForFrame(types->cellFrameAtRow(0, tag), types);
            EXPECT_EQ(!layout.selectionBand.isEmpty(), tag == chosen) << "only the chosen cell is highlighted";
        }
    };
    expectChosen(1);
    if (const QString dir = qEnvironmentVariable("ZANVORA_SCREENSHOT_DIR"); !dir.isEmpty())
        gradients().gradientEditPanel()->window()->grab().save(dir + QStringLiteral("/gradient-editor-types.png"));

    // A click on Angle changes the edited gradient and moves the highlight.
    QTest::mouseClick(types, Qt::LeftButton, {}, types->cellFrameAtRow(0, 2).center().toPoint());
    // The click arrives as a real mouse event in the third cell, so this covers the path from the
    // row through the controller to the edited gradient and the well. Mode 3 agrees with the pair
    // for type 2 in the test above.
    EXPECT_EQ(gradients().editedGradient()->gradientType(), TinctGradient::AngularType);
    EXPECT_EQ(gradients().gradientEditView()->controlMode(), 3);
    expectChosen(2);
    gradients().gradientPanelCancel();
}

TEST_F(ZVGradientsControllerTest, SheetsOfThePaletteSitLower)
{
    const platform::Rect offered(40, 100, 320, 268);
    // Only y changes, from 100 to 123; x and the size stay as offered.
    const platform::Rect placed = gradients().windowWillPositionSheet(nullptr, nullptr, offered);
    EXPECT_EQ(placed, platform::Rect(40, 123, 320, 268));
}

}  // namespace ZVGradientsControllerTest
