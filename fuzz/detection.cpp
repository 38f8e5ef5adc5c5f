// Any file through format detection and the file manager, which picks the
// reader by the bytes and hands every page to the delegate.

#include "FuzzChecks.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/ZVOS_FileManager.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <unistd.h>

namespace {

QString scratchPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/zv-fuzz-detection-%1").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zvfuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const opensave::FileFormat format = opensave::detectFormat(zvfuzz::bytesOf(data, size));
    ZV_FUZZ_CHECK(format >= opensave::FileFormat::unknown && format <= opensave::FileFormat::psd);
    {
        QFile file(scratchPath());
        ZV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ZV_FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    zvfuzz::CheckingDelegate delegate;
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(&delegate);
    const std::optional<platform::Error> error = manager->openFileAtURL(QUrl::fromLocalFile(scratchPath()));
    manager->cleanupOpenSaveManagers();
    // The pages of a PDF before a damaged one are documents already.
    ZV_FUZZ_CHECK(!error || error->code() == 10004 || delegate.handedOver == 0 || format == opensave::FileFormat::pdf);
    return 0;
}
