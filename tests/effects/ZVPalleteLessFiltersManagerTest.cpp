// The filters without a dialog on a real document window: the request
// queue, each identifier's chain and pixels, the repeat record, Invert on
// masks, the selection cases, and the pixel work of Equalize and Auto
// Enhance against references computed here.

#include "EffectPalettesTestSupport.h"

#include "TestCompositionsRecord.h"

#include "ci/PlugInLoader.h"
#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "effects/ZVEffectsManagers.h"
#include "effects/ZVPalleteLessFiltersManager.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMask.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVActionTipAnimator.h"

#include <lcms2.h>

#include <QEventLoop>
#include <QLibrary>

#include <cmath>

namespace ZVPalleteLessFiltersManagerTest {

namespace {

using effectstest::Chain;
using Manager = ZVPalleteLessFiltersManager;

// Stands in for the real manager and notes each run and each chain just before the base class
// handles them. The two optional callbacks let a test act in the middle of a run, or look at the
// window while a chain is about to be committed.
class Recording : public Manager {
public:
    QStringList runs;
    std::vector<Chain> chains;
    std::function<void(const QString&)> duringRun;
    std::function<void()> duringChain;

protected:
    void filterWillRun(const QString& filterID) override
    {
        runs << filterID;
        // The identifier is noted before the callback, so a callback that looks at runs already
        // finds the current request in it.
        if (duringRun)
            duringRun(filterID);
        Manager::filterWillRun(filterID);
    }
    void chainWillRun(const Chain& chain) override
    {
        chains.push_back(chain);
        if (duringChain)
            duringChain();
        Manager::chainWillRun(chain);
    }
};

// Two fixed and different colours, green for the foreground and yellow for the background, so a
// filter that swapped the two would be noticed.
class Colors : public ZVShellColors {
public:
    ZVColor::Pointer foregroundColor() const override { return ZVColor::colorWithRed(0, 1, 0, 1); }
    ZVColor::Pointer backgroundColor() const override { return ZVColor::colorWithRed(1, 1, 0, 1); }
};

QStringList namesOf(const Chain& chain)
{
    QStringList names;
    for (const auto& filter : chain)
        names << filter->name();
    return names;
}

// Puts a Recording where the filters controller looks for its manager, and supplies the helpers
// that send a request, end its turn, and read back the pixels, the tip and the undo state.
class PalleteLessFilters : public effectstest::EffectPaletteFixture {
protected:
    // selectionModel() casts the document's selection controller and dereferences the result, so
    // the model has to be given one before a test body runs.
    void prepareModel() override { effectstest::giveModelsASelectionController(); }

    void SetUp() override
    {
        EffectPaletteFixture::SetUp();
        // The base set-up can skip or fail without throwing. The steps below use what it builds,
        // so they must not run in either case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The service gets the address of a fixture member, which is why TearDown installs null
        // again before the fixture goes away.
        ZVShellService<ZVShellColors>::install(&colors);
        // The controller finds its manager by this class name. Registering a factory under it
        // makes the controller build a Recording, which the cast in managerOf() depends on.
        ZVFilterManager::registerClass(QStringLiteral("ZVPalleteLessFiltersManager"),
                                       [] { return std::make_unique<Recording>(); });
        registered << QStringLiteral("ZVPalleteLessFiltersManager");
        // Tests read a visible tip and a possible Undo as results of their own request, so
        // whatever the set-up left behind is removed first.
        ZVActionTipAnimator::hideAnimatorIfRunning();
        undo().removeAllActions();
    }

    void TearDown() override
    {
        ZVShellService<ZVShellColors>::install(nullptr);
        // The controller can still be null here when the set-up ended early.
        if (controller)
            controller->setCompositionsHost(nullptr);
        // Some tests load image units, and the loaded set would otherwise outlast the test that
        // asked for it.
        ci::forgetLoadedPlugIns();
        EffectPaletteFixture::TearDown();
        // Its tip lies over a window that is gone.
        ZVActionTipAnimator::releaseSharedAnimator();
    }

