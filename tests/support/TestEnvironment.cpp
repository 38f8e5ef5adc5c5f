/*
 * Finds the source tree, saves screenshots and keeps the names of test suites that need an X
 * server of their own. Suites are registered by constructors of namespace-scope objects, and the
 * filter is compared with them later, once main runs.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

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
    // QFile::copy does not overwrite, so a copy left by an earlier run must go first.
    QFile::remove(copy);
    return QFile::copy(path, copy);
}

} // namespace zvtest

namespace zvtest {

namespace {

std::vector<std::string>& privateDisplaySuites()
{
    // A static inside the function is built on first use, so suites can register from other source
    // files whatever order their static objects are constructed in.
    static std::vector<std::string> suites;
    return suites;
}

} // namespace

PrivateDisplaySuite::PrivateDisplaySuite(const char* suite)
{
    privateDisplaySuites().emplace_back(suite);
}

bool filterAsksForAPrivateDisplay(const char* filter)
{
    // CTest runs one test a process: a filter of "Suite.Name".
    const std::string text = filter ? filter : "";
    const auto dot = text.find('.');
    if (dot == std::string::npos || text.find_first_of(":-") != std::string::npos)
        return false;
    const std::string suite = text.substr(0, dot);
    const auto& suites = privateDisplaySuites();
    return std::find(suites.begin(), suites.end(), suite) != suites.end();
}

} // namespace zvtest
