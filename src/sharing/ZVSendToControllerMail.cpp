// Send To Mail: a sheet offers four sizes of the image, each written once
// per send as a JPEG file in the send's folder; Compose hands the chosen
// file to the desktop's mail program through xdg-email.

#include "sharing/ZVSendToController.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentServices.h"
#include "document/ZVDocumentSheets.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int kSheetWidth = 400;
constexpr int kSheetHeight = 124;
// Has to match the token inside the localized sentence in setMailInfoText letter for letter, in
// each translation as well: replace() leaves the text as it is when it finds no match, and the
// size would not be shown.
const QString kFileSizePlaceholder = QStringLiteral("###FILE_SIZE###");
const QString kNoFileSize = QStringLiteral("---");

// One value for the whole process, returned by reference so that the setter below and handMailOver
// work on the same static.
int& handOverWait()
{
    static int milliseconds = 5000;
    return milliseconds;
}

// What the Mail files' routine reports for a failed step.
const char* mailStepReport(ZVSendToController::Step step)
{
    using Step = ZVSendToController::Step;
    switch (step) {
    case Step::MergedHolder:
        return "Could not create rendered holder.";
    case Step::MergedPixels:
        return "Could not create rendered data provider";
    case Step::MergedImage:
        return "Could not create rendered image.";
    case Step::ScaleBuffer:
        return "Resize context is nil.";
    case Step::ScaledImage:
        return "Resized image is nil.";
    default:
        return "Save image must be non nil";
    }
}

QWidget* windowOfDocument(ZVDocument* document)
{
    ZVDocumentWindowController* controller = document ? document->mainWindowController() : nullptr;
    return controller ? controller->window() : nullptr;
}

} // namespace

// Holds for sends by any controller from then on, until it is set again.
void ZVSendToController::setHandOverWaitForTesting(int milliseconds) { handOverWait() = milliseconds; }

// Builds the sheet on first use and again when the window of the last one has gone; otherwise the
// same widgets serve send after send. The button actions capture this, so the sheet must not be
// used after the controller has gone.
const ZVSendToController::MailSheetOutlets& ZVSendToController::mailSheet()
{
    if (m_mailSheet && m_mailSheet->window)
        return *m_mailSheet;
    auto* sheet = new UmbraSheet(platform::Rect(0, 0, kSheetWidth, kSheetHeight));
    // The sheet goes with the controller, unless its window took it first.
    m_mailSheet = std::shared_ptr<MailSheetOutlets>(new MailSheetOutlets, [guard = QPointer<UmbraSheet>(sheet)](auto* o) {
        // The guard reads null once something else has destroyed the sheet, and deleting null does
        // nothing, so the sheet is not deleted twice.
        delete guard.data();
        delete o;
    });
    MailSheetOutlets& outlets = *m_mailSheet;
    outlets.window = sheet;
    sheet->setObjectName(QStringLiteral("SendToMail"));
    sheet->awakeFromNib();
    QWidget* view = sheet->contentView();

    makeSheetCaption("Image Size:", view, 20, 19, 90);
    outlets.sizePopup = new UmbraPopUpButton(view);
    outlets.sizePopup->setGeometry(112, 16, 160, 20);
    outlets.sizePopup->awakeFromNib();
    const char* sizes[] = {"Small", "Medium", "Large", "Actual Size"};
    // The tag doubles as the index into sizes, so the enum must start at 0 and keep this order
    // without gaps. A new size also needs a case in the limit, path and file size functions below.
    for (int tag = MailSmall; tag <= MailActualSize; ++tag) {
        ZVMenuItem item;
        item.title = platform::localizedString(sizes[tag]);
        item.tag = tag;
        outlets.sizePopup->addItem(item);
    }
    outlets.sizePopup->setAction([this](QWidget*) { mail_action_sizeChanged(); });
    validateItemsWhenPoppingUp(outlets.sizePopup);

    outlets.infoField = new UmbraTextField(view);
    outlets.infoField->setGeometry(20, 50, kSheetWidth - 40, 20);
    outlets.infoField->awakeFromNib();
    outlets.infoField->setEditable(false);
    outlets.infoField->setSelectable(false);
    outlets.infoField->setBezeled(false);
    outlets.infoField->setBordered(false);
    outlets.infoField->setDrawsBackground(false);

    outlets.helpButton = makeSheetButton("?", view, 20, 88, 24);
    outlets.helpButton->setAction([this](QWidget*) { mail_action_help(); });
    // Placed from the right edge: Cancel covers 196 to 280 and Compose 288 to 380, which leaves a
    // gap of 8 between them and a margin of 20.
    outlets.cancelButton = makeSheetButton("Cancel", view, kSheetWidth - 204, 88, 84);
    outlets.cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    outlets.cancelButton->setAction([this](QWidget*) { mail_action_cancel(); });
    outlets.composeButton = makeSheetButton("Compose", view, kSheetWidth - 112, 88, 92);
    outlets.composeButton->setKeyEquivalent(QStringLiteral("\r"));
    outlets.composeButton->setAction([this](QWidget*) { mail_action_compose(); });
    sheet->setCancelButtonOutlet(outlets.cancelButton);
    return outlets;
}

