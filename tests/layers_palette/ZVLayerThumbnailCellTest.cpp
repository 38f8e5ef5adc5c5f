// The row cell: the hit rectangles it records for rows worked out by hand
// (no mask, clipping, narrow and wide thumbnails, text, an empty group with
// a mask, linked and locked), what it draws (the glow on the edit target,
// mask-only drawing, the edited row's empty field) and a screenshot of such
// rows beside our reference.

#include "layers_palette/ZVLayerThumbnailCell.h"

#include "../support/TestEnvironment.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/ZVThumbnailImage.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace ZVLayerThumbnailCellTest {

namespace {

using Key = ZVLayerThumbnailCell;
// Row flags are passed as this string; a flag that doesn't apply is left out of the map instead of
// being given another value. isLinked is the exception below, it is passed as a bool.
const QString Y = QStringLiteral("Y");

// The frame every row here is drawn in: 20 points in, 100 down.
const QRectF kFrame(20, 100, 200, 44);

// The 4 by 4 pixels don't affect the expected numbers, because rowOf hands the cell a ready-made
// picture and size. The layer matters as the object on which the cell records its rectangles.
IMBitmapLayer::Pointer makeLayer(const QString& name = QStringLiteral("Layer"))
{
    return IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({4, 4})), name);
}

ZVThumbnailImage::Pointer picture(const QColor& colour, QSizeF size, bool emptyGroup = false)
{
    // Premultiplied ARGB is also the format draw paints into, so an opaque fill colour can be
    // compared exactly after drawing.
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    auto thumbnail = std::make_shared<ZVThumbnailImage>(image);
    // The size is set apart from the image's pixel dimensions, and for an empty group it may also
    // differ from the row's thumbnailSize.
    thumbnail->setSize({size.width(), size.height()});
    thumbnail->setIsEmptyGroupImage(emptyGroup);
    return thumbnail;
}

