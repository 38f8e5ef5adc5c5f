/*
 * Turns a seed point into a layer in two stages. The constructor writes the byte map once; each
 * beginNewOperationWithTolerance then queues a State::run, which fills a private copy of the map,
 * cuts the reached region out as a new layer and hands it to deliver. The map is not written after
 * construction, so fills running side by side read it without a lock. deliveryMutex puts the
 * delegate calls in order, and lastMutex guards the last result.
 */
#include "tools/ZVFloodFill.h"

#include "imagelib/ZVILComputerVision.h"
#include "imagelib/Planar.h"
#include "imagelib/ZVILConversion.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/OperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The difference between the seed and a pixel of four zero bytes is the seed's largest byte: {10,
// 200, 30, 255} gives 255. A seed of zeros gives 1 rather than 0, because 0 is the value the fill
// writes to mark reached pixels.
std::uint8_t transparentBlackValue(const ZVFloodFill::SeedColor& seed)
{
    return std::max<std::uint8_t>(1, *std::max_element(seed.begin(), seed.end()));
}

// Hands the last reference to the main thread, so a layer the canvas may
// still draw is never freed on a worker.
void releaseOnMainThread(std::shared_ptr<IMBitmapLayer> layer)
{
    if (!layer)
        return;
    // Without an application there is no queue to post to, and the reference is dropped on the
    // calling thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [layer = std::move(layer)]() mutable { layer.reset(); }, Qt::QueuedConnection);
}

} // namespace

// What the fills share with the flood fill; each queued fill holds it, so it
// outlives the flood fill when a fill is still finishing.
struct ZVFloodFill::State {
    ZVFloodFill* owner = nullptr;
    platform::Rect fillRect;
    platform::Point seedPointInMask;
    std::size_t maskWidth = 0;
    std::size_t maskHeight = 0;
    std::size_t rowBytes = 0;
    std::int32_t scratchLength = 0;
    SeedColor seedColor{};
    std::shared_ptr<std::uint8_t[]> mask;
    std::function<void(int)> beforeDeliveryHook;

    // Fills are numbered when queued: two workers can start them in either
    // order, so a start time would let an older fill pass for the newest.
    std::uint64_t queuedCount = 0;

    // The delivery step: order compare, delegate call and last layer.
    std::mutex deliveryMutex;
    // Orders start at 1, so 0 lets the first delivery through.
    std::uint64_t lastDeliveredOrder = 0;
    ZVFloodFillDelegate* delegate = nullptr;

    // Separate from deliveryMutex, so the delegate can read the last result from inside its
    // callback, while deliveryMutex is held.
    mutable std::mutex lastMutex;
    std::shared_ptr<IMBitmapLayer> lastFilledLayer;
    std::int32_t lastFilledLayerTolerance = 0;

    void run(platform::Operation& operation, int tolerance, std::uint64_t order);
    void deliver(std::shared_ptr<IMBitmapLayer> layer, std::uint64_t order, int tolerance);
};

float ZVFloodFill::magickLODValueFromZoom(float zoom)
{
    // Rounded first, then clamped: 0.333 gives 0.33, 0.02 gives 0.05 and 1.5 gives 1.
    const float value = std::round(zoom * 100.0f) / 100.0f;
    if (value > 1.0f)
        return 1.0f;
    if (value < 0.05f)
        return 0.05f;
    return value;
}

ZVFloodFill::SeedColor ZVFloodFill::getSeedColorFromLayer(const IMBitmapLayer& layer, platform::Point layerPoint)
{
    SeedColor color{};
    const platform::Size size = layer.layerSize();
    // Written as a negated test so that a NaN coordinate is rejected too.
    if (!(layerPoint.x >= 0 && layerPoint.y >= 0 && layerPoint.x < size.width && layerPoint.y < size.height))
        return color;
    const auto& holder = layer.layerPixelsHolder();
    ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    if (!buffer || !buffer->bytes())
        return color;
    // Fractions are cut off, so x 3.7 reads column 3. The buffer's own size is checked as well,
    // since the copy below relies on it and not on the layer's size.
    const std::size_t x = std::size_t(layerPoint.x), y = std::size_t(layerPoint.y);
    if (x >= buffer->bufferWidth() || y >= buffer->bufferHeight())
        return color;
    std::memcpy(color.data(), static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + x * 4, 4);
    return color;
}

