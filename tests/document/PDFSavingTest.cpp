// Saving a document as PDF: the page's size, colours and title as a PDF
// reader shows them, and the file read again by our own reader.
#include "../opensave/OpenSaveTestSupport.h"
#include "ColorProfileTestSupport.h"
#include "LayeredDocumentFixture.h"

#include "opensave/FlatImageReaders.h"

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QImage>
#include <QTemporaryDir>

#include <lcms2.h>

#include <cmath>

namespace PDFSavingTest {

using namespace layeredtest;

namespace {

// Premultiplied blue, green, red, alpha with alpha from 128 to 255, where
// the composite over white keeps every level of the colour.
ZVLayerPixelsHolder::Pointer translucentHolder(int width, int height)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes()
                + std::size_t(x) * 4;
            const int alpha = 128 + (x * 7 + y * 13) % 128;
            p[3] = std::uint8_t(alpha);
            p[0] = std::uint8_t(alpha * ((x * 11) % 256) / 255);
            p[1] = std::uint8_t(alpha * ((y * 23 + 40) % 256) / 255);
            p[2] = std::uint8_t(alpha * ((x * y + 90) % 256) / 255);
        }
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

} // namespace

TEST(PDFSaving, SaveAsPDFDrawsTheCompositeOverWhiteInSRGBOnAPageOfTheDocumentsSize)
{
    RendererInstalled renderer;
    QTemporaryDir folder;
    auto document = std::make_shared<ZVDocument>();
    IMMagickWand& model = document->magickWand();
    model.newImageWithSize({60, 40}, 144, 1, nullptr, true);
    model.rootLayer()->removeAllSublayers();
    model.rootLayer()->addSublayer(IMBitmapLayer::initWithWandContainer(translucentHolder(60, 40), "paint"));
    const QByteArray profile = colortest::wideGamutProfile();
    document->magickWandOpenSave().getColorSyncPanelsController()->setProfileData(profile);

    const QString path = folder.filePath(QStringLiteral("Sunset.pdf"));
    platform::Error error;
    // As the document's write hands it to its open/save side.
    document->magickWandOpenSave().setZVDocumentToUse(document.get());
    ASSERT_TRUE(document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path),
                                                                   QStringLiteral("com.adobe.pdf"), "PDF", &error))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(document->lastReportedSaveProgress(), 100);

    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Sunset"));
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    EXPECT_EQ(page->pageSizeF(), QSizeF(30, 20));
    const QImage shown = page->renderToImage(144, 144).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(60, 40));

    // The reference: each flattened pixel made straight, taken to sRGB by
    // lcms2 in 16 bits (which clips as the program's conversion does) and
    // laid over white.
    const ZVLayerPixelsHolder::Pointer flat = model.pixelHolderForSaveOperation();
    const ZVImageBuffer::Pointer pixels = flat->_imageBuffer();
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_16, sRGB, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint8_t* p = pixels->bufferDescription().row(std::size_t(y)) + x * 4;
            const double alpha = p[3] / 255.0;
            std::uint16_t straight[3];
            for (int c = 0; c < 3; ++c)
                straight[c] = std::uint16_t(std::lround(std::min(1.0, p[2 - c] / 255.0 / alpha) * 65535));
            std::uint16_t converted[3];
            cmsDoTransform(transform, straight, converted, 1);
            const QRgb got = shown.pixel(x, y);
            const int channels[3] = {qRed(got), qGreen(got), qBlue(got)};
            for (int c = 0; c < 3; ++c) {
                const double expected = 255.0 * (converted[c] / 65535.0 * alpha + (1 - alpha));
                worst = std::max(worst, int(std::lround(std::abs(expected - channels[c]))));
            }
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(sRGB);
    cmsCloseProfile(source);
    EXPECT_LE(worst, 1);

    // Our own reader opens it again: one page of its size at the reader's resolution.
    opensavetest::RecordingDelegate reader;
    ASSERT_EQ(opensavetest::openFile(path, reader).value_or(platform::Error()).code(), 10004);
    ASSERT_EQ(reader.callbacks.size(), 1u);
    EXPECT_EQ(reader.callbacks[0].kind, opensavetest::Callback::Kind::pdfPage);
    EXPECT_EQ(reader.callbacks[0].width, std::uint64_t(std::lround(30 * opensave::kPDFResolution / 72)));
    EXPECT_EQ(reader.callbacks[0].height, std::uint64_t(std::lround(20 * opensave::kPDFResolution / 72)));
}

}  // namespace PDFSavingTest
