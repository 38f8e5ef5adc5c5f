// The progress bars and the spinner: fill maths, the value range, the two
// modes of the layer-drawn bar and the spinner's single animation.
#include "controls/UmbraThreadlessProgressIndicator.h"
#include "controls/ZVActivityIndicatorView.h"
#include "controls/ZVBlackProgressBar.h"
#include "controls/ZVProgressView.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

namespace ProgressViewsTest {

namespace {

using Layout = UmbraThreadlessProgressIndicator::FillLayout;

TEST(UmbraThreadlessProgressIndicatorTest, FillLayoutFollowsTheValue)
{
    // Bar 100 wide, left fill 5, right fill 5.
    struct Case {
        double value, maximum;
        int filled;
        double leftShown, middleWidth, rightShown;
    };
    const Case cases[] = {
        {0, 100, 0, 0, 0, 0},          // empty track only
        {50, 0, 0, 0, 0, 0},           // a zero maximum ends before any fill
        {3, 100, 3, 3, 0, 0},          // inside the left cap
        {5, 100, 5, 5, 0, 0},          // exactly the left cap
        {40, 100, 40, 5, 29, 0},       // middle ends at filled - right width (1 + 5 + 29 = 35)
        {95, 100, 95, 5, 84, 0},       // up to W - right width: no right fill yet
        {100, 100, 100, 5, 89, 5},     // full: left, middle and right
        {150, 100, 150, 5, 139, 5},    // not clamped: the middle runs on past the right cap
        {-20, 100, -20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Layout layout = UmbraThreadlessProgressIndicator::fillLayout(c.value, c.maximum, 100, 5, 5);
        EXPECT_EQ(layout.filled, c.filled) << c.value << "/" << c.maximum;
        EXPECT_EQ(layout.leftShown, c.leftShown) << c.value;
        EXPECT_EQ(layout.middleWidth, c.middleWidth) << c.value;
        EXPECT_EQ(layout.rightShown, c.rightShown) << c.value;
    }
    // Rounded in single precision: 33.5 rounds away from zero.
    EXPECT_EQ(UmbraThreadlessProgressIndicator::fillLayout(33.5, 100, 100, 5, 5).filled, 34);
}

TEST(UmbraThreadlessProgressIndicatorTest, DrawsTrackAndFillOnlyOnceItsImagesAreLoaded)
{
    UmbraThreadlessProgressIndicator bar;
    bar.resize(100, 12);
    bar.setMaxValue(100);
    bar.setDoubleValue(100);
    bar.setIndeterminate(true); // ignored: the bar stays determinate
    bar.awakeFromNib();
    const QImage full = hudtest::render(&bar);
    bar.setDoubleValue(0);
    const QImage empty = hudtest::render(&bar);
    // The fill sits one point inside the track.
    EXPECT_NE(full.pixel(50, 6), empty.pixel(50, 6));
    EXPECT_GT(qAlpha(empty.pixel(50, 6)), 0);
    EXPECT_EQ(bar.doubleValue(), 0.0);
    EXPECT_EQ(bar.maxValue(), 100.0);
}

TEST(ZVProgressViewTest, ValuesMapThroughTheRangeAndAnimateExceptZero)
{
    ZVProgressView view(QRect(0, 0, 200, 9), nullptr);
    EXPECT_FALSE(view.isIndeterminate());
    EXPECT_EQ(view.overlayWidth(), 0.0);

    // An empty range changes neither the bar nor the stored value.
    view.setDoubleValue(50);
    EXPECT_EQ(view.doubleValue(), 0.0);
    EXPECT_EQ(view.overlayWidth(), 0.0);

    view.setMinValue(0);
    view.setMaxValue(200);
    view.setDoubleValue(50);
    EXPECT_EQ(view.doubleValue(), 50.0);
    EXPECT_DOUBLE_EQ(view.progress(), 0.25);
    EXPECT_EQ(view.overlayWidth(), 50.0); // a quarter of the width
    EXPECT_TRUE(view.isOverlayAnimating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isOverlayAnimating(); }));
    EXPECT_EQ(view.displayedOverlayWidth(), 50.0);

