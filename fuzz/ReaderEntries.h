#pragma once

// The image readers' entries, as their fuzz targets and the regression test of
// the findings call them (zvfuzz::Entry).

#include "FuzzChecks.h"
#include "InputRepairs.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/PSDFormat.h"
#include "opensave/ZVMFormat.h"
#include "opensave/ZVOS_FileManager.h"

#include <QUrl>

#include <vector>

namespace zvfuzz {

// A flat image straight into its reader.
template <auto reader>
bool readFlat(const std::uint8_t* data, std::size_t size)
{
    const std::optional<opensave::DecodedPages> pages = reader(bytesOf(data, size));
    checkPages(pages);
    return pages.has_value();
}

// A JPEG as the file manager decodes it, red first and at full size.
inline std::optional<opensave::DecodedPages> readWholeJPEG(opensave::FileBytes file) { return opensave::readJPEG(file); }

// Every chunk's CRC made right first.
inline bool readRepairedPNG(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    fixPNGChecksums(file);
    return readFlat<opensave::readPNG>(file.data(), file.size());
}

// A Photoshop file, with a delegate that takes every layer.
inline bool readPSD(const std::uint8_t* data, std::size_t size)
{
    CheckingDelegate delegate;
    const std::optional<platform::Error> error
        = opensave::psd::readFile(bytesOf(data, size), QStringLiteral("fuzz.psd"), delegate);
    // A refused file hands over nothing.
    ZV_FUZZ_CHECK(!error || delegate.handedOver == 0);
    return !error;
}

// A layered file, every chunk's checksum and the end chunk made right first.
inline bool readRepairedZVM(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    fixZVMChecksums(file);
    CheckingDelegate delegate;
    const std::optional<platform::Error> error
        = opensave::zvm::readFile(bytesOf(file.data(), file.size()), QStringLiteral("fuzz.zvm"), delegate);
    ZV_FUZZ_CHECK(!error || delegate.handedOver == 0);
    return !error;
}

// Any file through format detection and the file manager, which picks the
// reader by the bytes and hands every page to the delegate. Needs a GUI
// application (PDF pages are drawn).
inline bool openWithFileManager(const std::uint8_t* data, std::size_t size)
{
    const opensave::FileFormat format = opensave::detectFormat(bytesOf(data, size));
    ZV_FUZZ_CHECK(format >= opensave::FileFormat::unknown && format <= opensave::FileFormat::psd);
    const QString path = scratchFile(QStringLiteral("detection"), data, size);
    CheckingDelegate delegate;
    std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initWithDelegate(&delegate);
    const std::optional<platform::Error> error = manager->openFileAtURL(QUrl::fromLocalFile(path));
    manager->cleanupOpenSaveManagers();
    // The pages of a PDF before a damaged one are documents already.
    ZV_FUZZ_CHECK(!error || error->code() == 10004 || delegate.handedOver == 0 || format == opensave::FileFormat::pdf);
    return !error;
}

} // namespace zvfuzz
