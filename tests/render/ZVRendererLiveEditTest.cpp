// The view composite during a live edit: from the second redraw of a
// rectangle on, what lies beneath the edited layer is kept, and every frame
// of it is exactly the composite the whole walk makes, on photo-like layers in
// several blend modes and opacities, with groups, masks and clipping, at
// zooms 1, 0.5, 0.75 and 2. Any change to the rest of the tree, the zoom, the
// rectangle or the canvas drops what was kept.

#include "RenderTestSupport.h"

#include "model/IMCIImageHolderLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLayerEditor.h"

#include <cmath>
#include <functional>
#include <string>

namespace rendertest {
namespace ZVRendererLiveEditTest {
namespace {

// The walk without kept backdrops, for the reference.
class LiveEditRenderer : public TestRenderer {
public:
    using TestRenderer::TestRenderer;
    // Passing true as the last argument asks for the whole walk, which makes the reference that
    // redraw() compares with. It goes through the same renderer object as the view's own
    // composite, so both read the same tree.
    ci::Image fullComposite(const platform::Rect& visibleRect, float zoom)
    {
        return compositeForVisibleRect(visibleRect, zoom, true);
    }
};

// At zooms 0.5, 0.75 and 2 the canvas still covers whole view pixels: 300 by 140 becomes 225 by
// 105 at 0.75. Sizes that gave fractions would have their edges rounded in seen().
constexpr int kWidth = 300;
constexpr int kHeight = 140;

// The stack builders and the change lambdas are defined outside the class and take a LiveEdit&, so
// the members they use, and the fixture's model and renderer, have to be public.
class LiveEdit : public RendererFixture {
public:
    using RendererFixture::model;
    using RendererFixture::renderer;

protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The collaborators must be in place before makeModel(), because the renderer comes from
        // makeRenderer and live() relies on its type. What was installed before is held in
        // m_previous for TearDown().
        IMMagickWand::Collaborators collaborators;
        collaborators.makeRenderer = [](IMMagickWand& m) { return std::make_shared<LiveEditRenderer>(&m); };
        m_previous = IMMagickWand::setCollaborators(std::move(collaborators));
        makeModel(kWidth, kHeight);
    }
    void TearDown() override
    {
        // The order mirrors SetUp(): the model goes while this test's collaborators are still
        // installed, then the earlier ones return, and the base fixture is torn down last.
        model.reset();
        IMMagickWand::setCollaborators(std::move(m_previous));
        RendererFixture::TearDown();
    }

public:
    // The cast is unchecked. It holds because SetUp() installs a makeRenderer that builds a
    // LiveEditRenderer; a renderer made any other way would make this call undefined.
    LiveEditRenderer& live() { return static_cast<LiveEditRenderer&>(*renderer); }

    // Smooth colours, alpha varying with `phase` (opaque for phase 0).
    IMBitmapLayer::Pointer photo(float phase, std::int32_t code, std::int32_t opacity,
                                 platform::Rect rect = {0, 0, kWidth, kHeight})
    {
        // The layer starts out transparent and is then filled pixel by pixel through its holder. A
        // rect smaller than the canvas gives a layer with real edges, which the clipping and move
        // stacks need.
        auto layer = solidLayer(rect, bgra(0, 0, 0, 0), code, opacity);
        const auto holder = layer->layerPixelsHolder();
        for (int y = 0; y < int(rect.size.height); ++y) {
            for (int x = 0; x < int(rect.size.width); ++x) {
                // u and v run from 0 to just under 1 over the layer's own rect, so a small layer
                // carries the whole pattern squeezed into it and not a cut-out of the large one.
                const float u = float(x) / float(rect.size.width), v = float(y) / float(rect.size.height);
                // For a phase other than 0 alpha stays between 0.2 and 1, so what lies beneath
                // shows through nearly everywhere and an error in a backdrop reaches the result.
                // Phase 3 at the top left pixel gives 0.6 + 0.4 * sin(3), about 0.656, stored as
                // 167.
                const float a = phase == 0 ? 1.0f : 0.6f + 0.4f * std::sin(2 * u + 3 * v + phase);
                // Colours are premultiplied: the clamp comes before the product with alpha, so a
                // channel cannot exceed the pixel's alpha. With phase 0 the first channel at x = 0
                // is 0.5 * 255 = 127.5, which lround takes to 128.
                auto byte = [a](float c) { return int(std::lround(std::clamp(c, 0.0f, 1.0f) * a * 255)); };
                setPixel(holder, x, y,
                         bgra(byte(0.5f + 0.4f * std::sin(9 * u + phase)), byte(0.3f + 0.5f * v * (1 - u)),
                              byte(0.7f - 0.4f * std::cos(7 * v + phase)), int(std::lround(a * 255))));
            }
        }
        return layer;
    }
    IMGroupLayer::Pointer group(std::int32_t code, std::int32_t opacity)
    {
        auto g = IMGroupLayer::create();
        g->setCompositeOperator(code);
        g->setOpacity(opacity);
        return g;
    }
    // Children are held top first: each goes on top of the ones before.
    static void stack(const IMGroupLayer::Pointer& parent, std::initializer_list<IMBaseLayer::Pointer> bottomFirst)
    {
        // Since insertion is at index 0, the last layer of the list ends up at the front: stack(g,
        // {a, b}) leaves b at 0 and a at 1. Layers the parent already holds stay beneath the new
        // ones, so a second call stacks on top of them.
        for (const IMBaseLayer::Pointer& layer : bottomFirst)
            parent->insertSublayer(layer, 0);
    }
    // Fetched from the model at each call and not stored, because some tests call makeModel()
    // again and a stored root would belong to the model before.
    IMGroupLayer::Pointer root() { return model->rootLayer(); }

