#include "RenderTestSupport.h"
#include "imagelib/ZVILResize.h"
#include "platform/GraphicsLimits.h"

#include <cstring>
#include <vector>

namespace ZVRendererZoomCacheTest {

using namespace rendertest;

namespace {

// A canvas of 1000 × 1000 and layers on it.
class ZoomCacheTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        makeModel(1000, 1000);
    }
    void TearDown() override
    {
        platform::GraphicsLimits::setMaxTextureSizeProvider({});
        RendererFixture::TearDown();
    }

    // Left half red, right half blue.
    IMBitmapLayer::Pointer halvesLayer(platform::Rect rect)
    {
        auto layer = solidLayer(rect, bgra(255, 0, 0, 255));
        const auto holder = layer->layerPixelsHolder();
        for (int y = 0; y < int(rect.size.height); ++y) {
            for (int x = int(rect.size.width) / 2; x < int(rect.size.width); ++x)
                setPixel(holder, x, y, bgra(0, 0, 255, 255));
        }
        addOnTop(layer);
        return layer;
    }

    // The view pass over a model-space rectangle.
    ci::Image pass(const platform::Rect& modelRect, float zoom)
    {
        return renderer->viewImageForVisibleRect(
            {modelRect.origin.x, canvasHeight() - modelRect.origin.y - modelRect.size.height, modelRect.size.width,
             modelRect.size.height},
            zoom);
    }
    ci::Image passAll(float zoom) { return pass(canvas(), zoom); }
};

bool hasReducedCopy(const ZVLayerPixelsHolder::Pointer& holder)
{
    return holder->_imageBufferForThumbnail() != holder->_imageBuffer();
}

} // namespace

TEST_F(ZoomCacheTest, FullBufferIsUsedForSmallLayersHighZoomsOrWhenCachingIsOff)
{
    struct Case {
        const char* name;
        platform::Size size;
        float zoom;
        std::int32_t hint;
    };
    const Case cases[] = {
        {"both sides under 800", {799, 799}, 0.3f, 0},
        {"zoom 0.95", {1000, 1000}, 0.95f, 0},
        {"zoom 1", {1000, 1000}, 1.0f, 0},
        {"caching switched off", {1000, 1000}, 0.3f, ZVLayerPixelsHolder::kCacheHintCachingDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->rootLayer()->removeAllSublayers();
        auto layer = halvesLayer({{0, 0}, c.size});
        const auto holder = layer->layerPixelsHolder();
        holder->setCacheHint(c.hint);
        const platform::Rect whole({0, 0}, c.size);

        platform::Rect covered;
        EXPECT_EQ(renderer->_bufferForLayer(layer, c.zoom, whole, whole, &covered), holder->_imageBuffer());
        EXPECT_EQ(covered, whole);
        // A smaller area hands out that area of the full-resolution pixels.
        const platform::Rect part(10, 20, 30, 40);
        const auto partBuffer = renderer->_bufferForLayer(layer, c.zoom, part, part, &covered);
        ASSERT_TRUE(partBuffer);
        EXPECT_EQ(partBuffer->bufferWidth(), 30u);
        EXPECT_EQ(partBuffer->bufferHeight(), 40u);
        EXPECT_EQ(covered, part);
        EXPECT_FALSE(hasReducedCopy(holder));

        passAll(c.zoom);
        EXPECT_FLOAT_EQ(layer->_cachedInfo().zoom, 1.0f);
        EXPECT_FALSE(hasReducedCopy(holder));
    }
}

TEST_F(ZoomCacheTest, ZoomWithinOneCacheLevelReusesTheImageAndTheNextLevelRebuilds)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    passAll(0.3f);
    EXPECT_FLOAT_EQ(layer->_cachedInfo().zoom, 0.4f);
    const ci::Image first = layer->_cachedCIImage();
    ASSERT_TRUE(first);
    const auto reduced = layer->layerPixelsHolder()->_imageBufferForThumbnail();
    EXPECT_EQ(reduced->bufferWidth(), 400u);
    EXPECT_EQ(reduced->bufferHeight(), 400u);

    passAll(0.35f);
    EXPECT_TRUE(layer->_cachedCIImage() == first);

    passAll(0.5f);
    EXPECT_FALSE(layer->_cachedCIImage() == first);
    EXPECT_FLOAT_EQ(layer->_cachedInfo().zoom, 0.5f);
    EXPECT_EQ(layer->layerPixelsHolder()->_imageBufferForThumbnail()->bufferWidth(), 500u);

    // While the zoom animates, the image of the last level is reused.
    const ci::Image atHalf = layer->_cachedCIImage();
    renderer->_setIgnoreCacheZoomCheck(true);
    passAll(0.05f);
    EXPECT_TRUE(layer->_cachedCIImage() == atHalf);
    renderer->_setIgnoreCacheZoomCheck(false);
    passAll(0.05f);
    EXPECT_FLOAT_EQ(layer->_cachedInfo().zoom, 0.1f);
}

