/*
 * Exercises bitmap layers from their pixels upwards: size, trimming, opacity at a point, colour
 * conversion, masks, copying and paging. A typical test fills a holder with known pixels, wraps it
 * in a layer, moves the origin and then compares rectangles and pixels. Two coordinate spaces meet
 * here: holder pixels count from (0, 0), while layerRect() and the visible rectangle include the
 * origin. The layer takes its size from the holder. Layer and mask refer to each other, so
 * attaching, replacing, removing or copying a mask has to keep both sides in step.
 */
#include "LayerTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMSelectionMoveLayer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace IMBitmapLayerTest {

using layertest::fillRect;
using layertest::holderOfSize;
using layertest::Pixel;
using layertest::pixelAt;
using layertest::setPixel;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Pixels are written blue, green, red, alpha, so red is the third value.
constexpr Pixel kOpaqueRed{0, 0, 255, 255};
constexpr Pixel kOpaqueWhite{255, 255, 255, 255};
constexpr Pixel kClear{0, 0, 0, 0};

IMBitmapLayer::Pointer layerOfSize(int width, int height, Pixel fill = kClear)
{
    return IMBitmapLayer::initWithWandContainer(holderOfSize(width, height, fill), "Layer");
}

// A text layer as far as the bitmap layer must let it answer now.
class TextLayerStandIn : public IMBitmapLayer {
public:
    TextLayerStandIn(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name) {}
    static std::shared_ptr<TextLayerStandIn> create()
    {
        return std::make_shared<TextLayerStandIn>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(), "Text");
    }

    // One flag switches both answers: while it is false the class calls itself a text layer and
    // refuses to trim before the base class gets to look at the pixels.
    bool rasterized = false;
    bool isTextLayer() const override { return !rasterized; }
    bool trimLayer() override { return rasterized && IMBitmapLayer::trimLayer(); }

protected:
    // copy() relies on this for the type of its result. Without the override a copy would not come
    // back as a TextLayerStandIn.
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return create(); }
};

} // namespace

TEST(IMBitmapLayer, NewLayerIsOneTransparentPixel)
{
    const auto layer = IMBitmapLayer::create();
    EXPECT_EQ(layer->layerSize(), (Size{1, 1}));
    EXPECT_EQ(layer->layerOrigin(), (Point{0, 0}));
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 0, 0), kClear);
    EXPECT_EQ(layer->name(), "");
    EXPECT_EQ(layer->opacity(), 100);
    EXPECT_TRUE(layer->isLinkedWithMask());
    EXPECT_FALSE(layer->hasLayerMask());
    EXPECT_TRUE(layer->isDirty());
    EXPECT_TRUE(layer->isBitmapLayer());
    EXPECT_FALSE(layer->isMaskLayer());
    EXPECT_TRUE(layer->isEditableLayer());
    EXPECT_EQ(layer->_lastDirtyOp(), layer->_lastThumbnailUpdate());
    EXPECT_EQ(layer->TT_rasterizedRect(), (Rect{9223372036854775808.0, 0, 0, 0}));
    // The preview operation gets the layer itself and not a duplicate, so changes to the result
    // are changes to the layer.
    EXPECT_EQ(layer->copyForPreviewOperation(), layer);
    EXPECT_TRUE(IMBitmapLayer::newLayer()->isBitmapLayer());
    EXPECT_TRUE(layer->description().endsWith(", Rect:{{0, 0}, {1, 1}},Name:"));
}

