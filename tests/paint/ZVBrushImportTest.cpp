// Brush import: collection files and ABR brushes through the shell's entry
// and through drops on the grid, their values brought into range, bad files
// refused with an alert, and the import panel's filter.

#include "ABRFileWriter.h"
#include "BrushesPaletteTestSupport.h"

#include "app/ZVShellServices.h"
#include "paint/ZVBrushImportPanelFilter.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>

namespace ZVBrushImportTest {

using namespace brushtest;

namespace {

// The imported files are written to a folder apart from the user's collection folder, so a test
// can tell a file that was read from one that the import made.
class ZVBrushImportTest : public BrushesPaletteFixture {
protected:
    void SetUp() override
    {
        BrushesPaletteFixture::SetUp();
        QDir().mkpath(outsideFolder());
    }
    QString outsideFile(const QString& name) const { return QDir(outsideFolder()).filePath(name); }
    // Installs the controller as the service on each call and hands it back through the service
    // lookup, so the tests reach it by the shell's interface and not by the controller's own
    // methods.
    static ZVShellBrushes& shell()
    {
        ZVShellService<ZVShellBrushes>::install(&controller());
        return ZVShellService<ZVShellBrushes>::shared();
    }
};

// Builds a tip as a reader would hand it over. A key is left out, not stored empty, when its
// argument is missing, because the import treats a tip without data as a round brush; an empty but
// given byte array would still be stored.
QVariantMap abrBrush(QSizeF size, const QVariantMap& userInfo = {}, std::optional<QByteArray> data = std::nullopt)
{
    QVariantMap brush{{"size", size}};
    if (!userInfo.isEmpty())
        brush.insert("userInfo", userInfo);
    if (data)
        brush.insert("data", *data);
    return brush;
}

// Reads the tips it was given for each file name; nothing for other files.
class ScriptedReader : public ZVABRReader {
public:
    explicit ScriptedReader(std::map<QString, std::vector<QVariantMap>> files) : m_files(std::move(files)) {}
    // Looks the file up by its bare name and never opens it, so the bytes on disk don't matter to
    // these tests. A listed file without tips answers false just as an unlisted one does, and the
    // error is left as it was.
    bool readFile(const QString& path, platform::Error* error) override
    {
        const auto found = m_files.find(QFileInfo(path).fileName());
        if (found == m_files.end())
            return false;
        // Appended, not assigned, so tips from an earlier read by the same reader would stay in
        // front.
        m_brushes.insert(m_brushes.end(), found->second.begin(), found->second.end());
        return !found->second.empty();
    }

private:
    std::map<QString, std::vector<QVariantMap>> m_files;
};

void useReader(std::map<QString, std::vector<QVariantMap>> files)
{
    // The maker holds its own copy of the map and gives each reader another, so a reader made long
    // after this function returned still finds its tips.
    ZVBrushController::sharedInstance().setABRReaderMaker(
        [files] { return std::make_unique<ScriptedReader>(files); });
}

// Reads the stored form directly, so a check sees what was written at import and not values filled
// in by a painting brush.
QVariantMap settingsOf(const ZVBrushHolder& holder)
{
    return holder.attributesHolder().savedForm().value("settings").toMap();
}

} // namespace

TEST_F(ZVBrushImportTest, ACollectionOfOneBrushMergesAtTheDropPosition)
{
    startWith({1, 2, 3, 4});
    writeCollection(outsideFile("Single.zvb"), {50});
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);

