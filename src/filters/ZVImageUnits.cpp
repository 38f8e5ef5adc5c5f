#include "filters/ZVImageUnits.h"

#include "app/ZVApplication.h"
#include "ci/PlugInLoader.h"

#include <QDir>

QString ZVImageUnitsFolder()
{
    return QDir(ZVApplication::zanvoraApplicationSupportFolder()).filePath(QStringLiteral("Image Units"));
}

QStringList ZVLoadInstalledImageUnits()
{
    return ci::loadAllPlugIns(ZVImageUnitsFolder());
}
