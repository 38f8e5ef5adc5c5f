// The ABR reader over files written on the spot: the records each kind of
// file gives, the pairing of version 6 samples with their presets, the
// packed-sample decoder, and each malformed file refused with its reason
// while the brushes before the fault stay; the samples' budget and the
// pairing's time, linear in the file.

#include "paint/ZVABRReader.h"
#include "paint/ZVBitmapBrushBuffer.h"

#include "ABRFileWriter.h"
#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <climits>
#include <cmath>

namespace ZVABRReaderTest {

using namespace abrfile;

namespace {

// The brushes stand beside the answer because a refused file still delivers the records read
// before its fault, and the tests look at both.
struct Outcome {
    bool answer = false;
    std::vector<QVariantMap> brushes;
    platform::Error error;
};

// A failed open is only recorded and the test goes on. The file is closed when it leaves scope, so
// the bytes are on disk before a reader opens the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Copies everything out of the reader before it goes out of scope. The brushes are taken whatever
// the answer is.
Outcome readPath(const QString& path)
{
    ZVABRReader reader;
    Outcome outcome;
    outcome.answer = reader.readFile(path, &outcome.error);
    outcome.brushes = reader.brushes();
    return outcome;
}

// The folder must outlive the read, as its destructor removes the file. The fixed name matters
// too: the malformed-file test looks for "Brushes.abr" in the error's texts and path.
Outcome readBytes(const QByteArray& bytes)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("Brushes.abr");
    writeFile(path, bytes);
    return readPath(path);
}

// What one record should hold; no data and no settings unless given.
struct Expected {
    // An absent data or userInfo means the record must lack that key altogether, which differs
    // from holding an empty value.
    QSizeF size;
    std::optional<QByteArray> data;
    std::optional<QVariantMap> userInfo;
};

// The expected pixels are the unpacked grey values even for a packed tip, so a record compares
// equal only if the reader decoded it. The bounds' position is dropped and only the two sides
// count.
Expected sampled(const Tip& tip, std::optional<QVariantMap> userInfo)
{
    return {QSizeF(tip.width(), tip.height()), tip.grey, std::move(userInfo)};
}

// The whole settings map of a version 1 or 2 sample. The maps are compared for equality, so a
// further key in the record would fail the test.
QVariantMap spacing(int value) { return {{"spacing", value}}; }

// A setting the preset lacks is expected as 0, not as a missing key. "radius" carries the preset's
// diameter as it stands, neither halved nor rounded: 12.5 stays 12.5 here while the record's size
// becomes 13.
QVariantMap settingsOf(const Preset& preset)
{
    return {{"isComputed", preset.computed},
            {"radius", preset.diameter.value_or(0)},
            {"hardness", preset.hardness.value_or(0)},
            {"spacing", preset.spacing.value_or(0)}};
}

// The caller passes the side already rounded, so the rounding rule is spelled out in each test
// instead of being computed the way the reader would. Such a record holds settings and no data.
Expected computed(double side, const Preset& preset) { return {QSizeF(side, side), std::nullopt, settingsOf(preset)}; }

// The count is asserted first because the loop indexes both lists. A failed assertion leaves only
// this helper, and the calling test goes on to its next case.
void expectRecords(const std::vector<QVariantMap>& brushes, const std::vector<Expected>& expected, const char* name)
{
    ASSERT_EQ(brushes.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QVariantMap& brush = brushes[i];
        EXPECT_EQ(brush.value("size").toSizeF(), expected[i].size) << name << " record " << i;
        // Presence is compared apart from the value, since value() on a missing key gives an empty
        // array that could pass for real but empty data.
        EXPECT_EQ(brush.contains("data"), expected[i].data.has_value()) << name << " record " << i;
        if (expected[i].data) {
            EXPECT_EQ(brush.value("data").toByteArray(), *expected[i].data) << name << " record " << i;
        }
        EXPECT_EQ(brush.contains("userInfo"), expected[i].userInfo.has_value()) << name << " record " << i;
        if (expected[i].userInfo) {
            EXPECT_EQ(brush.value("userInfo").toMap(), *expected[i].userInfo) << name << " record " << i;
        }
    }
}

// The offset of the u32 behind the first occurrence of text.
qsizetype behind(const QByteArray& bytes, const char* text) { return bytes.indexOf(text) + qsizetype(strlen(text)); }

// Takes the bytes by value, so the patch lands in a copy and one well-formed file can serve
// several variants. The four bytes from offset on must lie inside the array, as nothing here
// checks it.
QByteArray withUnsigned32At(QByteArray bytes, qsizetype offset, std::uint32_t value)
{
    qToBigEndian(value, bytes.data() + offset);
    return bytes;
}

} // namespace

