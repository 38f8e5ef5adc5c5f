/*
 * Turns an ABR file into brush dictionaries, and a failed read into a platform::Error. readFile
 * opens the file and hands its bytes to abr::readAbr with the reader itself as delegate; the two
 * callbacks append records to m_brushes, and the returned count and fault decide the outcome.
 * readFile does not empty the list first, so records of several files pile up until clearBrushes.
 */
#include "paint/ZVABRReader.h"

#include "opensave/MappedFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QByteArray>
#include <QFileInfo>

namespace {

platform::Error readError(const QString& path, ZVABRReaderErrorCode code, const QString& reason)
{
    return platform::Error(
        ZVABRReaderErrorDomain, code,
        {{platform::Error::LocalizedDescriptionKey,
          ZVLocalizedString("\u201c%1\u201d cannot be read as brushes: %2.").arg(QFileInfo(path).fileName(), reason)},
         {platform::Error::LocalizedFailureReasonKey, reason},
         {platform::Error::FilePathKey, path}});
}

platform::Error errorForFault(const QString& path, const abr::Fault& fault)
{
    switch (fault.kind) {
    case abr::Fault::NotAnABRFile:
        return readError(path, ZVABRReaderNotABRFileError,
                         ZVLocalizedString("it is not an ABR file (%1)").arg(fault.what));
    case abr::Fault::UnreadVersion:
        return readError(path, ZVABRReaderVersionError,
                         ZVLocalizedString("version %1 is not read").arg(fault.version));
    // Leaves the switch for the return below, which also catches a kind outside the three cases.
    case abr::Fault::Damaged: break;
    }
    return readError(path, ZVABRReaderDamagedError,
                     ZVLocalizedString("it is damaged at offset %1: %2").arg(fault.offset).arg(fault.what));
}

} // namespace

void ZVABRReader::didReadBrushData(const std::uint8_t* data, QSizeF size, std::int32_t brushIndex,
                                   const std::optional<QVariantMap>& userInfo)
{
    // No samples: the empty braces pass a null QByteArray, so the record gets a size but no
    // "data".
    if (!data) {
        didReadDecodedBrushData({}, size, brushIndex, userInfo);
        return;
    }
    // This constructor copies, so the caller's buffer need not outlive the call, but it must hold
    // width × height bytes: 40 × 30 reads 1200.
    didReadDecodedBrushData(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size.width()) * qsizetype(size.height())), size,
        brushIndex, userInfo);
}

void ZVABRReader::didReadDecodedBrushData(QByteArray pixels, QSizeF size, std::int32_t,
                                          const std::optional<QVariantMap>& userInfo)
{
    QVariantMap record{{QStringLiteral("size"), size}};
    // Tests for null, not for empty: a non-null array of zero bytes still gets its "data" entry.
    if (!pixels.isNull())
        record.insert(QStringLiteral("data"), std::move(pixels));
    if (userInfo)
        record.insert(QStringLiteral("userInfo"), *userInfo);
    m_brushes.push_back(std::move(record));
}

bool ZVABRReader::readFile(const QString& path, platform::Error* error)
{
    // Logs even when the caller passed no error to fill, and returns false so that each failure is
    // a single return.
    const auto refuse = [&](const platform::Error& reason) {
        ZV_LOG(reason.localizedDescription());
        if (error)
            *error = reason;
        return false;
    };

    opensave::MappedFile file;
    if (!file.open(path))
        return refuse(readError(path, ZVABRReaderCannotOpenError, ZVLocalizedString("it cannot be opened")));
    if (file.bytes().empty())
        return refuse(readError(path, ZVABRReaderNotABRFileError, ZVLocalizedString("it is empty")));

    // The list may already hold brushes of an earlier file, so success is judged by growth, not by
    // the list being non-empty.
    const std::size_t before = m_brushes.size();
    abr::Fault fault;
    const std::uint32_t count = abr::readAbr(file.bytes(), this, &fault);
    // A fault shows by its text or its version being set; with both empty, a count of 0 falls
    // through to the no-brush error.
    if (count == 0 && (!fault.what.isEmpty() || !fault.version.isEmpty()))
        return refuse(errorForFault(path, fault));
    if (count == 0 || m_brushes.size() == before)
        return refuse(readError(path, ZVABRReaderNoBrushError, ZVLocalizedString("it holds no brush that can be read")));
    return true;
}
