// Collection files record by record: what a damaged brush record becomes,
// the thumbnail checks, and the marks that make a file one of ours.

#include "BrushCollectionTestSupport.h"

#include "platform/PropertyList.h"

#include <QBuffer>
#include <QtEndian>

#include <map>

namespace ZVBrushStoreTest {

using namespace brushtest;

namespace {

class ZVBrushStoreTest : public CollectionFixture {};

// Sets one column of the brush record with the given num.
void setColumn(const QString& path, const char* sql, const QByteArray& blob, int num)
{
    // Writes straight into the file through SQLite, past the store, so a test can plant content
    // that the store would not produce. The statement must take the blob as ?1 and the number as
    // ?2.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding doesn't depend on how long the
    // array lives.
    sqlite3_bind_blob(statement, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, num);
    // SQLITE_DONE says that the statement ran, not that it found a row, so num must be one that
    // the file holds.
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

// The attributes are in a table of their own; the inner query follows the holder's reference from
// the brush number to the right row.
void setAttributes(const QString& path, const QByteArray& attributes, int num)
{
    setColumn(path,
              "UPDATE ZVBrushAttributesHolder SET attributes = ?1 WHERE id = "
              "(SELECT attributesHolder FROM ZVBrushHolder WHERE num = ?2)",
              attributes, num);
}

QByteArray binaryPlist(const QVariant& value)
{
    return platform::PropertyList::toData(value, platform::PropertyListFormat::Binary);
}

QByteArray nestedXML(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>settings</key>";
    // As many arrays are closed as were opened, so the XML is well formed and only its depth is
    // unusual.
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</dict></plist>";
}

// A valid binary list whose trailer claims an enormous object count.
QByteArray plistClaimingObjects(quint64 count)
{
    QByteArray data = binaryPlist(QVariantMap{{"settings", QVariantMap{{brushkeys::radius, 5}}}});
    // The last 32 bytes of a binary property list are its trailer, with the object count as a
    // big-endian 64-bit number at byte 8, thus 24 from the end. Everything else stays valid.
    qToBigEndian(count, data.data() + data.size() - 24);
    return data;
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray data = png(4, 4);
    // A PNG has an 8-byte signature, then the length and type of the header chunk, 4 bytes each;
    // width is therefore at 16 and height at 20, both big-endian. The pixels and the chunk's
    // checksum remain those of the 4 × 4 image.
    qToBigEndian(width, data.data() + 16);
    qToBigEndian(height, data.data() + 20);
    return data;
}

} // namespace

TEST_F(ZVBrushStoreTest, AnUnreadableRecordGetsTheEmptySavedForm)
{
    // The claimed size would need 100000 × 100000 bytes, 10 GB, while only 64 are present; a
    // reader must compare the two before it allocates.
    const QVariantMap hugeTip = {{"width", 100000}, {"height", 100000}, {"rowBytes", 100000}, {"data", QByteArray(64, 1)}};
    struct Case {
        const char* name;
        QByteArray attributes;
    };
    // The cases run from bytes that don't parse, through lists that parse to the wrong shape, to
    // sizes and depths meant to exhaust memory or the stack. One bad setting is enough to drop the
    // whole saved form.
    const std::vector<Case> cases = {
        {"not a property list", "garbage"},
        {"empty", ""},
        {"a list, not a dictionary", binaryPlist(QVariantList{1, 2})},
        {"a setting that is text", binaryPlist(QVariantMap{{"settings", QVariantMap{{brushkeys::radius, "big"}}}})},
        {"a nested setting", binaryPlist(QVariantMap{{"settings", QVariantMap{{brushkeys::radius, QVariantList{1}}}}})},
        {"a tip of hostile size", binaryPlist(QVariantMap{{"bitmapBuffer", hugeTip}})},
        {"a tip that is a number", binaryPlist(QVariantMap{{"bitmapBuffer", 3}})},
        {"deep nesting", nestedXML(2000)},
        {"an enormous object count", plistClaimingObjects(quint64(1) << 60)},
    };
    for (const Case& c : cases) {
        const QString path = userFile("Records.zvb");
        writeCollection(path, {10, 11, 12});
        // The middle of three records is damaged, so the checks on its neighbours show that
        // reading goes on past it and keeps their order.
        setAttributes(path, c.attributes, 1);
        const auto brushes = ZVBrushStore::brushesFromFile(path);
        ASSERT_TRUE(brushes) << c.name;
        ASSERT_EQ(brushes->size(), 3u);
        EXPECT_EQ((*brushes)[1]->attributesHolder().savedForm(), QVariantMap()) << c.name;
        EXPECT_EQ(radiusOf(*(*brushes)[0]), 10);
        EXPECT_EQ(radiusOf(*(*brushes)[2]), 12);
        // The brush is the default round one.
        const auto brush = ZVBrushController::paintingBrushFromBrushHolder(*(*brushes)[1]);
        EXPECT_EQ(brush->bitmapBuffer(), nullptr);
        // Removed so that the next case starts from a newly written file and not from this damaged
        // one.
        QFile::remove(path);
    }
}

TEST_F(ZVBrushStoreTest, OnlySmallPNGThumbnailsAreTaken)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool taken;
    };
    // Each side may be at most 28 and the picture need not be square, so 3 × 20 passes. The 10 ×
    // 10 claim lies within the limit and fails only because the pixels behind it don't match, so
    // checking the header alone is not enough.
    const std::vector<Case> cases = {
        {"28 x 28", png(28, 28), true},
        {"3 x 20", png(3, 20), true},
        {"29 x 28", png(29, 28), false},
        {"a header claiming 100000 x 100000", pngClaiming(100000, 100000), false},
        {"a header claiming 0 x 5", pngClaiming(0, 5), false},
        {"a header of 10 x 10 over 4 x 4 pixels", pngClaiming(10, 10), false},
        {"a signature only", png(4, 4).left(8), false},
        {"not a PNG", QByteArray(100, 'x'), false},
    };
    for (const Case& c : cases) {
        const QString path = userFile("Thumbnails.zvb");
        writeCollection(path, {10});
        setColumn(path, "UPDATE ZVBrushHolder SET thumbnailData = ?1 WHERE num = ?2", c.data, 0);
        const auto brushes = ZVBrushStore::brushesFromFile(path);
        ASSERT_TRUE(brushes) << c.name;
        const ZVBrushHolder& holder = *brushes->front();
        // The bytes and the decoded picture must agree: a refused thumbnail leaves both empty, so
        // bad bytes are not kept to be written out again.
        EXPECT_EQ(holder.thumbnailData().isEmpty(), !c.taken) << c.name;
        EXPECT_EQ(holder.thumbnail().isNull(), !c.taken) << c.name;
        // Losing its thumbnail must not cost a brush its settings.
        EXPECT_EQ(radiusOf(holder), 10);
        QFile::remove(path);
    }
}

