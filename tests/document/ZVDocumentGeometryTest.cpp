// Whole-image geometry of a document: Image Size resampling every layer,
// mask and the selection; Canvas Size moving them; the turns and mirrors of
// the Image menu; and the undo and redo of each.

#include "GeometryTestSupport.h"

#include "model/IMSelectionServices.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"

#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <QTextBlock>

#include <tbb/global_control.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace ZVDocumentGeometryTest {

using namespace documenttest;

namespace {

using namespace geometrytest;

// Image Size.

TEST_F(DocumentGeometryTest, ImageSizeWithTheSamePixelsChangesOnlyUnitAndResolution)
{
    const auto layer = add(bitmap(patternBuffer({50, 40}, 3), {10, 20}));
    const LayerState before = stateOf(*layer);
    // The size passed is the one the canvas already has, so both ratios are 1 and the layer must
    // not go through a resample. Only the resolution and its unit are new; 118.11 per centimetre
    // is about 300 per inch.
    step([&] { resize({300, 200}, 118.11, 1); });

    EXPECT_EQ(stateOf(*layer), before);
    // The resolution type handed in is 1 and the unit the model stores is 2, so the two scales are
    // one apart.
    EXPECT_EQ(model().imageUnits(), 2);
    // Compared in float, which tolerates a rounding of 118.11 that an exact comparison of doubles
    // would reject.
    EXPECT_FLOAT_EQ(float(model().imageResolution().width), 118.11f);
    EXPECT_FLOAT_EQ(float(model().imageResolution().height), 118.11f);
    EXPECT_EQ(undo().undoActionName(), "Image Size");
    // Without guides the step leaves none, in both directions.
    EXPECT_FALSE(document->rulersDictionary().contains("ZVGuidesArrayKey"));

    undo().undo();
    // Unit and resolution have to come back together: 72 read with the unit left at 2 would mean
    // another density.
    EXPECT_EQ(model().imageUnits(), 1);
    EXPECT_EQ(model().imageResolution(), (platform::Size{72, 72}));
    EXPECT_EQ(stateOf(*layer), before);
    EXPECT_FALSE(document->rulersDictionary().contains("ZVGuidesArrayKey"));
}

// Width doubled, height kept: everything along x scales by 2 and along y
// stays; a group is left alone while its children change; undo, redo and
// undo again keep the name and the bytes.
TEST_F(DocumentGeometryTest, ImageSizeScalesEachAxisByItsOwnRatioAndUndoRedoKeepsEveryByte)
{
    const auto layer = add(bitmap(patternBuffer({50, 40}, 7), {10, 20}));
    // The mask covers rows 7 to 16 and the layer starts at row 20, so the two do not even overlap.
    // A mask scaled relative to its layer, or clipped to it, would miss the rectangle expected
    // below.
    const auto mask = maskOn(layer, {5, 7, 30, 10}, 200);
    const auto group = add(IMGroupLayer::create());
    const auto child = bitmap(uniformBuffer({20, 10}, 128), {100, 50});
    group->addSublayer(child);
    // The first argument is the position and the second the direction: 1 is a vertical guide,
    // which follows x, and 0 a horizontal one, which follows y.
    document->setRulersValue(QVariantList{guide(100, 1), guide(30, 0)}, "ZVGuidesArrayKey");
    addSlice(4, {10, 10, 50, 40});
    // All three snapshots are taken before the step, since stateOf reads the layer as it is at the
    // time of the call.
    const LayerState layerBefore = stateOf(*layer), maskBefore = stateOf(*mask), childBefore = stateOf(*child);

    // The ratios are 600 / 300 = 2 along x and 200 / 200 = 1 along y. With equal ratios a swap of
    // the axes would go unnoticed.
    step([&] { resize({600, 200}); });
    EXPECT_EQ(model().imageSize(), (platform::Size{600, 200}));
    // Origin and size scale alike: 10 * 2 = 20 and 50 * 2 = 100, while 20 and 40 stay.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{20, 20, 100, 40}));
    // The mask on its own rectangle.
    EXPECT_EQ(mask->layerRect(), (platform::Rect{10, 7, 60, 10}));
    EXPECT_EQ(child->layerRect(), (platform::Rect{200, 50, 40, 10}));
    // With a single child the group's rectangle is the child's. A group scaled in its own right,
    // on top of its child, would part from it.
    EXPECT_EQ(group->layerRect(), child->layerRect());
    // A uniform area resamples to the same values.
    const LayerState childAfter = stateOf(*child);
    // A filter that mixed in something from outside the layer's edge would leave border values
    // other than 128.
    EXPECT_TRUE(std::all_of(childAfter.bytes.begin(), childAfter.bytes.end(), [](std::uint8_t b) { return b == 128; }));
    // guidePairs puts the direction first and the position second, the reverse of guide(). The
    // vertical guide goes from 100 to 200 and the horizontal one stays at 30.
    EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 200}, {0, 30}}));
    EXPECT_EQ(sliceRect(4), (platform::Rect{20, 10, 100, 40}));
    // Kept so that the redo can be compared byte for byte with the first run, and not just by its
    // rectangle.
    const LayerState layerScaled = stateOf(*layer);

    undo().undo();
    EXPECT_EQ(undo().redoActionName(), "Image Size");
    EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
    EXPECT_EQ(stateOf(*layer), layerBefore);
    EXPECT_EQ(stateOf(*mask), maskBefore);
    EXPECT_EQ(stateOf(*child), childBefore);
    EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 100}, {0, 30}}));
    EXPECT_EQ(sliceRect(4), (platform::Rect{10, 10, 50, 40}));

    undo().redo();
    EXPECT_EQ(undo().undoActionName(), "Image Size");
    EXPECT_EQ(stateOf(*layer), layerScaled);
    EXPECT_EQ(sliceRect(4), (platform::Rect{20, 10, 100, 40}));
    // A second undo shows that the redo registered a full undo of its own, with the original bytes
    // and the same name.
    undo().undo();
    EXPECT_EQ(undo().redoActionName(), "Image Size");
    EXPECT_EQ(stateOf(*layer), layerBefore);
}

