/*
 * Two mirrored halves share one description of an image. On the way out, write() lays down the
 * sections in order through Bytes, calls writeLayerInfo() for the layers, and channelData() turns
 * each plane into its stored form. On the way in, read() walks the same order with Cursor, and
 * readLayerInfo() and readSamples() undo those steps. Both halves size rows with storedRowBytes(),
 * so a change to a layout or a row size has to be made on both sides. Data that ends early or does
 * not inflate to the expected size raises std::runtime_error, and the defaulted comparisons let a
 * test check a round trip with ==.
 */
#pragma once

// Files and layers are written naming only what differs from the defaults;
// GCC 12 warns about every member such an initializer leaves out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Photoshop files written byte by byte from the format's published layout,
// for tests and benchmarks: a File describes every field the reader looks
// at, write() lays it out, and read() takes a file apart into the same
// description (samples decompressed), so that a writer's output can be
// compared with what was meant, field by field.
//
//   psdtest::File file = psdtest::rgbFile(4, 3);
//   file.layers.push_back(psdtest::rgbaLayer("A", {0, 0, 3, 4}, r, g, b, a));
//   const QByteArray bytes = psdtest::write(file);

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace psdtest {

using Plane = std::vector<std::uint8_t>;

// The values are the compression words themselves, cast straight to and from the stored 16 bits,
// so they cannot be renumbered.
enum class Compression : std::uint16_t { raw = 0, packBits = 1, zip = 2, zipWithPrediction = 3 };

// Bottom and right lie just outside the area: {0, 0, 3, 4} is 3 rows high and 4 columns wide. An
// area of zero or negative size is allowed and means a channel without samples.
struct Rect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A plane as stored: rows of width samples of depth / 8 bytes, big-endian
// (a bitmap's rows packed eight pixels a byte, 1 black).
struct Channel {
    std::int16_t id = 0;
    Plane samples;
    // When not empty, the channel's data as stored (compression word
    // included), written in place of the samples: damaged data, or data
    // encoded once and shared by many layers.
    QByteArray stored;
    // Compares stored as well. readLayerInfo() fills samples and leaves stored empty, so a channel
    // written from stored bytes does not equal the one read back.
    bool operator==(const Channel&) const = default;
};

// Takes 20 bytes in the file: the rectangle, the two bytes below and two bytes of filler.
struct Mask {
    Rect rect;
    std::uint8_t defaultColor = 0;
    std::uint8_t flags = 0; // 1 position relative to the layer, 2 disabled
    bool operator==(const Mask&) const = default;
};

struct Layer {
    Rect rect;
    std::vector<Channel> channels; // -1 alpha, -2 the mask (sized by its rectangle)
    // Must be four characters: it is written without a length, and the reader takes four bytes.
    std::string blendKey = "norm";
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0; // 1 transparency protected, 2 hidden
    std::optional<Mask> mask;
    // Stored in bytes behind a one-byte length, so at most 255 of them.
    std::string name;
    std::optional<std::u16string> unicodeName;
    // Left unset for an ordinary layer, which then gets no divider block.
    std::optional<std::uint32_t> dividerType; // 1 open group, 2 closed group, 3 group start
    // Four characters, or empty to leave the key out. Written only when dividerType is set.
    std::string dividerKey;
    // One setting for the whole layer, although the file holds a compression word per channel.
    // After reading, it is the word of the last channel that had one.
    Compression compression = Compression::packBits;
    bool operator==(const Layer&) const = default;
};

// The data is held without the filler byte that follows an odd length in the file.
struct Resource {
    std::uint16_t id = 0;
    QByteArray data;
    bool operator==(const Resource&) const = default;
};

struct File {
    std::uint16_t version = 1;
    // Written as given and not derived from merged. The reader cuts the merged image into this
    // many planes, so the two have to agree for a file to read back.
    std::uint16_t channels = 3;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3; // 0 bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 9 Lab
    QByteArray colourModeData;
    std::vector<Resource> resources;
    // When false, the section is a bare zero length, and that zero is how the reader tells that
    // there is none.
    bool hasLayerSection = true;
    // Stores the layer count with its sign turned. It takes at least one layer to show, since zero
    // has no sign.
    bool negativeLayerCount = false;
    // The layer information in an "Lr16" tagged block, as 16-bit files keep it.
    bool layersInTaggedBlock = false;
    // A tagged block ("Mtrn", "Mt16" at 16 bits) behind the global mask
    // saying the merged image has transparency.
    bool mergedTransparency = false;
    std::vector<Layer> layers;
    std::vector<Plane> merged; // one plane per channel
    Compression mergedCompression = Compression::raw;
    bool operator==(const File&) const = default;
};

// ---- Samples ----

inline Plane plane(int width, int height, const std::function<std::uint8_t(int x, int y)>& sample)
{
    // Rows follow one another without gaps, so sample (x, y) sits at y × width + x; at width 4,
    // (1, 2) is index 9. Neither size may be negative, because both are cast to an unsigned type.
    Plane samples(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples[std::size_t(y) * std::size_t(width) + std::size_t(x)] = sample(x, y);
    return samples;
}

inline Plane filled(int width, int height, std::uint8_t value)
{
    return Plane(std::size_t(width) * std::size_t(height), value);
}

// Each 8-bit sample v as the 16-bit v × 257 + offset, big-endian.
inline Plane sixteenBit(const Plane& samples, int offset = 0)
{
    Plane wide;
    for (std::uint8_t sample : samples) {
        // A factor of 257 repeats the byte in both halves, so 0 stays 0, 0x12 becomes 0x1212 and
        // 255 becomes exactly 65535. The clamp keeps an offset from wrapping round: 255 with
        // offset 5 stays 65535.
        const auto value = std::uint16_t(std::clamp(sample * 257 + offset, 0, 65535));
        wide.push_back(std::uint8_t(value >> 8));
        wide.push_back(std::uint8_t(value));
    }
    return wide;
}

// The bytes one row takes in the file, used by writer and reader alike. Bitmap rows are rounded up
// to whole bytes, so 10 pixels take 2 bytes at depth 1, 10 at depth 8 and 20 at depth 16.
inline std::size_t storedRowBytes(int width, int depth)
{
    return depth == 1 ? std::size_t(width + 7) / 8 : std::size_t(width) * std::size_t(depth / 8);
}

// ---- Writing ----

class Bytes {
public:
    // The output so far. Numbers are split by shifting, high byte first, so the result does not
    // depend on the byte order of the machine.
    QByteArray data;
    void u8(std::uint8_t value) { data.append(char(value)); }
    void u16(std::uint16_t value)
    {
        u8(std::uint8_t(value >> 8));
        u8(std::uint8_t(value));
    }
    void u32(std::uint32_t value)
    {
        u16(std::uint16_t(value >> 16));
        u16(std::uint16_t(value));
    }
    void text(const std::string& value) { data.append(value.data(), qsizetype(value.size())); }
    void bytes(const QByteArray& value) { data.append(value); }
    void bytes(const Plane& value) { data.append(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())); }
    // Counts from the start of this buffer, not of the file. Inside withLength() the alignment is
    // therefore relative to the block being filled, and the filler counts towards the block's
    // length.
    void pad(std::size_t multiple)
    {
        while (std::size_t(data.size()) % multiple != 0)
            u8(0);
    }
    // A length field followed by what write() adds.
    void withLength(const std::function<void(Bytes&)>& write)
    {
        // The content goes into its own buffer first, so its size is known before the length is
        // written and nothing has to be patched later. That also lets calls nest. The length does
        // not include its own four bytes.
        Bytes inner;
        write(inner);
        u32(std::uint32_t(inner.data.size()));
        data.append(inner.data);
    }
};

// PackBits: runs of three or more become repeats, the rest literals.
inline Plane packBits(const std::uint8_t* row, std::size_t length)
{
    Plane code;
    std::size_t at = 0;
    while (at < length) {
        // Counts the equal bytes from here on, up to 128, the longest repeat one header byte can
        // express.
        std::size_t run = 1;
        while (at + run < length && run < 128 && row[at + run] == row[at])
            ++run;
        if (run >= 3) {
            // The header is 1 minus the run as a signed byte: a run of 3 gives -2 (0xFE) and a run
            // of 128 gives -127 (0x81). The value -128, which unpackRow() skips, is thus not
            // produced.
            code.push_back(std::uint8_t(1 - int(run)));
            code.push_back(row[at]);
            at += run;
            continue;
        }
        // Collects literals until three equal bytes begin or 128 are reached. A pair stays among
        // the literals, as a two-byte repeat would save nothing: 1 1 2 2 2 becomes 01 01 01 FE 02.
        // At least one byte is taken, because a run of three at this position was handled above,
        // so the outer loop moves on.
        std::size_t literal = 0;
        while (at + literal < length && literal < 128) {
            if (at + literal + 2 < length && row[at + literal] == row[at + literal + 1]
                && row[at + literal] == row[at + literal + 2])
                break;
            ++literal;
        }
        code.push_back(std::uint8_t(literal - 1));
        code.insert(code.end(), row + at, row + at + literal);
        at += literal;
    }
    return code;
}

inline Plane deflated(const Plane& samples)
{
    // Goes in as the room in the buffer, the worst case for this input, and comes back as the
    // bytes used, to which the buffer is then cut.
    uLongf length = compressBound(uLong(samples.size()));
    Plane out(length);
    if (compress(out.data(), &length, samples.data(), uLong(samples.size())) != Z_OK)
        throw std::runtime_error("zlib could not compress");
    out.resize(length);
    return out;
}

// Each sample as its difference from the one on its left, per row.
inline Plane predicted(const Plane& samples, int width, int height, int depth)
{
    // Works on a copy, so that differences are taken between untouched samples. The first sample
    // of a row stays as it is, and the input must hold at least height whole rows.
    Plane out = samples;
    const std::size_t rowBytes = storedRowBytes(width, depth);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * rowBytes;
        const std::uint8_t* original = samples.data() + std::size_t(y) * rowBytes;
        if (depth == 16) {
            for (int x = width - 1; x > 0; --x) {
                const int value = (original[2 * x] << 8) | original[2 * x + 1];
                const int left = (original[2 * x - 2] << 8) | original[2 * x - 1];
                // The difference is of whole samples and wraps at 65536: 0x00FF after 0x0100 is
                // stored as FF FF. Taking bytes one by one would lose the borrow between the
                // halves.
                const auto delta = std::uint16_t(value - left);
                row[2 * x] = std::uint8_t(delta >> 8);
                row[2 * x + 1] = std::uint8_t(delta);
            }
        } else {
            // Other depths are differenced byte by byte, wrapping at 256: 5 after 10 is stored as
            // 251.
            for (std::size_t x = rowBytes; x-- > 1;)
                row[x] = std::uint8_t(original[x] - original[x - 1]);
        }
    }
    return out;
}

