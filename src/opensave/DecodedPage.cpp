#include "opensave/DecodedPage.h"

#include <cstdlib>

namespace opensave {

void DecodedPage::setColorModel(ColorModel model)
{
    // A palette's entries are RGB values and keep the file's profile. Grey
    // and CMYK are in Generic RGB only when they went through their profile:
    // without one the values are the file's own device values, and the page
    // has no profile.
    const bool notRGB = model == ColorModel::grey || model == ColorModel::cmyk;
    convertedToGenericRGB = notRGB && !iccProfile.isEmpty();
    fileIsNotRGB = notRGB;
}

QImage imageOfPage(const DecodedPage& page)
{
    const QImage view(page.pixels.get(), int(page.width), int(page.height), qsizetype(page.rowBytes),
                      page.blueGreenRedAlpha ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_RGBA8888_Premultiplied);
    return view.copy();
}

bool isAcceptableSize(std::uint64_t width, std::uint64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaximumSide && height <= kMaximumSide
        && width * height <= kMaximumPixels;
}

bool PixelBudget::take(std::size_t width, std::size_t height)
{
    if (!isAcceptableSize(width, height) || width * height > m_remaining || m_pagesLeft == 0)
        return false;
    m_remaining -= width * height;
    --m_pagesLeft;
    return true;
}

bool allocatePixels(DecodedPage& page, std::size_t width, std::size_t height, PixelBudget& budget)
{
    page.pixels.reset();
    if (!budget.take(width, height))
        return false;
    const std::size_t rowBytes = (width * 4 + 63) & ~std::size_t(63);
    auto* bytes = static_cast<std::uint8_t*>(std::aligned_alloc(64, rowBytes * height));
    if (bytes == nullptr)
        return false;
    page.pixels.reset(bytes);
    page.width = width;
    page.height = height;
    page.rowBytes = rowBytes;
    return true;
}

} // namespace opensave
