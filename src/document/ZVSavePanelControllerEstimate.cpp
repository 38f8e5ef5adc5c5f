// The Export sheet's file-size estimate: each change of tab, JPEG quality or
// TIFF compression writes the tab's file on a thread of its own and shows
// its size. Calculations never overlap: a launch while one runs is dropped,
// and the running one catches up with the sheet at its end.

#include "document/ZVSavePanelController.h"

#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ImageMetadata.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <cmath>

namespace {

// Indexed by tab tag, like kTypes and kFormats below, so the order must follow the tags: JPEG,
// PNG, TIFF, Photoshop, PDF. The Other tab has no entry, so a tag must be range-checked before it
// gets here.
const char* const kExtensions[] = {"jpg", "png", "tiff", "psd", "pdf"};
const QString kTypes[] = {QStringLiteral("public.jpeg"), QStringLiteral("public.png"), QStringLiteral("public.tiff"),
                          QStringLiteral("com.adobe.photoshop-image"), QStringLiteral("com.adobe.pdf")};
const char* const kFormats[] = {"JPEG", "PNG", "TIFF", "PSD", "PDF"};
// Holds just the first three tags. writeFlatExportFile indexes it without a check and relies on
// its caller to send Photoshop and PDF elsewhere.
const opensave::FlatImageWriter kWriters[] = {opensave::writeJPEG, opensave::writePNG, opensave::writeTIFF};

// The two values m_export_imageFlags takes once a provider is asked for. Besides going to the
// provider, the value decides whether a PNG or TIFF is written with transparency.
constexpr std::uint64_t kPremultipliedLast = 1;
constexpr std::uint64_t kSkipLast = 5;

// The description names the file without its folder, while the full path travels under
// FilePathKey. Callers supply the reason already localized.
platform::Error exportError(const QString& path, const QString& reason)
{
    return platform::Error(QStringLiteral("ZVSaveErrorDomain"), 10402,
                           {{platform::Error::LocalizedDescriptionKey,
                             ZVLocalizedString("The file \u201c%1\u201d couldn\u2019t be exported.")
                                 .arg(QFileInfo(path).fileName())},
                            {platform::Error::LocalizedFailureReasonKey, reason},
                            {platform::Error::FilePathKey, path}});
}

} // namespace

// Sizes.

