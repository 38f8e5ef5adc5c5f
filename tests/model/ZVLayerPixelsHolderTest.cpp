/*
 * Exercises ZVLayerPixelsHolder: plain tests cover pixel operations, cache hint flags and reduced
 * zoom copies, while the fixture tests page pixels out to the shared undo store and back. Many of
 * them fill a buffer with numbered(), whose pixels encode their coordinates, run an operation, and
 * compare with numberedPixel() or with a pixelRows() snapshot taken beforehand. The store is one
 * shared object, so the fixture swaps in its own presenter and free-space source and undoes its
 * settings afterwards. Paging out finishes on the store's operation queue, which has to be drained
 * before a test counts block files or moves the folder.
 */
#include "model/ZVLayerPixelsHolder.h"

#include "UndoStoreTestSupport.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/RunLoop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ZVLayerPixelsHolderTest {

using undostoretest::AssertionCatcher;
using undostoretest::blockFiles;
using undostoretest::RecordingPresenter;

namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Steps by rowBytes() rather than width * 4, because a row may end in padding. Neither coordinate
// is checked against the buffer's size. The pointer is writable although the buffer is const,
// which is how numbered() fills a new buffer.
std::uint8_t* pixelAt(const ZVImageBuffer& buffer, std::size_t x, std::size_t y)
{
    return static_cast<std::uint8_t*>(buffer.bytes()) + y * buffer.rowBytes() + x * 4;
}

// Copies the four bytes out, so the result can still be compared after the buffer has changed.
Pixel pixel(const ZVImageBuffer& buffer, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = pixelAt(buffer, x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Pixel (x, y) = (x, y, x + y, 255), every pixel telling where it came from.
ZVImageBuffer::Pointer numbered(std::size_t width, std::size_t height)
{
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = pixelAt(*buffer, x, y);
            // The casts wrap at 256: pixel (300, 2) stores 44, 2, 46, 255. In wider buffers a
            // colour therefore tells its position modulo 256.
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    return buffer;
}

// The value that numbered() gave the pixel at (x, y). It has to wrap in the same way, or wide
// buffers would not compare equal.
Pixel numberedPixel(std::size_t x, std::size_t y)
{
    return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 255};
}

// Packs the pixels row by row and leaves out row padding, so two buffers with different row
// lengths compare equal when their pixels do. The result holds width * height * 4 bytes.
std::vector<std::uint8_t> pixelRows(const ZVImageBuffer& buffer)
{
    std::vector<std::uint8_t> rows;
    for (std::size_t y = 0; y < buffer.bufferHeight(); ++y)
        rows.insert(rows.end(), pixelAt(buffer, 0, y), pixelAt(buffer, 0, y) + buffer.bufferWidth() * 4);
    return rows;
}

// The shared store as the holders use it, with a recording presenter and no
// low-disk alert; both put back afterwards.
class PixelsHolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // setAlertPresenter() hands back the presenter it replaces, which TearDown() needs to put
        // it back.
        m_previousPresenter = store().setAlertPresenter(m_presenter);
        // An empty optional gives the store no figure to judge, so the results do not depend on
        // how full the disk of the machine is.
        store().setFreeSpaceSource([](const QString&) { return std::optional<std::uint64_t>(); });
    }
    void TearDown() override
    {
        store().setAlertPresenter(m_previousPresenter);
        store().setFreeSpaceSource({});
        // Cleared here rather than in the test that sets it, so that it also goes when that test
        // stops at a failed assertion.
        store().setWriteFaultInjectorForTesting({});
    }

    static ZVUndoStoreManager& store() { return *ZVUndoStoreManager::sharedUndoStoreManager(); }
    static QString folder() { return ZVUndoStoreManager::sessionUndoFolder(); }

    // Shared with the store, so a test can read errors() here while the store reports to the same
    // object.
    std::shared_ptr<RecordingPresenter> m_presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<ZVUndoStoreAlertPresenter> m_previousPresenter;
};

} // namespace

// Making and copying.

