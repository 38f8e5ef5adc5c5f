// The peak memory of opening a generated photo (6000 × 4000 and 10000 × 8000;
// JPEG, PNG, TIFF, WebP) into a document's image model. Each open runs in a
// child process of its own that opens one file and exits, so one open's
// memory never shows in another's. The child reports its peak resident size
// (VmHWM); the same child opening a 1 × 1 file of the format is subtracted,
// and what is left is printed as a multiple of the pixels' own size, width ×
// height × 4. One copy of the pixels is 1; the target is 1.25 or less.
//
//   bench_open_memory                 the table
//   bench_open_memory --open FILE     the child: opens FILE, prints VmHWM in KiB

#include "document/IMMagickWandOpenSave.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"

#include "opensave/GeneratedPhoto.h"
#include "opensave/GeneratedPhotoFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr double kTarget = 1.25;
// The least of a few runs: the peak can only be raised by what else the
// system does at the time.
constexpr int kRuns = 3;

std::optional<long> peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return std::nullopt;
}

int openOneFile(const QString& path)
{
    IMMagickWand model;
    IMMagickWandOpenSave openSave(model);
    platform::Error error;
    if (!openSave.openFileAtURL(QUrl::fromLocalFile(path), QString(), &error) || !model.rootLayer()
        || model.rootLayer()->sublayers().size() != 1)
        return 1;
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.rootLayer()->sublayers().front());
    if (!layer || !layer->layerPixelsHolder()->_imageBuffer())
        return 1;
    const std::optional<long> peak = peakResidentKiB();
    if (!peak)
        return 1;
    std::printf("%ld\n", *peak);
    return 0;
}

std::optional<long> childPeakKiB(const QString& path)
{
    std::optional<long> least;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return std::nullopt;
        bool isNumber = false;
        const long peak = child.readAllStandardOutput().trimmed().toLong(&isNumber);
        if (!isNumber)
            return std::nullopt;
        least = least ? std::min(*least, peak) : peak;
    }
    return least;
}

using Writer = void (*)(const std::vector<std::uint8_t>&, std::size_t, std::size_t, const QString&);

struct Format {
    const char* name;
    const char* extension;
    Writer write;
};

const Format kFormats[] = {
    {"JPEG", "jpg", generatedphoto::writeJPEG},
    {"PNG", "png", generatedphoto::writePNG},
    {"TIFF", "tif", generatedphoto::writeTIFF},
    {"WebP", "webp", generatedphoto::writeWebP},
};

struct Size {
    std::size_t width;
    std::size_t height;
};

int printTable()
{
    QTemporaryDir folder;
    const std::vector<std::uint8_t> onePixel{120, 130, 140};
    const Size sizes[] = {{generatedphoto::kWidth, generatedphoto::kHeight}, {10000, 8000}};

    std::printf("Peak resident memory of one open, over the open of a 1 x 1 file, as a multiple of width x height x 4"
                " (target %.2f or less)\n",
                kTarget);
    std::printf("  %-6s %-13s %12s %12s %9s\n", "format", "size", "file MiB", "peak MiB", "multiple");
    bool allWithinTarget = true;
    for (const Size& size : sizes) {
        const std::vector<std::uint8_t> rgb = generatedphoto::photo(3, size.width, size.height);
        for (const Format& format : kFormats) {
            const QString base = folder.filePath(QStringLiteral("one.") + QLatin1String(format.extension));
            const QString photo = folder.filePath(QStringLiteral("photo.") + QLatin1String(format.extension));
            format.write(onePixel, 1, 1, base);
            format.write(rgb, size.width, size.height, photo);
            const std::optional<long> basePeak = childPeakKiB(base);
            const std::optional<long> photoPeak = childPeakKiB(photo);
            const QString sizeName = QStringLiteral("%1 x %2").arg(size.width).arg(size.height);
            if (!basePeak || !photoPeak) {
                std::printf("  %-6s %-13s the open failed\n", format.name, qPrintable(sizeName));
                allWithinTarget = false;
                continue;
            }
            const double pixelBytes = double(size.width) * double(size.height) * 4;
            const double over = double(*photoPeak - *basePeak) * 1024;
            const double multiple = over / pixelBytes;
            allWithinTarget = allWithinTarget && multiple <= kTarget;
            std::printf("  %-6s %-13s %12.1f %12.1f %9.3f\n", format.name, qPrintable(sizeName),
                        double(QFile(photo).size()) / (1 << 20), over / (1 << 20), multiple);
            QFile::remove(photo);
        }
    }
    std::printf("%s\n", allWithinTarget ? "All within the target." : "Some are over the target.");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openOneFile(QString::fromLocal8Bit(argv[2]));
    return printTable();
}
