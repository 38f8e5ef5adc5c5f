/*
 * Implements the selection interface with answers that agree with each other: the queries report
 * nothing selected and no layers, and the commands do nothing. A derived class that overrides one
 * query should override those that must agree with it, as hasSelection, the rectangles and the
 * mask bytes do.
 */
#pragma once

// A selection model that answers "no selection" to everything, for the
// model's tests to derive their stand-ins from and override what they watch.

#include "model/IMSelectionLayer.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/IMSelectionServices.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace selectiontest {

class StandInSelectionServices : public IMSelectionServices {
public:
    void setMagickWand(IMMagickWand*) override {}
    void setImageSize(platform::Size) override {}

    bool hasSelection() const override { return false; }
    platform::Rect selectionRectInViewCoordinates() const override { return {}; }
    platform::Rect _localSelectionRect() const override { return {}; }
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool invert) const override
    {
        // Nothing is selected, so the region is all 0, or all 255 when inverted. A 3 by 2
        // rectangle gives 6 bytes; the product is formed in floating point and then cut to a whole
        // number.
        return std::vector<std::uint8_t>(std::size_t(rect.size.width * rect.size.height), invert ? 255 : 0);
    }
    // One pixel rather than an empty rectangle, to match the single byte that mask() points to.
    // Code that walks the mask over this rectangle stays inside it.
    platform::Rect maskRect() const override { return {0, 0, 1, 1}; }
    const std::uint8_t* mask() const override { return &m_emptyMask; }
    QByteArray _edgesData() const override { return {}; }

    std::shared_ptr<IMSelectionLayer> selectionLayer() override { return nullptr; }
    bool _selectionLayerExists() const override { return false; }
    void _clearSelectionLayer() override {}

    void _clearCurrentArray() override {}
    bool restoreSelectionFromData(const QByteArray&, const platform::Rect&, const QByteArray&) override
    {
        // Reports that nothing was restored, whatever data is passed.
        return false;
    }
    void selectBitmap(std::span<const std::uint8_t>, const platform::Rect&, std::int32_t, bool) override {}
    void deselect() override {}
    void willChangeSelection() override {}
    void selectionChanged() override {}

    void setNeedsDisplaySelection() override {}
    void setSelectionDrawingDisabled(bool) override {}

    bool hasSelectionContent() const override { return false; }
    std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer() const override { return nullptr; }
    void endSelectionContentMove() override {}
    void endSelectionContentMoveWithCompositing(bool, bool) override {}

private:
    // Has to be a member, since mask() hands out its address.
    std::uint8_t m_emptyMask = 0;
};

} // namespace selectiontest
