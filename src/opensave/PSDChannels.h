#pragma once

// The channels of a Photoshop file: where each one's samples lie, checked
// against its length before anything is decoded, and the decoding of one row
// into 8-bit samples. Raw rows are read as they are, PackBits rows through
// their row counts (so rows decode independently, on any thread), ZIP
// channels are inflated whole first, to exactly their plane.

#include "opensave/BigEndianReader.h"
#include "opensave/DecodedPage.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace opensave::psd {

enum class Compression : std::uint16_t { raw = 0, packBits = 1, zip = 2, zipWithPrediction = 3 };

struct ChannelData {
    int id = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    int depth = 8; // 1, 8 or 16 bits a sample
    Compression compression = Compression::raw;
    // The samples, behind the compression word and any row counts.
    FileBytes data;
    // PackBits: where each row starts in data, and where the last ends.
    std::vector<std::uint32_t> rowStarts;
    // ZIP: the plane once inflated.
    std::shared_ptr<std::uint8_t[]> inflated;

    std::size_t storedRowBytes() const
    {
        return depth == 1 ? (width + 7) / 8 : depth == 16 ? width * 2 : width;
    }
    bool isEmpty() const { return width == 0 || height == 0; }
};

// The channel's samples are the bytes behind its compression word; a reason
// when they cannot hold its plane (row counts past the channel's length,
// raw samples too short, an unknown compression).
std::optional<QString> planChannel(ChannelData& channel, FileBytes bytes);

// The merged image's channels: one compression word for all, then for
// PackBits every channel's row counts before any samples.
std::optional<QString> planMergedChannels(std::vector<ChannelData>& channels, FileBytes bytes);

// ZIP channels: inflates the plane and undoes the prediction. False when the
// stream is damaged or does not give exactly the plane; with moreFollows
// the stream goes on behind the plane (planes the reader does not use),
// and that is left unread. Throws std::bad_alloc without the memory.
bool inflateChannel(ChannelData& channel, bool moreFollows = false);

// Row y as width 8-bit samples: 16-bit samples rounded, a bitmap's bits as
// 0 (set, black) or 255. scratch holds storedRowBytes(). A PackBits row that
// ends early leaves the rest 0; none is written past the row.
void decodeRow(const ChannelData& channel, std::size_t y, std::uint8_t* out, std::uint8_t* scratch);

// PackBits code into row; answers the bytes written, the rest left as it was.
std::size_t unpackBits(FileBytes code, std::span<std::uint8_t> row);

} // namespace opensave::psd
