// The text tests run under the editor's own application object: the edit
// sets its text-editing flag, and keys pass its dispatch as in the editor.
#include "../window/WindowTestSupport.h"

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<windowtest::TestApplication>(argc, argv);
}

} // namespace zvtest
