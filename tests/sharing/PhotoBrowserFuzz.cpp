// Picture files found in the Pictures folder are outside input: a few
// hundred mutations of small files of every format the browser lists go
// through the thumbnail and metadata paths on the browser's queue; every one
// ends, on the main thread, without a crash or a stall.
#include "../opensave/OpenSaveTestSupport.cpp"

#include "PhotoBrowserTestFiles.h"

#include "app/ZVImageThumbnailOperation.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVBrowserBrowserWindow.h"
#include "sharing/ZVPhotoBrowserController.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

namespace PhotoBrowserFuzz {

using namespace photobrowsertest;

namespace {

// The extension goes into the file name, so mutated bytes still arrive under the suffix of their
// format.
struct Seed {
    const char* extension;
    QByteArray bytes;
};

std::vector<Seed> seeds(const QString& folder)
{
    using namespace opensavetest;
    const Image pattern = patternImage(12, 9, true);
    GIFFrame frame;
    frame.width = 4;
    frame.height = 3;
    // One index for each of the 4 x 3 pixels, within the four colours of the palette passed below.
    frame.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    std::vector<Seed> all{
        {"jpg", jpegWithOriginalDate(24, 16)},
        {"png", rgbPNG(12, 9)},
        {"tif", greyTIFF16(12, 9)},
        {"gif", encodeGIF(4, 3, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {frame})},
        {"webp", encodeWebP(pattern, false)},
        {"bmp", encodeRunLengthBMP(8, 6, {{0, 1, 2, 1, 1, 1}, {2, 2, 2, 0, 0, 0}}, {0, 0, 0, 255, 255, 255, 9, 80, 200})},
    };
    const QString layered = QDir(folder).filePath(QStringLiteral("seed.zvm"));
    // A layered file that cannot be saved leaves its seed out, and the test's count of seven then
    // fails.
    if (writeLayeredFile(layered, {10, 7}))
        all.push_back({"zvm", opensavetest::readFile(layered)});
    return all;
}

TEST(PhotoBrowserFuzz, MutatedPicturesEndOnTheQueueWithoutACrashOrAStall)
{
    // Declared before the queue, so the files outlive the operations that read them.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<Seed> all = seeds(folder.path());
    ASSERT_EQ(all.size(), 7u) << "every format has a seed";
    // Undamaged, every seed gives a thumbnail and its size.
    for (const Seed& seed : all) {
        // Without this check a seed that never decodes would let its mutations pass without
        // reaching the decoders' inner steps.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("seed-file.%1").arg(seed.extension));
        ASSERT_TRUE(opensavetest::writeFile(path, seed.bytes));
        EXPECT_FALSE(ZVImageThumbnailOperation::thumbnailOfFile(path, {64, 64}).isNull()) << seed.extension;
        EXPECT_TRUE(ZVPhotoBrowserController::metadataForFileAtPath(path).contains(QStringLiteral("width")))
            << seed.extension;
    }

    // The fixed seed gives the same mutations on each run, so a failure at m17 comes back at m17.
    std::mt19937 random(182);
    // With seven seeds taken in turn, each format gets 50 mutations.
    constexpr int kMutations = 350;
    platform::OperationQueue queue(QStringLiteral("ZVBrowser thumbnails"), ZVBrowserBrowserWindow::ThumbnailQueueLimit);
    QObject context;
    int ended = 0;
    for (int i = 0; i < kMutations; ++i) {
        const Seed& seed = all[std::size_t(i) % all.size()];
        const QString path = QDir(folder.path()).filePath(QStringLiteral("m%1.%2").arg(i).arg(seed.extension));
        ASSERT_TRUE(opensavetest::writeFile(path, opensavetest::mutated(seed.bytes, random)));
        auto thumbnail = ZVImageThumbnailOperation::operationWithURL(
            QUrl::fromLocalFile(path), QSizeF(64, 64), &context, [&ended](const QImage& image) {
                // No image is a fair result for a damaged file; an image larger than asked for is
                // not.
                EXPECT_TRUE(image.isNull() || (image.width() <= 64 && image.height() <= 64));
                ++ended;
            });
        queue.addOperation(thumbnail);
        // The result is dropped, since only a crash or a hang counts here. The path is captured by
        // value because the loop moves on before the queue reads it.
        queue.addOperation([path] { ZVPhotoBrowserController::metadataForFileAtPath(path); });
    }
    // Polls with the event loop running, so that the callbacks can be delivered.
    QTRY_COMPARE_WITH_TIMEOUT(ended, kMutations, 120000);
    // The count covers thumbnails only; metadata operations may still be reading files in the
    // folder.
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace

}  // namespace PhotoBrowserFuzz
