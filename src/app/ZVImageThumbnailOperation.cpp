#include "app/ZVImageThumbnailOperation.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVMFormat.h"
#include "platform/OperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

std::optional<opensave::DecodedPages> readFlatImage(opensave::FileBytes bytes)
{
    using opensave::FileFormat;
    switch (opensave::detectFormat(bytes)) {
    case FileFormat::jpeg: return opensave::readJPEG(bytes);
    case FileFormat::png: return opensave::readPNG(bytes);
    case FileFormat::tiff: return opensave::readTIFF(bytes);
    case FileFormat::gif: return opensave::readGIF(bytes);
    case FileFormat::webp: return opensave::readWebP(bytes);
    case FileFormat::bmp: return opensave::readBMP(bytes);
    default: return std::nullopt;
    }
}

std::optional<opensave::DecodedPages> readLayeredPreview(opensave::FileBytes bytes)
{
    const opensave::zvm::ChunkList list = opensave::zvm::readChunks(bytes);
    if (!list.failure.isEmpty())
        return std::nullopt;
    for (const opensave::zvm::Chunk& chunk : list.chunks) {
        if (chunk.type == opensave::zvm::kPreviewChunk)
            return opensave::readPNG(chunk.payload);
    }
    return std::nullopt;
}

QImage imageOfPage(const opensave::DecodedPage& page)
{
    const QImage view(page.pixels.get(), int(page.width), int(page.height), qsizetype(page.rowBytes),
                      page.blueGreenRedAlpha ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_RGBA8888_Premultiplied);
    return view.copy();
}

} // namespace

QImage ZVImageThumbnailOperation::thumbnailOfFile(const QString& path, const QSizeF& maxSize)
{
    opensave::MappedFile file;
    if (!file.open(path))
        return {};
    const opensave::FileBytes bytes = file.bytes();
    const std::optional<opensave::DecodedPages> pages =
        opensave::zvm::hasSignature(bytes) ? readLayeredPreview(bytes) : readFlatImage(bytes);
    if (!pages || pages->empty() || !(*pages)[0].pixels)
        return {};
    QImage image = imageOfPage((*pages)[0]);
    const QSize largest(int(maxSize.width()), int(maxSize.height()));
    if (largest.isEmpty())
        return {};
    if (image.width() > largest.width() || image.height() > largest.height())
        image = image.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::shared_ptr<platform::Operation> ZVImageThumbnailOperation::operationWithURL(const QUrl& imageURL,
                                                                                const QSizeF& maxSize,
                                                                                QObject* target)
{
    if (!target)
        return nullptr;
    auto self = std::make_shared<std::weak_ptr<platform::Operation>>();
    QPointer<QObject> receiver(target);
    auto operation = platform::Operation::withBlock([self, imageURL, maxSize, receiver] {
        const QImage image = thumbnailOfFile(imageURL.toLocalFile(), maxSize);
        const std::shared_ptr<platform::Operation> running = self->lock();
        if (!running || running->isCancelled())
            return;
        // The receiver may go on the main thread at any time, so it is only
        // looked at there; cancelling happens there too, so the check there
        // decides: a thumbnail of a scene that is gone is dropped unseen.
        std::weak_ptr<platform::Operation> weak = running;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, weak, image] {
                const std::shared_ptr<platform::Operation> operation = weak.lock();
                if (!receiver || (operation && operation->isCancelled()))
                    return;
                QMetaObject::invokeMethod(receiver.data(), "imageThumbnailLoaded", Qt::DirectConnection,
                                          Q_ARG(QImage, image));
            },
            Qt::QueuedConnection);
    });
    *self = operation;
    return operation;
}