TEST(IMBitmapLayer, PixelsHolderCarriesTheSizeAndTransparencyLock)
{
    const auto layer = layerOfSize(30, 20);
    // The lock is stored in the holder, so it goes away when the layer is given another holder
    // below.
    layer->setPreserveTransparency(true);
    EXPECT_TRUE(layer->layerPixelsHolder()->preservesTransparency());

    const auto holder = holderOfSize(5, 7);
    layer->setDirty(false);
    layer->setMagickWandContainer(holder);
    EXPECT_EQ(layer->layerPixelsHolder(), holder);
    EXPECT_EQ(layer->layerSize(), (Size{5, 7}));
    EXPECT_FALSE(layer->preserveTransparency());
    EXPECT_FALSE(layer->isDirty());

    layertest::AssertionCounter assertions;
    // Null is refused with one assertion, and the current holder stays.
    layer->setMagickWandContainer(nullptr);
    EXPECT_EQ(assertions.count, 1);
    EXPECT_EQ(layer->layerPixelsHolder(), holder);
}

TEST(IMBitmapLayer, TrimToThePixelsWithAlpha)
{
    struct Case {
        const char* what;
        int width, height;
        Rect opaque; // filled with opaque red
        Point origin;
        bool changed;
        Rect result;
    };
    // A trimmed rectangle is the opaque one moved by the origin: (10, 30) in a layer at (5, 6)
    // gives (15, 36). A larger, wholly transparent layer shrinks to one pixel at (0, 0) and loses
    // its origin, but one that is a single pixel already reports no change and keeps (4, 4).
    const Case cases[] = {
        {"block inside", 100, 100, {10, 30, 10, 10}, {5, 6}, true, {15, 36, 10, 10}},
        {"all transparent", 300, 200, {}, {50, 60}, true, {0, 0, 1, 1}},
        {"single transparent pixel", 1, 1, {}, {4, 4}, false, {4, 4, 1, 1}},
        {"content fills the layer", 8, 8, {0, 0, 8, 8}, {2, 2}, false, {2, 2, 8, 8}},
        {"touches two edges", 8, 8, {0, 3, 5, 5}, {0, 0}, true, {0, 3, 5, 5}},
    };
    for (const auto& c : cases) {
        for (bool newHolder : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (newHolder ? ", new holder" : ", same holder"));
            const auto layer = layerOfSize(c.width, c.height);
            fillRect(layer->layerPixelsHolder(), int(c.opaque.origin.x), int(c.opaque.origin.y),
                     int(c.opaque.size.width), int(c.opaque.size.height), kOpaqueRed);
            layer->setLayerOrigin(c.origin);
            const auto before = layer->layerPixelsHolder();

            EXPECT_EQ(layer->trimLayerCreateNewPixelsHolderIfNeeded(newHolder), c.changed);
            EXPECT_EQ(layer->layerRect(), c.result);
            if (c.changed) {
                // Unless a new holder is asked for, the pixels are cropped in place and the
                // pointer stays the same.
                EXPECT_EQ(layer->layerPixelsHolder() != before, newHolder);
            }
            const auto holder = layer->layerPixelsHolder();
            const bool hasContent = c.opaque.size.width > 0;
            EXPECT_EQ(pixelAt(holder, 0, 0), hasContent ? kOpaqueRed : kClear);
            EXPECT_EQ(pixelAt(holder, int(c.result.size.width) - 1, int(c.result.size.height) - 1),
                      hasContent ? kOpaqueRed : kClear);
            // A replaced holder stays as it was for whoever still holds it.
            if (newHolder && c.changed) {
                EXPECT_EQ(before->getImageSize(), (Size{double(c.width), double(c.height)}));
            }
        }
    }
}

TEST(IMBitmapLayer, TrimSkipsLayersWithOpaqueCorners)
{
    const auto layer = layerOfSize(10, 10);
    // Opaque corners alone make the bounds equal to the whole layer, so nothing can be cut
    // although the rest is transparent.
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}})
        setPixel(layer->layerPixelsHolder(), x, y, kOpaqueRed);
    EXPECT_FALSE(layer->trimLayer());
    EXPECT_EQ(layer->layerSize(), (Size{10, 10}));
}

