// Merging the selected or visible layers (with and without keeping them),
// flattening, and turning text layers into pixels, with their undo steps.

#include "LayersPaletteTestSupport.h"

#include "../model/LayerTestSupport.h"
#include "../text/TextTestSupport.h"
#include "render/ZVView.h"

#include <functional>
#include <optional>

namespace ZVLayersMergeCommandsTest {

namespace {

using layerspalettetest::LayersCommandsWithTipsFixture;
using LayerList = ZVLayersController::LayerList;

// Runs the palette's merge, flatten and rasterize commands on small documents and checks the layer
// order, the selection, the pixels and the undo names. A test builds layers, shows them with
// showLayers, selects some if the command works on a selection, runs the command and calls endTurn
// before it reads the results. It then steps back and, in most tests, forward through undo to see
// that both states return. The helpers make layers of known size and colour and turn a layer list
// or the saved image into values that can be compared.
class ZVLayersMergeCommandsTest : public LayersCommandsWithTipsFixture {
protected:
    // An opaque square of the size at the origin.
    static IMBitmapLayer::Pointer square(const QString& name, platform::Point origin, double side = 4)
    {
        auto buffer = ZVImageBuffer::initWithSize({side, side});
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        // Fills whole rows by rowBytes, which may be more than four bytes per pixel times the
        // side, so any padding is set too. With all four channels at 255 the square is opaque
        // white.
        std::fill(bytes, bytes + buffer->rowBytes() * std::size_t(side), std::uint8_t(255));
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
        layer->setLayerOrigin(origin);
        return layer;
    }
    // Lists direct sublayers only, the top-most first, so a group counts by its own name: a
    // document of t, a and a group g holding b gives "t a g".
    static std::string names(const IMGroupLayer& group)
    {
        QStringList list;
        for (const auto& layer : group.sublayers())
            list.append(layer->name());
        return list.join(QLatin1Char(' ')).toStdString();
    }
    // Looks in one direction only, from a's link group to b. A test that needs the link intact on
    // both sides has to ask twice with the arguments swapped.
    static bool linked(const IMBaseLayer::Pointer& a, const IMBaseLayer::Pointer& b)
    {
        if (!a->linkedLayersGroup())
            return false;
        const LayerList members = a->linkedLayersGroup()->linkedLayers();
        return std::find(members.begin(), members.end(), b) != members.end();
    }

    // One colour over the rectangle.
    static IMBitmapLayer::Pointer solid(const QString& name, const platform::Rect& rect, layertest::Pixel colour)
    {
        auto layer = IMBitmapLayer::initWithWandContainer(
            layertest::holderOfSize(int(rect.size.width), int(rect.size.height), colour), name);
        layer->setLayerOrigin(rect.origin);
        return layer;
    }
    // Walks the top level only, so a group inside a group, such as inner in outer, depends on the
    // true passed to expandItem.
    void expandAll(const IMGroupLayer& root)
    {
        for (const auto& layer : root.sublayers())
            if (layer->isGroupLayer())
                outline().expandItem(*layer, true);
    }

