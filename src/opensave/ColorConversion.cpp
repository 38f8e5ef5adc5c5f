// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include "imagelib/RowBands.h"

#include "opensave/ColorConversion.h"

#include "ci/ColorSpace.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace opensave {

namespace {

// Damaged profiles are expected input: lcms2's messages are not printed.
void ignoreMessage(cmsContext, cmsUInt32Number, const char*) {}

// The handler is set for the whole process, and call_once lets several threads arrive here
// together. Every path to lcms2 in this code passes through here before its first lcms2 call.
void silenceLittleCMS()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(ignoreMessage); });
}

using Profile = LittleCMSProfile;
using Transform = LittleCMSTransform;

Profile openProfile(const QByteArray& data) { return openLittleCMSProfile(data); }

// A palette counts as RGB because its entries are RGB colours; the indices never reach lcms2.
cmsColorSpaceSignature spaceOfModel(ColorModel model)
{
    switch (model) {
    case ColorModel::grey:
        return cmsSigGrayData;
    case ColorModel::cmyk:
        return cmsSigCmykData;
    case ColorModel::rgb:
    case ColorModel::palette:
        break;
    }
    return cmsSigRgbData;
}

// Null when the profile is empty, damaged or for another colour space than `space`; the callers
// then use their own arithmetic. `inputFormat` has to describe pixels of that same space. Both
// profiles close on return, which lcms2 allows once the transform is made.
Transform transformToGenericRGB(const QByteArray& sourceProfile, cmsColorSpaceSignature space,
                                cmsUInt32Number inputFormat, cmsUInt32Number outputFormat, cmsUInt32Number flags)
{
    Profile source = openProfile(sourceProfile);
    if (!source || cmsGetColorSpace(source.get()) != space)
        return nullptr;
    Profile generic = openProfile(ci::ColorSpace::genericRGB().iccProfile());
    if (!generic)
        return nullptr;
    // Rows run on several threads at once: the one-pixel cache would be shared.
    return Transform(cmsCreateTransform(source.get(), inputFormat, generic.get(), outputFormat, INTENT_PERCEPTUAL,
                                        flags | cmsFLAGS_NOCACHE));
}

// Runs the transform over every row, each through a copy so that input and
// output never share bytes.
void transformRows(void* transform, const imagelib::BufferDescription& buffer)
{
    // Each band has a row of its own, so the threads share just the transform, which lcms2 does
    // not alter without its cache.
    imagelib::forEachRowBand(buffer.height, buffer.width * 4, [&](std::size_t first, std::size_t end) {
        std::vector<std::uint8_t> row(buffer.width * 4);
        for (std::size_t y = first; y < end; ++y) {
            std::memcpy(row.data(), buffer.row(y), row.size());
            cmsDoTransform(transform, row.data(), buffer.row(y), cmsUInt32Number(buffer.width));
        }
    });
}

// Rounds to nearest for the product of two bytes: 15000 / 255 is 58.8 and gives 59, where plain
// division would give 58. The largest product, 255 × 255, gives 255 and still fits.
std::uint8_t divideBy255(unsigned value) { return std::uint8_t((value + 127) / 255); }

} // namespace

void LittleCMSProfileCloser::operator()(void* profile) const { cmsCloseProfile(profile); }

void LittleCMSTransformDeleter::operator()(void* transform) const { cmsDeleteTransform(transform); }

// The empty case is answered before lcms2 is asked. A failed open gives a null handle, for which
// unique_ptr never calls the closer, so callers need only test the result.
LittleCMSProfile openLittleCMSProfile(const QByteArray& data)
{
    silenceLittleCMS();
    if (data.isEmpty())
        return nullptr;
    return LittleCMSProfile(cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size())));
}

