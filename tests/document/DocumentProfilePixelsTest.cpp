// A document's pixels keep their values through every render into pixels
// (merging, the save and print holders, a saved file) whatever profile the
// document is in, and a converted grey file arrives in the Generic RGB the
// document then has.
#include "../model/LayerTestSupport.h"
#include "../opensave/OpenSaveTestSupport.h"
#include "ColorProfileTestSupport.h"

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVColor.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/ZVMFormat.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QFile>
#include <QImage>

#include <functional>

namespace DocumentProfilePixelsTest {

namespace {

using layertest::Pixel;

// Fully opaque, so premultiplied and straight values are the same numbers. The middle green level
// is the one a stray profile conversion would move most visibly, while 0 and 255 could survive
// clamped.
constexpr Pixel kOrange{0, 128, 255, 255}; // blue, green, red, alpha

// Fixture that gives every model made during a test a real renderer, which the merge, save and
// print paths below depend on. The collaborators are set on the class, not on one model, so they
// must be in place before a document is made.
class DocumentProfilePixelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // setCollaborators hands back the set it replaces. Keeping it lets TearDown restore the
        // shared state, so other tests in the same program don't inherit this renderer factory.
        m_previousModel = IMMagickWand::setCollaborators(
            {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, {}});
    }
    void TearDown() override { IMMagickWand::setCollaborators(std::move(m_previousModel)); }

    // Makes a document and points its open and save helper back at it. Both helpers below, and the
    // opening calls in the tests, go through that link, so tests take their documents from here
    // and not from the constructor.
    static std::shared_ptr<ZVDocument> newDocument()
    {
        auto document = std::make_shared<ZVDocument>();
        document->magickWandOpenSave().setZVDocumentToUse(document.get());
        return document;
    }

    // Writes the document as a flat PNG through the program's own save path. On failure it returns
    // false and the reason is in error, which the callers print.
    static bool save(ZVDocument& document, const QString& path, platform::Error* error)
    {
        return document.magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path),
                                                                 QStringLiteral("public.png"), "PNG", error);
    }

    static ZVColorSyncPanelsController& colour(ZVDocument& document)
    {
        return *document.magickWandOpenSave().getColorSyncPanelsController();
    }

    IMMagickWand::Collaborators m_previousModel;
};