// Shows the sheet first, with dashes for the size, and only then prepares the folder and the first
// file. When no folder can be made the sheet stays open, and the reason waits in m_mailFailure for
// Compose.
void ZVSendToController::mail_runForZVDocument(ZVDocument* document)
{
    if (!document)
        return;
    const MailSheetOutlets& sheet = mailSheet();
    setDocumentToUse(document);
    bool isNumber = false;
    const int saved = platform::UserDefaults::standardUserDefaults().objectForKey(MailSizeDefaultsKey).toInt(&isNumber);
    // A missing or non-numeric default leaves isNumber false, and a number outside the four tags
    // fails the range test; either way Medium is selected.
    sheet.sizePopup->selectItemWithTag(isNumber && saved >= MailSmall && saved <= MailActualSize ? saved : MailMedium);
    setMailInfoText(kNoFileSize);
    // The sheet is hidden at its end, not deleted, so mailSheet() can hand it out again for the
    // next send.
    ZVDocumentSheets::shared().beginSheet(sheet.window, windowOfDocument(document), [](QWidget* ended) { ended->hide(); });

    _cleanup();
    platform::Error error;
    // The folder has to exist before _makeFileForSizeType runs, because mail_filePathForSize gives
    // an empty path without one.
    if (!makeTempFolder(&error)) {
        ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + error.localizedFailureReason());
        m_mailFailure = error.localizedDescription();
        return;
    }
    // A floating selection joins its layer first, so the image shows it in place.
    if (IMSelectionServices* selection = document->magickWand().selectionController())
        selection->endSelectionContentMove();
    const ZVMenuItem* selected = sheet.sizePopup->popUpCell()->selectedItem();
    _makeFileForSizeType(selected ? selected->tag : MailMedium);
}

void ZVSendToController::mail_action_sizeChanged()
{
    const ZVMenuItem* selected = mailSheet().sizePopup->popUpCell()->selectedItem();
    // Without a folder there is nowhere to write, so the choice changes and the text keeps its
    // dashes.
    if (selected && !m_temp_folder.isEmpty())
        _makeFileForSizeType(selected->tag);
}

// The limit passed to pixelsForLimit. Actual Size has no case of its own and gets 0 from the
// default.
std::uint32_t ZVSendToController::mailLimitForSizeTag(int sizeTag)
{
    switch (sizeTag) {
    case MailSmall:
        return 320;
    case MailMedium:
        return 640;
    case MailLarge:
        return 1280;
    default:
        return 0;
    }
}

// Each size has its own file name, so the files lie side by side and a size chosen again is found.
// With the folder /tmp/send, MailMedium gives /tmp/send/medium_image.jpg; a tag outside the first
// three gives original_image.jpg.
QString ZVSendToController::mail_filePathForSize(int sizeTag) const
{
    if (m_temp_folder.isEmpty())
        return {};
    const char* names[] = {"small", "medium", "large"};
    const QString size = sizeTag >= MailSmall && sizeTag <= MailLarge ? QLatin1String(names[sizeTag])
                                                                       : QStringLiteral("original");
    return QDir(m_temp_folder).filePath(QStringLiteral("%1_image.jpg").arg(size));
}

