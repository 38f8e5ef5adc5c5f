/*
 * Holds the lazy image a layer shows, with a short history of the images it replaced, so that
 * whoever drew an earlier one can ask which area has changed since. The setter given a changed
 * area extends that history, and the plain setter ends it.
 */
#include "model/IMCIImageHolderLayer.h"

#include "ci/Geometry.h"

IMCIImageHolderLayer::Pointer IMCIImageHolderLayer::create()
{
    return std::make_shared<IMCIImageHolderLayer>(ConstructionKey{});
}

// Nothing is known here about where the images differ, so the history must go; keeping it would
// make changedAreaSince report too small an area.
void IMCIImageHolderLayer::setCIImage(const ci::Image& image)
{
    if (image == m_ciImage)
        return;
    m_ciImage = image;
    m_replacements.clear();
}

void IMCIImageHolderLayer::setCIImage(const ci::Image& image, const ci::Rect& changedArea)
{
    constexpr std::size_t kKeptReplacements = 4;
    if (image == m_ciImage)
        return;
    // Drops the oldest entry, so an image replaced five steps ago is no longer found and gets no
    // area.
    if (m_replacements.size() == kKeptReplacements)
        m_replacements.erase(m_replacements.begin());
    m_replacements.push_back({m_ciImage, changedArea});
    m_ciImage = image;
}

std::optional<ci::Rect> IMCIImageHolderLayer::changedAreaSince(const ci::Image& earlier) const
{
    if (earlier == m_ciImage)
        return ci::nullRect();
    // After A→B changed area p and B→C changed q, asking from A gives p united with q, and from B
    // only q. An image that was replaced twice matches at its older entry, which gives the larger
    // union.
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        if (m_replacements[i].image != earlier)
            continue;
        ci::Rect area = ci::nullRect();
        for (std::size_t j = i; j < m_replacements.size(); ++j)
            area = ci::uniteRects(area, m_replacements[j].changedArea);
        return area;
    }
    return std::nullopt;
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
    // The plain setter leaves the copy without any history.
    if (auto* holder = dynamic_cast<IMCIImageHolderLayer*>(&copy))
        holder->setCIImage(m_ciImage);
}
