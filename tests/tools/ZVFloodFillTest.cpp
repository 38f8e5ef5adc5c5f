/*
 * Runs flood fills on tiny hand-made layers and checks the mask of colour differences, the pixels
 * a tolerance joins, and which results reach the delegate when fills overlap. The fill tests start
 * work with beginNewOperationWithTolerance, wait in waitAndReturnLastFilledLayer and then read
 * what a Recorder collected. Fills run on other threads, so Recorder and Gate guard their state
 * with a mutex. The ordering tests hold fills in a Gate through the before-delivery hook, which
 * fixes the overlap without sleeping. Destroying a fill waits for its running work, so the
 * recorder and the gate must outlive it.
 */
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "tools/ZVFloodFill.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace ZVFloodFillTest {

namespace {

using Pixel = std::array<std::uint8_t, 4>;

// A layer of the given B, G, R, A pixels, top row first.
std::shared_ptr<IMBitmapLayer> layerOf(int width, int height, const std::vector<Pixel>& pixels,
                                       platform::Point origin = {})
{
    auto buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    // Rows are stepped by rowBytes, which may be more than width * 4. The list is row after row
    // and needs width * height entries: in a 4 × 3 layer, pixel (2, 1) is entry 6.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + x * 4,
                        pixels[std::size_t(y * width + x)].data(), 4);
    auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), "L");
    layer->setLayerOrigin(origin);
    return layer;
}

// 0 or 1 for each pixel of a result layer's first byte (all four are equal).
std::vector<int> coverage(const IMBitmapLayer& layer)
{
    auto buffer = layer.layerPixelsHolder()->_imageBuffer();
    std::vector<int> out;
    for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
        for (std::size_t x = 0; x < buffer->bufferWidth(); ++x) {
            const std::uint8_t* p = static_cast<const std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + x * 4;
            // A failed check here is recorded but does not stop the loop, so the caller still gets
            // a full vector to compare.
            EXPECT_TRUE((p[0] == 0 || p[0] == 255) && p[0] == p[1] && p[1] == p[2] && p[2] == p[3]);
            out.push_back(p[0] ? 1 : 0);
        }
    return out;
}

// Keeps deliveries in the order they arrive, empty ones included as a null layer.
class Recorder : public ZVFloodFillDelegate {
public:
    void floodFill(ZVFloodFill*, std::shared_ptr<IMBitmapLayer> didFill, int tolerance) override
    {
        std::lock_guard lock(mutex);
        results.push_back({std::move(didFill), tolerance});
    }
    struct Result {
        std::shared_ptr<IMBitmapLayer> layer;
        int tolerance;
    };
    // Returns a copy made under the lock, so a test can read it while fills may still be
    // delivering.
    std::vector<Result> snapshot()
    {
        std::lock_guard lock(mutex);
        return results;
    }
    std::mutex mutex;
    std::vector<Result> results;
};

