#pragma once

// The crop overlay "window": a transparent child widget laid over the visible
// part of the canvas, holding the crop frame's view. It never takes the mouse
// or the keyboard focus: the canvas receives the events and the crop
// operation hands them to the frame. Its alpha of 0.75 is applied by the
// frame when it paints.

#include "transform/ZVCropOverlayContentView.h"

#include <QPointer>
#include <QWidget>

class ZVCropOverlayWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr double alphaValue = 0.75;

    explicit ZVCropOverlayWindow(QWidget* parent);

    // Takes the view as its child, filling the window.
    void setContentView(ZVCropOverlayContentView* view);
    ZVCropOverlayContentView* contentView() const { return m_contentView; }
    // Never: keys reach the frame through the crop operation.
    bool canBecomeKeyWindow() const { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ZVCropOverlayContentView> m_contentView;
};
