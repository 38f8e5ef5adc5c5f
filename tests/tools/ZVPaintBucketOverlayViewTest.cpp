/*
 * Checks the tolerance circles by painting the overlay into a transparent image and measuring how
 * far they reach.
 */
#include "tools/_ZVPaintBucketOverlayView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ZVPaintBucketOverlayViewTest {

namespace {

// The farthest drawn pixel right of the centre on the centre row.
int drawnReach(std::uint8_t tolerance)
{
    _ZVPaintBucketOverlayView view;
    view.setTolerance(tolerance);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // With a transparent start and no window background drawn, any alpha above zero is the
    // overlay's own paint; -1 would mean nothing was drawn.
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    const int cy = image.height() / 2, cx = image.width() / 2;
    int reach = -1;
    for (int x = cx; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, cy)) > 0)
            reach = x - cx;
    return reach;
}

} // namespace

TEST(ZVPaintBucketOverlayView, CircleRadiiFollowTheTolerance)
{
    EXPECT_EQ(_ZVPaintBucketOverlayView::centreRadius(0), 2.0f);
    // The radius grows by 0.03 per tolerance step: 2 + 255 × 0.03 = 9.65.
    EXPECT_NEAR(_ZVPaintBucketOverlayView::centreRadius(255), 9.65f, 1e-5f);
    struct Case {
        int tolerance;
        double radius;
    };
    // Below 5 only the centre circle; from 5 the ring of radius t.
    for (const Case c : {Case{0, 2}, Case{4, 2.12}, Case{5, 5}, Case{255, 255}}) {
        SCOPED_TRACE(c.tolerance);
        const int reach = drawnReach(std::uint8_t(c.tolerance));
        EXPECT_GE(reach, int(c.radius));
        // Three extra pixels leave room for the stroke's width and smoothing.
        EXPECT_LE(reach, int(c.radius) + 3);
    }
    _ZVPaintBucketOverlayView view;
    // The largest ring is 510 across, so 5 pixels remain on each side.
    EXPECT_EQ(view.size(), QSize(520, 520));
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace ZVPaintBucketOverlayViewTest
