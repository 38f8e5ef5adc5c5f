// Opening flat image files through the image model's open/save side: the
// layer each picture or page becomes, the canvas, the stored orientation, the
// resolution, and what the colour and info controllers are handed.
#include "../opensave/OpenSaveTestSupport.cpp"

#include "document/IMMagickWandOpenSave.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "opensave/ZVOS_Errors.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>

namespace FlatImageOpeningTest {

using namespace opensavetest;

namespace {

// Both overrides append to the same list, so a test can check the order in which the two calls
// arrive as well as how often each is made.
class RecordingColorSyncController : public ZVColorSyncPanelsController {
public:
    // The comma joins two expressions in one statement: the call is logged first, then the profile
    // is stored.
    void setProfileData(const QByteArray& profileData) override { calls.append(QStringLiteral("profile")), profile = profileData; }
    void colorSpaceWasChangedToGenericRGB(bool changed, bool notRGB) override
    {
        calls.append(QStringLiteral("flags"));
        colorSpaceWasChanged = changed;
        fileWasNotRGB = notRGB;
    }
    QStringList calls;
    QByteArray profile;
    bool colorSpaceWasChanged = false;
    bool fileWasNotRGB = false;
};

// Plays the controller that the open asks for orientation and resolution. Its defaults of 150 and
// type 2 differ from the 72 and 1 that a file without a resolution opens with, so a check on the
// model shows whose values were used.
class StandInInfoController : public ZVDocumentInfoPanelController {
public:
    // Appended rather than overwritten, so the size of the list is the number of times properties
    // were handed over.
    void setDocumentPropertiesDict(const QVariantMap& properties) override { received.push_back(properties); }
    double loadedDPIvalue() const override { return dpi; }
    std::int32_t loadedDPItype() const override { return dpiType; }
    std::int32_t getFileOrientation() const override { return orientation; }
    std::vector<QVariantMap> received;
    double dpi = 150;
    std::int32_t dpiType = 2;
    std::int32_t orientation = 1;
};

// Records the number of layers at each redraw.
class RecordingView : public IMMagickWandView {
public:
    explicit RecordingView(IMMagickWand& model) : m_model(model) {}
    // Reads the layer count at the moment of the redraw, so a redraw that comes before a layer is
    // added would show up as a smaller number. The model must already have a root layer, because
    // the pointer is followed without a check.
    void didRedrawImage() override { redrawsWithLayers.push_back(m_model.rootLayer()->sublayers().size()); }
    IMMagickWandWindowController* zvWindowController() const override { return nullptr; }
    // One entry per redraw: the length says how many redraws there were, the values say how
    // complete the tree was at each.
    std::vector<std::size_t> redrawsWithLayers;

private:
    IMMagickWand& m_model;
};

// The layer's pixels as straight red, green, blue, alpha (the test images are opaque).
Image layerImage(const IMBaseLayer::Pointer& base)
{
    // A null layer, or one that is not a bitmap layer, gives an empty image instead of a crash.
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(base);
    if (!layer)
        return {};
    // The description points into the layer's own memory, which stays alive through the shared
    // pointer held above. Pixels are copied out below, so the returned image does not depend on
    // the layer.
    const imagelib::BufferDescription pixels = layer->layerPixelsHolder()->_imageBuffer()->bufferDescription();
    Image image{pixels.width, pixels.height, std::vector<std::uint8_t>(pixels.width * pixels.height * 4)};
    for (std::size_t y = 0; y < pixels.height; ++y)
        for (std::size_t x = 0; x < pixels.width; ++x) {
            // Rows are found through the description and pixels by four bytes each, so any padding
            // at the end of a row is left out of the copy.
            const std::uint8_t* bgra = pixels.row(y) + x * 4;
            std::uint8_t* rgba = image.at(x, y);
            // The layer stores blue first, so red and blue change places: bytes 50, 100, 200, 128
            // become 200, 100, 50, 128. Nothing is divided by alpha, so a translucent layer comes
            // out with its colours still premultiplied and has to be compared with a premultiplied
            // image.
            rgba[0] = bgra[2], rgba[1] = bgra[1], rgba[2] = bgra[0], rgba[3] = bgra[3];
        }
    return image;
}

// GoogleTest builds a new fixture for each test, so the model starts without a tree every time.
// Within one test, repeated opens go to the same model, and controllers or views attached by the
// test stay attached until it removes them.
class FlatImageOpeningTest : public testing::Test {
protected:
    FlatImageOpeningTest() : m_openSave(m_model) {}

