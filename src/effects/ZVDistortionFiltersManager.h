#pragma once

// ZVDistortionFiltersManager: the twelve Distortion palettes in the common
// effect form. Ten take their centre from a rope on the canvas, Glass
// Lozenge two; Displacement takes a dropped displacement image
// ("lightball.tiff" until one is dropped); Glass always refracts through
// our own soft texture, centred by the filter operation on the work area.
// Bump, Pinch, Twirl and Vortex open on values equal to their last-done
// ones and so show the layer unchanged; the others preview at once. Circle
// Splash's OK cuts the result to the union of layer and canvas.

#include "effects/ZVEffectFilterManager.h"

class ZVDistortionFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("DistortionFilters");
    // The glass texture, drawn by code on first use.
    static inline const QString glassTextureName = QStringLiteral("smoothtexture.tiff");

    enum Filter : std::size_t {
        Bump,
        CircleSplash,
        CircularWrap,
        Displacement,
        Glass,
        Hole,
        Pinch,
        TorusLens,
        Twirl,
        Vortex,
        LinearBump,
        GlassLozenge,
    };

    ZVDistortionFiltersManager();

    // The glass texture's TIFF data, as a well would give it.
    static QByteArray glassTextureData();
    // The texture data the glass previews use: from its opening to its OK
    // or any Cancel; empty otherwise.
    const QByteArray& glassLastImageDone() const { return m_glassLastImageDone; }

protected:
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;
    void placePoints(std::size_t filter) override;
    void didSetOpeningValues(std::size_t filter) override;
    void didCommit(std::size_t filter) override;
    void willCancel(std::size_t filter) override;

private:
    static std::vector<Declaration> blocks();

    QByteArray m_glassLastImageDone;
};
