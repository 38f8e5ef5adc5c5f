/*
 * Turns a file into delegate callbacks, and delegate answers back into a file. Opening picks a
 * reader by the file's content, checks the decoded pages and moves their pixel buffers to the
 * delegate; the layered and Photoshop readers talk to the delegate themselves. Saving runs the
 * other way: one set of values gathered from the delegate feeds the flat writers and the PDF page,
 * and the finished file takes the target's place at the commit. A manager holds one of two
 * delegates, for full or for quick opens, and the open and save methods meant for the other kind
 * answer an error.
 */
#include "opensave/ZVOS_FileManager.h"

#include "ci/ColorSpace.h"
#include "imagelib/ChannelPermute.h"
#include "opensave/ColorConversion.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/MappedFile.h"
#include "opensave/PSDFormat.h"
#include "opensave/ZVMFormat.h"
#include "opensave/ImageMetadata.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

using opensave::DecodedPage;
using opensave::DecodedPages;
using opensave::FileFormat;

// blueFirst reaches only the JPEG reader, so callers must go by each page's blueGreenRedAlpha flag
// and not by the order they asked for.
std::optional<DecodedPages> readFlatImage(FileFormat format, opensave::FileBytes bytes, bool blueFirst)
{
    switch (format) {
    case FileFormat::jpeg:
        return opensave::readJPEG(bytes, blueFirst);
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
    // These give no pages: openFileAtURL deals with PDF and Photoshop files before it gets here,
    // and a quick open answers them with ZVOSDamagedImageError.
    case FileFormat::pdf:
    case FileFormat::psd:
    case FileFormat::unknown:
        break;
    }
    return std::nullopt;
}

// A page's size and row length must describe its buffer before the delegate
// adopts it; the readers allocate their own, so this holds unless one is wrong.
bool holdsItsPixels(const DecodedPage& page)
{
    // A pixel takes four bytes and a row may be padded by whole pixels: a page 3 wide needs at
    // least 12 bytes a row, 16 pass and 14 do not.
    return page.pixels && opensave::isAcceptableSize(page.width, page.height) && page.rowBytes >= page.width * 4
        && page.rowBytes % 4 == 0;
}

platform::Error saveError(const QUrl& url, const QString& reason)
{
    // A URL that is not local has no path, so its full text stands in, both under "_filePath" and
    // as the source of the name in the message.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError,
                           {{platform::Error::LocalizedDescriptionKey,
                             ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be saved.")
                                 .arg(QFileInfo(path).fileName())},
                            {platform::Error::LocalizedFailureReasonKey, reason},
                            {ZVOSFilePathKey, path}});
}

QString formatNotAvailable(const QByteArray& format)
{
    // The format comes in upper case from saveFileToURL, so these exact comparisons also catch
    // "jp2".
    if (format == "JP2" || format == "JPEG2000")
        return ZVLocalizedString("Saving in JPEG 2000 format is not available.");
    return ZVLocalizedString("Saving in the format \u201c%1\u201d is not available.").arg(QString::fromLatin1(format));
}

// The Export sheet encodes some files itself and hands the result over.
std::optional<platform::Error> copyExistingFile(ZVOS_OpenSaveDelegate& delegate, const QString& path)
{
    // An unimplemented callback and an empty path end alike, in the error below, without an
    // attempt to open anything.
    const QString existing = delegate.ZVOSF_Save_TempExistingFilePath().value_or(QString());
    QFile source(existing);
    if (existing.isEmpty() || !source.open(QIODevice::ReadOnly))
        return saveError(QUrl::fromLocalFile(path), ZVLocalizedString("The exported file could not be read."));
    const QByteArray bytes = source.readAll();
    platform::Error error;
    if (!platform::AtomicFile::writeData(bytes, path, &error))
        return error;
    return std::nullopt;
}

