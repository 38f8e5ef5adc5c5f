#pragma once

// The numeric field beside a slider in the filter and adjustment palettes.
// It knows its slider, the two triangle buttons that step the value and the
// view that follows it in keyboard order; links set in code win over the
// ones an interface file connects. Every edit of its text pushes the number
// into the slider and fires the slider's action, as a drag of the slider
// would. The pop-up precise editor of the family is never opened.

#include "controls/UmbraTextField.h"

#include <QPointer>

class ZVPlatformButton;
class ZVPlatformSlider;

class ZVPreciseNumberField : public UmbraTextField {
    Q_OBJECT

public:
    explicit ZVPreciseNumberField(QWidget* parent = nullptr);
    ~ZVPreciseNumberField() override;

    // Links set in code (not owned).
    void setSlider(ZVPlatformSlider* slider) { m_alternateSlider = slider; }
    void setDecreaseButton(ZVPlatformButton* button) { m_alternateDecreaseButton = button; }
    void setIncreaseButton(ZVPlatformButton* button) { m_alternateIncreaseButton = button; }
    void setNextField(QWidget* view) { m_alternateNextView = view; }
    // The connections of an interface file (not owned).
    void setSliderOutlet(ZVPlatformSlider* slider) { m_slider = slider; }
    void setDecreaseButtonOutlet(ZVPlatformButton* button) { m_decreaseButton = button; }
    void setIncreaseButtonOutlet(ZVPlatformButton* button) { m_increaseButton = button; }
    void setNextFieldOutlet(QWidget* view) { m_nextField = view; }

    ZVPlatformSlider* adjustSlider() const;
    ZVPlatformButton* decreaseButton() const;
    ZVPlatformButton* increaseButton() const;
    QWidget* nextField() const;

    // Hidden-text mode: the field shows nothing and keeps its value aside.
    void setIgnoreSetString(bool ignore) { m_ignoreShowString = ignore; }
    bool ignoresSetString() const { return m_ignoreShowString; }
    // A null string stands for no value.
    void setStringValue(const QString& string) override;
    QString stringValue() const override;

    // The precise editor is never opened: both do nothing.
    void startEditingWithString(const QString&) {}
    // Makes the frontmost rope window key; false when there is none.
    bool makeRopeWindowKey();

    // How a typed text reads as a number: a leading decimal number, leading
    // white space skipped, 0 when the text does not begin with one.
    static float floatValueOfString(const QString& text);

protected:
    void controlTextDidChange() override;
    void controlTextDidEndEditing() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sendSliderAction() const;

    QPointer<ZVPlatformButton> m_decreaseButton;
    QPointer<ZVPlatformButton> m_increaseButton;
    QPointer<ZVPlatformSlider> m_slider;
    QPointer<QWidget> m_nextField;
    QPointer<ZVPlatformButton> m_alternateDecreaseButton;
    QPointer<ZVPlatformButton> m_alternateIncreaseButton;
    QPointer<ZVPlatformSlider> m_alternateSlider;
    QPointer<QWidget> m_alternateNextView;
    bool m_ignoreShowString = false;
    bool m_ignoreEndEditing = false;
    QString m_hiddenString;
};
