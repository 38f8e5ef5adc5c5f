/*
 * Finds where a channel's samples lie in its bytes and turns stored rows into 8-bit samples.
 * Planning comes first: planChannel, or planMergedChannels for the merged image, sets compression,
 * data and, for PackBits, rowStarts, from a width, height and depth the caller has filled in. ZIP
 * channels then need inflateChannel, as decodeRow reads their samples from inflated and not from
 * data. decodeRow relies on the checks made while planning and repeats none of them. It leaves the
 * channel unchanged, so several threads may decode rows of one channel, given a scratch buffer
 * each.
 */
#include "opensave/PSDChannels.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace opensave::psd {

namespace {

// PackBits row counts are two bytes each; every row starts where the one
// before ended, and the last must end within the samples.
std::optional<QString> rowStartsFromCounts(BigEndianReader& counts, std::size_t rows, std::uint64_t available,
                                           std::vector<std::uint32_t>& starts)
{
    // One entry more than there are rows, so that row r spans starts[r] to starts[r + 1] for the
    // last row too.
    starts.resize(rows + 1);
    std::uint64_t offset = 0;
    // Counts of 5, 3 and 4 with 12 bytes available give starts of 0, 5, 8 and 12; with 11
    // available the third count fails. The sums fit 32 bits for a side within kMaximumSide: 30000
    // rows of at most 65535 bytes stay below 2^31.
    for (std::size_t row = 0; row < rows; ++row) {
        const std::optional<std::uint16_t> count = counts.unsigned16();
        if (!count)
            return QStringLiteral("the row counts pass the channel's end");
        starts[row] = std::uint32_t(offset);
        offset += *count;
        if (offset > available)
            return QStringLiteral("the row counts add up to more than the channel holds");
    }
    starts[rows] = std::uint32_t(offset);
    return std::nullopt;
}

std::optional<QString> checkRaw(const ChannelData& channel, std::uint64_t available)
{
    // Multiplied in 64 bits. Only too few bytes are refused; more than the plane needs are
    // accepted and left unread.
    if (std::uint64_t(channel.storedRowBytes()) * channel.height > available)
        return QStringLiteral("the raw samples are shorter than the channel");
    return std::nullopt;
}

// 65535 is 255 times 257, so dividing by 257 maps the full range onto 0 to 255, and adding 128
// first rounds to the nearest: 128 gives 0, 129 gives 1, 65535 gives 255. The sum is made in
// unsigned, where it cannot wrap at 65536.
std::uint8_t eightBits(std::uint16_t sample) { return std::uint8_t((unsigned(sample) + 128) / 257); }

// Inflates data into the size bytes at out. True when the stream gives
// them all and, unless more follows (left unread), ends there.
bool inflateExactly(FileBytes data, std::uint8_t* out, std::size_t size, bool moreFollows)
{
    // zlib counts what one call may read or write in 32 bits.
    constexpr std::size_t kStep = std::size_t(1) << 30;
    // Zeroed because inflateInit reads the allocator and input fields: null allocators select
    // zlib's own. An avail_out of 0 also makes the first pass of the loop hand out the output.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // Set once: inflate moves next_in forward itself, so refilling avail_in carries on where the
    // last step ended. The cast is there for zlib's signature; inflate does not write to its
    // input.
    stream.next_in = const_cast<Bytef*>(data.data());
    std::size_t inputLeft = data.size();
    std::size_t outputLeft = size;
    // One byte past the plane, which a stream that ends there never fills.
    std::uint8_t past = 0;
    bool pastGiven = false;
    int result = Z_OK;
    // A stream cut short ends the loop as well: with no input left inflate makes no progress and
    // answers Z_BUF_ERROR.
    while (result == Z_OK) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = uInt(std::min(inputLeft, kStep));
            inputLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            if (outputLeft > 0) {
                stream.next_out = out + (size - outputLeft);
                stream.avail_out = uInt(std::min(outputLeft, kStep));
                outputLeft -= stream.avail_out;
            } else if (moreFollows || pastGiven) {
                // Either the plane is full and the rest is not wanted, or the spare byte was
                // filled, which makes total_out size + 1 and fails the test below.
                break;
            } else {
                // A full plane does not mean that inflate has seen the stream's end: the end code
                // and checksum may still be unread. The spare byte gives it room to reach them and
                // answer Z_STREAM_END.
                stream.next_out = &past;
                stream.avail_out = 1;
                pastGiven = true;
            }
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    // The loop stops at the stream's end, at an error or with all it may write written.
    const bool whole = stream.total_out == size && (result == Z_STREAM_END || (moreFollows && result == Z_OK));
    inflateEnd(&stream);
    return whole;
}

} // namespace