    // The manager the filters controller made, as the menus reach it.
    Recording& manager()
    {
        // A request that runs nothing makes it.
        if (!managerOf()) {
            // Auto Levels commits no chain and shows no tip, so making the manager this way leaves
            // pixels, tip and undo as they were. Tests that compare the whole list of runs still
            // clear it first.
            controller->applyPalleteLessFilter("Auto Levels");
            drain();
        }
        Recording* made = managerOf();
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // The cast yields null for a null pointer or for a manager of another type, and manager()
    // takes null to mean that none has been made yet.
    Recording* managerOf() const
    {
        return dynamic_cast<Recording*>(controller->filterManagerOfClass(QStringLiteral("ZVPalleteLessFiltersManager")));
    }
    // One request through the controller, its end step run and its turn ended.
    void run(const QString& filterID)
    {
        // The order matters: the request runs or is queued, draining delivers the end step
        // together with the runs still queued, and the pending actions then close the turn, after
        // which the undo group is complete.
        controller->applyPalleteLessFilter(filterID);
        drain();
        platform::RunLoop::runPendingActionsForTesting();
    }
    // Gives the message only while the tip is visible, and an empty string when there is no
    // animator or its tip is hidden. Tests can therefore use an empty result to mean that no tip
    // was shown.
    static QString tip()
    {
        const ZVActionTipAnimator* animator = ZVActionTipAnimator::sharedAnimatorIfExists();
        return animator && animator->isTipVisible() ? animator->message() : QString();
    }
    ZVSelectionController& selectionModel() const
    {
        return *dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
    }
    // Replaces the layer's pixels by the function's (blue, green, red, alpha), premultiplied by the caller.
    void fill(platform::Size size, const std::function<std::array<std::uint8_t, 4>(int, int)>& pixel,
              platform::Point origin = {0, 0})
    {
        // Rows are addressed through rowBytes rather than four times the width, since a row may be
        // padded. The pixels are set on the layer directly and leave no undo step, which the tests
        // that count undo steps rely on.
        auto buffer = ZVImageBuffer::initWithSize(size);
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const auto p = pixel(x, y);
                std::copy(p.begin(), p.end(), static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes() + 4 * x);
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setLayerOrigin(origin);
        layer->setDirty(true);
    }
    // Coordinates count from the first row and column of the layer's own buffer, not of the
    // canvas: for a mask with origin 2, 2, pixel 0, 0 is its own corner. The bytes come back as
    // stored, blue, green, red, alpha and premultiplied.
    std::array<std::uint8_t, 4> pixelAt(const std::shared_ptr<IMBitmapLayer>& of, int x, int y) const
    {
        const auto& holder = of->layerPixelsHolder();
        const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes() + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    // Undo as the menu does it, once the turn's group has closed.
    void undoOnce()
    {
        // Draining and closing the turn are harmless after run(), which has done both, and needed
        // after a bare request. The assertion ends only this helper, not the test that called it.
        drain();
        platform::RunLoop::runPendingActionsForTesting();
        ASSERT_TRUE(undo().canUndo());
        undo().undo();
        drain();
    }

    Colors colors;
};

// The queue.

TEST_F(PalleteLessFilters, RequestsArrivingWhileBusyRunInArrivalOrderAfterTheEndStep)
{
    Recording& filters = manager();
    filters.runs.clear();
    controller->applyPalleteLessFilter("Invert");
    // Invert has already run inside the call. The manager counts as busy until its end step
    // arrives through the event loop, and it is this gap that makes the next three requests queue
    // up.
    EXPECT_FALSE(filters.isThreadDone());
    // Before the end step: queued, not run, never blocking.
    controller->applyPalleteLessFilter("Desaturate");
    controller->applyPalleteLessFilter("Mask To Alpha");
    controller->applyPalleteLessFilter("Comic Effect");
    EXPECT_EQ(filters.runs, QStringList{"Invert"});
    EXPECT_EQ(filters.delayedFilters().size(), 3u);
    // Each end step runs the oldest request.
    QCoreApplication::processEvents();
    // One pass of the event loop got through just one queued request. Desaturate now waits for an
    // end step of its own, so the other two stay queued until drain().
    EXPECT_EQ(filters.runs, (QStringList{"Invert", "Desaturate"}));
    drain();
    EXPECT_EQ(filters.runs, (QStringList{"Invert", "Desaturate", "Mask To Alpha", "Comic Effect"}));
    EXPECT_TRUE(filters.isThreadDone());
    EXPECT_TRUE(filters.delayedFilters().empty());
    // A later request runs at once.
    controller->applyPalleteLessFilter("Invert");
    // Checked before draining: the count goes from four to five inside the call itself, which
    // shows that an idle manager does not defer a request.
    EXPECT_EQ(filters.runs.size(), 5);
    drain();
    EXPECT_TRUE(filters.isThreadDone());
}

TEST_F(PalleteLessFilters, ARequestFromANestedLoopDuringARunIsQueuedNotBlocked)
{
    Recording& filters = manager();
    filters.runs.clear();
    bool nested = false;
    // The hook is also called for the queued Desaturate, so the identifier is checked to keep the
    // nested loop to Invert. The flag keeps a second Invert from opening another one.
    filters.duringRun = [&](const QString& id) {
        if (id != QLatin1String("Invert") || nested)
            return;
        nested = true;
        // A modal loop of the run delivers another menu command.
        QEventLoop loop;
        // The timer fires only once loop.exec() turns, so the request arrives while filterWillRun
        // is still on the stack, in the middle of the Invert run.
        QTimer::singleShot(0, &loop, [&] {
            controller->applyPalleteLessFilter("Desaturate");
            loop.quit();
        });
        loop.exec();
        // Still inside the run: the nested request came back at once and waits in the queue. Had
        // it waited for the manager, the loop could not have ended.
        EXPECT_EQ(filters.runs, QStringList{"Invert"});
        EXPECT_EQ(filters.delayedFilters().size(), 1u);
    };
    run("Invert");
    EXPECT_TRUE(nested);
    EXPECT_EQ(filters.runs, (QStringList{"Invert", "Desaturate"}));
    EXPECT_TRUE(filters.isThreadDone());
}

TEST_F(PalleteLessFilters, AnEmptyIdentifierRunsNothingAndAQueuedOneRunsFromTheQueue)
{
    Recording& filters = manager();
    filters.runs.clear();
    // A null string and an empty one are both tried, and the check is repeated after draining in
    // case a request was merely put off.
    filters.applyFilter(QString());
    filters.applyFilter(QStringLiteral(""));
    EXPECT_TRUE(filters.runs.isEmpty());
    EXPECT_TRUE(filters.isThreadDone());
    drain();
    EXPECT_TRUE(filters.runs.isEmpty());

    // A queued request goes straight to its run when its turn comes.
    const auto before = bytes();
    // The first call runs at once and leaves the manager busy, so the second has to take the way
    // through the queue. Two inversions give back the opaque pixels exactly: 255 - (255 - v) is v.
    filters.applyFilter("Invert");
    filters.applyFilter("Invert");
    drain();
    EXPECT_EQ(filters.runs, (QStringList{"Invert", "Invert"}));
    EXPECT_EQ(bytes(), before); // inverted twice, the second time from the queue
}

// The decisions: each ends with the manager free and changes nothing.

TEST_F(PalleteLessFilters, UnsettledAndDegenerateRequestsEndWithTheManagerFree)
{
    Recording& filters = manager();
    // A uniform layer: Equalize's and Auto Enhance's clip points cross or coincide.
    fill({20, 20}, [](int, int) { return std::array<std::uint8_t, 4>{90, 90, 90, 255}; });
    for (const char* id : {"Auto Levels", "Auto Contrast", "Auto Color", "Equalize", "Auto Enhance"}) {
        SCOPED_TRACE(id);
        filters.chains.clear();
        const auto before = bytes();
        filters.applyFilter(id);
        drain();
        EXPECT_TRUE(filters.isThreadDone());
        EXPECT_TRUE(filters.chains.empty());
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(undo().canUndo());
        // True for Auto Levels, Auto Contrast and Auto Color, which show no tip. Equalize and Auto
        // Enhance do show theirs, although they leave this layer as it was.
        const bool unsettled = QString(id).startsWith("Auto ") && QString(id) != "Auto Enhance";
        EXPECT_EQ(tip().isEmpty(), unsettled);
        // A tip still up from this pass would be taken for the next identifier's.
        ZVActionTipAnimator::hideAnimatorIfRunning();
    }
    // And the next request runs at once.
    filters.applyFilter("Invert");
    EXPECT_EQ(filters.runs.back(), "Invert");
    drain();
}

// The chains.

TEST_F(PalleteLessFilters, EachIdentifierCommitsItsChainAndShowsItsTip)
{
    // The last case names a filter that comes from a loaded image unit, so the units have to be
    // there before the requests. TearDown forgets them again.
    ci::loadAllPlugIns(QStringLiteral(ZV_TEST_PLUGINS_DIR "/image-units"));
    Recording& filters = manager();
    // The expected colours are read from the manager and not written out here, so the comparison
    // is with the values it hands to its filters.
    const ci::Color foreground = filters.primaryGlobalColor();
    const ci::Color background = filters.secondaryGlobalColor();
    const struct {
        const char* id;
        QStringList chain;
        const char* tip;
    } cases[] = {
        {"Invert", {"CIColorInvert"}, "Invert"},
        {"Desaturate", {"CIColorControls"}, "Desaturate"},
        {"False Color", {"CIFalseColor"}, "False Color"},
        {"Mask To Alpha", {"CIMaskToAlpha"}, "Mask To Alpha"},
        {"Blur Median", {"CIMedianFilter"}, "Blur Median"},
        {"Constant Color", {"CIConstantColorGenerator", "CICrop"}, "Constant Color"},
        {"Random Generator", {"CIRandomGenerator", "CICrop"}, "Random Generator"},
        {"Comic Effect", {"CIComicEffect"}, "Comic Effect"},
        {"TestUnitImageOnly", {"TestUnitImageOnly"}, "Testunitimageonly"},
    };
    // Each case works on the pixels the previous one left behind. That does no harm, as only the
    // chains, their inputs and the tips are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        filters.chains.clear();
        ZVActionTipAnimator::hideAnimatorIfRunning();
        filters.applyFilter(c.id);
        drain();
        ASSERT_EQ(filters.chains.size(), 1u);
        const Chain& chain = filters.chains.front();
        EXPECT_EQ(namesOf(chain), c.chain);
        // tip() demands that the tip is visible, while the line after it reads the shared
        // animator's message whether or not it is showing.
        EXPECT_EQ(tip(), c.tip);
        EXPECT_EQ(ZVActionTipAnimator::sharedAnimator().message(), c.tip);
        const QString id = c.id;
        if (id == "Desaturate")
            EXPECT_EQ(effectstest::number(chain[0], "inputSaturation"), 0.0);
        if (id == "False Color") {
            EXPECT_EQ(chain[0]->valueForKey("inputColor0").toColor(), foreground);
            EXPECT_EQ(chain[0]->valueForKey("inputColor1").toColor(), background);
        }
        if (id == "Constant Color")
            EXPECT_EQ(chain[0]->valueForKey("inputColor").toColor(), foreground);
        // A generator has no bounds of its own, so the crop gives the result its size. Layer and
        // canvas are both 20 by 20 at the origin here, and so is their union, written as x, y,
        // width, height.
        if (chain.size() == 2) // filled in with the union of layer and canvas
            EXPECT_EQ(chain[1]->valueForKey("inputRectangle").toVector().stringRepresentation(), "[0 0 20 20]");
    }
    EXPECT_TRUE(filters.isThreadDone());
}

TEST_F(PalleteLessFilters, InvertAndDesaturateLeaveTheExpectedPixels)
{
    // Column 2 lies in the red half and column 15 in the blue half. Bytes are in blue, green, red,
    // alpha order, so red is 0, 0, 255 and its inverse, cyan, is 255, 255, 0.
    run("Invert");
    // Red and blue halves become cyan and yellow; alpha stays.
    EXPECT_EQ(pixelAt(layer, 2, 5), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(pixelAt(layer, 15, 5), (std::array<std::uint8_t, 4>{0, 255, 255, 255}));
    // Desaturate below has to start from the red and blue halves again, not from the inverted
    // ones.
    undoOnce();
    EXPECT_EQ(pixelAt(layer, 2, 5), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

    run("Desaturate");
    for (const int x : {2, 15}) {
        const auto p = pixelAt(layer, x, 5);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], 255);
    }
    // Red is lighter than blue in every luma.
    EXPECT_GT(pixelAt(layer, 2, 5)[0], pixelAt(layer, 15, 5)[0]);
}

TEST_F(PalleteLessFilters, ConstantColorFillsTheUnionOfLayerAndCanvas)
{
    // The layer covers only columns 4 to 11 and rows 5 to 10, well inside the canvas, so the union
    // is the whole canvas and the layer has to grow on all four sides.
    fill({8, 6}, [](int, int) { return std::array<std::uint8_t, 4>{0, 0, 255, 255}; }, {4, 5});
    run("Constant Color");
    ASSERT_EQ(layer->layerRect(), platform::Rect(0, 0, 20, 20));
    const auto first = pixelAt(layer, 0, 0);
    // Bounds instead of exact values, enough to tell the green foreground from the yellow
    // background, whose red would be high. The loop below then holds every pixel to the first one.
    EXPECT_GT(first[1], 200);
    EXPECT_LT(first[0], 60);
    EXPECT_LT(first[2], 60);
    EXPECT_EQ(first[3], 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pixelAt(layer, x, y), first) << x << ", " << y;
}

TEST_F(PalleteLessFilters, ACompositionRunsThroughThePlugInWithItsTitleAsTip)
{
    const QString path = QStringLiteral(ZV_TEST_PLUGINS_DIR "/compositions/ZVQCCompositions.so");
    auto host = std::make_unique<ZVQCCompositionsManager>(path);
    ASSERT_TRUE(host->hasPlugIn());
    host->loadQCCompositionsInfo();
    controller->setCompositionsHost(host.get());
    // Opening the same path again gives the library that is already loaded, so this is the very
    // record that the host's calls are written to.
    auto recordOf = reinterpret_cast<TestCompositionsRecordFunction>(QLibrary(path).resolve("zv_test_compositions_record"));
    ASSERT_NE(recordOf, nullptr);
    TestCompositionsRecord& record = *recordOf();
    // Drops the calls made while the compositions were being listed, leaving only those of the
    // run.
    record.calls.clear();

    Recording& filters = manager();
    // The flag marks the next identifier as a composition. The run has to clear it, as checked
    // below, or a later built-in name would be taken for a composition too.
    filters.setIsQCC(true);
    filters.applyFilter("/test/Mono");
    drain();
    EXPECT_FALSE(filters.isQCC());
    ASSERT_EQ(filters.chains.size(), 1u);
    EXPECT_EQ(namesOf(filters.chains[0]), QStringList{"ZVFooCIFilter"});
    EXPECT_EQ(tip(), "Mono");
    QStringList operations;
    for (const TestCompositionsCall& call : record.calls)
        operations << call.operation;
    ASSERT_TRUE(operations.contains("createRendererAndFillDefaultValuesForSize"));
    // Safe to index only after the assertion above, since indexOf gives -1 for a missing entry. It
    // picks the first matching call, whose first argument is the size of the layer.
    const TestCompositionsCall& made = record.calls[std::size_t(operations.indexOf("createRendererAndFillDefaultValuesForSize"))];
    EXPECT_EQ(made.arguments.value(0).toSizeF(), QSizeF(20, 20));
    EXPECT_TRUE(operations.contains("renderImageWithoutInterfaceFromCompositionID"));
    // The plug-in halves green and blue: the blue half comes back half blue.
    EXPECT_NEAR(pixelAt(layer, 15, 5)[0], 128, 1);
    // Red is not halved, so the red half keeps its full value and the change in the blue half
    // cannot come from a general darkening.
    EXPECT_EQ(pixelAt(layer, 2, 5)[2], 255);
    // Recorded for repeat, with the composition.
    EXPECT_EQ(delegate.getLastFilterInfo()->value("QC_compositionID").toString(), "/test/Mono");
    controller->setCompositionsHost(nullptr);
}

// Repeat.

TEST_F(PalleteLessFilters, OnlyTheRepeatableRunsWriteTheLastFilterRecord)
{
    // Gives the filter names in the last record, or an empty list when nothing has been recorded.
    const auto lastFilters = [&] {
        QStringList names;
        for (const QVariant& each : delegate.getLastFilterInfo().value_or(QVariantMap()).value("__filters").toList())
            names << each.value<ZVFilterOperation::FilterPointer>()->name();
        return names;
    };
    // Puts a known record in place first. The four requests after it must leave that record alone,
    // which could not be told from a missing one if the test began without any.
    run("Mask To Alpha");
    EXPECT_EQ(lastFilters(), QStringList{"CIMaskToAlpha"});
    for (const char* id : {"Desaturate", "Invert", "Equalize", "Auto Enhance"}) {
        run(id);
        EXPECT_EQ(lastFilters(), QStringList{"CIMaskToAlpha"}) << id;
    }
    run("False Color");
    // Fatal, because the next line takes the first element of the same list.
    ASSERT_EQ(lastFilters(), QStringList{"CIFalseColor"});
    const auto recorded = delegate.getLastFilterInfo()->value("__filters").toList()[0].value<ZVFilterOperation::FilterPointer>();
    EXPECT_EQ(recorded->valueForKey("inputColor0").toColor(), manager().primaryGlobalColor());
    EXPECT_EQ(recorded->valueForKey("inputColor1").toColor(), manager().secondaryGlobalColor());
    EXPECT_FALSE(delegate.isFilterInAction());
}

// Invert on masks.

TEST_F(PalleteLessFilters, InvertOnMasks)
{
    Recording& filters = manager();
    auto mask = IMBitmapLayerMask::layerMaskWithEdgeType(0, true);
    layer->setLayerMask(mask);
    auto maskPixels = ZVImageBuffer::initWithSize({4, 4});
    // Fills whole rows, padding included, for the mask's four rows, so the mask starts out fully
    // white.
    std::fill_n(static_cast<std::uint8_t*>(maskPixels->bytes()), maskPixels->rowBytes() * 4, std::uint8_t(255));
    mask->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(maskPixels));
    mask->setLayerOrigin({2, 2});
    // Makes the mask, and not the layer it belongs to, the target of the requests that follow.
    selection.layer = mask;

