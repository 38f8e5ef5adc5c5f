#pragma once

// A one-layer document of the generated photo, at 72 pixels per inch unless
// asked otherwise, for the benchmarks that save or print a whole document.

#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "render/ZVRenderer.h"

#include "opensave/GeneratedPhoto.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace generatedphoto {

// `rgba`: the photo of `photo(4)`, stored as the layer's BGRA.
inline std::shared_ptr<ZVDocument> documentOf(const std::vector<std::uint8_t>& rgba, double resolution = 72)
{
    IMMagickWand::setCollaborators({[](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); }, {}});
    auto document = std::make_shared<ZVDocument>();
    IMMagickWand& model = document->magickWand();
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(kWidth), double(kHeight)});
    for (std::size_t y = 0; y < kHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        const std::uint8_t* source = &rgba[y * kWidth * 4];
        for (std::size_t x = 0; x < kWidth; ++x) {
            row[x * 4 + 0] = source[x * 4 + 2];
            row[x * 4 + 1] = source[x * 4 + 1];
            row[x * 4 + 2] = source[x * 4 + 0];
            row[x * 4 + 3] = source[x * 4 + 3];
        }
    }
    model.setImageResolution({resolution, resolution});
    model.setImageUnits(1);
    model._newLoadCommonWithBuffer(std::move(buffer));
    return document;
}

} // namespace generatedphoto