// The scaled selection is checked by its rectangle, as a resample may change its edge values. The
// undone one is compared whole, so scaling it back up from the half size would not pass.
TEST_F(DocumentGeometryTest, ImageSizeScalesTheSelectionAndUndoBringsBackTheExactOne)
{
    add(bitmap(patternBuffer({300, 200}, 1), {0, 0}));
    select({10, 20, 40, 30});
    const LayerState before = selectionState();
    step([&] { resize({150, 100}); });
    // Every number is halved: 10, 20, 40, 30 become 5, 10, 20, 15.
    EXPECT_EQ(selectionState().rect, (platform::Rect{5, 10, 20, 15}));

    undo().undo();
    EXPECT_EQ(selectionState(), before);
    undo().redo();
    EXPECT_EQ(selectionState().rect, (platform::Rect{5, 10, 20, 15}));
}

// Live text keeps its text and scales its fonts; the undo puts back the
// exact rich text and box. Rasterized text is resampled like pixels.
TEST_F(DocumentGeometryTest, ImageSizeResizesLiveTextAndResamplesRasterizedText)
{
    using namespace layeredtest;
    textTool();
    const auto live = add(textLayer("Live", "<span style=\"font-size:12pt\">Hi</span>", {50, 50}, {200, 100}, {50, 50}));
    live->TT_setHasBox(true);
    const auto flat = add(textLayer("Flat", "<span style=\"font-size:12pt\">Ho</span>", {0, 0}, {120, 110}, {50, 50}));
    // From here on this layer has no live text to restyle, so the test follows its pixel rectangle
    // where it follows font and frame for the other one.
    flat->rasterize();
    const QString html = textOf(live)->toHtml();
    // Read after the box is switched on, so that the sizes before and after the step both belong
    // to boxed text.
    const platform::Rect frame = live->TT_getLayerFrame(false, true);
    const platform::Size flatSize = flat->layerRect().size;
    // Looks up the text afresh at each call, taking the first fragment of the first block. A
    // format kept from before the step would still say 12 after the layer's text was changed or
    // replaced.
    const auto fontSize = [&] { return textOf(live)->begin().begin().fragment().charFormat().fontPointSize(); };

    // Both axes double here, so the font has one clear factor: 12 pt becomes 24 pt.
    step([&] { resize({600, 400}); });
    EXPECT_DOUBLE_EQ(fontSize(), 24);
    EXPECT_TRUE(live->isTextLayer());
    EXPECT_EQ(live->TT_getLayerFrame(false, true).size, (platform::Size{2 * frame.size.width, 2 * frame.size.height}));
    EXPECT_EQ(flat->layerRect().size, (platform::Size{2 * flatSize.width, 2 * flatSize.height}));

    undo().undo();
    // The whole rich text is compared, not just the font size, so scaling 24 back to 12 is not
    // enough if other formatting got lost on the way.
    EXPECT_EQ(textOf(live)->toHtml(), html);
    EXPECT_EQ(live->TT_getLayerFrame(false, true), frame);
    EXPECT_EQ(flat->layerRect().size, flatSize);
    model().rootLayer()->removeAllSublayers();
}

// A refused request has to leave no trace at all: size, resolution and layer bytes are checked
// after each run, and the undo stack once at the end.
TEST_F(DocumentGeometryTest, ImageSizeRefusesSizesAndResolutionsOutsideTheLimits)
{
    const auto layer = add(bitmap(patternBuffer({50, 40}, 3), {10, 20}));
    const LayerState before = stateOf(*layer);
    struct Case {
        // The size stays a string, as the info dictionary carries it, so that text which is no
        // size at all can be a case too.
        const char* size;
        double resolution;
    };
    // The bad sizes go to Canvas Size too.
    for (const Case& c : {Case{"{0, 200}", 72}, Case{"{300, 0}", 72}, Case{"{30001, 200}", 72}, Case{"{300, -5}", 72},
                          Case{"nonsense", 72}, Case{"{600, 400}", 0}, Case{"{600, 400}", -1},
                          Case{"{600, 400}", std::nan("")}, Case{"{600, 400}", INFINITY}}) {
        SCOPED_TRACE(std::string(c.size) + " " + std::to_string(c.resolution));
        // The dictionary is passed directly, without the resize helper, because the helper takes a
        // ready size and could not express a malformed one.
        document->resizeImageWithInfo({{"size", c.size}, {"resolution", c.resolution}, {"resolutionType", 0}});
        // A resolution of 72 marks the cases whose size is the bad part. The others pair a bad
        // resolution with the valid size {600, 400}, which Canvas Size would accept and so change
        // the document. NaN compares unequal to 72 and is left out as well.
        if (c.resolution == 72)
            document->setCanvasSizeWithInfo({{"size", c.size}, {"layersOffset", "{5, 5}"}});
        EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
        EXPECT_EQ(model().imageResolution(), (platform::Size{72, 72}));
        EXPECT_EQ(stateOf(*layer), before);
    }
    // The size {400, 300} is fine in these runs, so the offset alone must cause the refusal: one
    // too far, one not whole, and one far beyond what an integer can hold.
    for (const char* offset : {"{2000000, 0}", "{0.5, 0}", "{0, -1e300}"}) {
        SCOPED_TRACE(offset);
        document->setCanvasSizeWithInfo({{"size", "{400, 300}"}, {"layersOffset", offset}});
        EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
        EXPECT_EQ(stateOf(*layer), before);
    }
    // One check covers all the runs above, because a step registered by any of them would still be
    // on the stack.
    EXPECT_FALSE(undo().canUndo());
}

