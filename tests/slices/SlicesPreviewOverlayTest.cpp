// The optimised preview on the canvas: when the slices controller shows,
// hides and regenerates it as redraws and live operations come, and the
// overlay that draws each preview from its 64-pixel tiles.

#include "SlicesCanvasTestSupport.h"

#include "model/IMEditableLayer.h"
#include "model/ZVLayerEditor.h"
#include "render/ZVZoomLevels.h"
#include "slices/ZVSlicesPreviewOverlayDelegate.h"

namespace SlicesPreviewOverlayTest {

namespace {

using namespace slicestest;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

QVariantMap png24() { return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}}; }

class SlicesPreviewOverlayTest : public SlicesCanvasFixture {
protected:
    void openRed(platform::Size size = {100, 60})
    {
        open(size, 1, {700, 600}, kRed);
        controller->imageChanged(nullptr);
    }
    ZVSlicesPreviewOverlayDelegate* overlay() const
    {
        return dynamic_cast<ZVSlicesPreviewOverlayDelegate*>(chain()->delegateWithName(ZVSlicesController::slicesPreviewName));
    }
    // The image reported redrawn, as after an edit.
    void redraw()
    {
        document->magickWand().layersList().front()->setDirty(true);
        controller->imageChanged(nullptr);
    }
    // Whether the slice was encoded again by the action.
    bool encodes(const ZVSliceRecord::Pointer& slice, const std::function<void()>& action)
    {
        ZVSlicesController::clearPreviewDataFromSlice(slice);
        action();
        return !slice->cache.optimizedData.isEmpty();
    }
};