    // The editor the gradient tool attaches: an image holder over the layer.
    void attachEditor(const IMBitmapLayer::Pointer& layer, std::int32_t code = 39)
    {
        // The layer and the holder are remembered because nextContent() writes to both. A later
        // call replaces them, so from then on the new content goes to the newly attached layer.
        edited = layer;
        holder = IMCIImageHolderLayer::create();
        holder->setLayerOrigin({0, 0});
        holder->setOpacity(100);
        holder->setCompositeOperator(code);
        // The editor has no filter; the picture of the edit is the image nextContent() puts in the
        // holder. `code` is the holder's operator and is independent of the edited layer's own.
        editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
        editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
        editor->setLayer(holder);
        layer->setLayerEditor(editor);
    }
    // Frame n of the edit: a new translucent image over part of the canvas.
    void nextContent()
    {
        // The counter runs on through the whole test and moves the wave by 7 pixels a frame. A
        // composite that had wrongly kept the edited content of an earlier frame would therefore
        // differ from the reference.
        ++frame;
        std::vector<float> pixels(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // t lies between 0 and 1 and alpha between 0.3 and 0.9, so the edit is translucent
                // throughout and the backdrop counts in each pixel it covers. With t = 0.5 alpha
                // is 0.6 and the premultiplied pixel is 0.3, 0.3, 0.3, 0.6.
                const float t = 0.5f + 0.5f * std::sin(0.05f * float(x + 7 * frame) + 0.03f * float(y));
                const float a = 0.3f + 0.6f * t;
                float* p = pixels.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 4;
                p[0] = t * a, p[1] = (1 - t) * a, p[2] = 0.5f * a, p[3] = a;
            }
        }
        // A row is kWidth * 16 bytes: four channels of four-byte floats, 4800 bytes for 300
        // pixels.
        const ci::Image image = ci::Image::imageWithBitmapCopy(pixels.data(), kWidth * 16, kWidth, kHeight,
                                                               ci::PixelFormat::RGBAf);
        // The crop ends at x = 250 and y = 120, inside the canvas, so a frame also has a border
        // where the editor supplies no image.
        holder->setCIImage(image.imageByCroppingToRect({20, 10, 230, 110}));
        // The image changes in the holder, but it is the edited layer that is marked dirty, as
        // that is the layer in the tree whose look has changed.
        edited->setDirty(true);
    }