    // The document as it would be saved: canvas pixels, blue, green, red,
    // alpha, premultiplied.
    struct Composite {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bytes;
        layertest::Pixel at(int x, int y) const
        {
            // Rows are packed with no padding, so in an image 40 wide the pixel (5, 2) starts at
            // byte (2 * 40 + 5) * 4 = 340. There is no range check.
            const std::uint8_t* p = &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            return {p[0], p[1], p[2], p[3]};
        }
        // The right and bottom edges are exclusive. Nothing is clipped, so the rectangle must lie
        // inside the image: an x past the width would land in the next row.
        void fill(const platform::Rect& rect, layertest::Pixel colour)
        {
            for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); ++y)
                for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); ++x)
                    std::copy(colour.begin(), colour.end(), &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]);
        }
        // Exact comparison of the size and the bytes, used for undo and redo. Comparing an image
        // before and after a merge goes through firstDifference, which allows for rounding.
        bool operator==(const Composite&) const = default;
    };
    static Composite composite(const Document& doc)
    {
        const auto holder = doc.document->magickWand().pixelHolderForSaveOperation();
        const auto buffer = holder->_imageBuffer();
        Composite image{int(buffer->bufferWidth()), int(buffer->bufferHeight()), {}};
        for (int y = 0; y < image.height; ++y) {
            // Copies width * 4 bytes of a row and steps by rowBytes, which drops any padding. This
            // keeps the index in at() right and keeps padding bytes out of comparisons.
            const auto* row = static_cast<const std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
            image.bytes.insert(image.bytes.end(), row, row + std::size_t(image.width) * 4);
        }
        return image;
    }
    // The first pixel at which the two differ by more than one in a byte, or
    // none.
    static std::optional<std::string> firstDifference(const Composite& a, const Composite& b)
    {
        // Must come first: the loops run over the size of a, and reading b at those positions is
        // valid only if the sizes match.
        if (a.width != b.width || a.height != b.height)
            return "the sizes differ";
        // Goes row by row from the top and stops at the first mismatch, so a failure reports one
        // position with both pixels instead of a dump of the image.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 4; ++c)
                    if (std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])) > 1) {
                        const auto bytes = [](layertest::Pixel p) {
                            return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                                   "," + std::to_string(p[3]);
                        };
                        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + bytes(a.at(x, y)) +
                               " against " + bytes(b.at(x, y));
                    }
        return std::nullopt;
    }
};

// Blue, green, red, alpha.
constexpr layertest::Pixel kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255},
    kWhite{255, 255, 255, 255};

TEST_F(ZVLayersMergeCommandsTest, TheResultTakesTheTopMostSourcesPlaceAndUndoGivesBackHiddenAndLinkedLayers)
{
    auto a = square("A", {0, 0}), b = square("B", {10, 10}), z = bitmap("z");
    a->setVisible(false);
    // z is linked to a but is not merged itself, so the merge has to end the link seen from z, and
    // undo has to restore it.
    ZVLinkedLayersGroup::newGroup()->addLayers({a, z});
    Document doc = showLayers({bitmap("t"), a, bitmap("m"), b, z});
    // Selected in the reverse of their stacking order, so the place and the name of the result
    // must come from the top-most source, A at row 1, and not from the first one selected.
    select({b, a});
    palette->mergeSelectedLayers();
    endTurn();
    EXPECT_EQ(names(doc.root()), "t A m z");
    const auto merged = doc.root().sublayers()[1];
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), merged);
    EXPECT_EQ(outline().rowForItem(merged.get()), 1);
    // The union of the squares at (0, 0) and (10, 10), both 4 wide: 10 + 4 = 14. Without the
    // hidden A it would be 4 by 4 at (10, 10).
    EXPECT_EQ(merged->layerRect(), (platform::Rect{0, 0, 14, 14})) << "the hidden layer is merged too";
    EXPECT_EQ(undo->undoActionName(), "Merge Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Merge Layers"});
    EXPECT_FALSE(linked(z, a));

    undo->undo();
    EXPECT_EQ(undo->redoActionName(), "Merge Layers");
    EXPECT_EQ(names(doc.root()), "t A m B z");
    // Compares pointers: undo must put back the very layer object that was there, not an equal
    // copy, since other code may still hold it.
    EXPECT_EQ(doc.root().sublayers()[1], a);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(linked(z, a) && linked(a, z));

    undo->redo();
    EXPECT_EQ(names(doc.root()), "t A m z");
    EXPECT_FALSE(linked(z, a));
    // A second undo after the redo shows that the hidden state and the link are restored on
    // repeated passes, not just once.
    undo->undo();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(linked(z, a));
}

