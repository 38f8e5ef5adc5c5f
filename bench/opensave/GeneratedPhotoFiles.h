/*
 * Encodes a packed RGB byte vector into a JPEG, PNG, TIFF or WebP file at the given path. The four
 * writers share no state and take the same arguments, so one function-pointer type fits them all.
 * The caller supplies width × height × 3 bytes without row padding, because row y is taken to
 * start at y * width * 3. JPEG, PNG and TIFF are fed to their library a row at a time, while WebP
 * is encoded whole in memory and then written out.
 */
#pragma once

// The generated photo written as the open benchmarks read it, with the codec
// libraries themselves: JPEG at quality 90, PNG with libpng's defaults, TIFF
// with LZW and one strip of 16 rows after another, lossy WebP at quality 90.
// Every file is RGB, 8 bits a sample, without a profile.

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace generatedphoto {

inline void writeJPEG(const std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height,
                      const QString& path)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard error manager prints a message and exits the process on a fatal error, which is
    // why the calls below return no status to test.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so it has to be set before this call; the
    // quality follows because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which makes it the loop counter too. At width
    // 6000, row 2 starts at byte 36000.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[info.next_scanline * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

inline void writePNG(const std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height, const QString& path)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::size_t y = 0; y < height; ++y)
        png_write_row(png, &rgb[y * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

inline void writeTIFF(const std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height,
                      const QString& path)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Each strip is compressed on its own: 4000 rows give 250 strips, and a last strip may be
    // shorter.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    for (std::size_t y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(&rgb[y * width * 3]), std::uint32_t(y), 0);
    TIFFClose(tiff);
}

inline void writeWebP(const std::vector<std::uint8_t>& rgb, std::size_t width, std::size_t height,
                      const QString& path)
{
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), int(width), int(height), int(width * 3), 90, &encoded);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(encoded), qint64(size));
    // The encoder allocated this block itself, so it goes back through the library's own release
    // function.
    WebPFree(encoded);
}

} // namespace generatedphoto
