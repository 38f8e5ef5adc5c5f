// The slices tests run under the editor's own application object, so that
// their document windows are the editor's.
#include "../window/WindowTestSupport.h"

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<windowtest::TestApplication>(argc, argv);
}

} // namespace zvtest