    // Without Alt, which would ask for a new collection: one brush always merges.
    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("Single.zvb")}), cellCentre(2)), Qt::CopyAction);
    // The brush of radius 3 stood at index 2; the new one takes that index and the later brushes
    // move along by one.
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 50, 3, 4}));
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(lastLoaded(), "Default");
    // Saved at once, at its list position.
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), radii());
    // The number follows the list index, so inserting in the middle must also renumber what comes
    // after.
    EXPECT_EQ(controller().brushes()[2]->num(), 2);

    // Through the shell's entry, at 9999: at the end.
    EXPECT_TRUE(shell().importBrushesFromFile(outsideFile("Single.zvb"), 9999, true));
    // The last argument asks for a new collection, yet a single brush still merges; 9999 lies past
    // the five brushes and is brought back to the end.
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 50, 3, 4, 50}));
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, ALargerCollectionBecomesANewFileOrWithAltJoinsAtTheEnd)
{
    startWith({1, 2});
    writeCollection(userFile("Name.zvb"), {7});
    writeCollection(outsideFile("Name.zvb"), {10, 11, 12, 13, 14});

    // The shell's entry and a drop on the grid, as new collections.
    EXPECT_TRUE(shell().importBrushesFromFile(outsideFile("Name.zvb"), 9999, true));
    // The user's folder already has a Name.zvb, so the import takes the first free numbered name
    // and leaves the older file alone, as the check of its single radius 7 shows.
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Name 2.zvb"));
    EXPECT_EQ(lastLoaded(), "Name 2");
    EXPECT_EQ(radii(), (std::vector<double>{10, 11, 12, 13, 14}));
    EXPECT_EQ(radiiInFile(userFile("Name.zvb")), std::vector<double>{7});
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), (std::vector<double>{1, 2}));

    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("Name.zvb")}), cellCentre(0)), Qt::CopyAction);
    // The same file imported again finds both Name and Name 2 taken. The drop carries no modifier,
    // which for several brushes means a new collection.
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Name 3.zvb"));

    // With Alt: the five brushes go at the end of the current collection and the first is selected.
    ASSERT_TRUE(controller().loadCollectionAtPath(userFile("Default.zvb")));
    EXPECT_TRUE(shell().importBrushesFromFile(outsideFile("Name.zvb"), 9999, false));
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 10, 11, 12, 13, 14}));
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Default.zvb"));
    // Joining the current collection must not leave a numbered file behind as the calls above did.
    EXPECT_FALSE(QFileInfo::exists(userFile("Name 4.zvb")));

    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("Name.zvb")}), cellCentre(1), Qt::AltModifier),
              Qt::CopyAction);
    // A drop uses its own position instead of the end: the list was 1, 2, 10 to 14, so five more
    // at index 1 push the 2 and the first five back, and the selection goes to index 1, the first
    // of the new ones.
    EXPECT_EQ(radii(), (std::vector<double>{1, 10, 11, 12, 13, 14, 2, 10, 11, 12, 13, 14}));
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, BadCollectionFilesAreRefusedWithAnAlertAndChangeNothing)
{
    startWith({1, 2, 3});
    writeCollection(outsideFile("Whole.zvb"), {5, 6, 7});
    const QByteArray whole = bytesOf(outsideFile("Whole.zvb"));
    // Same length, different content: bytes 100 to 499 are overwritten. SQLite's file header is
    // the first 100 bytes, so the file still looks like a database until its first page is read.
    writeBytes(outsideFile("Damaged.zvb"), QByteArray(whole).replace(100, 400, QByteArray(400, '\x5a')));
    // The header survives, but the pages it counts are cut off.
    writeBytes(outsideFile("Truncated.zvb"), whole.left(whole.size() / 3));
    // A sound SQLite database that simply has no brush tables.
    ASSERT_TRUE(runSQL(outsideFile("Foreign.zvb"), "CREATE TABLE notes (body TEXT)"));
    // The right tables with no brush in them; this is refused too, so an import never yields an
    // empty collection from such a file.
    writeCollection(outsideFile("Empty.zvb"), {});
    const QByteArray current = bytesOf(userFile("Default.zvb"));

    // Missing.zvb is not written above, so it covers a path with no file behind it.
    for (const QString name : {"Damaged.zvb", "Truncated.zvb", "Foreign.zvb", "Empty.zvb", "Missing.zvb"}) {
        for (const bool createNew : {true, false}) {
            EXPECT_FALSE(shell().importBrushesFromFile(outsideFile(name), 9999, createNew)) << name.toStdString();
            const QStringList alerts = answerAlerts();
            // Exactly one alert for each refusal. This relies on answerAlerts() clearing what it
            // returns, or the second pass would count two.
            ASSERT_EQ(alerts.size(), 1) << name.toStdString();
            EXPECT_TRUE(alerts[0].contains(name)) << alerts[0].toStdString();
            EXPECT_EQ(radii(), (std::vector<double>{1, 2, 3}));
            EXPECT_EQ(controller().currentCollectionPath(), userFile("Default.zvb"));
            // Compared byte by byte, so even a rewrite with equal brushes would be noticed.
            EXPECT_EQ(bytesOf(userFile("Default.zvb")), current);
        }
    }
    // The passes that asked for a new collection must not leave a started file in the user's
    // folder.
    EXPECT_EQ(QDir(userFolder()).entryList(QDir::Files), QStringList{"Default.zvb"});
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, ABRValuesAreBroughtIntoRange)
{
    struct Case {
        const char* what;
        QVariantMap brush;
        double radius, hardness, spacing;
    };
    // Values out of range are not all treated alike. A radius goes to the nearer bound, so 0 gives
    // 1 and 2000 gives 1000. Hardness falls back to 100 on either side, so -5 gives 100 and not 0.
    // Spacing 0 falls back to 100, while 4000 is cut to 1000. The 1e300 cases need the limit
    // applied before any conversion to an integer, which C++ leaves undefined for such values.
    const Case cases[] = {
        {"no radius: the larger side", abrBrush({120, 80}), 120, 100, 100},
        {"a radius above 1000", abrBrush({10, 10}, {{"radius", 2000}}), 1000, 100, 100},
        {"a radius of 0", abrBrush({10, 10}, {{"radius", 0}}), 1, 100, 100},
        {"spacing 0", abrBrush({10, 10}, {{"spacing", 0}}), 10, 100, 100},
        {"spacing above 1000", abrBrush({10, 10}, {{"spacing", 4000}}), 10, 100, 1000},
        {"hardness -5", abrBrush({10, 10}, {{"hardness", -5}}), 10, 100, 100},
        {"hardness 101", abrBrush({10, 10}, {{"hardness", 101}}), 10, 100, 100},
        {"values in range", abrBrush({10.7, 3}, {{"radius", 7}, {"hardness", 40}, {"spacing", 25}}), 7, 40, 25},
        {"doubles round to the nearest", abrBrush({10, 10}, {{"radius", 12.5}, {"hardness", 39.6}, {"spacing", 24.4}}),
         13, 40, 24},
        {"NaN values: as missing", abrBrush({120, 80}, {{"radius", qQNaN()}, {"hardness", qQNaN()}, {"spacing", qQNaN()}}),
         120, 100, 100},
        {"doubles beyond any integer", abrBrush({10, 10}, {{"radius", 1e300}, {"hardness", -1e300}, {"spacing", 1e300}}),
         1000, 100, 1000},
    };
    for (const Case& test : cases) {
        const std::optional<QVariantMap> settings = ZVBrushController::settingsForABRBrush(test.brush);
        ASSERT_TRUE(settings) << test.what;
        EXPECT_EQ(settings->value(brushkeys::radius).toDouble(), test.radius) << test.what;
        EXPECT_EQ(settings->value(brushkeys::hardness).toDouble(), test.hardness) << test.what;
        EXPECT_EQ(settings->value(brushkeys::spacing).toDouble(), test.spacing) << test.what;
        // None of the cases supplies these three, so they are fixed values that every imported tip
        // receives.
        EXPECT_EQ(settings->value(brushkeys::radiusByPressure).toDouble(), 100);
        EXPECT_EQ(settings->value(brushkeys::flow).toDouble(), 1);
        EXPECT_FALSE(settings->value(brushkeys::wantsAngle).toBool());
    }
    // Tips that cannot be used.
    for (const QVariantMap& bad : {abrBrush({0, 10}), abrBrush({8193, 2}), abrBrush({4, 4}, {}, QByteArray(15, 'x')),
                                   QVariantMap{}})
        EXPECT_FALSE(ZVBrushController::settingsForABRBrush(bad));
    // A 4 × 4 tip needs one byte for each pixel: 16 bytes pass, while the 15 in the loop above are
    // refused. That loop also covers a side of 0, a side of 8193 whose area is still small, and a
    // map without any size.
    EXPECT_TRUE(ZVBrushController::settingsForABRBrush(abrBrush({4, 4}, {}, QByteArray(16, 'x'))));
}

