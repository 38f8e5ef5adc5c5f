/*
 * Brackets each press for undo and draws the two arrow halves. When tracking starts, the cell
 * stores the value in its stepper and sets the marks; when tracking stops, it has the stepper
 * compare values and sends the action. Drawing combines the cell's highlight with the stepper's
 * record of which arrow was hit.
 */
#include "controls/ZVStepperCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/ZVStepper.h"

#include <QPainter>

namespace {

enum Slot { Upper, UpperPressed, Lower, LowerPressed, SlotCount };

const UmbraImageSlot& slot(Slot which)
{
    // Built on the first call and listed in the order of Slot, whose values index it.
    static const UmbraImageSlot images[SlotCount] = {
        UmbraImageSlot(QStringLiteral("StepperButton1")),
        UmbraImageSlot(QStringLiteral("StepperButton1P")),
        UmbraImageSlot(QStringLiteral("StepperButton2")),
        UmbraImageSlot(QStringLiteral("StepperButton2P")),
    };
    return images[which];
}

} // namespace

ZVStepperCell::ZVStepperCell() = default;

bool ZVStepperCell::startTrackingAt(const QPointF& startPoint, QWidget* controlView)
{
    if (auto* stepper = qobject_cast<ZVStepper*>(controlView)) {
        stepper->setIsMarkedForUndoRegistration(false);
        stepper->saveMouseDownValue();
        stepper->setIsMarkedForSaveValuesForUndo(true);
    }
    // The base class tracks last, so the saved value predates any change its tracking makes.
    return ZVPlatformStepperCell::startTrackingAt(startPoint, controlView);
}

void ZVStepperCell::stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView,
                                 bool mouseIsUp)
{
    auto* stepper = qobject_cast<ZVStepper*>(controlView);
    if (mouseIsUp && stepper)
        stepper->checkIfNeedsToMarkForUndo();
    ZVPlatformStepperCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
    // Sent after the comparison, so whoever receives the action can already read the undo mark.
    if (stepper)
        stepper->sendAction();
}

const UmbraImageSlot& ZVStepperCell::upperImage() const
{
    const auto* stepper = qobject_cast<const ZVStepper*>(controlView());
    const bool bottomPressed = stepper && stepper->pressedBottomArrow();
    // With no ZVStepper as control view, a highlight counts as a press on the upper half.
    return slot(isHighlighted() && !bottomPressed ? UpperPressed : Upper);
}

const UmbraImageSlot& ZVStepperCell::lowerImage() const
{
    const auto* stepper = qobject_cast<const ZVStepper*>(controlView());
    const bool bottomPressed = stepper && stepper->pressedBottomArrow();
    return slot(isHighlighted() && bottomPressed ? LowerPressed : Lower);
}

void ZVStepperCell::drawWithFrame(QPainter& painter, const QRectF&, QWidget* controlView)
{
    // The halves stand on the view's bottom edge: the lower one there, the
    // upper one 11 points above it.
    const double h = controlView ? controlView->height() : 22;
    const UmbraImageSlot& lower = lowerImage();
    const UmbraImageSlot& upper = upperImage();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, h - lower.height()), lower.image());
    // In a view 22 high with images 11 high, the lower half is drawn at y 11 and the upper at y 0.
    painter.drawImage(QPointF(0, h - 11 - upper.height()), upper.image());
    painter.restore();
}