// Layers reach beyond the canvas: a layer that would outgrow the canvas's
// side limit is refused before anything changes, and the person is told.
TEST_F(DocumentGeometryTest, ImageSizeRefusesALayerThatWouldOutgrowTheSideLimit)
{
    struct Case {
        platform::Size canvas;
        platform::Rect layer;
        platform::Size newSize;
    };
    // Each new canvas is itself within 30000, so the layer must be what stops it. The first would
    // grow 300 times, from 2000 to 600000 a side. The second grows to 5000 * 10 = 50000 wide but
    // just 10 high, the third to 50000 high at an unchanged width of 1, so each side is tested
    // alone.
    for (const Case& c : {Case{{100, 100}, {-950, -950, 2000, 2000}, {30000, 30000}},
                          Case{{1000, 1000}, {-2000, 500, 5000, 1}, {10000, 10000}},
                          Case{{1000, 1000}, {500, -2000, 1, 5000}, {1000, 10000}}}) {
        SCOPED_TRACE(stringFromRect(c.layer).toStdString());
        // A new document for each case starts with an empty undo stack, so canUndo below speaks of
        // this case.
        document = makeDocument(c.canvas);
        const auto layer = add(bitmap(patternBuffer(c.layer.size, 9), c.layer.origin));
        // The guide is a witness: had the guides been scaled before the layers were checked, it
        // would no longer be at 40.
        document->setRulersValue(QVariantList{guide(40, 1)}, "ZVGuidesArrayKey");
        const LayerState before = stateOf(*layer);
        // Created before the step, so that it is in place when the alert comes up, and anew for
        // each case, so that the count of 1 belongs to this refusal.
        AlertAnswerer alerts;
        step([&] { resize(c.newSize); });
        EXPECT_EQ(model().imageSize(), c.canvas);
        EXPECT_EQ(stateOf(*layer), before);
        EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 40}}));
        EXPECT_FALSE(undo().canUndo());
        // An assertion that ends the test, because the next lines index the first alert.
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].messageText, "The image size could not be changed.");
        EXPECT_EQ(alerts.alerts[0].informativeText, "A layer would be more than 30000 pixels wide or high.");
    }
}

// Within the limit a layer partly off the canvas is scaled as before, and a
// layer larger than the limit already may keep its size.
TEST_F(DocumentGeometryTest, ImageSizeScalesLayersOffTheCanvasWithinTheLimit)
{
    // The layer spans x from -50 to 150, so a quarter of it lies left of the canvas.
    const auto layer = add(bitmap(uniformBuffer({200, 10}, 200), {-50, 20}));
    AlertAnswerer alerts;
    step([&] { resize({900, 600}); });
    // Both ratios are 3, and the part off the canvas is scaled with the rest instead of being cut:
    // -50 becomes -150 and the full width of 200 becomes 600.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{-150, 60, 600, 30}));
    // Four bytes a pixel for 600 by 30 pixels. The uniform value has to survive in the hidden part
    // and at the edges too.
    EXPECT_EQ(stateOf(*layer).bytes, std::vector<std::uint8_t>(600 * 30 * 4, 200));

    document = makeDocument({300, 200});
    // At 40000 this layer is wider than the 30000 allowed, before anything is resized.
    const auto wide = add(bitmap(uniformBuffer({40000, 1}, 7), {-20000, 0}));
    const LayerState wideBefore = stateOf(*wide);
    // The canvas keeps its size, so the ratio is 1 and the layer does not grow. Refusing on width
    // alone would make it impossible to change the resolution of such a document.
    step([&] { resize({300, 200}, 150); });
    EXPECT_EQ(stateOf(*wide), wideBefore);
    EXPECT_FLOAT_EQ(float(model().imageResolution().width), 150);
    EXPECT_EQ(undo().undoActionName(), "Image Size");
    // The same answerer has watched both documents, so neither resize may have raised an alert.
    EXPECT_TRUE(alerts.alerts.empty());
}

