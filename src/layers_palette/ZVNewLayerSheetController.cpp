/*
 * Builds a sheet of controls once and reuses it each time a new layer is asked for. Showing it
 * stores the document, resets the controls and begins the sheet; the OK and Cancel handlers end it
 * with a return code, and newLayerSheetDidEnd does the cleanup for both. The stored document
 * doubles as the mark that a sheet is open, so a second request is ignored until the first has
 * ended. The model changes only in newLayerOK, which saves the undo state first, inserts the
 * layer, and then refreshes the palette if it shows that document.
 */
#include "layers_palette/ZVNewLayerSheetController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerUndoHolder.h"
#include "platform/LocalizedString.h"

#include <QLabel>

#include <algorithm>

ZVNewLayerSheetController::ZVNewLayerSheetController() { awakeFromNib(); }

// The QPointer turns null if Qt has already destroyed the sheet along with a parent, and deleting
// null does nothing.
ZVNewLayerSheetController::~ZVNewLayerSheetController() { delete m_newLayerWindow.data(); }

void ZVNewLayerSheetController::awakeFromNib()
{
    m_newLayerWindow = new UmbraSheet(platform::Rect(0, 0, 300, 142));
    m_newLayerWindow->setObjectName(nibName);
    m_newLayerWindow->awakeFromNib();
    m_newLayerWindow->hide();
    QWidget* view = m_newLayerWindow->contentView();

    // The view is the labels' parent and so deletes them; no pointer to them is kept.
    const auto label = [view](const QString& text, int y) {
        auto* title = new QLabel(text, view);
        title->setGeometry(12, y, 70, 19);
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->setStyleSheet(QStringLiteral("color: white;"));
    };
    label(ZVLocalizedString("Name:"), 16);
    m_newLayerName = new UmbraTextField(view);
    m_newLayerName->setObjectName(QStringLiteral("newLayerName"));
    m_newLayerName->setGeometry(90, 16, 194, 19);
    m_newLayerName->awakeFromNib();

    label(ZVLocalizedString("Opacity:"), 44);
    m_newLayerOpacitySlider = new UmbraSlider(view);
    m_newLayerOpacitySlider->setObjectName(QStringLiteral("newLayerOpacitySlider"));
    m_newLayerOpacitySlider->setMinValue(0);
    m_newLayerOpacitySlider->setMaxValue(100);
    m_newLayerOpacitySlider->setContinuous(true);
    m_newLayerOpacitySlider->setGeometry(90, 44, 140, 19);
    m_newLayerOpacitySlider->setAction([this](QWidget*) { newLayerOpacityChanged(); });
    m_newLayerOpacityField = new UmbraTextField(view);
    m_newLayerOpacityField->setObjectName(QStringLiteral("newLayerOpacityField"));
    m_newLayerOpacityField->setGeometry(238, 44, 46, 19);
    m_newLayerOpacityField->awakeFromNib();
    m_newLayerOpacityField->setReadOnly(true);

    label(ZVLocalizedString("Mode:"), 72);
    m_newLayerBlendsPopUp = new UmbraPopUpButton(view);
    m_newLayerBlendsPopUp->setObjectName(QStringLiteral("newLayerBlendsPopUp"));
    m_newLayerBlendsPopUp->setGeometry(90, 72, 194, 19);
    // Styled titles, no pass-through: a new layer is never a group.
    m_newLayerBlendsPopUp->popUpCell()->setMenu(ZVLayersController::blendModeItems(false, false));

    auto* cancel = new UmbraButton(view);
    cancel->setObjectName(QStringLiteral("newLayerCancel"));
    cancel->setTitle(ZVLocalizedString("Cancel"));
    cancel->setGeometry(108, 108, 84, 20);
    cancel->setAction([this](QWidget*) { newLayerCancel(); });
    auto* ok = new UmbraButton(view);
    ok->setObjectName(QStringLiteral("newLayerOK"));
    ok->setTitle(ZVLocalizedString("OK"));
    ok->setGeometry(200, 108, 84, 20);
    ok->setAction([this](QWidget*) { newLayerOK(); });
    m_newLayerWindow->setCancelButtonOutlet(cancel);
    // Return in the name field takes the same path as the button, including the empty name check.
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(m_newLayerName, &QLineEdit::returnPressed, ok, [this] { newLayerOK(); });
}

