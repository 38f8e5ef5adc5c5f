// Mutated files of every format through the file manager, in the sanitizer
// tree: nothing may crash or touch memory it does not own, and whatever is
// handed over must be a well-formed premultiplied buffer.

#include "OpenSaveTestSupport.h"
// The fuzz program is built from the Fuzz files alone: the shared helpers
// come in with this one.
#include "OpenSaveTestSupport.cpp"

#include "opensave/ZVOS_ImageProperties.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <QBuffer>
#include <QImage>

#include <limits>
#include <random>

namespace ReadersFuzz {

using namespace opensavetest;

namespace {

// Counted for each seed, not for each extension: the thirteen seeds make 3900 opens, 900 of them
// JPEG, which has three seeds.
constexpr int kMutationsPerFormat = 300;

// Reads every byte it is given and checks what the buffers promise.
class CheckingDelegate : public ZVOS_OpenSaveDelegate {
public:
    // The sum is never compared with anything. It gives the byte reads a use, so that they are
    // really made and the sanitizer sees them; being unsigned, it may wrap.
    std::uint64_t checksum = 0;
    // Raised before the checks run, so a malformed image counts too. The test reads it to see
    // whether a refused file handed anything over.
    int images = 0;

    // The parameter holds the buffer until the call returns, so check can borrow the bare pointer.
    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerRow,
                                        ZVOS_PixelsBuffer pixelsBuffer, const QByteArray&, const QVariantMap&, bool,
                                        bool) override
    {
        check(width, height, bytesPerRow, pixelsBuffer.get());
        return std::nullopt;
    }

    // The casts cut off a fraction of the page size, so a page less than one pixel wide or high
    // would fail the check for at least 1.
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size size, float, int, std::uint32_t bytesPerRow,
                                             ZVOS_PixelsBuffer pixelsBuffer, const QVariantMap&,
                                             const QString&) override
    {
        check(std::uint64_t(size.width), std::uint64_t(size.height), bytesPerRow, pixelsBuffer.get());
        return std::nullopt;
    }

private:
    // The fatal assertions need a function that returns void, and they end this function only: the
    // caller still answers and the file manager carries on.
    void check(std::uint64_t width, std::uint64_t height, std::uint64_t rowBytes, const std::uint8_t* pixels)
    {
        ++images;
        ASSERT_NE(pixels, nullptr);
        ASSERT_GE(width, 1u);
        ASSERT_GE(height, 1u);
        // Keeps the pixel loop below within its row: a width of 12 needs at least 48 bytes.
        ASSERT_GE(rowBytes, width * 4);
        for (std::uint64_t y = 0; y < height; ++y) {
            const std::uint8_t* row = pixels + y * rowBytes;
            // The padding is read too: the whole block must be the buffer's.
            for (std::uint64_t index = 0; index < rowBytes; ++index)
                checksum += row[index];
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::uint8_t* pixel = row + x * 4;
                // Premultiplied colour cannot exceed its alpha, the fourth byte. A straight 200
                // under alpha 128 should come as about 100; left at 200 it fails here.
                ASSERT_LE(pixel[0], pixel[3]);
                ASSERT_LE(pixel[1], pixel[3]);
                ASSERT_LE(pixel[2], pixel[3]);
            }
        }
    }
};

