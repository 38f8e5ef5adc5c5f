// What the fuzz targets found, in the sanitizer tree: every file in
// tests/data/fuzz/<target>/ goes through that target's reader again. A file
// whose name starts with "refused" must be refused; any other must be refused
// or give well-formed premultiplied pages.

#include "../../fuzz/InputRepairs.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/PSDFormat.h"
#include "opensave/ZVMFormat.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>

namespace {

using Bytes = std::vector<std::uint8_t>;

void expectWellFormed(const opensave::DecodedPages& pages, const std::string& what)
{
    ASSERT_FALSE(pages.empty()) << what;
    for (const opensave::DecodedPage& page : pages) {
        ASSERT_NE(page.pixels, nullptr) << what;
        ASSERT_GE(page.width, 1u) << what;
        ASSERT_GE(page.height, 1u) << what;
        ASSERT_GE(page.rowBytes, page.width * 4) << what;
        for (std::size_t y = 0; y < page.height; ++y) {
            const std::uint8_t* row = page.pixels.get() + y * page.rowBytes;
            for (std::size_t x = 0; x < page.width; ++x) {
                const std::uint8_t* pixel = row + x * 4;
                ASSERT_LE(std::max({pixel[0], pixel[1], pixel[2]}), pixel[3])
                    << what << ": pixel " << x << ", " << y;
            }
        }
    }
}

// A layered or Photoshop file: refused, or opened without a fault.
class TakingDelegate : public ZVOS_OpenSaveDelegate {
public:
    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t, std::uint64_t, std::uint64_t, ZVOS_PixelsBuffer,
                                        const QByteArray&, const QVariantMap&, bool, bool) override
    {
        return std::nullopt;
    }
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size, float, int, std::uint32_t, ZVOS_PixelsBuffer,
                                             const QVariantMap&, const QString&) override
    {
        return std::nullopt;
    }
    LoadAnswer ZVOS_ZVM_AddImageLayer_Name(ZVOS_ZVMLayerInfo&) override { return std::nullopt; }
    LoadAnswer ZVOS_ZVM_AddGroupLayer_Name(ZVOS_ZVMLayerInfo&) override { return std::nullopt; }
    LoadAnswer ZVOS_ZVM_AddTextLayer_Name(ZVOS_ZVMLayerInfo&, const ZVOS_ZVMTextLayerInfo&) override
    {
        return std::nullopt;
    }
    LoadAnswer ZVOS_ZVM_AddMask_Name(const QString&, platform::Size, platform::Point, const QString&, int,
                                     std::int64_t, ZVOS_PixelsBuffer) override
    {
        return std::nullopt;
    }
    LoadAnswer ZVOS_ZVM_LoadRulersInfo(const ZVOS_ZVMRulersInfo&) override { return std::nullopt; }
    LoadAnswer ZVOS_ZVM_LoadImage_ofImageSize(platform::Size, float, int, float, const QByteArray&, platform::Rect,
                                              const QList<qint64>&, platform::Rect, const QList<qint64>&,
                                              platform::Rect, const QStringList&, const QVariantMap&,
                                              const QVariantMap&) override
    {
        return std::nullopt;
    }
    bool ZVOSF_Open_PSD_StartNewGroup() override { return true; }
    LoadAnswer ZVOS_PSD_AddLayerWithSize(ZVOS_PSDLayerRecord&) override { return std::nullopt; }
    LoadAnswer ZVOS_PSD_AddLayerGroupWithSize(ZVOS_PSDLayerRecord&, bool) override { return std::nullopt; }
    LoadAnswer ZVOSF_Open_PSD_LoadImage_Size(platform::Size, float, int, const QByteArray&, const QVariantMap&,
                                             const QStringList&, const QVariantList&, bool, bool) override
    {
        return std::nullopt;
    }
};

// Whether the reader took the file; its pages checked on the way.
using Entry = std::function<bool(Bytes& file, const std::string& what)>;

bool flatPages(std::optional<opensave::DecodedPages> pages, const std::string& what)
{
    if (pages)
        expectWellFormed(*pages, what);
    return pages.has_value();
}

template <auto reader>
bool flat(Bytes& file, const std::string& what)
{
    return flatPages(reader(opensave::FileBytes(file.data(), file.size())), what);
}

} // namespace

TEST(RegressionFilesFuzz, EveryFindingReadsAgainAsItShould)
{
    const std::map<QString, Entry> entries{
        {QStringLiteral("jpeg"), [](Bytes& file, const std::string& what) {
             return flatPages(opensave::readJPEG({file.data(), file.size()}), what);
         }},
        {QStringLiteral("png"), [](Bytes& file, const std::string& what) {
             zvfuzz::fixPNGChecksums(file);
             return flatPages(opensave::readPNG({file.data(), file.size()}), what);
         }},
        {QStringLiteral("tiff"), flat<opensave::readTIFF>},
        {QStringLiteral("gif"), flat<opensave::readGIF>},
        {QStringLiteral("webp"), flat<opensave::readWebP>},
        {QStringLiteral("bmp"), flat<opensave::readBMP>},
        {QStringLiteral("psd"), [](Bytes& file, const std::string&) {
             TakingDelegate delegate;
             return !opensave::psd::readFile({file.data(), file.size()}, QStringLiteral("finding.psd"), delegate);
         }},
        {QStringLiteral("zvm"), [](Bytes& file, const std::string&) {
             zvfuzz::fixZVMChecksums(file);
             TakingDelegate delegate;
             return !opensave::zvm::readFile({file.data(), file.size()}, QStringLiteral("finding.zvm"), delegate);
         }},
    };
    const QDir root(zvtest::sourceDir() + QStringLiteral("/tests/data/fuzz"));
    int files = 0;
    for (const auto& [target, entry] : entries) {
        const QDir folder(root.filePath(target));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            const std::string what = (target + QLatin1Char('/') + name).toStdString();
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << what;
            const QByteArray bytes = file.readAll();
            Bytes copy(bytes.begin(), bytes.end());
            const bool taken = entry(copy, what);
            if (name.startsWith(QStringLiteral("refused")))
                EXPECT_FALSE(taken) << what;
            ++files;
        }
    }
    // The first findings are there: the folder was found.
    EXPECT_GE(files, 2);
}
