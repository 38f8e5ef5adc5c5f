#pragma once

// Runs part of a test in a child process whose address space is limited, so
// that allocations past the limit fail there while the rest of the suite, in
// the parent, runs as usual.
//
//   if (!zvtest::canLimitAddressSpace())
//       GTEST_SKIP() << "The sanitizer's allocator stops the process instead of failing";
//   const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(256 << 20, [&] {
//       return model.mergeLayers(layers) ? 1 : 0;
//   });
//   EXPECT_EQ(answer, 0);

#include <cstddef>
#include <functional>

namespace zvtest {

// False under AddressSanitizer: its allocator ends the process when memory
// runs out rather than answering null.
constexpr bool canLimitAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// Forks; the child limits its address space (RLIMIT_AS) to what it maps now
// plus headroomBytes, runs body and exits with its answer (0 to 255). Answers
// that exit status, or -1 when the child could not start or did not exit
// normally. The body runs in the child of a threaded process: it reports
// through its answer, not through test assertions, and must not wait for
// threads of the parent.
int exitCodeOfChildWithAddressSpaceLimit(std::size_t headroomBytes, const std::function<int()>& body);

} // namespace zvtest