// 0 stands for a size without a written file. The info text and Compose both rely on that.
std::uint64_t ZVSendToController::mailFileSize(int sizeTag) const
{
    switch (sizeTag) {
    case MailSmall:
        return m_mail_fileSize_small;
    case MailMedium:
        return m_mail_fileSize_medium;
    case MailLarge:
        return m_mail_fileSize_large;
    default:
        return m_mail_fileSize_original;
    }
}

// Writes the file for one size unless it is there already, then shows its size. An empty path is
// not a file either, so a missing folder also enters the branch and is recorded as a failure.
void ZVSendToController::_makeFileForSizeType(int sizeTag)
{
    const QString path = mail_filePathForSize(sizeTag);
    if (!QFileInfo(path).isFile()) {
        m_mailFailure.clear();
        // The log gets the fixed English report of the step, while the localized reason is kept
        // for the alert that Compose may show.
        const auto failed = [this](Step step, const QString& reason) {
            ZV_LOG(QString::fromLatin1(mailStepReport(step)));
            m_mailFailure = reason;
        };
        PixelsToEncode pixels;
        if (path.isEmpty()) {
            m_mailFailure = ZVLocalizedString("A temporary folder could not be made.");
        } else if (const std::optional<Step> step = ensureRenderedImage()) {
            failed(*step, ZVLocalizedString("The image of the document could not be made."));
        } else if (const std::optional<Step> scaling = pixelsForLimit(mailLimitForSizeTag(sizeTag), false, &pixels)) {
            failed(*scaling, ZVLocalizedString("The image could not be scaled."));
        } else {
            // Only the resolution; no quality, so the encoder's own applies.
            const float dotsPerInch = m_zvDocumentToUse->magickWand().getDPIinInches();
            const QVariantMap properties{{ZVOS_ImageProperty::DPIWidth, dotsPerInch},
                                         {ZVOS_ImageProperty::DPIHeight, dotsPerInch}};
            platform::Error error;
            const std::optional<std::uint64_t> size = writeJPEGFile(pixels.pixels, properties, {}, path, &error);
            if (size) {
                // The cases must pair with those of mailFileSize, default included, or a written
                // file would be taken for a missing one.
                switch (sizeTag) {
                case MailSmall:
                    m_mail_fileSize_small = *size;
                    break;
                case MailMedium:
                    m_mail_fileSize_medium = *size;
                    break;
                case MailLarge:
                    m_mail_fileSize_large = *size;
                    break;
                default:
                    m_mail_fileSize_original = *size;
                    break;
                }
            } else {
                ZV_LOG(error.localizedDescription() + QLatin1Char(' ') + error.localizedFailureReason());
                // The alert puts this text after its own sentence, so the specific reason is
                // preferred and the general description fills in when there is none.
                m_mailFailure = error.localizedFailureReason().isEmpty() ? error.localizedDescription()
                                                                         : error.localizedFailureReason();
            }
        }
    }
    // Read back for each outcome: a file from an earlier choice shows its recorded size, and a
    // size that was not written shows dashes.
    const std::uint64_t size = mailFileSize(sizeTag);
    // A float holds whole numbers exactly only up to 16,777,216, so the size of a larger file may
    // be rounded here. That touches the text alone; the member keeps the exact count.
    setMailInfoText(size == 0 ? kNoFileSize : sizeStringFromValue(float(size)));
}

void ZVSendToController::setMailInfoText(const QString& fileSize)
{
    // With kNoFileSize the untranslated text reads "Send the image (---) in an email message."
    QString text = ZVLocalizedString("Send the image (###FILE_SIZE###) in an email message.");
    mailSheet().infoField->setStringValue(text.replace(kFileSizePlaceholder, fileSize));
}

