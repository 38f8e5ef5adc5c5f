#pragma once

// Turning grey and CMYK pixels into RGB with lcms2, and checking the
// embedded profiles the readers pass on. The RGB that images are converted to
// is the image engine's Generic RGB (ci::ColorSpace::genericRGB()): the
// generic RGB the conversion flags speak of, and the profile such a document
// then has.

#include "imagelib/BufferDescription.h"
#include "opensave/DecodedPage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace opensave {

// lcms2 handles that close themselves (the handles are void pointers in lcms2).
struct LittleCMSProfileCloser {
    void operator()(void* profile) const;
};
using LittleCMSProfile = std::unique_ptr<void, LittleCMSProfileCloser>;
struct LittleCMSTransformDeleter {
    void operator()(void* transform) const;
};
using LittleCMSTransform = std::unique_ptr<void, LittleCMSTransformDeleter>;

// The profile in the bytes, or null; lcms2's messages about damaged profiles
// are not printed.
LittleCMSProfile openLittleCMSProfile(const QByteArray& data);

// The profile when lcms2 reads it and it describes the model's colour space
// (RGB for palettes, whose entries are RGB); empty otherwise. The profile's
// description goes to *name when asked.
QByteArray profileForModel(const QByteArray& iccProfile, ColorModel model, QString* name = nullptr);

// For each grey level, its red, green and blue in Generic RGB: through lcms2
// from the grey profile, or the level itself in all three (the grey axis)
// without one.
using GreyTable = std::array<std::array<std::uint8_t, 3>, 256>;
GreyTable greyToRGBTable(const QByteArray& greyProfile);

// In place: each row starts with width grey bytes (grey, alpha pairs with
// alpha) and becomes width straight red, green, blue, alpha pixels (alpha
// 255 without one). Rows must hold width × 4 bytes.
void expandGreyRows(const imagelib::BufferDescription& buffer, bool withAlpha, const GreyTable& table);

// In place: cyan, magenta, yellow, black bytes (255 full ink; 0 full ink when
// inverted, as Adobe writes JPEG) become red, green, blue, 255: Generic RGB
// through lcms2 with the profile; without one, or when lcms2 cannot use it,
// each channel is (1 − ink)(1 − black). Answers whether the profile was used.
bool convertCMYKRows(const imagelib::BufferDescription& buffer, const QByteArray& cmykProfile, bool inverted);

// In place: 8-bit Lab and alpha (L 0 to 255 for 0 to 100, a and b offset by
// 128) become straight red, green, blue, alpha in Generic RGB, through
// lcms2's D50 Lab. False, and the pixels as they were, when lcms2 cannot.
bool convertLabRows(const imagelib::BufferDescription& buffer);

// In place: premultiplied blue, green, red, alpha rows from one RGB profile
// into another (alpha kept). False, and the pixels as they were, when either
// profile cannot be used.
bool convertPremultipliedBGRARows(const imagelib::BufferDescription& buffer, const QByteArray& sourceProfile,
                                  const QByteArray& destinationProfile);
// The same for red, green, blue, alpha rows.
bool convertPremultipliedRGBARows(const imagelib::BufferDescription& buffer, const QByteArray& sourceProfile,
                                  const QByteArray& destinationProfile);

} // namespace opensave
