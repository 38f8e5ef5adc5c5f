/*
 * Exercises the tip bitmap on its own and through a brush that resamples it. Tips are built by
 * size, filled through their raw bytes, passed through an archive and back, and finally handed to
 * a brush with a recording engine behind it. Pixel access goes through rowBytes(), since rows are
 * longer than the width. The brush tests depend on call order: the resampled tip is kept until
 * newStroke(), so a new radius shows only after that call.
 */
#include "paint/ZVBitmapBrushBuffer.h"
#include "paint/ZVPaintingBrush.h"

#include "RecordingBrushEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace ZVBitmapBrushBufferTest {

namespace {

// Row and column weigh differently, so swapped axes or a wrong row length change the bytes. The
// sum wraps at 256: at x = 39, y = 19 it is 273 + 589 = 862, stored as 94. Padding past the width
// stays 0.
ZVBitmapBrushBuffer::Pointer tipWithPattern(std::uint32_t width, std::uint32_t height)
{
    auto tip = ZVBitmapBrushBuffer::initWithSize({double(width), double(height)});
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            tip->data()[y * tip->rowBytes() + x] = std::uint8_t(7 * x + 31 * y);
    return tip;
}

ZVPaintingBrush::Pointer brushWithTip(ZVBitmapBrushBuffer::Pointer tip, double radius)
{
    auto brush = ZVPaintingBrush::init(std::make_unique<RecordingBrushEngine>());
    brush->setBitmapBuffer(std::move(tip));
    brush->updateSettingsToDictionary({{brushkeys::radius, radius}});
    return brush;
}

} // namespace

TEST(ZVBitmapBrushBuffer, NewTipIsZeroFilledWithRowsPaddedTo64)
{
    // The fraction is dropped, giving a width of 65, and 65 bytes per row round up to two blocks
    // of 64, hence 128.
    auto tip = ZVBitmapBrushBuffer::initWithSize({65.9, 3});
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->size(), (platform::Size{65, 3}));
    EXPECT_EQ(tip->rowBytes(), 128u);
    // The range covers 3 × 128 bytes, so the padding after column 65 must be zero as well.
    EXPECT_TRUE(std::all_of(tip->data(), tip->data() + 3 * 128, [](std::uint8_t v) { return v == 0; }));
    // 0.5 is cut to a width of 0, which yields null just as a side above the limit does.
    EXPECT_EQ(ZVBitmapBrushBuffer::initWithSize({0.5, 3}), nullptr);
    EXPECT_EQ(ZVBitmapBrushBuffer::initWithSize({8193, 3}), nullptr);
}

TEST(ZVBitmapBrushBuffer, ArchiveRoundTrips)
{
    // A width of 70 leaves 58 padding bytes in a 128-byte row. The archive carries them too, 640
    // bytes in total, and the final comparison includes them.
    const auto tip = tipWithPattern(70, 5);
    const QVariantMap archive = tip->encodeWithCoder();
    EXPECT_EQ(archive.value("rowBytes").toInt(), 128);
    EXPECT_EQ(archive.value("data").toByteArray().size(), 5 * 128);
    const auto back = ZVBitmapBrushBuffer::initWithCoder(archive);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), tip->size());
    EXPECT_TRUE(std::equal(tip->data(), tip->data() + 5 * 128, back->data()));
}

