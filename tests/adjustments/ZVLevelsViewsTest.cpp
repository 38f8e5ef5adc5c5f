// The Levels histogram read-back, its three images and markers, and the
// point slider's drags, driven by press, move and release events.
#include "adjustments/ZVHistogramReadBack.h"
#include "adjustments/ZVLevelsHistogramView.h"
#include "adjustments/ZVLevelsSliderView.h"

#include "ci/Context.h"
#include "ci/Image.h"
#include "model/IMCIHelpers.h"
#include "render/ZVRendererFilters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZVLevelsViewsTest {

namespace {

using Pixel = std::array<int, 4>; // R, G, B, A unpremultiplied

// A new document's space, in which the canvas works.
const ci::Context& genericContext() { return IMCIRenderingContext(ci::ColorSpace::genericRGB()); }

// Builds an image one pixel high with tightly packed rows, 4 bytes to a pixel. The colours are
// premultiplied in integer arithmetic that truncates: 200 at alpha 128 becomes 100. Opaque and
// fully transparent pixels come through exactly.
ci::Image rowImage(const std::vector<Pixel>& pixels)
{
    std::vector<std::uint8_t> bytes;
    for (const Pixel& p : pixels) {
        for (int c = 0; c < 3; ++c)
            bytes.push_back(std::uint8_t(p[std::size_t(c)] * p[3] / 255));
        bytes.push_back(std::uint8_t(p[3]));
    }
    return ci::Image::imageWithBitmapCopy(bytes.data(), int(pixels.size()) * 4, int(pixels.size()), 1,
                                          ci::PixelFormat::RGBA8);
}

TEST(LevelsHistogramReadBack, TransparentPixelsCountNothingAndTheTallestBucketIsFull)
{
    registerRendererFilters();
    // Six transparent pixels outnumber the four opaque ones. If they counted, bucket 0 would rise
    // in every channel, red and blue included, where nothing is expected.
    std::vector<Pixel> pixels(6, Pixel{0, 0, 0, 0});
    pixels.insert(pixels.end(), 3, Pixel{255, 0, 64, 255});
    pixels.push_back({128, 0, 64, 255});
    const auto heights = histogramHeights(rowImage(pixels), genericContext());
    ASSERT_TRUE(heights);
    for (int i = 0; i < 256; ++i) {
        // The tallest bucket is green's 0 with 4 pixels, and that stands for 255. Red has 3 pixels
        // at 255, giving 3 / 4 × 255 = 191, and 1 pixel at 128, giving 64.
        const std::uint8_t red = i == 255 ? 191 : i == 128 ? 64 : 0;
        EXPECT_NEAR((*heights)[0][std::size_t(i)], red, 1) << "red " << i;
        EXPECT_EQ((*heights)[1][std::size_t(i)], i == 0 ? 255 : 0) << "green " << i;
        EXPECT_EQ((*heights)[2][std::size_t(i)], i == 64 ? 255 : 0) << "blue " << i;
    }
}

TEST(LevelsHistogramReadBack, ARowNarrowerThanTheBucketsIsReadAsFarAsItGoes)
{
    // 10 pixels of bucket heights: red i × 20, green 255, blue 7.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
        bytes.insert(bytes.end(), {std::uint8_t(i * 20), 255, 7, 255});
    // The row length of 40 bytes is 10 pixels of 4 bytes. The alpha is 255 throughout, so the
    // heights are the same premultiplied or not.
    const auto row = ci::Image::imageWithBitmapCopy(bytes.data(), 40, 10, 1, ci::PixelFormat::RGBA8);
    const HistogramHeights heights = histogramRowHeights(row, genericContext());
    for (int i = 0; i < 256; ++i) {
        // Buckets 10 to 255 lie beyond the row's end and must stay 0, neither repeating the last
        // pixel nor holding stray values.
        EXPECT_EQ(heights[0][std::size_t(i)], i < 10 ? i * 20 : 0) << i;
        EXPECT_EQ(heights[1][std::size_t(i)], i < 10 ? 255 : 0) << i;
        EXPECT_EQ(heights[2][std::size_t(i)], i < 10 ? 7 : 0) << i;
    }
    EXPECT_EQ(histogramRowHeights(ci::Image(), genericContext()), HistogramHeights{}) << "no row, no counts";
}

// Puts the histogram and the slider on a bare parent widget, without a palette manager. The tests
// set points or send mouse events to the slider, then read back its values, the count of actions
// or the pixels the histogram draws.
class LevelsViewsTest : public testing::Test {
protected:
    void SetUp() override
    {
        palette = std::make_unique<QWidget>();
        palette->resize(300, 160);
        histogram = new ZVLevelsHistogramView(palette.get());
        histogram->setGeometry(6, 10, 258, 102);
        slider = new ZVLevelsSliderView(palette.get());
        slider->setGeometry(0, 114, 290, 20);
        // The markers test sets its points on the slider alone and looks for them in the
        // histogram's drawing, so it depends on this link.
        histogram->setLevelsSlider(slider);
        // Counts every action sent, whether or not a point changed. The tests set the count back
        // to 0 before each stretch they measure.
        slider->setAction([this](ZVLevelsSliderView* sender) {
            EXPECT_EQ(sender, slider);
            ++actions;
        });
        palette->show();
        // The events and grabs need a window that is really on screen; a failure here keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette.get()));
    }
    // The parent widget owns both views, so this one reset deletes them too and the raw pointers
    // must not be used afterwards.
    void TearDown() override { palette.reset(); }