TEST_F(SlicesPreviewOverlayTest, ThePreviewFollowsRedrawsAndLiveOperations)
{
    openRed();
    const ZVSliceRecord::Pointer slice = add({10, 10, 40, 20}, QStringLiteral("A"), png24());
    IMMagickWand& model = document->magickWand();
    auto* layer = dynamic_cast<IMEditableLayer*>(model.layersList().front().get());
    ASSERT_TRUE(layer);

    struct Step {
        const char* event;
        std::function<void()> action;
        bool previewing, overlay, encodes;
    };
    const Step steps[] = {
        {"a redraw before the preview is on", [&] { redraw(); }, false, false, false},
        {"enabled and shown", [&] { slices->enablePreview(), slices->showPreviewIfEnabled(); }, true, true, true},
        {"a redraw", [&] { redraw(); }, true, true, true},
        {"drawing disabled, a redraw still encodes",
         [&] { slices->disablePreviewDelegateDrawing(), redraw(); }, true, true, true},
        {"drawing enabled again", [&] { slices->enablePreviewDelegateDrawing(); }, true, true, false},
        {"the redraw after ignoreNextRedraw", [&] { slices->ignoreNextRedraw(), redraw(); }, true, true, false},
        {"and the one after it", [&] { redraw(); }, true, true, true},
        {"a live operation begins", [&] { slices->previewWillBeginRealTimeOperation(); }, true, false, false},
        {"redraws during it", [&] { redraw(); }, true, false, false},
        {"it ends", [&] { slices->previewDidEndRealTimeOperation(); }, true, true, true},
        {"a live layer editor", [&] { layer->setLayerEditor(ZVLayerEditor::create()), redraw(); }, true, false, false},
        {"the editor goes", [&] { layer->setLayerEditor(nullptr), redraw(); }, true, true, true},
        {"an overlay layer", [&] { model.setOverlayLayer(model.layersList().front()), redraw(); }, true, false, false},
        {"the overlay layer goes", [&] { model.setOverlayLayer(nullptr), redraw(); }, true, true, true},
        {"disabled", [&] { slices->disablePreview(); }, false, false, false},
        {"a redraw while disabled", [&] { redraw(); }, false, false, false},
        {"enabled again, shown without regenerating",
         [&] { slices->enablePreview(), slices->showPreviewIfEnabledRegenerateSlices(false); }, true, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        EXPECT_EQ(encodes(slice, step.action), step.encodes);
        EXPECT_EQ(slices->isPreviewing(), step.previewing);
        EXPECT_EQ(overlay() != nullptr, step.overlay);
    }

    // Shown again while installed: the same overlay, only redisplayed.
    const ZVSlicesPreviewOverlayDelegate* installed = overlay();
    EXPECT_FALSE(encodes(slice, [&] { slices->showPreviewIfEnabledRegenerateSlices(false); }));
    EXPECT_EQ(overlay(), installed);
}

TEST_F(SlicesPreviewOverlayTest, AZoomRedrawsTheImageWithoutRegeneratingThePreviews)
{
    openRed();
    const ZVSliceRecord::Pointer slice = add({10, 10, 40, 20}, QStringLiteral("A"), png24());
    slices->enablePreview();
    slices->showPreviewIfEnabled();
    ZVZoomLevels& zoom = ZVZoomLevels::sharedInstance();
    EXPECT_FALSE(encodes(slice, [&] {
        zoom._actuallyZoomView(*view, 2, {50, 30}, {50, 30});
        ASSERT_TRUE(zoom.hasPendingRedraw());
        zoom._autoZoomRedrawCheck();
    }));
    EXPECT_EQ(view->zoom(), 2);
    EXPECT_TRUE(overlay());
    // That zoom redrew no layer, so no redraw was reported: the skip ends
    // with the turn, and the next edit regenerates again.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_TRUE(encodes(slice, [&] { redraw(); }));
}

TEST_F(SlicesPreviewOverlayTest, ACropInProgressHidesThePreview)
{
    openRed();
    const ZVSliceRecord::Pointer slice = add({10, 10, 40, 20}, QStringLiteral("A"), png24());
    slices->enablePreview();
    slices->showPreviewIfEnabled();
    // A crop operation's delegate, as the crop tool installs it.
    chain()->addDelegate(std::make_shared<ZVViewInterfaceProtocol>(), 5000, ZVView::cropOperationName);
    ASSERT_TRUE(view->hasCropInProgress());
    EXPECT_FALSE(encodes(slice, [&] { redraw(); }));
    EXPECT_FALSE(overlay());
}

TEST_F(SlicesPreviewOverlayTest, PreviewsAreCutIntoTilesWithTransparentPadding)
{
    QImage picture(100, 30, QImage::Format_RGB32);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 30; ++y)
            picture.setPixel(x, y, qRgb(x, y, 7));
    int count = 0;
    const std::vector<QImage> tiles =
        ZVSlicesPreviewOverlayDelegate::createTiledTexturesFromCGImage(picture, 64, &count);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(tiles.size(), 2u);
    for (const QImage& tile : tiles)
        EXPECT_EQ(tile.size(), QSize(64, 64));
    EXPECT_EQ(tiles[0].pixel(63, 29), qRgb(63, 29, 7));
    EXPECT_EQ(tiles[1].pixel(0, 0), qRgb(64, 0, 7));
    EXPECT_EQ(tiles[1].pixel(35, 29), qRgb(99, 29, 7));
    EXPECT_EQ(qAlpha(tiles[1].pixel(36, 0)), 0);
    EXPECT_EQ(qAlpha(tiles[0].pixel(0, 30)), 0);
    EXPECT_TRUE(ZVSlicesPreviewOverlayDelegate::createTiledTexturesFromCGImage({}, 64, &count).empty());
    EXPECT_EQ(count, 0);
}

