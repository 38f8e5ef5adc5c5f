#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"

#include "imagelib/Copy.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QImage>

#include <cmath>
#include <mutex>
#include <vector>

namespace opensave {

namespace {

// Damaged files are expected input: poppler's messages are not printed.
void ignoreMessage(const QString&, const QVariant&) {}

void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(ignoreMessage, QVariant()); });
}

// The size poppler draws a page at, rounded up: its drawing comes within a
// pixel of this, never past it.
std::optional<QSize> plannedSize(const Poppler::Page& pdfPage)
{
    const QSizeF points = pdfPage.pageSizeF();
    const double width = std::ceil(points.width() * kPDFResolution / 72.0);
    const double height = std::ceil(points.height() * kPDFResolution / 72.0);
    if (!(width >= 1 && height >= 1) || !isAcceptableSize(std::uint64_t(width), std::uint64_t(height)))
        return std::nullopt;
    return QSize(int(width), int(height));
}

// Poppler answers a 1 × 1 image, and no error, when the drawing would pass
// its own limit: a size off by more than the rounding is a page not drawn.
bool isDrawnAtPlannedSize(const QImage& image, QSize planned)
{
    return image.width() <= planned.width() && image.width() + 1 >= planned.width()
        && image.height() <= planned.height() && image.height() + 1 >= planned.height();
}

std::optional<DecodedPage> drawPage(const Poppler::Page& pdfPage, QSize planned, PixelBudget& budget)
{
    QImage image = pdfPage.renderToImage(kPDFResolution, kPDFResolution);
    if (image.isNull() || !isDrawnAtPlannedSize(image, planned))
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    DecodedPage page;
    if (image.isNull() || !allocatePixels(page, std::size_t(image.width()), std::size_t(image.height()), budget))
        return std::nullopt;
    imagelib::copyPixels({image.bits(), page.height, page.width, std::size_t(image.bytesPerLine())},
                         page.description(), imagelib::PixelSize::fourChannel8);
    // Drawn on white into RGB: the file's own colour spaces are behind it.
    page.convertedToGenericRGB = true;
    page.fileIsNotRGB = false;
    page.name = pdfPage.label();
    setResolution(page.properties, kPDFResolution, kPDFResolution, 2);
    finishProperties(page.properties, ImageDescription{page.width, page.height, 8, ColorModel::rgb, false, {}});
    return page;
}

} // namespace

bool readPDF(FileBytes file, const std::function<bool(DecodedPage& page, int pageCount)>& sink)
{
    silencePoppler();
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const int pageCount = document->numPages();
    if (pageCount <= 0 || std::size_t(pageCount) > kMaximumPages)
        return false;

    // Every page's size is taken from the file's budget before any is drawn,
    // so a file too large as a whole opens nothing.
    std::vector<QSize> sizes;
    sizes.reserve(std::size_t(pageCount));
    PixelBudget plan;
    for (int index = 0; index < pageCount; ++index) {
        std::unique_ptr<Poppler::Page> pdfPage = document->page(index);
        const std::optional<QSize> size = pdfPage ? plannedSize(*pdfPage) : std::nullopt;
        if (!size || !plan.take(std::size_t(size->width()), std::size_t(size->height())))
            return false;
        sizes.push_back(*size);
    }

    PixelBudget budget;
    for (int index = 0; index < pageCount; ++index) {
        std::unique_ptr<Poppler::Page> pdfPage = document->page(index);
        if (!pdfPage)
            return false;
        std::optional<DecodedPage> page = drawPage(*pdfPage, sizes[std::size_t(index)], budget);
        if (!page || !sink(*page, pageCount))
            return false;
    }
    return true;
}

} // namespace opensave
