// The live preview, read back from the document's composite: whole-pixel
// placement, mirroring, the selection's split and its outline, the editors
// kept across updates, a zoom change, and the perspective kinds' convexity
// guard.

#include "TransformTestSupport.h"

#include "ci/Vector.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "render/ZVRenderer.h"
#include "transform/ZVTransformOperationFlip.h"

namespace ZVTransformPreviewTest {

namespace {

using namespace transformtest;
using platform::Point;
using Points = ZVTransformOperation::Points;

class TransformPreviewTest : public TransformFixture {
protected:
    // Reads a parameter from the filter the preview has put on the layer's editor. A preview
    // update must have run first, since without one the layer may have no editor to ask.
    ci::Vector input(const QString& key) const
    {
        return layer->layerEditor()->filter()->valueForKey(key).toVector();
    }
};

TEST_F(TransformPreviewTest, AFractionalMoveWithoutRotationLandsOnWholePixels)
{
    paintOpaque({4, 6, 4, 4});
    auto operation = start<AffineTestOperation>(layer->layerRect(), {layer});
    operation->width = 4, operation->height = 4;
    // The box is x 4 to 8 and, counted up from the canvas's foot, y 10 to 14, so the move takes
    // its left bottom corner from (4, 10) to (6.4, 8.4).
    operation->moveBy(2.4, -1.6); // left bottom (6.4, 8.4) → (6, 8); image y 20 − 8 − 4
    controller->updateActiveOperationTransformWithInfo({});
    EXPECT_EQ(coverage(), picture({{6, 8, 4, 4}}));
    EXPECT_EQ(input("inputOriginPoint").toPoint(), (Point{6, 8}));
    // The crop is in the layer's own coordinates, so it starts at 0 and keeps the whole size of 4
    // by 4, untouched by the rounding of the origin.
    EXPECT_EQ(input("inputRoundedCropRect").toRect(), (platform::Rect{0, 0, 4, 4}));
    EXPECT_EQ(layer->layerRect(), (platform::Rect{4, 6, 4, 4})) << "a preview writes no pixels";
}

TEST_F(TransformPreviewTest, AFlipMirrorsTheLayerFromOneWidthLeftOfTheFlippedCorner)
{
    // Left half red, right half blue.
    paint(*layer, {2, 2, 6, 4}, [](int x, int) { return x < 3 ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255}; });
    auto flip = start<ZVTransformOperationFlipHorizontal>(layer->layerRect(), {layer});
    flip->performTransformation();
    controller->updateActiveOperationTransformWithInfo({});
    // A scale of -1 in x mirrors the columns and 1 in y leaves the rows alone.
    const ci::Vector params = input("inputParams");
    EXPECT_EQ(params.X(), -1);
    EXPECT_EQ(params.Y(), 1);
    // The flipped left-bottom corner is (8, 14); the origin one width left of it.
    EXPECT_EQ(input("inputOriginPoint").toPoint(), (Point{2, 14}));
    const std::vector<Pixel> pixels = composite();
    // Row 3 crosses the layer; columns 2 and 7 are its first and last. The coverage below cannot
    // show the flip, since a mirrored opaque rectangle covers the same pixels, so the colours have
    // to.
    EXPECT_EQ(pixels[3 * kCanvas + 2], (Pixel{255, 0, 0, 255})) << "blue now on the left";
    EXPECT_EQ(pixels[3 * kCanvas + 7], (Pixel{0, 0, 255, 255})) << "red on the right";
    EXPECT_EQ(coverage(), picture({{2, 2, 6, 4}}));
}

TEST_F(TransformPreviewTest, WithASelectionTheSelectedPartMovesAndTheOutlineFollows)
{
    paintOpaque({0, 0, 8, 8});
    selectImageRect({0, 0, 4, 4});
    const auto selectionLayer = selection().selectionLayer();
    ASSERT_TRUE(selectionLayer);
    // The selection layer comes first in the list and gives the box; the layer whose pixels are
    // cut follows it.
    auto operation = start<AffineTestOperation>(selectionLayer->layerRect(), {selectionLayer, layer});
    operation->width = 4, operation->height = 4;

    for (const double dx : {8.0, 12.0}) {
        // moveBy is relative, so the corner's present x is taken off first: the first step moves
        // by 8 and the second by 4, to end at 12. Two steps show that the second preview starts
        // from the original pixels and leaves no copy behind at 8.
        operation->moveBy(dx - (operation->controlPointOfType(1, 0).x), 0);
        controller->updateActiveOperationTransformWithInfo({});
        const double x = dx;
        // The unselected rest, an L of two rectangles, stays in place, and the hole at the top
        // left is where the selected square was lifted out.
        EXPECT_EQ(coverage(), picture({{4, 0, 4, 4}, {0, 4, 8, 4}, {x, 0, 4, 4}})) << "moved to " << dx;
        EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{x, 0, 4, 4})) << dx; // image coordinates
    }
    EXPECT_EQ(selectionLayer->layerEditor(), nullptr) << "the real selection layer carries no editor";
}

