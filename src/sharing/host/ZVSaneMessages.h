#pragma once

// The messages between the editor and its SANE helper process
// (zanvora-sane-host), shared by both ends. Every SANE call runs in the
// helper: libsane cancels its reader threads asynchronously, and a thread
// cancelled that way can die holding the loader's locks, which would stop
// the editor at its next thread or library.
//
// Messages are framed as plugins/host/ZVHostChannel.h says, their payloads
// written with QDataStream. A request names its type; its answer has the
// same type and a payload that starts with a success flag, the SANE status,
// the step that failed and a detail (an option's name, SANE's own text).
//
//   list      –                                     → count, (name, vendor, model)…
//   open      device name                           → handle
//   close     handle                                → –
//   describe  handle                                → resolutions, modes
//   scan      handle, count, (name, kind, number, text)…  → the frame's parameters
//
// After a scan's answer the helper sends the frame as data messages (its
// bytes as SANE read them) and one end message (success flag, status, step,
// detail). A cancel message from the editor at any time before the end makes
// the helper cancel the frame and end it with SANE_STATUS_CANCELLED.

#include "plugins/host/ZVHostChannel.h"

#include <cstdint>

namespace sanehost {

inline constexpr host::Channel Channel{0x3053565a /* "ZVS0" */, 1, 1024 * 1024};
// The most bytes a data message carries.
inline constexpr int DataChunkLength = 64 * 1024;
// Budgets on the lists either side reads.
inline constexpr int MaximumListLength = 256;

enum class MessageType : std::uint32_t {
    List = 1,
    Open = 2,
    Close = 3,
    Describe = 4,
    Scan = 5,
    Data = 6,
    End = 7,
    Cancel = 8,
};

// The step a failure names.
enum Step { None = 0, Open = 1, Option = 2, Start = 3, Parameters = 4, Read = 5, NoHandle = 6 };

// How a scan option's value is given.
enum OptionKind { Boolean = 0, Number = 1, Text = 2 };

} // namespace sanehost
