// Small hand-made Photoshop files that claim far more than they hold,
// opened as a person opens them: each is refused with the open alert's
// damage code, or opens, without taking more memory or stack than its
// content needs. The memory checks run in child processes: one whose
// address space is limited, or one whose peak resident size is measured.

#include "LayeredDocumentFixture.h"

#include "model/IMGroupLayer.h"
#include "model/IMRootLayer.h"
#include "opensave/PSDFormat.h"
#include "opensave/ZVOS_Errors.h"
#include "support/AddressSpaceLimit.h"
#include "support/PSDTestFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace PSDHostileFilesTest {

using namespace layeredtest;

namespace {

// A channel's data as stored: the compression word and a zlib stream of
// the plane of zeros (empty: a stream of nothing).
QByteArray zipOfZeros(int width, int height, int depth)
{
    return psdtest::channelData(psdtest::Plane(psdtest::storedRowBytes(width, depth) * std::size_t(height), 0), width,
                                height, depth, psdtest::Compression::zip);
}

QByteArray emptyZipChannel()
{
    psdtest::Bytes out;
    out.u16(std::uint16_t(psdtest::Compression::zip));
    out.bytes(psdtest::deflated({}));
    return out.data;
}

// A file without layers whose merged image is ZIP, followed by an empty
// zlib stream: the header claims the canvas, the data holds nothing.
QByteArray mergedZipClaim(std::uint16_t channels, std::uint32_t side, std::uint16_t depth)
{
    psdtest::File file;
    file.channels = channels;
    file.width = file.height = side;
    file.depth = depth;
    file.hasLayerSection = false;
    file.mergedCompression = psdtest::Compression::zip;
    // With no planes given, the writer stops after the compression word.
    QByteArray bytes = psdtest::write(file);
    const psdtest::Plane stream = psdtest::deflated({});
    bytes.append(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size()));
    return bytes;
}

// One side × side layer whose channels (alpha, the colours, then extra
// ones up to count) are each the same ZIP data.
psdtest::File zipLayerFile(int side, int depth, int count, const QByteArray& stored)
{
    psdtest::File file = psdtest::rgbFile(1, 1);
    file.depth = std::uint16_t(depth);
    if (depth == 16)
        for (psdtest::Plane& merged : file.merged)
            merged = psdtest::sixteenBit(merged);
    psdtest::Layer layer;
    layer.name = "wide";
    layer.rect = {0, 0, side, side};
    for (int index = 0; index < count; ++index)
        layer.channels.push_back({std::int16_t(index - 1), {}, stored});
    file.layers = {layer};
    return file;
}

// The resident bytes the process grew by at most while body ran, measured
// from a heap given back to the system first; none when the kernel cannot
// reset the peak.
std::optional<std::size_t> peakResidentGrowth(const std::function<void()>& body)
{
    const auto statusValue = [](const char* key) -> std::size_t {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(key, 0) == 0)
                return std::stoul(line.substr(std::strlen(key))) * 1024;
        return 0;
    };
    ::malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear.flush())
            return std::nullopt;
    }
    const std::size_t before = statusValue("VmRSS:");
    body();
    const std::size_t peak = statusValue("VmHWM:");
    return peak > before ? peak - before : 0;
}

class PSDHostileFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        textTool();
        IMMagickWandOpenSave::setFileManagerCallsForTesting({});
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/psd-hostile-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
    }

    QString written(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_folder + "/" + name;
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    static std::optional<platform::Error> open(ZVDocument& document, const QString& path)
    {
        platform::Error error;
        if (document.readFromURL(QUrl::fromLocalFile(path), QStringLiteral("PSD"), &error))
            return std::nullopt;
        return error;
    }

    static bool isDamage(const std::optional<platform::Error>& error)
    {
        return error && error->domain() == ZVPSDErrorDomain && error->code() == ZVPSDDamagedError;
    }

    // In a child whose address space may grow by headroom only: 0 when the
    // open is refused as damaged, 1 when it fails otherwise, 2 when it opens.
    // Documents are made in the parent: making one talks to the display,
    // whose connection the child shares.
    static int openInLimitedChild(const QString& path, std::size_t headroom)
    {
        ZVDocument document;
        return zvtest::exitCodeOfChildWithAddressSpaceLimit(headroom, [&] {
            const std::optional<platform::Error> error = open(document, path);
            return !error ? 2 : isDamage(error) ? 0 : 1;
        });
    }

    // The peak growth of opening each file in turn, measured in one child.
    std::vector<std::size_t> peaksOfOpening(const QStringList& paths) const
    {
        const QString report = m_folder + "/peaks.txt";
        std::vector<std::unique_ptr<ZVDocument>> documents;
        for (qsizetype index = 0; index < paths.size(); ++index)
            documents.push_back(std::make_unique<ZVDocument>());
        const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(std::size_t(4) << 30, [&] {
            std::FILE* out = std::fopen(report.toLocal8Bit().constData(), "w");
            if (out == nullptr)
                return 1;
            for (qsizetype index = 0; index < paths.size(); ++index) {
                const std::optional<std::size_t> peak = peakResidentGrowth([&] {
                    open(*documents[std::size_t(index)], paths[index]);
                    // What the open kept goes before the next one is measured.
                    documents[std::size_t(index)].reset();
                });
                if (!peak)
                    return 3;
                std::fprintf(out, "%zu\n", *peak);
            }
            std::fclose(out);
            return 0;
        });
        std::vector<std::size_t> peaks;
        if (answer != 0)
            return peaks;
        std::ifstream in(report.toStdString());
        for (std::size_t peak = 0; in >> peak;)
            peaks.push_back(peak);
        return peaks;
    }

    QString m_folder;
};