TEST(IMBitmapLayer, TrimByModeFindsTheRectangleInside)
{
    // A 10 × 8 layer at (20, 30): a white frame two pixels wide, red inside
    // it except one transparent pixel at (2, 2).
    auto framed = [] {
        auto layer = layerOfSize(10, 8, kOpaqueWhite);
        fillRect(layer->layerPixelsHolder(), 2, 2, 6, 4, kOpaqueRed);
        setPixel(layer->layerPixelsHolder(), 2, 2, kClear);
        layer->setLayerOrigin({20, 30});
        return layer;
    };
    struct Case {
        const char* what;
        std::int32_t mode;
        bool top, right, bottom, left;
        bool changed;
        Rect rect;
    };
    // Modes 1 and 2 take the frame's white from a corner and cut two pixels on each side asked
    // for: left and top leave 10 - 2 = 8 by 8 - 2 = 6 at (22, 32). The transparent pixel is not
    // white, so it counts as content. Mode 0 looks at alpha, finds the frame opaque and cuts
    // nothing.
    const Case cases[] = {
        {"colour of the top-left pixel", 1, true, true, true, true, true, {22, 32, 6, 4}},
        {"colour of the bottom-right pixel", 2, true, true, true, true, true, {22, 32, 6, 4}},
        {"left and top only", 1, true, false, false, true, true, {22, 32, 8, 6}},
        {"right only", 1, false, true, false, false, true, {20, 30, 8, 8}},
        {"no side", 1, false, false, false, false, false, {20, 30, 10, 8}},
        {"alpha: nothing to trim", 0, true, true, true, true, false, {20, 30, 10, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layer = framed();
        Rect rect;
        // With the last argument true the call only measures: it fills in the rectangle, even when
        // it answers false, and leaves the layer as it was.
        EXPECT_EQ(layer->trimLayerByMode(c.mode, c.top, c.right, c.bottom, c.left, &rect, true), c.changed);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(layer->layerRect(), (Rect{20, 30, 10, 8}));
    }

    const auto layer = framed();
    Rect rect;
    EXPECT_TRUE(layer->trimLayerByMode(1, true, true, true, true, &rect, false));
    EXPECT_EQ(layer->layerRect(), (Rect{22, 32, 6, 4}));
    // (0, 0) and (5, 3) after the cut were (2, 2) and (7, 5) before it.
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 0, 0), kClear);
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 5, 3), kOpaqueRed);
}

