/*
 * Runs device work on a queue and shows its state in a row of controls. A subclass gives
 * performOnQueue a block that runs off the main thread and may return a second block, which comes
 * back through the main event loop to touch widgets. setBusy, setProgress and setStatusText then
 * drive the Cancel button, progress bar and status line. The downloads folder is kept as a plain
 * path, and its label shows the native form.
 */
#include "sharing/ZVCaptureDeviceView.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraTextField.h"
#include "platform/LocalizedString.h"
#include "platform/OperationQueue.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>

QLabel* ZVCaptureDeviceView::makeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(UmbraTextField::fieldFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, UmbraTextField::textColor());
    label->setPalette(palette);
    return label;
}

ZVCaptureDeviceView::ZVCaptureDeviceView(platform::OperationQueue& queue, QWidget* parent)
    : QWidget(parent), m_queue(queue)
{
    m_controls = new QWidget(this);
    auto* rows = new QVBoxLayout(m_controls);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* folderRow = new QHBoxLayout;
    QLabel* folderTitle = makeLabel(m_controls);
    folderTitle->setText(ZVLocalizedString("Import To:"));
    m_folderLabel = makeLabel(m_controls);
    m_folderLabel->setObjectName(QStringLiteral("downloadsFolder"));
    m_folderLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    folderRow->addWidget(folderTitle);
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(makeButton(ZVLocalizedString("Choose..."), m_controls, [this] { chooseDownloadsFolder(); }));
    rows->addLayout(folderRow);

    auto* progressRow = new QHBoxLayout;
    m_statusLine = makeLabel(m_controls);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_progressBar = new QProgressBar(m_controls);
    // The bar counts in thousandths: a fraction of 0.375 is stored as 375, and progress() reads it
    // back as 0.375.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(10);
    m_progressBar->hide();
    m_cancelButton = makeButton(ZVLocalizedString("Cancel"), m_controls, [this] {
        if (m_busy)
            cancelRequested();
    });
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setEnabled(false);
    progressRow->addWidget(m_statusLine, 1);
    progressRow->addWidget(m_progressBar, 1);
    progressRow->addWidget(m_cancelButton);
    rows->addLayout(progressRow);

    // This comes after the label is built, because setDownloadsFolder writes to it. Without a
    // Pictures location the home folder is used.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    setDownloadsFolder(pictures.isEmpty() ? QDir::homePath() : pictures);
}

void ZVCaptureDeviceView::setDownloadsFolder(const QString& folder)
{
    m_downloadsFolder = folder;
    m_folderLabel->setText(QDir::toNativeSeparators(folder));
}

QString ZVCaptureDeviceView::statusText() const { return m_statusLine->text(); }

double ZVCaptureDeviceView::progress() const { return m_progressBar->value() / 1000.0; }

void ZVCaptureDeviceView::chooseDownloadsFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(window(), ZVLocalizedString("Import To"), m_downloadsFolder);
    // The dialog returns an empty string when cancelled, and the earlier folder then stays.
    if (!folder.isEmpty())
        setDownloadsFolder(folder);
}

UmbraButton* ZVCaptureDeviceView::makeButton(const QString& title, QWidget* parent, std::function<void()> action)
{
    auto* button = new UmbraButton(parent);
    button->setTitle(title);
    button->setMinimumSize(96, 24);
    button->setAction([action = std::move(action)](QWidget*) { action(); });
    return button;
}

void ZVCaptureDeviceView::performOnQueue(std::function<std::function<void()>()> block)
{
    // The guarded pointer is taken here, on the main thread, and only travels through the queue.
    // The block itself runs even if the view has gone by then, so it must own what it uses rather
    // than rely on the view. An empty result means there is nothing to do on the main thread.
    QPointer<ZVCaptureDeviceView> view(this);
    m_queue.addOperation([view, block = std::move(block)] {
        if (std::function<void()> done = block())
            postToMainThread(view, std::move(done));
    });
}

void ZVCaptureDeviceView::postToMainThread(const QPointer<ZVCaptureDeviceView>& view, std::function<void()> block)
{
    // Posting to the application object works without touching the view from another thread. The
    // pointer is tested inside the posted call, on the thread where widgets are destroyed, so the
    // view cannot vanish between the test and the block.
    QMetaObject::invokeMethod(qApp, [view, block = std::move(block)] {
        if (view)
            block();
    }, Qt::QueuedConnection);
}

void ZVCaptureDeviceView::setStatusText(const QString& text) { m_statusLine->setText(text); }

void ZVCaptureDeviceView::reportFailure(const QString& fileName, const platform::Error& error)
{
    setStatusText(ZVLocalizedString("%1 could not be imported: %2").arg(fileName, error.localizedDescription()));
}

// The bar goes back to zero when work starts, not when it ends, so progress() keeps its last value
// after a download.
void ZVCaptureDeviceView::setBusy(bool busy)
{
    m_busy = busy;
    m_cancelButton->setEnabled(busy);
    m_progressBar->setVisible(busy);
    if (busy)
        m_progressBar->setValue(0);
}

void ZVCaptureDeviceView::setProgress(double fraction)
{
    // Clamping comes before the conversion: 1.7 gives 1000 and -0.2 gives 0. The cast truncates,
    // so 0.9996 shows as 999.
    m_progressBar->setValue(int(std::clamp(fraction, 0.0, 1.0) * 1000));
}
