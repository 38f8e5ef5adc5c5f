// Damaged Photoshop files, in the sanitizer tree: a small layered file cut
// at every offset and with every byte changed, and seeded mutations of files
// of every mode, depth and compression. Each gives the open alert's error
// with nothing handed over, or a document whose every buffer is well formed;
// nothing crashes or touches memory it does not own.

#include "OpenSaveTestSupport.h"

#include "opensave/PSDFormat.h"
#include "opensave/ZVOS_Errors.h"
#include "support/PSDTestFile.h"

#include <gtest/gtest.h>

#include <random>

namespace PSDReaderFuzz {

using namespace opensavetest;

namespace {

// Applies to each file of seeds(), and the bounds on how many mutations open are derived from it.
constexpr int kMutationsPerSeed = 300;

// Reads every byte of every buffer it is given and checks what they promise.
class CheckingDelegate : public ZVOS_OpenSaveDelegate {
public:
    // Counts group starts, layers and groups alike. openAndCheck needs it to be 0 after an error,
    // so a refusal has to come before the first record is handed over.
    int records = 0;
    bool documentArrived = false;
    // Adding each byte to a sum is what makes the reads happen, so a sanitizer sees the whole of
    // each buffer. The value itself is not compared with anything.
    std::uint64_t checksum = 0;

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t, std::uint64_t, std::uint64_t, ZVOS_PixelsBuffer,
                                        const QByteArray&, const QVariantMap&, bool, bool) override
    {
        ADD_FAILURE() << "a Photoshop file is not a flat image";
        return std::nullopt;
    }
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size, float, int, std::uint32_t, ZVOS_PixelsBuffer,
                                             const QVariantMap&, const QString&) override
    {
        return std::nullopt;
    }
    bool ZVOSF_Open_PSD_StartNewGroup() override
    {
        ++records;
        return true;
    }
    LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record) override
    {
        check(record);
        return std::nullopt;
    }
    LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool) override
    {
        check(record);
        return std::nullopt;
    }
    // The closing call of a successful open. The upper limit of 30000 is the format's own for a
    // side, and unit takes the two values 1 and 2.
    LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float resolution, int unit, const QByteArray&,
                                             const QVariantMap&, const QStringList&, const QVariantList&, bool,
                                             bool) override
    {
        EXPECT_GE(size.width, 1);
        EXPECT_LE(size.width, 30000);
        EXPECT_GT(resolution, 0);
        EXPECT_TRUE(unit == 1 || unit == 2);
        documentArrived = true;
        return std::nullopt;
    }

private:
    // The mask's pointer, size and row length are looked at just when hasLayerMask is set; without
    // a mask they carry no promise.
    void check(const ZVOS_PSDLayerRecord& record)
    {
        ++records;
        checkBuffer(record.nativePixelsBuffer.get(), record.size, record.rowBytes);
        if (record.hasLayerMask)
            checkBuffer(record.maskNativePixelsBuffer.get(), record.maskSize, record.maskRowBytes);
    }

    // The order matters: pointer, sides and row length are checked before the first read, because
    // the loops rely on them. A failed ASSERT leaves this function but not its callers, so the
    // tests ask HasFatalFailure afterwards.
    void checkBuffer(const std::uint8_t* pixels, platform::Size size, std::uint64_t rowBytes)
    {
        ASSERT_NE(pixels, nullptr);
        ASSERT_GE(size.width, 1);
        ASSERT_GE(size.height, 1);
        ASSERT_LE(size.width, 30000);
        ASSERT_LE(size.height, 30000);
        ASSERT_GE(rowBytes, std::uint64_t(size.width) * 4);
        for (std::uint64_t y = 0; y < std::uint64_t(size.height); ++y) {
            const std::uint8_t* row = pixels + y * rowBytes;
            // Runs to rowBytes, not to width × 4, so the padding behind the last pixel is read
            // too. A row 5 pixels wide has 20 bytes of pixels, and whatever rowBytes adds to that
            // must also be readable.
            for (std::uint64_t index = 0; index < rowBytes; ++index)
                checksum += row[index];
            for (std::uint64_t x = 0; x < std::uint64_t(size.width); ++x) {
                const std::uint8_t* pixel = row + x * 4;
                // Premultiplied colour cannot exceed alpha, the fourth byte: 50 at alpha 128
                // passes, 200 at alpha 128 does not.
                ASSERT_LE(pixel[0], pixel[3]);
                ASSERT_LE(pixel[1], pixel[3]);
                ASSERT_LE(pixel[2], pixel[3]);
            }
        }
    }
};

