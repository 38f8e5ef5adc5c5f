#pragma once

// Test options and pages are written naming only what differs from the
// defaults; GCC 12 warns about every member such an initializer leaves out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Shared by the open/save tests: a delegate that records every callback with
// its values, small images made by hand, and writers that make test files
// with the codec libraries themselves.

#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_OpenSaveDelegate.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace opensavetest {

// Straight (not premultiplied) 8-bit red, green, blue, alpha, rows packed.
struct Image {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t* at(std::size_t x, std::size_t y) { return rgba.data() + (y * width + x) * 4; }
    const std::uint8_t* at(std::size_t x, std::size_t y) const { return rgba.data() + (y * width + x) * 4; }
};

// A pattern in which every pixel differs from its neighbours; alpha varies
// over 0 to 255 when asked, otherwise 255.
Image patternImage(std::size_t width, std::size_t height, bool withAlpha, unsigned seed = 1);
// Each colour byte × alpha / 255, rounded.
Image premultiplied(const Image& image);
// Red = green = blue = grey.
Image greyImage(const std::vector<std::uint8_t>& grey, std::size_t width, std::size_t height);

struct Callback {
    enum class Kind { flatImage, blueFirstImage, pdfPage } kind = Kind::flatImage;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t rowBytes = 0;
    ZVOS_PixelsBuffer pixels;
    QByteArray profile;
    QVariantMap properties;
    bool convertedToGenericRGB = false;
    bool fileIsNotRGB = false;
    float resolution = 0;
    int resolutionUnit = 0;
    QString name;
    QUrl openURLDuringCallback;

    // The delivered pixels, rows packed.
    Image image() const;
};

class RecordingDelegate : public ZVOS_OpenSaveDelegate {
public:
    std::vector<Callback> callbacks;
    // Answered by the callback with this index, when set.
    std::optional<std::size_t> failAtCallback;
    platform::Error failure{ZVOpenSaveErrorDomain, 10003};
    ZVOS_FileManager* manager = nullptr;
    // Whether the delegate takes blue-first images, and if so whether it
    // records them itself or leaves them to the default callback.
    enum class BlueFirst { declined, recorded, byDefault } blueFirst = BlueFirst::declined;

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                        ZVOS_PixelsBuffer pixelsBuffer, const QByteArray& colorSyncProfileData,
                                        const QVariantMap& filePropertiesDictionary,
                                        bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB) override;
    bool ZVOS_takesBlueGreenRedAlphaImages() const override { return blueFirst != BlueFirst::declined; }
    LoadAnswer ZVOS_LoadBlueGreenRedAlphaImageWith_width(std::uint64_t width, std::uint64_t height,
                                                         std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                                         const QByteArray& colorSyncProfileData,
                                                         const QVariantMap& filePropertiesDictionary,
                                                         bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB) override;
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float imageResolution, int imageResolutionType,
                                             std::uint32_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                                             const QVariantMap& filePropertiesDictionary,
                                             const QString& imageName) override;

private:
    LoadAnswer recordFlatImage(Callback::Kind kind, std::uint64_t width, std::uint64_t height,
                               std::uint64_t bytesPerRow, ZVOS_PixelsBuffer pixelsBuffer,
                               const QByteArray& colorSyncProfileData, const QVariantMap& filePropertiesDictionary,
                               bool colorSpaceChngedToGenericRGB, bool fileIsNotRGB);
    LoadAnswer record(Callback callback);
};

// Empty when every byte of the two images is within the tolerance; else the
// sizes, or the first pixel that differs, for the failure message.
std::string differenceBetween(const Image& actual, const Image& expected, int tolerance = 0);

// Opens the file through a new file manager with the delegate.
std::optional<platform::Error> openFile(const QString& path, RecordingDelegate& delegate);

// A path in the test process's own folder.
QString testFilePath(const QString& name);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Turns an image upright for its orientation code as the image model does:
// 2 mirror, 3 half turn, 4 flip, 5 quarter turn clockwise then mirror, 6
// quarter turn clockwise, 7 quarter turn clockwise then flip, 8 quarter turn
// anticlockwise.
Image uprightImage(const Image& stored, int orientation);

// ---- Metadata blocks made with exiv2 ----

struct ExifValues {
    int orientation = 0;       // written when not 0
    double xResolution = 0;    // written with the unit when not 0
    double yResolution = 0;
    int resolutionUnit = 2;
    QString make;              // written when not empty
    QString dateTimeOriginal;  // written when not empty
};
// TIFF-structured EXIF, little-endian, without JPEG's "Exif\0\0".
QByteArray exifBlock(const ExifValues& values);
// Photoshop image resources holding IPTC keywords.
QByteArray photoshopIPTCKeywords(const QStringList& keywords);
QByteArray xmpPacket(int orientation, const QStringList& subjects);