TEST_F(ZoomCacheTest, SmallLayerImageIsBuiltOnceForEveryZoom)
{
    auto layer = halvesLayer({0, 0, 600, 700});
    passAll(0.2f);
    const ci::Image first = layer->_cachedCIImage();
    for (float zoom : {0.1f, 0.5f, 0.8f, 1.0f, 2.0f}) {
        passAll(zoom);
        EXPECT_TRUE(layer->_cachedCIImage() == first) << zoom;
    }
}

TEST_F(ZoomCacheTest, ReducedCopyShowsTheLayerAtItsPlace)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    for (float zoom : {0.1f, 0.3f, 0.5f, 0.8f}) {
        SCOPED_TRACE(zoom);
        const Bitmap out = render(passAll(zoom), {0, 0, 1000, 1000});
        EXPECT_TRUE(pixelNear(out.at(100, 500), {1, 0, 0, 1}, kByteTolerance));
        EXPECT_TRUE(pixelNear(out.at(900, 500), {0, 0, 1, 1}, kByteTolerance));
        EXPECT_TRUE(pixelNear(out.at(0, 0), {1, 0, 0, 1}, kByteTolerance));
        EXPECT_TRUE(pixelNear(out.at(999, 999), {0, 0, 1, 1}, kByteTolerance));
    }
    EXPECT_EQ(renderer->renderingQueue().name(), QStringLiteral("Rendering queue"));
    EXPECT_EQ(renderer->renderingQueue().operationCount(), 0);
}

TEST_F(ZoomCacheTest, ReducedCopyIsFilledOncePerPixelChange)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    const auto holder = layer->layerPixelsHolder();
    passAll(0.5f);
    EXPECT_FALSE(holder->isImageBufferDirty());
    const auto reduced = holder->_imageBufferForThumbnail();
    ASSERT_NE(reduced, holder->_imageBuffer());
    EXPECT_TRUE(reduced->_imageBufferHasData());

    // A mark in the copy survives a rebuild of the layer's image: the copy is
    // not filled again while the pixels stay the same.
    std::memset(reduced->bytes(), 0x40, reduced->rowBytes() * reduced->bufferHeight());
    layer->setDirty(true);
    const Bitmap marked = render(passAll(0.5f), {0, 0, 1000, 1000});
    EXPECT_TRUE(pixelNear(marked.at(100, 500), fromBytes({0x40, 0x40, 0x40, 0x40}), kByteTolerance));
    EXPECT_EQ(holder->_imageBufferForThumbnail(), reduced);

    // A change of the pixels empties the cache; the next pass fills anew.
    holder->setImageBufferDirty(true);
    layer->setDirty(true);
    const Bitmap filled = render(passAll(0.5f), {0, 0, 1000, 1000});
    EXPECT_TRUE(pixelNear(filled.at(100, 500), {1, 0, 0, 1}, kByteTolerance));
    EXPECT_FALSE(holder->isImageBufferDirty());
}