TEST(ZVABRReader, EachKindOfFileGivesItsRecordsInFileOrder)
{
    const Tip small = tip(4, 3);
    const Tip packed = tip(9, 5, true, 1, -3, 7);
    const Tip other = tip(6, 2, true, 2);
    const Preset sampledPreset{false, 30, 40, 25};
    // 12.5 tells the rounding rules apart: away from zero gives 13, to the nearest even number 12.
    // With 11.5 both rules give 12.
    const Preset half{true, 12.5, 80, 10};
    const Preset lowerHalf{true, 11.5, 60, 15};
    const Preset second{false, 8, 0, 200};

    struct Case {
        const char* name;
        QByteArray file;
        std::vector<Expected> records;
    };
    // In version 6 a computed preset makes a record of its own, and a sampled one takes the next
    // unused sample: two samples with [sampled, computed, sampled, computed] give small, 13,
    // packed, 12. A sampled preset that finds no sample becomes a square of its diameter, and
    // samples left over carry no settings. A preset count of 3 over two presets drops all settings
    // but keeps both samples. The width of 8192 is the last one accepted, as 8193 is refused in
    // the malformed-file test.
    const Case cases[] = {
        {"version 1, one raw sample", version1Or2(1, {{2, 25, {}, small}}), {sampled(small, spacing(25))}},
        {"version 1, a packed sample placed off the origin", version1Or2(1, {{2, 7, {}, packed}}),
         {sampled(packed, spacing(7))}},
        {"version 2, names of 0 and 5 characters move the bounds",
         version1Or2(2, {{2, 1, {}, small}, {2, 2, "Round", packed}}),
         {sampled(small, spacing(1)), sampled(packed, spacing(2))}},
        {"version 1, computed, other and sampled records",
         version1Or2(1, {{1, 0, {}, {}, 99}, {9, 0, {}, {}}, {2, 3, {}, small}}), {sampled(small, spacing(3))}},
        {"version 2, a computed record's body is as long as it says",
         version1Or2(2, {{1, 0, {}, {}, 31}, {2, 4, "A", small}}), {sampled(small, spacing(4))}},
        {"version 6, [sampled, computed, computed] with one sample",
         version6({1, {small}, {sampledPreset, half, lowerHalf}}),
         {sampled(small, settingsOf(sampledPreset)), computed(13, half), computed(12, lowerHalf)}},
        {"version 6, [computed, sampled]: the computed one first", version6({1, {small}, {half, sampledPreset}}),
         {computed(13, half), sampled(small, settingsOf(sampledPreset))}},
        {"version 6, computed presets between and after samples",
         version6({2, {small, packed}, {sampledPreset, half, second, lowerHalf}}),
         {sampled(small, settingsOf(sampledPreset)), computed(13, half), sampled(packed, settingsOf(second)),
          computed(12, lowerHalf)}},
        {"version 6, presets and no sample: one record each", version6({1, {}, {sampledPreset, half}}),
         {computed(30, sampledPreset), computed(13, half)}},
        {"version 6, more samples than presets", version6({1, {small, packed, other}, {sampledPreset}}),
         {sampled(small, settingsOf(sampledPreset)), sampled(packed, {}), sampled(other, {})}},
        {"version 6, a preset count that disagrees",
         version6(Version6(1, {small, packed}, {sampledPreset, second}).withPresetCount(3)), {sampled(small, {}), sampled(packed, {})}},
        {"version 6, no descriptor block", version6({2, {packed}, {sampledPreset}, false}), {sampled(packed, {})}},
        {"version 6, a preset without its keys reads 0", version6({1, {small}, {{false, {}, {}, {}}}}),
         {sampled(small, settingsOf({false, 0, 0, 0}))}},
        {"version 6, a section length that wraps the end mark: presets only",
         version6(Version6(1, {small}, {second}).withSectionLength(0xFFFFFFFF)), {computed(8, second)}},
        {"a sample of the largest width", version1Or2(1, {{2, 5, {}, tip(8192, 1)}}),
         {sampled(tip(8192, 1), spacing(5))}},
    };
    for (const Case& test : cases) {
        // Each case goes through a real file and a new reader, so no brushes or error carry over
        // from the case before.
        const Outcome outcome = readBytes(test.file);
        EXPECT_TRUE(outcome.answer) << test.name << ": " << outcome.error.localizedDescription().toStdString();
        EXPECT_TRUE(outcome.error.isNull()) << test.name;
        expectRecords(outcome.brushes, test.records, test.name);
    }
}

