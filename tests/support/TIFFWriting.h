#pragma once

// Test TIFF files: an 8-bit RGB image opened for writing, its strips left to
// the caller.
//
//   TIFF* tiff = zvtest::openRGBTIFF(path, 17, 3, 3);
//   TIFFWriteEncodedStrip(tiff, 0, rgb.data(), tmsize_t(rgb.size()));
//   TIFFClose(tiff);

#include <QString>

#include <tiffio.h>

#include <cstdint>

namespace zvtest {

// Null when the file cannot be made.
inline TIFF* openRGBTIFF(const QString& path, std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
                         std::uint16_t compression = COMPRESSION_NONE)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (tiff == nullptr)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    return tiff;
}

} // namespace zvtest
