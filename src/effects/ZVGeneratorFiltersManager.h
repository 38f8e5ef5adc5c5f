#pragma once

// ZVGeneratorFiltersManager: the palettes of the generators in the common
// effect form. Checkerboard, Lenticular Halo, Star Shine, Stripes and
// Sunbeams render a pattern in the shared colours of each preview and of OK
// over the layer; Clouds maps its octaves of noise, read from a 1024 × 1024
// texture the manager fills and keeps, between the colours of its two
// wells; Noise adds noise to the layer. Repeating a Clouds run draws new
// clouds in the shared colours of the moment.
//
// Main thread only; the texture is filled on all cores and waited for.

#include "effects/ZVEffectFilterManager.h"

#include <cstdint>
#include <memory>
#include <random>

class ZVLayerPixelsHolder;

class ZVGeneratorFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("GeneratorFilters");
    // The model's keys of the texture's images: previews, and OK or a repeat.
    static inline const QString previewTextureKey = QStringLiteral("FILTER_GENERATOR_CLOUDS_UUID");
    static inline const QString okTextureKey = QStringLiteral("FILTER_GENERATOR_CLOUDS_OK_UUID");
    // The ready-made grey noise texture used when the model gives no image.
    static inline const QString bundleTextureName = QStringLiteral("ZVPLNC");
    static constexpr int kTextureSize = 1024;

    static constexpr std::size_t kCheckerboard = 0, kHalo = 1, kStarShine = 2, kStripes = 3, kSunbeams = 4,
                                 kClouds = 5, kNoise = 6;

    ZVGeneratorFiltersManager();
    ~ZVGeneratorFiltersManager() override;

    static void registerImages();

    // Fills the texture with the seed, unless the one there was not yet
    // committed (after a Cancel the next opening keeps it).
    void clouds_updateNoiseTextureWithSeed(std::int32_t seed);
    // The texture as an image for a preview, or for a committed run (taken
    // afresh each time); the bundle texture when the model gives none.
    ci::Image clouds_textureLUTimageForPreview();
    ci::Image clouds_textureLUTimageForOK();
    // Drops the preview image of the texture; the next opening fills anew.
    void clouds_textureWasUsed();

    // A stored clouds filter of a repeat gets a new seed, a new texture and
    // the shared colours of the moment; other filters pass unchanged.
    void _lastConfigureFilterIfNeeded(ci::Filter& filter, const QVariantMap& info) override;

    // For tests.
    std::int32_t cloudsSeed() const { return m_cloudsSeed; }
    const std::shared_ptr<ZVLayerPixelsHolder>& textureHolder() const { return m_texture; }
    bool isNoiseTextureUsed() const { return m_textureUsed; }
    // The bundle texture as an engine image.
    static ci::Image bundleTextureImage();

protected:
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;
    void didSetOpeningValues(std::size_t filter) override;
    void didSetResetValues(std::size_t filter) override;
    void didCommit(std::size_t filter) override;
    void willCancel(std::size_t filter) override;
    // The model's image of the texture under the key; null without a document.
    virtual ci::Image textureContainerImage(const QString& key);
    virtual void removeTextureImage(const QString& key);

private:
    static std::vector<Declaration> blocks();
    // The next number of the manager's generator, seeded once per process.
    static std::uint32_t nextRandom();
    ci::Image textureImage(const QString& key, bool forCommit);
    void deactivateCloudsWells();

    std::shared_ptr<ZVLayerPixelsHolder> m_texture;
    bool m_textureUsed = false;
    std::int32_t m_cloudsSeed = 0;
    // The wells' colours at opening, for Reset.
    QColor m_startingBeginColor, m_startingEndColor;
};
