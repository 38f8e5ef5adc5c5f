/*
 * Renders frei0r test effects through ZVQCRenderer and compares the pixels that come back with
 * values worked out here. A test asks for a composition on the fixture's host, makes a renderer of
 * a given size for it, sets inputs by key, renders at a time and reads the output image. Inputs
 * must be set before renderAtTime, and there is no output until a frame has been rendered. Pixels
 * are held as blue, green, red, alpha, and the literal values are to be read in that order.
 */
#include "Frei0rTestSupport.h"

#include "model/ZVImageBuffer.h"
#include "plugins/compositions/ZVQCRenderer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <limits>

namespace ZVQCRendererTest {

namespace {

using namespace zvtest;

// Renderers are made inside the tests, so values set in one test don't reach the next. The same
// host pointer goes into the composition and into the renderer made from it.
class ZVQCRendererTest : public testing::Test {
protected:
    std::shared_ptr<ZVFrei0rHostConnection> host = frei0rTestHost();

    std::shared_ptr<const QCComposition> composition(const char* file)
    {
        return frei0rComposition(host, frei0rTestFolder() + QLatin1Char('/') + QLatin1String(file));
    }
    std::unique_ptr<ZVQCRenderer> renderer(const char* file, std::int64_t width, std::int64_t height,
                                           const ci::ColorSpace& space = ci::ColorSpace::sRGB())
    {
        return ZVQCRenderer::initWithComposition(composition(file), width, height, 4096, space, host);
    }
    // Checks that the image has the renderer's own size with its origin at 0, 0, so padding left
    // on a side shows up here. The check is an EXPECT: a wrong extent is reported and the pixels
    // are still read.
    static Picture frame(const ZVQCRenderer& renderer)
    {
        const ci::Image image = renderer.valueForOutputKey(QCCompositionOutputImageKey, "CIImage");
        EXPECT_EQ(image.extent(), ci::Rect(0, 0, renderer.width(), renderer.height()));
        return Picture::of(image, int(renderer.width()), int(renderer.height()));
    }
};

// 16 is refused and 17 accepted, which fixes the limit from both sides. In the two size cases the
// other side is 40, so the logged line can only come from the side under test.
TEST_F(ZVQCRendererTest, refusesSidesOf16OrLessAndANullComposition)
{
    struct Case {
        bool withComposition;
        std::int64_t width, height;
        const char* log;
    };
    for (const Case& c : {Case{true, 16, 40, "Width must be > 16."}, Case{true, 40, 16, "Height must be > 16."},
                          Case{false, 40, 40, "Composition must not be a nil."}}) {
        testing::internal::CaptureStderr();
        auto made = ZVQCRenderer::initWithComposition(c.withComposition ? composition("TestFilter.so") : nullptr,
                                                      c.width, c.height, 4096, {}, host);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(made);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    auto smallest = renderer("TestFilter.so", 17, 17);
    ASSERT_TRUE(smallest);
    // 17 is padded up to 24, the next multiple of 8, as 100 x 30 becomes 104 x 32 in the padding
    // test.
    EXPECT_EQ(smallest->paddedWidth(), 24u);
    EXPECT_EQ(smallest->paddedHeight(), 24u);
    EXPECT_TRUE(smallest->renderAtTime(0.5, {}));
    EXPECT_TRUE(smallest->valueForOutputKey("_zvSnapshot", "CIImage"));
    EXPECT_FALSE(smallest->valueForOutputKey(QCCompositionOutputImageKey, "NSImage"));
}

// The picture's bytes in another order, as an image.
ci::Image imageInFormat(const Picture& picture, ci::PixelFormat format)
{
    if (format == ci::PixelFormat::BGRA8)
        return picture.image();
    std::vector<std::uint8_t> bytes;
    for (const Pixel& p : picture.pixels) {
        // A pixel is stored blue first, so Pixel{10, 20, 30, 255} becomes 30, 20, 10, 255 for
        // RGBA8 and 255, 30, 20, 10 otherwise. Every format besides BGRA8 and RGBA8 gets the ARGB
        // order, so a further format needs its own branch.
        const std::array<std::uint8_t, 4> ordered = format == ci::PixelFormat::RGBA8
            ? std::array<std::uint8_t, 4>{p[2], p[1], p[0], p[3]}
            : std::array<std::uint8_t, 4>{p[3], p[2], p[1], p[0]};
        bytes.insert(bytes.end(), ordered.begin(), ordered.end());
    }
    // The rows are packed at four bytes a pixel. The bytes live in a local vector, so the image
    // needs a copy that outlasts this function.
    return ci::Image::imageWithBitmapCopy(bytes.data(), picture.width * 4, picture.width, picture.height, format);
}

// Layers of either order with alpha last are read straight into the frame,
// ARGB ones rendered into it first: the same pixels come back.
TEST_F(ZVQCRendererTest, invertsInEitherByteOrderIntoPremultipliedPixels)
{
    const Picture picture = testPicture(20, 17);
    for (const char* file : {"TestFilter.so", "TestFilterRGBA.so"}) {
        for (const auto [clearRed, layerFormat] :
             {std::pair{false, ci::PixelFormat::BGRA8}, std::pair{true, ci::PixelFormat::BGRA8},
              std::pair{false, ci::PixelFormat::RGBA8}, std::pair{false, ci::PixelFormat::ARGB8}}) {
            SCOPED_TRACE(std::string(file) + (clearRed ? " clearing red" : "") + " layer format "
                         + std::to_string(int(layerFormat)));
            auto made = renderer(file, picture.width, picture.height);
            ASSERT_TRUE(made);
            EXPECT_FALSE(made->valueForOutputKey(QCCompositionOutputImageKey, "CIImage"));
            ASSERT_TRUE(made->setValue(imageInFormat(picture, layerFormat), QCCompositionInputImageKey));
            ASSERT_TRUE(made->setValue(clearRed, "inputParameter6"));
            ASSERT_TRUE(made->renderAtTime(0.5, {}));
            const Picture result = frame(*made);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x)
                    ASSERT_EQ(result.at(x, y), inverted(picture.at(x, y), clearRed)) << x << ", " << y;
            }
        }
    }
}

TEST_F(ZVQCRendererTest, padsFramesWithTheirEdgePixelsAndCutsThePaddingOff)
{
    const Picture picture = testPicture(100, 30);
    auto made = renderer("TestFilter.so", 100, 30);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->valueForInputKey("inputParameter5").toString(), "104x32");
    ASSERT_TRUE(made->setValue(picture.image(), QCCompositionInputImageKey));
    // Each pixel is read from 4 to its right: the last four from the padding.
    ASSERT_TRUE(made->setValue(0.5, "inputParameter1"));
    ASSERT_TRUE(made->renderAtTime(0.5, {}));
    ASSERT_TRUE(made->lastFrame());
    EXPECT_EQ(made->lastFrame()->bufferWidth(), 100u);
    EXPECT_EQ(made->lastFrame()->bufferHeight(), 30u);
    // A row is longer than its pixels: 100 pixels take 400 bytes and the padded 104 take 416,
    // while rows lie 448 apart. Readers must step by rowBytes and not by width times four.
    EXPECT_EQ(made->lastFrame()->rowBytes(), 448u);
    const Picture result = frame(*made);
    // Column 95 reads column 99, and 96 to 99 would read 100 to 103, which repeat column 99; hence
    // the min.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(result.at(x, y), inverted(picture.at(std::min(x + 4, 99), y))) << x << ", " << y;
    }
}

