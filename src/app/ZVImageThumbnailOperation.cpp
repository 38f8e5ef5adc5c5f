/*
 * Turns an image file into a thumbnail on whatever thread runs the operation, then posts the
 * result to the main thread. thumbnailOfFile does the work: it maps the file, picks the layered or
 * flat path by signature, and scales down what does not fit. The operation wraps this in a block
 * that checks for cancellation after decoding and again just before delivery. Failures travel as
 * null images, not errors, so the receiver is still called for them.
 */
#include "app/ZVImageThumbnailOperation.h"

#include "imagelib/ZVILResize.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVMFormat.h"
#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/OperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// The denominator matters to JPEG alone; the other formats decode at full size. An unlisted format
// yields no pages.
std::optional<opensave::DecodedPages> readFlatImage(opensave::FileBytes bytes, opensave::FileFormat format,
                                                    unsigned jpegScaleDenominator)
{
    using opensave::FileFormat;
    switch (format) {
    case FileFormat::jpeg: return opensave::readJPEG(bytes, true, jpegScaleDenominator);
    case FileFormat::png: return opensave::readPNG(bytes);
    case FileFormat::tiff: return opensave::readTIFF(bytes);
    case FileFormat::gif: return opensave::readGIF(bytes);
    case FileFormat::webp: return opensave::readWebP(bytes);
    case FileFormat::bmp: return opensave::readBMP(bytes);
    default: return std::nullopt;
    }
}

// The header says what decoding costs before any pixel is allocated.
QImage flatImage(opensave::FileBytes bytes, const QSize& largest)
{
    namespace property = ZVOS_ImageProperty;
    const std::optional<QVariantMap> properties = opensave::readImageProperties(bytes);
    if (!properties)
        return {};
    const double width = properties->value(property::PixelWidth).toDouble();
    const double height = properties->value(property::PixelHeight).toDouble();
    // The cap of 1.0 keeps small images from being enlarged.
    const double scale = std::min({largest.width() / width, largest.height() / height, 1.0});
    const opensave::FileFormat format = opensave::detectFormat(bytes);
    unsigned denominator = 1;
    // Halves the decoded size while it still covers the thumbnail. 1000 x 800 into 300 x 300 has
    // scale 0.3: 0.3 * 2 is within 1, so the denominator becomes 2, but 0.3 * 4 is not, so it
    // decodes at 500 x 400.
    while (format == opensave::FileFormat::jpeg && denominator < 8 && scale * denominator * 2 <= 1)
        denominator *= 2;
    // Counted in double, so huge header sizes cannot overflow. An 8000 x 6000 PNG counts 48
    // million and is refused, while a JPEG of that size read at 1/8 counts 750,000.
    const double decodedPixels = std::ceil(width / denominator) * std::ceil(height / denominator);
    if (decodedPixels > double(ZVImageThumbnailOperation::kMaximumThumbnailSourcePixels))
        return {};
    const std::optional<opensave::DecodedPages> pages = readFlatImage(bytes, format, denominator);
    if (!pages || pages->empty() || !(*pages)[0].pixels)
        return {};
    return opensave::imageOfPage((*pages)[0]);
}

QImage fittedImage(const QImage& image, const QSize& largest)
{
    if (image.width() <= largest.width() && image.height() <= largest.height())
        return image;
    // A very long image could round to nothing on its short side: 5000 x 10 into 100 x 100 gives a
    // height of 0, raised to 1 here.
    const QSize fitted = image.size().scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage reduced(fitted, image.format());
    if (reduced.isNull())
        return {};
    // Both buffers are premultiplied four-channel pixels in the same order.
    const imagelib::BufferDescription source{const_cast<uchar*>(image.constBits()), std::size_t(image.height()),
                                             std::size_t(image.width()), std::size_t(image.bytesPerLine())};
    const imagelib::BufferDescription destination{reduced.bits(), std::size_t(reduced.height()),
                                                  std::size_t(reduced.width()), std::size_t(reduced.bytesPerLine())};
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(source, destination, 5);
    return reduced;
}

} // namespace

QImage ZVImageThumbnailOperation::thumbnailOfFile(const QString& path, const QSizeF& maxSize)
{
    // Fractions are cut off, so a side below 1 becomes 0 and gives no thumbnail. This also keeps
    // zero sizes out of the scaling.
    const QSize largest(int(maxSize.width()), int(maxSize.height()));
    if (largest.isEmpty())
        return {};
    opensave::MappedFile file;
    if (!file.open(path))
        return {};
    // The content decides, not the file name. The layered preview is read again by path, the flat
    // image from the mapping, which must stay open until decoding ends.
    const QImage image = opensave::zvm::hasSignature(file.bytes())
        ? ZVOS_FileManager::ZVOSF_ZVM_PreviewImageForFileAtURL(QUrl::fromLocalFile(path))
        : flatImage(file.bytes(), largest);
    return image.isNull() ? image : fittedImage(image, largest);
}

std::shared_ptr<platform::Operation> ZVImageThumbnailOperation::operationWithURL(const QUrl& imageURL,
                                                                                const QSizeF& maxSize,
                                                                                QObject* target)
{
    QPointer<QObject> receiver(target);
    return operationWithURL(imageURL, maxSize, target, [receiver](const QImage& image) {
        // A direct call is right here, since the function already runs on the main thread and only
        // after the receiver was found alive.
        QMetaObject::invokeMethod(receiver.data(), "imageThumbnailLoaded", Qt::DirectConnection, Q_ARG(QImage, image));
    });
}

std::shared_ptr<platform::Operation> ZVImageThumbnailOperation::operationWithURL(
    const QUrl& imageURL, const QSizeF& maxSize, QObject* context, std::function<void(const QImage&)> deliver)
{
    if (!context || !deliver)
        return nullptr;
    // The block needs the operation that is still being built around it, so it gets a shared slot,
    // filled before the operation is returned. The slot holds a weak pointer, as a strong one
    // would make the operation and its block keep each other alive.
    auto self = std::make_shared<std::weak_ptr<platform::Operation>>();
    QPointer<QObject> receiver(context);
    auto operation = platform::Operation::withBlock([self, imageURL, maxSize, receiver, deliver] {
        const QImage image = thumbnailOfFile(imageURL.toLocalFile(), maxSize);
        const std::shared_ptr<platform::Operation> running = self->lock();
        if (!running || running->isCancelled())
            return;
        // The receiver may go on the main thread at any time, so it is only
        // looked at there; cancelling happens there too, so the check there
        // decides: a thumbnail of a scene that is gone is dropped unseen.
        std::weak_ptr<platform::Operation> weak = running;
        // The application object lives on the main thread, so queuing to it moves the call there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, weak, image, deliver] {
                const std::shared_ptr<platform::Operation> operation = weak.lock();
                // An operation already released by then counts as not cancelled, and its image is
                // still delivered.
                if (!receiver || (operation && operation->isCancelled()))
                    return;
                deliver(image);
            },
            Qt::QueuedConnection);
    });
    *self = operation;
    return operation;
}
