// The loupe: the grab square, the screen and canvas samples, matching into
// the embedded profile, when it captures, and its drawing.
#include "EyeDropperTestSupport.h"

#include <QPainter>

namespace ZVEyeDropperViewTest {

using namespace eyedroppertest;

namespace {

// An 18 × 18 grab whose pixel (x, y) has red x, green y and blue 7.
QImage numberedGrab()
{
    QImage grab(18, 18, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            grab.setPixel(x, y, qRgb(10 * x, 10 * y, 7));
    return grab;
}

TEST(ZVEyeDropperSamplingTest, grabSquareStaysOnTheScreenNearEveryEdge)
{
    const QRect screen(100, 50, 800, 600);
    struct Case {
        QPoint pointer;
        QPoint corner;
    } cases[] = {
        {{500, 300}, {491, 291}}, // centred on the pointer
        {{100, 50}, {100, 50}},   // the top-left corner
        {{108, 58}, {100, 50}},   // within 9 of the left and top edges
        {{899, 649}, {882, 632}}, // the bottom-right corner
        {{892, 300}, {882, 291}}, // within 9 of the right edge
        {{500, 641}, {491, 632}}, // within 9 of the bottom edge
    };
    for (const Case& c : cases) {
        const QRect square = ZVEyeDropperView::grabRectForPointer(c.pointer, screen);
        EXPECT_EQ(square, QRect(c.corner, QSize(18, 18))) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_TRUE(screen.contains(square));
    }
}

TEST(ZVEyeDropperSamplingTest, screenSampleAveragesTheCentredSquareOrTakesThePointerPixel)
{
    const QImage grab = numberedGrab();
    struct Case {
        int size;
        std::array<int, 3> expected;
    } cases[] = {
        {1, {90, 90, 7}},                 // the pixel under the pointer, (9, 9)
        {3, {80, 80, 7}},                 // rows and columns 7 … 9
        {4, {85, 85, 7}},                 // 7 … 10: 850 / 10 = 85
        {18, {85, 85, 7}},                // the whole square
        {31, {90, 90, 7}},                // larger than the grab: the pointer pixel
    };
    // 18: each column sum is 10 × (0 + … + 17) × 18 = 27540 over 324 pixels → 85.
    for (const Case& c : cases)
        EXPECT_EQ(ZVEyeDropperView::screenSample(grab, c.size), c.expected) << c.size;
}

TEST(ZVEyeDropperSamplingTest, canvasSampleUnpremultipliesAndSkipsTransparentPixels)
{
    const auto bitmapOf = [](const std::vector<std::array<std::uint8_t, 4>>& argb) {
        ZVViewBitmap bitmap;
        bitmap.width = int(argb.size());
        bitmap.height = 1;
        bitmap.bytesPerRow = 64;
        bitmap.bytes = QByteArray(64, '\0');
        for (std::size_t i = 0; i < argb.size(); ++i)
            for (int c = 0; c < 4; ++c)
                bitmap.bytes[qsizetype(4 * i) + c] = char(argb[i][std::size_t(c)]);
        return bitmap;
    };
    // Half-transparent red counts as full red.
    EXPECT_EQ(ZVEyeDropperView::canvasSample(bitmapOf({{128, 128, 0, 0}})), (std::array<int, 3>{255, 0, 0}));
    // Transparent pixels are not counted; the average is the integer one.
    EXPECT_EQ(ZVEyeDropperView::canvasSample(bitmapOf({{255, 10, 0, 0}, {0, 0, 0, 0}, {255, 21, 3, 0}})),
              (std::array<int, 3>{15, 1, 0}));
    // 1 × 255 / 3 = 85 and 2 × 255 / 3 = 170, each sum truncated as it grows.
    EXPECT_EQ(ZVEyeDropperView::canvasSample(bitmapOf({{3, 1, 2, 0}, {255, 0, 0, 0}})),
              (std::array<int, 3>{42, 85, 0}));
    EXPECT_FALSE(ZVEyeDropperView::canvasSample(bitmapOf({{0, 9, 9, 9}, {0, 0, 0, 0}})));
}

class EyeDropperViewTest : public EyeDropperFixture {};

TEST_F(EyeDropperViewTest, canvasSampleIsTheWorkingSpaceColourWithOrWithoutAnEmbeddedProfile)
{
    struct Case {
        Pixel pixel;
        std::array<int, 3> expected;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        // Premultiplied half-transparent red counts as full red.
        {{128, 0, 0, 128}, {255, 0, 0}},
    };
    for (const ci::ColorSpace& embedded : {ci::ColorSpace(), wideGamutSpace()}) {
        for (const Case& c : cases) {
            ZVView& view = showDocument(20, 16, {c.pixel}, embedded);
            ZVEyeDropperView& loupe = selectEyeDropper();
            movePointer(pointOverPixel(view, 5, 4));
            loupe.captureColor();
            ASSERT_TRUE(loupe.color());
            EXPECT_EQ(eightBit(loupe.color()->components), c.expected);
            EXPECT_EQ(loupe.color()->colorSpace, embedded.isNull() ? ci::ColorSpace::genericRGB() : embedded);
            EXPECT_EQ(tool().values(), c.expected);
            // The shared colours hold Generic RGB, which the wide-gamut colours lie outside.
            if (embedded.isNull()) {
                tool().updateWithEventPoint({});
                EXPECT_EQ(eightBit(*colors().foregroundColor()), c.expected);
            }
            view.window()->hide();
        }
    }
}

TEST_F(EyeDropperViewTest, canvasSampleSquareIsCutByTheImageAndCoversTheWholeSizeBeyondTheGrab)
{
    // Pixel (x, y) has red 10 x + 1 and green 10 y + 1.
    std::vector<Pixel> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pixels.push_back({std::uint8_t(10 * (x % 20) + 1), std::uint8_t(5 * y + 1), 0});
    ZVView& view = showDocument(40, 40, pixels);
    ZVEyeDropperView& loupe = selectEyeDropper();

    // 3 by 3 at the top-left pixel: only the 2 × 2 pixels inside, (1 + 11) / 2 and (1 + 6) / 2.
    tool().contextualMenuAction(1);
    movePointer(pointOverPixel(view, 0, 0));
    loupe.captureColor();
    EXPECT_EQ(eightBit(loupe.color()->components), (std::array<int, 3>{6, 3, 0}));
    EXPECT_EQ(ZVEyeDropperView::canvasSampleArea(view, pointOverPixel(view, 0, 0), 3), QRect(0, 38, 2, 2));

    // 31 by 31 around (20, 20): columns 5 … 35 and rows 5 … 35 of the image.
    tool().contextualMenuAction(4);
    movePointer(pointOverPixel(view, 20, 20));
    grabs.clear();
    loupe.captureColor();
    int red = 0;
    int green = 0;
    for (int x = 5; x <= 35; ++x)
        red += 10 * (x % 20) + 1;
    for (int y = 5; y <= 35; ++y)
        green += 5 * y + 1;
    EXPECT_EQ(eightBit(loupe.color()->components), (std::array<int, 3>{red / 31, green / 31, 0}));
    // From the screen the same capture took one 18 × 18 square only.
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs[0].size(), QSize(18, 18));
}

TEST_F(EyeDropperViewTest, nearTheScreensCornersTheGrabLiesWhollyOnTheScreen)
{
    ZVEyeDropperView& loupe = selectEyeDropper();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QPoint corner : {screen.topLeft() + QPoint(3, 8), screen.bottomRight() - QPoint(8, 2)}) {
        movePointer(corner);
        grabs.clear();
        loupe.captureColor();
        ASSERT_EQ(grabs.size(), 1u);
        EXPECT_TRUE(screen.contains(grabs[0])) << corner.x() << "," << corner.y();
        EXPECT_EQ(loupe.snapshot().size(), QSize(18, 18));
    }
}

TEST_F(EyeDropperViewTest, aTransparentCanvasKeepsTheScreenColourOfTheCheckerboard)
{
    ZVView& view = showDocument(30, 30, {{0, 0, 0, 0}});
    ZVEyeDropperView& loupe = selectEyeDropper();
    const QPoint pointer = pointOverPixel(view, 12, 12);
    movePointer(pointer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ZVScreenGrab::screenImage(QRect(pointer, QSize(1, 1))).isNull(); }));
    loupe.captureColor();
    const QRgb shown = ZVScreenGrab::screenImage(QRect(pointer, QSize(1, 1))).pixel(0, 0);
    // The checkerboard's light or dark grey, not the transparent black of the layer.
    EXPECT_GT(qRed(shown), 100);
    // As the screen shows it, matched into the document's own space.
    const ci::ColorSpace working = view.magickWand()->workingColorSpace();
    const auto matched = ZVColor::convertedComponents(
        {qRed(shown) / 255.0f, qGreen(shown) / 255.0f, qBlue(shown) / 255.0f}, ci::ColorSpace::sRGB(), working);
    ASSERT_TRUE(matched);
    EXPECT_EQ(eightBit(loupe.color()->components), eightBit(*matched));
    EXPECT_EQ(loupe.color()->colorSpace, working);
}