ZVFloodFill::ZVFloodFill(platform::Rect fillRect, platform::Point seedPoint,
                         std::shared_ptr<IMBitmapLayer> sourceLayer, ZVFloodFillDelegate* delegate)
    : m_state(std::make_shared<State>())
    , m_fillQueue(std::make_unique<platform::OperationQueue>("Flood Fill Operation Queue", 2))
{
    State& s = *m_state;
    s.owner = this;
    s.fillRect = fillRect;
    // With a fill rectangle at (10, 20), a seed at (15, 26) becomes (5, 6) in the mask.
    s.seedPointInMask = {seedPoint.x - fillRect.origin.x, seedPoint.y - fillRect.origin.y};
    if (sourceLayer) {
        const platform::Point origin = sourceLayer->layerOrigin();
        s.seedColor = getSeedColorFromLayer(*sourceLayer, {seedPoint.x - origin.x, seedPoint.y - origin.y});
    }
    s.delegate = delegate;

    // Only whole pixels count and a negative size becomes 0: a width of 100.6 gives 100 mask
    // pixels, and then rows of 128 bytes.
    s.maskWidth = std::size_t(std::max(0.0, std::floor(fillRect.size.width)));
    s.maskHeight = std::size_t(std::max(0.0, std::floor(fillRect.size.height)));
    // One byte a pixel; rows rounded up to 64 bytes.
    s.rowBytes = (s.maskWidth + 63) & ~std::size_t(63);
    ZVILComputerVision::sharedInstance()->floodFillGetSize_Grad({double(s.maskWidth), double(s.maskHeight)},
                                                               &s.scratchLength);

    // An empty rectangle gives length 0; one byte is still allocated so that the mask has storage
    // to point at.
    const std::size_t maskLength = s.rowBytes * s.maskHeight;
    // Every byte is written below, so the allocation is not cleared first.
    s.mask = std::make_shared_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(maskLength, 1));
    // The width here is the full row, padding included, so that the fills below can reach the
    // padding.
    const imagelib::BufferDescription whole{s.mask.get(), s.maskHeight, s.rowBytes, s.rowBytes};
    const std::uint8_t outside = transparentBlackValue(s.seedColor);

    const auto& holder = sourceLayer ? sourceLayer->layerPixelsHolder() : nullptr;
    ZVImageBuffer::Pointer pixels = holder ? holder->_imageBuffer() : nullptr;
    std::size_t coveredX = 0, coveredY = 0, coveredWidth = 0, coveredHeight = 0;
    if (pixels && pixels->bytes()) {
        const platform::Point layerOrigin = sourceLayer->layerOrigin();
        const platform::Rect layerRect{layerOrigin,
                                       {double(pixels->bufferWidth()), double(pixels->bufferHeight())}};
        // Uses the floored mask size, not fillRect's own, so the covered part cannot run past the
        // mask's rows or columns.
        const platform::Rect inter =
            platform::intersectionRect({fillRect.origin, {double(s.maskWidth), double(s.maskHeight)}}, layerRect);
        coveredWidth = std::size_t(std::max(0.0, inter.size.width));
        coveredHeight = std::size_t(std::max(0.0, inter.size.height));
        if (coveredWidth > 0 && coveredHeight > 0) {
            coveredX = std::size_t(inter.origin.x - fillRect.origin.x);
            coveredY = std::size_t(inter.origin.y - fillRect.origin.y);
            // Source and mask start at the same image point. With the fill rectangle at (0, 0) and
            // the layer at (-5, 3), the overlap starts at (0, 3): column 5, row 0 of the layer and
            // column 0, row 3 of the mask.
            const imagelib::BufferDescription source{
                static_cast<std::uint8_t*>(pixels->bytes()) + std::size_t(inter.origin.x - layerOrigin.x) * 4 +
                    std::size_t(inter.origin.y - layerOrigin.y) * pixels->rowBytes(),
                coveredHeight, coveredWidth, pixels->rowBytes()};
            // The 1 is the lowest value written, which keeps 0 free as the fill's mark.
            imagelib::largestDifferenceToPlanar8(source, s.seedColor, 1,
                                                 {whole.row(coveredY) + coveredX, coveredHeight, coveredWidth,
                                                  s.rowBytes});
        } else {
            // With no overlap all the covered values are 0, and the second fill below sets the
            // whole mask.
            coveredWidth = coveredHeight = 0;
        }
    }
    // What the layer leaves uncovered, and the rows' padding, counts as
    // transparent black: the rows above and below, then each side.
    const std::size_t coveredEnd = coveredY + coveredHeight;
    // Together with the covered part these four write every byte. For a 10 by 8 mask covered in
    // columns 3 to 6 of rows 2 to 4, they set rows 0 and 1, rows 5 to 7, then columns 0 to 2 and 7
    // to 63 of the rows between.
    imagelib::setPlanar8({whole.data, coveredY, s.rowBytes, s.rowBytes}, outside);
    imagelib::setPlanar8({whole.row(coveredEnd), s.maskHeight - coveredEnd, s.rowBytes, s.rowBytes}, outside);
    imagelib::setPlanar8({whole.row(coveredY), coveredHeight, coveredX, s.rowBytes}, outside);
    imagelib::setPlanar8({whole.row(coveredY) + coveredX + coveredWidth, coveredHeight,
                          s.rowBytes - coveredX - coveredWidth, s.rowBytes},
                         outside);
}

