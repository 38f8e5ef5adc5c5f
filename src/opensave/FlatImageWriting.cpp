/*
 * Picks the writer for a format name and gives the writers what they share: the save error, the
 * IPTC block in both directions, a number lookup and the reading of rows in bands.
 * setPropertiesAndMetadata fills the metadata fields of a FlatImageToSave, so it has to run before
 * the writer that embeds them; it unwraps the keywords' block, adds the other texts and wraps the
 * sum again.
 */
#include "opensave/FlatImageWriters.h"

#include "opensave/ImageMetadata.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/LocalizedString.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace opensave {

FlatImageWriter flatImageWriterForFormat(const QByteArray& magickType)
{
    const QByteArray format = magickType.toUpper();
    if (format == "JPG" || format == "JPEG")
        return writeJPEG;
    if (format == "PNG")
        return writePNG;
    if (format == "TIFF" || format == "TIF")
        return writeTIFF;
    if (format == "WEBP")
        return writeWebP;
    return nullptr;
}

platform::Error encodingError(const platform::AtomicFile& file, const QString& reason)
{
    const QString name = QFileInfo(file.resolvedTargetPath()).fileName();
    return platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError,
                           {{platform::Error::LocalizedDescriptionKey,
                             ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.").arg(name)},
                            {platform::Error::LocalizedFailureReasonKey, reason},
                            {ZVOSFilePathKey, file.resolvedTargetPath()}});
}

QByteArray iptcDatasetsOfBlock(const QByteArray& block)
{
    constexpr qsizetype headerSize = 12;
    if (block.size() <= headerSize || !block.startsWith("8BIM"))
        return {};
    const auto byte = [&](qsizetype index) { return std::uint32_t(std::uint8_t(block[index])); };
    // The size is big-endian: bytes 00 00 01 02 give 258.
    const std::uint32_t size = byte(8) << 24 | byte(9) << 16 | byte(10) << 8 | byte(11);
    const qsizetype available = block.size() - headerSize;
    // A size larger than the block is cut to what is there, so a truncated block still gives its
    // datasets.
    return block.mid(headerSize, std::min<qsizetype>(available, qsizetype(size)));
}

QByteArray photoshopIPTCResource(const QByteArray& datasets)
{
    const auto size = std::uint32_t(datasets.size());
    // The length 8 is given because the literal ends in zero bytes, which would otherwise be
    // dropped; they stand for the empty name.
    QByteArray resource("8BIM\x04\x04\0\0", 8);
    resource.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return resource + datasets;
}

void setPropertiesAndMetadata(FlatImageToSave& image, const QVariantMap& properties, const QByteArray& keywordsBlock)
{
    image.properties = properties;
    // Datasets carry their own lengths, so two runs can simply be joined.
    // iptcDatasetsFromProperties leaves the keywords out, so they are not written twice.
    const QByteArray datasets = iptcDatasetsOfBlock(keywordsBlock) + iptcDatasetsFromProperties(properties);
    image.iptcBlock = datasets.isEmpty() ? QByteArray() : photoshopIPTCResource(datasets);
    image.xmpPacket = xmpPacketFromProperties(properties);
}

double groupNumber(const QVariantMap& properties, const QString& group, const QString& key, double fallback)
{
    bool ok = false;
    const double number = properties.value(group).toMap().value(key).toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

bool forEachBandOfRows(const FlatImageToSave& image, std::size_t rowsPerBand,
                       const std::function<bool(std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba)>& sink)
{
    if (!image.readRows || image.width == 0 || image.height == 0)
        return false;
    // At least one row a band, or the loop below would not advance; the height is known to be at
    // least 1 here, as clamp needs.
    rowsPerBand = std::clamp<std::size_t>(rowsPerBand, 1, image.height);
    std::vector<std::uint8_t> band;
    try {
        band.resize(image.width * 4 * rowsPerBand);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t first = 0; first < image.height; first += rowsPerBand) {
        // The last band may be shorter: 10 rows in bands of 4 come as 4, 4 and 2.
        const std::size_t count = std::min(rowsPerBand, image.height - first);
        if (!image.readRows(first, count, band.data()) || !sink(first, count, band.data()))
            return false;
    }
    return true;
}

} // namespace opensave
