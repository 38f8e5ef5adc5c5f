// Trim and Reveal All: the scan against a plain reading of its steps on
// random small images, the documented cases, and both commands end to end on
// pixels, origins, masks, guides, slices and live text, with undo and redo.

#include "GeometryTestSupport.h"

#include "document/ZVDocumentSheets.h"
#include "document/ZVTrimScan.h"
#include "imagelib/ZVILHash.h"

#include <gtest/gtest.h>

#include <random>

namespace ZVDocumentTrimTest {

namespace {

using namespace geometrytest;

// The steps as they read: columns and rows tried one by one.
platform::Rect literalKeptRect(const std::uint8_t* bytes, std::size_t rowBytes, int W, int H, int mode,
                               ZVTrimSides sides)
{
    // An empty area has no reference pixel to read, so it is answered before any access to the
    // bytes.
    if (W <= 0 || H <= 0)
        return platform::zeroRect;
    const auto pixel = [&](int x, int y) { return bytes + std::size_t(y) * rowBytes + std::size_t(x) * 4; };
    // Mode 1 takes its background colour from the top left pixel and mode 2 from the bottom right
    // one. Mode 0 looks at alpha alone and ignores the reference.
    const std::uint8_t* reference = mode == 1 ? pixel(0, 0) : pixel(W - 1, H - 1);
    const auto background = [&](int x, int y) {
        const std::uint8_t* p = pixel(x, y);
        if (mode == 0)
            return p[3] == 0;
        // Alpha is left out, so fully transparent white still matches an opaque white reference.
        return p[0] == reference[0] && p[1] == reference[1] && p[2] == reference[2];
    };
    const auto columnClear = [&](int c, int r0, int r1) {
        for (int r = r0; r <= r1; ++r)
            if (!background(c, r))
                return false;
        return true;
    };
    const auto rowClear = [&](int r, int c0, int c1) {
        for (int c = c0; c <= c1; ++c)
            if (!background(c, r))
                return false;
        return true;
    };
    // The four edges are inclusive and are moved in a fixed order: left, top, right, bottom. Each
    // later scan looks only at the part that the earlier ones left over.
    int left = 0, top = 0, right = W - 1, bottom = H - 1;
    // Stopping at W − 2 leaves at least one column, even if the whole image is background. The
    // right scan stops at left + 1 for the same reason, so the edges can meet but not cross; rows
    // work alike.
    if (sides.left && W > 1)
        for (int c = 0; c <= W - 2 && columnClear(c, 0, H - 1); ++c)
            left = c + 1;
    if (sides.top && H > 1)
        for (int r = 0; r <= H - 2 && rowClear(r, left, W - 1); ++r)
            top = r + 1;
    if (sides.right && right > left)
        for (int c = W - 1; c >= left + 1 && columnClear(c, top, H - 1); --c)
            right = c - 1;
    if (sides.bottom && bottom > top)
        for (int r = H - 1; r >= top + 1 && rowClear(r, left, right); --r)
            bottom = r - 1;
    // A remainder one column wide or one row high counts as nothing to trim. In a 5 × 5 image with
    // one content pixel at (2, 2) all four edges end at 2, and the result is the full 5 × 5. An
    // image of background alone ends here too.
    if (left == right || top == bottom)
        return {0, 0, double(W), double(H)};
    return {double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

// The bits fill the fields of ZVTrimSides in their declared order. Which bit means which side does
// not matter to the comparison, as both scans get the same value and the loop covers all 16
// combinations.
ZVTrimSides sidesOf(int bits) { return {bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)}; }

// Mostly background of each mode's kind, so that borders form.
ZVImageBuffer::Pointer randomBuffer(std::mt19937& random, int width, int height)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    // The entries differ in ways that the modes treat differently: white with alpha 0 is
    // background by alpha and also matches white by colour, the next one is a single step off
    // white, and the last is black with an alpha of 7, which mode 0 counts as content.
    const std::uint8_t palette[][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 0},
                                       {255, 255, 254, 255}, {10, 20, 30, 255}, {0, 0, 0, 7}};
    std::uniform_int_distribution<int> pick(0, 9);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Choices 0 to 6 pick the entry of that number and 7 to 9 fall back on entry 2. Opaque
            // white therefore comes up four times in ten, and alpha 0 three times in ten through
            // entries 0, 1 and 3.
            const int choice = pick(random);
            std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + x * 4,
                        palette[choice < 7 ? (choice < 4 ? choice % 4 : choice) : 2], 4);
        }
    }
    return buffer;
}

