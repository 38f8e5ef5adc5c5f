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
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>

#include <functional>

namespace {

using layertest::Pixel;

constexpr Pixel kOrange{0, 128, 255, 255}; // blue, green, red, alpha

class DocumentProfilePixelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousModel = IMMagickWand::setCollaborators(
            {[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, {}});
    }
    void TearDown() override { IMMagickWand::setCollaborators(std::move(m_previousModel)); }

    static std::shared_ptr<ZVDocument> newDocument()
    {
        auto document = std::make_shared<ZVDocument>();
        document->magickWandOpenSave().setZVDocumentToUse(document.get());
        return document;
    }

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

std::shared_ptr<IMBitmapLayer> bitmapLayer(const IMBaseLayer::Pointer& layer)
{
    return std::dynamic_pointer_cast<IMBitmapLayer>(layer);
}

Pixel filePixel(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {std::uint8_t(qBlue(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qRed(pixel)),
            std::uint8_t(qAlpha(pixel))};
}

} // namespace

TEST_F(DocumentProfilePixelsTest, AnOpaqueOrangeLayerMergesAndSavesUnchangedInEveryProfile)
{
    struct Case {
        const char* name;
        std::function<void(ZVColorSyncPanelsController&)> assign;
        int mode;
    };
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
        const auto background = bitmapLayer(model.rootLayer()->sublayers().at(0));
        const auto orange = IMBitmapLayer::initWithWandContainer(layertest::holderOfSize(4, 4, kOrange),
                                                                 QStringLiteral("Orange"));
        model.rootLayer()->insertSublayer(orange, 0);
        const Pixel blue = layertest::pixelAt(background->layerPixelsHolder(), 5, 2);
        c.assign(colour(*document));
        ASSERT_EQ(colour(*document).assignMatrixSelection(), c.mode);
        const ZVColorProfile::Pointer profile = colour(*document).getEmbededProfile();
        ASSERT_TRUE(profile);
        EXPECT_EQ(model.workingColorSpace(), profile->colorspace());

        const auto merged = model.mergeLayers({orange, background}, true);
        ASSERT_TRUE(merged);
        EXPECT_EQ(layertest::pixelAt(merged->layerPixelsHolder(), 1, 1), kOrange);
        EXPECT_EQ(layertest::pixelAt(merged->layerPixelsHolder(), 5, 2), blue);
        const auto saved = model.pixelHolderForSaveOperation();
        EXPECT_EQ(layertest::pixelAt(saved, 3, 3), kOrange);
        EXPECT_EQ(layertest::pixelAt(saved, 4, 0), blue);
        // Red, green, blue, alpha for the printer.
        EXPECT_EQ(layertest::pixelAt(model.flatHolderForPrintOperation(), 0, 0), (Pixel{255, 128, 0, 255}));
        // Committing the layer's own image into its pixels changes nothing.
        EXPECT_EQ(model.renderLayer(orange, {0, 0, 4, 4}, QString()), platform::Rect(0, 0, 4, 4));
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
    std::fill(grey.rgba.begin(), grey.rgba.end(), std::uint8_t(128));
    const QString path = opensavetest::testFilePath(QStringLiteral("linear grey.png"));
    ASSERT_TRUE(opensavetest::writeFile(
        path, opensavetest::encodePNG(grey, {.type = opensavetest::PNGOptions::Type::grey,
                                             .profile = opensavetest::linearGreyProfile()})));
    const std::shared_ptr<ZVDocument> document = newDocument();
    platform::Error error;
    ASSERT_TRUE(document->magickWandOpenSave().openFileAtURL(QUrl::fromLocalFile(path), QString(), &error));

    EXPECT_EQ(colour(*document).assignMatrixSelection(), 0);
    EXPECT_EQ(document->magickWand().workingColorSpace(), ci::ColorSpace::genericRGB());
    const auto layer = bitmapLayer(document->magickWand().rootLayer()->sublayers().at(0));
    ASSERT_TRUE(layer);
    const Pixel opened = layertest::pixelAt(layer->layerPixelsHolder(), 2, 1);
    EXPECT_NEAR(opened[0], 174, 1);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(opened[1], opened[2]);

    // Saved again, the numbers stay and the file carries Generic RGB.
    const QString copy = opensavetest::testFilePath(QStringLiteral("grey again.png"));
    ASSERT_TRUE(save(*document, copy, &error)) << error.localizedDescription().toStdString();
    const QImage file(copy);
    EXPECT_EQ(filePixel(file, 2, 1), opened);
    EXPECT_EQ(file.colorSpace().iccProfile(), ci::ColorSpace::genericRGB().iccProfile());
}