// An error of the open alert with nothing handed over, or a whole document;
// answers whether the file opened.
bool openAndCheck(const QByteArray& bytes, const std::string& what, bool mustOpen = false)
{
    SCOPED_TRACE(what);
    CheckingDelegate delegate;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::optional<platform::Error> error
        = opensave::psd::readFile({data, std::size_t(bytes.size())}, QStringLiteral("fuzz.psd"), delegate);
    // The streamed text is evaluated just when the expectation fails, and it fails only with an
    // error present, so error is not dereferenced while empty.
    EXPECT_TRUE(!mustOpen || !error) << what << ": " << error->userInfo().value(ZVOSReasonKey).toString().toStdString();
    if (error) {
        EXPECT_EQ(error->domain(), ZVPSDErrorDomain) << what;
        // The two comparisons treat the codes as one range, from not a Photoshop file to damaged;
        // a code numbered outside it would fail here.
        EXPECT_GE(error->code(), ZVPSDNotPhotoshopError) << what;
        EXPECT_LE(error->code(), ZVPSDDamagedError) << what;
        EXPECT_EQ(delegate.records, 0) << what;
    } else {
        EXPECT_TRUE(delegate.documentArrived) << what;
    }
    return !error;
}

psdtest::Plane ramp(int width, int height, int seed)
{
    // The sum wraps at 256: x = 5, y = 4, seed = 1 gives 185 + 44 + 29 = 258, stored as 2.
    // Neighbouring samples differ, so a shifted row or column changes the plane.
    return psdtest::plane(width, height, [=](int x, int y) { return std::uint8_t(x * 37 + y * 11 + seed * 29); });
}

psdtest::Layer rampLayer(const std::string& name, psdtest::Rect rect, int seed, psdtest::Compression compression)
{
    const int w = rect.width();
    const int h = rect.height();
    // Consecutive seeds move the red, green, blue and alpha planes 29 apart, so no two of them are
    // equal. Alpha varies as well, which gives premultiplying something to do.
    psdtest::Layer layer = psdtest::rgbaLayer(name, rect, ramp(w, h, seed), ramp(w, h, seed + 1), ramp(w, h, seed + 2),
                                              ramp(w, h, seed + 3));
    layer.compression = compression;
    return layer;
}

// Three layers, a group with a mask, resources: every part of the format.
psdtest::File smallLayeredFile()
{
    using C = psdtest::Compression;
    psdtest::File file = psdtest::rgbFile(6, 5);
    // Rectangles are top, left, bottom, right: this one is 4 wide and 3 high. The mask's {0, 0, 2,
    // 3} is 3 wide and 2 high, and the samples of channel -2, the mask's channel, must have that
    // same size.
    psdtest::Layer masked = rampLayer("masked", {1, 1, 4, 5}, 1, C::packBits);
    masked.mask = psdtest::Mask{{0, 0, 2, 3}, 0, 1};
    masked.channels.push_back({-2, ramp(3, 2, 9)});
    masked.unicodeName = u"m\u00e4sk";
    // Records run from the bottom up, so a group's start comes before its members and its own
    // record after them. The link group IDs below hold one number for each of these four records.
    file.layers = {rampLayer("bottom", {0, 0, 5, 6}, 3, C::raw), psdtest::groupStart(), masked,
                   psdtest::groupRecord("group")};
    file.resources = {psdtest::resolutionResource(72, 1), psdtest::guidesResource({{3, true}}),
                      psdtest::linkGroupIDsResource({1, 0, 1, 0}), psdtest::keywordsResource({"a"})};
    file.mergedCompression = C::packBits;
    return file;
}

