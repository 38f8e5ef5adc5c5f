// The filter operation on a real document window: the level of detail, the
// live preview through one reused layer editor, the commit with its one undo
// step, selections, preserve transparency, the last-filter record, the
// chain's rules and its image utilities.
#include "../window/WindowTestSupport.h"
#include "CompositionsStandIn.h"

#include "app/ZVApplicationDelegate.h"
#include "ci/Filter.h"
#include "ci/Vector.h"
#include "filters/ZVFilterOperation.h"
#include "filters/ZVFiltersController.h"
#include "filters/ZVFooCIFilter.h"
#include "filters/ZVQCCompositionsManager.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "tools/ZVSelectionController.h"

#include <array>
#include <cmath>

namespace ZVFilterOperationTest {

namespace {

using Pixel = std::array<int, 4>; // B, G, R, A

// The side of the square canvas in pixels. It is even, so the two colours of the start layer meet
// between columns 9 and 10, and a quarter of it is a whole 5.
constexpr int kCanvas = 20;

// Each test gets a fresh fixture, so the record and the layer start anew every time. `document`
// and `view` are plain pointers that this class does not delete; `layer` is shared, and the
// helpers below read it afresh on each call.
class FilterOperationTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip inside the base's SetUp only leaves that function. Without this return the code
        // below would go on to use a window that may not have been made.
        if (IsSkipped())
            return;
        // Setting an empty set hands back the one in use, so one maker can be changed and the rest
        // put back as they were. This comes before the document is made, so that `select()` can
        // find a ZVSelectionController in it.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDrawWindowController& controller = makeDocument({kCanvas, kCanvas});
        document = dynamic_cast<ZVDocument*>(controller.document());
        // The cast gives null for any other kind of layer, and `fill()` uses the pointer without a
        // check, so the document's front layer has to be a bitmap.
        layer = std::dynamic_pointer_cast<IMBitmapLayer>(document->magickWand().layersList().front());
        // Left half red, right half blue, opaque.
        fill({0, 0, kCanvas, kCanvas}, [](int x, int) { return x < kCanvas / 2 ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255}; });
        view = controller.window()->findChild<ZVView*>();
        // The name a commit falls back on when the operation has no undo string of its own. The
        // controller is shared by the whole process, so the name is set for each test.
        ZVFiltersController::sharedInstance()->setUndoLastName(QStringLiteral("Invert"));
    }

    // Replaces all of the layer's pixels and moves the layer to `rect`. `colour` is asked with
    // positions inside `rect`, not on the canvas: for a rect at (−5, −2) of 30 × 24, x runs from 0
    // to 29 and canvas point (0, 0) is asked for as (5, 2).
    template <class F>
    void fill(const platform::Rect& rect, F colour)
    {
        auto buffer = ZVImageBuffer::initWithSize(rect.size);
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        for (int y = 0; y < int(rect.size.height); ++y)
            for (int x = 0; x < int(rect.size.width); ++x) {
                const Pixel p = colour(x, y);
                // Rows are stepped by rowBytes, since a row may be longer than its pixels. With
                // rowBytes 80, the alpha of the pixel at x 2, y 1 is byte 80 + 8 + 3 = 91.
                for (int c = 0; c < 4; ++c)
                    bytes[std::size_t(y) * buffer->rowBytes() + 4 * x + c] = std::uint8_t(p[c]);
            }
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
        layer->setLayerOrigin(rect.origin);
        layer->setDirty(true);
    }

    // A tight copy of the layer's pixels, row by row without the padding, so that two copies
    // differ only when a pixel or the layer's size does. The origin is not part of it: a layer
    // that merely moved compares as equal.
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        for (int y = 0; y < int(rect.size.height); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            out.insert(out.end(), row, row + 4 * int(rect.size.width));
        }
        return out;
    }
    // Takes canvas coordinates with y down and subtracts the layer's origin. For a layer at (−5,
    // −2), pixel(0, 0) reads column 5 of row 2. There is no bounds check, so the point must lie
    // inside layerRect.
    Pixel pixel(int x, int y) const
    {
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        const auto* p = static_cast<const std::uint8_t*>(holder->bytes()) +
                        std::size_t(y - int(rect.origin.y)) * holder->rowBytes() + 4 * (x - int(rect.origin.x));
        return {p[0], p[1], p[2], p[3]};
    }
    // One pixel of an engine image (y up), B, G, R, A.
    static Pixel pixelOf(const ci::Image& image, double x, double y)
    {
        // Zeroed first, so that a render which writes nothing reads as a clear pixel and not as
        // leftover memory.
        std::array<std::uint8_t, 4> p{};
        safeRender(IMCIRenderingContext(), image, p.data(), 4, {x, y, 1, 1}, ci::PixelFormat::BGRA8, {});
        return {p[0], p[1], p[2], p[3]};
    }

    // Makes a new operation on each call. What carries over from one run to the next in these
    // tests therefore lives in the layer and its editor, not in the operation.
    ZVFilterOperation operation(bool lod = false)
    {
        return ZVFilterOperation(document, layer, nullptr, {}, lod);
    }
    // A new filter each time: a run sets values such as inputImage on the filter it is given, and
    // these must not reach the next run.
    static ZVFilterOperation::FilterPointer invert() { return ci::Filter::filterWithName("CIColorInvert"); }
    // The picture a live preview shows, read from the layer's editor. Without an editor, or with
    // one whose layer is of another kind, it is a null image.
    ci::Image holderImage() const
    {
        const auto editor = layer->layerEditor();
        auto* holder = editor ? dynamic_cast<IMCIImageHolderLayer*>(editor->layer().get()) : nullptr;
        return holder ? holder->ciImage() : ci::Image();
    }
    platform::UndoManager& undo() const { return *document->undoManager(); }
    // Replaces any earlier selection. The assertion needs a void function and on failure leaves
    // only this helper; the calling test carries on without the selection.
    void select(const platform::Rect& rect)
    {
        auto* selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
        ASSERT_TRUE(selection);
        selection->selectRect(rect, IMSelectionServices::kModeNew);
    }

    // Holds the two things the record tests work with: the flag that arms the record and the
    // record of the last filter itself.
    ZVApplicationDelegate delegate;
    ZVDocument* document = nullptr;
    std::shared_ptr<IMBitmapLayer> layer;
    ZVView* view = nullptr;
};

