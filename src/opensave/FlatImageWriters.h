#pragma once

// The writers of flat image files. The file manager gathers what a save asks
// of the delegate into a FlatImageToSave and hands it to the writer of the
// format, which encodes into an AtomicFile; the file manager commits it only
// when the writer answers no error, so a failed save leaves the previous file
// as it was.

#include "opensave/ZVOS_OpenSaveDelegate.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace opensave {

// The key of the save properties that holds the lossy quality, 0 to 1.
inline const QString kLossyCompressionQualityKey = QStringLiteral("kCGImageDestinationLossyCompressionQuality");
// The WebP quality, 0 to 100, that the Export sheet puts in the properties.
inline const QString kWebPQualityKey = QStringLiteral("ZVOS_Key_WebPQuality");

struct FlatImageToSave {
    std::size_t width = 0;
    std::size_t height = 0;
    // Whether any pixel has alpha below 255; without, alpha is not written.
    bool hasTransparency = true;
    // Copies rows [firstRow, firstRow + rowCount) as packed premultiplied red,
    // green, blue, alpha (width × 4 bytes a row); false when the image cannot
    // give them.
    std::function<bool(std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba)> readRows;
    // Optional: the same rows readable where they are, for the whole write.
    // The JPEG writer, and the PNG writer without alpha, then encode them in
    // place instead of copying them out first.
    std::function<const std::uint8_t*(std::size_t row)> rowInPlace;
    // The whole image as packed premultiplied red, green, blue (width × 3
    // bytes a row); empty when the image cannot give it.
    std::function<ZVOS_PixelsBuffer()> readRGB;
    QByteArray iccProfile;  // empty: no profile is embedded
    QVariantMap properties; // the save properties, groups as ZVOS_ImageProperty names them
    QByteArray iptcBlock;   // the IPTC datasets as a Photoshop image resource; empty for none
    QByteArray xmpPacket;   // empty: no XMP is written
    int webPQuality = 80;   // 0 to 100
    bool webPLossless = false;
};

using FlatImageWriter = std::optional<platform::Error> (*)(const FlatImageToSave& image, platform::AtomicFile& file);

// By the framework's format name ("JPG", "PNG", "TIFF", "WEBP"...); none for
// a format without a flat writer.
FlatImageWriter flatImageWriterForFormat(const QByteArray& magickType);

std::optional<platform::Error> writeJPEG(const FlatImageToSave& image, platform::AtomicFile& file);
std::optional<platform::Error> writePNG(const FlatImageToSave& image, platform::AtomicFile& file);
std::optional<platform::Error> writeTIFF(const FlatImageToSave& image, platform::AtomicFile& file);
std::optional<platform::Error> writeWebP(const FlatImageToSave& image, platform::AtomicFile& file);
// One page of the image's size at the resolution (pixels per inch), in whole
// points as PDF writers size pages, no margins: the image drawn once,
// stored lossless with its alpha. A profiled image's colours go to sRGB
// first, since the page's colours are device RGB. The title is the
// document's. A page that could not be drawn is "ZVPDFErrorDomain" 10301; a
// failure of the file itself keeps the file's own error.
std::optional<platform::Error> writePDF(const FlatImageToSave& image, double pixelsPerInch, const QString& title,
                                        platform::AtomicFile& file);
// The resolution a PDF page is sized at: unit 1 counts per inch, 0 (or no
// usable value) as 72 per inch, any other unit per centimetre.
double pdfPixelsPerInch(double resolution, int resolutionUnit);

// ---- Shared by the writers ----

// A save error of "ZVSaveErrorDomain" 10402 naming the file, with the reason.
platform::Error encodingError(const platform::AtomicFile& file, const QString& reason);
// The datasets of the IPTC resource in the block (after its 12-byte header,
// as long as its size field says); empty when the block holds none.
QByteArray iptcDatasetsOfBlock(const QByteArray& block);
// The other way: the datasets in a Photoshop image resource (ID 0x0404, no
// name, the size in all 32 bits), as JPEG's APP13 carries them.
QByteArray photoshopIPTCResource(const QByteArray& datasets);
// Sets the save properties and the metadata they make: the IPTC resource of
// the keywords' block's datasets followed by the other IPTC texts of the
// properties, and the XMP packet.
void setPropertiesAndMetadata(FlatImageToSave& image, const QVariantMap& properties, const QByteArray& keywordsBlock);
// A group dictionary's number, or the fallback when it has none.
double groupNumber(const QVariantMap& properties, const QString& group, const QString& key, double fallback);

// Reads the image in bands of rows, packed premultiplied red, green, blue,
// alpha, and hands each band to the sink; false as soon as either fails.
bool forEachBandOfRows(const FlatImageToSave& image, std::size_t rowsPerBand,
                       const std::function<bool(std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba)>& sink);

} // namespace opensave