    // What the canvas shows of a Core Image rectangle of the image, as
    // ZVView renders it: scaled to the view, magnified through the zoom
    // filter past 1.5, pixels of the view.
    static Bitmap seen(const ci::Image& composite, const ci::Rect& rect, float zoom)
    {
        ci::Image image = composite;
        const bool magnified = zoom > 1.5f;
        // The zoom filter has to run on the unscaled image, before the transform below enlarges it
        // with nearest sampling. Among the zooms tested only 2 takes this way; 0.5 and 0.75 are
        // scaled with linear sampling, and 1 is left as it is.
        if (magnified)
            image = outputOfFilter("ZVViewZoomFilter", {{"inputImage", image}});
        if (zoom != 1.0f)
            image = image.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom),
                                                   magnified ? ci::Sampling::Nearest : ci::Sampling::Linear);
        // The canvas rectangle in view pixels, rounded to whole ones. The test rectangle {16, 8,
        // 200, 100} at 0.75 becomes {12, 6, 150, 75}.
        const ci::Rect view{std::round(rect.origin.x * zoom), std::round(rect.origin.y * zoom),
                            std::round(rect.size.width * zoom), std::round(rect.size.height * zoom)};
        return renderCIRect(image, view);
    }
    // One redraw: the view's composite and the whole walk's, as seen.
    void redraw(float zoom, const ci::Rect& rect, const std::string& what)
    {
        // The view's way is the one that keeps composites and advances from redraw to redraw. The
        // tests read the kept counts after both calls, so the reference walk in the next line must
        // leave the kept state as it is.
        const Bitmap shown = seen(renderer->viewImageForVisibleRect(rect, zoom), rect, zoom);
        const Bitmap reference = seen(live().fullComposite(rect, zoom), rect, zoom);
        // A failed ASSERT returns from redraw() alone; the calling test goes on with its next
        // frame.
        ASSERT_EQ(shown.pixels.size(), reference.pixels.size());
        // The kept composites sum the same layers in other tiles than the full
        // composite, so a value may round differently in its last place on
        // processors with wider vectors; far below what the canvas shows.
        constexpr float kTolerance = 1e-6f;
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
            // The comparison is written as a negated <= so that a NaN on either side counts as a
            // difference; a plain > would let it pass. The increment also picks out the first
            // mismatch for the message.
            if (!(std::fabs(shown.pixels[i] - reference.pixels[i]) <= kTolerance) && differing++ == 0)
                first = i;
        }
        // There are four values to a pixel, so a first mismatch at value 4805 is reported as pixel
        // 1201. `first` stays 0 when nothing differs, and the message is then not built.
        EXPECT_EQ(differing, 0u) << what << ", zoom " << zoom << ": first at pixel " << first / 4 << " ("
                                 << shown.pixels[first] << " for " << reference.pixels[first] << ")";
    }
    // Frames of the edit over the same rectangle: each new content redrawn.
    void drag(float zoom, const ci::Rect& rect, int frames, const std::string& what)
    {
        // An editor must be attached first, since nextContent() writes to the holder. The content
        // changes before each redraw, so two frames in a row are never the same picture.
        for (int i = 0; i < frames; ++i) {
            nextContent();
            redraw(zoom, rect, what + ", frame " + std::to_string(i));
        }
    }

    // Set by attachEditor() and read by nextContent(). The edited layer is held here because the
    // builders' own pointers end with their lambdas, and the test needs it to detach the editor.
    IMBitmapLayer::Pointer edited;
    IMCIImageHolderLayer::Pointer holder;
    ZVLayerEditor::Pointer editor;
    int frame = 0;
    const ci::Rect all{0, 0, kWidth, kHeight};

private:
    IMMagickWand::Collaborators m_previous;
};

// One tree for the live edit test. The expected count comes from the builder itself, so a new
// entry states its tree and its number in one place.
struct Stack {
    const char* name;
    // Builds the tree and attaches the editor; the number of groups on the
    // way whose backdrop is kept.
    std::function<std::size_t(LiveEdit&)> build;
};