TEST_F(TransformPreviewTest, EditorsKeepTheirCallbacksAndModesAndOnlySwapTheirFilter)
{
    paintOpaque({0, 0, 8, 8});
    selectImageRect({0, 0, 4, 4});
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {selection().selectionLayer(), layer});
    operation->width = 4, operation->height = 4;
    controller->updateActiveOperationTransformWithInfo({});
    const ZVLayerEditor::Pointer editor = layer->layerEditor();
    ASSERT_TRUE(editor);
    // Held by the test so that the old filter stays alive; a new one could otherwise get the same
    // address and make the comparison below meaningless.
    const auto firstFilter = editor->filter();
    operation->moveBy(3, 0);
    controller->updateActiveOperationTransformWithInfo({});
    // The same editor object has to survive the update with a different filter in it, so anything
    // set on the editor once need not be set again at each step.
    EXPECT_EQ(layer->layerEditor(), editor);
    EXPECT_NE(editor->filter(), firstFilter);
    EXPECT_EQ(editor->filter()->name(), "ZV_CIF_TransformAffine");
    EXPECT_TRUE(editor->blendingSelector());
    EXPECT_TRUE(editor->selectionROISelector());
    EXPECT_TRUE(editor->sourceLayerROISelector());
    EXPECT_TRUE(editor->selectionLayer());
    EXPECT_EQ(editor->preserveTransparencyMode(), 2);
    EXPECT_EQ(editor->clippingMode(), ZVLayerEditor::kNoClipping);
    EXPECT_EQ(editor->selectionRenderMode(), 1);

    // A perspective editor keeps the default transparency mode and always blends.
    layer->setLayerEditor(nullptr);
    selection().deselectAndRegisterUndo(false);
    auto perspective = start<PerspectiveTestOperation>({0, 0, 8, 8}, {layer});
    controller->updateActiveOperationTransformWithInfo({});
    ASSERT_TRUE(layer->layerEditor());
    EXPECT_EQ(layer->layerEditor()->preserveTransparencyMode(), 0);
    EXPECT_TRUE(layer->layerEditor()->blendingSelector());
    EXPECT_EQ(layer->layerEditor()->selectionLayer(), nullptr);
    EXPECT_EQ(layer->layerEditor()->filter()->name(), "ZV_CIF_TransformPerspective");
    EXPECT_EQ(coverage(), picture({{0, 0, 8, 8}})) << "the unmoved box shows the layer as it is";
}

