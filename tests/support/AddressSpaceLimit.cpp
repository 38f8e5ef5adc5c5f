#include "AddressSpaceLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zvtest {

namespace {

// The bytes of address space the process maps now (the first field of statm, in pages).
std::size_t mappedBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long pages = 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

int exitCodeOfChildWithAddressSpaceLimit(std::size_t headroomBytes, const std::function<int()>& body)
{
    const std::size_t mapped = mappedBytes();
    if (mapped == 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const rlimit limit{rlim_t(mapped + headroomBytes), rlim_t(mapped + headroomBytes)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(254);
        const int answer = body();
        std::fflush(nullptr);
        // No destructors or exit handlers of the parent's state.
        ::_exit(answer);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace zvtest
