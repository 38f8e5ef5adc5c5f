/*
 * Decodes a GIF held in memory into one full-screen page per frame. giflib pulls the bytes through
 * readBytes from a MemoryStream, and readFrames walks the records: an extension sets the
 * FrameControl, the image after it is drawn over the shared Canvas, the composed canvas is copied
 * out as a page, and then the frame's disposal prepares the canvas for the next. Transparency is
 * gathered over the composed frames and given to the pages at the end.
 */
#include "opensave/FlatImageReaders.h"
#include "opensave/ImageMetadata.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace opensave {

namespace {

// The read position that giflib advances through readBytes; it stays within the bytes, which the
// subtraction there relies on.
struct MemoryStream {
    FileBytes bytes;
    std::size_t position = 0;
};

int readBytes(GifFileType* gif, GifByteType* destination, int length)
{
    auto& stream = *static_cast<MemoryStream*>(gif->UserData);
    if (length <= 0)
        return 0;
    // Near the end fewer bytes than asked are given; giflib takes the short count as a read
    // failure.
    const std::size_t count = std::min(std::size_t(length), stream.bytes.size() - stream.position);
    std::memcpy(destination, stream.bytes.data() + stream.position, count);
    stream.position += count;
    return int(count);
}

struct GIFCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GIFHandle = std::unique_ptr<GifFileType, GIFCloser>;

// The frame's rendering from its graphic control extension.
struct FrameControl {
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

bool readExtension(GifFileType* gif, FrameControl* control)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    // block[0] is the length of the data that follows it, so the control block itself starts at
    // block + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock graphics;
        if (DGifExtensionToGCB(block[0], block + 1, &graphics) == GIF_OK) {
            control->disposal = graphics.DisposalMode;
            control->transparentIndex = graphics.TransparentColor;
        }
    }
    // The remaining sub-blocks have to be read through, whatever the extension, so that the next
    // record starts where giflib expects it.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// The whole screen as straight red, green, blue, alpha; GIF alpha is 0 or
// 255, so it is premultiplied too once transparent pixels are cleared. The
// memory comes from calloc, so a screen is paid for only where frames draw.
struct Canvas {
    std::size_t width = 0;
    std::size_t height = 0;
    ZVOS_PixelsBuffer pixels;