// The samples of one channel as the format stores them, with the
// compression word unless it is left out (the merged image has one for all).
inline QByteArray channelData(const Plane& given, int width, int height, int depth, Compression compression,
                              bool withCompressionWord = true)
{
    Bytes out;
    if (withCompressionWord)
        out.u16(std::uint16_t(compression));
    // An empty area still has its compression word if one was asked for, so such a channel is two
    // bytes long.
    if (width <= 0 || height <= 0)
        return out.data;
    const std::size_t rowBytes = storedRowBytes(width, depth);
    // Raw and ZIP data keep the samples as given, too few or too many; the
    // rows of PackBits need whole rows, made up with zeros.
    Plane padded;
    if (compression == Compression::packBits && given.size() < rowBytes * std::size_t(height)) {
        padded = given;
        padded.resize(rowBytes * std::size_t(height), 0);
    }
    const Plane& samples = padded.empty() ? given : padded;
    switch (compression) {
    case Compression::raw:
        out.bytes(samples);
        break;
    case Compression::packBits: {
        // The rows are packed before anything is written, because the table of their lengths comes
        // ahead of the first row. Samples beyond the last row are left out.
        std::vector<Plane> rows;
        for (int y = 0; y < height; ++y)
            rows.push_back(packBits(samples.data() + std::size_t(y) * rowBytes, rowBytes));
        for (const Plane& row : rows)
            out.u16(std::uint16_t(row.size()));
        for (const Plane& row : rows)
            out.bytes(row);
        break;
    }
    case Compression::zip:
        out.bytes(deflated(samples));
        break;
    case Compression::zipWithPrediction: {
        Plane whole = samples;
        // predicted() walks whole rows, so a short plane is filled up with zeros first. Taking the
        // larger size keeps surplus samples, which go into the stream unchanged.
        whole.resize(std::max(whole.size(), rowBytes * std::size_t(height)), 0);
        out.bytes(deflated(predicted(whole, width, height, depth)));
        break;
    }
    }
    return out.data;
}

