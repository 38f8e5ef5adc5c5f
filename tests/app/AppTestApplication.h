#pragma once

#include "app/ZVApplication.h"

namespace zvtest {

class TestApplication : public ZVApplication {
public:
    using ZVApplication::ZVApplication;
    static int standardTerminations;

protected:
    void performStandardTermination() override { ++standardTerminations; }
};

} // namespace zvtest
