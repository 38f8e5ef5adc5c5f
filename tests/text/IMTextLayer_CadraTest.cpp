// The text layer's geometry, its rendering in place of pixels, rasterizing,
// naming, copies and Image Size.

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace IMTextLayer_CadraTest {

using namespace texttest;

namespace {

// Every test starts from its own empty 400 by 300 document, since googletest makes a new fixture
// for each TEST_F. The height of 300 is what the bottom-up expectations subtract from: a frame
// with top y and height h comes back at 300 - y - h.
class IMTextLayer_CadraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        m_model.newImageWithSize({400, 300}, 72, 1, nullptr, true);
        // Any layer the new image starts with goes, so that what a test adds is the only content
        // under the root.
        m_model.rootLayer()->removeAllSublayers();
    }

    // Declared before the model, so it is constructed first and destroyed after it.
    RendererInstalled m_renderer;
    IMMagickWand m_model;
};

// The origin is rounded to whole points first, and the anchor then moves by the rounded distance,
// so the two keep their offset from each other.
TEST_F(IMTextLayer_CadraTest, originRoundsAndMovesTheAnchorUnlessToldNotTo)
{
    struct Case {
        bool ignoreAnchor;
        platform::Point anchorAfter;
    };
    // From an origin of 0, 0 the layer moves by 10, 21, which takes the anchor from 5, 5 to 15,
    // 26. With ignoreAnchor it stays at 5, 5.
    for (const Case& c : {Case{false, {15, 26}}, Case{true, {5, 5}}}) {
        const auto layer = IMTextLayer_Cadra::newLayer();
        layer->TT_setOriginalMouseDownPoint({5, 5});
        layer->TT_setLayerOrigin({10.4, 20.6}, c.ignoreAnchor);
        EXPECT_EQ(layer->TT_getLayerOrigin(), (platform::Point{10, 21}));
        EXPECT_EQ(layer->layerOrigin(), (platform::Point{10, 21}));
        EXPECT_EQ(layer->TT_getOriginalMouseDownPoint(), c.anchorAfter) << c.ignoreAnchor;
    }
    // The move tool's way: the anchor follows.
    const auto layer = IMTextLayer_Cadra::newLayer();
    layer->setLayerOrigin({3.6, -2.2});
    // Rounding goes to the nearest whole number for negative values too: -2.2 becomes -2, where a
    // floor would give -3.
    EXPECT_EQ(layer->TT_getOriginalMouseDownPoint(), (platform::Point{4, -2}));
}

// The first argument of TT_getLayerFrame asks for the bottom-up frame, the second for the frame
// without its margins.
TEST_F(IMTextLayer_CadraTest, framesInsetByTheOffsetAndFlipInTheLayersOwnDocument)
{
    const auto layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setLayerOrigin({10, 20}, true);
    layer->TT_setLayerSize({200, 120});
    layer->TT_setDrawOffsetPoint({50, 40});
    // The offset comes off both sides: x is 10 + 50 and the width 200 - 2 * 50, y is 20 + 40 and
    // the height 120 - 2 * 40. This frame is asked for before the layer has a document; the
    // flipped ones below need the document's height.
    EXPECT_EQ(layer->TT_getLayerFrame(false, true), (platform::Rect{60, 60, 100, 40}));
    m_model.rootLayer()->addSublayer(layer);
    EXPECT_EQ(layer->TT_getLayerFrame(true), (platform::Rect{10, 300 - 20 - 120, 200, 120}));
    // The inset is applied before the flip, so the inset frame's own top and height, 60 and 40,
    // are subtracted from 300, giving 200.
    EXPECT_EQ(layer->TT_getLayerFrame(true, true), (platform::Rect{60, 300 - 60 - 40, 100, 40}));
}