TEST_F(TransformPreviewTest, AZoomChangeMarksTheLayersDirtyAndRebuildsTheSelectionSplit)
{
    paintOpaque({0, 0, 8, 8});
    selectImageRect({0, 0, 4, 4});
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {selection().selectionLayer(), layer});
    operation->width = 4, operation->height = 4;
    install(operation);
    controller->updateActiveOperationTransformWithInfo({});
    // Called for its effect and not its result: drawing the composite is what fills the cached
    // split that is looked for next.
    coverage();
    // A reference, not a copy, so the later checks see the entry go and come back.
    const QVariantMap& info = operation->transformInfo();
    ASSERT_TRUE(info.contains(ZVTransformOperation::SelectionLayerTransformImageKey)) << "the split is cached";

    // Cleared by hand, so that the flag found after the zoom change can come from viewZoomChanged
    // alone.
    layer->setDirty(false);
    view->setZoom(0.5f);
    EXPECT_FALSE(operation->viewZoomChanged()) << "answers NO, so the chain goes on";
    EXPECT_TRUE(layer->isDirty());
    EXPECT_FALSE(info.contains(ZVTransformOperation::SelectionLayerTransformImageKey));
    // The preview works at the view's reduced scale, so the filter's ratio has to follow the new
    // zoom of 0.5.
    EXPECT_EQ(layer->layerEditor()->filter()->valueForKey("inputDownsampleRatio").toNumber(), 0.5);
    // Back at full scale the composite can be compared pixel by pixel, and drawing it fills the
    // cache again. The selection has not moved, so the three rectangles join into the full 8 by 8
    // square.
    view->setZoom(1);
    operation->viewZoomChanged();
    EXPECT_EQ(coverage(), picture({{4, 0, 4, 4}, {0, 4, 8, 4}, {0, 0, 4, 4}}));
    EXPECT_TRUE(info.contains(ZVTransformOperation::SelectionLayerTransformImageKey)) << "made again";
}

// One layer between two others, transformed: every view redraw of the same
// rectangle after the first two reuses the composite beneath it, the layer's
// own and its mask's editors counting as one edit, with or without a
// selection; and the view shows what a redraw without the kept composite does.
TEST_F(TransformPreviewTest, AOneLayerTransformKeepsTheCompositeBeneathTheLayer)
{
    auto* renderer = dynamic_cast<ZVRenderer*>(document->magickWand().renderer());
    const auto root = document->magickWand().rootLayer();
    const auto opaqueLayer = [](const platform::Rect& rect, Pixel colour) {
        auto made = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(
                                                             ZVImageBuffer::initWithSize({1, 1})),
                                                         QStringLiteral("Layer"));
        paint(*made, rect, [colour](int, int) { return colour; });
        return made;
    };
    // The colour changes with x and y, so a layer drawn a pixel off or from an old step would
    // differ in the comparison.
    paint(*layer, {2, 2, 8, 6}, [](int x, int y) { return Pixel{x * 20, y * 30, 200, 255}; });
    // The end of the list is the bottom of the stack and index 0 the top, which puts the layer
    // under test between the two.
    root->insertSublayer(opaqueLayer({0, 0, 20, 20}, {40, 40, 40, 255}), root->sublayers().size());
    const auto above = opaqueLayer({12, 12, 6, 6}, {0, 200, 0, 255});
    // Half opaque, so that the moving layer has to show through it and the layers above cannot
    // simply be skipped.
    above->setOpacity(50);
    root->insertSublayer(above, 0);

    const platform::Rect visible{0, 0, kCanvas, kCanvas};
    // Draws the same area in either of two ways, through the view's path that may reuse the kept
    // composite or through the document's path as the reference. The prepare and done calls must
    // enclose each draw.
    const auto viewPixels = [&](bool keep) {
        std::vector<std::uint8_t> bytes(std::size_t(kCanvas) * kCanvas * 4);
        renderer->prepareForRenderingToPixels();
        const ci::Image image = keep ? renderer->viewImageForVisibleRect(visible, 1)
                                     : renderer->documentImageForRenderingRect({0, 0, kCanvas, kCanvas});
        safeRender(IMCIRenderingContext(), image, bytes.data(), std::size_t(kCanvas) * 4, visible,
                   ci::PixelFormat::BGRA8, {});
        renderer->doneRenderingToPixels();
        return bytes;
    };
    enum class Case { Plain, Masked, Selected };
    for (const Case c : {Case::Plain, Case::Masked, Case::Selected}) {
        ZVLayerList layers{layer};
        if (c == Case::Masked) {
            auto mask = IMBitmapLayerMask::initWithWandContainer(
                ZVLayerPixelsHolder::initWithImageBuffer(ZVImageBuffer::initWithSize({kCanvas, kCanvas})), QString());
            layer->setLayerMask(mask);
            layers.push_back(mask);
        }
        if (c == Case::Selected) {
            selectImageRect({2, 2, 4, 6});
            // The selection layer goes to the front, as the operation takes its box from the first
            // layer of the list.
            layers.insert(layers.begin(), selection().selectionLayer());
        }
        auto operation = start<AffineTestOperation>(layers.front()->layerRect(), layers);
        // The width differs between the cases, 8 for the layer and 4 for the selection, while the
        // height is 6 in each of them.
        operation->width = layers.front()->layerRect().size.width, operation->height = 6;
        for (int step = 0; step < 4; ++step) {
            operation->angle = 10.0 * step;
            operation->moveBy(1, 0);
            controller->updateActiveOperationTransformWithInfo({});
            const std::vector<std::uint8_t> shown = viewPixels(true);
            if (c == Case::Masked)
                ASSERT_TRUE(layer->layerMask()->layerEditor()) << "the mask is transformed by its own editor";
            // Steps 0 and 1 are the first two redraws, which may still build the composite; from
            // step 2 on exactly one has to be kept.
            if (step >= 2)
                EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 1u) << int(c) << " step " << step;
            EXPECT_EQ(shown, viewPixels(false)) << int(c) << " step " << step;
        }
        // Each case has to start from a plain layer, so the operation, the editors, the mask and
        // the selection are all taken away again.
        controller->setActiveOperation(nullptr);
        layer->setLayerEditor(nullptr);
        if (c == Case::Masked) {
            // Cleared while the mask can still be reached through the layer; the next line
            // detaches it.
            layer->layerMask()->setLayerEditor(nullptr);
            layer->setLayerMask(nullptr);
        }
        if (c == Case::Selected)
            selection().deselectAndRegisterUndo(false);
        layer->setDirty(true);
    }
}