    // Without a selection: inverted, and the edge flips with it.
    for (const std::int32_t edge : {0, 1, 3}) {
        mask->setEdgeType(edge);
        filters.chains.clear();
        run("Invert");
        ASSERT_EQ(filters.chains.size(), 1u);
        EXPECT_EQ(namesOf(filters.chains[0]), QStringList{"CIColorInvert"});
        // Edge 0 becomes 1 and each other value becomes 0, so 3 does not come back from a second
        // inversion. Only Undo can restore it, which is checked after the loop.
        EXPECT_EQ(mask->edgeType(), edge == 0 ? 1 : 0) << edge;
        // The pixels carry over from pass to pass while the edge is set afresh: 255 turns to 0
        // with edge 0, back to 255 with edge 1, and to 0 again with edge 3.
        EXPECT_EQ(pixelAt(mask, 0, 0)[0], edge == 1 ? 255 : 0) << edge; // inverted once, twice, three times
    }
    // One Undo gives back the pixels and the edge.
    undoOnce();
    EXPECT_EQ(mask->edgeType(), 3);
    EXPECT_EQ(pixelAt(mask, 0, 0)[0], 255);

    // With a selection: the mask invert over the selection model's size; the edge stays.
    selectionModel()._selectRect({0, 0, 10, 10}, IMSelectionServices::kModeNew);
    filters.chains.clear();
    run("Invert");
    ASSERT_EQ(filters.chains.size(), 1u);
    EXPECT_EQ(namesOf(filters.chains[0]), QStringList{"ZVMaskLayerInvert"});
    EXPECT_EQ(filters.chains[0][0]->valueForKey("inputImageSize").toVector(),
              ci::Vector(selectionModel().imageSize().width, selectionModel().imageSize().height));
    // The input receives the mask's edge type as the number it is, here 3, and not a plain 0 or 1.
    EXPECT_EQ(effectstest::number(filters.chains[0][0], "inputIsBlackEdge"), 3.0);
    EXPECT_EQ(mask->edgeType(), 3);