TEST_F(FilterOperationTest, LevelOfDetailFollowsTheZoomRoundedAndKeptInRange)
{
    // The zoom is rounded to two places, then kept between 0.05 and 1. So 0.333 becomes 0.33, 3.0
    // is cut to 1, and 0.004 rounds to 0 and is lifted to 0.05.
    const struct {
        float zoom;
        float lod;
    } cases[] = {{3.0f, 1.0f}, {2.0f, 1.0f}, {0.333f, 0.33f}, {0.25f, 0.25f}, {0.01f, 0.05f}, {0.004f, 0.05f}};
    for (const auto& c : cases) {
        view->setZoom(c.zoom);
        // The operation is made after the zoom is set, so this shows the level at construction and
        // says nothing of one that already exists when the zoom changes.
        EXPECT_FLOAT_EQ(operation(true).lodLevel(), c.lod) << c.zoom;
        EXPECT_FLOAT_EQ(operation(false).lodLevel(), 1.0f) << "without level of detail";
    }
}

TEST_F(FilterOperationTest, PreviewAtAQuarterRunsOnAQuarterImageAndScalesBack)
{
    view->setZoom(0.25f);
    // The filter is kept in a variable because the run leaves its input on it, which is the only
    // view the test has of the scaled image.
    ZVFilterOperation::FilterPointer probe = ci::Filter::filterWithName("CIColorInvert");
    ASSERT_TRUE(operation(true).applyCoreImageFilter(probe, true));
    const ci::Image input = probe->valueForKey("inputImage").toImage();
    EXPECT_EQ(input.extent().size.width, kCanvas / 4.0);
    // The filter ran on an image 20 / 4 = 5 wide, yet the shown image is 20 wide again, so the
    // result was scaled up by the same factor.
    EXPECT_EQ(holderImage().extent().size.width, double(kCanvas));
    // Byte 2 is the red of the first pixel. An inverted red would have left 0 here.
    EXPECT_EQ(bytes()[2], 255) << "a preview writes no pixels";

    // Without its editor the next preview has to begin anew, instead of going on with what was set
    // up at a quarter of the size.
    layer->setLayerEditor(nullptr);
    view->setZoom(2.0f);
    ASSERT_TRUE(operation(true).applyCoreImageFilter(probe, true));
    EXPECT_EQ(probe->valueForKey("inputImage").toImage().extent().size.width, double(kCanvas)) << "not scaled";
}

TEST_F(FilterOperationTest, TwoPreviewsReuseOneEditorAndItsCapture)
{
    ASSERT_TRUE(operation().applyCoreImageFilter(invert(), true));
    const ZVLayerEditor::Pointer editor = layer->layerEditor();
    ASSERT_TRUE(editor);
    // The editor's context object is the captured image. The same address after the second preview
    // means the layer was not captured again, so the second filter does not run on the first one's
    // result.
    const void* captured = editor->contextObject().get();
    // In B, G, R, A order red is {0, 0, 255, 255}; each colour becomes 255 minus itself and alpha
    // stays. The fill depends on x alone, so it makes no difference here that engine images have y
    // up.
    EXPECT_EQ(pixelOf(holderImage(), 0, 0), (Pixel{255, 255, 0, 255})) << "red inverted to cyan";

    ASSERT_TRUE(operation().applyCoreImageFilter(ci::Filter::filterWithName("CIColorInvert"), true));
    EXPECT_EQ(layer->layerEditor(), editor);
    EXPECT_EQ(editor->contextObject().get(), captured);
    EXPECT_TRUE(editor->isLayerImageRenderingDisabled());
    EXPECT_EQ(editor->clippingMode(), ZVLayerEditor::kClipToCanvasAndLayer);
    // Previews may follow one another at every move of a slider, so they must leave nothing on the
    // undo stack.
    EXPECT_EQ(undo().canUndo(), false);
}

