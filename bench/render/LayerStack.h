/*
 * Makes repeatable test pixels and wraps the libvips calls that scale and blend them. The tables
 * are read by layer index: an entry of kLayers gives a layer's blend and opacity, and isInGroup
 * tells whether that index falls in one of the two runs of five. The fill functions write straight
 * into a buffer of kWidth × kHeight that the caller has made. On the libvips side, new images are
 * handed to a VipsChain, which holds them until it is destroyed. A failed step returns null and
 * the next helper passes it on, so a caller can test the final image alone.
 */
#pragma once

// The generated document both render benchmarks composite: 20 photo-like
// premultiplied 4000 × 3000 layers in six blend modes at varied opacities,
// two groups of five, and the libvips pieces that composite the same stack.

#include "model/ZVImageBuffer.h"

#include <tbb/parallel_for.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace layerstack {

inline constexpr int kWidth = 4000;
inline constexpr int kHeight = 3000;
inline constexpr int kThreads = 8;
inline constexpr int kLayerCount = 20;

// code goes to the image model and mode to libvips. They must name the same blend or the two
// renderers draw different pictures: 39 is paired with OVER, 37 with MULTIPLY, 44 with SCREEN, 40
// with OVERLAY, 20 with DARKEN and 33 with LIGHTEN. opacity is a percentage.
struct LayerSetting {
    std::int32_t code;
    std::int32_t opacity;
    VipsBlendMode mode;
};

// Bottom first. Layers 5...9 and 15...19 form the two groups.
inline const LayerSetting kLayers[kLayerCount] = {
    {39, 100, VIPS_BLEND_MODE_OVER},     {37, 85, VIPS_BLEND_MODE_MULTIPLY}, {44, 70, VIPS_BLEND_MODE_SCREEN},
    {40, 100, VIPS_BLEND_MODE_OVERLAY},  {20, 60, VIPS_BLEND_MODE_DARKEN},   {39, 100, VIPS_BLEND_MODE_OVER},
    {33, 90, VIPS_BLEND_MODE_LIGHTEN},   {37, 75, VIPS_BLEND_MODE_MULTIPLY}, {44, 100, VIPS_BLEND_MODE_SCREEN},
    {40, 65, VIPS_BLEND_MODE_OVERLAY},   {20, 100, VIPS_BLEND_MODE_DARKEN},  {33, 80, VIPS_BLEND_MODE_LIGHTEN},
    {39, 55, VIPS_BLEND_MODE_OVER},      {37, 100, VIPS_BLEND_MODE_MULTIPLY}, {44, 95, VIPS_BLEND_MODE_SCREEN},
    {39, 100, VIPS_BLEND_MODE_OVER},     {40, 85, VIPS_BLEND_MODE_OVERLAY},  {20, 70, VIPS_BLEND_MODE_DARKEN},
    {33, 100, VIPS_BLEND_MODE_LIGHTEN},  {37, 60, VIPS_BLEND_MODE_MULTIPLY},
};
inline constexpr int kGroupStarts[2] = {5, 15};
inline constexpr std::int32_t kGroupOpacities[2] = {100, 80};

// The upper bound is exclusive: index 9 is in group 0, index 10 in none. group is written on a hit
// and left alone otherwise.
inline bool isInGroup(int index, int* group = nullptr)
{
    for (int g = 0; g < 2; ++g) {
        if (index >= kGroupStarts[g] && index < kGroupStarts[g] + 5) {
            if (group)
                *group = g;
            return true;
        }
    }
    return false;
}