    // A saved selection mask: the canvas size and a black edge.
    auto saved = IMMask::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({4, 4})),
                                               "Saved");
    selection.layer = saved;
    filters.chains.clear();
    run("Invert");
    ASSERT_EQ(filters.chains.size(), 1u);
    // The mask's own buffer is 4 by 4, so 20 by 20 can only come from the canvas.
    EXPECT_EQ(filters.chains[0][0]->valueForKey("inputImageSize").toVector(), ci::Vector(20, 20));
    EXPECT_EQ(effectstest::number(filters.chains[0][0], "inputIsBlackEdge"), 1.0);
}

// The selection cases.

TEST_F(PalleteLessFilters, ASelectionMissingTheLayerChangesNothingButShowsTheTip)
{
    fill({6, 6}, [](int, int) { return std::array<std::uint8_t, 4>{0, 0, 255, 255}; });
    // The selection starts at column 12 and the layer ends at column 5, so the two miss each other
    // whichever way the rows are counted.
    selectionModel()._selectRect({12, 12, 5, 5}, IMSelectionServices::kModeNew);
    for (const char* id : {"Invert", "Equalize", "Auto Enhance"}) {
        ZVActionTipAnimator::hideAnimatorIfRunning();
        const auto before = bytes();
        run(id);
        EXPECT_EQ(bytes(), before) << id;
        // For these three identifiers the tip's text is the identifier itself.
        EXPECT_EQ(tip(), id);
        EXPECT_TRUE(manager().isThreadDone());
    }
}

