#pragma once

// A text layer that is not rasterized, as the layered format carries it until
// the text subsystem brings its own layer: blank pixels of the layer's size
// and the values the text tool keeps (rich text, box and dynamic-name flags,
// first-click point, draw offset, the paragraph typesetter's centre and the
// text view's frame). The text tool's baseline switch for files of older
// versions is kept here too.

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"

#include <QTextDocument>

#include <memory>
#include <optional>

class ZVTextLayerStandIn : public IMBitmapLayer {
public:
    using Pointer = std::shared_ptr<ZVTextLayerStandIn>;

    ZVTextLayerStandIn(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
    }
    // Over a new blank buffer of the size.
    static Pointer initWithSize(platform::Size size, const QString& name)
    {
        return std::make_shared<ZVTextLayerStandIn>(
            ConstructionKey{}, ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(ZVImageBuffer::initWithSize(size)),
            name);
    }

    bool isTextLayer() const override { return !m_isRasterized; }
    void TT_setIsRasterized(bool rasterized) { m_isRasterized = rasterized; }
    bool TT_acceptsDynamicName() const override { return acceptsDynamicName; }
    void TT_setAcceptsDynamicName(bool accepts) override { acceptsDynamicName = accepts; }

    std::shared_ptr<QTextDocument> text;
    bool hasBox = true;
    bool acceptsDynamicName = true;
    platform::Point originalMouseDownPoint = IMMagickWand::noPoint;
    platform::Point drawOffset;
    // Paragraph text only: the typesetter's container centre.
    std::optional<float> containerCenter;
    platform::Rect textViewFrame;

    // The text tool's switch: set while a file of a version before 1.6 opens.
    static bool& g_ignoreBaselineFixOnOpen()
    {
        static bool ignore = false;
        return ignore;
    }

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override { return initWithSize({1, 1}, QString()); }

private:
    bool m_isRasterized = false;
};