TEST_F(IMTextLayer_CadraTest, theFirstRequestPlacesTheRenderingAndAMoveOnlyTranslatesIt)
{
    const auto layer = boxTextLayer(m_model, "Hello", {100, 80, 120, 40});
    const ci::Image first = layer->TT_getCIImageRepresentation();
    // The box is widened by a margin of 50 on each side: 100 - 50 and 80 - 50 give the top-left
    // corner 50, 30, and 120 + 100 by 40 + 100 the size. Flipped, y is 130.
    EXPECT_EQ(first.extent(), (platform::Rect{50, 300 - 30 - 140, 220, 140}));
    EXPECT_EQ(layer->TT_getCIImageRepresentation(), first) << "placed once, then answered as it is";
    // The bytes are taken before the move, to show that moving the layer changes the extent's
    // origin and leaves the pixels alone.
    const QByteArray before = holderBytes(*layer->TT_rasterizedLayerPixelsHolder());
    layer->setLayerOrigin({60, 40});
    EXPECT_EQ(layer->TT_getCIImageRepresentation().extent().origin, (platform::Point{60, 300 - 40 - 140}));
    EXPECT_EQ(holderBytes(*layer->TT_rasterizedLayerPixelsHolder()), before);
}

// Rasterizing freezes the current rendering as the layer's own pixels and puts the text aside;
// unrasterize() brings the live text back with its margins.
TEST_F(IMTextLayer_CadraTest, aRasterizedLayerIsPixelsUntilUnrasterized)
{
    const auto layer = boxTextLayer(m_model, "Hello", {100, 80, 120, 40});
    EXPECT_FALSE(layer->layerPixelsHolder()) << "live text has no pixels of its own";
    EXPECT_TRUE(layer->ZVOSF_LayerCustomInfoDictionary().contains("TEXT_TOOL__KEY__TEXT_LAYER__KEY"));
    // Kept from the live text, because the pixels the layer owns after rasterize() must be these
    // same bytes.
    const QByteArray rendering = holderBytes(*layer->TT_rasterizedLayerPixelsHolder());

    layer->rasterize();
    EXPECT_FALSE(layer->isTextLayer());
    EXPECT_TRUE(layer->isRasterized());
    ASSERT_TRUE(layer->layerPixelsHolder());
    EXPECT_EQ(holderBytes(*layer->layerPixelsHolder()), rendering);
    EXPECT_EQ(layer->TT_getDrawOffsetPoint(), (platform::Point{0, 0}));
    // A rasterized layer reports no offset and ignores a new one. The 50, 50 expected after
    // unrasterize() shows that neither the 0 nor this 7 replaced the text's own value.
    layer->TT_setDrawOffsetPoint({7, 7});
    EXPECT_EQ(layer->TT_getDrawOffsetPoint(), (platform::Point{0, 0}));
    EXPECT_FALSE(layer->ZVOSF_LayerCustomInfoDictionary().contains("TEXT_TOOL__KEY__TEXT_LAYER__KEY"));
    EXPECT_TRUE(layer->description().startsWith("<IMTextLayer_Cadra: Rasterized. Frame: "));

    layer->unrasterize();
    EXPECT_TRUE(layer->isTextLayer());
    EXPECT_FALSE(layer->layerPixelsHolder());
    EXPECT_EQ(layer->TT_getDrawOffsetPoint(), (platform::Point{50, 50}));
}

// The dynamic name serves as the layer's name until setName() is called; from then on it is
// cleared and no longer accepted.
TEST_F(IMTextLayer_CadraTest, renamingEndsTheDynamicNameForGood)
{
    const auto layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setDynamicName("typed words");
    EXPECT_EQ(layer->name(), "typed words");
    layer->setName("Title");
    EXPECT_FALSE(layer->TT_acceptsDynamicName());
    EXPECT_EQ(layer->name(), "Title");
    EXPECT_TRUE(layer->TT_getDynamicName().isEmpty());
    layer->TT_setHasBox(false);
    EXPECT_TRUE(layer->description().contains("Point"));
    layer->TT_setHasBox(true);
    EXPECT_TRUE(layer->description().contains("Paragraph"));
}

