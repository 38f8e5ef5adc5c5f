// The radio-option list: its option cell's layout and drawing, the pressed
// radio, the arrows, Tab, the offsets from an adjustment delegate, and the
// linked pop-up that selects its option while disabled.
#include "HudKitTestSupport.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/ZVBlackMatrixCell.h"
#include "controls/ZVColorsPanelButtonCell.h"
#include "controls/ZVColorsPanelMatrix.h"
#include "controls/ZVColorsPanelPopUpButton.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <cmath>

namespace ZVColorsPanelMatrixTest {

namespace {

// Yellow has full red and no blue, which lets the text scan below tell icon pixels from light text
// by their blue channel.
QImage icon16()
{
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::yellow);
    return icon;
}

// Builds a one-column list whose factory makes a fresh cell with the icon for each row. Each tag
// equals its row, so selectedTag() can be read as a row number. With a parent given, the returned
// pointer still owns the matrix: declare it after the parent so that it is destroyed first and
// removes itself from the parent's children, or it would be deleted twice.
template <typename Cell = ZVColorsPanelButtonCell>
std::unique_ptr<ZVColorsPanelMatrix> makeMatrix(int rows = 3, QWidget* parent = nullptr)
{
    auto matrix = std::make_unique<ZVColorsPanelMatrix>(rows, 1, QSizeF(220, 40), [] {
        auto cell = std::make_unique<Cell>();
        cell->setImage(icon16());
        return cell;
    }, parent);
    // No layout does this here. At its hinted size the rows are 40 high and follow without gaps,
    // so row r starts at y = 40r, which the click points and expected origins rely on.
    matrix->resize(matrix->sizeHint());
    for (int r = 0; r < rows; ++r)
        matrix->cellAtRow(r, 0)->setTag(r);
    return matrix;
}

ZVColorsPanelButtonCell* cellOf(ZVColorsPanelMatrix& matrix, int row)
{
    // Unchecked cast: use it only on a matrix built with the default cell type.
    return static_cast<ZVColorsPanelButtonCell*>(matrix.cellAtRow(row, 0));
}

TEST(ZVColorsPanelButtonCell, OneLineWithoutASlashTwoWithOne)
{
    auto matrix = makeMatrix();
    ZVColorsPanelButtonCell* cell = cellOf(*matrix, 0);
    const double radioWidth = UmbraRadioButtonCell::radioOffImage().size().width();
    // Places run from the left edge: 8 to the radio, its width, 11 to the icon, 16 of icon, 12 to
    // the text. A radio 16 wide would put the icon at 35 and the text at 63.
    const double iconX = 8 + radioWidth + 11;
    const double textX = iconX + 16 + 12;
    // Narrowing to float before rounding up drops tiny excess digits, so 13.0000000001 gives 13
    // and not 14.
    const double lineHeight = std::ceil(float(ZVColorsPanelButtonCell::firstLineAttributes().lineHeight()));

    cell->setTitle(QStringLiteral("Alpha"));
    auto layout = cell->layoutForFrame(QRectF(0, 0, 220, 40), matrix.get());
    EXPECT_EQ(layout.radioOrigin.x(), 8);
    EXPECT_EQ(layout.iconOrigin, QPointF(iconX, 11));
    EXPECT_EQ(layout.firstLineRect, QRectF(textX, 5, 220 - radioWidth - 4, lineHeight));
    EXPECT_TRUE(layout.secondLine.isEmpty());
    EXPECT_TRUE(layout.secondLineRect.isEmpty());

    cell->setTitle(QStringLiteral("Print/Sends the image to a printer"));
    // A frame starting at y = 40 shows that the offsets are taken from the frame: the first line
    // lands at 40 + 5 = 45 and the second at 40 + 18 = 58. The slash itself belongs to neither
    // line.
    layout = cell->layoutForFrame(QRectF(0, 40, 220, 40), matrix.get());
    EXPECT_EQ(layout.firstLine, QStringLiteral("Print"));
    EXPECT_EQ(layout.secondLine, QStringLiteral("Sends the image to a printer"));
    EXPECT_EQ(layout.firstLineRect.topLeft(), QPointF(textX, 45));
    EXPECT_EQ(layout.secondLineRect, QRectF(textX, 58, 220 - radioWidth - textX, 40));
    EXPECT_EQ(ZVColorsPanelButtonCell::firstLineAttributes().font().pixelSize(), 11);
    EXPECT_EQ(ZVColorsPanelButtonCell::secondLineAttributes().font().pixelSize(), 9);
    EXPECT_EQ(ZVColorsPanelButtonCell::secondLineAttributes().lineBreak(), UmbraTextAttributes::LineBreak::WordWrap);
}

TEST(ZVColorsPanelButtonCell, TheRenderedCellPutsItsPiecesAtTheirPlaces)
{
    auto matrix = makeMatrix(1);
    cellOf(*matrix, 0)->setTitle(QStringLiteral("Grey/Mixed from black and white"));
    const QImage drawn = hudtest::render(matrix.get());
    // A copy to look at; the checks read the image in memory, so they don't depend on this write
    // succeeding.
    drawn.save(QStringLiteral("/tmp/ZVColorsPanelMatrix-cell.png"));
    const int radioWidth = int(UmbraRadioButtonCell::radioOffImage().size().width());
    // Nothing has been selected, so the normal off art is the one to look for.
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("HUDRadioOffN")), {8, 12}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, icon16(), {8 + radioWidth + 11, 11}));
    // The first text pixel lies at or just after the text's start, never before it.
    const int textX = 8 + radioWidth + 11 + 16 + 12;
    int firstTextColumn = -1;
    // Goes column by column from the left. The break leaves only the inner loop; the outer
    // condition then stops the scan. If no text is found the column stays -1 and the lower bound
    // check fails.
    for (int x = 0; x < drawn.width() && firstTextColumn < 0; ++x) {
        for (int y = 5; y < 17; ++y) {
            // Starting 3 columns early catches text drawn too far left, while the icon, which ends
            // 12 columns before the text, stays out of range. Needing both red and blue above 128
            // picks light text, and rows 5 to 16 stop short of the second line at 18.
            if (x >= textX - 3 && qAlpha(drawn.pixel(x, y)) > 0 && qRed(drawn.pixel(x, y)) > 128
                && qBlue(drawn.pixel(x, y)) > 128) {
                firstTextColumn = x;
                break;
            }
        }
    }
    EXPECT_GE(firstTextColumn, textX);
    EXPECT_LE(firstTextColumn, textX + 3);
}