TEST_F(PalleteLessFilters, AutoEnhanceOnALayerThatIsNotABitmapOnlyBeeps)
{
    auto group = IMGroupLayer::create();
    selection.layer = group;
    // Compared as a difference, because the counter is static and other tests may have raised it.
    // It is read before the first call of manager(), so the Auto Levels request that makes the
    // manager has to stay silent as well.
    const int beeps = windowtest::TestApplication::beeps;
    manager().chains.clear();
    run("Auto Enhance");
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
    EXPECT_TRUE(manager().chains.empty());
    EXPECT_TRUE(tip().isEmpty());
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(manager().isThreadDone());
}

// Equalize.

TEST(EqualizeComputations, ClipPointsAndParameters)
{
    // 100 pixels: no limit, the parameters keep the colours.
    Manager::Histogram few{};
    // The limit is half a percent of the pixels, cut to a whole number: 100 give 0, 400 give 2 and
    // 10000 give 50. With a limit of 0 both points stay at the ends, and the parameters become
    // scale 1 and offset 0.
    few[10] = 60, few[200] = 40;
    const Manager::EqualizeClip none = Manager::equalizeClipPoints(few, 100);
    EXPECT_EQ(none.limit, 0u);
    EXPECT_EQ(none.lo, 0);
    EXPECT_EQ(none.hi, 255);
    EXPECT_EQ(Manager::equalizeParameters(none.lo, none.hi), ci::Vector(1, 0));

    // 10000 luminances over 0..255 evenly (39 or 40 a bin): 50 are counted
    // by bin 1 from below and by bin 254 from above.
    Manager::Histogram even{};
    for (int k = 0; k < 10000; ++k)
        ++even[std::size_t(k * 256 / 10000)];
    // Bins 0 and 1 hold 40 and 39 values, 79 together, and bins 255 and 254 hold 39 each. Neither
    // end bin reaches 50 alone, and the clip point is set one bin further in than the one that
    // does: 1 gives 2, and 254 gives 253.
    ASSERT_TRUE(even[0] < 50 && even[0] + even[1] >= 50 && even[255] < 50 && even[255] + even[254] >= 50);
    const Manager::EqualizeClip clip = Manager::equalizeClipPoints(even, 10000);
    EXPECT_EQ(clip.limit, 50u);
    EXPECT_EQ(clip.lo, 2);
    EXPECT_EQ(clip.hi, 253);
    // The parameters are a scale of 1/d and an offset of -l/d, which map the low point to 0 and
    // the high point to 1; here about 1.016 and -0.008. The mix of float and double is deliberate
    // in the expectation, as the vectors are compared exactly.
    const float l = 2.0f / 255.0f, d = 253.0f / 255.0f - l;
    EXPECT_EQ(Manager::equalizeParameters(2, 253), ci::Vector(double(float(1.0 / double(d))), double(-l / d)));
    // Coinciding or crossed points: no parameters.
    EXPECT_FALSE(Manager::equalizeParameters(40, 40));
    EXPECT_FALSE(Manager::equalizeParameters(41, 40));
    // The luminance of a coloured pixel, truncated: 0.3 × 200 + 0.59 × 100 + 0.11 × 50 = 124.5.
    const std::uint8_t one[] = {200, 100, 50};
    // This input is red, green, blue with three bytes a pixel and no alpha, unlike the layer
    // buffers with their blue first and four bytes.
    EXPECT_EQ(Manager::luminanceHistogram(one, 1)[124], 1u);
}

