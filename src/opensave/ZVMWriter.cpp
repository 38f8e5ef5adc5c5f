// Writing a layered file: every value is pulled through the delegate's data
// source, in the order the chunks are written, and everything goes through a
// temporary file that replaces the target only once it is complete and synced.

#include "opensave/ZVMFormat.h"
#include "opensave/ZVMValues.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <png.h>
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csetjmp>
#include <initializer_list>
#include <limits>
#include <vector>

namespace opensave::zvm {

namespace {

// One process-wide record, returned by reference so that the writer can fill it in place. Each
// save resets it, so it describes the latest save only.
WriteTimings& timings()
{
    static WriteTimings last;
    return last;
}

// The steady clock doesn't move when the system time is changed, so a duration can't come out
// negative.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Shifting instead of copying memory gives the same bytes on every host: 0x0102 is stored as 02 01
// and six zero bytes. The caller must provide room for eight bytes.
void appendLittleEndian64(std::uint8_t* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

// A save failure that names its reason for the log and in the user info.
class SaveFailure {
public:
    explicit SaveFailure(const QString& path) : m_path(path) {}

    // Logs as well as builds the error, so call it once per failure, where the failure is found.
    // The user sees the general localized text, while the precise reason goes to the log and the
    // "_reason" entry.
    platform::Error error(const QString& reason) const
    {
        ZV_LOG(QStringLiteral("Saving %1 failed: %2").arg(m_path, reason));
        return platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError,
                               {{platform::Error::LocalizedDescriptionKey,
                                 ZVLocalizedString("The document could not be saved.")},
                                {ZVOSFilePathKey, m_path},
                                {QStringLiteral("_reason"), reason}});
    }

private:
    QString m_path;
};

// Puts chunks into the file and keeps a running count of chunks and bytes. Every byte must pass
// through this class: the position of a streamed chunk's length field and the totals in the end
// chunk are both worked out from these counters, not read from the file.
class ChunkWriter {
public:
    explicit ChunkWriter(platform::AtomicFile& file) : m_file(file) {}

    // Must be the first call, because it sets m_length instead of adding to it. The version is
    // stored at offset 8 with its lowest byte first.
    bool writeHeader(platform::Error* error)
    {
        std::uint8_t header[kHeaderLength];
        std::copy(kSignature.begin(), kSignature.end(), header);
        for (int i = 0; i < 4; ++i)
            header[8 + i] = std::uint8_t(kFormatVersion >> (8 * i));
        m_length = kHeaderLength;
        return m_file.write(reinterpret_cast<const char*>(header), kHeaderLength, error);
    }

    // The layout is the type in four bytes, the payload length in eight, the payload, and then an
    // eight-byte checksum. kChunkOverhead has to match those 20 bytes around the payload, or
    // m_length drifts away from the real file position.
    bool write(const ChunkType& type, std::span<const std::uint8_t> payload, platform::Error* error)
    {
        std::uint8_t head[12];
        std::copy(type.begin(), type.end(), head);
        appendLittleEndian64(head + 4, payload.size());
        std::uint8_t checksum[8];
        appendLittleEndian64(checksum, chunkChecksum(type, payload));
        if (!m_file.write(reinterpret_cast<const char*>(head), 12, error)
            || !m_file.write(reinterpret_cast<const char*>(payload.data()), qint64(payload.size()), error)
            || !m_file.write(reinterpret_cast<const char*>(checksum), 8, error))
            return false;
        // The counters move only once all three parts are written, so they describe complete
        // chunks.
        ++m_count;
        m_length += kChunkOverhead + payload.size();
        return true;
    }

    bool write(const ChunkType& type, const QByteArray& payload, platform::Error* error)
    {
        return write(type, {reinterpret_cast<const std::uint8_t*>(payload.constData()), std::size_t(payload.size())},
                     error);
    }

