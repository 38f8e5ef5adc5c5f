#pragma once

// Runs a test body once per SIMD target this processor can run, so that a
// fault of one instruction set shows on every machine that has it.

#include <hwy/targets.h>

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace zvtest {

// Dispatches the fast paths to each target in turn, then restores the
// normal choice, also when the body fails an assertion.
inline void forEachSimdTarget(const std::function<void(const std::string& target)>& body)
{
    struct Restore {
        ~Restore() { hwy::SetSupportedTargetsForTest(0); }
    } restore;
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        const std::string name = hwy::TargetName(target);
        SCOPED_TRACE(name);
        body(name);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace zvtest
