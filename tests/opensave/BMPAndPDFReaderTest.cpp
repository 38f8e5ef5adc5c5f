// BMP files through Qt's reader, and PDF pages drawn by poppler.

#include "OpenSaveTestSupport.h"

#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QBuffer>
#include <QImage>

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

std::vector<Callback> openAll(const QString& name, const QByteArray& file,
                              std::optional<platform::Error>* error = nullptr)
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, file));
    RecordingDelegate delegate;
    std::optional<platform::Error> result = openFile(path, delegate);
    if (error != nullptr)
        *error = result;
    else
        EXPECT_FALSE(result.has_value());
    return std::move(delegate.callbacks);
}

QByteArray bmpOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

Image imageOf(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    Image result{std::size_t(image.width()), std::size_t(image.height()),
                 std::vector<std::uint8_t>(std::size_t(image.width() * image.height() * 4))};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(result.at(0, std::size_t(y)), image.constScanLine(y), std::size_t(image.width() * 4));
    return result;
}

} // namespace

TEST(BMPReader, TrueColourAndPaletteFilesOpenWithTheirPixels)
{
    const Image pattern = patternImage(13, 7, false);
    QImage colour(int(pattern.width), int(pattern.height), QImage::Format_RGB888);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const std::uint8_t* pixel = pattern.at(std::size_t(x), std::size_t(y));
            colour.setPixel(x, y, qRgb(pixel[0], pixel[1], pixel[2]));
        }
    colour.setDotsPerMeterX(3937);
    colour.setDotsPerMeterY(3937);
    std::vector<Callback> callbacks = openAll(QStringLiteral("colour.bmp"), bmpOf(colour));
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(differenceBetween(callbacks[0].image(), pattern), "");
    EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
    EXPECT_NEAR(callbacks[0].properties.value(property::DPIWidth).toDouble(), 100, 0.01);

    QImage palette = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    callbacks = openAll(QStringLiteral("palette.bmp"), bmpOf(palette));
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(differenceBetween(callbacks[0].image(), imageOf(palette)), "");
    EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
    EXPECT_FALSE(callbacks[0].fileIsNotRGB);
}

TEST(PDFReader, PagesOpenAsPopplerDrawsThem)
{
    const QByteArray file = encodePDF({QColor(255, 0, 0), QColor(0, 0, 255)}, 72, 36);
    std::optional<platform::Error> error;
    const std::vector<Callback> callbacks = openAll(QStringLiteral("pages.pdf"), file, &error);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 10004);
    ASSERT_EQ(callbacks.size(), 2u);

    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file);
    ASSERT_TRUE(document);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const QImage reference = document->page(index)->renderToImage(150, 150).convertToFormat(
            QImage::Format_RGBA8888_Premultiplied);
        const Image image = callbacks[std::size_t(index)].image();
        EXPECT_EQ(differenceBetween(image, imageOf(reference)), "");
        EXPECT_EQ(image.width, 150u);
        EXPECT_EQ(image.height, 75u);
        // The black square in the top-left quarter, the page's colour elsewhere.
        EXPECT_EQ(image.at(5, 5)[0], 0);
        EXPECT_EQ(image.at(100, 50)[index == 0 ? 0 : 2], 255);
        EXPECT_NEAR(callbacks[std::size_t(index)].properties.value(property::DPIWidth).toDouble(), 150, 1e-9);
    }
}