// bytes starts at the compression word. ZIP data is not measured here; whether it gives the whole
// plane shows in inflateChannel.
std::optional<QString> planChannel(ChannelData& channel, FileBytes bytes)
{
    BigEndianReader reader(bytes);
    // An empty channel may come without even a compression word. When it has one, the word must
    // still be a known one.
    if (channel.isEmpty() && bytes.size() < 2)
        return std::nullopt;
    const std::optional<std::uint16_t> compression = reader.unsigned16();
    if (!compression)
        return QStringLiteral("a channel has no compression word");
    if (*compression > 3)
        return QStringLiteral("a channel's compression %1 is unknown").arg(*compression);
    channel.compression = Compression(*compression);
    // Nothing is decoded from an empty channel, so whatever follows its compression word is
    // ignored and data stays empty.
    if (channel.isEmpty())
        return std::nullopt;
    if (channel.compression == Compression::packBits) {
        // Taking the counts out first leaves in reader.remaining() just the bytes the rows
        // themselves may fill.
        std::optional<BigEndianReader> counts = reader.section(std::uint64_t(channel.height) * 2);
        if (!counts)
            return QStringLiteral("the row counts pass the channel's end");
        if (std::optional<QString> bad = rowStartsFromCounts(*counts, channel.height, reader.remaining(), channel.rowStarts))
            return bad;
    } else if (channel.compression == Compression::raw) {
        if (std::optional<QString> bad = checkRaw(channel, reader.remaining()))
            return bad;
    }
    // The reader now stands behind the compression word and any row counts, which is the point
    // rowStarts counts from.
    channel.data = reader.bytes().subspan(std::size_t(reader.position()));
    return std::nullopt;
}

// Needs at least one channel, as it asks the first for its height and gives it the ZIP stream. The
// channels are expected to share one size.
std::optional<QString> planMergedChannels(std::vector<ChannelData>& channels, FileBytes bytes)
{
    BigEndianReader reader(bytes);
    const std::optional<std::uint16_t> compression = reader.unsigned16();
    if (!compression)
        return QStringLiteral("the merged image has no compression word");
    if (*compression > 3)
        return QStringLiteral("the merged image's compression %1 is unknown").arg(*compression);
    for (ChannelData& channel : channels)
        channel.compression = Compression(*compression);
    if (*compression == 1) {
        // Each channel's row counts, then each channel's rows in turn.
        std::vector<std::vector<std::uint32_t>> starts(channels.size());
        // Three channels of 100 rows have 600 bytes of counts in front of the first sample.
        std::optional<BigEndianReader> counts = reader.section(std::uint64_t(channels.size()) * channels.front().height * 2);
        if (!counts)
            return QStringLiteral("the merged image's row counts pass the file's end");
        // Counted from the start of bytes, and moved on by each channel's length. Every length is
        // checked against what is left, so offset cannot pass the end and the subtraction below
        // cannot wrap.
        std::uint64_t offset = reader.position();
        for (ChannelData& channel : channels) {
            std::optional<BigEndianReader> counted = counts->section(std::uint64_t(channel.height) * 2);
            if (!counted)
                return QStringLiteral("the merged image's row counts pass the file's end");
            const std::uint64_t available = bytes.size() - offset;
            if (std::optional<QString> bad = rowStartsFromCounts(*counted, channel.height, available, channel.rowStarts))
                return bad;
            // The last row start is the channel's whole length, so the next channel begins right
            // behind it.
            channel.data = bytes.subspan(std::size_t(offset), channel.rowStarts.back());
            offset += channel.rowStarts.back();
        }
        return std::nullopt;
    }
    if (*compression == 0) {
        std::uint64_t offset = reader.position();
        for (ChannelData& channel : channels) {
            const std::uint64_t planeBytes = std::uint64_t(channel.storedRowBytes()) * channel.height;
            // Compared with what is left rather than by adding to offset, which stays within
            // bytes.
            if (planeBytes > bytes.size() - offset)
                return QStringLiteral("the merged image's samples pass the file's end");
            channel.data = bytes.subspan(std::size_t(offset), std::size_t(planeBytes));
            offset += planeBytes;
        }
        return std::nullopt;
    }
    // ZIP: one stream of every plane, which the first channel inflates and
    // shares out.
    channels.front().data = bytes.subspan(std::size_t(reader.position()));
    return std::nullopt;
}

