// The pictures of layers for the palettes: a bitmap layer's thumbnail (grey
// for masks), drawn inline the first time and on a low-priority thread
// later, and a group's stack of its children's thumbnails.

#include "model/IMBitmapLayer.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/ZVILResize.h"
#include "model/IMCIHelpers.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "platform/OperationQueue.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace {

// Layer offsets are stored on a scale of 0 to 40 on both axes, whatever the shape of the canvas. A
// group converts them back to its own box before drawing.
constexpr double kThumbnailBox = 40;
constexpr double kLargestThumbnailSource = 64000;
constexpr double kBackgroundThreadPriority = 0.1;
// The fade in a group's stack takes off a tenth per child, so the tenth and last one is still
// drawn at 0.1 opacity. A higher limit would bring the opacity to zero.
constexpr int kMostStackedChildren = 10;

// Redraws of different layers run side by side. Never destroyed: a redraw
// still waiting for the main thread at exit must not be waited for.
platform::OperationQueue& thumbnailQueue()
{
    static auto* queue = new platform::OperationQueue(QStringLiteral("Layer thumbnails queue"));
    return *queue;
}

bool isMainThread()
{
    // Without an application object there is no event loop to post to, so the calling thread
    // counts as the main one and work runs in place.
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void performOnMainThreadAndWait(const std::function<void()>& work)
{
    // A blocking queued call to the caller's own thread would deadlock, so work already on the
    // main thread is run directly.
    if (isMainThread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

// A layer is destroyed on the main thread, even when a redraw held the last
// reference to it.
void releaseOnMainThread(std::shared_ptr<IMBitmapLayer> layer)
{
    // On the main thread the parameter can simply go out of scope, which drops the reference in
    // the right place.
    if (!layer || isMainThread())
        return;
    // The reference moves into the queued block and is dropped when the main thread's event loop
    // runs it. The worker does not wait for that.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [layer = std::move(layer)]() mutable { layer.reset(); }, Qt::QueuedConnection);
}

// The QImage wraps the buffer's bytes without copying them, so the buffer must outlive the image.
// That is why the redraw also hands the buffer to the thumbnail.
QImage imageOverBuffer(const ZVImageBuffer& buffer)
{
    return QImage(static_cast<const uchar*>(buffer.bytes()), int(buffer.bufferWidth()), int(buffer.bufferHeight()),
                  qsizetype(buffer.rowBytes()), QImage::Format_RGBA8888_Premultiplied);
}

// The background of a child's place in a group's stack: a light checkerboard.
void drawThumbnailBackground(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, QColor(255, 255, 255));
    constexpr int square = 4;
    for (int y = 0; y * square < int(rect.height()); ++y) {
        // Odd rows start one square in: row 0 paints at 0, 8, 16 and row 1 at 4, 12, 20. Squares
        // that cross the right or bottom edge are clipped to the rect.
        for (int x = (y % 2); x * square < int(rect.width()); x += 2) {
            painter.fillRect(QRectF(rect.x() + x * square, rect.y() + y * square, square, square)
                                 .intersected(rect),
                             QColor(204, 204, 204));
        }
    }
}

// The picture of a group with nothing to show.
ZVThumbnailImage::Pointer emptyGroupThumbnail(platform::Size size)
{
    // At least one pixel each way, since a QImage of zero width or height is null and cannot be
    // painted on.
    QImage image(std::max(1, int(size.width)), std::max(1, int(size.height)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the image is handed
        // on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(160, 160, 160), 1));
        painter.setBrush(QColor(160, 160, 160, 60));
        painter.drawRoundedRect(QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }
    auto thumbnail = std::make_shared<ZVThumbnailImage>(image);
    thumbnail->setFlipped(true);
    // The mark lets an enclosing group leave this picture out of its own stack.
    thumbnail->setIsEmptyGroupImage(true);
    return thumbnail;
}

} // namespace

// A bitmap layer's thumbnail.

ZVThumbnailImage::Pointer IMBitmapLayer::thumbnailWithImageSize(platform::Size imageSize,
                                                                ZVThumbnailDelegate* delegate)
{
    const platform::Point origin = layerOrigin();
    // A change of pixels, a new canvas size or a missing picture calls for a redraw. A move alone
    // is handled below by shifting the offset of the existing picture.
    const bool needsRedraw =
        m_lastDirtyOp > m_lastThumbnailUpdate || imageSize != m_lastThumbnailSize || !m_thumbnail;
    if (!needsRedraw) {
        // A layer that only moved gets a new offset.
        if (origin != m_lastOriginUsedForThumbnail) {
            _setOffsetOfThumbnailImage(*m_thumbnail, origin, imageSize);
            m_lastOriginUsedForThumbnail = origin;
        }
        return m_thumbnail;
    }

    m_lastThumbnailSize = imageSize;
    // Stamped before the redraw is done, so that further calls without a new edit return the old
    // picture and do not queue the same work again.
    m_lastThumbnailUpdate = currentTime();
    // All that the redraw needs is gathered here, on the calling thread. The shared pointer keeps
    // the layer alive until the redraw is over, so the layer must itself be owned by a shared
    // pointer.
    ThumbnailRequest request{imageSize, delegate, m_layerPixelsHolder->_imageBufferForThumbnail(), layerRect(),
                             std::static_pointer_cast<IMBitmapLayer>(shared_from_this())};
    m_lastOriginUsedForThumbnail = origin;

    // With no earlier picture to show meanwhile, the first one is drawn before returning. It is
    // still null if the redraw gives up.
    if (!m_thumbnail) {
        _threadedThumbnailRedrawWithInfo(request);
        return m_thumbnail;
    }
    const auto operation = platform::Operation::withBlock([request = std::move(request)]() mutable {
        request.layer->_threadedThumbnailRedrawWithInfo(request);
        releaseOnMainThread(std::move(request.layer));
    });
    operation->setThreadPriority(kBackgroundThreadPriority);
    thumbnailQueue().addOperation(operation);
    // This is the previous picture; the delegate is told when the new one has replaced it.
    return m_thumbnail;
}

void IMBitmapLayer::_threadedThumbnailRedrawWithInfo(const ThumbnailRequest& request)
{
    // The lock is tried, not waited for: a worker holds it while it waits for the main thread, so
    // a main thread blocked here could never let that worker finish.
    std::unique_lock lock(m_thumbnailUpdateLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;

    const bool grey = dynamic_cast<const IMLayerMaskProtocol*>(this) != nullptr;
    const platform::Rect rect = request.layerRect;
    const platform::Size canvas = request.imageSize;
    if (!grey && (rect.size.width > kLargestThumbnailSource || rect.size.height > kLargestThumbnailSource))
        return;
    if (!request.imageBuffer || canvas.width <= 0 || canvas.height <= 0)
        return;

    const platform::Size box = _thumbnailSizeFromImageSize(canvas);
    // The layer takes the same share of the box as of the canvas, rounded up. With a 1280 by 640
    // canvas and a 40 by 20 box, a 100 by 50 layer gives 3.125 by 1.5625, hence 4 by 2 pixels.
    double width = std::ceil(float(box.width) / float(canvas.width) * float(rect.size.width));
    double height = std::ceil(float(box.height) / float(canvas.height) * float(rect.size.height));
    // Very thin or empty ordinary layers still get one pixel each way. Masks skip this, so an
    // empty mask ends at the null buffer below.
    if (!grey) {
        width = std::max(1.0, width);
        height = std::max(1.0, height);
    }
    // A mask of no pixels has no picture to draw.
    const ZVImageBuffer::Pointer buffer =
        width >= 1 && height >= 1 ? ZVImageBuffer::initWithSize({width, height}) : nullptr;
    if (!buffer)
        return;
    _thumbnailScaleSource(request.imageBuffer->bufferDescription(), buffer->bufferDescription());
    // The swap works in place on the scaled pixels, so that their order matches the RGBA format
    // named in imageOverBuffer. Doing it after scaling touches far fewer pixels when the layer is
    // reduced.
    imagelib::permuteChannels(buffer->bufferDescription(), buffer->bufferDescription(),
                              imagelib::kSwapFirstAndThirdChannel);
    // The grey value must be taken after the swap, because the luminance depends on which channel
    // is which. The fourth byte, alpha, is left as it is.
    if (grey) {
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
            std::uint8_t* pixel = buffer->bufferDescription().row(y);
            for (std::size_t x = 0; x < buffer->bufferWidth(); ++x, pixel += 4)
                pixel[0] = pixel[1] = pixel[2] = std::uint8_t(IMMaskLuminance(pixel[0], pixel[1], pixel[2]));
        }
    }

    auto thumbnail = std::make_shared<ZVThumbnailImage>(imageOverBuffer(*buffer));
    thumbnail->setBuffer(buffer);
    thumbnail->setFlipped(true);
    thumbnail->setSize({width, height});
    _setOffsetOfThumbnailImage(*thumbnail, rect.origin, canvas);

    // The palettes see the new picture before the lock is given back.
    performOnMainThreadAndWait([&] {
        // The block uses this function's locals by reference, which holds because the caller waits
        // for it. Replacing m_thumbnail here keeps that write on the main thread.
        _thumbnailThreadCallback(thumbnail);
        if (request.delegate)
            request.delegate->thumbnailChangedOfLayer(request.layer);
    });
}

void IMBitmapLayer::_thumbnailScaleSource(const imagelib::BufferDescription& source,
                                          const imagelib::BufferDescription& dest)
{
    if (source.isEmpty() || dest.isEmpty())
        return;
    // Equal sizes count as reducing; growth in either direction selects the other mode.
    const bool reduces = dest.width <= source.width && dest.height <= source.height;
    ZVILResize::sharedInstance()->imageLibScaleRGBA8888(source, dest, reduces ? 3 : 0);
}

void IMBitmapLayer::_setOffsetOfThumbnailImage(ZVThumbnailImage& image, platform::Point withLayerOrigin,
                                               platform::Size area)
{
    // On a 1280 by 640 canvas, an origin of 320, 160 gives 10, 10: a quarter of the way along each
    // axis.
    image.setOffset({std::round(float(withLayerOrigin.x) / float(area.width) * float(kThumbnailBox)),
                     std::round(float(kThumbnailBox) * float(withLayerOrigin.y) / float(area.height))});
}

void IMBitmapLayer::_thumbnailThreadCallback(const ZVThumbnailImage::Pointer& image)
{
    if (image == m_thumbnail)
        return;
    m_lastThumbnailUpdate = currentTime();
    m_thumbnail = image;
}

// A group's stacked thumbnail.

ZVThumbnailImage::Pointer IMGroupLayer::thumbnailWithImageSize(platform::Size imageSize, ZVThumbnailDelegate* delegate)
{
    if (m_lastDirtyOp > m_lastThumbnailUpdate) {
        m_cachedThumbnail.reset();
        LayerList remaining;
        for (const IMBaseLayer::Pointer& child : m_sublayers) {
            if (!child->isVisible() || child->opacity() == 0)
                continue;
            // Asking a child may start its redraw, and nested groups build their own stacks here.
            // A child without a picture yet stays in the list and keeps its place.
            const ZVThumbnailImage::Pointer picture = child->thumbnailWithImageSize(imageSize, delegate);
            if (picture && picture->isEmptyGroupImage())
                continue;
            remaining.push_back(child);
        }

        const platform::Size box = _thumbnailSizeFromImageSize(imageSize);
        // No remaining children gives -1 and skips the drawing; twelve give 9, so the last two are
        // left out.
        const int last = std::min(int(remaining.size()) - 1, kMostStackedChildren - 1);
        if (last >= 0) {
            const double tw = box.width;
            const double th = box.height;
            // Each child sits 4 pixels further right and down than the one before, and 2 more
            // leave room for the shadow. Three children in a 40 by 20 box need 50 by 30.
            QImage image(int(tw) + 4 * last + 2, int(th) + 4 * last + 2, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            int drawn = 0;
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // The topmost child is drawn last, in front.
                for (int i = last; i >= 0; --i) {
                    const IMBaseLayer::Pointer& child = remaining[std::size_t(i)];
                    const ZVThumbnailImage::Pointer picture = child->thumbnailWithImageSize(imageSize, delegate);
                    if (!picture || picture->image().isNull())
                        continue;
                    const double d = 4.0 * i;
                    const double fraction = double(1.0f - 0.1f * float(i));
                    const platform::Size size = picture->size();
                    platform::Point offset = picture->offset();
                    if (offset.x != 0)
                        offset.x = std::round(float(offset.x) / float(kThumbnailBox) * float(tw));
                    // A stored 10 becomes 5 in a box 20 high.
                    if (offset.y != 0)
                        offset.y = std::round(float(offset.y) / float(kThumbnailBox) * float(th));
                    // Only the part of the picture inside the box is drawn. With an offset of -5
                    // and a width of 20, placed starts at 0 and is 15 wide, and source starts 5
                    // into the picture.
                    const platform::Rect placed =
                        platform::intersectionRect({0, 0, tw, th}, {offset, size});
                    if (placed == platform::zeroRect)
                        continue;
                    platform::Rect source{placed.origin.x - offset.x, placed.origin.y - offset.y, placed.size.width,
                                          placed.size.height};
                    if (child->isTextLayer()) {
                        // This moves the source to the middle of a 40-unit picture: a part 10 wide
                        // starts 15 further in.
                        source.origin.x -= (placed.size.width - kThumbnailBox) / 2;
                        source.origin.y -= (placed.size.height - kThumbnailBox) / 2;
                    }

                    const QRectF cell(d, d, tw, th);
                    // A nested group's picture already contains the cells of its children, so it
                    // gets no shadow or background of its own.
                    if (!child->isGroupLayer()) {
                        // A soft shadow below the cell, then its background.
                        painter.setOpacity(1.0);
                        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                        painter.fillRect(cell.translated(0, 1).adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 38));
                        painter.fillRect(cell.translated(0, 1), QColor(0, 0, 0, 77));
                        painter.setOpacity(fraction);
                        // In this mode the front cell, at full opacity, replaces the shadow
                        // beneath it; the fainter cells behind mix with what is already there.
                        painter.setCompositionMode(QPainter::CompositionMode_Source);
                        drawThumbnailBackground(painter, cell);
                    }
                    // The picture's points may hold more pixels (a group's stack).
                    const double scaleX = double(picture->image().width()) / std::max(1.0, size.width);
                    const double scaleY = double(picture->image().height()) / std::max(1.0, size.height);
                    painter.setOpacity(fraction);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.drawImage(QRectF(placed.origin.x + d, placed.origin.y + d, placed.size.width,
                                             placed.size.height),
                                      picture->image(),
                                      QRectF(source.origin.x * scaleX, source.origin.y * scaleY,
                                             source.size.width * scaleX, source.size.height * scaleY));
                    ++drawn;
                }
            }
            auto stacked = std::make_shared<ZVThumbnailImage>(image);
            // The size leaves out the steps between children, so a 50 by 30 image reports 42 by
            // 22. An enclosing group thereby shrinks the whole stack to about one cell.
            stacked->setSize({tw + 2, th + 2});
            m_lastThumbnailUpdate = currentTime();
            if (drawn > 0)
                m_cachedThumbnail = std::move(stacked);
        }
    }
    // Reached with no cached picture when no child remained or none could be drawn.
    if (!m_cachedThumbnail)
        m_cachedThumbnail = emptyGroupThumbnail({kThumbnailBox, kThumbnailBox});
    return m_cachedThumbnail;
}
