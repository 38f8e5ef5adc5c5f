#include "model/IMCIImageHolderLayer.h"

#include "ci/Geometry.h"

IMCIImageHolderLayer::Pointer IMCIImageHolderLayer::create()
{
    return std::make_shared<IMCIImageHolderLayer>(ConstructionKey{});
}

void IMCIImageHolderLayer::setCIImage(const ci::Image& image)
{
    if (image == m_ciImage)
        return;
    m_ciImage = image;
}

platform::Size IMCIImageHolderLayer::layerSize() const
{
    const ci::Rect extent = m_ciImage.extent();
    if (ci::isEmptyExtent(extent))
        return {};
    return extent.size;
}

IMBaseLayer::Pointer IMCIImageHolderLayer::makeLayerOfSameClass() const
{
    return create();
}

void IMCIImageHolderLayer::copyStateTo(IMBaseLayer& copy) const
{
    IMEditableLayer::copyStateTo(copy);
    if (auto* holder = dynamic_cast<IMCIImageHolderLayer*>(&copy))
        holder->setCIImage(m_ciImage);
}
