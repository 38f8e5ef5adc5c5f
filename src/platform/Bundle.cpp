/*
 * Finds resource files by trying a list of folders in order and taking the first match. Each
 * lookup checks the name first, then builds the folder list afresh, so changes to the environment
 * count at once. dataForResource reads what pathForResource finds and turns a miss or a failed
 * read into an Error. One mutex guards the test folders and the set of names already logged.
 */
#include "platform/Bundle.h"

#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

QString executableFolder()
{
    // applicationDirPath needs the application object; before it exists, the folder comes from the
    // process's own executable link, resolved to the real file.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool hasForbiddenCharacter(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QChar(0));
}

// A name or a type is one plain file-name part.
bool isPlainPart(const QString& text)
{
    // Two dots are refused anywhere, so "a..b" fails while "a.b" passes. Empty text passes too,
    // because a type may be empty.
    return !hasForbiddenCharacter(text) && !text.contains(QLatin1String(".."));
}

// A subfolder is relative, made of plain parts separated by slashes.
bool isPlainSubfolder(const QString& subfolder)
{
    if (subfolder.startsWith(QLatin1Char('/')) || subfolder.contains(QLatin1Char('\\')) || subfolder.contains(QChar(0)))
        return false;
    // Empty parts are skipped, so "a//b" and "a/" pass; cleanPath tidies the slashes later.
    const QStringList parts = subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    return true;
}

QString resourceFileName(const QString& name, const QString& type)
{
    return type.isEmpty() ? name : name + QLatin1Char('.') + type;
}

} // namespace

Bundle& Bundle::mainBundle()
{
    static Bundle bundle;
    return bundle;
}

QStringList Bundle::searchPaths() const
{
    {
        // The copy is made under the lock, which is released before the normal list is built. Test
        // folders replace that list entirely.
        std::lock_guard lock(m_mutex);
        if (m_searchPathsForTesting)
            return *m_searchPathsForTesting;
    }
    // Order is priority: a file in an earlier folder hides one of the same relative path in a
    // later one.
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("ZANVORA_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty())
        paths.append(fromEnvironment);
    const QString executable = executableFolder();
    if (!executable.isEmpty()) {
        paths.append(executable + QStringLiteral("/resources"));
        paths.append(QDir::cleanPath(executable + QStringLiteral("/../resources")));
    }
#ifdef ZV_SOURCE_RESOURCES_DIR
    paths.append(QStringLiteral(ZV_SOURCE_RESOURCES_DIR));
#endif
    // Qt's compiled-in resources come last, so files on disk win over them.
    paths.append(QStringLiteral(":/resources"));
    return paths;
}

void Bundle::setSearchPathsForTesting(QStringList paths)
{
    std::lock_guard lock(m_mutex);
    // An empty list brings back the normal folders; it does not mean "search nowhere".
    if (paths.isEmpty())
        m_searchPathsForTesting.reset();
    else
        m_searchPathsForTesting = std::move(paths);
}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    return pathForResource(name, type, QString());
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subfolder) const
{
    const QString fileName = resourceFileName(name, type);
    // Name "a", type "png" and subfolder "b" give "b/a.png".
    const QString relative = subfolder.isEmpty() ? fileName : subfolder + QLatin1Char('/') + fileName;
    // Names may come from files and settings: nothing may lead out of the folder.
    const bool plain = !name.isEmpty() && isPlainPart(name) && isPlainPart(type) && isPlainSubfolder(subfolder);
    // A refused name gets no folders, so the loop below is skipped and only the log line follows.
    const QStringList folders = plain ? searchPaths() : QStringList();
    for (const QString& folder : folders) {
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + relative);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    if (plain)
        logMissingOnce(relative, QStringLiteral("No resource \u201c%1\u201d in %2")
                                     .arg(relative, folders.join(QStringLiteral(", "))));
    else
        logMissingOnce(relative, QStringLiteral("Refused the resource name \u201c%1\u201d").arg(relative));
    return {};
}

void Bundle::logMissingOnce(const QString& relativePath, const QString& message) const
{
    {
        std::lock_guard lock(m_mutex);
        // Checking and inserting under one lock lets a single thread log each path; the logging
        // itself happens after the lock is released.
        if (m_loggedMissing.contains(relativePath))
            return;
        m_loggedMissing.insert(relativePath);
    }
    ZV_LOG(message);
}

QByteArray Bundle::dataForResource(const QString& name, const QString& type, Error* error) const
{
    const QString fileName = resourceFileName(name, type);
    const QString path = pathForResource(name, type);
    if (path.isEmpty()) {
        if (error) {
            *error = Error::withDescription(
                BundleErrorDomain, BundleResourceNotFoundError,
                ZVLocalizedString("The resource \u201c%1\u201d couldn\u2019t be found.").arg(fileName));
        }
        return {};
    }
    QFile file(path);
    // The lookup accepts anything that exists, so a folder of that name is turned away here.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        QByteArray data = file.readAll();
        // readAll can return part of a file when reading fails, so the data counts only if no
        // error was set. An empty file succeeds with empty data and leaves the caller's error
        // untouched.
        if (file.error() == QFileDevice::NoError)
            return data;
    }
    if (error) {
        *error = Error(BundleErrorDomain, BundleResourceUnreadableError,
                       {{Error::LocalizedDescriptionKey,
                         ZVLocalizedString("The resource \u201c%1\u201d couldn\u2019t be read.").arg(fileName)},
                        {Error::LocalizedFailureReasonKey, file.errorString()},
                        {Error::FilePathKey, path}});
    }
    return {};
}

QString Bundle::builtInPlugInsPath() const
{
    const QString fromEnvironment = qEnvironmentVariable("ZANVORA_PLUGINS_DIR");
    // The variable's folder is returned without checking that it exists.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return executableFolder() + QStringLiteral("/plugins");
}

QString Bundle::resourcePath() const
{
    const QStringList folders = searchPaths();
    for (const QString& folder : folders) {
        // Gives only the first folder that exists; a given resource may still be found in a later
        // one.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace platform