ZVFloodFill::~ZVFloodFill()
{
    // Cancelling first keeps the wait short. A fill past its last cancellation check still calls
    // the delegate during the wait, so the delegate must be alive until then or have been cleared.
    m_fillQueue->cancelAllOperations();
    m_fillQueue->waitUntilAllOperationsAreFinished();
    {
        std::lock_guard lock(m_state->deliveryMutex);
        m_state->delegate = nullptr;
        m_state->owner = nullptr;
    }
    // Declared outside the lock's scope, so the layer is released after lastMutex is unlocked.
    std::shared_ptr<IMBitmapLayer> last;
    {
        std::lock_guard lock(m_state->lastMutex);
        last = std::move(m_state->lastFilledLayer);
    }
}

// Takes the mutex that is held during a delegate call, so it must not be called from inside
// floodFill: the mutex is not recursive.
void ZVFloodFill::setDelegate(ZVFloodFillDelegate* delegate)
{
    std::lock_guard lock(m_state->deliveryMutex);
    m_state->delegate = delegate;
}

void ZVFloodFill::beginNewOperationWithTolerance(std::uint8_t tolerance)
{
    // The first live fill is spared and the later ones are cancelled: with 1, 2 and 3 live,
    // queuing 4 cancels 2 and 3. Fill 1 can thus still deliver while tolerances keep arriving
    // during a drag.
    std::vector<std::shared_ptr<platform::Operation>> live;
    for (auto& operation : m_fillQueue->operations())
        if (!operation->isCancelled())
            live.push_back(operation);
    if (live.size() >= 2)
        for (std::size_t i = 1; i < live.size(); ++i)
            live[i]->cancel();

    // The counter has no lock, so fills must be queued from one thread.
    State& s = *m_state;
    const std::uint64_t order = ++s.queuedCount;
    // The block asks its own operation whether it was cancelled.
    auto holder = std::make_shared<std::weak_ptr<platform::Operation>>();
    // The block holds the State, not the flood fill. It reaches its operation through a weak
    // pointer, since a strong one would make the operation own itself through its block. The
    // holder is filled before addOperation, so the block finds it set.
    auto operation = platform::Operation::withBlock([state = m_state, tolerance, order, holder]() {
        if (auto op = holder->lock())
            state->run(*op, tolerance, order);
    });
    *holder = operation;
    operation->setUserValue(QVariantMap{
        {"toleranceMaskRect", s.fillRect.toQRectF()},
        {"temporaryFloodFillBufferLength", s.scratchLength},
        {"seedPointInMaskRect", s.seedPointInMask.toQPointF()},
        {"toleranceMaskRowBytes", qint32(s.rowBytes)},
        {"toleranceMask", QVariant::fromValue(static_cast<const void*>(s.mask.get()))},
    });
    m_fillQueue->addOperation(operation);
}