TEST(ZVLayerPixelsHolder, SmallHolderIsOneTransparentPixel)
{
    auto holder = ZVLayerPixelsHolder::smallHolder();
    EXPECT_EQ(holder->getImageSize(), (platform::Size{1, 1}));
    EXPECT_EQ(pixel(*holder->_imageBuffer(), 0, 0), (Pixel{0, 0, 0, 0}));
    // A new holder counts as changed from the start, although nothing has been painted on it.
    EXPECT_TRUE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->cacheHint(), 0);
    EXPECT_FALSE(holder->isExportWandHolder());
}

TEST(ZVLayerPixelsHolder, CopyHasItsOwnPixelsAndTheSameSettings)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(5, 4));
    holder->setPreservesTransparency(true);
    holder->_setWantsAccelerateFrameworkForInvert(true);
    holder->setResolution({300, 150});
    holder->setResolutionUnits(2);
    holder->setCacheHint(6);
    holder->setIsExportWandHolder(true);
    // Cleared so that the last check on the copy proves that copy() marks its result dirty,
    // instead of carrying the flag over.
    holder->setImageBufferDirty(false);

    auto copy = holder->copy();
    // Compares the buffer pointers: a shared buffer would let painting on one holder change the
    // other. The next check compares the contents.
    EXPECT_NE(copy->_imageBuffer(), holder->_imageBuffer());
    EXPECT_EQ(pixelRows(*copy->_imageBuffer()), pixelRows(*holder->_imageBuffer()));
    EXPECT_TRUE(copy->preservesTransparency());
    EXPECT_TRUE(copy->_wantsAccelerateFrameworkForInvert());
    EXPECT_EQ(copy->resolution(), (platform::Size{300, 150}));
    EXPECT_EQ(copy->resolutionUnits(), 2);
    EXPECT_EQ(copy->cacheHint(), 6);
    EXPECT_TRUE(copy->isExportWandHolder());
    EXPECT_TRUE(copy->isImageBufferDirty());

    // An area copy takes the pixels only; outside the holder it is transparent.
    auto area = holder->layerPixelsHolderFromArea({3, 2, 4, 2});
    // The holder is 5 by 4, so the area covers just its columns 3 and 4 and rows 2 and 3. Area
    // pixel (0, 0) is holder pixel (3, 2), while area pixel (2, 1) would be (5, 3), one column
    // past the edge.
    EXPECT_EQ(area->getImageSize(), (platform::Size{4, 2}));
    EXPECT_EQ(pixel(*area->_imageBuffer(), 0, 0), numberedPixel(3, 2));
    EXPECT_EQ(pixel(*area->_imageBuffer(), 2, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_FALSE(area->preservesTransparency());
}

TEST(ZVLayerPixelsHolder, CacheHintFlags)
{
    auto holder = ZVLayerPixelsHolder::smallHolder();
    holder->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    holder->disableCaching();
    // Both settings are bits of one integer and together make 6, so changing one must leave the
    // other's bit alone.
    EXPECT_EQ(holder->cacheHint(), 6);
    EXPECT_FALSE(holder->cachingEnabled());
    holder->enableCaching();
    EXPECT_TRUE(holder->cachingEnabled());
    holder->turnOffCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    EXPECT_EQ(holder->cacheHint(), 0);
}

// Zoom cache.

TEST(ZVLayerPixelsHolder, CacheLevelsForZooms)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({1000, 500}));
    // Pairs of zoom and expected level. The level is not simply the zoom rounded up: 0.3 gives 0.4
    // and 0.6 gives 0.7, but 0.25 goes down to 0.2 and 0.92 down to 0.9. Level 1.0 stands for the
    // full buffer.
    const std::pair<float, float> cases[] = {
        {0.05f, 0.1f}, {0.25f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.5f}, {0.6f, 0.7f},
        {0.75f, 0.8f}, {0.85f, 0.9f}, {0.92f, 0.9f}, {0.95f, 1.0f}, {2.0f, 1.0f},
    };
    for (const auto& [zoom, level] : cases) {
        // The two methods must agree: zoom 0.95 maps to level 1.0, so no reduced copy is wanted
        // although the zoom is below 1.
        EXPECT_EQ(holder->shouldCacheForZoomLevel(zoom), level < 1.0f) << zoom;
        // An exact float comparison, so the holder has to return these very values and not results
        // computed close to them.
        EXPECT_EQ(holder->cacheLevelForZoom(zoom), level) << zoom;
    }

    // Small images are drawn from the full buffer, whatever the zoom.
    auto small = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({799, 799}));
    EXPECT_FALSE(small->shouldCacheForZoomLevel(0.1f));
    EXPECT_EQ(small->cacheLevelForZoom(0.1f), 1.0f);
    // One side of 800 is enough, even with the other side at 10, whereas 799 on both sides is not.
    auto tall = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({10, 800}));
    EXPECT_TRUE(tall->shouldCacheForZoomLevel(0.1f));
}

