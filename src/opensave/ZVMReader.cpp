// Reading a layered file: the chunks are verified, every value is read and
// checked and every image's size is known before any pixels are allocated;
// only a file that decoded whole is handed to the delegate, layer by layer,
// then the saved masks, the rulers values and the document.

#include "opensave/ZVMFormat.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/ZVMValues.h"

#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace opensave::zvm {

namespace {

// Canvas and layer positions beyond this are not a document's.
constexpr double kMaximumCoordinate = 1e9;

// Thrown by the helpers below and caught in Reader::read(), which turns the reason into a
// ZVOSDamagedImageError. It does not derive from std::exception, so a handler for that type would
// let it through.
class Damage {
public:
    explicit Damage(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// Typed reading of one property-list dictionary: any value of the wrong kind
// or out of range is damage.
class Values {
public:
    // A key that is absent from a map reads as an invalid QVariant, which is not a dictionary
    // either. readLayer() relies on this: a layer that claims a mask but has no mask dictionary
    // fails here.
    Values(const QVariant& value, QString where) : m_where(std::move(where))
    {
        if (value.typeId() != QMetaType::QVariantMap)
            throw Damage(QStringLiteral("%1 is not a dictionary").arg(m_where));
        m_map = value.toMap();
    }

    const QVariantMap& map() const { return m_map; }
    bool contains(const QString& key) const { return m_map.contains(key); }

    // The type must match exactly and nothing is converted: the string "1" is not an integer and
    // the integer 1 is not a flag. A missing key gives an invalid QVariant, so the one comparison
    // covers both cases.
    QVariant required(const QString& key, int type) const
    {
        const QVariant value = m_map.value(key);
        if (value.typeId() != type)
            throw Damage(QStringLiteral("%1: \"%2\" is missing or of the wrong kind").arg(m_where, key));
        return value;
    }
    bool flag(const QString& key) const { return required(key, QMetaType::Bool).toBool(); }
    QString string(const QString& key) const { return required(key, QMetaType::QString).toString(); }
    QVariantMap dictionary(const QString& key) const { return required(key, QMetaType::QVariantMap).toMap(); }
    QVariantList list(const QString& key) const { return required(key, QMetaType::QVariantList).toList(); }
    // Both bounds are inclusive. Callers that later narrow the value to int pass the limits of
    // int, so that the cast loses nothing.
    qint64 integer(const QString& key, qint64 minimum = std::numeric_limits<qint64>::min(),
                   qint64 maximum = std::numeric_limits<qint64>::max()) const
    {
        const qint64 value = required(key, QMetaType::LongLong).toLongLong();
        if (value < minimum || value > maximum)
            throw Damage(QStringLiteral("%1: \"%2\" is out of range").arg(m_where, key));
        return value;
    }
    // Unlike integer(), this takes either numeric kind, so 72 and 72.0 both read as 72. Only
    // finiteness is checked here, not magnitude.
    double number(const QString& key) const
    {
        const QVariant value = m_map.value(key);
        return checkedNumber(value, key);
    }
    // The list must hold exactly `count` entries, each of magnitude at most kMaximumCoordinate:
    // 1e9 passes, 1000000001 is damage. The bound also keeps the conversion to unsigned integers
    // in imagePlan() within range.
    std::vector<double> numbers(const QString& key, std::size_t count) const
    {
        const QVariantList values = list(key);
        if (std::size_t(values.size()) != count)
            throw Damage(QStringLiteral("%1: \"%2\" does not hold %3 numbers").arg(m_where, key).arg(count));
        std::vector<double> out;
        for (const QVariant& value : values)
            out.push_back(checkedNumber(value, key));
        for (double coordinate : out) {
            if (std::abs(coordinate) > kMaximumCoordinate)
                throw Damage(QStringLiteral("%1: \"%2\" is out of range").arg(m_where, key));
        }
        return out;
    }
    platform::Point point(const QString& key) const
    {
        const std::vector<double> pair = numbers(key, 2);
        return {pair[0], pair[1]};
    }
    // Two numbers of which one is out of range read as the zero point: a
    // setting the file can do without.
    platform::Point pointOrZero(const QString& key) const
    {
        const QVariantList values = list(key);
        if (values.size() != 2)
            throw Damage(QStringLiteral("%1: \"%2\" does not hold 2 numbers").arg(m_where, key));
        double pair[2];
        // The numbers are judged in order and the first one out of range ends the reading: (2e9,
        // "x") gives the zero point, while ("x", 2e9) is damage because the wrong kind is met
        // first.
        for (int i = 0; i < 2; ++i) {
            if (values[i].typeId() != QMetaType::Double && values[i].typeId() != QMetaType::LongLong)
                throw Damage(QStringLiteral("%1: \"%2\" is not a number").arg(m_where, key));
            pair[i] = values[i].toDouble();
            if (!std::isfinite(pair[i]) || std::abs(pair[i]) > kMaximumCoordinate)
                return {};
        }
        return {pair[0], pair[1]};
    }
    // Zero and negative extents pass here. Where the size belongs to an image, imagePlan() is what
    // refuses them.
    platform::Size size(const QString& key) const
    {
        const std::vector<double> pair = numbers(key, 2);
        return {pair[0], pair[1]};
    }
    platform::Rect rect(const QString& key) const
    {
        const std::vector<double> four = numbers(key, 4);
        return {four[0], four[1], four[2], four[3]};
    }

private:
    // Finiteness has to be settled before any range check, since a NaN compares false with every
    // bound and would slip past `> kMaximumCoordinate`.
    double checkedNumber(const QVariant& value, const QString& key) const
    {
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong)
            throw Damage(QStringLiteral("%1: \"%2\" is not a number").arg(m_where, key));
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw Damage(QStringLiteral("%1: \"%2\" is not finite").arg(m_where, key));
        return number;
    }

    QVariantMap m_map;
    // Names the dictionary in the reasons of Damage, such as "layer 3's mask", and plays no part
    // in the reading.
    QString m_where;
};

QVariant propertyList(const Chunk& chunk, const QString& where)
{
    // fromRawData() does not copy, so the byte array is valid only as long as the chunk's payload.
    // It is used for the parse alone and does not leave this function.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(chunk.payload.data()),
                                                    qsizetype(chunk.payload.size()));
    platform::Error error;
    std::optional<QVariant> value = platform::PropertyList::fromData(data, &error);
    if (!value)
        throw Damage(QStringLiteral("%1 is not a readable property list").arg(where));
    return *value;
}

// An image to decode: its size and the bands that hold it.
struct ImagePlan {
    std::size_t width = 0;
    std::size_t height = 0;
    // Spans own nothing: the memory behind the chunks' payloads must stay in place until decode()
    // has run.
    std::vector<std::span<const std::uint8_t>> bands;
    // Empty after planning, filled by allocate() and moved out to the delegate on delivery. The
    // sizes remain usable after that move.
    ZVOS_PixelsBuffer pixels;

