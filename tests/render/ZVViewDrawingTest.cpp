#include "ViewTestSupport.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/ZVLayerEditor.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QTest>

#include <cmath>

namespace ZVViewDrawingTest {

namespace {

using namespace viewtest;
using rendertest::bgra;

class ZVViewDrawing : public ViewFixture {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;

    // A document with opaque, translucent and empty parts, so that the
    // checkerboard shows through: a half-transparent red band at the top, an
    // opaque blue square, a green square at 50 % opacity over both and a
    // one-pixel white dot at the canvas's bottom-left corner.
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (!canShowOpenGL())
            GTEST_SKIP() << "needs a display with OpenGL";
    }

    void makeDocument()
    {
        makeView({kWidth, kHeight}, {kWidth, kHeight}, false);
        auto root = model->rootLayer();
        root->insertSublayer(rendertest::solidLayer({0, 0, 128, 40}, bgra(128, 0, 0, 128)), 0);
        root->insertSublayer(rendertest::solidLayer({20, 24, 40, 40}, bgra(0, 0, 255, 255)), 0);
        root->insertSublayer(rendertest::solidLayer({44, 10, 50, 70}, bgra(0, 200, 0, 255), 39, 50), 0);
        root->insertSublayer(rendertest::solidLayer({0, 95, 1, 1}, bgra(255, 255, 255, 255)), 0);
    }

    // A live edit of `edited`: a holder showing `patch` over it, clipped to
    // the canvas and the layer.
    static IMCIImageHolderLayer::Pointer editWithPatch(const IMBitmapLayer::Pointer& edited, const ci::Image& patch)
    {
        auto holder = IMCIImageHolderLayer::create();
        holder->setCompositeOperator(39);
        holder->setOpacity(100);
        holder->setCIImage(patch);
        auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
        editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
        editor->setLayer(holder);
        edited->setLayerEditor(editor);
        return holder;
    }

    // The canvas as it shows after the edited layer changed.
    QImage redrawnAfterAnEditOf(const IMBitmapLayer::Pointer& edited)
    {
        edited->setDirty(true);
        view->setNeedsDisplay();
        return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    void showAtZoom(float zoom)
    {
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        const platform::Size size = view->frame().size;
        view->resize(int(size.width), int(size.height));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setNeedsDisplay();
    }

    // What the canvas should show: the renderer's composite at the zoom, at
    // view resolution, over the checkerboard anchored at the top-left corner.
    QImage expectedCanvas(float zoom)
    {
        const platform::Size size = view->frame().size;
        const int w = int(size.width), h = int(size.height);
        auto* renderer = static_cast<ZVRenderer*>(model->renderer());
        ci::Image composite = renderer->viewImageForVisibleRect({0, 0, double(kWidth), double(kHeight)}, zoom);
        if (zoom != 1.0f)
            composite = composite.imageByApplyingTransform(
                ci::AffineTransform::scale(zoom, zoom), zoom > 1.5f ? ci::Sampling::Nearest : ci::Sampling::Linear);
        std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 0);
        ci::Context().render(composite, rgba.data(), std::ptrdiff_t(w) * 4, ci::Rect(0, 0, w, h),
                             ci::PixelFormat::RGBA8);
        const QImage& checker = view->checkerImage();
        QImage expected(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                const int grey = checker.pixelColor(x % 32, y % 32).red();
                auto over = [&](int c) { return int(std::lround(p[c] + grey * (1.0 - p[3] / 255.0))); };
                expected.setPixel(x, y, qRgb(over(0), over(1), over(2)));
            }
        }
        return expected;
    }

    static int largestDifference(const QImage& a, const QImage& b)
    {
        EXPECT_EQ(a.size(), b.size());
        int largest = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        }
        return largest;
    }
};

TEST_F(ZVViewDrawing, TheCanvasShowsTheRenderersCompositeOverTheCheckerboard)
{
    makeDocument();
    for (const float zoom : {0.25f, 1.0f, 2.0f}) {
        showAtZoom(zoom);
        const QImage shown = view->grabFramebuffer();
        const QImage expected = expectedCanvas(zoom);
        EXPECT_LE(largestDifference(shown.convertToFormat(QImage::Format_RGB32), expected), 2) << zoom;
        EXPECT_TRUE(zvtest::saveScreenshot(shown, QStringLiteral("canvas-zoom-%1.png").arg(int(zoom * 100))));
    }
    // At zoom 2 each image pixel is a hard-edged 2 × 2 square: the white dot
    // at the bottom-left corner.
    const QImage shown = view->grabFramebuffer();
    EXPECT_EQ(shown.pixel(0, 191), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(1, 190), qRgb(255, 255, 255));
    EXPECT_NE(shown.pixel(2, 191), qRgb(255, 255, 255));
}

