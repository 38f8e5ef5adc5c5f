// Reading a version 6 ABR file of 50 packed 2000 x 2000 samples through the
// reader, beside libtiff decoding the same run-length rows from a grey TIFF
// of 50 pages with PackBits compression. Both files are written before any
// timing; each side maps its file, decodes every sample into memory of its
// own and lets it go. Then the pairing of samples with presets: files of
// 4,000 and of 32,000 one-pixel samples, computed and sampled presets by
// turns, whose read should take eight times as long, not 64 (a walk through
// the presets for each sample).

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include "paint/ZVABRReader.h"
#include "support/MedianTimesReporter.h"

#include "ABRFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2000;
constexpr int kSamples = 50;

// A soft round tip with a grainy rim: runs inside and outside, changing
// bytes across the rim; each sample a little different.
QByteArray tipPixels(int seed)
{
    QByteArray grey(kSide * kSide, '\0');
    const double radius = 700 + 4 * seed;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double distance = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0);
            const double rim = std::clamp((radius + 120 - distance) / 240, 0.0, 1.0);
            const int grain = rim > 0 && rim < 1 ? ((x * 7 + y * 13 + seed) % 9) : 0;
            grey[y * kSide + x] = char(std::clamp(int(rim * 240) + grain, 0, 255));
        }
    return grey;
}

struct Files {
    QTemporaryDir folder;
    QString abr;
    QString tiff;
    qint64 abrBytes = 0;
};

// The same packed rows in both files: libtiff takes them as raw strips.
const Files& files()
{
    // Destroyed at exit, which removes the folder.
    static const std::unique_ptr<Files> made = [] {
        auto written = std::make_unique<Files>();
        written->abr = QDir(written->folder.path()).filePath("Tips.abr");
        written->tiff = QDir(written->folder.path()).filePath("Tips.tif");
        abrfile::Version6 abr{1, {}, {}, false};
        TIFF* tiff = TIFFOpen(written->tiff.toLocal8Bit().constData(), "w");
        for (int sample = 0; sample < kSamples; ++sample) {
            abrfile::Tip tip{0, 0, kSide, kSide, tipPixels(sample), true, {}, {}};
            QByteArray code;
            for (int y = 0; y < kSide; ++y)
                code += abrfile::packBits(reinterpret_cast<const std::uint8_t*>(tip.grey.constData()) + y * kSide, kSide);
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kSide);
            TIFFWriteRawStrip(tiff, 0, code.data(), code.size());
            TIFFWriteDirectory(tiff);
            abr.samples.push_back(std::move(tip));
        }
        TIFFClose(tiff);
        QFile file(written->abr);
        file.open(QIODevice::WriteOnly);
        written->abrBytes = file.write(abrfile::version6(abr));
        return written;
    }();
    return *made;
}

void ours(benchmark::State& state)
{
    const Files& written = files();
    for (auto _ : state) {
        ZVABRReader reader;
        if (!reader.readFile(written.abr) || reader.brushes().size() != kSamples) {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(reader.brushes().back().value("data").toByteArray().constData());
        reader.clearBrushes();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSamples) * kSide * kSide);
}

// `count` one-pixel samples and as many presets, computed and sampled by turns.
QString pairingFile(int count)
{
    static QTemporaryDir folder;
    abrfile::Version6 made(1, {}, {}, true);
    for (int i = 0; i < count; ++i) {
        abrfile::Tip sample = abrfile::tip(1, 1);
        sample.grey[0] = char(i % 251);
        made.samples.push_back(sample);
        made.presets.push_back({i % 2 == 0, double(i + 1), 50, 25});
    }
    const QString path = QDir(folder.path()).filePath(QStringLiteral("%1.abr").arg(count));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(abrfile::version6(made));
    return path;
}

void pairing(benchmark::State& state, int count)
{
    const QString path = pairingFile(count);
    for (auto _ : state) {
        ZVABRReader reader;
        if (!reader.readFile(path) || reader.brushes().empty()) {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(reader.brushes().size());
    }
}

void libtiff(benchmark::State& state)
{
    const Files& written = files();
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(written.tiff.toLocal8Bit().constData(), "r");
        std::vector<std::unique_ptr<std::uint8_t[]>> pages;
        do {
            auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(kSide) * kSide);
            if (TIFFReadEncodedStrip(tiff, 0, pixels.get(), tmsize_t(kSide) * kSide) != tmsize_t(kSide) * kSide) {
                state.SkipWithError("a page was not decoded");
                break;
            }
            pages.push_back(std::move(pixels));
        } while (TIFFReadDirectory(tiff));
        TIFFClose(tiff);
        if (pages.size() != kSamples)
            state.SkipWithError("pages are missing");
        benchmark::DoNotOptimize(pages.back().get());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSamples) * kSide * kSide);
}

} // namespace

int main(int argc, char** argv)
{
    files(); // written once, before any timing
    using Run = void (*)(benchmark::State&);
    const std::pair<const char*, Run> runs[] = {{"ours/abr-read-file", ours}, {"libtiff/packbits", libtiff}};
    for (const auto& [name, function] : runs)
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    for (const int count : {4000, 32000})
        benchmark::RegisterBenchmark(("ours/pairing-" + std::to_string(count)).c_str(),
                                     [count](benchmark::State& state) { pairing(state, count); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);

    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nABR file of %d packed %d x %d samples (%.1f MB), median times:\n", kSamples, kSide, kSide,
                double(files().abrBytes) / 1e6);
    reporter.printRatio("ours/libtiff (target at most 1.2)", "ours/abr-read-file", "libtiff/packbits");
    reporter.printRatio("pairing, 32,000 samples / 4,000 (linear: about 8; a walk: 64)", "ours/pairing-32000",
                        "ours/pairing-4000");
    return 0;
}
