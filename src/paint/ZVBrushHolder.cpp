/*
 * Keeps a brush's thumbnail in two forms, PNG bytes and decoded picture. Bytes coming in go
 * through thumbnailFromData, which reads the size from the PNG header before it lets Qt decode; a
 * picture coming in is encoded by dataFromThumbnail. Refused bytes or a null picture leave both
 * old forms in place.
 */
#include "paint/ZVBrushHolder.h"

#include "platform/Log.h"

#include <QBuffer>

#include <array>
#include <cstring>

namespace {

constexpr std::array<unsigned char, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, the header chunk's length and type, width and height.
constexpr qsizetype pngHeaderBytes = 24;

// The bytes are read unsigned, so values above 127 do not spread a sign bit: 00 00 00 1C gives 28.
quint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

QImage refuse(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return {};
}

} // namespace

ZVBrushHolder::Pointer ZVBrushHolder::create() { return std::make_shared<ZVBrushHolder>(ConstructionKey()); }

void ZVBrushHolder::setThumbnailData(const QByteArray& data)
{
    QString reason;
    QImage decoded = thumbnailFromData(data, &reason);
    if (decoded.isNull()) {
        if (!data.isEmpty())
            ZV_LOG(QStringLiteral("Brush thumbnail ignored: %1").arg(reason));
        return;
    }
    // Set only after decoding has worked, and kept as given rather than encoded anew.
    m_thumbnailData = data;
    m_thumbnail = std::move(decoded);
}

void ZVBrushHolder::setThumbnail(const QImage& thumbnail)
{
    if (thumbnail.isNull())
        return;
    m_thumbnail = thumbnail;
    m_thumbnailData = dataFromThumbnail(thumbnail);
}

QImage ZVBrushHolder::thumbnail() const
{
    if (m_thumbnail.isNull() && !m_thumbnailData.isEmpty())
        m_thumbnail = thumbnailFromData(m_thumbnailData);
    return m_thumbnail;
}

QImage ZVBrushHolder::thumbnailFromData(const QByteArray& data, QString* reason)
{
    // The length test comes first, since the reads below reach as far as byte 23.
    if (data.size() < pngHeaderBytes || std::memcmp(data.constData(), pngSignature.data(), pngSignature.size()) != 0)
        return refuse(reason, QStringLiteral("not a PNG"));
    // After the 8 signature bytes come the chunk's length at 8, its type at 12, the width at 16
    // and the height at 20. An IHDR chunk holds 13 bytes.
    if (bigEndian32(data.constData() + 8) != 13 || std::memcmp(data.constData() + 12, "IHDR", 4) != 0)
        return refuse(reason, QStringLiteral("the PNG has no header chunk"));
    const quint32 width = bigEndian32(data.constData() + 16);
    const quint32 height = bigEndian32(data.constData() + 20);
    // Compared unsigned, so a huge width cannot pass as a negative number.
    if (width < 1 || height < 1 || width > quint32(thumbnailSide) || height > quint32(thumbnailSide))
        return refuse(reason, QStringLiteral("a PNG of %1 × %2 pixels").arg(width).arg(height));
    QImage image;
    // The decoded size must agree with the header values that passed the limit.
    if (!image.loadFromData(data, "PNG") || image.width() != int(width) || image.height() != int(height))
        return refuse(reason, QStringLiteral("a damaged PNG"));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray ZVBrushHolder::dataFromThumbnail(const QImage& thumbnail)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail.save(&buffer, "PNG"))
        return {};
    return data;
}