TEST_F(ZoomCacheTest, DirtyRectangleRefillsOnlyItsPartOfTheReducedCopy)
{
    // Zoom 0.3 averages (level 0.4), 0.5 and 0.8 filter bilinearly.
    for (const float zoom : {0.3f, 0.5f, 0.8f}) {
        SCOPED_TRACE(zoom);
        model->rootLayer()->removeAllSublayers();
        auto layer = halvesLayer({0, 0, 1000, 1000});
        const auto holder = layer->layerPixelsHolder();
        passAll(zoom);
        const auto reduced = holder->_imageBufferForThumbnail();
        ASSERT_NE(reduced, holder->_imageBuffer());
        const std::size_t rowLength = reduced->bufferWidth() * 4;
        // A mark far from the change: a partial refill leaves it.
        std::memset(reduced->bytes(), 0x40, 4);

        // Two strokes' worth of change, one over the layer's edge.
        const platform::Rect changes[] = {{400.5, 300, 30, 20}, {980, 990, 40, 40}};
        for (const platform::Rect& change : changes) {
            for (int y = int(change.origin.y); y < std::min(1000, int(change.origin.y + change.size.height)); ++y)
                for (int x = int(change.origin.x); x < std::min(1000, int(change.origin.x + change.size.width)); ++x)
                    setPixel(holder, x, y, bgra((x * 7) % 256, (y * 5) % 256, 40, 255));
            holder->setImageBufferDirtyInRect(change);
        }
        EXPECT_EQ(holder->imageBufferDirtyRect(), platform::Rect(400, 300, 600, 700));
        layer->setDirty(true);
        passAll(zoom);
        EXPECT_FALSE(holder->isImageBufferDirty());
        EXPECT_FALSE(holder->imageBufferDirtyRect());
        EXPECT_EQ(holder->_imageBufferForThumbnail(), reduced);
        const auto* partial = static_cast<const std::uint8_t*>(reduced->bytes());
        EXPECT_EQ(std::vector<std::uint8_t>(partial, partial + 4), std::vector<std::uint8_t>(4, 0x40));

        // Equal, byte for byte, to a refill of the whole copy.
        std::memcpy(reduced->bytes(), bgra(255, 0, 0, 255).data(), 4);
        const auto whole = ZVImageBuffer::initWithSize({double(reduced->bufferWidth()), double(reduced->bufferHeight())});
        ZVILResize::sharedInstance()->imageLibScaleRGBA8888(holder->_imageBuffer()->bufferDescription(),
                                                            whole->bufferDescription(), zoom < 0.5f ? 6 : 1);
        for (std::size_t y = 0; y < reduced->bufferHeight(); ++y)
            ASSERT_EQ(std::memcmp(reduced->bufferDescription().row(y), whole->bufferDescription().row(y), rowLength), 0)
                << "row " << y;
    }
}

// A clean layer asked for an area its image does not cover (a redraw of
// small rectangles, too small to widen) cuts the area from the reduced copy
// it has: the copy is neither made again nor refilled.
TEST_F(ZoomCacheTest, AnAreaBeyondACleanLayersImageIsCutFromItsReducedCopy)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    const auto holder = layer->layerPixelsHolder();
    pass({100, 100, 200, 200}, 0.3f);
    EXPECT_EQ(layer->_cachedInfo().cachedArea, platform::Rect(100, 100, 200, 200));
    const auto reduced = holder->_imageBufferForThumbnail();
    ASSERT_NE(reduced, holder->_imageBuffer());
    // A mark in the copy outside both areas: a refill would undo it.
    std::memset(reduced->bytes(), 0x40, 4);

    const Bitmap out = render(pass({600, 500, 200, 200}, 0.3f), {600, 500, 200, 200});
    EXPECT_EQ(layer->_cachedInfo().cachedArea, platform::Rect(600, 500, 200, 200));
    EXPECT_EQ(holder->_imageBufferForThumbnail(), reduced);
    const auto* bytes = static_cast<const std::uint8_t*>(reduced->bytes());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 4), std::vector<std::uint8_t>(4, 0x40));
    EXPECT_TRUE(pixelNear(out.at(20, 20), {0, 0, 1, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(199, 199), {0, 0, 1, 1}, kByteTolerance));
}

