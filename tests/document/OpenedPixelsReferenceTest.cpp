// The pixels a flat file opens with, end to end through the image model
// (reader, colour conversion, channel order, premultiplication, orientation),
// against checksums of what the open gave when they were recorded. A change
// of the open path must keep every byte of every layer.
#include "../opensave/OpenSaveTestSupport.h"

#include "document/IMMagickWandOpenSave.h"
#include "imagelib/Hash.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace OpenedPixelsReferenceTest {

using namespace opensavetest;

namespace {

// Width, height and the checksum of the packed rows of one layer, top layer first.
struct LayerPixels {
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint64_t checksum = 0;
    // Compares all three members. Comparing two vectors of these also checks the number of layers
    // and their order.
    friend bool operator==(const LayerPixels&, const LayerPixels&) = default;
};

// Writes the layers in the form the expected lists in referenceCases() use, so a mismatch prints
// values that can be compared with the table directly.
std::string describe(const std::vector<LayerPixels>& layers)
{
    std::string text;
    for (const LayerPixels& layer : layers) {
        // The longest entry fits: two 20-digit sizes, 18 characters of checksum and 8 of
        // punctuation make 66, plus the terminating null.
        char entry[96];
        std::snprintf(entry, sizeof entry, "{%zu, %zu, 0x%016" PRIx64 "}, ", layer.width, layer.height,
                      layer.checksum);
        text += entry;
    }
    return text;
}

struct ReferenceCase {
    const char* name;
    const char* extension;
    // A function, not bytes: each file is encoded when the test reaches its case, so a failure
    // while encoding falls under that case's trace.
    std::function<QByteArray()> file;
    std::vector<LayerPixels> expected;
};

// Keeps the top two bits of each byte, which leaves the four levels 0, 64, 128 and 192. Four
// channels then give at most 4 × 4 × 4 × 4 = 256 different pixels, as many as an 8-bit palette can
// index. Alpha is masked too, so 255 becomes 192. The image is taken by value and the caller's
// copy keeps its colours.
Image withFewColours(Image image)
{
    for (std::uint8_t& byte : image.rgba)
        byte &= 0xC0;
    return image;
}

// Lets a case set options inside an expression. The function is called unchecked, so it must not
// be empty: an empty std::function throws when called.
JPEGOptions jpegWith(std::function<void(JPEGOptions&)> change)
{
    JPEGOptions options;
    change(options);
    return options;
}

PNGOptions pngWith(PNGOptions::Type type, std::function<void(PNGOptions&)> change = {})
{
    PNGOptions options{.type = type};
    // The default argument is an empty function, which would throw if called; the plain grey and
    // palette cases rely on this check.
    if (change)
        change(options);
    return options;
}

// Odd widths give rows with padding; the 700 × 500 ones are large enough to
// be worked on in bands on several threads.
std::vector<ReferenceCase> referenceCases()
{
    using TIFFType = TIFFPage::Type;
    // The cases capture these images by copy, since their functions run after this function has
    // returned.
    const Image opaque = patternImage(37, 23, false);
    const Image translucent = patternImage(37, 23, true);
    const Image large = patternImage(700, 500, true, 4);
    // Several cases share a checksum because different files must open to the same pixels. RGBA
    // PNG and the LZW TIFF both give 0x94665b211dd1ce4a, for example, and a JPEG gives the same
    // value with an sRGB profile as without one. When a recorded value changes, compare it with
    // its twins to see whether one reader or the common path moved.
    return {
        {"JPEG", "jpg", [=] { return encodeJPEG(opaque, {}); }, {{37, 23, 0x7ca8918674f2e1ed}}},
        {"large progressive JPEG", "jpg",
         [=] { return encodeJPEG(large, {.quality = 80, .progressive = true}); }, {{700, 500, 0x57fcf5e6345fec71}}},
        {"JPEG with sRGB profile", "jpg",
         [=] { return encodeJPEG(opaque, jpegWith([](JPEGOptions& o) { o.profile = sRGBProfile(); })); },
         {{37, 23, 0x7ca8918674f2e1ed}}},
        {"JPEG orientation 6", "jpg",
         [=] { return encodeJPEG(opaque, jpegWith([](JPEGOptions& o) { o.exif = exifBlock({.orientation = 6}); })); },
         {{23, 37, 0xa9da055b57148b07}}},
        {"JPEG orientation 3", "jpg",
         [=] { return encodeJPEG(opaque, jpegWith([](JPEGOptions& o) { o.exif = exifBlock({.orientation = 3}); })); },
         {{37, 23, 0x1213c9b549005fcb}}},
        {"grey JPEG", "jpg", [=] { return encodeJPEG(opaque, {.grey = true}); }, {{37, 23, 0xae3b5632b03d3ccd}}},
        {"grey JPEG with linear profile", "jpg",
         [=] {
             // The profile has to describe the channels stored, so the grey one goes with grey
             // data. It changes the result: the grey JPEG without it has another checksum.
             return encodeJPEG(opaque, jpegWith([](JPEGOptions& o) {
                                   o.grey = true;
                                   o.profile = linearGreyProfile();
                               }));
         },
         {{37, 23, 0x475623cacf164cae}}},
        {"CMYK JPEG", "jpg", [=] { return encodeJPEG(opaque, {.cmyk = true}); }, {{37, 23, 0xa3a1af6ef9b39f47}}},
        {"CMYK JPEG with profile", "jpg",
         [=] {
             // The CMYK TIFF with this profile expects the same checksum, while the two CMYK files
             // without a profile differ from each other.
             return encodeJPEG(opaque, jpegWith([](JPEGOptions& o) {
                                   o.cmyk = true;
                                   o.profile = greenCMYKProfile();
                               }));
         },
         {{37, 23, 0x5b3f30a71cc54631}}},
        {"RGBA PNG", "png", [=] { return encodePNG(translucent, {}); }, {{37, 23, 0x94665b211dd1ce4a}}},
        {"large interlaced RGBA PNG", "png", [=] { return encodePNG(large, {.interlaced = true}); },
         {{700, 500, 0xb7aa90470b32815f}}},
        {"RGB PNG orientation 8", "png",
         [=] {
             // Orientation 8 turns the picture by a quarter, so 37 × 23 is expected as 23 × 37.
             // The values 5 to 8 swap the sides; 3, used for a JPEG above, keeps them.
             return encodePNG(opaque, pngWith(PNGOptions::Type::rgb,
                                              [](PNGOptions& o) { o.exif = exifBlock({.orientation = 8}); }));
         },
         {{23, 37, 0x272e2d2ed3735ffb}}},
        {"RGB PNG with sRGB profile", "png",
         [=] {
             // Expects the checksum of the RGB TIFF that has no profile: an sRGB tag must leave
             // these pixels as they are.
             return encodePNG(opaque,
                              pngWith(PNGOptions::Type::rgb, [](PNGOptions& o) { o.profile = sRGBProfile(); }));
         },
         {{37, 23, 0x8827076498aeb4eb}}},
        {"grey PNG", "png", [=] { return encodePNG(opaque, pngWith(PNGOptions::Type::grey)); },
         {{37, 23, 0x32fbfa09219f6d9d}}},
        {"grey and alpha PNG with linear profile", "png",
         [=] {
             return encodePNG(translucent, pngWith(PNGOptions::Type::greyAlpha,
                                                   [](PNGOptions& o) { o.profile = linearGreyProfile(); }));
         },
         {{37, 23, 0x63b2d2513df740b4}}},
        {"grey PNG of 2 bits", "png",
         [=] { return encodePNG(opaque, pngWith(PNGOptions::Type::grey, [](PNGOptions& o) { o.bitDepth = 2; })); },
         {{37, 23, 0x32fbfa09219f6d9d}}},
        {"palette PNG with transparency", "png",
         [=] { return encodePNG(withFewColours(translucent), pngWith(PNGOptions::Type::palette)); },
         {{37, 23, 0xda19d8caedf6d75f}}},
        // A tagged palette keeps its entries (it was once converted into Generic RGB).
        {"palette PNG with sRGB profile", "png",
         [=] {
             return encodePNG(withFewColours(opaque), pngWith(PNGOptions::Type::palette,
                                                              [](PNGOptions& o) { o.profile = sRGBProfile(); }));
         },
         {{37, 23, 0x1baac80699723bb0}}},
        {"16-bit PNG", "png", [=] { return encodePNG16(translucent, 100); }, {{37, 23, 0x326878c0901a69d6}}},
        {"RGB TIFF", "tif", [=] { return encodeTIFF({{.image = opaque, .type = TIFFType::rgb}}); },
         {{37, 23, 0x8827076498aeb4eb}}},
        {"RGBA TIFF, associated alpha, LZW", "tif",
         [=] { return encodeTIFF({{.image = translucent, .compression = COMPRESSION_LZW}}); },
         {{37, 23, 0x94665b211dd1ce4a}}},
        {"large RGBA TIFF, straight alpha, 16 bits, tiled", "tif",
         [=] {
             // Expects the checksum of the large interlaced PNG and the large lossless WebP.
             // Putting the tiles together, reducing 16 bits to 8 and premultiplying the straight
             // alpha must therefore end in exactly the same bytes.
             return encodeTIFF({{.image = large, .bitsPerSample = 16, .compression = COMPRESSION_ADOBE_DEFLATE,
                                 .tiled = true, .associatedAlpha = false}});
         },
         {{700, 500, 0xb7aa90470b32815f}}},
        {"grey TIFF with linear profile", "tif",
         [=] { return encodeTIFF({{.image = opaque, .type = TIFFType::grey, .profile = linearGreyProfile()}}); },
         {{37, 23, 0x14b67b2832097d81}}},
        {"grey and alpha TIFF", "tif",
         [=] { return encodeTIFF({{.image = translucent, .type = TIFFType::greyAlpha}}); },
         {{37, 23, 0xb5312d0dd3d03a96}}},
        {"CMYK TIFF", "tif", [=] { return encodeTIFF({{.image = opaque, .type = TIFFType::cmyk}}); },
         {{37, 23, 0x19e11a072300ffad}}},
        {"CMYK TIFF with profile", "tif",
         [=] { return encodeTIFF({{.image = opaque, .type = TIFFType::cmyk, .profile = greenCMYKProfile()}}); },
         {{37, 23, 0x5b3f30a71cc54631}}},
        {"palette TIFF", "tif",
         [=] { return encodeTIFF({{.image = withFewColours(opaque), .type = TIFFType::palette}}); },
         {{37, 23, 0x2037c58664264371}}},
        {"bilevel TIFF", "tif",
         [=] {
             // CCITT Group 4 encodes one-bit images only, so this compression belongs with the
             // bilevel type.
             return encodeTIFF({{.image = opaque, .type = TIFFType::bilevel, .compression = COMPRESSION_CCITTFAX4}});
         },
         {{37, 23, 0xbc77a5290facb7ce}}},
        {"RGB TIFF orientation 5, with sRGB profile", "tif",
         [=] {
             // The orientation is an option of the TIFF page itself here, where the JPEG, PNG and
             // WebP cases put it in an Exif block. Orientation 5 swaps the sides as well.
             return encodeTIFF({{.image = opaque, .type = TIFFType::rgb, .orientation = 5, .profile = sRGBProfile()}});
         },
         {{23, 37, 0xc5a299f1b9363f83}}},
        {"three-page TIFF", "tif",
         [=] {
             // The expected layers run the other way round from the pages: the last page, 9 × 31,
             // is the top layer and comes first. The other two have the checksums of the RGB and
             // RGBA TIFFs opened alone, so neither their neighbours nor the 16-bit samples may
             // affect them.
             return encodeTIFF({{.image = opaque, .type = TIFFType::rgb},
                                {.image = translucent, .bitsPerSample = 16},
                                {.image = patternImage(9, 31, false, 2), .type = TIFFType::grey}});
         },
         {{9, 31, 0x1485420294ed7973}, {37, 23, 0x94665b211dd1ce4a}, {37, 23, 0x8827076498aeb4eb}}},
        {"lossy WebP", "webp", [=] { return encodeWebP(opaque, false); }, {{37, 23, 0x93209580ba01f667}}},
        {"lossless WebP with alpha, profile and orientation 7", "webp",
         [=] { return addWebPChunks(encodeWebP(translucent, true), sRGBProfile(), exifBlock({.orientation = 7})); },
         {{23, 37, 0x066ebe69c57ceea7}}},
        {"large lossless WebP with alpha", "webp", [=] { return encodeWebP(large, true); },
         {{700, 500, 0xb7aa90470b32815f}}},
        {"animated WebP", "webp",
         [=] { return encodeAnimatedWebP({translucent, patternImage(37, 23, true, 9)}); },
         {{37, 23, 0xf66cf46bde2299cf}, {37, 23, 0x94665b211dd1ce4a}}},
        {"GIF", "gif",
         [] {
             // The 36 indices fill a frame of 6 × 6, yet each layer is expected at the full 8 × 8
             // of the GIF. The same frame is given twice and both layers must have the same
             // checksum.
             const GIFFrame frame{1, 1, 6, 6, std::vector<std::uint8_t>(36, 2), 1, 2, true};
             return encodeGIF(8, 8, {0, 0, 0, 255, 255, 255, 255, 0, 0}, {frame, frame});
         },
         {{8, 8, 0x948f771fadfb4266}, {8, 8, 0x948f771fadfb4266}}},
    };
}

std::vector<LayerPixels> openedLayers(const QString& path)
{
    // Declared before the object that works on it, so the model is destroyed after that object.
    IMMagickWand model;
    IMMagickWandOpenSave openSave(model);
    platform::Error error;
    std::vector<LayerPixels> layers;
    // A failed open gives an empty list and drops the error. The test still fails, because every
    // case expects at least one layer, and its message then shows nothing after "opened as".
    if (!openSave.openFileAtURL(QUrl::fromLocalFile(path), QString(), &error))
        return layers;
    for (const IMBaseLayer::Pointer& base : model.rootLayer()->sublayers()) {
        // Layers of other kinds are left out of the result, so they show up in the comparison only
        // as missing entries.
        const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(base);
        if (!layer)
            continue;
        const imagelib::BufferDescription pixels = layer->layerPixelsHolder()->_imageBuffer()->bufferDescription();
        // Rows are copied without their padding, whose length and content are not part of the
        // picture. A layer 37 pixels wide gives 148 bytes a row, and 23 rows give 3404 bytes to
        // sum.
        std::vector<std::uint8_t> packed(pixels.width * pixels.height * 4);
        for (std::size_t y = 0; y < pixels.height; ++y)
            std::memcpy(packed.data() + y * pixels.width * 4, pixels.row(y), pixels.width * 4);
        // The sizes are kept beside the checksum because the packed bytes don't show where a row
        // ends: 37 × 23 and 23 × 37 are equally long.
        layers.push_back({pixels.width, pixels.height, imagelib::checksum64(packed.data(), packed.size())});
    }
    return layers;
}

} // namespace

TEST(OpenedPixelsReference, everyReaderFixtureOpensWithTheRecordedPixels)
{
    for (const ReferenceCase& reference : referenceCases()) {
        // The cases share one test, so this adds the case's name to any failure in the loop body.
        SCOPED_TRACE(reference.name);
        // Cases with the same extension use the same path, each overwriting the file of the one
        // before.
        const QString path = testFilePath(QStringLiteral("reference.") + QLatin1String(reference.extension));
        // A file that can't be written ends the whole test, while the mismatch below is not fatal:
        // the loop goes on, and one run reports every case that changed.
        ASSERT_TRUE(writeFile(path, reference.file()));
        const std::vector<LayerPixels> layers = openedLayers(path);
        EXPECT_EQ(layers, reference.expected) << "opened as " << describe(layers);
    }
}

}  // namespace OpenedPixelsReferenceTest
