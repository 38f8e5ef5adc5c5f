/*
 * Builds one document on first use, with a generated photo as its only layer, and offers its
 * slices controller to the benchmarks. The format numbers 0 to 4 tie the rest together:
 * settingsOfSlice turns a number into a slice's settings, and bareEncode turns the same number
 * into the matching direct encoder call, so the two must change together. Between them bareInput
 * repacks rendered ARGB pixels into the layout the encoders read. Callers ask it for three bytes a
 * pixel for formats 0 and 1, and four for the others.
 */
#pragma once

// What the slices benchmarks share: a 4000 × 3000 document of a generated
// photo with the real slices controller, the five formats' settings, and the
// bare encoders of the web optimisers on rendered pixels.

#include "opensave/GeneratedPhoto.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"
#include "render/ZVRenderer.h"
#include "slices/ZVSlicesController.h"

#include <vector>

namespace slicebench {

constexpr platform::Size kImage{4000, 3000};

struct Fixture {
    std::shared_ptr<ZVDocument> document;
    ZVSlicesController* slices = nullptr;

    // Both sets of collaborators are installed before the document is constructed, so that the
    // factories for its renderer and slices controller are in place when it wants them.
    Fixture()
    {
        IMMagickWand::Collaborators model;
        model.makeRenderer = [](IMMagickWand& wand) { return std::make_shared<ZVRenderer>(&wand); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators;
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
        document = std::make_shared<ZVDocument>();
        document->magickWand().newImageWithSize(kImage, 72, 1, nullptr, true);
        // Empties the new image first, so the photo added below is the only layer rendered.
        document->magickWand().rootLayer()->removeAllSublayers();
        const std::vector<std::uint8_t> rgba = generatedphoto::photo(4, std::size_t(kImage.width), std::size_t(kImage.height));
        ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(kImage);
        auto* data = static_cast<std::uint8_t*>(buffer->bytes());
        for (std::size_t y = 0; y < std::size_t(kImage.height); ++y)
            for (std::size_t x = 0; x < std::size_t(kImage.width); ++x) {
                const std::uint8_t* in = &rgba[(y * std::size_t(kImage.width) + x) * 4];
                // Steps by the buffer's own rowBytes, which may be more than width × 4. The
                // channels are then swapped from red, green, blue, alpha to blue, green, red,
                // alpha.
                std::uint8_t* out = data + y * buffer->rowBytes() + x * 4;
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
            }
        document->magickWand().rootLayer()->addSublayer(
            IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), "Photo"));
        slices = dynamic_cast<ZVSlicesController*>(document->slicesController());
    }
};

// The static is built on the first call, and since the function is inline, all source files of a
// program share the one document.
inline Fixture& fixture()
{
    static Fixture made;
    return made;
}

inline QVariantMap settingsOfSlice(int index)
{
    // Wraps round, so any count of slices mixes the formats: of twelve, JPEG and PNG-24 get three
    // each and the other three formats two each.
    switch (index % 5) {
    case 0: return {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, 60}};
    case 1: return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}};
    case 2: return {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 64}};
    case 3: return {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}, {ZVSliceKeys::targetNumOfColors, 128}};
    default: return {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, 80}};
    }
}

// The pixels of one slice as each bare encoder reads them.
struct BareInput {
    std::vector<std::uint8_t> bytes;
    // Points into bytes. Moving a BareInput keeps that memory, but a copy's buffer would still
    // point at the original's bytes, so pass it by reference or move it.
    imagelib::BufferDescription buffer;
};

inline BareInput bareInput(const imagelib::BufferDescription& argb, int bytesPerPixel)
{
    BareInput input;
    // Rounds each row up to a multiple of 64 bytes: 480 pixels of three bytes take 1440 and get
    // 1472, while 480 of four take 1920 and stay so.
    const std::size_t rowBytes = (argb.width * std::size_t(bytesPerPixel) + 63) / 64 * 64;
    input.bytes.assign(rowBytes * argb.height, 0);
    for (std::size_t y = 0; y < argb.height; ++y)
        for (std::size_t x = 0; x < argb.width; ++x) {
            const std::uint8_t* in = argb.row(y) + x * 4;
            std::uint8_t* out = input.bytes.data() + y * rowBytes + x * std::size_t(bytesPerPixel);
            // Byte 0 of the input is alpha, so the colours start at byte 1. Alpha is dropped, and
            // a fourth output byte is mere filler of 255.
            out[0] = in[1], out[1] = in[2], out[2] = in[3];
            if (bytesPerPixel == 4)
                out[3] = 255;
        }
    input.buffer = {input.bytes.data(), argb.height, argb.width, rowBytes};
    return input;
}

inline QByteArray bareEncode(int format, const BareInput& input)
{
    switch (format) {
    case 0: return opensave::ZVSWJPEGOptimizer::writeJPEGBuffer(input.buffer, 68); // the setting 60
    case 1: return opensave::ZVSWPNGOptimizer::writeRGBBuffer(input.buffer);
    case 4: return opensave::ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(input.buffer, 80);
    default: {
        std::vector<std::uint8_t> indexes(input.buffer.width * input.buffer.height);
        std::uint8_t table[opensave::ZVQuantizer::kColorTableBytes];
        int count = 0, transparent = -1;
        // Formats 2 and 3 share this path. Their 64 and 128 colours repeat the targets in
        // settingsOfSlice and must stay equal to them, or the two sides would encode different
        // work.
        opensave::ZVQuantizer::quantizeRGBBuffer(input.buffer, format == 2 ? 64 : 128, indexes.data(), table, &count,
                                                 false, &transparent);
        const int size = ZVSlicesController::colorTableSizeForCount(count);
        const imagelib::BufferDescription indexBuffer{indexes.data(), input.buffer.height, input.buffer.width,
                                                      input.buffer.width};
        return format == 2 ? opensave::ZVSWPNGOptimizer::writePaletteBuffer(indexBuffer, false, table, size, -1)
                           : opensave::ZVSWGIFOptimizer::writeGIFBuffer(indexBuffer, table, size, -1);
    }
    }
}

} // namespace slicebench