// In each entry the root holds an opaque layer at the bottom. The count is 1 for the root, plus
// one for a group around the edited layer that is composited by itself; a group beside the edited
// layer adds nothing.
const Stack kStacks[] = {
    {"blend modes and opacities beneath",
     [](LiveEdit& t) {
         auto top = t.photo(3, 37, 60);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 85), t.photo(2, 44, 70), t.photo(4, 40, 100),
                            t.photo(5, 20, 60), top});
         t.attachEditor(top);
         return std::size_t(1);
     }},
    {"layers above that blend with it",
     [](LiveEdit& t) {
         auto middle = t.photo(2, 39, 75);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 44, 90), middle, t.photo(3, 40, 80), t.photo(4, 33, 100)});
         t.attachEditor(middle, 37);
         return std::size_t(1);
     }},
    {"in a group with its own opacity",
     [](LiveEdit& t) {
         auto inside = t.photo(3, 40, 90);
         // This group has its own opacity, so its children are composited apart before it goes
         // onto the root. That makes two backdrops: the one beneath `inside` within the group, and
         // the one beneath the group in the root.
         auto g = t.group(39, 80);
         t.stack(g, {t.photo(2, 37, 100), inside, t.photo(4, 33, 100)});
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 44, 70), g, t.photo(5, 20, 60)});
         t.attachEditor(inside);
         return std::size_t(2);
     }},
    {"in a group that passes through",
     [](LiveEdit& t) {
         auto inside = t.photo(3, 37, 100);
         // A group that passes through has no composite of its own: its children blend straight
         // onto what lies beneath the group. One backdrop then covers the root's layers and the
         // child beneath `inside`, hence 1 and not 2.
         auto g = t.group(63, 100);
         t.stack(g, {t.photo(2, 44, 80), inside, t.photo(4, 40, 70)});
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 20, 90), g});
         t.attachEditor(inside);
         return std::size_t(1);
     }},
    {"masks beneath and on the edited layer",
     [](LiveEdit& t) {
         auto masked = t.photo(1, 44, 100);
         masked->setLayerMask(solidMask({0, 0, kWidth, kHeight}, 100, 0));
         // The masked group lies beneath the edited layer and not around it, so it is part of the
         // root's backdrop and the count stays 1.
         auto g = t.group(39, 100);
         g->setLayerMask(solidMask({30, 20, 200, 90}, 200, 1));
         t.stack(g, {t.photo(2, 37, 80)});
         auto top = t.photo(3, 39, 90);
         top->setLayerMask(solidMask({0, 0, kWidth, kHeight}, 60, 0));
         t.stack(t.root(), {t.photo(0, 39, 100), masked, g, top});
         t.attachEditor(top);
         return std::size_t(1);
     }},
    {"a clipping layer above the edited one",
     [](LiveEdit& t) {
         // The base is smaller than the canvas while the layer clipped to it is full size, so a
         // lost clip would paint outside {40, 20, 200, 100} and show up at once.
         auto base = t.photo(2, 39, 100, {40, 20, 200, 100});
         auto clipped = t.photo(3, 44, 80);
         clipped->setIsClippingMaskLayer(true);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 70), base, clipped});
         t.attachEditor(base);
         return std::size_t(1);
     }},
    {"the edited layer clipped to a base",
     [](LiveEdit& t) {
         auto base = t.photo(2, 40, 90, {40, 20, 200, 100});
         auto clipped = t.photo(3, 39, 100);
         // Here the edited layer is the clipped one. Its base beneath it belongs to the same
         // clipping run, so the kept part must still let the edit be cut to the base's shape.
         clipped->setIsClippingMaskLayer(true);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 70), base, clipped, t.photo(4, 44, 60)});
         t.attachEditor(clipped);
         return std::size_t(1);
     }},
    {"a group, a masked layer and a clipping base above",
     [](LiveEdit& t) {
         auto middle = t.photo(2, 40, 90);
         auto g = t.group(44, 70);
         t.stack(g, {t.photo(4, 39, 100), t.photo(5, 37, 80)});
         auto masked = t.photo(6, 39, 80);
         masked->setLayerMask(solidMask({10, 10, 200, 90}, 140, 0));
         auto base = t.photo(7, 33, 100, {50, 30, 150, 80});
         auto clipped = t.photo(8, 39, 70);
         clipped->setIsClippingMaskLayer(true);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 80), middle, g, masked, base, clipped});
         t.attachEditor(middle);
         return std::size_t(1);
     }},
    {"a dissolve beneath",
     [](LiveEdit& t) {
         auto top = t.photo(3, 39, 70);
         // The dissolve has to give the same pixels when its result is kept as when the whole walk
         // makes it again.
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 62, 50), top});
         t.attachEditor(top, 44);
         return std::size_t(1);
     }},
};

TEST_F(LiveEdit, EveryFrameIsTheWholeComposite)
{
    for (const Stack& stack : kStacks) {
        for (const float zoom : {1.0f, 0.5f, 0.75f, 2.0f}) {
            // The model and renderer stay the same for the whole table, so what was kept for the
            // entry before must not show in the next one.
            root()->removeAllSublayers();
            const std::size_t levels = stack.build(*this);
            const std::string what = std::string(stack.name) + ", zoom " + std::to_string(zoom);
            // A view rectangle inside the canvas, and the whole canvas.
            const ci::Rect part{16, 8, 200, 100};
            // Four frames cover the stages: the first is walked whole, the second makes the kept
            // backdrop, and the third and fourth are drawn over it.
            drag(zoom, part, 4, what);
            EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), levels) << what;
            drag(zoom, all, 4, what + ", whole canvas");
            EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), levels) << what;
            // Ending the edit has to let go of the backdrop at the very next redraw, although the
            // rectangle and the zoom are unchanged.
            edited->setLayerEditor(nullptr);
            redraw(zoom, all, what + ", edit ended");
            EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u) << what;
        }
    }
}

