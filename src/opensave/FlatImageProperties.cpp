// The properties of a flat file from its headers, for browsing: the formats
// whose library reads a header on its own use it, GIF and BMP are read here.
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"

#include <QBuffer>
#include <QImageReader>

namespace opensave {

namespace {

// The logical screen of the header: the size every frame is drawn into.
std::optional<QVariantMap> readGIFProperties(FileBytes file)
{
    constexpr std::size_t kScreenDescriptorEnd = 13;
    if (file.size() < kScreenDescriptorEnd)
        return std::nullopt;
    const std::size_t width = file[6] | (std::size_t(file[7]) << 8);
    const std::size_t height = file[8] | (std::size_t(file[9]) << 8);
    if (!isAcceptableSize(width, height))
        return std::nullopt;
    QVariantMap properties;
    finishProperties(properties, ImageDescription{width, height, 8, ColorModel::palette, false, {}});
    return properties;
}

// Qt's reader reads the header for the size and format without the rows.
std::optional<QVariantMap> readBMPProperties(FileBytes file)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&device, "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || !isAcceptableSize(std::uint64_t(size.width()), std::uint64_t(size.height())))
        return std::nullopt;
    const QImage::Format format = reader.imageFormat();
    const bool palette =
        format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    const ColorModel model = palette ? ColorModel::palette
        : format == QImage::Format_Grayscale8 ? ColorModel::grey
                                              : ColorModel::rgb;
    QVariantMap properties;
    finishProperties(properties, ImageDescription{std::size_t(size.width()), std::size_t(size.height()),
                                                  format == QImage::Format_Mono ? 1 : 8, model,
                                                  format == QImage::Format_ARGB32, {}});
    return properties;
}

} // namespace

std::optional<QVariantMap> readImageProperties(FileBytes file)
{
    switch (detectFormat(file)) {
    case FileFormat::jpeg: return readJPEGProperties(file);
    case FileFormat::png: return readPNGProperties(file);
    case FileFormat::tiff: return readTIFFProperties(file);
    case FileFormat::gif: return readGIFProperties(file);
    case FileFormat::webp: return readWebPProperties(file);
    case FileFormat::bmp: return readBMPProperties(file);
    default: return std::nullopt;
    }
}

} // namespace opensave
