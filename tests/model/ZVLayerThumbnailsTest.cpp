/*
 * Checks the thumbnails that layers, masks and groups make of themselves. A bitmap layer draws its
 * first thumbnail inside the call; when it is dirty or the canvas size changes, the call answers
 * with the old picture while a background thread draws the new one. The result and the delegate's
 * notice come back through the main thread, so the tests run its events with waitFor(). A redraw
 * that finds the layer's update lock taken is dropped, not queued, so a test has to wait for the
 * lock before it asks again.
 */
#include "LayerTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace ZVLayerThumbnailsTest {

namespace {

using layertest::Pixel;

// fill is in blue, green, red, alpha order, so {0, 0, 255, 255} is opaque red.
IMBitmapLayer::Pointer solidLayer(int width, int height, Pixel fill, platform::Point origin = {0, 0})
{
    auto layer = IMBitmapLayer::initWithWandContainer(layertest::holderOfSize(width, height, fill), "L");
    layer->setLayerOrigin(origin);
    return layer;
}

// Runs the main thread's events until the condition holds or 5 s pass.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        // Results from the background thread arrive as events of this thread, so sleeping alone
        // would not let them in.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Asked once more, since the condition may have come true just as the time ran out.
    return condition();
}

class RecordingDelegate : public ZVThumbnailDelegate {
public:
    void thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer) override
    {
        // Once false it stays false, so a single call from another thread is enough to fail the
        // check.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        changed.push_back(layer.get());
    }
    std::vector<const IMBaseLayer*> changed;
    bool onMainThread = true;
};

TEST(LayerThumbnailTest, GeometryOfTheThumbnailAndItsOffset)
{
    struct Case {
        platform::Size canvas;
        platform::Rect layer;
        platform::Size pixels;
        platform::Point offset;
    };
    // The size scales by 40 over the longer canvas side. For 800 by 400 that is 1/20, so a 400 by
    // 100 layer gives 20 by 5 pixels. A 1 by 1 layer on a 4000 by 3000 canvas would come to 0.01
    // pixel and is held at 1.
    const Case cases[] = {
        {{800, 400}, {200, 50, 400, 100}, {20, 5}, {10, 5}},
        {{4000, 3000}, {0, 0, 1, 1}, {1, 1}, {0, 0}},
        {{100, 100}, {0, 0, 100, 100}, {40, 40}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto layer = solidLayer(int(c.layer.size.width), int(c.layer.size.height), {0, 0, 255, 255}, c.layer.origin);
        const auto thumbnail = layer->thumbnailWithImageSize(c.canvas, nullptr);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->image().width(), int(c.pixels.width));
        EXPECT_EQ(thumbnail->image().height(), int(c.pixels.height));
        EXPECT_EQ(thumbnail->size(), c.pixels);
        EXPECT_EQ(thumbnail->offset(), c.offset);
        // Red, green, blue, alpha: the layer's red is byte 0.
        EXPECT_EQ(thumbnail->image().constBits()[0], 255);
        EXPECT_EQ(thumbnail->image().constBits()[2], 0);
    }
}

TEST(LayerThumbnailTest, FirstInlineLaterOnABackgroundThreadHandedBackOnTheMainThread)
{
    auto layer = solidLayer(40, 40, {0, 0, 255, 255});
    RecordingDelegate delegate;
    // There is no picture to answer with yet, so it is drawn before the call returns, and the
    // delegate has been told by then.
    const auto first = layer->thumbnailWithImageSize({40, 40}, &delegate);
    ASSERT_TRUE(first);
    EXPECT_EQ(delegate.changed.size(), 1u);

    // Nothing dirty: the same picture, and no redraw.
    EXPECT_EQ(layer->thumbnailWithImageSize({40, 40}, &delegate), first);
    // Lets a stray notice come in before the count is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.changed.size(), 1u);

    // Dirty: the old picture is answered while the new one draws.
    layertest::fillRect(layer->layerPixelsHolder(), 0, 0, 40, 40, {0, 255, 0, 255});
    layer->setDirty(true);
    EXPECT_EQ(layer->thumbnailWithImageSize({40, 40}, &delegate), first);
    // The new picture and the delegate's notice are waited for separately, so the test does not
    // depend on which is seen first.
    ASSERT_TRUE(waitFor([&] { return layer->thumbnail() != first; }));
    EXPECT_TRUE(waitFor([&] { return delegate.changed.size() == 2; }));
    EXPECT_TRUE(delegate.onMainThread);
    EXPECT_EQ(layer->thumbnail()->image().constBits()[1], 255);

    // Another canvas size redraws though nothing is dirty. The redraw above
    // hands its picture over before it gives the lock back, and one asked for
    // while the lock is still taken is dropped: wait until it is free.
    ASSERT_TRUE(waitFor([&] {
        // Tries the lock without blocking, so that events keep running between attempts. If it is
        // free, it is released again as the lambda returns.
        std::unique_lock lock(layer->_thumbnailUpdateLock(), std::try_to_lock);
        return lock.owns_lock();
    }));
    const auto before = layer->thumbnail();
    // On an 80 by 80 canvas the 40 by 40 layer takes up 20 by 20 pixels instead of 40 by 40, so
    // the old picture no longer fits.
    layer->thumbnailWithImageSize({80, 80}, &delegate);
    EXPECT_TRUE(waitFor([&] { return layer->thumbnail() != before; }));
}

