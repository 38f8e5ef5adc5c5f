// Brush import: collection files and ABR files into the current collection
// or collections of their own, and the import panel.
#include "paint/ZVBrushController.h"

#include "app/ZVApplication.h"
#include "paint/ZVBrushDragDelegate.h"
#include "paint/ZVBrushImportPanelFilter.h"
#include "paint/ZVBrushesView.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The description names only the file, while the full path travels under its own key. The reason
// is kept apart so that presentImportError() can log both and the alert can show them separately.
platform::Error importError(const QString& path, const QString& reason)
{
    return platform::Error(
        ZVBrushCollectionErrorDomain, ZVBrushCollectionUnreadableError,
        {{platform::Error::LocalizedDescriptionKey,
          ZVLocalizedString("The brushes of \u201c%1\u201d could not be imported.").arg(QFileInfo(path).fileName())},
         {platform::Error::LocalizedFailureReasonKey, reason},
         {platform::Error::FilePathKey, path}});
}

// An ABR tip's pixels, in rows of the buffer's width.
ZVBitmapBrushBuffer::Pointer tipFromABRBrush(const QVariantMap& brush)
{
    // Call this only for a brush that settingsForABRBrush() has accepted: that is where the sides
    // are checked and the data is found to hold a byte for each pixel.
    const QSizeF size = brush.value(QStringLiteral("size")).toSizeF();
    ZVBitmapBrushBuffer::Pointer tip = ZVBitmapBrushBuffer::initWithSize({size.width(), size.height()});
    const QByteArray data = brush.value(QStringLiteral("data")).toByteArray();
    // Rows are copied one by one because the source is packed while the buffer's rows may be
    // padded. With a width of 5 and rows of 8 bytes, row 2 is read from byte 10 and written at
    // byte 16.
    for (std::uint32_t row = 0; row < tip->height(); ++row)
        std::memcpy(tip->data() + std::size_t(row) * tip->rowBytes(), data.constData() + std::size_t(row) * tip->width(),
                    tip->width());
    return tip;
}

} // namespace

// Collection files.

bool ZVBrushController::importBrushesFromFile(const QString& path, int index, bool createNewCollections)
{
    platform::Error error;
    // No list means that the file could not be read, and the error says why. An empty list is a
    // readable file without brushes, which needs an error made here.
    const std::optional<ZVBrushList> fetched = ZVBrushStore::brushesFromFile(path, &error);
    if (!fetched) {
        presentImportError(error);
        return false;
    }
    if (fetched->empty()) {
        presentImportError(importError(path, ZVLocalizedString("it holds no brush")));
        return false;
    }

    // A file of one brush always joins the current collection.
    if (createNewCollections && fetched->size() >= 2) {
        // QFile::copy() does not overwrite, so the name must be free in the folder. The index
        // plays no part on this path, as the file becomes a collection of its own.
        const QString copy = uniqueBrushesCollectionFilenameFromFullPath(
            QDir(userCollectionsFolder()).filePath(QFileInfo(path).fileName()));
        if (!QFile::copy(path, copy)) {
            presentImportError(importError(path, ZVLocalizedString("it cannot be copied into the brushes folder")));
            return false;
        }
        // The copy can take over the source's permissions, and a read-only source would leave a
        // collection that cannot be saved. The owner gets read and write, the others read only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // A copy that does not load is removed again, so a failed import leaves no broken
        // collection in the user folder.
        if (!loadCollectionAtPath(copy, false, &error)) {
            QFile::remove(copy);
            presentImportError(error);
            return false;
        }
        return true;
    }

    // Each brush is rebuilt into a new holder by way of its painting brush, so the collection does
    // not share holders with the fetched list.
    ZVBrushList imported;
    imported.reserve(fetched->size());
    for (const ZVBrushHolder::Pointer& brush : *fetched) {
        auto holder = ZVBrushHolder::create();
        updateSettingsOfBrushHolder(*holder, *paintingBrushFromBrushHolder(*brush));
        imported.push_back(std::move(holder));
    }
    // An index outside the list is moved to its nearest end: with 10 brushes, 25 becomes 10 and -1
    // becomes 0.
    insertBrushes(imported, std::clamp(index, 0, int(m_brushes.size())));
    saveBrushes();
    // front() needs a brush to be there, which the check for an empty file has ensured.
    selectBrushQuietly(imported.front());
    brushesChanged();
    platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
    return true;
}

