/*
 * Ties the panel's visibility to the application's active state.
 */
#include "controls/UmbraUtilityPanel.h"

#include "controls/UmbraUtilityContentView.h"

#include <QGuiApplication>

UmbraUtilityPanel::UmbraUtilityPanel(const platform::Rect& contentRect, unsigned styleMask, QWidget* parent)
    : UmbraPanel(contentRect, styleMask,
                 CreationOptions{[](QWidget* panel) { return new UmbraUtilityContentView(panel); }, false}, parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &UmbraUtilityPanel::applicationStateChanged);
}

UmbraUtilityPanel::~UmbraUtilityPanel() = default;

void UmbraUtilityPanel::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        // Only a panel that was hidden here is shown again; one that was already hidden when the
        // application lost focus stays hidden. A second inactive state finds the panel invisible
        // and leaves the flag as it is.
        if (m_hiddenByDeactivation) {
            m_hiddenByDeactivation = false;
            show();
        }
    } else if (isVisible()) {
        m_hiddenByDeactivation = true;
        hide();
    }
}
