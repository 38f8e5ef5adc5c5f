/*
 * Builds the panel and its controls in code, at fixed coordinates, so that panels made with these
 * functions line up. Callers supply the row's y and a callback without arguments; each add
 * function places its control in the given view, and those that take a callback wrap it to drop
 * the widget argument. When a run opens, the blend menu and colour are loaded afresh, and
 * endModalRun closes it. Nothing is kept between calls.
 */
#include "paint/ZVEditPanelControls.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "model/ZVColor.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"

#include <QLabel>

namespace ZVEditPanelControls {

namespace {
// Labels run from x 12 to 82, leaving 8 pixels before the controls at 90.
constexpr int kLabelWidth = 70;
// Wide controls end at 90 + 198 = 288, the same right edge as the value fields (248 + 40).
constexpr int kWideControlWidth = 198;
} // namespace

// The panel is made without a parent widget, so the caller has to keep track of its lifetime.
UmbraPanel* makePanel(const QString& nibName, const QString& title, int width, int height)
{
    auto* panel = new UmbraPanel(platform::Rect(0, 0, width, height), UmbraTitledWindowMask);
    panel->setObjectName(nibName);
    panel->setTitle(title);
    panel->hide();
    return panel;
}

void addLabel(QWidget* view, const QString& text, int y)
{
    auto* title = new QLabel(text, view);
    title->setGeometry(12, y, kLabelWidth, kRowHeight);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 11px;"));
}

UmbraTextField* addValueField(QWidget* view, const char* name, int y)
{
    auto* field = new UmbraTextField(view);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(248, y, 40, kRowHeight);
    // The field is made in code, so the set-up step an interface file's loading would run is
    // called by hand.
    field->awakeFromNib();
    field->setReadOnly(true);
    return field;
}

UmbraSlider* addSlider(QWidget* view, const char* name, int minimum, int maximum, int y, std::function<void()> action)
{
    auto* slider = new UmbraSlider(view);
    slider->setObjectName(QLatin1String(name));
    slider->setMinValue(minimum);
    slider->setMaxValue(maximum);
    slider->setContinuous(true);
    // Ends at 90 + 150 = 240, which leaves 8 pixels before the value field at 248.
    slider->setGeometry(kControlsX, y, 150, kRowHeight);
    slider->awakeFromNib();
    // The action is moved into the wrapper, which keeps it for as long as the slider holds the
    // wrapper. An empty function would throw std::bad_function_call when the slider fires.
    slider->setAction([action = std::move(action)](QWidget*) { action(); });
    return slider;
}

ZVSmartColorWellView* addColorWell(QWidget* view, int y, std::function<void()> action)
{
    auto* well = new ZVSmartColorWellView(view);
    well->setObjectName(QStringLiteral("colorWell"));
    // Two pixels taller than a row, so it starts one pixel higher to stay centred on its label.
    well->setGeometry(kControlsX, y - 1, 44, 21);
    well->setAction([action = std::move(action)](QWidget*) { action(); });
    return well;
}

UmbraPopUpButton* addBlendModes(QWidget* view, int y, std::function<void()> action)
{
    auto* popUp = new UmbraPopUpButton(view);
    popUp->setObjectName(QStringLiteral("blendModes"));
    popUp->setGeometry(kControlsX, y, kWideControlWidth, kRowHeight);
    popUp->awakeFromNib();
    popUp->setAction([action = std::move(action)](QWidget*) { action(); });
    return popUp;
}

ZVPlatformButton* addPreserveTransparencyBox(QWidget* view, int y, std::function<void()> action)
{
    // The plain button turns the box over before its action reads it.
    auto* box = new ZVPlatformButton(view);
    box->setObjectName(QStringLiteral("preserveTransparency"));
    box->setButtonType(ZVSwitchButton);
    box->setBezelStyle(ZVRegularSquareBezelStyle);
    box->setTitle(ZVLocalizedString("Preserve Transparency"));
    // The dark cell is made from the box's present cell, so the type, bezel and title are set
    // before this line.
    box->setCell(UmbraButton::darkCellCopyingSettings(*box->buttonCell(), true));
    box->setGeometry(kControlsX, y, kWideControlWidth, kRowHeight);
    box->setAction([action = std::move(action)](QWidget*) { action(); });
    return box;
}

UmbraButton* addButton(QWidget* view, const char* name, const QString& title, int x, int y, std::function<void()> action)
{
    auto* button = new UmbraButton(view);
    button->setObjectName(QLatin1String(name));
    button->setTitle(title);
    button->setGeometry(x, y, 84, 20);
    button->setAction([action = std::move(action)](QWidget*) { action(); });
    return button;
}

void loadBlendModesAndForeground(UmbraPopUpButton* blendModes, ZVSmartColorWellView* colorWell)
{
    blendModes->popUpCell()->setMenu(ZVMenuItem::itemsOfMenu(
        *ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr, false, false)));
    // Without a foreground colour the well keeps the colour it had.
    if (const ZVColor::Pointer foreground = ZVColorsController::sharedInstance().foregroundColor())
        colorWell->setColor(foreground->NSColorRepresentation());
}

// Truncates toward zero and does not round: 99.9 gives "99%".
QString percentString(double value) { return QString::asprintf("%d%%", int(value)); }

// The panel may be null and the application absent, but the colour well is used unconditionally
// and must exist.
void endModalRun(UmbraPanel* panel, ZVSmartColorWellView* colorWell)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->abortModal();
    colorWell->deactivateIfNeeded();
    if (panel)
        panel->orderOut();
}

} // namespace ZVEditPanelControls