// A resample that cannot be allocated, although within the limit: the layers
// resampled before it are put back, and no step is left.
TEST_F(DocumentGeometryTest, ImageSizeThatRunsOutOfMemoryLeavesTheDocumentAsItWas)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "the sanitizer's own reservations do not fit under an address-space limit";
    document = makeDocument({1000, 1000});
    // Whichever end the resampling starts from, a small layer comes before the large one.
    const auto small = add(bitmap(patternBuffer({50, 40}, 3), {10, 20}));
    // Both ratios will be 20. This layer then needs 20000 * 20000 * 4 bytes, while the small one
    // needs 1000 * 800 * 4, about 3.2 MB, and the other 600 * 1200 * 4, about 2.9 MB. Those two
    // fit under the limit and can be finished before the failure.
    const auto large = add(bitmap(uniformBuffer({1000, 1000}, 90), {0, 0}));
    const auto other = add(bitmap(patternBuffer({30, 60}, 4), {-5, 900}));
    // A guide and a slice are added because a rollback that restored just the layers would leave
    // them scaled by 20.
    document->setRulersValue(QVariantList{guide(40, 1)}, "ZVGuidesArrayKey");
    addSlice(3, {10, 10, 20, 20});
    const LayerState smallBefore = stateOf(*small), largeBefore = stateOf(*large), otherBefore = stateOf(*other);

    // Outlives the limited block, as the alert is raised inside it and read after it.
    AlertAnswerer alerts;
    // Room for everything but the 1.6 GB of the large layer at 20000 × 20000, on this thread
    // alone: a worker started under the limit could not get its stack.
    {
        const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &previous), 0);
        long pages = 0;
        // The first field of statm is the size of the process's address space in pages, which is
        // the quantity RLIMIT_AS bounds.
        std::ifstream("/proc/self/statm") >> pages;
        // The soft limit becomes the present size plus 512 MiB, well short of the 1.6 GB. The hard
        // limit is passed on unchanged, because an ordinary process that lowers it cannot raise it
        // again, and the old soft limit could then not be restored.
        const rlimit tight{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20), previous.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        step([&] { resize({20000, 20000}); });
        // The limit is lifted before anything is compared, since the snapshots below allocate
        // copies and the tests after this one share the process.
        ASSERT_EQ(setrlimit(RLIMIT_AS, &previous), 0);
    }

    EXPECT_EQ(model().imageSize(), (platform::Size{1000, 1000}));
    // Compared with the bytes from before the step: a layer that had already been resampled must
    // get its original buffer contents back, not a version scaled down again.
    EXPECT_EQ(stateOf(*small), smallBefore);
    EXPECT_EQ(stateOf(*large), largeBefore);
    EXPECT_EQ(stateOf(*other), otherBefore);
    EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 40}}));
    EXPECT_EQ(sliceRect(3), (platform::Rect{10, 10, 20, 20}));
    EXPECT_FALSE(undo().canUndo());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].informativeText, "There is not enough memory.");
}

// A sliver scaled below one pixel keeps one column, and a slice one pixel of width.
TEST_F(DocumentGeometryTest, ImageSizeKeepsOneColumnOfAThinLayerOrSlice)
{
    // Column 299 is the last one of the 300 wide canvas, and the layer is a single pixel wide.
    const auto layer = add(bitmap(patternBuffer({1, 40}, 3), {299, 0}));
    addSlice(1, {299, 0, 1, 40});
    step([&] { resize({30, 200}); });
    // The ratio along x is 0.1. The width of 0.1 is raised to 1, and the origin of 29.9 rounds to
    // 30, one past the last column of the new canvas. The layer is kept there all the same.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{30, 0, 1, 40}));
    EXPECT_EQ(sliceRect(1), (platform::Rect{30, 0, 1, 40}));
}

// The record is built by a direct call, without a resize, for each of the operations 0, 1 and 2.
// The geometry is in all of them, the rich text in operation 0 alone, the one that changes the
// text itself.
TEST_F(DocumentGeometryTest, TextLayersRecordHoldsTheGeometryAndForImageSizeTheRichText)
{
    using namespace layeredtest;
    textTool();
    const auto live = add(textLayer("Live", "Hi", {5, 6}, {200, 100}, {50, 50}));
    const auto pixels = add(bitmap(patternBuffer({4, 4}, 1), {0, 0}));
    // A text layer and a pixel layer go in together. The pixel layer must get no entry, hence the
    // size of 1 below.
    const std::vector<IMBaseLayer::Pointer> layers{live, pixels};
    for (const std::int32_t operation : {0, 1, 2}) {
        // A new map for each operation, so that rich text recorded for operation 0 cannot still be
        // there when 1 and 2 are checked.
        QVariantMap record;
        document->_imageResize_addTextLayersInfoForOperation(operation, layers, record);
        // Entries are keyed by the layer's unique ID. A missing key yields an empty map here, so
        // an absent entry shows up as failed comparisons and not as a crash.
        const QVariantMap entry = record.value("__TEXT_LAYERS_INFO__").toMap().value(live->uniqueID()).toMap();
        EXPECT_EQ(record.value("__TEXT_LAYERS_INFO__").toMap().size(), 1);
        EXPECT_EQ(entry.value("_ORIGIN_POINT_").toString(), "{5, 6}");
        EXPECT_EQ(entry.value("_SIZE_").toString(), "{200, 100}");
        EXPECT_EQ(entry.value("_DRAW_OFFSET_").toString(), "{50, 50}");
        // This point is the origin plus the draw offset: 5 + 50 = 55 and 6 + 50 = 56.
        EXPECT_EQ(entry.value("_MOUSE_DOWN_POINT_").toString(), "{55, 56}");
        EXPECT_EQ(entry.contains("_ATT_STRING_"), operation == 0);
    }
    QVariantMap none;
    document->_imageResize_addTextLayersInfoForOperation(0, {pixels}, none);
    // With no text layer in the list not even the outer key is written.
    EXPECT_TRUE(none.isEmpty());
    model().rootLayer()->removeAllSublayers();
}

// Canvas Size.