// Holds the fills of chosen tolerances before they deliver, until released.
class Gate {
public:
    // The hook keeps a pointer to this gate but its own copy of the set, so the gate must outlive
    // every fill that uses it.
    std::function<void(int)> hook(std::set<int> held)
    {
        return [this, held](int tolerance) {
            std::unique_lock lock(mutex);
            // Entered before any waiting, so waitEntered can return while the fill is still held.
            entered.insert(tolerance);
            changed.notify_all();
            // Waiting gives up the mutex, so other fills and release() can get in. The condition
            // is tested first, so a fill that arrives after the release passes straight through.
            if (held.count(tolerance))
                changed.wait(lock, [&] { return open; });
        };
    }
    void waitEntered(int tolerance)
    {
        std::unique_lock lock(mutex);
        // Returns at once if the fill has already arrived, so it does not matter which thread gets
        // there first.
        changed.wait(lock, [&] { return entered.count(tolerance) > 0; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        // Fills and test threads wait on the same condition variable for different things, so all
        // of them have to be woken.
        changed.notify_all();
    }
    std::set<int> enteredSet()
    {
        std::lock_guard lock(mutex);
        return entered;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<int> entered;
    bool open = false;
};

// The difference between two pixels is that of their most different byte: W to N is 1, N to F is
// 2, W to F is 3, and K to F is 203. K and T differ only in alpha, by 255.
const Pixel W{200, 200, 200, 255}, N{201, 199, 200, 255}, F{203, 200, 200, 255}, K{0, 0, 0, 255},
    T{0, 0, 0, 0};

} // namespace

TEST(ZVFloodFill, MaskHoldsTheLargestByteDifferenceAndTransparentBlackOutsideTheLayer)
{
    // A 2 × 1 layer at (1, 0) inside a 4 × 2 rectangle; seed on the layer.
    auto layer = layerOf(2, 1, {{10, 20, 30, 40}, {10, 25, 30, 40}}, {1, 0});
    Recorder recorder;
    // The seed is the layer's first pixel. Its own difference of 0 is expected in the mask as 1;
    // the second pixel differs by 25 − 20 = 5, and uncovered pixels by the seed's alpha, 40.
    ZVFloodFill fill({0, 0, 4, 2}, {1, 0}, layer, &recorder);
    EXPECT_EQ(fill.seedColor(), (ZVFloodFill::SeedColor{10, 20, 30, 40}));
    ASSERT_GE(fill.toleranceMaskRowBytes(), 4u);
    EXPECT_EQ(fill.toleranceMaskRowBytes() % 64, 0u);
    const std::uint8_t* mask = fill.toleranceMask();
    // Rows are padded to a multiple of 64 bytes, so the second row starts at rb and not at the
    // width.
    const std::size_t rb = fill.toleranceMaskRowBytes();
    // Uncovered pixels count as transparent black: the seed's largest byte.
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{40, 1, 5, 40}));
    EXPECT_EQ(std::vector<int>(mask + rb, mask + rb + 4), (std::vector<int>{40, 40, 40, 40}));

