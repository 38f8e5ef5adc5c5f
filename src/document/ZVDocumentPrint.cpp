// The document's printing: the print settings with their undo, Page Setup,
// the print image and the print run.

#include "document/ZVDocument.h"

#include "ci/ColorSpace.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocumentServices.h"
#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_Controller.h"
#include "document/ZV_Print_PrintView.h"
#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "imagelib/RowBands.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ColorConversion.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>

#include <cerrno>

// One print run, shared by the document and the thread that makes the page.
// It keeps what the thread reads alive even if the document goes meanwhile.
class ZVPrintOperation {
public:
    std::weak_ptr<ZVDocument*> document;
    ZVDocument::DidPrintHandler didPrint;
    std::unique_ptr<QPrinter> printer;
    std::shared_ptr<ZV_Print_Controller> controller;
    ZV_Print_PrintView* printView = nullptr;
    std::shared_ptr<ZVLayerPixelsHolder> holder;
    QImage image;
};

namespace {

// The print settings as the layout and the panel read them: the document's
// own print info joined by the settings of this print.
QVariantMap joined(QVariantMap printInfo, const QVariantMap& settings)
{
    for (auto entry = settings.begin(); entry != settings.end(); ++entry)
        printInfo.insert(entry.key(), entry.value());
    return printInfo;
}

// The margins of the paper's imageable area, which is what the page shows:
// top = y, left = x, bottom = paper height − (y + height), right = paper
// width − (x + width), on a page whose y runs down.
void setMarginsToImageableArea(QPrinter& printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF imageable = paper.marginsRemoved(layout.minimumMargins());
    layout.setMargins(QMarginsF(imageable.x(), imageable.y(), paper.width() - (imageable.x() + imageable.width()),
                                paper.height() - (imageable.y() + imageable.height())));
    printer.setPageLayout(layout);
}

// In place, band by band: from the document's profile to sRGB, which Qt's
// print engines assume, then to the straight blue, green, red, alpha of
// QImage::Format_ARGB32, which the engines take without a copy of their own.
void preparePrintPixels(ZVLayerPixelsHolder& holder, const QByteArray& profile)
{
    const std::size_t width = holder.getImageWidth();
    const std::size_t height = holder.getImageHeight();
    const std::size_t rowBytes = holder.rowBytes();
    auto* bytes = static_cast<std::uint8_t*>(holder.bytes());
    if (!bytes || width == 0 || height == 0)
        return;
    const imagelib::BufferDescription all{bytes, height, width, rowBytes};
    // A profile lcms2 cannot use leaves the values as the canvas shows them.
    if (!profile.isEmpty())
        opensave::convertPremultipliedRGBARows(all, profile, ci::ColorSpace::sRGB().iccProfile());
    imagelib::forEachRowBand(height, rowBytes, [&](std::size_t first, std::size_t end) {
        const imagelib::BufferDescription band{bytes + first * rowBytes, end - first, width, rowBytes};
        imagelib::unpremultiply(band, band);
        imagelib::permuteChannels(band, band, imagelib::kSwapFirstAndThirdChannel);
    });
}

bool drawPage(ZVPrintOperation& operation)
{
    QPainter painter;
    if (!operation.printer || !operation.printView || !painter.begin(operation.printer.get()))
        return false;
    // Points, from the top left of the imageable area.
    const double scale = operation.printer->resolution() / 72.0;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    operation.printView->drawRect(painter, operation.printView->rectForPage(1));
    return painter.end();
}

} // namespace

// The print settings.

const QVariantMap& ZVDocument::printInfo()
{
    if (!m_printInfo)
        m_printInfo = ZVPrintInfo::defaultPrintInfo();
    return *m_printInfo;
}

void ZVDocument::setPrintInfo(const QVariantMap& printInfo)
{
    platform::UndoManager* manager = undoManager();
    // Opening a file sets its settings without an undo step, and needs no
    // default of its own beforehand.
    if (manager && manager->isUndoRegistrationEnabled()) {
        const QVariantMap previous = this->printInfo();
        std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
        manager->registerUndoWithTarget(this, [lifetime, previous] {
            if (const auto document = lifetime.lock())
                (*document)->print_new_undoActionWithPrintInfo(previous);
        });
        manager->setActionName(ZVLocalizedString("Change Print Settings"));
    }
    m_printInfo = printInfo;
}

