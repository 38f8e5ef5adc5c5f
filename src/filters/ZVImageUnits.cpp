/*
 * Loads the plug-ins of one folder and reports those the loader skipped. The loading call returns
 * the registered names without waiting for the alert, which is queued on the event loop; if a menu
 * is open by then, the alert waits for it to hide and checks again.
 */
#include "filters/ZVImageUnits.h"

#include "app/ZVApplication.h"
#include "ci/PlugInLoader.h"
#include "platform/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include <memory>

namespace {

// Not over the menu being opened: the alert's modal run waits until every
// menu has closed.
void presentWhenNoMenuIsOpen(const QString& message)
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // Shared because the lambda needs the handle that connect() returns only after the lambda
        // is built; disconnecting keeps a later hiding from repeating the message.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(menu, &QMenu::aboutToHide, [connection, message] {
            QObject::disconnect(*connection);
            // The signal comes before the menu has gone, so the check reruns from the event loop
            // and waits again if another menu is open.
            QTimer::singleShot(0, [message] { presentWhenNoMenuIsOpen(message); });
        });
        return;
    }
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->runAlertModalWithMessage(message, ZVLocalizedString("Image Units"));
}

} // namespace

QString ZVImageUnitsFolder()
{
    return QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath(QStringLiteral("Image Units"));
}

QStringList ZVLoadInstalledImageUnits()
{
    QStringList skipped;
    const QStringList registered = ci::loadAllPlugIns(ZVImageUnitsFolder(), &skipped);
    if (!skipped.isEmpty()) {
        const QString message = ZVSkippedImageUnitsMessage(skipped);
        // After the event that loads them (the Filters menu about to open).
        QTimer::singleShot(0, [message] { presentWhenNoMenuIsOpen(message); });
    }
    return registered;
}

QString ZVSkippedImageUnitsMessage(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    QString message = ZVLocalizedString("The program ended while it was loading the Image Unit %@ last time, so it "
                                        "is not loaded now. Remove or replace the file in %@ to use it again.");
    // Fills the placeholders in order, file names first, then the folder: /u/a.so and /u/b.so give
    // "a.so, b.so". A text lacking a placeholder just goes without that part.
    for (const QString& part : {names.join(QStringLiteral(", ")), QDir::toNativeSeparators(ZVImageUnitsFolder())}) {
        const qsizetype at = message.indexOf(QStringLiteral("%@"));
        if (at >= 0)
            message.replace(at, 2, part);
    }
    return message;
}
