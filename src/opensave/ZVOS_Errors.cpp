/*
 * Builds the errors that end an open and recognises the one that only means a delegate left a
 * callback out. The file manager answers with the first kind, the default callbacks of the
 * delegate class with the second.
 */
#include "opensave/ZVOS_Errors.h"

#include "platform/LocalizedString.h"

platform::Error ZVOS_openError(int code, const QString& filePath)
{
    QVariantMap userInfo;
    if (!filePath.isEmpty())
        userInfo.insert(ZVOSFilePathKey, filePath);
    switch (code) {
    case ZVOSFileUnreadableError:
        userInfo.insert(platform::Error::LocalizedDescriptionKey, ZVLocalizedString("The file could not be read."));
        break;
    case ZVOSUnknownFormatError:
        userInfo.insert(platform::Error::LocalizedDescriptionKey,
                        ZVLocalizedString("The file is not in a format Zanvora can open."));
        break;
    case ZVOSDamagedImageError:
        userInfo.insert(platform::Error::LocalizedDescriptionKey,
                        ZVLocalizedString("The image in the file is damaged or too large."));
        break;
    // Other codes, such as 10004, get no description, so the error carries just its code and the
    // path.
    default:
        break;
    }
    return platform::Error(ZVOpenSaveErrorDomain, code, userInfo);
}

platform::Error ZVOS_notImplementedError(const char* callbackName)
{
    return platform::Error(ZVOpenSaveErrorDomain, ZVOSCallbackNotImplementedError,
                           {{QStringLiteral("_callback"), QString::fromLatin1(callbackName)}});
}

// The domain is compared too, since an error of another domain may also use 10010.
bool ZVOS_isNotImplementedError(const platform::Error& error)
{
    return error.domain() == ZVOpenSaveErrorDomain && error.code() == ZVOSCallbackNotImplementedError;
}