TEST_F(DocumentGeometryTest, CanvasSizeShrunkAndGrownBackShowsEveryHiddenByteAgain)
{
    const auto layer = add(bitmap(patternBuffer({300, 200}, 9), {0, 0}));
    const LayerState before = stateOf(*layer);
    // The offset moves the layers, not the canvas: with -100, -50 the new canvas shows what used
    // to lie at x 100 to 199 and y 50 to 149.
    step([&] { document->setCanvasSizeWithInfo({{"size", "{100, 100}"}, {"layersOffset", "{-100, -50}"}}); });
    EXPECT_EQ(model().imageSize(), (platform::Size{100, 100}));
    // The layer keeps its full 300 by 200 pixels. Cropping it to the canvas would lose what the
    // next step has to show again.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{-100, -50, 300, 200}));
    // The opposite offset brings the origin back to 0, 0. This is a second Canvas Size and not an
    // undo, so the bytes must come from the layer itself.
    step([&] { document->setCanvasSizeWithInfo({{"size", "{300, 200}"}, {"layersOffset", "{100, 50}"}}); });
    EXPECT_EQ(stateOf(*layer), before);
    EXPECT_EQ(m_window->view.imageSize, (platform::Size{300, 200}));
}

// A missing offset counts as none: the canvas grows to the right and below, and the layer stays at
// 10, 20.
TEST_F(DocumentGeometryTest, CanvasSizeWithoutAnOffsetOrGuidesChangesOnlyTheSize)
{
    const auto layer = add(bitmap(patternBuffer({50, 40}, 9), {10, 20}));
    step([&] { document->setCanvasSizeWithInfo({{"size", "{400, 250}"}}); });
    EXPECT_EQ(model().imageSize(), (platform::Size{400, 250}));
    EXPECT_EQ(layer->layerRect(), (platform::Rect{10, 20, 50, 40}));
    // The guides list is there, empty.
    EXPECT_TRUE(document->rulersDictionary().contains("ZVGuidesArrayKey"));
    EXPECT_TRUE(document->guides().isEmpty());

    undo().undo();
    EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
    EXPECT_EQ(layer->layerRect(), (platform::Rect{10, 20, 50, 40}));
    // The undo takes the key out again. An empty list left behind would differ from the state
    // before the step.
    EXPECT_FALSE(document->rulersDictionary().contains("ZVGuidesArrayKey"));
}

// Masks, group children, guides, slices and the selection move with the
// layers; undo and redo end where each run put them, under one name.
TEST_F(DocumentGeometryTest, CanvasSizeMovesEverythingByTheOffsetAndUndoRedoEndsWhereTheRunsDid)
{
    const auto layer = add(bitmap(patternBuffer({50, 40}, 7), {10, 20}));
    const auto mask = maskOn(layer, {5, 7, 30, 10}, 200);
    const auto group = add(IMGroupLayer::create());
    const auto child = bitmap(uniformBuffer({20, 10}, 128), {100, 50});
    group->addSublayer(child);
    // Switching the flag on gives the group a mask. Its rectangle is read instead of assumed, and
    // the expected origin is worked out from it.
    group->setHasLayerMask(true);
    const auto groupMask = group->layerMask();
    const platform::Rect groupMaskRect = groupMask->layerRect();
    document->setRulersValue(QVariantList{guide(100, 1), guide(30, 0)}, "ZVGuidesArrayKey");
    addSlice(4, {10, 10, 50, 40});
    select({10, 20, 40, 30});
    const LayerState selectionBefore = selectionState();

    step([&] { document->setCanvasSizeWithInfo({{"size", "{400, 260}"}, {"layersOffset", "{15, -5}"}}); });
    // One set of expectations serves both the first run and the redo, so the two cannot be held to
    // different results.
    const auto expectMoved = [&] {
        EXPECT_EQ(model().imageSize(), (platform::Size{400, 260}));
        EXPECT_EQ(layer->layerOrigin(), (platform::Point{25, 15}));
        // The mask moves by the offset once, 5 + 15 = 20 and 7 - 5 = 2. If it moved with its layer
        // and again by itself, it would end at 35, -3.
        EXPECT_EQ(mask->layerOrigin(), (platform::Point{20, 2}));
        EXPECT_EQ(child->layerOrigin(), (platform::Point{115, 45}));
        EXPECT_EQ(groupMask->layerOrigin(), (platform::Point{groupMaskRect.origin.x + 15, groupMaskRect.origin.y - 5}));
        // Each guide takes the part of the offset across its own direction: the vertical one 100 +
        // 15, the horizontal one 30 - 5.
        EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 115}, {0, 25}}));
        EXPECT_EQ(sliceRect(4), (platform::Rect{25, 5, 50, 40}));
        const LayerState moved = selectionState();
        EXPECT_EQ(moved.rect, (platform::Rect{25, 15, 40, 30}));
        // A move changes where the selection lies but not one of its values, partial ones
        // included.
        EXPECT_EQ(moved.bytes, selectionBefore.bytes);
    };
    expectMoved();
    EXPECT_EQ(undo().undoActionName(), "Canvas Size");

    undo().undo();
    EXPECT_EQ(undo().redoActionName(), "Canvas Size");
    EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
    EXPECT_EQ(layer->layerOrigin(), (platform::Point{10, 20}));
    EXPECT_EQ(mask->layerOrigin(), (platform::Point{5, 7}));
    EXPECT_EQ(child->layerOrigin(), (platform::Point{100, 50}));
    EXPECT_EQ(groupMask->layerRect(), groupMaskRect);
    EXPECT_EQ(guidePairs(document->guides()), (std::vector<std::pair<qint64, double>>{{1, 100}, {0, 30}}));
    EXPECT_EQ(sliceRect(4), (platform::Rect{10, 10, 50, 40}));
    // The selection has to return with rectangle and bytes, although it is not a layer of the
    // document.
    EXPECT_EQ(selectionState(), selectionBefore);

    undo().redo();
    EXPECT_EQ(undo().undoActionName(), "Canvas Size");
    expectMoved();
}

