#pragma once

// Photoshop files (version 1): the reader that decodes a file and hands it to
// the delegate's Photoshop callbacks. The whole file is read and checked, and
// every image sized against the pixel budget, before anything is allocated;
// the layers then decode in parallel, and only when all of them decoded do
// the callbacks run, in order, on the calling thread:
//
// - each layer record in the file's order, bottom first: a section divider
//   of type 3 opens a group (ZVOSF_Open_PSD_StartNewGroup); one of type 1
//   (open) or 2 (closed) is the group's own record; every other record is a
//   pixel layer. Blend keys go through the key callback first.
// - a file without layer records gives its merged image as one layer
//   "Background";
// - last the document: canvas, resolution, profile, properties, keywords
//   and guides.
//
// Pixels arrive as premultiplied blue, green, red, alpha in rows padded to
// 64 bytes; a layer without pixels as one transparent pixel. Masks arrive
// as grey in blue, green and red with alpha 255. RGB, grey, indexed, bitmap,
// CMYK and Lab files of 1, 8 or 16 bits are read; what is not RGB is
// converted to RGB, 16-bit samples rounded to 8.
//
// Failures are errors of "ZVPSDErrorDomain" with "_filePath" and "_reason"
// (also logged): 10101 not a Photoshop file, 10102 a version, colour mode or
// depth not read, 10103 damaged, truncated, too large (past
// kMaximumDecodedBytes, or more than the process can have) or nested too
// deeply. An error a callback answers ends the open and is answered as it is.

#include "opensave/DecodedPage.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

#include <QString>

namespace platform {
class AtomicFile;
}

#include <optional>
#include <vector>

namespace opensave::psd {

// The format's own limits on a canvas's or layer's side and on channels.
inline constexpr std::int64_t kMaximumSide = 30000;
inline constexpr int kMaximumChannels = 56;

// Groups nest at most this deep: the layer tree is walked recursively, on
// threads with small stacks too.
inline constexpr int kMaximumGroupNesting = 100;

// All that one file decodes, as if held at once: the buffers of its layers,
// masks or merged image (the flat readers' pixel budget at four bytes a
// pixel) and the inflated planes they are decoded from.
inline constexpr std::uint64_t kMaximumDecodedBytes = std::uint64_t(kMaximumPixels) * 4;

bool hasSignature(FileBytes file);

std::optional<platform::Error> readFile(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate);

// Writes the delegate's Photoshop layer list, resources and merged image
// (version 1, RGB, 8 bits, PackBits) into the open file. Answers the reason
// when the document cannot be written as a file that opens again (a layer
// or mask past kMaximumSide, planes the delegate cannot give) or the file
// refuses a write, which error then holds.
std::optional<QString> writeFile(ZVOS_OpenSaveDelegate& delegate, platform::AtomicFile& file, platform::Error* error);

// One row as PackBits code, appended to out.
void packBitsRow(const std::uint8_t* row, std::size_t length, std::vector<std::uint8_t>& out);

} // namespace opensave::psd
