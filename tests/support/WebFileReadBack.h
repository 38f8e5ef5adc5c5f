/*
 * Decodes PNG, GIF and JPEG bytes held in memory into plain structs that own copies of what was
 * read, so no codec state outlives a call. The three readers give nullopt when the library reports
 * an error; libpng and libjpeg get there by a longjmp, giflib by return codes. JPEGTables is
 * filled both from a file and from libjpeg's own quality setting, so a test can compare the two.
 */
#pragma once

// Web files read back with the codec libraries themselves: a PNG's header,
// palette, tRNS and rows, a GIF's screen, colour map, transparent index and
// indexes, and the quantisation tables, size, density and profile a JPEG
// carries, or the tables libjpeg makes.

#include <QByteArray>

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace webreadback {

struct PNGFile {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    // May be shorter than the palette: the PNG format counts entries without an alpha here as
    // opaque.
    std::vector<png_byte> alphas; // the tRNS of a palette image
    int channels = 0;
    // Unpacked: one byte an index or a channel.
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* at(std::size_t x, std::size_t y) const
    {
        // Rows follow each other without padding. With a width of 17 and 3 channels, pixel (2, 1)
        // starts at byte (1 * 17 + 2) * 3 = 57. The caller keeps x and y inside the image.
        return pixels.data() + (y * width + x) * std::size_t(channels);
    }
};

inline std::optional<PNGFile> readPNG(const QByteArray& bytes)
{
    struct Source {
        const QByteArray* bytes;
        qsizetype offset;
    } source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PNGFile file;
    // With no error handler of its own given, libpng jumps back here on an error, including one
    // raised by the read callback below. The read struct is freed on this path too.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    // libpng asks for an exact number of bytes and takes no short read, so running out of data has
    // to be raised as an error.
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (s->offset + qsizetype(length) > s->bytes->size())
            png_error(p, "truncated");
        std::memcpy(data, s->bytes->constData() + s->offset, length);
        s->offset += qsizetype(length);
    });
    png_read_info(png, info);
    file.width = png_get_image_width(png, info);
    file.height = png_get_image_height(png, info);
    file.colorType = png_get_color_type(png, info);
    file.bitDepth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int count = 0;
    // The palette belongs to info and goes away with it, so its entries are copied out.
    if (png_get_PLTE(png, info, &palette, &count) != 0)
        file.palette.assign(palette, palette + count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    // For grey and RGB images tRNS holds one transparent colour instead of a list of alphas, so it
    // is read for palette images only.
    if (file.colorType == PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0)
        file.alphas.assign(alphas, alphas + alphaCount);
    // Packing spreads samples of 1, 2 or 4 bits to a byte each without scaling them: index 3 of a
    // 2-bit image stays 3. bitDepth was read before and still tells the depth in the file.
    if (file.bitDepth < 8)
        png_set_packing(png);
    // Applies the packing to the info, so it must come after png_set_packing and before the
    // channels and rows are read.
    png_read_update_info(png, info);
    file.channels = png_get_channels(png, info);
    file.pixels.resize(std::size_t(file.width) * file.height * std::size_t(file.channels));
    for (png_uint_32 y = 0; y < file.height; ++y)
        png_read_row(png, file.pixels.data() + std::size_t(y) * file.width * std::size_t(file.channels), nullptr);
    // Reads on to the closing chunk, so a file cut off after its last row also gives nullopt.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return file;
}

struct GIFFile {
    int width = 0;
    int height = 0;
    bool is89a = false;
    std::vector<GifColorType> colors;
    // Stays -1 when the image has no graphics control block or the block names no transparent
    // colour.
    int transparentIndex = -1;
    std::vector<std::uint8_t> indexes;
};