TEST_F(ZoomCacheTest, DirtyRectanglesAddUpAndAWholeMarkStaysWhole)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    const auto holder = layer->layerPixelsHolder();
    passAll(0.5f);
    const auto reduced = holder->_imageBufferForThumbnail();

    holder->setImageBufferDirtyInRect({-10, -10, 5, 5}); // off the pixels: nothing
    EXPECT_FALSE(holder->isImageBufferDirty());
    holder->setImageBufferDirtyInRect({10, 10, 5, 5});
    holder->setImageBufferDirtyInRect({20.5, 30, 5, 5});
    EXPECT_TRUE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->imageBufferDirtyRect(), platform::Rect(10, 10, 16, 25));
    EXPECT_EQ(holder->_imageBufferForThumbnail(), reduced);

    holder->setImageBufferDirty(true);
    holder->setImageBufferDirtyInRect({10, 10, 5, 5});
    EXPECT_TRUE(holder->isImageBufferDirty());
    EXPECT_FALSE(holder->imageBufferDirtyRect());
    EXPECT_FALSE(hasReducedCopy(holder));
}

TEST_F(ZoomCacheTest, LargeRequestsWidenToTheLayerOnTheCanvas)
{
    struct Case {
        const char* name;
        platform::Rect layerRect;
        platform::Rect request; // model space
        std::int32_t hint;
        int textureLimit;
        platform::Rect expectedArea;
    };
    const Case cases[] = {
        {"widened to the whole layer", {0, 0, 1000, 1000}, {100, 100, 400, 400}, 0, 16384, {0, 0, 1000, 1000}},
        {"widened to the part on the canvas", {-200, 0, 1200, 1000}, {100, 100, 400, 400}, 0, 16384,
         {0, 0, 1000, 1000}},
        {"do-not-widen hint", {0, 0, 1000, 1000}, {100, 100, 400, 400}, ZVLayerPixelsHolder::kCacheHintDoNotWidenArea,
         16384, {100, 100, 400, 400}},
        {"request of 128 reduced pixels or less", {0, 0, 1000, 1000}, {100, 100, 256, 256}, 0, 16384,
         {100, 100, 256, 256}},
        {"request about as wide as the copy", {0, 0, 1000, 1000}, {100, 100, 800, 300}, 0, 16384,
         {0, 0, 1000, 1000}},
        {"widened area beyond the texture limit", {0, 0, 1000, 1000}, {100, 100, 400, 400}, 0, 300,
         {100, 100, 400, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GraphicsLimits::setMaxTextureSizeProvider([limit = c.textureLimit] { return limit; });
        model->rootLayer()->removeAllSublayers();
        auto layer = halvesLayer(c.layerRect);
        layer->layerPixelsHolder()->setCacheHint(c.hint);
        const Bitmap out = render(pass(c.request, 0.5f), c.request);
        EXPECT_EQ(layer->_cachedInfo().cachedArea, c.expectedArea);
        // Pixels come out in their place whatever the area (the resampled
        // edge between the halves aside).
        const double splitX = c.layerRect.origin.x + c.layerRect.size.width / 2;
        for (int x = 0; x < int(c.request.size.width); x += 50) {
            const double modelX = c.request.origin.x + x;
            if (std::fabs(modelX - splitX) < 8)
                continue;
            EXPECT_TRUE(pixelNear(out.at(x, 5), modelX < splitX ? Pixel{1, 0, 0, 1} : Pixel{0, 0, 1, 1},
                                  kByteTolerance))
                << x;
        }
    }
}

TEST_F(ZoomCacheTest, ScrollingInsideTheWidenedAreaReusesTheImage)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    pass({100, 100, 400, 400}, 0.5f);
    const ci::Image first = layer->_cachedCIImage();
    pass({500, 500, 400, 400}, 0.5f);
    EXPECT_TRUE(layer->_cachedCIImage() == first);
}

TEST_F(ZoomCacheTest, AnAreaOutsideTheLastKeepsTheReducedCopyAndShowsItsPixels)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    const auto holder = layer->layerPixelsHolder();
    // Strips of a vertical scroll, not widened: each lies outside the last one's area.
    holder->setCacheHint(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    const platform::Rect strips[] = {{0, 100, 1000, 18}, {0, 118, 1000, 18}, {0, 900, 1000, 18}};
    pass(strips[0], 0.5f);
    auto reduced = holder->_imageBufferForThumbnail();
    ASSERT_NE(reduced, holder->_imageBuffer());
    for (const platform::Rect& strip : strips) {
        SCOPED_TRACE(strip.origin.y);
        const Bitmap shown = render(pass(strip, 0.5f), strip);
        EXPECT_EQ(layer->_cachedInfo().cachedArea, strip);
        EXPECT_EQ(holder->_imageBufferForThumbnail(), reduced);
        // The same pixels as the strip drawn by a renderer that never drew the layer.
        layer->_clearCICache();
        const Bitmap fresh = render(pass(strip, 0.5f), strip);
        EXPECT_EQ(shown.pixels, fresh.pixels);
        reduced = holder->_imageBufferForThumbnail();
    }
}

TEST_F(ZoomCacheTest, ScaledImageIsCroppedToItsSizeUnlessTheROIFixIsOn)
{
    auto layer = halvesLayer({0, 0, 1000, 1000});
    const platform::Rect whole(0, 0, 1000, 1000);
    platform::Rect covered;
    const auto buffer = renderer->_bufferForLayer(layer, 0.3f, whole, whole, &covered);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->bufferWidth(), 400u);
    EXPECT_EQ(covered, whole);

    const ci::Rect cropped = renderer->_layerImageFromBuffer(buffer, covered.size).extent();
    EXPECT_NEAR(cropped.origin.x, 0, 1e-3);
    EXPECT_NEAR(cropped.origin.y, 0, 1e-9);
    EXPECT_NEAR(cropped.size.width, 1000, 1e-2);
    EXPECT_NEAR(cropped.size.height, 1000, 1e-9);
    EXPECT_LE(cropped.origin.x + cropped.size.width, 1000.0);

    renderer->_setUseROIBugFix(true);
    const ci::Image scaled = renderer->_layerImageFromBuffer(buffer, covered.size);
    renderer->_setUseROIBugFix(false);
    ASSERT_TRUE(scaled);
    const Bitmap out = renderCIRect(scaled, {0, 0, 1000, 1000});
    EXPECT_TRUE(pixelNear(out.at(100, 500), {1, 0, 0, 1}, kByteTolerance));
    EXPECT_TRUE(pixelNear(out.at(900, 500), {0, 0, 1, 1}, kByteTolerance));
}