    // A chunk whose length is known only at its end: the header is written
    // with length 0 and patched when the payload is complete.
    bool beginStreamed(const ChunkType& type, platform::Error* error)
    {
        m_streamType = type;
        // m_length is the position where this chunk starts, since everything before it has been
        // counted. It stays unchanged until endStreamed, so no other chunk may be written in
        // between.
        m_streamOffset = m_length;
        m_streamLength = 0;
        XXH3_64bits_reset(&m_streamState);
        // The hash takes in the type and then the payload but not the length, which is why it can
        // start before the length is known.
        XXH3_64bits_update(&m_streamState, type.data(), type.size());
        std::uint8_t head[12] = {};
        std::copy(type.begin(), type.end(), head);
        return m_file.write(reinterpret_cast<const char*>(head), 12, error);
    }
    bool appendStreamed(const std::uint8_t* data, std::size_t size, platform::Error* error)
    {
        // Hashing piece by piece gives the same digest as hashing the joined payload, so callers
        // may split the data wherever they like.
        XXH3_64bits_update(&m_streamState, data, size);
        m_streamLength += size;
        return m_file.write(reinterpret_cast<const char*>(data), qint64(size), error);
    }
    bool endStreamed(platform::Error* error)
    {
        std::uint8_t checksum[8];
        appendLittleEndian64(checksum, XXH3_64bits_digest(&m_streamState));
        if (!m_file.write(reinterpret_cast<const char*>(checksum), 8, error))
            return false;
        std::uint8_t length[8];
        appendLittleEndian64(length, m_streamLength);
        // pwrite writes at an absolute offset and leaves the file position alone, so the next
        // chunk still goes to the end. The 4 skips the type: for a chunk that starts at 500, the
        // length occupies bytes 504 to 511. A short write counts as a failure too.
        if (::pwrite(m_file.fileDescriptor(), length, 8, off_t(m_streamOffset + 4)) != 8) {
            if (error)
                *error = platform::Error(ZVSaveErrorDomain, errno, {});
            return false;
        }
        ++m_count;
        m_length += kChunkOverhead + m_streamLength;
        return true;
    }