void ZVDocument::print_fitInPageChanged(int state)
{
    printInfo();
    m_printInfo->insert(ZVPrintInfo::scaleToFitKey, state != 0);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZVPrintViewScaleToFitChanged"),
                                                                   this, {{QStringLiteral("_status"), state}});
}

ZV_Print_Controller& ZVDocument::printController()
{
    if (!m_global_printController)
        m_global_printController = std::make_shared<ZV_Print_Controller>();
    return *m_global_printController;
}

float ZVDocument::getRealDPI() const
{
    const double resolution = m_magickWand->imageResolution().width;
    switch (m_magickWand->imageUnits()) {
    case 0: return 72;
    case 2: return float(resolution * 2.54);
    default: return float(resolution);
    }
}

// Qt's dialog hands its choices to the printer only at the end of exec().
void ZVDocument::runPageLayout()
{
    QPrinter printer;
    printer.setPageLayout(ZVPrintInfo::pageLayout(printInfo()));
    const ZVDocumentWindowController* controller = mainWindowController();
    QPageSetupDialog dialog(&printer, controller ? controller->window() : nullptr);
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    if (dialog.exec() != QDialog::Accepted || lifetime.expired())
        return;
    setPrintInfo(ZVPrintInfo::withPageLayout(printInfo(), printer.pageLayout()));
}

// Printing.

void ZVDocument::printDocument()
{
    printDocumentWithSettings({}, true, {});
}

std::unique_ptr<QPrinter> ZVDocument::printOperationWithSettings(const QVariantMap& settings)
{
    // The file a print goes to belongs to that print, not to the document's settings.
    QVariantMap kept = settings;
    kept.remove(ZVPrintInfo::outputFileNameKey);
    m_printInfo = joined(printInfo(), kept);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString outputFile = settings.value(ZVPrintInfo::outputFileNameKey).toString();
    if (!outputFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile);
    }
    printer->setDocName(getDocumentName());
    printer->setPageLayout(ZVPrintInfo::pageLayout(*m_printInfo));
    setMarginsToImageableArea(*printer);
    // One page, whatever the image's size.
    printer->setFromTo(1, 1);

    ZV_Print_Controller& controller = printController();
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(true);
    controller.initValues();
    controller.setPrintPaperImageableRect(
        platform::Rect::fromQRectF(printer->pageLayout().paintRect(QPageLayout::Point)));
    controller.setPrintCGImage(m_print_image);
    controller.setPrintImageDPIinInches(getRealDPI());
    controller.setRepresentedObject(*m_printInfo);
    controller.setIgnoreCalculationAndPreviewUpdatesByValuesSet(false);
    controller._calculateDrawValues();
    controller.printView();
    return printer;
}

