// The adjustment tests run under the editor's own application object, whose
// modal runs the palettes use.
#include "../window/WindowTestSupport.h"

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<windowtest::TestApplication>(argc, argv);
}

} // namespace zvtest