// Zoomed in so that the view shows a corner of the canvas: a preview step
// rebuilds the selection over that corner alone, a scroll to another corner
// previews it again there, and the final step rebuilds all of it.
TEST_F(TransformPreviewTest, APreviewStepRebuildsTheSelectionOverThePartShownAndTheFinalStepAll)
{
    paintOpaque({0, 0, 20, 20});
    selectImageRect({0, 0, 20, 20});
    const auto selectionLayer = selection().selectionLayer();
    auto operation = start<AffineTestOperation>(selectionLayer->layerRect(), {selectionLayer, layer});
    operation->width = 20, operation->height = 20;
    // At this zoom the 20-pixel canvas is 1280 units wide, so the view can show just a part of it.
    // The frame must be updated and the events handled before the clip view can scroll over the
    // new size.
    view->setZoom(64);
    view->updateFrameWithNewZoomValue();
    QCoreApplication::processEvents();
    ZVViewClipView* clip = view->clipView();
    ASSERT_TRUE(clip);
    // The shown part (image coordinates, y down), a pixel more each side.
    const auto shown = [&] {
        // The negative inset grows the rectangle by a pixel on each side, and the intersection
        // cuts off what then lies outside the canvas.
        const platform::Rect r = view->flippedBaseVisibleRectFromVisibleRect(view->visibleRect());
        return platform::intersectionRect(platform::insetRect(r, -1, -1), {0, 0, kCanvas, kCanvas});
    };
    // The second point lies far outside on purpose: constrainScrollPoint brings it back to the
    // farthest position the view can scroll to.
    for (const platform::Point corner : {platform::Point{0, 0}, platform::Point{1e6, 1e6}}) {
        clip->scrollToPoint(clip->constrainScrollPoint(corner));
        QCoreApplication::processEvents();
        const platform::Rect part = shown();
        ASSERT_LT(part.size.width * part.size.height, kCanvas * kCanvas / 2) << "zoomed in on a corner";
        if (corner.x == 0) {
            controller->updateActiveOperationTransformWithInfo({});
        } else {
            // A scroll does not rebuild the selection at once. The call leaves the old part in
            // place, and the new one appears after the event loop has run, which is why it is
            // checked on both sides of processEvents.
            controller->selectionPreviewFollowsView();
            EXPECT_NE(selection().selectionRectInViewCoordinates(), part) << "previewed again later";
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(selection().selectionRectInViewCoordinates(), part) << corner.x;
        // Following again without a scroll has to leave the part as it is.
        controller->selectionPreviewFollowsView();
        QCoreApplication::processEvents();
        EXPECT_EQ(selection().selectionRectInViewCoordinates(), part) << "nothing more to preview " << corner.x;
    }
    // The final step must not depend on what is shown: the view is still zoomed in on a corner,
    // yet the selection has to cover the whole canvas.
    controller->updateActiveOperationTransformWithInfo({{ZVTransformController::ForceOKrenderingKey, true}});
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{0, 0, kCanvas, kCanvas}));
}