TEST_F(ZVLayersMergeCommandsTest, LayersMergedInsideAHiddenGroupKeepTheirPixelsThere)
{
    // Half-transparent blue over green: 10 columns of each alone, 10 of both.
    auto a = solid("a", {0, 0, 20, 30}, {128, 0, 0, 128}), b = solid("b", {10, 0, 20, 30}, kGreen);
    // Hidden inside a group that is hidden as well: neither flag may keep b's pixels out of the
    // result.
    b->setVisible(false);
    auto g = group("g", {a, b});
    g->setVisible(false);
    Document doc = showLayers({g, bitmap("bottom")});
    expandAll(doc.root());
    select({a, b});
    palette->mergeSelectedLayers();
    endTurn();
    // In the tree text "~" marks a hidden layer, "^" a clipped one, and parentheses hold a group's
    // children. The result is shown itself while its group stays hidden.
    EXPECT_EQ(tree(doc.root(), true), "~g(a) bottom");
    const auto merged = std::dynamic_pointer_cast<IMBitmapLayer>(g->sublayers().at(0));
    ASSERT_TRUE(merged);
    // Columns 0 to 19 come from a and 10 to 29 from b, so the union is 30 wide. It starts at (0,
    // 0), so the pixel positions read below are the same in the layer and on the canvas.
    ASSERT_EQ(merged->layerRect(), (platform::Rect{0, 0, 30, 30}));
    const auto pixels = merged->layerPixelsHolder();
    EXPECT_EQ(layertest::pixelAt(pixels, 5, 5), (layertest::Pixel{128, 0, 0, 128}));
    // 128 of blue, and green through the 127 that blue leaves.
    EXPECT_EQ(layertest::pixelAt(pixels, 15, 29), (layertest::Pixel{128, 127, 0, 255}));
    // Only b covers columns 20 to 29, so plain green here proves that the hidden layer was drawn.
    EXPECT_EQ(layertest::pixelAt(pixels, 25, 0), kGreen);

    undo->undo();
    EXPECT_EQ(tree(doc.root(), true), "~g(a ~b) bottom");
    EXPECT_EQ(g->sublayers().at(0), a);
}