// Opacity is answered in percent: an alpha of 255 reads as 100.
TEST_F(IMTextLayer_CadraTest, opacityProbeIsZeroOutsideAndFullOnAGlyph)
{
    const auto layer = boxTextLayer(m_model, "<span style=\"font-size:60pt\">I</span>", {50, 50, 100, 100}, {50, 50});
    const ZVLayerPixelsHolder::Pointer pixels = layer->TT_rasterizedLayerPixelsHolder();
    ASSERT_TRUE(pixels);
    // Guarantees that the scan below finds a pixel; otherwise the point would stay at -1, -1 and
    // the probe would be asked outside the layer.
    ASSERT_EQ(largestAlpha(*pixels), 255);
    platform::Point opaque{-1, -1};
    const auto* data = static_cast<const std::uint8_t*>(pixels->bytes());
    // Stops at the first fully opaque pixel, with the negative x serving as the "not found yet"
    // mark in both loops. Rows are stepped by rowBytes(), which may exceed four bytes per pixel
    // times the width; alpha is the fourth byte.
    for (std::size_t y = 0; y < pixels->getImageHeight() && opaque.x < 0; ++y)
        for (std::size_t x = 0; x < pixels->getImageWidth() && opaque.x < 0; ++x)
            if (data[y * pixels->rowBytes() + x * 4 + 3] == 255)
                opaque = {double(x), double(y)};
    EXPECT_EQ(layer->opacityAtLocalPoint(opaque), 100);
    EXPECT_EQ(layer->opacityAtLocalPoint({1, 1}), 0) << "margin";
    for (const platform::Point outside : {platform::Point{-1, 5}, platform::Point{200, 5}, platform::Point{5, 200}})
        EXPECT_EQ(layer->opacityAtLocalPoint(outside), 0);
}

TEST_F(IMTextLayer_CadraTest, theFlattenedImageIsTheRasterizedRenderingAndSavesAsIt)
{
    const auto layer = boxTextLayer(m_model, "<b>Same</b> <span style=\"color:#3080c0\">pixels</span>", {100, 80, 200, 60});
    const ZVLayerPixelsHolder::Pointer rasterized = layer->TT_rasterizedLayerPixelsHolder();
    ASSERT_TRUE(rasterized);
    ASSERT_GT(largestAlpha(*rasterized), 0);
    const auto merged = m_model.pixelHolderOfMergedLayers({layer}, false);
    ASSERT_TRUE(merged);
    // Merging a single layer must not blend, round or convert anything, hence the comparison byte
    // for byte.
    EXPECT_EQ(holderBytes(*merged), holderBytes(*rasterized));

    // A PNG of the layer reads back as the rendering.
    QImage image(int(rasterized->getImageWidth()), int(rasterized->getImageHeight()), QImage::Format_ARGB32_Premultiplied);
    // Copied row by row, as the holder's rows may be padded differently from the image's.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const char*>(rasterized->bytes()) + y * rasterized->rowBytes(),
                    std::size_t(image.width()) * 4);
    const QString path = layeredFilePath("text.png");
    ASSERT_TRUE(image.save(path));
    // PNG stores colour that is not multiplied by alpha, so saving divides and this conversion
    // multiplies again; half-transparent glyph edges must survive both.
    const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back, image);
}

// The copy takes over the frame, anchor, name and container centre as values, but owns the objects
// that hold its text and layout.
TEST_F(IMTextLayer_CadraTest, aCopyHasItsOwnTextAndTypesetterWithTheSameCentre)
{
    const auto layer = pointTextLayer(m_model, "Copied", {100, 100});
    layer->TT_setDynamicName("Copied");
    const auto copy = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->TT_getLayerFrame(false), layer->TT_getLayerFrame(false));
    EXPECT_EQ(copy->TT_getOriginalMouseDownPoint(), layer->TT_getOriginalMouseDownPoint());
    EXPECT_EQ(copy->TT_getDynamicName(), "Copied");
    ASSERT_NE(copy->TT_getTextView(), layer->TT_getTextView());
    ASSERT_NE(copy->TT_getTextView()->typesetter(), layer->TT_getTextView()->typesetter());
    EXPECT_EQ(copy->TT_getTextView()->typesetter()->TT_getContainerCenter(),
              layer->TT_getTextView()->typesetter()->TT_getContainerCenter());
    // Changing the original after the copy would show through in the copy if the text view or
    // typesetter were shared.
    layer->TT_getTextView()->typesetter()->TT_setContainerCenter(77);
    layer->TT_getTextView()->setString("Changed");
    EXPECT_NE(copy->TT_getTextView()->typesetter()->TT_getContainerCenter(), 77);
    EXPECT_EQ(copy->TT_getTextView()->string(), "Copied");
    EXPECT_EQ(holderBytes(*copy->TT_rasterizedLayerPixelsHolder()), holderBytes(*layer->TT_rasterizedLayerPixelsHolder()))
        << "the copy shares the rendering until it is rendered again";
}