// What a flat writer needs, asked of the delegate in the order of its
// callbacks. The image must be 8-bit with four components and of a size the
// readers would open again.
bool flatImageFromDelegate(ZVOS_OpenSaveDelegate& delegate, const QString& uti, bool needsAlpha,
                           opensave::FlatImageToSave& image)
{
    // The size has no default, so a delegate that gives none stops the save; unanswered depth and
    // component callbacks pass as 8 and 4.
    const std::optional<platform::Size> size = delegate.ZVOSF_Save_ImageSize();
    if (!size || delegate.ZVOSF_Save_BitsPerComponent().value_or(8) != 8
        || delegate.ZVOSF_Save_NumberOfComponents().value_or(4) != 4)
        return false;
    // The comparison is negated so that a NaN side fails it, as 0 or a negative side does. A side
    // of 640.5 is refused because the casts below would cut it to 640.
    if (!(size->width >= 1 && size->height >= 1) || size->width != std::floor(size->width)
        || size->height != std::floor(size->height)
        || !opensave::isAcceptableSize(std::uint64_t(size->width), std::uint64_t(size->height)))
        return false;
    image.width = std::size_t(size->width);
    image.height = std::size_t(size->height);
    // JPEG holds no alpha: the look through every pixel is spared.
    image.hasTransparency = needsAlpha && delegate.ZVOSF_Save_hasTransparency().value_or(true);
    image.iccProfile = delegate.profileToSave();
    // The keywords' block, with the other IPTC texts the document holds.
    opensave::setPropertiesAndMetadata(
        image, delegate.ZVOSF_Save_GetExifIptcDictionaryIncludingOriginalForUTI(uti).value_or(QVariantMap()),
        delegate.ZVOSF_Save_GetIPTCKeywordsData().value_or(QByteArray()));
    // The quality chosen in the Export sheet, else the delegate's; without a
    // choice, a file read from a lossless WebP stays lossless.
    bool hasQuality = false;
    // image.properties is read here and again for the lossless flag, so the call that fills it
    // must come first. An absent key leaves hasQuality false. With a choice of 60, webPQuality is
    // 60 and webPLossless false; without one, the quality is the delegate's or 80, and a true
    // IsLossless in the WebP group sets webPLossless.
    const int chosen = image.properties.value(opensave::kWebPQualityKey).toInt(&hasQuality);
    image.webPQuality = hasQuality ? chosen : delegate.ZVOSF_Save_WebPQuality().value_or(80);
    image.webPLossless = !hasQuality
        && image.properties.value(ZVOS_ImageProperty::WebPDictionary).toMap().value(ZVOS_ImageProperty::WebPIsLossless).toBool();

    // Kept in 64 bits so that the offsets computed from it do not wrap where size_t has 32.
    const std::uint64_t rowLength = std::uint64_t(image.width) * 4;
    // Rows are pulled when the writer asks for them. In an image 100 wide a row is 400 bytes, so 8
    // rows from row 16 are 3200 bytes at offset 6400. A shorter copy or an unimplemented callback
    // makes the read fail. The delegate is captured by reference and must outlive the image.
    image.readRows = [&delegate, rowLength](std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba) {
        const std::uint64_t count = rowLength * rowCount;
        return delegate.ZVOSF_Save_GetPremultipliedRGBABytesToBuffer(rgba, rowLength * firstRow, count).value_or(0)
            == count;
    };
    // A false or missing answer drops whatever the delegate may have stored, so a null buffer
    // tells the caller that no pixels came.
    image.readRGB = [&delegate]() {
        ZVOS_PixelsBuffer rgb;
        if (!delegate.ZVOSF_Save_TIFF_GetBytesOfRGB_IntoBuffer(&rgb).value_or(false))
            rgb.reset();
        return rgb;
    };
    return true;
}

} // namespace

// make_unique needs a public constructor; its ConstructionKey argument, a type that outside code
// cannot name, steers callers to this method.
std::unique_ptr<ZVOS_FileManager> ZVOS_FileManager::initWithDelegate(ZVOS_OpenSaveDelegate* delegate)
{
    return std::make_unique<ZVOS_FileManager>(ConstructionKey(), delegate);
}

// m_quickOpenDelegate stays null here, so QuickOpenImageAtPath on such a manager answers
// ZVOSFileUnreadableError.
ZVOS_FileManager::ZVOS_FileManager(ConstructionKey, ZVOS_OpenSaveDelegate* delegate)
    : m_delegate(delegate)
{
    ZV_ASSERT(delegate != nullptr, "A file manager needs a delegate.");
}

std::unique_ptr<ZVOS_FileManager> ZVOS_FileManager::initQuickOpenWithDelegate(ZVOS_QuickOpenProtocol* delegate)
{
    return std::make_unique<ZVOS_FileManager>(ConstructionKey(), delegate);
}