TEST(ZVLayerPixelsHolder, OneReducedCopyAtATime)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({1000, 500}));
    bool isNew = false;
    float level = 0;
    // Zoom 0.3 maps to level 0.4, so 1000 by 500 shrinks to 400 by 200. The last argument receives
    // the level used, not the zoom asked for.
    auto fourTenths = holder->bufferForCacheLevel(0.3f, &isNew, &level);
    ASSERT_TRUE(fourTenths);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(level, 0.4f);
    EXPECT_EQ(fourTenths->bufferWidth(), 400u);
    EXPECT_EQ(fourTenths->bufferHeight(), 200u);
    // Zoom 0.35 falls on level 0.4 as well, so the copy already held comes back, the same pointer,
    // and isNew turns false.
    EXPECT_EQ(holder->bufferForCacheLevel(0.35f, &isNew), fourTenths);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(holder->_imageBufferForThumbnail(), fourTenths);

    // 0.92 maps down to level 0.9, which makes the copy 900 by 450.
    auto ninth = holder->bufferForCacheLevel(0.92f, &isNew, &level);
    EXPECT_EQ(ninth->bufferWidth(), 900u);
    EXPECT_EQ(ninth->bufferHeight(), 450u);

    auto fifth = holder->bufferForCacheLevel(0.2f, &isNew, &level);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(fifth->bufferWidth(), 200u);
    EXPECT_EQ(holder->_imageBufferForThumbnail(), fifth);
    // The 0.4 copy went when the others came.
    holder->bufferForCacheLevel(0.3f, &isNew);
    EXPECT_TRUE(isNew);

    // A new pixel buffer keeps the copy; marking the pixels changed drops it.
    holder->_setImageBuffer(ZVImageBuffer::initWithSize({1000, 500}));
    // isNew is false because the copy made before the swap is still held. A caller that puts in
    // different pixels has to mark them dirty as well, or the old reduced picture stays in use.
    holder->bufferForCacheLevel(0.3f, &isNew);
    EXPECT_FALSE(isNew);
    holder->setImageBufferDirty(true);
    // Without a reduced copy the thumbnail source falls back to the full buffer, which is how the
    // test sees that the copy is gone.
    EXPECT_EQ(holder->_imageBufferForThumbnail(), holder->_imageBuffer());
}

TEST(ZVLayerPixelsHolder, NoReducedCopyWhileCachingIsOff)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({1000, 500}));
    holder->disableCaching();
    // With caching on, this zoom would give level 0.4.
    EXPECT_EQ(holder->cacheLevelForZoom(0.3f), 1.0f);
    // Has to exist before the next call, which raises an assertion and returns null. The messages
    // are collected here for the check.
    AssertionCatcher assertions;
    EXPECT_FALSE(holder->bufferForCacheLevel(0.3f));
    EXPECT_EQ(assertions.messages(), QStringList{QStringLiteral("Can not create cache for zoom level")});
}

// Whole-image operations.

