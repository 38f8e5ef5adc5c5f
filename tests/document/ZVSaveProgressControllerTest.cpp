/*
 * Checks that progress reports are rounded to two decimals before they reach the bar, and that the
 * bar follows them at once over its range of 0 to 100. The rounding is tested by itself first,
 * then through a shown save window whose paint events are counted.
 */
#include "document/ZVSaveProgressController.h"

#include "DocumentTestSupport.h"

#include "controls/ZVProgressView.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace ZVSaveProgressControllerTest {

namespace {

TEST(ZVSaveProgressControllerTest, RoundsToTwoDecimalsWithHalvesAwayFromZero)
{
    struct Case {
        float report;
        float shown;
    };
    // The last row shows that rounding can reach the end early: 99.996 is shown as 100.
    const Case cases[] = {{41.234f, 41.23f}, {41.2349f, 41.23f}, {41.235f, 41.24f}, {2, 2}, {0, 0}, {100, 100},
                          {99.996f, 100}};
    for (const Case& item : cases)
        EXPECT_FLOAT_EQ(ZVSaveProgressController::roundedProgress(item.report), item.shown) << item.report;
}

TEST(ZVSaveProgressControllerTest, TheBarRunsFrom0To100AndRedrawsOnlyOnANewValue)
{
    ZVSaveProgressController controller;
    ZVProgressView* bar = controller.progressView();
    EXPECT_EQ(bar->minValue(), 0);
    EXPECT_EQ(bar->maxValue(), 100);
    EXPECT_FALSE(bar->isIndeterminate());
    EXPECT_EQ(bar->doubleValue(), 0);

    QWidget* sheet = controller.saveWindow();
    sheet->show();
    documenttest::EventCounter paints(bar, QEvent::Paint);

    controller.setProgress(41.234f);
    EXPECT_FLOAT_EQ(float(bar->doubleValue()), 41.23f);
    const int afterFirst = paints.count;
    // Rounds to 41.23 again, the value already shown, so no further paint may be counted.
    controller.setProgress(41.2349f);
    EXPECT_EQ(paints.count, afterFirst);

    controller.setProgress(100);
    // progress() is the share of the range, so 100 reads as 1.0.
    EXPECT_DOUBLE_EQ(bar->progress(), 1.0);
    EXPECT_DOUBLE_EQ(bar->displayedOverlayWidth(), bar->width()); // no animation to wait for
    controller.setProgress(0);
    EXPECT_DOUBLE_EQ(bar->progress(), 0.0);
    EXPECT_DOUBLE_EQ(bar->displayedOverlayWidth(), 0.0);
    sheet->hide();
}

} // namespace

}  // namespace ZVSaveProgressControllerTest