TEST_F(FilterOperationTest, CommitWritesOneNamedUndoStepAndUndoGivesBackTheBytes)
{
    const std::vector<std::uint8_t> before = bytes();
    // A preview goes first, so that the commit finds an editor to detach and a shown image that is
    // already inverted.
    ASSERT_TRUE(operation().applyCoreImageFilter(invert(), true));
    ASSERT_TRUE(operation().applyCoreImageFilter(invert()));
    // Runs whatever the commit left for the run loop, so that the checks below see its end state.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(layer->layerEditor(), nullptr) << "detached";
    // Cyan, one inversion of red. Had the commit filtered the preview's output, the second
    // inversion would have given red again.
    EXPECT_EQ(pixel(0, 0), (Pixel{255, 255, 0, 255}));
    // The last column is in the blue half: {255, 0, 0} inverts to {0, 255, 255}, which is yellow.
    EXPECT_EQ(pixel(kCanvas - 1, 0), (Pixel{0, 255, 255, 255}));
    ASSERT_TRUE(undo().canUndo());
    EXPECT_EQ(undo().undoActionName(), "Invert") << "the controller's last name";
    undo().undo();
    // Every byte is compared, so the step must bring back the stored pixels; a second inversion
    // that was off by one somewhere would fail.
    EXPECT_EQ(bytes(), before);

    // An undo string of its own wins over the controller's last name, which is still "Invert"
    // here.
    ZVFilterOperation named = operation();
    named.setUndoString("Own Name");
    ASSERT_TRUE(named.applyCoreImageFilter(invert()));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(undo().undoActionName(), "Own Name");
}

TEST_F(FilterOperationTest, AHiddenLayerIsFilteredAsIfVisibleAndHiddenAgain)
{
    layer->setVisible(false);
    // Cyan below means that the filter was given the layer's real content although it was hidden.
    // A capture of the hidden layer as the canvas shows it would have held no red to invert.
    ASSERT_TRUE(operation().applyCoreImageFilter(invert()));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(pixel(0, 0), (Pixel{255, 255, 0, 255}));
}

TEST_F(FilterOperationTest, AChainWithoutAnImageChangesNothing)
{
    // A blend missing its mask makes no image.
    const std::vector<std::uint8_t> before = bytes();
    // The preview goes first on purpose: it leaves an editor behind, and the commit has to detach
    // it even though it fails. In the other order the check after the loop would not hold.
    for (bool preview : {true, false}) {
        ZVFilterOperation::FilterPointer broken = ci::Filter::filterWithName("CIBlendWithMask");
        EXPECT_FALSE(operation().applyCoreImageFilter(broken, preview)) << preview;
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(undo().canUndo());
    }
    EXPECT_EQ(layer->layerEditor(), nullptr) << "the commit detached the editor";
    // A null entry makes the run fail too, but the preview still puts an image into the editor:
    // the layer's own red, not an empty picture that would make the layer seem to vanish.
    EXPECT_FALSE(operation().applyCoreImageFilters({nullptr}, true));
    EXPECT_EQ(pixelOf(holderImage(), 0, 0), (Pixel{0, 0, 255, 255})) << "the preview shows the layer unfiltered";
}

TEST_F(FilterOperationTest, ASelectionThatMissesTheLayerStopsTheRunButTheRecordIsWritten)
{
    // The layer covers x 0 to 5 and the selection x 10 to 15. They are apart in x, so they miss
    // each other whichever way y is counted.
    fill({0, 0, 5, 5}, [](int, int) { return Pixel{0, 0, 255, 255}; });
    select({10, 10, 5, 5});
    const std::vector<std::uint8_t> before = bytes();
    // Arms the record. The first run below writes it and clears the flag before the missing
    // overlap stops it, so the second finds the flag down.
    delegate.setFilterInAction(true);
    EXPECT_FALSE(operation().applyCoreImageFilter(invert(), true));
    EXPECT_FALSE(operation().applyCoreImageFilter(invert()));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(layer->layerEditor(), nullptr);
    EXPECT_TRUE(delegate.getLastFilterInfo().has_value());
    EXPECT_FALSE(delegate.isFilterInAction());

    // The third argument lets the run go on where it was refused above. It comes last because this
    // commit does write pixels, after which the comparison with `before` would no longer hold.
    EXPECT_TRUE(operation().applyCoreImageFilter(invert(), false, true)) << "ignoring the adjustment area";
}

TEST_F(FilterOperationTest, ASelectionBlendsTheFilteredImageOverTheCapture)
{
    // A colour image has no bounds, so each is cropped to 4 × 4. Blue stands for the filter's
    // result, red for the layer before it and grey for a selection mask at half strength.
    const ci::Image filtered = ci::Image::imageWithColor({0, 0, 1, 1}).imageByCroppingToRect({0, 0, 4, 4});
    const ci::Image captured = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({0, 0, 4, 4});
    const ci::Image half = ci::Image::imageWithColor({0.5, 0.5, 0.5, 1}).imageByCroppingToRect({0, 0, 4, 4});
    auto editor = ZVLayerEditor::create();
    // The blend looks for the unfiltered picture in the editor's context object, as a shared
    // ci::Image. No document or layer is needed, so the editor is made by hand.
    editor->setContextObject(std::make_shared<ci::Image>(captured));
    // Without a selection mask the filtered image itself comes back, with no blend put around it.
    EXPECT_EQ(ZVFilterOperation::blendFilterOfEditor(editor, {}, filtered, {}), filtered);
    // Half of blue over half of red gives 0.5 × 255 = 127.5 in both channels; the tolerance of 2
    // takes up the rounding.
    const Pixel p = pixelOf(ZVFilterOperation::blendFilterOfEditor(editor, {}, filtered, half), 1, 1);
    EXPECT_NEAR(p[0], 128, 2) << "blue halfway";
    EXPECT_NEAR(p[2], 128, 2) << "red halfway";
}