// Image Size on box text: the text frame and the fonts follow the ratios.
TEST_F(IMTextLayer_CadraTest, imageSizeScalesTheBoxByItsRatiosAndTheFontsByTheHeightRatio)
{
    // What one resize must yield; the text frame is the layer's frame without its margins.
    struct Case {
        float widthRatio;
        float heightRatio;
        platform::Size textFrame;
        platform::Point offset;
        double fontSize;
    };
    // The font follows the height ratio alone: 24 becomes 12 at half height and stays 24 when only
    // the width doubles. The offset does not simply scale: it stays 50 at half size and becomes 80
    // for the doubled width.
    for (const Case& c : {Case{0.5f, 0.5f, {200, 150}, {50, 50}, 12}, Case{2, 1, {800, 300}, {80, 50}, 24}}) {
        const auto layer = boxTextLayer(m_model, "<span style=\"font-size:24pt\">Big</span>", {100, 100, 400, 300});
        // Saved before the resize, which rewrites the font sizes in this same text storage.
        const QString saved = layer->TT_getTextView()->textStorage()->toHtml();
        layer->TT_resizeWithInfo({{"__widthRatio", c.widthRatio}, {"__heightRatio", c.heightRatio},
                                  {"__oldDPI", 72}, {"__newDPI", 72}});
        EXPECT_EQ(layer->TT_getLayerFrame(false, true).size, c.textFrame) << c.widthRatio;
        EXPECT_EQ(layer->TT_getDrawOffsetPoint(), c.offset);
        // The text's corner scales, not the layer's: at double width it goes from 100 to 200, so
        // with an offset of 80 the layer itself starts at 120.
        EXPECT_EQ(layer->TT_getLayerFrame(false, true).origin,
                  (platform::Point{std::floor(100 * c.widthRatio), std::floor(100 * c.heightRatio)}));
        const QTextBlock block = layer->TT_getTextView()->textStorage()->begin();
        EXPECT_DOUBLE_EQ(block.begin().fragment().charFormat().fontPointSize(), c.fontSize);

        // The exact restore of the undo.
        layer->TT_resizeWithExactInfo({{"_ATT_STRING_", saved},
                                       {"_MOUSE_DOWN_POINT_", "{150, 150}"},
                                       {"_ORIGIN_POINT_", "{50, 50}"},
                                       {"_SIZE_", "{500, 400}"},
                                       {"_DRAW_OFFSET_", "{50, 50}"}});
        // The stored values are those of the whole layer: 50 + 50 gives the corner 100, 100, and
        // 500 - 100 by 400 - 100 the box of 400 by 300.
        EXPECT_EQ(layer->TT_getLayerFrame(false, true), (platform::Rect{100, 100, 400, 300}));
        EXPECT_EQ(layer->TT_getOriginalMouseDownPoint(), (platform::Point{150, 150}));
        EXPECT_DOUBLE_EQ(layer->TT_getTextView()->textStorage()->begin().begin().fragment().charFormat().fontPointSize(),
                         24);
        // The next case starts with an empty root again.
        m_model.rootLayer()->removeAllSublayers();
    }
}

} // namespace

}  // namespace IMTextLayer_CadraTest