// Bit for bit: the view's own render, each pixel short of opaque over its
// grey in integers, the opaque ones as they are, wherever the runs of each
// kind start and end (the document's edges fall at every place in a group
// of eight pixels, and a one-pixel gap parts two opaque squares).
TEST_F(ZVViewDrawing, OnlyPixelsShortOfOpaqueTakeTheCheckerboardBitForBit)
{
    makeDocument();
    for (const platform::Rect& square : {platform::Rect{64, 84, 7, 6}, platform::Rect{72, 84, 8, 6}})
        model->rootLayer()->insertSublayer(rendertest::solidLayer(square, bgra(200, 100, 0, 255)), 0);
    for (const float zoom : {0.25f, 1.0f}) {
        showAtZoom(zoom);
        const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const int w = shown.width(), h = shown.height();
        ci::Image composite = static_cast<ZVRenderer*>(model->renderer())
                                  ->viewImageForVisibleRect({0, 0, double(kWidth), double(kHeight)}, zoom);
        if (zoom != 1.0f)
            composite = composite.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom), ci::Sampling::Linear);
        std::vector<std::uint8_t> bgra(std::size_t(w) * std::size_t(h) * 4, 0);
        view->ciContext().render(composite, bgra.data(), std::ptrdiff_t(w) * 4, ci::Rect(0, 0, w, h),
                                 ci::PixelFormat::BGRA8);
        const QImage& checker = view->checkerImage();
        int differing = 0, translucent = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = bgra.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                const int under = checker.pixelColor(x % 32, y % 32).red() * (255 - p[3]);
                translucent += p[3] != 255;
                const auto over = [&](int c) { return p[3] == 255 ? p[c] : std::min(255, p[c] + (under + 127) / 255); };
                differing += shown.pixel(x, y) != qRgb(over(2), over(1), over(0));
            }
        }
        EXPECT_GT(translucent, 0) << zoom;
        EXPECT_EQ(differing, 0) << zoom;
    }
}

TEST_F(ZVViewDrawing, NearestSamplingStartsAboveZoomOnePointFive)
{
    makeDocument();
    // View pixel 1 of the bottom row: its centre is at image x 1.0 at zoom
    // 1.5 (blended with its neighbour), at 0.993 at 1.51 (the white dot).
    showAtZoom(1.5f);
    const QImage smooth = view->grabFramebuffer();
    EXPECT_NE(smooth.pixel(1, smooth.height() - 1), qRgb(255, 255, 255));
    showAtZoom(1.51f);
    const QImage hard = view->grabFramebuffer();
    EXPECT_EQ(hard.pixel(1, hard.height() - 1), qRgb(255, 255, 255));
}

TEST_F(ZVViewDrawing, ACanvasEndingInsideADrawablePixelShowsItTheSameWayUp)
{
    makeDocument();
    // At 1.51 the canvas is 193.28 x 144.96: a drawable of whole canvas
    // pixels, then one a pixel larger each way, where the canvas's right and
    // top edges fall inside its last column and row.
    showAtZoom(1.51f);
    const QImage whole = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    view->resize(whole.width() + 1, whole.height() + 1);
    view->setNeedsDisplay();
    const QImage larger = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(larger.height(), whole.height() + 1);
    EXPECT_EQ(larger.pixel(1, larger.height() - 1), qRgb(255, 255, 255));
    // Inside the opaque blue square both show the same pixels at the same
    // view rows (y up): row r is whole's row h - 1 - r and larger's row h - r.
    int differences = 0;
    for (int r = 50; r < 96; ++r)
        for (int x = 32; x < 88; ++x)
            differences += whole.pixel(x, whole.height() - 1 - r) != larger.pixel(x, larger.height() - 1 - r);
    EXPECT_EQ(differences, 0);
    const QRgb blue = larger.pixel(40, larger.height() - 1 - 70);
    EXPECT_GT(qBlue(blue), 240);
    EXPECT_LT(qRed(blue) + qGreen(blue), 20);
}