// The selection map a zoomed-out step makes from its reduced render: every
// canvas pixel holds the alpha of the reduced pixel under its centre, the
// render's rows counting up from the bottom, at levels of detail whose runs
// of alike rows are long, short, uneven or one row, on sizes that do not
// divide.
TEST(TransformPreviewMaskTest, EachCanvasPixelTakesTheReducedPixelUnderItsCentre)
{
    const struct {
        std::size_t width, rows;
        double lod;
    } cases[] = {{37, 23, 0.5}, {40, 31, 0.25}, {29, 17, 0.333}, {13, 11, 1.0}, {64, 9, 0.125}, {5, 7, 0.001}};
    for (const auto& c : cases) {
        // Rounded up and at least 1: 37 by 23 at 0.5 gives 19 by 12, and 5 by 7 at 0.001 still
        // gives a single pixel.
        const std::size_t w = std::max<std::size_t>(1, std::size_t(std::ceil(double(c.width) * c.lod)));
        const std::size_t h = std::max<std::size_t>(1, std::size_t(std::ceil(double(c.rows) * c.lod)));
        std::vector<std::uint8_t> pixels(w * h * 4);
        // Neighbouring pixels get different alpha values, so that taking the wrong column or row
        // shows.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t((i * 37 + i / 4 * 11) % 251);
        const std::vector<std::uint8_t> map =
            ZVTransformController::_expandedPreviewMask(pixels.data(), w, h, c.width, c.rows, c.lod);
        // An ASSERT, since the loops below index the map up to this size.
        ASSERT_EQ(map.size(), c.width * c.rows);
        // Scales a canvas pixel's centre to the reduced render and clamps it to 0 and count - 1,
        // so that rounding at the edge cannot pick a pixel outside.
        const auto reduced = [&](double centre, std::size_t count) {
            return std::min(count - 1, std::size_t(std::max(0.0, std::floor(centre * c.lod))));
        };
        for (std::size_t y = 0; y < c.rows; ++y)
            for (std::size_t x = 0; x < c.width; ++x) {
                // The map's rows run down and the render's coordinates up, so the height of a
                // row's centre is rows - y - 0.5. In the first case row 0 is at 22.5, which times
                // 0.5 is 11.25 and gives 11; h - 1 - 11 is then 0, the first stored row. The 3
                // added at the end of the index picks the alpha byte.
                const std::size_t up = reduced(double(c.rows - y) - 0.5, h), across = reduced(double(x) + 0.5, w);
                ASSERT_EQ(map[y * c.width + x], pixels[((h - 1 - up) * w + across) * 4 + 3])
                    << c.width << " x " << c.rows << " at " << c.lod << ": " << x << ", " << y;
            }
    }
}