TEST(TrimScan, AgreesWithTheLiteralStepsOnRandomImages)
{
    // The fixed seed makes a failure repeatable with the same standard library. Another library
    // may draw other images, because the standard does not fix how the distributions work.
    std::mt19937 random(20261228);
    // Starting at 1 includes images one pixel wide or high, where there is no column or row to
    // give up.
    std::uniform_int_distribution<int> side(1, 7);
    for (int image = 0; image < 300; ++image) {
        const int width = side(random), height = side(random);
        const ZVImageBuffer::Pointer buffer = randomBuffer(random, width, height);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
        for (int mode = 0; mode < 3; ++mode) {
            for (int bits = 0; bits < 16; ++bits) {
                ASSERT_EQ(ZVTrimScan::keptRect(bytes, buffer->rowBytes(), width, height, mode, sidesOf(bits)),
                          literalKeptRect(bytes, buffer->rowBytes(), width, height, mode, sidesOf(bits)))
                    << "image " << image << " " << width << "x" << height << " mode " << mode << " sides " << bits;
            }
        }
    }
}

TEST(TrimScan, ColourModesCountEveryChannelButAlpha)
{
    // White with one pixel one step off in one channel, and one of another alpha.
    for (int channel = 0; channel < 4; ++channel) {
        // The changed byte belongs to the pixel at (2, 2), away from both reference corners.
        // Otherwise the reference itself would change and the rest of the image would become
        // content.
        ZVImageBuffer::Pointer buffer = uniformBuffer({5, 5}, 255);
        static_cast<std::uint8_t*>(buffer->bytes())[2 * buffer->rowBytes() + 2 * 4 + channel] = 254;
        const platform::Rect kept = ZVTrimScan::keptRect(static_cast<const std::uint8_t*>(buffer->bytes()),
                                                         buffer->rowBytes(), 5, 5, channel == 3 ? 2 : 1,
                                                         ZVTrimScan::allSides);
        // A single pixel of content keeps the whole area, one of alpha alone is no content.
        EXPECT_EQ(kept, platform::Rect(0, 0, 5, 5)) << channel;
    }
    ZVImageBuffer::Pointer buffer = uniformBuffer({5, 5}, 255);
    auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
    // Content at (1, 1) and (2, 3) spans columns 1 to 2 and rows 1 to 3, hence a kept size of 2 ×
    // 3.
    bytes[1 * buffer->rowBytes() + 1 * 4 + 1] = 254;
    bytes[3 * buffer->rowBytes() + 2 * 4 + 0] = 254;
    EXPECT_EQ(ZVTrimScan::keptRect(bytes, buffer->rowBytes(), 5, 5, 1, ZVTrimScan::allSides),
              platform::Rect(1, 1, 2, 3));
    // The second pixel gets its colour back and loses its alpha instead. It is background again
    // for mode 1, so one content pixel remains and the whole area is kept.
    bytes[3 * buffer->rowBytes() + 2 * 4 + 0] = 255;
    bytes[3 * buffer->rowBytes() + 2 * 4 + 3] = 0;
    EXPECT_EQ(ZVTrimScan::keptRect(bytes, buffer->rowBytes(), 5, 5, 1, ZVTrimScan::allSides),
              platform::Rect(0, 0, 5, 5));
}

class DocumentTrimTest : public DocumentGeometryTest {
protected:
    // Set in the constructor, which GoogleTest runs before SetUp, so the flag is in place before a
    // document is made.
    DocumentTrimTest() { m_withRenderer = true; }