    // Four bytes a pixel, rounded up to a multiple of 64. A width of 100 needs 400 bytes: 400 + 63
    // = 463, and clearing the low six bits gives 448. A width of 16 is exactly 64 and stays 64.
    std::size_t rowBytes() const { return (width * 4 + 63) & ~std::size_t(63); }
};

// `values` has no default constructor, so a plan starts from its parsed dictionary, and
// readLayer() fills in the rest. The optional images say what the layer has: `pixels` is set for
// bitmap layers only, `maskPixels` for layers that have a mask.
struct LayerPlan {
    QString kind;
    Values values;
    std::optional<ImagePlan> pixels;
    std::optional<ImagePlan> maskPixels;
    std::shared_ptr<QTextDocument> text;
    // A text layer's blank pixels, with their margins.
    std::optional<ImagePlan> textPixels;
};

struct MaskPlan {
    Values values;
    ImagePlan pixels;
};

// A pixel size must be whole, positive and within the readers' limits.
ImagePlan imagePlan(platform::Size size, const QString& where)
{
    // A width of 10.5 differs from its floor, 10, and is refused rather than rounded. The tests
    // for less than 1 come before the casts below because a negative double has no defined
    // conversion to an unsigned integer.
    const bool whole = size.width == std::floor(size.width) && size.height == std::floor(size.height);
    if (!whole || size.width < 1 || size.height < 1
        || !isAcceptableSize(std::uint64_t(size.width), std::uint64_t(size.height)))
        throw Damage(QStringLiteral("%1 has an image of %2 × %3 pixels").arg(where).arg(size.width).arg(size.height));
    ImagePlan plan;
    plan.width = std::size_t(size.width);
    plan.height = std::size_t(size.height);
    return plan;
}

// "{{x, y}, {w, h}}" as the custom metadata holds rectangles; the zero
// rectangle otherwise.
platform::Rect rectFromMetadata(const QVariant& value)
{
    // Only the numbers are picked out; braces, commas and spaces are passed over. "{{0, 0}, {640,
    // 480}}" gives 0, 0, 640 and 480. Numbers past the fourth are ignored, and a missing value is
    // an empty text with none at all.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    const QString text = value.toString();
    for (auto it = number.globalMatch(text); it.hasNext() && count < 4;)
        values[count++] = it.next().captured().toDouble();
    // An exponent too large for a double, as in 1e999, converts to infinity, which the pattern
    // cannot rule out.
    for (double coordinate : values) {
        if (!std::isfinite(coordinate))
            return {};
    }
    return count == 4 ? platform::Rect{values[0], values[1], values[2], values[3]} : platform::Rect{};
}

// Lenient where readLayer() is strict: an entry that is not an integer is dropped instead of being
// damage, and a missing value gives an empty list.
QList<qint64> indexesFromMetadata(const QVariant& value)
{
    QList<qint64> indexes;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() == QMetaType::LongLong)
            indexes.append(entry.toLongLong());
    }
    return indexes;
}

