// Giving back the pages a reader has read never changes what the bytes are:
// a mapped file's come back from the file, and memory that is not a mapped
// file's is left alone.

#include "OpenSaveTestSupport.h"

#include "opensave/MappedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MappedFileTest {

using namespace opensavetest;

namespace {

QByteArray patternBytes(std::size_t length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    for (std::size_t index = 0; index < length; ++index)
        bytes[qsizetype(index)] = char((index * 131 + index / 4096) & 0xFF);
    return bytes;
}

// Releases the bytes as readers do: in order, in uneven steps, and once going back.
void releaseAsAReaderWould(opensave::FileBytes bytes)
{
    opensave::FilePagesReleaser releaser(bytes);
    std::size_t position = 0;
    for (std::size_t step = 1000; position < bytes.size(); step = step * 3 % 700001 + 1) {
        const std::size_t end = std::min(bytes.size(), position + step);
        releaser.release(position, end);
        position = end;
    }
    releaser.release(10, 3 * 4096 + 7);
}

} // namespace

TEST(MappedFile, ReleasedPagesOfAMappedFileReadAsBefore)
{
    const QByteArray expected = patternBytes((std::size_t(5) << 20) + 123);
    const QString path = testFilePath(QStringLiteral("mapped.bin"));
    ASSERT_TRUE(writeFile(path, expected));
    opensave::MappedFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_EQ(file.bytes().size(), std::size_t(expected.size()));
    releaseAsAReaderWould(file.bytes());
    EXPECT_EQ(QByteArray::fromRawData(reinterpret_cast<const char*>(file.bytes().data()), expected.size()), expected);
}

TEST(MappedFile, BytesThatAreNotAMappedFileAreLeftAlone)
{
    const QByteArray pattern = patternBytes((std::size_t(3) << 20) + 5);
    // Large enough to be a mapping of its own, of memory rather than of a file.
    std::vector<std::uint8_t> memory(pattern.size());
    std::memcpy(memory.data(), pattern.constData(), memory.size());
    releaseAsAReaderWould(memory);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.data()), qsizetype(memory.size())), pattern);

    // Nor are a file's bytes once it is read rather than mapped.
    opensave::FileBytes readBytes(reinterpret_cast<const std::uint8_t*>(pattern.constData()), pattern.size());
    releaseAsAReaderWould(readBytes);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.data()), qsizetype(memory.size())), pattern);
}

TEST(MappedFile, AFileThatIsNotARegularFileDoesNotOpen)
{
    opensave::MappedFile folder;
    EXPECT_FALSE(folder.open(testFilePath(QString())));
    opensave::MappedFile missing;
    EXPECT_FALSE(missing.open(testFilePath(QStringLiteral("missing.bin"))));
}

}  // namespace MappedFileTest