// A portion's clip points count each pixel once, unpremultiplied, read as
// blue, green, red, alpha: translucent and clear pixels, and a width that
// is no multiple of the four pixels counted at a time.
TEST(EqualizeComputations, APortionCountsEachUnpremultipliedPixel)
{
    // 203 is 50 groups of four and three more. Those last three columns are the dark red ones that
    // set the low point, so leaving out the remainder of a row would shift the result.
    constexpr std::size_t width = 203, height = 150;
    const ZVImageBuffer::Pointer portion = ZVImageBuffer::initWithSize({double(width), double(height)});
    auto* bytes = static_cast<std::uint8_t*>(portion->bytes());
    Manager::Histogram expected{};
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // Mid greys, with the last three columns dark red and the first
            // row's pixels bright blue, so that both clip points fall on them.
            int b = int(90 + (x * 7 + y * 3) % 60), g = b, r = b, a = int(255 - (x + y) % 200);
            if (x >= 200)
                b = 5, g = 10, r = 200;
            if (y == 0)
                b = 250, g = 200, r = 30;
            // Clears 68 pixels, which count as luminance 0. The limit for 30450 pixels is about
            // 152, so they cannot set the low point alone, but the dark red pixels can.
            if ((x + 3 * y) % 401 == 0)
                a = 0;
            std::uint8_t* p = bytes + y * portion->rowBytes() + 4 * x;
            const auto premultiplied = [a](int c) { return std::uint8_t(std::lround(c * a / 255.0)); };
            p[0] = premultiplied(b), p[1] = premultiplied(g), p[2] = premultiplied(r), p[3] = std::uint8_t(a);
            // Works from the stored bytes and not from b, g and r, because rounding to 8 bits at a
            // low alpha loses detail that the code under test cannot get back either. Alpha 0
            // gives 0 instead of a division by zero.
            const auto straight = [a](int c) { return a ? std::min(255.0, std::round(c * 255.0 / a)) : 0.0; };
            ++expected[std::size_t(0.3 * straight(p[2]) + 0.59 * straight(p[1]) + 0.11 * straight(p[0]))];
        }
    const Manager::EqualizeClip clip = Manager::equalizeClipOfPortion(*portion);
    const Manager::EqualizeClip reference = Manager::equalizeClipPoints(expected, width * height);
    EXPECT_EQ(clip.limit, reference.limit);
    EXPECT_EQ(clip.lo, reference.lo);
    EXPECT_EQ(clip.hi, reference.hi);
    // The dark red and bright blue pixels set them (luminances about 66 and
    // 154), not the greys (90 to 149) or the clear pixels (0).
    EXPECT_GT(reference.lo, 50);
    EXPECT_LT(reference.lo, 80);
    EXPECT_GT(reference.hi, 150);
}

