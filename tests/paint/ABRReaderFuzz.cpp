// Damaged ABR files: every single-byte change and every truncation of each
// written fixture, and seeded random changes, read through readFile and
// through the parser over an exact-size heap copy (so that the address
// sanitizer sees any read past the end). Each outcome must be brushes whose
// data holds exactly width × height bytes, or a refusal with an error.

#include "paint/ZVABRReader.h"

#include "ABRFileWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace ABRReaderFuzz {

using namespace abrfile;

namespace {

// Checks each brush as it is handed over: a sample of usable sides, all
// of whose bytes can be read.
class CheckingDelegate : public abr::BrushDelegate {
public:
    // A failed ASSERT leaves only this callback and returns control to the parser; the test learns
    // of it afterwards through HasFatalFailure().
    void didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t,
                          const std::optional<QVariantMap>&) override
    {
        // Counted before the null check, because a brush handed over without pixels must still
        // match an entry of reader.brushes() in readFile().
        ++count;
        if (!data)
            return;
        // Has to come before the casts: a NaN side fails these comparisons, and the upper limit
        // keeps the product at 8192 × 8192 = 67,108,864 bytes or less.
        ASSERT_TRUE(size.width() >= 1 && size.width() <= 8192 && size.height() >= 1 && size.height() <= 8192);
        const auto bytes = std::size_t(size.width()) * std::size_t(size.height());
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            sum += data[i];
        checksum += sum;
    }
    int count = 0;
    std::uint64_t checksum = 0;
};

class ABRReaderFuzz : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_file.open(QIODevice::ReadWrite | QIODevice::Truncate)); }

    // The file as it is now, through readFile and through the parser.
    void readFile(const QByteArray& bytes)
    {
        // The caller must already have put the same bytes on disk: this half opens the file by
        // name, the half below parses the parameter, and their results are compared.
        ZVABRReader reader;
        platform::Error error;
        const bool answer = reader.readFile(m_file.fileName(), &error);
        if (answer) {
            ASSERT_FALSE(reader.brushes().empty());
            ASSERT_TRUE(error.isNull());
        } else {
            ASSERT_EQ(error.domain(), ZVABRReaderErrorDomain);
            ASSERT_FALSE(error.localizedFailureReason().isEmpty());
        }
        for (const QVariantMap& brush : reader.brushes()) {
            const QSizeF size = brush.value("size").toSizeF();
            if (!brush.contains("data")) {
                // NaN is unequal even to itself, so a brush without data whose sides are NaN needs
                // the second test to be accepted.
                ASSERT_TRUE(size.width() == size.height() || std::isnan(size.width()));
                continue;
            }
            // Sides must be whole before their product can be a byte count: 3 × 2 needs exactly 6
            // bytes.
            ASSERT_EQ(size, QSizeF(std::trunc(size.width()), std::trunc(size.height())));
            ASSERT_EQ(brush.value("data").toByteArray().size(), qsizetype(size.width() * size.height()));
        }

        // A QByteArray keeps a zero byte after its contents, so reading one byte too far in it
        // would go unnoticed; the vector has no such spare byte.
        const std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        CheckingDelegate delegate;
        const std::uint32_t count = abr::readAbr(copy, &delegate);
        // Holds for refused input too: both routes must yield the same number of brushes, even
        // when that is none.
        ASSERT_EQ(delegate.count, int(reader.brushes().size()));
        ASSERT_EQ(answer, count > 0 && delegate.count > 0);
    }

    void write(const QByteArray& bytes)
    {
        // Emptied first, or a shorter input would leave the tail of the previous one behind it.
        ASSERT_TRUE(m_file.resize(0));
        ASSERT_TRUE(m_file.seek(0));
        ASSERT_EQ(m_file.write(bytes), bytes.size());
        // The reader opens the file by name, so bytes still waiting in this QFile's buffer would
        // be missed.
        ASSERT_TRUE(m_file.flush());
    }

    // Changes are made in place, so the file system only rewrites a page.
    void everySingleByteChangeAndTruncation(const QByteArray& fixture)
    {
        write(fixture);
        readFile(fixture);
        QByteArray changed = fixture;
        for (qsizetype at = 0; at < fixture.size(); ++at) {
            // An int counter, since a char could not reach 256 to end the loop. The fixture's own
            // value is skipped, leaving 255 changes per byte; a 200-byte fixture would take 51,000
            // reads.
            for (int value = 0; value < 256; ++value) {
                if (char(value) == fixture[at])
                    continue;
                changed[at] = char(value);
                setByte(at, changed[at]);
                readFile(changed);
                // An ASSERT in readFile() returns only from readFile(), so the sweep has to stop
                // itself and report which change failed.
                if (HasFatalFailure()) {
                    ADD_FAILURE() << "byte " << at << " set to " << value;
                    return;
                }
            }
            // Both the copy and the file get the old byte back, so that one byte at a time differs
            // and the truncations below start from an intact file.
            changed[at] = fixture[at];
            setByte(at, fixture[at]);
        }
        // Goes downwards because a cut file can shrink further but does not regain its bytes by
        // growing. The last round reads an empty file.
        for (qsizetype length = fixture.size() - 1; length >= 0; --length) {
            ASSERT_TRUE(m_file.resize(length));
            readFile(fixture.left(length));
            if (HasFatalFailure()) {
                ADD_FAILURE() << "cut to " << length << " bytes";
                return;
            }
        }
    }

    void setByte(qsizetype at, char value)
    {
        ASSERT_TRUE(m_file.seek(at));
        ASSERT_TRUE(m_file.putChar(value));
        ASSERT_TRUE(m_file.flush());
    }

    // Declared before m_file, whose initializer needs the folder's path; destruction runs in
    // reverse, closing the file before the folder is removed.
    QTemporaryDir m_folder;
    QFile m_file{QDir(m_folder.path()).filePath("Fuzzed.abr")};
};