// A quadrilateral is strictly convex when the walk over corners 0, 2, 4 and 6 turns the same way
// at each of them, in either winding. Three corners on a line make a turn of zero, and the bow-tie
// turns left twice and right twice, so both have to fail.
TEST_F(TransformPreviewTest, OnlyStrictlyConvexQuadrilateralsPass)
{
    // The midpoints and the centre stay at zero. The valid shapes pass all the same, so the answer
    // must not rest on those places.
    const auto quad = [](Point p0, Point p2, Point p4, Point p6) {
        Points p{};
        p[0] = p0, p[2] = p2, p[4] = p4, p[6] = p6;
        return p;
    };
    const struct {
        const char* name;
        Points points;
        bool valid;
    } cases[] = {
        {"unit square", quad({0, 0}, {0, 1}, {1, 1}, {1, 0}), true},
        {"unit square, other winding", quad({0, 0}, {1, 0}, {1, 1}, {0, 1}), true},
        {"keystone", quad({0, 0}, {2, 5}, {8, 5}, {10, 0}), true},
        {"rotated square", quad({1, 0}, {0, 1}, {1, 2}, {2, 1}), true},
        {"three corners on a line", quad({0, 0}, {0, 1}, {0, 2}, {1, 0}), false},
        {"three corners on a slanted line", quad({0, 0}, {1, 1}, {2, 2}, {2, 0}), false},
        {"bow-tie", quad({0, 0}, {1, 1}, {0, 1}, {1, 0}), false},
        {"dent", quad({0, 0}, {0, 4}, {4, 4}, {1, 1}), false},
        {"collapsed", quad({1, 1}, {1, 1}, {1, 1}, {1, 1}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVTransformController::_isPerspectiveTransformValidForControlPoints(c.points), c.valid) << c.name;
}

TEST_F(TransformPreviewTest, DraggingIntoABowTieKeepsTheLastValidShapeUntilItIsConvexAgain)
{
    paintOpaque({0, 0, 8, 8});
    auto operation = start<PerspectiveTestOperation>({0, 0, 8, 8}, {layer});
    // The first preview records the untouched square as valid, so there is a shape to fall back on
    // before anything goes wrong.
    controller->updateActiveOperationTransformWithInfo({});
    const Points square = operation->copyControliPointsOfType(1);
    EXPECT_EQ(controller->perspectiveTransformLastValidPoints(), square);

    // The top right corner dragged below the bottom edge, crossing the box.
    operation->setMouseIsDowned(true);
    // Corner 6 lands on corner 0 at (0, 12), so the box is no longer strictly convex. The preview
    // has to go on using the recorded square, with its top right corner at (8, 20).
    operation->setControlPoint({8, 8}, 2, 4);
    operation->setControlPoint({0, 12}, 2, 6);
    controller->updateActiveOperationTransformWithInfo({});
    EXPECT_EQ(controller->perspectiveTransformLastValidPoints(), square);
    EXPECT_EQ(input("inputTopRight").toPoint(), (Point{8, 20}));
    EXPECT_EQ(coverage(), picture({{0, 0, 8, 8}}));

    // Back to a convex shape: the preview follows again (the working set while pressed).
    operation->setControlPoint({12, 20}, 2, 4);
    // Corner 6 is back where it began and corner 4 is 4 pixels right of its start, which is convex
    // again, so these points replace the recorded ones.
    operation->setControlPoint({8, 12}, 2, 6);
    controller->updateActiveOperationTransformWithInfo({});
    EXPECT_EQ(input("inputTopRight").toPoint(), (Point{12, 20}));
    EXPECT_EQ(controller->perspectiveTransformLastValidPoints()[4], (Point{12, 20}));
}

} // namespace

}  // namespace ZVTransformPreviewTest