void ZVNewLayerSheetController::showNewLayerSheetForWindow(QWidget* window, ZVDocument* document)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!window || !document || !application || !m_newLayerWindow || m_lastOperationDocument)
        return;
    // Both are set before the sheet begins because its end handler reads and clears them. The
    // shared pointer keeps the raw one valid while the sheet is open, provided the document is
    // itself held by a shared_ptr; otherwise lock() gives null.
    m_lastOperationDocument = document;
    m_lastOperationDocumentLifetime = document->weak_from_this().lock();
    m_newLayerBlendsPopUp->selectItemAtIndex(0);
    m_newLayerOpacitySlider->setDoubleValue(100);
    m_newLayerOpacityField->setStringValue(QStringLiteral("100%"));
    m_newLayerName->setStringValue(document->magickWand().uniqueLayerName());
    application->beginSheet(m_newLayerWindow, window,
                            [this](QWidget*, int returnCode) { newLayerSheetDidEnd(returnCode); });
    m_newLayerName->setFocus(Qt::OtherFocusReason);
}

// The fraction is cut off, not rounded: 66.9 shows as "66%". newLayerOK converts the slider's
// value the same way, so the layer gets the number shown.
void ZVNewLayerSheetController::newLayerOpacityChanged()
{
    m_newLayerOpacityField->setStringValue(
        QStringLiteral("%1%2").arg(int(m_newLayerOpacitySlider->doubleValue())).arg(QStringLiteral("%")));
}

void ZVNewLayerSheetController::newLayerOK()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    ZVDocument* document = m_lastOperationDocument;
    if (!document || !application)
        return;
    const QString name = m_newLayerName->stringValue();
    // An empty name leaves the sheet open and the model untouched, with the focus back in the
    // field for another try.
    if (name.isEmpty()) {
        application->beep();
        m_newLayerName->setFocus(Qt::OtherFocusReason);
        return;
    }
    ZVLayersController& palette = ZVLayersController::sharedInstance();
    const bool isCurrent = document == palette.currentDocument();
    ZVLayersOutlineView& outline = *palette.layersOutlineView();
    const QList<qint64> selected = outline.selectedRowIndexes();
    // With nothing selected, row 0 serves as the reference row.
    const int row = selected.isEmpty() ? 0 : int(selected.front());
    // The palette's rows say nothing about another document's layers, so they are consulted only
    // when it shows this one.
    const std::shared_ptr<IMBaseLayer> rowLayer = isCurrent ? outline.itemAtRow(row) : nullptr;

    IMMagickWand& model = document->magickWand();
    // Has to come before the insertion, so that the saved state of the root is the one without the
    // new layer.
    model.registerDefaultUndoWithActionNameUndoHolder(
        ZVLocalizedString("New Layer"), ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model.rootLayer()), true);
    const auto layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), name);

    std::shared_ptr<IMGroupLayer> parent = rowLayer ? rowLayer->parentLayer() : nullptr;
    std::size_t index = 0;
    if (parent) {
        const auto& siblings = parent->sublayers();
        // The new layer takes the index of the reference layer. With siblings A, B, C and B
        // selected, the index is 1 and the order becomes A, new, B, C.
        index = std::size_t(std::find(siblings.begin(), siblings.end(), rowLayer) - siblings.begin());
    } else {
        // Reached when there is no reference layer or it has no parent; index 0 is then the top of
        // the root.
        parent = model.rootLayer();
    }
    parent->insertSublayer(layer, index);
    layer->setOpacity(int(m_newLayerOpacitySlider->doubleValue()));
    // With no item selected the layer keeps the operator it was created with.
    if (const ZVMenuItem* blend = m_newLayerBlendsPopUp->popUpCell()->selectedItem())
        layer->setCompositeOperator(blend->tag);

    if (isCurrent) {
        // The reload comes before the row lookup, so that the outline knows the new layer when
        // asked for its row.
        outline.reloadData();
        outline.selectRowIndexes({outline.rowForItem(layer.get())});
        palette.selectionChanged();
    }
    // Comes after all work on the document, since the end handler lets go of it.
    application->endSheet(m_newLayerWindow, ZVApplication::ModalResponseOK);
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

void ZVNewLayerSheetController::newLayerCancel()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    application->endSheet(m_newLayerWindow, ZVApplication::ModalResponseCancel);
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

// Runs for either return code. Only OK reports an image change, and only if the document has a
// window controller. The raw pointer is cleared before the shared one is released, so it never
// outlasts the document it points to.
void ZVNewLayerSheetController::newLayerSheetDidEnd(int returnCode)
{
    if (m_newLayerWindow)
        m_newLayerWindow->hide();
    if (returnCode == ZVApplication::ModalResponseOK && m_lastOperationDocument)
        if (ZVDocumentWindowController* controller = m_lastOperationDocument->mainWindowController())
            controller->imageChanged(this);
    m_lastOperationDocument = nullptr;
    m_lastOperationDocumentLifetime.reset();
}
