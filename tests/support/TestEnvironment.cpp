#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace zvtest {

QString sourceDir()
{
#ifdef ZV_SOURCE_DIR
    return QStringLiteral(ZV_SOURCE_DIR);
#else
    return qEnvironmentVariable("ZV_SOURCE_DIR");
#endif
}

bool saveScreenshot(const QImage& image, const QString& name)
{
    const QString path = isolatedRoot() + QLatin1Char('/') + name;
    if (!image.save(path, "PNG"))
        return false;
    const QString screenshots = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (screenshots.isEmpty())
        return true;
    QDir().mkpath(screenshots);
    const QString copy = screenshots + QLatin1Char('/') + name;
    QFile::remove(copy);
    return QFile::copy(path, copy);
}

} // namespace zvtest