TEST(ZVLayerPixelsHolder, QuarterTurnsMoveEveryPixel)
{
    // The sides differ, so a turn that forgets to swap width and height is caught by the size
    // checks.
    constexpr std::size_t W = 2;
    constexpr std::size_t H = 3;
    struct Case {
        double degrees;
        std::size_t width;
        std::size_t height;
        // Where new pixel (x, y) comes from in the old pixels.
        std::pair<std::size_t, std::size_t> (*source)(std::size_t x, std::size_t y);
    };
    // At 90 degrees new pixel (0, 0) comes from old (0, 2), the start of the last row, which is a
    // clockwise turn with row 0 on top. 450 has to match 90, and 720 has to leave the pixels where
    // they are, since whole turns cancel out.
    const Case cases[] = {
        {90, H, W, [](std::size_t x, std::size_t y) { return std::pair{y, H - 1 - x}; }},
        {450, H, W, [](std::size_t x, std::size_t y) { return std::pair{y, H - 1 - x}; }},
        {270, H, W, [](std::size_t x, std::size_t y) { return std::pair{W - 1 - y, x}; }},
        {180, W, H, [](std::size_t x, std::size_t y) { return std::pair{W - 1 - x, H - 1 - y}; }},
        {720, W, H, [](std::size_t x, std::size_t y) { return std::pair{x, y}; }},
    };
    for (const Case& rotation : cases) {
        auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(W, H));
        holder->setImageBufferDirty(false);
        EXPECT_TRUE(holder->rotateImageByDegreees(rotation.degrees));
        const auto buffer = holder->_imageBuffer();
        // ASSERT rather than EXPECT, because with a wrong size the loops below would read outside
        // the buffer.
        ASSERT_EQ(buffer->bufferWidth(), rotation.width) << rotation.degrees;
        ASSERT_EQ(buffer->bufferHeight(), rotation.height) << rotation.degrees;
        for (std::size_t y = 0; y < rotation.height; ++y)
            for (std::size_t x = 0; x < rotation.width; ++x) {
                const auto [sx, sy] = rotation.source(x, y);
                EXPECT_EQ(pixel(*buffer, x, y), numberedPixel(sx, sy)) << rotation.degrees << " at " << x << "," << y;
            }
        // Two full turns succeed without changing a pixel, so the flag cleared above stays clear.
        // The other angles must set it.
        EXPECT_EQ(holder->isImageBufferDirty(), rotation.degrees != 720);
    }
}

TEST(ZVLayerPixelsHolder, RotationsThatAreNotQuarterTurnsFail)
{
    // -90 is refused although 270 describes the same turn. 90.5 shows that the angle is not cut to
    // a whole number first, and NaN and infinity must be turned away as well.
    for (double degrees : {45.0, -90.0, 90.5, double(NAN), double(INFINITY)}) {
        auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(2, 3));
        const auto before = holder->_imageBuffer();
        AssertionCatcher assertions;
        EXPECT_FALSE(holder->rotateImageByDegreees(degrees)) << degrees;
        EXPECT_EQ(assertions.messages().size(), 1) << degrees;
        // A refused angle must not replace the holder's buffer.
        EXPECT_EQ(holder->_imageBuffer(), before);
    }
}

TEST(ZVLayerPixelsHolder, MirrorsInPlace)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(2, 2));
    // flopImage() swaps the columns within a row, so (0, 0) receives what was at (1, 0).
    EXPECT_TRUE(holder->flopImage());
    EXPECT_EQ(pixel(*holder->_imageBuffer(), 0, 0), numberedPixel(1, 0));
    EXPECT_EQ(pixel(*holder->_imageBuffer(), 1, 1), numberedPixel(0, 1));
    holder->setImageBufferDirty(false);
    // flipImage() swaps the rows and works on the pixels already flopped: (0, 0) takes what stood
    // at (0, 1), which came from (1, 1).
    EXPECT_TRUE(holder->flipImage());
    EXPECT_EQ(pixel(*holder->_imageBuffer(), 0, 0), numberedPixel(1, 1));
    EXPECT_EQ(pixel(*holder->_imageBuffer(), 0, 1), numberedPixel(1, 0));
    EXPECT_TRUE(holder->isImageBufferDirty());
}