// Lays out the layer count, then the records of all layers, then the channel data of all layers in
// the same order. The data carries no markers of its own, so the reader finds it by that order and
// the lengths in the records.
inline void writeLayerInfo(Bytes& out, const File& file)
{
    const auto count = std::int16_t(file.layers.size());
    // Three layers with the sign turned are stored as -3, which is FF FD.
    out.u16(std::uint16_t(file.negativeLayerCount ? -count : count));
    // Encoded ahead of the records, since a record gives the stored length of each channel.
    std::vector<std::vector<QByteArray>> channelBytes;
    for (const Layer& layer : file.layers) {
        std::vector<QByteArray> channels;
        for (const Channel& channel : layer.channels) {
            // A mask channel has the size of the mask's rectangle. Without a mask it falls back to
            // the layer's, and readLayerInfo() makes the same choice.
            const Rect& rect = channel.id == -2 && layer.mask ? layer.mask->rect : layer.rect;
            channels.push_back(channel.stored.isEmpty() ? channelData(channel.samples, rect.width(), rect.height(),
                                                                      file.depth, layer.compression)
                                                        : channel.stored);
        }
        channelBytes.push_back(channels);
    }
    for (std::size_t index = 0; index < file.layers.size(); ++index) {
        const Layer& layer = file.layers[index];
        for (std::int32_t side : {layer.rect.top, layer.rect.left, layer.rect.bottom, layer.rect.right})
            out.u32(std::uint32_t(side));
        out.u16(std::uint16_t(layer.channels.size()));
        for (std::size_t channel = 0; channel < layer.channels.size(); ++channel) {
            out.u16(std::uint16_t(layer.channels[channel].id));
            // Includes the two bytes of the compression word.
            out.u32(std::uint32_t(channelBytes[index][channel].size()));
        }
        out.text("8BIM");
        out.text(layer.blendKey);
        out.u8(layer.opacity);
        out.u8(layer.clipping);
        out.u8(layer.flags);
        // A filler byte, which the reader skips.
        out.u8(0);
        // The order inside is fixed: mask, blending ranges, name, then tagged blocks up to the end
        // of this length.
        out.withLength([&](Bytes& extra) {
            extra.withLength([&](Bytes& mask) {
                // No mask leaves a block of length zero, and that is what the reader tests for.
                if (!layer.mask)
                    return;
                for (std::int32_t side : {layer.mask->rect.top, layer.mask->rect.left, layer.mask->rect.bottom,
                                          layer.mask->rect.right})
                    mask.u32(std::uint32_t(side));
                mask.u8(layer.mask->defaultColor);
                mask.u8(layer.mask->flags);
                mask.u16(0);
            });
            extra.u32(0); // blending ranges
            extra.u8(std::uint8_t(layer.name.size()));
            extra.text(layer.name);
            // The length byte counts too: "A" takes two bytes and gets two of filler. The mask
            // block and the ranges before it are multiples of four long, so counting from the
            // start of the extra data gives the same result.
            extra.pad(4);
            if (layer.unicodeName) {
                extra.text("8BIMluni");
                extra.withLength([&](Bytes& name) {
                    // Counts UTF-16 units, not bytes and not the filler: "A" is stored as 4 + 2
                    // bytes and padded to 8.
                    name.u32(std::uint32_t(layer.unicodeName->size()));
                    for (char16_t unit : *layer.unicodeName)
                        name.u16(unit);
                    name.pad(4);
                });
            }
            if (layer.dividerType) {
                extra.text("8BIMlsct");
                extra.withLength([&](Bytes& divider) {
                    divider.u32(*layer.dividerType);
                    // The block is 4 bytes long without a key and 12 with one; the reader tells
                    // them apart by what is left.
                    if (!layer.dividerKey.empty()) {
                        divider.text("8BIM");
                        divider.text(layer.dividerKey);
                    }
                });
            }
        });
    }
    for (const std::vector<QByteArray>& channels : channelBytes)
        for (const QByteArray& channel : channels)
            out.bytes(channel);
}

