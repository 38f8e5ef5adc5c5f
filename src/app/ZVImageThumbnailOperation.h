#pragma once

// Makes the thumbnail of an image file on a worker: a layered file's
// preview, or a flat file's first image, scaled to fit the largest size. The
// image goes to the target's imageThumbnailLoaded(QImage) slot on the main
// thread, unless the operation was cancelled by then; a file that gives no
// image delivers a null image.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <memory>

namespace platform {
class Operation;
}

class ZVImageThumbnailOperation {
public:
    // No operation when the target is none.
    static std::shared_ptr<platform::Operation> operationWithURL(const QUrl& imageURL, const QSizeF& maxSize,
                                                                 QObject* target);

    // The thumbnail itself, on the calling thread; null when the file gives none.
    static QImage thumbnailOfFile(const QString& path, const QSizeF& maxSize);
};
