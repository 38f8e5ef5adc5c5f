/*
 * Counts terminations and beeps in statics that keep their values between tests until reset, and
 * lets a flag feign, but never hide, a held mouse button.
 */
#pragma once

#include "app/ZVApplication.h"

namespace zvtest {

class TestApplication : public ZVApplication {
public:
    using ZVApplication::ZVApplication;
    static int standardTerminations;
    static int beeps;
    static bool mouseButtonsDown;

    void beep() override { ++beeps; }

protected:
    void performStandardTermination() override { ++standardTerminations; }
    bool anyMouseButtonIsDown() const override { return mouseButtonsDown || ZVApplication::anyMouseButtonIsDown(); }
};

} // namespace zvtest