TEST_F(PalleteLessFilters, EqualizeReadsTheSelectionWithItsMaskApplied)
{
    // 20 × 20 of grey 100 to 138 by column; the selection (image points,
    // y up) leaves the bottom right quarter of its bounds unselected, which
    // Equalize counts as black.
    fill({20, 20}, [](int x, int) {
        const auto v = std::uint8_t(100 + 2 * x);
        return std::array<std::uint8_t, 4>{v, v, v, 255};
    });
    // Left half at full height, then the upper half of the right side, since y points up. The
    // bounds are the full 20 by 20, with 100 pixels in them unselected.
    selectionModel()._selectRect({0, 0, 10, 20}, IMSelectionServices::kModeNew);
    selectionModel()._selectRect({10, 10, 10, 10}, IMSelectionServices::kModeAdd);
    Recording& filters = manager();
    filters.chains.clear();
    run("Equalize");
    ASSERT_EQ(filters.chains.size(), 1u);
    // 400 pixels, limit 2: 100 black ones put lo at 1; the top is column 19 (grey 138).
    // Read without the mask, the darkest would be grey 100.
    const ci::Vector params = filters.chains[0][0]->valueForKey("params").toVector();
    // Computed with the same weights and truncation instead of written as 138, because the sum of
    // the three products may fall just below the whole number.
    const int top = int(0.3 * 138 + 0.59 * 138 + 0.11 * 138);
    // Bin 0 holds the 100 black pixels and the top bin the 10 selected ones of column 19. Both
    // exceed the limit of 2, so the points are one bin inside each: 1 and top - 1.
    const ci::Vector expected = *Manager::equalizeParameters(1, top - 1);
    EXPECT_EQ(params, expected);
}

// Auto Enhance.

TEST(AutoEnhanceComputations, ClipPointsAndStretch)
{
    // 40 × 50 = 2000 pixels: f = 10, lo where 20 are counted, hi where 10 are.
    Manager::Histogram h{};
    // From below, 15 pixels at bin 5 fall short of 20 and the 5 at bin 9 make it up exactly. From
    // above, 6 at bin 250 and 4 at bin 240 make 10. Reaching the count is enough, and unlike
    // Equalize the bin itself is the clip point.
    h[5] = 15, h[9] = 5, h[100] = 1970, h[240] = 4, h[250] = 6;
    const Manager::EnhanceClip clip = Manager::enhanceClipPoints(h, 40, 50);
    EXPECT_EQ(clip.lo, 9);
    EXPECT_EQ(clip.hi, 240);
    // Five pixels of three bytes, of which only the first is lightness: 8 lies below the range, 9
    // and 240 on its ends, 100 inside and 241 above. The bytes 1 to 10 between them must come
    // through untouched.
    std::vector<std::uint8_t> lab{8, 1, 2, 9, 3, 4, 100, 5, 6, 240, 7, 8, 241, 9, 10};
    Manager::stretchLightness(lab.data(), 5, 9, 240);
    const float s = 255.0f / 231.0f;
    EXPECT_EQ(lab, (std::vector<std::uint8_t>{0, 1, 2, 0, 3, 4, std::uint8_t(91.0f * s), 5, 6,
                                              std::uint8_t(231.0f * s), 7, 8, 255, 9, 10}));
}