TEST_F(ZVBrushStoreTest, AWrittenHolderReadsBackWhole)
{
    auto tip = ZVBitmapBrushBuffer::initWithSize({30, 20});
    // One marked byte in the first row, looked for again after the round trip through the file.
    tip->data()[5] = 200;
    auto brush = ZVPaintingBrush::init();
    brush->setBitmapBuffer(tip);
    brush->updateSettingsToDictionary({{brushkeys::radius, 33}, {brushkeys::hardness, 40}});
    auto holder = ZVBrushHolder::create();
    // Fills the new holder with the brush's saved form and its thumbnail; the checks below compare
    // both with what the file gives back.
    ZVBrushController::updateSettingsOfBrushHolder(*holder, *brush);
    QDir().mkpath(userFolder());
    ASSERT_TRUE(ZVBrushStore::writeNewCollection(userFile("Whole.zvb"), {holder}));

    const auto brushes = ZVBrushStore::brushesFromFile(userFile("Whole.zvb"));
    ASSERT_TRUE(brushes && brushes->size() == 1);
    const ZVBrushHolder& read = *brushes->front();
    // Reading leaves the attributes packed until they are asked for, so this check must come
    // before anything that could unpack them.
    EXPECT_FALSE(read.attributesHolder().attributesUnpacked());
    EXPECT_EQ(read.attributesHolder().savedForm(), brush->saveDictionary());
    // The size shown with the thumbnail is the radius, 33.
    EXPECT_EQ(read.sizeForThumbnail().toDouble(), 33);
    EXPECT_EQ(read.thumbnail(), holder->thumbnail());
    EXPECT_EQ(read.thumbnail().size(), QSize(28, 28));
    const auto back = ZVBrushController::paintingBrushFromBrushHolder(read);
    ASSERT_NE(back->bitmapBuffer(), nullptr);
    EXPECT_EQ(back->bitmapBuffer()->data()[5], 200);

    // The file carries the program's marks.
    EXPECT_EQ(integersInFile(userFile("Whole.zvb"), "PRAGMA application_id"),
              std::vector<qint64>{ZVBrushStore::applicationID});
    EXPECT_EQ(integersInFile(userFile("Whole.zvb"), "PRAGMA user_version"),
              std::vector<qint64>{ZVBrushStore::schemaVersion});
}