TEST_F(ZoomCacheTest, LayersNotDrawnInAPassLoseTheirCaches)
{
    auto kept = halvesLayer({0, 0, 1000, 1000});
    auto hidden = halvesLayer({0, 0, 1000, 1000});
    passAll(0.5f);
    ASSERT_TRUE(hidden->_cachedCIImage());
    ASSERT_TRUE(hasReducedCopy(hidden->layerPixelsHolder()));

    hidden->setVisible(false);
    passAll(0.5f);
    EXPECT_FALSE(hidden->_cachedCIImage());
    EXPECT_FALSE(hasReducedCopy(hidden->layerPixelsHolder()));
    EXPECT_TRUE(kept->_cachedCIImage());
    EXPECT_TRUE(hasReducedCopy(kept->layerPixelsHolder()));

    // Images handed out outside a view pass are not recorded.
    renderer->imageForLayerVisibleRect(hidden, canvas(), 0.5f, ZVRenderer::kFinishedImagePlacement);
    passAll(0.5f);
    passAll(0.5f);
    EXPECT_TRUE(kept->_cachedCIImage());
}

// A cleared holder, as a stroke's surface starts, painted a few dabs a frame
// with each frame's dabs marked dirty: at every zoom (a new reduced copy at
// each level, made after earlier strokes, then refilled frame by frame) the
// copy equals, byte for byte, a fill of the whole copy, and the canvas shows
// what a twin canvas shows whose layer is filled whole every frame. The layer
// lies partly off the canvas, and the dabs cross the resampler's bands, the
// layer's edges and its corners.
TEST_F(ZoomCacheTest, AClearedHolderFillsItsReducedCopyOnlyUnderItsMarksAsAWholeFillWould)
{
    const platform::Rect layerRect(-150, -60, 1200, 1100);
    halvesLayer({0, 0, 1000, 1000});
    auto stroke = solidLayer(layerRect, bgra(0, 0, 0, 0));
    addOnTop(stroke);
    const auto holder = stroke->layerPixelsHolder();
    // As the painting tools set it on their surfaces.
    holder->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    holder->setImageBufferCleared();
    EXPECT_FALSE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->imageBufferMarkedSinceCleared(), platform::zeroRect);

    auto twinModel = std::make_unique<IMMagickWand>();
    twinModel->newImageWithSize({1000, 1000}, 72, 1, nullptr, true);
    twinModel->rootLayer()->removeAllSublayers();
    const auto twinHalves = halvesLayer({0, 0, 1000, 1000});
    model->rootLayer()->removeSublayer(twinHalves);
    twinModel->rootLayer()->insertSublayer(twinHalves, 0);
    auto twin = solidLayer(layerRect, bgra(0, 0, 0, 0));
    twinModel->rootLayer()->insertSublayer(twin, 0);
    twin->layerPixelsHolder()->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);
    auto* twinRenderer = static_cast<TestRenderer*>(twinModel->renderer());

    // Premultiplied pixels that differ from dab to dab and pixel to pixel.
    int dabs = 0;
    const auto dab = [&](int x, int y, int side) {
        ++dabs;
        for (int j = std::max(0, y); j < std::min(int(layerRect.size.height), y + side); ++j)
            for (int i = std::max(0, x); i < std::min(int(layerRect.size.width), x + side); ++i) {
                const int alpha = 40 + (i * 3 + j * 5 + dabs * 11) % 216;
                const Bytes pixel = bgra((i + dabs) % (alpha + 1), (j * 7) % (alpha + 1), dabs * 13 % (alpha + 1), alpha);
                setPixel(holder, i, j, pixel);
                setPixel(twin->layerPixelsHolder(), i, j, pixel);
            }
        holder->setImageBufferDirtyInRect({double(x), double(y), double(side), double(side)});
    };

    // The first frame at 0.25 makes the first copy; every later zoom a new
    // one over the strokes so far.
    for (const float zoom : {0.25f, 0.1f, 0.3f, 0.5f, 0.8f}) {
        SCOPED_TRACE(zoom);
        for (int frame = 0; frame < 3; ++frame) {
            const int step = dabs * 37;
            // Along a line from the top-left corner, over the band and tile
            // edges in the middle, and off the right and bottom edges.
            dab(-8 + step % 1150, -5 + step % 1060, 24 + frame * 9);
            dab(250 + step % 700, 505 - frame * 3, 40);
            stroke->setDirty(true);
            const Bitmap shown = render(passAll(zoom));
            EXPECT_FALSE(holder->isImageBufferDirty());
            ASSERT_TRUE(holder->imageBufferMarkedSinceCleared());

            const auto reduced = holder->_imageBufferForThumbnail();
            ASSERT_NE(reduced, holder->_imageBuffer());
            const float level = holder->cacheLevelForZoom(zoom);
            const auto whole =
                ZVImageBuffer::initWithSize({double(reduced->bufferWidth()), double(reduced->bufferHeight())});
            ZVILResize::sharedInstance()->imageLibScaleRGBA8888(holder->_imageBuffer()->bufferDescription(),
                                                                whole->bufferDescription(), level < 0.5f ? 6 : 1);
            const std::size_t rowLength = reduced->bufferWidth() * 4;
            for (std::size_t y = 0; y < reduced->bufferHeight(); ++y)
                ASSERT_EQ(std::memcmp(reduced->bufferDescription().row(y), whole->bufferDescription().row(y), rowLength),
                          0)
                    << "frame " << frame << " row " << y;

            twin->layerPixelsHolder()->setImageBufferDirty(true);
            twin->setDirty(true);
            const Bitmap filled = render(twinRenderer->viewImageForVisibleRect({0, 0, 1000, 1000}, zoom));
            ASSERT_EQ(shown.pixels, filled.pixels) << "frame " << frame;
        }
    }
    // A mark of the whole holder forgets the clearing.
    holder->setImageBufferDirty(true);
    EXPECT_FALSE(holder->imageBufferMarkedSinceCleared());
}
}  // namespace ZVRendererZoomCacheTest