    // Writes the bytes to the test path and opens that file. The checks here are EXPECT because
    // ASSERT needs a function returning void; a failed write is reported and the open still runs.
    // Using a name again within a test replaces the earlier file's contents.
    bool open(const QString& name, const QByteArray& bytes, platform::Error* error = nullptr)
    {
        const QString path = testFilePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        platform::Error ignored;
        // The open side gets a valid error pointer either way; callers that pass none have the
        // error dropped.
        return m_openSave.openFileAtURL(QUrl::fromLocalFile(path), QString(), error ? error : &ignored);
    }

    // Follows the root layer without a check, so call it only after a successful load. Ask again
    // after every open, because an open replaces the tree and an earlier reference would belong to
    // the old one.
    const IMGroupLayer::LayerList& layers() const { return m_model.rootLayer()->sublayers(); }

    // The model is declared before the open/save object because that object is constructed from
    // it. Members are destroyed in reverse, so the model also outlives its user.
    IMMagickWand m_model;
    IMMagickWandOpenSave m_openSave;
};

TEST_F(FlatImageOpeningTest, aPictureBecomesOneVisibleNormalLayerAtTheOriginOnACanvasOfItsSize)
{
    // Width and height differ, so swapped dimensions would fail the size checks below.
    const Image image = patternImage(7, 5, false);
    ASSERT_TRUE(open(QStringLiteral("one.png"), encodePNG(image, {.type = PNGOptions::Type::rgb})));

    ASSERT_EQ(layers().size(), 1u);
    const IMBaseLayer::Pointer& layer = layers()[0];
    EXPECT_EQ(layer->name(), QStringLiteral("Untitled Layer"));
    EXPECT_EQ(layer->opacity(), 100);
    EXPECT_EQ(layer->compositeOperator(), 39);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->layerOrigin().x, 0);
    EXPECT_EQ(layer->layerOrigin().y, 0);
    EXPECT_EQ(m_model.imageSize().width, 7);
    EXPECT_EQ(m_model.imageSize().height, 5);
    EXPECT_EQ(differenceBetween(layerImage(layer), image), "");
    // A file without a resolution opens at 72 pixels per inch.
    EXPECT_EQ(m_model.imageResolution().width, 72);
    EXPECT_EQ(m_model.imageUnits(), 1);
}

TEST_F(FlatImageOpeningTest, theEightOrientationsTurnThePixelsUpright)
{
    const Image stored = patternImage(4, 3, false);
    // Each pass opens into the same model, so the check for exactly one layer also shows that the
    // previous pass's layer is gone.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        TIFFPage page{.image = stored, .type = TIFFPage::Type::rgb, .orientation = orientation};
        ASSERT_TRUE(open(QStringLiteral("oriented.tif"), encodeTIFF({page})));
        ASSERT_EQ(layers().size(), 1u);
        // Orientations 5 to 8 swap the sides, so the 4 × 3 picture must give a 3 × 4 canvas for
        // those and stay 4 × 3 for 1 to 4.
        const Image upright = uprightImage(stored, orientation);
        EXPECT_EQ(differenceBetween(layerImage(layers()[0]), upright), "");
        EXPECT_EQ(m_model.imageSize().width, double(upright.width));
        EXPECT_EQ(m_model.imageSize().height, double(upright.height));
    }
    // Hand-checked corner: a quarter turn clockwise brings the bottom-left
    // pixel to the top-left.
    TIFFPage page{.image = stored, .type = TIFFPage::Type::rgb, .orientation = 6};
    ASSERT_TRUE(open(QStringLiteral("oriented.tif"), encodeTIFF({page})));
    const Image turned = layerImage(layers()[0]);
    // The stored picture is 3 rows high, so row 2 is the bottom one. This compares raw bytes
    // without uprightImage, so a mistake shared by that helper and the open code would still be
    // caught here.
    EXPECT_EQ(std::vector<std::uint8_t>(turned.at(0, 0), turned.at(0, 0) + 4),
              std::vector<std::uint8_t>(stored.at(0, 2), stored.at(0, 2) + 4));
}

