// The transform tests run under the editor's own application object, whose
// document windows the crop works on.
#include "../window/WindowTestSupport.h"

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<windowtest::TestApplication>(argc, argv);
}

} // namespace zvtest