// A mixer has two image inputs, source and destination, and refuses the key of a filter's single
// image. At 0.5 the left 16 of the 32 columns come from the red source and the right 16 from the
// transparent destination.
TEST_F(ZVQCRendererTest, aMixerTakesTheLayerAndTheTransparentBackground)
{
    Picture layer{32, 24, std::vector<Pixel>(32 * 24, Pixel{0, 0, 255, 255})};
    const ci::Image background = ci::Image::imageWithColor(ci::Color::clear()).imageByCroppingToRect({0, 0, 32, 24});
    auto made = renderer("TestMixer.so", 32, 24);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->setValue(layer.image(), QCCompositionInputImageKey));
    ASSERT_TRUE(made->setValue(layer.image(), QCCompositionInputSourceImageKey));
    ASSERT_TRUE(made->setValue(background, QCCompositionInputDestinationImageKey));
    ASSERT_TRUE(made->renderAtTime(0.5, {}));
    const Picture result = frame(*made);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(result.at(x, y), x < 16 ? (Pixel{0, 0, 255, 255}) : (Pixel{0, 0, 0, 0})) << x << ", " << y;
    }
}

TEST_F(ZVQCRendererTest, aSourceHasNoImageInputAndFillsTheFrame)
{
    auto made = renderer("TestSource.so", 20, 20);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->setValue(testPicture(20, 20).image(), QCCompositionInputImageKey));
    // 0.2 of 255 is 51, the grey expected in every pixel, with full alpha.
    ASSERT_TRUE(made->setValue(0.2, "inputParameter0"));
    ASSERT_TRUE(made->renderAtTime(0.5, {}));
    const Picture result = frame(*made);
    for (const Pixel& pixel : result.pixels)
        ASSERT_EQ(pixel, (Pixel{51, 51, 51, 255}));
}