// The profile is opened just to be checked; what comes back is the caller's own bytes, unchanged.
// *name is left as it was when the profile is refused or has no description.
QByteArray profileForModel(const QByteArray& iccProfile, ColorModel model, QString* name)
{
    Profile profile = openProfile(iccProfile);
    if (!profile || cmsGetColorSpace(profile.get()) != spaceOfModel(model))
        return {};
    if (name != nullptr) {
        char description[256] = {};
        if (cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", description, sizeof description) > 0)
            *name = QString::fromLatin1(description).trimmed();
    }
    return iccProfile;
}

GreyTable greyToRGBTable(const QByteArray& greyProfile)
{
    GreyTable table;
    // The grey axis goes in first, so that the table is complete even when no transform can be
    // made; otherwise the transform overwrites all of it.
    for (int level = 0; level < 256; ++level)
        table[level] = {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)};
    Transform transform = transformToGenericRGB(greyProfile, cmsSigGrayData, TYPE_GRAY_8, TYPE_RGB_8, 0);
    if (transform) {
        std::uint8_t levels[256];
        for (int level = 0; level < 256; ++level)
            levels[level] = std::uint8_t(level);
        // All 256 levels are converted as one row of 256 pixels, each one byte in and three bytes
        // out, straight into the table's entries.
        cmsDoTransform(transform.get(), levels, table.data(), 256);
    }
    return table;
}

void expandGreyRows(const imagelib::BufferDescription& buffer, bool withAlpha, const GreyTable& table)
{
    const std::size_t step = withAlpha ? 2 : 1;
    imagelib::forEachRowBand(buffer.height, buffer.width * 4, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* row = buffer.row(y);
            // From the right: each pixel lands at or after the bytes it came from.
            for (std::size_t x = buffer.width; x-- > 0;) {
                // Grey and alpha are read before anything is written, as pixel 0 covers its own
                // source. With 3 grey pixels, pixel 2 goes from byte 2 to bytes 8 to 11; starting
                // at the left, pixel 0 would overwrite the greys of the other two.
                const std::uint8_t grey = row[x * step];
                const std::uint8_t alpha = withAlpha ? row[x * step + 1] : 255;
                const auto& rgb = table[grey];
                std::uint8_t* pixel = row + x * 4;
                pixel[0] = rgb[0];
                pixel[1] = rgb[1];
                pixel[2] = rgb[2];
                pixel[3] = alpha;
            }
        }
    });
}

// The pixels are converted either way: false means that the simple formula was used, not that the
// call failed. The page's conversion flags depend on which of the two it was.
bool convertCMYKRows(const imagelib::BufferDescription& buffer, const QByteArray& cmykProfile, bool inverted)
{
    Transform transform = transformToGenericRGB(cmykProfile, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                                                TYPE_RGBA_8, 0);
    if (transform) {
        transformRows(transform.get(), buffer);
        // The transform has no flag to copy alpha and leaves the fourth byte alone, so it still
        // holds the black ink and must be made opaque here.
        imagelib::forEachRowBand(buffer.height, buffer.width * 4, [&](std::size_t first, std::size_t end) {
            for (std::size_t y = first; y < end; ++y)
                for (std::size_t x = 0; x < buffer.width; ++x)
                    buffer.row(y)[x * 4 + 3] = 255;
        });
        return true;
    }
    imagelib::forEachRowBand(buffer.height, buffer.width * 4, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* pixel = buffer.row(y);
            for (std::size_t x = 0; x < buffer.width; ++x, pixel += 4) {
                // What is left of the paper's white under each ink and the black.
                unsigned left[4];
                // All four are read before the pixel is overwritten in place. Not inverted, cyan
                // 55 and black 127 leave 200 and 128, and red becomes 200 × 128 / 255 = 100.
                for (int channel = 0; channel < 4; ++channel)
                    left[channel] = inverted ? pixel[channel] : 255u - pixel[channel];
                pixel[0] = divideBy255(left[0] * left[3]);
                pixel[1] = divideBy255(left[1] * left[3]);
                pixel[2] = divideBy255(left[2] * left[3]);
                pixel[3] = 255;
            }
        }
    });
    return false;
}

