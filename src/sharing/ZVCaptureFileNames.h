#pragma once

// Names of files a device hands over. A camera's names are outside input:
// they are made safe before they name a file in the downloads folder, and a
// name already there gets " 2", " 3"... before its extension.

#include <QString>

// Path separators, a leading "." and control characters become "-"; an
// empty name becomes "Picture".
QString ZVSafeCaptureFileName(const QString& reportedName);

// The path in the folder for the safe name that no file there has yet.
QString ZVUniqueCapturePath(const QString& folder, const QString& safeName);
