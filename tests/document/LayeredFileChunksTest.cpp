// The layered file's chunks as another version would write them: unknown
// ancillary chunks are skipped, unknown critical chunks and other format
// versions make the file unreadable by this one.

#include "LayeredDocumentFixture.h"

#include "opensave/ZVMFormat.h"
#include "opensave/ZVOS_Errors.h"

#include <gtest/gtest.h>

namespace LayeredFileChunksTest {

using namespace layeredtest;

namespace {

// The file's chunks written again with `extra` before the end chunk.
QByteArray withChunkBeforeEnd(const QByteArray& file, const zvm::ChunkType& type, const QByteArray& payload,
                              std::uint32_t version = zvm::kFormatVersion)
{
    // The new chunk goes in front of the last one, so the list must not be empty: with no chunks,
    // end() - 1 is undefined.
    std::vector<RewrittenChunk> chunks = chunksOf(file);
    chunks.insert(chunks.end() - 1, RewrittenChunk{type, payload});
    return fileOfChunks(chunks, version);
}

class LayeredFileChunksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved.magickWand().newImageWithSize({5, 4}, 72, 1, nullptr, true);
        platform::Error error;
        // A fatal failure here keeps the test body from running, so no test works on an empty
        // m_file.
        ASSERT_TRUE(saveLayered(m_saved, m_path, &error));
        m_file = fileBytes(m_path);
    }

    // The open's error, or none.
    std::optional<platform::Error> open(const QByteArray& bytes)
    {
        // This overwrites the file saved in SetUp. The unchanged bytes stay in m_file, so a test
        // can build several variants and open them in turn.
        EXPECT_TRUE(writeBytes(m_path, bytes));
        ZVDocument document;
        platform::Error error;
        // An empty optional means the file opened, which is why the tests write
        // EXPECT_FALSE(open(...)) for success.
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
    // This type differs from the refused NEWX in the case of its first letter alone.
    EXPECT_FALSE(open(withChunkBeforeEnd(m_file, {'n', 'e', 'w', 'X'}, QByteArray("later"))));
}

TEST_F(LayeredFileChunksTest, anUnknownCriticalChunkOrAnotherVersionIsUnreadableByThisVersion)
{
    // The second file carries the ancillary type that the test above opens, so its version 2 is
    // what gets it refused.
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
    // Text that is too long gives this same code, so the reason is checked as well to tell the two
    // apart.
    EXPECT_EQ(error->code(), ZVOSDamagedImageError);
    EXPECT_TRUE(error->userInfo().value("_reason").toString().contains("end chunk"));
}

} // namespace

}  // namespace LayeredFileChunksTest
