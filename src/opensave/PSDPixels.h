#pragma once

// The pixels of a Photoshop file: decoded channel rows turned into the
// layers' premultiplied blue, green, red, alpha, for each colour mode.

#include "imagelib/BufferDescription.h"
#include "opensave/PSDChannels.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace opensave::psd {

enum class Mode { bitmap = 0, grey = 1, indexed = 2, rgb = 3, cmyk = 4, lab = 9 };

// The channels that hold colour; the first one past them is alpha.
inline int colourChannelsOf(Mode mode)
{
    switch (mode) {
    case Mode::rgb:
    case Mode::lab: return 3;
    case Mode::cmyk: return 4;
    default: return 1;
    }
}

// Blue, green, red, alpha rows padded to 64 bytes, as the layers keep them.
struct Image {
    std::size_t width = 1;
    std::size_t height = 1;
    ZVOS_PixelsBuffer pixels;

    std::size_t rowBytes() const { return (width * 4 + 63) & ~std::size_t(63); }
    imagelib::BufferDescription description() const { return {pixels.get(), height, width, rowBytes()}; }
};

// How a decoded row of each channel becomes pixels.
struct Colours {
    Mode mode = Mode::rgb;
    std::array<std::array<std::uint8_t, 3>, 256> table{}; // grey, bitmap and indexed: index to red, green, blue
    QByteArray cmykProfile;
    // The merged image's colour is stored composited over white.
    bool matteIsWhite = false;
};

// A buffer of the image's size for its pixels; false when the memory cannot be had.
bool allocate(Image& image);

// Colour channels in the mode's order (missing ones read as 0) and the alpha
// channel (255 without one) into the image's new buffer. False when the
// memory cannot be had or a channel is not of the image's size.
bool decodeImage(Image& image, const std::vector<const ChannelData*>& colours, const ChannelData* alpha,
                 const Colours& palette);

} // namespace opensave::psd
