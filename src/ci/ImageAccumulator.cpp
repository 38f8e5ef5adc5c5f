/*
 * Keeps one block of pixels that is drawn into in place and handed out as images without copying.
 * Each image shares ownership of the block, and the block's reference count tells the next change
 * whether it must move to a block of its own first. An empty or infinite extent gets no block, so
 * drawing and clearing then do nothing and reading gives the empty image.
 */
#include "ci/ImageAccumulator.h"

#include "ci/ImageNode.h"
#include "platform/Log.h"

#include <cstring>

namespace ci {

struct ImageAccumulator::Private {
    PixelRect extent;
    PixelFormat format = PixelFormat::RGBAf;
    std::shared_ptr<const Context> context;
    std::shared_ptr<std::byte[]> storage;
    std::ptrdiff_t rowBytes = 0;

    std::size_t byteCount() const { return std::size_t(rowBytes) * std::size_t(extent.height); }

    // Snapshots share the storage; the first change after one copies it.
    void makeStorageUnique()
    {
        if (storage.use_count() <= 1)
            return;
        // The copy brings over the old pixels because a change may touch only part of the extent.
        std::shared_ptr<std::byte[]> copy(new std::byte[byteCount()]);
        std::memcpy(copy.get(), storage.get(), byteCount());
        storage = std::move(copy);
    }
};

ImageAccumulator::ImageAccumulator(const Rect& extent, PixelFormat format)
    : ImageAccumulator(extent, format, std::make_shared<const Context>())
{
}

ImageAccumulator::ImageAccumulator(const Rect& extent, PixelFormat format, std::shared_ptr<const Context> context)
    : d_(std::make_unique<Private>())
{
    if (format != PixelFormat::RGBAf && format != PixelFormat::RGBA16 && format != PixelFormat::ARGB8) {
        ZV_LOG(QStringLiteral("Image accumulator: unsupported storage format; RGBA float used"));
        format = PixelFormat::RGBAf;
    }
    d_->extent = isInfiniteRect(extent) ? PixelRect() : pixelsTouchedBy(extent);
    if (isInfiniteRect(extent))
        ZV_LOG(QStringLiteral("Image accumulator: an infinite extent holds no pixels"));
    d_->format = format;
    d_->context = context ? std::move(context) : std::make_shared<const Context>();
    // Rows are padded to a multiple of 64 bytes: 5 RGBAf pixels take 80 bytes, so rowBytes is 128.
    d_->rowBytes = (std::ptrdiff_t(d_->extent.width) * bytesPerPixel(format) + 63) / 64 * 64;
    if (d_->byteCount() > 0) {
        d_->storage.reset(new std::byte[d_->byteCount()]);
        std::memset(d_->storage.get(), 0, d_->byteCount());
    }
}

ImageAccumulator::~ImageAccumulator() = default;

Rect ImageAccumulator::extent() const
{
    return d_->extent.isEmpty() ? nullRect() : d_->extent.toRect();
}

PixelFormat ImageAccumulator::format() const
{
    return d_->format;
}

Image ImageAccumulator::image() const
{
    if (!d_->storage)
        return Image::emptyImage();
    const std::byte* bytes = d_->storage.get();
    // The owner passed here shares the count of storage, which is how makeStorageUnique and clear
    // see that a snapshot is alive.
    const Image pixels = Image::imageWithBitmap(bytes, d_->rowBytes, d_->extent.width, d_->extent.height, d_->format,
                                                std::shared_ptr<const void>(d_->storage, bytes));
    // The bitmap's extent starts at (0, 0), so it is moved to where the accumulator lies.
    return pixels.imageByApplyingTransform(AffineTransform::translation(d_->extent.x, d_->extent.y));
}

void ImageAccumulator::setImage(const Image& image)
{
    setImage(image, d_->extent.toRect());
}

void ImageAccumulator::setImage(const Image& image, const Rect& dirtyRect)
{
    if (!d_->storage)
        return;
    // Clipping to the extent keeps every write below inside the storage.
    const PixelRect dirty = intersectPixelRects(pixelsTouchedBy(intersectRects(dirtyRect, infiniteRect())), d_->extent);
    if (dirty.isEmpty())
        return;
    // Must come before topLeft is taken, since it may replace the storage. When `image` is built
    // on this accumulator's own snapshot, the render then reads the old block while writing the
    // new one.
    d_->makeStorageUnique();
    // For an extent of rows 0 to 255 and dirty rows 10 to 19, topLeft lies 236 rows into the
    // storage.
    const int bpp = bytesPerPixel(d_->format);
    // The bitmap's first row is the extent's top row.
    std::byte* topLeft = d_->storage.get() + std::ptrdiff_t(d_->extent.maxY() - dirty.maxY()) * d_->rowBytes
        + std::ptrdiff_t(dirty.x - d_->extent.x) * bpp;
    if (image.isNull()) {
        // Cleared row by row, so pixels beside the dirty rectangle keep their values.
        for (int row = 0; row < dirty.height; ++row)
            std::memset(topLeft + std::ptrdiff_t(row) * d_->rowBytes, 0, std::size_t(dirty.width) * std::size_t(bpp));
        return;
    }
    d_->context->render(image, topLeft, d_->rowBytes, dirty.toRect(), d_->format, d_->context->workingColorSpace());
}

void ImageAccumulator::clear()
{
    if (!d_->storage)
        return;
    // A shared block is replaced, not copied, as its contents are about to be zeroed; snapshots
    // keep the old one.
    if (d_->storage.use_count() > 1)
        d_->storage.reset(new std::byte[d_->byteCount()]);
    std::memset(d_->storage.get(), 0, d_->byteCount());
}

} // namespace ci