// m_delegate stays null here, so openFileAtURL and saveFileToURL answer errors on a manager made
// for quick opens.
ZVOS_FileManager::ZVOS_FileManager(ConstructionKey, ZVOS_QuickOpenProtocol* delegate)
    : m_quickOpenDelegate(delegate)
{
    ZV_ASSERT(delegate != nullptr, "A quick open needs a delegate.");
}

// Uses the flat readers of openFileAtURL but keeps just the first page, reworks it in its own
// buffer and hands it over in one call. m_openURL is left alone.
std::optional<platform::Error> ZVOS_FileManager::QuickOpenImageAtPath(const QUrl& url,
                                                                    const ci::ColorSpace& withDestinationCGColorSpace)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    opensave::MappedFile contents;
    // The order of the tests matters: no file is opened without a delegate and a local path.
    // Without a path the error names the URL's text.
    if (m_quickOpenDelegate == nullptr || path.isEmpty() || !contents.open(path))
        return ZVOS_openError(ZVOSFileUnreadableError, path.isEmpty() ? url.toString() : path);
    const FileFormat format = opensave::detectFormat(contents.bytes());
    if (format == FileFormat::unknown)
        return ZVOS_openError(ZVOSUnknownFormatError, path);
    std::optional<DecodedPages> pages = readFlatImage(format, contents.bytes(), true);
    if (!pages || pages->empty() || !holdsItsPixels(pages->front()))
        return ZVOS_openError(ZVOSDamagedImageError, path);
    DecodedPage& page = pages->front();
    // This describes the page's own pixels, not a copy, so the swap and the conversion below work
    // in place and must both be done before the buffer is moved to the delegate.
    const imagelib::BufferDescription buffer = page.description();
    // The conversion and the delegate both expect blue first, so a page in the other order is
    // swapped before either sees it.
    if (!page.blueGreenRedAlpha)
        imagelib::permuteChannels(buffer, buffer, imagelib::kSwapFirstAndThirdChannel);
    // Untagged pixels are taken as sRGB; converted ones are in Generic RGB already.
    QByteArray source = page.convertedToGenericRGB ? ci::ColorSpace::genericRGB().iccProfile()
                                                   : opensave::profileForModel(page.iccProfile, opensave::ColorModel::rgb);
    if (source.isEmpty())
        source = ci::ColorSpace::sRGB().iccProfile();
    // A null colour space asks for no conversion: the pixels keep their values and the delegate
    // receives an empty profile.
    const QByteArray destination =
        withDestinationCGColorSpace.isNull() ? QByteArray() : withDestinationCGColorSpace.iccProfile();
    // The profiles are compared byte for byte, and a match spares a pass over the pixels.
    if (!destination.isEmpty() && source != destination)
        opensave::convertPremultipliedBGRARows(buffer, source, destination);
    // The last argument tells of a conversion made by the reader, not of the one just above.
    m_quickOpenDelegate->ZVOSF_QO_ProcessInfo_bytesBuffer(std::move(page.pixels), std::uint32_t(page.width),
                                                         std::uint32_t(page.height), page.rowBytes, destination,
                                                         page.convertedToGenericRGB);
    return std::nullopt;
}

