#include "document/ZVDocument.h"

#include "document/ZVSavePanelController.h"
#include "document/ZVSaveProgressController.h"

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerEditor.h"
#include "model/IMSelectionServices.h"
#include "opensave/ZVOS_Errors.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

ZVDocumentCollaborators& collaborators()
{
    static ZVDocumentCollaborators installed;
    return installed;
}

// The folder of a file URL: its path without the last component.
QString folderOf(const QUrl& url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    return QFileInfo(path).path();
}

} // namespace

ZVDocumentCollaborators ZVDocument::setCollaborators(ZVDocumentCollaborators replacement)
{
    return std::exchange(collaborators(), std::move(replacement));
}

const ZVDocumentCollaborators& ZVDocument::installedCollaborators() { return collaborators(); }

ZVDocument::ZVDocument()
    : m_magickWand(std::make_unique<IMMagickWand>()),
      m_magickWandOpenSave(std::make_unique<IMMagickWandOpenSave>(*m_magickWand)),
      m_uniqueID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    m_magickWand->setZVDocument(this);
    m_colorSyncPanelsController = ZVColorSyncPanelsController::create();
    m_colorSyncPanelsController->setDocument(this);
    m_magickWand->setColorSyncController(m_colorSyncPanelsController);
    m_magickWandOpenSave->setColorSyncPanelsController(m_colorSyncPanelsController.get());
    m_documentInfoController = ZVDocumentInfoPanelController::create();
    m_documentInfoController->setDocument(this);
    m_magickWandOpenSave->setDocumentInfoController(m_documentInfoController.get());

    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    m_save_jpeg2000Quality = defaults.floatForKey(QStringLiteral("save_lastJpeg2000Quality"));
    m_saveAs_JPEGqualityValue = defaults.floatForKey(QStringLiteral("save_lastJpegQuality"));
    m_save_tiffCompressionIndex = int(defaults.integerForKey(QStringLiteral("save_lastTiffCompressionIndex")));

    const QString unitKey = QStringLiteral("ZVRulersMeasurementUnitKey");
    const QVariant unit = defaults.objectForKey(unitKey);
    if (unit.isValid())
        m_rulersDictionary.insert(unitKey, qint64(checkedRulersUnit(unit)));
    m_rulersDictionary.insert(QStringLiteral("ZVSlicesVisibleKey"), true);
    m_rulersDictionary.insert(QStringLiteral("ZVSlicesPreviewEnabledKey"), true);

    if (collaborators().makeSlicesController)
        m_slicesController = collaborators().makeSlicesController(*this);
    if (m_slicesController)
        m_slicesController->setCurrentDocument(this);
}

ZVDocument::~ZVDocument()
{
    if (m_slicesController)
        m_slicesController->setCurrentDocument(nullptr);
    if (ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared())
        palette->_documentWithUniqueIDWillDealloc(m_uniqueID);
    m_magickWandOpenSave->setZVDocumentToUse(nullptr);
    m_magickWandOpenSave->setColorSyncPanelsController(nullptr);
    m_magickWandOpenSave->setDocumentInfoController(nullptr);
    m_magickWand->setColorSyncController(nullptr);
    m_colorSyncPanelsController->setDocument(nullptr);
    m_documentInfoController->setDocument(nullptr);
    m_magickWand->setZVDocument(nullptr);
}

std::shared_ptr<ZVDocument> ZVDocument::incrementalInitWithContentsOfURL(const QUrl& url, const QString& type)
{
    auto document = std::make_shared<ZVDocument>();
    document->setFileURL(url);
    document->setFileType(type);
    document->setFileModificationDate(QDateTime::currentDateTime());
    return document;
}

// Windows.

void ZVDocument::makeWindowControllers()
{
    if (!collaborators().makeWindowController)
        return;
    if (std::shared_ptr<ZVDocumentWindowController> controller = collaborators().makeWindowController(*this))
        addWindowController(std::move(controller));
}

void ZVDocument::menu_image_matchToProfile()
{
    if (ZVDocumentWindowController* windowController = mainWindowController(); windowController && windowController->window())
        m_colorSyncPanelsController->matchto_showSheetForWindow(windowController->window(), this);
}

void ZVDocument::menu_image_assignProfile()
{
    if (ZVDocumentWindowController* windowController = mainWindowController(); windowController && windowController->window())
        m_colorSyncPanelsController->assign_showSheetForWindow(windowController->window(), this);
}

