// The transform panel's free page: the width, height and angle fields, their
// steppers, the angle wheel and the keep-aspect switch.

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformOperationFree.h"

#include "controls/ZVStepper.h"
#include "platform/LocalizedString.h"
#include "tools/ZVTool.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDrawWindowController.h"

#include <QCheckBox>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The number at the start of the text in the locale's notation: an optional
// sign, digits and one decimal separator; the position after it, or -1.
qsizetype scanNumber(const QString& text, qsizetype from, double& number)
{
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    qsizetype i = from;
    QString digits;
    // Some locales use a minus sign other than the keyboard's hyphen, so both are accepted. The
    // locale's sign may be longer than one code unit, hence the step by its size.
    if (text.mid(i).startsWith(minus) || text.mid(i).startsWith(QLatin1Char('-'))) {
        digits += QLatin1Char('-');
        i += text.mid(i).startsWith(minus) ? minus.size() : 1;
    } else if (text.mid(i).startsWith(QLatin1Char('+'))) {
        ++i;
    }
    bool any = false, point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            // digitValue() turns the decimal digits of other scripts into 0 to 9 as well.
            digits += QChar(u'0' + c.digitValue());
            any = true;
            // The test on the first separator makes a second one end the number: with a dot as
            // separator, "1.2.3" gives 1.2 and the position of the second dot. Group separators
            // end it too, so "1,234" gives 1 there.
            ++i;
        } else if (!point && text.mid(i).startsWith(decimal)) {
            digits += QLatin1Char('.');
            point = true;
            i += decimal.size();
        } else {
            break;
        }
    }
    // A lone sign or separator, or empty text, is no number, and the caller's variable keeps its
    // value.
    if (!any)
        return -1;
    bool ok = false;
    number = digits.toDouble(&ok);
    // A number too large for a double also ends here with -1, although the output has been written
    // by then; callers must test the result before using the number.
    return ok ? i : -1;
}

