#pragma once

// Makes the thumbnail of an image file on a worker: a layered file's
// preview, or a flat file's first image, scaled to fit the largest size. The
// image goes to the target's imageThumbnailLoaded(QImage) slot (or to the
// given function) on the main thread without the worker waiting, unless the
// operation was cancelled by then; a file that gives no image delivers a
// null image. Files on disk are outside input: a damaged one, or one whose
// header claims more than kMaximumThumbnailSourcePixels to decode, gives no
// image.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {
class Operation;
}

class ZVImageThumbnailOperation {
public:
    // What a thumbnail may decode before it is scaled (a JPEG decodes at 1/2,
    // 1/4 or 1/8 of its size when that still covers the thumbnail).
    static constexpr std::size_t kMaximumThumbnailSourcePixels = std::size_t(1) << 25;

    // No operation when the target is none.
    static std::shared_ptr<platform::Operation> operationWithURL(const QUrl& imageURL, const QSizeF& maxSize,
                                                                 QObject* target);
    // The image goes to `deliver` while the context lives.
    static std::shared_ptr<platform::Operation> operationWithURL(const QUrl& imageURL, const QSizeF& maxSize,
                                                                 QObject* context,
                                                                 std::function<void(const QImage&)> deliver);

    // The thumbnail itself, on the calling thread; null when the file gives none.
    static QImage thumbnailOfFile(const QString& path, const QSizeF& maxSize);
};
