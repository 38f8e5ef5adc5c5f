#pragma once

// The check every fuzz target makes of what a reader hands over. A broken
// promise aborts, which libFuzzer records as a finding with its input; the
// regression test of the findings makes the same checks.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#define ZV_FUZZ_CHECK(condition)                                                                        \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);         \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)

namespace zvfuzz {

// An entry feeds one input to a reader, checks what it hands over and
// answers whether it took the input.
using Entry = bool (*)(const std::uint8_t* data, std::size_t size);

// For a target whose reader draws with Qt's painter (PDF pages, gradient
// swatches), from LLVMFuzzerInitialize.
inline void startGuiApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
}

// Kept where the optimiser cannot drop the reads that fill it.
inline volatile std::uint64_t sink = 0;

// Each buffer is read to its end: the address sanitizer sees a byte past it.
inline void readToEnd(const std::uint8_t* bytes, std::size_t length)
{
    std::uint64_t sum = 0;
    for (std::size_t index = 0; index < length; ++index)
        sum += bytes[index];
    sink = sink + sum;
}

// The files scratchFile wrote, removed when the process ends.
struct ScratchFiles {
    QSet<QString> paths;
    ~ScratchFiles()
    {
        for (const QString& path : paths)
            QFile::remove(path);
    }
};
inline ScratchFiles scratchFiles;

// The input as a file, for a reader that takes a path: one file per process
// and name in the temporary folder, written anew for every input.
inline QString scratchFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = QDir::tempPath() + QStringLiteral("/zv-fuzz-%1-%2").arg(getpid()).arg(name);
    scratchFiles.paths.insert(path);
    QFile file(path);
    ZV_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ZV_FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    return path;
}

} // namespace zvfuzz
