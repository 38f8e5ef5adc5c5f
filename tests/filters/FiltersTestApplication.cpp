// The filter tests run under the editor's own application object, whose
// modal runs the prompts and palettes use.
#include "app/ZVApplication.h"

#include <memory>

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<ZVApplication>(argc, argv);
}

} // namespace zvtest
