#pragma once

// What the whole-image commands of the document share: the masks, live text
// and pixels of the layers they move, and the records they keep.

#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVLayerPixelsHolder.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace zvgeometry {

using LayerList = std::vector<IMBaseLayer::Pointer>;

inline const QString kGuidesArrayKey = QStringLiteral("ZVGuidesArrayKey");
inline const QString kGuidesKey = QStringLiteral("guides");
inline const QString kSlicesKey = QStringLiteral("slices");
inline const QString kTextLayersInfoKey = QStringLiteral("__TEXT_LAYERS_INFO__");
// The largest canvas side the document takes; a side of 0 would divide by zero.
inline constexpr double kLargestSide = 30000;

inline std::shared_ptr<IMBitmapLayerMask> maskOf(const IMBaseLayer& layer)
{
    const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(&layer);
    return maskable && maskable->hasLayerMask() ? maskable->layerMask() : nullptr;
}

inline std::shared_ptr<IMBitmapLayer> unrasterizedText(const IMBaseLayer::Pointer& layer)
{
    auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    return bitmap && bitmap->isTextLayer() && !bitmap->TT_isRasterized() ? bitmap : nullptr;
}

// The pixels of a bitmap layer, a rasterized text layer, a mask or the
// selection layer; none for groups and live text.
inline ZVLayerPixelsHolder::Pointer pixelsOf(const IMBaseLayer::Pointer& layer)
{
    if (layer->isGroupLayer() || unrasterizedText(layer))
        return nullptr;
    const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
    return bitmap ? bitmap->layerPixelsHolder() : nullptr;
}

template <class Value>
Value valueOf(const QVariantMap& record, const QString& key)
{
    return record.value(key).value<Value>();
}

} // namespace zvgeometry
