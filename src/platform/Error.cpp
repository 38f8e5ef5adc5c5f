/*
 * Settles which text an error shows: an empty description counts as none, so even a default-made
 * error yields a sentence, with code 0.
 */
#include "platform/Error.h"

#include "platform/LocalizedString.h"

namespace platform {

QString Error::localizedDescription() const
{
    const QString description = m_userInfo.value(LocalizedDescriptionKey).toString();
    if (!description.isEmpty())
        return description;
    return ZVLocalizedString("The operation couldn\u2019t be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

} // namespace platform