void ZVDocument::menu_file_getInfo()
{
    if (ZVDocumentWindowController* windowController = mainWindowController(); windowController && windowController->window())
        m_documentInfoController->getInfoFor(windowController->window(), this);
}

void ZVDocument::menu_file_export()
{
    ZVDocumentSavePanelController* options = savepanelController();
    if (!options)
        return;
    options->setCurrentDocumentURL(fileURL());
    const ZVDocumentWindowController* windowController = mainWindowController();
    options->_export_startForWindow(windowController ? windowController->window() : nullptr, this);
}

ZVDocumentWindowController* ZVDocument::mainWindowController() const
{
    if (windowControllers().empty())
        return nullptr;
    return dynamic_cast<ZVDocumentWindowController*>(windowControllers().front().get());
}

void ZVDocument::setTitleTo(const QString& title)
{
    m_title = title;
    if (ZVDocumentWindowController* controller = mainWindowController()) {
        if (QWidget* window = controller->window())
            window->setWindowTitle(title);
    }
}

QString ZVDocument::displayName() const
{
    // Pages of a file open untitled under names of their own.
    if (fileURL().isEmpty() && !m_title.isEmpty())
        return m_title;
    return platform::Document::displayName();
}

void ZVDocument::showWindows()
{
    ZVDocumentWindowController* controller = mainWindowController();
    ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    if (!view) {
        platform::Document::showWindows();
        return;
    }
    view->resetQuartzEraseCache();
    const bool applicationIsFullScreen = collaborators().isFullScreen && collaborators().isFullScreen();

    platform::Document::showWindows();
    if (platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ZVRulersVisibleKey")))
        controller->setRulersVisible(true);

    if (m_shouldFitImageOnStartup)
        fitWindowToImage(*controller, *view);
    else
        restoreLoadedView(*controller, *view);

    controller->makeWindowKeyAndOrderFront();
    view->setNeedsDisplay();
    if (applicationIsFullScreen && !controller->isInFullScreen())
        controller->setFullScreen(true);
    view->updateCursor();
    if (collaborators().addMoveToolTransformControlsOperationIfNeededOnOpenToDocument)
        collaborators().addMoveToolTransformControlsOperationIfNeededOnOpenToDocument(*this);
}

// An image larger than the canvas area is shown below 100 % and the window
// shrinks around it; then the frame is kept within its limits and the screen.
void ZVDocument::fitWindowToImage(ZVDocumentWindowController& controller, ZVDocumentCanvasView& view)
{
    const platform::Rect clip = view.clipViewFrame();
    const platform::Size image = view.baseSize();
    platform::Rect frame = controller.windowFrame();

    if (image.width > 0 && image.height > 0) {
        const float zoom = std::min(float(clip.size.width) / float(image.width),
                                    float(clip.size.height) / float(image.height));
        if (zoom < 1.0f) {
            view.setZoom(zoom);
            view.updateFrameWithNewZoomValue();
            view.centerScrollView();
            const platform::Rect visible = view.clipViewVisibleRect();
            const platform::Rect viewFrame = view.frame();
            const float horizontalSlack =
                std::max(0.0f, (float(visible.size.width) - 7.0f) - float(viewFrame.size.width));
            const float verticalSlack =
                std::max(0.0f, (float(visible.size.height) - 7.0f) - float(viewFrame.size.height));
            // The window keeps its centre: the left edge moves right by half
            // the slack, the top edge down by the rest.
            frame.size.width -= horizontalSlack;
            frame.size.height -= verticalSlack;
            frame.origin.x += std::floor(horizontalSlack / 2.0f);
            frame.origin.y += verticalSlack - std::floor(verticalSlack / 2.0f);
        }
    }

    const platform::Size minimum = controller.windowMinSize();
    const platform::Size maximum = controller.windowMaxSize();
    frame.size.width = std::max(frame.size.width, minimum.width);
    frame.size.height = std::max(frame.size.height, minimum.height);
    if (maximum.width > 0)
        frame.size.width = std::min(frame.size.width, maximum.width);
    if (maximum.height > 0)
        frame.size.height = std::min(frame.size.height, maximum.height);
    frame = controller.constrainFrameRectToScreen(frame);
    if (!(frame == controller.windowFrame()))
        controller.setWindowFrame(frame);
    m_shouldFitImageOnStartup = false;
}

// A layered file's stored frame, when it fits the screen (whole, or at the
// current position); then its zoom and visible area. A document read from
// elsewhere has a zoom of 0, which the view ignores.
void ZVDocument::restoreLoadedView(ZVDocumentWindowController& controller, ZVDocumentCanvasView& view)
{
    if (!(m_loaded_zvm_windowRect == platform::zeroRect)) {
        const platform::Rect visible = controller.mainScreenVisibleFrame();
        if (platform::intersectionRect(m_loaded_zvm_windowRect, visible) == m_loaded_zvm_windowRect) {
            controller.setWindowFrame(m_loaded_zvm_windowRect);
        } else {
            const platform::Rect atCurrentPosition{controller.windowFrame().origin, m_loaded_zvm_windowRect.size};
            if (platform::intersectionRect(atCurrentPosition, visible) == atCurrentPosition)
                controller.setWindowFrame(atCurrentPosition);
        }
    }
    view.setZoom(m_loaded_zvm_zoom);
    view.updateFrameWithNewZoomValue();
    view.scrollRectToVisible(m_loaded_zvm_visibleRect);
}

void ZVDocument::shouldCloseWindowController(ZVDocumentWindowController& windowController,
                                             ShouldCloseHandler handler, void* contextInfo)
{
    if (collaborators().cancelCropForView) {
        if (ZVDocumentCanvasView* view = windowController.mainView())
            collaborators().cancelCropForView(*view);
    }
    canCloseDocumentWithDelegate(std::move(handler), contextInfo);
}

// Menu validation.

bool ZVDocument::validateMenuItem(int tag) const
{
    const ZVDocumentWindowController* controller = mainWindowController();
    if (const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr) {
        if (view->hasCropInProgress())
            return false;
        const ZVDocumentViewInterfaceController* interface = view->viewInterfaceController();
        if (interface && interface->shouldDisableEditingMenuItems())
            return false;
        if (view->isSaveForWebInProgress())
            return false;
    }

    const auto hasSelection = [this] {
        const IMSelectionServices* selection = m_magickWand->selectionController();
        return selection && selection->hasSelection();
    };
    // Fill and Stroke work on a bitmap layer selected for editing that is not
    // live text.
    const auto fillableLayer = []() -> std::shared_ptr<IMBitmapLayer> {
        std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
        return layer && !layer->isTextLayer() ? layer : nullptr;
    };

    switch (tag) {
    case SaveMenuTag:
        return isDocumentEdited();
    case RevertMenuTag:
        return isDocumentEdited() && hasFile();
    case UndoMenuTag: {
        const platform::UndoManager* manager = undoManager();
        return manager && manager->canUndo();
    }
    case RedoMenuTag: {
        const platform::UndoManager* manager = undoManager();
        return manager && manager->canRedo();
    }
    case FillMenuTag:
        return bool(fillableLayer());
    case SelectionMenuTag:
        return hasSelection();
    case StrokeMenuTag: {
        const std::shared_ptr<IMBitmapLayer> layer = fillableLayer();
        if (!layer)
            return false;
        return !layer->isMaskLayer() || hasSelection();
    }
    case PrintMenuTag:
        return !isPrinting();
    default:
        return true;
    }
}

// Closing through the canvas's modal operations.

void ZVDocument::canCloseDocumentWithDelegate(ShouldCloseHandler handler, void* contextInfo)
{
    ZVDocumentCloseInfo info;
    info.document = this;
    info.delegate = this;
    info.closeSelector = [](const ZVDocumentCloseInfo& asked) {
        asked.document->viewInterfaceControllerContinueClosingWithInfo(asked.infoForClose);
    };
    info.cancelSelector = [](const ZVDocumentCloseInfo& asked) {
        asked.document->viewInterfaceControllerCancelClosingWithInfo(asked.infoForClose);
    };
    if (handler)
        info.infoForClose = ZVDocumentInfoForClose{handler, contextInfo};

    const ZVDocumentWindowController* controller = mainWindowController();
    const ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    ZVDocumentViewInterfaceController* interface = view ? view->viewInterfaceController() : nullptr;
    if (interface && interface->canCloseDocumentWithInfo(info))
        return;
    platform::Document::canCloseDocumentWithDelegate(std::move(handler), contextInfo);
}

void ZVDocument::viewInterfaceControllerContinueClosingWithInfo(
    const std::optional<ZVDocumentInfoForClose>& infoForClose)
{
    // The operation's alert returns first; a zero-delay timer also fires
    // inside modal runs.
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    QTimer::singleShot(0, QCoreApplication::instance(), [lifetime, infoForClose] {
        if (const auto document = lifetime.lock())
            (*document)->_viewInterfaceControllerContinueClosingWithInfo(infoForClose);
    });
}

void ZVDocument::_viewInterfaceControllerContinueClosingWithInfo(
    const std::optional<ZVDocumentInfoForClose>& infoForClose)
{
    if (infoForClose)
        platform::Document::canCloseDocumentWithDelegate(infoForClose->shouldCloseSelector, infoForClose->contextInfo);
    else
        platform::Document::canCloseDocumentWithDelegate({}, nullptr);
}

void ZVDocument::viewInterfaceControllerCancelClosingWithInfo(
    const std::optional<ZVDocumentInfoForClose>& infoForClose)
{
    if (infoForClose && infoForClose->shouldCloseSelector)
        infoForClose->shouldCloseSelector(this, false, infoForClose->contextInfo);
}

// Reading and writing.

bool ZVDocument::readFromURL(const QUrl& url, const QString& type, platform::Error* error)
{
    ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    if (controller)
        controller->ZVOSF_Open_PDF_wait();
    _startupFitImage();
    m_magickWandOpenSave->setZVDocumentToUse(this);
    if (controller)
        controller->setCurrentPDFDocument(this);

    platform::Error reported;
    const bool opened = m_magickWandOpenSave->openFileAtURL(url, type, &reported);

    if (controller)
        controller->setCurrentPDFDocument(nullptr);
    m_magickWandOpenSave->setZVDocumentToUse(nullptr);
    if (!opened && error)
        *error = platform::Error(reported.domain(), reported.code(), reported.userInfo());
    m_fileBitsPerChannel = 8;
    if (opened) {
        const QVariant depth = m_documentInfoController->getOriginalFileProperties().value(ZVOS_ImageProperty::Depth);
        m_fileBitsPerChannel = std::max(8, depth.toInt());
    }

    // The document's own folders only: opening moves no application-wide one.
    const QString folder = folderOf(url);
    saveAs_setLastUsedPath(folder, true);
    export_setLastUsedPath(folder, true);
    return opened;
}

bool ZVDocument::writeToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                            const QUrl& originalContentsURL, platform::Error* error)
{
    ZVDocumentSavePanelController* options = savepanelController();
    const bool copyBoxIsOn = options && options->_saveAs_savingAsCopy();
    ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();

    // An unknown type would be written as JPEG under the chosen name.
    if (!controller || !controller->hasMagickTypeForType(type)) {
        m_saveAs_needChangeSaveAsPath = false;
        m_export_needChangeExportPath = false;
        if (error) {
            QVariantMap userInfo{{platform::Error::LocalizedDescriptionKey,
                                  ZVLocalizedString("Zanvora can\u2019t save in the format \u201c%1\u201d.").arg(type)}};
            if (url.isLocalFile())
                userInfo.insert(ZVOSFilePathKey, url.toLocalFile());
            *error = platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError, userInfo);
        }
        return false;
    }
    const QByteArray magickType = controller->magickTypeFromType(type, this);

    m_magickWandOpenSave->setZVDocumentToUse(this);
    currentSaveOperationDidReportProgress(2);
    platform::Error reported;
    const bool saved = m_magickWandOpenSave->ZVOSF_SaveFileAtURL(url, type, magickType.constData(), &reported);
    m_magickWandOpenSave->setZVDocumentToUse(nullptr);
    m_saveAs_needChangeSaveAsPath = false;
    m_export_needChangeExportPath = false;

    if (!saved) {
        if (error)
            *error = platform::Error(reported.domain(), reported.code(), reported.userInfo());
        return false;
    }
    // An export (a Save To) leaves the document as it was, edits and all.
    const bool isCopy = saveOperation == platform::SaveOperation::SaveTo
        && (copyBoxIsOn || (options && options->export_inProgress()));
    if (!isCopy)
        m_saveOKCounter = 1;
    // The document's file is now the one just written, in 8 bits.
    if (saveOperation == platform::SaveOperation::Save || saveOperation == platform::SaveOperation::SaveAs)
        m_fileBitsPerChannel = 8;
    if (!(options && options->export_inProgress())) {
        const bool isLayeredFormat = type == layeredFormatUTI || controller->documentUTIforType(type) == layeredFormatUTI;
        if (!isCopy)
            m_saveAs_needChangeSaveAsPath = true;
        else if (!isLayeredFormat)
            m_export_needChangeExportPath = true;
    }
    return true;
}