TEST_F(LiveEdit, KeptFromTheSecondRedrawOfARectangle)
{
    auto top = photo(2, 37, 80);
    stack(root(), {photo(0, 39, 100), photo(1, 44, 70), top});
    attachEditor(top);
    drag(1.0f, all, 1, "first");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
    // A strip of a pan is drawn once: nothing kept for it.
    drag(1.0f, {0, 0, 20, kHeight}, 1, "strip");
    // The strip came in between, so this counts as a first redraw of the canvas once more and the
    // count is still 0. The next redraw of the same rectangle brings it to 1.
    drag(1.0f, all, 1, "again");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
    drag(1.0f, all, 1, "twice");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    drag(1.0f, all, 1, "three times");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    // Another rectangle, even inside it, is another view.
    drag(1.0f, {50, 30, 60, 40}, 1, "part");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
    drag(1.0f, {50, 30, 60, 40}, 1, "part again");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
}

TEST_F(LiveEdit, AnyChangeElsewhereDropsTheKeptBackdrop)
{
    struct Change {
        const char* name;
        std::function<void(LiveEdit&, const IMBitmapLayer::Pointer& beneath, const IMGroupLayer::Pointer& g)> apply;
    };
    const Change changes[] = {
        {"pixels of a layer beneath, marked dirty and drawn alone before the redraw",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& beneath, const IMGroupLayer::Pointer&) {
             for (int x = 0; x < 100; ++x)
                 setPixel(beneath->layerPixelsHolder(), x, 40, bgra(255, 255, 0, 255));
             beneath->setDirty(true);
             // Drawing the layer alone may use up its dirty mark before the view is redrawn, so
             // the renderer has to notice the new pixels by something other than that mark.
             t.renderer->imageForLayer(beneath);
         }},
        {"opacity", [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) { b->setOpacity(30); }},
        {"blend mode",
         [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) { b->setCompositeOperator(40); }},
        {"visibility", [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) { b->setVisible(false); }},
        {"a mask",
         [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) {
             b->setLayerMask(solidMask({0, 0, kWidth, kHeight}, 30, 0));
         }},
        {"clipping",
         [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) { b->setIsClippingMaskLayer(true); }},
        {"a layer added beneath",
         [](LiveEdit& t, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer& g) {
             // The group holds `top` at index 0 and `beneath` at 1, so index 1 puts the new layer
             // between the two, under the edited one.
             g->insertSublayer(t.photo(5, 44, 100), 1);
         }},
        {"a layer removed",
         [](LiveEdit&, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer& g) { g->removeSublayer(b); }},
        {"the group's blend mode",
         [](LiveEdit&, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer& g) { g->setCompositeOperator(44); }},
        {"the canvas size",
         [](LiveEdit& t, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer&) {
             // The redraw afterwards still asks for the old 140 rows. The rectangle is thus the
             // same as before, and the drop must come from the canvas size itself.
             t.model->setImageSize({kWidth, kHeight - 20});
         }},
    };
    for (const Change& change : changes) {
        // Each change starts from a new model and new layers, so that the effects of one change do
        // not carry over into the next.
        makeModel(kWidth, kHeight);
        auto beneath = photo(1, 37, 100);
        auto top = photo(3, 39, 80);
        auto g = group(39, 90);
        stack(g, {beneath, top});
        stack(root(), {photo(0, 39, 100), g});
        attachEditor(top);
        drag(1.0f, all, 3, change.name);
        // Two backdrops, for the root and for the group with its own opacity. If nothing had been
        // kept here, the zero expected after the change would prove nothing.
        ASSERT_EQ(renderer->_liveEditKeptBackdropCount(), 2u) << change.name;
        change.apply(*this, beneath, g);
        drag(1.0f, all, 1, std::string(change.name) + ", after");
        EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u) << change.name;
        drag(1.0f, all, 2, std::string(change.name) + ", kept again");
    }
}

