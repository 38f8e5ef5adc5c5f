#pragma once

// ZVEllipticalSelectionTool: the marquee's companion in the tools list
// (options "ellipticaltool", no palette cell), never selected. It holds the
// ellipse's anti-alias check box, shown in the marquee's options while the
// marquee is in ellipse mode, and answers the ellipse's icon and that
// ellipses are not kept to the image. The check box starts on; its state is
// the option "antialias".

#include "controls/ZVPlatformButton.h"
#include "tools/ZVRectangularSelectionTool.h"

class ZVEllipticalSelectionTool : public ZVRectangularSelectionTool {
    ZV_TOOL_CLASS(ZVEllipticalSelectionTool, ZVRectangularSelectionTool)

public:
    static inline const QString antialiasOptionName = QStringLiteral("antialias");

    ZVEllipticalSelectionTool();

    QString settingsIdentifier() override { return QStringLiteral("ellipticaltool"); }
    QImage iconForAnimation() override;
    void loadSettingsFromPreferences() override;
    platform::Point constrainPoint(platform::Point point, const ZVView&) override { return point; }
    bool constrainToView() override { return false; }

    // The check box, made in the marquee's options; not owned.
    ZVPlatformButton* antialiasButton() const { return m_antialiasButton; }
    ZVPlatformButton* makeAntialiasButton(QWidget* parent);
    bool shouldAntialiasSelection() const { return m_antialias; }
    // The check box's action: stores its state.
    void antialiasChanged();
    // The state from its key, when the key holds one.
    void restoreAntialiasFromPreferences();

private:
    bool m_antialias = true;
    QPointer<ZVPlatformButton> m_antialiasButton;
};