    std::size_t byteCount() const { return width * height * 4; }
    bool hasTransparentPixel() const
    {
        for (std::size_t index = 3; index < byteCount(); index += 4)
            if (pixels.get()[index] == 0)
                return true;
        return false;
    }
    std::uint8_t* at(std::size_t x, std::size_t y) { return pixels.get() + (y * width + x) * 4; }
    void clear(std::size_t left, std::size_t top, std::size_t columns, std::size_t rows)
    {
        // The rectangle is clipped to the screen, as a frame may reach past it.
        for (std::size_t y = top; y < std::min(height, top + rows); ++y)
            for (std::size_t x = left; x < std::min(width, left + columns); ++x)
                std::memset(at(x, y), 0, 4);
    }
};

// Interlaced frames store rows in four passes.
std::vector<std::size_t> rowOrder(std::size_t height, bool interlaced)
{
    std::vector<std::size_t> order;
    order.reserve(height);
    if (!interlaced) {
        for (std::size_t y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // A frame of 10 rows arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const std::size_t starts[] = {0, 4, 2, 1};
    static const std::size_t steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::size_t y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

bool drawFrame(GifFileType* gif, const FrameControl& control, Canvas& canvas)
{
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour table comes before the screen's.
    const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 || colors == nullptr
        || colors->Colors == nullptr || colors->ColorCount <= 0)
        return false;
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (const std::size_t row : rowOrder(std::size_t(frame.Height), frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return false;
        const std::size_t y = std::size_t(frame.Top) + row;
        // Rows below the screen are still decoded, since the data has to be consumed in order and
        // a later interlaced pass can return to visible rows.
        if (y >= canvas.height)
            continue;
        for (std::size_t column = 0; column < line.size(); ++column) {
            const std::size_t x = std::size_t(frame.Left) + column;
            if (x >= canvas.width)
                break;
            const int index = line[column];
            // A transparent pixel keeps what earlier frames left on the canvas.
            if (index == control.transparentIndex)
                continue;
            std::uint8_t* pixel = canvas.at(x, y);
            // An index past the colour table draws black.
            const GifColorType colour = index < colors->ColorCount ? colors->Colors[index] : GifColorType{0, 0, 0};
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    }
    return true;
}

bool addPage(const Canvas& canvas, PixelBudget& budget, DecodedPages& pages)
{
    DecodedPage page;
    if (!allocatePixels(page, canvas.width, canvas.height, budget))
        return false;
    const imagelib::BufferDescription source{canvas.pixels.get(), canvas.height, canvas.width, canvas.width * 4};
    // Copied row by row because the page's rows may be spaced differently from the canvas's.
    for (std::size_t y = 0; y < canvas.height; ++y)
        std::memcpy(page.description().row(y), source.row(y), canvas.width * 4);
    page.setColorModel(ColorModel::palette);
    pages.push_back(std::move(page));
    return true;
}

// True when all the data has been read.
bool isAtEnd(GifFileType* gif)
{
    const auto& stream = *static_cast<const MemoryStream*>(gif->UserData);
    return stream.position == stream.bytes.size();
}

std::optional<DecodedPages> readFrames(GifFileType* gif)
{
    Canvas canvas;
    canvas.width = std::size_t(std::max(gif->SWidth, 0));
    canvas.height = std::size_t(std::max(gif->SHeight, 0));
    DecodedPages pages;
    PixelBudget budget;
    // Kept across turns of the loop, because the extension is a record of its own ahead of its
    // image.
    FrameControl control;
    // The screen starts transparent, and frames that leave it uncovered or
    // clear it show that: the composed frames tell.
    bool hasTransparency = false;
    for (;;) {
        // Data that ends after a complete frame, without the trailer or within
        // an extension, ends the file: only a frame cut short is damage.
        const bool framesComplete = !pages.empty();
        if (framesComplete && isAtEnd(gif))
            break;
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif, &control)) {
                if (framesComplete && isAtEnd(gif))
                    break;
                return std::nullopt;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
            return std::nullopt;
        if (!canvas.pixels) {
            // A screen of no size takes the first frame's.
            if (canvas.width == 0 || canvas.height == 0) {
                // A frame 100 wide at left 10 makes a screen 110 wide, so that it fits whole.
                canvas.width = std::size_t(std::max(gif->Image.Left + gif->Image.Width, 0));
                canvas.height = std::size_t(std::max(gif->Image.Top + gif->Image.Height, 0));
            }
            if (!isAcceptableSize(canvas.width, canvas.height))
                return std::nullopt;
            canvas.pixels.reset(static_cast<std::uint8_t*>(std::calloc(canvas.byteCount(), 1)));
            if (!canvas.pixels)
                return std::nullopt;
        }
        // Saved before drawing, as DISPOSE_PREVIOUS brings back the canvas from before this frame.
        std::vector<std::uint8_t> previous;
        if (control.disposal == DISPOSE_PREVIOUS)
            previous.assign(canvas.pixels.get(), canvas.pixels.get() + canvas.byteCount());
        if (!drawFrame(gif, control, canvas) || !addPage(canvas, budget, pages))
            return std::nullopt;
        // Looked at after drawing and before disposal, since this is the state the page shows;
        // once one frame has a hole, the later ones are not scanned.
        hasTransparency = hasTransparency || canvas.hasTransparentPixel();
        // The area goes back to transparent, not to the screen's background colour.
        if (control.disposal == DISPOSE_BACKGROUND)
            canvas.clear(std::size_t(gif->Image.Left), std::size_t(gif->Image.Top), std::size_t(gif->Image.Width),
                         std::size_t(gif->Image.Height));
        else if (control.disposal == DISPOSE_PREVIOUS)
            std::memcpy(canvas.pixels.get(), previous.data(), previous.size());
        // A control block holds for one frame only, so the next starts from the defaults.
        control = FrameControl();
    }
    if (pages.empty())
        return std::nullopt;
    // Left until now because hasTransparency is known only after the last frame; the pages all get
    // the same answer.
    for (DecodedPage& page : pages)
        finishProperties(page.properties,
                         ImageDescription{page.width, page.height, 8, ColorModel::palette, hasTransparency, {}});
    return pages;
}

} // namespace

std::optional<DecodedPages> readGIF(FileBytes file)
{
    // Declared before the handle, so it outlives it: giflib keeps a pointer to the stream.
    MemoryStream stream{file};
    int error = 0;
    GIFHandle gif(DGifOpen(&stream, readBytes, &error));
    if (!gif)
        return std::nullopt;
    // The vectors for the lines, the saved canvas and the pages may fail to allocate; the frames
    // read so far are then given up.
    try {
        return readFrames(gif.get());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace opensave
