// Reading a Photoshop file in three steps: the whole file is read and
// checked and every image sized against the budget (nothing allocated but
// the plan); the images decode in parallel; the callbacks run in order.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>

#include "opensave/PSDFormat.h"

#include "imagelib/RowBands.h"
#include "opensave/ColorConversion.h"
#include "opensave/ImageMetadata.h"
#include "opensave/PSDChannels.h"
#include "opensave/PSDPixels.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/Log.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace opensave::psd {

namespace {

// How any step of the Reader gives up. It is thrown from deep inside the parsing and caught in
// Reader::read(), which turns it into the platform error.
class Failure {
public:
    Failure(int code, QString reason) : code(code), reason(std::move(reason)) {}
    int code;
    QString reason;
};

// Being noreturn, it lets a caller use a value right after the check that would have ended here.
[[noreturn]] void damaged(const QString& reason) { throw Failure(ZVPSDDamagedError, reason); }

// Unwraps a read or throws. Steps that just pass over bytes call it too and drop the value, so
// that a file ending there is still noticed.
template <typename Value>
Value need(std::optional<Value> value, const char* what)
{
    if (!value)
        damaged(QStringLiteral("the file ends inside %1").arg(QLatin1String(what)));
    return *value;
}

// Cuts the next length bytes out as a reader of their own. What is read inside cannot run past
// that length, and the outer reader goes on behind it however much of it was used.
BigEndianReader needSection(BigEndianReader& reader, std::uint64_t length, const char* what)
{
    std::optional<BigEndianReader> section = reader.section(length);
    if (!section)
        damaged(QStringLiteral("%1 is %2 bytes long, past the end of what holds it").arg(QLatin1String(what)).arg(length));
    return *section;
}

struct Rect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;

    // Widened first because the difference of two 32-bit edges can overflow. The cast counts on
    // edges that are in order, as readRect makes sure; a negative width would become a huge one.
    std::size_t width() const { return std::size_t(std::int64_t(right) - left); }
    std::size_t height() const { return std::size_t(std::int64_t(bottom) - top); }
};

Rect readRect(BigEndianReader& reader, const char* what)
{
    Rect rect;
    rect.top = need(reader.signed32(), what);
    rect.left = need(reader.signed32(), what);
    rect.bottom = need(reader.signed32(), what);
    rect.right = need(reader.signed32(), what);
    const std::int64_t width = std::int64_t(rect.right) - rect.left;
    const std::int64_t height = std::int64_t(rect.bottom) - rect.top;
    // Only the size is limited, not the position: layers may lie outside the canvas or at negative
    // coordinates. A size of 0 is allowed and means no pixels.
    if (width < 0 || height < 0 || width > kMaximumSide || height > kMaximumSide)
        damaged(QStringLiteral("%1 is %2 × %3 pixels").arg(QLatin1String(what)).arg(width).arg(height));
    return rect;
}

// Filled in stages: readLayerRecord reads the fields and sizes the channels, readLayerInfo plans
// their data, decodeLayer makes pixels and mask, and recordOf moves those buffers out to the
// delegate.
struct LayerRecord {
    Rect rect;
    std::vector<ChannelData> channels;
    // The bytes of each channel's data, which follows every record.
    std::vector<std::uint32_t> channelLengths;
    // This and the defaults below also describe the merged image when it is delivered as a layer,
    // since it has no record to read them from.
    QString key = QStringLiteral("norm");
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    bool hasMask = false;
    Rect maskRect;
    // Fills the mask's plane when the file has no usable samples for it.
    std::uint8_t maskDefaultColor = 255;
    std::uint8_t maskFlags = 0;
    QString name;
    // Stays 0 for a layer without a divider block; values other than 1, 2 and 3 count as pixel
    // layers too.
    int dividerType = 0;
    // The group's own blend key; recordOf prefers it to key when it is there.
    QString dividerKey;

    Image pixels;
    Image mask;

    bool opensGroup() const { return dividerType == 3; }
    bool closesGroup() const { return dividerType == 1 || dividerType == 2; }
    // The channel of the id; the last one when the file lists it twice.
    ChannelData* channel(int id)
    {
        // Stays null when the layer lacks the channel, which callers must expect.
        ChannelData* found = nullptr;
        for (ChannelData& candidate : channels)
            if (candidate.id == id)
                found = &candidate;
        return found;
    }
};

// The image a rectangle decodes to: one pixel stands for an empty one,
// whichever of its sides is 0.
Image imageOfSize(std::size_t width, std::size_t height)
{
    // An Image starts as 1 × 1, so a rectangle of 0 × 50 also ends up as 1 × 1. No buffer is
    // allocated yet.
    Image image;
    if (width > 0 && height > 0) {
        image.width = width;
        image.height = height;
    }
    return image;
}

// The bytes of a decoded image's buffer, rows padded as the layers keep them.
std::uint64_t imageBytes(std::size_t width, std::size_t height)
{
    // A 100 × 10 image counts 4480 bytes, as its rows of 400 bytes are padded to 448; an empty one
    // counts 64.
    const Image image = imageOfSize(width, height);
    return std::uint64_t(image.rowBytes()) * image.height;
}

// The bytes a ZIP channel inflates to before it is decoded.
std::uint64_t inflatedBytes(const ChannelData& channel)
{
    const bool zip = channel.compression == Compression::zip || channel.compression == Compression::zipWithPrediction;
    // Besides the budget, decodeLayer uses this to tell whether a channel has to be inflated: raw,
    // PackBits and empty channels answer 0.
    return zip && !channel.isEmpty() ? std::uint64_t(channel.storedRowBytes()) * channel.height : 0;
}

