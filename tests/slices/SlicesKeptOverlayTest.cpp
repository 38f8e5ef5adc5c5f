// The slices' outlines and previews kept between frames: a kept frame has
// the bytes of one drawn afresh, a frame that only redraws the canvas draws
// neither overlay again, and each change the overlays show draws them again.

#include "SlicesCanvasTestSupport.h"

#include "slices/ZVSlicesPreviewOverlayDelegate.h"
#include "window/ZVCenteringClipView.h"

namespace SlicesKeptOverlayTest {

namespace {

using namespace slicestest;

const QRgb kBlue = qRgb(0, 0, 255);

QVariantMap png24() { return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}}; }

class SlicesKeptOverlayTest : public SlicesCanvasFixture {
protected:
    void TearDown() override
    {
        ZVKeptOverlay::setKeepingEnabled(true);
        SlicesCanvasFixture::TearDown();
    }

    // A red image larger than the window, with named, selected and
    // nameless slices in the visible area, two of them previewed; covered,
    // under a previewed slice covering the image.
    void openScene(float zoom = 1, bool covered = false)
    {
        open({900, 800}, zoom, {500, 400}, qRgb(255, 0, 0));
        controller->imageChanged(nullptr);
        if (covered)
            add({0, 0, 900, 800}, QStringLiteral("All"), png24());
        // The visible area's top-left corner in image pixels.
        const platform::Rect v = view->visibleRect();
        const double left = std::ceil(v.origin.x / zoom);
        const double top = std::ceil((view->frame().size.height - platform::maxY(v)) / zoom);
        const auto at = [&](double x, double y, double w, double h) { return platform::Rect{left + x, top + y, w, h}; };
        a = add(at(10, 10, 100, 30), QStringLiteral("A"), png24());
        b = add(at(60, 20, 120, 90), QStringLiteral("B"), png24());
        add(at(200, 50, 40, 40), QString(""));
        add(at(30, 150, 200, 40), QStringLiteral("Wide"));
        slices->selectSlice(b, false);
        slices->enablePreview();
        slices->showPreviewIfEnabled();
        grab();
    }
    ZVSlicesPreviewOverlayDelegate* overlay() const
    {
        return dynamic_cast<ZVSlicesPreviewOverlayDelegate*>(chain()->delegateWithName(ZVSlicesController::slicesPreviewName));
    }
    // The canvas turns blue without the previews being encoded again.
    void repaintCanvas(QRgb color)
    {
        replaceLayer(color);
        slices->ignoreNextRedraw();
        controller->imageChanged(nullptr);
    }
    // The frame drawn now with nothing kept.
    QImage freshFrame()
    {
        ZVKeptOverlay::setKeepingEnabled(false);
        const QImage fresh = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        ZVKeptOverlay::setKeepingEnabled(true);
        return fresh;
    }
    int outlineDraws() const { return slices->keptOverlay().redrawCount(); }
    int previewDraws() const { return overlay()->keptOverlay().redrawCount(); }

    ZVSliceRecord::Pointer a, b;
};

TEST_F(SlicesKeptOverlayTest, AKeptFrameHasTheBytesOfOneDrawnAfresh)
{
    struct Case {
        float zoom;
        bool covered;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0.5f, false}, Case{1, true}, Case{0.5f, true}}) {
        const float zoom = c.zoom;
        SCOPED_TRACE(testing::Message() << zoom << (c.covered ? " covered" : ""));
        openScene(zoom, c.covered);
        ASSERT_TRUE(overlay());
        ASSERT_TRUE(slices->keptOverlay().isKept());
        ASSERT_TRUE(overlay()->keptOverlay().isKept());
        // Previews over the whole view are kept as opaque pixels, copied.
        EXPECT_EQ(overlay()->keptOverlay().isKeptOpaque(), c.covered);
        const int outlines = outlineDraws(), previews = previewDraws();
        EXPECT_EQ(frame, freshFrame());
        const QImage red = frame;

        // Only the canvas changes: both overlays come from what was kept.
        repaintCanvas(kBlue);
        grab(QStringLiteral("slices-kept-zoom-%1%2.png").arg(zoom).arg(c.covered ? "-covered" : ""));
        EXPECT_EQ(outlineDraws(), outlines);
        EXPECT_EQ(previewDraws(), previews);
        // Opaque previews over the whole view hide the canvas.
        EXPECT_EQ(frame == red, c.covered);
        EXPECT_EQ(frame, freshFrame());
        documents.clear();
    }
}

