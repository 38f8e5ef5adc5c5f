#include "opensave/ZVOS_FileManager.h"

#include "opensave/FlatImageReaders.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>

namespace {

using opensave::DecodedPage;
using opensave::DecodedPages;
using opensave::FileFormat;

// The file's bytes, mapped when the system allows it, else read.
class FileContents {
public:
    bool open(const QString& path)
    {
        m_file.setFileName(path);
        if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        if (size == 0)
            return true;
        m_mapped = m_file.map(0, size);
        if (m_mapped != nullptr) {
            m_bytes = {m_mapped, std::size_t(size)};
            return true;
        }
        m_read = m_file.readAll();
        if (m_read.size() != size)
            return false;
        m_bytes = {reinterpret_cast<const std::uint8_t*>(m_read.constData()), std::size_t(m_read.size())};
        return true;
    }

    opensave::FileBytes bytes() const { return m_bytes; }

private:
    QFile m_file;
    uchar* m_mapped = nullptr;
    QByteArray m_read;
    opensave::FileBytes m_bytes;
};

std::optional<DecodedPages> readFlatImage(FileFormat format, opensave::FileBytes bytes)
{
    switch (format) {
    case FileFormat::jpeg:
        return opensave::readJPEG(bytes);
    case FileFormat::png:
        return opensave::readPNG(bytes);
    case FileFormat::tiff:
        return opensave::readTIFF(bytes);
    case FileFormat::gif:
        return opensave::readGIF(bytes);
    case FileFormat::webp:
        return opensave::readWebP(bytes);
    case FileFormat::bmp:
        return opensave::readBMP(bytes);
    case FileFormat::pdf:
    case FileFormat::unknown:
        break;
    }
    return std::nullopt;
}

// A page's size and row length must describe its buffer before the delegate
// adopts it; the readers allocate their own, so this holds unless one is wrong.
bool holdsItsPixels(const DecodedPage& page)
{
    return page.pixels && opensave::isAcceptableSize(page.width, page.height) && page.rowBytes >= page.width * 4
        && page.rowBytes % 4 == 0;
}

} // namespace

std::unique_ptr<ZVOS_FileManager> ZVOS_FileManager::initWithDelegate(ZVOS_OpenSaveDelegate* delegate)
{
    return std::make_unique<ZVOS_FileManager>(ConstructionKey(), delegate);
}

ZVOS_FileManager::ZVOS_FileManager(ConstructionKey, ZVOS_OpenSaveDelegate* delegate)
    : m_delegate(delegate)
{
    ZV_ASSERT(delegate != nullptr, "A file manager needs a delegate.");
}

std::optional<platform::Error> ZVOS_FileManager::openFileAtURL(const QUrl& url)
{
    namespace property = ZVOS_ImageProperty;
    m_openURL = url;
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (m_delegate == nullptr)
        return ZVOS_openError(ZVOSFileUnreadableError, path);
    FileContents contents;
    if (path.isEmpty() || !contents.open(path))
        return ZVOS_openError(ZVOSFileUnreadableError, path.isEmpty() ? url.toString() : path);

    const FileFormat format = opensave::detectFormat(contents.bytes());
    if (format == FileFormat::unknown)
        return ZVOS_openError(ZVOSUnknownFormatError, path);

    if (format == FileFormat::pdf) {
        const QString baseName = QFileInfo(path).completeBaseName();
        std::optional<platform::Error> callbackError;
        const bool read = opensave::readPDF(contents.bytes(), [&](DecodedPage& page, int pageCount) {
            if (!holdsItsPixels(page))
                return false;
            const QString name = pageCount > 1 && !page.name.isEmpty()
                ? QStringLiteral("%1 %2").arg(baseName, page.name)
                : baseName;
            callbackError = m_delegate->ZVOS_LoadNewPDFImageWith_size(
                platform::Size{double(page.width), double(page.height)}, float(opensave::kPDFResolution), 1,
                std::uint32_t(page.rowBytes), std::move(page.pixels), page.properties, name);
            return !callbackError.has_value();
        });
        if (callbackError)
            return callbackError;
        if (!read)
            return ZVOS_openError(ZVOSDamagedImageError, path);
        return ZVOS_openError(ZVOSOpenedInNewDocumentsError, path);
    }

    std::optional<DecodedPages> pages = readFlatImage(format, contents.bytes());
    if (!pages || pages->empty())
        return ZVOS_openError(ZVOSDamagedImageError, path);
    for (const DecodedPage& page : *pages)
        if (!holdsItsPixels(page))
            return ZVOS_openError(ZVOSDamagedImageError, path);

    const qsizetype pageCount = qsizetype(pages->size());
    for (qsizetype index = 0; index < pageCount; ++index) {
        DecodedPage& page = (*pages)[std::size_t(index)];
        if (pageCount > 1) {
            page.properties.insert(property::MultiPageNumber, qint64(index));
            page.properties.insert(property::MultiPageCount, qint64(pageCount));
        }
        std::optional<platform::Error> error = m_delegate->ZVOS_LoadImageWith_width(
            page.width, page.height, page.rowBytes, std::move(page.pixels), page.iccProfile, page.properties,
            page.convertedToGenericRGB, page.fileIsNotRGB);
        if (error)
            return error;
    }
    return std::nullopt;
}

std::optional<platform::Error> ZVOS_FileManager::saveFileToURL(const QUrl& url, const QString& uti,
                                                               const char* magickType)
{
    QVariantMap userInfo{{platform::Error::LocalizedDescriptionKey,
                          ZVLocalizedString("Saving in this format is not available yet.")}};
    if (url.isLocalFile())
        userInfo.insert(ZVOSFilePathKey, url.toLocalFile());
    return platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError, userInfo);
}

void ZVOS_FileManager::cleanupOpenSaveManagers() { m_openURL = QUrl(); }