    // The bits of sides are 1 for top, 2 for right, 4 for bottom and 8 for left, and 15 trims on
    // all four. kept() below uses the same order, which is its own and not tied to sidesOf.
    void trim(int mode, int sides = 15)
    {
        step([&] {
            document->trim_performWithInfo({{"mode", mode},
                                            {"top", bool(sides & 1)},
                                            {"right", bool(sides & 2)},
                                            {"bottom", bool(sides & 4)},
                                            {"left", bool(sides & 8)}});
        });
    }
    platform::Rect kept(int sides, bool canvasOnly = true)
    {
        // The result is dereferenced unchecked, so this helper is for documents whose layers can
        // be merged. A test that expects a refusal has to ask the document directly.
        return *document->trimmedCanvasRectByMode(0, sides & 1, sides & 2, sides & 4, sides & 8, canvasOnly);
    }
    // A transparent layer over the canvas with opaque pixels at the points.
    IMBitmapLayer::Pointer dots(platform::Size size, std::initializer_list<platform::Point> points,
                                platform::Point origin = {})
    {
        // The points are in the layer's own coordinates and must lie within size, since the bytes
        // are written without a check. The origin then moves the layer as a whole.
        ZVImageBuffer::Pointer buffer = uniformBuffer(size, 0);
        for (const platform::Point& p : points)
            std::memset(static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(p.y) * buffer->rowBytes()
                            + std::size_t(p.x) * 4,
                        255, 4);
        return add(bitmap(buffer, origin));
    }
    QString undoName() { return undo().undoActionName(); }
};

TEST_F(DocumentTrimTest, TheScanOfMergedLayersAgreesWithTheLiteralSteps)
{
    std::mt19937 random(7);
    // Offsets of −3 to 3 with sides of 1 to 7 let layers hang over the canvas edges or miss the
    // canvas entirely, so that merging with and without the canvas limit gives different areas.
    std::uniform_int_distribution<int> side(1, 7), place(-3, 3);
    for (int round = 0; round < 40; ++round) {
        document = makeDocument({double(side(random)), double(side(random))});
        add(bitmap(randomBuffer(random, side(random), side(random)), {double(place(random)), double(place(random))}));
        for (bool canvasOnly : {true, false}) {
            platform::Rect area;
            const auto merged = model().pixelHolderOfMergedLayers({}, canvasOnly, &area);
            const auto buffer = merged->_imageBuffer();
            const platform::Rect literal =
                literalKeptRect(static_cast<const std::uint8_t*>(buffer->bytes()), buffer->rowBytes(),
                                int(area.size.width), int(area.size.height), 0, ZVTrimScan::allSides);
            // The literal scan counts from the corner of the merged pixels, while the document
            // answers in canvas coordinates, so the origin of the merged area is added.
            EXPECT_EQ(kept(15, canvasOnly), platform::Rect(area.origin.x + literal.origin.x,
                                                         area.origin.y + literal.origin.y, literal.size.width,
                                                         literal.size.height))
                << round << " " << canvasOnly;
        }
    }
}

TEST_F(DocumentTrimTest, TheDocumentedRectangles)
{
    document = makeDocument({100, 100});
    ZVImageBuffer::Pointer square = uniformBuffer({10, 10}, 255);
    const auto layer = add(bitmap(square, {20, 30}));
    // Top and left alone move the origin to (20, 30) and leave the far edges at 100, which gives
    // 80 × 70.
    EXPECT_EQ(kept(1 | 8), platform::Rect(20, 30, 80, 70));
    trim(0);
    EXPECT_EQ(model().imageSize(), platform::Size(10, 10));
    EXPECT_EQ(layer->layerOrigin(), platform::Point(0, 0));
    EXPECT_EQ(undoName(), "Trim");

    document = makeDocument({4, 4});
    // Content in columns and rows 0 to 2 holds the top and left edges in place, so just the last
    // column and row go.
    dots({4, 4}, {{0, 0}, {2, 2}});
    trim(0);
    EXPECT_EQ(model().imageSize(), platform::Size(3, 3));
}

