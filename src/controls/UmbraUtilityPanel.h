#pragma once

// A dark panel without a close button that hides while the application is
// not active and comes back when it is, drawn by an UmbraUtilityContentView.

#include "controls/UmbraPanel.h"

class UmbraUtilityPanel : public UmbraPanel {
    Q_OBJECT

public:
    explicit UmbraUtilityPanel(const platform::Rect& contentRect, unsigned styleMask = UmbraBorderlessWindowMask,
                               QWidget* parent = nullptr);
    ~UmbraUtilityPanel() override;

    bool hidesOnDeactivate() const { return true; }
    void enableBlurForWindow(QWidget* window) {}

private:
    void applicationStateChanged(Qt::ApplicationState state);

    bool m_hiddenByDeactivation = false;
};