TEST_F(LiveEdit, ZoomRectangleAndASecondEditorDropIt)
{
    auto beneath = photo(1, 44, 100);
    auto top = photo(3, 39, 80);
    stack(root(), {photo(0, 39, 100), beneath, top});
    attachEditor(top);
    drag(1.0f, all, 2, "kept");
    ASSERT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    drag(0.5f, all, 1, "zoomed out");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
    drag(0.5f, all, 1, "zoomed out again");
    ASSERT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    // The panned view has the same zoom and still lies within the canvas, but starts 10 pixels
    // further right; at 0.5 that is {5, 0, 145, 70}.
    drag(0.5f, {10, 0, kWidth - 10, kHeight}, 1, "panned");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);

    // Two layers edited at once: nothing is kept.
    drag(0.5f, all, 2, "back");
    ASSERT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    // The second editor sits on a layer that would be part of the backdrop. Three frames follow,
    // one more than a single edit needs to have its backdrop kept, so the 0 is not just a matter
    // of too few redraws.
    beneath->setLayerEditor(ZVLayerEditor::layerEditorWithFilter(ci::Filter::filterWithName("CIColorInvert"), 0));
    drag(0.5f, all, 3, "two editors");
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
}

// A layer the move tool drags: only its origin (or its floating content's)
// changes from one redraw to the next, and it is drawn anew while the rest
// is kept, beneath it and, where their images are more than their pixels,
// above it.
struct MoveStack {
    const char* name;
    // Builds the tree; the layer to move (the one whose floating content
    // moves when `floating`), the groups on the way whose backdrop is kept
    // and the layers above whose images are kept.
    std::function<IMBitmapLayer::Pointer(LiveEdit&)> build;
    bool floating;
    std::size_t levels;
    // A group, a masked layer or a clipping base with its clipped layers counts one each; a plain
    // layer above counts nothing. In the second entry a group, a masked layer and a plain one lie
    // above, which makes 2.
    std::size_t above;
};

const MoveStack kMoveStacks[] = {
    {"the top layer over blend modes and opacities",
     [](LiveEdit& t) {
         auto top = t.photo(3, 37, 60, {40, 20, 120, 80});
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 85), t.photo(2, 44, 70), top});
         return top;
     },
     false, 1, 0},
    {"beneath a group, a masked layer and a plain one",
     [](LiveEdit& t) {
         auto moved = t.photo(2, 40, 80, {30, 10, 150, 90});
         auto g = t.group(39, 80);
         t.stack(g, {t.photo(4, 37, 100), t.photo(5, 33, 90)});
         auto masked = t.photo(6, 44, 70);
         masked->setLayerMask(solidMask({20, 20, 200, 100}, 120, 0));
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 20, 90), moved, g, masked, t.photo(7, 39, 50)});
         return moved;
     },
     false, 1, 2},
    {"in a group with a clipping base above it",
     [](LiveEdit& t) {
         auto moved = t.photo(3, 39, 90, {10, 30, 100, 70});
         auto base = t.photo(4, 44, 100, {60, 20, 160, 90});
         auto clipped = t.photo(5, 37, 80);
         clipped->setIsClippingMaskLayer(true);
         // The moved layer's group is composited by itself, hence 2 backdrops. Above the layer,
         // the base and its clipped layer count as one kept image, and the plain layer over the
         // group as none.
         auto g = t.group(40, 90);
         t.stack(g, {t.photo(2, 39, 100), moved, base, clipped});
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 62, 60), g, t.photo(6, 33, 70)});
         return moved;
     },
     false, 2, 1},
    {"a clipping layer over its base",
     [](LiveEdit& t) {
         auto base = t.photo(2, 40, 90, {40, 20, 200, 100});
         // The clipped layer starts partly outside its base: only the 80 by 40 area from (40, 20)
         // to (120, 60) shows, and the drag changes that overlap at each step.
         auto clipped = t.photo(3, 39, 100, {0, 0, 120, 60});
         clipped->setIsClippingMaskLayer(true);
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 70), base, clipped, t.photo(4, 44, 60)});
         return clipped;
     },
     false, 1, 0},
    {"in a group that passes through",
     [](LiveEdit& t) {
         auto moved = t.photo(3, 37, 100, {20, 20, 140, 80});
         auto g = t.group(63, 100);
         t.stack(g, {t.photo(2, 44, 80), moved, t.photo(4, 40, 70)});
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 20, 90), g});
         return moved;
     },
     false, 1, 0},
    {"floating content over its layer",
     [](LiveEdit& t) {
         auto source = t.photo(2, 44, 90);
         // The floating content is attached to its layer and is not a sublayer of the tree. The
         // builder returns the layer that owns it, since that is what the renderer is expected to
         // name as the live edit layer.
         auto content = IMSelectionMoveLayer::initWithWandContainer(
             holderOfSize(60, 40, bgra(200, 40, 90, 230)), IMSelectionMoveLayer::contentLayerName);
         content->setLayerOrigin({50, 30});
         source->_setAttachedSelectionMoveLayer(content);
         auto masked = t.photo(4, 39, 80);
         masked->setLayerMask(solidMask({0, 0, kWidth, kHeight}, 90, 0));
         t.stack(t.root(), {t.photo(0, 39, 100), t.photo(1, 37, 80), source, masked});
         return source;
     },
     true, 1, 1},
};

