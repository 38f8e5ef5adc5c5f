#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"

#include "imagelib/Copy.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QImage>

#include <cmath>
#include <mutex>

namespace opensave {

namespace {

// Damaged files are expected input: poppler's messages are not printed.
void ignoreMessage(const QString&, const QVariant&) {}

void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(ignoreMessage, QVariant()); });
}

std::optional<DecodedPage> drawPage(const Poppler::Page& pdfPage)
{
    // The size is checked before poppler allocates the drawing.
    const QSizeF points = pdfPage.pageSizeF();
    const double width = std::ceil(points.width() * kPDFResolution / 72.0);
    const double height = std::ceil(points.height() * kPDFResolution / 72.0);
    if (!(width >= 1 && height >= 1) || !isAcceptableSize(std::uint64_t(width), std::uint64_t(height)))
        return std::nullopt;
    QImage image = pdfPage.renderToImage(kPDFResolution, kPDFResolution);
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    DecodedPage page;
    PixelBudget budget;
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
    if (pageCount <= 0)
        return false;
    for (int index = 0; index < pageCount; ++index) {
        std::unique_ptr<Poppler::Page> pdfPage = document->page(index);
        if (!pdfPage)
            return false;
        std::optional<DecodedPage> page = drawPage(*pdfPage);
        if (!page || !sink(*page, pageCount))
            return false;
    }
    return true;
}

} // namespace opensave