// The height may cover several planes stacked on each other, as for the merged image: the
// prediction is undone row by row, so plane borders need no care.
bool inflateChannel(ChannelData& channel, bool moreFollows)
{
    const std::size_t rowBytes = channel.storedRowBytes();
    const std::size_t planeBytes = rowBytes * channel.height;
    // Every byte is written before it is read: no need to clear them first.
    channel.inflated = std::make_shared_for_overwrite<std::uint8_t[]>(planeBytes);
    if (!inflateExactly(channel.data, channel.inflated.get(), planeBytes, moreFollows))
        return false;
    if (channel.compression != Compression::zipWithPrediction)
        return true;
    // Each sample was stored as its difference from the one on its left.
    for (std::size_t y = 0; y < channel.height; ++y) {
        std::uint8_t* row = channel.inflated.get() + y * rowBytes;
        if (channel.depth == 16) {
            // Starts again at 0 in each row, and sums wrap at 65536 as the stored differences
            // expect: 0x0100 followed by 0xFFFF becomes 0x0100 and 0x00FF.
            std::uint16_t previous = 0;
            for (std::size_t x = 0; x < channel.width; ++x) {
                previous = std::uint16_t(previous + ((row[2 * x] << 8) | row[2 * x + 1]));
                row[2 * x] = std::uint8_t(previous >> 8);
                row[2 * x + 1] = std::uint8_t(previous);
            }
        } else {
            // The first byte is stored as it is. Sums wrap at 256: 10, 5, 251 becomes 10, 15, 10.
            for (std::size_t x = 1; x < rowBytes; ++x)
                row[x] = std::uint8_t(row[x] + row[x - 1]);
        }
    }
    return true;
}

std::size_t unpackBits(FileBytes code, std::span<std::uint8_t> row)
{
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < code.size() && out < row.size()) {
        // A header from 0 to 127 copies the next header + 1 bytes, -1 to -127 repeats the next
        // byte 1 - header times, and -128 does nothing. The bytes FE 07 thus give three sevens.
        const auto header = std::int8_t(code[in++]);
        if (header >= 0) {
            // Limited by the run, the code left and the row left. The step over the run below may
            // then pass the code's end, which the loop condition catches.
            const std::size_t count = std::min({std::size_t(header) + 1, code.size() - in, row.size() - out});
            std::memcpy(row.data() + out, code.data() + in, count);
            out += count;
            in += std::size_t(header) + 1;
        } else if (header != -128) {
            // A repeat header as the last byte has no value to repeat.
            if (in >= code.size())
                break;
            const std::size_t count = std::min(std::size_t(1 - header), row.size() - out);
            std::memset(row.data() + out, code[in++], count);
            out += count;
        }
    }
    return out;
}

// y must be below the height, and out must hold width bytes. scratch is touched only by PackBits
// rows that are not 8 bits deep.
void decodeRow(const ChannelData& channel, std::size_t y, std::uint8_t* out, std::uint8_t* scratch)
{
    const std::size_t rowBytes = channel.storedRowBytes();
    const std::uint8_t* stored = nullptr;
    switch (channel.compression) {
    case Compression::raw:
        stored = channel.data.data() + y * rowBytes;
        break;
    case Compression::packBits: {
        const FileBytes code = channel.data.subspan(channel.rowStarts[y], channel.rowStarts[y + 1] - channel.rowStarts[y]);
        // Straight into the output when no conversion follows.
        std::uint8_t* target = channel.depth == 8 ? out : scratch;
        const std::size_t written = unpackBits(code, {target, rowBytes});
        // Clears what a short row leaves out, as target may still hold an earlier row. In a bitmap
        // these zero bits then decode to 255.
        std::memset(target + written, 0, rowBytes - written);
        if (channel.depth == 8)
            return;
        stored = scratch;
        break;
    }
    case Compression::zip:
    case Compression::zipWithPrediction:
        stored = channel.inflated.get() + y * rowBytes;
        break;
    }
    if (channel.depth == 8) {
        std::memcpy(out, stored, channel.width);
    } else if (channel.depth == 16) {
        for (std::size_t x = 0; x < channel.width; ++x)
            out[x] = eightBits(std::uint16_t((stored[2 * x] << 8) | stored[2 * x + 1]));
    } else {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
        for (std::size_t x = 0; x < channel.width; ++x)
            out[x] = (stored[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
}

} // namespace opensave::psd
