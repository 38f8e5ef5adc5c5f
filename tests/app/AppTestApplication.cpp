// The test executable's application object is the editor's own, with the
// platform's termination and beep replaced by counters.
#include "app/ZVApplication.h"
#include "AppTestApplication.h"

#include <memory>

namespace zvtest {

int TestApplication::standardTerminations = 0;
int TestApplication::beeps = 0;
bool TestApplication::mouseButtonsDown = false;

std::unique_ptr<QCoreApplication> createTestApplication(int& argc, char** argv)
{
    return std::make_unique<TestApplication>(argc, argv);
}

} // namespace zvtest
