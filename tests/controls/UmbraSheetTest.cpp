// The dark sheet, the sheet position delegate, the utility panel's
// background, the sheet top line, and the plain helper windows and views.
#include "HudKitTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSheetPositionDelegate.h"
#include "controls/UmbraUtilityContentView.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVProgressWindow.h"
#include "controls/ZVSheetTopLineView.h"
#include "controls/ZVWhiteView.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace UmbraSheetTest {

namespace {

using platform::Rect;

TEST(UmbraSheet, ASheetMadeInCodeIsBorderlessClearAndShowsTheDarkFillBehindItsControls)
{
    // The frame is 120 by 60, so the label set below, which covers x 10 to 60 and y 10 to 26,
    // leaves the pixel read at (100, 50) on bare sheet.
    UmbraSheet sheet(Rect(100, 100, 120, 60));
    EXPECT_TRUE(sheet.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(sheet.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(sheet.sheetNeedsToDrawTopLine());
    EXPECT_EQ(sheet.sheetNeedsToDrawTopLine_byNSNumber(), QVariant(true));
    auto* label = new QLabel(QStringLiteral("Name"), sheet.contentView());
    label->setGeometry(10, 10, 50, 16);
    const QImage drawn = hudtest::render(&sheet);
    const QColor fill = drawn.pixelColor(100, 50);
    // Premultiplied storage rounds the grey by a step at most.
    EXPECT_NEAR(fill.red(), 15, 1);
    // Equal channels at equal alpha round alike when premultiplied, so green and blue can be
    // compared with red exactly, while red itself needs the tolerance.
    EXPECT_EQ(fill.green(), fill.red());
    EXPECT_EQ(fill.blue(), fill.red());
    EXPECT_EQ(fill.alpha(), 230);
    EXPECT_EQ(UmbraSheetContentView::fillColor(), QColor(15, 15, 15, 230));
}

TEST(UmbraSheet, AdoptedContentAndTheCancelButton)
{
    UmbraSheet sheet(Rect(0, 0, 200, 100));
    // Declared after the sheet so that it is destroyed first. If the sheet became its parent, the
    // reverse order would have the sheet delete an object that lives on the stack.
    QWidget built;
    auto* a = new QLabel(QStringLiteral("a"), &built);
    auto* b = new QLabel(QStringLiteral("b"), &built);
    sheet.setContentView(&built);
    // List equality checks the order too: a, then b, as they were created, both directly under the
    // content view.
    EXPECT_EQ(sheet.contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly), (QList<QWidget*>{a, b}));
    // No cancel button is set yet, so this call has nothing to press and must simply return.
    sheet.fix_performSheetCancelAction();
    ZVPlatformButton cancel;
    int cancels = 0;
    cancel.setAction([&cancels](QWidget*) { ++cancels; });
    sheet.setCancelButtonOutlet(&cancel);
    sheet.fix_performSheetCancelAction();
    EXPECT_EQ(cancels, 1);
}

TEST(UmbraSheetPositionDelegate, IsSharedAndRaisesSheets23Points)
{
    // Addresses are compared, so two equal but separate delegates would not pass.
    EXPECT_EQ(&UmbraSheetPositionDelegate::sharedInstance(), &UmbraSheetPositionDelegate::sharedInstance());
    // {10, 300, 200, 0} upward is 23 points higher: y − 23 here.
    EXPECT_EQ(UmbraSheetPositionDelegate::sharedInstance().windowWillPositionSheet(nullptr, nullptr, Rect(10, 300, 200, 0)),
              Rect(10, 277, 200, 0));
}

TEST(UmbraUtilityContentView, DrawsItsThreePartsAlongTheBottomWithTheRightOneFlush)
{
    // The parent is declared before the view, so the view goes first and takes itself out of the
    // parent's child list before that list is deleted.
    QWidget window;
    UmbraUtilityContentView view(&window);
    // The ends are 12 wide each and the middle takes the rest: 101 − 24 = 77. The strip is 44 high
    // and rests on the bottom edge, so it starts at 50 − 44 = 6.
    view.setGeometry(0, 0, 101, 50);
    const auto rects = view.backgroundRects();
    EXPECT_EQ(rects[0], QRectF(0, 6, 12, 44));
    EXPECT_EQ(rects[1], QRectF(12, 6, 77, 44));
    EXPECT_EQ(rects[2], QRectF(89, 6, 12, 44));
    // QRectF gives x + width as its right edge, 89 + 12 = 101; the integer QRect would give one
    // less.
    EXPECT_EQ(rects[2].right(), 101);
    const QImage drawn = hudtest::render(&view);
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("lefttransformhud")), {0, 6}));
    EXPECT_TRUE(hudtest::containsImageAt(drawn, UmbraImages::imageNamed(QStringLiteral("righttransformhud")), {89, 6}));
    EXPECT_EQ(qAlpha(drawn.pixel(50, 2)), 0); // no title, no frame above the strip
}

TEST(ZVSheetTopLineView, TilesTheLineImageAcrossTheRedrawnWidth)
{
    // The last tile starts at 90 and hangs 20 over the edge. With a width of 90 an offset of 90
    // would lie just outside, so the next case stops at 60.
    EXPECT_EQ(ZVSheetTopLineView::tileOffsets(30, 100), (QList<double>{0, 30, 60, 90}));
    EXPECT_EQ(ZVSheetTopLineView::tileOffsets(30, 90), (QList<double>{0, 30, 60}));
    // A step of zero would never end: nothing is drawn.
    EXPECT_TRUE(ZVSheetTopLineView::tileOffsets(0, 100).isEmpty());
    ZVSheetTopLineView view;
    view.resize(100, 2);
    const QImage drawn = hudtest::render(&view);
    const QImage line = UmbraImages::imageNamed(QStringLiteral("NewLayerSheetLine.tif"));
    for (int x : {0, 30, 60})
        EXPECT_TRUE(hudtest::containsImageAt(drawn, line, {x, 0})) << x;
    // Only 10 columns of the tile at 90 fit, so it can't be matched whole like the others. Column
    // 99 is 99 − 90 = 9 columns into it.
    EXPECT_EQ(drawn.pixel(99, 0), line.pixel(9, 0));
}

TEST(ZVProgressWindow, IsTranslucentWithoutShadow)
{
    ZVProgressWindow window(Rect(0, 0, 80, 40));
    // 0.7 of 255 is 178.5, so it is held as 178 or 179; either reads back within 1/255 of 0.7.
    EXPECT_NEAR(window.windowOpacity(), 0.7, 1.0 / 255); // kept in 8 bits
    EXPECT_FALSE(window.hasShadow());
    EXPECT_FALSE(window.isOpaque());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST(ZVWhiteView, FillsItselfWithWhite)
{
    ZVWhiteView view;
    view.resize(10, 10);
    EXPECT_EQ(hudtest::render(&view).pixel(5, 5), qRgb(255, 255, 255));
}

} // namespace

}  // namespace UmbraSheetTest