// Rounded as a double, 0.49999999999 would give 0, not 1. -2.5 must go to -3, which rounding
// upwards would make -2. 1e300 lies beyond the float range and is expected at the largest finite
// float rather than at infinity.
TEST(ZVABRReader, DiametersRoundHalvesAwayFromZeroInSinglePrecision)
{
    // 0.49999999999 is 0.5 as a float.
    for (const auto& [diameter, side] : std::vector<std::pair<double, double>>{
             {12.5, 13}, {12.49, 12}, {0.49999999999, 1}, {-2.5, -3}, {1e300, std::round(FLT_MAX)}}) {
        // With no sample in the file, the single computed preset is the only source of a record,
        // so the size seen comes from the diameter alone.
        const Outcome outcome = readBytes(version6({1, {}, {{true, diameter, 0, 0}}}));
        ASSERT_EQ(outcome.brushes.size(), 1u) << diameter;
        EXPECT_EQ(outcome.brushes[0].value("size").toSizeF(), QSizeF(side, side)) << diameter;
    }
}

TEST(ZVABRReader, PackedSamplesDecodeAsOneStreamWithinTheirBuffer)
{
    struct Case {
        const char* name;
        int width;
        int height;
        QByteArray code;
        // One count for each row, adding up to the length of code. The sum says where the next
        // record starts, while the split between rows has no effect on the decoding.
        std::vector<std::uint16_t> rowCounts;
        QByteArray pixels;
    };
    // The header 0x80 is -128 and repeats its byte 1 + 128 = 129 times, where common PackBits
    // decoders skip it. The header 0x01 then copies two bytes, which fills the width of 131.
    const QByteArray repeated = QByteArray(129, '\x7f') + "\x05\x06";
    // A negative header n repeats the next byte 1 - n times and any other copies n + 1 bytes: 0xfd
    // is -3, so four bytes of 4 fill both rows of the 2 × 2 tip although the second row's count is
    // 0. 0xf6 asks for 11 bytes where 3 fit. The lengths are passed explicitly because a zero byte
    // would otherwise end the literal.
    const Case cases[] = {
        {"a run header of -128 writes its byte 129 times", 131, 1, QByteArray("\x80\x7f\x01\x05\x06", 5), {5},
         repeated},
        {"rows decode as one stream", 2, 2, QByteArray("\xfd\x04", 2), {2, 0}, QByteArray(4, '\x04')},
        {"a short stream leaves the rest 0", 4, 2, QByteArray("\x02\x01\x02\x03", 4), {4, 0},
         QByteArray("\x01\x02\x03\0\0\0\0\0", 8)},
        {"a run past the buffer is cut", 3, 1, QByteArray("\xf6\x09\x00\x01", 4), {4}, QByteArray(3, '\x09')},
        {"a copy past the buffer is cut", 2, 1, QByteArray("\x04\x01\x02\x03\x04\x05", 6), {6},
         QByteArray("\x01\x02", 2)},
        {"a copy past the code stops at its end", 4, 1, QByteArray("\x05\x01\x02", 3), {3},
         QByteArray("\x01\x02\0\0", 4)},
        {"a last header without a byte after it is not read", 3, 1, QByteArray("\x00\x07\x01", 3), {3},
         QByteArray("\x07\0\0", 3)},
        {"a stream of one byte decodes nothing", 2, 1, QByteArray("\x01", 1), {1}, QByteArray(2, '\0')},
    };
    // For the run that is cut, the three pixels are full after two of the four code bytes, yet
    // this record begins behind all four. It reads right only if the row counts, not the decoder's
    // progress, move the reader on.
    const Tip after = tip(3, 2, true, 4);
    for (const Case& test : cases) {
        // With the corner at 0, 0 the bottom and right bounds equal the height and width. The code
        // and row counts go into the file, and the pixels serve as the expected result.
        Tip packed{0, 0, test.height, test.width, test.pixels, true, test.code, test.rowCounts};
        // A record after the sample must read as before: the decoder neither
        // reads its bytes nor moves the next record.
        const Outcome outcome = readBytes(version1Or2(1, {{2, 1, {}, packed}, {2, 2, {}, after}}));
        EXPECT_TRUE(outcome.answer) << test.name;
        expectRecords(outcome.brushes, {sampled(packed, spacing(1)), sampled(after, spacing(2))}, test.name);
    }
}

