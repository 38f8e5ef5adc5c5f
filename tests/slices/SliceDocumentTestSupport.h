#pragma once

// A windowless document for the slices tests: the real renderer, a slices
// controller of the test's class, and one opaque layer painted by a function
// of the pixel.

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace slicestest {

using RGB = std::array<std::uint8_t, 3>;

// Installs the renderer and the slices controller while it lives.
template <class Controller>
class SliceDocumentCollaborators {
public:
    SliceDocumentCollaborators()
    {
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        m_previousModel = model;
        model.makeRenderer = [](IMMagickWand& wand) { return std::make_shared<ZVRenderer>(&wand); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        m_previousDocument = collaborators;
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<Controller>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
    }
    ~SliceDocumentCollaborators()
    {
        ZVDocument::setCollaborators(std::move(m_previousDocument));
        IMMagickWand::setCollaborators(std::move(m_previousModel));
    }
    SliceDocumentCollaborators(const SliceDocumentCollaborators&) = delete;
    SliceDocumentCollaborators& operator=(const SliceDocumentCollaborators&) = delete;

private:
    IMMagickWand::Collaborators m_previousModel;
    ZVDocumentCollaborators m_previousDocument;
};

// A document of the size whose only layer is opaque and of the colours.
inline std::shared_ptr<ZVDocument> makePaintedDocument(platform::Size size,
                                                       const std::function<RGB(std::size_t, std::size_t)>& colorAt)
{
    auto document = std::make_shared<ZVDocument>();
    document->magickWand().newImageWithSize(size, 72, 1, nullptr, true);
    document->magickWand().rootLayer()->removeAllSublayers();
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(size);
    auto* data = static_cast<std::uint8_t*>(buffer->bytes());
    for (std::size_t y = 0; y < std::size_t(size.height); ++y)
        for (std::size_t x = 0; x < std::size_t(size.width); ++x) {
            const RGB rgb = colorAt(x, y);
            std::uint8_t* pixel = data + y * buffer->rowBytes() + x * 4; // blue, green, red, alpha
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
            pixel[3] = 255;
        }
    auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                      QStringLiteral("Layer"));
    document->magickWand().rootLayer()->addSublayer(layer);
    return document;
}

} // namespace slicestest