TEST(ZVLayerPixelsHolder, ResizeScalesToTheNewSize)
{
    auto buffer = ZVImageBuffer::initWithSize({4, 2});
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 4; ++x)
            std::memcpy(pixelAt(*buffer, x, y), Pixel{10, 20, 30, 255}.data(), 4);
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
    holder->setImageBufferDirty(false);
    // 4 by 2 to 7 by 3 is no whole-number factor on either side, so new pixels fall between old
    // ones. Edge pixels must not darken or turn transparent either.
    EXPECT_TRUE(holder->resizeImageToColumns(7, 3));
    EXPECT_EQ(holder->getImageSize(), (platform::Size{7, 3}));
    EXPECT_TRUE(holder->isImageBufferDirty());
    // A flat colour stays that colour at any scale.
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 7; ++x)
            EXPECT_EQ(pixel(*holder->_imageBuffer(), x, y), (Pixel{10, 20, 30, 255})) << x << "," << y;
    // A side of zero is refused, and the 7 by 3 result from before stays in place.
    EXPECT_FALSE(holder->resizeImageToColumns(0, 3));
    EXPECT_EQ(holder->getImageSize(), (platform::Size{7, 3}));
}

TEST(ZVLayerPixelsHolder, ExtentGrowsOrCropsThePixelArea)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(100, 100));
    // The same size with no offset leaves nothing to do and answers false, as does a width of
    // zero.
    EXPECT_FALSE(holder->extentImageToWidth(100, 100, 0, 0));
    EXPECT_FALSE(holder->extentImageToWidth(0, 100, 5, 5));

    // The offset tells where the new area starts in the old coordinates. With -10, old (0, 0)
    // lands on (10, 10) and old (99, 99) on (109, 109), which leaves a border 10 pixels wide on
    // all four sides.
    EXPECT_TRUE(holder->extentImageToWidth(120, 120, -10, -10));
    auto grown = holder->_imageBuffer();
    EXPECT_EQ(grown->bufferWidth(), 120u);
    EXPECT_EQ(pixel(*grown, 10, 10), numberedPixel(0, 0));
    EXPECT_EQ(pixel(*grown, 109, 109), numberedPixel(99, 99));
    // Row 9 and column 110 are the first lines outside the old pixels at the top and at the right,
    // checked over their full length.
    for (std::size_t i = 0; i < 120; ++i) {
        EXPECT_EQ(pixel(*grown, i, 9), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(pixel(*grown, 110, i), (Pixel{0, 0, 0, 0}));
    }

    auto cropped = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(100, 100));
    // A positive offset crops: new (0, 0) is old (25, 25), and new (49, 49) is old (25 + 49, 25 +
    // 49).
    EXPECT_TRUE(cropped->extentImageToWidth(50, 50, 25, 25));
    EXPECT_EQ(pixel(*cropped->_imageBuffer(), 0, 0), numberedPixel(25, 25));
    EXPECT_EQ(pixel(*cropped->_imageBuffer(), 49, 49), numberedPixel(74, 74));

    auto cleared = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(10, 10));
    // With the last argument left out, new (0, 0) would be old (3, 3), which is opaque. Passing
    // false leaves it transparent instead.
    EXPECT_TRUE(cleared->extentImageToWidth(10, 10, 3, 3, false));
    EXPECT_EQ(pixel(*cleared->_imageBuffer(), 0, 0), (Pixel{0, 0, 0, 0}));
}

// Paging.

TEST_F(PixelsHolderTest, PagingOutAndInGivesBackTheSameBytes)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(1000, 800));
    const std::vector<std::uint8_t> before = pixelRows(*holder->_imageBuffer());
    const std::size_t rowBytes = holder->rowBytes();
    // At 1000 by 800 the image is large enough for a reduced copy. It is made here so that the
    // check near the end can show that paging dropped it.
    holder->bufferForCacheLevel(0.3f);
    // Cleared so that the check after the restore shows that paging in sets the flag by itself.
    holder->setImageBufferDirty(false);

    holder->turnIntoFaultIfNeeded();
    EXPECT_TRUE(holder->_isFault());
    // The size is answered from the record, without paging in.
    EXPECT_EQ(holder->getImageWidth(), 1000u);
    EXPECT_EQ(holder->getImageHeight(), 800u);
    EXPECT_TRUE(holder->_isFault());

    holder->restoreFromFaultIfNeeded();
    EXPECT_FALSE(holder->_isFault());
    EXPECT_EQ(pixelRows(*holder->_imageBuffer()), before);
    EXPECT_EQ(holder->rowBytes(), rowBytes);
    EXPECT_TRUE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->_imageBufferForThumbnail(), holder->_imageBuffer()); // no reduced copy
    EXPECT_TRUE(m_presenter->errors().empty());
}

