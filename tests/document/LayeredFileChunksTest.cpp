// The layered file's chunks as another version would write them: unknown
// ancillary chunks are skipped, unknown critical chunks and other format
// versions make the file unreadable by this one.

#include "LayeredDocumentFixture.h"

#include "opensave/ZVMFormat.h"
#include "opensave/ZVOS_Errors.h"

#include <gtest/gtest.h>

using namespace layeredtest;
namespace zvm = opensave::zvm;

namespace {

void appendLittleEndian(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

void appendChunk(QByteArray& out, const zvm::ChunkType& type, std::span<const std::uint8_t> payload)
{
    out.append(type.data(), 4);
    appendLittleEndian(out, payload.size(), 8);
    out.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
    appendLittleEndian(out, zvm::chunkChecksum(type, payload), 8);
}

// The file's chunks written again with `extra` before the end chunk, and a
// new end chunk that counts it.
QByteArray withChunkBeforeEnd(const QByteArray& file, const zvm::ChunkType& type, const QByteArray& payload,
                              std::uint32_t version = zvm::kFormatVersion)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    const zvm::ChunkList list = zvm::readChunks(bytes);
    EXPECT_TRUE(list.failure.isEmpty());
    QByteArray out = file.left(8);
    appendLittleEndian(out, version, 4);
    for (std::size_t i = 0; i + 1 < list.chunks.size(); ++i)
        appendChunk(out, list.chunks[i].type, list.chunks[i].payload);
    appendChunk(out, type, std::span(reinterpret_cast<const std::uint8_t*>(payload.constData()), std::size_t(payload.size())));
    QByteArray end;
    appendLittleEndian(end, list.chunks.size() + 1, 8);
    appendLittleEndian(end, std::uint64_t(out.size()) + 20 + 16, 8);
    appendChunk(out, zvm::kEndChunk, std::span(reinterpret_cast<const std::uint8_t*>(end.constData()), 16));
    return out;
}

class LayeredFileChunksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved.magickWand().newImageWithSize({5, 4}, 72, 1, nullptr, true);
        platform::Error error;
        ASSERT_TRUE(saveLayered(m_saved, m_path, &error));
        m_file = fileBytes(m_path);
    }

    // The open's error, or none.
    std::optional<platform::Error> open(const QByteArray& bytes)
    {
        EXPECT_TRUE(writeBytes(m_path, bytes));
        ZVDocument document;
        platform::Error error;
        if (openLayered(document, m_path, &error))
            return std::nullopt;
        return error;
    }

    ZVDocument m_saved;
    QString m_path = layeredFilePath("chunks.zvm");
    QByteArray m_file;
};

TEST_F(LayeredFileChunksTest, theFileAsWrittenAndWithAnUnknownAncillaryChunkOpens)
{
    EXPECT_FALSE(open(m_file));
    EXPECT_FALSE(open(withChunkBeforeEnd(m_file, {'n', 'e', 'w', 'X'}, QByteArray("later"))));
}

TEST_F(LayeredFileChunksTest, anUnknownCriticalChunkOrAnotherVersionIsUnreadableByThisVersion)
{
    for (const QByteArray& bytes : {withChunkBeforeEnd(m_file, {'N', 'E', 'W', 'X'}, QByteArray("needed")),
                                    withChunkBeforeEnd(m_file, {'n', 'e', 'w', 'X'}, QByteArray(), 2)}) {
        const std::optional<platform::Error> error = open(bytes);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ZVOpenSaveErrorDomain);
        EXPECT_EQ(error->code(), ZVOSUnknownFormatError);
        EXPECT_EQ(error->userInfo().value(ZVOSFilePathKey).toString(), m_path);
    }
}

TEST_F(LayeredFileChunksTest, aFileWithoutItsEndChunkIsDamaged)
{
    const std::optional<platform::Error> error = open(m_file.left(m_file.size() - 36));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZVOSDamagedImageError);
    EXPECT_TRUE(error->userInfo().value("_reason").toString().contains("end chunk"));
}

} // namespace
