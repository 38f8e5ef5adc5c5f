// The Photoshop reader, through the file manager, on files written byte by
// byte from the format's layout: every colour mode, depth and compression
// against values computed by hand, the records' fields in file order, the
// resources, the merged image of a file without layers, and the refusals.

#include "OpenSaveTestSupport.h"

#include "opensave/PSDChannels.h"
#include "opensave/PSDFormat.h"
#include "opensave/ZVOS_Errors.h"
#include "support/AddressSpaceLimit.h"
#include "support/PSDTestFile.h"

#include <gtest/gtest.h>

#include <array>

namespace PSDReaderTest {

using namespace opensavetest;

namespace {

// The members stand in the buffer's byte order, blue first, because copyPixels fills them by
// position. They are int so that they compare with plain numbers and print as numbers.
struct Pixel {
    int b = 0, g = 0, r = 0, a = 0;
};

// One callback with what it carried; pixels copied out of the buffer.
struct PSDCall {
    // Has to stay the first member: PSDCall{"document"} and the like set it by position and leave
    // the rest at their defaults.
    QString kind; // "start", "layer", "group", "document"
    QString name;
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<Pixel> pixels;
    platform::Point origin;
    int opacity = 0;
    int compositeOP = 0;
    bool preserveTransparency = false;
    bool clipping = false;
    bool visible = false;
    int linkedGroupID = 0;
    bool expanded = false;
    bool hasMask = false;
    bool maskLinked = false;
    bool maskVisible = false;
    platform::Point maskOrigin;
    platform::Size maskSize;
    std::vector<Pixel> maskPixels;
    int maskDefaultColor = 0;
    // The document.
    platform::Size canvas;
    float resolution = 0;
    int unit = 0;
    QByteArray profile;
    QVariantMap properties;
    QStringList keywords;
    QVariantList guides;
    bool changedToRGB = false;
    bool notRGB = false;

    // Pixels are packed without row padding, so the index is y × width + x. Neither coordinate is
    // checked; both must lie inside width and height.
    Pixel at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

// Steps through the source by rowBytes and packs the result. With a width of 2 and rows of 64
// bytes, pixel (1, 1) is read at byte 68 and lands at index 3.
std::vector<Pixel> copyPixels(const ZVOS_PixelsBuffer& buffer, platform::Size size, std::uint64_t rowBytes)
{
    std::vector<Pixel> pixels;
    for (std::size_t y = 0; y < std::size_t(size.height); ++y)
        for (std::size_t x = 0; x < std::size_t(size.width); ++x) {
            const std::uint8_t* p = buffer.get() + y * rowBytes + x * 4;
            pixels.push_back({p[0], p[1], p[2], p[3]});
        }
    return pixels;
}

// Turns the reader's callbacks into a list in the order they arrive, which the tests then compare.
// The answers are std::nullopt or true throughout, so the reader goes on to the document call.
class PSDRecorder : public ZVOS_OpenSaveDelegate {
public:
    std::vector<PSDCall> calls;
    QStringList keys;

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t, std::uint64_t, std::uint64_t, ZVOS_PixelsBuffer,
                                        const QByteArray&, const QVariantMap&, bool, bool) override
    {
        // A flat image is recorded under a kind that no test expects, so it shows up in the checks
        // of kind and count.
        calls.push_back({"flat"});
        return std::nullopt;
    }
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size, float, int, std::uint32_t, ZVOS_PixelsBuffer,
                                             const QVariantMap&, const QString&) override
    {
        return std::nullopt;
    }
    // The key itself, as a number: four Latin-1 bytes.
    std::optional<int> ZVOSF_Open_PSD_Layer_CompositeOperatorFromPSDstring(const QString& key) override
    {
        keys.append(key);
        // The answer is the key's place in keys, counted from 1. A record's compositeOP therefore
        // tells which lookup it came from: after "mul " and "norm", "pass" gets 3.
        return int(keys.size());
    }
    bool ZVOSF_Open_PSD_StartNewGroup() override
    {
        calls.push_back({"start"});
        return true;
    }
    LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord& record) override
    {
        calls.push_back(recorded("layer", record));
        return std::nullopt;
    }
    LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord& record, bool isExpanded) override
    {
        calls.push_back(recorded("group", record));
        // Whether the group is expanded arrives as an argument and not in the record, so it is
        // added to the call just stored.
        calls.back().expanded = isExpanded;
        return std::nullopt;
    }
    LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size size, float resolution, int unit, const QByteArray& icc,
                                             const QVariantMap& properties, const QStringList& keywords,
                                             const QVariantList& guides, bool changedToRGB, bool notRGB) override
    {
        PSDCall call{"document"};
        call.canvas = size;
        call.resolution = resolution;
        call.unit = unit;
        call.profile = icc;
        call.properties = properties;
        call.keywords = keywords;
        call.guides = guides;
        call.changedToRGB = changedToRGB;
        call.notRGB = notRGB;
        calls.push_back(call);
        return std::nullopt;
    }

    // The index counts calls of each kind, group starts and the document included, not layers
    // alone. at() throws for an index past the end, so a missing call fails the test instead of
    // reading stray memory.
    const PSDCall& layer(std::size_t index) const { return calls.at(index); }