// One pixel past what a float holds exactly: the restored buffer must be as
// wide as the stored one, not a pixel narrower.
TEST_F(PixelsHolderTest, ALayerWiderThanTwoToTheTwentyFourPagesOutAndInWithTheSameBytes)
{
    // This is 2^24 + 1. As a float it becomes 16777216, and the row would lose the last 4 of its
    // 67,108,868 bytes.
    constexpr std::size_t width = 16777217;
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(width, 1));
    // Stops here if the buffer was already built too narrow, since the later checks would then say
    // nothing about paging.
    ASSERT_EQ(holder->getImageWidth(), width);
    const std::vector<std::uint8_t> before = pixelRows(*holder->_imageBuffer());
    const std::size_t rowBytes = holder->rowBytes();

    holder->turnIntoFaultIfNeeded();
    ASSERT_TRUE(holder->_isFault());
    holder->restoreFromFaultIfNeeded();
    ASSERT_FALSE(holder->_isFault());
    const ZVImageBuffer::Pointer back = holder->_imageBuffer();
    EXPECT_EQ(back->bufferWidth(), width);
    EXPECT_EQ(back->rowBytes(), rowBytes);
    EXPECT_TRUE(pixelRows(*back) == before);
    EXPECT_TRUE(m_presenter->errors().empty());
}

TEST_F(PixelsHolderTest, EveryPixelAccessPagesIn)
{
    // Different ways to reach the pixels. On a paged-out holder each of them has to bring the
    // pixels back first, without the caller asking for it.
    const std::function<void(ZVLayerPixelsHolder&)> accesses[] = {
        [](ZVLayerPixelsHolder& h) { h.bytes(); },
        [](ZVLayerPixelsHolder& h) { h.copy(); },
        [](ZVLayerPixelsHolder& h) { h.flopImage(); },
        [](ZVLayerPixelsHolder& h) { h.holderHasAnyTransparentPixel(); },
        [](ZVLayerPixelsHolder& h) { h.layerPixelsHolderFromArea({0, 0, 1, 1}); },
    };
    for (const auto& access : accesses) {
        // A fresh holder for each access, because the first access pages the pixels in and would
        // leave the next one nothing to prove.
        auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(40, 30));
        holder->turnIntoFaultIfNeeded();
        ASSERT_TRUE(holder->_isFault());
        access(*holder);
        EXPECT_FALSE(holder->_isFault());
        EXPECT_EQ(holder->getImageSize(), (platform::Size{40, 30}));
    }
}

TEST_F(PixelsHolderTest, AdoptedRowLengthSurvivesPaging)
{
    constexpr std::size_t width = 10;
    constexpr std::size_t height = 3;
    // 10 pixels take 40 bytes, so each row ends in 4 bytes of padding.
    constexpr std::size_t rowBytes = 44;
    // Not freed here: the buffer built from it below adopts the memory.
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(rowBytes * height));
    for (std::size_t i = 0; i < rowBytes * height; ++i)
        bytes[i] = std::uint8_t(i * 3);
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(
        ZVImageBuffer::initWithPixelsData(bytes, width, height, rowBytes));
    holder->turnIntoFaultIfNeeded();
    const auto back = holder->_imageBuffer();
    ASSERT_EQ(back->rowBytes(), rowBytes);
    const auto* restored = static_cast<const std::uint8_t*>(back->bytes());
    // Runs over all 132 bytes, padding included, so the rows must come back as they lay in memory
    // and not repacked. The values wrap at 256: byte 86 holds 258 - 256 = 2.
    for (std::size_t i = 0; i < rowBytes * height; ++i)
        ASSERT_EQ(restored[i], std::uint8_t(i * 3)) << i;
}