TEST_F(FlatImageOpeningTest, exifOrientationSixOnFourHundredByThreeHundredGivesThreeHundredByFourHundred)
{
    const Image stored = patternImage(400, 300, false);
    PNGOptions options{.type = PNGOptions::Type::rgb};
    // Here the orientation travels in the PNG's EXIF block instead of a TIFF tag, so this covers a
    // second way of reading it.
    options.exif = exifBlock({.orientation = 6});
    ASSERT_TRUE(open(QStringLiteral("exif6.png"), encodePNG(stored, options)));
    EXPECT_EQ(m_model.imageSize().width, 300);
    EXPECT_EQ(m_model.imageSize().height, 400);
    EXPECT_EQ(differenceBetween(layerImage(layers()[0]), uprightImage(stored, 6)), "");
}

TEST_F(FlatImageOpeningTest, theResolutionAndUnitComeFromTheFile)
{
    const Image image = patternImage(3, 3, false);
    // In TIFF, resolution unit 2 means inches and 3 means centimetres.
    TIFFPage page{.image = image, .type = TIFFPage::Type::rgb, .xResolution = 300, .resolutionUnit = 2};
    ASSERT_TRUE(open(QStringLiteral("dpi.tif"), encodeTIFF({page})));
    EXPECT_NEAR(m_model.imageResolution().width, 300, 1e-6);
    EXPECT_NEAR(m_model.imageResolution().height, 300, 1e-6);
    EXPECT_EQ(m_model.imageUnits(), 1);

    // 100 pixels per centimetre in the file is 254 pixels per inch.
    page.xResolution = 100;
    // The value is multiplied by 2.54 on opening, 100 × 2.54 = 254, and the unit in the model
    // stays 1 because the number is now per inch. The wider tolerance leaves room for rounding in
    // the conversion.
    page.resolutionUnit = 3;
    ASSERT_TRUE(open(QStringLiteral("dpcm.tif"), encodeTIFF({page})));
    EXPECT_NEAR(m_model.imageResolution().width, 254, 1e-3);
    EXPECT_EQ(m_model.imageUnits(), 1);
}

TEST_F(FlatImageOpeningTest, pagesStackWithTheLastOnTopAndTheCanvasOfTheLastPage)
{
    // The three pages differ in size, so a page that lands in the wrong layer cannot match by
    // accident.
    const Image first = patternImage(6, 4, false, 1);
    const Image second = patternImage(5, 3, false, 2);
    const Image third = patternImage(2, 7, false, 3);
    ASSERT_TRUE(open(QStringLiteral("pages.tif"),
                     encodeTIFF({{.image = first, .type = TIFFPage::Type::rgb},
                                 {.image = second, .type = TIFFPage::Type::rgb},
                                 {.image = third, .type = TIFFPage::Type::rgb}})));

    ASSERT_EQ(layers().size(), 3u);
    // Index 0 is the top of the stack, so the list runs from the last page to the first. The first
    // page keeps the bare name, the second gets 3 and the third 4; no layer is numbered 2.
    EXPECT_EQ(layers()[0]->name(), QStringLiteral("Untitled Layer 4"));
    EXPECT_EQ(layers()[1]->name(), QStringLiteral("Untitled Layer 3"));
    EXPECT_EQ(layers()[2]->name(), QStringLiteral("Untitled Layer"));
    EXPECT_EQ(differenceBetween(layerImage(layers()[0]), third), "");
    EXPECT_EQ(differenceBetween(layerImage(layers()[1]), second), "");
    EXPECT_EQ(differenceBetween(layerImage(layers()[2]), first), "");
    for (const IMBaseLayer::Pointer& layer : layers()) {
        EXPECT_EQ(layer->opacity(), 100);
        EXPECT_EQ(layer->compositeOperator(), 39);
        EXPECT_TRUE(layer->isVisible());
    }
    // The canvas is the last page's 2 × 7 even though the first page is 6 wide; it is neither the
    // largest page nor the union of them.
    EXPECT_EQ(m_model.imageSize().width, 2);
    EXPECT_EQ(m_model.imageSize().height, 7);

    // A new open starts a new tree, and redraws once it is complete.
    RecordingView view(m_model);
    // The view is attached after the first open, so that open's redraws are not in its list.
    m_model.setView(&view);
    ASSERT_TRUE(open(QStringLiteral("single.png"), encodePNG(first, {.type = PNGOptions::Type::rgb})));
    EXPECT_EQ(layers().size(), 1u);
    // The single entry of 1 checks two things: there was exactly one redraw, and the layer was
    // already in the tree. A redraw on the empty new tree would have added a 0.
    EXPECT_EQ(view.redrawsWithLayers, std::vector<std::size_t>({1}));

    view.redrawsWithLayers.clear();
    ASSERT_TRUE(open(QStringLiteral("pages.tif"),
                     encodeTIFF({{.image = first, .type = TIFFPage::Type::rgb},
                                 {.image = second, .type = TIFFPage::Type::rgb},
                                 {.image = third, .type = TIFFPage::Type::rgb}})));
    // One redraw, once the last page is in.
    EXPECT_EQ(view.redrawsWithLayers, std::vector<std::size_t>({3}));
    // The view is a local and the model belongs to the fixture, so the pointer must be cleared
    // before the view goes away.
    m_model.setView(nullptr);
}

