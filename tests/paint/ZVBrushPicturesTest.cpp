/*
 * Checks the pictures made from a brush: its 28 × 28 thumbnail and the cursor shown over the
 * canvas. Small helpers build either a round brush or one whose tip is filled by a coverage
 * function, and the controller's static methods turn it into an image or a QCursor. The results
 * are then compared pixel by pixel, by the box that holds every painted pixel, or with a named
 * ready-made cursor picture. A traced cursor is two pixels larger than its mask on each side, so
 * mask position (x, y) is read at (x + 2, y + 2).
 */
#include "paint/ZVBrushController.h"

#include "RecordingBrushEngine.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <functional>

namespace ZVBrushPicturesTest {

namespace {

ZVPaintingBrush::Pointer roundBrush(float radius, float hardness = 1)
{
    auto brush = ZVPaintingBrush::init(std::make_unique<RecordingBrushEngine>());
    // Brush values are set by number: 3 takes the radius and 4 the hardness.
    brush->setBaseValueOfID(3, radius);
    brush->setBaseValueOfID(4, hardness);
    return brush;
}

ZVPaintingBrush::Pointer tipBrush(std::uint32_t width, std::uint32_t height, float radius,
                                  const std::function<std::uint8_t(int, int)>& coverage)
{
    auto brush = roundBrush(radius);
    auto tip = ZVBitmapBrushBuffer::initWithSize({double(width), double(height)});
    // Fills each pixel of the tip, stepping by rowBytes() because a row in the buffer may be
    // longer than the tip is wide.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            tip->data()[y * tip->rowBytes() + x] = coverage(int(x), int(y));
    brush->setBitmapBuffer(tip);
    return brush;
}

std::uint8_t full(int, int) { return 255; }

// Brought to the same format as namedImage(), since QImage finds two images of different formats
// unequal even if they look alike.
QImage cursorImage(const QCursor& cursor)
{
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage namedImage(const QString& name)
{
    return ZVBrushController::brushCursorImage(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect paintedBox(const QImage& image)
{
    // Starts as a null rectangle, which adds nothing to a union; an image with no painted pixel
    // therefore gives back a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// 'B' black and 'G' grey 200, both at alpha 180; '.' transparent.
void expectOutline(const QImage& image, const std::vector<std::string>& rows)
{
    // The sizes are asserted before the rows are indexed. Only the first row's length is compared,
    // so callers must pass rows of equal length.
    ASSERT_EQ(image.height(), int(rows.size()));
    ASSERT_EQ(image.width(), int(rows.front().size()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const char expected = rows[std::size_t(y)][std::size_t(x)];
            EXPECT_EQ(colour.alpha(), expected == '.' ? 0 : 180) << x << "," << y;
            if (expected != '.')
                EXPECT_NEAR(colour.red(), expected == 'B' ? 0 : 200, 1) << x << "," << y;
        }
    }
}

} // namespace

TEST(ZVBrushPictures, ARoundThumbnailIsOneDabOfAtMostRadiusTwelve)
{
    const QImage small = ZVBrushController::generatedBrushThumbnailForPaintingBrush(*roundBrush(5));
    ASSERT_EQ(small.size(), QSize(28, 28));
    EXPECT_EQ(small.pixel(14, 14), qRgba(255, 255, 255, 255));
    // A dab of radius 5 about (14, 14) reaches from 9 to 19 on both axes, which is 11 pixels.
    EXPECT_EQ(paintedBox(small), QRect(9, 9, 11, 11));

    const QImage twelve = ZVBrushController::generatedBrushThumbnailForPaintingBrush(*roundBrush(12));
    const QImage huge = ZVBrushController::generatedBrushThumbnailForPaintingBrush(*roundBrush(300));
    // Above 12 the radius stops counting, and the picture for 11 must differ so that the limit is
    // not lower than that.
    EXPECT_EQ(huge, twelve);
    EXPECT_NE(twelve, ZVBrushController::generatedBrushThumbnailForPaintingBrush(*roundBrush(11)));
    // Widened by the rim, the dab still stays off the picture's edges.
    EXPECT_TRUE(QRect(1, 1, 26, 26).contains(paintedBox(huge))) << paintedBox(huge).width();
}

TEST(ZVBrushPictures, ATipThumbnailFillsTheLongerSideAndIsCentred)
{
    struct Case {
        std::uint32_t width, height;
        QRect painted;
    };
    // The longer side is scaled to 28 whatever the brush's radius. For 300 × 10 the height becomes
    // 10 × 28 / 300, about 0.9, and is drawn as one row at y = 14; 56 × 28 is halved to 28 × 14
    // and starts at (28 - 14) / 2 = 7.
    for (const Case& c : {Case{300, 10, {0, 14, 28, 1}}, Case{10, 300, {14, 0, 1, 28}}, Case{56, 28, {0, 7, 28, 14}}}) {
        const QImage thumbnail = ZVBrushController::generatedBrushThumbnailForPaintingBrush(*tipBrush(c.width, c.height, 10, full));
        ASSERT_EQ(thumbnail.size(), QSize(28, 28));
        EXPECT_EQ(paintedBox(thumbnail), c.painted) << c.width << "x" << c.height;
        // Grey (m × 255) >> 8 over alpha m.
        EXPECT_EQ(thumbnail.pixel(c.painted.center()), qRgba(254, 254, 254, 255));
    }
}

TEST(ZVBrushPictures, RoundCursorsTinyAndHugeByFootprint)
{
    // Without a brush there is no cursor at all, which differs from falling back to one of the
    // named pictures.
    EXPECT_FALSE(ZVBrushController::cursorForBrush(nullptr, 1).has_value());

    // A 20-pixel brush is 21 × 21.
    const auto brush = roundBrush(10.5f);
    const auto ring = ZVBrushController::cursorForBrush(brush.get(), 1);
    ASSERT_TRUE(ring.has_value());
    // 21 pixels of mask and two of margin on each side make 25; the hot spot is half of that,
    // rounded up to 13.
    EXPECT_EQ(ring->pixmap().size(), QSize(25, 25));
    EXPECT_EQ(ring->hotSpot(), QPoint(13, 13));
    const QImage ringImage = cursorImage(*ring);
    // The leftmost mask column on the middle row belongs to the ring, while the centre stays clear
    // so that the canvas shows through.
    EXPECT_GT(qAlpha(ringImage.pixel(2, 12)), 0);
    EXPECT_EQ(qAlpha(ringImage.pixel(12, 12)), 0);

    struct Case {
        float scale;
        const char* name;
        QPoint hotSpot;
    };
    // The 21-pixel brush measures about 2 pixels at scale 0.1 and 420 at scale 20. Both are
    // replaced by a fixed picture with its own hot spot, for the pencil as well.
    for (const Case& c : {Case{0.1f, "TinyBrushCursor", {8, 8}}, Case{20, "HugeBrushCursor", {198, 197}}}) {
        for (const bool pencil : {false, true}) {
            const auto cursor = ZVBrushController::cursorForBrush(brush.get(), c.scale, pencil);
            ASSERT_TRUE(cursor.has_value());
            EXPECT_EQ(cursor->hotSpot(), c.hotSpot) << c.name;
            EXPECT_EQ(cursorImage(*cursor), namedImage(c.name)) << c.name;
        }
    }
    EXPECT_TRUE(ZVBrushController::brushCursorImage("SomethingElse").isNull());
}

TEST(ZVBrushPictures, TipCursorsFillTheFootprint)
{
    // 100 × 50 at a 200 footprint: k = 2, mask 200 × 100.
    const auto brush = tipBrush(100, 50, 100, full);
    for (const bool pencil : {false, true}) {
        const auto cursor = ZVBrushController::cursorForBrush(brush.get(), 1, pencil);
        ASSERT_TRUE(cursor.has_value());
        // The tip keeps its proportions, so the cursor is 200 + 4 by 100 + 4 and the hot spot is
        // its middle.
        EXPECT_EQ(cursor->pixmap().size(), QSize(204, 104)) << pencil;
        EXPECT_EQ(cursor->hotSpot(), QPoint(102, 52)) << pencil;
    }
    // Nothing reaches the inside threshold of 127.
    const auto empty = tipBrush(20, 20, 10, [](int, int) { return std::uint8_t(126); });
    // With a coverage of 126 everywhere no pixel counts as inside, so there is no outline to trace
    // and the tiny picture is used.
    EXPECT_EQ(cursorImage(*ZVBrushController::cursorForBrush(empty.get(), 1)), namedImage("TinyBrushCursor"));
}

TEST(ZVBrushPictures, TheTracedOutlineIsBlackInsideAndGreyOutside)
{
    // A 3 × 3 block in a 5 × 5 tip, shown at its own size.
    const auto block = tipBrush(5, 5, 2.5f, [](int x, int y) {
        return std::uint8_t(x >= 1 && x <= 3 && y >= 1 && y <= 3 ? 255 : 0);
    });
    // Radius 2.5 gives a footprint of 5, equal to the tip's side, so no scaling blurs the block.
    const auto cursor = ZVBrushController::cursorForBrush(block.get(), 1, true);
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), QPoint(5, 5));
    // The block's columns 1 to 3 land at 3 to 5. Its border pixels turn black and its middle stays
    // clear; grey goes to outside pixels that share a side with the block, which is why the four
    // diagonal corners stay empty.
    expectOutline(cursor->pixmap().toImage(), {
                                                  ".........",
                                                  ".........",
                                                  "...GGG...",
                                                  "..GBBBG..",
                                                  "..GB.BG..",
                                                  "..GBBBG..",
                                                  "...GGG...",
                                                  ".........",
                                                  ".........",
                                              });
}

TEST(ZVBrushPictures, ThePencilCursorScalesWithoutSmoothing)
{
    // A 2 × 2 checker at a 10-pixel footprint: nearest neighbour keeps two
    // sharp 5 × 5 squares that touch at their corners.
    const auto checker = tipBrush(2, 2, 5, [](int x, int y) { return std::uint8_t(x == y ? 255 : 0); });
    const auto cursor = ZVBrushController::cursorForBrush(checker.get(), 1, true);
    ASSERT_TRUE(cursor.has_value());
    const QImage image = cursor->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(14, 14));
    const auto at = [&](int maskX, int maskY) { return image.pixelColor(maskX + 2, maskY + 2); };
    // Pixels on the rims of the two squares, which cover 0 to 4 and 5 to 9 on both axes. With
    // smoothing, those around the meeting corner would lose their hard edge.
    for (const auto& [x, y] : {std::pair{4, 4}, {5, 5}, {0, 0}, {9, 9}, {4, 0}})
        EXPECT_EQ(at(x, y), QColor(0, 0, 0, 180)) << x << "," << y;
    // Outside pixels that touch a square by a side; (5, 4) is next to both (4, 4) and (5, 5).
    for (const auto& [x, y] : {std::pair{5, 4}, {4, 5}, {5, 0}})
        EXPECT_EQ(at(x, y).alpha(), 180) << x << "," << y;
    EXPECT_NEAR(at(5, 4).red(), 200, 1);
    // The middles of both squares, and a place in an empty quarter too far from either square to
    // get an outline.
    for (const auto& [x, y] : {std::pair{2, 2}, {7, 7}, {7, 2}})
        EXPECT_EQ(at(x, y).alpha(), 0) << x << "," << y;

    // A round pencil brush traces its hard dab: the disc (1, 1, 20, 20) of
    // a 21-pixel surface.
    const auto round = ZVBrushController::cursorForBrush(roundBrush(10.5f).get(), 1, true);
    ASSERT_TRUE(round.has_value());
    const QImage disc = round->pixmap().toImage();
    EXPECT_EQ(disc.size(), QSize(25, 25));
    EXPECT_EQ(round->hotSpot(), QPoint(13, 13));
    // The disc begins at mask column 1, so its black rim is at image column 1 + 2 = 3 and the grey
    // one just left of it.
    EXPECT_EQ(disc.pixelColor(3, 12), QColor(0, 0, 0, 180));
    EXPECT_EQ(disc.pixelColor(2, 12).alpha(), 180);
    EXPECT_EQ(disc.pixelColor(12, 12).alpha(), 0);
}

}  // namespace ZVBrushPicturesTest