// Rotate and flip.

TEST_F(DocumentGeometryTest, QuarterTurnsSwapTheCanvasAndPlaceTheLayerByTheTable)
{
    struct Case {
        void (ZVDocument::*command)();
        platform::Rect rect;
        // Where the layer's top-left pixel goes.
        platform::Point topLeftGoesTo;
    };
    // On the 300 by 200 canvas, a turn to the right puts the left edge at 200 - 20 - 40 = 140 and
    // the top at the old x, 10. A turn to the left puts the left edge at the old y, 20, and the
    // top at 300 - 10 - 50 = 240. The layer's sides swap from 50 by 40 to 40 by 50 in both.
    for (const Case& c : {Case{&ZVDocument::imageRotate90CW, {140, 10, 40, 50}, {39, 0}},
                          Case{&ZVDocument::imageRotate90CCW, {20, 240, 40, 50}, {0, 49}}}) {
        document = makeDocument({300, 200});
        const auto layer = add(bitmap(patternBuffer({50, 40}, 5), {10, 20}));
        const LayerState before = stateOf(*layer);
        ((*document).*c.command)();
        EXPECT_EQ(model().imageSize(), (platform::Size{200, 300}));
        // The view has its own copy of the image size and must follow the swap as well.
        EXPECT_EQ(m_window->view.imageSize, (platform::Size{200, 300}));
        const LayerState after = stateOf(*layer);
        EXPECT_EQ(after.rect, c.rect);
        // Index of the pixel in the turned buffer, whose rows are 40 pixels of 4 bytes: 39 * 4 =
        // 156 for the right turn, 49 * 40 * 4 = 7840 for the left one.
        const std::size_t at = (std::size_t(c.topLeftGoesTo.y) * 40 + std::size_t(c.topLeftGoesTo.x)) * 4;
        // Rectangles alone cannot tell a right turn from a left one done in the same place;
        // following one pixel can.
        EXPECT_TRUE(std::equal(before.bytes.begin(), before.bytes.begin() + 4, after.bytes.begin() + std::ptrdiff_t(at)));
    }
}

// The turns and mirrors are exact: two quarter turns are a half turn; four,
// or two flips of one kind, give back every byte of layers and masks.
TEST_F(DocumentGeometryTest, TurnsAndMirrorsLoseNoPixel)
{
    // Takes the document as an argument so that two documents get the very same contents and can
    // be compared with each other.
    const auto fill = [](ZVDocument& target) {
        const auto layer = bitmap(patternBuffer({50, 40}, 5), {10, 20});
        target.magickWand().rootLayer()->addSublayer(layer);
        const auto mask = maskOn(layer, {3, 4, 7, 9}, 90);
        // The mask is uniform, so its bytes would look alike after any turn. One odd value in the
        // first corner makes its direction visible.
        static_cast<std::uint8_t*>(mask->layerPixelsHolder()->_imageBuffer()->bytes())[0] = 7;
        return std::pair{layer, mask};
    };
    const auto [layer, mask] = fill(*document);
    const LayerState layerBefore = stateOf(*layer), maskBefore = stateOf(*mask);
    const std::shared_ptr<ZVDocument> other = makeDocument({300, 200});
    const auto [halfLayer, halfMask] = fill(*other);

    document->imageRotate90CW();
    document->imageRotate90CW();
    // The other document takes the same half turn in a single command, and rectangles as well as
    // bytes must agree with the two quarter turns.
    other->imageRotate180();
    EXPECT_EQ(stateOf(*halfLayer), stateOf(*layer));
    EXPECT_EQ(stateOf(*halfMask), stateOf(*mask));
    // Without this check, commands that did nothing would pass every comparison in this test.
    EXPECT_NE(stateOf(*layer), layerBefore);

    // The third and fourth quarter turns complete the circle. The canvas is 300 by 200 again, and
    // so are the places measured on it.
    document->imageRotate90CW();
    document->imageRotate90CW();
    EXPECT_EQ(stateOf(*layer), layerBefore);
    EXPECT_EQ(stateOf(*mask), maskBefore);
    for (void (ZVDocument::*flip)() : {&ZVDocument::imageFlipHorizontal, &ZVDocument::imageFlipVertical}) {
        ((*document).*flip)();
        // A single flip must have an effect, or the second one would prove nothing by restoring
        // the start.
        EXPECT_NE(stateOf(*layer), layerBefore);
        ((*document).*flip)();
        EXPECT_EQ(stateOf(*layer), layerBefore);
        EXPECT_EQ(stateOf(*mask), maskBefore);
    }
    EXPECT_EQ(model().imageSize(), (platform::Size{300, 200}));
}