TEST_F(ZVViewDrawing, OnlyTheDirtyPartIsRedrawn)
{
    makeDocument();
    showAtZoom(1.0f);
    view->grabFramebuffer();
    // A change the view is not told of shows only where it is marked.
    model->rootLayer()->insertSublayer(rendertest::solidLayer({0, 0, 128, 96}, bgra(255, 255, 0, 255)), 0);
    view->markAsNeedsDisplayInImageRect({10, 10, 20, 20}); // image coordinates, y up
    const QImage shown = view->grabFramebuffer();
    EXPECT_EQ(shown.pixel(15, 96 - 15), qRgb(255, 255, 0));
    EXPECT_NE(shown.pixel(40, 96 - 40), qRgb(255, 255, 0));
    EXPECT_NE(shown.pixel(5, 96 - 5), qRgb(255, 255, 0));
}

// The paint events a widget gets.
class PaintRegions : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(ZVViewDrawing, ARedrawRequestSendsTheWindowOnlyItsPartAndTheRestStays)
{
    makeDocument();
    showAtZoom(1.0f);
    const QImage before = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCoreApplication::processEvents();
    PaintRegions regions;
    view->installEventFilter(&regions);
    model->rootLayer()->insertSublayer(rendertest::solidLayer({0, 0, 128, 96}, bgra(255, 255, 0, 255)), 0);
    view->markAsNeedsDisplayInImageRect({10, 10, 20, 20}); // image coordinates, y up
    QTRY_VERIFY(!regions.painted.isEmpty());
    view->removeEventFilter(&regions);
    // Widget rows go down: image rows 10 ... 29 are widget rows 66 ... 85.
    EXPECT_EQ(regions.painted, QRegion(10, 66, 20, 20));
    // A part the window asks for again, with nothing marked, shows the kept pixels.
    const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(view->renderedRects().empty());
    for (const QPoint p : {QPoint(15, 70), QPoint(40, 56), QPoint(5, 91), QPoint(100, 20)})
        EXPECT_EQ(shown.pixel(p), p == QPoint(15, 70) ? qRgb(255, 255, 0) : before.pixel(p)) << p.x() << " " << p.y();
}

TEST_F(ZVViewDrawing, AChangeOverMostOfTheViewRedrawsAllOfIt)
{
    makeDocument();
    showAtZoom(1.0f);
    view->grabFramebuffer();
    const platform::Rect v = view->visibleRect();
    const struct {
        platform::Rect marked; // image coordinates, y up
        std::vector<platform::Rect> rendered;
    } cases[] = {
        {{0, 0, 128, 48}, {v}},
        {{0, 0, 64, 96}, {v}},
        {{0, 0, 128, 47}, {{0, 0, 128, 47}}},
        {{10, 10, 20, 20}, {{10, 10, 20, 20}}},
    };
    for (const auto& c : cases) {
        view->markAsNeedsDisplayInImageRect(c.marked);
        view->grabFramebuffer();
        EXPECT_EQ(view->renderedRects(), c.rendered) << c.marked.size.width << " x " << c.marked.size.height;
    }
}

TEST_F(ZVViewDrawing, APanRendersOnlyWhatItUncoversAndShowsWhatAFullRedrawShows)
{
    makeDocument();
    for (const float zoom : {1.0f, 0.5f, 2.0f}) {
        view->setZoom(zoom);
        view->updateFrameWithNewZoomValue();
        view->resize(40, 30);
        view->setFrameOrigin({-10, -8});
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->grabFramebuffer();
        const QImage expected = expectedCanvas(zoom);
        const double frameHeight = view->frame().size.height;
        // Moves of a few pixels either way, and one farther than the view is
        // wide, so that the kept pixels are reused across the texture's edges.
        const struct {
            platform::Point origin;
            std::vector<platform::Rect> rendered;
        } pans[] = {
            {{-13, -10}, {{13, 38, 40, 2}, {50, 10, 3, 28}}},
            {{-11, -11}, {{11, 40, 40, 1}, {11, 11, 2, 29}}},
            {{-22, -17}, {{22, 41, 40, 6}, {51, 17, 11, 24}}},
            {{-6, -2}, {{6, 2, 40, 15}, {6, 17, 16, 15}}},
        };
        for (const auto& pan : pans) {
            view->setFrameOrigin(pan.origin);
            const QImage panned = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(view->renderedRects(), pan.rendered) << zoom << " " << pan.origin.x;
            const platform::Rect v = view->visibleRect();
            const QImage part = expected.copy(int(v.origin.x), int(frameHeight - platform::maxY(v)), 40, 30);
            EXPECT_LE(largestDifference(panned, part), 2) << zoom << " " << pan.origin.x;
            view->setNeedsDisplay();
            const QImage redrawn = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            const std::vector<platform::Rect> whole{v};
            EXPECT_EQ(view->renderedRects(), whole);
            EXPECT_EQ(largestDifference(panned, redrawn), 0) << zoom << " " << pan.origin.x;
        }
        // A redraw request without a move renders only what it names.
        view->markAsNeedsDisplayInImageRect({16, 8, 4, 4});
        view->grabFramebuffer();
        const std::vector<platform::Rect> marked{{16.0 * zoom, 8.0 * zoom, 4.0 * zoom, 4.0 * zoom}};
        EXPECT_EQ(view->renderedRects(), marked) << zoom;
    }
}