// Serves one reading of one file. plan() fills the members, decode() allocates and fills the
// pixels, deliver() moves them out; each step depends on the one before, and none resets what it
// leaves behind.
class Reader {
public:
    Reader(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate)
        : m_file(file), m_path(path), m_delegate(delegate)
    {
    }

    std::optional<platform::Error> read()
    {
        // The list lives to the end of this function because the planned bands refer to its
        // chunks' payloads. A failure found at this level keeps its own code, whereas everything
        // thrown later is reported as damage.
        ChunkList list = readChunks(m_file);
        if (!list.failure.isEmpty())
            return failure(list.failureCode, list.failure);
        try {
            plan(list.chunks);
            decode();
            return deliver();
        } catch (const Damage& damage) {
            return failure(ZVOSDamagedImageError, damage.reason);
        }
    }

private:
    // The reason goes to the log and, under "_reason", into the user info. The error's own domain
    // and code stay as ZVOS_openError() made them.
    platform::Error failure(int code, const QString& reason) const
    {
        ZV_LOG(QStringLiteral("The layered file %1 cannot be opened: %2").arg(m_path, reason));
        platform::Error error = ZVOS_openError(code, m_path);
        QVariantMap userInfo = error.userInfo();
        userInfo.insert(QStringLiteral("_reason"), reason);
        return platform::Error(error.domain(), error.code(), userInfo);
    }

