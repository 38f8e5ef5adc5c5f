// BMP files through Qt's reader, and PDF pages drawn by poppler.

#include "OpenSaveTestSupport.h"

#include "opensave/DecodedPage.h"
#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QBuffer>
#include <QImage>

namespace BMPAndPDFReaderTest {

using namespace opensavetest;
namespace property = ZVOS_ImageProperty;

namespace {

// Writes the file, opens it and returns the callbacks the delegate recorded. Without an error
// argument the open has to succeed; with one, the caller gets the result and must judge it, as the
// PDF tests do because they get an error value even when the pages arrive.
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
    // A member of a local object is not moved by a plain return, so without std::move every
    // recorded callback would be copied.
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

// Gives Qt's pixels in the form the comparison takes: RGBA, four bytes a pixel, rows without gaps.
// Copying row by row keeps it independent of the line length QImage uses.
Image imageOf(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    Image result{std::size_t(image.width()), std::size_t(image.height()),
                 std::vector<std::uint8_t>(std::size_t(image.width() * image.height() * 4))};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(result.at(0, std::size_t(y)), image.constScanLine(y), std::size_t(image.width() * 4));
    return result;
}

// Blank pages of the given sizes in points, written by hand.
QByteArray blankPDF(const std::vector<QSizeF>& pages)
{
    QByteArray file("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    auto addObject = [&](const QByteArray& text) {
        // The offset has to be noted before the object is added, as the cross-reference table
        // points at its first byte. The object's number is the count of offsets so far: the
        // catalog is 1 at offset 9, right behind the header line.
        offsets.push_back(file.size());
        file += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + text + "\nendobj\n";
    };
    addObject("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // The catalog is object 1 and the page tree object 2, so the pages start at 3: two pages give
    // "3 0 R 4 0 R ". They must be added in this order below, or the references go wrong.
    for (std::size_t index = 0; index < pages.size(); ++index)
        kids += QByteArray::number(qsizetype(index + 3)) + " 0 R ";
    addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) + " >>");
    // number() writes a double with up to six significant digits. A size such as 1000000 would
    // come out as 1e+06, a form PDF numbers do not have.
    for (const QSizeF& size : pages)
        addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width()) + " "
                  + QByteArray::number(size.height()) + "] >>");
    // Taken before the table is added, since startxref has to give the position of the word xref.
    const qsizetype table = file.size();
    // The count includes entry 0, the head of the free list, so three pages make 5 objects and 6
    // entries.
    file += "xref\n0 " + QByteArray::number(qsizetype(offsets.size() + 1)) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, because readers compute its position: 10 digits, a
    // space, 5 digits, a space, the letter n, and a space with the newline.
    for (const qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size() + 1))
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return file;
}

void expectDamaged(const std::vector<Callback>& callbacks, const std::optional<platform::Error>& error)
{
    // ASSERT, because the next line reads the optional, which must not be empty.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 10003);
    EXPECT_TRUE(callbacks.empty());
}

} // namespace

TEST(BMPReader, TrueColourAndPaletteFilesOpenWithTheirPixels)
{
    // At a width of 13, a row takes 39 bytes of colour and BMP pads it to 40, so a reader that
    // ignores the padding would shift the rows.
    const Image pattern = patternImage(13, 7, false);
    QImage colour(int(pattern.width), int(pattern.height), QImage::Format_RGB888);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const std::uint8_t* pixel = pattern.at(std::size_t(x), std::size_t(y));
            colour.setPixel(x, y, qRgb(pixel[0], pixel[1], pixel[2]));
        }
    // BMP keeps its resolution in dots per metre: 3937 * 0.0254 = 99.9998 dots per inch, hence the
    // tolerance around 100 below.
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
    // Going to a palette may change colours, so the pixels are compared with the palette image and
    // not with the pattern.
    EXPECT_EQ(differenceBetween(callbacks[0].image(), imageOf(palette)), "");
    EXPECT_FALSE(callbacks[0].convertedToGenericRGB);
    EXPECT_FALSE(callbacks[0].fileIsNotRGB);
}

TEST(BMPReader, RunLengthFilesOpenWithTheirPixels)
{
    // Four colours of three bytes each: black, white, red and green.
    const std::vector<std::uint8_t> palette{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    const std::size_t width = 12;
    // Three pixels written out, then runs that differ from row to row.
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint8_t y = 0; y < 16; ++y) {
        // Shifts the colours by one for each row. Row 0 is 1 2 3, five times 0, three times 2 and
        // a 1; row 1 is 2 3 0, five times 1, three times 3 and a 2. A row read at the wrong place
        // therefore shows.
        const auto index = [y](int step) { return std::uint8_t((y + step) % 4); };
        rows.push_back({index(1), index(2), index(3), index(0), index(0), index(0), index(0), index(0), index(2),
                        index(2), index(2), index(1)});
    }
    Image expected{width, rows.size(), std::vector<std::uint8_t>(width * rows.size() * 4)};
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = expected.at(x, y);
            std::memcpy(pixel, &palette[rows[y][x] * 3], 3);
            pixel[3] = 255;
        }
    // The same rows go through both run-length forms, with 8 and with 4 bits a pixel, and have to
    // give the same picture.
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const std::vector<Callback> callbacks
            = openAll(QStringLiteral("runs.bmp"), encodeRunLengthBMP(bits, width, rows, palette));
        ASSERT_EQ(callbacks.size(), 1u);
        EXPECT_EQ(differenceBetween(callbacks[0].image(), expected), "");
        // A palette keeps its entries: the values are the file's own.
        EXPECT_FALSE(callbacks[0].fileIsNotRGB);
    }
}