TEST(ZVABRReader, MalformedFilesAnswerNoWithTheirReasonAndKeepEarlierBrushes)
{
    // The tips differ in size, so a skipped or repeated record shows. The loop below compares kept
    // brush i with four[i], so every file that keeps brushes must begin with these tips in this
    // order.
    const std::vector<Brush> four = {{2, 1, {}, tip(3, 2)}, {2, 2, {}, tip(2, 2, true)}, {2, 3, {}, tip(4, 1)},
                                     {2, 4, {}, tip(5, 5)}};
    const QByteArray fourBrushes = version1Or2(1, four);
    // The fourth record starts where a file of three ends; its bounds 9 bytes in.
    const qsizetype fourthBounds = version1Or2(1, {four[0], four[1], four[2]}).size() + 9;
    // The second record's tip has three rows, hence 6 bytes of row counts. The case that cuts them
    // keeps 6 + 3 + 16 + 1 bytes of the record and then 3 more, which ends the file inside the
    // second count.
    const QByteArray packedFile = version1Or2(1, {four[0], {2, 2, {}, tip(4, 3, true)}});
    const qsizetype packedStart = version1Or2(1, {four[0]}).size();
    // Writes bounds with no pixels behind them. Sides are right minus left and bottom minus top:
    // top 5 and bottom 2 give the height -3. INT_MIN to INT_MAX spans 4294967295, which 32-bit
    // signed arithmetic would wrap to -1, so the expected text shows that the sides are taken in a
    // wider type.
    const auto sized = [&four](std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
        return version1Or2(1, {four[0], {2, 1, {}, Tip{top, left, bottom, right, "", false, {}, {}}}});
    };

    struct Case {
        const char* name;
        QByteArray file;
        int code;
        // Part of the failure reason, in UTF-8, enough to tell apart faults that share one error
        // code.
        const char* reason;
        std::size_t kept;
    };
    // The name length ff 7f reads as 127 + 127 × 128 = 16383 characters, far more than the file
    // holds. The version 2 file cut to 3 bytes keeps its version and half of its count. The
    // literal before "8BIMdesc" is split because the 8 is a hex digit and would be taken into the
    // \x01 escape.
    const Case cases[] = {
        {"ends inside the bounds of the fourth sample", fourBrushes.left(fourthBounds + 5), ZVABRReaderDamagedError,
         "damaged at offset", 3},
        {"a width of 0", sized(0, 4, 3, 4), ZVABRReaderDamagedError, "0 \u00d7 3 pixels", 1},
        {"a negative height", sized(5, 0, 2, 2), ZVABRReaderDamagedError, "2 \u00d7 -3 pixels", 1},
        {"a width above the largest tip", sized(0, 0, 1, 8193), ZVABRReaderDamagedError, "8193 \u00d7 1", 1},
        {"sides that overflow 32 bits", sized(INT_MIN, INT_MIN, INT_MAX, INT_MAX), ZVABRReaderDamagedError,
         "4294967295 \u00d7 4294967295", 1},
        {"a raw sample past the end", fourBrushes.chopped(1), ZVABRReaderDamagedError, "sample passes the end", 3},
        {"row counts past the end", packedFile.left(packedStart + 6 + 3 + 16 + 1 + 3), ZVABRReaderDamagedError,
         "row counts pass the end", 1},
        {"a packed stream past the end", packedFile.chopped(1), ZVABRReaderDamagedError, "packed sample passes", 1},
        {"a computed record cut short", version1Or2(1, {four[0], {1}}).chopped(1), ZVABRReaderDamagedError,
         "inside a computed brush", 1},
        {"a count above the records", version1Or2(1, {four[0]}, 2), ZVABRReaderDamagedError, "brush\u2019s header",
         1},
        {"an unterminated name length",
         version6(Version6(1, {tip(2, 2)}, {}, false).withName(QByteArray(5, '\x80'), "")), ZVABRReaderDamagedError,
         "length that does not end", 0},
        {"a name past the end", version6(Version6(1, {tip(2, 2)}, {}, false).withName(QByteArray("\xff\x7f", 2), "")),
         ZVABRReaderDamagedError, "inside a brush\u2019s name", 0},
        {"a second sample past the end", version6({2, {four[0].tip, tip(3, 3)}, {{false, 10, 100, 25}}, false}).chopped(12),
         ZVABRReaderDamagedError, "sample passes the end", 1},
        {"subversion 3", withUnsigned32At(version6({1, {tip(2, 2)}}), 0, 0x00060003), ZVABRReaderVersionError,
         "version 6.3 is not read", 0},
        {"version 3", version1Or2(3, {four[0]}), ZVABRReaderVersionError, "version 3 is not read", 0},
        {"version 4", version1Or2(4, {four[0]}), ZVABRReaderVersionError, "version 4 is not read", 0},
        {"version 5", version1Or2(5, {four[0]}), ZVABRReaderVersionError, "version 5 is not read", 0},
        {"text", "not brushes", ZVABRReaderNotABRFileError, "not an ABR file", 0},
        {"one byte", "\x01", ZVABRReaderNotABRFileError, "too short", 0},
        {"an empty file", "", ZVABRReaderNotABRFileError, "empty", 0},
        {"version 6 without its sample section", QByteArray("\0\x06\0\x01" "8BIMdesc\0\0\0\0", 16),
         ZVABRReaderNotABRFileError, "sample section", 0},
        {"computed brushes only", version1Or2(1, {{1, 0, {}, {}}, {1, 0, {}, {}}}), ZVABRReaderNoBrushError,
         "holds no brush", 0},
        {"no brush count", version1Or2(2, {}).left(3), ZVABRReaderDamagedError, "brush count", 0},
        {"version 6 with neither samples nor presets", version6({1, {}, {}}), ZVABRReaderNoBrushError,
         "holds no brush", 0},
    };
    for (const Case& test : cases) {
        const Outcome outcome = readBytes(test.file);
        EXPECT_FALSE(outcome.answer) << test.name;
        EXPECT_EQ(outcome.error.domain(), ZVABRReaderErrorDomain) << test.name;
        EXPECT_EQ(outcome.error.code(), test.code) << test.name;
        EXPECT_TRUE(outcome.error.localizedDescription().contains("Brushes.abr")) << test.name;
        EXPECT_TRUE(outcome.error.localizedFailureReason().contains(QString::fromUtf8(test.reason)))
            << test.name << ": " << outcome.error.localizedFailureReason().toStdString();
        EXPECT_TRUE(outcome.error.userInfo().value(platform::Error::FilePathKey).toString().endsWith("Brushes.abr"));
        EXPECT_EQ(outcome.brushes.size(), test.kept) << test.name;
        // The bound is the smaller count, since the check above does not stop the test and fewer
        // brushes than expected may have come back.
        for (std::size_t i = 0; i < std::min(test.kept, outcome.brushes.size()); ++i)
            EXPECT_EQ(outcome.brushes[i].value("data").toByteArray(), four[i].tip.grey) << test.name << " " << i;
    }

    // This case stands outside the table because readBytes creates its file every time, so it
    // cannot produce a path that does not open.
    ZVABRReader reader;
    platform::Error error;
    EXPECT_FALSE(reader.readFile(QStringLiteral("/nonexistent/Missing.abr"), &error));
    EXPECT_EQ(error.code(), ZVABRReaderCannotOpenError);
    EXPECT_TRUE(error.localizedDescription().contains("Missing.abr"));
}