private:
    static PSDCall recorded(const char* kind, ZVOS_PSDLayerRecord& record)
    {
        PSDCall call{kind};
        call.name = record.name;
        call.width = std::size_t(record.size.width);
        call.height = std::size_t(record.size.height);
        EXPECT_GE(record.rowBytes, call.width * 4);
        // Rows are padded to a multiple of 64 bytes: 2 pixels need 8 bytes and take 64, 17 pixels
        // need 68 and take 128.
        EXPECT_EQ(record.rowBytes % 64, 0u);
        call.pixels = copyPixels(record.nativePixelsBuffer, record.size, record.rowBytes);
        call.origin = record.layerOrigin;
        call.opacity = record.layerOpacity;
        call.compositeOP = record.compositeOP;
        call.preserveTransparency = record.preserveTransparency;
        call.clipping = record.isCLippingLayer;
        call.visible = record.isVisible;
        call.linkedGroupID = record.linkedGroupID;
        call.hasMask = record.hasLayerMask;
        call.maskLinked = record.isLinkedWithLayer;
        call.maskVisible = record.maskIsVisible;
        // Without a mask its fields stay at the defaults of PSDCall, and the mask buffer is not
        // touched.
        if (record.hasLayerMask) {
            call.maskOrigin = record.maskOrigin;
            call.maskSize = record.maskSize;
            call.maskPixels = copyPixels(record.maskNativePixelsBuffer, record.maskSize, record.maskRowBytes);
            call.maskDefaultColor = record.maskDefaultColor;
        }
        return call;
    }
};

// Takes the whole path of an open: the bytes go to disk and the file manager reads them back with
// the recorder as its delegate. The answer is empty on success. The name decides the path, which
// errors carry back.
std::optional<platform::Error> openPSD(const QByteArray& bytes, PSDRecorder& recorder,
                                       const QString& name = QStringLiteral("test.psd"))
{
    const QString path = testFilePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    auto manager = ZVOS_FileManager::initWithDelegate(&recorder);
    return manager->openFileAtURL(QUrl::fromLocalFile(path));
}

// A 2 × 1 RGB layer: red (200, 10, 0) at alpha 255 and green (0, 100, 50) at alpha 128.
psdtest::File twoPixelFile(int depth, psdtest::Compression compression)
{
    psdtest::File file = psdtest::rgbFile(2, 1);
    file.depth = std::uint16_t(depth);
    // The rectangle is top, left, bottom, right, so {0, 0, 1, 2} is 2 wide and 1 high. The planes
    // are red, green, blue and alpha, each with one sample a pixel.
    psdtest::Layer layer = psdtest::rgbaLayer("two", {0, 0, 1, 2}, {200, 0}, {10, 100}, {0, 50}, psdtest::Plane{255, 128});
    layer.compression = compression;
    // Widening covers the layer's channels and the merged planes, because one depth holds for the
    // whole file. Red 200 becomes 200 × 257 + 100 = 51500, and 51500 / 257 is 200.4, which rounds
    // back to 200.
    if (depth == 16) {
        for (psdtest::Channel& channel : layer.channels)
            channel.samples = psdtest::sixteenBit(channel.samples, 100);
        for (psdtest::Plane& merged : file.merged)
            merged = psdtest::sixteenBit(merged);
    }
    file.layers.push_back(layer);
    return file;
}

TEST(PSDReaderTest, everyCompressionAndDepthGivesThePremultipliedBlueFirstPixels)
{
    using C = psdtest::Compression;
    for (int depth : {8, 16}) {
        for (C compression : {C::raw, C::packBits, C::zip, C::zipWithPrediction}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, compression " << int(compression));
            PSDRecorder recorder;
            ASSERT_FALSE(openPSD(psdtest::write(twoPixelFile(depth, compression)), recorder));
            // One layer and the closing document call. The assertion also guards the indexing
            // below.
            ASSERT_EQ(recorder.calls.size(), 2u);
            const PSDCall& layer = recorder.layer(0);
            ASSERT_EQ(layer.kind, "layer");
            ASSERT_EQ(layer.width, 2u);
            // 16-bit samples v × 257 + 100 round back to v.
            EXPECT_EQ(layer.at(0, 0).b, 0);
            EXPECT_EQ(layer.at(0, 0).g, 10);
            EXPECT_EQ(layer.at(0, 0).r, 200);
            EXPECT_EQ(layer.at(0, 0).a, 255);
            // Green 100 and blue 50 at 128: round(100 × 128 / 255) = 50, round(50 × 128 / 255) = 25.
            EXPECT_EQ(layer.at(1, 0).b, 25);
            EXPECT_EQ(layer.at(1, 0).g, 50);
            EXPECT_EQ(layer.at(1, 0).r, 0);
            EXPECT_EQ(layer.at(1, 0).a, 128);
        }
    }
}