// ---- Profiles made with lcms2 ----

QByteArray sRGBProfile();
// A grey profile of linear light (gamma 1).
QByteArray linearGreyProfile();
// A CMYK profile that turns every ink combination into pure green.
QByteArray greenCMYKProfile();

// ---- Writers ----

struct JPEGOptions {
    int quality = 95;
    bool progressive = false;
    bool grey = false;  // the image's red channel as grey
    bool cmyk = false;  // the image's four bytes as C, M, Y, K
    QByteArray exif;
    QByteArray xmp;
    QByteArray photoshopResources;
    QByteArray profile;
    int densityUnit = 0; // 1 per inch, 2 per centimetre
    int xDensity = 1;
    int yDensity = 1;
};
QByteArray encodeJPEG(const Image& image, const JPEGOptions& options);

struct PNGOptions {
    enum class Type { rgb, rgba, grey, greyAlpha, palette } type = Type::rgba;
    int bitDepth = 8;
    bool interlaced = false;
    // Palette type: the colours of the image, each made an entry; tRNS from alpha.
    QByteArray profile;
    QByteArray exif;
    std::uint32_t pixelsPerMeter = 0;
};
QByteArray encodePNG(const Image& image, const PNGOptions& options);
// 16-bit samples written as value × 257 + offset (offset < 257), for the
// rounding of 16 to 8 bits.
QByteArray encodePNG16(const Image& image, int offset);

struct TIFFPage {
    Image image;
    enum class Type { rgb, rgba, grey, greyAlpha, cmyk, palette, bilevel } type = Type::rgba;
    int bitsPerSample = 8;  // 8 or 16
    int compression = 1;    // a libtiff COMPRESSION_ value
    bool tiled = false;
    bool associatedAlpha = true;
    int orientation = 1;
    float xResolution = 0; // written with the unit when not 0
    int resolutionUnit = 2;
    QByteArray profile;
};
QByteArray encodeTIFF(const std::vector<TIFFPage>& pages);

// One page of floating-point samples, pixel after pixel, written as they are
// (16 bits through halfFromFloat): RGB with 3 or 4 samples, grey with 1 or 2,
// the last of 4 or 2 straight alpha.
struct FloatTIFFPage {
    std::size_t width = 0;
    std::size_t height = 0;
    int samplesPerPixel = 3;
    std::vector<float> samples;
    int bitsPerSample = 32; // 16 or 32
    bool planar = false;
    bool tiled = false;
    int compression = 1; // deflate goes with the floating-point predictor
    QByteArray profile;
};
QByteArray encodeFloatTIFF(const FloatTIFFPage& page);
// Rounded towards zero; infinities and NaN kept.
std::uint16_t halfFromFloat(float value);

struct GIFFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    int transparentIndex = -1;
    int disposal = 0;
    bool interlaced = false;
};
// A palette of at most 256 colours (red, green, blue triples).
QByteArray encodeGIF(int screenWidth, int screenHeight, const std::vector<std::uint8_t>& palette,
                     const std::vector<GIFFrame>& frames);

QByteArray encodeWebP(const Image& image, bool lossless, int quality = 90);
// Full-canvas frames, lossless.
QByteArray encodeAnimatedWebP(const std::vector<Image>& frames);
// Adds ICC and EXIF chunks.
QByteArray addWebPChunks(const QByteArray& webp, const QByteArray& profile, const QByteArray& exif);

// Run-length BMP (8 or 4 bits a pixel) of rows of palette indices given top
// first: each row starts with three pixels written out, the rest in runs, then
// the end-of-line marker; the end-of-bitmap marker closes the data. A palette
// of red, green, blue triples.
QByteArray encodeRunLengthBMP(int bitsPerPixel, std::size_t width, const std::vector<std::vector<std::uint8_t>>& rows,
                              const std::vector<std::uint8_t>& palette);

// Each page filled with its colour, with a black square in the top-left
// corner; pages of width × height points.
QByteArray encodePDF(const std::vector<QColor>& pageColours, double widthPoints, double heightPoints);

// ---- Damage ----

// One to four changes at random places: a bit flipped, a byte set to a value
// that sizes and counts like, the file cut short, a run of bytes removed or
// repeated, or four random bytes.
QByteArray mutated(const QByteArray& seed, std::mt19937& random);

} // namespace opensavetest