TEST(ZVABRReader, TheDescriptorIsReadWithinTheFile)
{
    const Preset preset{false, 21, 50, 30};
    const QByteArray file = version6({1, {tip(2, 2)}, {preset}});
    // The 32-bit length of the descriptor block follows its tag directly. Both patches below
    // overwrite only this field and leave the sample and the presets as written.
    const qsizetype lengthAt = behind(file, "8BIMdesc");

    // A descriptor length past the end is cut to the file.
    Outcome outcome = readBytes(withUnsigned32At(file, lengthAt, 0xFFFFFFF0));
    ASSERT_EQ(outcome.brushes.size(), 1u);
    EXPECT_EQ(outcome.brushes[0].value("userInfo").toMap(), settingsOf(preset));

    // A length that stops short of the presets hides them.
    outcome = readBytes(withUnsigned32At(file, lengthAt, 8));
    ASSERT_EQ(outcome.brushes.size(), 1u);
    // The sample lies outside the descriptor, so the brush itself survives and only its settings
    // are gone.
    EXPECT_FALSE(outcome.brushes[0].contains("userInfo"));

    // A key at the end of the file without its eight bytes reads 0.
    const QByteArray cut = file.left(file.lastIndexOf("SpcnUntF#Prc") + 12 + 5);
    // The key and its unit tag take 12 bytes, and 5 of the 8 value bytes remain. The spacing falls
    // to 0 while the diameter and hardness before the cut keep their values.
    outcome = readBytes(cut);
    ASSERT_EQ(outcome.brushes.size(), 1u);
    EXPECT_EQ(outcome.brushes[0].value("userInfo").toMap(), settingsOf({false, 21, 50, 0}));

    // The size is passed because the values contain zero bytes: strlen would stop after 14 of the
    // 20 bytes in the first call.
    const auto bytes = [](const char* text, std::size_t size) {
        return abr::Bytes(reinterpret_cast<const std::uint8_t*>(text), size);
    };
    // 40 59 followed by six zero bytes is 100.0 as a big-endian double. With one byte fewer the
    // value is incomplete and reads as 0.
    EXPECT_EQ(abr::brushPresetDoubleValueOfId("HrdnUntF#Prc", bytes("HrdnUntF#Prc\x40\x59\0\0\0\0\0\0", 20)), 100.0);
    EXPECT_EQ(abr::brushPresetDoubleValueOfId("HrdnUntF#Prc", bytes("HrdnUntF#Prc\x40\x59\0\0\0\0\0", 19)), 0.0);
    // Too short to hold a block that begins before its last eight bytes.
    EXPECT_TRUE(abr::BIMdescFromData(bytes("8BIMdesc", 8)).empty());
    EXPECT_TRUE(abr::BIMdescFromData(bytes("8BIMdesc\0", 9)).empty());
    EXPECT_TRUE(abr::BIMdescFromData({}).empty());
}