TEST_F(FilterOperationTest, PreserveTransparencyKeepsABlurOutOfTransparentPixels)
{
    for (bool ignore : {false, true}) {
        // Filled again on each pass, since the commit of the first pass has replaced the pixels.
        // Opaque red ends at column 9 and everything to the right is clear.
        fill({0, 0, kCanvas, kCanvas}, [](int x, int) { return x < kCanvas / 2 ? Pixel{0, 0, 255, 255} : Pixel{0, 0, 0, 0}; });
        layer->setPreserveTransparency(true);
        ZVFilterOperation op = operation();
        // The operation's switch overrides the layer's own setting, which stays on in both passes.
        op.setIgnoreLayerPreserveTransparencySetting(ignore);
        auto blur = ci::Filter::filterWithName("CIGaussianBlur", {{"inputRadius", 3.0}});
        ASSERT_TRUE(op.applyCoreImageFilter(blur));
        const platform::Rect rect = layer->layerRect();
        // Column 11 is clear before the blur and lies within its reach. The width is tested first
        // because a layer trimmed to the red half has no such column to read.
        const bool spread = rect.size.width > kCanvas / 2 && pixel(kCanvas / 2 + 1, 10)[3] > 0;
        EXPECT_EQ(spread, ignore);
    }
}

TEST_F(FilterOperationTest, TheLastFilterRecord)
{
    // Makes the name known to filterWithName; the test uses this filter as the pass-through that
    // stands for a composition.
    ZVFooCIFilter::registerFilter();
    // Not armed: nothing written.
    ASSERT_TRUE(operation().applyCoreImageFilter(invert(), true));
    EXPECT_FALSE(delegate.getLastFilterInfo().has_value());

    // An empty chain only clears the flag.
    delegate.setFilterInAction(true);
    operation().applyCoreImageFilters({}, true);
    EXPECT_FALSE(delegate.isFilterInAction());
    EXPECT_FALSE(delegate.getLastFilterInfo().has_value());

    // Copies, not the chain's own filters; the composition keys for one
    // pass-through filter. A selection beside the layer stops each run once
    // the record is written, so no composition renders.
    fill({0, 0, 5, 5}, [](int, int) { return Pixel{0, 0, 255, 255}; });
    select({10, 10, 5, 5});
    auto foo = ci::Filter::filterWithName("ZVFooCIFilter");
    ZVFilterOperation composition = operation();
    composition.setQChasInterface(true);
    composition.setQCID("composition.id");
    composition.setQCParams({{"amount", 3}});
    delegate.setFilterInAction(true);
    composition.applyCoreImageFilters({foo}, true);
    ASSERT_TRUE(delegate.getLastFilterInfo().has_value());
    QVariantMap record = *delegate.getLastFilterInfo();
    const QVariantList filters = record.value("__filters").toList();
    ASSERT_EQ(filters.size(), 1);
    // The record keeps the filters as shared pointers inside variants. An entry of another type
    // would come out as null and stop the test at the next line.
    const auto copy = filters.front().value<ZVFilterOperation::FilterPointer>();
    ASSERT_TRUE(copy);
    // Another object than the chain's, so later changes to `foo` cannot alter what a repeat of the
    // last filter would use.
    EXPECT_NE(copy, foo);
    EXPECT_EQ(copy->name(), "ZVFooCIFilter");
    // The value is the text "YES", not a boolean, and a reader of the record has to compare it as
    // such.
    EXPECT_EQ(record.value("QC_hasInterface"), "YES");
    EXPECT_EQ(record.value("QC_compositionID"), "composition.id");
    EXPECT_EQ(record.value("QC_params").toMap().value("amount"), 3);

    // The run before this one cleared the flag, so it is set again before each run whose record is
    // to be read.
    delegate.setFilterInAction(true);
    composition.applyCoreImageFilters({foo, invert()}, true);
    record = *delegate.getLastFilterInfo();
    // The whole list of keys is compared. The same operation wrote composition keys a moment ago,
    // so this also shows that a new record replaces the old one and is not merged into it.
    EXPECT_EQ(record.keys(), QStringList{"__filters"}) << "two filters: no composition keys";
    EXPECT_EQ(record.value("__filters").toList().size(), 2);
}