// One dot, a column of dots, a row of dots and no content at all each leave at most one column or
// row, so the canvas keeps its size. The command still registers its undo step.
TEST_F(DocumentTrimTest, OnePixelContentAndEmptyDocumentsTrimNothingYetRegisterTrim)
{
    const std::function<void()> contents[] = {
        [&] { dots({40, 30}, {{5, 6}}); },
        [&] { dots({40, 30}, {{7, 1}, {7, 2}, {7, 3}, {7, 20}}); },
        [&] { dots({40, 30}, {{2, 9}, {30, 9}}); },
        [] {},
    };
    for (const auto& content : contents) {
        document = makeDocument({40, 30});
        // Runs after the document is made, because dots adds its layer to the current one.
        content();
        trim(0);
        EXPECT_EQ(model().imageSize(), platform::Size(40, 30));
        EXPECT_EQ(undoName(), "Trim");
    }
}

TEST_F(DocumentTrimTest, TrimCutsLayersMasksGuidesSlicesAndUndoesExactly)
{
    // The visible part of the wide layer covers columns 0 to 59 and rows 10 to 49. The canvas
    // therefore becomes 60 × 40 and everything moves by (0, −10).
    document = makeDocument({100, 80});
    // Beyond the canvas on the left; content at (10, 10) to (59, 49).
    const auto wide = add(bitmap(patternBuffer({80, 40}, 1), {-20, 10}));
    const auto mask = maskOn(wide, {-20, 10, 80, 40}, 200);
    // Off the canvas, so off the kept part altogether.
    const auto away = add(bitmap(patternBuffer({5, 5}, 4), {110, 70}));
    // This mask lies in the model's list of masks and not on a layer. Trim leaves it as it is, in
    // size and in pixels, which the comparison with savedBefore checks.
    model().masks().push_back(bitmap(uniformBuffer({100, 80}, 77), {0, 0}));
    const auto savedMask = model().masks().back();
    document->setRulersValue(QVariantList{guide(30, 1), guide(20, 0)}, "ZVGuidesArrayKey");
    addSlice(5, {10, 10, 20, 20});

    const LayerState wideBefore = stateOf(*wide), maskBefore = stateOf(*mask), awayBefore = stateOf(*away);
    const LayerState savedBefore = stateOf(*static_cast<IMBitmapLayer*>(savedMask.get()));
    trim(0);
    EXPECT_EQ(model().imageSize(), platform::Size(60, 40));
    EXPECT_EQ(wide->layerRect(), platform::Rect(0, 0, 60, 40)) << "the outside pixels are cut";
    EXPECT_EQ(mask->layerRect(), platform::Rect(0, 0, 60, 40));
    EXPECT_EQ(away->layerRect(), platform::Rect(110, 60, 5, 5)) << "moved by the offset, pixels kept";
    EXPECT_EQ(stateOf(*away).bytes, awayBefore.bytes);
    EXPECT_EQ(stateOf(*static_cast<IMBitmapLayer*>(savedMask.get())), savedBefore);
    // The first kept column of the layer is its column 20.
    const std::vector<std::uint8_t> cut = stateOf(*wide).bytes;
    EXPECT_EQ(cut[0], 20);
    // The guide of kind 0 follows the vertical offset, from 20 to 10. The one of kind 1 follows
    // the horizontal offset, which is 0 here, and stays at 30.
    EXPECT_EQ((guidePairs(document->guides())), (std::vector<std::pair<qint64, double>>{{1, 30}, {0, 10}}));
    EXPECT_EQ(sliceRect(5), platform::Rect(10, 0, 20, 20));
    const LayerState wideAfter = stateOf(*wide);

    // The second round shows that redo registers a full undo step again and that nothing drifts
    // when the states are restored repeatedly.
    for (int round = 0; round < 2; ++round) {
        undo().undo();
        EXPECT_EQ(model().imageSize(), platform::Size(100, 80));
        EXPECT_EQ(stateOf(*wide), wideBefore);
        EXPECT_EQ(stateOf(*mask), maskBefore);
        EXPECT_EQ(stateOf(*away), awayBefore);
        EXPECT_EQ((guidePairs(document->guides())), (std::vector<std::pair<qint64, double>>{{1, 30}, {0, 20}}));
        EXPECT_EQ(sliceRect(5), platform::Rect(10, 10, 20, 20));
        undo().redo();
        EXPECT_EQ(model().imageSize(), platform::Size(60, 40));
        EXPECT_EQ(stateOf(*wide), wideAfter);
        EXPECT_EQ(sliceRect(5), platform::Rect(10, 0, 20, 20));
        EXPECT_EQ(undoName(), "Trim");
    }
}

