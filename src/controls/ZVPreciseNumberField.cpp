/*
 * Ties a text field to a slider: each change of the text is read as a number, set on the slider
 * and followed by the slider's action. The accessors choose between two sets of links. In
 * hidden-text mode the string lives in m_hiddenString while the field shows nothing, and the end
 * of an edit leaves that mode.
 */
#include "controls/ZVPreciseNumberField.h"

#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformButton.h"
#include "controls/ZVPlatformSlider.h"

#include <QApplication>
#include <QMouseEvent>

ZVPreciseNumberField::ZVPreciseNumberField(QWidget* parent) : UmbraTextField(parent) {}

ZVPreciseNumberField::~ZVPreciseNumberField()
{
    m_alternateDecreaseButton = nullptr;
    m_alternateIncreaseButton = nullptr;
    m_alternateSlider = nullptr;
    m_alternateNextView = nullptr;
}

ZVPlatformSlider* ZVPreciseNumberField::adjustSlider() const
{
    // A QPointer turns null when its object is deleted, so the outlet also takes over once a
    // slider set in code is gone. The result is null when neither is left; the other accessors
    // work alike.
    return m_alternateSlider ? m_alternateSlider.data() : m_slider.data();
}

ZVPlatformButton* ZVPreciseNumberField::decreaseButton() const
{
    return m_alternateDecreaseButton ? m_alternateDecreaseButton.data() : m_decreaseButton.data();
}

ZVPlatformButton* ZVPreciseNumberField::increaseButton() const
{
    return m_alternateIncreaseButton ? m_alternateIncreaseButton.data() : m_increaseButton.data();
}

QWidget* ZVPreciseNumberField::nextField() const
{
    return m_alternateNextView ? m_alternateNextView.data() : m_nextField.data();
}

void ZVPreciseNumberField::setStringValue(const QString& string)
{
    if (!m_ignoreShowString) {
        UmbraTextField::setStringValue(string);
        return;
    }
    UmbraTextField::setStringValue(QStringLiteral(""));
    // QString treats a null and an empty string as equal, so nullness is compared as well;
    // otherwise a change from empty to no value would be lost.
    if (string == m_hiddenString && string.isNull() == m_hiddenString.isNull())
        return;
    m_hiddenString = string.isNull() ? QString() : QString(string);
}

QString ZVPreciseNumberField::stringValue() const
{
    return m_ignoreShowString ? m_hiddenString : UmbraTextField::stringValue();
}

float ZVPreciseNumberField::floatValueOfString(const QString& text)
{
    // The number is cut out by hand because toFloat rejects trailing text: "-3.5px" gives -3.5,
    // "2e3" gives 2 as exponents are not read, and "-" gives 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool sawDigit = false;
    // isDigit also accepts the digits of other scripts; the limit of 128 leaves only 0 to 9.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        sawDigit = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            sawDigit = true;
        }
    }
    if (!sawDigit)
        return 0.0f;
    bool ok = false;
    const float value = text.mid(start, i - start).toFloat(&ok);
    // A number too large for a float fails to convert and reads as 0.
    return ok ? value : 0.0f;
}

// Fired on every keystroke, as the slider fires while it is dragged.
void ZVPreciseNumberField::controlTextDidChange()
{
    ZVPlatformSlider* slider = adjustSlider();
    if (!slider)
        return;
    // Reads text() and not stringValue(), which would give the kept string in hidden-text mode.
    // The slider is set before its action goes out.
    slider->setDoubleValue(static_cast<double>(floatValueOfString(text())));
    sendSliderAction();
}

void ZVPreciseNumberField::sendSliderAction() const
{
    if (ZVPlatformSlider* slider = adjustSlider())
        slider->sendAction();
}

// The end of an edit gives the slider's action once more. In a HUD panel that
// closes the editor without animation, the panel is told and takes the focus back.
void ZVPreciseNumberField::controlTextDidEndEditing()
{
    if (m_ignoreEndEditing)
        return;
    auto* panel = qobject_cast<UmbraPanel*>(window());
    // Cleared before the action, so code run by it already reads the field's own text through
    // stringValue().
    m_ignoreShowString = false;
    sendSliderAction();
    if (!panel || !panel->shouldEndPreciseNumberWithoutAnimation())
        return;
    bool hasChildWindows = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != panel && widget->isVisible() && widget->parentWidget() == panel)
            hasChildWindows = true;
    }
    // With a visible window of its own above it, the panel is neither marked as closed nor
    // activated, which would take the activation from that window.
    if (hasChildWindows)
        return;
    panel->setPreciseEditorClosed(true);
    panel->activateWindow();
    if (hasFocus())
        clearFocus();
}

// Not passed to the base class, so its press handling does not run, and accepted, so the parent
// does not get the click.
void ZVPreciseNumberField::mousePressEvent(QMouseEvent* event) { event->accept(); }

bool ZVPreciseNumberField::makeRopeWindowKey()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Matched by class name through the meta-object; the first visible match in the order of
        // topLevelWidgets() is taken.
        if (widget->isVisible() && widget->inherits("RopeWindow")) {
            widget->raise();
            widget->activateWindow();
            return true;
        }
    }
    return false;
}