TEST_F(ZVViewDrawing, ALiveEditRedrawsWhatItsHolderSaysChangedAndShowsWhatAFullRedrawShows)
{
    makeDocument();
    showAtZoom(1.0f);
    // A translucent patch over the green square at 50 %, by an editor.
    const IMBitmapLayer::Pointer edited = std::dynamic_pointer_cast<IMBitmapLayer>(model->rootLayer()->sublayers()[1]);
    ASSERT_TRUE(edited);
    auto patch = [](double x, double y) {
        return ci::Image::imageWithColor(ci::Color(0.6, 0.1, 0.2, 0.7)).imageByCroppingToRect({x, y, 16, 12});
    };
    const auto holder = editWithPatch(edited, patch(30, 30));
    const platform::Rect v = view->visibleRect();
    auto redraw = [&] { return redrawnAfterAnEditOf(edited); };
    redraw();
    redraw();
    const std::vector<platform::Rect> whole{v};
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<platform::Rect> rendered;
    } cases[] = {
        {"a move the holder is told of",
         [&] { holder->setCIImage(patch(34, 28), ci::Rect(30, 28, 20, 14)); },
         {{29, 27, 22, 16}}},
        {"the same image again", [&] {}, whole},
        {"a move the holder is not told of", [&] { holder->setCIImage(patch(40, 40)); }, whole},
        {"a move with the layer's opacity changed",
         [&] {
             edited->setOpacity(60);
             holder->setCIImage(patch(38, 36), ci::Rect(38, 36, 18, 16));
         },
         whole},
        {"two moves before one redraw",
         [&] {
             holder->setCIImage(patch(20, 20), ci::Rect(20, 20, 34, 28));
             holder->setCIImage(patch(22, 20), ci::Rect(20, 20, 18, 12));
         },
         {{19, 19, 36, 30}}},
        {"a move from an image the canvas never showed",
         [&] {
             holder->setCIImage(patch(100, 80));
             holder->setCIImage(patch(114, 84), ci::Rect(100, 80, 30, 16));
         },
         whole},
        {"a move reaching past the canvas",
         [&] { holder->setCIImage(patch(118, 90), ci::Rect(114, 84, 20, 18)); },
         {{113, 83, 15, 13}}},
    };
    for (const auto& c : cases) {
        c.change();
        const QImage shown = redraw();
        EXPECT_EQ(view->renderedRects(), c.rendered) << c.name;
        // The same pixels as a new image the holder is not told of, which
        // redraws all of the view.
        holder->setCIImage(holder->ciImage().imageByCroppingToRect(ci::infiniteRect()));
        const QImage full = redraw();
        EXPECT_EQ(view->renderedRects(), whole) << c.name;
        EXPECT_EQ(largestDifference(shown, full), 0) << c.name;
    }
    edited->setLayerEditor(nullptr);
}