// Every merge leaves the image as it was (but for what it is meant to
// change), and undo and redo give back each side exactly.
TEST_F(ZVLayersMergeCommandsTest, MergingKeepsTheImageAndUndoAndRedoGiveBackEachSide)
{
    enum class Command { MergeLayers, MergeVisible, Flatten };
    // One document, the command to run on it and what must come out. Merge Visible and Flatten
    // leave the selection empty, as they choose their layers themselves.
    struct Scene {
        std::vector<IMBaseLayer::Pointer> layers;
        LayerList selected; // for Merge Layers
        Command command = Command::MergeLayers;
        std::string treeAfter;
        // A hidden group, also compared shown.
        IMBaseLayer::Pointer reveal;
        // Where the merge is meant to show something new, and what.
        std::optional<std::pair<platform::Rect, layertest::Pixel>> newlyShown;
    };
    struct Case {
        std::string name;
        // A function, so that the layers are built when the case runs and no case shares layer
        // objects with another.
        std::function<Scene()> make;
    };
    const auto wholeCanvas = [](const QString& name, layertest::Pixel colour) {
        return solid(name, {0, 0, 40, 30}, colour);
    };
    std::vector<Case> cases = {
        {"two layers of a hidden group",
         [&] {
             // With g hidden the plain image is just the red bottom and would not notice a wrong
             // merge. The comparison with g shown is the one that tests these pixels.
             auto a = solid("a", {0, 0, 20, 30}, {128, 0, 0, 128}), b = solid("b", {10, 0, 20, 30}, kGreen);
             auto g = group("g", {a, b});
             g->setVisible(false);
             return Scene{{g, wholeCanvas("bottom", kRed)}, {a, b}, Command::MergeLayers, "~g(a) bottom", g};
         }},
        {"Merge Visible leaves a hidden group's shown child",
         [&] {
             // The child's own flag says visible, but its parent is hidden, so it must not be
             // merged. It covers columns 20 to 39, clear of top and bottom, so moving bottom's
             // pixels above g changes nothing even when g is shown.
             auto g = group("g", {solid("child", {20, 0, 20, 30}, kGreen)});
             g->setVisible(false);
             return Scene{{solid("top", {0, 0, 10, 10}, kWhite), g, solid("bottom", {0, 0, 20, 30}, kRed)},
                          {},
                          Command::MergeVisible,
                          "top ~g(child)",
                          g};
         }},
        {"a clipped layer without its base",
         [&] {
             // Clipped reaches over the whole canvas but shows only on base, in columns 0 to 19.
             // The result is no longer clipped, so its pixels must already be cut to that area,
             // while the white of top at columns 30 to 39 has to survive.
             auto clipped = wholeCanvas("clipped", {0, 128, 0, 128});
             clipped->setIsClippingMaskLayer(true);
             auto top = solid("top", {30, 0, 10, 10}, kWhite);
             return Scene{{top, clipped, solid("base", {0, 0, 20, 30}, kBlue), wholeCanvas("bottom", kRed)},
                          {clipped, top},
                          Command::MergeLayers,
                          "top base bottom"};
         }},
        {"a clipping base with the layer below: the clipped layer clips to the merged one",
         [&] {
             // Base covers columns 0 to 19 and the merged layer all 40, so the clipped green now
             // also shows at columns 20 to 39 in rows 0 to 9, where red was before. This is the
             // one scene whose image is expected to change.
             auto clipped = solid("clipped", {0, 0, 40, 10}, kGreen);
             clipped->setIsClippingMaskLayer(true);
             auto base = solid("base", {0, 0, 20, 30}, kBlue), bottom = wholeCanvas("bottom", kRed);
             return Scene{{clipped, base, bottom},
                          {base, bottom},
                          Command::MergeLayers,
                          "clipped^ base",
                          nullptr,
                          std::pair{platform::Rect{20, 0, 20, 10}, kGreen}};
         }},
        {"layers of a group at opacity 50 with one from the top level",
         [&] {
             // The result goes to t's place outside g, so the group's opacity of 50 no longer
             // applies to a's pixels and must be worked into them. The emptied group stays, as
             // "g()".
             auto t = solid("t", {0, 0, 10, 10}, kWhite), a = solid("a", {0, 0, 20, 30}, kBlue);
             auto g = group("g", {a});
             g->setOpacity(50);
             return Scene{{t, g, wholeCanvas("bottom", kRed)}, {t, a}, Command::MergeLayers, "t g() bottom"};
         }},
        {"nested groups, each with its opacity and blend mode",
         [&] {
             // The result stays inside inner, so the look of both groups must not be worked into
             // its pixels. Opacities of 80 and 50 give 40 percent together; applied twice they
             // would give 16.
             auto a = solid("a", {0, 0, 20, 30}, kBlue), b = solid("b", {10, 0, 20, 30}, kGreen);
             auto inner = group("inner", {a, b});
             inner->setCompositeOperator(37);
             inner->setOpacity(80);
             auto outer = group("outer", {inner});
             outer->setOpacity(50);
             return Scene{{outer, wholeCanvas("bottom", kRed)}, {a, b}, Command::MergeLayers,
                          "outer(inner(a)) bottom"};
         }},
        {"flatten",
         [&] {
             // Bottom ends at column 29. In rows 5 to 14, columns 30 to 34 hold only the
             // half-transparent top and columns 35 to 39 nothing, so the flattened image is also
             // compared where no opaque layer lies below.
             auto g = group("g", {solid("a", {0, 0, 20, 30}, kBlue)});
             g->setOpacity(50);
             auto hidden = wholeCanvas("hidden", kGreen);
             hidden->setVisible(false);
             return Scene{{solid("top", {5, 5, 30, 10}, {0, 0, 128, 128}), g, hidden, solid("bottom", {0, 0, 30, 30}, kRed)},
                          {},
                          Command::Flatten,
                          "top"};
         }},
    };
    // The group the two merged layers go back into, its look varied.
    for (const int opacity : {100, 50})
        for (const int blend : {63, 39, 37})
            for (const bool masked : {false, true}) {
                const std::string name = "a group at opacity " + std::to_string(opacity) + ", blend code " +
                                         std::to_string(blend) + (masked ? ", masked" : "");
                // Captures by copy because the opacity, blend and masked values of the loops are
                // gone by the time the case is run.
                cases.push_back({name, [=] {
                                     // The opacity of b must go into the result, for the merged
                                     // layer replaces b. It shows in columns 20 to 29, where a
                                     // does not cover b; in rows 25 to 29 the white of rest lies
                                     // under it as well.
                                     auto a = solid("a", {0, 0, 20, 30}, kBlue), b = solid("b", {10, 0, 20, 30}, kGreen);
                                     b->setOpacity(60);
                                     auto g = group("g", {a, b, solid("rest", {0, 25, 40, 5}, kWhite)});
                                     g->setOpacity(opacity);
                                     g->setCompositeOperator(blend);
                                     if (masked) {
                                         // Hides the first 10 columns.
                                         auto mask = IMBitmapLayerMask::initWithWandContainer(
                                             layertest::holderOfSize(40, 30, kWhite), QStringLiteral("mask"));
                                         layertest::fillRect(mask->layerPixelsHolder(), 0, 0, 10, 30, {0, 0, 0, 255});
                                         g->setLayerMask(mask);
                                     }
                                     // The result must stay above rest and inside g, which keeps
                                     // its own opacity, blend code and mask.
                                     return Scene{{g, wholeCanvas("bottom", kRed)}, {a, b}, Command::MergeLayers,
                                                  "g(a rest) bottom"};
                                 }});
            }

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Scene scene = test.make();
        Document doc = showLayers(scene.layers);
        expandAll(doc.root());
        // The image as it is and, with a hidden group, as it is with the group shown.
        const auto views = [&] {
            std::vector<Composite> images{composite(doc)};
            if (scene.reveal) {
                scene.reveal->setVisible(true);
                images.push_back(composite(doc));
                scene.reveal->setVisible(false);
            }
            return images;
        };
        // The tree and the images must be taken before the command runs, as the undo checks
        // further down compare against them.
        const std::string treeBefore = tree(doc.root(), true);
        const std::vector<Composite> before = views();
        switch (scene.command) {
        case Command::MergeLayers:
            select(scene.selected);
            palette->mergeSelectedLayers();
            break;
        case Command::MergeVisible:
            EXPECT_TRUE(palette->mergeVisibleLayers());
            break;
        case Command::Flatten:
            palette->flattenImage();
            break;
        }
        endTurn();
        EXPECT_EQ(tree(doc.root(), true), scene.treeAfter);
        const std::vector<Composite> after = views();
        // Only the first image gets the expected change. That is enough because the scene with a
        // newly shown area has no group to reveal, so views gives one image for it.
        std::vector<Composite> expected = before;
        if (scene.newlyShown)
            expected[0].fill(scene.newlyShown->first, scene.newlyShown->second);
        // A difference of one per byte is accepted here, since blending in another order may round
        // differently.
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(firstDifference(expected[i], after[i]), std::nullopt) << (i ? "shown" : "as it is");

        undo->undo();
        EXPECT_EQ(tree(doc.root(), true), treeBefore);
        // Exact, unlike the check after the merge: undo brings back the old layers, so there is
        // nothing to round anew.
        EXPECT_TRUE(views() == before);
        undo->redo();
        EXPECT_EQ(tree(doc.root(), true), scene.treeAfter);
        // Compared with the image after the first merge and not with the one before it, which may
        // be off by one from rounding.
        EXPECT_TRUE(views() == after);
    }
}

