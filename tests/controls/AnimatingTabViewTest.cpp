// Page changes of the animating tab view: at once while the window is
// hidden, otherwise a 0.3-second transition of the view's style with the
// new page hidden until the end.
#include "ci/Context.h"
#include "ci/Filter.h"
#include "controls/AnimatingTabView.h"
#include "controls/TabViewAnimation.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace AnimatingTabViewTest {

namespace {

// The page itself paints nothing; only the block inside it does, and without autoFillBackground
// the block would leave its palette colour undrawn. The transparent surroundings are what the
// blank-area checks rely on.
QWidget* colouredPage(const QColor& color, QSize blockSize = {40, 30})
{
    auto* page = new QWidget;
    auto* block = new QWidget(page);
    block->setGeometry(QRect(QPoint(10, 10), blockSize));
    block->setAutoFillBackground(true);
    QPalette colors = block->palette();
    colors.setColor(QPalette::Window, color);
    block->setPalette(colors);
    return page;
}

// The window is not shown here, so each test decides whether a change runs a transition. Red is
// item 0 and blue item 1. Both blocks start at 10, 10 and are 30 high, but red ends at x 49 and
// blue at x 89, which gives points with both colours, with blue alone and with neither.
class AnimatingTabViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        tabs = new AnimatingTabView(&window);
        tabs->setGeometry(0, 0, 200, 120);
        tabs->awakeFromNib();
        red = colouredPage(Qt::red);
        blue = colouredPage(Qt::blue, {80, 30});
        tabs->addTabViewItem(red, QStringLiteral("red"));
        tabs->addTabViewItem(blue, QStringLiteral("blue"));
    }

    QWidget window;
    AnimatingTabView* tabs = nullptr;
    QWidget* red = nullptr;
    QWidget* blue = nullptr;
};

TEST_F(AnimatingTabViewFixture, HiddenWindowChangesPageAtOnce)
{
    EXPECT_EQ(tabs->transitionStyle(), AnimatingTabView::Dissolve);
    tabs->selectTabViewItem(1);
    EXPECT_EQ(tabs->currentWidget(), blue);
    EXPECT_FALSE(tabs->isTransitionRunning());
}

TEST_F(AnimatingTabViewFixture, VisibleWindowDissolvesForAThirdOfASecond)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs->selectTabViewItem(1);
    ASSERT_TRUE(tabs->isTransitionRunning());
    EXPECT_EQ(tabs->currentWidget(), blue);
    EXPECT_TRUE(blue->isHidden()); // the new page's controls appear only at the end
    EXPECT_EQ(tabs->animation()->duration(), 0.3);
    EXPECT_EQ(tabs->animation()->animationCurve(), ZVAnimationCurve::EaseInOut);
    EXPECT_EQ(tabs->imageRect(), QRect(0, 0, 200, 120));

    // Halfway the two pages are mixed: red fades while blue comes in, and
    // where only one page has something it shows at half strength.
    const QImage middle = tabs->transitionImageAtTime(0.5f);
    // 20, 20 lies in both blocks, so half red and half blue add up to full alpha. 70, 20 lies past
    // the red block's end, so there blue has nothing to mix with but transparency.
    const QColor both = middle.pixelColor(20, 20);
    EXPECT_NEAR(both.red(), 128, 2);
    EXPECT_NEAR(both.blue(), 128, 2);
    EXPECT_NEAR(both.alpha(), 255, 2);
    const QColor onlyNew = middle.pixelColor(70, 20);
    EXPECT_NEAR(onlyNew.alpha(), 128, 2);
    EXPECT_EQ(tabs->transitionImageAtTime(0.0f).pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(tabs->transitionImageAtTime(1.0f).pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(tabs->transitionImageAtTime(0.5f).pixel(150, 100)), 0); // blank areas stay transparent

    EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
    EXPECT_TRUE(blue->isVisible());
    EXPECT_EQ(tabs->currentWidget(), blue);
}

