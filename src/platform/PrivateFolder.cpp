/*
 * Makes a uniquely named folder with mkdtemp and, on failure, fills the caller's Error with the
 * system's reason.
 */
#include "platform/PrivateFolder.h"

#include "platform/LocalizedString.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

QString makePrivateFolder(const QString& parent, const QString& namePrefix, Error* error)
{
    // mkdtemp replaces the six X in this buffer, so the buffer itself holds the final path
    // afterwards.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(namePrefix + QStringLiteral("XXXXXX")));
    if (::mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    if (error) {
        // Taken first, since the calls below may change errno.
        const int code = errno;
        *error = Error(QStringLiteral("ZVSaveErrorDomain"), code,
                       {{Error::LocalizedDescriptionKey, ZVLocalizedString("A temporary folder could not be made.")},
                        {Error::LocalizedFailureReasonKey, QString::fromLocal8Bit(std::strerror(code))},
                        {Error::FilePathKey, QFile::decodeName(pattern)}});
    }
    return {};
}

} // namespace platform