// ABR files.

std::optional<QVariantMap> ZVBrushController::settingsForABRBrush(const QVariantMap& brush)
{
    // Returns nothing for a brush that must be skipped. Sides are cut to whole pixels before the
    // check, so 0.9 becomes 0 and is refused; a NaN side fails both comparisons and is refused
    // too.
    const QSizeF size = brush.value(QStringLiteral("size")).toSizeF();
    const double width = std::trunc(size.width());
    const double height = std::trunc(size.height());
    const auto usableSide = [](double side) { return side >= 1 && side <= ZVBitmapBrushBuffer::maximumSide; };
    if (!usableSide(width) || !usableSide(height))
        return std::nullopt;
    // A brush without data passes and gets no bitmap tip. If data is present it must cover the
    // whole tip: a size of 12.7 by 10 needs at least 120 bytes, since tipFromABRBrush() copies
    // full rows without checking.
    if (brush.contains(QStringLiteral("data"))
        && brush.value(QStringLiteral("data")).toByteArray().size() < qsizetype(width * height))
        return std::nullopt;

    const QVariantMap information = brush.value(QStringLiteral("userInfo")).toMap();
    // The values come from the file: NaN counts as missing, and a double is
    // kept within range before it becomes an integer.
    const auto integer = [&information](const char* key) -> std::optional<qlonglong> {
        bool ok = false;
        const double value = information.value(QLatin1String(key)).toDouble(&ok);
        if (!information.contains(QLatin1String(key)) || !ok || std::isnan(value))
            return std::nullopt;
        return qlonglong(std::round(std::clamp(value, -1e15, 1e15)));
    };
    // Without a radius of its own the brush takes the longer side of its tip: 300 by 120 gives
    // 300. The result is then held between 1 and 1000.
    qlonglong radius = integer("radius").value_or(qlonglong(std::max(width, height)));
    radius = radius <= 0 ? 1 : std::min<qlonglong>(radius, 1000);
    const std::optional<qlonglong> hardness = integer("hardness");
    const std::optional<qlonglong> spacing = integer("spacing");

    // Hardness out of range is replaced, not clamped: both -5 and 150 become 100. Spacing is
    // treated differently at its two ends: 0 or less becomes 100, while 5000 is cut to 1000.
    return QVariantMap{
        {brushkeys::radius, radius},
        {brushkeys::radiusByPressure, 100},
        {brushkeys::radiusBySpeed, 0},
        {brushkeys::hardness, hardness && *hardness >= 0 && *hardness <= 100 ? *hardness : 100},
        {brushkeys::spacing, spacing && *spacing > 0 ? std::min<qlonglong>(*spacing, 1000) : 100},
        {brushkeys::flow, 1},
        {brushkeys::wantsAngle, false},
    };
}