TEST_F(AnimatingTabViewFixture, ASecondChangeFinishesTheFirstTransition)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs->selectTabViewItem(1);
    // No event loop runs between the two calls, so the first transition is still under way when
    // the second change comes. The transition seen afterwards is the one back to red.
    tabs->selectTabViewItem(0);
    EXPECT_TRUE(tabs->isTransitionRunning());
    EXPECT_EQ(tabs->currentWidget(), red);
    EXPECT_FALSE(blue->isHidden() && tabs->currentWidget() == blue);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
    EXPECT_TRUE(red->isVisible());
}

// The two captures as the pages draw them: a block on transparency.
QImage pageImage(const QColor& color, QSize blockSize)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted on when it is returned.
    QPainter(&image).fillRect(QRect(QPoint(10, 10), blockSize), color);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    // Images of different size give 256, more than two bytes can differ, so a check for a small
    // difference fails. Otherwise the answer is the largest gap in a single channel; each row is
    // read as four bytes a pixel.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = a.constScanLine(y);
        const auto* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

// The filter of a style with its table's settings, on the two captures,
// rendered at a time: worked out here from the table, apart from the view.
QImage expectedFrame(int style, const QImage& oldPage, const QImage& newPage, double time)
{
    // Premultiplied ARGB32 lies in memory as blue, green, red, alpha on a little-endian machine,
    // which is why the bits are handed over as BGRA8.
    const auto engine = [](const QImage& page) {
        return ci::Image::imageWithBitmap(page.constBits(), page.bytesPerLine(), page.width(), page.height(),
                                          ci::PixelFormat::BGRA8);
    };
    const ci::Image from = engine(oldPage), to = engine(newPage);
    const ci::Vector extent(0, 0, 200, 120);
    const ci::Vector centre(100, 60);
    // The style number is used as the index below, so the rows must stay in the order of the style
    // numbers. The page curl's angle is -45 degrees in radians, widened from a float so that its
    // rounding is kept, and the back of the curling page shows the old page.
    const struct {
        const char* name;
        ci::ValueMap settings;
    } table[] = {
        {"CICopyMachineTransition", {{"inputExtent", extent}, {"inputWidth", 0.1}, {"inputOpacity", 0.0}}},
        {"CIDisintegrateWithMaskTransition", {}},
        {"CIDissolveTransition", {}},
        {"CIFlashTransition", {{"inputCenter", centre}, {"inputExtent", extent}}},
        {"CIModTransition", {{"inputCenter", centre}}},
        {"CIPageCurlTransition", {{"inputAngle", double(-0.785398f)}, {"inputBacksideImage", from}, {"inputExtent", extent}}},
        {"CIRippleTransition", {{"inputCenter", centre}, {"inputExtent", extent}}},
        {"CISwipeTransition", {{"inputExtent", extent}}},
    };
    QImage frame(200, 120, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // Slide uses no filter and is drawn as two shifted images. At 0.5 the shift is 100: the old
    // page starts at x 100 and the new one at -100, so they meet in the middle.
    if (style == AnimatingTabView::Slide) {
        // The new page enters from the left over the old one leaving to the right.
        const int shift = int(std::lround(time * 200));
        QPainter painter(&frame);
        painter.drawImage(shift, 0, oldPage);
        painter.drawImage(shift - 200, 0, newPage);
        return frame;
    }
    // Styles numbered above Slide use the ripple's row, which keeps the index within the table.
    const auto& row = table[style > AnimatingTabView::Slide ? AnimatingTabView::Ripple : style];
    ci::ValueMap inputs = row.settings;
    inputs["inputImage"] = from;
    inputs["inputTargetImage"] = to;
    inputs["inputTime"] = time;
    const ci::Image out = ci::Filter::filterWithName(row.name, inputs)->outputImage();
    ci::Context().render(out, frame.bits(), frame.bytesPerLine(), ci::Rect(0, 0, 200, 120), ci::PixelFormat::BGRA8);
    return frame;
}

TEST_F(AnimatingTabViewFixture, EveryStyleRunsItsFilterFromTheOldPageToTheNewOne)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage oldPage = pageImage(Qt::red, {40, 30}), newPage = pageImage(Qt::blue, {80, 30});
    // Even styles go from red to blue and odd ones back, so each style after the first starts on
    // the page the one before it ended on.
    for (int style = 0; style <= 9; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        tabs->setTransitionStyle(style);
        const bool forward = style % 2 == 0;
        testing::internal::CaptureStderr();
        tabs->selectTabViewItem(forward ? 1 : 0);
        ASSERT_TRUE(tabs->isTransitionRunning());
        const QImage& from = forward ? oldPage : newPage;
        const QImage& to = forward ? newPage : oldPage;
        EXPECT_LE(largestDifference(tabs->transitionImageAtTime(0), from), 1);
        EXPECT_LE(largestDifference(tabs->transitionImageAtTime(1), to), 1);
        const QImage middle = tabs->transitionImageAtTime(0.5f);
        EXPECT_LE(largestDifference(middle, expectedFrame(style, from, to, 0.5)), 1);
        // Guards against a match between two frames that both still show the old page.
        EXPECT_GT(largestDifference(middle, from), 8) << "the frame moves";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing logged";
    }
}