inline QByteArray write(const File& file)
{
    Bytes out;
    out.text("8BPS");
    out.u16(file.version);
    out.bytes(QByteArray(6, 0));
    out.u16(file.channels);
    // Height comes before width here, the other way round from the description.
    out.u32(file.height);
    out.u32(file.width);
    out.u16(file.depth);
    out.u16(file.mode);
    out.withLength([&](Bytes& data) { data.bytes(file.colourModeData); });
    out.withLength([&](Bytes& resources) {
        for (const Resource& resource : file.resources) {
            resources.text("8BIM");
            resources.u16(resource.id);
            // One byte of zero length and one of filler, as the length and name together take an
            // even number of bytes.
            resources.u16(0); // empty name, padded
            resources.u32(std::uint32_t(resource.data.size()));
            resources.bytes(resource.data);
            // The filler is not part of the length just written. Earlier entries have an even
            // size, so counting from the start of the section pads exactly this one.
            resources.pad(2);
        }
    });
    if (file.hasLayerSection) {
        out.withLength([&](Bytes& section) {
            if (file.layersInTaggedBlock) {
                // The usual place for the layers stays empty when they go into the tagged block.
                section.u32(0);
                section.u32(0); // global mask
                section.text("8BIMLr16");
                section.withLength([&](Bytes& info) { writeLayerInfo(info, file); });
            } else {
                section.withLength([&](Bytes& info) {
                    if (file.layers.empty() && !file.negativeLayerCount)
                        return; // a flat file's layer information is empty
                    writeLayerInfo(info, file);
                    info.pad(2);
                });
                section.u32(0); // global mask
            }
            if (file.mergedTransparency) {
                section.text(file.depth == 16 ? "8BIMMt16" : "8BIMMtrn");
                // The block has no content; its presence is the whole message.
                section.u32(0);
            }
        });
    } else {
        out.u32(0);
    }
    out.u16(std::uint16_t(file.mergedCompression));
    if (file.mergedCompression == Compression::packBits) {
        std::vector<QByteArray> planes;
        // Encoded without the compression word, so the first height × 2 bytes of each result are
        // its row counts and the rest its rows. The loops below cut there: 3 channels of 2 rows
        // put 12 bytes of counts ahead of the first row.
        for (const Plane& merged : file.merged)
            planes.push_back(channelData(merged, int(file.width), int(file.height), file.depth, Compression::packBits, false));
        // Every channel's row counts first, then every channel's rows.
        for (const QByteArray& planeBytes : planes)
            out.bytes(planeBytes.left(qsizetype(file.height) * 2));
        for (const QByteArray& planeBytes : planes)
            out.bytes(planeBytes.mid(qsizetype(file.height) * 2));
    } else if (file.mergedCompression == Compression::raw) {
        for (const Plane& merged : file.merged)
            out.bytes(merged);
    } else {
        // ZIP stores the merged planes as one stream, so they are joined and treated as a single
        // image as many times higher as there are planes. Prediction starts afresh in each row and
        // does not reach across planes.
        Plane all;
        for (const Plane& merged : file.merged)
            all.insert(all.end(), merged.begin(), merged.end());
        out.bytes(channelData(all, int(file.width), int(file.height * file.merged.size()), file.depth,
                              file.mergedCompression, false));
    }
    return out.data;
}