// The portion through lcms2 directly, stretched as the text says, back and premultiplied.
std::vector<std::uint8_t> enhancedReference(const std::vector<std::array<std::uint8_t, 4>>& bgra, ZVColorProfile& source,
                                            std::size_t width, std::size_t height)
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Borrowed from the source profile, which keeps ownership. Only the Lab profile made here is
    // closed at the end.
    void* rgbProfile = source.pReference();
    cmsHTRANSFORM toLab = cmsCreateTransform(rgbProfile, TYPE_RGB_8, lab, TYPE_Lab_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM back = cmsCreateTransform(lab, TYPE_Lab_8, rgbProfile, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    std::vector<std::uint8_t> rgb, out;
    for (const auto& p : bgra) {
        const auto un = [&](std::uint8_t c) {
            return p[3] ? std::uint8_t(std::min(255.0, std::round(c * 255.0 / p[3]))) : std::uint8_t(0);
        };
        // Turns blue, green, red into the red, green, blue order of the transform's format and
        // drops alpha, which is taken from the input again at the end.
        rgb.insert(rgb.end(), {un(p[2]), un(p[1]), un(p[0])});
    }
    std::vector<std::uint8_t> labBytes(rgb.size());
    cmsDoTransform(toLab, rgb.data(), labBytes.data(), cmsUInt32Number(bgra.size()));
    Manager::Histogram h{};
    for (std::size_t k = 0; k < bgra.size(); ++k)
        ++h[labBytes[3 * k]];
    // For the 400 pixels of the test f is 2, so lo is the first bin by which 4 pixels are counted
    // from below, and hi the first by which 2 are counted from above.
    const float f = float(double(width) * 0.005 * double(height));
    int lo = 0, hi = 255;
    double sum = 0;
    for (int b = 0; b < 256; ++b)
        if ((sum += double(h[std::size_t(b)])) >= 2.0 * f) {
            lo = b;
            break;
        }
    sum = 0;
    for (int b = 255; b >= 0; --b)
        if ((sum += double(h[std::size_t(b)])) >= f) {
            hi = b;
            break;
        }
    // Needs hi above lo. A portion of one lightness would divide by zero here, so the caller
    // passes a gradient.
    const float s = 255.0f / float(hi - lo);
    for (std::size_t k = 0; k < bgra.size(); ++k) {
        const int v = labBytes[3 * k];
        labBytes[3 * k] = v < lo ? 0 : v > hi ? 255 : std::uint8_t(float(v - lo) * s);
    }
    cmsDoTransform(back, labBytes.data(), rgb.data(), cmsUInt32Number(bgra.size()));
    for (std::size_t k = 0; k < bgra.size(); ++k) {
        // The colours have been changed but the coverage has not, so each pixel is premultiplied
        // with its original alpha and written back blue first.
        const auto pre = [&](std::uint8_t c) { return std::uint8_t(std::round(c * bgra[k][3] / 255.0)); };
        out.insert(out.end(), {pre(rgb[3 * k + 2]), pre(rgb[3 * k + 1]), pre(rgb[3 * k]), bgra[k][3]});
    }
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(back);
    cmsCloseProfile(lab);
    return out;
}

TEST_F(PalleteLessFilters, AutoEnhanceMatchesLittleCMSAndOneUndoRestoresTheLayer)
{
    const auto pixel = [](int x, int y) {
        // The top three rows are half transparent, so a missing step in undoing or redoing the
        // premultiplication would show in them.
        const auto a = std::uint8_t(y < 3 ? 128 : 255);
        const auto pre = [a](int c) { return std::uint8_t(c * a / 255); };
        return std::array<std::uint8_t, 4>{pre(60 + 3 * y), pre(80 + 2 * x), pre(90 + 4 * x), a};
    };
    fill({20, 20}, pixel);
    const auto before = bytes();
    // The selection's bounds hold unselected pixels; Auto Enhance reads them as they are.
    selectionModel()._selectRect({0, 0, 20, 10}, IMSelectionServices::kModeNew);
    selectionModel()._selectRect({0, 10, 10, 10}, IMSelectionServices::kModeAdd);
    std::vector<std::array<std::uint8_t, 4>> portion;
    // Takes in all 400 pixels, the 100 unselected ones included. If they were left out or counted
    // as black, as Equalize counts them, the clip points would differ.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            portion.push_back(pixel(x, y));
    // The reference has to convert from the same colour space as the filter: the document's
    // embedded profile or, without one, generic RGB.
    ZVColorProfile::Pointer source = document->colorSyncPanelsController()->getEmbededProfile();
    if (!source)
        source = ZVColorProfile::initWithGenericRGB();
    const std::vector<std::uint8_t> expected = enhancedReference(portion, *source, 20, 20);

    run("Auto Enhance");
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Row 0 is the top row, so the first rectangle covers rows 10 to 19 and the second the
            // left half of rows 0 to 9. Only the upper right quarter is unselected and has to keep
            // its pixels.
            const auto got = pixelAt(layer, x, y);
            // Selection rectangles are in image points, y up.
            const bool selected = y >= 10 || x < 10;
            for (int k = 0; k < 4; ++k) {
                const int want = selected ? expected[std::size_t(4 * (20 * y + x) + k)] : pixel(x, y)[std::size_t(k)];
                ASSERT_NEAR(got[std::size_t(k)], want, 1) << x << ", " << y << " byte " << k;
            }
            changed += got != pixel(x, y);
        }
    // The comparison above allows a difference of 1, so a filter that hardly did anything might
    // slip through. Of the 300 selected pixels more than 100 must really have changed.
    EXPECT_GT(changed, 100);
    undoOnce();
    EXPECT_EQ(bytes(), before);
    // Auto Enhance is a single undo step, and neither filling the layer nor selecting has added
    // another.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(PalleteLessFilters, AutoEnhanceShowsTheProgressSheetForPortionsAboveAThousandBothWays)
{
    auto* made = dynamic_cast<ZVDrawWindowController*>(document->mainWindowController());
    ASSERT_NE(made, nullptr);
    // Asks for both: the window controller has a progress sheet, and the application has that same
    // sheet attached to the window.
    const auto sheetIsUp = [&] {
        return made->progressSheet()
            && ZVApplication::sharedApplication()->attachedSheet(made->window()) == made->progressSheet();
    };
    Recording& filters = manager();
    // Both sizes are wider than 1000 and only the first is also higher. The second, at exactly
    // 1000, shows that the limit itself does not count as above. There is no selection, so the
    // portion is the layer.
    for (const platform::Size size : {platform::Size{2000, 1500}, platform::Size{2000, 1000}}) {
        fill(size, [](int x, int y) {
            // Values run from 20 to 219, so the clip points lie apart and a chain is committed,
            // without which the callback below would not be called.
            const auto v = std::uint8_t((x + y) % 200 + 20);
            return std::array<std::uint8_t, 4>{v, std::uint8_t(v / 2), v, 255};
        });
        bool upWhileCommitting = false;
        // The sheet is gone by the time the request returns, so it can only be seen from inside,
        // just before the chain is committed. The callback refers to a variable of this pass and
        // is therefore set anew in each.
        filters.duringChain = [&] { upWhileCommitting = sheetIsUp(); };
        filters.chains.clear();
        controller->applyPalleteLessFilter("Auto Enhance");
        EXPECT_EQ(filters.chains.size(), 1u);
        EXPECT_EQ(upWhileCommitting, size.height > 1000) << size.height;
        EXPECT_FALSE(sheetIsUp()) << size.height;
        // Lets the end step run, or the second size would be queued and its chain would be missing
        // when it is counted.
        drain();
    }
}

} // namespace

}  // namespace ZVPalleteLessFiltersManagerTest