TEST(ZVABRReader, SevenBitIntegersEndWithinFiveBytes)
{
    struct Case {
        QByteArray bytes;
        // Two failures are kept apart: no value when the bytes run out, and the marker
        // unterminated7BitInt when five bytes all ask for another.
        std::optional<std::uint32_t> value;
        std::uint64_t position;
    };
    // Each byte gives its low 7 bits, lowest group first, and its top bit says that more follow:
    // 81 01 is 1 + 1 × 128 = 129. Four ff bytes fill 28 bits and the 07 adds the three above,
    // giving 0x7FFFFFFF. In the case of five 80 bytes a sixth would end the number, but the reader
    // must not go that far.
    const Case cases[] = {
        {QByteArray("\x05", 1), 5, 1},
        {QByteArray("\x81\x01", 2), 129, 2},
        {QByteArray("\xff\xff\xff\xff\x07", 5), 0x7FFFFFFF, 5},
        {QByteArray(5, '\x80') + "\x01", abr::unterminated7BitInt, 0},
        {QByteArray("\x80\x80", 2), std::nullopt, 0},
        {QByteArray(), std::nullopt, 0},
    };
    for (const Case& test : cases) {
        abr::ByteReader reader({reinterpret_cast<const std::uint8_t*>(test.bytes.constData()),
                                std::size_t(test.bytes.size())});
        EXPECT_EQ(abr::read7BitPhotoshopBrushInt(reader), test.value) << test.bytes.toHex().toStdString();
        // A failed read consumes nothing: after 80 80 the position is still 0, not 2.
        EXPECT_EQ(reader.position(), test.position) << test.bytes.toHex().toStdString();
    }
}