    // Every chunk read and checked, the images sized, nothing allocated.
    void plan(const std::vector<Chunk>& chunks)
    {
        if (chunks.empty() || chunks.front().type != kDocumentChunk)
            throw Damage(QStringLiteral("the document chunk does not come first"));
        m_document.emplace(propertyList(chunks.front(), QStringLiteral("the document")), QStringLiteral("the document"));
        const Values& document = *m_document;
        const platform::Size canvas = document.size(key::canvasSize);
        // Called for its checks alone; the plan it returns is dropped. The canvas gets no pixels
        // here and does not count against the budget.
        imagePlan(canvas, QStringLiteral("the canvas"));
        const qint64 layerCount = document.integer(key::layerCount, 0, std::numeric_limits<std::int32_t>::max());
        const qint64 maskCount = document.integer(key::maskCount, 0, std::numeric_limits<std::int32_t>::max());

        // Index of the next chunk to look at; chunk 0 is the document. takeBands shares it by
        // reference, so an image's bands are already consumed when the loop below moves on.
        std::size_t next = 1;
        // The height alone decides how many bands an image must have. They are taken in file
        // order, with ancillary chunks allowed between them, and running out or meeting another
        // critical chunk is damage.
        const auto takeBands = [&](ImagePlan& image) {
            const std::size_t count = bandCount(image.height);
            for (std::size_t band = 0; band < count; ++band) {
                next = skipAncillary(chunks, next);
                if (next >= chunks.size() || chunks[next].type != kBandChunk)
                    throw Damage(QStringLiteral("an image lacks band %1 of %2").arg(band).arg(count));
                image.bands.push_back(chunks[next++].payload);
            }
        };
        // Skipping comes first in the condition, so an ancillary chunk behind the last image is
        // still seen. The loop stops at the end chunk or when the chunks run out; the count check
        // afterwards finds layers or masks that are absent.
        while ((next = skipAncillary(chunks, next)) < chunks.size() && chunks[next].type != kEndChunk) {
            const Chunk& chunk = chunks[next++];
            // Layers must all precede the saved masks. Once one mask has been stored, a further
            // layer chunk falls through to the last branch and is out of place.
            if (chunk.type == kLayerChunk && m_masks.empty()) {
                const QString where = QStringLiteral("layer %1").arg(m_layers.size());
                LayerPlan layer{QString(), Values(propertyList(chunk, where), where), std::nullopt, std::nullopt,
                                nullptr, std::nullopt};
                readLayer(layer, where);
                // The order is fixed by the format: a layer's own bands first, then those of its
                // mask. Bands do not name their image, so swapping the two would hand each the
                // other's data.
                if (layer.pixels)
                    takeBands(*layer.pixels);
                if (layer.maskPixels)
                    takeBands(*layer.maskPixels);
                m_layers.push_back(std::move(layer));
            } else if (chunk.type == kMaskChunk) {
                const QString where = QStringLiteral("saved mask %1").arg(m_masks.size());
                MaskPlan mask{Values(propertyList(chunk, where), where), {}};
                // The results are discarded on purpose: reading them now brings out any damage
                // before the delegate has been given anything. deliver() reads the same keys
                // again.
                mask.values.string(key::name);
                mask.values.string(key::uniqueID);
                mask.values.point(key::origin);
                mask.pixels = imagePlan(mask.values.size(key::size), where);
                takeBands(mask.pixels);
                m_masks.push_back(std::move(mask));
            } else {
                throw Damage(QStringLiteral("chunk %1 is out of place").arg(next - 1));
            }
        }
        // Both counts are compared as qint64. They were limited to the range of a 32-bit integer
        // when they were read.
        if (qint64(m_layers.size()) != layerCount || qint64(m_masks.size()) != maskCount)
            throw Damage(QStringLiteral("the file holds %1 layers and %2 masks, not %3 and %4")
                             .arg(m_layers.size())
                             .arg(m_masks.size())
                             .arg(layerCount)
                             .arg(maskCount));
        // Needs every layer and mask in place, and must run before decode(), which allocates
        // without asking the budget again.
        checkBudget();
        readDocumentValues();
    }

    // Known ancillary chunks are taken where they stand; unknown ones skipped.
    std::size_t skipAncillary(const std::vector<Chunk>& chunks, std::size_t index)
    {
        // The profile is copied out of its chunk. If there are several, the last one passed over
        // wins.
        while (index < chunks.size() && !isCritical(chunks[index].type)) {
            if (chunks[index].type == kProfileChunk)
                m_profile = QByteArray(reinterpret_cast<const char*>(chunks[index].payload.data()),
                                       qsizetype(chunks[index].payload.size()));
            ++index;
        }
        return index;
    }