TEST_F(FlatImageOpeningTest, theProfileAndTheConversionFlagsGoToTheColourController)
{
    RecordingColorSyncController colour;
    m_openSave.setColorSyncPanelsController(&colour);
    const Image image = patternImage(4, 4, false);

    const QByteArray profile = sRGBProfile();
    ASSERT_TRUE(open(QStringLiteral("profile.png"), encodePNG(image, {.type = PNGOptions::Type::rgb, .profile = profile})));
    // The profile has to arrive before the flags, and each exactly once.
    EXPECT_EQ(colour.calls, QStringList({QStringLiteral("profile"), QStringLiteral("flags")}));
    EXPECT_EQ(colour.profile, profile);
    EXPECT_FALSE(colour.fileWasNotRGB);

    // A grey file is converted to RGB and says so.
    colour.calls.clear();
    ASSERT_TRUE(open(QStringLiteral("grey.png"), encodePNG(image, {.type = PNGOptions::Type::grey})));
    // Both calls are expected even though this file is written without a profile.
    EXPECT_EQ(colour.calls.size(), 2);
    EXPECT_TRUE(colour.fileWasNotRGB);
    m_openSave.setColorSyncPanelsController(nullptr);
}

TEST_F(FlatImageOpeningTest, theInfoControllerGetsThePropertiesAndItsOrientationAndResolutionAreUsed)
{
    StandInInfoController info;
    // The file says 6 and the controller 8. Both turn the 5 × 2 picture into 2 × 5, so the canvas
    // size cannot tell them apart; the pixel comparison below does.
    info.orientation = 8;
    m_openSave.setDocumentInfoController(&info);
    const Image stored = patternImage(5, 2, false);
    // The file's own orientation and resolution are the info controller's to read.
    TIFFPage page{.image = stored, .type = TIFFPage::Type::rgb, .orientation = 6, .xResolution = 300};
    ASSERT_TRUE(open(QStringLiteral("info.tif"), encodeTIFF({page})));

    ASSERT_EQ(info.received.size(), 1u);
    // The properties describe the file as stored: width 5 before turning, and the file's own
    // orientation 6, although the layer is turned by the controller's 8.
    EXPECT_EQ(info.received[0].value(ZVOS_ImageProperty::PixelWidth).toLongLong(), 5);
    EXPECT_EQ(info.received[0].value(ZVOS_ImageProperty::Orientation).toLongLong(), 6);
    EXPECT_EQ(differenceBetween(layerImage(layers()[0]), uprightImage(stored, 8)), "");
    // The controller's 150 replaces the file's 300, and its type 2 reaches the model unchanged.
    EXPECT_EQ(m_model.imageResolution().width, 150);
    EXPECT_EQ(m_model.imageResolution().height, 150);
    EXPECT_EQ(m_model.imageUnits(), 2);

    // An unusable resolution from the controller falls back to 72 pixels per inch.
    info.dpi = 0;
    ASSERT_TRUE(open(QStringLiteral("info.tif"), encodeTIFF({page})));
    EXPECT_EQ(m_model.imageResolution().width, 72);
    EXPECT_EQ(m_model.imageUnits(), 1);
    m_openSave.setDocumentInfoController(nullptr);
}