QByteArray version1Fixture() { return version1Or2(1, {{2, 25, {}, tip(3, 2)}, {1, 0, {}, {}}, {2, 5, {}, tip(4, 3, true)}}); }
QByteArray version2Fixture() { return version1Or2(2, {{2, 25, "Ab", tip(3, 2, true)}, {1, 0, {}, {}, 4}, {2, 5, {}, tip(2, 2)}}); }
QByteArray version6Fixture()
{
    return version6({1, {tip(3, 2, true), tip(2, 2)}, {{false, 30, 40, 25}, {true, 12.5, 80, 10}, {false, 7, 0, 50}}});
}
QByteArray version6Subversion2Fixture() { return version6({2, {tip(2, 3, true)}, {{true, 3, 1, 2}, {false, 9, 9, 9}}}); }

QByteArray randomlyChanged(QByteArray bytes, std::mt19937& generator)
{
    const int changes = 1 + int(generator() % 6);
    // A removal can empty the array, and the modulo below would then divide by zero.
    for (int change = 0; change < changes && !bytes.isEmpty(); ++change) {
        const auto at = qsizetype(generator() % std::uint32_t(bytes.size()));
        switch (generator() % 5) {
        case 0: bytes[at] = char(bytes[at] ^ char(1u << (generator() % 8))); break;
        // Removes 0 to 15 bytes; remove() stops at the end of the array if fewer are left.
        case 1: bytes.remove(at, qsizetype(generator() % 16)); break;
        case 2: bytes.insert(at, QByteArray(int(generator() % 8), char(generator()))); break;
        // Four equal bytes can cover a whole 32-bit field: 0xffffffff is -1 when signed,
        // 0x7f7f7f7f is 2,139,062,143. Within the last three bytes this also lengthens the array.
        case 3: bytes.replace(at, 4, QByteArray(4, char(generator() % 2 ? 0xff : 0x7f))); break;
        default: bytes[at] = char(generator()); break;
        }
    }
    return bytes;
}

} // namespace

TEST_F(ABRReaderFuzz, Version1) { everySingleByteChangeAndTruncation(version1Fixture()); }
TEST_F(ABRReaderFuzz, Version2) { everySingleByteChangeAndTruncation(version2Fixture()); }
TEST_F(ABRReaderFuzz, Version6) { everySingleByteChangeAndTruncation(version6Fixture()); }
TEST_F(ABRReaderFuzz, Version6Subversion2) { everySingleByteChangeAndTruncation(version6Subversion2Fixture()); }

TEST_F(ABRReaderFuzz, SeededRandomChanges)
{
    std::mt19937 generator(20261228);
    const QByteArray fixtures[] = {version1Fixture(), version2Fixture(), version6Fixture(),
                                   version6Subversion2Fixture()};
    // Taking the fixtures in turn gives each of the four 1000 rounds; the hex dump in the message
    // preserves the failing input.
    for (int round = 0; round < 4000; ++round) {
        const QByteArray bytes = randomlyChanged(fixtures[round % 4], generator);
        // The whole file is written again, as a change may have altered its length and setByte()
        // cannot do that.
        write(bytes);
        readFile(bytes);
        ASSERT_FALSE(HasFatalFailure()) << "round " << round << ": " << bytes.toHex().toStdString();
    }
}

}  // namespace ABRReaderFuzz
