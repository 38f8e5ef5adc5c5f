#pragma once

// The layers and the document the layered-document benchmarks save: a
// 4000 × 3000 canvas unless asked for another size.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>

#include "document/IMMagickWandOpenSave.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "render/ZVRenderer.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <random>
#include <vector>

namespace generatedlayers {

// Soft gradients with a little noise and a transparent corner, as painted
// layers look; each layer different.
inline ZVImageBuffer::Pointer generatedLayer(int seed, std::size_t width = 4000, std::size_t height = 3000)
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)}, false);
    tbb::parallel_for(std::size_t(0), height, [&](std::size_t y) {
        std::minstd_rand rowNoise(std::uint32_t(seed * 7919 + y));
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        for (std::size_t x = 0; x < width; ++x) {
            const bool clear = x + y < std::size_t(seed) * 100;
            const int alpha = clear ? 0 : 255;
            const int jitter = int(rowNoise() % 5);
            row[4 * x + 0] = std::uint8_t(clear ? 0 : (x / 16 + seed * 9 + jitter) % 256);
            row[4 * x + 1] = std::uint8_t(clear ? 0 : (y / 12 + seed * 5 + jitter) % 256);
            row[4 * x + 2] = std::uint8_t(clear ? 0 : ((x + y) / 24 + seed * 3) % 256);
            row[4 * x + 3] = std::uint8_t(alpha);
        }
    });
    return buffer;
}

// The file goes to memory (/dev/shm) when the system has it, so that the
// disk's write-back does not hide the format's own cost; TMPDIR otherwise.
inline QString benchFolderTemplate(const char* prefix)
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QString::fromLatin1(prefix) + QStringLiteral("-XXXXXX"));
}

// A document of `layers` generated layers, every other one at 60 %
// opacity, with the open/save delegate that writes it.
struct GeneratedDocument {
    std::unique_ptr<IMMagickWand> model;
    std::unique_ptr<IMMagickWandOpenSave> openSave;
    std::vector<ZVImageBuffer::Pointer> buffers;

    GeneratedDocument(int layers, std::size_t width, std::size_t height)
    {
        IMMagickWand::setCollaborators({[](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }, nullptr});
        model = std::make_unique<IMMagickWand>();
        model->newImageWithSize({double(width), double(height)}, 72, 1, nullptr, true);
        model->rootLayer()->removeAllSublayers();
        for (int i = 0; i < layers; ++i) {
            buffers.push_back(generatedLayer(i, width, height));
            const auto layer = IMBitmapLayer::initWithWandContainer(
                ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffers.back()), QStringLiteral("Layer %1").arg(i));
            layer->setOpacity(i % 2 ? 60 : 100);
            model->rootLayer()->addSublayer(layer);
        }
        openSave = std::make_unique<IMMagickWandOpenSave>(*model);
    }
};

} // namespace generatedlayers