    void setPoints(float b, float g, float w)
    {
        slider->setBlackPointValue(b);
        slider->setGrayPointValue(g);
        slider->setWhitePointValue(w);
    }
    // Events at y-up view points, with fractions kept.
    void send(QEvent::Type type, QPointF viewPoint)
    {
        const QPointF local(viewPoint.x(), slider->height() - viewPoint.y());
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, slider->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    // Presses, makes each move in turn and releases at the last position, or at the press when
    // there are no moves. The distance between press and triangle is kept throughout: a press at
    // 258 on white at 255 and a move to 158 give 155.
    void drag(float from, const std::vector<float>& to, double y = 5)
    {
        send(QEvent::MouseButtonPress, {from, y});
        for (const float x : to)
            send(QEvent::MouseMove, {x, y});
        send(QEvent::MouseButtonRelease, {to.empty() ? from : to.back(), y});
    }

    std::unique_ptr<QWidget> palette;
    ZVLevelsHistogramView* histogram = nullptr;
    ZVLevelsSliderView* slider = nullptr;
    int actions = 0;
};

// Black and white stay at least 11 apart, and moving either keeps grey at the same share of the
// span between them. With 100, 120, 255 the share is 20 / 155, so black at 244 puts grey at 245.4,
// nearer than 7 to black. The distance of 7 binds grey only when grey itself is dragged.
TEST_F(LevelsViewsTest, DraggingKeepsThePointsApartAndGreyInItsPlace)
{
    const struct {
        const char* what;
        float b, g, w;         // before
        float from;            // press, 3 into a triangle unless said
        std::vector<float> to; // moves
        float eb, eg, ew;      // after
    } cases[] = {
        {"white onto black stops 11 above", 0, 128, 255, 258, {3}, 0, 11 * 128 / 255.0f, 11},
        {"black up stops 11 below white", 0, 128, 255, 3, {300}, 244, 244 + 11 * 128 / 255.0f, 255},
        {"white to 155 takes grey along", 0, 128, 255, 258, {158}, 0, 155 * 128 / 255.0f, 155},
        {"grey keeps 7 from black", 0, 128, 255, 131, {3}, 0, 7, 255},
        {"grey keeps 7 from white", 0, 128, 255, 131, {400}, 0, 248, 255},
        {"black brings grey closer than 7", 100, 120, 255, 103, {300}, 244, 244 + 11 * 20 / 155.0f, 255},
        {"an overlap goes to black", 100, 105, 255, 108, {98}, 90, 90 + 165 * 5 / 155.0f, 255},
        {"far left is exactly 0", 50, 128, 255, 53, {-500}, 0, 255 * 78 / 205.0f, 255},
        {"far right is exactly 255", 0, 100, 200, 203, {900}, 0, 127.5f, 255},
        {"far right stops at white's limit", 0, 100, 200, 103, {900}, 0, 193, 200},
        {"a fraction is kept", 0, 128, 255, 131, {3.25f + 127.5f}, 0, 127.75f, 255},
    };
    // Every case sets all three points first, so none depends on where the one before it ended. In
    // the overlap case the press at 108 is 3 into grey's triangle but 8 into black's; black takes
    // it, and the move to 98 leaves black at 90.
    for (const auto& c : cases) {
        setPoints(c.b, c.g, c.w);
        actions = 0;
        drag(c.from, c.to);
        EXPECT_NEAR(slider->blackPointValue(), c.eb, 1e-3) << c.what;
        EXPECT_NEAR(slider->grayPointValue(), c.eg, 1e-3) << c.what;
        EXPECT_NEAR(slider->whitePointValue(), c.ew, 1e-3) << c.what;
        // The count equals the number of moves, so neither the press nor the release sends the
        // action.
        EXPECT_EQ(actions, int(c.to.size())) << c.what;
    }
    // The table's tolerance would let a value just off the end pass, so both ends are compared
    // again without one.
    setPoints(50, 128, 255);
    drag(53, {-500});
    EXPECT_EQ(slider->blackPointValue(), 0.0f) << "exactly";
    drag(258, {900});
    EXPECT_EQ(slider->whitePointValue(), 255.0f) << "exactly";
}

TEST_F(LevelsViewsTest, EveryMoveSendsTheActionAndAPressOffTheTrianglesChangesNothing)
{
    // No points are set beforehand, so this also relies on a new slider starting at 0, 128 and
    // 255.
    drag(258, {258, 258, 258});
    EXPECT_EQ(actions, 3) << "moves that change nothing still send";
    EXPECT_EQ(slider->whitePointValue(), 255.0f);
    actions = 0;
    // The presses fall between black and grey, above black's triangle, left of it, and between
    // grey and white. Each is followed by a move of 40, which would shift a point had one been
    // caught.
    for (const QPointF press : {QPointF(60, 5), QPointF(3, 17), QPointF(-1, 5), QPointF(200, 5)}) {
        send(QEvent::MouseButtonPress, press);
        send(QEvent::MouseMove, {press.x() + 40, 5});
        send(QEvent::MouseButtonRelease, {press.x() + 40, 5});
    }
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(slider->blackPointValue(), 0.0f);
    EXPECT_EQ(slider->grayPointValue(), 128.0f);
    EXPECT_EQ(slider->whitePointValue(), 255.0f);
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
    // A move after the release drags nothing.
    send(QEvent::MouseMove, {258, 5});
    // That move lies on white's triangle and reports the left button as held, so it shows that a
    // drag has to begin with a press.
    EXPECT_EQ(actions, 0);
}

TEST_F(LevelsViewsTest, TheHistogramImagesFillEachChannelUpToItsHeightsAndGoWithTheCaches)
{
    HistogramHeights heights{};
    for (std::size_t i = 0; i < 256; ++i) {
        heights[0][i] = 255;
        // A height of 255 fills all 100 rows of the image, so 51 fills 51 / 255 × 100 = 20. The
        // rows examined below, 18 and 22, keep clear of the edge itself.
        heights[1][i] = i < 128 ? 51 : 0;
        heights[2][i] = 0;
    }
    // The spinner is a child of the palette but owned by the test. It is destroyed when the test
    // body ends, before TearDown, and a deleted child leaves its parent's list, so it is not
    // deleted twice.
    auto spinner = std::make_unique<QWidget>(palette.get());
    spinner->show();
    histogram->setSpinner(spinner.get());
    histogram->setHistogramHeights(heights);
    EXPECT_FALSE(spinner->isVisible()) << "stopped once built";
    ASSERT_TRUE(histogram->hasHistogram());
    const QImage& red = histogram->histogramImage(0);
    const QImage& green = histogram->histogramImage(1);
    EXPECT_EQ(red.size(), QSize(256, 100));
    // Row y is y above the bottom: green fills 20 rows of the left half.
    EXPECT_EQ(red.pixelColor(100, 98), QColor(255, 0, 0));
    EXPECT_EQ(green.pixelColor(60, 18), QColor(0, 255, 0));
    EXPECT_EQ(green.pixelColor(60, 22).alpha(), 0);
    EXPECT_EQ(green.pixelColor(200, 2).alpha(), 0);
    EXPECT_EQ(histogram->histogramImage(2).pixelColor(100, 0).alpha(), 0) << "an empty channel fills nothing";

    // Drawn at (1, 1), y up, at 0.4: red over the window's background.
    QImage shown = histogram->grab().toImage();
    // Turns a height of 50 above the bottom into a row counted from the top. Green reaches only 20
    // here and blue nothing, so red alone tints the background, by about 0.4 × 255 = 102, well
    // over the margin of 60.
    const QColor drawn = shown.pixelColor(100, histogram->height() - 1 - 50);
    EXPECT_GT(drawn.red(), drawn.green() + 60);

    histogram->resetImageCaches();
    EXPECT_FALSE(histogram->hasHistogram());
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(histogram->histogramImage(c).isNull());
    shown = histogram->grab().toImage();
    const QColor background = shown.pixelColor(100, 50);
    // With the red fill gone the same area must be close to neutral, which a leftover image would
    // prevent.
    EXPECT_LT(std::abs(background.red() - background.green()), 3) << "only markers are left";
}

TEST_F(LevelsViewsTest, TheMarkersAreDashedGreyLinesAtTheThreePoints)
{
    setPoints(20, 100, 230);
    const QImage shown = histogram->grab().toImage();
    // Sampled left of every marker. No heights are set in this test, so whatever differs from this
    // colour was drawn by a marker.
    const QColor background = shown.pixelColor(10, 50);
    // Black 20 and white 230 are looked for one pixel to the right of their values, grey 100 two
    // pixels to the right.
    for (const int x : {21, 102, 231}) {
        int marked = 0, gaps = 0;
        for (int y = 0; y < histogram->height(); ++y) {
            const QColor c = shown.pixelColor(x, y);
            c == background ? ++gaps : ++marked;
        }
        // Dashes and gaps are equally long, so each takes about 51 of the 102 rows. The tolerance
        // of 2 allows for a dash cut off at an end.
        EXPECT_NEAR(marked, histogram->height() / 2, 2) << x;
        EXPECT_NEAR(gaps, histogram->height() / 2, 2) << x;
    }
    EXPECT_EQ(shown.pixelColor(40, 50), background) << "no marker between the points";
}

} // namespace

}  // namespace ZVLevelsViewsTest
