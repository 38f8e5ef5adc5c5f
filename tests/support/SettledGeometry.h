#pragma once

// A shown top-level window's geometry, read once the window system has caught
// up. Each move or resize of such a window goes to the X server, whose notice
// of it comes back later; the notice of an earlier move or animation frame can
// be handled after the last one was set, and Qt then reports the older
// geometry until the last notice arrives. A test waits for the very value it
// checks, then checks it, so a wrong value still fails with its own message.

#include <QTest>

namespace zvtest {

// What `read()` gives once it equals `expected`, or what it gives after
// `timeout` milliseconds when it never does.
template <typename Read, typename Value>
auto settledValue(Read read, const Value& expected, int timeout = 5000)
{
    QTest::qWaitFor([&] { return read() == expected; }, timeout);
    return read();
}

} // namespace zvtest