inline std::optional<GIFFile> readGIF(const QByteArray& bytes)
{
    struct Source {
        const QByteArray* bytes;
        qsizetype offset;
    } source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, [](GifFileType* g, GifByteType* data, int length) {
        auto* s = static_cast<Source*>(g->UserData);
        // Near the end this hands over only what is left; giflib takes a short count as a failed
        // read.
        const int available = int(std::min<qsizetype>(length, s->bytes->size() - s->offset));
        std::memcpy(data, s->bytes->constData() + s->offset, std::size_t(available));
        s->offset += available;
        return available;
    }, &error);
    if (gif == nullptr)
        return std::nullopt;
    std::optional<GIFFile> file;
    // Accepts just a file with one image and a global colour map. Animations and files with only a
    // local map give nullopt.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap != nullptr) {
        file.emplace();
        file->width = gif->SWidth;
        file->height = gif->SHeight;
        file->is89a = bytes.startsWith("GIF89a");
        file->colors.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK)
            file->transparentIndex = control.TransparentColor;
        const SavedImage& image = gif->SavedImages[0];
        // The count comes from the image's own size, which the format lets differ from the screen
        // size in width and height.
        file->indexes.assign(image.RasterBits,
                             image.RasterBits + std::size_t(image.ImageDesc.Width) * std::size_t(image.ImageDesc.Height));
    }
    // Closing frees the colour map and raster, so it follows the copying, and it runs whether or
    // not the file was accepted.
    DGifCloseFile(gif, &error);
    return file;
}

using QuantTable = std::array<UINT16, DCTSIZE2>;

// Tables are in natural order, row by row, for both functions that fill this struct, so they
// compare entry by entry.
struct JPEGTables {
    QuantTable luminance{};
    QuantTable chrominance{};
    bool progressive = false;
    int lumaHorizontalSampling = 0;
    int lumaVerticalSampling = 0;
    // The rest of the header: the size, the JFIF density and the ICC profile.
    int width = 0;
    int height = 0;
    // The JFIF code: 0 for no unit, 1 for dots an inch, 2 for dots a centimetre.
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    QByteArray iccProfile;
};

// What the file's header says; none when libjpeg cannot read it.
inline std::optional<JPEGTables> tablesOfJPEG(const QByteArray& bytes)
{
    struct Errors {
        // Must stay the first member: error_exit gets a pointer to base and casts it back to
        // Errors to find the jump buffer.
        jpeg_error_mgr base;
        std::jmp_buf jump;
    } errors;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.base);
    // libjpeg's default error_exit ends the process, which would take the whole test program down
    // with it.
    errors.base.error_exit = [](j_common_ptr common) { std::longjmp(reinterpret_cast<Errors*>(common->err)->jump, 1); };
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    // ICC profiles travel in APP2 markers, which libjpeg drops unless told to keep them before the
    // header is read.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    JPEGTables tables;
    tables.width = int(info.image_width);
    tables.height = int(info.image_height);
    tables.densityUnit = info.density_unit;
    tables.xDensity = info.X_density;
    tables.yDensity = info.Y_density;
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    // False when the file carries no profile, which leaves iccProfile empty. The buffer is
    // allocated with malloc for the caller, hence the free.
    if (jpeg_read_icc_profile(&info, &profile, &profileLength)) {
        tables.iccProfile = QByteArray(reinterpret_cast<const char*>(profile), int(profileLength));
        std::free(profile);
    }
    std::copy(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2, tables.luminance.begin());
    std::copy(info.quant_tbl_ptrs[1]->quantval, info.quant_tbl_ptrs[1]->quantval + DCTSIZE2, tables.chrominance.begin());
    tables.progressive = info.progressive_mode != 0;
    // The sampling factors of the first component. With 2 by 2 here and 1 by 1 for both chroma
    // components, the file is 4:2:0.
    tables.lumaHorizontalSampling = info.comp_info[0].h_samp_factor;
    tables.lumaVerticalSampling = info.comp_info[0].v_samp_factor;
    jpeg_destroy_decompress(&info);
    return tables;
}

// libjpeg's own tables for the quality, in the order a file stores them.
inline JPEGTables libjpegTablesForQuality(int quality)
{
    jpeg_error_mgr errors;
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // The colour space and component count must be set before jpeg_set_defaults, which chooses the
    // file's colour space from them.
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    // TRUE keeps entries within 255, as baseline JPEG needs. Quality 75 scales the standard tables
    // to 50 per cent, so the first luminance entry goes from 16 to 8. No output is set up, since
    // nothing is compressed.
    jpeg_set_quality(&info, quality, TRUE);
    JPEGTables tables;
    // The file holds the tables in zigzag order, the compressor in natural
    // order; the decompressor hands them back in natural order too.
    std::copy(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2, tables.luminance.begin());
    std::copy(info.quant_tbl_ptrs[1]->quantval, info.quant_tbl_ptrs[1]->quantval + DCTSIZE2, tables.chrominance.begin());
    jpeg_destroy_compress(&info);
    return tables;
}

} // namespace webreadback
