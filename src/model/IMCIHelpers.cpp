// oneTBB first: Qt's emit macro clashes with its headers.
#include "imagelib/RowBands.h"

#include "model/IMCIHelpers.h"

#include "ci/Geometry.h"
#include "model/IMSelectionServices.h"
#include "model/ZVImageBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

const ci::Context& IMCIRenderingContext(const ci::ColorSpace& workingSpace)
{
    const ci::ColorSpace space = workingSpace.isNull() ? ci::ColorSpace::sRGB() : workingSpace;
    // Kept for the run: a document has one space at a time, a run few of them.
    static std::mutex lock;
    static std::map<QByteArray, std::unique_ptr<const ci::Context>> contexts;
    std::lock_guard guard(lock);
    std::unique_ptr<const ci::Context>& context = contexts[space.identity()];
    if (!context)
        context = std::make_unique<const ci::Context>(
            ci::Context::Options{.workingColorSpace = space, .outputColorSpace = space});
    return *context;
}

platform::Rect selectionMaskRectForCanvasRect(const IMSelectionServices& selection, const platform::Rect& rect,
                                              double canvasHeight)
{
    const platform::Point offset = selection.maskRect().origin;
    return {rect.origin.x - offset.x, canvasHeight - rect.origin.y - rect.size.height - offset.y, rect.size.width,
            rect.size.height};
}

void safeRender(const ci::Context& context, const ci::Image& image, void* toBitmap, std::size_t rowBytes,
                const platform::Rect& bounds, ci::PixelFormat format, const ci::ColorSpace& colorSpace)
{
    // The engine refuses infinite bounds and writes nothing then: the
    // caller's pixels must stay as they were.
    if (!image || !toBitmap || ci::isInfiniteRect(bounds))
        return;
    // What the engine writes for fractional bounds: the pixels whose centres
    // lie inside. The scratch is sized from those, never from the bounds.
    const ci::PixelRect area = ci::pixelsCentredIn(bounds);
    if (area.isEmpty())
        return;
    const auto width = std::size_t(area.width);
    const auto height = std::size_t(area.height);

    // An odd height gets one more row below (Core Image's y runs up), which
    // lands last in the scratch buffer and is not copied out.
    ci::PixelRect rendered = area;
    if (height % 2 != 0) {
        rendered.y -= 1;
        rendered.height += 1;
    }
    const auto renderedHeight = std::size_t(rendered.height);

    const std::size_t rowLength = width * std::size_t(ci::bytesPerPixel(format));
    const bool straight = context.rendersBytesStraight(image, rendered.toRect(), format, colorSpace);
    // Bytes made straight from bytes over an even height go where they
    // belong, when the render reads nothing there: the same tiles, so the
    // same bytes, without the copy out of a scratch.
    if (straight && rendered == area && rowBytes >= rowLength && rowBytes <= std::size_t(PTRDIFF_MAX) / height
        && ci::Context::readsOnlyBitmapsOutside(image, toBitmap, (height - 1) * rowBytes + rowLength)) {
        context.render(image, toBitmap, std::ptrdiff_t(rowBytes), rendered.toRect(), format, colorSpace);
        return;
    }
    const std::size_t scratchRowBytes = ZVImageBuffer::allignedBytesOf(rowLength);
    if (renderedHeight > std::numeric_limits<std::size_t>::max() / scratchRowBytes)
        return;
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> scratch(
        static_cast<std::uint8_t*>(std::aligned_alloc(64, scratchRowBytes * renderedHeight)), &std::free);
    if (!scratch)
        return;
    // In bands over the cores, both the clearing (the first touch of new
    // memory) and the copy: on one thread they cost as much as the render.
    // Bytes made straight from bytes are written whole by the tiles.
    if (!straight) {
        imagelib::forEachRowBand(renderedHeight, scratchRowBytes, [&](std::size_t first, std::size_t end) {
            std::memset(scratch.get() + first * scratchRowBytes, 0, (end - first) * scratchRowBytes);
        });
    }
    // Whole-pixel bounds select exactly the pixels of the area.
    context.render(image, scratch.get(), std::ptrdiff_t(scratchRowBytes), rendered.toRect(), format, colorSpace);

    auto* destination = static_cast<std::uint8_t*>(toBitmap);
    imagelib::forEachRowBand(height, rowLength, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row)
            std::memcpy(destination + row * rowBytes, scratch.get() + row * scratchRowBytes, rowLength);
    });
}
