// Brush collections, read from a file as the brush palette reads them.

#include "FuzzChecks.h"

#include "paint/ZVBrushStore.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/zv-fuzz-brushes-%1.zvbrushes").arg(getpid());
    {
        QFile file(path);
        ZV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ZV_FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    platform::Error error;
    const std::optional<ZVBrushList> brushes = ZVBrushStore::brushesFromFile(path, &error);
    ZV_FUZZ_CHECK(brushes.has_value() || !error.localizedDescription().isEmpty());
    return 0;
}