TEST_F(SlicesPreviewOverlayTest, ThePreviewIsDrawnAtItsEncodedAreaUnderTheOutlines)
{
    openRed({140, 60});
    const ZVSliceRecord::Pointer slice = add({10, 10, 100, 30}, QStringLiteral("A"), png24());
    slices->deselect();
    slices->enablePreview();
    slices->showPreviewIfEnabled();
    // The canvas turns blue; its next redraw is not reported, so the
    // previews stay red.
    replaceLayer(kBlue);
    slices->ignoreNextRedraw();
    controller->imageChanged(nullptr);
    grab(QStringLiteral("slices-preview.png"));
    // The canvas's own blue, in the display's colours, outside the slice.
    const QRgb canvasBlue = at(135, 5);
    const ZVSlicesPreviewOverlayDelegate::TextureCacheEntry* entry = overlay()->textureCacheForSlice(*slice);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->count, 2);
    EXPECT_TRUE(slice->cache.hasOpenGLCache);
    // The preview's second tile is drawn 36 pixels wide: up to x = 109.
    EXPECT_EQ(at(60, 35), kRed);
    EXPECT_EQ(at(109, 35), kRed);
    EXPECT_EQ(at(111, 35), canvasBlue);
    EXPECT_EQ(at(60, 45), canvasBlue);
    // The outline lies over the preview.
    EXPECT_EQ(at(10, 35), kSliceGreen);
    EXPECT_EQ(at(110, 35), kSliceGreen);

    // A moved slice keeps showing its preview where it was encoded.
    slices->moveSlice(slice, {30, 20});
    grab(QStringLiteral("slices-preview-moved.png"));
    EXPECT_EQ(at(15, 15), kRed);
    EXPECT_EQ(at(112, 45), canvasBlue);

    // Encoded again: new tiles, at the new place, of the blue canvas.
    const qint64 firstTile = entry->names.front().cacheKey();
    redraw();
    grab();
    entry = overlay()->textureCacheForSlice(*slice);
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->names.front().cacheKey(), firstTile);
    EXPECT_EQ(at(15, 15), canvasBlue);
    EXPECT_NE(at(60, 35), kRed);
    EXPECT_EQ(qBlue(at(60, 35)), 255);

    // Drawing disabled: the canvas shows through.
    replaceLayer(kRed);
    slices->ignoreNextRedraw();
    controller->imageChanged(nullptr);
    slices->disablePreviewDelegateDrawing();
    grab();
    EXPECT_EQ(at(60, 35), at(135, 5));
    EXPECT_NE(at(60, 35), kBlue);
    slices->enablePreviewDelegateDrawing();
    grab();
    EXPECT_EQ(at(60, 35), kBlue);
}

TEST_F(SlicesPreviewOverlayTest, TheDocumentsPreviewSettingOffRemovesTheTilesAndOnRegeneratesThem)
{
    openRed();
    const ZVSliceRecord::Pointer a = add({0, 0, 50, 30}, QStringLiteral("A"), png24());
    const ZVSliceRecord::Pointer b = add({50, 30, 50, 30}, QStringLiteral("B"), png24());
    slices->enablePreview();
    slices->showPreviewIfEnabled();
    grab();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->texturesCache().size(), 2u);

    // What the slice tool does when "ZVSlicesPreviewEnabledKey" turns off, and on.
    document->setRulersValue(false, "ZVSlicesPreviewEnabledKey");
    slices->disablePreviewDelegateDrawing();
    slices->hidePreview();
    EXPECT_FALSE(overlay());
    document->setRulersValue(true, "ZVSlicesPreviewEnabledKey");
    slices->enablePreviewDelegateDrawing();
    ZVSlicesController::clearPreviewDataFromSlice(a);
    ZVSlicesController::clearPreviewDataFromSlice(b);
    slices->showPreviewIfEnabled();
    EXPECT_FALSE(a->cache.optimizedData.isEmpty());
    EXPECT_FALSE(b->cache.optimizedData.isEmpty());
    grab();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->texturesCache().size(), 2u);

    // A removed slice's tiles leave at the next frame.
    slices->removeSlices({b}, false);
    grab();
    EXPECT_EQ(overlay()->texturesCache().size(), 1u);
    EXPECT_TRUE(overlay()->textureCacheForSlice(*a));
}

} // namespace

}  // namespace SlicesPreviewOverlayTest