std::optional<platform::Error> ZVOS_FileManager::openFileAtURL(const QUrl& url)
{
    namespace property = ZVOS_ImageProperty;
    // Stored before the first check, so getOpenURL still answers it after an open that failed,
    // until cleanupOpenSaveManagers runs.
    m_openURL = url;
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (m_delegate == nullptr)
        return ZVOS_openError(ZVOSFileUnreadableError, path);
    opensave::MappedFile contents;
    if (path.isEmpty() || !contents.open(path))
        return ZVOS_openError(ZVOSFileUnreadableError, path.isEmpty() ? url.toString() : path);

    // Tested before detectFormat because none of the formats handled below stands for the layered
    // one.
    if (opensave::zvm::hasSignature(contents.bytes()))
        return opensave::zvm::readFile(contents.bytes(), path, *m_delegate);
    const FileFormat format = opensave::detectFormat(contents.bytes());
    if (format == FileFormat::unknown)
        return ZVOS_openError(ZVOSUnknownFormatError, path);
    if (format == FileFormat::psd)
        return opensave::psd::readFile(contents.bytes(), path, *m_delegate);

    if (format == FileFormat::pdf) {
        const QString baseName = QFileInfo(path).completeBaseName();
        std::optional<platform::Error> callbackError;
        // Pages go to the delegate as they are delivered and are not collected first. The answer
        // is false for a page that fails the check or when the callback answers an error.
        const bool read = opensave::readPDF(contents.bytes(), [&](DecodedPage& page, int pageCount) {
            if (!holdsItsPixels(page))
                return false;
            // With several pages, a page named "2" in report.pdf becomes "report 2"; a single or
            // unnamed page is just "report".
            const QString name = pageCount > 1 && !page.name.isEmpty()
                ? QStringLiteral("%1 %2").arg(baseName, page.name)
                : baseName;
            callbackError = m_delegate->ZVOS_LoadNewPDFImageWith_size(
                platform::Size{double(page.width), double(page.height)}, float(opensave::kPDFResolution), 1,
                std::uint32_t(page.rowBytes), std::move(page.pixels), page.properties, name);
            return !callbackError.has_value();
        });
        // Looked at before the result of the read, so that a page the delegate refused is answered
        // with the delegate's own error and not as a damaged image.
        if (callbackError)
            return callbackError;
        if (!read)
            return ZVOS_openError(ZVOSDamagedImageError, path);
        return ZVOS_openError(ZVOSOpenedInNewDocumentsError, path);
    }

    // The delegate is asked for its preferred order before decoding, since a reader can only save
    // the extra pass while it decodes.
    std::optional<DecodedPages> pages =
        readFlatImage(format, contents.bytes(), m_delegate->ZVOS_takesBlueGreenRedAlphaImages());
    if (!pages || pages->empty())
        return ZVOS_openError(ZVOSDamagedImageError, path);
    // All pages are checked before the first is handed over, so a bad last page leaves the
    // delegate with none of them.
    for (const DecodedPage& page : *pages)
        if (!holdsItsPixels(page))
            return ZVOS_openError(ZVOSDamagedImageError, path);

    const qsizetype pageCount = qsizetype(pages->size());
    for (qsizetype index = 0; index < pageCount; ++index) {
        DecodedPage& page = (*pages)[std::size_t(index)];
        // Three pages get the numbers 0, 1 and 2, each with a count of 3. The keys must go in
        // before the callback, which receives the properties.
        if (pageCount > 1) {
            page.properties.insert(property::MultiPageNumber, qint64(index));
            page.properties.insert(property::MultiPageCount, qint64(pageCount));
        }
        // The page's own flag picks the callback, whatever order was asked for. The pixels are
        // moved out, so the page must not be used for them again. An error ends the loop, but
        // pages given earlier stay with the delegate.
        std::optional<platform::Error> error = page.blueGreenRedAlpha
            ? m_delegate->ZVOS_LoadBlueGreenRedAlphaImageWith_width(page.width, page.height, page.rowBytes,
                  std::move(page.pixels), page.iccProfile, page.properties, page.convertedToGenericRGB,
                  page.fileIsNotRGB)
            : m_delegate->ZVOS_LoadImageWith_width(page.width, page.height, page.rowBytes, std::move(page.pixels),
                  page.iccProfile, page.properties, page.convertedToGenericRGB, page.fileIsNotRGB);
        if (error)
            return error;
    }
    return std::nullopt;
}