TEST(ZVColorsPanelMatrix, APressShowsThePressedOnRadio)
{
    auto matrix = makeMatrix();
    matrix->selectCellAtRow(0, 0);
    // y = 60 falls in row 1, which covers 40 to 79, while row 0 is the selected one. The on art
    // must appear during the press, before the release.
    hudtest::press(matrix.get(), {100, 60});
    EXPECT_EQ(cellOf(*matrix, 1)->currentRadioImage().name(), QStringLiteral("HUDRadioOnP"));
    EXPECT_TRUE(hudtest::containsImageAt(hudtest::render(matrix.get()),
                                         UmbraImages::imageNamed(QStringLiteral("HUDRadioOnP")), {8, 52}));
    hudtest::release(matrix.get(), {100, 60});
    EXPECT_EQ(cellOf(*matrix, 1)->currentRadioImage().name(), QStringLiteral("HUDRadioOnN"));
    EXPECT_EQ(matrix->selectedTag(), 1);
}

TEST(ZVColorsPanelMatrix, TheArrowsMoveTheSelectionAndGoNoFurther)
{
    // Counts the keys the matrix lets through, since Qt passes an ignored key event on to the
    // parent widget. It is declared before the matrix so that the matrix is destroyed first.
    struct Parent : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    } parent;
    auto matrix = makeMatrix(3, &parent);
    QList<int> sent;
    matrix->setAction([&](QWidget*) { sent.append(matrix->selectedTag()); });
    EXPECT_TRUE(matrix->acceptsFirstResponder());
    EXPECT_TRUE(matrix->tabKeyTraversesCells());
    EXPECT_EQ(matrix->focusPolicy(), Qt::StrongFocus);
    matrix->selectCellAtRow(0, 0);
    QTest::keyClick(matrix.get(), Qt::Key_Down);
    QTest::keyClick(matrix.get(), Qt::Key_Down);
    QTest::keyClick(matrix.get(), Qt::Key_Down); // no cell below the last
    EXPECT_EQ(matrix->selectedRow(), 2);
    QTest::keyClick(matrix.get(), Qt::Key_Up);
    EXPECT_EQ(matrix->selectedRow(), 1);
    // Four arrow presses send three actions: the Down at the last row changes nothing and sends
    // nothing. The tags show that each action runs after the selection has moved.
    EXPECT_EQ(sent, (QList<int>{1, 2, 1}));
    // Even the Down with nowhere to go is taken by the matrix; only a key it has no use for, such
    // as A, reaches the parent.
    EXPECT_EQ(parent.keys, 0);
    QTest::keyClick(matrix.get(), Qt::Key_A);
    EXPECT_EQ(parent.keys, 1);
}

TEST(ZVColorsPanelMatrix, TabStepsThroughTheCellsBeforeLeaving)
{
    auto matrix = makeMatrix(3);
    QTest::keyClick(matrix.get(), Qt::Key_Tab);
    EXPECT_EQ(matrix->keyCellIndex(), 1);
    // From index 1, Backtab returns to 0 and the two Tabs then reach 2, the last cell.
    QTest::keyClick(matrix.get(), Qt::Key_Backtab);
    QTest::keyClick(matrix.get(), Qt::Key_Tab);
    QTest::keyClick(matrix.get(), Qt::Key_Tab);
    EXPECT_EQ(matrix->keyCellIndex(), 2);
    // Past the last cell the focus leaves and the next visit starts at the first.
    QTest::keyClick(matrix.get(), Qt::Key_Tab);
    EXPECT_EQ(matrix->keyCellIndex(), 0);
}

