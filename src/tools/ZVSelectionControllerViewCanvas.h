#pragma once

// ZVSelectionControllerViewCanvas: what the selection model asks of a canvas
// (ZVView), served by the canvas and its view interface controller. The
// selection model keeps one for its image model's current view and adds
// itself to that view's chain through a small delegate that holds it weakly
// and draws the marching ants in the overlay.
//
//   ZVSelectionControllerViewCanvas canvas(*view);
//   canvas.addInterfaceDelegate(selection, 4750, name);   // the ants show

#include "tools/ZVSelectionControllerCanvas.h"

#include "render/ZVView.h"

#include <QPointer>

class ZVViewInterfaceController;

class ZVSelectionControllerViewCanvas final : public ZVSelectionControllerCanvas {
public:
    explicit ZVSelectionControllerViewCanvas(ZVView& view);

    ZVView* view() const { return m_view; }

    bool hasInterfaceDelegateNamed(const QString& name) const override;
    void addInterfaceDelegate(ZVSelectionController* delegate, std::int32_t priority, const QString& name) override;
    void removeInterfaceDelegateNamed(const QString& name) override;

    void updateCursor() override;
    double zoom() const override;
    platform::Size baseSize() const override;
    bool isWindowMain() const override;

    platform::Point overlayPointFromBasePoint(platform::Point basePoint) const override;
    void setOverlayNeedsDisplayInRect(const platform::Rect& rect) override;
    void setOverlayNeedsDisplay() override;
    void displayOverlay() override;

    platform::Point pointerLocationInBasePoints() const override;
    platform::Point pointerScreenLocation() const override;
    platform::Point screenPointFromViewPoint(platform::Point viewPoint) const override;
    void showDisappearingItemEffect(platform::Point screenPoint) override;

private:
    ZVViewInterfaceController* interfaceController() const;

    QPointer<ZVView> m_view;
};
