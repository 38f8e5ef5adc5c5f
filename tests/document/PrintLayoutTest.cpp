// Where the print controller places the image on a 540 × 720 point area,
// the rounding and limits of its choices, its summary and its guard flag.
#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_Controller.h"

#include <gtest/gtest.h>

#include <QImage>

namespace PrintLayoutTest {

namespace {

// Checks the print controller's numbers without drawing anything: the rectangle, the turn flag,
// the stored percentage, the summary text and the change announcements. Table rows and single
// cases go through prepare(), which loads image, resolution, area and scaling factor under the
// guard and then asks for one layout. After that the tests use the public setters, which lay out
// again by themselves once the guard is off, and read the results back. The tests of rounding and
// of the summary skip prepare() and work on a freshly made controller.
struct LayoutCase {
    const char* name;
    QSize pixels;
    // Pixels per inch. The size in points is pixels × 72 / resolution, so 3000 × 2000 at 300 gives
    // 720 × 480.
    double resolution;
    std::int64_t mode;
    // What the test passes in. In mode 0 the fit replaces it, so percentAfter may differ: 100 goes
    // in and 75 comes out when 720 points must fit a width of 540.
    double percent;
    bool autoRotate;
    bool center;
    platform::Rect area;
    bool rotated;
    // Measured from the bottom left with y going up, and given before any turn. A turned image may
    // therefore start at a negative x: (540 - 720) / 2 = -90.
    platform::Rect drawRect;
    double percentAfter;
};

void prepare(ZV_Print_Controller& controller, QSize pixels, double resolution, const platform::Rect& area,
             double scalingFactor = 1)
{
    // The guard keeps the setters below from laying out with half of the values in place. It has
    // to be released before the tests go on, since they rely on later setters laying out at once.
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(true);
    controller.initValues();
    controller.setPrintPaperImageableRect(area);
    controller.setPrintCGImage(QImage(pixels, QImage::Format_ARGB32));
    controller.setPrintImageDPIinInches(resolution);
    controller.setRepresentedObject({{ZVPrintInfo::scalingFactorKey, scalingFactor}});
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(false);
    // Needed because the guarded setters left no layout behind.
    controller._calculateDrawValues();
}

} // namespace

TEST(PrintLayout, PlacesTheImageAsTheTableSays)
{
    const platform::Rect upright{0, 0, 540, 720};
    const LayoutCase cases[] = {
        {"fit, auto-rotate", {3000, 2000}, 300, 0, 100, true, true, upright, true, {-90, 120, 720, 480}, 100},
        {"fit, no auto-rotate", {3000, 2000}, 300, 0, 100, false, true, upright, false, {0, 180, 540, 360}, 75},
        {"50 %, centred", {1000, 500}, 72, 1, 50, true, true, upright, false, {20, 235, 500, 250}, 50},
        {"50 %, not centred", {1000, 500}, 72, 1, 50, true, false, upright, false, {0, 470, 500, 250}, 50},
        {"100 %, too wide", {1000, 500}, 72, 1, 100, true, true, upright, true, {-230, 110, 1000, 500}, 100},
        {"100 %, too wide, no auto-rotate", {1000, 500}, 72, 1, 100, false, true, upright, false,
         {-230, 110, 1000, 500}, 100},
        {"square on landscape", {400, 400}, 72, 0, 100, true, true, {0, 0, 720, 540}, true, {90, 0, 540, 540}, 135},
        {"resolution 0 is 72", {1000, 500}, 0, 1, 50, true, true, upright, false, {20, 235, 500, 250}, 50},
    };
    for (const LayoutCase& c : cases) {
        ZV_Print_Controller controller;
        prepare(controller, c.pixels, c.resolution, c.area);
        // The guard is off here, so these four calls need no explicit layout after them. The
        // checks see the state after the last one.
        controller.setShouldAutoRotateImage(c.autoRotate);
        controller.setShouldCenterImage(c.center);
        controller.setScaleModeTag(c.mode);
        controller.setScalePercentFactor(c.percent);
        EXPECT_EQ(controller.isActuallyRotated(), c.rotated) << c.name;
        EXPECT_EQ(controller.printImageDrawRect(), c.drawRect) << c.name;
        EXPECT_EQ(controller.scalePercentFactor(), c.percentAfter) << c.name;
    }
}

TEST(PrintLayout, ScalingFactorsOutsideTheRangeCountAsOne)
{
    // One value below the accepted range and one above it. Both must give the 500 × 250 rectangle
    // of a factor of 1, not a tiny or a huge one.
    for (const double factor : {0.005, 2000.0}) {
        ZV_Print_Controller controller;
        prepare(controller, {1000, 500}, 72, {0, 0, 540, 720}, factor);
        controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
        controller.setScalePercentFactor(50);
        EXPECT_EQ(controller.printImageDrawRect(), (platform::Rect{20, 235, 500, 250})) << factor;
    }
    ZV_Print_Controller halved;
    prepare(halved, {1000, 500}, 72, {0, 0, 540, 720}, 0.5);
    halved.setScaleModeTag(ZV_Print_Controller::PercentageMode);
    halved.setScalePercentFactor(50);
    // 1000 × 50 % × 0.5 = 250 and 500 × 50 % × 0.5 = 125. Centring gives x = (540 - 250) / 2 = 145
    // and y = (720 - 125) / 2 = 297.5, which is rounded up to 298.
    EXPECT_EQ(halved.printImageDrawRect(), (platform::Rect{145, 298, 250, 125}));
}

TEST(PrintLayout, PercentagesAreRoundedAndKeptWithinOneToTenThousand)
{
    // Pairs of the value given and the value read back. 0 and -7 rise to 1, 20000 drops to 10000,
    // and 33.5 and 99.49 go to the nearest whole number.
    const std::pair<double, double> cases[] = {{0, 1}, {20000, 10000}, {33.5, 34}, {-7, 1}, {99.49, 99}};
    ZV_Print_Controller controller;
    for (const auto& [given, stored] : cases) {
        controller.setScalePercentFactor(given);
        EXPECT_EQ(controller.scalePercentFactor(), stored) << given;
    }
    // The resolution is 72 before anything sets it, and a negative value leaves it reading 72.
    EXPECT_EQ(controller.printImageDPIinInches(), 72);
    controller.setPrintImageDPIinInches(-3);
    EXPECT_EQ(controller.printImageDPIinInches(), 72);
}

TEST(PrintLayout, SummaryNamesTheChoices)
{
    ZV_Print_Controller controller;
    // Reads the controller anew at each call, so the same lambda serves before and after the
    // changes. The lists are compared whole, which also fixes the order of the items.
    const auto summary = [&] {
        QStringList lines;
        for (const QVariantMap& item : controller.localizedSummaryItems())
            lines.append(item.value(ZV_Print_Controller::summaryItemNameKey).toString() + QLatin1Char('=')
                         + item.value(ZV_Print_Controller::summaryItemDescriptionKey).toString());
        return lines;
    };
    EXPECT_EQ(summary(), (QStringList{"Auto Rotate Image=On", "Center Image=On", "Scale Mode=Scale To Fit"}));
    controller.setShouldAutoRotateImage(false);
    controller.setShouldCenterImage(false);
    controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
    EXPECT_EQ(summary(), (QStringList{"Auto Rotate Image=Off", "Center Image=Off", "Scale Mode=Percentage"}));
    EXPECT_EQ(controller.keyPathsForValuesAffectingPreview(), QSet<QString>{"updatePrintPreview"});
}

// While guarded, the setters neither lay out nor announce; one layout after
// the guard takes all four choices.
TEST(PrintLayout, GuardedSettersLeaveOneLayoutForTheEnd)
{
    ZV_Print_Controller controller;
    prepare(controller, {1000, 500}, 72, {0, 0, 540, 720});
    const platform::Rect fitted = controller.printImageDrawRect();
    QStringList announced;
    // Connected after prepare(), so that nothing announced during the set-up can end up in the
    // list.
    QObject::connect(&controller, &ZV_Print_Controller::didChangeValueForKey,
                     [&](const QString& key) { announced.append(key); });

    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(true);
    controller.setShouldAutoRotateImage(false);
    controller.setShouldCenterImage(false);
    controller.setScaleModeTag(ZV_Print_Controller::PercentageMode);
    controller.setScalePercentFactor(50);
    EXPECT_EQ(controller.printImageDrawRect(), fitted);
    EXPECT_TRUE(announced.isEmpty());
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(false);
    controller._calculateDrawValues();
    // 50 % and no centring show in the result: 500 × 250 at the left edge, with y = 720 - 250 =
    // 470 putting it at the top.
    EXPECT_EQ(controller.printImageDrawRect(), (platform::Rect{0, 470, 500, 250}));
    EXPECT_TRUE(announced.isEmpty()) << "the explicit layout announces nothing";

    controller.setShouldCenterImage(true);
    // Comparing the whole list proves exactly one announcement for one unguarded setter.
    EXPECT_EQ(announced, QStringList{"updatePrintPreview"});
    EXPECT_EQ(controller.printImageDrawRect(), (platform::Rect{20, 235, 500, 250}));
}

}  // namespace PrintLayoutTest
