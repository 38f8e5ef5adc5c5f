// Gradient libraries read from a file, and the gradient pasteboard entry.
// The first byte says which of the two the rest is.

#include "FuzzChecks.h"

#include "paint/TinctGradient.h"
#include "paint/TinctGradientMimeData.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

void exercise(const TinctGradient& gradient)
{
    gradient.colorAtValue(0.5f);
    gradient.copy()->plistRepresentation();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zvfuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        TinctGradientMimeData pasteboard;
        pasteboard.setData(TinctGradient::PasteboardType, rest);
        if (const TinctGradient::Pointer gradient = TinctGradient::gradientWithPasteboard(&pasteboard))
            exercise(*gradient);
        return 0;
    }
    static const QString path = QDir::tempPath() + QStringLiteral("/zv-fuzz-gradients-%1.zvg").arg(getpid());
    {
        QFile file(path);
        ZV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ZV_FUZZ_CHECK(file.write(rest) == rest.size());
    }
    for (const TinctGradient::Pointer& gradient : TinctGradient::gradientsWithContentsOfLibraryFile(path))
        exercise(*gradient);
    return 0;
}