    view.incrementBy(50);
    EXPECT_EQ(view.doubleValue(), 100.0);
    EXPECT_EQ(view.overlayWidth(), 100.0);

    // Zero resets at once, also with a minimum that is not zero.
    view.setMinValue(20);
    view.setDoubleValue(0);
    EXPECT_EQ(view.overlayWidth(), 0.0);
    EXPECT_FALSE(view.isOverlayAnimating());
    EXPECT_EQ(view.displayedOverlayWidth(), 0.0);

    // Values outside the range are not clamped.
    view.setDoubleValue(290);
    EXPECT_EQ(view.overlayWidth(), 300.0);
}

TEST(ZVProgressViewTest, IndeterminateModeSlidesAndReturnsToTheOverlay)
{
    ZVProgressView view(QRect(0, 0, 120, 9), nullptr);
    view.setMinValue(0);
    view.setMaxValue(1);
    view.setProgress(0.5, false);
    EXPECT_EQ(view.overlayWidth(), 60.0);
    const QImage determinate = hudtest::render(&view);

    view.show();
    view.setIndeterminate(true);
    EXPECT_TRUE(view.isIndeterminate());
    QTest::qWait(60);
    EXPECT_GE(view.stripesPosition(), -20.0);
    EXPECT_LE(view.stripesPosition(), 0.0);
    EXPECT_NE(hudtest::render(&view), determinate);

    view.setIndeterminate(false);
    EXPECT_EQ(view.overlayWidth(), 60.0);
    EXPECT_EQ(hudtest::render(&view), determinate);
}

TEST(ZVProgressViewTest, StyleInitialiserMakesANineHighBar)
{
    std::unique_ptr<ZVProgressView> view(ZVProgressView::createWithProgressViewStyle(1));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 0, 9));
    EXPECT_EQ(view->progressViewStyle(), 0);
}

TEST(ZVActivityIndicatorViewTest, StylesFollowTheFrameWidth)
{
    struct Case {
        QRect frame;
        int style;
    };
    for (const Case& c : {Case{{0, 0, 16, 16}, 0}, Case{{0, 0, 32, 32}, 1}, Case{{0, 0, 20, 20}, 0}}) {
        ZVActivityIndicatorView view(c.frame);
        EXPECT_EQ(view.style(), c.style) << c.frame.width();
    }
    std::unique_ptr<ZVActivityIndicatorView> large(ZVActivityIndicatorView::createWithActivityIndicatorStyle(1));
    EXPECT_EQ(large->geometry(), QRect(0, 0, 32, 32));
    EXPECT_EQ(large->animationImages().size(), 12);
    EXPECT_EQ(large->animationImages().front().size(), QSize(32, 32));
    std::unique_ptr<ZVActivityIndicatorView> small(ZVActivityIndicatorView::createWithActivityIndicatorStyle(7));
    EXPECT_EQ(small->geometry(), QRect(0, 0, 16, 16));
    EXPECT_EQ(small->animationImages().front().size(), QSize(16, 16));
}

TEST(ZVActivityIndicatorViewTest, StartsOnceAndStopsOnce)
{
    QWidget host;
    host.resize(40, 40);
    auto* spinner = new ZVActivityIndicatorView(QRect(0, 0, 16, 16), &host);
    host.show();
    spinner->stopAnimating(); // not running: nothing changes
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(spinner->isAnimating());

    spinner->startAnimating();
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->animationKeys(), QStringList{QStringLiteral("indicatorImage")});
    // The frames turn: within a second another frame shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->currentFrameIndex() != 0; }, 2000));

    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(spinner->animationKeys().isEmpty());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isVisible());
}

TEST(ZVBlackProgressBarTest, PaintsRedWhateverItsValue)
{
    ZVBlackProgressBar bar;
    bar.resize(30, 8);
    bar.setRange(0, 10);
    for (int value : {0, 5, 10}) {
        bar.setValue(value);
        const QImage image = hudtest::render(&bar);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(29, 7), qRgb(255, 0, 0));
    }
    EXPECT_TRUE(bar.drawsFrame());
    bar.setDrawsFrame(false);
    EXPECT_EQ(hudtest::render(&bar).pixel(15, 4), qRgb(255, 0, 0));
}

} // namespace

}  // namespace ProgressViewsTest