TEST_F(FilterOperationTest, ACompositionRendersThroughTheFiltersHostAndWritesItsKeysOnlyWhenAlone)
{
    ZVFooCIFilter::registerFilter();
    auto plugIn = std::make_unique<CompositionsStandIn>();
    // Taken before the pointer is moved into the host. The object itself does not move, so the
    // reference stays good as long as the host lives.
    CompositionsStandIn& standIn = *plugIn;
    standIn.renderColour = ci::Color(0, 1, 0, 1);
    ZVQCCompositionsManager host(std::move(plugIn));
    ZVFiltersController::sharedInstance()->setCompositionsHost(&host);
    // The shared controller keeps a bare pointer to the local host. Being declared after it, this
    // guard is destroyed first, also when an assertion leaves the test early, so the controller
    // never holds a dead host.
    struct HostReset {
        ~HostReset() { ZVFiltersController::sharedInstance()->setCompositionsHost(nullptr); }
    } reset;
    // Half opacity tells the ways of rendering apart. Green comes out as {0, 128, 0, 128} where
    // the opacity is worked into the image, with the colour multiplied by alpha, and as {0, 255,
    // 0, 255} where it is not.
    layer->setOpacity(50);
    // One step of slack for each channel, since half of 255 may be rounded to 127 or 128.
    const auto near = [](const Pixel& actual, const Pixel& expected) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(actual[c] - expected[c]) > 1)
                return false;
        return true;
    };

    // The last case feeds the half-opaque green to an invert. The colour is taken out of its alpha
    // first: full green becomes full magenta, and at alpha 128 that is {128, 0, 128, 128}.
    const struct Case {
        const char* name;
        bool withInterface;
        bool preview;
        bool withInvert;
        QStringList keys;
        Pixel shown; // the preview's holder, or the committed layer
    } cases[] = {
        {"alone, interface, preview", true, true, false,
         {"QC_compositionID", "QC_hasInterface", "QC_params", "__filters"}, {0, 128, 0, 128}},
        {"alone, interface, OK", true, false, false,
         {"QC_compositionID", "QC_hasInterface", "QC_params", "__filters"}, {0, 255, 0, 255}},
        {"alone, no interface", false, true, false, {"QC_compositionID", "QC_params", "__filters"}, {0, 255, 0, 255}},
        {"before an invert", true, true, true, {"__filters"}, {128, 0, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int withInterface = standIn.rendersWithInterface, without = standIn.rendersWithoutInterface;
        ZVFilterOperation composition = operation();
        composition.setQChasInterface(c.withInterface);
        composition.setQCID("composition.id");
        composition.setQCParams({{"amount", 3}});
        composition.setRenderingPreview(c.preview);
        ZVFilterOperation::FilterChain chain{ci::Filter::filterWithName("ZVFooCIFilter")};
        if (c.withInvert)
            chain.push_back(invert());
        delegate.setFilterInAction(true);
        ASSERT_TRUE(composition.applyCoreImageFilters(chain, c.preview));
        QStringList keys = delegate.getLastFilterInfo()->keys();
        keys.sort();
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(standIn.rendersWithInterface - withInterface, c.withInterface ? 1 : 0);
        EXPECT_EQ(standIn.rendersWithoutInterface - without, c.withInterface ? 0 : 1);
        if (c.withInterface)
            EXPECT_EQ(standIn.lastRenderForOK, !c.preview);
        // Engine images have y up and the layer has y down, so engine (0, 0) and layer (0, 19) are
        // the same bottom left corner.
        const Pixel shown = c.preview ? pixelOf(holderImage(), 0, 0) : pixel(0, kCanvas - 1);
        EXPECT_TRUE(near(shown, c.shown)) << shown[0] << " " << shown[1] << " " << shown[2] << " " << shown[3];
        // Takes away the preview's editor, so that the next case starts from the layer and not
        // from this case's capture.
        layer->setLayerEditor(nullptr);
    }

    // Another single filter with composition settings: no composition keys.
    ZVFilterOperation other = operation();
    // The composition settings alone are not enough. The record gets their keys only if the single
    // filter is the pass-through one.
    other.setQChasInterface(true);
    other.setQCID("composition.id");
    delegate.setFilterInAction(true);
    other.applyCoreImageFilter(invert(), true);
    EXPECT_EQ(delegate.getLastFilterInfo()->keys(), QStringList{"__filters"});
}

TEST_F(FilterOperationTest, FilterCopiesKeepTheirValues)
{
    auto blur = ci::Filter::filterWithName("CIGaussianBlur", {{"inputRadius", 7.5}});
    const ci::Image image = ci::Image::imageWithColor(ci::Color::black());
    blur->setValue(image, "inputImage");
    const auto copy = blur->copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->valueForKey("inputRadius").toNumber(), 7.5);
    EXPECT_EQ(copy->valueForKey("inputImage").toImage(), image) << "images shared";
    // Changed on the copy only; the original must keep 7.5, or a stored record would follow the
    // live palette.
    copy->setValue(1.0, "inputRadius");
    EXPECT_EQ(blur->valueForKey("inputRadius").toNumber(), 7.5);
}

TEST_F(FilterOperationTest, VectorsFromText)
{
    EXPECT_EQ(ci::Vector::fromString("0 0 0 0").stringRepresentation(), "[0 0 0 0]");
    EXPECT_EQ(ci::Vector::fromString("-2 -2 -2 -2").stringRepresentation(), "[-2 -2 -2 -2]");
    // Brackets are optional and numbers may have trailing zeros, so text written by
    // stringRepresentation can be read back.
    EXPECT_EQ(ci::Vector::fromString("[1.5 2.000000]"), ci::Vector(1.5, 2));
    EXPECT_EQ(ci::Vector::fromString("").count(), 0);
    // Reading stops at the first word that is no number: the 4 after it is dropped too, and one
    // component remains.
    EXPECT_EQ(ci::Vector::fromString("3 x 4"), ci::Vector(3));
}

