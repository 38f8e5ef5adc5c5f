#pragma once

// What a reader hands back for each image or page of a file: a pixel buffer
// the framework allocated itself (so its size and row length are known to
// hold the pixels), in premultiplied 8-bit red, green, blue, alpha, with the
// page's colour profile, properties and the two colour-conversion flags.

#include "imagelib/BufferDescription.h"
#include "imagelib/TIFFDecoding.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opensave {

using FileBytes = std::span<const std::uint8_t>;

// One page, and all pages of a file together, hold at most this many pixels
// (4 GiB of pixels); a side at most kMaximumSide, so a row length fits in 32
// bits. Every page becomes a layer: a file gives at most kMaximumPages.
inline constexpr std::size_t kMaximumPixels = imagelib::kMaximumDecodedPixels;
inline constexpr std::size_t kMaximumSide = std::size_t(1) << 20;
inline constexpr std::size_t kMaximumPages = 10000;

// Colour models of the files; grey and CMYK are converted to RGB, a
// palette's entries are RGB already.
enum class ColorModel { rgb, grey, cmyk, palette };

struct DecodedPage {
    ZVOS_PixelsBuffer pixels;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t rowBytes = 0;
    QByteArray iccProfile;
    QVariantMap properties;
    QString name; // a PDF page's label
    bool convertedToGenericRGB = false;
    bool fileIsNotRGB = false;
    // Decoded as blue, green, red, alpha instead (for a delegate that takes it).
    bool blueGreenRedAlpha = false;

    imagelib::BufferDescription description() const { return {pixels.get(), height, width, rowBytes}; }
    // Sets both conversion flags for a file of the model, once the profile
    // is known: only a page converted through its profile is in Generic RGB.
    void setColorModel(ColorModel model);
};

using DecodedPages = std::vector<DecodedPage>;

// A copy of the page's pixels, premultiplied in the page's byte order.
QImage imageOfPage(const DecodedPage& page);

// The pixels and pages a file may still decode: every page takes its share
// first.
class PixelBudget {
public:
    bool take(std::size_t width, std::size_t height);

private:
    std::size_t m_remaining = kMaximumPixels;
    std::size_t m_pagesLeft = kMaximumPages;
};

// True when both sides are from 1 to kMaximumSide and the image holds at
// most kMaximumPixels.
bool isAcceptableSize(std::uint64_t width, std::uint64_t height);

// Gives the page a buffer of width × height pixels, rows of width × 4 bytes
// rounded up to 64, 64-byte aligned, from aligned_alloc (std::free releases
// it). False, and no buffer, when the size is not acceptable, the budget is
// spent or the memory cannot be had.
bool allocatePixels(DecodedPage& page, std::size_t width, std::size_t height, PixelBudget& budget);

} // namespace opensave
