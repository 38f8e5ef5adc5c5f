#pragma once

// The cell of ZVStepper: draws the two halves from four images and marks
// its stepper at the start and the end of each press.

#include "controls/ZVPlatformStepperCell.h"

class UmbraImageSlot;

class ZVStepperCell : public ZVPlatformStepperCell {
public:
    ZVStepperCell();

    // On the stepper, in this order: the undo mark cleared, the value saved,
    // the save mark raised.
    bool startTrackingAt(const QPointF& startPoint, QWidget* controlView) override;
    // With the mouse up, the undo mark is raised if the value changed; then,
    // up or not, the stepper's action is sent once more.
    void stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView, bool mouseIsUp) override;

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // The images the next drawing uses.
    const UmbraImageSlot& upperImage() const;
    const UmbraImageSlot& lowerImage() const;
};