// Gives null when the layer is of another kind, so a caller must either check the result or know
// that it made a bitmap layer.
std::shared_ptr<IMBitmapLayer> bitmapLayer(const IMBaseLayer::Pointer& layer)
{
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

// Reorders a decoded pixel into the blue, green, red, alpha order of a layer's pixels, so file and
// layer values compare directly. QImage::pixel returns the stored numbers without applying the
// image's colour space, which is what this test needs: the numbers themselves must match.
Pixel filePixel(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {std::uint8_t(qBlue(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qRed(pixel)),
            std::uint8_t(qAlpha(pixel))};
}

} // namespace

TEST_F(DocumentProfilePixelsTest, AnOpaqueOrangeLayerMergesAndSavesUnchangedInEveryProfile)
{
    // assign puts the document into one profile state after its layers exist; mode is the
    // selection the colour controller must then report, and it also names the case's output file.
    struct Case {
        const char* name;
        std::function<void(ZVColorSyncPanelsController&)> assign;
        int mode;
    };
    // The four cases reach selections 0 to 3: nothing assigned, the program's own sRGB, a foreign
    // profile, and empty data, which leaves the document without a profile of its own.
    const Case cases[] = {
        {"a new document, in Generic RGB", [](ZVColorSyncPanelsController&) {}, 0},
        {"a file with the program's sRGB profile",
         [](ZVColorSyncPanelsController& c) { c.setProfileData(ZVColorProfile::initWithSRGB()->iccProfileData()); }, 1},
        {"a wide-gamut profile of its own",
         [](ZVColorSyncPanelsController& c) { c.setProfileData(colortest::wideGamutProfile()); }, 2},
        {"no profile: the display's", [](ZVColorSyncPanelsController& c) { c.setProfileData({}); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<ZVDocument> document = newDocument();
        IMMagickWand& model = document->magickWand();
        // A 6 × 4 blue background, the orange over its left 4 × 4.
        model.newImageWithSize({6, 4}, 72, 1, ZVColor::colorWithRed(0.2f, 0.4f, 0.8f, 1).get(), false);
        // Taken before the orange goes in: the insertion at index 0 moves the background to index
        // 1.
        const auto background = bitmapLayer(model.rootLayer()->sublayers().at(0));
        const auto orange = IMBitmapLayer::initWithWandContainer(layertest::holderOfSize(4, 4, kOrange),
                                                                 QStringLiteral("Orange"));
        model.rootLayer()->insertSublayer(orange, 0);
        // Read before the profile is assigned, at column 5, which the 4-wide orange doesn't cover.
        // Comparing later results with this value shows that assigning a profile reinterprets the
        // numbers and doesn't convert them.
        const Pixel blue = layertest::pixelAt(background->layerPixelsHolder(), 5, 2);
        c.assign(colour(*document));
        ASSERT_EQ(colour(*document).assignMatrixSelection(), c.mode);
        // There is a profile to work in even in the last case, where the document has none of its
        // own and the display's stands in.
        const ZVColorProfile::Pointer profile = colour(*document).getEmbededProfile();
        ASSERT_TRUE(profile);
        // The model must follow the controller. If the working space differed from the profile
        // that the pixels are in, the renders below would convert them.
        EXPECT_EQ(model.workingColorSpace(), profile->colorspace());

        const auto merged = model.mergeLayers({orange, background}, true);
        ASSERT_TRUE(merged);
        EXPECT_EQ(layertest::pixelAt(merged->layerPixelsHolder(), 1, 1), kOrange);
        EXPECT_EQ(layertest::pixelAt(merged->layerPixelsHolder(), 5, 2), blue);
        // Pixels 3,3 and 4,0 lie on either side of the orange's right edge, so a shifted or
        // resampled layer would fail here as well as a converted one.
        const auto saved = model.pixelHolderForSaveOperation();
        EXPECT_EQ(layertest::pixelAt(saved, 3, 3), kOrange);
        EXPECT_EQ(layertest::pixelAt(saved, 4, 0), blue);
        // Red, green, blue, alpha for the printer.
        EXPECT_EQ(layertest::pixelAt(model.flatHolderForPrintOperation(), 0, 0), (Pixel{255, 128, 0, 255}));
        // Committing the layer's own image into its pixels changes nothing.
        EXPECT_EQ(model.renderLayer(orange, {0, 0, 4, 4}, QString()), platform::Rect(0, 0, 4, 4));
        // The commit wrote rendered pixels back into the layer, so a conversion on the way would
        // now be permanent.
        EXPECT_EQ(layertest::pixelAt(orange->layerPixelsHolder(), 2, 2), kOrange);

        const QString path = opensavetest::testFilePath(QStringLiteral("orange %1.png").arg(c.mode));
        platform::Error error;
        ASSERT_TRUE(save(*document, path, &error)) << error.localizedDescription().toStdString();
        const QImage file(path);
        ASSERT_EQ(file.size(), QSize(6, 4));
        EXPECT_EQ(filePixel(file, 2, 1), kOrange);
        EXPECT_EQ(filePixel(file, 5, 3), blue);
        // The file says which profile its numbers are in; without one it says nothing.
        EXPECT_EQ(file.colorSpace().iccProfile(), c.mode == 3 ? QByteArray() : profile->iccProfileData());
    }
}

TEST_F(DocumentProfilePixelsTest, AConvertedGreyFileIsInTheGenericRGBTheDocumentThenHas)
{
    // Linear grey 128 is 255 × (128 / 255)^(1 / 1.8) = 174 in Generic RGB.
    opensavetest::Image grey = opensavetest::patternImage(3, 2, false);
    // The pattern only supplies an image of the right size; every byte is overwritten with one
    // level, so any pixel can be sampled.
    std::fill(grey.rgba.begin(), grey.rgba.end(), std::uint8_t(128));
    const QString path = opensavetest::testFilePath(QStringLiteral("linear grey.png"));
    ASSERT_TRUE(opensavetest::writeFile(
        path, opensavetest::encodePNG(grey, {.type = opensavetest::PNGOptions::Type::grey,
                                             .profile = opensavetest::linearGreyProfile()})));
    const std::shared_ptr<ZVDocument> document = newDocument();
    platform::Error error;
    ASSERT_TRUE(document->magickWandOpenSave().openFileAtURL(QUrl::fromLocalFile(path), QString(), &error));

    // The file has a profile, yet the document ends up in the same state as a new one: a grey
    // profile can't describe three-channel pixels, so it isn't kept as the document's own.
    EXPECT_EQ(colour(*document).assignMatrixSelection(), 0);
    EXPECT_EQ(document->magickWand().workingColorSpace(), ci::ColorSpace::genericRGB());
    const auto layer = bitmapLayer(document->magickWand().rootLayer()->sublayers().at(0));
    ASSERT_TRUE(layer);
    const Pixel opened = layertest::pixelAt(layer->layerPixelsHolder(), 2, 1);
    // One level of tolerance covers rounding in the conversion. The three channels must still
    // agree exactly, or the grey would have gained a tint.
    EXPECT_NEAR(opened[0], 174, 1);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(opened[1], opened[2]);

    // Saved again, the numbers stay and the file carries Generic RGB.
    const QString copy = opensavetest::testFilePath(QStringLiteral("grey again.png"));
    ASSERT_TRUE(save(*document, copy, &error)) << error.localizedDescription().toStdString();
    const QImage file(copy);
    // Compared with the pixel as opened, not with 174, because saving must add no rounding of its
    // own.
    EXPECT_EQ(filePixel(file, 2, 1), opened);
    EXPECT_EQ(file.colorSpace().iccProfile(), ci::ColorSpace::genericRGB().iccProfile());
}

namespace {

// Straight red, green, blue of a layer's opaque pixels, rows packed.
std::vector<std::uint8_t> layerRGB(const IMBaseLayer::Pointer& base)
{
    // The layer must be a bitmap layer. Going through row() respects the buffer's row stride, so
    // padding at the end of a row never reaches the packed result.
    const imagelib::BufferDescription pixels = bitmapLayer(base)->layerPixelsHolder()->_imageBuffer()->bufferDescription();
    std::vector<std::uint8_t> rgb;
    for (std::size_t y = 0; y < pixels.height; ++y)
        for (std::size_t x = 0; x < pixels.width; ++x) {
            const std::uint8_t* bgra = pixels.row(y) + x * 4;
            rgb.insert(rgb.end(), {bgra[2], bgra[1], bgra[0]});
        }
    return rgb;
}

// Drops alpha from packed red, green, blue, alpha bytes, giving the same layout as layerRGB: a 4 ×
// 3 image becomes 36 bytes in both.
std::vector<std::uint8_t> imageRGB(const opensavetest::Image& image)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        rgb.insert(rgb.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
    return rgb;
}

// The size check comes first so that the loop can index both vectors. A failed ASSERT leaves only
// this helper; the calling test goes on.
void expectWithinOne(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(int(actual[i]), int(expected[i]), 1) << "byte " << i;
}

} // namespace

TEST_F(DocumentProfilePixelsTest, AnUntaggedDocumentSavedLayeredReopensUntaggedOnADisplayWithAProfile)
{
    const QByteArray display = colortest::wideGamutProfile("Monitor");
    std::shared_ptr<ZVDocument> document;
    {
        // The document has to be created inside this scope, while the display's profile is
        // published. The later check against display shows that the document still reports it
        // after the scope has ended.
        const colortest::PublishedDisplayProfile published(display);
        if (!published.isPublished())
            GTEST_SKIP() << "the display's profile needs an X server";
        document = newDocument();
    }
    document->magickWand().newImageWithSize({3, 2}, 72, 1, ZVColor::colorWithRed(0.2f, 0.4f, 0.8f, 1).get(), false);
    colour(*document).setProfileData({});
    // Two different questions: this one asks whether the document owns a profile, and the next
    // line asks which one it works in, where the display's fills the gap.
    ASSERT_FALSE(colour(*document)._reallyHasProfile());
    ASSERT_EQ(colour(*document).getEmbededProfile()->iccProfileData(), display);

    const QString layered = opensavetest::testFilePath(QStringLiteral("untagged.zvm"));
    platform::Error error;
    ASSERT_TRUE(document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(layered),
                                                                   ZVDocument::layeredFormatUTI, "ZVM", &error))
        << error.localizedDescription().toStdString();
    QFile file(layered);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const opensave::zvm::ChunkList chunks = opensave::zvm::readChunks(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    // Checked before the loop, since a chunk list cut short by a read failure could lack the
    // profile chunk for the wrong reason.
    ASSERT_TRUE(chunks.failure.isEmpty());
    for (const opensave::zvm::Chunk& chunk : chunks.chunks)
        EXPECT_NE(chunk.type, opensave::zvm::kProfileChunk);

    std::shared_ptr<ZVDocument> reopened;
    {
        // Published again so that the reopened document meets the same display as the first one
        // did.
        const colortest::PublishedDisplayProfile published(display);
        reopened = newDocument();
    }
    ASSERT_TRUE(reopened->readFromURL(QUrl::fromLocalFile(layered), QStringLiteral("ZVM"), &error));
    EXPECT_FALSE(colour(*reopened)._reallyHasProfile());
    const QString flat = opensavetest::testFilePath(QStringLiteral("untagged again.png"));
    ASSERT_TRUE(save(*reopened, flat, &error)) << error.localizedDescription().toStdString();
    // An invalid colour space means that the PNG gave Qt no colour information, so the untagged
    // state survived both the layered and the flat save.
    EXPECT_FALSE(QImage(flat).colorSpace().isValid());
}

TEST_F(DocumentProfilePixelsTest, AValidProfileWithoutADescriptionIsKeptUnderAName)
{
    // The null name makes a profile with no description, while its colour data stays usable.
    const QByteArray profile = colortest::wideGamutProfile(nullptr);
    const opensavetest::Image image = opensavetest::patternImage(3, 2, false);
    const QString path = opensavetest::testFilePath(QStringLiteral("undescribed.png"));
    ASSERT_TRUE(opensavetest::writeFile(
        path, opensavetest::encodePNG(image, {.type = opensavetest::PNGOptions::Type::rgb, .profile = profile})));
    const std::shared_ptr<ZVDocument> document = newDocument();
    platform::Error error;
    ASSERT_TRUE(document->magickWandOpenSave().openFileAtURL(QUrl::fromLocalFile(path), QString(), &error));

    EXPECT_EQ(colour(*document).assignMatrixSelection(), 2);
    ASSERT_TRUE(colour(*document).embededProfile());
    // The fallback name is only for show. The next check, and the one on the saved copy, require
    // the profile's bytes to be exactly those of the file, with no name written into them.
    EXPECT_EQ(colour(*document).embededProfile()->profileName(), QStringLiteral("Embedded profile"));
    EXPECT_EQ(colour(*document).getEmbededProfile()->iccProfileData(), profile);

    const QString copy = opensavetest::testFilePath(QStringLiteral("undescribed again.png"));
    ASSERT_TRUE(save(*document, copy, &error)) << error.localizedDescription().toStdString();
    const QByteArray bytes = opensavetest::readFile(copy);
    // The program's own decoder is used here because it exposes the profile bytes carried by the
    // file for a direct comparison.
    const std::optional<opensave::DecodedPages> pages = opensave::readPNG(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    ASSERT_TRUE(pages && pages->size() == 1);
    EXPECT_EQ(pages->front().iccProfile, profile);
}

TEST_F(DocumentProfilePixelsTest, AMultiPageFileTakesTheFirstPagesProfileAndConvertsTheOtherPagesIntoIt)
{
    using opensavetest::TIFFPage;
    const QByteArray wide = colortest::wideGamutProfile("Wide Gamut Test");
    const opensavetest::Image first = opensavetest::patternImage(4, 3, false, 1);
    const opensavetest::Image second = opensavetest::patternImage(4, 3, false, 2);
    std::vector<std::uint8_t> levels;
    // Twelve levels for the 4 × 3 page, from 0 to 11 × 21 = 231, so the steps span most of the
    // range without overflowing a byte.
    for (std::size_t i = 0; i < 12; ++i)
        levels.push_back(std::uint8_t(i * 21));
    const opensavetest::Image grey = opensavetest::greyImage(levels, 4, 3);
    // A throwaway document tells which default profile applies on this machine. Untagged pages are
    // expected to be read in it, so the expected values can't be fixed in advance.
    const std::shared_ptr<ZVDocument> probe = newDocument();
    const QByteArray display = colour(*probe).defaultProfile()->iccProfileData();
    struct Case {
        const char* name;
        TIFFPage secondPage;
        // The profile the second page's pixels were in once read.
        QByteArray secondProfile;
        // The page's numbers before conversion, as packed red, green, blue. The grey page is
        // listed as RGB too, with its level in the three channels.
        std::vector<std::uint8_t> secondPixels;
    };
    const Case cases[] = {
        {"an untagged second page", {.image = second, .type = TIFFPage::Type::rgb}, display, imageRGB(second)},
        {"an untagged grey second page", {.image = grey, .type = TIFFPage::Type::grey}, display, imageRGB(grey)},
        {"a second page of another profile",
         {.image = second, .type = TIFFPage::Type::rgb, .profile = ZVColorProfile::initWithSRGB()->iccProfileData()},
         ZVColorProfile::initWithSRGB()->iccProfileData(), imageRGB(second)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = opensavetest::testFilePath(QStringLiteral("%1.tif").arg(c.name));
        // The first page is the same in every case and carries the wide profile; only the second
        // page varies.
        ASSERT_TRUE(opensavetest::writeFile(
            path, opensavetest::encodeTIFF({{.image = first, .type = TIFFPage::Type::rgb, .profile = wide}, c.secondPage})));
        const std::shared_ptr<ZVDocument> document = newDocument();
        platform::Error error;
        ASSERT_TRUE(document->magickWandOpenSave().openFileAtURL(QUrl::fromLocalFile(path), QString(), &error));

        EXPECT_EQ(colour(*document).assignMatrixSelection(), 2);
        EXPECT_EQ(colour(*document).getEmbededProfile()->iccProfileData(), wide);
        const auto& layers = document->magickWand().rootLayer()->sublayers();
        ASSERT_EQ(layers.size(), 2u);
        // Pages are stacked in reverse, so the first page is the last sublayer. It must match
        // exactly, because its profile became the document's and nothing had to be converted.
        EXPECT_EQ(layerRGB(layers[1]), imageRGB(first));
        // The expected values come from a separate conversion from the page's profile into the
        // wide one, so a level may round differently by one.
        expectWithinOne(layerRGB(layers[0]), colortest::convertedRGB(c.secondPixels, c.secondProfile, wide));
    }
}

}  // namespace DocumentProfilePixelsTest
