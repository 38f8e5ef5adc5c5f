// The print view drawn into an image of a 540 × 720 point page: where the
// image lands, turned or not, and that it makes one page only.
#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_Controller.h"
#include "document/ZV_Print_PrintView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace PrintViewTest {

namespace {

// Blue, with a red top-left corner of 1 / divisor of each side so a turn shows.
QImage markedImage(int width, int height, int divisor = 4)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    // Whole-number division: 3000 × 2000 with a divisor of 4 gets a red corner of 750 × 500
    // pixels.
    painter.fillRect(0, 0, width / divisor, height / divisor, QColor(255, 0, 0));
    return image;
}

struct DrawnPage {
    QImage page;
    // The bounding box of the non-white pixels, and the red ones'.
    QRect covered;
    QRect red;
};

DrawnPage draw(ZV_Print_Controller& controller)
{
    ZV_Print_PrintView& view = controller.printView();
    // One pixel stands for one point. Both rectangles start null, and uniting a null QRect with
    // another gives the other, so the first matching pixel sets the box.
    DrawnPage drawn{QImage(540, 720, QImage::Format_RGB32), {}, {}};
    drawn.page.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&drawn.page);
        view.drawRect(painter, view.rectForPage(1));
    }
    for (int y = 0; y < drawn.page.height(); ++y)
        for (int x = 0; x < drawn.page.width(); ++x) {
            const QRgb pixel = drawn.page.pixel(x, y);
            if (pixel != qRgb(255, 255, 255))
                drawn.covered |= QRect(x, y, 1, 1);
            // Only pure red counts, while covered takes in blended pixels too. Cases with edges on
            // whole pixels keep both boxes exact.
            if (pixel == qRgb(255, 0, 0))
                drawn.red |= QRect(x, y, 1, 1);
        }
    return drawn;
}

void prepare(ZV_Print_Controller& controller, const QImage& image, double resolution, bool landscapeInfo = false)
{
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(true);
    controller.initValues();
    // The origin of 36, 36 does not enter the draw rectangle: the tests expect the same numbers as
    // for an area starting at 0, 0.
    controller.setPrintPaperImageableRect({36, 36, 540, 720});
    controller.setPrintCGImage(image);
    controller.setPrintImageDPIinInches(resolution);
    // Changes the orientation value alone. The area stays 540 × 720 for landscape too, so a
    // difference in the drawing comes from this value.
    controller.setRepresentedObject({{ZVPrintInfo::orientationKey, qint64(landscapeInfo ? 1 : 0)}});
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(false);
    controller._calculateDrawValues();
}

} // namespace

TEST(PrintView, TurnedAndCentredTheImageRunsUpThePageWithItsTopOnTheLeft)
{
    ZV_Print_Controller controller;
    prepare(controller, markedImage(3000, 2000), 300);
    ASSERT_TRUE(controller.isActuallyRotated());
    ASSERT_EQ(controller.printImageDrawRect(), (platform::Rect{-90, 120, 720, 480}));
    const DrawnPage drawn = draw(controller);
    // The 720 × 480 rectangle turned about its centre (270, 360) covers 480 × 720, so x runs from
    // 30 to 509 and y from 0 to 719. QRect made from two points includes both.
    EXPECT_EQ(drawn.covered, QRect(QPoint(30, 0), QPoint(509, 719)));
    // A quarter turn counter-clockwise: the top-left corner goes to the bottom left.
    EXPECT_EQ(drawn.red, QRect(QPoint(30, 540), QPoint(149, 719)));
}

TEST(PrintView, NotTurnedNorCentredTheImageSitsAtTheTopLeft)
{
    ZV_Print_Controller controller;
    // A divisor of 5 gives a 200 × 100 corner, which is 100 × 50 at 50 %. With 4 the height would
    // be 62.5, not a whole pixel.
    prepare(controller, markedImage(1000, 500, 5), 72);
    controller.setShouldCenterImage(false);
    controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
    controller.setScalePercentFactor(50);
    const DrawnPage drawn = draw(controller);
    EXPECT_EQ(drawn.covered, QRect(0, 0, 500, 250));
    EXPECT_EQ(drawn.red, QRect(0, 0, 100, 50));
}

// Turned without centring: the top left of a portrait page, the bottom left
// of a landscape one, as the y-up drawing puts it.
TEST(PrintView, TurnedNotCentredFollowsThePageOrientation)
{
    for (const bool landscape : {false, true}) {
        ZV_Print_Controller controller;
        prepare(controller, markedImage(600, 300), 72, landscape);
        controller.setShouldCenterImage(false);
        controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
        controller.setScalePercentFactor(100);
        ASSERT_TRUE(controller.isActuallyRotated());
        // The same for both orientations, with y = 720 - 300 = 420. Where the turned image lands
        // is decided while drawing.
        ASSERT_EQ(controller.printImageDrawRect(), (platform::Rect{0, 420, 600, 300}));
        const DrawnPage drawn = draw(controller);
        EXPECT_EQ(drawn.covered, landscape ? QRect(0, 120, 300, 600) : QRect(0, 0, 300, 600)) << landscape;
        // The 150 × 75 corner becomes 75 × 150 at the lower end of the turned image: 600 - 150 =
        // 450 from its top, plus 120 on the landscape page, which makes 570.
        EXPECT_EQ(drawn.red, landscape ? QRect(0, 570, 75, 150) : QRect(0, 450, 75, 150)) << landscape;
    }
}

TEST(PrintView, OnePageOnlyAndALargerImageIsCut)
{
    ZV_Print_Controller controller;
    prepare(controller, markedImage(2000, 3000), 72);
    // Without a turn the image stays 2000 × 3000 points, larger than the area both ways.
    controller.setShouldAutoRotateImage(false);
    controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
    controller.setScalePercentFactor(100);
    ZV_Print_PrintView& view = controller.printView();
    int first = 0;
    int count = 0;
    EXPECT_TRUE(view.knowsPageRange(&first, &count));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 1);
    // The page number makes no difference here. The rectangle starts at 0, 0, whereas the frame
    // keeps the margins.
    EXPECT_EQ(view.rectForPage(7), (platform::Rect{0, 0, 540, 720}));
    EXPECT_EQ(view.frame(), (platform::Rect{36, 36, 540, 720}));

    // Larger than the 540 × 720 area on purpose: on a page of just that size the image's own
    // border would hide a missing cut.
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        view.drawRect(painter, view.rectForPage(1));
    }
    // The last pixel inside the area. Centring puts the image at x = (540 - 2000) / 2 = -730, so
    // its 500-pixel-wide red corner ends left of the page and blue is expected.
    EXPECT_EQ(page.pixel(539, 719), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(540, 100), qRgb(255, 255, 255)) << "cut at the page's right edge";
    EXPECT_EQ(page.pixel(100, 720), qRgb(255, 255, 255)) << "cut at its bottom edge";
}

}  // namespace PrintViewTest