TEST_F(DocumentTrimTest, LiveTextKeepsItsPlaceRelativeToTheContent)
{
    using namespace layeredtest;
    textTool();
    document = makeDocument({300, 200});
    // The text lies on opaque content that decides the kept part.
    add(bitmap(uniformBuffer({220, 120}, 255), {40, 30}));
    const auto text = add(textLayer("Live", "<span style=\"font-size:24pt\">Hi</span>", {100, 60}, {120, 60}, {3, 2}));
    text->TT_setHasBox(true);
    const platform::Rect frame = text->TT_getLayerFrame(false, true);
    // The text lies within this opaque area, so it has no say in the kept part. Trimming moves the
    // text by (−40, −30) and leaves its size alone.
    const platform::Rect content{40, 30, 220, 120};

    trim(0);
    EXPECT_EQ(model().imageSize(), content.size);
    const platform::Rect moved = text->TT_getLayerFrame(false, true);
    EXPECT_EQ(moved.origin, platform::Point(frame.origin.x - content.origin.x, frame.origin.y - content.origin.y));
    EXPECT_EQ(moved.size, frame.size);
    // Undo gives the box's text view the restored frame, whatever it was left with.
    const ZVTT_TextView::Pointer& view = text->TT_getTextView();
    ASSERT_TRUE(view);
    // The view is given a wrong frame and size on purpose. If undo restored the layer alone, these
    // values would remain and the checks on the view would fail.
    view->TT_setRealFrame({0, 0, 1, 1});
    view->setMaxSize({1, 1});
    undo().undo();
    EXPECT_EQ(text->TT_getLayerFrame(false, true), frame);
    // The layer's point (100, 60) plus the (3, 2) it was made with, so undo restores this point as
    // well as the frame.
    EXPECT_EQ(text->TT_getOriginalMouseDownPoint(), platform::Point(103, 62));
    const platform::Rect flipped = text->TT_getLayerFrame(true, true);
    EXPECT_EQ(view->frame(), flipped);
    EXPECT_EQ(view->maxSize(), flipped.size);
    model().rootLayer()->removeAllSublayers();
}

// Reveal All.

