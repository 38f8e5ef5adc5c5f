#pragma once

// The errors of the open/save framework. Every failure to open a file is one
// of the first three codes, with the file's path under "_filePath" so the
// open alert can name it; 10004 ends a read whose image went to documents of
// its own and shows nothing.

#include "platform/Error.h"

#include <QString>

inline const QString ZVOpenSaveErrorDomain = QStringLiteral("ZVOpenSaveErrorDomain");
// Save failures the document controller shows as "Could not save".
inline const QString ZVSaveErrorDomain = QStringLiteral("ZVSaveErrorDomain");

enum ZVOpenSaveErrorCode : int {
    ZVOSFileUnreadableError = 10001,     // missing, not a local file, or the bytes cannot be read
    ZVOSUnknownFormatError = 10002,      // empty, or no reader knows the bytes
    ZVOSDamagedImageError = 10003,       // a known format whose data is damaged, truncated or too large
    ZVOSOpenedInNewDocumentsError = 10004, // every page went to a document of its own
    // Answered by the default of a callback the delegate does not implement.
    ZVOSCallbackNotImplementedError = 10010,
};

enum ZVSaveErrorCode : int {
    ZVSaveUnknownError = 10402,
};

inline const QString ZVOSFilePathKey = QStringLiteral("_filePath");

// A PDF whose page could not be drawn, with "_filePath"; the document
// controller shows its PDF save alert for it.
inline const QString ZVPDFErrorDomain = QStringLiteral("ZVPDFErrorDomain");
enum ZVPDFErrorCode : int {
    ZVPDFUnknownSaveError = 10301,
};

// Photoshop files that cannot be opened, with "_filePath" and, under
// "_reason", what was wrong.
inline const QString ZVPSDErrorDomain = QStringLiteral("ZVPSDErrorDomain");
enum ZVPSDErrorCode : int {
    ZVPSDNotPhotoshopError = 10101,
    ZVPSDUnsupportedError = 10102, // a version, colour mode or depth not read
    ZVPSDDamagedError = 10103,     // damaged, truncated or too large
};
inline const QString ZVOSReasonKey = QStringLiteral("_reason");

// An error of the domain with the file's path in the user info.
platform::Error ZVOS_openError(int code, const QString& filePath);

// What an optional load callback answers when the delegate leaves it out; the
// callback's name is in the user info under "_callback".
platform::Error ZVOS_notImplementedError(const char* callbackName);
bool ZVOS_isNotImplementedError(const platform::Error& error);
