#pragma once

// A new folder that only this user can enter: made with mkdtemp (mode 0700)
// under a name nobody can know in advance, so nothing planted at a guessable
// path is ever followed, reused or removed.
//
//   const QString folder = platform::makePrivateFolder(QDir::tempPath(), "Zanvora_SendTo_20261229_");

#include "platform/Error.h"

#include <QString>

namespace platform {

// The folder's path: the parent, then the prefix followed by six random
// characters. Empty, with a "ZVSaveErrorDomain" error naming the reason, when
// it could not be made.
QString makePrivateFolder(const QString& parent, const QString& namePrefix, Error* error = nullptr);

} // namespace platform