TEST(IMBitmapLayer, VisibleRectOfThinOrEmptyContentIsTheWholeLayer)
{
    const auto column = layerOfSize(10, 10);
    // Bounds only one pixel wide or high are given up for the whole layer rectangle, origin
    // included, just as if there were no content. The 2 x 2 block further down is large enough to
    // be used.
    fillRect(column->layerPixelsHolder(), 4, 2, 1, 5, kOpaqueRed);
    column->setLayerOrigin({3, 3});
    EXPECT_EQ(column->visibleRect(), (Rect{3, 3, 10, 10}));

    const auto row = layerOfSize(10, 10);
    fillRect(row->layerPixelsHolder(), 2, 4, 5, 1, kOpaqueRed);
    EXPECT_EQ(row->visibleRect(), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(layerOfSize(6, 6)->visibleRect(), (Rect{0, 0, 6, 6}));

    const auto block = layerOfSize(10, 10);
    fillRect(block->layerPixelsHolder(), 2, 3, 2, 2, kOpaqueRed);
    EXPECT_EQ(block->visibleRect(), (Rect{2, 3, 2, 2}));
    // A clipping mask layer reports no visible rectangle, whatever its pixels.
    block->setIsClippingMaskLayer(true);
    EXPECT_EQ(block->visibleRect(), platform::zeroRect);
}

TEST(IMBitmapLayer, PixelsHiddenByTheMaskAreEmptyForTrimByModeOnly)
{
    const auto layer = layerOfSize(10, 10);
    fillRect(layer->layerPixelsHolder(), 2, 2, 6, 6, kOpaqueRed);
    // The mask shows only canvas columns 2 to 4; outside its pixels all is hidden.
    auto mask = IMBitmapLayerMask::initWithWandContainer(holderOfSize(3, 10, kOpaqueWhite), "");
    mask->setEdgeType(1);
    mask->setLayerOrigin({2, 0});
    layer->setLayerMask(mask);

    // The content covers columns 2 to 7 and the mask lets 2 to 4 through, so the width is 3. Rows
    // 2 to 7 give the height of 6.
    EXPECT_EQ(layer->visibleRect(), (Rect{2, 2, 3, 6}));
    mask->setVisible(false);
    EXPECT_EQ(layer->visibleRect(), (Rect{2, 2, 6, 6}));
    // Shown again before the trim, so that a trim which looked at the mask would end up 3 wide.
    // trimLayer() goes by the layer's own alpha and gives 6.
    mask->setVisible(true);
    EXPECT_TRUE(layer->trimLayer());
    EXPECT_EQ(layer->layerRect(), (Rect{2, 2, 6, 6}));
}

TEST(IMBitmapLayer, OpacityAtALocalPoint)
{
    const auto layer = layerOfSize(4, 3);
    setPixel(layer->layerPixelsHolder(), 2, 0, {0, 0, 128, 128});
    setPixel(layer->layerPixelsHolder(), 3, 2, kOpaqueRed);
    // The far origin shows that the points are counted from the layer's corner and not from the
    // canvas's.
    layer->setLayerOrigin({100, 100});
    struct Case {
        Point point;
        std::int32_t opacity;
    };
    // Coordinates are cut down to a pixel, so (2.7, 0.2) reads (2, 0), where alpha 128 of 255 is
    // 50 percent. Points beyond the edge, such as x = 4 in a layer 4 wide, answer 0, and so does
    // NaN.
    const Case cases[] = {
        {{2.7, 0.2}, 50}, {{2, 0}, 50}, {{3.99, 2.99}, 100}, {{0, 0}, 0},
        {{4, 0}, 0},      {{0, 3}, 0},  {{-0.1, 0}, 0},      {{std::nan(""), 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer->opacityAtLocalPoint(c.point), c.opacity) << c.point.x << ", " << c.point.y;
    EXPECT_FALSE(layer->getNSColorAtImagePoint({9, 9}));
    ASSERT_TRUE(layer->getNSColorAtImagePoint({3, 2}));
    EXPECT_EQ(layer->getNSColorAtImagePoint({3, 2})->red(), 255);
}

TEST(IMBitmapLayer, ColourMatchingBitmaps)
{
    const auto layer = layerOfSize(10, 5, kOpaqueRed);
    struct Case {
        std::uint32_t space;
        std::uint32_t rowBytes;
        std::uint32_t pixelSize;
    };
    // Rows have no padding: 10 pixels at 32, 8 or 24 bits make 40, 10 or 30 bytes.
    for (const Case& c : {Case{2050, 40, 32}, Case{10250, 10, 8}, Case{7, 30, 24}}) {
        const auto bitmap = layer->getCMBitmapForSpace(c.space, true);
        EXPECT_EQ(bitmap.rowBytes, c.rowBytes) << c.space;
        EXPECT_EQ(bitmap.pixelSize, c.pixelSize);
        EXPECT_EQ(bitmap.width, 10u);
        EXPECT_EQ(bitmap.height, 5u);
        EXPECT_EQ(bitmap.space, c.space);
        EXPECT_EQ(bitmap.image.size(), std::size_t(c.rowBytes) * 5);
    }

    auto rgb = layer->getCMBitmapForSpace(7, false);
    EXPECT_EQ(rgb.image[0], 255);
    EXPECT_EQ(rgb.image[1], 0);
    std::fill(rgb.image.begin(), rgb.image.end(), std::uint8_t(0));
    // 16 bits per pixel do not match the space, and 10 bytes are too few for 5 rows of 30, so both
    // calls must leave the pixels red.
    rgb.pixelSize = 16;
    layer->setCMBitmapPixels(rgb);
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 0, 0), kOpaqueRed);
    rgb.pixelSize = 24;
    rgb.image.resize(10);
    layer->setCMBitmapPixels(rgb);
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 0, 0), kOpaqueRed);
    // 30 x 5 = 150 bytes is the full size, so this bitmap is taken. It carries no alpha, and the
    // pixels end up opaque.
    rgb.image.assign(150, 0);
    layer->setCMBitmapPixels(rgb);
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 9, 4), (Pixel{0, 0, 0, 255}));
}