TEST_F(ZVBrushImportTest, ABRBrushesKeepTheirTipAndShortRecordsAreSkipped)
{
    startWith({1, 2});
    // Six different bytes, 40 to 240, so a swapped row or column shows up. Those above 127 may be
    // negative as char, hence the casts to std::uint8_t in the comparison below.
    QByteArray tip(3 * 2, '\0');
    for (int i = 0; i < tip.size(); ++i)
        tip[i] = char(40 * (i + 1));
    // The second tip has 24 bytes where 5 × 5 needs 25, and is left out without stopping the rest.
    // The third has no data at all, which is allowed and gives a round brush.
    useReader({{"Tips.abr",
                {abrBrush({3, 2}, {{"radius", 30}}, tip), abrBrush({5, 5}, {}, QByteArray(24, 'x')),
                 abrBrush({120, 80})}}});
    writeBytes(outsideFile("Tips.abr"), "8BIM");

    EXPECT_TRUE(shell().importPhotoshopBrushesFromFile(outsideFile("Tips.abr"), 1, false, false));
    // 30 comes from the tip's own radius and 120 from the larger side of 120 × 80; nothing stands
    // where the short record would have been.
    EXPECT_EQ(radii(), (std::vector<double>{1, 30, 120, 2}));
    // Numbered at once: a duplicate addresses the imported brush.
    EXPECT_EQ(controller().brushes()[2]->num(), 2);
    // ABR imports select the last brush added, whereas collection files select the first.
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    const ZVPaintingBrush::Pointer brush = ZVBrushController::paintingBrushFromBrushHolder(*controller().brushes()[1]);
    ASSERT_TRUE(brush->bitmapBuffer());
    const auto& buffer = *brush->bitmapBuffer();
    ASSERT_EQ(buffer.size(), (platform::Size{3, 2}));
    // The buffer's rows may be longer than three bytes, so its index steps by rowBytes() while the
    // source is packed and steps by 3.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(buffer.data()[y * buffer.rowBytes() + x], std::uint8_t(tip[int(y * 3 + x)]));
    EXPECT_FALSE(ZVBrushController::paintingBrushFromBrushHolder(*controller().brushes()[2])->bitmapBuffer());
    controller().duplicateSelectedBrush();
    // The copy stands beside its original, which is only possible if the selected brush could be
    // found by its new number.
    EXPECT_EQ(radii(), (std::vector<double>{1, 30, 120, 120, 2}));
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, ABatchOfABRFilesSelectsTheLastBrushAndPostsOnce)
{
    startWith({1});
    useReader({{"A.abr", {abrBrush({11, 11}), abrBrush({12, 12})}},
               {"B.abr", {abrBrush({21, 21})}},
               {"C.abr", {abrBrush({31, 31}), abrBrush({32, 32})}}});
    for (const char* name : {"A.abr", "B.abr", "C.abr"})
        writeBytes(outsideFile(name), "8BIM");
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);

    // Dropped with Alt: into the current collection, each file at the drop position.
    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("A.abr"), outsideFile("B.abr"), outsideFile("C.abr")}),
                         cellCentre(0), Qt::AltModifier),
              Qt::CopyAction);
    // Every file goes in at index 0, so later files end up in front: 11, 12, 1, then 21 before
    // them, then 31, 32. Within a file the order is kept.
    EXPECT_EQ(radii(), (std::vector<double>{31, 32, 21, 11, 12, 1}));
    // Index 1 is the brush of radius 32, the last one of the last file.
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    // Three files, one notification: observers are told after the whole batch and not after each
    // file.
    EXPECT_EQ(changes.count, 1);

    // Without Alt, each file becomes a collection of its own; the last one is current.
    changes.count = 0;
    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("A.abr"), outsideFile("B.abr"), outsideFile("C.abr")}),
                         cellCentre(0)),
              Qt::CopyAction);
    EXPECT_EQ(controller().currentCollectionPath(), userFile("C.zvb"));
    EXPECT_EQ(radii(), (std::vector<double>{31, 32}));
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    EXPECT_EQ(changes.count, 1);
    // Not saved until the next save point, then in list order.
    controller().saveBrushes();
    // A and B are no longer current when the save is asked for, so their brushes must have
    // outlived the switch to the next collection.
    EXPECT_EQ(radiiInFile(userFile("A.zvb")), (std::vector<double>{11, 12}));
    EXPECT_EQ(radiiInFile(userFile("B.zvb")), std::vector<double>{21});
    EXPECT_EQ(radiiInFile(userFile("C.zvb")), (std::vector<double>{31, 32}));
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, AnUnreadableABRFileAnswersNoAndLeavesItsNewCollection)
{
    startWith({1, 2});
    writeBytes(outsideFile("Broken.abr"), "not brushes");
    // The last argument asks for a new collection. It is made before the file is read, so it
    // stays, empty and current, although the call answers false.
    EXPECT_FALSE(shell().importPhotoshopBrushesFromFile(outsideFile("Broken.abr"), 10000, false, true));
    QStringList alerts = answerAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("Broken.abr"));
    EXPECT_TRUE(alerts[0].contains("not an ABR file")) << alerts[0].toStdString();
    EXPECT_EQ(controller().currentCollectionPath(), userFile("Broken.zvb"));
    EXPECT_TRUE(radii().empty());

    // Into the current collection: nothing changes.
    ASSERT_TRUE(controller().loadCollectionAtPath(userFile("Default.zvb")));
    EXPECT_FALSE(shell().importPhotoshopBrushesFromFile(outsideFile("Broken.abr"), 0, false, false));
    EXPECT_EQ(answerAlerts().size(), 1);
    EXPECT_EQ(radii(), (std::vector<double>{1, 2}));
}