// The chain rules on a layer larger than the canvas: 30 × 24 at (−5, −2)
// over the 20 × 20 canvas, so the union is (−5, −2, 30, 24) and, flipped
// about the canvas height, (−5, −2, 30, 24) in engine space.
TEST_F(FilterOperationTest, ChainRules)
{
    fill({-5, -2, 30, 24}, [](int, int) { return Pixel{0, 0, 255, 255}; });
    // The layer reaches from −2 to 22 in y. Flipped about the height of 20, its end at 22 becomes
    // 20 − 22 = −2, which is why the rectangle looks the same in both spaces.
    const ci::Rect canvasUnion{-5, -2, 30, 24};
    const ci::Image input = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect(canvasUnion);
    ZVFilterOperation op = operation();

    auto crop = ci::Filter::filterWithName("CICrop", {{"inputRectangle", ci::Vector::fromString("0 0 0 0")}});
    // Wider than the canvas union on every side, so the union can only come from the crop rule. A
    // crop rectangle of four zeros thus stands for that area and is not taken as an empty one.
    const ci::Image wide = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({-100, -100, 300, 300});
    EXPECT_EQ(op._actuallyPerformCIWithFilters({crop}, wide, {30, 24}).extent(), canvasUnion);

    // "−2" takes the chain's input even after an enlarging filter.
    auto grow = ci::Filter::filterWithName("CIAffineTransform",
                                           {{"inputTransform", ci::AffineTransform::scale(2, 2)}});
    auto inputCrop = ci::Filter::filterWithName("CICrop", {{"inputRectangle", ci::Vector::fromString("-2 -2 -2 -2")}});
    // Doubling makes the image (−10, −4, 60, 48), and the crop brings it back to the extent of the
    // image that entered the chain, not of the one it receives.
    EXPECT_EQ(op._actuallyPerformCIWithFilters({grow, inputCrop}, input, {30, 24}).extent(), canvasUnion);

    // The clamp after the common step: an exposure over 1 stays within 1.
    auto bright = ci::Filter::filterWithName("CIExposureAdjust", {{"inputEV", 3.0}});
    const ci::Image grey = ci::Image::imageWithColor({0.5, 0.5, 0.5, 1}).imageByCroppingToRect({0, 0, 4, 4});
    // Three stops up multiply by 8, so 0.5 becomes 4. The clamp brings it down to 1, which is 255.
    EXPECT_EQ(pixelOf(op._actuallyPerformCIWithFilters({bright}, grey, {4, 4}), 1, 1), (Pixel{255, 255, 255, 255}));

    // A generator is composited over the layer and cut to the canvas union.
    auto checker = ci::Filter::filterWithName("CICheckerboardGenerator");
    const ci::Image small = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({0, 0, 4, 4});
    EXPECT_EQ(op._actuallyPerformCIWithFilters({checker}, small, {4, 4}).extent(), canvasUnion);

    // Unbounded results are cut, ordinary ones left alone.
    auto affine = ci::Filter::filterWithName("CIAffineTransform", {{"inputTransform", ci::AffineTransform::scale(1, 1)}});
    EXPECT_EQ(op._actuallyPerformCIWithFilters({affine}, ci::Image::imageWithColor({1, 0, 0, 1}), {4, 4}).extent(),
              canvasUnion);
    const ci::Image broad = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({0, 0, 200000, 4});
    // A finite but huge extent counts as unbounded too. Cut with the canvas union, which ends at x
    // 25 and y 22, the 200000 × 4 strip keeps 25 × 4.
    EXPECT_EQ(op._actuallyPerformCIWithFilters({affine}, broad, {4, 4}).extent(), (ci::Rect{0, 0, 25, 4}));
    EXPECT_EQ(op._actuallyPerformCIWithFilters({affine}, small, {4, 4}).extent(), small.extent());
}

TEST_F(FilterOperationTest, TheHistogramBarImage)
{
    // 256 bins; bin i counts i / 255 in red, full green, nothing in blue.
    std::vector<std::uint8_t> row(256 * 4);
    for (int i = 0; i < 256; ++i) {
        row[std::size_t(i) * 4 + 0] = 0;
        row[std::size_t(i) * 4 + 1] = 255;
        row[std::size_t(i) * 4 + 2] = std::uint8_t(i);
        row[std::size_t(i) * 4 + 3] = 255;
    }
    // The bitmap is copied into the image, so `row` need not outlive it. Its single line of 256
    // pixels is the form in which a histogram reaches the conversion.
    const ci::Image histogram = ci::Image::imageWithBitmapCopy(row.data(), 256 * 4, 256, 1, ci::PixelFormat::BGRA8);
    const ci::Image bars = ZVFilterOperation::histoImageFromCI(histogram);
    // One column for each of the 256 bins, and a height of 100 for a full count.
    EXPECT_EQ(bars.extent(), (ci::Rect{0, 0, 256, 100}));
    // Engine y is up: y 0.5 is the bottom row, where every bar stands.
    EXPECT_GT(pixelOf(bars, 255, 0.5)[2], 0) << "a full red bar";
    // The image ends at y 100, so 99 is its topmost row. Only a bar of full height is seen there.
    EXPECT_GT(pixelOf(bars, 255, 99)[2], 0) << "it reaches the top";
    EXPECT_EQ(pixelOf(bars, 0, 0.5)[2], 0) << "bin 0 has no red";
    EXPECT_GT(pixelOf(bars, 0, 99)[1], 0) << "green is full everywhere";
    EXPECT_EQ(pixelOf(bars, 100, 99)[0], 0) << "no blue";
    EXPECT_EQ(ZVFilterOperation::histoImageFromCI({}), ci::Image());
}

TEST_F(FilterOperationTest, TheTransparentImageIsClearAndSized)
{
    const ci::Image clear = ZVFilterOperation::generateTransparentCIImageWithWidth(7, 3);
    // A plain clear colour would have no bounds. The size matters because this image is laid under
    // others to widen their extent.
    EXPECT_EQ(clear.extent(), (ci::Rect{0, 0, 7, 3}));
    EXPECT_EQ(pixelOf(clear, 3, 1), (Pixel{0, 0, 0, 0}));
}

} // namespace