TEST_F(SlicesKeptOverlayTest, EachChangeTheOverlaysShowDrawsThemAgain)
{
    struct Case {
        const char* change;
        std::function<void()> make;
        bool outlines, previews; // drawn again
    };
    const Case cases[] = {
        {"the canvas only", [this] { repaintCanvas(kBlue); }, false, false},
        {"a slice moved", [this] { slices->moveSlice(a, {a->rect.origin.x + 10, a->rect.origin.y + 5}); }, true,
         false},
        // The new slice comes with a preview of its own.
        {"a slice added",
         [this] { add({b->rect.origin.x + 200, b->rect.origin.y + 150, 50, 50}, QStringLiteral("New")); }, true,
         true},
        {"a slice removed", [this] { slices->removeSlices({a}, false); }, true, true},
        {"the selection", [this] { slices->selectSlice(a, true); }, true, false},
        {"a name",
         [this] {
             a->name = QStringLiteral("Renamed");
             slices->sliceSettingsChanged(a);
         },
         true, false},
        {"the slice colour",
         [] {
             platform::UserDefaults::standardUserDefaults().setObject(
                 platform::archiveColor({platform::DeviceRGBColorSpace, 1, 0, 1, 1}), "ZVSlicesColorKey");
         },
         true, false},
        {"the zoom",
         [this] {
             view->setZoom(2);
             view->updateFrameWithNewZoomValue();
         },
         true, true},
        {"the scroll",
         [this] {
             ZVCenteringClipView* clip = controller->clipView();
             clip->scrollToPoint(clip->constrainScrollPoint({40, 30}));
         },
         true, true},
        {"the visible area", [this] { window->resize(560, 430); }, true, true},
        {"a preview encoded again",
         [this] {
             replaceLayer(kBlue);
             controller->imageChanged(nullptr);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        openScene();
        ASSERT_TRUE(overlay());
        const int outlines = outlineDraws(), previews = previewDraws();
        c.make();
        QCoreApplication::processEvents();
        grab();
        EXPECT_EQ(outlineDraws() > outlines, c.outlines);
        EXPECT_EQ(previewDraws() > previews, c.previews);
        EXPECT_EQ(frame, freshFrame());
        platform::UserDefaults::standardUserDefaults().setObject(
            platform::archiveColor({platform::DeviceRGBColorSpace, 0, 1, 0, 1}), "ZVSlicesColorKey");
        documents.clear();
    }
}

TEST_F(SlicesKeptOverlayTest, TranslucentDrawingIsNotKept)
{
    openScene();
    platform::UserDefaults::standardUserDefaults().setObject(
        platform::archiveColor({platform::DeviceRGBColorSpace, 0, 1, 0, 0.5}), "ZVSlicesColorKey");
    grab();
    EXPECT_FALSE(slices->keptOverlay().isKept());
    EXPECT_TRUE(overlay()->keptOverlay().isKept());
    EXPECT_EQ(frame, freshFrame());
    // The colour is cached until a controller hears of its change.
    platform::UserDefaults::standardUserDefaults().setObject(
        platform::archiveColor({platform::DeviceRGBColorSpace, 0, 1, 0, 1}), "ZVSlicesColorKey");
}

} // namespace

}  // namespace SlicesKeptOverlayTest
