#pragma once

// A palette tool whose subsystem has not landed yet: it has its class, its
// options tab (which says the tool is not there yet) and the answers the
// controller and the trackers rely on, and it takes no events. The lasso
// and the eraser keep the mode their key toggles.

#include "tools/ZVTool.h"

class ZVPlaceholderTool : public ZVTool {
public:
    // `baseClassName`: the tool class this one derives from, or empty.
    ZVPlaceholderTool(QString className, QString settingsIdentifier, QString title, QString baseClassName = {});

    QString className() const override { return m_className; }
    bool isKindOfClass(const QString& name) const override;

    bool hasSettingsView() override { return true; }
    QString settingsIdentifier() override { return m_settingsIdentifier; }
    QWidget* makeOptionsView() override;
    // The painting tools lend themselves to the eyedropper while option is held.
    bool wantsAutoEyeDropperSwitch() override { return m_wantsAutoEyeDropperSwitch; }
    void setWantsAutoEyeDropperSwitch(bool wants) { m_wantsAutoEyeDropperSwitch = wants; }

    // A dashed frame around the letter of the tool's key.
    QImage iconForAnimation() override;
    void setIconLetter(const QString& letter) { m_iconLetter = letter; }

    void toggleKeyMode() override { m_alternateMode = !m_alternateMode; }
    // The second mode (polygonal lasso, ellipse, magic eraser) is on.
    bool isInAlternateMode() const { return m_alternateMode; }

private:
    QString m_className;
    QString m_settingsIdentifier;
    QString m_title;
    QString m_baseClassName;
    bool m_wantsAutoEyeDropperSwitch = false;
    bool m_alternateMode = false;
    QString m_iconLetter = QStringLiteral("?");
};