    // Checks everything deliverLayer() will read, so most results are dropped here. A key added
    // there needs its check here too, or damage would surface after earlier layers had already
    // been delivered.
    void readLayer(LayerPlan& layer, const QString& where)
    {
        const Values& values = layer.values;
        layer.kind = values.string(key::kind);
        if (layer.kind != key::imageKind && layer.kind != key::groupKind && layer.kind != key::textKind)
            throw Damage(QStringLiteral("%1 is of an unknown kind").arg(where));
        values.string(key::name);
        values.string(key::uniqueID);
        values.point(key::origin);
        const platform::Size size = values.size(key::size);
        // Held to the range of int because deliverLayer() casts this and the blend mode to int.
        values.integer(key::opacity, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        values.integer(key::blendMode, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        for (const QString& flag : {key::preserveTransparency, key::clipping, key::visible, key::linkedWithMask,
                                    key::editingMask})
            values.flag(flag);
        values.dictionary(key::customInfo);
        for (const QVariant& index : values.list(key::linkedIndexes)) {
            if (index.typeId() != QMetaType::LongLong)
                throw Damage(QStringLiteral("%1 has a link that is not an index").arg(where));
        }
        // Only bitmap layers carry pixels; a bitmap layer without them is damage.
        if (values.flag(key::hasPixels) != (layer.kind == key::imageKind))
            throw Damage(QStringLiteral("%1 has pixels that do not fit its kind").arg(where));
        // For a group the size gets only the general coordinate check, since no image is planned
        // for it; an empty group may therefore have a size of zero.
        if (layer.kind == key::imageKind)
            layer.pixels = imagePlan(size, where);
        if (values.flag(key::hasMask)) {
            const Values mask(values.map().value(key::mask), where + QStringLiteral("'s mask"));
            mask.string(key::name);
            mask.string(key::uniqueID);
            mask.point(key::origin);
            mask.flag(key::visible);
            mask.integer(key::edgeType);
            layer.maskPixels = imagePlan(mask.size(key::size), where + QStringLiteral("'s mask"));
        }
        if (layer.kind == key::textKind) {
            const Values text(values.map().value(key::text), where + QStringLiteral("'s text"));
            text.rect(key::textViewFrame);
            text.integer(key::drawCenter100);
            // Works out the blank area a text layer needs from its size and draw offset. No frame
            // means the size cannot be used, and that is damage.
            const std::optional<ZVOS_ZVMTextLayerFrame> frame =
                ZVOS_ZVMTextLayerFrameOf(size, text.point(key::drawOffset));
            if (!frame)
                throw Damage(QStringLiteral("%1 has a text layer of %2 × %3").arg(where).arg(size.width).arg(size.height));
            // The frame may be fractional, and imagePlan() accepts whole sizes only: 120.2 becomes
            // 121.
            layer.textPixels = imagePlan({std::ceil(frame->size.width), std::ceil(frame->size.height)}, where);
            // Null when the HTML exceeds a limit on length, tags, font families or nesting. The
            // document that comes back has had its images and background images removed.
            layer.text = richTextFromString(text.string(key::richText));
            if (!layer.text)
                throw Damage(QStringLiteral("%1's text is too long, has too many runs or fonts or is nested too deeply").arg(where));
        }
    }

    void checkBudget() const
    {
        // One budget is shared by all images, so many images that are acceptable one by one can
        // still be refused together.
        PixelBudget budget;
        const auto take = [&budget](const ImagePlan& image) {
            if (!budget.take(image.width, image.height))
                throw Damage(QStringLiteral("the document holds more pixels than can be opened"));
        };
        for (const LayerPlan& layer : m_layers) {
            if (layer.pixels)
                take(*layer.pixels);
            if (layer.maskPixels)
                take(*layer.maskPixels);
            // Counted although decode() does not allocate these pixels: no bands in the file stand
            // for them.
            if (layer.textPixels)
                take(*layer.textPixels);
        }
        for (const MaskPlan& mask : m_masks)
            take(mask.pixels);
    }

    // Fills the members that deliver() passes on. m_zoom must be set before the first text layer
    // is delivered, because deliverLayer() gives it to each of them.
    void readDocumentValues()
    {
        const Values& document = *m_document;
        m_canvas = document.size(key::canvasSize);
        m_resolution = document.number(key::resolution);
        m_unit = int(document.integer(key::resolutionUnit, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
        m_zoom = document.number(key::zoom);
        for (const QVariant& keyword : document.list(key::keywords)) {
            if (keyword.typeId() != QMetaType::QString)
                throw Damage(QStringLiteral("a keyword is not text"));
            m_keywords.append(keyword.toString());
        }
        m_metadata = document.dictionary(key::customMetadata);
        m_rulers.rulersVisible = document.flag(key::rulersVisible);
        m_rulers.rulersMeasurementUnits = document.integer(key::rulersUnit);
        // The one setting read leniently: an offset out of range becomes zero instead of costing
        // the user the whole document.
        m_rulers.rulersOffset = document.pointOrZero(key::rulersOffset);
        m_rulers.gridVisible = document.flag(key::gridVisible);
        m_rulers.snapToGuides = document.flag(key::snapToGuides);
        m_rulers.snapToGrid = document.flag(key::snapToGrid);
        m_rulers.snapToLayers = document.flag(key::snapToLayers);
        m_rulers.snapToBounds = document.flag(key::snapToBounds);
        m_rulers.guidesHidden = document.flag(key::guidesHidden);
        m_rulers.guidesLocked = document.flag(key::guidesLocked);
    }

    // Every image allocated, then all their bands decompressed in one run.
    void allocate(ImagePlan& image, std::vector<BandJob>& jobs)
    {
        const std::size_t rowBytes = image.rowBytes();
        // aligned_alloc() wants a size that is a multiple of the alignment, which rowBytes()
        // ensures by rounding to 64. The memory comes back uninitialised, and is filled when the
        // bands are decompressed.
        image.pixels.reset(static_cast<std::uint8_t*>(std::aligned_alloc(64, rowBytes * image.height)));
        if (!image.pixels)
            throw Damage(QStringLiteral("no memory for an image of %1 × %2").arg(image.width).arg(image.height));
        // Band n starts at row n * kBandRows, and the last one holds what is left: with bands of
        // 100 rows, an image of 250 would get jobs of 100, 100 and 50 rows. Jobs hold bare
        // pointers, so the buffers must outlive them.
        for (std::size_t band = 0; band < image.bands.size(); ++band) {
            const std::size_t first = band * kBandRows;
            jobs.push_back({image.bands[band], image.pixels.get() + first * rowBytes, image.width,
                            std::min(kBandRows, image.height - first), rowBytes});
        }
    }

    void decode()
    {
        // All jobs are collected before any is run. When a band fails, the throw ends the reading
        // before deliver(), and the buffers are released along with the plans.
        std::vector<BandJob> jobs;
        for (LayerPlan& layer : m_layers) {
            if (layer.pixels)
                allocate(*layer.pixels, jobs);
            if (layer.maskPixels)
                allocate(*layer.maskPixels, jobs);
        }
        for (MaskPlan& mask : m_masks)
            allocate(mask.pixels, jobs);
        QString reason;
        if (!decompressBands(jobs, &reason))
            throw Damage(reason);
    }

    // A callback's refusal of a layer's values is a damaged file to the user;
    // what it refused stays in the user info.
    std::optional<platform::Error> refused(const platform::Error& error, const QString& where) const
    {
        // Errors of another domain, or with a code of their own, reach the caller unchanged. Only
        // code 0 and the damage code are rewritten as damage of the file.
        if (error.domain() != ZVOpenSaveErrorDomain || (error.code() != 0 && error.code() != ZVOSDamagedImageError))
            return error;
        platform::Error damaged = failure(ZVOSDamagedImageError, QStringLiteral("%1 was refused: %2")
                                                                     .arg(where, error.localizedDescription()));
        QVariantMap userInfo = damaged.userInfo();
        // Keeps the callback's code, since the new error carries ZVOSDamagedImageError in its
        // place; a refusal with code 0 is found here as 0.
        userInfo.insert(QStringLiteral("_refusedCode"), error.code());
        return platform::Error(damaged.domain(), damaged.code(), userInfo);
    }

    // Stops at the first refusal. Layers and masks handed over before it stay with the delegate;
    // nothing is taken back from here.
    std::optional<platform::Error> deliver()
    {
        // Layer index, as text, to the indexes it is linked with: layer 2 linked with 0 and 4
        // gives "2": [0, 4]. Layers without links have no entry. It goes out with the document,
        // after every layer has been added.
        QVariantMap linking;
        for (std::size_t index = 0; index < m_layers.size(); ++index) {
            LayerPlan& layer = m_layers[index];
            const QVariantList linked = layer.values.list(key::linkedIndexes);
            if (!linked.isEmpty())
                linking.insert(QString::number(index), linked);
            if (std::optional<platform::Error> error = deliverLayer(layer))
                return refused(*error, QStringLiteral("layer %1").arg(index));
        }
        for (std::size_t index = 0; index < m_masks.size(); ++index) {
            MaskPlan& mask = m_masks[index];
            const std::int64_t rowBytes = std::int64_t(mask.pixels.rowBytes());
            if (std::optional<platform::Error> error = m_delegate.ZVOS_ZVM_AddMask_Name(
                    mask.values.string(key::name), mask.values.size(key::size), mask.values.point(key::origin),
                    mask.values.string(key::uniqueID), 0, rowBytes, std::move(mask.pixels.pixels)))
                return refused(*error, QStringLiteral("saved mask %1").arg(index));
        }
        // The rulers are optional for a delegate: an answer of "not implemented" is passed over,
        // and any other error ends the delivery.
        if (std::optional<platform::Error> error = m_delegate.ZVOS_ZVM_LoadRulersInfo(m_rulers);
            error && !ZVOS_isNotImplementedError(*error))
            return refused(*error, QStringLiteral("the rulers"));
        // Comes last, when all layers and masks have been accepted. Metadata keys that are missing
        // give zero rectangles and empty selections, not an error.
        if (std::optional<platform::Error> error = m_delegate.ZVOS_ZVM_LoadImage_ofImageSize(
                m_canvas, float(m_resolution), m_unit, float(m_zoom), m_profile,
                rectFromMetadata(m_metadata.value(QStringLiteral("_IMAGE_VISIBLE_RECT_"))),
                indexesFromMetadata(m_metadata.value(QStringLiteral("_MASKS_SELECTION_"))),
                rectFromMetadata(m_metadata.value(QStringLiteral("_MASKS_VISIBLE_RECT_"))),
                indexesFromMetadata(m_metadata.value(QStringLiteral("_LAYERS_SELECTION_"))),
                rectFromMetadata(m_metadata.value(QStringLiteral("_LAYERS_VISIBLE_RECT_"))), m_keywords, m_metadata,
                linking))
            return refused(*error, QStringLiteral("the document"));
        return std::nullopt;
    }

    // Fills the delegate's structures from values that readLayer() has already checked. It moves
    // the pixels and the text out of the plan, so it can run only once for each layer.
    std::optional<platform::Error> deliverLayer(LayerPlan& layer)
    {
        const Values& values = layer.values;
        ZVOS_ZVMLayerInfo info;
        info.name = values.string(key::name);
        info.layerSize = values.size(key::size);
        info.layerOrigin = values.point(key::origin);
        info.layerOpacity = int(values.integer(key::opacity));
        info.uniqueID = values.string(key::uniqueID);
        info.compositeOp = int(values.integer(key::blendMode));
        info.preserveTransparency = values.flag(key::preserveTransparency);
        info.isClippingLayer = values.flag(key::clipping);
        info.isVisble = values.flag(key::visible);
        info.fileArchitecture = 0;
        info.layerCustomInfoDict = values.dictionary(key::customInfo);
        info.linkedWithMask = values.flag(key::linkedWithMask);
        info.isEditingMask = values.flag(key::editingMask);
        // Only bitmap layers pass. Groups and text layers leave both pixel fields as the structure
        // initialises them.
        if (layer.pixels) {
            info.layerRowBytes = std::int64_t(layer.pixels->rowBytes());
            info.architectureBytes = std::move(layer.pixels->pixels);
        }
        info.hasLayerMask = values.flag(key::hasMask);
        // The same flag made readLayer() plan the mask's image, which is why maskPixels can be
        // dereferenced below without a test.
        if (info.hasLayerMask) {
            const Values mask(values.map().value(key::mask), QStringLiteral("mask"));
            info.maskVisible = mask.flag(key::visible);
            info.maskSize = mask.size(key::size);
            info.maskOrigin = mask.point(key::origin);
            info.maskName = mask.string(key::name);
            info.maskID = mask.string(key::uniqueID);
            info.layerMaskEdgeType = mask.integer(key::edgeType);
            info.maskRowBytes = std::int64_t(layer.maskPixels->rowBytes());
            // The padded rows count in full: a mask of 100 × 50 has rows of 448 bytes, so 22400 in
            // all.
            info.maskPixelsDataLength = info.maskRowBytes * std::int64_t(layer.maskPixels->height);
            info.maskArchitectureBytes = std::move(layer.maskPixels->pixels);
        }
        if (layer.kind == key::groupKind)
            return m_delegate.ZVOS_ZVM_AddGroupLayer_Name(info);
        if (layer.kind == key::imageKind)
            return m_delegate.ZVOS_ZVM_AddImageLayer_Name(info);
        // What remains is a text layer, as readLayer() refuses every kind but these three.
        const Values text(values.map().value(key::text), QStringLiteral("text"));
        ZVOS_ZVMTextLayerInfo textInfo;
        textInfo.textViewFrame = text.rect(key::textViewFrame);
        textInfo.docZoomValue = float(m_zoom);
        textInfo.layerAttributedString = std::move(layer.text);
        textInfo.layerDrawOffsetPoint = text.point(key::drawOffset);
        textInfo.layerDrawCenter100 = text.integer(key::drawCenter100);
        return m_delegate.ZVOS_ZVM_AddTextLayer_Name(info, textInfo);
    }

    FileBytes m_file;
    QString m_path;
    ZVOS_OpenSaveDelegate& m_delegate;
    // Optional only because Values cannot exist without a dictionary; plan() sets it before
    // anything uses it.
    std::optional<Values> m_document;
    std::vector<LayerPlan> m_layers;
    std::vector<MaskPlan> m_masks;
    QByteArray m_profile;
    platform::Size m_canvas;
    // This and the other initial values are placeholders: readDocumentValues() replaces them
    // before delivery, or the reading fails.
    double m_resolution = 72;
    int m_unit = 1;
    double m_zoom = 1;
    QStringList m_keywords;
    QVariantMap m_metadata;
    ZVOS_ZVMRulersInfo m_rulers;
};

} // namespace

std::optional<platform::Error> readFile(FileBytes file, const QString& path, ZVOS_OpenSaveDelegate& delegate)
{
    return Reader(file, path, delegate).read();
}

// Reads the document's dictionary only, without checking layers, masks or canvas, so it can
// succeed on a file that readFile() refuses. Every failure gives the same empty result, with no
// reason.
std::optional<QVariantMap> readDocumentMetadata(FileBytes file)
{
    const ChunkList list = readChunks(file);
    if (!list.failure.isEmpty() || list.chunks.empty() || list.chunks.front().type != kDocumentChunk)
        return std::nullopt;
    try {
        const Values document(propertyList(list.chunks.front(), QStringLiteral("the document")),
                              QStringLiteral("the document"));
        return document.dictionary(key::customMetadata);
    } catch (const Damage&) {
        return std::nullopt;
    }
}

std::optional<DecodedPages> readPreview(FileBytes file)
{
    const ChunkList list = readChunks(file);
    if (!list.failure.isEmpty())
        return std::nullopt;
    // The first preview chunk decides, wherever it stands; if its PNG cannot be read, later ones
    // are not tried. Neither the document nor the layers are looked at.
    for (const Chunk& chunk : list.chunks) {
        if (chunk.type == kPreviewChunk)
            return readPNG(chunk.payload);
    }
    return std::nullopt;
}

} // namespace opensave::zvm