QVariantMap ZVDocument::fileAttributesToWriteToURL(const QUrl& url, const QString& type,
                                                   platform::SaveOperation saveOperation,
                                                   const QUrl& originalContentsURL, platform::Error* error)
{
    const QString folder = folderOf(url);
    if (m_saveAs_needChangeSaveAsPath)
        saveAs_setLastUsedPath(folder, false);
    if (m_export_needChangeExportPath)
        export_setLastUsedPath(folder, false);
    m_saveAs_needChangeSaveAsPath = false;
    m_export_needChangeExportPath = false;
    return platform::Document::fileAttributesToWriteToURL(url, type, saveOperation, originalContentsURL, error);
}

void ZVDocument::extractTiffCompressionFromPropDict(const QVariantMap& properties)
{
    const QVariantMap tiff = properties.value(ZVOS_ImageProperty::TIFFDictionary).toMap();
    const QVariant compression = tiff.value(ZVOS_ImageProperty::TIFFCompression);
    bool isNumber = false;
    const qint64 code = compression.toLongLong(&isNumber);
    if (!compression.isValid() || !isNumber)
        return;
    m_save_needToTakeTIFFCompressionFromPanel = false;
    m_save_tiffCompressionIndex = TIFFCompressionIndexFromConst(code);
}

int ZVDocument::TIFFCompressionIndexFromConst(qint64 compression)
{
    return ZVSavePanelController::TIFFCompressionIndexFromConst(compression);
}