// What the file holds besides its layers.
struct Header {
    std::size_t channels = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    int depth = 8;
    Mode mode = Mode::rgb;
};

struct Resources {
    // Pixels per inch, whatever the unit it is shown in.
    double resolution = 72;
    // 2 means that the delegate gets the resolution divided by 2.54; every other unit in the file
    // is taken as 1.
    int resolutionUnit = 1;
    QVariantList guides;
    QByteArray iccProfile;
    // By the layer's index in the file; the list may be shorter than the layers.
    std::vector<std::uint16_t> linkGroupIDs;
    MetadataBlocks metadata;
};

// Reads one file once: the steps fill the members in turn, and deliver() then moves the decoded
// buffers away.
class Reader {
public:
    Reader(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate)
        : m_file(file), m_path(path), m_delegate(delegate)
    {
    }

    // The order matters. The parsing steps share one reader, and each starts where the last one
    // stopped. budgetImages needs every size and compression, and must pass before decodeImages
    // allocates. deliver comes last, so a file that fails earlier has not reached the delegate.
    std::optional<platform::Error> read()
    {
        try {
            BigEndianReader reader(m_file);
            readHeader(reader);
            readColourModeData(reader);
            readResources(reader);
            readLayersAndMasks(reader);
            planMergedImage(reader);
            budgetImages();
            decodeImages();
            return deliver();
        } catch (const Failure& failure) {
            return error(failure.code, failure.reason);
        } catch (const std::bad_alloc&) {
            // Within the budget, and still more than this process can have.
            return error(ZVPSDDamagedError, QStringLiteral("there is not enough memory for its images"));
        }
    }

private:
    // Logs the reason, then takes over the general open error's user info, adds the reason and
    // files it under the Photoshop domain with the given code.
    platform::Error error(int code, const QString& reason) const
    {
        ZV_LOG(QStringLiteral("The Photoshop file %1 cannot be opened: %2").arg(m_path, reason));
        platform::Error opened = ZVOS_openError(ZVOSDamagedImageError, m_path);
        QVariantMap userInfo = opened.userInfo();
        userInfo.insert(ZVOSReasonKey, reason);
        return platform::Error(ZVPSDErrorDomain, code, userInfo);
    }

    // ---- Reading and checking ----

    void readHeader(BigEndianReader& reader)
    {
        const std::optional<FileBytes> signature = reader.take(4);
        // A file shorter than four bytes is reported as no Photoshop file, not as a damaged one.
        if (!signature || std::memcmp(signature->data(), "8BPS", 4) != 0)
            throw Failure(ZVPSDNotPhotoshopError, QStringLiteral("it does not start with 8BPS"));
        const std::uint16_t version = need(reader.unsigned16(), "the header");
        if (version != 1)
            throw Failure(ZVPSDUnsupportedError, QStringLiteral("its version is %1").arg(version));
        // Six bytes between the version and the channel count are passed over unchecked.
        need(reader.take(6), "the header");
        m_header.channels = need(reader.unsigned16(), "the header");
        // The height comes before the width in the file.
        const std::uint32_t height = need(reader.unsigned32(), "the header");
        const std::uint32_t width = need(reader.unsigned32(), "the header");
        m_header.depth = need(reader.unsigned16(), "the header");
        const std::uint16_t mode = need(reader.unsigned16(), "the header");
        if (m_header.channels < 1 || m_header.channels > std::size_t(kMaximumChannels))
            damaged(QStringLiteral("it has %1 channels").arg(m_header.channels));
        // This bound keeps the size products made later within 64 bits, and lets deliver store the
        // canvas in a Rect's 32-bit edges.
        if (width < 1 || height < 1 || width > kMaximumSide || height > kMaximumSide)
            damaged(QStringLiteral("its canvas is %1 × %2 pixels").arg(width).arg(height));
        m_header.width = width;
        m_header.height = height;
        // A depth of 32 is reported as not supported, any other unknown depth as damage.
        if (m_header.depth != 1 && m_header.depth != 8 && m_header.depth != 16)
            throw Failure(m_header.depth == 32 ? ZVPSDUnsupportedError : ZVPSDDamagedError,
                          QStringLiteral("its depth is %1 bits").arg(m_header.depth));
        // These are the values of Mode; the cast is made only for them, so later switches do not
        // meet a mode without a name.
        switch (mode) {
        case 0: case 1: case 2: case 3: case 4: case 9:
            m_header.mode = Mode(mode);
            break;
        default:
            throw Failure(ZVPSDUnsupportedError, QStringLiteral("its colour mode is %1").arg(mode));
        }
        // Bitmaps and 1 bit go together both ways: a bitmap of 8 bits is refused, and so is a grey
        // image of 1 bit.
        if ((m_header.mode == Mode::bitmap) != (m_header.depth == 1))
            damaged(QStringLiteral("colour mode %1 at %2 bits").arg(mode).arg(m_header.depth));
        // The sample is an index into a table of 256 entries, so it has to be one byte.
        if (m_header.mode == Mode::indexed && m_header.depth != 8)
            damaged(QStringLiteral("an indexed image of %1 bits").arg(m_header.depth));
        // decodeImages takes the merged image's first channels as its colours without asking again
        // whether they exist.
        if (m_header.channels < std::size_t(colourChannelsOf(m_header.mode)))
            damaged(QStringLiteral("it has too few channels for its colour mode"));
    }

