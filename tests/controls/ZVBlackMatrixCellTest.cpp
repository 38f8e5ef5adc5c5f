// The dark matrix cell's one- and two-line layout, its offsets from an
// adjusting matrix, and the matrix's selection by click.
#include "HudKitTestSupport.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVBlackMatrixCell.h"
#include "controls/ZVMatrixCellAdjusting.h"
#include "controls/ZVPlatformMatrix.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

namespace ZVBlackMatrixCellTest {

namespace {

QImage icon16()
{
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::yellow);
    return icon;
}

// The matrix builds its cells by calling the function it is given, so each cell gets its own icon.
// The cells are 220 × 40 and follow each other without a gap.
std::unique_ptr<ZVPlatformMatrix> makeMatrix(int rows = 2)
{
    auto matrix = std::make_unique<ZVPlatformMatrix>(rows, 1, QSizeF(220, 40), [] {
        auto cell = std::make_unique<ZVBlackMatrixCell>();
        cell->setImage(icon16());
        return cell;
    });
    // Clicks and rendering work on the widget's real area, so it must be given the size of its
    // rows first.
    matrix->resize(matrix->sizeHint());
    // The rows get the tags 10, 11 and so on, so that a tag cannot be mistaken for a row number.
    for (int r = 0; r < rows; ++r)
        matrix->cellAtRow(r, 0)->setTag(10 + r);
    return matrix;
}

TEST(ZVBlackMatrixCell, ATitleWithoutASlashDrawsOneLine)
{
    auto matrix = makeMatrix();
    auto* cell = static_cast<ZVBlackMatrixCell*>(matrix->cellAtRow(0, 0));
    cell->setTitle(QStringLiteral("Alpha"));
    const auto layout = cell->layoutForFrame(QRectF(0, 0, 220, 40), matrix.get());
    EXPECT_EQ(layout.firstLine, QStringLiteral("Alpha"));
    EXPECT_TRUE(layout.secondLine.isEmpty());
    EXPECT_TRUE(layout.secondLineRect.isEmpty());
    EXPECT_EQ(layout.radioOrigin, QPointF(5, 12));
    // The text starts 8 to the right of the icon: 27 + 16 + 8 = 51.
    EXPECT_EQ(layout.iconOrigin, QPointF(27, 11));
    const double lineHeight = ZVBlackMatrixCell::firstLineAttributes().lineHeight();
    // The height is rounded up after a conversion to float, which drops a tiny excess: a double
    // just above 13 becomes 13, where rounding it up directly would give 14.
    EXPECT_EQ(layout.firstLineRect, QRectF(51, 5, 202, std::ceil(static_cast<float>(lineHeight))));
}

TEST(ZVBlackMatrixCell, TwoWordsJoinedByASlashDrawOnTwoLines)
{
    auto matrix = makeMatrix();
    auto* cell = static_cast<ZVBlackMatrixCell*>(matrix->cellAtRow(1, 0));
    cell->setTitle(QStringLiteral("Print/Sends the image to a printer"));
    // The second row starts at y = 40, and the layout is in the matrix's coordinates, not the
    // cell's. The first line therefore sits at 40 + 5 = 45 and the second at 40 + 18 = 58.
    const QRectF frame = matrix->cellFrameAtRow(1, 0);
    EXPECT_EQ(frame, QRectF(0, 40, 220, 40));
    const auto layout = cell->layoutForFrame(frame, matrix.get());
    EXPECT_EQ(layout.firstLine, QStringLiteral("Print"));
    EXPECT_EQ(layout.secondLine, QStringLiteral("Sends the image to a printer"));
    EXPECT_EQ(layout.firstLineRect.y(), 45);
    EXPECT_EQ(layout.secondLineRect, QRectF(51, 58, 220 - 14 - 51, 40));
    EXPECT_EQ(ZVBlackMatrixCell::firstLineAttributes().font().pixelSize(), 11);
    EXPECT_EQ(ZVBlackMatrixCell::firstLineAttributes().color(), QColor(255, 255, 255, 255));
    EXPECT_EQ(ZVBlackMatrixCell::secondLineAttributes().font().pixelSize(), 9);
    EXPECT_EQ(ZVBlackMatrixCell::secondLineAttributes().color(), UmbraStyle::calibratedWhite(0.6f, 0.5));
    EXPECT_EQ(ZVBlackMatrixCell::secondLineAttributes().lineBreak(), UmbraTextAttributes::LineBreak::WordWrap);
    // Only the first two parts of the title count.
    cell->setTitle(QStringLiteral("a/b/c"));
    EXPECT_EQ(cell->layoutForFrame(frame, matrix.get()).secondLine, QStringLiteral("b"));
}

TEST(ZVBlackMatrixCell, AMatrixCanShiftTheIconAndTheTextOfEachCell)
{
    struct AdjustingMatrix : ZVPlatformMatrix, ZVMatrixCellAdjusting {
        using ZVPlatformMatrix::ZVPlatformMatrix;
        // Returning the tag as the x offset shows that the cell asks with its own tag: tag 3 moves
        // the icon from 27 to 30, and the fixed 1 moves it down from 11 to 12.
        QPointF _iconXadjustmentForCellWithTag(int tag) const override { return {double(tag), 1}; }
        QPointF _textXadjustmentForCellWithTag(int tag) const override { return {4, 2}; }
    };
    AdjustingMatrix matrix(1, 1, QSizeF(220, 40), [] {
        auto cell = std::make_unique<ZVBlackMatrixCell>(QStringLiteral("One/Two"));
        cell->setImage(icon16());
        return cell;
    });
    auto* cell = static_cast<ZVBlackMatrixCell*>(matrix.cellAtRow(0, 0));
    cell->setTag(3);
    const auto layout = cell->layoutForFrame(QRectF(0, 0, 220, 40), &matrix);
    EXPECT_EQ(layout.iconOrigin, QPointF(30, 12));
    // Text is not moved by the icon's offset, only by its own.
    EXPECT_EQ(layout.firstLineRect.topLeft(), QPointF(55, 7));
    // What the offset adds on the left is taken off the width, so the right edge stays where it
    // was.
    EXPECT_EQ(layout.firstLineRect.width(), 202 - 4);
    // The same holds in both directions for the second line: the right edge stays at 55 + 151 =
    // 206, and the bottom at 20 + 38 = 58, as without an offset.
    EXPECT_EQ(layout.secondLineRect, QRectF(55, 20, 155 - 4, 38));
}

TEST(ZVBlackMatrixCell, ClickingACellSelectsItAndItDrawsTheBandAndTheOnRadio)
{
    auto matrix = makeMatrix();
    matrix->cellAtRow(0, 0)->setTitle(QStringLiteral("Fit/Whole image"));
    matrix->cellAtRow(1, 0)->setTitle(QStringLiteral("Fill"));
    QList<int> tags;
    // The action reads the tag at the moment it runs, so the matrix must have changed its
    // selection before calling it.
    matrix->setAction([&tags, &matrix](QWidget*) { tags.append(matrix->selectedTag()); });
    // A y of 60 lies in the second row, which covers 40 to 79 and has the tag 11.
    QTest::mouseClick(matrix.get(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(tags, (QList<int>{11}));
    EXPECT_EQ(matrix->cellAtRow(1, 0)->state(), ZVOnState);
    // The cells behave as a radio group: turning one on leaves the other off.
    EXPECT_EQ(matrix->cellAtRow(0, 0)->state(), ZVOffState);

    const QImage drawn = hudtest::render(matrix.get());
    EXPECT_EQ(static_cast<ZVBlackMatrixCell*>(matrix->cellAtRow(1, 0))->currentRadioImage().name(),
              QStringLiteral("HUDRadioOnN"));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("HUDRadioOffN")), {5, 12}));
    // The second row's icon is at its usual 11 below the top of its cell: 40 + 11 = 51.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, icon16(), {27, 51}));
    const QImage band = UmbraImages::imageNamed(QStringLiteral("CMMSelection"));
    // At x = 2 nothing covers the band, since the radio picture starts at 5, so the pixel must be
    // the band's own.
    EXPECT_EQ(drawn.pixel(2, 40), band.pixel(0, 0));
    EXPECT_EQ(qAlpha(drawn.pixel(2, 0)), 0); // the cell that is off has no band

    // A press released outside its cell selects nothing.
    hudtest::press(matrix.get(), {100, 10});
    // A y of 300 is far below the two rows, which end at 80. The action is not called again and
    // the earlier selection stays.
    hudtest::release(matrix.get(), {100, 300});
    EXPECT_EQ(tags.size(), 1);
    EXPECT_EQ(matrix->selectedRow(), 1);
}

TEST(ZVBlackMatrixCell, APressedCellShowsThePressedRadioWhateverItsState)
{
    ZVBlackMatrixCell cell(QStringLiteral("x"));
    cell.setHighlighted(true);
    // The cell is still off here, yet it shows the pressed form of the on picture; the state
    // decides only when the cell is not highlighted.
    EXPECT_EQ(cell.currentRadioImage().name(), QStringLiteral("HUDRadioOnP"));
    cell.setState(ZVOnState);
    EXPECT_EQ(cell.currentRadioImage().name(), QStringLiteral("HUDRadioOnP"));
    cell.setHighlighted(false);
    EXPECT_EQ(cell.currentRadioImage().name(), QStringLiteral("HUDRadioOnN"));
}

} // namespace

}  // namespace ZVBlackMatrixCellTest
