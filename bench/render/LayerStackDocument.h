/*
 * Builds an image model whose layers, blends and group opacities come from the shared tables, so
 * that it matches the stack composited by libvips. makeDocument installs the renderer factory,
 * creates the model, empties its root layer and then adds the layers from the bottom up. The
 * returned Document owns the model and keeps pointers to the layers and any masks, so that a
 * benchmark can mark layers changed or switch masks without searching the tree.
 */
#pragma once

// The generated layer stack of LayerStack.h as an image model with a
// ZVRenderer: the 20 layers, bottom first, the two groups in place.

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "render/ZVRenderer.h"
#include "LayerStack.h"

#include <memory>
#include <vector>

namespace layerstack {

struct Document {
    std::unique_ptr<IMMagickWand> model;
    // Borrowed from model, not owned: use it only while the model lives.
    ZVRenderer* renderer = nullptr;
    std::vector<IMBitmapLayer::Pointer> layers; // bottom first
    std::vector<IMBitmapLayerMask::Pointer> masks; // made on request, one a layer, detached until shown

    // Pairs masks and layers by index. If the document was made without masks, the loop has
    // nothing to do.
    void setMasksVisible(bool visible)
    {
        for (std::size_t i = 0; i < masks.size(); ++i)
            layers[i]->setLayerMask(visible ? masks[i] : nullptr);
    }
};

inline std::unique_ptr<Document> makeDocument(bool withMasks = false)
{
    auto doc = std::make_unique<Document>();
    IMMagickWand::Collaborators collaborators;
    collaborators.makeRenderer = [](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); };
    // Must come before the model is made, so that the model's renderer comes from this factory.
    // The static_cast to ZVRenderer below relies on it.
    IMMagickWand::setCollaborators(std::move(collaborators));
    doc->model = std::make_unique<IMMagickWand>();
    doc->model->newImageWithSize({1, 1}, 72, 1, nullptr, true);
    doc->model->setImageSize({kWidth, kHeight});
    doc->renderer = static_cast<ZVRenderer*>(doc->model->renderer());
    const IMRootLayer::Pointer root = doc->model->rootLayer();
    // Leaves the root empty, so that the stack holds the generated layers and nothing else.
    root->removeAllSublayers();

    IMGroupLayer::Pointer groups[2] = {IMGroupLayer::create(), IMGroupLayer::create()};
    for (int g = 0; g < 2; ++g) {
        groups[g]->setCompositeOperator(39); // flattened, blended Normal
        groups[g]->setOpacity(kGroupOpacities[g]);
    }
    for (int i = 0; i < kLayerCount; ++i) {
        const ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({kWidth, kHeight}, false);
        // Seeds start at 1 because a zero seed would spoil the noise in row 0. Layers with an odd
        // index get the varying alpha.
        fillLayer(*buffer, std::uint32_t(i + 1), i % 2 == 1);
        auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                          QStringLiteral("Layer %1").arg(i));
        layer->setCompositeOperator(kLayers[i].code);
        layer->setOpacity(kLayers[i].opacity);
        doc->layers.push_back(layer);
        if (withMasks) {
            const ZVImageBuffer::Pointer maskBuffer = ZVImageBuffer::initWithSize({kWidth, kHeight}, false);
            // The index as seed moves the ramp on by 311 steps from one layer to the next, so
            // neighbouring masks differ.
            fillMask(*maskBuffer, std::uint32_t(i));
            doc->masks.push_back(IMBitmapLayerMask::initWithWandContainer(
                ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(maskBuffer), QString()));
        }

        // Children are held top first: each new one goes on top.
        int group = 0;
        if (isInGroup(i, &group)) {
            groups[group]->insertSublayer(layer, 0);
            // The group enters the root along with its first member, which fixes its place: group
            // 0 goes above layer 4, layers 6 to 9 join it inside, and layer 10 then lands above
            // the whole group.
            if (i == kGroupStarts[group])
                root->insertSublayer(groups[group], 0);
        } else {
            root->insertSublayer(layer, 0);
        }
    }
    return doc;
}

} // namespace layerstack