TEST_F(ZVBrushStoreTest, NothingStoredInAFileRuns)
{
    writeCollection(userFile("Trigger.zvb"), {10, 11});
    // A trigger that would empty the table on any write.
    ASSERT_TRUE(runSQL(userFile("Trigger.zvb"), "CREATE TRIGGER wipe AFTER INSERT ON ZVBrushHolder BEGIN "
                                                "DELETE FROM ZVBrushHolder; END;"));
    const auto brushes = ZVBrushStore::brushesFromFile(userFile("Trigger.zvb"));
    ASSERT_TRUE(brushes);
    platform::Error error;
    // Writing inserts the brushes, so the trigger would delete them all if it ran. That both radii
    // are still in the file shows that it did not.
    EXPECT_TRUE(ZVBrushStore::writeBrushes(userFile("Trigger.zvb"), *brushes, &error));
    EXPECT_EQ(radiiInFile(userFile("Trigger.zvb")), (std::vector<double>{10, 11}));
}

TEST_F(ZVBrushStoreTest, TheShippedCollectionsLoadWhole)
{
    const QDir folder(zvtest::sourceDir() + "/resources/Default Brush Collections");
    const QStringList files = folder.entryList({"*.zvb"}, QDir::Files, QDir::Name);
    // The list is exact and sorted by name, so adding or renaming a shipped collection means
    // changing it here too.
    EXPECT_EQ(files, (QStringList{"Default.zvb", "Textures.zvb"}));
    // The stored ranges are the brush editor's sliders'; a scatter of 30 (not 3)
    // once threw every dab of the largest brush far off the canvas.
    const std::map<QString, double> largest{
        {brushkeys::scatter, 10},       {brushkeys::flow, 1},          {brushkeys::flowByPressure, 1},
        {brushkeys::scatterByPressure, 1}, {brushkeys::opacityJitter, 1}, {brushkeys::angleJitter, 1},
        {brushkeys::hardness, 100},     {brushkeys::sizeJitter, 100},  {brushkeys::radiusByPressure, 100},
    };
    for (const QString& file : files) {
        const auto brushes = ZVBrushStore::brushesFromFile(folder.filePath(file));
        ASSERT_TRUE(brushes) << file.toStdString();
        EXPECT_GE(brushes->size(), file == "Default.zvb" ? 5u : 1u);
        for (const auto& holder : *brushes) {
            EXPECT_TRUE(holder->attributesHolder().savedForm().contains("settings"));
            EXPECT_EQ(holder->thumbnail().size(), QSize(28, 28));
            // The size is stored apart from the settings, and the two must not drift apart when a
            // shipped file is edited.
            EXPECT_EQ(holder->sizeForThumbnail().toDouble(), radiusOf(*holder));
            const QVariantMap settings = holder->attributesHolder().savedForm().value("settings").toMap();
            for (const auto& [key, top] : largest) {
                // A setting that a brush doesn't store counts as 0, which is inside every range.
                const double value = settings.value(key, 0.0).toDouble();
                EXPECT_TRUE(value >= 0 && value <= top) << file.toStdString() << " " << key.toStdString() << " " << value;
            }
        }
    }
}

}  // namespace ZVBrushStoreTest