void ZVFloodFill::State::run(platform::Operation& operation, int tolerance, std::uint64_t order)
{
    if (operation.isCancelled())
        return;
    const std::size_t maskLength = rowBytes * maskHeight;
    // The fill overwrites the pixels it reaches with 0, and the shared mask must stay whole for
    // other fills.
    const auto copy = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(maskLength, 1));
    std::memcpy(copy.get(), mask.get(), maskLength);
    if (operation.isCancelled())
        return;

    platform::Rect region;
    const imagelib::BufferDescription planar{copy.get(), maskHeight, maskWidth, rowBytes};
    const bool seedInside = seedPointInMask.x >= 0 && seedPointInMask.y >= 0 && seedPointInMask.x < maskWidth &&
                            seedPointInMask.y < maskHeight;
    // A seed outside the mask still leads to a delivery, with a null layer, so an earlier result
    // does not stay current.
    if (!seedInside || maskWidth == 0 || maskHeight == 0) {
        region = {};
    } else if (tolerance >= 255) {
        // No byte difference exceeds 255, so every pixel is reached and the walk can be skipped.
        std::memset(copy.get(), 0, maskLength);
        region = {0, 0, double(maskWidth), double(maskHeight)};
    } else {
        // New value 0 lies outside every range (mask values start at 1), so
        // the fill needs no scratch.
        ZVILComputerVision::sharedInstance()->floodFillRange4ConPlanar(planar, seedPointInMask, 0, 0,
                                                                      std::uint8_t(tolerance), &region, nullptr);
    }
    if (operation.isCancelled())
        return;

    std::shared_ptr<IMBitmapLayer> layer;
    if (region.size.width >= 1 && region.size.height >= 1) {
        const auto width = std::size_t(region.size.width), height = std::size_t(region.size.height);
        // Starts at the region's corner in the copy: a region at (4, 2) with rows of 64 bytes
        // begins at byte 132.
        const imagelib::BufferDescription sub{
            copy.get() + std::size_t(region.origin.y) * rowBytes + std::size_t(region.origin.x), height, width,
            rowBytes};
        auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)}, false);
        if (operation.isCancelled() || !buffer)
            return;
        ZVILConversion& conversion = *ZVILConversion::sharedInstance();
        // Reached pixels are 0 and the others at least 1. The threshold leaves 0 and turns the
        // others into 255; the inversion then makes reached pixels 255 and the rest 0.
        conversion.imageLibThresholdGreaterPlanar(sub, 0, 255);
        conversion.imageLibInvertBuffer(sub);
        conversion.imageLibCopyPlanar8ToRGBA8888(sub, buffer->bufferDescription());
        if (operation.isCancelled())
            return;
        layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                     "Temp Magick Layer");
        // The region is in mask coordinates: with the fill rectangle at (10, 20), a region at (4,
        // 2) puts the layer at (14, 22).
        layer->setLayerOrigin(
            {fillRect.origin.x + region.origin.x, fillRect.origin.y + region.origin.y});
    }
    if (operation.isCancelled())
        return;
    if (beforeDeliveryHook)
        beforeDeliveryHook(tolerance);
    // The last check: a fill cancelled during the hook stops here, one cancelled later is held
    // back only by deliver's own tests.
    if (operation.isCancelled())
        return;
    deliver(std::move(layer), order, tolerance);
}

void ZVFloodFill::State::deliver(std::shared_ptr<IMBitmapLayer> layer, std::uint64_t order, int tolerance)
{
    std::lock_guard lock(deliveryMutex);
    // Without a delegate the last layer is not updated either.
    if (!delegate || !owner)
        return;
    // An older fill that finished after a newer one, empty or not.
    if (order <= lastDeliveredOrder)
        return;
    // If fill 3 arrives before fill 2, this becomes 3 and fill 2 is dropped. It is set for null
    // layers too.
    lastDeliveredOrder = order;
    delegate->floodFill(owner, layer, tolerance);

    std::shared_ptr<IMBitmapLayer> replaced;
    {
        std::lock_guard lastLock(lastMutex);
        // A null layer replaces an older one, and the tolerance then reads 0. That 0 alone
        // therefore does not show that a fill ran at tolerance 0.
        if (layer != lastFilledLayer) {
            replaced = std::move(lastFilledLayer);
            lastFilledLayer = std::move(layer);
        }
        lastFilledLayerTolerance = lastFilledLayer ? tolerance : 0;
    }
    // Runs after lastMutex is released, so readers of the last result do not wait for it.
    releaseOnMainThread(std::move(replaced));
}

std::shared_ptr<IMBitmapLayer> ZVFloodFill::waitAndReturnLastFilledLayer()
{
    // The newest fill may have been cancelled or dropped; the answer is then whatever was
    // delivered last, possibly null.
    const auto operations = m_fillQueue->operations();
    if (!operations.empty())
        operations.back()->waitUntilFinished();
    return lastFilledLayer();
}

std::shared_ptr<IMBitmapLayer> ZVFloodFill::lastFilledLayer() const
{
    // The pointer is copied under the lock, so the caller's layer survives a later replacement.
    std::lock_guard lock(m_state->lastMutex);
    return m_state->lastFilledLayer;
}

std::int32_t ZVFloodFill::lastFilledLayerTolerance() const
{
    std::lock_guard lock(m_state->lastMutex);
    return m_state->lastFilledLayerTolerance;
}

platform::Rect ZVFloodFill::fillRect() const { return m_state->fillRect; }
const ZVFloodFill::SeedColor& ZVFloodFill::seedColor() const { return m_state->seedColor; }
const std::uint8_t* ZVFloodFill::toleranceMask() const { return m_state->mask.get(); }
std::size_t ZVFloodFill::toleranceMaskRowBytes() const { return m_state->rowBytes; }

void ZVFloodFill::setBeforeDeliveryHookForTesting(std::function<void(int tolerance)> hook)
{
    // Stored without a lock while workers read it, so set it before queuing the first fill.
    m_state->beforeDeliveryHook = std::move(hook);
}