// A photo-like premultiplied layer: gradients, a soft bump, a little noise;
// every other layer has alpha varying over it.
inline void fillLayer(const ZVImageBuffer& buffer, std::uint32_t seed, bool variedAlpha)
{
    tbb::parallel_for(0, kHeight, [&](int y) {
        // Seeding per row keeps the noise the same however the rows are split over threads. The
        // xorshift step below leaves a zero state at zero, so the seed should not be 0: row 0
        // would then have no varying noise.
        std::uint32_t state = seed * 2654435761u ^ std::uint32_t(y) * 40503u;
        auto* row = static_cast<std::uint8_t*>(buffer.bytes()) + std::size_t(y) * buffer.rowBytes();
        const float v = float(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const float noise = float(state & 0xff) / 255.0f - 0.5f;
            const float u = float(x) / kWidth;
            // The bump's centre lies between 0.2 and 0.8 of the width. Seed 1 gives 37 % 11 = 4,
            // so 0.2 + 0.6 × 0.4 = 0.44.
            const float cx = 0.2f + 0.6f * float((seed * 37) % 11) / 10.0f;
            const float bump = std::exp(-6.0f * ((u - cx) * (u - cx) + (v - 0.5f) * (v - 0.5f)));
            const float phase = float(seed % 7);
            const float rgb[3] = {0.5f + 0.4f * std::sin(3 * u + phase), 0.3f + 0.5f * v * (1 - u) + 0.2f * bump,
                                  0.7f - 0.5f * bump};
            const float alpha = variedAlpha ? 0.3f + 0.7f * std::fabs(std::sin(2.0f * u + 3.0f * v + phase)) : 1.0f;
            // Blue, green, red, alpha.
            for (int c = 0; c < 3; ++c) {
                // The clamp comes before the multiplication by alpha, so no colour byte can exceed
                // its alpha byte, as premultiplied pixels require. The index 2 - c turns red,
                // green, blue into the stored order.
                const float value = std::fmin(std::fmax(rgb[2 - c] + 0.06f * noise, 0.0f), 1.0f) * alpha;
                row[4 * x + c] = std::uint8_t(std::lround(value * 255));
            }
            row[4 * x + 3] = std::uint8_t(std::lround(alpha * 255));
        }
    });
}

// An opaque grey mask: a diagonal ramp with a dark band.
inline void fillMask(const ZVImageBuffer& buffer, std::uint32_t seed)
{
    tbb::parallel_for(0, kHeight, [&](int y) {
        auto* row = static_cast<std::uint8_t*>(buffer.bytes()) + std::size_t(y) * buffer.rowBytes();
        for (int x = 0; x < kWidth; ++x) {
            // The ramp repeats every 3500 steps of x + y, and the seed shifts it by 311. With seed
            // 0, x + y = 4200 gives 1.2, so t is 0.2 and the grey is 51; the first 350 steps of a
            // period are held at that same grey.
            const float t = std::fmod(float(x + y + int(seed) * 311) / float(kWidth + kHeight) * 2.0f, 1.0f);
            const std::uint8_t grey = std::uint8_t(std::lround(255 * (t < 0.1f ? 0.2f : t)));
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = grey;
            row[4 * x + 3] = 255;
        }
    });
}

// Owns one reference to each image kept. Pass it by reference, since a copy would release the same
// references a second time.
struct VipsChain {
    std::vector<VipsImage*> images;
    ~VipsChain()
    {
        // Newest first, so an image made from earlier ones is released before them.
        for (auto it = images.rbegin(); it != images.rend(); ++it)
            g_object_unref(*it);
    }
    // Takes over the caller's reference. Null goes through unstored, which lets callers wrap a
    // call that may fail and keeps null out of the destructor's loop.
    VipsImage* keep(VipsImage* image)
    {
        if (image)
            images.push_back(image);
        return image;
    }
};

inline VipsImage* withOpacity(VipsChain& chain, VipsImage* image, std::int32_t opacity)
{
    // At full opacity the same image comes back with no added reference, so the caller must not
    // release the result.
    if (!image || opacity == 100)
        return image;
    VipsImage* scaled = nullptr;
    // Scales all four bands, alpha included, which is what opacity means for premultiplied pixels.
    // The result is floating point: at opacity 85 a byte of 200 becomes 170.0.
    if (vips_linear1(image, &scaled, opacity / 100.0, 0.0, nullptr))
        return nullptr;
    return chain.keep(scaled);
}

// images run bottom first and modes holds one entry fewer, since the bottom image is blended onto
// nothing: modes[0] blends images[1] over images[0].
inline VipsImage* composite(VipsChain& chain, std::vector<VipsImage*>& images, std::vector<int>& modes)
{
    for (VipsImage* image : images)
        if (!image)
            return nullptr;
    VipsImage* out = nullptr;
    if (vips_composite(images.data(), &out, int(images.size()), modes.data(), "premultiplied", TRUE, nullptr))
        return nullptr;
    return chain.keep(out);
}

} // namespace layerstack