QStringList ZVDocument::getNotOwnedFileTypesArray()
{
    return {QStringLiteral("PDF Document"), QStringLiteral("Hypertext Markup Language"), QStringLiteral("PDF"),
            QStringLiteral("HTML"), QStringLiteral("TXT")};
}

// Revert.

void ZVDocument::revertDocumentToSaved()
{
    platform::Document::revertDocumentToSaved();
    _startupFitImage();
}

bool ZVDocument::revertToContentsOfURL(const QUrl& url, const QString& type, platform::Error* error)
{
    if (!platform::Document::revertToContentsOfURL(url, type, error))
        return false;
    // Steps recorded while text was edited elsewhere name replaced layers too.
    _realUndoManager()->removeAllActions();

    ZVDocumentWindowController* controller = mainWindowController();
    if (ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr) {
        view->setBaseSize(m_magickWand->imageSize());
        view->updateFrameWithNewZoomValue();
    }
    if (controller)
        controller->resizeWindowToFitImage();
    ZVDocumentLayersPalette* layers = ZVDocumentLayersPalette::shared();
    if (layers)
        layers->loadLayers();
    if (controller)
        controller->imageChanged(this);
    if (layers)
        layers->reloadTable();
    if (ZVDocumentMasksPalette* masks = ZVDocumentMasksPalette::shared()) {
        masks->setMainWindow(controller ? controller->window() : nullptr);
        masks->loadMasks();
        masks->selectionChanged();
    }
    zanvoraUpdateChangeCount(kChangeCleared);
    return true;
}

