// The adjustment tests run under the editor's own application object, whose
// modal runs the palettes use.
#include "../window/WindowTestSupport.h"

// The palettes' windows make Qt ask the desktop portal over D-Bus about the
// display; libdbus keeps that connection's buffer for the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<windowtest::TestApplication>(argc, argv);
}

} // namespace zvtest