    void readColourModeData(BigEndianReader& reader)
    {
        // The inner need reads the length before needSection runs. The section is taken in every
        // mode, so that the reader stands at the resources afterwards.
        BigEndianReader data = needSection(reader, need(reader.unsigned32(), "the colour mode data"), "the colour mode data");
        m_colours.mode = m_header.mode;
        // An even ramp, which bitmaps keep. Indexed files replace it just below, grey ones in
        // decodeImages.
        for (int level = 0; level < 256; ++level)
            m_colours.table[level] = {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
        if (m_header.mode != Mode::indexed)
            return;
        // The palette holds 256 reds, then 256 greens, then 256 blues: entry 5 is made of bytes 5,
        // 261 and 517.
        const std::optional<FileBytes> palette = data.take(768);
        if (!palette)
            damaged(QStringLiteral("the palette is shorter than 768 bytes"));
        for (int index = 0; index < 256; ++index)
            m_colours.table[index] = {(*palette)[index], (*palette)[256 + index], (*palette)[512 + index]};
    }

    void readResources(BigEndianReader& reader)
    {
        BigEndianReader section = needSection(reader, need(reader.unsigned32(), "the resources"), "the resources");
        while (!section.atEnd()) {
            // The resource's signature is passed over without a look.
            need(section.take(4), "a resource");
            const std::uint16_t id = need(section.unsigned16(), "a resource");
            // An empty name still takes two bytes, its length and one of padding; a name of 3
            // takes four with no padding.
            const std::uint8_t nameLength = need(section.unsigned8(), "a resource's name");
            // The name with its length byte takes an even count.
            need(section.take(nameLength + ((nameLength + 1) & 1)), "a resource's name");
            const std::uint32_t length = need(section.unsigned32(), "a resource");
            BigEndianReader data = needSection(section, length, "a resource");
            // Data of odd length is followed by a padding byte, which the last resource may leave
            // out.
            if (length % 2 != 0 && !section.atEnd())
                need(section.take(1), "a resource");
            readResource(id, data);
        }
    }

    // Resources with other ids are ignored. Stopping early in data is harmless, as the section has
    // already moved on behind it.
    void readResource(std::uint16_t id, BigEndianReader data)
    {
        const auto all = [&data] {
            return QByteArray(reinterpret_cast<const char*>(data.bytes().data()), qsizetype(data.bytes().size()));
        };
        switch (id) {
        case 1005: {
            // Fixed point with 16 fraction bits: 19660800 / 65536 is 300. A stored 0 keeps the
            // default of 72.
            const std::uint32_t fixed = need(data.unsigned32(), "the resolution");
            const std::uint16_t unit = need(data.unsigned16(), "the resolution");
            if (fixed > 0)
                m_resources.resolution = fixed / 65536.0;
            m_resources.resolutionUnit = unit == 2 ? 2 : 1;
            break;
        }
        case 1032: {
            need(data.take(12), "the guides");
            const std::uint32_t count = need(data.unsigned32(), "the guides");
            // A guide takes five bytes, four of position and one of direction. Checking the count
            // here refuses an impossible one before the loop starts.
            if (std::uint64_t(count) * 5 > data.remaining())
                damaged(QStringLiteral("%1 guides in %2 bytes").arg(count).arg(data.remaining()));
            for (std::uint32_t index = 0; index < count; ++index) {
                const std::int32_t location = need(data.signed32(), "the guides");
                const std::uint8_t direction = need(data.unsigned8(), "the guides");
                // Positions are stored in thirty-seconds: 320 becomes 10.
                m_resources.guides.append(QVariantMap{{QStringLiteral("_position"), location / 32.0},
                                                      {QStringLiteral("_horizontal"), direction == 1}});
            }
            break;
        }
        case 1039: m_resources.iccProfile = all(); break;
        case 1028: m_resources.metadata.iptc = all(); break;
        case 1058: m_resources.metadata.exif = all(); break;
        case 1060: m_resources.metadata.xmp = all(); break;
        case 1026:
            // Two bytes are known to be there, so the read cannot come back empty; a single byte
            // left over is ignored.
            while (data.remaining() >= 2)
                m_resources.linkGroupIDs.push_back(*data.unsigned16());
            break;
        default:
            break;
        }
    }

    void readLayersAndMasks(BigEndianReader& reader)
    {
        // Taken from the outer reader in one piece, so that it stands at the merged image
        // whichever way this method returns.
        BigEndianReader section = needSection(reader, need(reader.unsigned32(), "the layers"), "the layers");
        if (section.atEnd())
            return;
        BigEndianReader layers = needSection(section, need(section.unsigned32(), "the layers"), "the layer information");
        if (!layers.atEnd()) {
            readLayerInfo(layers);
            // Layers found here settle it. The tagged blocks are then not searched, and the
            // transparency they might announce matters only to a merged image that is used.
            if (!m_layers.empty())
                return;
        }
        // Files of 16 bits keep their layers in a tagged block behind the
        // global mask; a file without layers says there whether its merged
        // image has transparency.
        if (section.atEnd())
            return;
        // Its length is needed to get past the global mask; the contents are not used.
        needSection(section, need(section.unsigned32(), "the global mask"), "the global mask");
        // Twelve bytes are a block's signature, key and length, so the three reads below cannot
        // fail.
        while (section.remaining() >= 12) {
            const FileBytes signature = *section.take(4);
            const FileBytes key = *section.take(4);
            BigEndianReader data = needSection(section, *section.unsigned32(), "a tagged block");
            // Only the first two characters are compared, which lets through signatures that
            // differ after them.
            if (std::memcmp(signature.data(), "8B", 2) != 0)
                damaged(QStringLiteral("a tagged block has no signature"));
            const auto is = [&key](const char* name) { return std::memcmp(key.data(), name, 4) == 0; };
            if (is("Lr16") || is("Layr")) {
                readLayerInfo(data);
                if (!m_layers.empty())
                    return;
            } else if (is("Mtrn") || is("Mt16") || is("Mt32")) {
                m_mergedHasTransparency = true;
            }
        }
    }

    // Reads all the records first and then the channels' data, which the file stores behind the
    // last record in the same order. Finding no layers leaves m_layers empty, and the merged image
    // is used instead.
    void readLayerInfo(BigEndianReader& layers)
    {
        // A negative count says the merged image has transparency, in its
        // first channel past the colours.
        const std::int16_t signedCount = need(layers.signed16(), "the layer count");
        // Added to what is already known, so a positive count does not take back what an earlier
        // block said.
        m_mergedHasTransparency = m_mergedHasTransparency || signedCount < 0;
        // Widened to int before abs, as -32768 has no positive counterpart in 16 bits.
        const std::size_t count = std::size_t(std::abs(int(signedCount)));
        // Each record is at least its rectangle, channel count, blend key,
        // four bytes of flags and the length of its extra data.
        constexpr std::uint64_t kSmallestRecord = 16 + 2 + 8 + 4 + 4;
        // Ten layers need at least 340 bytes. Without this test a tiny file could make the resize
        // below create thousands of records.
        if (count * kSmallestRecord > layers.remaining())
            damaged(QStringLiteral("%1 layers in %2 bytes").arg(count).arg(layers.remaining()));
        m_layers.resize(count);
        // Groups open bottom first. The layer tree is walked recursively,
        // so its depth is bounded here, before anything is decoded.
        int openGroups = 0;
        for (LayerRecord& layer : m_layers) {
            readLayerRecord(layers, layer);
            if (layer.opensGroup() && ++openGroups > kMaximumGroupNesting)
                damaged(QStringLiteral("its groups are nested more than %1 deep").arg(kMaximumGroupNesting));
            // A closing record with no group open is tolerated and leaves the count at 0.
            if (layer.closesGroup() && openGroups > 0)
                --openGroups;
        }
        for (LayerRecord& layer : m_layers) {
            for (std::size_t index = 0; index < layer.channels.size(); ++index) {
                ChannelData& channel = layer.channels[index];
                const std::uint64_t length = layer.channelLengths[index];
                // The full stated length is taken whatever the channel makes of it, which keeps
                // the following channels in step.
                const std::optional<FileBytes> bytes = layers.take(length);
                if (!bytes)
                    damaged(QStringLiteral("a channel of %1 bytes passes the layers' end").arg(length));
                // Relies on the width, height and depth that readLayerRecord has set.
                if (std::optional<QString> bad = planChannel(channel, *bytes))
                    damaged(*bad);
            }
        }
    }

    void readLayerRecord(BigEndianReader& layers, LayerRecord& layer)
    {
        layer.rect = readRect(layers, "a layer's rectangle");
        const std::uint16_t channelCount = need(layers.unsigned16(), "a layer record");
        if (channelCount > kMaximumChannels)
            damaged(QStringLiteral("a layer has %1 channels").arg(channelCount));
        // Each entry is six bytes, an id of two and a length of four.
        if (channelCount * 6u > layers.remaining())
            damaged(QStringLiteral("a layer's channels pass the layers' end"));
        layer.channels.resize(channelCount);
        for (ChannelData& channel : layer.channels) {
            // Signed, because ids below 0 are not colours: -1 is the layer's transparency and -2
            // its mask.
            channel.id = need(layers.signed16(), "a layer record");
            const std::uint32_t length = need(layers.unsigned32(), "a layer record");
            // Tests one length at a time. Lengths that are too long only in sum are caught when
            // readLayerInfo takes the data.
            if (length > layers.remaining())
                damaged(QStringLiteral("a channel's length %1 passes the layers' end").arg(length));
            layer.channelLengths.push_back(length);
            channel.depth = m_header.depth;
        }
        // Only the signature's first character is checked.
        if (need(layers.take(4), "a layer record")[0] != '8')
            damaged(QStringLiteral("a layer's blend mode has no signature"));
        layer.key = QString::fromLatin1(reinterpret_cast<const char*>(need(layers.take(4), "a layer record").data()), 4);
        layer.opacity = need(layers.unsigned8(), "a layer record");
        layer.clipping = need(layers.unsigned8(), "a layer record");
        layer.flags = need(layers.unsigned8(), "a layer record");
        need(layers.take(1), "a layer record");
        BigEndianReader extra = needSection(layers, need(layers.unsigned32(), "a layer record"), "a layer's extra data");

        // An empty section means that the layer has no mask. Of a longer one the first 18 bytes
        // are read: the rectangle, the default colour and the flags.
        BigEndianReader mask = needSection(extra, need(extra.unsigned32(), "a layer mask"), "a layer mask");
        if (!mask.atEnd()) {
            layer.hasMask = true;
            layer.maskRect = readRect(mask, "a layer mask's rectangle");
            layer.maskDefaultColor = need(mask.unsigned8(), "a layer mask");
            layer.maskFlags = need(mask.unsigned8(), "a layer mask");
        }
        // The blending ranges are passed over, but must lie within the extra data.
        needSection(extra, need(extra.unsigned32(), "the blending ranges"), "the blending ranges");
        // A name of 5 characters takes 6 bytes with its length, so 2 of padding follow; a name of
        // 3 needs none.
        const std::uint8_t nameLength = need(extra.unsigned8(), "a layer's name");
        const FileBytes name = need(extra.take(nameLength), "a layer's name");
        layer.name = QString::fromLatin1(reinterpret_cast<const char*>(name.data()), nameLength);
        // The name with its length byte takes a multiple of four.
        need(extra.take((4 - (nameLength + 1) % 4) % 4), "a layer's name");
        // Comes after the Latin-1 name, so that a Unicode name among the blocks replaces it.
        readTaggedBlocks(extra, layer);

        // Channels below -2 (a second mask, from vector data) are skipped:
        // their rectangles are not read, so they are not sized.
        for (ChannelData& channel : layer.channels) {
            // The mask channel has a rectangle of its own; transparency and colours share the
            // layer's. This has to wait until the mask's section has been read.
            const Rect& rect = channel.id == -2 ? layer.maskRect : layer.rect;
            // A size of 0 makes the channel count as empty: planChannel then looks at no more than
            // its compression word.
            channel.width = channel.id < -2 ? 0 : rect.width();
            channel.height = channel.id < -2 ? 0 : rect.height();
        }
        // Missing colour channels read as 0: a record of pixels without any
        // would be nothing but its size.
        if (!layer.opensGroup() && layer.rect.width() > 0 && layer.rect.height() > 0) {
            // Group openers and layers without pixels are let off, since nothing is decoded from
            // their colours. One colour channel of those the mode has is enough.
            bool hasColour = false;
            for (int id = 0; id < colourChannelsOf(m_header.mode); ++id)
                hasColour = hasColour || layer.channel(id) != nullptr;
            if (!hasColour)
                damaged(QStringLiteral("a layer of %1 × %2 pixels has no colour channel")
                            .arg(layer.rect.width())
                            .arg(layer.rect.height()));
        }
    }

    void readTaggedBlocks(BigEndianReader& extra, LayerRecord& layer)
    {
        // Writers pad the extra data: fewer bytes than a block's head end it.
        while (extra.remaining() >= 12) {
            // The loop has made sure of twelve bytes, which covers this read, the key and the
            // length.
            const FileBytes signature = *extra.take(4);
            const FileBytes key = *extra.take(4);
            BigEndianReader data = needSection(extra, *extra.unsigned32(), "a layer's tagged block");
            if (std::memcmp(signature.data(), "8B", 2) != 0)
                damaged(QStringLiteral("a layer's tagged block has no signature"));
            if (std::memcmp(key.data(), "luni", 4) == 0) {
                // Counts 16-bit units, two bytes each, high byte first. The doubling is done in 64
                // bits so that a huge count cannot wrap to a small one.
                const std::uint32_t units = need(data.unsigned32(), "a layer's name");
                const FileBytes text = need(data.take(std::uint64_t(units) * 2), "a layer's name");
                // Allocated only after the text was found to be there, so a false count cannot ask
                // for a huge string.
                QString unicode(qsizetype(units), Qt::Uninitialized);
                for (std::uint32_t index = 0; index < units; ++index)
                    unicode[index] = QChar(char16_t((text[2 * index] << 8) | text[2 * index + 1]));
                // Some writers end the name with a zero.
                while (unicode.endsWith(QChar(0)))
                    unicode.chop(1);
                layer.name = unicode;
            } else if (std::memcmp(key.data(), "lsct", 4) == 0 || std::memcmp(key.data(), "lsdk", 4) == 0) {
                layer.dividerType = int(need(data.unsigned32(), "a section divider"));
                // The short form of the block ends after the type; a longer one has four more
                // bytes and then the group's blend key.
                if (data.remaining() >= 8) {
                    data.skip(4);
                    layer.dividerKey = QString::fromLatin1(reinterpret_cast<const char*>(data.take(4)->data()), 4);
                }
            }
        }
    }

    // Runs for files with layers too, so they also need a merged image that fits its bytes. The
    // reader must stand right behind the layers' section.
    void planMergedImage(BigEndianReader& reader)
    {
        // One entry for each channel in the header, extra ones included, because the row counts
        // and samples of all of them lie one after another.
        m_merged.resize(m_header.channels);
        for (std::size_t index = 0; index < m_merged.size(); ++index) {
            m_merged[index].id = int(index);
            m_merged[index].width = m_header.width;
            m_merged[index].height = m_header.height;
            m_merged[index].depth = m_header.depth;
        }
        const FileBytes rest = reader.bytes().subspan(std::size_t(reader.position()));
        if (std::optional<QString> bad = planMergedChannels(m_merged, rest))
            damaged(*bad);
    }

    // ---- Sizing and decoding ----

    bool usesMergedImage() const { return m_layers.empty(); }

    // The colour channels and the transparency when the file says it has
    // one. Other channels past the colours are saved selections or spot
    // colours, which change neither colour nor alpha.
    std::size_t mergedChannelsUsed() const
    {
        const std::size_t colours = std::size_t(colourChannelsOf(m_header.mode));
        // An RGB file of 5 channels uses 4 when it says it has transparency and 3 when not. The
        // minimum covers a file that says so without having a channel for it.
        return std::min(m_merged.size(), colours + (m_mergedHasTransparency ? 1 : 0));
    }

    // The channels a layer's pixels and mask are decoded from; the others
    // (extra channels, a second mask) are never decoded.
    std::vector<int> usedChannelIDs(const LayerRecord& layer) const
    {
        // budgetImages and decodeLayer both go by this list, so that what is counted is what gets
        // inflated. No id appears twice, which lets decodeLayer inflate the channels side by side.
        std::vector<int> ids{-1};
        for (int id = 0; id < colourChannelsOf(m_header.mode); ++id)
            ids.push_back(id);
        if (layer.hasMask)
            ids.push_back(-2);
        return ids;
    }

    // Everything decoded is sized before anything is allocated, all of it
    // as if held at once, as the layers decoding in parallel may: each
    // image's buffer, the inflated planes it is decoded from, a CMYK
    // image's separate alpha. Layers are not counted as pages: the format's
    // layer count bounds them.
    void budgetImages()
    {
        std::uint64_t left = kMaximumDecodedBytes;
        const auto take = [&left](std::uint64_t bytes) {
            // Compared before subtracting, so left cannot wrap below 0.
            if (bytes > left)
                damaged(QStringLiteral("its images are larger than can be opened"));
            left -= bytes;
        };
        // A factor of 1 or 0: CMYK keeps one more byte a pixel for alpha while its pixels hold the
        // four inks.
        const std::uint64_t cmykAlpha = m_header.mode == Mode::cmyk ? 1 : 0;
        for (LayerRecord& layer : m_layers) {
            // Group openers are not decoded, so they take nothing. The groups' own records are
            // counted like any layer.
            if (layer.opensGroup())
                continue;
            take(imageBytes(layer.rect.width(), layer.rect.height()));
            take(cmykAlpha * layer.rect.width() * layer.rect.height());
            if (layer.hasMask)
                take(imageBytes(layer.maskRect.width(), layer.maskRect.height()));
            for (int id : usedChannelIDs(layer))
                if (const ChannelData* channel = layer.channel(id))
                    take(inflatedBytes(*channel));
        }
        if (usesMergedImage()) {
            take(imageBytes(m_header.width, m_header.height));
            take(cmykAlpha * m_header.width * m_header.height);
            for (std::size_t index = 0; index < mergedChannelsUsed(); ++index)
                take(inflatedBytes(m_merged[index]));
        }
    }

    void decodeImages()
    {
        // The table and the profile are finished before any layer is decoded, because the parallel
        // layers below all read m_colours.
        if (m_header.mode == Mode::grey)
            m_colours.table = greyToRGBTable(profileForModel(m_resources.iccProfile, ColorModel::grey));
        if (m_header.mode == Mode::cmyk)
            m_colours.cmykProfile = profileForModel(m_resources.iccProfile, ColorModel::cmyk);

        // Set from several threads at once. A layer that fails does not stop the others; the error
        // is raised after the loop.
        std::atomic<bool> failed{false};
        if (usesMergedImage()) {
            if (!inflateMergedImage())
                damaged(QStringLiteral("the merged image's compressed data is damaged"));
            m_mergedImage.width = m_header.width;
            m_mergedImage.height = m_header.height;
            const std::size_t colours = std::size_t(colourChannelsOf(m_header.mode));
            // Four entries even for modes with fewer colours, since decodeImage looks at all four.
            std::vector<const ChannelData*> channels(4, nullptr);
            for (std::size_t index = 0; index < colours; ++index)
                channels[index] = &m_merged[index];
            // The first channel past the colours is the transparency.
            const ChannelData* alpha = mergedChannelsUsed() > colours ? &m_merged[colours] : nullptr;
            // A copy, so that the white matte applies to the merged image alone.
            Colours merged = m_colours;
            // Only transparency needs the white taken out again: at alpha 255 both ways give the
            // stored colour.
            merged.matteIsWhite = alpha != nullptr;
            if (!decodeImage(m_mergedImage, channels, alpha, merged))
                damaged(QStringLiteral("the merged image cannot be decoded"));
            return;
        }
        // Each call works on its own record and otherwise only reads shared members, so the layers
        // need no locks.
        tbb::parallel_for(std::size_t(0), m_layers.size(), [&](std::size_t index) {
            if (!decodeLayer(m_layers[index]))
                failed = true;
        });
        if (failed)
            damaged(QStringLiteral("a layer's compressed data is damaged"));
    }

    // Raw and PackBits planes already have data of their own and need nothing here.
    bool inflateMergedImage()
    {
        if (m_merged.front().compression != Compression::zip && m_merged.front().compression != Compression::zipWithPrediction)
            return true;
        // One stream holds every plane, one after another; the planes
        // behind those used are not inflated.
        const std::size_t used = mergedChannelsUsed();
        // A copy of the first channel, the one that planMergedChannels gave the stream, so that
        // its height can be changed without touching the original.
        ChannelData all = m_merged.front();
        // Treated as one tall channel: 4 planes of 100 rows are inflated as 400 rows.
        all.height = m_header.height * used;
        if (!inflateChannel(all, used < m_merged.size()))
            return false;
        // Each channel reads its own plane of the one buffer.
        const std::size_t planeBytes = m_merged.front().storedRowBytes() * m_header.height;
        // These pointers share ownership of the one buffer, so it outlives the local copy and goes
        // when the last channel lets go of it.
        for (std::size_t index = 0; index < used; ++index)
            m_merged[index].inflated = std::shared_ptr<std::uint8_t[]>(all.inflated, all.inflated.get() + index * planeBytes);
        return true;
    }

    // Inflates the channels, then makes the pixels and the mask. Answers false for a damaged
    // stream, a failed allocation or a channel of the wrong size.
    bool decodeLayer(LayerRecord& layer)
    {
        if (layer.opensGroup())
            return true;
        const std::vector<int> ids = usedChannelIDs(layer);
        std::atomic<bool> inflated{true};
        tbb::parallel_for(std::size_t(0), ids.size(), [&](std::size_t index) {
            ChannelData* channel = layer.channel(ids[index]);
            // A channel that is missing or not ZIP needs no inflating and does not count as a
            // failure.
            if (channel && inflatedBytes(*channel) > 0 && !inflateChannel(*channel))
                inflated = false;
        });
        if (!inflated)
            return false;
        // A channel the layer lacks stays null and decodes as 0.
        std::vector<const ChannelData*> colours(4, nullptr);
        for (int id = 0; id < colourChannelsOf(m_header.mode); ++id)
            colours[std::size_t(id)] = layer.channel(id);
        const ChannelData* alpha = layer.channel(-1);
        const ChannelData* mask = layer.channel(-2);
        layer.pixels = imageOfSize(layer.rect.width(), layer.rect.height());
        if (layer.rect.width() == 0 || layer.rect.height() == 0) {
            // No pixels: one transparent pixel stands for them.
            if (!allocate(layer.pixels))
                return false;
            // One row is the whole buffer here, as imageOfSize made the image 1 × 1.
            std::memset(layer.pixels.pixels.get(), 0, layer.pixels.rowBytes());
        } else if (!decodeImage(layer.pixels, colours, alpha, m_colours)) {
            return false;
        }
        if (layer.hasMask && !decodeMask(layer, mask))
            return false;
        // The inflated planes are done with: they need not wait for the other layers.
        for (ChannelData& channel : layer.channels)
            channel.inflated.reset();
        return true;
    }

    bool decodeMask(LayerRecord& layer, const ChannelData* mask)
    {
        Image& image = layer.mask;
        image = imageOfSize(layer.maskRect.width(), layer.maskRect.height());
        if (!allocate(image))
            return false;
        // Without samples of the right size the mask is filled with its default colour. That
        // includes an empty rectangle, whose image is 1 × 1 while its channel is 0 wide or high.
        const bool hasSamples = mask && !mask->isEmpty() && mask->width == image.width && mask->height == image.height;
        const std::uint8_t fill = layer.maskDefaultColor;
        imagelib::forEachRowBand(image.height, image.width * 4, [&](std::size_t first, std::size_t end) {
            // Starts with the default colour, which stays in place for every row when there are no
            // samples to decode over it.
            std::vector<std::uint8_t> grey(image.width, fill);
            std::vector<std::uint8_t> scratch(hasSamples ? mask->storedRowBytes() : 0);
            for (std::size_t y = first; y < end; ++y) {
                if (hasSamples)
                    decodeRow(*mask, y, grey.data(), scratch.data());
                std::uint8_t* row = image.description().row(y);
                for (std::size_t x = 0; x < image.width; ++x) {
                    // The grey value goes into blue, green and red alike, so the mask can be kept
                    // in the layers' pixel format.
                    row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = grey[x];
                    row[4 * x + 3] = 255;
                }
            }
        });
        return true;
    }

    // ---- Handing over ----

    std::optional<platform::Error> deliver()
    {
        // Before the merged image joins the layers as their background.
        const QVariantMap fileProperties = properties();
        // From here on m_layers is no longer empty, so usesMergedImage() answers false.
        if (usesMergedImage()) {
            LayerRecord background;
            background.name = QStringLiteral("Background");
            // In the order top, left, bottom, right, which puts the height before the width.
            background.rect = {0, 0, std::int32_t(m_header.height), std::int32_t(m_header.width)};
            background.pixels = std::move(m_mergedImage);
            m_layers.push_back(std::move(background));
        }
        for (std::size_t index = 0; index < m_layers.size(); ++index) {
            LayerRecord& layer = m_layers[index];
            std::optional<platform::Error> answer;
            // An opener hands over no record. It still counts in index, which keeps the link group
            // ids in step with the file's layers.
            if (layer.opensGroup()) {
                m_delegate.ZVOSF_Open_PSD_StartNewGroup();
                continue;
            }
            ZVOS_PSDLayerRecord record = recordOf(layer, index);
            if (layer.dividerType == 1 || layer.dividerType == 2)
                answer = m_delegate.ZVOS_PSD_AddLayerGroupWithSize(record, layer.dividerType == 1);
            else
                answer = m_delegate.ZVOS_PSD_AddLayerWithSize(record);
            // The first error ends the delivery: later layers and the document itself are not
            // handed over, and their buffers go with the Reader.
            if (answer)
                return answer;
        }
        // The file stores pixels per inch; the model keeps them per unit.
        const double perUnit = m_resources.resolutionUnit == 2 ? m_resources.resolution / 2.54 : m_resources.resolution;
        // Comes after the last layer, and its answer is that of the whole open. With unit 2, a
        // resolution of 300 is passed on as about 118.1. Both closing flags are true for every
        // mode but RGB.
        return m_delegate.ZVOSF_Open_PSD_LoadImage_Size(
            platform::Size{double(m_header.width), double(m_header.height)}, float(perUnit),
            m_resources.resolutionUnit, m_resources.iccProfile, fileProperties, keywords(), m_resources.guides,
            m_header.mode != Mode::rgb, m_header.mode != Mode::rgb);
    }

    // Can be called once per layer: it moves the pixel and mask buffers into the record. The sizes
    // and row lengths stay in the layer.
    ZVOS_PSDLayerRecord recordOf(LayerRecord& layer, std::size_t index)
    {
        ZVOS_PSDLayerRecord record;
        record.size = {double(layer.pixels.width), double(layer.pixels.height)};
        record.name = layer.name;
        record.rowBytes = layer.pixels.rowBytes();
        record.nativePixelsBuffer = std::move(layer.pixels.pixels);
        record.layerOrigin = {double(layer.rect.left), double(layer.rect.top)};
        record.layerOpacity = layer.opacity;
        // A group's divider block may carry its own blend key, which then counts instead of the
        // record's.
        const QString key = layer.dividerKey.isEmpty() ? layer.key : layer.dividerKey;
        // A key for which the delegate answers no operator falls back to 39.
        record.compositeOP = m_delegate.ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(key).value_or(39);
        record.preserveTransparency = (layer.flags & 1) != 0;
        record.isCLippingLayer = layer.clipping == 1;
        // A set bit hides the layer, and bit 1 of the mask's flags hides the mask in the same way.
        record.isVisible = (layer.flags & 2) == 0;
        // Layers past the end of the list are taken as unlinked, with group 0.
        record.linkedGroupID = index < m_resources.linkGroupIDs.size() ? m_resources.linkGroupIDs[index] : 0;
        record.hasLayerMask = layer.hasMask;
        if (layer.hasMask) {
            // Writers leave bit 0 clear for masks that move with their
            // layers; it is set only for a mask positioned on its own.
            record.isLinkedWithLayer = (layer.maskFlags & 1) == 0;
            record.maskIsVisible = (layer.maskFlags & 2) == 0;
            record.maskSize = {double(layer.mask.width), double(layer.mask.height)};
            record.maskOrigin = {double(layer.maskRect.left), double(layer.maskRect.top)};
            record.maskRowBytes = layer.mask.rowBytes();
            record.maskNativePixelsBuffer = std::move(layer.mask.pixels);
            record.maskDefaultColor = layer.maskDefaultColor;
        }
        return record;
    }

    // Must run before deliver adds the background layer, because the answer about alpha depends on
    // whether the file had layers.
    QVariantMap properties() const
    {
        QVariantMap properties = propertiesFromMetadata(m_resources.metadata);
        // Lab is described as RGB, which its pixels have been converted to; bitmaps count as grey.
        const ColorModel model = m_header.mode == Mode::cmyk                                     ? ColorModel::cmyk
                                 : m_header.mode == Mode::grey || m_header.mode == Mode::bitmap ? ColorModel::grey
                                 : m_header.mode == Mode::indexed                               ? ColorModel::palette
                                                                                                : ColorModel::rgb;
        // For the merged image alpha counts only if the file says it is transparency. With layers,
        // any channel past the colours is enough.
        const bool hasAlpha = usesMergedImage() ? mergedChannelsUsed() > std::size_t(colourChannelsOf(m_header.mode))
                                                : m_header.channels > std::size_t(colourChannelsOf(m_header.mode));
        ImageDescription description{m_header.width, m_header.height, m_header.depth, model, hasAlpha, {}};
        // Called for the profile's name, which it puts into the description; the profile it
        // answers is not needed here.
        profileForModel(m_resources.iccProfile, model, &description.profileName);
        setResolution(properties, m_resources.resolution, m_resources.resolution, 2);
        finishProperties(properties, description);
        return properties;
    }

    QStringList keywords() const
    {
        // Without an IPTC block there can be no keywords, so the metadata is not parsed a second
        // time.
        return m_resources.metadata.iptc.isEmpty()
            ? QStringList()
            : propertiesFromMetadata(m_resources.metadata)
                  .value(ZVOS_ImageProperty::IPTCDictionary)
                  .toMap()
                  .value(ZVOS_ImageProperty::IPTCKeywords)
                  .toStringList();
    }

    FileBytes m_file;
    QString m_path;
    ZVOS_OpenSaveDelegate& m_delegate;
    Header m_header;
    // Mode and table are set by readColourModeData; decodeImages adds the grey table or the CMYK
    // profile.
    Colours m_colours;
    Resources m_resources;
    // In the file's order, bottom layer first. Empty means that the merged image stands in for the
    // layers.
    std::vector<LayerRecord> m_layers;
    std::vector<ChannelData> m_merged;
    // Set by a negative layer count or by a tagged block; decides whether the first channel past
    // the colours is alpha.
    bool m_mergedHasTransparency = false;
    // Filled by decodeImages only when there are no layers, and moved into the background layer by
    // deliver.
    Image m_mergedImage;
};

} // namespace

// The size is tested first, so that a shorter file is not read past its end.
bool hasSignature(FileBytes file) { return file.size() >= 4 && std::memcmp(file.data(), "8BPS", 4) == 0; }

// The Reader lives for this call only; any buffers it has not handed over are freed when it
// returns.
std::optional<platform::Error> readFile(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate)
{
    return Reader(file, path, delegate).read();
}

} // namespace opensave::psd