bool convertLabRows(const imagelib::BufferDescription& buffer)
{
    // Called here because the Lab profile is made without openLittleCMSProfile(), and its messages
    // would otherwise be printed.
    silenceLittleCMS();
    Profile lab(cmsCreateLab4Profile(nullptr));
    Profile generic = openProfile(ci::ColorSpace::genericRGB().iccProfile());
    if (!lab || !generic)
        return false;
    // Three one-byte Lab channels and one extra byte for alpha. The output format has one extra
    // channel too, which lets cmsFLAGS_COPY_ALPHA carry the alpha across.
    const cmsUInt32Number labWithAlpha = COLORSPACE_SH(PT_Lab) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(1);
    Transform transform(cmsCreateTransform(lab.get(), labWithAlpha, generic.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                           cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
    if (!transform)
        return false;
    // The first write to the buffer: every refusal comes earlier, which is what keeps the pixels
    // as they were on false.
    transformRows(transform.get(), buffer);
    return true;
}

namespace {

// lcms2's premultiplied 8-bit formats give wrong colours for translucent
// pixels in any transform that changes them, so the colours are made
// straight in 16 bits, converted, and premultiplied again.
bool convertPremultipliedRows(const imagelib::BufferDescription& buffer, const QByteArray& sourceProfile,
                              const QByteArray& destinationProfile, cmsUInt32Number straightFormat)
{
    Profile source = openProfile(sourceProfile);
    Profile destination = openProfile(destinationProfile);
    // `straightFormat` describes three colour channels, so a grey or CMYK profile is refused
    // before any row is touched.
    if (!source || !destination || cmsGetColorSpace(source.get()) != cmsSigRgbData
        || cmsGetColorSpace(destination.get()) != cmsSigRgbData)
        return false;
    // Rows run on several threads at once: the one-pixel cache would be shared.
    Transform transform(cmsCreateTransform(source.get(), straightFormat, destination.get(), straightFormat,
                                           INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
    if (!transform)
        return false;
    imagelib::forEachRowBand(buffer.height, buffer.width * 4, [&](std::size_t first, std::size_t end) {
        std::vector<std::uint16_t> straight(buffer.width * 4);
        std::vector<std::uint16_t> converted(straight.size());
        for (std::size_t y = first; y < end; ++y) {
            std::uint8_t* row = buffer.row(y);
            for (std::size_t index = 0; index < straight.size(); index += 4) {
                // At alpha 128, a stored 64 becomes (64 × 65535 + 64) / 128 = 32768, about half of
                // full scale. A colour above its alpha would pass 65535 and wrap in 16 bits, hence
                // the min; alpha 0 has no colour to recover and must not be divided by.
                const unsigned alpha = row[index + 3];
                for (std::size_t channel = 0; channel < 3; ++channel)
                    straight[index + channel] = alpha == 0
                        ? 0
                        : std::uint16_t(std::min(65535u, (row[index + channel] * 65535u + alpha / 2) / alpha));
                // 257 maps 255 exactly to 65535, so opaque stays opaque.
                straight[index + 3] = std::uint16_t(alpha * 257);
            }
            cmsDoTransform(transform.get(), straight.data(), converted.data(), cmsUInt32Number(buffer.width));
            for (std::size_t index = 0; index < straight.size(); index += 4) {
                // Alpha comes from the row, where it was never overwritten, and so is kept
                // exactly. Going back, 32768 at alpha 128 gives 64 again, and even a full 65535
                // gives no more than the alpha itself, so the result is validly premultiplied.
                const unsigned alpha = row[index + 3];
                for (std::size_t channel = 0; channel < 3; ++channel)
                    row[index + channel]
                        = std::uint8_t((std::uint64_t(converted[index + channel]) * alpha + 32767) / 65535);
            }
        }
    });
    return true;
}

} // namespace

// The shared code treats the three colours alike and finds alpha in the fourth byte in both
// orders; only the lcms2 format tells which byte is red.
bool convertPremultipliedBGRARows(const imagelib::BufferDescription& buffer, const QByteArray& sourceProfile,
                                  const QByteArray& destinationProfile)
{
    return convertPremultipliedRows(buffer, sourceProfile, destinationProfile, TYPE_BGRA_16);
}

bool convertPremultipliedRGBARows(const imagelib::BufferDescription& buffer, const QByteArray& sourceProfile,
                                  const QByteArray& destinationProfile)
{
    return convertPremultipliedRows(buffer, sourceProfile, destinationProfile, TYPE_RGBA_16);
}

} // namespace opensave
