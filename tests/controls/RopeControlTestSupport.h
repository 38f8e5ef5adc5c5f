/*
 * Sets up a rope control inside a palette window and a fake canvas for it to connect to. SetUp
 * installs the canvas through a static provider before it builds the control, then starts counting
 * the control's change notifications; TearDown takes both hooks out again. The canvas keeps its
 * state in public fields, so a test can change zoom or origin and read back the overlay and its
 * dirty area. The test parameter picks the control, and a derived fixture switches compositing
 * off.
 */
#pragma once

// The centre controls against a stand-in canvas: a fixture that holds either
// control in a palette, counts its change notifications and records what the
// canvas overlay was asked to redraw.

#include "controls/RopeWindow.h"
#include "controls/RopeWindowContentView.h"
#include "controls/ZVColorPickerRopeController.h"
#include "controls/ZVRopeControl.h"
#include "controls/ZVRopeTargetView.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/NotificationCenter.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace ropetest {

// A canvas of 800 × 600 layer pixels shown at a zoom, scrolled to `origin`.
class StandInCanvas : public ZVRopeTargetView {
public:
    StandInCanvas()
    {
        window.setGeometry(200, 150, 420, 320);
        view = new QWidget(&window);
        view->setGeometry(10, 10, 400, 300);
    }

    float zoom() const override { return m_zoom; }
    // Shares the coordinates of the two mappings below: at the default origin it is (100, 50, 400,
    // 300).
    QRectF visibleRect() const override { return {origin, QSizeF(view->size())}; }
    QSizeF sizeWithZoom(float zoom) const override { return {std::floor(800 * zoom), std::floor(600 * zoom)}; }
    // Canvas points include the scroll offset, so (100, 50) lands on the view's top-left corner;
    // mapFromGlobal adds the offset back.
    QPointF mapToGlobal(const QPointF& p) const override { return view->mapToGlobal(p - origin); }
    QPointF mapFromGlobal(const QPointF& p) const override { return view->mapFromGlobal(p) + origin; }
    QWidget* canvasWindow() const override { return const_cast<QWidget*>(&window); }
    void setRopeOverlay(RopeWindowContentView* view) override { overlay = view; ++overlayChanges; }
    // Requests accumulate into one bounding rectangle, so a test that wants a single redraw has to
    // clear it first.
    void ropeOverlayNeedsDisplay(const QRectF& rect) override { overlayDirty = overlayDirty.united(rect); }

    QWidget window;
    QWidget* view = nullptr;
    float m_zoom = 2.0f;
    QPointF origin{100, 50};
    RopeWindowContentView* overlay = nullptr;
    int overlayChanges = 0;
    QRectF overlayDirty;
};

inline std::shared_ptr<IMBitmapLayer> newLayer() { return IMBitmapLayer::create(); }

enum class Control { Rope, ColorPicker };

inline std::string controlName(Control control) { return control == Control::Rope ? "RopeControl" : "ColorPickerRope"; }
inline std::string controlTestName(const ::testing::TestParamInfo<Control>& info) { return controlName(info.param); }
inline void PrintTo(Control control, std::ostream* os) { *os << controlName(control); }

class RopeFixture : public ::testing::TestWithParam<Control> {
protected:
    void SetUp() override
    {
        // Set before the control exists, so that its construction and awakeFromNib already run
        // under the chosen mode.
        RopeWindow::setCompositingAvailableForTesting(compositing());
        // The lambda hands out a member of this fixture, which is why TearDown has to replace the
        // provider.
        ZVRopeControl::setMainCanvasProvider([this] { return &canvas; });
        ZVColorPickerRopeController::setSnapshot({});
        palette.setGeometry(1200, 300, 120, 80);
        if (kind() == Control::ColorPicker)
            control = new ZVColorPickerRopeController(&palette);
        else
            control = new ZVRopeControl(&palette);
        control->setGeometry(20, 20, 14, 14);
        control->awakeFromNib();
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            ZVRopeControl::VectorChangedNotification, nullptr, [this](const platform::Notification& n) {
                // Other rope controls may post the same notification, so the sender is compared.
                if (n.object == control)
                    ++notifications;
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        ZVRopeControl::setMainCanvasProvider({});
        RopeWindow::setCompositingAvailableForTesting(std::nullopt);
        ZVColorPickerRopeController::setSnapshot({});
    }
    virtual Control kind() const { return GetParam(); }
    virtual bool compositing() const { return true; }

    QPointF ropePointOfCanvasPoint(QPointF canvasViewPoint) const
    {
        // Goes through global coordinates to reach a position relative to the rope window's
        // top-left corner.
        return canvas.mapToGlobal(canvasViewPoint) - QPointF(ZVRopeControl::ropeWindowFrame().topLeft());
    }

    StandInCanvas canvas;
    QWidget palette;
    ZVRopeControl* control = nullptr;
    platform::NotificationCenter::Token observer = 0;
    int notifications = 0;
};

class RopeWithoutCompositorFixture : public RopeFixture {
protected:
    bool compositing() const override { return false; }
};

} // namespace ropetest