TEST_F(PixelsHolderTest, MemoryThatDoesNotSpanWholeRowsStaysResident)
{
    auto whole = numbered(20, 20);
    // A 16 by 16 view into the 20 by 20 buffer, without a copy. The memory between its rows
    // belongs to pixels outside the view, so the holder has to stay as it is when asked to page
    // out.
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(whole->subbufferWithoutCopyFromArea({4, 4, 16, 16}));
    holder->turnIntoFaultIfNeeded();
    EXPECT_FALSE(holder->_isFault());
}

TEST_F(PixelsHolderTest, EqualLayersPagedOutShareOneFileAndGoWithTheirHolders)
{
    // The session folder may already hold files, so the test compares against this count and not
    // against zero.
    const auto filesBefore = blockFiles(folder()).size();
    auto first = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(300, 200));
    auto second = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(300, 200));
    first->turnIntoFaultIfNeeded();
    second->turnIntoFaultIfNeeded();
    // Without this wait the files could be counted before they are written.
    ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(blockFiles(folder()).size(), filesBefore + 1);
    // The second holder still needs the shared file, so the file may go only with the last holder
    // that uses it.
    first.reset();
    EXPECT_EQ(blockFiles(folder()).size(), filesBefore + 1);
    second.reset();
    EXPECT_EQ(blockFiles(folder()).size(), filesBefore);
}

TEST_F(PixelsHolderTest, AFullDiskLosesNoPixels)
{
    store().setWriteFaultInjectorForTesting([](std::uint64_t) { return ENOSPC; });
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(256, 256));
    // Held to the end, so that no other buffer can take over this address and make the pointer
    // check below pass by chance.
    const auto resident = holder->_imageBuffer();
    const std::vector<std::uint8_t> before = pixelRows(*resident);
    holder->turnIntoFaultIfNeeded();
    EXPECT_EQ(holder->getImageWidth(), 256u);
    // The pixels never left memory: the same buffer comes back.
    EXPECT_EQ(holder->_imageBuffer(), resident);
    EXPECT_EQ(pixelRows(*holder->_imageBuffer()), before);
    EXPECT_FALSE(holder->_isFault());
    // Errors reach the presenter by way of the run loop, so an empty list means something only
    // after the pending actions have run.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(m_presenter->errors().empty());
}

TEST_F(PixelsHolderTest, AFolderRemovedUnderTheProcessKeepsPixelsOrSaysWhatWasLost)
{
    const QString sessionFolder = folder();
    // The folder is renamed rather than deleted, so that the last line can bring it back for
    // whatever uses the session folder next.
    const QString away = sessionFolder + QStringLiteral("-away");

    // Paged out, then the folder goes: the pixels cannot come back, and the
    // person is told.
    auto lost = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(64, 48));
    lost->turnIntoFaultIfNeeded();
    // The pixels must be on disk before the rename. A write still under way would fail and keep
    // them in memory, which is the other case below.
    ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(QDir().rename(sessionFolder, away));

    // Paged out while the folder is gone: the write fails, the pixels stay.
    auto kept = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(numbered(64, 48));
    const std::vector<std::uint8_t> keptBefore = pixelRows(*kept->_imageBuffer());
    kept->turnIntoFaultIfNeeded();
    EXPECT_EQ(pixelRows(*kept->_imageBuffer()), keptBefore);

    // The file cannot be read, so the holder answers with a transparent buffer of the recorded
    // size rather than null.
    const auto emptied = lost->_imageBuffer();
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->bufferWidth(), 64u);
    EXPECT_EQ(pixel(*emptied, 5, 5), (Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(m_presenter->errors().empty()); // not from inside the pixel access
    // The error was queued during the pixel access above and reaches the presenter here.
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_EQ(m_presenter->errors().size(), 1u);
    EXPECT_EQ(m_presenter->errors()[0].domain(), ZVUndoStoreErrorDomain);
    EXPECT_FALSE(m_presenter->errors()[0].localizedDescription().isEmpty());

    ASSERT_TRUE(QDir().rename(away, sessionFolder));
}

}  // namespace ZVLayerPixelsHolderTest
