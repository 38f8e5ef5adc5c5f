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

// Declared at namespace scope in a test file: the suite's tests change what
// every client of the display sees (its keyboard layout), so each runs on an
// X server of its own, as the tests of a PRIVATE_DISPLAY folder do.
//   const zvtest::PrivateDisplaySuite privateDisplay("KeyboardLayoutShortcuts");
struct PrivateDisplaySuite {
    explicit PrivateDisplaySuite(const char* suite);
};
// Whether the test filter names only tests of such suites.
bool filterAsksForAPrivateDisplay(const char* filter);

} // namespace zvtest