TEST_F(ZVQCRendererTest, valuesSetAreReadBackAndUnfitOnesRefused)
{
    auto made = renderer("TestFilter.so", 24, 24);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->inputKeys(), made->composition()->inputKeys());
    // The defaults the instance reports once made.
    EXPECT_EQ(made->valueForInputKey("inputParameter0"), QVariant(true));
    EXPECT_EQ(made->valueForInputKey("inputParameter1"), QVariant(0.0));
    EXPECT_EQ(made->valueForInputKey("inputParameter2").value<QColor>(), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(made->valueForInputKey("inputX"), QVariant(0.5));
    EXPECT_EQ(made->valueForInputKey("inputParameter4Y"), QVariant(0.2));
    EXPECT_FALSE(made->valueForInputKey(QCCompositionInputImageKey).isValid());

    struct Case {
        const char* key;
        QVariant value;
        bool taken;
        QVariant readBack;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order on one renderer, so after a refusal the value read back is the last
    // one taken. 1.5 is clamped to 1.0, and the NaN and the colour after it leave that 1.0 in
    // place. Types are matched and not converted: the text yes is refused for the boolean, and 5
    // for the text. The X and Y values of inputParameter4 are not clamped, as 2.5 and -1.0 come
    // back unchanged.
    const std::vector<Case> cases{
        {"inputParameter0", false, true, false},
        {"inputParameter0", "yes", false, false},
        {"inputParameter1", 0.25, true, 0.25},
        {"inputParameter1", 1.5, true, 1.0},
        {"inputParameter1", nan, false, 1.0},
        {"inputParameter1", QColor(Qt::red), false, 1.0},
        {"inputParameter2", QColor(Qt::red), true, QColor(Qt::red)},
        {"inputParameter2", 0.5, false, QColor(Qt::red)},
        {"inputX", 0.3, true, 0.3},
        {"inputY", 0.5, true, 0.5},
        {"inputParameter4X", 2.5, true, 2.5},
        {"inputParameter4Y", -1.0, true, -1.0},
        {"inputParameter5", "hello", true, "hello"},
        {"inputParameter5", 5, false, "hello"},
        {"inputNothing", 0.5, false, QVariant()},
        {"inputImage", 0.5, false, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toString().toStdString());
        EXPECT_EQ(made->setValue(c.value, c.key), c.taken);
        EXPECT_EQ(made->valueForInputKey(c.key), c.readBack);
    }
    EXPECT_FALSE(made->setValue(testPicture(24, 24).image(), "inputParameter1"));
}

TEST_F(ZVQCRendererTest, theAnsweredFrameOutlivesTheRenderer)
{
    const Picture picture = testPicture(24, 20);
    ci::Image answered;
    {
        auto made = renderer("TestFilter.so", 24, 20);
        ASSERT_TRUE(made);
        ASSERT_TRUE(made->setValue(picture.image(), QCCompositionInputImageKey));
        ASSERT_TRUE(made->renderAtTime(0.5, {}));
        answered = made->valueForOutputKey(QCCompositionOutputImageKey, "CIImage");
        // A later frame leaves the answered one as it was.
        ASSERT_TRUE(made->setValue(false, "inputParameter0"));
        ASSERT_TRUE(made->renderAtTime(0.5, {}));
    }
    // The first frame was made with inputParameter0 still true, so it must be inverted even though
    // that was turned off for the second render.
    const Picture result = Picture::of(answered, 24, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(result.at(x, y), inverted(picture.at(x, y))) << x << ", " << y;
    }
}

TEST_F(ZVQCRendererTest, withoutAColourSpaceTheEffectWorksInLinearRGB)
{
    // Opaque grey 128 in sRGB is 0.216 in linear light, inverted 0.784, which
    // is 229 in sRGB again.
    Picture grey{24, 24, std::vector<Pixel>(24 * 24, Pixel{128, 128, 128, 255})};
    // An empty colour space selects linear RGB. Worked in sRGB, the same grey would invert to 127,
    // far outside the tolerance; in 8-bit linear steps 128 becomes 55, inverted 200, and that is
    // 229 again.
    auto made = renderer("TestFilter.so", 24, 24, {});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->colorSpace(), ci::ColorSpace::linearRGB());
    ASSERT_TRUE(made->setValue(grey.image(), QCCompositionInputImageKey));
    ASSERT_TRUE(made->renderAtTime(0.5, {}));
    const Pixel pixel = frame(*made).at(5, 5);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], 229, 3) << channel;
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(ZVQCRendererTest, debiansInvert0rInvertsAsAPlainLoopDoes)
{
    const QString path = QStringLiteral("/usr/lib/frei0r-1/invert0r.so");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "frei0r-plugins is not installed";
    Picture picture = testPicture(61, 43);
    // Made directly, since the fixture's renderer() looks for files in the test folder. Neither 61
    // nor 43 is a multiple of 8, so padding is in play on both sides.
    auto made = ZVQCRenderer::initWithComposition(frei0rComposition(host, path), 61, 43, 4096,
                                                  ci::ColorSpace::sRGB(), host);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->setValue(picture.image(), QCCompositionInputImageKey));
    ASSERT_TRUE(made->renderAtTime(0.5, {}));
    const Picture result = frame(*made);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(result.at(x, y), inverted(picture.at(x, y))) << x << ", " << y;
    }
}

} // namespace

}  // namespace ZVQCRendererTest