TEST_F(EyeDropperViewTest, overAnotherWindowTheScreenColourIsMatchedIntoTheEmbeddedProfile)
{
    QWidget painted(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    painted.setAutoFillBackground(true);
    QPalette palette = painted.palette();
    palette.setColor(QPalette::Window, QColor(200, 100, 50));
    painted.setPalette(palette);
    painted.setGeometry(1200, 700, 60, 60);
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));
    movePointer({1230, 730});
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return ZVScreenGrab::screenImage(QRect(1230, 730, 1, 1)).pixel(0, 0) == qRgb(200, 100, 50); }));

    ZVEyeDropperView& loupe = selectEyeDropper();
    loupe.captureColor();
    EXPECT_EQ(eightBit(loupe.color()->components), (std::array<int, 3>{200, 100, 50}));

    // With a wide-gamut document in front, the device colour in that profile's terms.
    const ci::ColorSpace wide = wideGamutSpace();
    ZVView& view = showDocument(10, 10, {{0, 0, 0}}, wide);
    loupe.setMagickWand(view.magickWand());
    movePointer({1231, 730});
    loupe.captureColor();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const QByteArray wideBytes = wide.iccProfile();
    cmsHPROFILE wideProfile = cmsOpenProfileFromMem(wideBytes.constData(), cmsUInt32Number(wideBytes.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_DBL, wideProfile, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    const double in[3] = {200 / 255.0, 100 / 255.0, 50 / 255.0};
    double out[3];
    cmsDoTransform(transform, in, out, 1);
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(wideProfile);
    EXPECT_EQ(loupe.color()->colorSpace, wide);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(loupe.color()->components[std::size_t(c)], out[c], 2e-3) << c;
    EXPECT_GT(std::abs(out[0] - in[0]), 0.02);
}

TEST_F(EyeDropperViewTest, capturesOnlyWhenThePointerMovedTheLoupeShowsAndTheApplicationIsActive)
{
    ZVView& view = showDocument(30, 30, {{1, 2, 3}});
    movePointer(pointOverPixel(view, 3, 3));
    ZVEyeDropperView& loupe = selectEyeDropper();
    // Showing the options activates and captures.
    EXPECT_TRUE(loupe.isActive());
    EXPECT_FALSE(loupe.snapshot().isNull());
    grabs.clear();

    loupe.colorChanged();
    EXPECT_EQ(grabs.size(), 0u) << "the pointer has not moved";
    movePointer(pointOverPixel(view, 4, 3));
    loupe.colorChanged();
    EXPECT_EQ(grabs.size(), 1u);

    loupe.hide();
    movePointer(pointOverPixel(view, 5, 3));
    loupe.colorChanged();
    EXPECT_EQ(grabs.size(), 1u) << "the loupe cannot be seen";
    loupe.show();
    activity.active = false;
    loupe.colorChanged();
    EXPECT_EQ(grabs.size(), 1u) << "the application is inactive";
    activity.active = true;

    // Every activation captures, even where the pointer already was.
    loupe.colorChanged();
    EXPECT_EQ(grabs.size(), 2u);
    loupe.activate();
    EXPECT_EQ(grabs.size(), 3u);

    // Followed by the timer while active; nothing once another tool is selected.
    movePointer(pointOverPixel(view, 6, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grabs.size() == 4u; })) << grabs.size();
    tools().changeTool(10);
    EXPECT_FALSE(loupe.isActive());
    EXPECT_TRUE(loupe.snapshot().isNull());
    movePointer(pointOverPixel(view, 7, 3));
    QTest::qWait(3 * ZVEyeDropperView::kPollInterval);
    EXPECT_EQ(grabs.size(), 4u);
}

