/*
 * Runs the import window, in which a device browser on the left decides which page shows on the
 * right. A selection reported by the browser creates a camera or scanner device and hands it to
 * the matching view; the views report finished files back, and these are opened through the
 * application delegate. The window is built on demand and torn down by performClose, while the
 * controller and its work queue live on for the next opening. Shutdown closes the window first and
 * then waits for the queue to run dry.
 */
#include "sharing/ZVImageCaptureController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "platform/LocalizedString.h"
#include "platform/OperationQueue.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>

namespace {

constexpr int kWindowWidth = 760;
constexpr int kWindowHeight = 500;
constexpr int kBrowserWidth = 220;

// Returns a reference to the pointer, so the accessor can set it and the destructor can reset it,
// while shutdown can look without creating a controller.
ZVImageCaptureController*& sharedController()
{
    static ZVImageCaptureController* controller = nullptr;
    return controller;
}

QWidget* makeNotePage(const QString& identifier, const QString& note)
{
    QLabel* label = ZVCaptureDeviceView::makeLabel(nullptr);
    label->setText(note);
    // buildWindow later copies this name into the "identifier" property by which pages are
    // selected.
    label->setObjectName(identifier);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ZVImageCaptureController& ZVImageCaptureController::sharedImageCaptureController()
{
    if (!sharedController())
        sharedController() = new ZVImageCaptureController;
    return *sharedController();
}

// Does nothing if the import window was never asked for. Otherwise it blocks until the queued work
// is done.
void ZVImageCaptureController::shutdown()
{
    ZVImageCaptureController* controller = sharedController();
    if (!controller)
        return;
    controller->performClose();
    // Queued after performClose has taken the devices from the views, on the same queue that those
    // views were given.
    controller->m_queue->addOperation([] { ZVScannerDevice::shutdown(); });
    controller->m_queue->waitUntilAllOperationsAreFinished();
}

ZVImageCaptureController::ZVImageCaptureController()
    : m_queue(std::make_unique<platform::OperationQueue>(QStringLiteral("ZVImageCaptureQueue"), 1))
{
}

ZVImageCaptureController::~ZVImageCaptureController()
{
    performClose();
    m_queue->waitUntilAllOperationsAreFinished();
    // Lets a later request create a new controller instead of returning a deleted one.
    if (sharedController() == this)
        sharedController() = nullptr;
}

void ZVImageCaptureController::showImport()
{
    // An open window is only brought to the front; after performClose the pointer is null and a
    // new window is built.
    if (!m_imageCaptureWindow)
        buildWindow();
    m_imageCaptureWindow->makeKeyAndOrderFront();
}

void ZVImageCaptureController::buildWindow()
{
    auto* window = new UmbraPanel(platform::Rect(0, 0, kWindowWidth, kWindowHeight),
                                  UmbraTitledWindowMask | UmbraClosableWindowMask);
    window->setObjectName(QStringLiteral("ZVImageCapture"));
    window->setTitle(ZVLocalizedString("Import"));
    // The window deletes itself and the views inside it when closed, so a reopened window needs
    // new views.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The button goes through performClose, so that the devices are released and the delegates
    // cleared before the window disappears.
    if (UmbraButton* close = window->closeButton())
        close->setAction([this](QWidget*) { performClose(); });

    QWidget* content = window->contentView();
    auto* body = new QWidget(content);
    // Leaves the top 28 pixels of the content view free, which makes the body 760 by 472.
    body->setGeometry(0, 28, kWindowWidth, kWindowHeight - 28);
    auto* layout = new QHBoxLayout(body);
    m_deviceBrowser = new ZVDeviceBrowserView(*m_queue, body);
    m_deviceBrowser->setFixedWidth(kBrowserWidth);
    m_tabView = new QStackedWidget(body);
    m_cameraView = new ZVCameraDeviceView(*m_queue, m_tabView);
    m_cameraView->setProperty("identifier", CameraPage);
    m_scannerView = new ZVScannerDeviceView(*m_queue, m_tabView);
    m_scannerView->setProperty("identifier", ScannerPage);
    m_tabView->addWidget(m_cameraView);
    m_tabView->addWidget(m_scannerView);
    m_tabView->addWidget(makeNotePage(NoSelectedPage, ZVLocalizedString("Select a camera or scanner.")));
    m_tabView->addWidget(makeNotePage(NoConnectedPage, ZVLocalizedString("No camera or scanner is connected.")));
    // Indexes 2 and 3 are the two note pages, which follow the camera and scanner views in the
    // order added above. A page inserted before them must shift these bounds.
    for (int i = 2; i < 4; ++i)
        m_tabView->widget(i)->setProperty("identifier", m_tabView->widget(i)->objectName());
    layout->addWidget(m_deviceBrowser);
    layout->addWidget(m_tabView, 1);

    // The delegates and the starting page are set before the devices are loaded, so a selection
    // reported during loading is acted on and its page is not replaced by the starting one.
    m_deviceBrowser->setDelegate(this);
    m_cameraView->setDelegate(this);
    m_scannerView->setDelegate(this);
    // Until the devices are listed nothing is connected.
    selectTabViewItemWithIdentifier(NoConnectedPage);
    m_deviceBrowser->reloadDevices();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centres the window on the usable area: with 1920 by 1080 at the origin, the centre 959,
        // 539 less 380, 250 puts the corner at 579, 289.
        window->move(available.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
    }
    m_imageCaptureWindow = window;
}

// Empty when there is no tab view or no current page.
QString ZVImageCaptureController::selectedTabIdentifier() const
{
    if (!m_tabView || !m_tabView->currentWidget())
        return {};
    return m_tabView->currentWidget()->property("identifier").toString();
}

// Compares the "identifier" property of each page. An unknown identifier leaves the current page
// as it is.
void ZVImageCaptureController::selectTabViewItemWithIdentifier(const QString& identifier)
{
    for (int i = 0; i < m_tabView->count(); ++i) {
        if (m_tabView->widget(i)->property("identifier").toString() == identifier)
            m_tabView->setCurrentIndex(i);
    }
}

void ZVImageCaptureController::deviceBrowserView(ZVDeviceBrowserView* browser,
                                                 const std::optional<ZVCaptureDeviceInfo>& selectionDidChange)
{
    // The type is tested as bit flags, camera first, so a device with both bits gets the camera
    // page. The view that is not shown is given no device, so it does not hold on to an earlier
    // selection.
    if (selectionDidChange && (selectionDidChange->type & ZVCaptureDeviceInfo::Camera)) {
        selectTabViewItemWithIdentifier(CameraPage);
        m_cameraView->setCameraDevice(std::make_shared<ZVCameraDevice>(*selectionDidChange));
        m_scannerView->setScannerDevice(nullptr);
    } else if (selectionDidChange && (selectionDidChange->type & ZVCaptureDeviceInfo::Scanner)) {
        selectTabViewItemWithIdentifier(ScannerPage);
        m_scannerView->setScannerDevice(std::make_shared<ZVScannerDevice>(*selectionDidChange));
        m_cameraView->setCameraDevice(nullptr);
    } else {
        // With no usable selection, the note depends on whether the browser lists devices at all.
        selectTabViewItemWithIdentifier(browser->devices().empty() ? NoConnectedPage : NoSelectedPage);
    }
}

void ZVImageCaptureController::cameraDeviceView(ZVCameraDeviceView*, const ZVCameraFile&, const QString& location,
                                                const QByteArray&, const std::optional<platform::Error>& error)
{
    // The file is opened from its saved location; a transfer that failed or left no file on disk
    // opens nothing.
    if (!error && !location.isEmpty())
        openFile(location);
}

void ZVImageCaptureController::scannerDeviceView(ZVScannerDeviceView*, const QUrl& didScanToURL, const QByteArray&,
                                                 const std::optional<platform::Error>& error)
{
    // An empty or remote URL is not a local file, so a scan delivered only as data is not opened.
    if (!error && didScanToURL.isLocalFile())
        openFile(didScanToURL.toLocalFile());
}

void ZVImageCaptureController::openFile(const QString& path)
{
    // When set, the test hook replaces the application delegate entirely.
    if (m_fileOpenerForTesting) {
        m_fileOpenerForTesting({path});
        return;
    }
    ZVApplication* application = ZVApplication::sharedApplication();
    // The cast gives null for another kind of delegate, and then nothing is opened, as when there
    // is no application.
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->applicationOpenFiles({path});
}

void ZVImageCaptureController::performClose()
{
    // Makes repeated calls harmless: the button, shutdown and the destructor all come here, and
    // after the first the views may already be deleted with their window.
    if (!m_imageCaptureWindow)
        return;
    m_cameraView->setCameraDevice(nullptr);
    m_scannerView->setScannerDevice(nullptr);
    m_cameraView->setDelegate(nullptr);
    m_scannerView->setDelegate(nullptr);
    m_deviceBrowser->setDelegate(nullptr);
    UmbraPanel* window = m_imageCaptureWindow;
    // Cleared before closing, so a call that comes back here while the window closes returns at
    // once.
    m_imageCaptureWindow = nullptr;
    window->close();
}
