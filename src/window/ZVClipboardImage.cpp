/*
 * Offers one stored TIFF on the clipboard as TIFF, PNG or a Qt image, and turns clipboard data
 * back into a pixel buffer. Copying hands Qt an object that holds only the TIFF bytes;
 * retrieveData makes the other forms from them when a reader asks. Pasting goes the other way,
 * through bufferFromMimeData, which works on any QMimeData and needs no clipboard.
 */
#include "window/ZVClipboardImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <algorithm>

namespace {

const QMimeData* clipboardData()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

bool isImageType(const QString& mimeType) { return mimeType.startsWith(QLatin1String("image/")); }

bool withinPastedSides(const ZVImageBuffer::Pointer& buffer)
{
    return buffer && buffer->bufferWidth() <= ZVClipboardImage::maximumPastedSide
           && buffer->bufferHeight() <= ZVClipboardImage::maximumPastedSide;
}

} // namespace

ZVClipboardImage::ZVClipboardImage(QByteArray tiff) : m_tiff(std::move(tiff)) {}

void ZVClipboardImage::putTIFFData(const QByteArray& tiff)
{
    // QClipboard takes ownership of the object given to setMimeData, so nothing here deletes it.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(new ZVClipboardImage(tiff));
}

bool ZVClipboardImage::clipboardHasImage()
{
    const QMimeData* data = clipboardData();
    if (!data)
        return false;
    const QStringList formats = data->formats();
    return data->hasImage() || std::any_of(formats.begin(), formats.end(), isImageType);
}

ZVImageBuffer::Pointer ZVClipboardImage::pastedBuffer()
{
    const QMimeData* data = clipboardData();
    return data ? bufferFromMimeData(*data) : nullptr;
}

ZVImageBuffer::Pointer ZVClipboardImage::bufferFromMimeData(const QMimeData& data)
{
    ZVImageBuffer::Pointer buffer;
    const QStringList formats = data.formats();
    const auto imageType = std::find_if(formats.begin(), formats.end(), isImageType);
    // The choice goes by the offered formats alone: when TIFF is present but yields no buffer, the
    // other forms are not tried.
    if (data.hasFormat(tiffType))
        buffer = ZVImageBuffer::initWithTIFFData(data.data(tiffType), maximumPastedSide);
    else if (data.hasImage())
        buffer = ZVImageBuffer::initWithImage(qvariant_cast<QImage>(data.imageData()));
    else if (imageType != formats.end())
        buffer = ZVImageBuffer::initWithImage(QImage::fromData(data.data(*imageType)));
    // This also covers the branches that give the decoder no limit: a side of 30000 passes, 30001
    // gives null.
    return withinPastedSides(buffer) ? buffer : nullptr;
}

bool ZVClipboardImage::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

// Qt's own image type lets the editor's other readers (New from Clipboard)
// see the pixels too.
QStringList ZVClipboardImage::formats() const { return {tiffType, pngType, QStringLiteral("application/x-qt-image")}; }

QImage ZVClipboardImage::picture() const
{
    // The QImage below only points at this buffer's bytes, so copy() must give it its own before
    // the buffer goes out of scope.
    const ZVImageBuffer::Pointer pixels = ZVImageBuffer::initWithTIFFData(m_tiff);
    if (!pixels)
        return {};
    // The buffer's bytes are the picture's own byte order on this machine.
    return QImage(static_cast<const uchar*>(pixels->bytes()), int(pixels->bufferWidth()), int(pixels->bufferHeight()),
                  qsizetype(pixels->rowBytes()), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

QVariant ZVClipboardImage::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType == tiffType)
        return m_tiff;
    if (mimeType == pngType) {
        // The PNG is kept after the first request. It cannot go stale, since m_tiff never changes
        // after construction.
        if (m_png.isEmpty()) {
            QBuffer out(&m_png);
            out.open(QIODevice::WriteOnly);
            picture().save(&out, "PNG");
        }
        return m_png;
    }
    if (mimeType == QLatin1String("application/x-qt-image"))
        return picture();
    return {};
}
