/*
 * Shows one image in a widget and replaces it with what is dropped there. A drag is first judged
 * by offersImage() from its formats alone; the data is read and decoded only at the drop, in
 * performDragOperation(). Files and raw image data both go through imageFromData(), which picks a
 * reader by the detected format. The current image changes only after a decode succeeds, and
 * concludeDragOperation() runs last, when the new image is in place.
 */
#include "controls/ZVPlatformImageView.h"

#include "model/ZVLayerPixelsHolder.h"
#include "opensave/FlatImageReaders.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cstring>
#include <optional>
#include <span>

namespace {

// The format comes from the bytes, not from a file name or MIME type, so a PNG named as a JPEG
// still goes to the PNG reader.
std::optional<opensave::DecodedPages> decode(opensave::FileBytes bytes)
{
    switch (opensave::detectFormat(bytes)) {
    case opensave::FileFormat::jpeg:
        return opensave::readJPEG(bytes);
    case opensave::FileFormat::png:
        return opensave::readPNG(bytes);
    case opensave::FileFormat::tiff:
        return opensave::readTIFF(bytes);
    case opensave::FileFormat::gif:
        return opensave::readGIF(bytes);
    case opensave::FileFormat::webp:
        return opensave::readWebP(bytes);
    case opensave::FileFormat::bmp:
        return opensave::readBMP(bytes);
    // PDF is recognised but not decoded here, so it ends like an unknown format, with no pages.
    case opensave::FileFormat::pdf:
    case opensave::FileFormat::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

ZVPlatformImageView::ZVPlatformImageView(QWidget* parent) : QWidget(parent)
{
    // No focus ring, and no keyboard focus to draw one for.
    setFocusPolicy(Qt::NoFocus);
    // Matches the initial m_editable; setEditable() changes the two together.
    setAcceptDrops(true);
}

void ZVPlatformImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ZVPlatformImageView::setImageScaling(ImageScaling scaling)
{
    m_imageScaling = scaling;
    update();
}

void ZVPlatformImageView::setEditable(bool editable)
{
    m_editable = editable;
    setAcceptDrops(editable);
}

QByteArray ZVPlatformImageView::TIFFRepresentation() const { return TIFFRepresentationOf(m_image); }

QByteArray ZVPlatformImageView::TIFFRepresentationOf(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const std::size_t rowLength = std::size_t(rgba.width()) * 4;
    return ZVLayerPixelsHolder::tiffDataWithRowBands(
        std::uint32_t(rgba.width()), std::uint32_t(rgba.height()),
        [&](std::size_t first, std::size_t rows, std::uint8_t* rgbaRows) {
            for (std::size_t row = 0; row < rows; ++row)
                std::memcpy(rgbaRows + row * rowLength, rgba.constScanLine(int(first + row)), rowLength);
        });
}

QImage ZVPlatformImageView::imageFromData(const QByteArray& data)
{
    const opensave::FileBytes bytes(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    std::optional<opensave::DecodedPages> pages = decode(bytes);
    if (!pages || pages->empty() || !pages->front().pixels)
        return {};
    const opensave::DecodedPage& page = pages->front();
    // Readers deliver either byte order. ARGB32 is stored as blue, green, red, alpha on
    // little-endian machines; choosing the wrong format would swap red and blue.
    const QImage::Format format = page.blueGreenRedAlpha ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGBA8888_Premultiplied;
    // The reader's buffer goes with the page: the image keeps a copy.
    return QImage(page.pixels.get(), int(page.width), int(page.height), qsizetype(page.rowBytes), format).copy();
}

QRectF ZVPlatformImageView::imageRect() const
{
    const QRectF bounds = rect();
    if (m_image.isNull() || bounds.isEmpty())
        return {};
    const QSizeF size = m_image.size();
    QSizeF drawn = size;
    // In a 100 by 100 view, ProportionallyDown shrinks a 200 by 100 image to 100 by 50 at (0, 25),
    // while a 40 by 20 image keeps its size at (30, 40). ProportionallyUpOrDown would enlarge the
    // latter to 100 by 50.
    switch (m_imageScaling) {
    case ImageScaling::AxesIndependently:
        return bounds;
    case ImageScaling::None:
        break;
    case ImageScaling::ProportionallyDown:
        if (size.width() <= bounds.width() && size.height() <= bounds.height())
            break;
        [[fallthrough]];
    case ImageScaling::ProportionallyUpOrDown:
        drawn = size.scaled(bounds.size(), Qt::KeepAspectRatio);
        break;
    }
    return {bounds.center().x() - drawn.width() / 2, bounds.center().y() - drawn.height() / 2, drawn.width(),
            drawn.height()};
}

bool ZVPlatformImageView::performDragOperation(const QMimeData& data)
{
    QImage decoded;
    // Files come before raw data. A URL that is not local, cannot be opened or does not decode is
    // passed over and the next one tried; the formats below matter only if no file gave an image.
    for (const QUrl& url : data.urls()) {
        QFile file(url.toLocalFile());
        if (url.isLocalFile() && file.open(QIODevice::ReadOnly))
            decoded = imageFromData(file.readAll());
        if (!decoded.isNull())
            break;
    }
    for (const QString& format : data.formats()) {
        if (!decoded.isNull())
            break;
        if (format.startsWith(QLatin1String("image/")))
            decoded = imageFromData(data.data(format));
    }
    if (decoded.isNull())
        return false;
    setImage(decoded);
    return true;
}

bool ZVPlatformImageView::offersImage(const QMimeData* data) const
{
    if (!m_editable || !data)
        return false;
    // Any URL is enough here, without looking at the file, so an accepted drag can still fail at
    // the drop.
    if (data->hasUrls())
        return true;
    for (const QString& format : data->formats()) {
        if (format.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

void ZVPlatformImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void ZVPlatformImageView::dragEnterEvent(QDragEnterEvent* event)
{
    if (offersImage(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZVPlatformImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (offersImage(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZVPlatformImageView::dropEvent(QDropEvent* event)
{
    // The offer is tested again before anything is read; a refused or undecodable drop is ignored
    // and concludeDragOperation() is not called.
    if (!offersImage(event->mimeData()) || !performDragOperation(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    concludeDragOperation();
}