TEST_F(FlatImageOpeningTest, damagedFilesGiveTheOpenAlertsErrorWithThePath)
{
    const QByteArray png = encodePNG(patternImage(16, 16, false), {.type = PNGOptions::Type::rgb});
    // Three depths of damage: no bytes at all, bytes that are not a PNG, and a real PNG cut in
    // half, whose start is still valid.
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {QStringLiteral("empty.png"), QByteArray()},
        {QStringLiteral("garbage.png"), QByteArray(64, 'x')},
        {QStringLiteral("truncated.png"), png.left(png.size() / 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        // Declared inside the loop so that one case's error cannot satisfy the checks of the next.
        platform::Error error;
        EXPECT_FALSE(open(name, bytes, &error));
        EXPECT_EQ(error.domain(), ZVOpenSaveErrorDomain);
        // Any code from 10001 to 10003 is accepted; the test does not fix which kind of damage
        // gives which code.
        EXPECT_GE(error.code(), 10001);
        EXPECT_LE(error.code(), 10003);
        EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), testFilePath(name));
    }
}

// Both controllers on the open/save side for the life of the object.
struct WatchedControllers {
    // Registers the addresses of its own members, so the object must stay where it was built. The
    // parameter hides the member of the same name; both refer to the same open/save object.
    explicit WatchedControllers(IMMagickWandOpenSave& openSave) : openSave(openSave)
    {
        openSave.setColorSyncPanelsController(&colour);
        openSave.setDocumentInfoController(&info);
    }
    // The destructor body runs before the members are destroyed, so the pointers are cleared while
    // the controllers still exist. The open/save object must outlive this one.
    ~WatchedControllers()
    {
        openSave.setColorSyncPanelsController(nullptr);
        openSave.setDocumentInfoController(nullptr);
    }
    // What a picture without file properties reports.
    void expectReportedWithoutProperties(const QByteArray& profile, bool colorSpaceWasChanged, bool fileWasNotRGB) const
    {
        EXPECT_EQ(colour.profile, profile);
        EXPECT_EQ(colour.colorSpaceWasChanged, colorSpaceWasChanged);
        EXPECT_EQ(colour.fileWasNotRGB, fileWasNotRGB);
        // Expects one load per object, since the list is not cleared. ASSERT leaves only this
        // function, and it keeps the next line from indexing an empty list.
        ASSERT_EQ(info.received.size(), 1u);
        EXPECT_TRUE(info.received[0].isEmpty());
    }

    IMMagickWandOpenSave& openSave;
    RecordingColorSyncController colour;
    StandInInfoController info;
};

// Straight red, green, blue, alpha pixels of width × height in rows of rowBytes.
ZVOS_PixelsBuffer straightPixels(const Image& image, std::size_t rowBytes)
{
    // calloc zeroes the padding after each row, so whole rows can be compared later. rowBytes must
    // be at least width × 4, or the copy of the last row would run past the end.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(image.height, rowBytes));
    for (std::size_t y = 0; y < image.height; ++y)
        std::memcpy(bytes + y * rowBytes, image.at(0, y), image.width * 4);
    return ZVOS_PixelsBuffer(bytes);
}

