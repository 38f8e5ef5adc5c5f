// ZVSlicesController: writing slices for the web. Export for Web of a
// document with slices asks for a folder and writes each visible part of
// every user slice there; document mode writes the whole-image slice as one
// file. Main thread only; the writing is synchronous.

#include "slices/ZVSlicesController.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "platform/AtomicFile.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/PromisedFilesMimeData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <functional>
#include <unordered_map>

namespace {

using Slice = ZVDocumentSlices::Slice;

// The export's own error: what was not written, said once at the end.
constexpr int kFilesNotExportedError = 10320;

// Goes to the shared document controller first and to the application only when there is none.
// With neither, the error is dropped without a message.
void presentExportError(const platform::Error& error)
{
    if (platform::DocumentController* controller = platform::DocumentController::sharedDocumentController())
        controller->presentError(error);
    else if (ZVApplication* application = ZVApplication::sharedApplication())
        application->presentError(error);
}

// The question before a file of the same name is replaced, in our modal
// session; true for "Replace".
bool askToReplace(const QString& fileName, const QString& folder, QWidget* window)
{
    // The question needs the application's modal session. Without an application the answer counts
    // as no, so the existing file is left as it is.
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return false;
    QMessageBox alert(QMessageBox::Warning, QCoreApplication::applicationName(),
                      ZVLocalizedString("\u201c%1\u201d already exists. Do you want to replace it?").arg(fileName),
                      QMessageBox::NoButton);
    alert.setObjectName(QStringLiteral("ZVSliceReplaceAlert"));
    alert.setInformativeText(ZVLocalizedString("A slice with the same name already exists on the %1. Replacing it "
                                               "will overwrite its current contents.")
                                 .arg(QFileInfo(folder).fileName()));
    QPushButton* replace = alert.addButton(ZVLocalizedString("Replace"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(ZVLocalizedString("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(replace);
    alert.setEscapeButton(cancel);
    // winId() forces the alert's native window to be created. Before that windowHandle() can be
    // null, and the transient parent could not be set.
    if (window && window->window()->windowHandle()) {
        alert.winId();
        alert.windowHandle()->setTransientParent(window->window()->windowHandle());
    }
    // Ends the modal session when the alert closes by any button or by Escape. The check on
    // modalWindow() keeps it from stopping a session that belongs to another window. The alert is
    // also the connection's context, so the captured reference cannot outlive it.
    QObject::connect(&alert, &QDialog::finished, &alert, [application, &alert] {
        if (application->modalWindow() == &alert)
            application->stopModal();
    });
    application->runModalForWindow(&alert);
    // Escape counts as the Cancel button, so only an explicit Replace gives true.
    return alert.clickedButton() == replace;
}

// Prefers the specific reason and falls back to the general description, so the line in the report
// has text whenever the error carries either.
QString writeFailureReason(const platform::Error& error)
{
    const QString reason = error.localizedFailureReason();
    return reason.isEmpty() ? error.localizedDescription() : reason;
}

} // namespace

// ---- Names ----

namespace {

// The format is held by reference, not copied, so the key strings must live as long as the static
// table built from them.
struct FormatFiles {
    const QString& format;
    const char* extension;
    const char* promisedType;
};

// Each format's file extension and promised file type.
const FormatFiles* filesOfFormat(const QString& format)
{
    static const FormatFiles table[] = {
        {ZVSliceKeys::formatJPEG, "jpg", "JPG"},      {ZVSliceKeys::formatPNG24, "png", "PNG"},
        {ZVSliceKeys::formatPNGIndexed, "png", "PNG"}, {ZVSliceKeys::formatGIF, "gif", "GIF"},
        {ZVSliceKeys::formatWebP, "webp", "WEBP"},
    };
    for (const FormatFiles& entry : table)
        if (entry.format == format)
            return &entry;
    // The two callers read this null differently: an unknown format has no extension, yet its
    // promised type falls back to JPG.
    return nullptr;
}

} // namespace

QString ZVSlicesController::fileExtensionForFormat(const QString& format)
{
    // The empty string for an unknown format is a signal: exportPartsForSlices passes it on as an
    // empty file name, which writeSlices reports instead of writing.
    const FormatFiles* files = filesOfFormat(format);
    return files ? QString::fromLatin1(files->extension) : QString();
}

QString ZVSlicesController::promisedFileTypeForFormat(const QString& format)
{
    const FormatFiles* files = filesOfFormat(format);
    return QString::fromLatin1(files ? files->promisedType : "JPG");
}

// A name read from a document may hold separators or "..": the file must
// stay inside the chosen folder.
QString ZVSlicesController::exportFileName(const QString& sliceName, int part, int partCount,
                                           const QString& extension)
{
    QString name = sliceName;
    // Each whitespace character becomes its own hyphen, and runs are not collapsed: two spaces
    // give two hyphens. The name is made safe only after this, so the safety step sees the final
    // characters.
    for (QChar& c : name)
        if (c.isSpace())
            c = QLatin1Char('-');
    name = platform::safeFileName(name, QStringLiteral("Slice"));
    // The number appears only when a slice has several parts. A slice "top" with extension "png"
    // gives "top.png" as a single part and "top-2.png" as the second of three.
    if (partCount >= 2)
        return QStringLiteral("%1-%2.%3").arg(name).arg(part).arg(extension);
    return QStringLiteral("%1.%2").arg(name, extension);
}

// ---- The parts ----

std::vector<ZVSlicesController::ExportPart> ZVSlicesController::exportPartsForSlices(const SliceList& slices) const
{
    std::vector<ExportPart> parts;
    // Returns before the grid is computed, since no slice means no part.
    if (slices.empty())
        return parts;
    // One grid for the whole export, its visible parts gathered by slice.
    const ZVSliceGrid grid = _slicesRects();
    // The map only gathers rectangles. The output order comes from the slice list outside and the
    // grid order inside, so the part numbers do not depend on hashing.
    std::unordered_map<qint32, std::vector<platform::Rect>> rectsBySlice;
    for (const ZVSliceGridEntry& entry : grid)
        // A block wholly outside the image has the zero rectangle.
        if (entry.isVisiblePart() && entry.original && !platform::isEmptyRect(entry.rect))
            rectsBySlice[entry.original->uniqueID].push_back(entry.rect);
    for (const Slice& slice : slices) {
        if (!slice)
            continue;
        // A slice with no visible part inside the image yields no entry at all, so it gives
        // neither a file nor a line in the report.
        const auto found = rectsBySlice.find(slice->uniqueID);
        if (found == rectsBySlice.end())
            continue;
        const QString extension = fileExtensionForFormat(slice->settings.value(ZVSliceKeys::format).toString());
        const int count = int(found->second.size());
        // The parts of one slice are appended next to each other, numbered from 1. writeSlices
        // relies on that grouping to see where a slice begins.
        for (int index = 0; index < count; ++index)
            parts.push_back({slice, found->second[std::size_t(index)],
                             extension.isEmpty() ? QString() : exportFileName(slice->name, index + 1, count, extension)});
    }
    return parts;
}

QByteArray ZVSlicesController::exportDataForSliceInRect(const ZVSliceRecord& slice, const platform::Rect& rect,
                                                        QString* problem)
{
    // Every failure leaves through here: the reason is stored if the caller passed a place for it,
    // and the empty array tells the caller that nothing was produced.
    const auto say = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return QByteArray();
    };
    // Tested before any pixels are read, so an unknown format gets its own message and costs no
    // rendering.
    if (!isKnownFormat(slice.settings))
        return say(ZVLocalizedString("The slice\u2019s format is unknown."));
    const ci::ColorSpace space = srgbColorSpace();
    std::size_t rowBytes = 0;
    const ZVSlicePixels pixels = getPixelsForPreviewInRect(rect, &rowBytes, &space);
    if (pixels.isEmpty())
        return say(ZVLocalizedString("Its pixels could not be read."));
    QByteArray data = encodeSlice(slice, pixels.buffer, ColorLists::none).data;
    if (data.isEmpty())
        return say(ZVLocalizedString("It could not be encoded."));
    return data;
}

// ---- Writing ----

QStringList ZVSlicesController::saveSlices(const SliceList& slices, const QString& folder, bool askIfExists)
{
    // Wraps writeSlices with the window's progress indicator and error messages. Without a
    // document or window controller the export still runs, with no indicator and no parent for the
    // questions.
    ZVDocumentWindowController* windowController = m_document ? m_document->mainWindowController() : nullptr;
    QWidget* window = windowController ? windowController->window() : nullptr;
    if (windowController)
        windowController->showProgressIndicator();
    ExportReport report = writeSlices(slices, folder, askIfExists ? window : nullptr, askIfExists,
                                      [](const platform::Error& error) { presentExportError(error); });
    // Hidden before the report is presented, so the closing message does not appear with progress
    // still showing. Replace questions and the first write error do come up while it is shown.
    if (windowController)
        windowController->hideProgressIndicator();
    presentExportReport(report);
    return report.written;
}

ZVSlicesController::ExportReport ZVSlicesController::writeSlices(
    const SliceList& slices, const QString& folder, QWidget* window, bool askIfExists,
    const std::function<void(const platform::Error&)>& presentWriteError)
{
    ExportReport report;
    report.folder = folder;
    // All parts and names are fixed before the first write, so the list being walked does not
    // change while a modal question is open.
    const std::vector<ExportPart> parts = exportPartsForSlices(slices);
    bool failed = false;
    const QDir target(folder);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const ExportPart& part = parts[index];
        // Compares with the previous part, which works because a slice's parts are adjacent.
        const bool sliceBegins = index == 0 || parts[index - 1].slice != part.slice;
        // With parts A1, A2, B1, B2 and a write error at A1, A2 is still tried. At B1 the inner
        // loop lists B1 and B2 as unwritten, using up the shared index, and the export ends.
        if (failed && sliceBegins) {
            // A write error ends the export once its slice is done.
            for (; index < parts.size(); ++index)
                if (!parts[index].fileName.isEmpty())
                    report.unwritten.push_back(
                        {parts[index].fileName, ZVLocalizedString("The export stopped at an earlier error.")});
            break;
        }
        // An unknown format is reported once under the slice's name, however many parts it has,
        // since there is no file name to show.
        if (part.fileName.isEmpty()) {
            if (sliceBegins)
                report.unwritten.push_back({part.slice->name, ZVLocalizedString("The slice\u2019s format is unknown.")});
            continue;
        }
        QString problem;
        const QByteArray data = exportDataForSliceInRect(*part.slice, part.rect, &problem);
        // A part that cannot be read or encoded is reported but does not set the failed flag: only
        // write errors stop the export.
        if (data.isEmpty()) {
            report.unwritten.push_back({part.fileName, problem});
            continue;
        }
        const QString path = target.filePath(part.fileName);
        // The disk is checked just before each write, so a file written earlier in this same
        // export also raises the question. A declined file goes into neither list, as leaving it
        // was the user's choice.
        if (askIfExists && QFileInfo::exists(path) && !askToReplace(part.fileName, folder, window))
            continue;
        platform::Error error;
        if (platform::AtomicFile::writeData(data, path, &error)) {
            report.written.append(part.fileName);
            continue;
        }
        report.unwritten.push_back({part.fileName, writeFailureReason(error)});
        // Its slice's other parts usually fail alike: the error is said once.
        if (!failed && presentWriteError)
            presentWriteError(error);
        // Set after the callback's test, so only the first write error is presented at once; later
        // ones appear in the report alone.
        failed = true;
    }
    return report;
}

void ZVSlicesController::presentExportReport(const ExportReport& report)
{
    // Declined files are not counted here, so an export whose other files were all written ends
    // silently.
    if (report.unwritten.empty())
        return;
    QStringList lines;
    for (const ExportReport::Unwritten& file : report.unwritten)
        lines.append(ZVLocalizedString("%1: %2").arg(file.fileName, file.reason));
    presentExportError(platform::Error(
        platform::AtomicFile::ErrorDomain, kFilesNotExportedError,
        {{platform::Error::LocalizedDescriptionKey,
          report.folder.isEmpty() ? ZVLocalizedString("Some slices were not exported.")
                                  : ZVLocalizedString("Some slices were not exported to \u201c%1\u201d.")
                                        .arg(QFileInfo(report.folder).fileName())},
         {platform::Error::LocalizedFailureReasonKey, lines.join(QLatin1Char('\n'))}}));
}

bool ZVSlicesController::saveDocumentSlice(const Slice& slice, const QString& path)
{
    // A null slice, or one that cannot be read or encoded, gives false with no message; only a
    // write error is presented. An existing file at the path raises no question here.
    if (!slice)
        return false;
    const QByteArray data = exportDataForSliceInRect(*slice, _previewRectFromSliceRect(slice->rect));
    if (data.isEmpty())
        return false;
    platform::Error error;
    if (platform::AtomicFile::writeData(data, path, &error))
        return true;
    presentExportError(error);
    return false;
}

// ---- The folder chooser ----

void ZVSlicesController::exportForWeb(ZVDocument& document)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    ZVDocumentWindowController* windowController = document.mainWindowController();
    QWidget* window = windowController ? windowController->window() : nullptr;
    if (!application || !window)
        return;
    // The window owns the chooser as its parent, but the sheet's end handler deletes it earlier,
    // so repeated exports do not pile up dialogs.
    auto* chooser = new QFileDialog(window);
    chooser->setObjectName(QStringLiteral("ZVSliceFolderChooser"));
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setLabelText(QFileDialog::Accept, ZVLocalizedString("Export"));
    chooser->setWindowTitle(ZVLocalizedString("Export Slices as Images"));
    const QString start = document.export_getLastUsedPath();
    if (!start.isEmpty())
        chooser->setDirectory(start);

    // Held weakly because the controller may be gone by the time the sheet ends; a strong pointer
    // would keep it alive as long as the chooser is open.
    const std::weak_ptr<ZVSlicesController> self = weak_from_this();
    QObject::connect(chooser, &QDialog::finished, chooser, [application, chooser](int result) {
        application->endSheet(chooser, result == QDialog::Accepted ? ZVApplication::ModalResponseOK
                                                                  : ZVApplication::ModalResponseCancel);
    });
    application->beginSheet(chooser, window, [self](QWidget* sheet, int returnCode) {
        auto* ended = static_cast<QFileDialog*>(sheet);
        // value(0) gives an empty string when nothing is selected, which
        // sliceDirectoryOpenPanelDidEnd turns away. The path is copied out before the chooser is
        // scheduled for deletion.
        const QString chosen = ended->selectedFiles().value(0);
        ended->deleteLater();
        // The chooser is still inside its own end: the export's modal
        // questions would run its deletion under it.
        QMetaObject::invokeMethod(
            qApp,
            [self, chosen, confirmed = returnCode == ZVApplication::ModalResponseOK] {
                // The locked pointer keeps the controller alive for the whole export, including
                // the event loops its questions run.
                if (const std::shared_ptr<ZVSlicesController> controller = self.lock())
                    controller->sliceDirectoryOpenPanelDidEnd(chosen, confirmed);
            },
            Qt::QueuedConnection);
    });
}

void ZVSlicesController::sliceDirectoryOpenPanelDidEnd(const QString& folder, bool confirmed)
{
    // The document is tested again because this runs from a queued call, after the chooser has
    // closed.
    if (!confirmed || folder.isEmpty() || !m_document)
        return;
    // Stored before writing, so the chooser starts in this folder next time even if the export
    // fails.
    m_document->export_setLastUsedPath(folder, false);
    saveSlices(m_slices, folder, true);
}