TEST_F(ZVViewDrawing, ZoomedOutALiveEditRedrawsAroundWhatItsHolderSaysChangedAndShowsWhatAFullRedrawShows)
{
    makeDocument();
    const IMBitmapLayer::Pointer edited = std::dynamic_pointer_cast<IMBitmapLayer>(model->rootLayer()->sublayers()[1]);
    ASSERT_TRUE(edited);
    // Odd places and sizes, so that the patch's edges fall inside view pixels.
    auto patch = [](double x, double y) {
        return ci::Image::imageWithColor(ci::Color(0.6, 0.1, 0.2, 0.7)).imageByCroppingToRect({x, y, 15, 11});
    };
    for (const float zoom : {0.5f, 0.25f}) {
        SCOPED_TRACE(zoom);
        showAtZoom(zoom);
        const auto holder = editWithPatch(edited, patch(31, 29));
        const platform::Rect v = view->visibleRect();
        auto redraw = [&] { return redrawnAfterAnEditOf(edited); };
        redraw();
        redraw();
        for (const auto& [x, y] : {std::pair{35.0, 27.0}, {38.0, 32.0}, {33.0, 33.0}}) {
            const ci::Rect last = holder->ciImage().extent();
            holder->setCIImage(patch(x, y), ci::uniteRects(last, patch(x, y).extent()));
            const QImage shown = redraw();
            // The changed part in view pixels and two more about it, within the view.
            const ci::Rect changed = ci::uniteRects(last, patch(x, y).extent());
            const platform::Rect around = platform::intersectionRect(
                v, platform::integralRect(platform::insetRect(
                       {changed.origin.x * zoom, changed.origin.y * zoom, changed.size.width * zoom,
                        changed.size.height * zoom},
                       -2, -2)));
            EXPECT_EQ(view->renderedRects(), std::vector<platform::Rect>{around}) << x;
            // The same image by way of none: the holder forgets what changed.
            const ci::Image image = holder->ciImage();
            holder->setCIImage(ci::Image());
            holder->setCIImage(image);
            const QImage full = redraw();
            EXPECT_EQ(view->renderedRects(), std::vector<platform::Rect>{v}) << x;
            EXPECT_EQ(largestDifference(shown, full), 0) << x;
        }
        edited->setLayerEditor(nullptr);
    }
}

// A live edit's content cut to the infinite rectangle shows as it did uncut
// at every zoom: here a preview made at a reduced size and enlarged (as the
// gradient tool's is), over a layer partly off the canvas, reaching past
// the canvas's bottom-left corner.
TEST_F(ZVViewDrawing, AHolderImageCutToTheInfiniteRectangleShowsAsItDidUncutAtEveryZoom)
{
    makeDocument();
    auto edited = rendertest::solidLayer({-30, 40, 90, 70}, bgra(40, 90, 160, 200));
    model->rootLayer()->insertSublayer(edited, 0);
    constexpr int w = 50, h = 40;
    std::vector<float> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float* p = pixels.data() + (std::size_t(y) * w + std::size_t(x)) * 4;
            const float a = 0.5f + 0.45f * std::sin(0.7f * float(x) + 1.3f * float(y));
            p[0] = a * (0.5f + 0.5f * std::sin(0.9f * float(x)));
            p[1] = a * float(y) / h;
            p[2] = a * (1 - float(x) / w);
            p[3] = a;
        }
    }
    const ci::Image preview = ci::Image::imageWithBitmapCopy(pixels.data(), w * 16, w, h, ci::PixelFormat::RGBAf)
                                  .imageByApplyingTransform(ci::AffineTransform::scale(2, 2))
                                  .imageByApplyingTransform(ci::AffineTransform::translation(-18, -14));
    const auto holder = editWithPatch(edited, preview);
    for (const float zoom : {1.0f, 0.7f, 0.5f, 0.25f}) {
        SCOPED_TRACE(zoom);
        showAtZoom(zoom);
        holder->setCIImage(preview);
        const QImage uncut = redrawnAfterAnEditOf(edited);
        holder->setCIImage(preview.imageByCroppingToRect(ci::infiniteRect()));
        EXPECT_EQ(largestDifference(redrawnAfterAnEditOf(edited), uncut), 0);
    }
    edited->setLayerEditor(nullptr);
}

