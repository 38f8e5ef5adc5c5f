/*
 * Tests the image model as a whole: making images from a colour or TIFF data, sizes and
 * resolution, the layer tree, and drawing and tool state. The fixture supplies a selection and a
 * renderer that models pick up when constructed and that record what they are told. Most tests
 * build a new image, change it through the model or its root layer, and then compare the lists and
 * the records. The last test destroys a model to see that it releases both, then runs one without
 * them.
 */
#include "ImageModelTestSupport.h"

#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace IMMagickWandTest {

using imagemodeltest::bitmapLayer;
using layertest::Pixel;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Adds two helpers to the shared fixture: a pixel check for images with a single layer, and a
// small layer tree with one group.
class IMMagickWandTest : public imagemodeltest::ImageModelFixture {
protected:
    // Every pixel of the model's only layer equals the value.
    static void expectEveryPixel(const IMMagickWand& model, Pixel expected)
    {
        const auto layers = model.layersList();
        // A failed ASSERT returns from this helper alone; the test that called it carries on.
        ASSERT_EQ(layers.size(), 1u);
        const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(layers.front());
        ASSERT_TRUE(layer);
        const auto buffer = layer->layerPixelsHolder()->_imageBuffer();
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            for (std::size_t x = 0; x < buffer->bufferWidth(); ++x)
                ASSERT_EQ(layertest::pixelAt(layer->layerPixelsHolder(), int(x), int(y)), expected)
                    << "at " << x << ", " << y;
    }

    // A root holding [top, group [inner, lower], bottom].
    struct Tree {
        IMBitmapLayer::Pointer top, inner, lower, bottom;
        IMGroupLayer::Pointer group;
    };
    static Tree buildTree(IMMagickWand& model)
    {
        model.newImageWithSize({8, 8}, 72, 1, nullptr, true);
        // The nullptr stands in the place of the bottom layer, which is taken from the new image
        // just below.
        Tree tree{bitmapLayer(2, 2, {}, {}, "Top"), bitmapLayer(2, 2, {}, {}, "Inner"),
                  bitmapLayer(2, 2, {}, {}, "Lower"), nullptr, IMGroupLayer::create()};
        // The layer that came with the new image serves as the bottom one, so it is 8 × 8 where
        // the others are 2 × 2.
        tree.bottom = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
        tree.group->setName("Group");
        tree.group->addSublayer(tree.inner);
        tree.group->addSublayer(tree.lower);
        // Index 0 is the top of the list, so the group goes in first and the top layer is then put
        // above it.
        model.rootLayer()->insertSublayer(tree.group, 0);
        model.rootLayer()->insertSublayer(tree.top, 0);
        return tree;
    }
};

} // namespace