void ZVSendToController::mail_action_compose()
{
    const MailSheetOutlets& sheet = mailSheet();
    const ZVMenuItem* selected = sheet.sizePopup->popUpCell()->selectedItem();
    const int sizeTag = selected ? selected->tag : MailMedium;
    // The sheet ends before the hand-over, which can take seconds.
    ZVDocumentSheets::shared().endSheet(sheet.window);
    if (!documentIsAlive()) {
        releaseDocument();
        _cleanup();
        return;
    }
    // Only a file that was written is handed over.
    if (mailFileSize(sizeTag) == 0) {
        endMailSendWithAlert(m_mailFailure.isEmpty() ? ZVLocalizedString("The image could not be made.")
                                                     : m_mailFailure);
        return;
    }
    // Shown for the length of the hand-over and hidden again below, whether it succeeds or fails.
    if (ZVDocumentWindowController* window = m_zvDocumentToUse->mainWindowController())
        window->showProgressIndicator();
    // handMailOver runs an event loop, so the user can close windows before it returns. No member
    // may be touched after the call until alive has been tested, and the document has to be tested
    // anew as well.
    const QPointer<ZVSendToController> alive(this);
    const QString failure = handMailOver(mail_filePathForSize(sizeTag), m_zvDocumentToUse->getDocumentName());
    // The window (and this controller with it) may have closed meanwhile.
    if (!alive)
        return;
    if (ZVDocumentWindowController* window = documentIsAlive() ? m_zvDocumentToUse->mainWindowController() : nullptr)
        window->hideProgressIndicator();
    if (!failure.isEmpty()) {
        endMailSendWithAlert(failure);
        return;
    }
    releaseDocument();
    _cleanup();
    // Reached only after a successful hand-over, so a cancelled or failed send leaves the
    // remembered size alone.
    platform::UserDefaults::standardUserDefaults().setInteger(sizeTag, MailSizeDefaultsKey);
}

// The arguments go to the program as they are, without a shell, so any
// document name reaches the message unchanged. A mail program that
// xdg-email starts may keep it running: still running after the wait, the
// message counts as handed over, and the process is left to end by itself.
QString ZVSendToController::handMailOver(const QString& path, const QString& name)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return ZVLocalizedString("The program xdg-email was not found; it comes with xdg-utils.");
    // On the heap and without a parent, because the process may outlive both this call and the
    // controller; destroying a QProcess kills a program that is still running.
    auto* process = new QProcess;
    process->setProgram(program);
    // A document named Cat gives the subject "Cat" and a body with "Cat" on a line between two
    // line breaks.
    process->setArguments({QStringLiteral("--subject"), name, QStringLiteral("--body"),
                           QLatin1Char('\n') + name + QLatin1Char('\n'), QStringLiteral("--attach"), path});
    // With the null device on all three streams the program gets end of file when it reads, and
    // cannot stall on a full pipe that nobody empties.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QTimer wait;
    wait.setSingleShot(true);
    // Whichever comes first ends the loop: the time limit, the program's end or an error. The code
    // after it goes by the process state, not by which signal it was.
    QObject::connect(&wait, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process->start();
    // Blocks until the program runs or fails to start, so the wait that begins below does not
    // count the start itself.
    if (!process->waitForStarted()) {
        delete process;
        return ZVLocalizedString("The program xdg-email could not be started.");
    }
    wait.start(handOverWait());
    // A quit() sent before exec() has no effect. If the program had already ended, the loop would
    // sit out the whole wait for a signal that had come and gone.
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    if (process->state() != QProcess::NotRunning) {
        // From here the process object owns itself and is deleted once the program finishes.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    // Both tests are needed, since the exit code means nothing after a crash. The results are read
    // before the process is deleted.
    const bool tookIt = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (tookIt)
        return {};
    return ZVLocalizedString("The program xdg-email ended with code %1.").arg(code);
}

void ZVSendToController::endMailSendWithAlert(const QString& reason)
{
    // Looked up while the document is still held; it is null when the document has gone or has no
    // window.
    QWidget* window = documentIsAlive() ? windowOfDocument(m_zvDocumentToUse) : nullptr;
    releaseDocument();
    _cleanup();
    ZVDocumentSheets::shared().showAlert(
        window, ZVLocalizedString("The image could not be sent in an email message. %1").arg(reason));
}

// Drops the files and the document without storing the chosen size, so the next send starts from
// the size last handed over.
void ZVSendToController::mail_action_cancel()
{
    ZVDocumentSheets::shared().endSheet(mailSheet().window);
    releaseDocument();
    _cleanup();
}

void ZVSendToController::mail_action_help()
{
    ZVDocumentSheets::shared().showContextSpecificMenuForTag(MailHelpTag);
}
