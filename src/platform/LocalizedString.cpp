#include "platform/LocalizedString.h"

namespace platform {

QString localizedString(const char* english)
{
    // One context for the whole program, so a text has one translation.
    return QCoreApplication::translate("Zanvora", english);
}

} // namespace platform
