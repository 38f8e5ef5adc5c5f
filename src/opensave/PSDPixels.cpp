// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include "imagelib/RowBands.h"

#include "opensave/PSDPixels.h"

#include "opensave/ColorConversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace opensave::psd {

namespace {

// Divides by 255 with rounding, without a division: colour 200 at alpha 128 gives 25600 + 128 =
// 25728, then (25728 + 100) >> 8 = 100. At alpha 255 the colour comes out unchanged.
inline std::uint8_t premultiplied(unsigned colour, unsigned alpha)
{
    const unsigned product = colour * alpha + 128;
    return std::uint8_t((product + (product >> 8)) >> 8);
}

// Over white the stored colour is C = c·a + 255·(1 − a): the premultiplied
// colour is C − (255 − a), within 0 to a.
inline std::uint8_t dematted(int colour, int alpha) { return std::uint8_t(std::clamp(colour - (255 - alpha), 0, alpha)); }

// Both ways give at most alpha, as premultiplied pixels require.
inline std::uint8_t premultiplied(unsigned colour, unsigned alpha, bool matteIsWhite)
{
    return matteIsWhite ? dematted(int(colour), int(alpha)) : premultiplied(colour, alpha);
}

// rows holds up to four colour channels in the file's order and alpha in the fifth. RGB and the
// palette modes leave finished pixels; CMYK and Lab leave raw samples that must still pass through
// a conversion and finishConvertedRows. cmykAlpha is used for CMYK only and may be null otherwise.
void combineRow(Mode mode, const Colours& palette, const std::array<std::vector<std::uint8_t>, 5>& rows,
                std::uint8_t* out, std::size_t width, std::uint8_t* cmykAlpha)
{
    const std::uint8_t* a = rows[4].data();
    switch (mode) {
    case Mode::rgb: {
        const std::uint8_t* r = rows[0].data();
        const std::uint8_t* g = rows[1].data();
        const std::uint8_t* b = rows[2].data();
        // One loop for each way of applying alpha, so neither asks per pixel.
        const auto interleave = [&](auto withAlpha) {
            for (std::size_t x = 0; x < width; ++x, out += 4) {
                out[0] = withAlpha(b[x], a[x]);
                out[1] = withAlpha(g[x], a[x]);
                out[2] = withAlpha(r[x], a[x]);
                out[3] = a[x];
            }
        };
        if (palette.matteIsWhite)
            interleave([](unsigned colour, unsigned alpha) { return dematted(int(colour), int(alpha)); });
        else
            interleave([](unsigned colour, unsigned alpha) { return premultiplied(colour, alpha); });
        break;
    }
    case Mode::cmyk:
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            // The four inks fill the whole pixel, so alpha has to wait in a plane of its own.
            for (std::size_t channel = 0; channel < 4; ++channel)
                out[channel] = rows[channel][x];
            cmykAlpha[x] = a[x];
        }
        break;
    case Mode::lab:
        // Left in the file's channel order for convertLabRows; alpha has a free fourth byte here.
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            out[0] = rows[0][x];
            out[1] = rows[1][x];
            out[2] = rows[2][x];
            out[3] = a[x];
        }
        break;
    // Grey, bitmap and indexed: the one channel picks a table entry, whose red, green, blue order
    // is turned round for the output.
    default:
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            const auto& rgb = palette.table[rows[0][x]];
            out[0] = premultiplied(rgb[2], a[x], palette.matteIsWhite);
            out[1] = premultiplied(rgb[1], a[x], palette.matteIsWhite);
            out[2] = premultiplied(rgb[0], a[x], palette.matteIsWhite);
            out[3] = a[x];
        }
        break;
    }
}