QByteArray bmpSeed()
{
    QImage image(12, 9, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to take it from.
    image.save(&buffer, "BMP");
    return file;
}

struct Seed {
    const char* name;
    QString extension;
    QByteArray bytes;
};

// The files before mutation, each valid for its reader. They differ in compression, layout, alpha
// and metadata so that the mutations have several decoding paths to hit.
std::vector<Seed> seeds()
{
    JPEGOptions withMetadata;
    withMetadata.exif
        = exifBlock({.orientation = 6, .xResolution = 72, .yResolution = 72, .make = QStringLiteral("x")});
    withMetadata.photoshopResources = photoshopIPTCKeywords({QStringLiteral("a"), QStringLiteral("b")});
    withMetadata.xmp = xmpPacket(3, {QStringLiteral("c")});
    withMetadata.profile = sRGBProfile();
    PNGOptions palette;
    palette.type = PNGOptions::Type::palette;
    palette.exif = exifBlock({.orientation = 2});
    Image fewColours = patternImage(10, 10, true);
    // Keeps the top two bits, alpha included, so each byte becomes 0, 64, 128 or 192 and colours
    // repeat: 200 becomes 192.
    for (std::size_t index = 0; index < fewColours.rgba.size(); ++index)
        fewColours.rgba[index] &= 0xC0;
    // These three become the pages of a single file. TIFF tile sides are multiples of 16, so an
    // image of 20 by 20 leaves its edge tiles partly filled.
    TIFFPage tiled{patternImage(20, 20, true), TIFFPage::Type::rgba, 16, COMPRESSION_ADOBE_DEFLATE, true, false};
    TIFFPage cmyk{patternImage(9, 9, false), TIFFPage::Type::cmyk, 8, COMPRESSION_LZW};
    // A row of 17 one-bit pixels takes three bytes and leaves seven bits over.
    TIFFPage bilevel{patternImage(17, 5, false), TIFFPage::Type::bilevel, 1, COMPRESSION_CCITTFAX4};
    // Floating point, with the values that need care among the samples.
    FloatTIFFPage floatPage{.width = 9, .height = 7, .samplesPerPixel = 4, .bitsPerSample = 16, .planar = true,
                            .tiled = true, .compression = COMPRESSION_ADOBE_DEFLATE};
    // The count must match the width, height and samples per pixel above. Index 0 is NaN, 13 is
    // minus infinity, 143 fits both and is NaN, and 14 gives 4/3, which lies above the top level.
    for (std::size_t index = 0; index < 9 * 7 * 4; ++index)
        floatPage.samples.push_back(index % 11 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                        : index % 13 == 0 ? -std::numeric_limits<float>::infinity()
                                                          : float(index % 5) / 3.0f);
    // Copied after the samples are filled in, so both files hold the same values and differ only
    // in depth and layout.
    FloatTIFFPage floatStrip = floatPage;
    floatStrip.bitsPerSample = 32;
    floatStrip.planar = false;
    floatStrip.tiled = false;
    const GIFFrame frame{1, 1, 6, 6, std::vector<std::uint8_t>(36, 2), 1, 2, true};
    return {
        {"JPEG", QStringLiteral("jpg"), encodeJPEG(patternImage(24, 16, false), withMetadata)},
        {"progressive JPEG", QStringLiteral("jpg"),
         encodeJPEG(patternImage(24, 16, false), JPEGOptions{.progressive = true})},
        {"CMYK JPEG", QStringLiteral("jpg"), encodeJPEG(patternImage(16, 16, false), JPEGOptions{.cmyk = true})},
        {"PNG", QStringLiteral("png"), encodePNG(patternImage(16, 12, true), PNGOptions{.interlaced = true})},
        {"palette PNG", QStringLiteral("png"), encodePNG(fewColours, palette)},
        {"TIFF", QStringLiteral("tif"), encodeTIFF({tiled, cmyk, bilevel})},
        {"floating-point TIFF, planar tiles", QStringLiteral("tif"), encodeFloatTIFF(floatPage)},
        {"floating-point TIFF, one strip", QStringLiteral("tif"), encodeFloatTIFF(floatStrip)},
        {"GIF", QStringLiteral("gif"), encodeGIF(8, 8, {0, 0, 0, 255, 255, 255, 255, 0, 0}, {frame, frame})},
        {"WebP", QStringLiteral("webp"),
         addWebPChunks(encodeWebP(patternImage(16, 12, true), false), sRGBProfile(), exifBlock({.orientation = 5}))},
        {"animated WebP", QStringLiteral("webp"),
         encodeAnimatedWebP({patternImage(12, 12, true), patternImage(12, 12, false, 3)})},
        {"BMP", QStringLiteral("bmp"), bmpSeed()},
        {"PDF", QStringLiteral("pdf"), encodePDF({Qt::red, Qt::blue}, 36, 24)},
    };
}

} // namespace

TEST(ReadersFuzz, MutatedFilesOfEveryFormatOpenOrFailCleanly)
{
    // The fixed seed gives the same numbers in every run, so a failing iteration can be met again.
    // One generator serves all the formats, so a seed added in the middle can change the mutations
    // of those after it.
    std::mt19937 random(20240601);
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.name);
        const QString path = testFilePath(QStringLiteral("fuzz.") + seed.extension);
        // Counted afresh for each seed, so one format cannot make up for another whose mutations
        // are never refused.
        int refused = 0;
        for (int iteration = 0; iteration < kMutationsPerFormat; ++iteration) {
            const QByteArray bytes = mutated(seed.bytes, random);
            ASSERT_TRUE(writeFile(path, bytes));
            // A new delegate for each file keeps the image count to that file. It is declared
            // before the manager, which holds its address, and so is destroyed after it.
            CheckingDelegate delegate;
            std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(&delegate);
            const std::optional<platform::Error> error = manager->openFileAtURL(QUrl::fromLocalFile(path));
            manager->cleanupOpenSaveManagers();
            // Code 10004 is passed over just like a successful open: it is not counted as a
            // refusal, and images may have been handed over.
            if (error && error->code() != 10004) {
                ++refused;
                EXPECT_GE(error->code(), 10001) << iteration;
                EXPECT_LE(error->code(), 10003) << iteration;
                // The pages of a PDF before a damaged one are documents already.
                if (seed.extension != QStringLiteral("pdf")) {
                    // This goes for files of several pages too: the three-page TIFF must hand over
                    // none of them when it is refused.
                    EXPECT_EQ(delegate.images, 0) << iteration;
                }
            }
            // A fatal failure inside the delegate does not leave this loop by itself. Without this
            // test the remaining mutations would run on and bury the first report.
            if (HasFatalFailure())
                return;
        }
        // The mutations reach the decoders, not only the signature check.
        EXPECT_GT(refused, 0);
    }
}

}  // namespace ReadersFuzz