std::vector<std::pair<std::string, psdtest::File>> seeds()
{
    using C = psdtest::Compression;
    std::vector<std::pair<std::string, psdtest::File>> files;
    files.emplace_back("RGB, PackBits", smallLayeredFile());

    psdtest::File deep = psdtest::rgbFile(5, 4);
    deep.depth = 16;
    deep.layersInTaggedBlock = true;
    for (C compression : {C::zip, C::zipWithPrediction, C::raw}) {
        psdtest::Layer layer = rampLayer("deep", {0, 0, 4, 5}, int(compression), compression);
        // The depth belongs to the whole file, so layer samples and merged planes both have to be
        // widened to two bytes.
        for (psdtest::Channel& channel : layer.channels)
            channel.samples = psdtest::sixteenBit(channel.samples, 3);
        deep.layers.push_back(layer);
    }
    for (psdtest::Plane& merged : deep.merged)
        merged = psdtest::sixteenBit(merged);
    files.emplace_back("16 bits, ZIP", deep);

    for (std::uint16_t mode : {1, 2, 4, 9}) {
        psdtest::File file;
        file.width = 4;
        file.height = 3;
        file.mode = mode;
        // Channel counts follow the mode: four for CMYK (4), three for Lab (9), one for grey (1)
        // and indexed (2).
        file.channels = mode == 4 ? 4 : mode == 9 ? 3 : 1;
        // An indexed file needs a palette of 256 entries of three bytes; here each entry is the
        // same grey, 120.
        if (mode == 2)
            file.colourModeData = QByteArray(768, 'x');
        psdtest::Layer layer;
        layer.name = "mode";
        layer.rect = {0, 0, 3, 4};
        // Channel -1 is the layer's transparency; the colour channels are numbered from 0.
        layer.channels.push_back({-1, ramp(4, 3, 5)});
        for (int channel = 0; channel < file.channels; ++channel) {
            layer.channels.push_back({std::int16_t(channel), ramp(4, 3, channel)});
            file.merged.push_back(ramp(4, 3, channel));
        }
        file.layers.push_back(layer);
        files.emplace_back("mode " + std::to_string(mode), file);
    }

    psdtest::File flat = psdtest::rgbFile(7, 3);
    flat.channels = 4;
    // Marks the fourth merged plane as transparency, so the image has alpha although the file has
    // no layers.
    flat.mergedTransparency = true;
    flat.mergedCompression = C::packBits;
    flat.merged = {ramp(7, 3, 1), ramp(7, 3, 2), ramp(7, 3, 3), ramp(7, 3, 4)};
    files.emplace_back("merged only", flat);

    psdtest::File bitmap;
    bitmap.width = 13;
    bitmap.height = 2;
    bitmap.mode = 0;
    bitmap.depth = 1;
    bitmap.channels = 1;
    bitmap.hasLayerSection = false;
    bitmap.mergedCompression = C::zip;
    // Bitmap rows are packed, eight pixels to a byte: 13 pixels take 2 bytes, so a plane of 2 × 2
    // bytes holds both rows.
    bitmap.merged = {ramp(2, 2, 7)};
    files.emplace_back("bitmap", bitmap);
    return files;
}

} // namespace

TEST(PSDReaderFuzz, aSmallLayeredFileCutAtEveryOffsetOrWithAnyByteChanged)
{
    const QByteArray good = psdtest::write(smallLayeredFile());
    openAndCheck(good, "whole", true);
    // Every part of the file is needed, the merged image's last row too.
    for (qsizetype length = 0; length < good.size(); ++length)
        EXPECT_FALSE(openAndCheck(good.left(length), "cut at " + std::to_string(length)));
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0xFF)}) {
            QByteArray bytes = good;
            // 0x00 and 0xFF are written as they are, while 0x7F stands for flipping the low seven
            // bits: 0x05 becomes 0x7A. The flip changes the byte whatever it was; the other two
            // may leave it equal. Many changes still give a readable file, so the answer is not
            // checked.
            bytes[at] = char(value == 0x7F ? std::uint8_t(good[at]) ^ 0x7F : value);
            openAndCheck(bytes, "byte " + std::to_string(at) + " set to " + std::to_string(value));
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(PSDReaderFuzz, seededMutationsOfEveryModeDepthAndCompression)
{
    // The fixed seed gives the same mutations on each run. One generator serves the files in turn,
    // so a file added in the middle of seeds() changes the mutations of those after it.
    std::mt19937 random(20261228);
    for (const auto& [name, file] : seeds()) {
        SCOPED_TRACE(name);
        const QByteArray seed = psdtest::write(file);
        openAndCheck(seed, "seed", true);
        int opened = 0;
        for (int iteration = 0; iteration < kMutationsPerSeed; ++iteration) {
            opened += openAndCheck(mutated(seed, random), "mutation " + std::to_string(iteration)) ? 1 : 0;
            if (testing::Test::HasFatalFailure())
                return;
        }
        // The mutations reach the decoders, not only the checks of the header.
        EXPECT_GT(opened, kMutationsPerSeed / 20);
        EXPECT_LT(opened, kMutationsPerSeed);
    }
}

}  // namespace PSDReaderFuzz
