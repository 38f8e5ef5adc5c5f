#pragma once

#include <QString>

class QImage;

namespace zvtest {

// A fresh folder for this test process: settings, the temporary folder and the
// XDG data folder all point inside it, so no test touches the user's files.
QString isolatedRoot();

// The source tree, for tests that read files under resources/ or tests/data/.
QString sourceDir();

// Saves a screenshot as a PNG in isolatedRoot() and copies it into
// $ZV_SCREENSHOT_DIR when that is set, to be looked at; false when it failed.
bool saveScreenshot(const QImage& image, const QString& name);

} // namespace zvtest
