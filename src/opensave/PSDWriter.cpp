// Writing a Photoshop file from the delegate's layer list. The layer records
// come before the channels they describe, so each record is written with
// its channel lengths left open, and those are filled in once all channels
// are encoded and written. Planes go one at a time: while one plane's code
// is written, on a thread of the arena, the next plane is read and encoded,
// so one plane and the code of two are held at once.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include "opensave/PSDFormat.h"

#include "opensave/FlatImageWriters.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"

#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace opensave::psd {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a complete Photoshop file from a save delegate's answers: the sizes are checked first,
// then come the head with its resources, the layer section, and last the merged image. The put
// helpers append big-endian values to byte buffers in memory, and Writer sends those buffers to
// the file. The plan step fills the list of records that the later steps share; each record
// remembers where its channel list lies, so that the lengths can be patched there. A running
// position counts the bytes handed over, and both the patch offsets and the section lengths come
// from it. Direct writes and patches must wait until the write in the background has ended, which
// keeps the bytes in order.
void put8(Bytes& out, std::uint8_t value) { out.push_back(value); }
void put16(Bytes& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}
void put32(Bytes& out, std::uint32_t value)
{
    put16(out, std::uint16_t(value >> 16));
    put16(out, std::uint16_t(value));
}
void putText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

} // namespace

// PackBits: runs of 3 or more equal bytes as repeats, the rest as literals
// of up to 128 bytes.
void packBitsRow(const std::uint8_t* row, std::size_t length, Bytes& out)
{
    std::size_t index = 0;
    while (index < length) {
        std::size_t run = 1;
        // A run stops at 128, the longest a single repeat can express; a longer stretch of equal
        // bytes goes on in the next turn of the outer loop.
        while (index + run < length && run < 128 && row[index + run] == row[index])
            ++run;
        if (run >= 3) {
            // A repeat of n bytes is stored as 257 - n and the byte once: a run of 3 gives 254,
            // one of 128 gives 129. The row 5 5 5 7 8 8 becomes 254 5, then 2 7 8 8.
            out.push_back(std::uint8_t(257 - run));
            out.push_back(row[index]);
            index += run;
            continue;
        }
        const std::size_t start = index;
        while (index < length && index - start < 128) {
            // A literal ends only before three equal bytes; a pair stays inside it, since a repeat
            // of two would save nothing. The test cannot hold on the first turn, because a run of
            // 3 there was taken above, so at least one byte is consumed and the outer loop moves
            // on.
            if (index + 2 < length && row[index] == row[index + 1] && row[index] == row[index + 2])
                break;
            ++index;
        }
        // The head byte of a literal is its length less one, 0 to 127, which keeps it apart from
        // the repeat heads of 129 to 254.
        out.push_back(std::uint8_t(index - start - 1));
        out.insert(out.end(), row + start, row + index);
    }
}

namespace {

// A plane of zeros for the delegate to fill, set in parallel.
void clearPlane(std::vector<std::uint8_t>& plane, std::size_t size)
{
    plane.resize(size);
    // Pieces of about a megabyte keep the cost of starting tasks small beside the clearing itself.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, size, std::size_t(1) << 20),
                      [&](const tbb::blocked_range<std::size_t>& part) {
                          std::memset(plane.data() + part.begin(), 0, part.size());
                      });
}