TEST(ZVBitmapBrushBuffer, MalformedArchives)
{
    const QVariantMap good = tipWithPattern(3, 2)->encodeWithCoder();
    // Copies the valid archive and alters one entry, so a refusal can come only from that entry.
    // An invalid QVariant removes the key instead of storing an empty value.
    const auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap archive = good;
        if (value.isValid())
            archive[key] = value;
        else
            archive.remove(key);
        return archive;
    };
    // Types are strict: "3" and 3.0 are refused although QVariant could convert both to 3.
    const struct {
        const char* name;
        QVariantMap archive;
    } refused[] = {
        {"row bytes below width", with("rowBytes", 2)},
        {"zero width", with("width", 0)},
        {"negative height", with("height", -4)},
        {"oversized side", with("width", 8193)},
        {"width as text", with("width", QString("3"))},
        {"width as a float", with("width", 3.0)},
        {"data as text", with("data", QString("abc"))},
        {"missing height", with("height", QVariant())},
        {"missing data", with("data", QVariant())},
        {"row bytes as a list", with("rowBytes", QVariantList{64})},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ZVBitmapBrushBuffer::initWithCoder(c.archive), nullptr) << c.name;

    // Short data: the rows it holds arrive, the rest stays 0. The archive's
    // own row length is honoured.
    QByteArray packed("\x01\x02\x03\x04\x05\x06\x07", 7);
    // With 3 bytes per row the seven bytes split into 1 2 3, 4 5 6 and a lone 7, so the last row
    // reads 7, 0, 0.
    const auto shortTip = ZVBitmapBrushBuffer::initWithCoder(
        {{"width", 3}, {"height", 3}, {"rowBytes", 3}, {"data", packed}});
    ASSERT_NE(shortTip, nullptr);
    // Steps by the tip's own rowBytes(), which need not equal the 3 given in the archive.
    const auto at = [&](int x, int y) { return int(shortTip->data()[y * int(shortTip->rowBytes()) + x]); };
    EXPECT_EQ((std::vector{at(0, 0), at(2, 0), at(0, 1), at(2, 1), at(0, 2), at(1, 2), at(2, 2)}),
              (std::vector{1, 3, 4, 6, 7, 0, 0}));
    // Huge row bytes with little data read only the first row.
    EXPECT_NE(ZVBitmapBrushBuffer::initWithCoder(
                  {{"width", 3}, {"height", 8192}, {"rowBytes", qlonglong(1) << 60}, {"data", packed}}),
              nullptr);
}

TEST(ZVBitmapBrushBuffer, BrushResamplesItsTipOncePerStroke)
{
    // The size goes to the wider side and the height follows the 2:1 shape: 21 / 2 = 10.5 becomes
    // 11, and later 41 / 2 = 20.5 becomes 21.
    auto brush = brushWithTip(tipWithPattern(40, 20), 20); // size 21
    const auto first = brush->bitmapBufferForSurface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), (platform::Size{21, 11}));
    brush->updateSettingsToDictionary({{brushkeys::radius, 40}}); // size 41
    EXPECT_EQ(brush->bitmapBufferForSurface(), first); // the stroke keeps its tip
    brush->newStroke();
    const auto second = brush->bitmapBufferForSurface();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->size(), (platform::Size{41, 21}));
    EXPECT_EQ(brush->bitmapBufferForSurface(), second);

    EXPECT_EQ(ZVPaintingBrush::init(std::make_unique<RecordingBrushEngine>())->bitmapBufferForSurface(), nullptr);
}

TEST(ZVBitmapBrushBuffer, UpscaledHardEdgeClampsTheFiltersOvershoot)
{
    // Full on the left half, nothing on the right: Lanczos rings past both
    // ends of the range; a wrapped value would land far from its side.
    auto tip = ZVBitmapBrushBuffer::initWithSize({8, 8});
    // Only the first four bytes of a row are set; the other half relies on the new tip being
    // zero-filled.
    for (std::uint32_t y = 0; y < 8; ++y)
        std::fill_n(tip->data() + y * tip->rowBytes(), 4, std::uint8_t(255));
    // One source pixel becomes 81 / 8, about 10 columns, which puts the edge near column 40.5.
    // Columns 30 to 50, roughly one source pixel to either side, are left unchecked because the
    // values change from full to none there.
    auto brush = brushWithTip(tip, 80); // size 81
    const auto resampled = brush->bitmapBufferForSurface();
    ASSERT_EQ(resampled->size(), (platform::Size{81, 81}));
    for (std::uint32_t y = 0; y < 81; ++y) {
        const std::uint8_t* row = resampled->data() + y * resampled->rowBytes();
        for (std::uint32_t x = 0; x < 30; ++x)
            ASSERT_GE(row[x], 240) << x << ", " << y;
        for (std::uint32_t x = 51; x < 81; ++x)
            ASSERT_LE(row[x], 15) << x << ", " << y;
        EXPECT_EQ(row[0], 255);
        EXPECT_EQ(row[80], 0);
    }
}

}  // namespace ZVBitmapBrushBufferTest