TEST_F(FlatImageOpeningTest, aFrameworkDrawnImageIsPremultipliedTurnedUprightAndTakenOnlyWhenDrawnToDeviceRGB)
{
    Image stored = patternImage(3, 2, true);
    // A translucent pixel with known values, so that premultiplying visibly changes it; it is also
    // the one checked by hand at the end.
    const std::uint8_t halfOrange[4] = {200, 100, 50, 128};
    std::memcpy(stored.at(0, 0), halfOrange, 4);
    struct Case {
        int drawedToDeviceRGB;
        std::uint64_t rowBytes; // used only when drawn to device RGB
        int orientation;
    };
    // Rows of 3 pixels need 12 bytes. The 7 would be too short, and 32 would run beyond the packed
    // 24-byte buffer of the third case, so both cases that are not drawn to device RGB work only
    // if the passed row length is ignored.
    for (const Case& test : {Case{1, 32, 6}, Case{0, 7, 1}, Case{2, 32, 3}}) {
        SCOPED_TRACE(test.drawedToDeviceRGB);
        // Created anew on each pass, so every load is counted from zero.
        const WatchedControllers controllers(m_openSave);
        const bool takesBytes = test.drawedToDeviceRGB == 1;
        const std::size_t rowBytes = takesBytes ? test.rowBytes : 12;
        ZVOS_PixelsBuffer pixels = straightPixels(stored, rowBytes);
        // Copied before the call, because afterwards the buffer may have been taken over and the
        // pointer emptied.
        const std::vector<std::uint8_t> framework(pixels.get(), pixels.get() + rowBytes * 2);

        EXPECT_FALSE(m_openSave
                         .ZVOS_LoadIMImageWith_size({3, 2}, test.rowBytes, test.drawedToDeviceRGB, 300, 2,
                                                    test.orientation, true, true, QByteArray("icc"), pixels)
                         .has_value());
        // Taken over, or copied and left as the framework drew it.
        EXPECT_EQ(pixels == nullptr, takesBytes);
        if (pixels)
            EXPECT_EQ(std::vector<std::uint8_t>(pixels.get(), pixels.get() + rowBytes * 2), framework);

        ASSERT_EQ(layers().size(), 1u);
        EXPECT_EQ(layers()[0]->name(), QStringLiteral("Untitled Layer"));
        const Image upright = uprightImage(premultiplied(stored), test.orientation);
        EXPECT_EQ(differenceBetween(layerImage(layers()[0]), upright), "");
        EXPECT_EQ(m_model.imageSize(), platform::Size(double(upright.width), double(upright.height)));
        // The attached info controller would answer 150 and orientation 1. The 300 and the turned
        // pixels show that on this path the arguments are used instead.
        EXPECT_EQ(m_model.imageResolution(), platform::Size(300, 300));
        EXPECT_EQ(m_model.imageUnits(), 2);
        controllers.expectReportedWithoutProperties(QByteArray("icc"), true, true);
    }
    // Hand-checked: half-transparent (200, 100, 50) premultiplies to (100, 50, 25),
    // and a quarter turn clockwise takes the top-left pixel to the top-right.
    ZVOS_PixelsBuffer pixels = straightPixels(stored, 12);
    ASSERT_FALSE(m_openSave.ZVOS_LoadIMImageWith_size({3, 2}, 12, 1, 72, 1, 6, false, false, {}, pixels).has_value());
    const Image turned = layerImage(layers()[0]);
    // The turned picture is 2 wide and 3 high, so (1, 0) is its top-right pixel. 200 × 128 / 255
    // is 100.4, 100 gives 50.2 and 50 gives 25.1, which become 100, 50 and 25; alpha stays 128.
    EXPECT_EQ(std::vector<std::uint8_t>(turned.at(1, 0), turned.at(1, 0) + 4),
              std::vector<std::uint8_t>({100, 50, 25, 128}));
}

TEST_F(FlatImageOpeningTest, aFrameworkDrawnImageWithoutUsablePixelsIsRefused)
{
    struct Case {
        const char* label;
        platform::Size size;
        std::uint64_t rowBytes;
        int drawedToDeviceRGB;
        bool withPixels;
    };
    // Each case has one thing wrong. The fractional width is tried without device RGB, so its
    // refusal cannot come from the row length; 8 bytes are too few for 3 pixels, which need 12.
    for (const Case& test : {Case{"zero width", {0, 2}, 12, 1, true}, Case{"fraction", {2.5, 2}, 12, 0, true},
                             Case{"rows too short", {3, 2}, 8, 1, true}, Case{"no pixels", {3, 2}, 12, 1, false}}) {
        SCOPED_TRACE(test.label);
        ZVOS_PixelsBuffer pixels = test.withPixels ? straightPixels(patternImage(3, 2, false), 12) : nullptr;
        const auto error = m_openSave.ZVOS_LoadIMImageWith_size(test.size, test.rowBytes, test.drawedToDeviceRGB, 72,
                                                                1, 1, false, false, {}, pixels);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), ZVOSDamagedImageError);
        // Nothing was opened earlier in this test, so a null root shows that the refused load did
        // not even start a tree.
        EXPECT_EQ(m_model.rootLayer(), nullptr);
    }
}