TEST_F(DocumentTrimTest, RevealAllGrowsTheCanvasOverEveryLayerAndUndoMovesBack)
{
    // The outer layer begins 30 to the left of the canvas and 20 above it. The canvas thus grows
    // to 230 × 120, and layers, masks, guides and slices all move by (30, 20).
    document = makeDocument({200, 100});
    const auto out = add(bitmap(patternBuffer({50, 40}, 2), {-30, -20}));
    const auto inside = add(bitmap(patternBuffer({20, 20}, 3), {100, 50}));
    const auto mask = maskOn(inside, {100, 50, 20, 20}, 128);
    document->setRulersValue(QVariantList{guide(30, 1), guide(20, 0)}, "ZVGuidesArrayKey");
    addSlice(9, {0, 0, 10, 10});
    // Reads the layers afresh at each call. Equal hashes before and after show that the command
    // moves origins and does not touch pixels.
    const auto hashes = [&] {
        std::vector<std::uint64_t> list;
        for (const IMBitmapLayer* layer : {static_cast<IMBitmapLayer*>(out.get()), static_cast<IMBitmapLayer*>(inside.get()),
                                           static_cast<IMBitmapLayer*>(mask.get())}) {
            const std::vector<std::uint8_t> bytes = stateOf(*layer).bytes;
            list.push_back(ZVILHash::sharedInstance()->imageLibComputeFastestChecksumForData(bytes.data(), bytes.size()));
        }
        return list;
    };
    const auto before = hashes();

    step([&] { document->revealAll(); });
    EXPECT_EQ(model().imageSize(), platform::Size(230, 120));
    EXPECT_EQ(out->layerOrigin(), platform::Point(0, 0));
    EXPECT_EQ(inside->layerOrigin(), platform::Point(130, 70));
    EXPECT_EQ(mask->layerOrigin(), platform::Point(130, 70));
    EXPECT_EQ((guidePairs(document->guides())), (std::vector<std::pair<qint64, double>>{{1, 60}, {0, 40}}));
    EXPECT_EQ(sliceRect(9), platform::Rect(30, 20, 10, 10));
    EXPECT_EQ(tips, QStringList{"Reveal All"});
    EXPECT_EQ(undoName(), "Reveal All");
    EXPECT_EQ(hashes(), before);

    undo().undo();
    EXPECT_EQ(model().imageSize(), platform::Size(200, 100));
    EXPECT_EQ(out->layerOrigin(), platform::Point(-30, -20));
    EXPECT_EQ(mask->layerOrigin(), platform::Point(100, 50));
    EXPECT_EQ((guidePairs(document->guides())), (std::vector<std::pair<qint64, double>>{{1, 30}, {0, 20}}));
    EXPECT_EQ(sliceRect(9), platform::Rect(0, 0, 10, 10));
    EXPECT_EQ(hashes(), before);
    undo().redo();
    EXPECT_EQ(model().imageSize(), platform::Size(230, 120));
    EXPECT_EQ(inside->layerOrigin(), platform::Point(130, 70));
}

// Unlike Trim, which registers a step even when nothing changes, Reveal All leaves neither an undo
// step nor a tip when no visible pixel lies outside the canvas.
TEST_F(DocumentTrimTest, RevealAllWithEverythingOnTheCanvasDoesNothing)
{
    document = makeDocument({200, 100});
    add(bitmap(patternBuffer({50, 40}, 2), {10, 20}));
    // Transparent pixels outside do not count.
    add(bitmap(uniformBuffer({20, 20}, 0), {-10, -10}));
    document->revealAll();
    EXPECT_EQ(model().imageSize(), platform::Size(200, 100));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(tips.isEmpty());
}

TEST_F(DocumentTrimTest, LayersTooFarOffAreNotMergedAndThePersonIsTold)
{
    QStringList alerts;
    // Installing an empty set returns the current one. The test copies that, replaces the alert
    // alone and puts the original back at the end, since the replacement writes to a local list.
    ZVDocumentSheets sheets = ZVDocumentSheets::setShared({});
    ZVDocumentSheets telling = sheets;
    telling.showAlert = [&](QWidget*, const QString& message) { alerts.append(message); };
    ZVDocumentSheets::setShared(telling);
    document = makeDocument({200, 100});
    // Revealing it would make a canvas wider than any image can be.
    const auto far = add(bitmap(patternBuffer({2, 2}, 1), {-40000, 0}));
    // Reaching from −40000 to 200 would take a canvas 40200 wide. The command gives up before
    // changing anything: no layer moves, no undo step is left, and one alert is shown.
    document->revealAll();
    EXPECT_EQ(model().imageSize(), platform::Size(200, 100));
    EXPECT_EQ(far->layerOrigin(), platform::Point(-40000, 0));
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(tips.isEmpty());
    // Layers spread that far apart are not merged at all.
    add(bitmap(patternBuffer({2, 2}, 1), {40000, 0}));
    // Without the canvas limit the merged area would run from −40000 to 40002. The result is then
    // empty instead of a rectangle, and a second alert follows.
    EXPECT_FALSE(document->trimmedCanvasRectByMode(0, true, true, true, true, false));
    EXPECT_EQ(alerts.size(), 2);
    ZVDocumentSheets::setShared(sheets);
}

} // namespace

}  // namespace ZVDocumentTrimTest