    // A rectangle away from the origin, the layer crossing its left edge in
    // the middle row: uncovered rows above and below, and on the right.
    auto crossing = layerOf(3, 1, {{90, 90, 90, 90}, {10, 20, 30, 40}, {10, 20, 30, 15}}, {4, 6});
    // The layer covers columns 4 to 6 and the rectangle 5 to 7. The 90s pixel is cut off, column 5
    // is the seed, column 6 differs by 40 − 15 = 25, and column 7 is uncovered.
    ZVFloodFill offset({5, 5, 3, 3}, {5, 6}, crossing, &recorder);
    const std::uint8_t* m = offset.toleranceMask();
    const std::size_t r = offset.toleranceMaskRowBytes();
    EXPECT_EQ(std::vector<int>(m, m + 3), (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(std::vector<int>(m + r, m + r + 3), (std::vector<int>{1, 25, 40}));
    EXPECT_EQ(std::vector<int>(m + 2 * r, m + 2 * r + 3), (std::vector<int>{40, 40, 40}));
}

TEST(ZVFloodFill, SeedColorIsZeroOutsideTheLayerAndLodIsClamped)
{
    auto layer = layerOf(1, 1, {{1, 2, 3, 4}});
    EXPECT_EQ(ZVFloodFill::getSeedColorFromLayer(*layer, {0, 0}), (ZVFloodFill::SeedColor{1, 2, 3, 4}));
    // The layer is one pixel wide, so x = 1 is already outside. Points outside give four zero
    // bytes and not an error.
    EXPECT_EQ(ZVFloodFill::getSeedColorFromLayer(*layer, {1, 0}), (ZVFloodFill::SeedColor{}));
    EXPECT_EQ(ZVFloodFill::getSeedColorFromLayer(*layer, {0, -1}), (ZVFloodFill::SeedColor{}));
    // The value is held between 0.05 and 1, and 0.333 comes down to two decimals.
    EXPECT_FLOAT_EQ(ZVFloodFill::magickLODValueFromZoom(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(ZVFloodFill::magickLODValueFromZoom(0.01f), 0.05f);
    EXPECT_FLOAT_EQ(ZVFloodFill::magickLODValueFromZoom(0.333f), 0.33f);
}

TEST(ZVFloodFill, FillsAtToleranceAsBoundingBoxLayers)
{
    // W and N differ by 1 (joined at tolerance 0), W and F by 3, K by
    // 200 and more. The middle W touches the top-left area only at a corner.
    const std::vector<Pixel> pixels = {W, N, K, K, //
                                       N, K, W, K, //
                                       K, K, F, K};
    struct Case {
        const char* name;
        platform::Rect rect;
        platform::Point seed;
        int tolerance;
        bool empty;
        platform::Rect layerRect;
        std::vector<int> cover;
    };
    // A tolerance of t admits differences up to t + 1. At 0 the seed joins both N pixels: the box
    // is 2 × 2 and its last pixel, a K, stays 0. At 2 the W at (2, 1) joins the F below it. In the
    // offset case the K column at x = 3 stays out, because W and F stand between.
    const Case cases[] = {
        {"tolerance 0, corners out", {0, 0, 4, 3}, {0, 0}, 0, false, {0, 0, 2, 2}, {1, 1, 1, 0}},
        {"tolerance 1 stops short of a difference of 3", {0, 0, 4, 3}, {2, 1}, 1, false, {2, 1, 1, 1}, {1}},
        {"tolerance 2 admits a difference of 3", {0, 0, 4, 3}, {2, 1}, 2, false, {2, 1, 1, 2}, {1, 1}},
        {"254 takes everything", {0, 0, 4, 3}, {0, 0}, 254, false, {0, 0, 4, 3}, std::vector<int>(12, 1)},
        {"255 takes the rectangle", {0, 0, 4, 3}, {2, 0}, 255, false, {0, 0, 4, 3}, std::vector<int>(12, 1)},
        {"rectangle offset", {1, 1, 3, 2}, {1, 2}, 0, false, {1, 1, 1, 2}, {1, 1}},
        {"seed outside the layer", {0, 0, 6, 3}, {5, 1}, 0, false, {4, 0, 2, 3}, std::vector<int>(6, 1)},
        {"seed outside the rectangle", {0, 0, 4, 3}, {4, 0}, 0, true, {}, {}},
        {"seed outside the rectangle at 255", {1, 0, 3, 3}, {0, 0}, 255, true, {}, {}},
    };
    auto layer = layerOf(4, 3, pixels);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // A new fill and recorder for each case, so exactly one delivery can be expected.
        ZVFloodFill fill(c.rect, c.seed, layer, &recorder);
        fill.beginNewOperationWithTolerance(std::uint8_t(c.tolerance));
        // Waiting first means the delivery is already in the recorder when the snapshot is taken.
        auto result = fill.waitAndReturnLastFilledLayer();
        const auto delivered = recorder.snapshot();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].layer, result);
        EXPECT_EQ(delivered[0].tolerance, c.tolerance);
        // An empty fill is still delivered once, with the tolerance that was asked for, but the
        // fill's own last tolerance reads 0, even in the case run at 255.
        if (c.empty) {
            EXPECT_FALSE(result);
            EXPECT_EQ(fill.lastFilledLayerTolerance(), 0);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->name(), "Temp Magick Layer");
        EXPECT_EQ(result->layerRect(), c.layerRect);
        EXPECT_EQ(coverage(*result), c.cover);
        EXPECT_EQ(fill.lastFilledLayerTolerance(), c.tolerance);
    }
}

TEST(ZVFloodFill, TransparentSeedSpreadsOverUncoveredAndTransparentPixels)
{
    auto layer = layerOf(2, 1, {T, K}, {1, 0});
    Recorder recorder;
    ZVFloodFill fill({0, 0, 4, 1}, {0, 0}, layer, &recorder);
    fill.beginNewOperationWithTolerance(0);
    auto result = fill.waitAndReturnLastFilledLayer();
    ASSERT_TRUE(result);
    // The seed lies outside the layer, so its colour is zero. The fill takes x = 0 and the
    // transparent pixel at x = 1, then stops at the opaque K; x = 3 would match but cannot be
    // reached past it.
    EXPECT_EQ(result->layerRect(), (platform::Rect{0, 0, 2, 1}));
}

TEST(ZVFloodFill, AnOlderResultNeverReachesTheDelegate)
{
    // The held fill at tolerance 0 was queued first, so its result is older
    // than that of 5, however late it finishes; an older empty result is
    // dropped the same way (the seed of a fill never changes, so the empty
    // case is an older fill of a rectangle the seed misses).
    auto layer = layerOf(2, 1, {W, F});
    Recorder recorder;
    Gate gate;
    // Held by pointer so that the test can destroy the fill, and so wait for its threads, before
    // reading the recorder.
    auto fill = std::make_unique<ZVFloodFill>(platform::Rect{0, 0, 2, 1}, platform::Point{0, 0}, layer, &recorder);
    fill->setBeforeDeliveryHookForTesting(gate.hook({0}));
    fill->beginNewOperationWithTolerance(0);
    // The first fill must be running before the next is asked for; one still queued could be
    // cancelled, and then there would be no late result to test.
    gate.waitEntered(0);
    fill->beginNewOperationWithTolerance(5);
    auto newest = fill->waitAndReturnLastFilledLayer();
    ASSERT_TRUE(newest);
    // W and F differ by 3, within reach of tolerance 5, so both pixels are in.
    EXPECT_EQ(newest->layerRect().size.width, 2);
    gate.release();
    fill.reset(); // waits for the held fill
    const auto delivered = recorder.snapshot();
    // The held fill has finished by now, so a late delivery from it would have been counted.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].tolerance, 5);
}

TEST(ZVFloodFill, QuickTolerancesRunOnlyTheOldestRunningAndTheNewest)
{
    auto layer = layerOf(2, 1, {W, F});
    Recorder recorder;
    Gate gate;
    auto fill = std::make_unique<ZVFloodFill>(platform::Rect{0, 0, 2, 1}, platform::Point{0, 0}, layer, &recorder);
    // Tolerances 1 to 19 are held and only 20 may pass, so any of them that got to run would be
    // seen in the gate's set.
    std::set<int> held;
    for (int t = 1; t < 20; ++t)
        held.insert(t);
    fill->setBeforeDeliveryHookForTesting(gate.hook(held));
    fill->beginNewOperationWithTolerance(1);
    // Each of the first two must be seen running before the next request, or it could be cancelled
    // in the queue and leave its slot to another.
    gate.waitEntered(1);
    fill->beginNewOperationWithTolerance(2);
    gate.waitEntered(2);
    // Both slots are busy: each of these cancels the one queued before it.
    for (int t = 3; t <= 20; ++t)
        fill->beginNewOperationWithTolerance(std::uint8_t(t));
    gate.release();
    auto last = fill->waitAndReturnLastFilledLayer();
    fill.reset();
    EXPECT_TRUE(last);
    // 3 to 19 never reached the hook: each was replaced while it waited for a slot.
    EXPECT_EQ(gate.enteredSet(), (std::set<int>{1, 2, 20}));
    const auto delivered = recorder.snapshot();
    ASSERT_FALSE(delivered.empty());
    // Only the last delivery is fixed. The fill at 1 may or may not have delivered before it, so
    // the count is left open.
    EXPECT_EQ(delivered.back().tolerance, 20);
    for (const auto& result : delivered)
        EXPECT_NE(result.tolerance, 2) << "a fill cancelled while running delivered";
}

TEST(ZVFloodFill, WithoutADelegateResultsAreDropped)
{
    auto layer = layerOf(2, 1, {W, W});
    Recorder recorder;
    ZVFloodFill fill({0, 0, 2, 1}, {0, 0}, layer, &recorder);
    fill.setDelegate(nullptr);
    fill.beginNewOperationWithTolerance(0);
    // Both pixels match the seed, so this fill has a result; null here means that without a
    // delegate it is not even kept as the last layer.
    EXPECT_FALSE(fill.waitAndReturnLastFilledLayer());
    EXPECT_TRUE(recorder.snapshot().empty());

    fill.setDelegate(&recorder);
    fill.beginNewOperationWithTolerance(0);
    auto kept = fill.waitAndReturnLastFilledLayer();
    ASSERT_TRUE(kept);
    fill.setDelegate(nullptr);
    fill.beginNewOperationWithTolerance(255);
    // The same layer object as before comes back, and the last tolerance stays 0 and not 255, so a
    // dropped result leaves the kept one untouched.
    EXPECT_EQ(fill.waitAndReturnLastFilledLayer(), kept);
    EXPECT_EQ(fill.lastFilledLayerTolerance(), 0);
}

}  // namespace ZVFloodFillTest