// Every point of a page larger than the filters' default extents goes from
// the old page to the new one.
TEST_F(AnimatingTabViewFixture, EveryStyleCoversAPageLargerThanTheDefaultExtents)
{
    window.resize(420, 330);
    tabs->setGeometry(0, 0, 420, 330);
    // The block is the page's only child. Filling the page with it makes every pixel opaque, so a
    // transparent pixel in a frame is one the transition did not cover.
    const auto fill = [](QWidget* page) { page->findChild<QWidget*>()->setGeometry(0, 0, 420, 330); };
    fill(red);
    fill(blue);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int style = 0; style <= 9; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        tabs->setTransitionStyle(style);
        tabs->selectTabViewItem(tabs->currentWidget() == red ? 1 : 0);
        ASSERT_TRUE(tabs->isTransitionRunning());
        // At both ends each corner must be opaque; 419 and 329 are the last column and row of a
        // 420 x 330 page.
        for (const float time : {0.0f, 1.0f}) {
            const QImage frame = tabs->transitionImageAtTime(time);
            for (const QPoint corner : {QPoint(0, 0), QPoint(419, 0), QPoint(0, 329), QPoint(419, 329)})
                EXPECT_EQ(frame.pixelColor(corner).alpha(), 255) << "t " << time << " at " << corner.x() << ", " << corner.y();
        }
        EXPECT_EQ(tabs->transitionImageAtTime(0.5f).pixelColor(410, 5).alpha(), 255) << "beyond 300 points";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tabs->isTransitionRunning(); }, 2000));
    }
}

// The mask of the disintegration is scaled to the pages: a mask 4 wide,
// black in its first column, lets the pages' left quarter go first.
TEST_F(AnimatingTabViewFixture, TheDisintegrationMaskIsScaledToThePages)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Two rows of four RGBA pixels at 16 bytes a row. Stretched over 200 points, each mask column
    // covers 50: x 15 falls under the black one and x 80 under a white one. Unstretched, the mask
    // would end at x 4 and reach neither point.
    const std::uint8_t mask[4 * 4 * 2] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                          0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    tabs->setInputMaskImage(ci::Image::imageWithBitmapCopy(mask, 16, 4, 2, ci::PixelFormat::RGBA8));
    tabs->setTransitionStyle(AnimatingTabView::DisintegrateWithMask);
    tabs->selectTabViewItem(1);
    ASSERT_TRUE(tabs->isTransitionRunning());
    const QImage middle = tabs->transitionImageAtTime(0.5f);
    EXPECT_EQ(middle.pixelColor(15, 20), QColor(Qt::blue)) << "left: the new page";
    // The red block ends at x 49, so the old page is transparent here, while the new page would
    // show blue up to x 89.
    EXPECT_EQ(middle.pixelColor(80, 20).alpha(), 0) << "further right: still the old page, blank there";
}

TEST(ClearBitmapImageRepTest, BlanksPixelsAndIgnoresABitmapWithout)
{
    QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    ClearBitmapImageRep(bitmap);
    EXPECT_EQ(bitmap.pixel(3, 3), 0u);
    // A default QImage has no pixels; the call must return and leave it null.
    QImage none;
    ClearBitmapImageRep(none);
    EXPECT_TRUE(none.isNull());
}

} // namespace

}  // namespace AnimatingTabViewTest