    // Both totals include the end chunk itself, which write has not counted yet. After 5 chunks
    // and 1000 bytes, the payload holds 6 and 1000 + kChunkOverhead + 16, the last 16 being this
    // payload. Nothing may be written after it, or the totals would no longer hold.
    bool writeEnd(platform::Error* error)
    {
        std::uint8_t payload[16];
        appendLittleEndian64(payload, m_count + 1);
        appendLittleEndian64(payload + 8, m_length + kChunkOverhead + 16);
        return write(kEndChunk, std::span<const std::uint8_t>(payload, 16), error);
    }

private:
    platform::AtomicFile& m_file;
    std::uint64_t m_count = 0;
    // The file length up to the end of the last complete chunk. While a chunk is being streamed,
    // it still points to that chunk's start.
    std::uint64_t m_length = 0;
    ChunkType m_streamType{};
    std::uint64_t m_streamOffset = 0;
    std::uint64_t m_streamLength = 0;
    // Held by value, which needs the full definition of the type; xxhash.h exposes that only with
    // XXH_STATIC_LINKING_ONLY defined.
    XXH3_state_t m_streamState;
};

// What the data source answers for one image's pixels.
struct PixelSource {
    platform::Size size;
    // Distance from one row to the next, kept just as the delegate answered it. packedImage turns
    // a negative value into 0, which then fails its row-width check.
    std::int64_t rowBytes = 0;
    QByteArray bytes;
};

// The image as packed rows the band writer can read, when the answers
// describe one that lies inside its bytes.
std::optional<PackedImage> packedImage(const PixelSource& source, QString* reason)
{
    const double width = source.size.width;
    const double height = source.size.height;
    // Written as a negated conjunction so that a NaN size is refused: every comparison with NaN is
    // false. A fractional size such as 10.5 fails the floor comparison.
    if (!(width >= 1 && height >= 1 && width == std::floor(width) && height == std::floor(height))
        || !isAcceptableSize(std::uint64_t(width), std::uint64_t(height))) {
        *reason = QStringLiteral("an image of %1 × %2 pixels cannot be stored").arg(width).arg(height);
        return std::nullopt;
    }
    // The result points into source.bytes without copying, so that array has to stay alive and
    // unmodified for as long as the image is used.
    PackedImage image{reinterpret_cast<const std::uint8_t*>(source.bytes.constData()), std::size_t(width),
                      std::size_t(height), std::size_t(std::max<std::int64_t>(source.rowBytes, 0))};
    // The last row needs only its pixels, not its padding. With 10 × 3 pixels and 64 bytes per
    // row, 2 * 64 + 40 = 168 bytes are enough, not 192. The height is at least 1 here, so the
    // subtraction can't wrap.
    const std::size_t needed = (image.height - 1) * image.rowBytes + image.width * 4;
    if (image.rowBytes < image.width * 4 || std::size_t(source.bytes.size()) < needed) {
        *reason = QStringLiteral("the pixels of an image of %1 × %2 are missing or short").arg(width).arg(height);
        return std::nullopt;
    }
    return image;
}

// Empty output is taken as the sign of failure. The reason is set only then, so callers read it
// only after getting no value.
std::optional<QByteArray> propertyList(const QVariantMap& values, QString* reason)
{
    platform::Error error;
    QByteArray data = platform::PropertyList::toData(values, platform::PropertyListFormat::Binary, &error);
    if (data.isEmpty()) {
        *reason = QStringLiteral("a value cannot be stored: %1").arg(error.localizedDescription());
        return std::nullopt;
    }
    return data;
}

// A question the delegate leaves unanswered gets a fixed default, so each key is present in every
// file. The counts are passed in and not asked for again, which keeps layerCount and maskCount
// equal to the number of records the writer's loops produce.
QVariantMap documentValues(ZVOS_OpenSaveDelegate& source, std::int64_t layers, std::int64_t masks,
                           platform::Size canvas)
{
    QVariantMap values{
        {key::canvasSize, sizeValue(canvas)},
        {key::resolution, source.ZVOSF_Save_GetImageResolutionValue().value_or(72)},
        {key::resolutionUnit, qint64(source.ZVOSF_Save_GetImageResolutionType().value_or(1))},
        {key::zoom, double(source.ZVOSF_Save_ZVM_DocumentZoom().value_or(1.0f))},
        {key::keywords, source.ZVOSF_Save_GetDocumentKeywordsList().value_or(QStringList())},
        {key::customMetadata, source.ZVOSF_Save_ZVM_CustomMetaDataDict().value_or(QVariantMap())},
        {key::layerCount, qint64(layers)},
        {key::maskCount, qint64(masks)},
        {key::rulersVisible, source.ZVOSF_Save_ZVM_RulersVisible().value_or(false)},
        {key::rulersUnit, qint64(source.ZVOSF_Save_ZVM_RulersMeasurementUnits().value_or(0))},
        {key::rulersOffset, pointValue(source.ZVOSF_Save_ZVM_RulersOffset().value_or(platform::Point{}))},
        {key::gridVisible, source.ZVOSF_Save_ZVM_GridVisible().value_or(false)},
        {key::snapToGuides, source.ZVOSF_Save_ZVM_SnapTo_Guides().value_or(false)},
        {key::snapToGrid, source.ZVOSF_Save_ZVM_SnapTo_Grid().value_or(false)},
        {key::snapToLayers, source.ZVOSF_Save_ZVM_SnapTo_Layers().value_or(false)},
        {key::snapToBounds, source.ZVOSF_Save_ZVM_SnapTo_Bounds().value_or(false)},
        {key::guidesHidden, source.ZVOSF_Save_ZVM_GuidesHidden().value_or(false)},
        {key::guidesLocked, source.ZVOSF_Save_ZVM_GuidesLocked().value_or(false)},
        {key::guides, source.ZVOSF_Save_ZVM_GuidesArray().value_or(QVariantList())},
    };
    return values;
}

// A layer's values, and the sources of its pixels and its mask's.
struct LayerRecord {
    QVariantMap values;
    // Has no value when the layer reports no pixel data; its size is still stored among the
    // values.
    std::optional<PixelSource> pixels;
    std::optional<PixelSource> maskPixels;
};

// Asks for everything about one layer up front and returns the values apart from the pixels,
// because the values go into a property list and the pixels into bands.
LayerRecord layerRecord(ZVOS_OpenSaveDelegate& source, std::int32_t index)
{
    LayerRecord record;
    const bool isText = source.ZVOSF_Save_ZVM_LayerIsTextAtIndex(index).value_or(false);
    const QVariantMap customInfo = source.ZVOSF_Save_ZVM_LayerCustomInfoDictAtIndex(index).value_or(QVariantMap());
    // A group is recognised only by this custom entry holding exactly "YES". If a layer is both
    // text and group, text wins when the kind is chosen below.
    const bool isGroup = customInfo.value(QStringLiteral("_IS_GROUP_LAYER_")).toString() == QLatin1String("YES");
    const platform::Size size = source.ZVOSF_Save_ZVM_LayerSizeAtIndex(index).value_or(platform::Size{});
    QVariantList linked;
    // Each index is wrapped in a variant, since the property list is built from QVariant lists and
    // not from a QList of integers.
    for (qint64 linkedIndex : source.ZVOSF_Save_ZVM_LayerLinkedIndexesAtIndex(index).value_or(QList<qint64>()))
        linked.append(linkedIndex);

    QVariantMap& values = record.values;
    // Unanswered values don't all default to zero or false: a layer counts as visible with opacity
    // 100. A layer mask's own visible flag, further down, falls back to false.
    values = {
        {key::kind, isText ? key::textKind : isGroup ? key::groupKind : key::imageKind},
        {key::name, source.ZVOSF_Save_ZVM_LayernameAtIndex(index).value_or(QString())},
        {key::size, sizeValue(size)},
        {key::origin, pointValue(source.ZVOSF_Save_ZVM_LayerOriginAtIndex(index).value_or(platform::Point{}))},
        {key::opacity, qint64(source.ZVOSF_Save_ZVM_LayerOpacityAtIndex(index).value_or(100))},
        {key::uniqueID, source.ZVOSF_Save_ZVM_LayerIDAtIndex(index).value_or(QString())},
        {key::blendMode, qint64(source.ZVOSF_Save_ZVM_LayerBlendingModeAtIndex(index).value_or(39))},
        {key::preserveTransparency, source.ZVOSF_Save_ZVM_LayerPreserveTransparencyAtIndex(index).value_or(false)},
        {key::clipping, source.ZVOSF_Save_ZVM_LayerIsClippingAtIndex(index).value_or(false)},
        {key::visible, source.ZVOSF_Save_ZVM_LayerVisibleAtIndex(index).value_or(true)},
        {key::customInfo, customInfo},
        {key::linkedIndexes, linked},
        {key::linkedWithMask, source.ZVOSF_Save_ZVM_LayerLinkedWithmaskAtIndex(index).value_or(false)},
        {key::editingMask, source.ZVOSF_Save_ZVM_LayerIsEditingMaskAtIndex(index).value_or(false)},
    };
    if (source.ZVOSF_Save_ZVM_LayerHasPixelDataAtIndex(index).value_or(false)) {
        // Uses the same size that was stored above, so the values and the bands agree on the
        // dimensions. If a layer claims pixels but delivers none, the byte array is empty,
        // packedImage refuses it and the whole save fails.
        record.pixels = PixelSource{size, source.ZVOSF_Save_ZVM_LayerRowBytesAtIndex(index).value_or(0),
                                    source.ZVOSF_Save_ZVM_LayerNativePixelsDataAtIndex(index).value_or(QByteArray())};
    }
    // Taken from the record and not from a second question to the delegate, so the flag always
    // matches whether an image is handed on.
    values.insert(key::hasPixels, record.pixels.has_value());

    const bool hasMask = source.ZVOSF_Save_ZVM_LayerHasMaskAtIndex(index).value_or(false);
    values.insert(key::hasMask, hasMask);
    // The nested map exists only when hasMask is true. Its pixels are always requested then, so a
    // mask without usable bytes makes the save fail.
    if (hasMask) {
        const platform::Size maskSize = source.ZVOSF_Save_ZVM_LayerMaskSizeAtIndex(index).value_or(platform::Size{});
        values.insert(key::mask,
                      QVariantMap{
                          {key::size, sizeValue(maskSize)},
                          {key::origin, pointValue(source.ZVOSF_Save_ZVM_LayerMaskOriginAtIndex(index).value_or(
                                            platform::Point{}))},
                          {key::name, source.ZVOSF_Save_ZVM_LayerMaskNameAtIndex(index).value_or(QString())},
                          {key::uniqueID, source.ZVOSF_Save_ZVM_LayerMaskIDAtIndex(index).value_or(QString())},
                          {key::visible, source.ZVOSF_Save_ZVM_LayerMaskVisibleAtIndex(index).value_or(false)},
                          {key::edgeType, qint64(source.ZVOSF_Save_ZVM_LayerMaskEdgeTypeAtIndex(index).value_or(0))},
                      });
        record.maskPixels
            = PixelSource{maskSize, source.ZVOSF_Save_ZVM_LayerMaskRowBytesAtIndex(index).value_or(0),
                          source.ZVOSF_Save_ZVM_LayerMaskNativePixelsDataAtIndex(index).value_or(QByteArray())};
    }

    if (isText) {
        const std::shared_ptr<QTextDocument> text
            = source.ZVOSF_Save_ZVM_LayerAttributedStringAtIndex(index).value_or(nullptr);
        // Only text layers get this map. A missing document is stored as an empty string, while
        // the frame and drawing values are still written.
        values.insert(key::text,
                      QVariantMap{
                          {key::richText, text ? richTextToString(*text) : QString()},
                          {key::textViewFrame, rectValue(source.ZVOSF_Save_ZVM_LayerTextViewFrameAtIndex(index).value_or(
                                                   platform::Rect{}))},
                          {key::drawOffset, pointValue(source.ZVOSF_Save_ZVM_LayerDrawOffsetPointAtIndex(index).value_or(
                                                platform::Point{}))},
                          {key::drawCenter100, qint64(source.ZVOSF_Save_ZVM_LayerCenterPointAtIndex(index).value_or(0))},
                      });
    }
    return record;
}

// Returns the values and fills pixels through the reference. Unlike a layer, a mask here has no
// flag for missing pixels: they are always expected, and packedImage rejects the mask if they are
// absent.
QVariantMap maskValues(ZVOS_OpenSaveDelegate& source, std::int32_t index, PixelSource& pixels)
{
    const platform::Size size = source.ZVOSF_Save_ZVM_MaskSizeAtIndex(index).value_or(platform::Size{});
    pixels = PixelSource{size, source.ZVOSF_Save_ZVM_MaskRowBytesAtIndex(index).value_or(0),
                         source.ZVOSF_Save_ZVM_MaskNativePixelsDataAtIndex(index).value_or(QByteArray())};
    return {
        {key::name, source.ZVOSF_Save_ZVM_MaskNameAtIndex(index).value_or(QString())},
        {key::size, sizeValue(size)},
        {key::origin, pointValue(source.ZVOSF_Save_ZVM_MaskOriginAtIndex(index).value_or(platform::Point{}))},
        {key::uniqueID, source.ZVOSF_Save_ZVM_MaskIDAtIndex(index).value_or(QString())},
    };
}

// The flattened image as PNG: straight red, green, blue, alpha rows at a fast
// zlib level, one row converted at a time and the output written as it comes
// (through a buffer of 1 MiB).
bool writePreviewPNG(const PackedImage& image, ChunkWriter& chunks, platform::Error* error)
{
    struct Output {
        ChunkWriter& chunks;
        platform::Error* error;
        std::vector<std::uint8_t> pending;
        // Stays false after the first failed write. Later output is then dropped, and error keeps
        // describing that first failure.
        bool good = true;

        void flush()
        {
            if (good && !pending.empty())
                good = chunks.appendStreamed(pending.data(), pending.size(), error);
            pending.clear();
        }
    } output{chunks, error, {}};
    // The write callback compares against the vector's capacity, so this reservation is what sets
    // the buffer size.
    output.pending.reserve(1 << 20);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Created before setjmp, like output, so a jump back from libpng finds both fully constructed
    // and the return destroys them normally.
    std::vector<std::uint8_t> row(image.width * 4);
    // No error handler was passed, so libpng's default one jumps back here on an error. Execution
    // then continues inside this branch, which frees both structs and reports failure without
    // setting error.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(
        png, &output,
        [](png_structp png, png_bytep data, png_size_t length) {
            auto* out = static_cast<Output*>(png_get_io_ptr(png));
            // Flushes before the data would outgrow the buffer. With a capacity of 1,048,576 and
            // 1,048,000 bytes pending, a piece of 8,192 bytes first sends out the pending bytes
            // and then starts the next batch.
            if (out->pending.size() + length > out->pending.capacity())
                out->flush();
            out->pending.insert(out->pending.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    // Naming a single filter spares libpng from trying several on each row and picking one.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const imagelib::BufferDescription rowBuffer{row.data(), 1, image.width, image.width * 4};
    // Stops at the first failed write, since any rows after that would be compressed for nothing.
    for (std::size_t y = 0; y < image.height && output.good; ++y) {
        // Steps by rowBytes, so padding at the end of a source row is left behind; the row buffer
        // is packed at four bytes per pixel.
        const imagelib::BufferDescription source{const_cast<std::uint8_t*>(image.bytes + y * image.rowBytes), 1,
                                                 image.width, image.rowBytes};
        imagelib::unpremultiply(source, rowBuffer);
        imagelib::permuteChannels(rowBuffer, rowBuffer, imagelib::kSwapFirstAndThirdChannel);
        png_write_row(png, row.data());
    }
    if (output.good)
        png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The tail of the PNG is normally still pending here, because the callback flushes only when
    // the buffer is full. The caller's endStreamed must come after this, or the length and
    // checksum would miss those bytes.
    output.flush();
    return output.good;
}

// Runs one save from start to end and is meant for a single call to write. The chunks come out as
// document, layers, masks, profile, preview and end. Any failure returns before commit, so the
// target isn't replaced.
class Writer {
public:
    Writer(const QString& path, ZVOS_OpenSaveDelegate& source)
        : m_path(path), m_source(source), m_failure(path), m_file(path), m_chunks(m_file)
    {
    }

    std::optional<platform::Error> write()
    {
        const auto started = std::chrono::steady_clock::now();
        // Cleared first so that a save that fails early doesn't leave figures from the one before.
        timings() = {};
        const std::int64_t layers = m_source.ZVOSF_Save_ZVM_LayersCount().value_or(0);
        const std::int64_t masks = m_source.ZVOSF_Save_ZVM_MasksCount().value_or(0);
        // The delegate's questions take a 32-bit index and the loops below cast to that type, so
        // larger counts are refused here. An unanswered count means there are none.
        if (layers < 0 || masks < 0 || layers > std::numeric_limits<std::int32_t>::max()
            || masks > std::numeric_limits<std::int32_t>::max())
            return m_failure.error(QStringLiteral("the layer or mask count is out of range"));
        // The one answer without a default: a document can't be saved without a canvas size.
        const std::optional<platform::Size> canvas = m_source.ZVOSF_Save_ImageSize();
        if (!canvas)
            return m_failure.error(QStringLiteral("the canvas size is unknown"));

        QString reason;
        // Encoded before the file is opened, so a document value that can't be stored fails
        // without a temporary file being started.
        const std::optional<QByteArray> document
            = propertyList(documentValues(m_source, layers, masks, *canvas), &reason);
        if (!document)
            return m_failure.error(reason);
        platform::Error error;
        if (!m_file.open(&error) || !m_chunks.writeHeader(&error) || !m_chunks.write(kDocumentChunk, *document, &error))
            return error;

        // Every layer's and mask's values first, then one band run over all
        // their images, each chunk of values written just before its bands.
        std::vector<Record> records;
        for (std::int32_t index = 0; index < std::int32_t(layers); ++index) {
            // The pixel data of all layers and masks stays in memory together until writeRecords
            // has finished, because one compression run covers all the images.
            LayerRecord layer = layerRecord(m_source, index);
            if (std::optional<platform::Error> failed
                = addRecord(records, kLayerChunk, layer.values, {&layer.pixels, &layer.maskPixels}))
                return failed;
        }
        for (std::int32_t index = 0; index < std::int32_t(masks); ++index) {
            // Given a value at once so that maskValues can fill it through a reference, while
            // addRecord receives the same optional type as it does for layers.
            std::optional<PixelSource> pixels = PixelSource{};
            const QVariantMap values = maskValues(m_source, index, *pixels);
            if (std::optional<platform::Error> failed = addRecord(records, kMaskChunk, values, {&pixels}))
                return failed;
        }
        if (std::optional<platform::Error> failed = writeRecords(records))
            return failed;
        // Counted from the start of write, so it also covers the delegate's answers, the document
        // chunk and the compression.
        timings().layerChunks = secondsSince(started);

        const QByteArray profile = m_source.profileToSave();
        if (!profile.isEmpty() && !m_chunks.write(kProfileChunk, profile, &error))
            return error;
        const auto previewStarted = std::chrono::steady_clock::now();
        if (std::optional<platform::Error> failed = writePreview())
            return failed;
        timings().preview = secondsSince(previewStarted);

        // commit comes last, because it puts the finished file in place of the target; the end
        // chunk has to be in it by then.
        if (!m_chunks.writeEnd(&error) || !m_file.commit(&error))
            return error;
        return std::nullopt;
    }

private:
    // A chunk of values and the images whose bands follow it.
    struct Record {
        ChunkType type{};
        QByteArray values;
        std::vector<PackedImage> images;
        // The data the images point into, kept until they are written.
        std::vector<QByteArray> pixelData;
    };

    // Checks and encodes one chunk without writing anything, so a bad value or image stops the
    // save before any layer or mask chunk is written.
    std::optional<platform::Error> addRecord(std::vector<Record>& records, const ChunkType& type,
                                             const QVariantMap& values,
                                             std::initializer_list<const std::optional<PixelSource>*> images)
    {
        QString reason;
        std::optional<QByteArray> data = propertyList(values, &reason);
        if (!data)
            return m_failure.error(reason);
        Record record{type, std::move(*data), {}, {}};
        for (const std::optional<PixelSource>* image : images) {
            // A layer without pixels or without a mask contributes no image. Those present keep
            // the order of the list: the layer's pixels first, then its mask's.
            if (!image->has_value())
                continue;
            const std::optional<PackedImage> packed = packedImage(**image, &reason);
            if (!packed)
                return m_failure.error(reason);
            record.images.push_back(*packed);
            // Copying a QByteArray shares its buffer, so the pointer stored in packed stays valid
            // after the caller's PixelSource is gone.
            record.pixelData.push_back((**image).bytes);
        }
        records.push_back(std::move(record));
        return std::nullopt;
    }

    // Flattens the images of all records into one list and remembers which record each belongs to.
    // Records with 2, 0 and 1 images give owners 0, 0 and 2. The first band of the third image
    // then writes the values of records 1 and 2 before itself. This relies on bands arriving in
    // image order.
    std::optional<platform::Error> writeRecords(const std::vector<Record>& records)
    {
        std::vector<PackedImage> images;
        std::vector<std::size_t> ownerOfImage;
        for (std::size_t index = 0; index < records.size(); ++index) {
            for (const PackedImage& image : records[index].images) {
                images.push_back(image);
                ownerOfImage.push_back(index);
            }
        }
        platform::Error error;
        // Index of the next record whose values are still to be written. It only grows, so further
        // bands of the same record don't write its values again.
        std::size_t written = 0;
        const auto writeValuesThrough = [&](std::size_t last) {
            for (; written <= last && written < records.size(); ++written) {
                if (!m_chunks.write(records[written].type, records[written].values, &error))
                    return false;
            }
            return true;
        };
        QString reason;
        bool wrote = true;
        const bool compressed = compressBands(
            images,
            [&](std::size_t image, std::span<const std::uint8_t> band) {
                // The values must precede the band, and && keeps the band out if they fail. wrote
                // tells a file error apart from a compression error once the run has ended.
                wrote = writeValuesThrough(ownerOfImage[image]) && m_chunks.write(kBandChunk, band, &error);
                return wrote;
            },
            &reason);
        // Tested before compressed, because a failed write is described in error and not in
        // reason.
        if (!wrote)
            return error;
        if (!compressed)
            return m_failure.error(reason);
        // Records after the last one with images are reached by no band, for example a group layer
        // at the end, so their values are written here.
        if (!records.empty() && !writeValuesThrough(records.size() - 1))
            return error;
        return std::nullopt;
    }

    // The preview is for other programs; a document without one still opens.
    std::optional<platform::Error> writePreview()
    {
        const PixelSource preview{
            platform::Size{double(m_source.ZVOSF_Save_ZVM_Preview_Width().value_or(0)),
                           double(m_source.ZVOSF_Save_ZVM_Preview_Height().value_or(0))},
            m_source.ZVOSF_Save_ZVM_Preview_RowBytes().value_or(0),
            m_source.ZVOSF_Save_ZVM_Preview_NativePixelsData().value_or(QByteArray())};
        // Only empty bytes mean that there is no preview. If there are bytes but the size or row
        // length doesn't fit them, the save fails.
        if (preview.bytes.isEmpty())
            return std::nullopt;
        QString reason;
        const std::optional<PackedImage> image = packedImage(preview, &reason);
        if (!image)
            return m_failure.error(reason);
        platform::Error error;
        if (!m_chunks.beginStreamed(kPreviewChunk, &error))
            return error;
        if (!writePreviewPNG(*image, m_chunks, &error)) {
            // An empty domain means no file write recorded an error, so the encoding itself failed
            // and needs a reason of its own.
            if (error.domain().isEmpty())
                return m_failure.error(QStringLiteral("the preview could not be encoded"));
            return error;
        }
        if (!m_chunks.endStreamed(&error))
            return error;
        return std::nullopt;
    }

    QString m_path;
    ZVOS_OpenSaveDelegate& m_source;
    SaveFailure m_failure;
    // Must stay declared before m_chunks: members are initialized in declaration order, and
    // m_chunks keeps a reference to this file.
    platform::AtomicFile m_file;
    ChunkWriter m_chunks;
};

} // namespace

// No value means success. Each call builds its own Writer, so counters and file state never carry
// over between saves.
std::optional<platform::Error> writeFile(const QString& path, ZVOS_OpenSaveDelegate& delegate)
{
    return Writer(path, delegate).write();
}

// Returns a copy, which a later save doesn't alter. After a failed save, only the phases that were
// completed have been filled in.
WriteTimings lastWriteTimings() { return timings(); }

} // namespace opensave::zvm
