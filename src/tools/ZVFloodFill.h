#pragma once

// The area a click reaches: the 4-connected pixels of one bitmap layer whose
// colour lies within a tolerance of the seed pixel's, inside a fill
// rectangle. The colour comparison is done once, at creation, into a byte map
// (the tolerance mask); each fill then only walks that map on the
// "Flood Fill Operation Queue". A result reaches the delegate, on the worker
// thread that made it, only if no fill queued after it has delivered.
//
//   auto fill = std::make_unique<ZVFloodFill>(rect, seed, layer, this);
//   fill->beginNewOperationWithTolerance(0);      // and on every drag
//   auto result = fill->waitAndReturnLastFilledLayer();
//   fill->setDelegate(nullptr);
//
// Rectangles and points are in flipped image coordinates, the frame of a
// layer's origin and rect.

#include "platform/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class IMBitmapLayer;
class ZVFloodFill;

namespace platform {
class OperationQueue;
}

class ZVFloodFillDelegate {
public:
    virtual ~ZVFloodFillDelegate() = default;
    // On a worker thread of the fill, never the main thread; didFill is null
    // when the fill reached no pixel. tolerance is that of the fill that made
    // the result.
    virtual void floodFill(ZVFloodFill* floodFill, std::shared_ptr<IMBitmapLayer> didFill, int tolerance) = 0;
};

class ZVFloodFill {
public:
    using SeedColor = std::array<std::uint8_t, 4>;

    // The tolerance mask is complete when this returns. The delegate is not
    // owned; setDelegate(nullptr) returns only once no delivery is running.
    ZVFloodFill(platform::Rect fillRect, platform::Point seedPoint, std::shared_ptr<IMBitmapLayer> sourceLayer,
                ZVFloodFillDelegate* delegate);
    // Cancels the queued fills and waits for the running ones.
    ~ZVFloodFill();
    ZVFloodFill(const ZVFloodFill&) = delete;
    ZVFloodFill& operator=(const ZVFloodFill&) = delete;

    // roundf(zoom × 100) / 100, clamped to 0.05 … 1.
    static float magickLODValueFromZoom(float zoom);
    // The four stored bytes at the point in the layer's own pixels; zeros
    // outside the layer.
    static SeedColor getSeedColorFromLayer(const IMBitmapLayer& layer, platform::Point layerPoint);

    void setDelegate(ZVFloodFillDelegate* delegate);
    // Drops superseded fills and queues one at the tolerance; returns at once.
    void beginNewOperationWithTolerance(std::uint8_t tolerance);
    // Waits for the newest queued fill only, then answers the last result.
    std::shared_ptr<IMBitmapLayer> waitAndReturnLastFilledLayer();

    std::shared_ptr<IMBitmapLayer> lastFilledLayer() const;
    std::int32_t lastFilledLayerTolerance() const;
    platform::Rect fillRect() const;
    const SeedColor& seedColor() const;

    // The mask: one byte a pixel, rows of toleranceMaskRowBytes().
    const std::uint8_t* toleranceMask() const;
    std::size_t toleranceMaskRowBytes() const;

    // Tests: called on the worker thread after a fill has computed its result
    // and before it delivers, with the fill's tolerance.
    void setBeforeDeliveryHookForTesting(std::function<void(int tolerance)> hook);

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<platform::OperationQueue> m_fillQueue;
};