TEST_F(ZVLayersMergeCommandsTest, MergeVisibleKeepsHiddenLayersAndNeedsTwo)
{
    auto hidden = bitmap("hidden");
    hidden->setVisible(false);
    // The hidden layer lies between the two visible ones. The result takes the place of a, so the
    // hidden layer ends up below it.
    Document doc = showLayers({square("a", {0, 0}), hidden, square("b", {2, 2})});
    EXPECT_TRUE(palette->mergeVisibleLayers());
    endTurn();
    EXPECT_EQ(names(doc.root()), "a hidden");
    // From a at (0, 0) to the far edge of b, 2 + 4 = 6.
    EXPECT_EQ(doc.root().sublayers()[0]->layerRect(), (platform::Rect{0, 0, 6, 6}));
    EXPECT_EQ(undo->undoActionName(), "Merge Layers");

    // One visible layer left: nothing to merge and no step.
    EXPECT_FALSE(palette->mergeVisibleLayers());
    EXPECT_FALSE(palette->mergeVisibleLayersWithCopy());
    endTurn();
    EXPECT_EQ(names(doc.root()), "a hidden");
    // This undo brings b back at once, and no step is left after it, so the two refused calls
    // recorded nothing.
    undo->undo();
    EXPECT_EQ(names(doc.root()), "a hidden b") << "the only step is the merge";
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ZVLayersMergeCommandsTest, MergeWithCopyGoesOnTopKeepsTheSourcesAndUndoHidesWhatItShowed)
{
    auto a = square("a", {0, 0}), b = square("b", {4, 0});
    a->setVisible(false);
    auto g = group("g", {b});
    Document doc = showLayers({bitmap("t"), a, g});
    // b is a child of g, so the group is opened before b is selected.
    outline().expandItem(*g);
    select({a});
    EXPECT_FALSE(palette->mergeSelectedLayersWithCopy()) << "one layer";
    endTurn();
    EXPECT_FALSE(undo->canUndo());

    select({a, b});
    EXPECT_TRUE(palette->mergeSelectedLayersWithCopy());
    endTurn();
    // The copy goes to the top of the document, above t, and not to the place of the top-most
    // source as in a plain merge. It carries that source's name, so "a" appears twice.
    EXPECT_EQ(names(doc.root()), "a t a g");
    const auto merged = doc.root().sublayers()[0];
    // a covers columns 0 to 3 and b columns 4 to 7, which makes 8 by 4.
    EXPECT_EQ(merged->layerRect(), (platform::Rect{0, 0, 8, 4}));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), merged);
    EXPECT_TRUE(a->isVisible()) << "the sources stay, shown";
    EXPECT_EQ(undo->undoActionName(), "Merge Layers with Copy");
    // Exactly one tip: the refused call with a single layer gave none. The tip has the plain
    // merge's text while the undo step has a name of its own.
    EXPECT_EQ(tips, std::vector<QString>{"Merge Layers"});

    undo->undo();
    EXPECT_EQ(undo->redoActionName(), "Merge Layers with Copy");
    EXPECT_EQ(names(doc.root()), "t a g");
    // The command made the hidden a visible, so undo has to hide it again besides removing the
    // copy.
    EXPECT_FALSE(a->isVisible());
    undo->redo();
    EXPECT_EQ(names(doc.root()), "a t a g");
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ZVLayersMergeCommandsTest, FlattenCropsToTheCanvasAndUndoRestoresEveryLayer)
{
    auto inner = square("inner", {30, 20});
    // big runs from -5 to 15 both ways and inner ends at 30 + 4 = 34 and 20 + 4 = 24. Uncropped,
    // the result would start at (-5, -5) and measure 39 by 29.
    Document doc = showLayers({square("big", {-5, -5}, 20), group("g", {inner}), bitmap("empty")});
    palette->flattenImage();
    endTurn();
    ASSERT_EQ(doc.root().sublayers().size(), 1u);
    const auto flat = doc.root().sublayers()[0];
    // Cut at the canvas edge but not grown to the full canvas; the bitmap without pixels adds
    // nothing to the rectangle.
    EXPECT_EQ(flat->layerRect(), (platform::Rect{0, 0, 34, 24}));
    EXPECT_EQ(palette->selectedLayerForPropertiesChanging(), flat);
    EXPECT_EQ(undo->undoActionName(), "Merge All Layers");
    EXPECT_EQ(tips, std::vector<QString>{"Merge All Layers"});
    undo->undo();
    EXPECT_EQ(names(doc.root()), "big g empty");
    // The child must hang under its old group again, which the names of the top level alone would
    // not show.
    EXPECT_EQ(inner->parentLayer()->name(), "g");
    EXPECT_EQ(undo->redoActionName(), "Merge All Layers");
}