namespace {

// Filters that land later, stood in for by pass-throughs under their names
// with the keys the chain fills in; each keeps what it was given.
void registerStandIns()
{
    // A static is initialised only once, so the filters are registered by the first test that asks
    // and later calls do nothing.
    static const bool registered = [] {
        const auto passThrough = [](const ci::FilterInputs& in) { return in.image("inputImage"); };
        const ci::InputDescription centre = ci::vectorInput("inputCenter", "CIAttributeTypePosition", {0, 0});
        const ci::InputDescription backside = ci::imageInput("inputBacksideImage", false);
        const QStringList c{"CICategoryStillImage"};
        // Static, so the descriptions live on after this call. The defaults of the replace colour
        // filter, hue 0, saturation 1 and lightness 0, change nothing, so a test sees the effect
        // of just the value it sets.
        static const ci::FilterDescription descriptions[] = {
            {.name = "CIGlassDistortion", .displayName = "Glass", .categories = c, .inputs = {ci::imageInput("inputImage"), centre}},
            {.name = "ZVTestBackside", .displayName = "Backside", .categories = c, .inputs = {ci::imageInput("inputImage"), backside}},
            {.name = "ZVColorBalanceFilter", .displayName = "Balance", .categories = c, .inputs = {ci::imageInput("inputImage")}},
            {.name = "ZVReflectionFilter", .displayName = "Reflection", .categories = c, .inputs = {ci::imageInput("inputImage")}},
            {.name = "ZVReplaceColorSelectiveFilter", .displayName = "Replace", .categories = c,
             .inputs = {ci::imageInput("inputImage"), ci::numberInput("_hue", "CIAttributeTypeScalar", 0, -10, 10),
                        ci::numberInput("_saturation", "CIAttributeTypeScalar", 1, 0, 2),
                        ci::numberInput("_lightness", "CIAttributeTypeScalar", 0, -1, 1)}},
            {.name = "ZV_CIF_CMaster", .displayName = "Clouds", .categories = c,
             .inputs = {ci::imageInput("inputTexture", false), ci::numberInput("inputSeed", "CIAttributeTypeScalar", 0, 0, 100)}},
        };
        for (const auto& d : descriptions)
            ci::registerFilterFunction(d, passThrough);
        return true;
    }();
    (void)registered;
}

// The first image goes on top; the result covers the extents of both.
ci::Image sourceOverForTest(const ci::Image& image, const ci::Image& background)
{
    return image.imageByCompositingOverImage(background);
}

// Reads back what a run has set on a filter. The tests keep their filters in variables for this,
// as the chain fills in the very objects it is given.
ci::Image inputOf(const ci::Filter& filter, const char* key = "inputImage")
{
    return filter.valueForKey(key).toImage();
}

} // namespace

