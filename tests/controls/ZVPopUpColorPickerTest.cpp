// The small kit pieces of the gradient editor bar: the pop-up colour
// picker's two modes, the floating info window's number format, and the
// disappearing-item cursor.
#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVFloatingInfoWindow.h"
#include "controls/ZVPopUpColorPicker.h"

#include <gtest/gtest.h>

#include <QTest>

namespace ZVPopUpColorPickerTest {

namespace {

// The constructor argument picks the mode: 1 gives the grid of swatches, 0 the continuous colour
// field. A point outside the grid takes the nearest swatch, so (300, 300) on a 159-point square
// answers with swatch (11, 11).
TEST(ZVPopUpColorPicker, TheTwoModesOfferTheirColours)
{
    ZVPopUpColorPicker grid(1);
    EXPECT_EQ(grid.size(), QSize(159, 159));
    const struct {
        QPointF point;
        QColor color;
    } gridCases[] = {
        {{1, 1}, QColor(255, 255, 255)},     // the grey row starts white
        {{158, 1}, QColor(0, 0, 0)},         // and ends black
        {{1, 70}, QColor(255, 0, 0)},        // row 5: full red
        {{300, 300}, ZVPopUpColorPicker::swatchColor(11, 11)}, // clamped into the grid
    };
    for (const auto& c : gridCases)
        EXPECT_EQ(grid.colorAtPoint(c.point).rgb(), c.color.rgb()) << c.point.x() << "," << c.point.y();

    // In the field the hue runs along x and the brightness falls along y, so the top left is red
    // and the bottom is black. A third of the way across, 53 of 159 points, the hue is a third;
    // the tolerance takes up rounding in the colour and the position.
    ZVPopUpColorPicker field(0);
    EXPECT_EQ(field.colorAtPoint({0, 0}).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(field.colorAtPoint({0, 158}).rgb(), QColor(0, 0, 0).rgb());
    EXPECT_NEAR(field.colorAtPoint({53, 0}).hueF(), 1.0 / 3, 0.01);
}

// The picker deletes itself after the click, so the test has no delete of its own, and the
// QPointer shows when the object has gone.
TEST(ZVPopUpColorPicker, AClickSendsThePickedColourAndCloses)
{
    auto* picker = new ZVPopUpColorPicker(1);
    QColor sent;
    // The colour is copied out while the sender still exists; keeping the pointer for later would
    // leave it dangling.
    picker->setAction([&sent](ZVPopUpColorPicker* sender) { sent = sender->color(); });
    picker->popUpAtScreenPoint({100, 100});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    const QPointer<ZVPopUpColorPicker> watched(picker);
    // The expected colour is read before the click, because the picker must not be relied on
    // afterwards.
    const QColor expected = picker->colorAtPoint({20, 40});
    QTest::mouseClick(picker, Qt::LeftButton, {}, {20, 40});
    EXPECT_EQ(sent, expected);
    // Deferred deletes normally wait for the event loop. No loop runs here, so they are delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// A percent sign in the format multiplies the value by 100, and the zeros after the point set the
// number of decimals: 0.3333 gives 33.3% with "0.0%" but 0.33 with "0.00". Without decimals the
// value is rounded, so 12.6 becomes 13.
TEST(ZVFloatingInfoWindow, TheFormatGivesDecimalsAndPercent)
{
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {{0.5, "0.0%", "50.0%"}, {0.3333, "0.0%", "33.3%"}, {1, "0.0%", "100.0%"},
                 {0.3333, "0.00", "0.33"}, {12.6, "0", "13"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZVFloatingInfoWindow::formattedValue(c.value, QString::fromLatin1(c.format)),
                  QString::fromLatin1(c.text))
            << c.format;
    // No format is set here, so 25.0% shows that a new window starts out with one decimal and a
    // percent sign.
    ZVFloatingInfoWindow window;
    window.setDoubleValue(0.25);
    EXPECT_EQ(window.text(), QStringLiteral("25.0%"));
    window.moveNextToScreenPoint({200, 300});
    // The window stands above the given point with a gap of 2: for a height of 20, its top would
    // be at 300 - 20 - 2 = 278.
    EXPECT_EQ(window.pos(), QPoint(200, 300 - window.height() - 2));
}

// The arrow is probed relative to the hot spot, so it must move along with it, while the cloud and
// the empty top right corner are probed at fixed pixels.
TEST(ZVDisappearingItemAnimation, TheCursorImageIsDrawnAroundItsHotSpot)
{
    const QImage& image = ZVDisappearingItemAnimation::cursorImage();
    EXPECT_EQ(image.size(), QSize(24, 24));
    const QPoint hotSpot = ZVDisappearingItemAnimation::cursorHotSpot();
    EXPECT_GT(qAlpha(image.pixel(hotSpot + QPoint(1, 3))), 0); // the arrow below its tip
    EXPECT_GT(qAlpha(image.pixel(17, 13)), 0);                 // the cloud
    EXPECT_EQ(qAlpha(image.pixel(23, 0)), 0);
}

} // namespace

}  // namespace ZVPopUpColorPickerTest
