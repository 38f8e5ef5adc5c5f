/*
 * Keeps one replaceable services object and supplies default answers from Qt and the stored user
 * defaults.
 */
#include "controls/UmbraApplicationServices.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QWidget>

namespace {

UmbraApplicationServices* g_installed = nullptr;

} // namespace

UmbraApplicationServices& UmbraApplicationServices::shared()
{
    static UmbraApplicationServices defaults;
    // The pointer is read on each call, so a reference kept from before setShared may name the
    // wrong object.
    return g_installed ? *g_installed : defaults;
}

void UmbraApplicationServices::setShared(UmbraApplicationServices* services)
{
    // Ownership stays with the caller, who must reset this before destroying the object.
    g_installed = services;
}

QWidget* UmbraApplicationServices::modalWindow() const
{
    return QApplication::activeModalWidget();
}

bool UmbraApplicationServices::infoLabelsAreEnabled() const
{
    return platform::UserDefaults::standardUserDefaults().boolForKey(
        QStringLiteral("preferences_general_infoLabelsEnabled"));
}

bool UmbraApplicationServices::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void UmbraApplicationServices::activateIgnoringOtherApps(QWidget* window)
{
    if (window)
        window->activateWindow();
}

void UmbraApplicationServices::closeWindow(QWidget* window, bool animated)
{
    if (window)
        window->hide();
}
