#pragma once

// Logging and assertions. An assertion is a programming error: it is logged
// with its file and line and handed to a replaceable handler. Release builds
// log and go on, so code can fail an assertion and still answer a default.

#include <QString>

#include <functional>

namespace platform {

using AssertionHandler = std::function<void(const char* file, int line, const QString& message)>;

// Installs a handler for failed assertions; an empty one restores the default
// (log, and abort in debug builds). Returns the handler it replaces.
AssertionHandler setAssertionHandler(AssertionHandler handler);

void assertionFailed(const char* file, int line, const QString& message);

// Writes one line to standard error, prefixed with the program name.
void logMessage(const char* file, int line, const QString& message);

} // namespace platform

#define ZV_ASSERT(condition, message)                                                 \
    do {                                                                              \
        if (!(condition))                                                             \
            ::platform::assertionFailed(__FILE__, __LINE__, QStringLiteral(message)); \
    } while (false)

#define ZV_LOG(message) ::platform::logMessage(__FILE__, __LINE__, (message))
