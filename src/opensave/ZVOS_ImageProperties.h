#pragma once

// Keys of the file-properties dictionary that the framework hands over with a
// flat image: top-level entries, and group dictionaries (TIFF, EXIF, GPS,
// IPTC, JFIF, PNG, WebP) holding the file's own tags by name. Numbers are qint64 or
// double, texts QString, repeated values QVariantList.

#include <QString>

namespace ZVOS_ImageProperty {

// The page being delivered, from 0, and how many there are; both absent for a
// file of one image.
inline const QString MultiPageNumber = QStringLiteral("ZVOpenImageMultiPageNumber");
inline const QString MultiPageCount = QStringLiteral("ZVOpenImageMultiPageCount");

// Top level.
inline const QString PixelWidth = QStringLiteral("PixelWidth");
inline const QString PixelHeight = QStringLiteral("PixelHeight");
inline const QString Depth = QStringLiteral("Depth");           // bits per sample in the file
inline const QString ColorModel = QStringLiteral("ColorModel"); // one of the values below
inline const QString IsIndexed = QStringLiteral("IsIndexed");   // true for palette images
inline const QString HasAlpha = QStringLiteral("HasAlpha");
inline const QString ProfileName = QStringLiteral("ProfileName");
inline const QString Orientation = QStringLiteral("Orientation"); // 1 to 8, as the TIFF tag
inline const QString DPIWidth = QStringLiteral("DPIWidth");       // pixels per inch
inline const QString DPIHeight = QStringLiteral("DPIHeight");
// The file's XMP packet as it was read (bytes), for saves to write back.
inline const QString XMPPacket = QStringLiteral("ZVOS_XMPPacket");

inline const QString ColorModelRGB = QStringLiteral("RGB");
inline const QString ColorModelGray = QStringLiteral("Gray");
inline const QString ColorModelCMYK = QStringLiteral("CMYK");

// Groups.
inline const QString TIFFDictionary = QStringLiteral("{TIFF}"); // TIFF tags and EXIF's first directory
inline const QString ExifDictionary = QStringLiteral("{Exif}");
inline const QString GPSDictionary = QStringLiteral("{GPS}");
inline const QString IPTCDictionary = QStringLiteral("{IPTC}");
inline const QString JFIFDictionary = QStringLiteral("{JFIF}");
inline const QString PNGDictionary = QStringLiteral("{PNG}");
inline const QString WebPDictionary = QStringLiteral("{WebP}");

// In the TIFF group (the tags' own names).
inline const QString TIFFOrientation = QStringLiteral("Orientation");
inline const QString TIFFXResolution = QStringLiteral("XResolution");
inline const QString TIFFYResolution = QStringLiteral("YResolution");
inline const QString TIFFResolutionUnit = QStringLiteral("ResolutionUnit"); // 1 none, 2 inch, 3 centimetre
inline const QString TIFFCompression = QStringLiteral("Compression");

// In the JFIF group.
inline const QString JFIFXDensity = QStringLiteral("XDensity");
inline const QString JFIFYDensity = QStringLiteral("YDensity");
inline const QString JFIFDensityUnit = QStringLiteral("DensityUnit"); // 0 aspect only, 1 inch, 2 centimetre
inline const QString JFIFIsProgressive = QStringLiteral("IsProgressive");

// In the PNG group.
inline const QString PNGXPixelsPerMeter = QStringLiteral("XPixelsPerMeter");
inline const QString PNGYPixelsPerMeter = QStringLiteral("YPixelsPerMeter");
inline const QString PNGInterlaceType = QStringLiteral("InterlaceType"); // 0 none, 1 Adam7

// In the WebP group: true when the file's still image is lossless.
inline const QString WebPIsLossless = QStringLiteral("IsLossless");

// In the IPTC group.
inline const QString IPTCKeywords = QStringLiteral("Keywords"); // always a list of texts

} // namespace ZVOS_ImageProperty
