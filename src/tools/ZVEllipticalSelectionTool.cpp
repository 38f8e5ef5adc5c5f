/*
 * Keeps one anti-alias flag in step between m_antialias, the stored option and the check box.
 * restoreAntialiasFromPreferences carries it from the option to the member and the button;
 * antialiasChanged carries it from the button to the member and the option.
 */
#include "tools/ZVEllipticalSelectionTool.h"

#include "controls/UmbraCheckBoxCell.h"
#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "platform/LocalizedString.h"

ZVEllipticalSelectionTool::ZVEllipticalSelectionTool()
{
    followOption(antialiasOptionName, [this](const QVariant&) { restoreAntialiasFromPreferences(); });
}

QImage ZVEllipticalSelectionTool::iconForAnimation() { return UmbraImages::imageNamed(QStringLiteral("SelectOvalBig")); }

void ZVEllipticalSelectionTool::loadSettingsFromPreferences()
{
    ZVRectangularSelectionTool::loadSettingsFromPreferences();
    restoreAntialiasFromPreferences();
}

void ZVEllipticalSelectionTool::restoreAntialiasFromPreferences()
{
    const QVariant stored = optionValue(antialiasOptionName);
    // With nothing stored the flag keeps its value, which starts as true.
    if (!stored.isValid())
        return;
    m_antialias = stored.toInt() == ZVOnState;
    // The button may not be made yet, or may be gone with its parent; QPointer then reads null.
    if (m_antialiasButton)
        m_antialiasButton->setState(m_antialias ? ZVOnState : ZVOffState);
}

ZVPlatformButton* ZVEllipticalSelectionTool::makeAntialiasButton(QWidget* parent)
{
    auto* button = new ZVPlatformButton(parent);
    button->setObjectName(QStringLiteral("antialiasButton"));
    // The dark check box; the state changes before the action is sent.
    button->setCell(std::make_unique<UmbraCheckBoxCell>(ZVLocalizedString("Anti-alias")));
    button->setButtonType(ZVSwitchButton);
    // Settings loaded before the button existed are held in the member, so it gives the first
    // state.
    button->setState(m_antialias ? ZVOnState : ZVOffState);
    button->setAction([this](QWidget*) { antialiasChanged(); });
    m_antialiasButton = button;
    return button;
}

void ZVEllipticalSelectionTool::antialiasChanged()
{
    if (!m_antialiasButton)
        return;
    const int state = m_antialiasButton->state();
    m_antialias = state == ZVOnState;
    setOptionValue(state, antialiasOptionName);
}
