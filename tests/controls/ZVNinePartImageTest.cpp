// Cutting an image into nine parts and drawing them into a rectangle.
#include "controls/ZVNinePartImage.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace ZVNinePartImageTest {

namespace {

// An 18 × 18 image of nine 6 × 6 tiles, each of its own colour, top row first.
const QRgb kTiles[9] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0), qRgb(0, 255, 255),
                        qRgb(255, 0, 255), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 128)};

// Tile i sits in column i % 3 and row i / 3, so tile 5 covers x 12 to 17 and y 6 to 11. The nine
// fills cover the whole image, which matters because a new QImage starts with uninitialised
// pixels.
QImage tiledImage()
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int i = 0; i < 9; ++i)
        painter.fillRect((i % 3) * 6, (i / 3) * 6, 6, 6, QColor(kTiles[i]));
    return image;
}

// The cast from i to Part ties the order of the enum to the order of kTiles: row by row, from the
// top left to the bottom right.
TEST(ZVNinePartImage, AnEighteenPointImageCutBySixHasNineSixPointParts)
{
    const ZVNinePartImage nine(tiledImage(), QRectF(0, 0, 6, 6));
    for (int i = 0; i < ZVNinePartImage::PartCount; ++i) {
        const QImage& part = nine.part(ZVNinePartImage::Part(i));
        // The size is asserted first so that the pixel loops below stay inside the part.
        ASSERT_EQ(part.size(), QSize(6, 6)) << i;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(part.pixel(x, y), kTiles[i]) << i << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(nine.topLeftCornerImage().pixel(0, 0), kTiles[0]);
    EXPECT_EQ(nine.bottomRightCornerImage().pixel(5, 5), kTiles[8]);
}

// The centre part is still 6 × 6, but the tile in it moves by (1, -2). What is pushed past the top
// is cut off, and the uncovered left column and the two bottom rows stay transparent.
TEST(ZVNinePartImage, ATileRectangleAwayFromTheOriginShiftsTheTileInsideItsPart)
{
    const ZVNinePartImage nine(tiledImage(), QRectF(1, 2, 6, 6));
    const QImage& centre = nine.centerImage();
    // One to the right; two up, since the tile origin counts upward.
    EXPECT_EQ(qAlpha(centre.pixel(0, 3)), 0);
    // The shifted tile covers columns 1 to 5 and rows 0 to 3. This pixel is its first visible one,
    // (5, 3) its last, and (3, 4) lies just below it.
    EXPECT_EQ(centre.pixel(1, 0), kTiles[4]);
    EXPECT_EQ(centre.pixel(5, 3), kTiles[4]);
    EXPECT_EQ(qAlpha(centre.pixel(3, 4)), 0);
}

// With 6-pixel corners, a 40 × 30 target leaves a centre of 28 × 18. The probes at (5, 5) and (34,
// 24) are the inner pixels of two opposite corners, since 40 - 6 = 34 and 30 - 6 = 24, so a
// stretched or misplaced corner shows up there.
TEST(ZVNinePartImage, DrawsCornersAtTheirSizeAndStretchesEdgesAndCentre)
{
    const ZVNinePartImage nine(tiledImage(), QRectF(0, 0, 6, 6));
    QImage canvas(40, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    nine.drawInRect(painter, QRectF(0, 0, 40, 30));
    painter.end();
    const struct {
        QPoint at;
        int tile;
    } probes[] = {{{0, 0}, 0},   {{5, 5}, 0},   {{20, 0}, 1},  {{39, 0}, 2},  {{0, 15}, 3},
                  {{20, 15}, 4}, {{39, 15}, 5}, {{0, 29}, 6},  {{20, 29}, 7}, {{39, 29}, 8}, {{34, 24}, 8}};
    for (const auto& probe : probes)
        EXPECT_EQ(canvas.pixel(probe.at), kTiles[probe.tile]) << probe.at.x() << "," << probe.at.y();
}

// A width of zero is enough to make the rectangle empty, even with a height of 6. The centre is
// then a null image, and drawing has to leave the canvas as it was.
TEST(ZVNinePartImage, AnEmptyTileRectangleGivesNoPartsAndDrawsNothing)
{
    const ZVNinePartImage nine(tiledImage(), QRectF(0, 0, 0, 6));
    EXPECT_TRUE(nine.centerImage().isNull());
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    // Without this fill the canvas holds uninitialised memory, and the alpha check at the end
    // would prove nothing.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    nine.drawInRect(painter, QRectF(0, 0, 10, 10));
    painter.end();
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);
}

} // namespace

}  // namespace ZVNinePartImageTest
