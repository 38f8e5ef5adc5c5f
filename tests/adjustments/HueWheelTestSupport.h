#pragma once

// A palette holding a hue wheel under its tab row, as the Hue and
// Saturation palette lays them out, with the margin the floating label
// needs; and mouse helpers that take the wheel's own y-up points.

#include "../paint/PaintTestSupport.h"
#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVHSTabView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraSliderCell.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QTest>

#include <cmath>
#include <memory>

namespace huewheeltest {

using painttest::NotificationCounter;

class HueWheelFixture : public testing::Test {
protected:
    void SetUp() override
    {
        palette = std::make_unique<QWidget>();
        palette->resize(350, 420);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(38, 38, 38));
        palette->setPalette(dark);
        palette->setAutoFillBackground(true);
        tabs = new ZVHSTabView(palette.get());
        tabs->move(72, 20);
        tabs->awakeFromNib();
        wheel = new ZVHSControlView(palette.get());
        wheel->move(50, 100);
        wheel->awakeFromNib();
        wheel->setZvHSTabView(tabs);
        tabs->setHSControlView(wheel);
        wheel->resetParams();
        palette->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
        wheel->prepareLabelsWindow();
    }
    void TearDown() override { palette.reset(); }

    // Without a tab row, in one-colour mode, as the Colorize palette uses it.
    void becomeOneColorWheel(float startHue, int controllType)
    {
        wheel->setZvHSTabView(nullptr);
        tabs->hide();
        wheel->setMasterOneColorMode(true);
        wheel->setOneColorModeStartHue(startHue);
        wheel->setHControllType(controllType);
        wheel->resetParams();
    }

    // The point at a view angle and radius, y up.
    QPointF onCircle(double viewAngle, double radius) const
    {
        return wheel->centerPoint() + UmbraSliderCell::pointForAngle(std::fmod(viewAngle + 360, 360), radius);
    }
    QPoint widgetPoint(QPointF viewPoint) const
    {
        return {int(std::lround(viewPoint.x())), int(std::lround(wheel->height() - viewPoint.y()))};
    }
    // The y-up point an event at the widget point `p` carries.
    QPointF deliveredPoint(QPoint p) const { return {double(p.x()), double(wheel->height() - p.y())}; }
    // The view angle a press at that point reads.
    float angleAt(QPointF viewPoint) const
    {
        return ZVHSControlView::degreeForPoint(deliveredPoint(widgetPoint(viewPoint)) - wheel->centerPoint());
    }

    void press(QPointF viewPoint) { QTest::mousePress(wheel, Qt::LeftButton, {}, widgetPoint(viewPoint)); }
    void drag(QPointF viewPoint) { QTest::mouseMove(wheel, widgetPoint(viewPoint)); }
    void release(QPointF viewPoint) { QTest::mouseRelease(wheel, Qt::LeftButton, {}, widgetPoint(viewPoint)); }
    // A press on the ring at one view angle, dragged to another and released.
    void turn(double fromAngle, double toAngle)
    {
        press(onCircle(fromAngle, 110));
        drag(onCircle(toAngle, 110));
        release(onCircle(toAngle, 110));
    }

    void screenshot(const QString& name) { zvtest::saveScreenshot(palette->grab().toImage(), name); }

    std::unique_ptr<QWidget> palette;
    ZVHSTabView* tabs = nullptr;
    ZVHSControlView* wheel = nullptr;
};

} // namespace huewheeltest
