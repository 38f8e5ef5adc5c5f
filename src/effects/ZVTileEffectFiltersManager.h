#pragma once

// ZVTileEffectFiltersManager: the fifteen tile palettes (Affine Clamp,
// Affine Tile, Kaleidoscope, Op Tile, Parallelogram Tile, Perspective Tile,
// Triangle Tile and the eight symmetry tilings) in the common effect form.
// Each repeats the layer about a point dragged on the canvas; previews run
// at full resolution and OK cuts the endless result back to the union of
// the layer and the canvas. The two affine palettes turn their four sliders
// and the centre into one transform; Perspective Tile has four corner ropes
// and no sliders.

#include "effects/ZVEffectFilterManager.h"

#include "ci/Geometry.h"

class ZVTileEffectFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("TileEffectFilters");

    // The older palettes' angle factor: this number exactly, not π / 180.
    static constexpr float kOlderAngleFactor = 0.0174f;

    ZVTileEffectFiltersManager();

    // The affine palettes' transform: with s = sin(angle), c = cos(angle),
    // m11 = (c − skew·s)·stretch·scale, m12 = (s + skew·c)·stretch·scale,
    // m21 = −s·scale, m22 = c·scale and the translation (tx, ty).
    static ci::AffineTransform getAffineTransformFromValues(float scale, float angle, float stretch, float skew,
                                                            float tx, float ty);

protected:
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;
    void placePoints(std::size_t filter) override;

private:
    static std::vector<Declaration> blocks();
};
