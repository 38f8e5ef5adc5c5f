#pragma once

// The file-properties dictionary of a flat image: EXIF, IPTC and XMP blocks
// decoded with exiv2 into the TIFF, EXIF, GPS and IPTC groups, and the
// top-level entries every reader sets (size, depth, colour model, alpha,
// profile name, orientation, resolution).

#include "opensave/DecodedPage.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace opensave {

struct MetadataBlocks {
    QByteArray exif;               // TIFF-structured EXIF, without JPEG's "Exif\0\0"
    QByteArray iptc;               // IPTC datasets
    QByteArray photoshopResources; // image resources that may hold the IPTC datasets
    QByteArray xmp;                // the XMP packet
};

// The groups of the blocks. EXIF's first directory goes to the TIFF group, its
// EXIF and GPS directories to theirs; XMP's tiff, exif and dc:subject values
// fill in what EXIF and IPTC lack, and the packet itself is kept for saving.
// Damaged blocks give what could be read.
QVariantMap propertiesFromMetadata(const MetadataBlocks& blocks);

struct ImageDescription {
    std::size_t width = 0;
    std::size_t height = 0;
    int depth = 8;
    ColorModel model = ColorModel::rgb;
    bool hasAlpha = false;
    QString profileName;
};

// Sets the top-level entries. The orientation comes from the TIFF group when
// it holds 1 to 8; the resolution, unless the reader set one already, from the
// TIFF group's resolution and unit (inch or centimetre).
void finishProperties(QVariantMap& properties, const ImageDescription& image);

// Top-level DPI from a resolution per inch (unit 2) or per centimetre (unit 3).
void setResolution(QVariantMap& properties, double x, double y, int tiffUnit);

// Stores a value in one of the group dictionaries.
void setGroupValue(QVariantMap& properties, const QString& group, const QString& key, const QVariant& value);

// The other way, for writing a file: TIFF-structured EXIF (little-endian,
// without JPEG's "Exif\0\0") of the TIFF, EXIF and GPS groups of the save
// properties, empty when they hold nothing exiv2 knows. Entries that describe
// a file's layout rather than its image (sizes of strips, sample formats,
// compression, offsets) are left out: the writer sets its own.
QByteArray exifBlockFromProperties(const QVariantMap& properties);

// The EXIF tag number of an entry of the EXIF or GPS group (GPS keys without
// their "GPS" prefix), or none for a name exiv2 does not know.
std::optional<std::uint16_t> exifTagNumber(const QString& group, const QString& key);

// The IPTC datasets of the IPTC group's texts other than the keywords (which
// the keyword block carries), under the names the reader gives them; empty
// when there are none.
QByteArray iptcDatasetsFromProperties(const QVariantMap& properties);

// The XMP packet the file was read with, its orientation and pixel sizes
// brought in line with the TIFF and EXIF groups; empty when there is none or
// it cannot be read.
QByteArray xmpPacketFromProperties(const QVariantMap& properties);

} // namespace opensave
