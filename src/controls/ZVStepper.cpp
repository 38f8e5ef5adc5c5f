/*
 * Keeps the value a press started with and the arrow it hit, for the cell to read while it tracks
 * and draws.
 */
#include "controls/ZVStepper.h"

#include "controls/ZVStepperCell.h"

#include <QMouseEvent>

ZVStepper::ZVStepper(QWidget* parent) : ZVPlatformStepper(cellClass(), parent) {}

std::unique_ptr<ZVPlatformStepperCell> ZVStepper::cellClass()
{
    return std::make_unique<ZVStepperCell>();
}

void ZVStepper::awakeFromNib()
{
    auto cell = std::make_unique<ZVStepperCell>();
    // Read the action first: setCell replaces the old cell that holds it.
    cell->setAction(stepperCell()->action());
    setCell(std::move(cell));
}

void ZVStepper::saveMouseDownValue()
{
    m_mouseDownValue = static_cast<double>(floatValue());
}

void ZVStepper::checkIfNeedsToMarkForUndo()
{
    if (static_cast<double>(floatValue()) != m_mouseDownValue)
        m_isMarkedForUndoRegistration = true;
}

void ZVStepper::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class handles the press, because the cell chooses its pressed image from
    // it.
    m_pressedBottomArrow = bottomArrowRect().contains(event->position().toPoint());
    ZVPlatformStepper::mousePressEvent(event);
}