TEST(PDFReader, PagesOpenAsPopplerDrawsThem)
{
    const QByteArray file = encodePDF({QColor(255, 0, 0), QColor(0, 0, 255)}, 72, 36);
    std::optional<platform::Error> error;
    const std::vector<Callback> callbacks = openAll(QStringLiteral("pages.pdf"), file, &error);
    ASSERT_TRUE(error.has_value());
    // This code comes along with both pages, so here it does not mean that opening failed.
    EXPECT_EQ(error->code(), 10004);
    ASSERT_EQ(callbacks.size(), 2u);

    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file);
    ASSERT_TRUE(document);
    // The reference needs the same hints as the reader, or edges would be smoothed differently and
    // the pixels would not match.
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const QImage reference = document->page(index)->renderToImage(150, 150).convertToFormat(
            QImage::Format_RGBA8888_Premultiplied);
        const Image image = callbacks[std::size_t(index)].image();
        EXPECT_EQ(differenceBetween(image, imageOf(reference)), "");
        // Points are 1/72 inch and pages are drawn at 150 dots per inch: 72 points give 150
        // pixels, 36 give 75.
        EXPECT_EQ(image.width, 150u);
        EXPECT_EQ(image.height, 75u);
        // The black square in the top-left quarter, the page's colour elsewhere.
        EXPECT_EQ(image.at(5, 5)[0], 0);
        // Page 0 is red and page 1 blue, so the channel to look at changes with the page; this
        // also shows that the pages come in order.
        EXPECT_EQ(image.at(100, 50)[index == 0 ? 0 : 2], 255);
        EXPECT_NEAR(callbacks[std::size_t(index)].properties.value(property::DPIWidth).toDouble(), 150, 1e-9);
    }
}

TEST(PDFReader, PagesAreDrawnAtTheSizePopplerRoundsTo)
{
    std::optional<platform::Error> error;
    const std::vector<Callback> callbacks
        = openAll(QStringLiteral("fractions.pdf"), blankPDF({{100, 50}, {72.5, 36.25}, {33.3, 16.65}}), &error);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 10004);
    ASSERT_EQ(callbacks.size(), 3u);
    // Sizes go to the nearest pixel, neither always up nor always down: 100 * 150 / 72 = 208.33
    // gives 208, while 36.25 * 150 / 72 = 75.52 gives 76.
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{208, 104}, {151, 76}, {69, 35}};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(callbacks[index].width, sizes[index].first) << index;
        EXPECT_EQ(callbacks[index].height, sizes[index].second) << index;
    }
}

// Each of three 10000-point pages fits the budget, the three together do not;
// past the page cap, pages of one point are too many.
TEST(PDFReader, TheFileHasOnePixelBudgetAndAPageCap)
{
    std::optional<platform::Error> error;
    // Each page is 20833 pixels square, about 434 million pixels, and the three make about 1302
    // million. No callback is expected even for the first page, so the total has to be known
    // before any page is handed on.
    std::vector<Callback> callbacks
        = openAll(QStringLiteral("large pages.pdf"), blankPDF(std::vector<QSizeF>(3, QSizeF(10000, 10000))), &error);
    expectDamaged(callbacks, error);

    // A page of one point is about 2 by 2 pixels, so the pixel budget is not what stops this file;
    // it has just one page more than the cap.
    callbacks = openAll(QStringLiteral("many pages.pdf"),
                        blankPDF(std::vector<QSizeF>(opensave::kMaximumPages + 1, QSizeF(1, 1))), &error);
    expectDamaged(callbacks, error);
}

// Poppler draws a page whose bitmap would pass 2 GiB as one pixel.
TEST(PDFReader, APageTooLargeForPopplerIsRefused)
{
    std::optional<platform::Error> error;
    // 11500 points give 23958 pixels a side, and at four bytes a pixel 2295943056 bytes, above the
    // 2147483648 of 2 GiB. The 10000-point pages of the test before stay below it with 1736055556.
    const std::vector<Callback> callbacks
        = openAll(QStringLiteral("huge page.pdf"), blankPDF({QSizeF(11500, 11500)}), &error);
    expectDamaged(callbacks, error);
}

}  // namespace BMPAndPDFReaderTest