TEST(PSDReaderTest, sixteenBitLayersKeptInTheirTaggedBlockAreRead)
{
    psdtest::File file = twoPixelFile(16, psdtest::Compression::packBits);
    // Moves the layer records out of the usual layer section into a tagged block, which the reader
    // has to find by its key. The layer must come out just as from the ordinary place.
    file.layersInTaggedBlock = true;
    PSDRecorder recorder;
    ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.layer(0).name, "two");
    EXPECT_EQ(recorder.layer(0).at(0, 0).r, 200);
}

// One-channel modes: grey, a palette, a bitmap; and CMYK and Lab through lcms2.
TEST(PSDReaderTest, otherColourModesAreConvertedToRGBWithBothFlagsSet)
{
    struct Case {
        const char* what;
        std::uint16_t mode;
        std::uint16_t depth;
        std::vector<psdtest::Plane> channels; // 2 × 1
        std::array<std::array<int, 3>, 2> rgb; // expected red, green, blue
        int tolerance;
    };
    // The palette is stored by colour, not by entry: 256 reds, then 256 greens, then 256 blues.
    // Entry 7 is therefore spread over the bytes 7, 263 and 519.
    psdtest::Plane palette(768, 0);
    palette[7] = 10;        // entry 7: (10, 20, 30)
    palette[256 + 7] = 20;
    palette[512 + 7] = 30;
    palette[255] = 255;     // entry 255: (255, 0, 0)
    const std::vector<Case> cases = {
        {"grey", 1, 8, {{0, 77}}, {{{0, 0, 0}, {77, 77, 77}}}, 0},
        {"indexed", 2, 8, {{7, 255}}, {{{10, 20, 30}, {255, 0, 0}}}, 0},
        // Bit set is black; the second pixel's bit is clear.
        {"bitmap", 0, 1, {{0x80}}, {{{0, 0, 0}, {255, 255, 255}}}, 0},
        // Stored inverted: 255 is no ink. Full cyan, then paper.
        {"CMYK", 4, 8, {{0, 255}, {255, 255}, {255, 255}, {255, 255}}, {{{0, 255, 255}, {255, 255, 255}}}, 0},
        {"Lab", 9, 8, {{255, 0}, {128, 128}, {128, 128}}, {{{255, 255, 255}, {0, 0, 0}}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        psdtest::File file;
        file.width = 2;
        file.height = 1;
        file.mode = c.mode;
        file.depth = c.depth;
        file.channels = std::uint16_t(c.channels.size());
        // Just the indexed mode carries colour mode data here; its samples are indices into this
        // table, so 7 and 255 pick the two entries set above.
        if (c.mode == 2)
            file.colourModeData = QByteArray(reinterpret_cast<const char*>(palette.data()), 768);
        psdtest::Layer layer;
        layer.name = c.what;
        layer.rect = {0, 0, 1, 2};
        for (std::size_t index = 0; index < c.channels.size(); ++index)
            layer.channels.push_back({std::int16_t(index), c.channels[index]});
        layer.compression = psdtest::Compression::raw;
        // The bitmap gets no layer record, so its pixels have to come from the merged image. That
        // image arrives as one layer call, which is why two calls are expected in each case.
        if (c.mode != 0)
            file.layers.push_back(layer);
        file.merged = c.channels;
        PSDRecorder recorder;
        ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
        ASSERT_EQ(recorder.calls.size(), 2u);
        const PSDCall& opened = recorder.layer(0);
        for (std::size_t x = 0; x < 2; ++x) {
            // The tolerance is 0 except for Lab, where the conversion may land up to 4 away from
            // pure white and black.
            EXPECT_NEAR(opened.at(x, 0).r, c.rgb[x][0], c.tolerance) << x;
            EXPECT_NEAR(opened.at(x, 0).g, c.rgb[x][1], c.tolerance) << x;
            EXPECT_NEAR(opened.at(x, 0).b, c.rgb[x][2], c.tolerance) << x;
            // None of the cases has a transparency channel, so the pixels must be opaque.
            EXPECT_EQ(opened.at(x, 0).a, 255);
        }
        EXPECT_TRUE(recorder.calls.back().changedToRGB);
        EXPECT_TRUE(recorder.calls.back().notRGB);
    }
}

TEST(PSDReaderTest, recordsArriveInFileOrderWithTheirFieldsGroupsAndMasks)
{
    psdtest::File file = psdtest::rgbFile(8, 8);
    // Top 1, left 2, bottom 3, right 5: a layer 3 wide and 2 high whose origin is x = 2, y = 1.
    // The sides and the origin's coordinates all differ between the two directions, so a swap of x
    // and y shows.
    psdtest::Layer bottom = psdtest::solidLayer("bottom", {1, 2, 3, 5}, 10, 20, 30);
    bottom.flags = 1 | 2; // transparency protected, hidden
    bottom.opacity = 128;
    // A blend key is four bytes long, so the shorter name is filled up with a space, and the
    // recorder sees the space too.
    bottom.blendKey = "mul ";
    // Differs from the plain name "bottom", so the check of the name below shows that the Unicode
    // one wins.
    bottom.unicodeName = u"b\u00f6ttom";
    // A mask that hides its outside, positioned on its own (not moving
    // with the layer), disabled.
    bottom.mask = psdtest::Mask{{4, 5, 6, 6}, 0, 1 | 2};
    // The mask is 1 wide and 2 high, at x = 5, y = 4, so channel -2 holds two samples, one a row.
    bottom.channels.push_back({-2, {9, 250}});
    psdtest::Layer start = psdtest::groupStart();
    psdtest::Layer inside = psdtest::solidLayer("inside", {0, 0, 1, 1}, 1, 2, 3);
    inside.clipping = 1;
    // A mask that shows its outside, with an empty rectangle, its flags 0
    // as other editors write every mask that moves with its layer.
    inside.mask = psdtest::Mask{{0, 0, 0, 0}, 255, 0};
    psdtest::Layer group = psdtest::groupRecord("G", false, "pass");
    file.layers = {bottom, start, inside, group};
    // One number for each record in file order. The bottom layer and the layer inside the group
    // share 5, and 0 stands for the two records that are not linked.
    file.resources.push_back(psdtest::linkGroupIDsResource({5, 0, 5, 0}));

    PSDRecorder recorder;
    ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
    // Four records and the document. The start record is a call of its own, so the layer inside
    // the group is at index 2 and the group at index 3.
    ASSERT_EQ(recorder.calls.size(), 5u);
    QStringList kinds;
    for (const PSDCall& call : recorder.calls)
        kinds.append(call.kind);
    EXPECT_EQ(kinds, (QStringList{"layer", "start", "layer", "group", "document"}));
    // The divider's key is the group's; start records pass no key.
    EXPECT_EQ(recorder.keys, (QStringList{"mul ", "norm", "pass"}));

    const PSDCall& first = recorder.layer(0);
    EXPECT_EQ(first.name, QString::fromUtf8("b\u00f6ttom"));
    EXPECT_EQ(first.origin, (platform::Point{2, 1}));
    EXPECT_EQ(first.width, 3u);
    EXPECT_EQ(first.height, 2u);
    // The last pixel of the 3 × 2 layer, index 5, which comes out right only if the second row
    // starts at the right place.
    EXPECT_EQ(first.at(2, 1).r, 10);
    EXPECT_EQ(first.at(2, 1).b, 30);
    EXPECT_EQ(first.opacity, 128);
    // The recorder numbers keys in the order they are asked for, and "mul " was the first.
    EXPECT_EQ(first.compositeOP, 1);
    EXPECT_TRUE(first.preserveTransparency);
    EXPECT_FALSE(first.visible);
    EXPECT_FALSE(first.clipping);
    EXPECT_EQ(first.linkedGroupID, 5);
    ASSERT_TRUE(first.hasMask);
    EXPECT_FALSE(first.maskLinked);
    EXPECT_FALSE(first.maskVisible);
    EXPECT_EQ(first.maskDefaultColor, 0);
    EXPECT_EQ(first.maskOrigin, (platform::Point{5, 4}));
    EXPECT_EQ(first.maskSize, (platform::Size{1, 2}));
    ASSERT_EQ(first.maskPixels.size(), 2u);
    // A mask sample is spread over blue, green and red with alpha 255. Index 1 is the second row,
    // whose sample is 250.
    EXPECT_EQ(first.maskPixels[1].b, 250);
    EXPECT_EQ(first.maskPixels[1].g, 250);
    EXPECT_EQ(first.maskPixels[1].r, 250);
    EXPECT_EQ(first.maskPixels[1].a, 255);

    const PSDCall& second = recorder.layer(2);
    EXPECT_EQ(second.name, "inside");
    EXPECT_TRUE(second.clipping);
    EXPECT_TRUE(second.visible);
    EXPECT_EQ(second.linkedGroupID, 5);
    // An empty mask is one pixel of its default colour.
    ASSERT_TRUE(second.hasMask);
    EXPECT_EQ(second.maskSize, (platform::Size{1, 1}));
    EXPECT_EQ(second.maskPixels[0].r, 255);
    // The default colour is passed on beside the single pixel, since it also says how the area
    // outside the mask is treated.
    EXPECT_EQ(second.maskDefaultColor, 255);
    EXPECT_TRUE(second.maskLinked);
    EXPECT_TRUE(second.maskVisible);

    const PSDCall& record = recorder.layer(3);
    EXPECT_EQ(record.name, "G");
    EXPECT_FALSE(record.expanded);
    // The third key asked for, "pass". The start record asked for none, so it does not shift the
    // numbers.
    EXPECT_EQ(record.compositeOP, 3);
    // A record without pixels gives one transparent pixel.
    EXPECT_EQ(record.width, 1u);
    EXPECT_EQ(record.pixels[0].a, 0);
}

// A rectangle with one side 0 and the other up to the format's limit holds
// no pixels: the record, whether layer or group, is one transparent pixel
// and its mask one pixel of its default colour, never a column of bytes
// nothing wrote.
TEST(PSDReaderTest, aRectangleEmptyInOneDirectionGivesOnePixel)
{
    // Top, left, bottom, right: {0, 0, 5, 0} is 5 high and 0 wide, {0, 0, 0, 6} is 0 high and 6
    // wide, and {-30000, 7, 0, 7} reaches the limit of 30000 in height with no width.
    struct Case {
        psdtest::Rect rect;
        psdtest::Compression compression;
        bool group;
    };
    using C = psdtest::Compression;
    const Case cases[] = {
        // What a damaged file held: a raw layer of 6 × 5 whose right edge became 0.
        {{0, 0, 5, 0}, C::raw, false},
        {{0, 0, 0, 6}, C::packBits, false},
        {{-30000, 7, 0, 7}, C::raw, false},
        {{1, 1, 400, 1}, C::packBits, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.rect.height() << " × " << test.rect.width() << (test.group ? " group" : ""));
        psdtest::File file = psdtest::rgbFile(6, 5);
        psdtest::Layer layer = test.group ? psdtest::groupRecord("empty")
                                          : psdtest::rgbaLayer("empty", test.rect, {}, {}, {}, psdtest::Plane{});
        // Set here for both kinds of record, since the group's helper is not given a rectangle.
        layer.rect = test.rect;
        layer.compression = test.compression;
        // The mask is empty in the other direction, 0 high and 298 wide, so its channel below has
        // no samples. The 77 is its default colour and must come back as its one pixel.
        layer.mask = psdtest::Mask{{2, 2, 2, 300}, 77, 0};
        layer.channels.push_back({-2, {}});
        // A group needs a start record before it, which moves the tested record from index 0 to
        // index 1.
        file.layers = test.group ? std::vector<psdtest::Layer>{psdtest::groupStart(), layer}
                                 : std::vector<psdtest::Layer>{layer};
        PSDRecorder recorder;
        ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
        const PSDCall& record = recorder.layer(test.group ? 1 : 0);
        ASSERT_EQ(record.kind, test.group ? "group" : "layer");
        EXPECT_EQ(record.width, 1u);
        EXPECT_EQ(record.height, 1u);
        ASSERT_EQ(record.pixels.size(), 1u);
        EXPECT_EQ(record.pixels[0].a, 0);
        EXPECT_EQ(record.pixels[0].r + record.pixels[0].g + record.pixels[0].b, 0);
        // The size is replaced by 1 × 1 but the position is kept as written: the third case still
        // starts at x = 7, y = -30000.
        EXPECT_EQ(record.origin, (platform::Point{double(test.rect.left), double(test.rect.top)}));
        ASSERT_TRUE(record.hasMask);
        EXPECT_EQ(record.maskSize, (platform::Size{1, 1}));
        ASSERT_EQ(record.maskPixels.size(), 1u);
        EXPECT_EQ(record.maskPixels[0].r, 77);
        EXPECT_EQ(record.maskPixels[0].a, 255);
    }
}

TEST(PSDReaderTest, theDocumentCarriesCanvasResolutionGuidesProfileAndKeywords)
{
    psdtest::File file = psdtest::rgbFile(640, 480);
    file.layers.push_back(psdtest::solidLayer("only", {0, 0, 1, 1}, 0, 0, 0));
    // Resource 1039 holds the ICC profile; the others are built by the helpers. The guides differ
    // in direction, and one lies at half a pixel, so a mixed-up flag or a rounded position is
    // noticed.
    file.resources = {psdtest::resolutionResource(300, 2), psdtest::guidesResource({{120, true}, {33.5, false}}),
                      {1039, sRGBProfile()}, psdtest::keywordsResource({"sea", "sky"})};
    PSDRecorder recorder;
    ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
    const PSDCall& document = recorder.calls.back();
    ASSERT_EQ(document.kind, "document");
    EXPECT_EQ(document.canvas, (platform::Size{640, 480}));
    // 300 pixels per inch shown per centimetre.
    EXPECT_FLOAT_EQ(document.resolution, float(300 / 2.54));
    EXPECT_EQ(document.unit, 2);
    EXPECT_EQ(document.properties.value("DPIWidth").toDouble(), 300);
    EXPECT_EQ(document.profile, sRGBProfile());
    EXPECT_EQ(document.keywords, (QStringList{"sea", "sky"}));
    ASSERT_EQ(document.guides.size(), 2);
    EXPECT_EQ(document.guides[0].toMap().value("_position").toDouble(), 120);
    EXPECT_TRUE(document.guides[0].toMap().value("_horizontal").toBool());
    EXPECT_EQ(document.guides[1].toMap().value("_position").toDouble(), 33.5);
    EXPECT_FALSE(document.guides[1].toMap().value("_horizontal").toBool());
    // The file is RGB already, so both flags stay false and the embedded profile is handed on as
    // it is.
    EXPECT_FALSE(document.changedToRGB);
    EXPECT_FALSE(document.notRGB);
    EXPECT_EQ(document.properties.value("PixelWidth").toLongLong(), 640);
}

// A flat file's merged image has transparency only where the file says so
// (a tagged block behind the global mask), in its first channel past the
// colours, stored over white. Otherwise that channel is a saved selection
// and changes nothing: a black one leaves the image opaque.
TEST(PSDReaderTest, aFileWithoutLayerRecordsTakesTransparencyOnlyWhereItSaysSo)
{
    using C = psdtest::Compression;
    for (bool transparent : {true, false}) {
        for (C compression : {C::raw, C::packBits, C::zip}) {
            SCOPED_TRACE(std::to_string(transparent) + " " + std::to_string(int(compression)));
            psdtest::File file = psdtest::rgbFile(3, 1);
            // Three colours and two further channels. Only the first of the two may serve as
            // transparency; the last is black throughout and would make the image vanish if it
            // were taken instead.
            file.channels = 5;
            file.mergedTransparency = transparent;
            file.mergedCompression = compression;
            // Straight red at alpha 128 over white is (255, 127, 127); transparent is white.
            file.merged = {{255, 255, 10}, {127, 255, 20}, {127, 255, 30}, {128, 0, 255}, {0, 0, 0}};
            if (!transparent)
                file.merged[3] = {0, 0, 0};
            // Resource 1006 names the extra channels, as a length byte of 7 and the text. The
            // literal is split because A is a hexadecimal digit and would otherwise become part of
            // the \x07 escape. The name alone must not turn the channel into transparency.
            file.resources = {psdtest::guidesResource({{7, false}}), {1006, QByteArray("\x07" "Alpha 1")}};
            PSDRecorder recorder;
            ASSERT_FALSE(openPSD(psdtest::write(file), recorder));
            ASSERT_EQ(recorder.calls.size(), 2u);
            const PSDCall& background = recorder.layer(0);
            EXPECT_EQ(background.name, "Background");
            EXPECT_EQ(background.opacity, 255);
            EXPECT_TRUE(background.visible);
            EXPECT_EQ(recorder.calls.back().guides.size(), 1);
            EXPECT_EQ(recorder.calls.back().properties.value("HasAlpha").toBool(), transparent);
            const std::vector<int> first{background.at(0, 0).r, background.at(0, 0).g, background.at(0, 0).a};
            const std::vector<int> second{background.at(1, 0).r, background.at(1, 0).a};
            // Pixel 2 has alpha 255 in the transparent case and is opaque in the other, so its
            // colours are the stored ones both times.
            EXPECT_EQ(background.at(2, 0).r, 10);
            EXPECT_EQ(background.at(2, 0).b, 30);
            EXPECT_EQ(background.at(2, 0).a, 255);
            if (transparent) {
                // Taking the white out leaves premultiplied colour: stored value minus (255 -
                // alpha). At alpha 128 red is 255 - 127 = 128 and green 127 - 127 = 0. At alpha 0
                // white gives 255 - 255 = 0.
                EXPECT_EQ(first, (std::vector<int>{128, 0, 128}));
                EXPECT_EQ(second, (std::vector<int>{0, 0}));
            } else {
                // With no transparency the stored colours go through unchanged, the white mixed
                // into them included.
                EXPECT_EQ(first, (std::vector<int>{255, 127, 255}));
                EXPECT_EQ(second, (std::vector<int>{255, 255}));
            }
        }
    }
}

// ---- Refusals ----

psdtest::File smallLayeredFile()
{
    psdtest::File file = psdtest::rgbFile(4, 4);
    // The damage cases below compute byte offsets from this file. They rely on one layer with four
    // channels, the normal blend key and a name that takes four bytes with its length and padding.
    file.layers.push_back(psdtest::solidLayer("a", {0, 0, 4, 4}, 1, 2, 3));
    return file;
}

// The byte offset of the first occurrence of text.
qsizetype offsetOf(const QByteArray& bytes, const char* text) { return bytes.indexOf(text); }

// The format stores its numbers with the high byte first. Four bytes from at on are overwritten,
// and they must lie inside the array. data() detaches a shared array, so the good copy the bytes
// came from stays intact.
void putBigEndian32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    qToBigEndian(value, reinterpret_cast<uchar*>(bytes.data() + at));
}

TEST(PSDReaderTest, unreadableVersionsModesAndDepthsAndDamageAreRefusedWithTheirCodes)
{
    struct Case {
        const char* what;
        // Applied to the description before it is written, so a case changes one field and leaves
        // the writing to the helper.
        std::function<void(psdtest::File&)> change;
        // The two codes separate files the format allows but the reader does not take, such as 32
        // bits or duotone, from values the format rules out, such as 57 channels or a side of
        // 30001.
        int code;
    };
    const std::vector<Case> cases = {
        {"version 2", [](psdtest::File& f) { f.version = 2; }, ZVPSDUnsupportedError},
        {"32 bits", [](psdtest::File& f) { f.depth = 32; }, ZVPSDUnsupportedError},
        {"multichannel", [](psdtest::File& f) { f.mode = 7; }, ZVPSDUnsupportedError},
        {"duotone", [](psdtest::File& f) { f.mode = 8; }, ZVPSDUnsupportedError},
        {"no channels", [](psdtest::File& f) { f.channels = 0; }, ZVPSDDamagedError},
        {"57 channels", [](psdtest::File& f) { f.channels = 57; }, ZVPSDDamagedError},
        {"width 30001", [](psdtest::File& f) { f.width = 30001; }, ZVPSDDamagedError},
        {"height 0", [](psdtest::File& f) { f.height = 0; }, ZVPSDDamagedError},
        {"depth 7", [](psdtest::File& f) { f.depth = 7; }, ZVPSDDamagedError},
        {"layer side 30001", [](psdtest::File& f) { f.layers[0].rect.right = 30001; }, ZVPSDDamagedError},
        {"indexed without a palette", [](psdtest::File& f) { f.mode = 2; f.channels = 1; }, ZVPSDDamagedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        psdtest::File file = smallLayeredFile();
        c.change(file);
        PSDRecorder recorder;
        const std::optional<platform::Error> error = openPSD(psdtest::write(file), recorder);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ZVPSDErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        // The error must name the path that was opened and give a reason, besides its domain and
        // code.
        EXPECT_EQ(error->userInfo().value(ZVOSFilePathKey).toString(), testFilePath("test.psd"));
        EXPECT_FALSE(error->userInfo().value(ZVOSReasonKey).toString().isEmpty());
        // A refusal comes before the first callback, also where the fault sits in a layer and not
        // in the header.
        EXPECT_TRUE(recorder.calls.empty());
    }
    PSDRecorder recorder;
    // Empty input has no signature to recognise, which gives a code of its own. It goes straight
    // to the reader, without a file or the file manager.
    const std::optional<platform::Error> notPhotoshop = opensave::psd::readFile({}, "x", recorder);
    ASSERT_TRUE(notPhotoshop);
    EXPECT_EQ(notPhotoshop->code(), ZVPSDNotPhotoshopError);
}

TEST(PSDReaderTest, lengthsThatPassTheirSectionAreRefusedBeforeAnyAllocation)
{
    const QByteArray good = psdtest::write(smallLayeredFile());
    // The layer record follows the layer count; its channel lengths follow
    // its rectangle and channel count.
    const qsizetype layerCount = offsetOf(good, "8BIMnorm") - (16 + 2 + 4 * 6) - 2;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const std::vector<Case> cases = {
        {"a channel length past the section",
         [&](QByteArray& bytes) { putBigEndian32(bytes, layerCount + 2 + 16 + 2 + 2, 0x7FFFFFFF); }},
        {"a huge layer count over tiny data",
         [&](QByteArray& bytes) { qToBigEndian(std::int16_t(32767), reinterpret_cast<uchar*>(bytes.data() + layerCount)); }},
        {"resources longer than the file", [&](QByteArray& bytes) { putBigEndian32(bytes, 26 + 4, 0xFFFFFFF0); }},
        {"row counts past the channel",
         [&](QByteArray& bytes) {
             // Behind the key: four bytes of flags, the extra data's length,
             // its empty mask and blending ranges and the name "a" padded
             // to four; then the first channel's compression and row counts.
             const qsizetype channels = offsetOf(good, "8BIMnorm") + 8 + 4 + 4 + 4 + 4 + 4;
             // Skips the two bytes of the compression. The four bytes written then cover two
             // 16-bit row counts, each becoming 65535.
             putBigEndian32(bytes, channels + 2, 0xFFFFFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the offsets taken from the good file hold for all of
        // them.
        QByteArray bytes = good;
        c.damage(bytes);
        // A refusal that allocated what the lengths claim would not fit in 64 MB.
        const QString path = testFilePath("damaged.psd");
        ASSERT_TRUE(writeFile(path, bytes));
        // Where the address space cannot be limited, this part is left out and the open further
        // down still checks the refusal.
        if (zvtest::canLimitAddressSpace()) {
            // The limit is set in a child process, so the test itself keeps its memory. The child
            // answers through its exit code: 0 stands for the damage error with no callback, 1 for
            // a different outcome.
            const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(64 << 20, [&] {
                PSDRecorder recorder;
                auto manager = ZVOS_FileManager::initWithDelegate(&recorder);
                const std::optional<platform::Error> error = manager->openFileAtURL(QUrl::fromLocalFile(path));
                return error && error->code() == ZVPSDDamagedError && recorder.calls.empty() ? 0 : 1;
            });
            EXPECT_EQ(answer, 0);
        }
        // The same bytes once more without a limit, in this process, where the error and its code
        // can be checked one by one.
        PSDRecorder recorder;
        const std::optional<platform::Error> error = openPSD(bytes, recorder, "damaged.psd");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ZVPSDDamagedError);
        EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST(PSDReaderTest, aZipChannelThatDoesNotInflateToItsPlaneIsDamage)
{
    psdtest::File file = smallLayeredFile();
    file.layers[0].compression = psdtest::Compression::zip;
    // One row short of the plane.
    file.layers[0].channels[1].samples.resize(12);
    PSDRecorder recorder;
    const std::optional<platform::Error> error = openPSD(psdtest::write(file), recorder);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZVPSDDamagedError);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(PSDReaderTest, packBitsNeverWritesPastARow)
{
    // A repeat of 128 and a literal longer than the row of 4.
    const std::uint8_t code[] = {std::uint8_t(-127), 9, 5, 1, 2, 3, 4, 5, 6};
    // Six bytes for a row of 4: the last two keep 0xEE unless the decoder writes past the span it
    // was given.
    std::array<std::uint8_t, 6> row{};
    row.fill(0xEE);
    // The control byte -127 asks for 1 + 127 = 128 copies of 9. The row takes 4 of them, and the
    // answer is the number of bytes written.
    EXPECT_EQ(opensave::psd::unpackBits(code, {row.data(), 4}), 4u);
    EXPECT_EQ(row[3], 9);
    EXPECT_EQ(row[4], 0xEE);
    std::array<std::uint8_t, 6> literal{};
    literal.fill(0xEE);
    // Starts at the control byte 5, which announces 6 literal bytes. The span of 7 holds them all,
    // so the row is the limit here: 1, 2, 3 and 4 are copied, 5 and 6 are not.
    EXPECT_EQ(opensave::psd::unpackBits({code + 2, 7}, {literal.data(), 4}), 4u);
    EXPECT_EQ(literal[3], 4);
    EXPECT_EQ(literal[4], 0xEE);
}

} // namespace

namespace {

// The helper that writes the files above reads them back field by field, so
// that a writer's files can be checked against what they were meant to hold.
TEST(PSDTestFileTest, whatTheHelperWritesItReadsBack)
{
    using C = psdtest::Compression;
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16 bits in a tagged block" : "8 bits");
        psdtest::File file = psdtest::rgbFile(5, 3);
        // The fourth channel needs a fourth merged plane, which is added below; the count and the
        // number of planes have to agree.
        file.channels = 4;
        file.depth = deep ? 16 : 8;
        file.layersInTaggedBlock = deep;
        file.mergedCompression = deep ? C::zip : C::packBits;
        file.merged.push_back(psdtest::filled(5, 3, 9));
        file.resources = {psdtest::resolutionResource(300, 2), psdtest::guidesResource({{3, true}}),
                          psdtest::linkGroupIDsResource({1, 1, 0, 0})};
        // Shifts the red plane by one from layer to layer, so layers read back in the wrong order
        // would differ in their pixels too.
        int seed = 0;
        for (C compression : {C::raw, C::packBits, C::zip, C::zipWithPrediction}) {
            psdtest::Layer layer = psdtest::rgbaLayer(
                "layer", {1, 0, 3, 4}, psdtest::plane(4, 2, [&](int x, int y) { return std::uint8_t(x * 50 + y + seed); }),
                psdtest::filled(4, 2, 3), psdtest::filled(4, 2, 200), psdtest::filled(4, 2, 255));
            layer.compression = compression;
            layer.unicodeName = u"\u00e9";
            // The mask is 2 wide and 1 high, which is what the two samples of channel -2 fill.
            layer.mask = psdtest::Mask{{0, 0, 1, 2}, 255, 2};
            layer.channels.push_back({-2, {1, 2}});
            ++seed;
            file.layers.push_back(layer);
        }
        // The start goes in behind the first layer and the group's record at the end, so the first
        // layer lies outside the group and the other three inside.
        file.layers.insert(file.layers.begin() + 1, psdtest::groupStart());
        file.layers.push_back(psdtest::groupRecord("G", false));
        if (deep) {
            // Runs after the masks and the group's records are in place, so that no channel is
            // left at one byte a sample. Widening earlier would miss those added later.
            for (psdtest::Layer& layer : file.layers)
                for (psdtest::Channel& channel : layer.channels)
                    channel.samples = psdtest::sixteenBit(channel.samples);
            for (psdtest::Plane& merged : file.merged)
                merged = psdtest::sixteenBit(merged);
        }
        const psdtest::File back = psdtest::read(psdtest::write(file));
        // Fatal, because the loop below indexes both lists with the same number.
        ASSERT_EQ(back.layers.size(), file.layers.size());
        for (std::size_t index = 0; index < file.layers.size(); ++index) {
            // Records without pixels keep the helper's default compression.
            psdtest::Layer expected = file.layers[index];
            if (expected.rect.width() == 0)
                expected.compression = back.layers[index].compression;
            // Comparing layer by layer puts the index into the message, which one comparison of
            // the whole file could not.
            EXPECT_EQ(back.layers[index], expected) << index;
        }
        psdtest::File expected = file;
        // The layers have been compared above, with their allowance for compression. Taking them
        // from the file read back limits this last comparison to the rest: header fields,
        // resources and merged image.
        expected.layers = back.layers;
        EXPECT_EQ(back, expected);
    }
}

} // namespace

}  // namespace PSDReaderTest