// Names and folders.

void ZVDocument::setFileURL(const QUrl& url)
{
    platform::Document::setFileURL(url);
    _checkEditedState();
}

QString ZVDocument::getDocumentName() const
{
    if (!fileURL().isEmpty())
        return QFileInfo(fileURL().isLocalFile() ? fileURL().toLocalFile() : fileURL().path()).completeBaseName();
    if (const ZVDocumentWindowController* controller = mainWindowController()) {
        if (const QWidget* window = controller->window()) {
            QString title = window->windowTitle();
            title.remove(QStringLiteral("[*]"));
            if (!title.isEmpty())
                return title;
        }
    }
    return ZVLocalizedString("Zanvora picture");
}

void ZVDocument::saveAs_setLastUsedPath(const QString& path, bool ignoreGlobal)
{
    if (path == m_saveAs_lastUsedPath)
        return;
    m_saveAs_lastUsedPath = path;
    if (ignoreGlobal || path.isEmpty())
        return;
    if (ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared())
        controller->saveAs_setGlobalLastUsedPath(path);
}

void ZVDocument::export_setLastUsedPath(const QString& path, bool ignoreGlobal)
{
    if (path == m_export_lastUsedPath)
        return;
    m_export_lastUsedPath = path;
    if (ignoreGlobal || path.isEmpty())
        return;
    if (ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared())
        controller->export_setGlobalLastUsedPath(path);
}