// Moves the layer (or its floating content) by (dx, dy) as a drag step does.
void moveBy(const IMBitmapLayer::Pointer& layer, bool floating, double dx, double dy)
{
    // Both branches are converted to the base pointer so that the conditional has one type. With
    // `floating` set, the owning layer keeps its place and its content alone moves.
    const IMBaseLayer::Pointer moved =
        floating ? IMBaseLayer::Pointer(layer->_attachedSelectionMoveLayer()) : IMBaseLayer::Pointer(layer);
    // The step is added to the present origin, so steps add up: five of (7, -3) take a layer from
    // (40, 20) to (75, 5).
    const platform::Point origin = moved->layerOrigin();
    moved->setLayerOrigin({origin.x + dx, origin.y + dy});
}

TEST_F(LiveEdit, AMovedLayerIsDrawnAnewBetweenTheKeptComposites)
{
    for (const MoveStack& stack : kMoveStacks) {
        for (const float zoom : {1.0f, 0.5f, 0.75f, 2.0f}) {
            root()->removeAllSublayers();
            const IMBitmapLayer::Pointer moved = stack.build(*this);
            const std::string what = std::string(stack.name) + ", zoom " + std::to_string(zoom);
            const ci::Rect part{16, 8, 200, 100};
            // This gives the renderer a state to compare with; in step 0 the origin is then the
            // one thing that differs from the redraw before.
            redraw(zoom, part, what + ", before the drag");
            for (int i = 0; i < 5; ++i) {
                moveBy(moved, stack.floating, 7, -3);
                redraw(zoom, part, what + ", step " + std::to_string(i));
            }
            EXPECT_EQ(renderer->_liveEditLayer(), moved) << what;
            EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), stack.levels) << what;
            EXPECT_EQ(renderer->_liveEditKeptLayerCount(), stack.above) << what;
            // Beyond the canvas and back: the pixels stay the walk's.
            moveBy(moved, stack.floating, -400, 0);
            redraw(zoom, part, what + ", off the canvas");
            // It comes back 10 pixels lower than it left, so the picture is a new one and not a
            // repeat of the last drag step.
            moveBy(moved, stack.floating, 400, 10);
            redraw(zoom, part, what + ", back");

            // The drag over, the view drawn again as it was.
            redraw(zoom, part, what + ", after the drag");
            EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), stack.levels) << what;
        }
    }
}

