#pragma once

#include <QString>

namespace zvtest {

// A fresh folder for this test process: settings, the temporary folder and the
// XDG data folder all point inside it, so no test touches the user's files.
QString isolatedRoot();

// The source tree, for tests that read files under resources/ or tests/data/.
QString sourceDir();

} // namespace zvtest
