#pragma once

#include "app/ZVApplication.h"

namespace zvtest {

class TestApplication : public ZVApplication {
public:
    using ZVApplication::ZVApplication;
    static int standardTerminations;
    static int beeps;

    void beep() override { ++beeps; }

protected:
    void performStandardTermination() override { ++standardTerminations; }
};

} // namespace zvtest
