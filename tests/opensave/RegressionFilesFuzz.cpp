// What the fuzz targets found, in the sanitizer tree: every file in
// tests/data/fuzz/<target>/ goes through that target's reader again. A file
// whose name starts with "refused" must be refused; any other must be refused
// or give what the fuzz target accepts.

#include "../../fuzz/FuzzChecks.h"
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

namespace RegressionFilesFuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Whether the reader took the file; what it handed over is checked as the
// fuzz targets check it, a broken promise ending the program.
using Entry = std::function<bool(Bytes& file)>;

bool flatPages(const std::optional<opensave::DecodedPages>& pages)
{
    zvfuzz::checkPages(pages);
    return pages.has_value();
}

template <auto reader>
bool flat(Bytes& file)
{
    return flatPages(reader(opensave::FileBytes(file.data(), file.size())));
}

template <auto reader>
bool layered(Bytes& file)
{
    zvfuzz::CheckingDelegate delegate;
    return !reader(opensave::FileBytes(file.data(), file.size()), QStringLiteral("finding"), delegate);
}

} // namespace

TEST(RegressionFilesFuzz, EveryFindingReadsAgainAsItShould)
{
    const std::map<QString, Entry> entries{
        {QStringLiteral("jpeg"), [](Bytes& file) { return flatPages(opensave::readJPEG({file.data(), file.size()})); }},
        {QStringLiteral("png"), [](Bytes& file) {
             zvfuzz::fixPNGChecksums(file);
             return flat<opensave::readPNG>(file);
         }},
        {QStringLiteral("tiff"), flat<opensave::readTIFF>},
        {QStringLiteral("gif"), flat<opensave::readGIF>},
        {QStringLiteral("webp"), flat<opensave::readWebP>},
        {QStringLiteral("bmp"), flat<opensave::readBMP>},
        {QStringLiteral("psd"), layered<opensave::psd::readFile>},
        {QStringLiteral("zvm"), [](Bytes& file) {
             zvfuzz::fixZVMChecksums(file);
             return layered<opensave::zvm::readFile>(file);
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
            SCOPED_TRACE(what);
            const bool taken = entry(copy);
            if (name.startsWith(QStringLiteral("refused")))
                EXPECT_FALSE(taken) << what;
            ++files;
        }
    }
    // The first findings are there: the folder was found.
    EXPECT_GE(files, 2);
}

}  // namespace RegressionFilesFuzz