// ---- Reading back ----

// A cursor over a file that throws std::runtime_error past its end.
class Cursor {
public:
    Cursor(const QByteArray& bytes, qsizetype begin, qsizetype end) : m_bytes(bytes), m_at(begin), m_end(end) {}
    explicit Cursor(const QByteArray& bytes) : Cursor(bytes, 0, bytes.size()) {}

    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_end - m_at; }
    // Reading goes through here, so the bounds check covers the other methods. The limit is the
    // end of this cursor's section, not of the file, so a wrong length inside a block cannot run
    // on into the next.
    QByteArray take(qsizetype count)
    {
        if (count < 0 || count > left())
            throw std::runtime_error("the file ends early");
        const QByteArray taken = m_bytes.mid(m_at, count);
        m_at += count;
        return taken;
    }
    std::uint8_t u8() { return std::uint8_t(take(1)[0]); }
    std::uint16_t u16() { return qFromBigEndian<std::uint16_t>(take(2).constData()); }
    std::uint32_t u32() { return qFromBigEndian<std::uint32_t>(take(4).constData()); }
    std::string text(qsizetype count) { return take(count).toStdString(); }
    // A cursor over the next count bytes, which this one moves behind.
    Cursor section(qsizetype count)
    {
        // Taking the bytes first checks the length and moves this cursor on. The new cursor then
        // covers the same bytes by their position in the whole file.
        take(count);
        return Cursor(m_bytes, m_at - count, m_at);
    }

private:
    // A reference, not a copy: the bytes must outlive the cursor and the sections made from it.
    const QByteArray& m_bytes;
    qsizetype m_at;
    qsizetype m_end;
};

inline Plane unpackRow(const QByteArray& code, std::size_t rowBytes)
{
    Plane row;
    for (qsizetype in = 0; in < code.size() && row.size() < rowBytes;) {
        // Read as signed: 0 to 127 copies that many bytes plus one, -1 to -127 repeats the next
        // byte 1 - header times, and -128 does nothing. FE 02 is thus -2 and gives 2 2 2.
        const auto header = std::int8_t(code[in++]);
        if (header >= 0) {
            for (int count = 0; count <= header && in < code.size(); ++count)
                row.push_back(std::uint8_t(code[in++]));
        } else if (header != -128 && in < code.size()) {
            row.insert(row.end(), std::size_t(1 - header), std::uint8_t(code[in++]));
        }
    }
    // Brings the row to its exact size whatever the code held, cutting what runs over and filling
    // what is missing with zeros, so later rows stay in place.
    row.resize(rowBytes, 0);
    return row;
}

inline Plane inflated(const QByteArray& data, std::size_t size)
{
    Plane out(size);
    uLongf length = uLongf(size);
    // The size must match exactly. Too much data fails in uncompress() for lack of room; too
    // little shows in the length it returns.
    if (uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK
        || length != size)
        throw std::runtime_error("a ZIP channel does not inflate to its plane");
    return out;
}