TEST(ZVABRReader, SamplesDecodeWithinABudgetThatGrowsWithTheFile)
{
    const int side = int(ZVBitmapBrushBuffer::maximumSide);
    // Row counts of 0: the largest tip, all 0, from 2 bytes a row.
    const Tip empty{0, 0, side, side, {}, true, QByteArray(), std::vector<std::uint16_t>(side, 0)};
    // Every row coded, as runs of 128 zeros: as small as honest code gets.
    const Tip honest{0, 0, side, side, {}, true, QByteArray("\x81\0", 2).repeated(side * side / 128),
                     std::vector<std::uint16_t>(side, 128)};
    const Tip small = tip(3, 2);
    // The small tip comes first to show that an ordinary brush before the fault is kept. The 16
    // empty ones take about 16 KB of file each and would unpack to 64 MB each.
    const std::vector<Tip> hostile = [&] {
        std::vector<Tip> tips{small};
        tips.insert(tips.end(), 16, empty);
        return tips;
    }();
    const auto version1 = [](const std::vector<Tip>& tips) {
        std::vector<Brush> brushes;
        for (const Tip& each : tips)
            brushes.push_back({2, 5, {}, each});
        return version1Or2(1, brushes);
    };
    // Written without presets and without a descriptor block, so each record comes from a sample
    // alone.
    const auto version6Of = [](const std::vector<Tip>& tips) { return version6({1, tips, {}, false}); };

    // The budget holds one largest tip and 65 bytes a byte of file: the
    // second empty tip passes it, where its sample begins, behind 26 bytes
    // of record (version 1) or 27 (version 6).
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<Tip> kept;
        // Where the reader should report the fault, or nothing when the file should be read to its
        // end.
        std::optional<qsizetype> faultAt;
    };
    // The hostile file has about 262,000 bytes, which adds some 17 MB to the 64 MB base: one empty
    // tip fits and two do not. Two honest tips need 128 MB, but their 2 MB of file adds about 138
    // MB. A run yields at most 129 bytes from 2, or 64.5 a byte, so 65 covers the densest code.
    const Case cases[] = {
        {"version 1", version1(hostile), {small, empty}, version1({small, empty}).size() + 26},
        {"version 6", version6Of(hostile), {small, empty}, version6Of({small, empty}).size() + 27},
        {"honest code of two largest tips", version6Of({honest, honest}), {honest, honest}, std::nullopt},
    };
    const QByteArray zeros(qsizetype(side) * side, '\0');
    // Kept for the whole loop because the child process below opens the same path again. Each case
    // overwrites the file of the one before.
    QTemporaryDir folder;
    for (const Case& test : cases) {
        const QString path = QDir(folder.path()).filePath("Brushes.abr");
        writeFile(path, test.file);
        const Outcome outcome = readPath(path);
        EXPECT_EQ(outcome.answer, !test.faultAt) << test.name;
        if (test.faultAt) {
            EXPECT_EQ(outcome.error.code(), ZVABRReaderDamagedError) << test.name;
            EXPECT_TRUE(outcome.error.localizedFailureReason().startsWith(
                QStringLiteral("it is damaged at offset %1: its samples would take more than").arg(*test.faultAt)))
                << test.name << ": " << outcome.error.localizedFailureReason().toStdString();
        }
        ASSERT_EQ(outcome.brushes.size(), test.kept.size()) << test.name;
        for (std::size_t i = 0; i < test.kept.size(); ++i) {
            const Tip& kept = test.kept[i];
            EXPECT_EQ(outcome.brushes[i].value("size").toSizeF(), QSizeF(kept.width(), kept.height())) << test.name;
            // An empty grey is compared with the shared zero buffer, so a tip of 64 MB of zeros
            // need not be stored in each case.
            EXPECT_TRUE(outcome.brushes[i].value("data").toByteArray() == (kept.grey.isEmpty() ? zeros : kept.grey))
                << test.name << " record " << i;
        }

        // Unbounded, the hostile files would take 1 GB.
        if (!zvtest::canLimitAddressSpace())
            continue;
        // The child has 512 MB: room for the two honest tips, too little for all 16 empty ones. It
        // hands back its brush count as the exit code, which works because the counts are tiny,
        // and ignores the reader's answer because the hostile files are meant to be refused.
        const int delivered = zvtest::exitCodeOfChildWithAddressSpaceLimit(512 << 20, [&] {
            ZVABRReader reader;
            reader.readFile(path);
            return int(reader.brushes().size());
        });
        EXPECT_EQ(delivered, int(test.kept.size())) << test.name;
    }
}