void ZVDocument::printDocumentWithSettings(const QVariantMap& settings, bool showPrintPanel, DidPrintHandler didPrint)
{
    // The menu item is off meanwhile; another caller is refused.
    if (m_print_runningOperation) {
        ZV_LOG(QStringLiteral("A print was asked for while another one runs."));
        if (didPrint)
            didPrint(this, false);
        return;
    }
    ZV_ASSERT(m_print_image.isNull(), "_print_image must be released");
    ZV_ASSERT(!m_print_flatImageHolder, "_print_flatImageHolder must be released");

    m_print_workDPI = 72;
    ZVLayerPixelsHolder::Pointer holder = m_magickWand->flatHolderForPrintOperation();
    if (!holder || !holder->bytes()) {
        presentError(platform::Error(QStringLiteral("ZVDocumentErrorDomain"), ENOMEM,
                                     {{platform::Error::LocalizedDescriptionKey,
                                       ZVLocalizedString("The document could not be printed.")},
                                      {platform::Error::LocalizedFailureReasonKey,
                                       ZVLocalizedString("There is not enough memory.")}}));
        if (didPrint)
            didPrint(this, false);
        return;
    }
    m_print_flatImageHolder = holder;
    m_print_workDPI = float(holder->resolution().width);
    if (holder->resolutionUnits() == 2)
        m_print_workDPI *= 2.54f;

    // A document without a profile prints its values as the canvas shows them: as sRGB.
    const ZVColorProfile::Pointer profile =
        m_colorSyncPanelsController->_reallyHasProfile() ? m_colorSyncPanelsController->getEmbededProfile() : nullptr;
    preparePrintPixels(*holder, profile ? profile->iccProfileData() : QByteArray());
    m_print_image = QImage(static_cast<uchar*>(holder->bytes()), int(holder->getImageWidth()),
                           int(holder->getImageHeight()), qsizetype(holder->rowBytes()), QImage::Format_ARGB32);

    auto operation = std::make_shared<ZVPrintOperation>();
    operation->document = m_lifetime;
    operation->didPrint = std::move(didPrint);
    operation->printer = printOperationWithSettings(settings);
    operation->controller = m_global_printController;
    operation->printView = &m_global_printController->printView();
    operation->holder = holder;
    operation->image = m_print_image;
    m_print_runningOperation = operation;

    if (!showPrintPanel) {
        startPrintThread(operation);
        return;
    }
    const ZVDocumentWindowController* windowController = mainWindowController();
    auto* panel = new QPrintDialog(operation->printer.get(), windowController ? windowController->window() : nullptr);
    panel->setOptionTabs({m_global_printController->makeAccessoryView()});
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(panel, &QDialog::finished, panel, [accepted](int result) { *accepted = result == QDialog::Accepted; });
    // The page is made once the panel, which works on the printer, has gone.
    QObject::connect(panel, &QObject::destroyed, [operation, accepted] {
        const auto document = operation->document.lock();
        if (!document) {
            zvdocument_didPrint(operation, false);
            return;
        }
        if (*accepted)
            (*document)->startPrintThread(operation, true);
        else
            zvdocument_didPrint(operation, false);
    });
    panel->open();
}

void ZVDocument::startPrintThread(const std::shared_ptr<ZVPrintOperation>& operation, bool afterPanel)
{
    if (afterPanel) {
        // The panel may have changed the paper or its orientation.
        setMarginsToImageableArea(*operation->printer);
        ZV_Print_Controller& controller = *operation->controller;
        controller.setPrintPaperImageableRect(
            platform::Rect::fromQRectF(operation->printer->pageLayout().paintRect(QPageLayout::Point)));
        QVariantMap shown = controller.printInfo();
        shown.insert(ZVPrintInfo::orientationKey,
                     qint64(operation->printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0));
        controller.setRepresentedObject(shown);
        controller._calculateDrawValues();
        operation->printView = &controller.printView();
    }
    if (ZVDocumentWindowController* windowController = mainWindowController())
        windowController->showProgressIndicator();
    QThread* thread = QThread::create([operation] {
        const bool printed = drawPage(*operation);
        // The clean-up is the main thread's; the thread waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [operation, printed] { zvdocument_didPrint(operation, printed); },
            Qt::BlockingQueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void ZVDocument::zvdocument_didPrint(const std::shared_ptr<ZVPrintOperation>& operation, bool didPrintPage)
{
    const auto lifetime = operation->document.lock();
    ZVDocument* document = lifetime ? *lifetime : nullptr;
    if (document && document->m_print_runningOperation == operation) {
        if (ZVDocumentWindowController* windowController = document->mainWindowController())
            windowController->hideProgressIndicator();
        document->_print_cleanupOnMainThread();
    }
    // The image reads the holder's rows: it goes first.
    if (operation->controller)
        operation->controller->setPrintCGImage(QImage());
    operation->image = QImage();
    operation->holder.reset();
    operation->printer.reset();
    operation->controller.reset();
    operation->printView = nullptr;
    if (const DidPrintHandler didPrint = std::move(operation->didPrint))
        didPrint(document, didPrintPage);
}

void ZVDocument::_print_cleanupOnMainThread()
{
    m_print_runningOperation.reset();
    if (m_global_printController)
        m_global_printController->setPrintCGImage(QImage());
    m_print_image = QImage();
    m_print_flatImageHolder.reset();
    m_print_workDPI = 72;
    ZV_ASSERT(!m_print_runningOperation, "_print_runningOperation must be released");
    ZV_ASSERT(m_print_image.isNull(), "_print_image must be released");
    ZV_ASSERT(!m_print_flatImageHolder, "_print_flatImageHolder must be released");
}