TEST_F(ZVLayersMergeCommandsTest, ConvertingTextUndoesToTheTextAtItsPlaceAndRedoesTheConversion)
{
    texttest::textTool();
    Document doc = showLayers({bitmap("base")});
    const auto text = texttest::boxTextLayer(doc.document->magickWand(), "Hello", {2, 2, 36, 26}, {5, 5});
    // The text layer was added through the wand and not through the palette, so the table is
    // reloaded before the layer is selected.
    palette->reloadTable();
    const platform::Point textOrigin = text->layerOrigin();
    select({text});
    palette->rasterizeSelectedLayers();
    endTurn();
    // The conversion changes the same layer object in place, so the pointer taken before it is
    // still valid for the checks after undo and redo.
    EXPECT_FALSE(text->isTextLayer());
    ASSERT_TRUE(text->layerPixelsHolder());
    // Kept to compare with the redo, which must give the same rectangle as the first conversion.
    const platform::Rect pixels = text->layerRect();
    EXPECT_NE(pixels.origin, textOrigin) << "trimmed to its pixels";
    EXPECT_EQ(undo->undoActionName(), "Convert into Pixels");

    undo->undo();
    EXPECT_TRUE(text->isTextLayer());
    EXPECT_EQ(text->layerOrigin(), textOrigin);
    EXPECT_EQ(undo->redoActionName(), "Convert into Pixels");
    undo->redo();
    EXPECT_FALSE(text->isTextLayer());
    EXPECT_EQ(text->layerRect(), pixels);

    // Nothing selected is text: no step.
    undo->undo();
    select({doc.root().sublayers()[0]});
    // Stops the test if the layer picked by index were the text layer, because the next call would
    // then really convert it.
    ASSERT_FALSE(palette->selectedLayerForPropertiesChanging()->isTextLayer());
    palette->rasterizeSelectedLayers();
    endTurn();
    EXPECT_TRUE(text->isTextLayer());
    // Recording a new step would clear the redo list. That the conversion can still be redone
    // shows that the call on a bitmap layer recorded nothing.
    EXPECT_TRUE(undo->canRedo());
}

TEST_F(ZVLayersMergeCommandsTest, ConversionForAPixelOperationIsAStepOfItsOwn)
{
    texttest::textTool();
    Document doc = showLayers({bitmap("base")});
    const auto text = texttest::boxTextLayer(doc.document->magickWand(), "Hello", {2, 2, 36, 26}, {5, 5});
    palette->reloadTable();
    // Takes the layers as an argument, so it does not depend on the selection, which is set only
    // afterwards.
    palette->TT_rasterizeTextLayers({text});
    // The operation that asked, in the same turn.
    select({text});
    palette->duplicateLayer();
    // The turn ends once for both commands, yet two steps must come out of it, with the duplicate
    // as the latest.
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "Duplicate Layer");
    undo->undo();
    EXPECT_EQ(doc.root().sublayers().size(), 2u);
    // Undoing the duplicate must leave the layer as pixels; the text returns only with the second
    // undo.
    EXPECT_FALSE(text->isTextLayer());
    EXPECT_EQ(undo->undoActionName(), "Convert into Pixels");
    undo->undo();
    EXPECT_TRUE(text->isTextLayer());
    EXPECT_FALSE(undo->canUndo());
}

} // namespace

}  // namespace ZVLayersMergeCommandsTest