// Sizes that a few bytes claim are weighed against the budget before
// anything is allocated: even without a limit nothing of them is asked
// for (the sanitizer's allocator would stop the process), and a file
// within the budget but past the memory the process may have is refused
// the same way.
TEST_F(PSDHostileFilesTest, claimedImagesAndPlanesPastTheBudgetAreRefusedBeforeAnyAllocation)
{
    const QByteArray wide16 = psdtest::write(zipLayerFile(30000, 16, 56, emptyZipChannel()));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"56 channels of 16 bits, 30000 × 30000, merged", mergedZipClaim(56, 30000, 16)},
        {"3 channels of 8 bits, 30000 × 30000, merged", mergedZipClaim(3, 30000, 8)},
        {"a layer of 56 channels of 16 bits, 30000 × 30000", wide16},
        {"a layer of its 4 channels of 16 bits, 30000 × 30000",
         psdtest::write(zipLayerFile(30000, 16, 4, emptyZipChannel()))},
    };
    EXPECT_EQ(mergedZipClaim(56, 30000, 16).size(), 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = written("claim.psd", c.bytes);
        ZVDocument document;
        const std::optional<platform::Error> error = open(document, path);
        EXPECT_TRUE(isDamage(error));
        if (zvtest::canLimitAddressSpace()) {
            EXPECT_EQ(openInLimitedChild(path, std::size_t(256) << 20), 0);
        }
    }
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "Within the budget the planes are allocated, which the sanitizer cannot refuse";
    // 20000 × 20000 RGB, 2.8 GB in all, is within the budget.
    const QString withinBudget = written("within.psd", mergedZipClaim(3, 20000, 8));
    EXPECT_EQ(openInLimitedChild(withinBudget, std::size_t(256) << 20), 0);
}

// Channels the layer does not use (3 … 54 in RGB) are neither inflated nor
// kept: 56 channels cost what the four used ones do.
TEST_F(PSDHostileFilesTest, channelsALayerDoesNotUseAreNeverInflated)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's shadow memory and quarantine hide the peak";
    constexpr int kSide = 3000;
    const QByteArray zeros = zipOfZeros(kSide, kSide, 8);
    const QString four = written("four.psd", psdtest::write(zipLayerFile(kSide, 8, 4, zeros)));
    const QString all = written("all.psd", psdtest::write(zipLayerFile(kSide, 8, 56, zeros)));
    // Both open with the one layer's pixels.
    for (const QString& path : {four, all}) {
        ZVDocument document;
        ASSERT_FALSE(open(document, path));
        ASSERT_EQ(document.magickWand().orderedLayersList().size(), 1u);
        EXPECT_EQ(document.magickWand().orderedLayersList().front()->layerSize(), (platform::Size{kSide, kSide}));
    }
    const std::vector<std::size_t> peaks = peaksOfOpening({four, all});
    if (peaks.empty())
        GTEST_SKIP() << "The kernel does not reset the peak resident size";
    ASSERT_EQ(peaks.size(), 2u);
    // The four planes and the pixels are 72 MB; the 52 unused planes 468 MB more.
    EXPECT_GT(peaks[0], std::size_t(kSide) * kSide * 4);
    EXPECT_LT(double(peaks[1]), 1.25 * double(peaks[0])) << peaks[0] << " and " << peaks[1] << " bytes";
}