// The loupe drawn into an image of its size.
QImage drawn(ZVEyeDropperView& loupe)
{
    QImage image(ZVEyeDropperView::kWidth, ZVEyeDropperView::kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    loupe.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

TEST_F(EyeDropperViewTest, drawsTheSnapshotInSharpBlocksClippedToTheLensThenTheFrame)
{
    ZVEyeDropperView loupe;
    loupe.setSnapshot(numberedGrab());
    const QImage blocks = drawn(loupe);
    // Grab pixel (x, y) fills the block from (8 + 8x, 8 × y − 46), every pixel alike.
    for (const QPoint grabPixel : {QPoint(9, 9), QPoint(5, 7), QPoint(12, 14)}) {
        const QRgb expected = numberedGrab().pixel(grabPixel);
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                ASSERT_EQ(blocks.pixel(8 + 8 * grabPixel.x() + dx, 8 * grabPixel.y() - 46 + dy), expected)
                    << grabPixel.x() << "," << grabPixel.y() << " +" << dx << "," << dy;
    }
    // Outside the lens circle, and inside it but outside the frame's opening.
    EXPECT_EQ(qAlpha(blocks.pixel(10, 100)), 0);
    EXPECT_EQ(qAlpha(blocks.pixel(112, 1)), 0);

    loupe.setImage(ZVEyeDropperView::loupeImage());
    const QImage framed = drawn(loupe);
    const QImage frame = ZVEyeDropperView::loupeImage();
    int opaqueFramePixels = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qAlpha(frame.pixel(x, y)) == 255) {
                ++opaqueFramePixels;
                ASSERT_EQ(framed.pixel(x, y), frame.pixel(x, y)) << x << "," << y;
            }
    EXPECT_GT(opaqueFramePixels, 100);

    loupe.setSnapshot({});
    const QImage nothing = drawn(loupe);
    for (int y = 0; y < nothing.height(); ++y)
        for (int x = 0; x < nothing.width(); ++x)
            ASSERT_EQ(qAlpha(nothing.pixel(x, y)), 0);
}

TEST_F(EyeDropperViewTest, aFailedGrabKeepsTheLastColourAndShowsOnlyTheFrame)
{
    ZVView& view = showDocument(30, 30, {{0, 0, 0, 0}});
    movePointer(pointOverPixel(view, 3, 3));
    ZVEyeDropperView& loupe = selectEyeDropper();
    ASSERT_TRUE(loupe.color());
    const ZVColor::Components before = loupe.color()->components;

    realGrab = false;
    movePointer(pointOverPixel(view, 20, 20));
    loupe.captureColor();
    EXPECT_EQ(loupe.color()->components, before);
    EXPECT_TRUE(loupe.snapshot().isNull());
    EXPECT_EQ(drawn(loupe), ZVEyeDropperView::loupeImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace

}  // namespace ZVEyeDropperViewTest