TEST_F(LiveEdit, WhatDropsAMovedLayersKeptComposites)
{
    struct Change {
        const char* name;
        std::function<void(LiveEdit&, const IMBitmapLayer::Pointer& moved, const IMBitmapLayer::Pointer& beneath,
                           const IMGroupLayer::Pointer& above)>
            apply;
    };
    const Change changes[] = {
        {"a second layer moved with it",
         [](LiveEdit&, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) {
             // Both layers move within one redraw. `beneath` is part of the kept backdrop, so that
             // backdrop is out of date even though each layer changed its origin alone.
             moveBy(m, false, 2, 2);
             moveBy(b, false, 2, 2);
         }},
        {"pixels of the layer beneath",
         [](LiveEdit&, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) {
             for (int x = 0; x < 100; ++x)
                 setPixel(b->layerPixelsHolder(), x, 40, bgra(255, 255, 0, 255));
             b->setDirty(true);
             moveBy(m, false, 2, 2);
         }},
        {"a layer in the group above",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer& g) {
             // The front sublayer is the group's top child. Its change makes the kept image of the
             // group above the moved layer stale, not the backdrop beneath.
             g->sublayers().front()->setOpacity(40);
             moveBy(m, false, 2, 2);
             (void)t;
         }},
        {"the group above hidden",
         [](LiveEdit&, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer& g) {
             g->setVisible(false);
             moveBy(m, false, 2, 2);
         }},
        {"a layer added",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer&) {
             // The root holds the group at 0 and the moved layer at 1, so the new layer goes
             // between them, above the moved one.
             t.root()->insertSublayer(t.photo(5, 44, 100), 1);
             moveBy(m, false, 2, 2);
         }},
        {"the moved layer removed",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer&) {
             t.root()->removeSublayer(m);
         }},
        {"an editor attached to another layer",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer& b, const IMGroupLayer::Pointer&) {
             // The fixture's `edited` and `holder` now refer to the layer beneath, so
             // nextContent() gives that layer an image and marks it dirty in the same step as the
             // move.
             t.attachEditor(b);
             t.nextContent();
             moveBy(m, false, 2, 2);
         }},
        {"the canvas size",
         [](LiveEdit& t, const IMBitmapLayer::Pointer& m, const IMBitmapLayer::Pointer&, const IMGroupLayer::Pointer&) {
             t.model->setImageSize({kWidth, kHeight - 20});
             moveBy(m, false, 2, 2);
         }},
    };
    for (const Change& change : changes) {
        makeModel(kWidth, kHeight);
        auto beneath = photo(1, 37, 100);
        auto moved = photo(3, 39, 80, {30, 20, 150, 90});
        auto g = group(39, 90);
        stack(g, {photo(4, 40, 100), photo(5, 33, 70)});
        stack(root(), {photo(0, 39, 100), beneath, moved, g});
        const std::string what = change.name;
        redraw(1.0f, all, what);
        for (int i = 0; i < 3; ++i) {
            moveBy(moved, false, 3, 1);
            redraw(1.0f, all, what + ", step " + std::to_string(i));
        }
        ASSERT_EQ(renderer->_liveEditKeptBackdropCount(), 1u) << what;
        // One kept image above: the group, which is the sole layer over the moved one. Both counts
        // must stand before the change, or the zeros after it would mean nothing.
        ASSERT_EQ(renderer->_liveEditKeptLayerCount(), 1u) << what;
        change.apply(*this, moved, beneath, g);
        redraw(1.0f, all, what + ", after");
        EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u) << what;
        EXPECT_EQ(renderer->_liveEditKeptLayerCount(), 0u) << what;
        // This ends the edit that one entry starts, so the last steps are a plain drag again. In
        // the other entries `beneath` has no editor to detach.
        edited.reset();
        beneath->setLayerEditor(nullptr);
        for (int i = 0; i < 3; ++i) {
            // The steps go back in x but on downwards in y, so they do not retrace the drag. Where
            // the layer was removed from the root, this moves a layer outside the tree and the
            // view must not change.
            moveBy(moved, false, -3, 1);
            redraw(1.0f, all, what + ", moved again " + std::to_string(i));
        }
    }
}

TEST_F(LiveEdit, AnyLayerChangedAloneIsDrawnAnew)
{
    // Pixels painted into one layer redraw after redraw: only it is drawn.
    auto painted = photo(2, 44, 80);
    stack(root(), {photo(0, 39, 100), photo(1, 37, 70), painted, photo(3, 39, 60)});
    redraw(1.0f, all, "first");
    for (int i = 0; i < 4; ++i) {
        // The strokes lie 10 rows apart, at rows 30, 40, 50 and 60, and the earlier ones stay.
        // Drawing the layer from stale pixels would lose the latest stroke.
        for (int x = 0; x < 60; ++x)
            setPixel(painted->layerPixelsHolder(), 20 + x, 30 + 10 * i, bgra(10, 200, 30, 255));
        painted->setDirty(true);
        redraw(1.0f, all, "stroke " + std::to_string(i));
    }
    // No editor is attached and no origin changes here: being the one layer that differs from
    // redraw to redraw is enough to make it the live edit layer.
    EXPECT_EQ(renderer->_liveEditLayer(), painted);
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 1u);
    // A group changed alone is not a live edit: its children would be kept.
    auto g = group(39, 100);
    stack(g, {photo(4, 39, 100)});
    // The group goes on top of the four layers already in the root, so there would be something
    // beneath it to keep.
    stack(root(), {g});
    redraw(1.0f, all, "group added");
    // Three changes in a row would be enough for a single layer to have its backdrop kept, so the
    // null layer and the 0 below come from it being a group.
    for (const std::int32_t opacity : {90, 80, 70}) {
        g->setOpacity(opacity);
        redraw(1.0f, all, "group opacity " + std::to_string(opacity));
    }
    EXPECT_EQ(renderer->_liveEditLayer(), nullptr);
    EXPECT_EQ(renderer->_liveEditKeptBackdropCount(), 0u);
}

} // namespace
}  // namespace ZVRendererLiveEditTest
} // namespace rendertest