// Straight red, green, blue, alpha (alpha from the plane when given) into
// premultiplied blue, green, red, alpha.
void finishConvertedRows(const imagelib::BufferDescription& pixels, const std::uint8_t* alphaPlane,
                         bool matteIsWhite)
{
    imagelib::forEachRowBand(pixels.height, pixels.width * 4, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* pixel = pixels.row(y);
            for (std::size_t x = 0; x < pixels.width; ++x, pixel += 4) {
                // The alpha plane has no row padding, so it is indexed by width and not by the
                // image's row length.
                const unsigned alpha = alphaPlane ? alphaPlane[y * pixels.width + x] : pixel[3];
                // Kept aside because blue overwrites this byte before red is written to its new
                // place.
                const std::uint8_t red = pixel[0];
                pixel[0] = premultiplied(pixel[2], alpha, matteIsWhite);
                pixel[1] = premultiplied(pixel[1], alpha, matteIsWhite);
                pixel[2] = premultiplied(red, alpha, matteIsWhite);
                pixel[3] = std::uint8_t(alpha);
            }
        }
    });
}

} // namespace

bool allocate(Image& image)
{
    // aligned_alloc wants a size that is a multiple of the alignment, which rowBytes() ensures: a
    // width of 17 needs 68 bytes and gets 128. The memory is not cleared.
    image.pixels.reset(static_cast<std::uint8_t*>(std::aligned_alloc(64, image.rowBytes() * image.height)));
    return image.pixels != nullptr;
}

// colours must have four entries, with null for a channel that is missing or that the mode does
// not have. ZIP channels must already be inflated.
bool decodeImage(Image& image, const std::vector<const ChannelData*>& colours, const ChannelData* alpha,
                 const Colours& palette)
{
    if (!allocate(image))
        return false;
    const std::size_t width = image.width;
    const imagelib::BufferDescription pixels = image.description();
    const Mode mode = palette.mode;
    // decodeRow writes as many samples as its channel is wide, into rows as wide as the image. A
    // channel of another size would overrun them or ask for rows it does not have.
    const bool fits = [&] {
        for (const ChannelData* channel : colours)
            if (channel && (channel->width != width || channel->height != image.height))
                return false;
        return !alpha || (alpha->width == width && alpha->height == image.height);
    }();
    if (!fits)
        return false;
    std::vector<std::uint8_t> cmykAlpha(mode == Mode::cmyk ? width * image.height : 0);
    imagelib::forEachRowBand(image.height, width * 4, [&](std::size_t first, std::size_t end) {
        // Each band has its own rows and scratch, so bands share nothing they write to but their
        // separate parts of the output.
        std::array<std::vector<std::uint8_t>, 5> rows;
        // Holds a stored row of any depth: 16-bit samples take width * 2 bytes, the other depths
        // no more than width.
        std::vector<std::uint8_t> scratch(width * 2 + 8);
        // A missing channel is not decoded below, so its row keeps these zeros for the whole band.
        for (std::vector<std::uint8_t>& row : rows)
            row.assign(width, 0);
        for (std::size_t y = first; y < end; ++y) {
            for (std::size_t index = 0; index < 4; ++index)
                if (colours[index])
                    decodeRow(*colours[index], y, rows[index].data(), scratch.data());
            if (alpha)
                decodeRow(*alpha, y, rows[4].data(), scratch.data());
            else
                std::memset(rows[4].data(), 255, width);
            combineRow(mode, palette, rows, pixels.row(y), width,
                       mode == Mode::cmyk ? cmykAlpha.data() + y * width : nullptr);
        }
    });
    if (mode == Mode::cmyk) {
        // Converted only once all rows are in place, and before alpha is applied: the conversion
        // needs the plain ink values.
        convertCMYKRows(pixels, palette.cmykProfile, true);
        finishConvertedRows(pixels, cmykAlpha.data(), palette.matteIsWhite);
    } else if (mode == Mode::lab) {
        convertLabRows(pixels);
        // No separate plane: alpha stayed in the fourth byte of each Lab pixel.
        finishConvertedRows(pixels, nullptr, palette.matteIsWhite);
    }
    return true;
}

} // namespace opensave::psd