// Planes as the file stores them: the compression word, the row counts, the
// rows, encoded in parallel. The rows' buffers serve one plane after
// another, so a plane costs no allocation once the first is made.
class PlaneEncoder {
public:
    // Works in three passes: rows are encoded in parallel into buffers of their own, their start
    // offsets are summed in order, and the results are then copied in parallel into place. One
    // encoder must not serve two planes at once, since the row buffers are members.
    void encode(const std::uint8_t* plane, std::size_t width, std::size_t height, Bytes& out)
    {
        // The list only grows, so after a taller plane it holds stale rows past the height; the
        // code below reads no further than the height.
        if (m_rows.size() < height)
            m_rows.resize(height);
        tbb::parallel_for(std::size_t(0), height, [&](std::size_t y) {
            Bytes& row = m_rows[y];
            row.clear();
            // Room for a row without any repeats, which needs one head byte for each 128 bytes
            // begun: 300 bytes take 303, and 304 are reserved.
            row.reserve(width + width / 128 + 2);
            packBitsRow(plane + y * width, width, row);
        });
        m_starts.resize(height + 1);
        // Rows begin after the two-byte compression word and a two-byte count for each row. With 3
        // rows of 4, 2 and 6 code bytes the starts are 8, 12 and 14, and the total is 20.
        m_starts[0] = 2 + 2 * height;
        for (std::size_t y = 0; y < height; ++y)
            m_starts[y + 1] = m_starts[y] + m_rows[y].size();
        // The buffer may come back with the code of an earlier plane; no clearing is needed, as
        // the word, the counts and the rows together overwrite every byte.
        out.resize(m_starts[height]);
        out[0] = 0;
        out[1] = 1;
        // The offsets are known by now and each row touches only its own count and its own range,
        // so the tasks need no lock.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, 64), [&](const tbb::blocked_range<std::size_t>& rows) {
            for (std::size_t y = rows.begin(); y < rows.end(); ++y) {
                const Bytes& row = m_rows[y];
                out[2 + 2 * y] = std::uint8_t(row.size() >> 8);
                out[3 + 2 * y] = std::uint8_t(row.size());
                std::memcpy(out.data() + m_starts[y], row.data(), row.size());
            }
        });
    }

private:
    std::vector<Bytes> m_rows;
    std::vector<std::size_t> m_starts;
};