// Undoes predicted().
inline void unpredict(Plane& samples, int width, int height, int depth)
{
    // Goes from left to right in place, because each sample needs its left neighbour already
    // restored: the bytes 10, 251 become 10, 5. The sums wrap just as the differences did.
    const std::size_t rowBytes = storedRowBytes(width, depth);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = samples.data() + std::size_t(y) * rowBytes;
        if (depth == 16) {
            for (int x = 1; x < width; ++x) {
                const auto value = std::uint16_t(((row[2 * x] << 8) | row[2 * x + 1]) + ((row[2 * x - 2] << 8) | row[2 * x - 1]));
                row[2 * x] = std::uint8_t(value >> 8);
                row[2 * x + 1] = std::uint8_t(value);
            }
        } else {
            for (std::size_t x = 1; x < rowBytes; ++x)
                row[x] = std::uint8_t(row[x] + row[x - 1]);
        }
    }
}

// The samples of a channel whose compression word has been read.
inline Plane readSamples(Cursor& data, Compression compression, int width, int height, int depth)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t rowBytes = storedRowBytes(width, depth);
    const std::size_t planeBytes = rowBytes * std::size_t(height);
    switch (compression) {
    case Compression::raw: {
        // Takes exactly one plane; surplus bytes stay unread in the cursor.
        const QByteArray raw = data.take(qsizetype(planeBytes));
        return Plane(raw.begin(), raw.end());
    }
    case Compression::packBits: {
        std::vector<std::uint16_t> counts;
        for (int y = 0; y < height; ++y)
            counts.push_back(data.u16());
        Plane samples;
        for (std::uint16_t count : counts) {
            const Plane row = unpackRow(data.take(count), rowBytes);
            samples.insert(samples.end(), row.begin(), row.end());
        }
        return samples;
    }
    case Compression::zip:
    case Compression::zipWithPrediction: {
        // A ZIP stream has no length of its own here, so it gets everything left in the cursor.
        // The caller has to pass a cursor that ends where the channel ends.
        Plane samples = inflated(data.take(data.left()), planeBytes);
        if (compression == Compression::zipWithPrediction)
            unpredict(samples, width, height, depth);
        return samples;
    }
    }
    return {};
}

// Separate statements keep the reads in file order: top, left, bottom, right.
inline Rect readRect(Cursor& cursor)
{
    Rect rect;
    rect.top = std::int32_t(cursor.u32());
    rect.left = std::int32_t(cursor.u32());
    rect.bottom = std::int32_t(cursor.u32());
    rect.right = std::int32_t(cursor.u32());
    return rect;
}

inline void readLayerInfo(Cursor& info, File& file)
{
    const auto count = std::int16_t(info.u16());
    file.negativeLayerCount = count < 0;
    // A count of -3 means three layers. Widening to int first lets even -32768 be turned positive.
    file.layers.resize(std::size_t(std::abs(int(count))));
    // Kept until the second loop, as the channel data starts only after the last record.
    std::vector<std::vector<std::uint32_t>> lengths;
    for (Layer& layer : file.layers) {
        layer.rect = readRect(info);
        layer.channels.resize(info.u16());
        lengths.emplace_back();
        for (Channel& channel : layer.channels) {
            channel.id = std::int16_t(info.u16());
            lengths.back().push_back(info.u32());
        }
        info.take(4);
        layer.blendKey = info.text(4);
        layer.opacity = info.u8();
        layer.clipping = info.u8();
        layer.flags = info.u8();
        info.take(1);
        // The section moves info to the next record at once, so whatever is left unread in the
        // extra data is skipped.
        Cursor extra = info.section(info.u32());
        Cursor mask = extra.section(extra.u32());
        if (mask.left() > 0) {
            // Braces evaluate their entries from left to right, which these reads depend on;
            // arguments in parentheses would have no such guarantee.
            layer.mask = Mask{readRect(mask), mask.u8(), mask.u8()};
        }
        extra.section(extra.u32());
        const std::uint8_t nameLength = extra.u8();
        layer.name = extra.text(nameLength);
        // Skips the filler that brings the length byte and name to a multiple of four: 2 bytes for
        // a name of 1, none for a name of 3.
        extra.take((4 - (nameLength + 1) % 4) % 4);
        // A block needs 12 bytes for its signature, key and length; a shorter remainder is left
        // alone.
        while (extra.left() >= 12) {
            extra.take(4);
            const std::string key = extra.text(4);
            Cursor block = extra.section(extra.u32());
            if (key == "luni") {
                std::u16string name;
                // Stops after the stated number of units, so the filler behind them does not end
                // up in the name.
                for (std::uint32_t units = block.u32(); units > 0; --units)
                    name.push_back(char16_t(block.u16()));
                layer.unicodeName = name;
            } else if (key == "lsct" || key == "lsdk") {
                layer.dividerType = block.u32();
                // The signature and key are optional and take eight bytes.
                if (block.left() >= 8) {
                    block.take(4);
                    layer.dividerKey = block.text(4);
                }
            }
        }
    }
    for (std::size_t index = 0; index < file.layers.size(); ++index) {
        Layer& layer = file.layers[index];
        for (std::size_t channel = 0; channel < layer.channels.size(); ++channel) {
            Cursor data = info.section(lengths[index][channel]);
            const Rect& rect = layer.channels[channel].id == -2 && layer.mask ? layer.mask->rect : layer.rect;
            // Too short for a compression word: the channel keeps no samples, and the layer's
            // compression stays as it was.
            if (data.left() < 2)
                continue;
            layer.compression = Compression(data.u16());
            layer.channels[channel].samples = readSamples(data, layer.compression, rect.width(), rect.height(), file.depth);
        }
    }
}