QString ZVSavePanelController::sizeNameByCount(int count)
{
    static const char* const names[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    // The index is the number of divisions by 1024. A count outside 0 to 5 gives an empty string
    // instead of reading past the table.
    return count >= 0 && count < 6 ? ZVLocalizedString(names[count]) : QString();
}

QString ZVSavePanelController::sizeStringFromValue(std::uint64_t bytes, SizeTextStyle style)
{
    double value = double(bytes);
    int count = 0;
    // The comparison includes 1024 itself, so 1023 stays in bytes and 1024 becomes 1.00 KB. For
    // 1536 the loop runs once, leaving 1.5 and a count of 1, shown as "1.50 KB".
    while (value >= 1024) {
        value /= 1024;
        ++count;
    }
    // Compact drops the space and keeps two decimals even for bytes: 1536 gives "1.50KB" and 500
    // gives "500.00bytes". The other style shows whole bytes, as in "500 bytes".
    if (style == SizeTextStyle::Compact)
        return QString::asprintf("%.2f", value) + sizeNameByCount(count);
    return QString::asprintf(count == 0 ? "%.0f " : "%.2f ", value) + sizeNameByCount(count);
}

UmbraTextField* ZVSavePanelController::_export_fileSizeFieldForTag(int tag) const
{
    // The Other tab has no size field and gets null, which showSizeOfFile checks before it sets
    // the text.
    return tag >= ExportJPEG && tag <= ExportPDF ? m_export_fileSizeFields[std::size_t(tag)] : nullptr;
}

QString ZVSavePanelController::exportFolder() const { return m_export_folder; }

QString ZVSavePanelController::exportFileForTag(int tag) const
{
    // An empty path means that there is no export folder or that the tab has no file of its own.
    // _export_THREAD_doAllTheStuffWithInfo turns the first case into an error.
    if (m_export_folder.isEmpty() || tag < ExportJPEG || tag > ExportPDF)
        return {};
    // One fixed name per tab, so a new calculation replaces the tab's previous file. Tag 0 gives
    // ZANVORA_TEMP_EXPORT_FILE.jpg inside the export folder.
    return QDir(m_export_folder)
        .filePath(QStringLiteral("ZANVORA_TEMP_EXPORT_FILE.%1").arg(QLatin1String(kExtensions[tag])));
}

// Launching.

ZVSavePanelController::ExportSettings ZVSavePanelController::currentExportSettings() const
{
    // Reads the controls, so it belongs on the main thread. The worker gets the result by value
    // and needs no control.
    ExportSettings settings;
    settings.type = m_export_tabbedView ? m_export_tabbedView->selectedTag() : 0;
    // Rounded to a whole percent, so 84.6 and 85.2 both count as 85 and a tiny slider move does
    // not make the file stale. It also lets later code compare the doubles with ==.
    settings.jpegQuality = m_export_jpeg_qualitySlider ? double(std::lround(m_export_jpeg_qualitySlider->doubleValue())) : 85;
    settings.tiffCompression = m_export_tiff_compressionNoneButton ? _export_tiff_selectedCompression() : 5;
    return settings;
}

void ZVSavePanelController::_export_launchCalculationThreadWithCurrentSettings()
{
    if (!m_export_window)
        return;
    // A thread may start late: the launch, not the thread, decides whether a
    // calculation runs, and the running one catches up at its end.
    if (m_export_calculationLaunched.exchange(true))
        return;
    const ExportSettings settings = currentExportSettings();
    // Collects threads that have already finished, so the list does not grow with every slider
    // move. It takes m_export_threadsLock itself and therefore runs before the lock below.
    joinFinishedCalculationThreads(false);
    // Shared by the list entry and the thread, which sets it as its last act. A join on an entry
    // whose flag is set returns almost at once.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_export_threadsLock);
    m_export_threads.emplace_back(std::thread([this, settings, finished] {
                                      _export_THREAD_calculateFileSizeWithInfo(settings);
                                      finished->store(true);
                                  }),
                                  finished);
}

void ZVSavePanelController::joinFinishedCalculationThreads(bool all)
{
    // The threads are moved out under the lock and joined after it is released, so a slow join
    // does not keep others from the list.
    std::vector<std::thread> ending;
    {
        std::lock_guard lock(m_export_threadsLock);
        for (auto it = m_export_threads.begin(); it != m_export_threads.end();) {
            if (all || it->second->load()) {
                // The move must come before the erase: destroying a std::thread that is still
                // joinable terminates the program, while a moved-from one is harmless.
                ending.push_back(std::move(it->first));
                it = m_export_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::thread& thread : ending)
        thread.join();
}

void ZVSavePanelController::postToMainThread(std::function<void()> work)
{
    // Counted before the work is queued, so waitForExportCalculations cannot see zero while a call
    // is on its way.
    ++m_export_pendingMainThreadWork;
    QMetaObject::invokeMethod(
        m_export_mainThreadContext.get(),
        [this, work = std::move(work)] {
            // Lowered before the work runs. If the work launches another calculation, that thread
            // is already in m_export_threads when the waiting loop looks again.
            --m_export_pendingMainThreadWork;
            work();
        },
        Qt::QueuedConnection);
}

void ZVSavePanelController::waitForExportCalculations()
{
    // Must run on the main thread, where the posted work belongs. One pass may not be enough: the
    // delivered work includes compareSettingsAfterCalculation, which can launch a new thread, so
    // the loop goes on until both the list and the counter are empty.
    for (;;) {
        joinFinishedCalculationThreads(true);
        QCoreApplication::sendPostedEvents(m_export_mainThreadContext.get());
        std::lock_guard lock(m_export_threadsLock);
        if (m_export_threads.empty() && m_export_pendingMainThreadWork.load() == 0)
            return;
    }
}

void ZVSavePanelController::setExportWriteHook(ExportWriteHook hook)
{
    // Taking the calculation lock makes this wait for a running calculation, so the hook is not
    // swapped in the middle of a write.
    std::lock_guard lock(m_export_THREAD_calculateLock);
    m_export_writeHook = std::move(hook);
}

bool ZVSavePanelController::exportCalculationIsRunning()
{
    // Probes the lock and lets go of it on return. The answer can be out of date by the time the
    // caller uses it.
    std::unique_lock lock(m_export_THREAD_calculateLock, std::try_to_lock);
    return !lock.owns_lock();
}

// One calculation.

void ZVSavePanelController::_export_THREAD_calculateFileSizeWithInfo(ExportSettings settings)
{
    std::unique_lock calculation(m_export_THREAD_calculateLock, std::try_to_lock);
    if (!calculation.owns_lock()) {
        // Next writes on the main thread and ends the sheet.
        m_export_calculationLaunched = false;
        return;
    }
    {
        // Held just for the test, not for the write, so Cancel can set the flag while a file is
        // being written. A calculation past this point runs to its end.
        std::lock_guard cancel(m_export_THREAD_cancelLock);
        if (m_export_THREAD_canceled) {
            m_export_calculationLaunched = false;
            return;
        }
    }
    ++m_export_calculationsRun;
    // The returned error is dropped here: a failed estimate is logged and shows a size of 0 bytes.
    // Next makes its own attempt and presents the error.
    _export_THREAD_doAllTheStuffWithInfo(settings);
    // The order of these three steps matters. The comparison tries the calculation lock and may
    // launch again, so both the lock and the launched flag must be free before it is posted. A
    // launch dropped just before the flag falls is picked up by that comparison.
    calculation.unlock();
    m_export_calculationLaunched = false;
    postToMainThread([this] { compareSettingsAfterCalculation(); });
}

bool ZVSavePanelController::exportFileIsCurrent(int tag, const ExportSettings& settings)
{
    // The tag indexes the array unchecked, so callers make sure that it lies between ExportJPEG
    // and ExportPDF.
    const std::optional<ExportFileRecord>& record = m_export_fileRecords[std::size_t(tag)];
    if (!record || !QFileInfo(exportFileForTag(tag)).isFile())
        return false;
    if (tag == ExportJPEG)
        return record->jpegQuality == settings.jpegQuality;
    if (tag == ExportTIFF)
        return record->tiffCompression == settings.tiffCompression;
    // PNG, Photoshop and PDF depend on neither setting, so one good write serves for the rest of
    // the export.
    return true;
}

// Called with the calculation lock held.
std::optional<platform::Error> ZVSavePanelController::_export_THREAD_doAllTheStuffWithInfo(const ExportSettings& settings)
{
    // Kept in members because export_EXIF_IPTC_modifyInfoIfNeededInDictionary reads them when it
    // fills in the save properties. They must be set before any writer runs.
    m_export_jpegQualityToUse = settings.jpegQuality;
    m_export_tiffCompressionToUse = settings.tiffCompression;
    const int tag = settings.type;
    std::optional<platform::Error> failure;
    if (tag >= ExportJPEG && tag <= ExportPDF && !exportFileIsCurrent(tag, settings)) {
        const QString path = exportFileForTag(tag);
        // Cleared before the write, so a failure leaves no record and the next attempt writes
        // again.
        m_export_fileRecords[std::size_t(tag)].reset();
        if (path.isEmpty())
            failure = exportError(path, ZVLocalizedString("The export folder could not be made."));
        // The hook runs ahead of the real writer, and an error from it takes the place of the
        // write.
        if (!failure && m_export_writeHook)
            failure = m_export_writeHook(tag);
        if (!failure)
            failure = tag <= ExportTIFF ? writeFlatExportFile(tag, path) : writeFrameworkExportFile(tag, path);
        if (failure) {
            ZV_LOG(QStringLiteral("*** Could not save image. P001. %1").arg(failure->localizedFailureReason()));
            QFile::remove(path);
        } else {
            m_export_fileRecords[std::size_t(tag)] = ExportFileRecord{settings.jpegQuality, settings.tiffCompression};
            ++m_export_filesWritten;
        }
        // Reached after a failure too. The file is gone by then, so the field shows 0 bytes
        // instead of an earlier size.
        showSizeOfFile(tag, path);
    }
    // Stored even after a failure or for the Other tab. Otherwise compareSettingsAfterCalculation
    // would find a difference each time and relaunch the same calculation without end.
    m_export_lastTypeGenerated = tag;
    m_export_lastUsed_jpegQuality = settings.jpegQuality;
    m_export_lastUsed_tiffCompression = settings.tiffCompression;
    return failure;
}

// JPEG, PNG and TIFF: the export image through the export provider, into our
// own writers.
std::optional<platform::Error> ZVSavePanelController::writeFlatExportFile(int tag, const QString& path)
{
    ZVDocument* document = m_export_zvDocument;
    const std::shared_ptr<ZVLayerPixelsHolder> holder
        = document ? document->magickWand()._export_getExportWand() : nullptr;
    if (!holder)
        return exportError(path, ZVLocalizedString("There is not enough memory."));
    const std::size_t width = holder->getImageWidth();
    const std::size_t height = holder->getImageHeight();
    // Made once and kept until the export ends. If an image without transparent pixels is first
    // written as PNG, the flag is kSkipLast and a TIFF written later carries no transparency
    // either.
    if (!m_export_dataProvider) {
        // The first write decides the alpha of every later one.
        m_export_imageFlags
            = tag == ExportPNG && !holder->holderHasAnyTransparentPixel() ? kSkipLast : kPremultipliedLast;
        m_export_dataProvider = ZV_Export_CreateDataProvider(4, 8, m_export_imageFlags, width, height, this, nullptr,
                                                             nullptr, ZV_Export_CopyBytesToBuffer_Callback);
        if (!m_export_dataProvider)
            return exportError(path, ZVLocalizedString("There is not enough memory."));
    }
    const QString& uti = kTypes[tag];
    // Raised for this one call and lowered straight after it, with no return in between that could
    // leave it up.
    m_IS_EXPORTING_ = true;
    QVariantMap properties = document->documentIPT_EXIFpropertiesForUTIWithoutSaving(uti);
    m_IS_EXPORTING_ = false;

    opensave::FlatImageToSave image;
    image.width = width;
    image.height = height;
    image.hasTransparency = tag != ExportJPEG && m_export_imageFlags == kPremultipliedLast;
    image.iccProfile = m_export_snapshot.iccProfile;
    // Without profile data the name goes too, so the file does not name a profile that it does not
    // carry.
    if (image.iccProfile.isEmpty())
        properties.remove(ZVOS_ImageProperty::ProfileName);
    opensave::setPropertiesAndMetadata(image, properties, m_export_snapshot.keywordsBlock);
    const ZV_Export_DataProviderRef provider = m_export_dataProvider;
    // Four bytes per pixel, in 64 bits so that the offset of a late row in a large image does not
    // overflow. At a width of 100, five rows from row 10 are 2000 bytes at offset 4000.
    const std::uint64_t rowLength = std::uint64_t(width) * 4;
    image.readRows = [provider, rowLength](std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba) {
        const std::size_t count = std::size_t(rowLength * rowCount);
        // A short read counts as failure, so the writer does not take a partly filled buffer for
        // image rows.
        return provider->getBytes(rgba, std::int64_t(rowLength * firstRow), count) == count;
    };
    // The rows the provider copies from, read where they are: the writers
    // that keep the bytes as they are spare the copy of the whole image.
    if (const ZVImageBuffer::Pointer pixels = holder->_imageBuffer();
        pixels && pixels->bytes() != nullptr && pixels->bufferWidth() == width && pixels->bufferHeight() == height) {
        // Set just when the buffer matches the image size exactly, as a row number would otherwise
        // point at the wrong pixels. Rows are stepped by the buffer's own rowBytes, which need not
        // equal width times four.
        image.rowInPlace = [pixels](std::size_t row) {
            return static_cast<const std::uint8_t*>(pixels->bytes()) + row * pixels->rowBytes();
        };
    }

    // A scratch file in the private folder: the export copies it to its
    // place with a durable write, so it is not synced here.
    platform::AtomicFile file(path, platform::AtomicFile::Durability::unsynced);
    platform::Error error;
    // An error from opening, writing or committing goes back to the caller, which removes the path
    // and leaves the tab without a record.
    if (!file.open(&error))
        return error;
    if (std::optional<platform::Error> written = kWriters[tag](image, file))
        return written;
    if (!file.commit(&error))
        return error;
    return std::nullopt;
}

// Photoshop and PDF: the framework writes them itself, off the main thread.
std::optional<platform::Error> ZVSavePanelController::writeFrameworkExportFile(int tag, const QString& path)
{
    ZVDocument* document = m_export_zvDocument;
    if (!document)
        return exportError(path, ZVLocalizedString("There is not enough memory."));
    IMMagickWandOpenSave& openSave = document->magickWandOpenSave();
    // The document's open-save object is borrowed. Its previous document is remembered here and
    // put back before the result is looked at, so a failed save restores it as well.
    ZVDocument* const reportingTo = openSave.getZVDocumentToUse();
    openSave.setZVDocumentToUse(document);
    // Passes a pointer into m_export_snapshot. It is cleared after the save because tearDownExport
    // replaces the snapshot's contents.
    openSave.setGroupExpansionToUse(&m_export_snapshot.groupExpansion);
    platform::Error error;
    m_IS_EXPORTING_ = true;
    const bool saved = openSave.ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path), kTypes[tag], kFormats[tag], &error);
    m_IS_EXPORTING_ = false;
    openSave.setGroupExpansionToUse(nullptr);
    openSave.setZVDocumentToUse(reportingTo);
    if (!saved)
        return error;
    return std::nullopt;
}

void ZVSavePanelController::showSizeOfFile(int tag, const QString& path)
{
    const QFileInfo info(path);
    // The size is read on the calling thread, and just the finished text crosses to the main
    // thread. A missing file counts as 0.
    const std::uint64_t size = info.isFile() ? std::uint64_t(info.size()) : 0;
    const QString text = QStringLiteral("%1: %2").arg(ZVLocalizedString("File Size"), sizeStringFromValue(size));
    postToMainThread([this, tag, text] {
        if (UmbraTextField* field = _export_fileSizeFieldForTag(tag))
            field->setStringValue(text);
    });
}

// On the main thread, once a calculation let go of the lock: the sheet may
// have moved on meanwhile.
void ZVSavePanelController::compareSettingsAfterCalculation()
{
    // The work was queued, so the export may have ended or the sheet may be hidden by now. In
    // either case nothing is recalculated.
    if (!m_exportIsInProgress || !m_export_window || !m_export_window->isVisible())
        return;
    // The last-used values are written under this lock, so they are read under it too.
    std::unique_lock calculation(m_export_THREAD_calculateLock, std::try_to_lock);
    if (!calculation.owns_lock())
        return; // that calculation compares at its own end
    const ExportSettings now = currentExportSettings();
    const bool differs = now.type != m_export_lastTypeGenerated || now.jpegQuality != m_export_lastUsed_jpegQuality
        || now.tiffCompression != m_export_lastUsed_tiffCompression;
    // Released before launching, because a new thread that found the lock taken would give up
    // without calculating.
    calculation.unlock();
    if (differs)
        _export_launchCalculationThreadWithCurrentSettings();
}