bool ZVBrushController::importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                                       bool createNewCollections)
{
    // The reader is kept from file to file while more are coming and dropped after the last one.
    // m_abrReaderMaker, when set, supplies the reader in place of the default.
    if (!m_abrReader)
        m_abrReader = m_abrReaderMaker ? m_abrReaderMaker() : std::make_unique<ZVABRReader>();
    platform::Error readError;
    // A failed read does not end the import: the brushes the reader did obtain are still taken,
    // and the failure counts only if none of them can be used.
    const bool read = m_abrReader->readFile(path, &readError);

    // The new collection has to be loaded before the brushes are inserted below, so that they go
    // into it and not into the one that was current.
    if (createNewCollections) {
        platform::Error error;
        if (!createAndLoadNewCollectionWithName(QFileInfo(path).completeBaseName(), &error)) {
            // The next file of the batch must not take this one's brushes.
            m_abrReader->clearBrushes();
            if (!moreComing)
                m_abrReader.reset();
            presentImportError(error);
            return false;
        }
    }

    ZVBrushList imported;
    for (const QVariantMap& tip : m_abrReader->brushes()) {
        const std::optional<QVariantMap> settings = settingsForABRBrush(tip);
        if (!settings) {
            ZV_LOG(QStringLiteral("A brush of %1 is skipped: its tip is empty, too large or shorter than its size")
                       .arg(path));
            continue;
        }
        const ZVPaintingBrush::Pointer brush = ZVPaintingBrush::init();
        if (tip.contains(QStringLiteral("data")))
            brush->setBitmapBuffer(tipFromABRBrush(tip));
        brush->updateSettingsToDictionary(*settings);
        auto holder = ZVBrushHolder::create();
        updateSettingsOfBrushHolder(*holder, *brush);
        imported.push_back(std::move(holder));
    }
    // The reader may serve the next file, so its brushes are cleared once they have been turned
    // into holders.
    m_abrReader->clearBrushes();
    insertBrushes(imported, std::clamp(index, 0, int(m_brushes.size())));

    const bool succeeded = read || !imported.empty();
    if (!succeeded)
        presentImportError(importError(path, readError.isNull() ? ZVLocalizedString("no brush could be read from it")
                                                                : readError.localizedFailureReason()));
    // Selection, refresh, notification and release of the reader wait for the last file. A batch
    // of three passes true, true and false for moreComing, and so updates the interface once. The
    // last brush of the last file is selected; if that file gave none, the selection is left
    // alone.
    if (moreComing)
        return succeeded;
    if (!imported.empty())
        selectBrushQuietly(imported.back());
    brushesChanged();
    platform::NotificationCenter::defaultCenter().postNotification(BrushChangedNotification, this);
    m_abrReader.reset();
    return succeeded;
}

void ZVBrushController::presentImportError(const platform::Error& error)
{
    // The log entry is written at once, while the alert waits for the event loop. The error is
    // captured by value because the caller's object is gone by then, and Qt drops the queued call
    // if this controller is destroyed first.
    ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + error.localizedFailureReason());
    // The alert shows the reason under the description, so the description
    // leaves it out. After the import has answered: a drop's source must not wait on the alert.
    QMetaObject::invokeMethod(
        this,
        [error] {
            if (ZVApplication* application = ZVApplication::sharedApplication())
                application->presentError(error);
        },
        Qt::QueuedConnection);
}

// The import panel.

void ZVBrushController::showImportBrushesOpenPanel()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    QWidget* window = sheetWindow();
    if (!application || !window)
        return;
    showWindow();
    auto* panel = new QFileDialog(window, ZVLocalizedString("Import Brushes"));
    panel->setObjectName(QStringLiteral("ZVBrushImportPanel"));
    // The proxy model set below works only in Qt's own dialog, not in a native one.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setProxyModel(new ZVBrushImportPanelFilter(panel));
    connect(panel, &QDialog::finished, this, [application, panel](int result) { application->endSheet(panel, result); });
    application->beginSheet(panel, window, [this](QWidget* sheet, int result) {
        auto* ended = static_cast<QFileDialog*>(sheet);
        // Cancelling gives an empty list, so nothing is imported. The paths are read before the
        // panel is given up, and deleteLater() is used because the panel may still be emitting the
        // finished signal that ended the sheet.
        const QStringList paths = result == QDialog::Accepted ? ended->selectedFiles() : QStringList();
        ended->deleteLater();
        if (!paths.isEmpty())
            brushesImportOpenPanelDidEnd(paths);
    });
}

void ZVBrushController::brushesImportOpenPanelDidEnd(const QStringList& paths)
{
    // The delegate lives only for this call and is destroyed on return.
    const std::unique_ptr<ZVBrushDragDelegate> delegate = ZVBrushDragDelegate::initWithBrushEditor(&brushEditor());
    delegate->importFromFiles(paths, false, nullptr, m_brushesView, true);
}