TEST_F(IMMagickWandTest, NewImagesFromAColour)
{
    struct Case {
        const char* what;
        float red, green, blue, alpha;
        bool transparent;
        Pixel expected; // blue, green, red, alpha
    };
    // Colours are stored premultiplied and truncated: red at alpha 0.5 is 127.5, kept as 127 in
    // both the red and the alpha byte. The transparent flag wins over the colour given.
    const Case cases[] = {
        {"opaque red", 1, 0, 0, 1, false, {0, 0, 255, 255}},
        {"red at half alpha", 1, 0, 0, 0.5f, false, {0, 0, 127, 127}},
        {"opaque white", 1, 1, 1, 1, false, {255, 255, 255, 255}},
        {"transparent background", 1, 0, 0, 1, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IMMagickWand model;
        const auto colour = ZVColor::colorWithRed(c.red, c.green, c.blue, c.alpha);
        model.newImageWithSize({100, 50}, 72, 1, colour.get(), c.transparent);
        EXPECT_EQ(model.imageSize(), (Size{100, 50}));
        ASSERT_EQ(model.layersList().size(), 1u);
        const auto layer = model.layersList().front();
        EXPECT_EQ(layer->name(), "Untitled Layer");
        EXPECT_EQ(layer->opacity(), 100);
        EXPECT_EQ(layer->compositeOperator(), 39);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(layer->layerRect(), (Rect{0, 0, 100, 50}));
        EXPECT_TRUE(model.masks().empty());
        expectEveryPixel(model, c.expected);
    }
}

TEST_F(IMMagickWandTest, SizesAreWholePixelsAndTheSelectionFollows)
{
    IMMagickWand model;
    // Constructing a model already announces it to the selection, before there is an image or a
    // root layer.
    ASSERT_EQ(selection->models, std::vector<IMMagickWand*>{&model});
    EXPECT_EQ(model.imageSize(), (Size{0, 0}));
    EXPECT_FALSE(model.rootLayer());

    model.setImageSize({99.5, 10.2});
    // A size set directly is rounded to the nearest whole pixel, 99.5 to 100 and 10.2 to 10. A new
    // image of 10.2 becomes 11 wide instead.
    EXPECT_EQ(model.imageSize(), (Size{100, 10}));
    EXPECT_EQ(selection->sizes.back(), (Size{100, 10}));
    EXPECT_EQ(selection->changes, 1);

    // The buffer rounds a new image's sides up.
    model.newImageWithSize({10.2, 3.7}, 72, 1, nullptr, true);
    EXPECT_EQ(model.imageSize(), (Size{11, 4}));
    EXPECT_EQ(model.layersList().front()->layerRect(), (Rect{0, 0, 11, 4}));
    EXPECT_EQ(selection->sizes.back(), (Size{11, 4}));
}

TEST_F(IMMagickWandTest, ResolutionInInchesAndMetres)
{
    struct Case {
        float resolution;
        std::int32_t unit;
        std::int32_t perMeter;
        float perInch;
    };
    // Unit 1 counts pixels per inch: 72 / 0.0254 = 2834.6, rounded to 2835 per metre. Unit 2
    // counts them per centimetre: 100 gives 10000 per metre and 100 × 2.54 = 254 per inch. Unit 0
    // is converted like centimetres, so 28.3465 comes out as 72 per inch.
    const Case cases[] = {
        {72, 1, 2835, 72},
        {300, 1, 11811, 300},
        {100, 2, 10000, 254},
        {28.3465f, 0, 2835, 72},
    };
    for (const Case& c : cases) {
        IMMagickWand model;
        model.newImageWithSize({4, 4}, c.resolution, c.unit, nullptr, true);
        // The resolution is kept as it was given, in its own unit; the conversions happen when
        // asked for.
        EXPECT_EQ(model.imageResolution(), (Size{c.resolution, c.resolution}));
        EXPECT_EQ(model.imageUnits(), c.unit);
        EXPECT_EQ(model.pixelsPerMeter(), c.perMeter) << c.resolution;
        EXPECT_NEAR(model.getDPIinInches(), c.perInch, 0.001) << c.resolution;
    }
}

TEST_F(IMMagickWandTest, NewImageFromTIFFData)
{
    auto source = layertest::holderOfSize(3, 2, {10, 20, 30, 255});
    // A partly transparent last pixel shows that premultiplied bytes survive the round trip and
    // that rows and columns keep their places.
    layertest::setPixel(source, 2, 1, {0, 0, 200, 200});
    const QByteArray tiff = source->tiffRepresenation();
    ASSERT_FALSE(tiff.isEmpty());

    IMMagickWand model;
    ASSERT_TRUE(model.newImageFromTIFFData(tiff, 150, 1));
    EXPECT_EQ(model.imageSize(), (Size{3, 2}));
    EXPECT_EQ(model.getDPIinInches(), 150);
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
    EXPECT_EQ(layertest::pixelAt(layer->layerPixelsHolder(), 0, 0), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(layertest::pixelAt(layer->layerPixelsHolder(), 2, 1), (Pixel{0, 0, 200, 200}));

    EXPECT_FALSE(model.newImageFromTIFFData("not an image", 72, 1));
    // Bad data must fail before anything is replaced, so the same layer object is still in place.
    EXPECT_EQ(model.layersList().front(), layer) << "the model is unchanged";
}

TEST_F(IMMagickWandTest, LayerListsArePreOrderTopFirstWithoutMasks)
{
    IMMagickWand model;
    Tree tree = buildTree(model);
    // One mask on a child and one on its group: neither may appear in the layer lists, and
    // layersMasks gives the group's first.
    tree.inner->setHasLayerMask(true);
    tree.group->setHasLayerMask(true);

    const IMLayerList expected{tree.top, tree.group, tree.inner, tree.lower, tree.bottom};
    EXPECT_EQ(model.layersList(), expected);
    EXPECT_EQ(model.orderedLayersList(), expected);
    const std::vector<std::shared_ptr<IMBitmapLayerMask>> masks{tree.group->layerMask(), tree.inner->layerMask()};
    EXPECT_EQ(model.layersMasks(), masks);
}

TEST_F(IMMagickWandTest, RemovingLayers)
{
    IMMagickWand model;
    model.newImageWithSize({4, 4}, 72, 1, nullptr, true);
    const auto only = model.layersList().front();
    EXPECT_FALSE(model.removeLayers({only})) << "the last top-level layer stays";
    EXPECT_EQ(model.layersList(), IMLayerList{only});

    // The only layer of a group beside a top-level sibling goes.
    Tree tree = buildTree(model);
    // Leaves the inner layer as the group's sole child, so removing it empties the group.
    tree.group->removeSublayer(tree.lower);
    EXPECT_TRUE(model.removeLayers({tree.inner}));
    EXPECT_FALSE(tree.inner->parentLayer());
    EXPECT_TRUE(tree.group->sublayers().empty());
    EXPECT_TRUE(tree.inner->_isLayerFault()) << "paged out: only undo data refers to it";

    // A removed layer leaves its link group; the others stay linked.
    auto link = ZVLinkedLayersGroup::newGroup();
    // Three linked layers, so that two are still linked after one is removed.
    link->addLayers({tree.top, tree.bottom, tree.group});
    EXPECT_TRUE(model.removeLayers({tree.top}));
    EXPECT_FALSE(tree.top->linkedLayersGroup());
    ASSERT_TRUE(tree.bottom->linkedLayersGroup());
    EXPECT_EQ(tree.bottom->linkedLayersGroup()->linkedLayers().size(), 2u);
    EXPECT_EQ(tree.group->linkedLayersGroup(), tree.bottom->linkedLayersGroup());

    EXPECT_FALSE(model.removeLayers({tree.top})) << "not in the tree any more";
}

TEST_F(IMMagickWandTest, UniqueNames)
{
    struct Case {
        std::vector<QString> taken;
        QString expected;
    };
    // The plain name is used when free, even if a numbered one is taken. Otherwise numbering
    // starts at 2 and the first gap is filled, so with 2 and 4 taken the answer is 3.
    const Case cases[] = {
        {{"Background"}, "Untitled Layer"},
        {{"Untitled Layer"}, "Untitled Layer 2"},
        {{"Untitled Layer 2"}, "Untitled Layer"},
        {{"Untitled Layer", "Untitled Layer 2", "Untitled Layer 4"}, "Untitled Layer 3"},
        {{"untitled layer", "Untitled  Layer"}, "Untitled Layer"}, // case and spacing count
    };
    for (const Case& c : cases) {
        IMMagickWand model;
        model.newImageWithSize({2, 2}, 72, 1, nullptr, true);
        // The image's own layer is called Untitled Layer; left so, it would take the plain name in
        // every case.
        model.layersList().front()->setName("Background");
        for (const QString& name : c.taken)
            model.rootLayer()->addSublayer(bitmapLayer(1, 1, {}, {}, name));
        EXPECT_EQ(model.uniqueLayerName(), c.expected);
    }

    IMMagickWand model;
    model.newImageWithSize({2, 2}, 72, 1, nullptr, true);
    auto group = IMGroupLayer::create();
    group->setName("Untitled Group");
    model.rootLayer()->addSublayer(group);
    EXPECT_EQ(model.uniqueGroupLayerName(), "Untitled Group 2");
    EXPECT_TRUE(model.hasLayerNamed("Untitled Group"));
    EXPECT_FALSE(model.hasLayerNamed("Untitled group"));
}

TEST_F(IMMagickWandTest, LayerWithIDFindsLayersMasksAndFloatingContent)
{
    IMMagickWand model;
    Tree tree = buildTree(model);
    tree.lower->setHasLayerMask(true);
    // Floating content belongs to the selection, not to the layer tree, yet the model must find it
    // by its ID.
    selection->content = IMSelectionMoveLayer::create();

    EXPECT_EQ(model.layerWithID(tree.inner->uniqueID()), tree.inner);
    EXPECT_EQ(model.layerWithID(tree.group->uniqueID()), tree.group);
    EXPECT_EQ(model.layerWithID(tree.lower->layerMask()->uniqueID()), tree.lower->layerMask());
    EXPECT_EQ(model.layerWithID(selection->content->uniqueID()), selection->content);
    EXPECT_EQ(model.layerWithID("no such ID"), nullptr);
    EXPECT_EQ(model.layerWithID(model.rootLayer()->uniqueID()), nullptr) << "the root is not listed";
}

TEST_F(IMMagickWandTest, DirtyLayersAskForARedraw)
{
    IMMagickWand model;
    imagemodeltest::StandInView view;
    model.setView(&view);
    model.newImageWithSize({8, 8}, 72, 1, nullptr, true);
    const auto top = bitmapLayer(2, 2, {}, {}, "Top");
    model.rootLayer()->insertSublayer(top, 0);
    top->setHasLayerMask(true);
    // Building the image may already have asked for redraws; the counts below start from zero.
    renderer->redraws.clear();
    view.redraws = 0;

    model.setDirty(false);
    EXPECT_TRUE(top->layerMask()->isDirty()) << "masks are marked dirty whatever the flag";
    // The mask is dirty, but imageChanged looks at the listed layers, and masks are not listed.
    model.imageChanged();
    EXPECT_TRUE(renderer->redraws.empty()) << "no listed layer is dirty";
    EXPECT_EQ(view.redraws, 0);

    model.layersList().back()->setDirty(true);
    model.imageChanged();
    ASSERT_EQ(renderer->redraws.size(), 1u);
    // One dirty layer is enough, and the renderer is given the whole list, not just that layer.
    EXPECT_EQ(renderer->redraws.front(), model.layersList());
    EXPECT_EQ(view.redraws, 1);

    model.forceRedrawImage();
    EXPECT_EQ(renderer->redraws.size(), 2u);

    // A dirty child marks its group, whatever the flag: groups always redraw.
    Tree tree = buildTree(model);
    model.setDirty(false);
    EXPECT_TRUE(tree.group->isDirty());
    // The view is declared after the model and so destroyed before it; the model must not keep
    // pointing to it.
    model.setView(nullptr);
}

TEST_F(IMMagickWandTest, DisabledFlushingKeepsTheLastComposite)
{
    IMMagickWand model;
    model.newImageWithSize({2, 2}, 72, 1, nullptr, true);
    // An empty image is not a null one, so it can be told apart from the null composite used next.
    renderer->composite = ci::Image::emptyImage();
    model.forceRedrawImage();
    const ci::Image first = model.lastRenderedImage();

    renderer->composite = ci::Image();
    model.disableFlushing();
    // The renderer would now deliver a null image, but with flushing disabled the model holds on
    // to the earlier composite.
    model.forceRedrawImage();
    EXPECT_EQ(model.lastRenderedImage(), first);
    model.enableFlushing();
    // Enabling alone is not what the test relies on; it asks for another redraw before expecting
    // the new composite.
    model.forceRedrawImage();
    EXPECT_TRUE(model.lastRenderedImage().isNull());

    auto overlay = bitmapLayer(1, 1, {});
    model.setOverlayLayer(overlay);
    EXPECT_EQ(model.overlayLayer(), overlay);
    // The overlay is passed on to the renderer as well as kept by the model.
    EXPECT_EQ(renderer->overlay, overlay);
}

TEST_F(IMMagickWandTest, ToolStates)
{
    IMMagickWand model;
    EXPECT_FALSE(model.isPaintPointValid());
    EXPECT_FALSE(model.isClonePointValid());
    // The origin is a valid point, so validity cannot be read from the coordinates being zero.
    model.setPaintToolPoint({0, 0});
    EXPECT_TRUE(model.isPaintPointValid());
    model.resetPaintPoint();
    EXPECT_FALSE(model.isPaintPointValid());
    model.setCloneToolPoint({3, 4});
    EXPECT_TRUE(model.isClonePointValid());
    EXPECT_FALSE(model.paintToolPointClass());
    // Any type would do here; the fixture's own is at hand.
    model.setPaintToolPointClass(std::type_index(typeid(IMMagickWandTest)));
    EXPECT_EQ(model.paintToolPointClass(), std::type_index(typeid(IMMagickWandTest)));

    EXPECT_FALSE(model.lastBrushStateValid());
    // The first call creates the array and makes the state valid. The reference stays good, so the
    // write to element 4 is seen by the later calls.
    std::vector<float>& state = model.lastBrushStateOfSize(5);
    EXPECT_TRUE(model.lastBrushStateValid());
    EXPECT_EQ(state.size(), 5u);
    state[4] = 2.5f;
    EXPECT_EQ(&model.lastBrushStateOfSize(5), &state);
    // Asking for 3 does not shrink the array: it still has 5 elements, and so index 4 is in range.
    EXPECT_EQ(model.lastBrushStateOfSize(3)[4], 2.5f) << "the first array is kept";

    model.setImageOptionValue(7, "brushSize");
    EXPECT_EQ(model.imageOptionValueForKey("brushSize").toInt(), 7);
    // A null value removes the key, which leaves the dictionary empty.
    model.setImageOptionValue(QVariant(), "brushSize");
    EXPECT_TRUE(model.imageOptionsDictionary().isEmpty());

    model.resetDrawingAccumulatorWithRect({0, 0, 8, 8});
    ASSERT_NE(model.drawingAccumulator(), nullptr);
    EXPECT_EQ(model.drawingAccumulator()->format(), ci::PixelFormat::ARGB8);
    // A zero rectangle drops the accumulator instead of making an empty one.
    model.resetDrawingAccumulatorWithRect(platform::zeroRect);
    EXPECT_EQ(model.drawingAccumulator(), nullptr);

    platform::UserDefaults::standardUserDefaults().setInteger(2, "backgroundType");
    EXPECT_EQ(IMMagickWand::backgroundType(), 2);
    // The standard defaults are shared across the process, so the key is removed again for the
    // tests that follow.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("backgroundType");
}

TEST_F(IMMagickWandTest, TeardownLetsTheSelectionAndTheRendererGo)
{
    auto model = std::make_unique<IMMagickWand>();
    IMMagickWand* address = model.get();
    // Moving the fixture's pointers out, not copying them, keeps the use counts below exact: a
    // count of 1 means that nothing else holds the object.
    const auto madeRenderer = std::move(renderer);
    const auto madeSelection = std::move(selection);
    model.reset();
    EXPECT_EQ(madeRenderer->deallocatedModels, std::vector<IMMagickWand*>{address});
    // The selection hears of the model twice: its address on construction and null on destruction.
    EXPECT_EQ(madeSelection->models, (std::vector<IMMagickWand*>{address, nullptr}));
    EXPECT_EQ(madeRenderer.use_count(), 1);
    EXPECT_EQ(madeSelection.use_count(), 1);

    // Without collaborators the model still works on its own.
    IMMagickWand::setCollaborators({});
    // Built after the collaborators were cleared, since a model is tied to its selection at
    // construction.
    IMMagickWand alone;
    alone.newImageWithSize({2, 2}, 72, 1, nullptr, true);
    // A redraw without renderer or view must pass without effect on the layers.
    alone.forceRedrawImage();
    EXPECT_EQ(alone.selectionController(), nullptr);
    EXPECT_EQ(alone.layersList().size(), 1u);
}

}  // namespace IMMagickWandTest
