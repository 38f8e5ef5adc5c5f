// A move-tool drag hides the slices' optimised preview from mouse-down to
// mouse-up and regenerates it at mouse-up.

#include "MoveToolTestSupport.h"

#include "slices/ZVSlicesController.h"
#include "support/SlicesControllerInstalled.h"
#include "window/ZVViewInterfaceController.h"

namespace MoveToolSlicesPreviewTest {

using namespace movetooltest;

namespace {

class MoveToolSlicesPreview : public MoveToolFixture {
protected:
    void SetUp() override
    {
        MoveToolFixture::SetUp();
        if (IsSkipped())
            return;
        // Installed before the test makes its document, and removed again before the base
        // tear-down.
        m_installed = std::make_unique<SlicesControllerInstalled>();
    }
    void TearDown() override
    {
        m_installed.reset();
        MoveToolFixture::TearDown();
    }
    bool overlayShown() const
    {
        // The preview is drawn by a delegate registered under this name, so its presence stands
        // for the overlay being shown.
        return controller->viewInterfaceController()->hasDelegateWithName(ZVSlicesController::slicesPreviewName);
    }

private:
    std::unique_ptr<SlicesControllerInstalled> m_installed;
};

TEST_F(MoveToolSlicesPreview, ADragHidesThePreviewUntilItsMouseUpRegeneratesIt)
{
    // The layer lies wholly inside the slice, before the drag and after it: moved to (20, 15) it
    // ends at (60, 45) in a 60 × 50 slice. Only its position can change the preview.
    const IMBitmapLayer::Pointer layer = solid(QStringLiteral("Layer"), {10, 10, 40, 30});
    showDocument({80, 60}, {layer});
    select({layer});
    auto* slices = dynamic_cast<ZVSlicesController*>(document->slicesController());
    ASSERT_TRUE(slices);
    ZVSliceInfo info;
    info.settings = QVariantMap{{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}};
    const ZVSliceRecord::Pointer slice = slices->addSliceWithRect({0, 0, 60, 50}, info, false);
    slices->enablePreview();
    slices->showPreviewIfEnabled();
    ASSERT_TRUE(overlayShown());
    // Keeps its own value, so clearing the slice's cache later does not empty it.
    const QByteArray before = slice->cache.optimizedData;
    ASSERT_FALSE(before.isEmpty());

    const QPoint from = at(20, 20), to = at(30, 25);
    press(from);
    // Checked before any move: the press alone hides the overlay and stops the tracking.
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(slices->isAutoTrackingDisabled());
    // Emptied by hand, so that a preview made during the drag would show up as data; the old bytes
    // would hide it.
    ZVSlicesController::clearPreviewDataFromSlice(slice);
    moveTo((from + to) / 2);
    moveTo(to);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(slice->cache.optimizedData.isEmpty()) << "no preview is made during the drag";
    release(to);
    EXPECT_FALSE(slices->isAutoTrackingDisabled());
    EXPECT_TRUE(overlayShown());
    // The pointer went by (10, 5), which takes the origin from (10, 10) to (20, 15).
    EXPECT_EQ(origin(layer), (platform::Point{20, 15}));
    EXPECT_FALSE(slice->cache.optimizedData.isEmpty());
    EXPECT_NE(slice->cache.optimizedData, before) << "the moved layer is in the new preview";
}

} // namespace

}  // namespace MoveToolSlicesPreviewTest
