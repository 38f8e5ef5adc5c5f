/*
 * Allocates zero-filled brush tips and converts them to and from a QVariantMap. A tip made by size
 * and one read from an archive both come through initWithSize, so the same side limits and row
 * padding hold for both. Decoding treats the archive's row bytes as the source's stride only and
 * copies row by row into the tip's own layout.
 */
#include "paint/ZVBitmapBrushBuffer.h"

#include "platform/Log.h"

#include <QByteArray>
#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Adding 63 before the integer division rounds up: 40 gives 103 / 64 = 1, so 64 bytes; 64 stays
// 64; 65 gives 128.
std::uint32_t rowBytesForWidth(std::uint32_t width)
{
    return (width + 63) / 64 * 64;
}

// Both ends are allowed. The upper limit keeps the later casts to 32 bits in range and holds a tip
// to 8192 × 8192 bytes, 64 MiB.
bool isSide(double value)
{
    return std::isfinite(value) && value >= 1 && value <= ZVBitmapBrushBuffer::maximumSide;
}

// An archived integer; none for any other type, so a string or a float
// never passes for a size.
std::optional<qlonglong> integerEntry(const QVariantMap& archive, const QString& key)
{
    const QVariant value = archive.value(key);
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

// m_data's size uses m_rowBytes, so m_rowBytes must stay declared before m_data in the class:
// members are initialised in declaration order.
ZVBitmapBrushBuffer::ZVBitmapBrushBuffer(ConstructionKey, std::uint32_t width, std::uint32_t height)
    : m_width(width)
    , m_height(height)
    , m_rowBytes(rowBytesForWidth(width))
    , m_data(std::size_t(m_rowBytes) * height, 0)
{
}

ZVBitmapBrushBuffer::Pointer ZVBitmapBrushBuffer::initWithSize(platform::Size size)
{
    // Truncation comes before the range test: 0.9 becomes 0 and is refused, 8192.7 becomes 8192
    // and is accepted. Infinity and NaN become 0 and are refused too.
    const double width = std::isfinite(size.width) ? std::trunc(size.width) : 0;
    const double height = std::isfinite(size.height) ? std::trunc(size.height) : 0;
    if (!isSide(width) || !isSide(height))
        return nullptr;
    // make_shared needs a public constructor; the private key type keeps construction inside the
    // class.
    return std::make_shared<ZVBitmapBrushBuffer>(ConstructionKey(), std::uint32_t(width), std::uint32_t(height));
}

imagelib::BufferDescription ZVBitmapBrushBuffer::bufferDescription() const
{
    // Points into m_data without a copy, so the description must not outlive the tip. Height goes
    // before width.
    return {const_cast<std::uint8_t*>(m_data.data()), m_height, m_width, m_rowBytes};
}

QVariantMap ZVBitmapBrushBuffer::encodeWithCoder() const
{
    return {{"width", int(m_width)},
            {"height", int(m_height)},
            {"rowBytes", int(m_rowBytes)},
            {"data", QByteArray(reinterpret_cast<const char*>(m_data.data()), qsizetype(m_data.size()))}};
}

ZVBitmapBrushBuffer::Pointer ZVBitmapBrushBuffer::initWithCoder(const QVariantMap& archive)
{
    const auto width = integerEntry(archive, "width");
    const auto height = integerEntry(archive, "height");
    const auto rowBytes = integerEntry(archive, "rowBytes");
    const QVariant data = archive.value("data");
    if (!width || !height || !rowBytes || data.typeId() != QMetaType::QByteArray) {
        ZV_LOG("Brush tip archive: missing or mistyped entries");
        return nullptr;
    }
    // Row bytes have no upper limit here; the copy loop copes with a stride larger than the data.
    if (!isSide(double(*width)) || !isSide(double(*height)) || *rowBytes < *width) {
        ZV_LOG(QString("Brush tip archive: bad geometry %1 x %2, row bytes %3").arg(*width).arg(*height).arg(*rowBytes));
        return nullptr;
    }
    // Cannot be null, since both sides have just passed the test initWithSize makes.
    auto tip = initWithSize({double(*width), double(*height)});
    const QByteArray bytes = data.toByteArray();
    const auto available = std::size_t(bytes.size());
    const auto sourceRowBytes = std::size_t(*rowBytes);
    for (std::size_t y = 0; y < tip->height(); ++y) {
        // Dividing avoids overflow in y × sourceRowBytes. With 100 bytes, a stride of 40 and a
        // width of 40, row 2 starts at 80 and gets the last 20 bytes; at row 3, 100 / 3 = 33 is
        // below 40 and the loop ends.
        if (y != 0 && sourceRowBytes > available / y)
            break;
        const std::size_t start = y * sourceRowBytes;
        if (start >= available)
            break;
        const std::size_t count = std::min<std::size_t>(tip->width(), available - start);
        std::memcpy(tip->data() + y * tip->rowBytes(), bytes.constData() + start, count);
    }
    return tip;
}