TEST(LayerThumbnailTest, ARedrawFindingTheLockTakenIsDropped)
{
    auto layer = solidLayer(4, 4, {0, 0, 255, 255});
    RecordingDelegate delegate;
    const auto first = layer->thumbnailWithImageSize({4, 4}, &delegate);
    {
        std::lock_guard lock(layer->_thumbnailUpdateLock());
        IMBitmapLayer::ThumbnailRequest request{{4, 4}, &delegate, layer->layerPixelsHolder()->_imageBuffer(),
                                                layer->layerRect(), layer};
        // Called directly, on the thread that already holds the lock. The redraw may therefore
        // only try the lock; waiting for it would never end.
        layer->_threadedThumbnailRedrawWithInfo(request);
    }
    EXPECT_EQ(layer->thumbnail(), first);
    EXPECT_EQ(delegate.changed.size(), 1u);
}

TEST(LayerThumbnailTest, TooWideLayersGetNone)
{
    auto layer = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize({70000, 1})), "wide");
    // Asked twice, so that a refused first attempt is shown to leave nothing behind that changes
    // the second answer.
    EXPECT_FALSE(layer->thumbnailWithImageSize({70000, 100}, nullptr));
    EXPECT_FALSE(layer->thumbnailWithImageSize({70000, 100}, nullptr));
}

TEST(LayerThumbnailTest, MasksAreGrey)
{
    struct Case {
        Pixel pixel;   // blue, green, red, alpha
        int grey;
        int alpha;
    };
    // Grey is a weighted sum and not the average, which would be 85 for pure red: 255 gives 54,
    // about 0.21 of it. Red 128 at alpha 128 gives 27, and the alpha passes through unchanged.
    for (const Case c : {Case{{255, 255, 255, 255}, 255, 255}, Case{{0, 0, 255, 255}, 54, 255},
                         Case{{0, 0, 128, 128}, 27, 128}}) {
        auto mask = IMBitmapLayerMask::initWithWandContainer(layertest::holderOfSize(4, 4, c.pixel), QString());
        auto saved = IMMask::initWithWandContainer(layertest::holderOfSize(4, 4, c.pixel), "saved");
        for (const IMBitmapLayer::Pointer& layer : {IMBitmapLayer::Pointer(mask), IMBitmapLayer::Pointer(saved)}) {
            const auto thumbnail = layer->thumbnailWithImageSize({4, 4}, nullptr);
            ASSERT_TRUE(thumbnail);
            const uchar* p = thumbnail->image().constBits();
            EXPECT_EQ(p[0], c.grey);
            EXPECT_EQ(p[1], c.grey);
            EXPECT_EQ(p[2], c.grey);
            EXPECT_EQ(p[3], c.alpha);
        }
    }
}

TEST(LayerThumbnailTest, ALayerLetGoWhileItsThumbnailDrawsIsDestroyedOnTheMainThread)
{
    std::weak_ptr<IMBitmapLayer> watched;
    {
        // Large, so that the background redraw is likely to be still at work when the layer goes
        // out of scope.
        auto layer = solidLayer(3000, 3000, {0, 0, 255, 255});
        // This first thumbnail is drawn inline. It takes the second request, on a dirty layer, to
        // start a redraw in the background.
        layer->thumbnailWithImageSize({3000, 3000}, nullptr);
        layer->setDirty(true);
        layer->thumbnailWithImageSize({3000, 3000}, nullptr);
        watched = layer;
    }
    // The redraw keeps the layer until it has handed back its picture.
    EXPECT_TRUE(waitFor([&] { return watched.expired(); }));
}

TEST(GroupThumbnailTest, StacksTheTopmostTenChildren)
{
    const platform::Size canvas{40, 40};
    auto group = IMGroupLayer::create();
    // Ten red children on top, two green ones below them.
    for (int i = 0; i < 12; ++i)
        group->addSublayer(solidLayer(40, 40, i < 10 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 0, 255}));
    const auto thumbnail = group->thumbnailWithImageSize(canvas, nullptr);
    ASSERT_TRUE(thumbnail);
    EXPECT_FALSE(thumbnail->isEmptyGroupImage());
    // 40 + 4 × 9 + 2 pixels, drawn at 42 points.
    EXPECT_EQ(thumbnail->image().width(), 78);
    EXPECT_EQ(thumbnail->size(), platform::Size(42, 42));

    const QImage image = thumbnail->image();
    // The tenth child shows alone in the last corner.
    const QColor corner = image.pixelColor(40 + 36 - 1, 40 + 36 - 1);
    EXPECT_GT(corner.red(), corner.green());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
    // Searches the whole picture for clear green, which would mean that the eleventh or twelfth
    // child had been drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_FALSE(c.green() > 100 && c.red() < 50 && c.blue() < 50) << x << ", " << y;
        }

    // Not dirty: the same picture.
    EXPECT_EQ(group->thumbnailWithImageSize(canvas, nullptr), thumbnail);
}

TEST(GroupThumbnailTest, EmptyGroupsAndHiddenChildrenGiveTheEmptyGroupImage)
{
    auto group = IMGroupLayer::create();
    EXPECT_TRUE(group->thumbnailWithImageSize({40, 40}, nullptr)->isEmptyGroupImage());

    auto outer = IMGroupLayer::create();
    // Neither an empty subgroup nor a hidden layer has a picture to stack, so the outer group
    // counts as empty although it has two children.
    outer->addSublayer(IMGroupLayer::create());
    auto hidden = solidLayer(4, 4, {0, 0, 255, 255});
    hidden->setVisible(false);
    outer->addSublayer(hidden);
    EXPECT_TRUE(outer->thumbnailWithImageSize({40, 40}, nullptr)->isEmptyGroupImage());
}

} // namespace

}  // namespace ZVLayerThumbnailsTest