TEST_F(ZVViewDrawing, CheckerboardFollowsThePreferences)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setInteger(2, QStringLiteral("preferences_transparency_gridSize"));
    defaults.setInteger(0, QStringLiteral("preferences_transparency_gridColor"));
    makeView({64, 64}, {64, 64}, false);
    showAtZoom(1.0f);
    const QImage shown = view->grabFramebuffer();
    // An empty document: the top-left 16 × 16 pixels grey 255, the next 16 grey 214.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(16, 0), qRgb(214, 214, 214));
    EXPECT_EQ(shown.pixel(16, 16), qRgb(255, 255, 255));

    defaults.setInteger(1, QStringLiteral("preferences_transparency_gridColor"));
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("ZVPreferencesTransparencyGridColorChangedNotification"));
    const QImage dark = view->grabFramebuffer();
    EXPECT_EQ(dark.pixel(0, 0), qRgb(169, 169, 169));
    EXPECT_EQ(dark.pixel(16, 0), qRgb(121, 121, 121));
    defaults.removeObjectForKey(QStringLiteral("preferences_transparency_gridSize"));
    defaults.removeObjectForKey(QStringLiteral("preferences_transparency_gridColor"));
}

TEST_F(ZVViewDrawing, OverlaysDrawLastWithTheImageTransform)
{
    makeDocument();
    showAtZoom(2.0f);
    view->grabFramebuffer();
    struct Marker : RecordingDelegate {
        Marker() : RecordingDelegate("marker") {}
        bool viewDrawRect(const ZVViewDrawContext& context) override
        {
            // Image pixel (0, 0) is the canvas's bottom-left pixel.
            context.painter->fillRect(QRectF(0, 0, 1, 1), Qt::magenta);
            return RecordingDelegate::viewDrawRect(context);
        }
    };
    chain->addDelegate(std::make_shared<Marker>(), 4445, QStringLiteral("GRID_TRACKER_NAME"));
    view->setNeedsDisplay();
    const QImage shown = view->grabFramebuffer();
    EXPECT_EQ(shown.pixel(0, 191), qRgb(255, 0, 255));
    EXPECT_EQ(shown.pixel(1, 190), qRgb(255, 0, 255));
    EXPECT_NE(shown.pixel(2, 189), qRgb(255, 0, 255));
}

TEST_F(ZVViewDrawing, ReadBackOfTheComposite)
{
    makeDocument();
    // The bottom-left pixel of the canvas: the white dot.
    const ZVViewBitmap corner = view->bitmapRepFromArea({0, 0, 1, 1});
    ASSERT_FALSE(corner.isNull());
    EXPECT_EQ(corner.bytesPerRow, 64);
    EXPECT_EQ(corner.bytes.left(4).toHex(), QByteArray("ffffffff"));
    EXPECT_EQ(view->bitmapRepFromArea({0, 0, 17, 2}).bytesPerRow, 128);
    EXPECT_TRUE(view->bitmapRepFromArea({0, 0, 0.5, 10}).isNull());
    // Outside every layer: zero bytes, alpha first.
    const ZVViewBitmap empty = view->bitmapRepFromArea({100, 0, 4, 4});
    EXPECT_TRUE(std::all_of(empty.bytes.begin(), empty.bytes.end(), [](char b) { return b == 0; }));

    // Without a document the bytes are zero, never left as they were.
    view->setWindowController(nullptr);
    const ZVViewBitmap none = view->bitmapRepFromArea({0, 0, 8, 8});
    EXPECT_EQ(none.bytes.size(), 64 * 8);
    EXPECT_TRUE(std::all_of(none.bytes.begin(), none.bytes.end(), [](char b) { return b == 0; }));
}

TEST_F(ZVViewDrawing, ReadBackOfTheDrawable)
{
    makeDocument();
    showAtZoom(1.0f);
    view->grabFramebuffer();
    // The top row first: drawable (0, 95) is the widget's top-left pixel.
    const ZVViewBitmap top = view->bitmapImageRepFromRect({0, 95, 2, 1});
    ASSERT_FALSE(top.isNull());
    const QImage shown = view->grabFramebuffer();
    EXPECT_EQ(qRed(shown.pixel(0, 0)), top.row(0)[0]);
    EXPECT_EQ(view->pixelValueAtX(0, 95), 0xffffffffu); // the white dot, image y down
    EXPECT_TRUE(view->bitmapImageRepFromRect({0, 0, 0.5, 1}).isNull());

    // Colour bytes 0, 126, 127 and 255 become 127, 253, 0 and 128; alpha stays.
    ZVViewBitmap bytes{2, 1, 8, QByteArray::fromHex("007e7fffff000010")};
    ZVView::shiftColorBytes(bytes);
    EXPECT_EQ(bytes.bytes.toHex(), QByteArray("7ffd00ff807f7f10"));
}

} // namespace

}  // namespace ZVViewDrawingTest