// A mirrored guide sits at the canvas side minus its old position. In a quarter turn the guides
// also swap direction: to the right, the vertical one at 100 becomes horizontal at 100 and the
// horizontal one at 30 becomes vertical at 200 - 30 = 170.
TEST_F(DocumentGeometryTest, GuidesAndSlicesFollowEachCommand)
{
    using Guides = std::vector<std::pair<qint64, double>>;
    struct Case {
        void (ZVDocument::*command)();
        // The order counts in the comparison: the guide that was first stays first, even when its
        // direction changes from 1 to 0.
        Guides guides;
        // A slice's far edge becomes its near one, so its size is subtracted too: 300 - 10 - 50 =
        // 240 across and 200 - 20 - 40 = 140 down.
        platform::Rect slice;
    };
    // On 300 × 200: a vertical guide at 100, a horizontal one at 30, a slice (10, 20, 50, 40).
    for (const Case& c : {Case{&ZVDocument::imageFlipHorizontal, {{1, 200}, {0, 30}}, {240, 20, 50, 40}},
                          Case{&ZVDocument::imageFlipVertical, {{1, 100}, {0, 170}}, {10, 140, 50, 40}},
                          Case{&ZVDocument::imageRotate180, {{1, 200}, {0, 170}}, {240, 140, 50, 40}},
                          Case{&ZVDocument::imageRotate90CW, {{0, 100}, {1, 170}}, {140, 10, 40, 50}},
                          Case{&ZVDocument::imageRotate90CCW, {{0, 200}, {1, 30}}, {20, 240, 40, 50}}}) {
        // Starting afresh keeps the numbers of the table valid, since they are all measured from
        // the same 300 by 200 canvas.
        document = makeDocument({300, 200});
        document->setRulersValue(QVariantList{guide(100, 1), guide(30, 0)}, "ZVGuidesArrayKey");
        addSlice(2, {10, 20, 50, 40});
        step([&] { ((*document).*c.command)(); });
        EXPECT_EQ(guidePairs(document->guides()), c.guides);
        EXPECT_EQ(sliceRect(2), c.slice);
        undo().undo();
        EXPECT_EQ(guidePairs(document->guides()), (Guides{{1, 100}, {0, 30}}));
        EXPECT_EQ(sliceRect(2), (platform::Rect{10, 20, 50, 40}));
        undo().redo();
        EXPECT_EQ(guidePairs(document->guides()), c.guides);
        EXPECT_EQ(sliceRect(2), c.slice);
    }
}

// Text that is still editable is not turned: the letters stay upright and the box is moved to
// where its turned rectangle would begin.
TEST_F(DocumentGeometryTest, LiveTextOnlyMovesItsBox)
{
    using namespace layeredtest;
    textTool();
    const auto live = add(textLayer("Live", "Hi", {10, 20}, {120, 110}, {50, 50}));
    const QString html = textOf(live)->toHtml();
    document->imageRotate90CW();
    EXPECT_TRUE(live->isTextLayer());
    // The new x is the old canvas height less the box's y and height, 200 - 20 - 110 = 70, and the
    // new y is the old x. The size remains 120 by 110, where a pixel layer would have its sides
    // swapped.
    EXPECT_EQ(live->layerRect(), (platform::Rect{200 - 20 - 110, 10, 120, 110}));
    EXPECT_EQ(textOf(live)->toHtml(), html);
    model().rootLayer()->removeAllSublayers();
}

// The same fixture with its renderer switched on, for tests that compare the drawn canvas and not
// just the model.
class RenderedGeometryTest : public DocumentGeometryTest {
protected:
    // The flag is set in the constructor, which gtest runs before SetUp and before the body of the
    // test.
    RenderedGeometryTest() { m_withRenderer = true; }
};

// Live text is not in the layer holders: undo and redo put each box back
// exactly, and the canvas shows the text where it was.
TEST_F(RenderedGeometryTest, UndoAndRedoOfEveryTurnAndMirrorPutLiveTextBack)
{
    using namespace layeredtest;
    textTool();
    struct Case {
        void (ZVDocument::*command)();
        // A box's new origin on the 300 × 200 canvas, by the table.
        std::function<platform::Point(const platform::Rect&)> origin;
    };
    // These helpers are captured by reference in the table, so they are declared outside the loop
    // and outlive every case.
    const auto x = [](const platform::Rect& r) { return r.origin.x; };
    const auto y = [](const platform::Rect& r) { return r.origin.y; };
    const auto w = [](const platform::Rect& r) { return r.size.width; };
    const auto h = [](const platform::Rect& r) { return r.size.height; };
    for (const Case& c : {
             // For a frame at 170, 40 of 160 by 120 this gives 300 - 170 - 160 = -30 and leaves y
             // at 40. The result may lie off the canvas.
             Case{&ZVDocument::imageFlipHorizontal, [&](auto& r) { return platform::Point{300 - x(r) - w(r), y(r)}; }},
             Case{&ZVDocument::imageFlipVertical, [&](auto& r) { return platform::Point{x(r), 200 - y(r) - h(r)}; }},
             Case{&ZVDocument::imageRotate180,
                  [&](auto& r) { return platform::Point{300 - x(r) - w(r), 200 - y(r) - h(r)}; }},
             Case{&ZVDocument::imageRotate90CW, [&](auto& r) { return platform::Point{200 - y(r) - h(r), x(r)}; }},
             Case{&ZVDocument::imageRotate90CCW, [&](auto& r) { return platform::Point{y(r), 300 - x(r) - w(r)}; }}}) {
        document = makeDocument({300, 200});
        // The point text reaches over the top-left corner.
        const auto point = add(textLayer("Point", "Hello", {-20, -18}, {120, 110}, {50, 50}));
        // This box runs past the right edge, from 170 to 330, so both texts are partly hidden
        // before the command.
        const auto box = add(textLayer("Box", "<p>Boxed <b>words</b></p>", {170, 40}, {160, 120}, {50, 50}));
        box->TT_setHasBox(true);
        // Both texts are drawn now, after the box is switched on, so that the states and the
        // canvas recorded next hold finished renderings.
        textTool().TT_redrawTextLayers({point, box}, nullptr);
        const auto states = [&] { return std::pair{textLayerState(*point), textLayerState(*box)}; };
        // Taken before the command and compared as a whole after each undo, with frame and
        // rendering of both layers.
        const auto before = states();
        const std::vector<std::uint8_t> canvasBefore = renderedCanvas(model());

        step([&] { ((*document).*c.command)(); });
        const auto after = states();
        const std::vector<std::uint8_t> canvasAfter = renderedCanvas(model());
        EXPECT_EQ(after.first.frame.origin, c.origin(before.first.frame));
        EXPECT_EQ(after.second.frame.origin, c.origin(before.second.frame));
        // Holds for the quarter turns too: the canvas swaps its sides, the frame does not.
        EXPECT_EQ(after.first.frame.size, before.first.frame.size) << "upright";
        EXPECT_EQ(after.first.rendering, before.first.rendering);
        // Two empty renderings are equal, so the comparison above would also pass if no text had
        // been drawn at all.
        ASSERT_FALSE(before.first.rendering.isEmpty() || before.second.rendering.isEmpty());
        // If the command left the picture as it was, the canvas comparisons of the rounds below
        // could not tell an undo from a redo.
        ASSERT_NE(canvasAfter, canvasBefore);
        // The second round runs on what the first undo and redo registered, so a state that drifts
        // or is used up by one pass is caught.
        for (int round = 0; round < 2; ++round) {
            undo().undo();
            EXPECT_EQ(states(), before);
            EXPECT_EQ(renderedCanvas(model()), canvasBefore);
            undo().redo();
            EXPECT_EQ(states(), after);
            EXPECT_EQ(renderedCanvas(model()), canvasAfter);
        }
        model().rootLayer()->removeAllSublayers();
    }
}

