// The paint tests run under the editor's own application object, whose modal
// runs the palettes' cursors ask about.
#include "app/ZVApplication.h"

#include <memory>

namespace zvtest {

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<ZVApplication>(argc, argv);
}

} // namespace zvtest