// The layer tree is walked recursively: nesting is bounded. A file nested
// to the bound opens, flattens and saves (also in the sanitizer tree, whose
// frames are largest); one level more is refused.
TEST_F(PSDHostileFilesTest, groupsNestedPastTheBoundAreRefusedAndToTheBoundOpenFlattenAndSave)
{
    RendererInstalled renderer;
    const auto nested = [](int depth) {
        psdtest::File file = psdtest::rgbFile(1, 1);
        for (int level = 0; level < depth; ++level)
            file.layers.push_back(psdtest::groupStart());
        file.layers.push_back(psdtest::solidLayer("pixel", {0, 0, 1, 1}, 10, 20, 30));
        for (int level = depth; level > 0; --level)
            file.layers.push_back(psdtest::groupRecord("level " + std::to_string(level)));
        return psdtest::write(file);
    };
    const int bound = opensave::psd::kMaximumGroupNesting;
    {
        ZVDocument document;
        EXPECT_TRUE(isDamage(open(document, written("past.psd", nested(bound + 1)))));
    }
    ZVDocument document;
    ASSERT_FALSE(open(document, written("bound.psd", nested(bound))));
    IMMagickWand& model = document.magickWand();
    ASSERT_EQ(model.orderedLayersList().size(), std::size_t(bound) + 1);
    EXPECT_EQ(model.orderedLayersList().back()->childLevel(), bound + 1);

    const auto flattened = model.mergeLayers(model.rootLayer()->sublayers(), true);
    ASSERT_TRUE(flattened);
    const auto* pixel = static_cast<const std::uint8_t*>(flattened->layerPixelsHolder()->_imageBuffer()->bytes());
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{30, 20, 10, 255}));

    for (const auto& [file, uti, type] : {std::tuple{"saved.psd", "com.adobe.photoshop-image", "PSD"},
                                          std::tuple{"saved.png", "public.png", "PNG"}}) {
        SCOPED_TRACE(type);
        document.magickWandOpenSave().setZVDocumentToUse(&document);
        platform::Error error;
        EXPECT_TRUE(document.magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(m_folder + "/" + file),
                                                                      QString::fromLatin1(uti), type, &error))
            << error.localizedDescription().toStdString();
        document.magickWandOpenSave().setZVDocumentToUse(nullptr);
    }
    ZVDocument reopened;
    ASSERT_FALSE(open(reopened, m_folder + "/saved.psd"));
    EXPECT_EQ(reopened.magickWand().orderedLayersList().size(), std::size_t(bound) + 1);
}

// Layers are bounded by the format's layer count and the budget, not by
// the flat readers' page cap: 5001 layers with their masks are 10002 images.
TEST_F(PSDHostileFilesTest, thousandsOfMaskedLayersOpenWithAllTheirMasks)
{
    constexpr int kLayers = 5001;
    psdtest::File file = psdtest::rgbFile(1, 1);
    psdtest::Layer layer = psdtest::solidLayer("one", {0, 0, 1, 1}, 1, 2, 3);
    layer.mask = psdtest::Mask{{0, 0, 1, 1}, 0, 0};
    layer.channels.push_back({-2, {200}});
    file.layers.assign(kLayers, layer);
    ZVDocument document;
    ASSERT_FALSE(open(document, written("many.psd", psdtest::write(file))));
    const IMMagickWand::LayerList layers = document.magickWand().orderedLayersList();
    ASSERT_EQ(layers.size(), std::size_t(kLayers));
    int masks = 0;
    for (const IMBaseLayer::Pointer& opened : layers)
        if (const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(opened.get());
            maskable && maskable->layerMask())
            ++masks;
    EXPECT_EQ(masks, kLayers);
}

// A record that claims pixels and lists no colour channel holds nothing:
// it is damage, found before its 3.6 GB are allocated.
TEST_F(PSDHostileFilesTest, aLayerOfPixelsWithoutAColourChannelIsRefused)
{
    psdtest::File file = psdtest::rgbFile(1, 1);
    psdtest::Layer empty;
    empty.rect = {0, 0, 30000, 30000};
    file.layers = {empty};
    const QByteArray bytes = psdtest::write(file);
    EXPECT_LT(bytes.size(), 128);
    const QString path = written("nothing.psd", bytes);
    ZVDocument document;
    EXPECT_TRUE(isDamage(open(document, path)));

    // An alpha channel alone is no colour either.
    psdtest::File alphaOnly = psdtest::rgbFile(1, 1);
    psdtest::Layer alpha;
    alpha.rect = {0, 0, 2, 2};
    alpha.channels = {{-1, psdtest::filled(2, 2, 255)}};
    alphaOnly.layers = {alpha};
    ZVDocument other;
    EXPECT_TRUE(isDamage(open(other, written("alpha.psd", psdtest::write(alphaOnly)))));

    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "The sanitizer's shadow memory hides the peak";
    const std::vector<std::size_t> peaks = peaksOfOpening({path});
    if (peaks.empty())
        GTEST_SKIP() << "The kernel does not reset the peak resident size";
    EXPECT_LT(peaks.front(), std::size_t(32) << 20);
}

} // namespace

}  // namespace PSDHostileFilesTest