// Many samples and presets by turns pair as with few; how the time grows
// with the file is the ABR benchmark's pairing figure.
TEST(ZVABRReader, ManySamplesAndPresetsByTurnsPairInOrder)
{
    // count 1 × 1 samples and as many presets, computed and sampled by turns,
    // each of its own diameter: sample k < count / 2 follows preset 2k and
    // takes preset 2k + 1; the later samples take none.
    const auto file = [](int count) {
        Version6 made(1, {}, {}, true);
        for (int i = 0; i < count; ++i) {
            Tip sample = tip(1, 1);
            // Neighbouring samples differ in their one pixel, so a pairing that slips by one shows
            // in the data. The remainder keeps the value within a byte.
            sample.grey[0] = char(i % 251);
            made.samples.push_back(sample);
            // Even presets are computed and odd ones sampled. The diameter i + 1 occurs once, so
            // settings taken from the wrong preset cannot compare equal.
            made.presets.push_back({i % 2 == 0, double(i + 1), 50, 25});
        }
        return made;
    };
    // For a count of 6 the diameters are 1 to 6: computed 1, sample 0 with 2, computed 3, sample 1
    // with 4, computed 5, sample 2 with 6, then samples 3 to 5 without settings, 9 records in all.
    // The diameters are whole, so 2k + 1 is the side with no rounding.
    const auto expected = [](const Version6& made) {
        std::vector<Expected> records;
        const int count = int(made.samples.size());
        for (int k = 0; k < count; ++k) {
            if (k < count / 2)
                records.push_back(computed(2 * k + 1, made.presets[std::size_t(2 * k)]));
            records.push_back(sampled(made.samples[std::size_t(k)],
                                      k < count / 2 ? std::optional(settingsOf(made.presets[std::size_t(2 * k + 1)]))
                                                    : std::nullopt));
        }
        return records;
    };

    QTemporaryDir folder;
    // The count of 6 can be followed by hand. 32000 gives 48000 records under the same rule, so an
    // order that holds only for short lists would fail.
    for (const int count : {6, 32000}) {
        const Version6 made = file(count);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.abr").arg(count));
        writeFile(path, version6(made));
        const Outcome outcome = readPath(path);
        EXPECT_TRUE(outcome.answer) << count;
        expectRecords(outcome.brushes, expected(made), "alternating presets");
    }
}

}  // namespace ZVABRReaderTest
