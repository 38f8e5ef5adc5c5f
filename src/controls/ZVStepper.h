#pragma once

// The dark image-drawn stepper (13 points wide, two halves 11 points high)
// that brackets one press, with every value change auto-repeat makes, so
// that its owner saves its values once and registers one undo step: at the
// start of a press it raises isMarkedForSaveValuesForUndo, at the release
// it raises isMarkedForUndoRegistration when the value changed, and then it
// sends its action once more.

#include "controls/ZVPlatformStepper.h"

class ZVStepper : public ZVPlatformStepper {
    Q_OBJECT

public:
    explicit ZVStepper(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformStepperCell> cellClass();

    // A new ZVStepperCell with only the old cell's action; range, increment,
    // value, wrapping and auto-repeat are the owner's to set.
    void awakeFromNib() override;

    bool pressedBottomArrow() const { return m_pressedBottomArrow; }
    void setPressedBottomArrow(bool pressed) { m_pressedBottomArrow = pressed; }
    bool isMarkedForUndoRegistration() const { return m_isMarkedForUndoRegistration; }
    void setIsMarkedForUndoRegistration(bool marked) { m_isMarkedForUndoRegistration = marked; }
    bool isMarkedForSaveValuesForUndo() const { return m_isMarkedForSaveValuesForUndo; }
    void setIsMarkedForSaveValuesForUndo(bool marked) { m_isMarkedForSaveValuesForUndo = marked; }
    double mouseDownValue() const { return m_mouseDownValue; }

    void saveMouseDownValue();
    void checkIfNeedsToMarkForUndo();

    // The lower arrow: the bottom 11 points of the 13-point-wide stepper.
    QRect bottomArrowRect() const { return {0, height() - 11, 13, 11}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_pressedBottomArrow = false;
    double m_mouseDownValue = 0;
    bool m_isMarkedForUndoRegistration = false;
    bool m_isMarkedForSaveValuesForUndo = false;
};
