// The GIF web optimiser: one image, written by giflib into memory.

#include "opensave/ZVSWOptimizers.h"

#include <gif_lib.h>

#include <vector>

namespace opensave {

namespace {

// giflib takes a count other than the length asked for as a failed write; appending takes all of
// it.
int appendToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Closes the encoder on the early returns. The close itself writes through appendToBytes, so the
// byte array must be declared before the Encoder and thus outlive it.
struct Encoder {
    GifFileType* gif = nullptr;
    ~Encoder()
    {
        if (gif != nullptr)
            EGifCloseFile(gif, nullptr);
    }
};

struct ColorMap {
    ColorMapObject* map = nullptr;
    ~ColorMap() { GifFreeMapObject(map); }
};

// Clearing the lowest set bit leaves 0 only for a power of two: 16 & 15 is 0, 12 & 11 is 8.
bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

} // namespace

QByteArray ZVSWGIFOptimizer::writeGIFBuffer(const imagelib::BufferDescription& indexes, const std::uint8_t* colorPalette,
                                           int numOfColors, int transparentIndex)
{
    // Screen and frame sizes are 16-bit fields, and a GIF colour table has 2 to 256 entries, a
    // power of two. A negative transparentIndex means no transparency.
    if (indexes.isEmpty() || indexes.width > 65535 || indexes.height > 65535 || colorPalette == nullptr
        || numOfColors < 2 || numOfColors > 256 || !isPowerOfTwo(numOfColors) || transparentIndex >= numOfColors)
        return {};
    std::vector<GifColorType> colors(static_cast<std::size_t>(numOfColors));
    for (int entry = 0; entry < numOfColors; ++entry)
        colors[std::size_t(entry)] = {colorPalette[3 * entry], colorPalette[3 * entry + 1], colorPalette[3 * entry + 2]};
    ColorMap map;
    map.map = GifMakeMapObject(numOfColors, colors.data());
    if (map.map == nullptr)
        return {};

    QByteArray bytes;
    Encoder encoder;
    int error = 0;
    encoder.gif = EGifOpen(&bytes, appendToBytes, &error);
    if (encoder.gif == nullptr)
        return {};
    // The version goes into the header that EGifPutScreenDesc writes, so it has to be set first;
    // the graphics control extension needs GIF89a.
    EGifSetGifVersion(encoder.gif, true);
    const int width = int(indexes.width);
    const int height = int(indexes.height);
    if (EGifPutScreenDesc(encoder.gif, width, height, map.map->BitsPerPixel, 0, map.map) == GIF_ERROR)
        return {};
    // The extension applies to the image after it, so it precedes the descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 0;
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(encoder.gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
            return {};
    }
    if (EGifPutImageDesc(encoder.gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return {};
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(encoder.gif, indexes.row(std::size_t(y)), width) == GIF_ERROR)
            return {};
    // The close writes the trailer, so its result counts too; clearing the pointer afterwards
    // keeps the destructor from closing twice.
    const int closed = EGifCloseFile(encoder.gif, &error);
    encoder.gif = nullptr;
    if (closed == GIF_ERROR)
        return {};
    return bytes;
}

} // namespace opensave