// The description of the file's bytes: every field write() writes, with
// the samples decompressed; throws std::runtime_error where the bytes do
// not follow the layout.
inline File read(const QByteArray& bytes)
{
    File file;
    Cursor cursor(bytes);
    if (cursor.text(4) != "8BPS")
        throw std::runtime_error("not a Photoshop file");
    file.version = cursor.u16();
    cursor.take(6);
    file.channels = cursor.u16();
    file.height = cursor.u32();
    file.width = cursor.u32();
    file.depth = cursor.u16();
    file.mode = cursor.u16();
    file.colourModeData = cursor.take(cursor.u32());
    Cursor resources = cursor.section(cursor.u32());
    while (resources.left() > 0) {
        resources.take(4);
        Resource resource;
        resource.id = resources.u16();
        const std::uint8_t nameLength = resources.u8();
        // Skips the name and its filler, which make the length byte and name even together: 1 byte
        // for an empty name, 3 for a name of 3, 5 for a name of 4.
        resources.take(nameLength + ((nameLength + 1) & 1));
        resource.data = resources.take(resources.u32());
        // An odd entry has a filler byte outside its length; it may be missing at the end of the
        // section.
        if (resource.data.size() % 2 != 0 && resources.left() > 0)
            resources.take(1);
        file.resources.push_back(resource);
    }
    const std::uint32_t sectionLength = cursor.u32();
    file.hasLayerSection = sectionLength > 0;
    Cursor section = cursor.section(sectionLength);
    if (file.hasLayerSection) {
        Cursor info = section.section(section.u32());
        if (info.left() > 0)
            readLayerInfo(info, file);
        if (section.left() >= 4)
            section.section(section.u32()); // global mask
        while (section.left() >= 12) {
            section.take(4);
            const std::string key = section.text(4);
            Cursor block = section.section(section.u32());
            // Layers found here go through the same reader as those in the usual place, and the
            // flag records where they were.
            if (key == "Lr16" || key == "Layr") {
                file.layersInTaggedBlock = true;
                readLayerInfo(block, file);
            } else if (key == "Mtrn" || key == "Mt16" || key == "Mt32") {
                file.mergedTransparency = true;
            }
        }
    }
    file.mergedCompression = Compression(cursor.u16());
    const int width = int(file.width);
    const int height = int(file.height);
    if (file.mergedCompression == Compression::packBits) {
        // The counts of all channels come first, so the planes cannot be read one by one with
        // readSamples(). Row y of a channel has its count at channel × height + y: with 2 rows,
        // channel 1 starts at counts[2].
        std::vector<std::uint16_t> counts;
        for (int row = 0; row < height * file.channels; ++row)
            counts.push_back(cursor.u16());
        for (int channel = 0; channel < file.channels; ++channel) {
            Plane samples;
            for (int y = 0; y < height; ++y) {
                const Plane row = unpackRow(cursor.take(counts[std::size_t(channel * height + y)]),
                                            storedRowBytes(width, file.depth));
                samples.insert(samples.end(), row.begin(), row.end());
            }
            file.merged.push_back(samples);
        }
    } else {
        // Read as one tall plane and cut into equal parts, the reverse of how write() joins them.
        Plane all = readSamples(cursor, file.mergedCompression, width, height * file.channels, file.depth);
        const std::size_t planeBytes = storedRowBytes(width, file.depth) * std::size_t(height);
        for (int channel = 0; channel < file.channels; ++channel)
            file.merged.emplace_back(all.begin() + std::ptrdiff_t(std::size_t(channel) * planeBytes),
                                     all.begin() + std::ptrdiff_t(std::size_t(channel + 1) * planeBytes));
    }
    return file;
}