TEST_F(FlatImageOpeningTest, aGenericBGRABufferIsTakenWithoutACopyAt72PixelsPerInch)
{
    // Refused descriptors build nothing and their bytes are freed.
    struct Case {
        const char* label;
        // The order, height before width, matches the order in which the description is filled
        // below.
        std::size_t height, width, rowBytes;
        bool withData;
    };
    for (const Case& test : {Case{"zero height", 0, 3, 16, true}, Case{"zero width", 2, 0, 16, true},
                             Case{"zero row length", 2, 3, 0, true}, Case{"rows too short", 2, 3, 8, true},
                             Case{"no data", 2, 3, 16, false}}) {
        SCOPED_TRACE(test.label);
        // The descriptor is handed over by unique_ptr, while the pixel bytes hang from it as a
        // plain malloc pointer. The call takes charge of both, so the test frees neither.
        auto descriptor = std::make_unique<imagelib::BufferDescription>(imagelib::BufferDescription{
            test.withData ? std::malloc(32) : nullptr, test.height, test.width, test.rowBytes});
        const auto error = m_openSave.ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(std::move(descriptor));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), ZVOSDamagedImageError);
        EXPECT_EQ(m_model.rootLayer(), nullptr);
    }
    EXPECT_TRUE(m_openSave.ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(nullptr).has_value());

    // Attached after the refused cases, so the one expected report belongs to the load that
    // succeeds.
    const WatchedControllers controllers(m_openSave);
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(2 * 16));
    // Every byte holds its own index. Rows are 16 bytes long: 12 for the 3 pixels and 4 of
    // padding.
    for (int index = 0; index < 32; ++index)
        bytes[index] = std::uint8_t(index);
    ASSERT_FALSE(m_openSave
                     .ZVOSF_Open_LoadGenericImageWithBGRAvImageBuffer(
                         std::make_unique<imagelib::BufferDescription>(imagelib::BufferDescription{bytes, 2, 3, 16}))
                     .has_value());
    ASSERT_EQ(layers().size(), 1u);
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(layers()[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), QStringLiteral("Untitled Layer"));
    const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
    // The same address proves that the layer uses the caller's memory. The layer's buffer now owns
    // it, so the raw pointer is good only while that buffer lives. The row length stays 16 and is
    // not packed to 12.
    EXPECT_EQ(buffer->bytes(), bytes);
    EXPECT_EQ(buffer->rowBytes(), 16u);
    // Byte 20 is the blue of the second pixel in the second row, 16 + 4. Exchanging red and blue
    // in place would have put 22 there.
    EXPECT_EQ(bytes[20], 20); // blue, green, red, alpha already: nothing exchanged
    EXPECT_EQ(m_model.imageSize(), platform::Size(3, 2));
    // The 72 and unit 1 hold although the attached info controller would answer 150 and 2; this
    // path does not take its resolution.
    EXPECT_EQ(m_model.imageResolution(), platform::Size(72, 72));
    EXPECT_EQ(m_model.imageUnits(), 1);
    controllers.expectReportedWithoutProperties(QByteArray(), true, false);
}

TEST_F(FlatImageOpeningTest, theCallbackRefusesABufferTooSmallForItsSize)
{
    ZVOS_PixelsBuffer pixels(static_cast<std::uint8_t*>(std::malloc(16)));
    // A row of 4 pixels needs 16 bytes and only 8 are given, so the buffer is refused.
    EXPECT_TRUE(m_openSave.ZVOS_LoadImageWith_width(4, 4, 8, std::move(pixels), {}, {}, false, false).has_value());
    // A zero width with no pixels at all must also come back as an error.
    EXPECT_TRUE(m_openSave.ZVOS_LoadImageWith_width(0, 4, 16, nullptr, {}, {}, false, false).has_value());
    // Checked once after both calls: neither refusal may leave a tree behind.
    EXPECT_EQ(m_model.rootLayer(), nullptr);
}

} // namespace

}  // namespace FlatImageOpeningTest