std::optional<platform::Error> ZVOS_FileManager::saveFileToURL(const QUrl& url, const QString& uti,
                                                               const char* magickType)
{
    // A null magickType becomes an empty format, and upper case lets "psd" and "PSD" take the same
    // branch below.
    const QByteArray format = QByteArray(magickType ? magickType : "").toUpper();
    if (!url.isLocalFile() || m_delegate == nullptr)
        return saveError(url, ZVLocalizedString("The file could not be written."));
    const QString path = url.toLocalFile();

    // Comes before the tests of the format: a file the delegate has ready is copied whatever
    // magickType says.
    if (m_delegate->ZVOSF_Save_ShouldUseExistingFile().value_or(false))
        return copyExistingFile(*m_delegate, path);

    if (format == "ZVM")
        return opensave::zvm::writeFile(path, *m_delegate);

    if (format == "PSD") {
        platform::AtomicFile file(path);
        platform::Error error;
        if (!file.open(&error))
            return error;
        // A text answered here means failure and nothing means success. The same error object goes
        // along, so a failed write can be told from a refusal by its code.
        if (std::optional<QString> reason = opensave::psd::writeFile(*m_delegate, file, &error)) {
            file.discard();
            // A refusal of the file's own write keeps the system's error.
            if (error.code() != 0)
                return error;
            return saveError(url, *reason);
        }
        if (!file.commit(&error))
            return error;
        // Reported after the commit, so that 100 means the file is in place.
        m_delegate->fileManager(this, 100);
        return std::nullopt;
    }

    if (format == "PDF")
        return savePDF(path, uti);

    const opensave::FlatImageWriter writer = opensave::flatImageWriterForFormat(format);
    if (writer == nullptr)
        return saveError(url, formatNotAvailable(format));
    opensave::FlatImageToSave image;
    // Gathered before the file is opened, so an image the delegate cannot give ends the save
    // before any writing. Only for writeJPEG is the transparency question left out.
    if (!flatImageFromDelegate(*m_delegate, uti, writer != opensave::writeJPEG, image))
        return saveError(url, ZVLocalizedString("The image to save could not be made."));

    platform::AtomicFile file(path);
    platform::Error error;
    if (!file.open(&error))
        return error;
    // An error here returns before the commit, the step that puts the new file in the target's
    // place.
    if (std::optional<platform::Error> written = writer(image, file))
        return written;
    if (!file.commit(&error))
        return error;
    m_delegate->fileManager(this, 100);
    return std::nullopt;
}

// m_delegate must be set; saveFileToURL checks it before calling.
std::optional<platform::Error> ZVOS_FileManager::savePDF(const QString& path, const QString& uti)
{
    platform::AtomicFile file(path);
    opensave::FlatImageToSave image;
    if (!flatImageFromDelegate(*m_delegate, uti, true, image))
        return platform::Error(ZVPDFErrorDomain, ZVPDFUnknownSaveError, {{ZVOSFilePathKey, path}});
    // A missing resolution or type goes in as 0, and pdfPixelsPerInch settles the value used for
    // the page.
    const double pixelsPerInch = opensave::pdfPixelsPerInch(m_delegate->ZVOSF_Save_GetImageResolutionValue().value_or(0),
                                                            m_delegate->ZVOSF_Save_GetImageResolutionType().value_or(0));
    platform::Error error;
    if (!file.open(&error))
        return error;
    // The file's name is used only when the callback gives no answer; an empty title it does
    // answer is kept. Just the last suffix is dropped: trip.final.pdf gives "trip.final".
    const QString title = m_delegate->ZVOSF_Save_DocumentTitle().value_or(QFileInfo(path).completeBaseName());
    if (std::optional<platform::Error> written = opensave::writePDF(image, pixelsPerInch, title, file))
        return written;
    if (!file.commit(&error))
        return error;
    m_delegate->fileManager(this, 100);
    return std::nullopt;
}

// Forgets the URL only; the delegate stays set.
void ZVOS_FileManager::cleanupOpenSaveManagers() { m_openURL = QUrl(); }

std::optional<QVariantMap> ZVOS_FileManager::ZVOSF_ZVM_MetadataForFIleAtURL(const QUrl& url)
{
    opensave::MappedFile file;
    // The signature is read from the opened bytes, so the tests must run in this order; the first
    // that fails ends the call with no metadata.
    if (!url.isLocalFile() || !file.open(url.toLocalFile()) || !opensave::zvm::hasSignature(file.bytes()))
        return std::nullopt;
    return opensave::zvm::readDocumentMetadata(file.bytes());
}

QImage ZVOS_FileManager::ZVOSF_ZVM_PreviewImageForFileAtURL(const QUrl& url)
{
    opensave::MappedFile file;
    if (!url.isLocalFile() || !file.open(url.toLocalFile()) || !opensave::zvm::hasSignature(file.bytes()))
        return {};
    const std::optional<opensave::DecodedPages> pages = opensave::zvm::readPreview(file.bytes());
    // A failed read, an empty list and a page without pixels all end in a null QImage, which
    // callers can test with isNull.
    if (!pages || pages->empty() || !pages->front().pixels)
        return {};
    return opensave::imageOfPage(pages->front());
}