qsizetype skipWhitespace(const QString& text, qsizetype i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

bool ZVTransformController::scanTypedValue(const QString& text, double& number, qint64& unit)
{
    const qsizetype end = scanNumber(text, skipWhitespace(text, 0), number);
    if (end < 0)
        return false;
    const QString rest = text.mid(skipWhitespace(text, end));
    // Stays the answer when no title matches, so "50" and "50 xyz" both give 50 in kPercentUnit,
    // and the scan still counts as successful.
    unit = kPercentUnit;
    // The lowest unit with a title that begins the rest of the text wins, and what follows the
    // title is ignored. If one title is the beginning of another, the order of the units therefore
    // decides.
    for (qint64 u = 0; u <= kPercentUnit; ++u) {
        const QString titles[] = {_stringRepresentationOfUnit(u), _unitLocalizedFullTitle(u)};
        // An empty title has to be skipped, as every text starts with the empty string and the
        // first such unit would match.
        for (const QString& title : titles)
            if (!title.isEmpty() && rest.startsWith(title, Qt::CaseInsensitive)) {
                unit = u;
                return true;
            }
    }
    return true;
}

ZVTransformOperationFree* ZVTransformController::freeOperation() const
{
    // Null without an operation or with one of another kind; the panel's actions then do nothing.
    return dynamic_cast<ZVTransformOperationFree*>(m_activeOperation.get());
}

// Must run before the operation is changed, since it records the angle and the control points that
// undo goes back to.
void ZVTransformController::saveStateForUndo(ZVTransformOperationFree& free)
{
    free.setRotationAngleForUndo(free.rotateAngle());
    free.__saveControlPointsForUndo();
}

platform::UndoManager* ZVTransformController::transformUndoManagerOfCurrentDocument()
{
    // Goes through the selected tool to the window in use at the time of the call, not through a
    // particular controller. A missing link anywhere gives null.
    ZVTool* tool = ZVToolsController::exists() ? ZVToolsController::sharedInstance().selectedTool() : nullptr;
    ZVView* view = tool ? tool->currentMainView() : nullptr;
    auto* window = view ? dynamic_cast<ZVDrawWindowController*>(view->windowController()) : nullptr;
    ZVWindowTransformController* transform = window ? window->transformControllerIfExists() : nullptr;
    return transform ? transform->transformUndoManager() : nullptr;
}

// The controls.

void ZVTransformController::setUpControlPanel()
{
    ZVTransformControlPanel* panel = m_panel;
    panel->undoManager = [] { return transformUndoManagerOfCurrentDocument(); };
    panel->didResignKey = [this] { windowDidResignKey(); };

    ZVTransformAngleSlider* wheel = panel->angleSlider();
    // The wheel counts from 0 to 360, while the angle stepper runs from -179 to 180;
    // _free_updateControlPanelFields converts between the two.
    wheel->setSliderType(ZVCircularSlider);
    wheel->setMinValue(0);
    wheel->setMaxValue(360);
    wheel->setDoubleValue(0);
    wheel->setAction([this](QWidget*) { free_angleSliderAction(); });
    for (ZVStepper* stepper : {panel->widthStepper(), panel->heightStepper()}) {
        stepper->setMinValue(-99999.9);
        stepper->setMaxValue(99999.9);
        stepper->setValueWraps(true);
        stepper->setAutorepeat(true);
    }
    // -180 is left out because it is the same direction as 180, so a whole angle has one value in
    // this range.
    panel->angleStepper()->setMinValue(-179);
    panel->angleStepper()->setMaxValue(180);
    panel->angleStepper()->setValueWraps(true);
    panel->angleStepper()->setAutorepeat(true);
    panel->widthStepper()->setAction([this](QWidget*) { free_widthStepperAction(); });
    panel->heightStepper()->setAction([this](QWidget*) { free_heightStepperAction(); });
    panel->angleStepper()->setAction([this](QWidget*) { free_angleStepperAction(); });

    m_fieldMenuWidth = new QMenu(ZVLocalizedString("Transform width units menu"), panel);
    m_fieldMenuHeight = new QMenu(ZVLocalizedString("Transform height units menu"), panel);
    m_fieldMenuAngle = new QMenu(ZVLocalizedString("Transform angle units menu"), panel);
    // The angle menu gets no items, which is why the loop below hands its field a null units menu.
    for (QMenu* menu : {m_fieldMenuWidth.data(), m_fieldMenuHeight.data()})
        for (int unit = 0; unit <= kPercentUnit; ++unit) {
            QAction* item = menu->addAction(_unitLocalizedFullTitle(unit));
            item->setData(unit);
            item->setCheckable(true);
            QObject::connect(item, &QAction::triggered, menu,
                             [this, menu, unit] { UI_action_transformUnitsChanged(menu, unit); });
        }
    const std::pair<ZVTextFieldWithUnits*, QMenu*> fields[] = {{panel->widthField(), m_fieldMenuWidth},
                                                               {panel->heightField(), m_fieldMenuHeight},
                                                               {panel->angleField(), m_fieldMenuAngle}};
    for (const auto& [field, menu] : fields) {
        field->setUnitsMenu(menu->actions().isEmpty() ? nullptr : menu);
        field->becameFirstResponder = [this](ZVTextFieldWithUnits* f) { free_setLastEditedFieldTo(f); };
        // textEdited is sent for the user's edits but not for setText(), so the texts written by
        // _free_updateControlPanelFields do not come back as typing.
        QObject::connect(field, &QLineEdit::textEdited, panel,
                         [this, f = field](const QString& text) { controlTextDidChange(f, text); });
    }
    // Fetched through a callback at each request, so the fields need no notice when the unit
    // changes.
    panel->widthField()->currentUnit = [this] { return m_freeWidthUnit; };
    panel->heightField()->currentUnit = [this] { return m_freeHeightUnit; };

    QObject::connect(panel->keepAspectCheckBox(), &QCheckBox::toggled, panel,
                     [this](bool on) { setFreeTransform_keepAspectRatio(on, false); });
    panel->keepAspectCheckBox()->setChecked(m_keepAspectRatio);
}

void ZVTransformController::_free_updateControlPanelFields(bool updateWidth, bool updateHeight, bool updateAngle,
                                                          bool ignoreGlobals)
{
    ZVTransformControlPanel* panel = m_panel;
    if (!panel)
        return;
    const auto& values = m_freeTransformDisplayValues;
    // The display values are indexed by unit. A unit outside 0 to kPercentUnit falls back to entry
    // 0, the sizes in pixels.
    const auto sizeIn = [&](qint64 unit, bool width) {
        const auto& pair = values[unit >= 0 && unit <= kPercentUnit ? unit : 0];
        return width ? pair.first : pair.second;
    };
    const double angle = values[kDegreeUnit].first;
    // An ignore flag marks the control that is causing the change, so its text is not rewritten
    // under the user's cursor. ignoreGlobals overrides the flags when the text must change anyway,
    // as after a new unit.
    if (updateWidth && (ignoreGlobals || !m_ignore.width))
        panel->widthField()->setText(_stringForFieldValue(sizeIn(m_freeWidthUnit, true), m_freeWidthUnit));
    if (updateHeight && (ignoreGlobals || !m_ignore.height))
        panel->heightField()->setText(_stringForFieldValue(sizeIn(m_freeHeightUnit, false), m_freeHeightUnit));
    if (updateAngle && (ignoreGlobals || !m_ignore.angle))
        panel->angleField()->setText(_stringForFieldValue(angle, kDegreeUnit));
    // Negative angles move to the wheel's range: -90 is shown as 270, while 0 and 180 stay as they
    // are.
    panel->angleSlider()->setDoubleValue(angle < 0 ? angle + 360 : angle);
    if (ignoreGlobals || !m_ignore.widthStepper)
        panel->widthStepper()->setDoubleValue(sizeIn(m_freeWidthUnit, true));
    if (ignoreGlobals || !m_ignore.heightStepper)
        panel->heightStepper()->setDoubleValue(sizeIn(m_freeHeightUnit, false));
    if (ignoreGlobals || !m_ignore.angleStepper)
        panel->angleStepper()->setDoubleValue(angle);
}

void ZVTransformController::refreshControlPanelFromOperation()
{
    const auto* affine = dynamic_cast<const ZVTransformAffineInfoProtocol*>(m_activeOperation.get());
    if (!affine)
        return;
    // The recalculation comes first because the update reads its numbers from the display values,
    // not from the operation.
    _free_recalculateDisplayValues(affine->currentWidth(), affine->currentHeight(), affine->currentAngle(), true, true,
                                   true);
    _free_updateControlPanelFields(true, true, true, false);
}

// Typing.

void ZVTransformController::controlTextDidChange(ZVTextFieldWithUnits* field, const QString& text)
{
    ZVTransformOperationFree* free = freeOperation();
    if (!free || !m_panel || !field)
        return;
    double number = 0;
    qint64 unit = kPercentUnit;
    const bool scanned = scanTypedValue(text, number, unit);
    if (field == m_panel->angleField()) {
        // Every edit is a step, the same angle again too.
        if (!scanned || !std::isfinite(number))
            number = 0;
        saveStateForUndo(*free);
        // Covers both the registration and the rotation, so a panel update during either leaves
        // the typed text alone.
        m_ignore.angle = true;
        registerUndoWithActionName(ZVLocalizedString("Rotate"), false);
        free->rotateToAngle(number);
        m_ignore.angle = false;
        return;
    }
    const bool width = field == m_panel->widthField();
    if (!width && field != m_panel->heightField())
        return;
    // Half-typed input such as "-" or the "0" of "0.5" is passed over here, before any state is
    // saved or a unit changed. A size of 0 would collapse the box.
    if (!scanned || number == 0 || !std::isfinite(number))
        return;
    saveStateForUndo(*free);
    // The unit is set before the resize, so panel updates caused by the resize already show sizes
    // in the unit typed.
    width ? setFree_width_unit(unit) : setFree_height_unit(unit);
    const QRectF original = free->transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF();
    const double pixels = _free_pixelsValueForValue(number, unit, width ? original.width() : original.height());
    const auto& shown = m_freeTransformDisplayValues[0];
    // An edit that changes the text but not the size adds no undo step; a newly typed unit is kept
    // even so.
    if (pixels == (width ? shown.first : shown.second))
        return;
    bool& flag = width ? m_ignore.width : m_ignore.height;
    flag = true;
    registerUndoWithActionName(ZVLocalizedString("Scale"), false);
    width ? free->resizeToWidth(pixels, m_keepAspectRatio) : free->resizeToHeight(pixels, m_keepAspectRatio);
    flag = false;
}

// The steppers and the wheel: one step per press, registered by the action
// the control sends after the release.

void ZVTransformController::heldControlStep(ZVTransformOperationFree& free, bool markedToSave, bool markedForUndo,
                                            const QString& actionName)
{
    // The two marks may come in different calls: the state is saved at the start of a press and
    // registered at its end. When both are set in one call, saving has to go first.
    if (markedToSave)
        saveStateForUndo(free);
    if (markedForUndo)
        registerUndoWithActionName(actionName, false);
}

void ZVTransformController::stepperResize(ZVStepper* stepper, bool width)
{
    ZVTransformOperationFree* free = freeOperation();
    if (!free || !stepper)
        return;
    const QRectF original = free->transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF();
    const double pixels = _free_pixelsValueForValue(stepper->doubleValue(), width ? m_freeWidthUnit : m_freeHeightUnit,
                                                    width ? original.width() : original.height());
    // A stepper crossing from 1 to -1 passes 0, a size that cannot be applied. Leaving before the
    // marks are touched keeps the save mark for the next step of the press.
    if (!std::isfinite(pixels) || std::abs(pixels) < 0.0001)
        return;
    heldControlStep(*free, stepper->isMarkedForSaveValuesForUndo(), stepper->isMarkedForUndoRegistration(),
                    ZVLocalizedString("Scale"));
    // Cleared after the first step, otherwise later steps of the same press would replace the
    // starting state with one in between.
    stepper->setIsMarkedForSaveValuesForUndo(false);
    bool& flag = width ? m_ignore.widthStepper : m_ignore.heightStepper;
    flag = true;
    width ? free->resizeToWidth(pixels, m_keepAspectRatio) : free->resizeToHeight(pixels, m_keepAspectRatio);
    flag = false;
}

void ZVTransformController::free_widthStepperAction()
{
    if (m_panel)
        stepperResize(m_panel->widthStepper(), true);
}

void ZVTransformController::free_heightStepperAction()
{
    if (m_panel)
        stepperResize(m_panel->heightStepper(), false);
}

void ZVTransformController::free_angleStepperAction()
{
    ZVTransformOperationFree* free = freeOperation();
    if (!free || !m_panel)
        return;
    ZVStepper* stepper = m_panel->angleStepper();
    heldControlStep(*free, stepper->isMarkedForSaveValuesForUndo(), stepper->isMarkedForUndoRegistration(),
                    ZVLocalizedString("Rotate"));
    stepper->setIsMarkedForSaveValuesForUndo(false);
    // Keeps panel updates made during the rotation from writing a value back into the stepper
    // being pressed.
    m_ignore.angleStepper = true;
    free->rotateToAngle(stepper->doubleValue());
    m_ignore.angleStepper = false;
}

void ZVTransformController::free_angleSliderAction()
{
    ZVTransformOperationFree* free = freeOperation();
    if (!free || !m_panel)
        return;
    ZVTransformAngleSlider* wheel = m_panel->angleSlider();
    heldControlStep(*free, wheel->isMarkedForAngleSave(), wheel->isMarkedForUndoRegistration(),
                    ZVLocalizedString("Rotate"));
    // Same rule as for the steppers: the state from the start of the drag must survive the later
    // steps.
    wheel->setIsMarkedForAngleSave(false);
    // A later arrow key has no saved state of its own to register.
    wheel->setIsMarkedForUndoRegistration(false);
    free->rotateToAngle(wheel->doubleValue());
}

// Keep aspect ratio.

void ZVTransformController::setFreeTransform_keepAspectRatio(bool keep, bool ignoreUpdate)
{
    // Set when the switch is turned on with an update wanted. Turning it off, or passing
    // ignoreUpdate, just stores the setting and corrects the check box, with no resize and no undo
    // step.
    ZVTransformOperationFree* free = keep && !ignoreUpdate ? freeOperation() : nullptr;
    if (free) {
        // Registered with the old setting, so undo turns it off again.
        saveStateForUndo(*free);
        registerUndoWithActionName(ZVLocalizedString("Change Aspect Ratio"), false);
    }
    m_keepAspectRatio = keep;
    if (m_panel) {
        // setChecked() sends toggled, which is connected to this very method; without the blocker,
        // a change made from code would come back as a click with ignoreUpdate false.
        const QSignalBlocker blocker(m_panel->keepAspectCheckBox());
        m_panel->keepAspectCheckBox()->setChecked(keep);
    }
    if (!free)
        return;
    // The side edited last stays as shown and the other follows it. Without a last edited field,
    // or after the angle field, the width leads.
    const bool height = m_panel && m_freeLastEditedField == m_panel->heightField();
    const auto& shown = m_freeTransformDisplayValues[0];
    bool& flag = height ? m_ignore.height : m_ignore.width;
    flag = true;
    height ? free->resizeToHeight(shown.second, true) : free->resizeToWidth(shown.first, true);
    flag = false;
}

// Units and key status.

void ZVTransformController::UI_action_transformUnitsChanged(QMenu* menu, int unit)
{
    const bool width = menu == m_fieldMenuWidth;
    if (!width && menu != m_fieldMenuHeight)
        return;
    width ? setFree_width_unit(unit) : setFree_height_unit(unit);
    // Here the size stays and its notation changes, so the ignore flags are overridden and the
    // text of this one field is rewritten.
    _free_updateControlPanelFields(width, !width, false, true);
}

void ZVTransformController::windowDidResignKey()
{
    ZVTransformControlPanel* panel = m_panel;
    if (!panel)
        return;
    for (ZVTextFieldWithUnits* field : {panel->widthField(), panel->heightField(), panel->angleField()})
        if (field->hasFocus())
            field->clearFocus();
    // Gives the focus to the panel itself, so that none of the three fields holds it.
    panel->setFocus();
}
