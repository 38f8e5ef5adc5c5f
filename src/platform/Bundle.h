#pragma once

// The program's resources (images, cursors, tables, default presets) looked
// up by name and type in a resources folder. The folders are searched in
// order: $ZANVORA_RESOURCES_DIR when set, "resources" beside the executable,
// "../resources" from it, the source tree's resources when the build names
// it, then the compiled-in ":/resources".

#include "platform/Error.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace platform {

inline const QString BundleErrorDomain = QStringLiteral("ZVBundleErrorDomain");

enum BundleErrorCode : int {
    BundleResourceNotFoundError = 1,
    BundleResourceUnreadableError,
};

class Bundle {
public:
    static Bundle& mainBundle();

    // The first existing "<name>.<type>" (the bare name when type is empty),
    // or empty when there is none; a missing resource is logged once. A name,
    // type or subfolder that could lead out of the folder (a path separator
    // in a name or type, "..") answers empty.
    QString pathForResource(const QString& name, const QString& type) const;
    QString pathForResource(const QString& name, const QString& type, const QString& subfolder) const;
    QByteArray dataForResource(const QString& name, const QString& type, platform::Error* error = nullptr) const;

    // The first existing folder of the search list, or empty.
    QString resourcePath() const;
    // Where the program's plug-ins lie: $ZANVORA_PLUGINS_DIR when set, else
    // "plugins" beside the executable.
    QString builtInPlugInsPath() const;
    QStringList searchPaths() const;

    // Replaces the search list; an empty list restores the usual one.
    void setSearchPathsForTesting(QStringList paths);

private:
    Bundle() = default;
    void logMissingOnce(const QString& relativePath, const QString& message) const;

    mutable std::mutex m_mutex;
    std::optional<QStringList> m_searchPathsForTesting;
    mutable QSet<QString> m_loggedMissing;
};

} // namespace platform