// ---- Resources ----

inline QByteArray bigEndian32(std::uint32_t value)
{
    Bytes out;
    out.u32(value);
    return out.data;
}

// Pixels per inch as 16.16 fixed, the unit shown (1 per inch, 2 per cm).
inline Resource resolutionResource(double perInch, std::uint16_t unit)
{
    Bytes out;
    for (int axis = 0; axis < 2; ++axis) {
        // 72 per inch becomes 72 × 65536 = 0x00480000. Adding a half rounds to the nearest step
        // instead of cutting off. Both axes get the same value.
        out.u32(std::uint32_t(perInch * 65536.0 + 0.5));
        out.u16(unit);
        out.u16(1);
    }
    return {1005, out.data};
}

struct Guide {
    double position = 0;
    bool horizontal = false;
};
inline Resource guidesResource(const std::vector<Guide>& guides)
{
    Bytes out;
    out.u32(1);
    out.u32(576);
    out.u32(576);
    out.u32(std::uint32_t(guides.size()));
    for (const Guide& guide : guides) {
        // Positions are stored in steps of 1/32, cut towards zero: 10.5 becomes 336. The cast goes
        // through a signed type so that negative positions work: -1 becomes FF FF FF E0.
        out.u32(std::uint32_t(std::int32_t(guide.position * 32)));
        out.u8(guide.horizontal ? 1 : 0);
    }
    return {1032, out.data};
}

inline Resource linkGroupIDsResource(const std::vector<std::uint16_t>& ids)
{
    // No count is stored; the number of ids follows from the size of the data, two bytes each.
    Bytes out;
    for (std::uint16_t id : ids)
        out.u16(id);
    return {1026, out.data};
}

// IPTC datasets 2:25, one per keyword.
inline Resource keywordsResource(const std::vector<std::string>& keywords)
{
    Bytes out;
    for (const std::string& keyword : keywords) {
        // Each keyword takes five bytes of header and then its text: "sky" becomes 1C 02 19 00 03
        // 73 6B 79. No count is written, so an empty list gives empty data.
        out.u8(0x1C);
        out.u8(2);
        out.u8(25);
        out.u16(std::uint16_t(keyword.size()));
        out.text(keyword);
    }
    return {1028, out.data};
}

// ---- Files and layers ----

inline File rgbFile(std::uint32_t width, std::uint32_t height)
{
    File file;
    file.width = width;
    file.height = height;
    // Three white planes at 8 bits, to match the default channels and depth. A test that changes
    // either has to replace these as well.
    file.merged.assign(3, filled(int(width), int(height), 255));
    return file;
}

inline Layer rgbaLayer(const std::string& name, Rect rect, const Plane& red, const Plane& green, const Plane& blue,
                       const std::optional<Plane>& alpha = std::nullopt)
{
    Layer layer;
    layer.name = name;
    layer.rect = rect;
    // Without alpha the layer has just the three colour channels. The planes must fit the
    // rectangle and the depth of the file they go into, which is not checked here.
    if (alpha)
        layer.channels.push_back({-1, *alpha});
    layer.channels.push_back({0, red});
    layer.channels.push_back({1, green});
    layer.channels.push_back({2, blue});
    return layer;
}

// A layer of one opaque colour.
inline Layer solidLayer(const std::string& name, Rect rect, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The planes hold one byte a sample, so the layer suits an 8-bit file.
    const int w = rect.width();
    const int h = rect.height();
    return rgbaLayer(name, rect, filled(w, h, red), filled(w, h, green), filled(w, h, blue), filled(w, h, 255));
}

// A group's start and its own record, around the members between them.
inline Layer groupStart()
{
    // Goes into File::layers ahead of the members, with groupRecord() behind them: groupStart(),
    // "A", "B", groupRecord("G"). Both have an empty rectangle and no channels.
    Layer layer;
    layer.name = "</Layer group>";
    layer.dividerType = 3;
    return layer;
}
inline Layer groupRecord(const std::string& name, bool open = true, const std::string& key = "pass")
{
    Layer layer;
    layer.name = name;
    layer.dividerType = open ? 1 : 2;
    // The group's own blend key is kept in the divider block, while the layer record itself says
    // "norm".
    layer.dividerKey = key;
    layer.blendKey = "norm";
    return layer;
}

} // namespace psdtest