// Taking the layer as a base-class pointer matters: QVariant::fromValue stores the static type, so
// a bitmap and a group layer both end up in the row as the same variant type.
QVariantMap rowOf(const std::shared_ptr<IMBaseLayer>& layer, QSizeF thumbnailSize, QVariantMap extra = {})
{
    QVariantMap row{{QStringLiteral("layer"), QVariant::fromValue(layer)},
                    {QStringLiteral("name"), QStringLiteral("Background")},
                    {QStringLiteral("thumbnailSize"),
                     QStringLiteral("{%1, %2}").arg(thumbnailSize.width()).arg(thumbnailSize.height())},
                    {QStringLiteral("thumbnail"), QVariant::fromValue(picture(Qt::red, thumbnailSize))}};
    // insert replaces a value that has the same key, so extra can override a default such as the
    // name as well as add flags.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

QRectF recorded(const IMBaseLayer& layer, const QString& key)
{
    // The cell writes its rectangles on the layer, so this is meaningful after a draw. The tests
    // expect an all-zero rectangle for a part the row does not have.
    const platform::Rect rect = layer.displayRectValueForKey(key);
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

QImage draw(ZVLayerThumbnailCell& cell, const ZVLayerThumbnailCellControlView* view = nullptr,
            QRectF frame = kFrame)
{
    // The image is larger than kFrame on each side, which ends at (220, 144), so shadows and glows
    // that spill over the row's edge can still be sampled. It starts transparent, so alpha 0 at a
    // pixel means nothing was painted there.
    QImage image(260, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawInteriorWithFrame(painter, frame, view);
    return image;
}

// Taken from the cell's own font so that the expected title heights hold on machines with
// different fonts; the other numbers in the table don't depend on text.
double nameHeight() { return QFontMetricsF(ZVLayerThumbnailCell::nameFont()).height(); }

// One row of the table. An empty mask or link means that no such rectangle may be recorded, and
// titleRight is x plus width, because the badges on the right move that edge while the pictures
// move titleX.
struct Expected {
    const char* what;
    QSizeF thumbnailSize;
    QVariantMap flags;
    QRectF thumbnail;
    std::optional<QRectF> mask;
    std::optional<QRectF> link;
    double titleX;
    double titleRight;
};

TEST(ZVLayerThumbnailCellTest, RecordsTheHitRectanglesOfWhatItDrew)
{
    // L = 23 and E = 223 without the clipping indent; the name ends R before E.
    const QVariantMap clipping{{QStringLiteral("isClippingMaskLayer"), Y}};
    // There is no isMaskLinkedWithLayer here, yet the masked case expects a link rectangle: the
    // place between the two boxes can be hit while the mask is unlinked.
    const QVariantMap masked{{QStringLiteral("hasLayerMask"), Y}, {QStringLiteral("isLayerMaskVisible"), Y}};
    const QVariantMap text{{QStringLiteral("isTextLayer"), Y}};
    const QVariantMap linkedAndLocked{{QStringLiteral("isLinked"), true}, {QStringLiteral("preserveTransparency"), Y}};
    // Worked for the plain case: the box starts at L + 5 = 28 and is centred in the 44 high row,
    // 100 + (44 - 30) / 2 = 107; the name starts at 28 + 40 + 10 = 78 and ends at 223 - 2 = 221.
    // With a mask, the link starts 3 after the box at 71, the mask 15 after it at 83, and the name
    // at 83 + 40 + 10 = 133. The wide picture is centred on the 40 points from L: 23 + (40 - 50) /
    // 2 = 18.
    const Expected cases[] = {
        {"no mask: the name 10 after the box", {40, 30}, {}, {28, 107, 40, 30}, {}, {}, 78, 221},
        {"clipping: 14 further right, the right end kept", {40, 30}, clipping, {42, 107, 40, 30}, {}, {}, 92, 221},
        {"narrow: 5 right of L", {26, 40}, {}, {28, 102, 26, 40}, {}, {}, 64, 221},
        {"wide: centred on 40, left of L", {50, 30}, {}, {18, 107, 50, 30}, {}, {}, 78, 221},
        {"text: 40 by 30 whatever the size", {40, 40}, text, {28, 107, 40, 30}, {}, {}, 78, 221},
        {"with a mask", {40, 30}, masked, {28, 107, 40, 30}, QRectF(83, 107, 40, 30), QRectF(71, 115, 9, 14), 133, 221},
        // Link badge 14 wide at 207, the lock 9 wide ending at 206: R = 28.
        {"linked and locked", {40, 30}, linkedAndLocked, {28, 107, 40, 30}, {}, {}, 78, 195},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.what);
        // A new layer and cell for each case, so a rectangle recorded by an earlier case cannot
        // satisfy this one.
        auto layer = makeLayer();
        ZVLayerThumbnailCell cell;
        cell.setObjectValue(rowOf(layer, expected.thumbnailSize, expected.flags));
        draw(cell);
        EXPECT_EQ(recorded(*layer, Key::thumbnailFrameKey), expected.thumbnail);
        // value_or turns a missing expectation into the zero rectangle, so a row without a mask is
        // checked too, not skipped.
        EXPECT_EQ(recorded(*layer, Key::maskFrameKey), expected.mask.value_or(QRectF()));
        EXPECT_EQ(recorded(*layer, Key::isMaskLinkedFrameKey), expected.link.value_or(QRectF()));
        const QRectF title = recorded(*layer, Key::titleRectKey);
        EXPECT_EQ(title.x(), expected.titleX);
        EXPECT_DOUBLE_EQ(title.x() + title.width(), expected.titleRight);
        EXPECT_DOUBLE_EQ(title.height(), nameHeight());
        // The name is centred on the row's height, whatever the height of the thumbnail.
        EXPECT_DOUBLE_EQ(title.y(), 100 + (44 - nameHeight()) / 2);
    }
}

TEST(ZVLayerThumbnailCellTest, AnEmptyGroupsMaskHasTheThumbnailSizeBesideAFortySquareBox)
{
    // The row's thumbnailSize is 40 by 26 while the picture flagged as an empty group is 40 by 40.
    // The layer box must follow the picture and the mask must follow thumbnailSize.
    auto group = IMGroupLayer::create();
    ZVLayerThumbnailCell cell;
    QVariantMap row = rowOf(group, {40, 26}, {{QStringLiteral("hasLayerMask"), Y}});
    // Replaces the red picture rowOf put in; this has to happen before setObjectValue receives the
    // row.
    row.insert(QStringLiteral("thumbnail"), QVariant::fromValue(picture(Qt::gray, {40, 40}, true)));
    cell.setObjectValue(row);
    draw(cell);
    EXPECT_EQ(recorded(*group, Key::thumbnailFrameKey), QRectF(28, 102, 40, 40));
    // The mask shares the box's top, 102, instead of being centred in the row, which would give
    // 109. The link is centred on the mask: 102 + (26 - 14) / 2 = 108.
    EXPECT_EQ(recorded(*group, Key::maskFrameKey), QRectF(83, 102, 40, 26));
    EXPECT_EQ(recorded(*group, Key::isMaskLinkedFrameKey), QRectF(71, 108, 9, 14));
    EXPECT_EQ(recorded(*group, Key::titleRectKey).x(), 133);
}

TEST(ZVLayerThumbnailCellTest, ATextLayersPictureIsCentredOnItsBoxAndClippedToIt)
{
    auto layer = makeLayer();
    ZVLayerThumbnailCell cell;
    QVariantMap row = rowOf(layer, {40, 40}, {{QStringLiteral("isTextLayer"), Y}});
    // 50 × 20 on the 40 × 30 box at (28, 107): placed at (23, 112), cut to the box.
    row.insert(QStringLiteral("thumbnail"), QVariant::fromValue(picture(Qt::red, {50, 20})));
    cell.setObjectValue(row);
    const QImage image = draw(cell);
    // Compares the whole pixel including alpha, so a blended edge or a shadow does not count as
    // red.
    const auto isRed = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
    // The picture covers x 23 to 73 and y 112 to 132, and the box cuts x to 28 to 68. With
    // exclusive right and bottom ends, (28, 112) and (67, 131) are the opposite corners of what
    // remains, and the four checks after them lie just outside or further along each edge.
    EXPECT_TRUE(isRed(28, 112));
    EXPECT_TRUE(isRed(67, 131));
    EXPECT_FALSE(isRed(27, 120)) << "left of the box";
    EXPECT_FALSE(isRed(68, 120)) << "right of the box";
    EXPECT_FALSE(isRed(40, 111)) << "above the picture";
    EXPECT_FALSE(isRed(40, 132)) << "below the picture";
}

// Blue clearly above red: the selection glow.
bool isGlow(QRgb pixel) { return qAlpha(pixel) > 40 && qBlue(pixel) > qRed(pixel) + 40; }

TEST(ZVLayerThumbnailCellTest, TheGlowOfAHighlightedRowSurroundsTheEditTarget)
{
    auto layer = makeLayer();
    ZVLayerThumbnailCell cell;
    // The highlight belongs to the cell and not to the row, so it stays on through the second
    // setObjectValue below.
    cell.setHighlighted(true);
    const QVariantMap masked{{QStringLiteral("hasLayerMask"), Y}, {QStringLiteral("isLayerMaskVisible"), Y}};
    // Beside the layer box (28…68) and the mask box (83…123), 3 points out.
    const QPoint besideLayer(25, 122);
    const QPoint besideMask(126, 122);

    cell.setObjectValue(rowOf(layer, {40, 30}, masked));
    QImage image = draw(cell);
    EXPECT_TRUE(isGlow(image.pixel(besideLayer)));
    EXPECT_FALSE(isGlow(image.pixel(besideMask)));

    QVariantMap editing = masked;
    // This flag is the one difference between the two rows, so the glow's move from the layer box
    // to the mask box can come from nothing else.
    editing.insert(QStringLiteral("isEditingMask"), Y);
    cell.setObjectValue(rowOf(layer, {40, 30}, editing));
    image = draw(cell);
    EXPECT_FALSE(isGlow(image.pixel(besideLayer)));
    EXPECT_TRUE(isGlow(image.pixel(besideMask)));

    // Not highlighted: a shadow, never a glow.
    cell.setHighlighted(false);
    // The row is still the one editing its mask, so this samples the very place where the glow was
    // a moment ago.
    image = draw(cell);
    EXPECT_FALSE(isGlow(image.pixel(besideMask)));
    EXPECT_GT(qAlpha(image.pixel(100, 138)), 0) << "the mask box's shadow one point below";
}

// The row also asks for a link, a clipping mark and a linked badge, so there is something to leave
// out at each sampled point.
TEST(ZVLayerThumbnailCellTest, MaskOnlyDrawingShowsTheMaskBoxAlone)
{
    auto layer = makeLayer();
    ZVLayerThumbnailCell cell;
    cell.setDrawMaskOnly(true);
    cell.setObjectValue(rowOf(layer, {40, 30},
                              {{QStringLiteral("hasLayerMask"), Y}, {QStringLiteral("isMaskLinkedWithLayer"), Y},
                               {QStringLiteral("isClippingMaskLayer"), Y}, {QStringLiteral("isLinked"), true}}));
    const QImage image = draw(cell);
    // The mask box (97…137 with the clipping indent) is white; nothing else is drawn.
    EXPECT_EQ(image.pixel(117, 122), qRgb(255, 255, 255));
    // Although those parts aren't painted, their rectangles are read back from the layer to find
    // where they would have been. The two fixed points cover the 14 point clipping indent from x =
    // 23 and the linked badge, 14 wide at 207.
    const QRectF box = recorded(*layer, Key::thumbnailFrameKey);
    const QRectF link = recorded(*layer, Key::isMaskLinkedFrameKey);
    const QRectF title = recorded(*layer, Key::titleRectKey);
    for (const QPointF& point : {box.center(), link.center(), title.center(), QPointF(29, 122), QPointF(213, 122)})
        EXPECT_EQ(qAlpha(image.pixel(point.toPoint())), 0) << point.x() << ", " << point.y();

    // The pressed link shows even in mask-only drawing.
    cell.setMaskLinkHighlighted(true);
    // Uses the link centre found above and the same cell, which still has mask-only drawing
    // switched on.
    EXPECT_GT(qAlpha(draw(cell).pixel(link.center().toPoint())), 0);
}

// A minimal control view: each point belongs to row 0, so the cell under test is row 0 whatever
// its frame. The initial -1 matches no row, and setting edited to 0 makes the drawn row the edited
// one.
struct EditingView : ZVLayerThumbnailCellControlView {
    int editedRow() const override { return edited; }
    int rowAtPoint(const QPointF&) const override { return 0; }
    int edited = -1;
};

TEST(ZVLayerThumbnailCellTest, TheEditedRowShowsAnEmptyFieldFrameInsteadOfTheName)
{
    auto layer = makeLayer(QStringLiteral("Background"));
    ZVLayerThumbnailCell cell;
    // The row's name differs from the layer's; the run of wide letters ensures the sampled line
    // crosses glyphs along its length.
    cell.setObjectValue(rowOf(layer, {40, 30}, {{QStringLiteral("name"), QStringLiteral("MMMMMMMMMMMM")}}));
    EditingView view;
    const QImage named = draw(cell, &view);
    const QRectF title = recorded(*layer, Key::titleRectKey);
    // The name's row of pixels has white text on it, not all white.
    const int middle = int(title.center().y());
    // Counts fully white pixels over 80 columns from the title's left end, x 78 to 157, on one
    // line through its middle. Text gives some, an empty field gives all 80.
    const auto whitePixels = [&](const QImage& image) {
        int count = 0;
        for (int x = int(title.x()); x < int(title.x() + 80); ++x)
            count += image.pixel(x, middle) == qRgb(255, 255, 255);
        return count;
    };
    EXPECT_LT(whitePixels(named), 80);
    EXPECT_GT(whitePixels(named), 0);
    view.edited = 0;
    const QImage field = draw(cell, &view);
    EXPECT_EQ(whitePixels(field), 80) << "an empty white field";
    // The field frame starts 4 points before the title.
    EXPECT_GT(qAlpha(field.pixel(int(title.x()) - 4, middle)), 0);
    // The field begins at 78 - 4 = 74, so x = 72 is outside it and must have stayed transparent.
    EXPECT_EQ(qAlpha(field.pixel(int(title.x()) - 6, middle)), 0);
}

TEST(ZVLayerThumbnailCellTest, RowsLookAsOurReference)
{
    // Five rows of 44 stacked without gaps; the opaque background means the comparison below needs
    // to look at no alpha.
    QImage rows(270, 5 * 44, QImage::Format_ARGB32_Premultiplied);
    rows.fill(QColor(38, 38, 38));
    QPainter painter(&rows);
    const QVariantMap masked{{QStringLiteral("hasLayerMask"), Y}, {QStringLiteral("isLayerMaskVisible"), Y},
                             {QStringLiteral("isMaskLinkedWithLayer"), Y}};
    QVariantMap editingMask = masked;
    editingMask.insert(QStringLiteral("isEditingMask"), Y);
    QVariantMap disabledMask = masked;
    // A disabled mask is expressed by leaving the visibility flag out while hasLayerMask stays.
    disabledMask.remove(QStringLiteral("isLayerMaskVisible"));
    const QVariantMap rowsFlags[] = {
        {},
        {{QStringLiteral("isClippingMaskLayer"), Y}, {QStringLiteral("isLinked"), true},
         {QStringLiteral("preserveTransparency"), Y}},
        masked,
        editingMask,
        disabledMask,
    };
    std::vector<IMBitmapLayer::Pointer> kept;
    for (int i = 0; i < 5; ++i) {
        auto layer = makeLayer();
        kept.push_back(layer);
        ZVLayerThumbnailCell cell;
        // Highlights the masked row and the mask-editing row, so the picture holds a glow around
        // each kind of target.
        cell.setHighlighted(i >= 2 && i <= 3);
        QVariantMap row = rowOf(layer, {40, 30}, rowsFlags[i]);
        row.insert(QStringLiteral("name"), QStringLiteral("Layer with a rather long name %1").arg(i));
        cell.setObjectValue(row);
        cell.drawInteriorWithFrame(painter, QRectF(24, i * 44, 246, 44), nullptr);
    }
    // The painter has to let go of the image before it is saved and its pixels are read.
    painter.end();
    // Saved ahead of the reference checks, so a picture to look at exists even when the reference
    // is missing or differs.
    ASSERT_TRUE(zvtest::saveScreenshot(rows, QStringLiteral("layer-rows.png")));
    const QImage reference(zvtest::sourceDir() + QStringLiteral("/tests/data/layers_palette/layer-rows.png"));
    ASSERT_FALSE(reference.isNull());
    // The loop indexes both images with the same coordinates, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(reference.size(), rows.size());
    const QImage expected = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A pixel counts when any one channel is off by more than 8. The limit is 270 * 220 / 200 =
    // 297, so up to 296 such pixels pass.
    int differing = 0;
    for (int y = 0; y < rows.height(); ++y)
        for (int x = 0; x < rows.width(); ++x) {
            const QRgb a = rows.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    // Text may be smoothed a little differently; the pictures, boxes and badges may not.
    EXPECT_LT(differing, rows.width() * rows.height() / 200);
}

} // namespace

}  // namespace ZVLayerThumbnailCellTest