void putResource(Bytes& out, std::uint16_t id, const Bytes& data)
{
    putText(out, "8BIM");
    put16(out, id);
    put16(out, 0); // empty name, padded to even
    // The length leaves out the padding byte: 5 bytes of data are stored with length 5 and take 6.
    put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        put8(out, 0);
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t whole(double value) { return std::int32_t(std::lround(value)); }

// One plane of a layer: ids 0 to 2 are the colours, -1 the alpha and -2 the mask. The length
// counts the compression word too, so 2 stands for a plane without samples until the encoded size
// replaces it.
struct Channel {
    std::int16_t id = 0;
    std::uint32_t length = 2;
};

// What the file needs to know of one entry of the layer list, gathered by plan and kept in file
// order. Groups and group ends keep an empty rectangle, and the mask rectangle counts only when
// hasMask is set.
struct Record {
    std::int32_t index = 0; // into the delegate's list, top first
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    bool isGroupEnd = false;
    bool isGroup = false;
    bool hasMask = false;
    std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    std::vector<Channel> channels;
    std::size_t recordOffset = 0; // where its channel list lies in the file
    // The difference is taken in 64 bits, since two 32-bit edges can lie further apart than 32
    // bits hold.
    std::size_t width() const { return std::size_t(std::int64_t(right) - left); }
    std::size_t height() const { return std::size_t(std::int64_t(bottom) - top); }
    std::size_t maskWidth() const { return std::size_t(std::int64_t(maskRight) - maskLeft); }
    std::size_t maskHeight() const { return std::size_t(std::int64_t(maskBottom) - maskTop); }
};

// Carries one save from start to end, and write is meant to be called once on each instance. It
// holds references to the delegate and the file, which must outlive it, and the error pointer may
// be null.
class Writer {
public:
    Writer(ZVOS_OpenSaveDelegate& delegate, platform::AtomicFile& file, platform::Error* error)
        : m_delegate(delegate), m_file(file), m_error(error)
    {
    }

    // A write still under way uses m_writing and m_writingError, so it must end before the members
    // are destroyed; a task group must also be waited for before it goes.
    ~Writer() { finishWriting(); }

    std::optional<QString> write()
    {
        // The refusals come before the delegate is asked to change its layers, so there is nothing
        // to undo on this return.
        if (std::optional<QString> refused = plan())
            return refused;
        if (!m_delegate.ZVOSF_Save_PSD_UnpremultiplyLayers().value_or(true))
            return ZVLocalizedString("The layers' pixels could not be read.");
        // The result is held back until the layers are premultiplied again, which has to happen
        // after a failed write as well.
        std::optional<QString> failed = writeAll();
        m_delegate.ZVOSF_Save_PSD_PremultiplyLayers();
        return failed;
    }

private:
    // Sizes of everything, checked before a byte is written.
    std::optional<QString> plan()
    {
        const platform::Size size = m_delegate.ZVOSF_Save_ImageSize().value_or(platform::Size{});
        // Written as a negated test so that a size that is not a number is refused too.
        if (!(size.width >= 1 && size.height >= 1))
            return ZVLocalizedString("The image to save could not be made.");
        if (size.width > kMaximumSide || size.height > kMaximumSide)
            return tooLarge(ZVLocalizedString("The image"), size.width, size.height);
        m_width = std::size_t(size.width);
        m_height = std::size_t(size.height);

        const std::int64_t count = m_delegate.ZVOSF_Save_PSD_LayersCount().value_or(0);
        // The layer count is stored as a signed 16-bit number whose sign carries a meaning of its
        // own, see writeLayers, so 32767 is the most it can hold.
        if (count < 0 || count > 0x7fff)
            return ZVLocalizedString("The document has more layers than the format holds.");
        // The file lists the layers bottom first.
        for (std::int64_t index = count - 1; index >= 0; --index) {
            Record record;
            record.index = std::int32_t(index);
            record.isGroupEnd = m_delegate.ZVOSF_Save_PSD_LayerIsGroupEnd_AtIndex(record.index).value_or(false);
            // An entry reported as both counts as a group end, so at most one of the two flags is
            // set.
            record.isGroup = !record.isGroupEnd && m_delegate.ZVOSF_Save_PSD_LayerIsGroup_AtIndex(record.index).value_or(false);
            if (!record.isGroupEnd && !record.isGroup) {
                const platform::Point origin = m_delegate.ZVOSF_Save_PSD_Layer_Origin_atIndex(record.index).value_or(platform::Point{});
                const platform::Size layerSize = m_delegate.ZVOSF_Save_PSD_Layer_Size_atIndex(record.index).value_or(platform::Size{});
                if (layerSize.width > kMaximumSide || layerSize.height > kMaximumSide)
                    return tooLarge(layerName(record.index), layerSize.width, layerSize.height);
                record.left = whole(origin.x);
                record.top = whole(origin.y);
                // The size is rounded by itself and added to the rounded origin, so the width does
                // not depend on where the layer lies: an origin of 0.5 and a width of 10 give 1 to
                // 11. A negative size becomes an empty layer.
                record.right = record.left + whole(std::max(layerSize.width, 0.0));
                record.bottom = record.top + whole(std::max(layerSize.height, 0.0));
            }
            // Groups can carry masks as well as layers; only group ends are left out.
            if (!record.isGroupEnd && m_delegate.ZVOSF_Save_PSD_Layer_HasLayerMask_atIndex(record.index).value_or(false)) {
                const platform::Point origin = m_delegate.ZVOSF_Save_PSD_Layer_Mask_Origin_atIndex(record.index).value_or(platform::Point{});
                const platform::Size maskSize = m_delegate.ZVOSF_Save_PSD_Layer_Mask_Size_atIndex(record.index).value_or(platform::Size{});
                if (maskSize.width > kMaximumSide || maskSize.height > kMaximumSide)
                    return tooLarge(ZVLocalizedString("The mask of %1").arg(layerName(record.index)), maskSize.width,
                                    maskSize.height);
                // A mask less than one pixel wide or high is dropped, and its rectangle below is
                // then not used.
                record.hasMask = maskSize.width >= 1 && maskSize.height >= 1;
                record.maskLeft = whole(origin.x);
                record.maskTop = whole(origin.y);
                record.maskRight = record.maskLeft + whole(maskSize.width);
                record.maskBottom = record.maskTop + whole(maskSize.height);
            }
            // The order here is the order of the channel list in the record and of the planes
            // after it. Nothing may be added or removed once the record is written, because the
            // lengths are patched over the same entries.
            record.channels = {{-1}, {0}, {1}, {2}};
            if (record.hasMask)
                record.channels.push_back({-2});
            m_records.push_back(std::move(record));
        }
        return std::nullopt;
    }

    QString layerName(std::int32_t index)
    {
        return ZVLocalizedString("The layer \u201c%1\u201d").arg(m_delegate.ZVOSF_Save_PSD_Layer_name_atIndex(index).value_or(QString()));
    }

    static QString tooLarge(const QString& what, double width, double height)
    {
        return ZVLocalizedString("%1 is %2 \u00d7 %3 pixels; a Photoshop file holds at most %4 pixels a side.")
            .arg(what)
            .arg(width)
            .arg(height)
            .arg(kMaximumSide);
    }

    bool out(const Bytes& bytes) { return out(bytes.data(), bytes.size()); }

    bool out(const std::uint8_t* bytes, std::size_t size)
    {
        // Waiting first keeps the bytes in order and the file in the hands of one thread at a
        // time.
        if (!finishWriting())
            return false;
        if (!m_file.write(reinterpret_cast<const char*>(bytes), qint64(size), m_error))
            return false;
        m_position += size;
        return true;
    }

    // Hands `bytes` to the file behind the caller's back, once the write
    // before has ended; `bytes` gets the buffer that write is done with.
    bool outBehind(Bytes& bytes)
    {
        // Also guards the swap: until the earlier write has ended, its task still reads m_writing.
        if (!finishWriting())
            return false;
        std::swap(bytes, m_writing);
        // The position moves on before the bytes are in the file, so the next offset is known at
        // once. A failure of this write shows only at the next finishWriting.
        m_position += m_writing.size();
        m_writingFailed = false;
        m_writes.run([this] {
            m_writingFailed = !m_file.write(reinterpret_cast<const char*>(m_writing.data()), qint64(m_writing.size()),
                                            &m_writingError);
        });
        m_pendingWrite = true;
        return true;
    }

    // Waits for the write under way; false with its error when it failed.
    bool finishWriting()
    {
        // A failure is reported once: the flag is cleared below, and a further call returns true.
        // Callers must therefore stop at the first false.
        if (!m_pendingWrite)
            return true;
        m_writes.wait();
        m_pendingWrite = false;
        // The task writes its error to a member, and only the waiting thread copies it to the
        // caller's object.
        if (m_writingFailed && m_error)
            *m_error = m_writingError;
        return !m_writingFailed;
    }

    // Fills in bytes written before, at their place in the file.
    bool patch(std::size_t at, const Bytes& bytes)
    {
        // pwrite leaves the descriptor's own offset alone, so later writes still go on at the end.
        // No write may be under way here, and m_position does not change, as the bytes were
        // counted when first written.
        const ssize_t written = ::pwrite(m_file.fileDescriptor(), bytes.data(), bytes.size(), off_t(at));
        if (written == ssize_t(bytes.size()))
            return true;
        // A short write sets no errno, so it is reported as an input/output error.
        if (m_error)
            *m_error = platform::Error(platform::AtomicFile::ErrorDomain, written < 0 ? errno : EIO, {});
        return false;
    }

    std::optional<QString> writeAll()
    {
        // The merged planes are fetched before anything is written: whether any pixel is not
        // opaque decides the channel count in the head and the sign of the layer count. They stay
        // in memory until the layers are done.
        std::vector<std::uint8_t> merged[4];
        bool transparent = false;
        for (int channel = 0; channel < 4; ++channel) {
            merged[channel].resize(m_width * m_height);
            if (!m_delegate.ZVOSF_Save_PSD_Preview_GetBytesOfRGBAForChannel(channel, merged[channel].data()).value_or(false))
                return ZVLocalizedString("The image to save could not be made.");
        }
        for (std::uint8_t alpha : merged[3]) {
            if (alpha != 255) {
                transparent = true;
                break;
            }
        }

        Bytes head;
        putText(head, "8BPS");
        put16(head, 1);
        head.insert(head.end(), 6, 0);
        put16(head, transparent ? 4 : 3);
        put32(head, std::uint32_t(m_height));
        put32(head, std::uint32_t(m_width));
        put16(head, 8);
        put16(head, 3);
        put32(head, 0); // no colour mode data
        // Needs the records from plan, since one resource holds an entry for each of them.
        const Bytes resources = resourcesSection();
        put32(head, std::uint32_t(resources.size()));
        head.insert(head.end(), resources.begin(), resources.end());
        if (!out(head))
            return failure();

        if (std::optional<QString> failed = writeLayers(transparent))
            return failed;

        // The merged image: premultiplied colour is colour matted over white
        // once the uncovered part is added.
        const std::size_t channels = transparent ? 4 : 3;
        std::vector<Bytes> planes(channels);
        // Each channel gets its own encoder, because the channels are encoded at the same time.
        std::vector<PlaneEncoder> encoders(channels);
        tbb::parallel_for(std::size_t(0), channels, [&](std::size_t channel) {
            if (channel < 3) {
                std::uint8_t* samples = merged[channel].data();
                const std::uint8_t* alpha = merged[3].data();
                // A sample of 64 under alpha 128 becomes 64 + 127 = 191, and a fully uncovered
                // pixel becomes 255. The limit catches colour above its alpha. The alpha plane is
                // only read here, so the tasks can share it, and opaque pixels keep their values.
                for (std::size_t index = 0; index < m_width * m_height; ++index)
                    samples[index] = std::uint8_t(std::min(255, samples[index] + 255 - alpha[index]));
            }
            encoders[channel].encode(merged[channel].data(), m_width, m_height, planes[channel]);
        });
        Bytes counts;
        // The merged image has one compression word for all planes, then the row counts of all
        // planes, then all rows. Each encoded plane is therefore taken apart, its own word skipped
        // and its counts and rows written separately.
        put16(counts, 1);
        for (const Bytes& plane : planes)
            counts.insert(counts.end(), plane.begin() + 2, plane.begin() + 2 + 2 * std::ptrdiff_t(m_height));
        if (!out(counts))
            return failure();
        const std::size_t rowsStart = 2 + 2 * m_height;
        for (const Bytes& plane : planes) {
            if (!out(plane.data() + rowsStart, plane.size() - rowsStart))
                return failure();
        }
        return std::nullopt;
    }

    // The text may be empty, when there is no error object or it gives no reason; the callers
    // return it in a filled optional, so it still counts as a failure.
    QString failure() const
    {
        return m_error ? m_error->userInfo().value(platform::Error::LocalizedFailureReasonKey).toString() : QString();
    }

    Bytes resourcesSection()
    {
        Bytes section;
        Bytes resolution;
        const platform::Size dpi = m_delegate.ZVOSF_Save_PSD_GetImageResolution().value_or(platform::Size{72, 72});
        const int unit = m_delegate.ZVOSF_Save_PSD_GetImageResolutionUnits().value_or(1);
        const auto fixed = [](double value) {
            // Resolutions are stored in 16.16 fixed point: 72 becomes 4718592. The upper limit of
            // 32767 keeps the result within a signed 32-bit number.
            return std::uint32_t(std::lround(std::clamp(value, 1.0, 32767.0) * 65536.0));
        };
        // Without a unit the resolution is 72 pixels per inch. The file
        // stores pixels per inch whatever unit it shows them in.
        const std::uint16_t fileUnit = unit == 2 ? 2 : 1;
        // Unit 2 gives pixels per centimetre: 118.11 times 2.54 is about 300 per inch.
        const double perInch = unit == 2 ? 2.54 : 1.0;
        put32(resolution, unit == 0 ? fixed(72) : fixed(dpi.width * perInch));
        put16(resolution, fileUnit);
        put16(resolution, 1);
        put32(resolution, unit == 0 ? fixed(72) : fixed(dpi.height * perInch));
        put16(resolution, fileUnit);
        put16(resolution, 1);
        putResource(section, 1005, resolution);

        const QVariantList guides = m_delegate.ZVOSF_Save_PSD_GuidesArray().value_or(QVariantList());
        Bytes guideData;
        put32(guideData, 1);
        put32(guideData, 576);
        put32(guideData, 576);
        put32(guideData, std::uint32_t(guides.size()));
        for (const QVariant& entry : guides) {
            const QVariantMap guide = entry.toMap();
            // Positions are stored in 32nds of a pixel: 10.5 becomes 336. The signed step in
            // between keeps a negative position as its two's complement. An entry without the key
            // counts as position 0.
            put32(guideData, std::uint32_t(std::int32_t(std::lround(guide.value(QStringLiteral("_POS_")).toDouble() * 32))));
            // Orientation 0 is a horizontal guide, which the file marks 1.
            put8(guideData, guide.value(QStringLiteral("_ORIENT_")).toInt() == 0 ? 1 : 0);
        }
        putResource(section, 1032, guideData);

        const QByteArray profile = m_delegate.profileToSave();
        if (!profile.isEmpty())
            putResource(section, 1039, Bytes(profile.begin(), profile.end()));

        const QByteArray keywords = m_delegate.ZVOSF_Save_GetIPTCKeywordsData().value_or(QByteArray());
        const QByteArray iptc = iptcDatasetsOfBlock(keywords);
        if (!iptc.isEmpty())
            putResource(section, 1028, Bytes(iptc.begin(), iptc.end()));

        const std::vector<std::uint16_t> links = m_delegate.ZVOSF_Save_PSD_LinkedLayersGroupsIDs().value_or(std::vector<std::uint16_t>());
        Bytes linkData;
        // One number for each record, in the file's order from the bottom up, while the delegate's
        // list is looked up by its own index. A layer past the end of that list gets 0.
        for (const Record& record : m_records)
            put16(linkData, std::size_t(record.index) < links.size() ? links[std::size_t(record.index)] : 0);
        if (!linkData.empty())
            putResource(section, 1026, linkData);
        return section;
    }

    // Besides building the bytes it stores in the record where the channel list will lie, so the
    // offset passed in must be the file position at which these bytes are then written.
    Bytes recordBytes(Record& record, std::size_t offsetOfRecord)
    {
        const std::int32_t index = record.index;
        Bytes bytes;
        put32(bytes, std::uint32_t(record.top));
        put32(bytes, std::uint32_t(record.left));
        put32(bytes, std::uint32_t(record.bottom));
        put32(bytes, std::uint32_t(record.right));
        put16(bytes, std::uint16_t(record.channels.size()));
        // The list begins 18 bytes into the record, after four edges of 4 bytes and the channel
        // count of 2.
        record.recordOffset = offsetOfRecord + bytes.size();
        for (const Channel& channel : record.channels) {
            put16(bytes, std::uint16_t(channel.id));
            put32(bytes, channel.length);
        }
        QString key = m_delegate.ZVOSF_Save_PSD_Layer_CompositeString_atIndex(index).value_or(QStringLiteral("norm"));
        // The field is exactly four bytes wide, so a key of another length would shift all that
        // follows; it is replaced by the normal mode.
        if (key.size() != 4)
            key = QStringLiteral("norm");
        putText(bytes, "8BIM");
        const QByteArray keyBytes = key.toLatin1();
        bytes.insert(bytes.end(), keyBytes.begin(), keyBytes.end());
        const int percent = std::clamp(m_delegate.ZVOSF_Save_PSD_Layer_Opacity_atIndex(index).value_or(100), 0, 100);
        // Rounded in integers: 2.55 has no exact double, and 50 and 90 % would round down.
        put8(bytes, std::uint8_t((percent * 255 + 50) / 100));
        put8(bytes, m_delegate.ZVOSF_Save_PSD_Layer_isClipping_atIndex(index).value_or(false) ? 1 : 0);
        std::uint8_t flags = 0;
        if (m_delegate.ZVOSF_Save_PSD_Layer_preserveTr_atIndex(index).value_or(false))
            flags |= 1;
        // The bit marks a hidden layer, so it is set when the answer is no; without an answer the
        // layer is visible.
        if (!m_delegate.ZVOSF_Save_PSD_Layer_visible_atIndex(index).value_or(true))
            flags |= 2;
        put8(bytes, flags);
        put8(bytes, 0);

        Bytes extra;
        if (record.hasMask) {
            // 20 bytes follow: 16 for the rectangle, one for the default colour, one for the flags
            // and two of padding.
            put32(extra, 20);
            put32(extra, std::uint32_t(record.maskTop));
            put32(extra, std::uint32_t(record.maskLeft));
            put32(extra, std::uint32_t(record.maskBottom));
            put32(extra, std::uint32_t(record.maskRight));
            put8(extra, std::uint8_t(std::clamp(m_delegate.ZVOSF_Save_PSD_Layer_MaskDefaultColor_atIndex(index).value_or(255), 0, 255)));
            // Bit 0 (positioned on its own) only for a mask that does not
            // move with its layer, as other editors write it.
            std::uint8_t maskFlags = 0;
            if (!m_delegate.ZVOSF_Save_PSD_Layer_MaskLinked_atIndex(index).value_or(true))
                maskFlags |= 1;
            if (!m_delegate.ZVOSF_Save_PSD_Layer_MaskVisible_atIndex(index).value_or(true))
                maskFlags |= 2;
            put8(extra, maskFlags);
            put16(extra, 0);
        } else {
            put32(extra, 0);
        }
        put32(extra, 0); // no blending ranges

        const QString name = m_delegate.ZVOSF_Save_PSD_Layer_name_atIndex(index).value_or(QString());
        // The length byte in front allows at most 255 characters. The full name, with what Latin-1
        // cannot hold, follows in the Unicode block.
        QByteArray pascal = name.toLatin1().left(255);
        put8(extra, std::uint8_t(pascal.size()));
        extra.insert(extra.end(), pascal.begin(), pascal.end());
        // The name with its length byte takes a multiple of four.
        extra.insert(extra.end(), std::size_t((4 - (pascal.size() + 1) % 4) % 4), 0);

        Bytes unicode;
        put32(unicode, std::uint32_t(name.size()));
        for (QChar unit : name)
            put16(unicode, unit.unicode());
        // The count takes 4 bytes and each unit 2, so only an odd number of units needs filling: 3
        // units make 10 bytes, padded to 12. The count itself leaves the filler out.
        if (unicode.size() % 4 != 0)
            put16(unicode, 0);
        putText(extra, "8BIMluni");
        put32(extra, std::uint32_t(unicode.size()));
        extra.insert(extra.end(), unicode.begin(), unicode.end());

        if (record.isGroupEnd || record.isGroup) {
            const bool expanded = m_delegate.ZVOSF_Save_PSD_LayerIsExpanded_AtIndex(index).value_or(false);
            putText(extra, "8BIMlsct");
            // The 12 bytes are the kind of divider, the signature and the blend key, 4 each.
            put32(extra, 12);
            put32(extra, record.isGroupEnd ? 3 : expanded ? 1 : 2);
            putText(extra, "8BIM");
            extra.insert(extra.end(), keyBytes.begin(), keyBytes.end());
        }
        put32(bytes, std::uint32_t(extra.size()));
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        return bytes;
    }

    std::optional<QString> writeLayers(bool transparent)
    {
        const std::size_t sectionStart = m_position;
        Bytes start;
        put32(start, 0); // the section's length, filled in last
        put32(start, 0); // the layer information's length
        const std::int16_t count = std::int16_t(m_records.size());
        // A negative count tells readers that the first extra channel of the merged image is its
        // transparency, so the sign must agree with the channel count in the head.
        put16(start, std::uint16_t(transparent ? -count : count));
        if (!out(start))
            return failure();
        for (Record& record : m_records) {
            // The position is read before the record is written, so it is the offset of the
            // record's first byte. All records must be out before the first plane, and the planes
            // then follow in the same order.
            if (!out(recordBytes(record, m_position)))
                return failure();
        }
        for (Record& record : m_records) {
            if (std::optional<QString> failed = writeChannels(record)) {
                // The plane before the failed one may still be on its way to the file; it is
                // waited for, and the reason already found is the one returned.
                finishWriting();
                return failed;
            }
        }
        // An error in writing the last plane comes to light only here, and the patches below need
        // the file to be idle.
        if (!finishWriting())
            return failure();
        // The records' channel lengths, now that every plane is written.
        for (const Record& record : m_records) {
            // The ids are written again with the lengths, so that each list is one unbroken piece
            // of 6 bytes a channel and needs a single patch.
            Bytes lengths;
            for (const Channel& channel : record.channels) {
                put16(lengths, std::uint16_t(channel.id));
                put32(lengths, channel.length);
            }
            if (!patch(record.recordOffset, lengths))
                return failure();
        }
        // Leaves out the two length fields of 4 bytes at the start. An odd length gets a padding
        // byte that is counted in the stored value: 101 is stored as 102.
        const std::size_t infoLength = m_position - sectionStart - 8;
        Bytes tail;
        if (infoLength % 2 != 0)
            put8(tail, 0);
        put32(tail, 0); // no global mask
        if (!out(tail))
            return failure();
        Bytes lengths;
        // The section's length leaves out only its own field; it covers the inner length field,
        // the padding and the empty global mask, so it is taken after the tail is written.
        put32(lengths, std::uint32_t(m_position - sectionStart - 4));
        put32(lengths, std::uint32_t(infoLength + infoLength % 2));
        if (!patch(sectionStart, lengths))
            return failure();
        return std::nullopt;
    }

    // Reads and encodes the record's planes, each written while the next is made.
    std::optional<QString> writeChannels(Record& record)
    {
        const std::int32_t index = record.index;
        // Groups, group ends and empty layers still get their four colour and alpha planes, each
        // just a compression word, because the record lists them.
        const bool hasPixels = !record.isGroup && !record.isGroupEnd && record.width() > 0 && record.height() > 0;
        // Returning is right only here, before anything is prepared. Later failures leave the loop
        // with break, so that the release after it still runs.
        if (hasPixels && !m_delegate.ZVOSF_Save_PSD_PrepareRasterizedVersionIfNeededAtIndex(index).value_or(true))
            return ZVLocalizedString("%1 could not be rasterized.").arg(layerName(index));
        std::optional<QString> failed;
        for (Channel& channel : record.channels) {
            Bytes& encoded = m_encoded;
            // Tested before hasPixels, since a group or an empty layer can have a mask with
            // samples.
            if (channel.id == -2) {
                clearPlane(m_plane, record.maskWidth() * record.maskHeight());
                if (!m_delegate.ZVOSF_Save_PSD_Layer_GetMaskBytesOfLayerAtIndex(index, m_plane.data()).value_or(false)) {
                    failed = ZVLocalizedString("The mask of %1 could not be read.").arg(layerName(index));
                    break;
                }
                m_encoder.encode(m_plane.data(), record.maskWidth(), record.maskHeight(), encoded);
            } else if (hasPixels) {
                clearPlane(m_plane, record.width() * record.height());
                // The delegate numbers the alpha plane 3, after the colours 0 to 2; the file calls
                // it -1.
                const int rgba = channel.id == -1 ? 3 : channel.id;
                if (!m_delegate.ZVOSF_Save_PSD_Layer_GetBytesOfLayerAtIndex(index, rgba, m_plane.data()).value_or(false)) {
                    failed = ZVLocalizedString("%1 could not be read.").arg(layerName(index));
                    break;
                }
                m_encoder.encode(m_plane.data(), record.width(), record.height(), encoded);
            } else {
                encoded.clear();
                put16(encoded, 0); // raw, and no samples
            }
            // Must be taken before outBehind, which swaps the buffer for the one of the write
            // before.
            channel.length = std::uint32_t(encoded.size());
            if (!outBehind(encoded)) {
                failed = failure();
                break;
            }
        }
        if (hasPixels)
            m_delegate.ZVOSF_Save_PSD_RelaseRasterizedVersionIfNeededAtIndex(index);
        return failed;
    }

    ZVOS_OpenSaveDelegate& m_delegate;
    platform::AtomicFile& m_file;
    platform::Error* m_error;
    // Bytes handed over so far, including those of a write still under way. It is used as an
    // absolute file offset, so the writer has to start at the beginning of the file.
    std::size_t m_position = 0;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::vector<Record> m_records;
    PlaneEncoder m_encoder;
    // Samples of the plane being encoded. The background write never reads them, so the plane can
    // be refilled while the code before it is still being written.
    std::vector<std::uint8_t> m_plane;
    Bytes m_encoded;
    // The write under way and the code it writes.
    tbb::task_group m_writes;
    // Belongs to the task from the start of a write until finishWriting has waited for it.
    Bytes m_writing;
    bool m_pendingWrite = false;
    bool m_writingFailed = false;
    platform::Error m_writingError;
};

} // namespace

// An empty optional means success; otherwise it holds the reason to show, and for a failed write
// the error object, if given, is filled as well.
std::optional<QString> writeFile(ZVOS_OpenSaveDelegate& delegate, platform::AtomicFile& file, platform::Error* error)
{
    return Writer(delegate, file, error).write();
}

} // namespace opensave::psd