TEST(IMBitmapLayer, MaskOnAndOff)
{
    const auto layer = layerOfSize(20, 20);
    // Unlinked first, so that adding the mask can be seen to link the two again.
    layer->setIsLinkedWithMask(false);
    layer->setHasLayerMask(true);
    const auto mask = layer->layerMask();
    ASSERT_TRUE(mask);
    EXPECT_TRUE(layer->isLinkedWithMask());
    EXPECT_EQ(mask->edgeType(), 0);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->layerRect(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(pixelAt(mask->layerPixelsHolder(), 0, 0), kClear);
    EXPECT_EQ(mask->maskParentLayer(), layer);

    // Asking for a mask that is already there keeps the same object, so its content is not
    // replaced.
    layer->setHasLayerMask(true);
    EXPECT_EQ(layer->layerMask(), mask);
    layer->setHasLayerMask(false);
    EXPECT_FALSE(layer->hasLayerMask());
    EXPECT_FALSE(mask->maskParentLayer());

    // With a model that has no selection the mask is the plain one.
    layertest::TestSelectionController selection;
    layertest::TestMagickWand wand;
    layer->setHasLayerMask(true, &wand);
    EXPECT_EQ(layer->layerMask()->edgeType(), 0);
    layer->setHasLayerMask(false);
    wand.selection = &selection;
    layer->setHasLayerMask(true, &wand);
    EXPECT_EQ(layer->layerMask()->edgeType(), 0);

    // A replaced mask no longer names the layer.
    const auto first = layer->layerMask();
    const auto second = IMBitmapLayerMask::newLayerMask();
    layer->setLayerMask(second);
    EXPECT_FALSE(first->maskParentLayer());
    EXPECT_EQ(second->maskParentLayer(), layer);
}

TEST(IMBitmapLayer, MaskFromTheSelection)
{
    layertest::TestSelectionController selection;
    selection.selected = true;
    // Three by two needs six bytes, given row by row. The mask takes over this rectangle, negative
    // x included, and its edge type of 1 hides what lies outside the selection.
    selection.rectInView = {-2, 5, 3, 2};
    selection.maskBytes = {255, 128, 0, 10, 20, 30};
    layertest::TestMagickWand wand;
    wand.selection = &selection;

    const auto layer = layerOfSize(20, 20);
    layer->setHasLayerMask(true, &wand);
    const auto mask = layer->layerMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->edgeType(), 1);
    EXPECT_EQ(mask->layerRect(), (Rect{-2, 5, 3, 2}));
    // The bytes are asked for from the selection's own corner and not in view coordinates.
    EXPECT_EQ(selection.askedRegion, (Rect{0, 0, 3, 2}));
    // A selection byte b becomes the opaque grey (b, b, b), so 255 shows the layer and 0 hides it.
    const Pixel expected[2][3] = {{{255, 255, 255, 255}, {128, 128, 128, 255}, {0, 0, 0, 255}},
                                  {{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelAt(mask->layerPixelsHolder(), x, y), expected[y][x]) << x << ", " << y;
    EXPECT_TRUE(mask->layerPixelsHolder()->isImageBufferDirty());

    // Too few selection bytes: the rest of the mask hides, and nothing is read past them.
    selection.maskBytes = {255};
    layertest::AssertionCounter assertions;
    const auto other = layerOfSize(4, 4);
    other->setHasLayerMask(true, &wand);
    EXPECT_EQ(assertions.count, 1);
    EXPECT_EQ(pixelAt(other->layerMask()->layerPixelsHolder(), 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(other->layerMask()->layerPixelsHolder(), 2, 1), (Pixel{0, 0, 0, 255}));
}

TEST(IMBitmapLayer, CopyHasItsOwnPixelsNameAndMask)
{
    const auto source = layerOfSize(6, 4, kOpaqueRed);
    source->setName("Bricks");
    source->setOpacity(70);
    source->setCompositeOperator(37);
    source->setLayerOrigin({-3, 8});
    source->setIsClippingMaskLayer(true);
    source->setPreserveTransparency(true);
    source->setHasLayerMask(true);
    source->layerMask()->setEdgeType(1);
    // Comes after setHasLayerMask(true), which links the mask and would undo this setting.
    source->setIsLinkedWithMask(false);
    source->setIsEditingMask(true);
    source->_setAttachedSelectionMoveLayer(IMSelectionMoveLayer::create());

    const auto copy = std::dynamic_pointer_cast<IMBitmapLayer>(source->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->uniqueID(), source->uniqueID());
    // Bitmap layers carry the name over, which the base class's copy leaves at its default.
    EXPECT_EQ(copy->name(), "Bricks");
    EXPECT_EQ(copy->opacity(), 70);
    EXPECT_EQ(copy->compositeOperator(), 37);
    EXPECT_EQ(copy->layerRect(), (Rect{-3, 8, 6, 4}));
    EXPECT_TRUE(copy->isClippingMaskLayer());
    EXPECT_TRUE(copy->preserveTransparency());
    EXPECT_FALSE(copy->isLinkedWithMask());
    EXPECT_TRUE(copy->isEditingMask());
    EXPECT_FALSE(copy->_hasAttachedMoveLayer());
    EXPECT_TRUE(copy->isDirty());

    EXPECT_NE(copy->layerPixelsHolder(), source->layerPixelsHolder());
    setPixel(copy->layerPixelsHolder(), 0, 0, kClear);
    EXPECT_EQ(pixelAt(source->layerPixelsHolder(), 0, 0), kOpaqueRed);

    const auto mask = copy->layerMask();
    ASSERT_TRUE(mask);
    EXPECT_NE(mask, source->layerMask());
    // A copied mask still names the old layer, so the new layer has to attach it to itself, and
    // the source's mask must keep its own parent.
    EXPECT_EQ(mask->maskParentLayer(), copy);
    EXPECT_EQ(source->layerMask()->maskParentLayer(), source);
    EXPECT_EQ(mask->edgeType(), 1);
}

TEST(IMBitmapLayer, AttachingFloatingContentMarksOnlyTheLayer)
{
    const auto group = IMGroupLayer::create();
    const auto layer = layerOfSize(3, 3);
    group->addSublayer(layer);
    // The layer goes first, because clearing its flag marks the group.
    layer->setDirty(false);
    group->setDirty(false);
    const double stamp = layer->_lastDirtyOp();

    const auto content = IMSelectionMoveLayer::create();
    layer->_setAttachedSelectionMoveLayer(content);
    // The flag is set on the layer alone: the group is not marked, as it would be through
    // setDirty(), and the _lastDirtyOp() stamp does not move.
    EXPECT_TRUE(layer->isDirty());
    EXPECT_FALSE(group->isDirty());
    EXPECT_EQ(layer->_lastDirtyOp(), stamp);
    EXPECT_TRUE(layer->_hasAttachedMoveLayer());
    EXPECT_EQ(layer->_attachedSelectionMoveLayer(), content);
    layer->_setAttachedSelectionMoveLayer(nullptr);
    EXPECT_FALSE(layer->_hasAttachedMoveLayer());
}

TEST(IMBitmapLayer, PagingTakesTheMaskAndThePixels)
{
    const auto layer = layerOfSize(16, 8);
    fillRect(layer->layerPixelsHolder(), 1, 1, 3, 3, kOpaqueRed);
    layer->setHasLayerMask(true);
    const auto mask = layer->layerMask();
    // The mask is made larger than its single pixel, so that its size and a far corner can be
    // checked after paging.
    mask->layerPixelsHolder()->extentImageToWidth(4, 4, 0, 0);
    setPixel(mask->layerPixelsHolder(), 3, 3, kOpaqueWhite);
    layer->_setCachedCIImage(ci::Image::imageWithColor(ci::Color::white()));

    layer->setAutoFaultingDisabled(true);
    layer->turnLayerIntoFaultIfNeeded();
    EXPECT_FALSE(layer->_isLayerFault());

    layer->setAutoFaultingDisabled(false);
    layer->turnLayerIntoFaultIfNeeded();
    EXPECT_TRUE(layer->_isLayerFault());
    EXPECT_TRUE(layer->layerPixelsHolder()->_isFault());
    // The mask goes out and comes back with its layer, without a call of its own.
    EXPECT_TRUE(mask->_isLayerFault());
    EXPECT_FALSE(layer->_cachedCIImage());
    // The size is known without the pixels.
    EXPECT_EQ(layer->layerSize(), (Size{16, 8}));
    EXPECT_EQ(mask->layerSize(), (Size{4, 4}));

    layer->restoreLayerFromFaultIfNeeded();
    EXPECT_FALSE(layer->_isLayerFault());
    EXPECT_FALSE(mask->_isLayerFault());
    EXPECT_EQ(pixelAt(layer->layerPixelsHolder(), 2, 2), kOpaqueRed);
    EXPECT_EQ(pixelAt(mask->layerPixelsHolder(), 3, 3), kOpaqueWhite);
}

TEST(IMBitmapLayer, FilterPreviewAndTransformSlots)
{
    const auto layer = layerOfSize(3, 3);
    const auto editor = std::make_shared<ZVLayerEditor>();
    layer->setLayerEditor(editor);
    // Switching the preview on leaves the editor in place, while switching it off lets go of the
    // editor on both sides.
    layer->setHasFilterPreview(true);
    EXPECT_EQ(layer->layerEditor(), editor);
    layer->setHasFilterPreview(false);
    EXPECT_FALSE(layer->layerEditor());
    EXPECT_FALSE(editor->attachedLayer());

    // Only the origin is used, rounded to (4, 6). The 100 x 100 is ignored, because the size
    // belongs to the holder.
    layer->transform_setLayerRect({4.4, 5.6, 100, 100});
    EXPECT_EQ(layer->layerRect(), (Rect{4, 6, 3, 3}));
}

TEST(IMBitmapLayer, TextLayerOverridesReachThroughTheBitmapLayer)
{
    const auto text = TextLayerStandIn::create();
    // Five by five transparent pixels give trimLayer() something to cut, so its first answer of
    // false comes from the override and not from a lack of work.
    text->layerPixelsHolder()->extentImageToWidth(5, 5, 0, 0);
    IMBitmapLayer& asBitmap = *text;
    EXPECT_TRUE(asBitmap.isTextLayer());
    EXPECT_TRUE(asBitmap.isBitmapLayer());
    EXPECT_FALSE(asBitmap.trimLayer());
    text->rasterized = true;
    EXPECT_TRUE(asBitmap.trimLayer());

    const auto copy = text->copy();
    EXPECT_TRUE(std::dynamic_pointer_cast<TextLayerStandIn>(copy));
    EXPECT_EQ(copy->name(), "Text");
}

}  // namespace IMBitmapLayerTest