TEST(ZVColorsPanelMatrix, OffsetsComeFromTheDelegateOrAreZero)
{
    // Overrides nothing, so it gives the interface's default answers, which must lead to the same
    // zero offsets as having no delegate.
    struct Silent : ZVColorsPanelMatrixAdjustmentDelegate {
    } silent;
    // Answers for the icon only and puts the tag into x, so tag 2 gives (2, -2) and shows that the
    // tag asked about is passed on. The text offset stays at zero.
    struct Answering : ZVColorsPanelMatrixAdjustmentDelegate {
        std::optional<platform::Point> matrixCellIconAdjustmentForTag(int tag) const override
        {
            return platform::Point{double(tag), -2};
        }
    } answering;
    auto matrix = makeMatrix<ZVBlackMatrixCell>();
    for (const ZVColorsPanelMatrixAdjustmentDelegate* delegate :
         std::initializer_list<const ZVColorsPanelMatrixAdjustmentDelegate*>{nullptr, &silent}) {
        matrix->setAdjustmentDelegate(delegate);
        EXPECT_EQ(matrix->_iconXadjustmentForCellWithTag(1), QPointF(0, 0));
        EXPECT_EQ(matrix->_textXadjustmentForCellWithTag(1), QPointF(0, 0));
    }
    matrix->setAdjustmentDelegate(&answering);
    EXPECT_EQ(matrix->_iconXadjustmentForCellWithTag(2), QPointF(2, -2));
    EXPECT_EQ(matrix->_textXadjustmentForCellWithTag(2), QPointF(0, 0));
    // The dark matrix cell placed in the list takes the same offsets; the
    // option cell draws where it always does.
    auto* black = static_cast<ZVBlackMatrixCell*>(matrix->cellAtRow(2, 0));
    // Row 2 starts at y = 80 and the icon sits 11 lower, hence 91; with the delegate's (2, -2) the
    // origin becomes (29, 89).
    EXPECT_EQ(black->layoutForFrame(matrix->cellFrameAtRow(2, 0), matrix.get()).iconOrigin, QPointF(27 + 2, 91 - 2));
    // A free-standing cell laid out against the same matrix with the answering delegate still set,
    // and given tag 2, so an offset would show up in x if the cell asked for one.
    ZVColorsPanelButtonCell option;
    option.setImage(icon16());
    option.setTag(2);
    EXPECT_EQ(option.layoutForFrame(QRectF(0, 0, 220, 40), matrix.get()).iconOrigin.x(),
              8 + UmbraRadioButtonCell::radioOffImage().size().width() + 11);
}

TEST(ZVColorsPanelPopUpButton, ADisabledPopUpSelectsItsOptionAndSendsTheActionFirst)
{
    QWidget window;
    auto matrix = makeMatrix(2, &window);
    // Owned by the window through its parent, unlike the matrix, which its unique_ptr destroys
    // before the window goes.
    auto* popUp = new ZVColorsPanelPopUpButton(&window);
    popUp->addItemsWithTitles({QStringLiteral("One"), QStringLiteral("Two")});
    popUp->setGeometry(230, 45, 120, 20);
    // Matches the tag of row 1, the option that a press on the disabled pop-up has to select.
    popUp->setTag(1);
    popUp->setMatrix(matrix.get());
    popUp->setEnabled(false);
    QList<int> sent;
    matrix->setAction([&](QWidget* sender) {
        EXPECT_EQ(sender, matrix.get());
        // The pop-up has not opened its menu yet.
        EXPECT_EQ(popUp->openMenu(), nullptr);
        sent.append(matrix->selectedTag());
        // Enabled from inside the action, so the second press below meets an enabled pop-up.
        popUp->setEnabled(true);
    });
    // The action is already set, yet the list later holds only the press's entry: selecting from
    // code sends no action.
    matrix->selectCellAtRow(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QWidget drops mouse events while disabled, so the pop-up can't depend on its ordinary
    // mousePressEvent to notice this one.
    QTest::mousePress(popUp, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(sent, (QList<int>{1}));
    EXPECT_EQ(matrix->selectedRow(), 1);
    QTest::mouseRelease(popUp, Qt::LeftButton, {}, {10, 10});
    // An open menu would take the mouse, and the next press would not be a plain press on the
    // pop-up.
    if (QMenu* menu = popUp->openMenu())
        menu->close();
    // Enabled, a press is the pop-up's own.
    QTest::mousePress(popUp, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(sent.size(), 1);
    if (QMenu* menu = popUp->openMenu())
        menu->close();
}

} // namespace

}  // namespace ZVColorsPanelMatrixTest
