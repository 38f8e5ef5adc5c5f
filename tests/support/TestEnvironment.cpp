#include "support/TestEnvironment.h"

namespace zvtest {

QString sourceDir()
{
#ifdef ZV_SOURCE_DIR
    return QStringLiteral(ZV_SOURCE_DIR);
#else
    return qEnvironmentVariable("ZV_SOURCE_DIR");
#endif
}

} // namespace zvtest