TEST_F(ZVBrushImportTest, ARealABRFileImportsItsTipsAndPresets)
{
    startWith({1, 2});
    const abrfile::Tip tip = abrfile::tip(5, 4, true);
    // One sampled tip of 5 × 4 and two presets: the first uses the tip at radius 30, the second is
    // computed, with radius 12.5, hardness 70 and spacing 50.
    const QByteArray file = abrfile::version6({1, {tip}, {{false, 30, 40, 25}, {true, 12.5, 70, 50}}});
    writeBytes(outsideFile("Set.abr"), file);

    EXPECT_TRUE(shell().importPhotoshopBrushesFromFile(outsideFile("Set.abr"), 1, false, false));
    // The presets keep their order after index 1, and 12.5 is rounded up to 13.
    EXPECT_EQ(radii(), (std::vector<double>{1, 30, 13, 2}));
    EXPECT_TRUE(answerAlerts().isEmpty());
    const QVariantMap computed = settingsOf(*controller().brushes()[2]);
    EXPECT_EQ(computed.value(brushkeys::hardness).toInt(), 70);
    EXPECT_EQ(computed.value(brushkeys::spacing).toInt(), 50);
    const ZVPaintingBrush::Pointer sampled = ZVBrushController::paintingBrushFromBrushHolder(*controller().brushes()[1]);
    ASSERT_TRUE(sampled->bitmapBuffer());
    EXPECT_EQ(sampled->bitmapBuffer()->size(), (platform::Size{5, 4}));
    // Byte 4 ends the first row of five, so the row length of the buffer plays no part here.
    EXPECT_EQ(sampled->bitmapBuffer()->data()[4], std::uint8_t(tip.grey[4]));

    // Cut inside its sample: the brushes before the fault are imported, with no alert.
    writeBytes(outsideFile("Cut.abr"), abrfile::version1Or2(1, {{2, 10, {}, tip}, {2, 10, {}, tip}}).chopped(3));
    EXPECT_TRUE(shell().importPhotoshopBrushesFromFile(outsideFile("Cut.abr"), 0, false, false));
    // Four brushes before, and one whole brush from the cut file.
    EXPECT_EQ(radii().size(), 5u);
    EXPECT_TRUE(answerAlerts().isEmpty());

    // Nothing before the fault: the alert says where the file is damaged.
    writeBytes(outsideFile("Damaged.abr"), abrfile::version1Or2(1, {{2, 10, {}, tip}}).chopped(3));
    // The same cut on a file with a single brush leaves nothing to import, which turns the quiet
    // partial success into a refusal.
    EXPECT_FALSE(shell().importPhotoshopBrushesFromFile(outsideFile("Damaged.abr"), 0, false, false));
    const QStringList alerts = answerAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("Damaged.abr") && alerts[0].contains("damaged at offset"))
        << alerts[0].toStdString();
    EXPECT_EQ(alerts[0].count("damaged at offset"), 1) << "the reason is said once";
    EXPECT_EQ(radii().size(), 5u);
}