// Each command carries the selection with the canvas; undo and redo bring
// back each state's selection, quarter turns included.
TEST_F(DocumentGeometryTest, TheSelectionTurnsWithTheCanvasAndComesBackOnUndoAndRedo)
{
    struct Case {
        void (ZVDocument::*command)();
        platform::Rect turned;
    };
    for (const Case& c : {Case{&ZVDocument::imageRotate90CW, {140, 10, 40, 50}},
                          Case{&ZVDocument::imageRotate90CCW, {20, 240, 40, 50}},
                          Case{&ZVDocument::imageFlipHorizontal, {240, 20, 50, 40}},
                          Case{&ZVDocument::imageRotate180, {240, 140, 50, 40}}}) {
        document = makeDocument({300, 200});
        add(bitmap(patternBuffer({300, 200}, 1), {0, 0}));
        select({10, 20, 50, 40});
        const LayerState before = selectionState();
        step([&] { ((*document).*c.command)(); });
        // Kept whole, because the redo must give back the same values and not just a rectangle in
        // the right place.
        const LayerState turned = selectionState();
        EXPECT_EQ(turned.rect, c.turned);
        undo().undo();
        EXPECT_EQ(selectionState(), before);
        undo().redo();
        EXPECT_EQ(selectionState(), turned);
        // After the redo of a quarter turn the canvas is 200 by 300, so this undo must restore the
        // selection on a canvas of another shape.
        undo().undo();
        EXPECT_EQ(selectionState(), before);
    }
}

TEST_F(DocumentGeometryTest, EveryCommandKeepsItsNameAndShowsItAsAnActionTip)
{
    struct Case {
        void (ZVDocument::*command)();
        QString name;
    };
    // Made from its code point, so the expected names do not depend on the encoding of this source
    // file.
    const QString degree(QChar(0x00B0));
    for (const Case& c : {Case{&ZVDocument::imageRotate180, "Rotate Canvas 180" + degree},
                          Case{&ZVDocument::imageRotate90CW, "Rotate Canvas 90" + degree + " Right"},
                          Case{&ZVDocument::imageRotate90CCW, "Rotate Canvas 90" + degree + " Left"},
                          Case{&ZVDocument::imageFlipHorizontal, "Flip Canvas Horizontal"},
                          Case{&ZVDocument::imageFlipVertical, "Flip Canvas Vertical"}}) {
        document = makeDocument({300, 200});
        add(bitmap(patternBuffer({30, 20}, 1), {0, 0}));
        // Cleared after the document and its layer are made, so that whatever the setup reported
        // is not counted for the command.
        tips.clear();
        textCommits = 0;
        step([&] { ((*document).*c.command)(); });
        EXPECT_EQ(tips, QStringList{c.name});
        // The counter was reset above, so the command must account for exactly one commit, neither
        // none nor one for each layer.
        EXPECT_EQ(textCommits, 1);
        EXPECT_EQ(undo().undoActionName(), c.name);
        undo().undo();
        // The name has to travel with the step from the undo side to the redo side and back.
        EXPECT_EQ(undo().redoActionName(), c.name);
        undo().redo();
        EXPECT_EQ(undo().undoActionName(), c.name);
        // The handler shows no tip of its own: only the document's undo and redo tips follow.
        EXPECT_EQ(tips, (QStringList{c.name, "Undo " + c.name, "Redo " + c.name}));
    }
}

} // namespace

}  // namespace ZVDocumentGeometryTest