// Layer 30 × 24 at (−5, −2) over the 20 × 20 canvas: the canvas union in
// engine space is (−5, −2, 30, 24).
TEST_F(FilterOperationTest, ChainRulesOfNamedFilters)
{
    registerStandIns();
    fill({-5, -2, 30, 24}, [](int, int) { return Pixel{0, 0, 255, 255}; });
    const ci::Image input = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({-5, -2, 30, 24});
    ZVFilterOperation op = operation();
    // All runs share one operation and one input. `area` is handed over separately from the image,
    // so a rule that reads the size can be told from one that reads the extent.
    const auto run = [&](const ZVFilterOperation::FilterChain& chain, platform::Size area = {30, 24}) {
        return op._actuallyPerformCIWithFilters(chain, input, area);
    };

    auto glass = ci::Filter::filterWithName("CIGlassDistortion");
    run({glass}, {301, 200});
    // Half of 301 × 200 is 150.5 × 100, and the centre is cut to whole numbers.
    EXPECT_EQ(glass->valueForKey("inputCenter").toVector(), ci::Vector(150, 100));

    auto swipe = ci::Filter::filterWithName("CISwipeTransition");
    run({swipe});
    EXPECT_EQ(swipe->valueForKey("inputExtent").toVector(), ci::Vector(-5, -2, 30, 24));
    auto mod = ci::Filter::filterWithName("CIModTransition");
    run({mod});
    // Half of the 30 × 24 area. The layer's origin at (−5, −2) is not added.
    EXPECT_EQ(mod->valueForKey("inputCenter").toVector(), ci::Vector(15, 12));

    // The page curl's backside is the layer; a second filter is fed as usual.
    auto curl = ci::Filter::filterWithName("CIPageCurlTransition");
    auto after = ci::Filter::filterWithName("ZVTestBackside");
    run({curl, after});
    EXPECT_EQ(inputOf(*curl, "inputBacksideImage"), input);
    EXPECT_EQ(inputOf(*curl), input);
    // The second filter has a key of the same name, yet it stays empty: the backside is filled in
    // for the curl alone, not for whatever filter offers the key.
    EXPECT_TRUE(inputOf(*after, "inputBacksideImage").isNull());
    // The selection stays on to the end of the test. The later checks still expect whole images,
    // so it is the curl that is cut to it.
    select({2, 3, 4, 5});
    // A new filter, because the first one still holds the uncut images from its run and could hide
    // a value that was not set.
    curl = ci::Filter::filterWithName("CIPageCurlTransition");
    run({curl});
    // The selection controller takes rectangles with y up, as the engine does.
    EXPECT_EQ(inputOf(*curl, "inputBacksideImage").extent(), (ci::Rect{2, 3, 4, 5}));
    EXPECT_EQ(inputOf(*curl).extent(), (ci::Rect{2, 3, 4, 5}));

    // Outputs taken without the clamp are the filters' own images.
    for (const char* name : {"ZVColorBalanceFilter", "ZVReflectionFilter"}) {
        auto filter = ci::Filter::filterWithName(name);
        EXPECT_EQ(run({filter}), input) << name;
    }

    // Spot colour keeps the input's transparency; its red becomes white.
    const ci::Image corner = ci::Image::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({0, 0, 2, 2});
    // A red 2 × 2 corner inside a clear 4 × 4 image, so the result can be checked at one opaque
    // point and at one transparent point.
    const ci::Image spotInput = sourceOverForTest(corner, ZVFilterOperation::generateTransparentCIImageWithWidth(4, 4));
    auto spot = ci::Filter::filterWithName(
        "CISpotColor", {{"inputCenterColor1", ci::Color(1, 0, 0)}, {"inputReplacementColor1", ci::Color::white()}});
    const ci::Image spotted = op._actuallyPerformCIWithFilters({spot}, spotInput, {4, 4});
    EXPECT_EQ(pixelOf(spotted, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelOf(spotted, 3, 3)[3], 0);

    // Replace colour: its saturation and lightness go to the colour controls.
    auto replace = ci::Filter::filterWithName("ZVReplaceColorSelectiveFilter", {{"_saturation", 0.0}});
    const Pixel grey = pixelOf(run({replace}), 0, 0);
    EXPECT_EQ(grey[0], grey[2]) << "saturation 0 leaves no red";

    // Motion blur sees the transparent surround.
    op.setTransparentBackgroundCache(ZVFilterOperation::generateTransparentCIImageWithWidth(kCanvas, kCanvas));
    auto motion = ci::Filter::filterWithName("CIMotionBlur");
    op._actuallyPerformCIWithFilters({motion}, corner, {2, 2});
    // The 2 × 2 corner was laid over the cached 20 × 20 clear image before it became the input.
    // Fed alone, its extent would have been 2 × 2.
    EXPECT_EQ(inputOf(*motion).extent(), (ci::Rect{0, 0, kCanvas, kCanvas}));

    // The histogram becomes its bar picture.
    EXPECT_EQ(run({ci::Filter::filterWithName("CIHistogram")}).extent().size.height, 100);
}

TEST_F(FilterOperationTest, ARecordOfCloudsHoldsNoTexture)
{
    registerStandIns();
    auto clouds = ci::Filter::filterWithName("ZV_CIF_CMaster",
                                             {{"inputTexture", ci::Image::imageWithColor(ci::Color::white())}});
    delegate.setFilterInAction(true);
    operation().applyCoreImageFilters({clouds}, true);
    ASSERT_TRUE(delegate.getLastFilterInfo().has_value());
    // An empty list gives an invalid variant here and so a null filter, which the next assertion
    // catches.
    const auto copy =
        delegate.getLastFilterInfo()->value("__filters").toList().value(0).value<ZVFilterOperation::FilterPointer>();
    ASSERT_TRUE(copy);
    // The texture is taken out of the copy alone. Clearing it before copying would have emptied
    // the filter that the chain is about to run.
    EXPECT_TRUE(copy->valueForKey("inputTexture").toImage().isNull());
    EXPECT_FALSE(clouds->valueForKey("inputTexture").toImage().isNull()) << "the chain's own filter keeps it";
}

TEST_F(FilterOperationTest, TheLayerImageForHistogramsMasksUnselectedPixels)
{
    const ci::Image whole = ZVFilterOperation(document, layer, nullptr, {}).layerCIImageForHist();
    EXPECT_EQ(pixelOf(whole, 1, 1), (Pixel{0, 0, 255, 255}));
    // Black everywhere means that no pixel is selected. The mask goes in as the fourth argument,
    // which the first operation above left empty.
    const ci::Image mask = ci::Image::imageWithColor(ci::Color::black()).imageByCroppingToRect({0, 0, kCanvas, kCanvas});
    const ci::Image masked = ZVFilterOperation(document, layer, nullptr, mask).layerCIImageForHist();
    EXPECT_EQ(pixelOf(masked, 1, 1)[3], 0);
    EXPECT_EQ(masked.extent(), whole.extent()) << "finite, so a histogram can count it";
}

TEST_F(FilterOperationTest, ConstructionWithoutADocumentOrALayerFailsItsAssertion)
{
    QStringList messages;
    // This handler returns, so both constructors have to reach their end after the failed
    // assertion. The old handler is put back before the check, as it serves the whole process.
    const auto previous =
        platform::setAssertionHandler([&](const char*, int, const QString& message) { messages << message; });
    ZVFilterOperation(nullptr, layer, nullptr, {});
    ZVFilterOperation(document, nullptr, nullptr, {});
    platform::setAssertionHandler(previous);
    // The exact list shows that each constructor reports one message only, and the one that fits
    // its missing argument.
    EXPECT_EQ(messages, (QStringList{"No document for filter operation.", "No layer for filter operation."}));
}

}  // namespace ZVFilterOperationTest