TEST_F(ZVBrushImportTest, ManyABRBrushesAreInsertedInOneStepInFileOrder)
{
    startWith({1, 2});
    // n tips of 1 × 1, their order told by their spacing.
    const auto writeFile = [this](const char* name, int count) {
        std::vector<abrfile::Brush> brushes;
        // Spacing runs from 1 to 1000 and then starts again. These are values the import keeps
        // unchanged, so each brush's place in the file can be read back from its settings.
        for (int i = 0; i < count; ++i)
            brushes.push_back({2, std::uint16_t(1 + i % 1000), {}, abrfile::tip(1, 1)});
        writeBytes(outsideFile(name), abrfile::version1Or2(1, brushes));
    };
    writeFile("Few.abr", 5000);
    writeFile("Many.abr", 40000);
    EXPECT_TRUE(shell().importPhotoshopBrushesFromFile(outsideFile("Few.abr"), 1, false, false));
    // Inserted at the same index as the first file, so these 40,000 come to stand before the
    // 5,000.
    EXPECT_TRUE(shell().importPhotoshopBrushesFromFile(outsideFile("Many.abr"), 1, false, false));

    // 1, the 40,000, the 5,000, 2.
    const ZVBrushList& brushes = controller().brushes();
    ASSERT_EQ(brushes.size(), 45002u);
    std::vector<double> expected{1};
    for (const int count : {40000, 5000})
        for (int i = 0; i < count; ++i)
            expected.push_back(1 + i % 1000);
    expected.push_back(2);
    for (std::size_t i = 0; i < brushes.size(); ++i) {
        ASSERT_EQ(brushes[i]->num(), qint64(i));
        // The first and last entries are the two starting brushes. They are told by their radius,
        // since only the imported ones carry their order in the spacing.
        const bool imported = i > 0 && i + 1 < brushes.size();
        const double order =
            imported ? settingsOf(*brushes[i]).value(brushkeys::spacing).toDouble() : radiusOf(*brushes[i]);
        // Stops at the first mismatch, as one shifted brush would otherwise report thousands of
        // failures.
        ASSERT_EQ(order, expected[i]) << "at " << i;
    }
    // The imported run starts at index 1, so its last brush is at 1 + 40000 - 1.
    EXPECT_EQ(controller().selectedBrushIndex(), 40000);
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(ZVBrushImportTest, ThePanelEnablesFoldersAndBrushFilesOnly)
{
    // Case doesn't matter and only the end of the name counts: "d.zvb.txt" is off, while "eabr" is
    // on even without a dot.
    const std::pair<const char*, bool> names[] = {
        {"a.ZVB", true}, {"b.Abr", true}, {"c.png", false}, {"d.zvb.txt", false}, {"eabr", true}};
    for (const auto& [name, enabled] : names)
        EXPECT_EQ(ZVBrushImportPanelFilter::shouldEnablePath(outsideFile(name), false), enabled) << name;
    // A folder is enabled whatever it is called, or the user could not walk into it.
    EXPECT_TRUE(ZVBrushImportPanelFilter::shouldEnablePath(outsideFile("folder.png"), true));

    // The panel on the Brushes window, over a real folder.
    startWith({1});
    for (const char* name : {"a.ZVB", "b.Abr", "c.png"})
        writeBytes(outsideFile(name), "x");
    QDir().mkpath(outsideFile("folder"));
    writeCollection(outsideFile("Pair.zvb"), {40, 41});
    showPalette();
    controller().showImportBrushesOpenPanel();
    auto* panel = window().findChild<QFileDialog*>("ZVBrushImportPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // Qt applies a proxy model only to its own dialog. The checks below on the filter and on the
    // name field depend on this option too.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    panel->setDirectory(outsideFolder());
    auto* filter = qobject_cast<ZVBrushImportPanelFilter*>(panel->proxyModel());
    ASSERT_TRUE(filter);
    auto* files = qobject_cast<QFileSystemModel*>(filter->sourceModel());
    ASSERT_TRUE(files);
    // QFileSystemModel lists a folder in the background, so the rows must be waited for: three
    // small files, the subfolder and Pair.zvb make five.
    ASSERT_TRUE(zvtest::waitFor([&] { return files->rowCount(files->index(outsideFolder())) == 5; }));
    for (const auto& [name, enabled] :
         {std::pair{"a.ZVB", true}, std::pair{"b.Abr", true}, std::pair{"folder", true}, std::pair{"c.png", false}}) {
        const QModelIndex item = filter->mapFromSource(files->index(outsideFile(name)));
        // Even c.png has a valid index: the filter greys it out and doesn't hide it.
        ASSERT_TRUE(item.isValid()) << name;
        EXPECT_EQ(filter->flags(item).testFlag(Qt::ItemIsEnabled), enabled) << name;
    }
    zvtest::saveScreenshot(panel->grab().toImage(), QStringLiteral("brush-import-panel"));

    // Chosen files are imported as new collections.
    auto* fileName = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(fileName);
    fileName->setText("Pair.zvb");
    EXPECT_EQ(panel->selectedFiles(), QStringList{outsideFile("Pair.zvb")});
    // accept() is protected in QFileDialog but public in QDialog. Being virtual, the call through
    // the base still runs the file dialog's own version.
    static_cast<QDialog*>(panel)->accept();
    EXPECT_EQ(answerAlerts(), QStringList());
    // Waited for, because the collection need not be loaded yet when accept() returns.
    ASSERT_TRUE(zvtest::waitFor([] { return controller().currentCollectionPath().endsWith("Pair.zvb"); }));
    EXPECT_EQ(radii(), (std::vector<double>{40, 41}));
}

}  // namespace ZVBrushImportTest