QString ZVDocument::saveAs_getLastUsedPath() const
{
    if (!m_saveAs_lastUsedPath.isEmpty())
        return m_saveAs_lastUsedPath;
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    return controller ? controller->saveAs_getGlobalLastUsedPath() : QString();
}

QString ZVDocument::export_getLastUsedPath() const
{
    if (!m_export_lastUsedPath.isEmpty())
        return m_export_lastUsedPath;
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    return controller ? controller->export_getGlobalLastUsedPath() : QString();
}

ZVDocumentSavePanelController* ZVDocument::savepanelController()
{
    if (!m_documentSavePanelController && collaborators().makeSavePanelController)
        m_documentSavePanelController = collaborators().makeSavePanelController(*this);
    return m_documentSavePanelController.get();
}

ZVDocumentStrokeOperations* ZVDocument::strokeOperations()
{
    if (!m_strokeOperations && collaborators().makeStrokeOperations)
        m_strokeOperations = collaborators().makeStrokeOperations(*this);
    return m_strokeOperations.get();
}

ZVDocumentSizeController* ZVDocument::sizeController()
{
    if (!m_sizeController && collaborators().makeSizeController)
        m_sizeController = collaborators().makeSizeController(*this);
    return m_sizeController.get();
}

void ZVDocument::imageSizeMenu()
{
    if (ZVDocumentSizeController* controller = sizeController())
        controller->imageSize_runForDocument(*this);
}

void ZVDocument::canvasSizeMenu()
{
    ZVDocumentWindowController* windowController = mainWindowController();
    ZVDocumentSizeController* controller = sizeController();
    if (controller && windowController)
        controller->beginCanvasSizeSheetForWindow(windowController->window(), *this);
}

void ZVDocument::showStrokePanel()
{
    if (ZVDocumentStrokeOperations* operations = strokeOperations())
        operations->showStrokePanel();
}

void ZVDocument::showFillPanel()
{
    if (ZVDocumentStrokeOperations* operations = strokeOperations())
        operations->showFillPanel();
}

bool ZVDocument::canRefineSelection() const
{
    const IMSelectionServices* selection = m_magickWand ? m_magickWand->selectionController() : nullptr;
    return selection && selection->hasSelection();
}

void ZVDocument::refineSelection()
{
    if (!canRefineSelection()) {
        QApplication::beep();
        return;
    }
    if (!m_refineSelectionController && collaborators().makeRefineSelectionController)
        m_refineSelectionController = collaborators().makeRefineSelectionController(*this);
    if (!m_refineSelectionController)
        return;
    m_refineSelectionController->setDocument(this);
    m_refineSelectionController->showSheet();
}

void ZVDocument::commitTextEditing()
{
    if (collaborators().commitTextEditing)
        collaborators().commitTextEditing();
}

bool ZVDocument::applicationIsFullScreen() const
{
    return collaborators().isFullScreen && collaborators().isFullScreen();
}

// The undo side's questions.

bool ZVDocument::isTextEditingOnCanvas() const
{
    return collaborators().isTextEditing && collaborators().isTextEditing();
}

platform::UndoManager* ZVDocument::activeTransformUndoManager() const
{
    const ZVDocumentWindowController* controller = mainWindowController();
    return controller ? controller->activeTransformUndoManager() : nullptr;
}

platform::UndoManager* ZVDocument::quickMaskUndoManager() const
{
    return m_magickWand->isQuickMaskMode() ? m_magickWand->quickMaskUndoManager() : nullptr;
}

void ZVDocument::setWindowControllersDocumentEdited(bool edited)
{
    for (const std::shared_ptr<platform::WindowController>& controller : windowControllers())
        controller->setDocumentEdited(edited);
}

void ZVDocument::mainWindowControllerImageChanged()
{
    if (ZVDocumentWindowController* controller = mainWindowController())
        controller->imageChanged(this);
}

void ZVDocument::showActionTip(const QString& message)
{
    if (collaborators().showActionTip)
        collaborators().showActionTip(*this, message);
}
