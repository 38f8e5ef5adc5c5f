// Exporting slices for the web, one thread: 40 slices of the five formats
// (each but the top ones partly covered, so most are written in parts) from
// a 4000 × 3000 document of a generated photo into a folder, timed to the
// last rename; beside the bare encoders of the web optimisers encoding the
// same part rectangles, rendered the same way, and writing each file into
// the same folder with a sync.

#include "SliceBenchSupport.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace {

using namespace slicebench;

// 8 × 5 slices of 450 × 330 every 400 × 300, the odd columns 100 lower: each
// lies under its right and lower neighbours, which leave it in parts.
const ZVDocumentSlices::SliceList& fortySlices()
{
    static ZVDocumentSlices::SliceList list = [] {
        ZVDocumentSlices::SliceList made;
        for (int i = 0; i < 40; ++i) {
            ZVSliceInfo info;
            info.settings = settingsOfSlice(i);
            info.name = QStringLiteral("slice %1").arg(i);
            made.push_back(fixture().slices->addSliceWithRect(
                {200.0 + (i % 8) * 400, 200.0 + (i / 8) * 300 + (i % 2) * 100, 450, 330}, info, false));
        }
        return made;
    }();
    return list;
}

QTemporaryDir& folder()
{
    static QTemporaryDir made;
    return made;
}

void BM_ExportFortySlices(benchmark::State& state)
{
    const auto& list = fortySlices();
    tbb::task_arena arena(1);
    qsizetype files = 0;
    for (auto _ : state)
        arena.execute([&] { files = fixture().slices->saveSlices(list, folder().path(), false).size(); });
    state.counters["files"] = double(files);
}

bool writeWithSync(const QString& path, const QByteArray& data)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, data.constData(), std::size_t(data.size())) == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

void BM_BareEncodersAndWrites(benchmark::State& state)
{
    const auto& list = fortySlices();
    std::map<const ZVSliceRecord*, int> formatOf;
    for (std::size_t i = 0; i < list.size(); ++i)
        formatOf[list[i].get()] = int(i % 5);
    const std::vector<ZVSlicesController::ExportPart> parts = fixture().slices->exportPartsForSlices(list);
    const ci::ColorSpace space = ZVSlicesController::srgbColorSpace();
    const QDir target(folder().path());
    tbb::task_arena arena(1);
    for (auto _ : state)
        arena.execute([&] {
            for (const ZVSlicesController::ExportPart& part : parts) {
                const int format = formatOf[part.slice.get()];
                std::size_t rowBytes = 0;
                const ZVSlicePixels pixels = fixture().slices->getPixelsForPreviewInRect(part.rect, &rowBytes, &space);
                const BareInput input = bareInput(pixels.buffer, format <= 1 ? 3 : 4);
                if (!writeWithSync(target.filePath(QStringLiteral("bare-") + part.fileName), bareEncode(format, input)))
                    state.SkipWithError("a write failed");
            }
        });
    state.counters["files"] = double(parts.size());
}

BENCHMARK(BM_ExportFortySlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareEncodersAndWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    zvbench::MedianTimesReporter reporter;
    return zvbench::runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
