/*
 * Writes log lines to standard error and routes failed assertions to an installed handler, or to
 * the log when there is none. The handler is shared by all threads under one mutex.
 */
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

AssertionHandler& installedHandler()
{
    static AssertionHandler handler;
    return handler;
}

// Returns a pointer into the argument, just past its last slash: "src/platform/Log.cpp" gives
// "Log.cpp".
const char* baseName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/')
            name = p + 1;
    }
    return name;
}

} // namespace

AssertionHandler setAssertionHandler(AssertionHandler handler)
{
    std::lock_guard lock(handlerMutex());
    AssertionHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

void assertionFailed(const char* file, int line, const QString& message)
{
    // Copied so that it runs without the lock; a handler that calls setAssertionHandler() would
    // otherwise deadlock.
    AssertionHandler handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = installedHandler();
    }
    if (handler) {
        handler(file, line, message);
        // An installed handler replaces both the log line and the abort.
        return;
    }
    logMessage(file, line, QStringLiteral("Assertion failed: ") + message);
#ifndef NDEBUG
    std::abort();
#endif
}

void logMessage(const char* file, int line, const QString& message)
{
    std::fprintf(stderr, "Zanvora: %s:%d: %s\n", baseName(file), line, message.toLocal8Bit().constData());
}

} // namespace platform
