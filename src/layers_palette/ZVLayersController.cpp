/*
 * Keeps the layers palette in step with the document whose window is main: it feeds the outline
 * its rows, sets the controls from the selection and remembers each document's view state. Window
 * notifications lead to setMainWindow(), which saves the state of the document being left, then to
 * showDocument() and loadLayers(), which restore the state of the one arriving. State is kept in
 * maps keyed by the document's unique ID, with values read from a file waiting in m_stateAfterOpen
 * until the document is loaded. Selection changes end in selectionChanged(), which refreshes the
 * controls and posts the notification.
 */
#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersButton.h"
#include "layers_palette/ZVLayersOutlineViewExpansionState.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLinkedLayersGroup.h"
#include "model/ZVSharedInfoManager.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function-local static, reached by reference so that creating, testing and releasing the
// palette all work on the same pointer.
ZVLayersController*& sharedController()
{
    static ZVLayersController* controller = nullptr;
    return controller;
}

// Thumbnails finished in the background come back here; this outlives any
// one palette, so a late thumbnail never reaches a palette that went.
class PaletteThumbnailDelegate : public ZVThumbnailDelegate {
public:
    void thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer) override
    {
        // The check keeps a late thumbnail from creating a palette, which sharedInstance() would
        // otherwise do.
        if (ZVLayersController::exists())
            ZVLayersController::sharedInstance().thumbnailChangedOfLayer(layer);
    }
};

ZVThumbnailDelegate* thumbnailDelegate()
{
    // Allocated once and not deleted, so background work may hold the pointer for as long as the
    // program runs.
    static auto* delegate = new PaletteThumbnailDelegate;
    return delegate;
}

} // namespace

// Creates the palette on first use. The pointer is stored only after the constructor has returned,
// so until then exists() still answers false.
ZVLayersController& ZVLayersController::sharedInstance()
{
    if (!sharedController())
        sharedController() = new ZVLayersController();
    return *sharedController();
}

bool ZVLayersController::exists() { return sharedController() != nullptr; }

// Remembered scroll positions, selections and expansion states go with the instance; a later
// sharedInstance() starts without them. Calling this with no palette does nothing.
void ZVLayersController::releaseSharedInstance()
{
    delete sharedController();
    sharedController() = nullptr;
}

void ZVLayersController::installPaletteWindowProvider()
{
    // The provider asks for the instance when it is called, so installing it does not build the
    // palette, and it still works after a release.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::LayersPalette, []() -> QWidget* { return sharedInstance().window(); });
}

// The order matters: the controls have to exist before they are connected and filled, and the
// closing setMainWindow() or loadLayers() already goes through selectionChanged(), which touches
// nearly all of them.
ZVLayersController::ZVLayersController()
{
    IMMagickWandLayersPalette::setShared(this);
    ZVDocumentLayersPalette::setShared(this);
    // The painting tools, Fill and the menus find their layer through the layer editor.
    ZVLayerEditor::setLayerForEditingSource([this] { return selectedLayerForEditing(); });
    buildWindow();
    connectControls();
    reloadBlendModesWithSelectedLayers({});
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto viewInterfaceChanged = [this](const platform::Notification&) { selectionChanged(); };
    m_observers.push_back(center.addObserver(QStringLiteral("ZVViewInterfaceControllerDidAddDelegateNotificationName"),
                                             nullptr, viewInterfaceChanged));
    m_observers.push_back(center.addObserver(
        QStringLiteral("ZVViewInterfaceControllerDidRemoveDelegateNotificationName"), nullptr, viewInterfaceChanged));
    // Thumbnail updates are skipped while the palette is hidden, so the list is repainted as it
    // comes back.
    m_observers.push_back(center.addObserver(ZVPalettesController::PaletteWillAppearNotification, nullptr,
                                             [this](const platform::Notification& notification) {
                                                 if (notification.object == ZVPalettesController::sharedPalettesController()
                                                                                ->paletteNameObject(ZVPalettesController::LayersPalette))
                                                     updateThumbnailOfLayers(nullptr);
                                             }));
    // A main window that is not a document window leads to no document, which empties the list.
    m_observers.push_back(center.addObserver(didBecomeMainNotification, nullptr,
                                             [this](const platform::Notification& notification) {
                                                 setMainWindow(static_cast<QWidget*>(const_cast<void*>(notification.object)));
                                             }));
    m_observers.push_back(center.addObserver(didResignMainNotification, nullptr,
                                             [this](const platform::Notification& notification) {
                                                 // Only the window shown here may clear the palette.
                                                 // If another document window has already become
                                                 // main, a late resign of the old one changes
                                                 // nothing.
                                                 if (m_mainController && notification.object == mainController()->window())
                                                     setMainWindow(nullptr);
                                             }));
    // Both branches load the list once: setMainWindow() reaches loadLayers() even when the window
    // is null.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        setMainWindow(application->lastActiveDocumentWindow());
    else
        loadLayers();
}

// The observers and the layer source capture this, so they have to be withdrawn before the object
// goes.
ZVLayersController::~ZVLayersController()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto token : m_observers)
        center.removeObserver(token);
    // The shared pointers are cleared only if they still name this palette, so that a successor's
    // registration survives.
    if (IMMagickWandLayersPalette::shared() == this)
        IMMagickWandLayersPalette::setShared(nullptr);
    if (ZVDocumentLayersPalette::shared() == this)
        ZVDocumentLayersPalette::setShared(nullptr);
    ZVLayerEditor::setLayerForEditingSource({});
    delete m_window;
}

// Widgets are created without a parent; adding their rows to the content view's layout reparents
// them. That reparenting is also what makes each ZVLayersButton start watching its parent for
// drags.
void ZVLayersController::buildWindow()
{
    m_window = new UmbraPanel({0, 0, 270, 364}, UmbraTitledWindowMask | UmbraClosableWindowMask);
    m_window->setObjectName(ZVPalettesController::LayersPalette);
    m_window->setTitle(ZVLocalizedString("Layers"));
    // Palettes come to the front without taking the keys from the document.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(m_window->contentView());
    // Below the title strip.
    layout->setContentsMargins(6, 26, 6, 6);
    auto* topRow = new QHBoxLayout();
    m_blendsPopUp = new UmbraPopUpButton();
    m_opacitySlider = new UmbraSlider();
    m_opacitySlider->setMinValue(0);
    m_opacitySlider->setMaxValue(100);
    m_opacityTextField = new UmbraTextField();
    topRow->addWidget(m_blendsPopUp);
    topRow->addWidget(m_opacitySlider);
    topRow->addWidget(m_opacityTextField);
    layout->addLayout(topRow);
    m_outlineView = new ZVLayersOutlineView(this);
    // The stretch of 1 gives the outline the spare height, while the rows above and below keep
    // theirs.
    layout->addWidget(m_outlineView, 1);
    auto* buttons = new QHBoxLayout();
    m_addLayerButton = new ZVLayersButton(ZVLayersButton::addTag, QStringLiteral("+"));
    m_removeLayerButton = new ZVLayersButton(ZVLayersButton::deleteTag, QStringLiteral("-"));
    m_linkLayersButton = new ZVLayersButton(ZVLayersButton::linkTag, ZVLocalizedString("Link"));
    m_preserveTransparencyButton =
        new ZVLayersButton(ZVLayersButton::preserveTransparencyTag, ZVLocalizedString("Preserve"));
    for (auto* button : {m_addLayerButton, m_removeLayerButton, m_linkLayersButton, m_preserveTransparencyButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
}

// Window and palette.

void ZVLayersController::showWindow() { ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::LayersPalette); }

void ZVLayersController::hideWindow() { ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::LayersPalette); }

bool ZVLayersController::windowVisible() const { return m_window && m_window->isVisible(); }

// Shifts the proposed rectangle by sheetOffset and leaves its size alone.
platform::Rect ZVLayersController::windowWillPositionSheet(const platform::Rect& proposed) const
{
    // Screen coordinates are y down here: moving down adds.
    platform::Rect moved = proposed;
    moved.origin.y += sheetOffset;
    return moved;
}

// The list argument is not used: the whole viewport is repainted, and the rows fetch their
// thumbnails again as they draw.
void ZVLayersController::updateThumbnailOfLayers(const IMLayerList*)
{
    if (m_outlineView)
        m_outlineView->viewport()->update();
}

// The parent group is marked dirty because its own picture contains the layer that changed. A null
// layer only causes the redraw.
void ZVLayersController::thumbnailChangedOfLayer(const LayerPointer& layer)
{
    if (const auto parent = layer ? layer->parentLayer() : nullptr)
        parent->setDirty(true);
    redrawList();
}

void ZVLayersController::updateThumbnailOfLayersIfExists(const IMLayerList* layers)
{
    if (windowVisible())
        updateThumbnailOfLayers(layers);
    // The masks palette follows pixel changes whether or not this one shows.
    if (IMMagickWandMasksPalette* masks = IMMagickWandMasksPalette::shared())
        masks->updateThumbnailOfMasks(layers);
}

void ZVLayersController::reloadTable()
{
    if (m_outlineView)
        m_outlineView->reloadData();
}

// The document shown.

ZVDrawWindowController* ZVLayersController::mainController() const
{
    // The member is held under a more general type, so the cast relies on showDocument() being the
    // place that fills it with a ZVDrawWindowController.
    return static_cast<ZVDrawWindowController*>(m_mainController.data());
}

// Null while no document is shown; the callers here test for that and fall back to empty lists or
// null layers.
IMMagickWand* ZVLayersController::magickWand() const { return m_mainDocument ? &m_mainDocument->magickWand() : nullptr; }

ZVLayersController::LayerList ZVLayersController::layers() const
{
    return magickWand() ? magickWand()->layersList() : LayerList{};
}

ZVLayersController::LayerPointer ZVLayersController::layerWithID(const QString& uniqueID) const
{
    return magickWand() ? magickWand()->layerWithID(uniqueID) : nullptr;
}

// Reads the live outline, so it has to run while the outline still shows m_mainDocument's rows.
// With no document there is nothing to record. If no layer is selected, the UUID remembered
// earlier stays.
void ZVLayersController::saveStateOfShownDocument()
{
    if (!m_mainDocument)
        return;
    const QString& id = m_mainDocument->uniqueID();
    m_scrollPositions[id] = stringFromRect(m_outlineView->visibleRect());
    m_selectedIndexes[id] = m_outlineView->selectedRowIndexes();
    if (const auto layer = selectedLayerForPropertiesChanging())
        m_selectedLayersUUIDs[id] = layer->uniqueID();
    m_outlineViewExpansionStates[id] = ZVLayersOutlineViewExpansionState::expansionStateWithOutlineView(m_outlineView);
}

// Saving comes first because showDocument() replaces m_mainDocument and reloads the outline;
// afterwards the old rows could no longer be read. A null window, a window of another kind or a
// controller without a ZVDocument shows the empty palette.
void ZVLayersController::setMainWindow(QWidget* window)
{
    saveStateOfShownDocument();
    auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
    ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
    auto* document = controller ? dynamic_cast<ZVDocument*>(controller->document()) : nullptr;
    showDocument(document, document ? controller : nullptr);
}

void ZVLayersController::showDocument(ZVDocument* document, ZVDrawWindowController* controller)
{
    m_mainDocument = document;
    m_mainController = controller;
    // Crop and Save for Web are asked of the new controller's view, so this has to follow the
    // assignment above. While either is running, the palette's contents take no clicks.
    if (m_window)
        m_window->contentView()->setHitDisabled(isCurrentViewDoingCrop() || isCurrentViewDoingSaveForWeb());
    loadLayers();
}

// Drops remembered state under the ID of a document about to go. If that document is the one
// shown, it is replaced through showDocument() rather than setMainWindow(), since the latter would
// first save the state again under the ID just erased.
void ZVLayersController::_documentWithUniqueIDWillDealloc(const QString& uniqueID)
{
    m_scrollPositions.erase(uniqueID);
    m_selectedIndexes.erase(uniqueID);
    m_outlineViewExpansionStates.erase(uniqueID);
    m_stateAfterOpen.erase(uniqueID);
    m_optionClickVisibilityInfo.erase(uniqueID);
    if (m_mainDocument && m_mainDocument->uniqueID() == uniqueID)
        showDocument(nullptr, nullptr);
}

// The remembered layer UUID and the values waiting from the file do not count here.
bool ZVLayersController::hasSavedStateForDocument(const QString& uniqueID) const
{
    return m_selectedIndexes.count(uniqueID) || m_scrollPositions.count(uniqueID) ||
           m_outlineViewExpansionStates.count(uniqueID);
}

// Fills the outline for m_mainDocument and restores its view in a fixed order: rows, expansion,
// selection, scroll position. Row numbers depend on which groups are open, so selecting before
// expanding would pick other layers. State remembered in this session wins over what the file
// supplied.
void ZVLayersController::loadLayers()
{
    m_outlineView->reloadData();
    if (!m_mainDocument) {
        selectionChanged();
        return;
    }
    // A copy, because the ID is used as a key for the rest of the method.
    const QString id = m_mainDocument->uniqueID();
    std::optional<platform::Rect> fileRect;
    auto pending = m_stateAfterOpen.find(id);
    if (pending != m_stateAfterOpen.end()) {
        // The file's states are applied in their stored order, each layer being opened or closed
        // explicitly.
        for (const auto& [layer, expanded] : pending->second.expansionStates) {
            if (expanded)
                m_outlineView->expandItem(*layer);
            else
                m_outlineView->collapseItem(*layer);
        }
        pending->second.expansionStates.clear();
    }
    if (const auto saved = m_outlineViewExpansionStates.find(id); saved != m_outlineViewExpansionStates.end()) {
        // The state is copied out before its entry is erased, since erasing ends the entry's own
        // hold on it. It is used once; leaving the document records a new one.
        const auto state = saved->second;
        m_outlineViewExpansionStates.erase(saved);
        state->restoreExpansionState();
    }
    // A remembered selection is used even when the file has one too; the file's visible rectangle
    // is then passed over as well, because it is read only in the next branch.
    if (const auto saved = m_selectedIndexes.find(id); saved != m_selectedIndexes.end()) {
        m_outlineView->selectRowIndexes(saved->second);
    } else if (pending != m_stateAfterOpen.end() && pending->second.selection) {
        const QList<qint64> rows = *pending->second.selection;
        m_outlineView->selectRowIndexes(rows);
        const QList<qint64> selected = m_outlineView->selectedRowIndexes();
        // File rows past the end are ignored; none left selects row 0.
        if (selected.isEmpty())
            m_outlineView->selectRowIndexes({0});
        // What the outline really selected is stored, not the file's rows: for rows 1 and 9 in a
        // list of four, only row 1 is kept.
        m_selectedIndexes[id] = m_outlineView->selectedRowIndexes();
        fileRect = pending->second.visibleRect;
    } else {
        m_outlineView->selectRowIndexes({0});
    }
    // The file's values serve one load. Erasing them ends the use of the iterator, which is why
    // the rectangle was copied out first.
    if (pending != m_stateAfterOpen.end())
        m_stateAfterOpen.erase(pending);
    selectionChanged();
    // A width of -1 counts as no rectangle, and the list then stays where it is.
    if (fileRect && fileRect->size.width != -1)
        m_outlineView->scrollRectToVisible(*fileRect);
    // Runs last, so a position remembered in this session overrides the file's rectangle.
    if (const auto saved = m_scrollPositions.find(id); saved != m_scrollPositions.end() && !saved->second.isEmpty())
        m_outlineView->scrollRectToVisible(rectFromString(saved->second));
}

// Rows and what is remembered of them.

QList<qint64> ZVLayersController::selectionIndexes() const { return m_outlineView->selectedRowIndexes(); }

// The controls are refreshed here explicitly, whatever the outline itself reports about the
// change.
void ZVLayersController::setSelectedIndexes(const QList<qint64>& indexes)
{
    m_outlineView->selectRowIndexes(indexes);
    selectionChanged();
}

// The shown document is answered from the live selection, since its map entry is written only when
// the palette leaves it. An empty string means no layer is known.
QString ZVLayersController::lastSelectedLayerUUIDForDocumentWithUUID(const QString& uniqueID) const
{
    if (m_mainDocument && m_mainDocument->uniqueID() == uniqueID) {
        const auto layer = selectedLayerForPropertiesChanging();
        return layer ? layer->uniqueID() : QString();
    }
    const auto found = m_selectedLayersUUIDs.find(uniqueID);
    return found != m_selectedLayersUUIDs.end() ? found->second : QString();
}

std::shared_ptr<IMLayersOutlineViewExpansionState> ZVLayersController::outlineViewItemsExpansionState()
{
    return ZVLayersOutlineViewExpansionState::expansionStateWithOutlineView(m_outlineView);
}

// Selects the rows of the given layers and scrolls to the topmost. Layers without a row, such as
// those outside the outline, are passed over; if none has a row, the selection stays as it was,
// but the controls are still refreshed.
void ZVLayersController::selectLayers(const IMLayerList& layers)
{
    QList<qint64> rows;
    for (const auto& layer : layers) {
        // A mask has no row of its own and stands for its parent layer. A layer given together
        // with its mask would yield the same row twice, hence the test for duplicates below.
        LayerPointer shown = layer;
        if (const auto* mask = dynamic_cast<IMLayerMaskProtocol*>(layer.get()); mask && mask->maskParentLayer())
            shown = mask->maskParentLayer();
        const int row = m_outlineView->rowForItem(shown.get());
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    if (!rows.isEmpty()) {
        // Sorting makes front() the topmost row: layers at rows 5 and 2 give 2 and 5, and the list
        // scrolls to 2.
        std::sort(rows.begin(), rows.end());
        m_outlineView->selectRowIndexes(rows);
    }
    selectionChanged();
    if (!rows.isEmpty())
        m_outlineView->scrollRowToVisible(int(rows.front()));
}

void ZVLayersController::ensureSelectedLayerIsVisibleInTable()
{
    LayerPointer layer = selectedLayerForPropertiesChanging();
    if (const auto* mask = dynamic_cast<IMLayerMaskProtocol*>(layer.get()); mask && mask->maskParentLayer())
        layer = mask->maskParentLayer();
    // A mask was replaced by its parent above, because the row belongs to the parent. With nothing
    // selected no row is expected, and a negative answer leaves the scroll position alone.
    const int row = m_outlineView->rowForItem(layer.get());
    if (row >= 0)
        m_outlineView->scrollRowToVisible(row);
}

// Moves from each given layer to its nearest neighbour in the outline and selects what was found.
// Direction 1 walks up towards row 0, any other value walks down. Returns false, with the
// selection unchanged, if no layer has a neighbour to go to.
bool ZVLayersController::selectPreviousOrNextLayersAndIncludeVisibleOnly(bool visibleOnly, int direction,
                                                                         const LayerList& afterLayers)
{
    IMLayerList found;
    const int count = m_outlineView->numberOfRows();
    for (const auto& layer : afterLayers) {
        const int row = m_outlineView->rowForItem(layer.get());
        if (row < 0)
            continue;
        // Hidden rows are stepped over when only visible ones count: from row 3 with row 2 hidden,
        // direction 1 lands on row 1. The walk stops at either end without wrapping round.
        for (int next = row + (direction == 1 ? -1 : 1); next >= 0 && next < count; next += (direction == 1 ? -1 : 1)) {
            const auto candidate = m_outlineView->itemAtRow(next);
            if (candidate && (!visibleOnly || candidate->isVisible())) {
                // Two starting layers can meet in one neighbour, which is then taken once.
                if (std::find(found.begin(), found.end(), candidate) == found.end())
                    found.push_back(candidate);
                break;
            }
        }
    }
    selectLayers(found);
    return !found.empty();
}

bool ZVLayersController::selectNextVisibleLayer()
{
    return selectPreviousOrNextLayersAndIncludeVisibleOnly(true, 1, selectedLayersForPropertiesChangingList());
}

bool ZVLayersController::selectPreviousVisibleLayer()
{
    return selectPreviousOrNextLayersAndIncludeVisibleOnly(true, -1, selectedLayersForPropertiesChangingList());
}

// Brings the controls in line with the selection and the document's state. It also runs with no
// document or an empty selection, where the layer controls are disabled and show the mixed values.
// The later steps override the earlier ones, so their order counts.
void ZVLayersController::selectionChanged()
{
    m_isMouseDownOnMask = false;
    // Masks are left out because opacity, blend mode and the transparency lock are shown for the
    // layers themselves.
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    m_removeLayerButton->setEnabled(canRemove());
    m_linkLayersButton->setEnabled(canLink() || canUnlink());
    m_addLayerButton->setEnabled(hasDocument());
    // The menu is rebuilt before a blend mode is chosen below, since the choice needs the new
    // items and pass-through is offered only for groups.
    reloadBlendModesWithSelectedLayers(selected);
    // No value stands for mixed or missing opacity: the slider goes to 100 and the text reads
    // "--%".
    const auto setOpacity = [this](std::optional<int> opacity) {
        m_opacitySlider->setDoubleValue(opacity.value_or(100));
        m_opacityTextField->setText(opacity ? QStringLiteral("%1%").arg(*opacity) : QStringLiteral("--%"));
    };
    if (!selected.empty()) {
        const bool allGroups = areAllLayersInArrayGroupLayers(selected);
        // One layer that is not a group is enough to enable the lock.
        m_preserveTransparencyButton->setEnabled(!allGroups);
        m_preserveTransparencyButton->setState(selectedLayersPreservingTransparency() ? 1 : 0);
        m_blendsPopUp->setEnabled(true);
        m_opacitySlider->setEnabled(true);
        // The first layer's values are the reference for all: opacities 40 and 40 show "40%",
        // while 40 and 70 show "--%". Blend modes are compared the same way, with mixedBlendTag
        // for a mixture.
        const int opacity = selected.front()->opacity();
        const int blend = selected.front()->compositeOperator();
        const bool sameOpacity = std::all_of(selected.begin(), selected.end(),
                                             [&](const LayerPointer& layer) { return layer->opacity() == opacity; });
        const bool sameBlend = std::all_of(selected.begin(), selected.end(), [&](const LayerPointer& layer) {
            return layer->compositeOperator() == blend;
        });
        setOpacity(sameOpacity ? std::optional<int>(opacity) : std::nullopt);
        m_blendsPopUp->selectItemWithTag(sameBlend ? blend : mixedBlendTag);
    } else {
        m_preserveTransparencyButton->setState(0);
        m_preserveTransparencyButton->setEnabled(false);
        m_blendsPopUp->setEnabled(false);
        m_blendsPopUp->selectItemWithTag(mixedBlendTag);
        m_opacitySlider->setEnabled(false);
        setOpacity(std::nullopt);
    }
    // Comes after the selection's own settings so that it can switch them all off again, whatever
    // is selected.
    if (shouldDisableLayersManagement()) {
        m_preserveTransparencyButton->setState(0);
        for (QWidget* control : std::initializer_list<QWidget*>{m_preserveTransparencyButton, m_blendsPopUp,
                                                                 m_opacitySlider, m_removeLayerButton,
                                                                 m_linkLayersButton, m_addLayerButton})
            control->setEnabled(false);
        setOpacity(std::nullopt);
    }
    // Floating content over another layer than the last selected row is committed.
    if (IMMagickWand* model = magickWand()) {
        IMSelectionServices* selection = model->selectionController();
        // This list comes from the outline rows, not from the filtered list above; its last entry
        // is compared with the layer the floating content is attached to. Quick mask mode is left
        // out of the check.
        const LayerList rows = _selectedLayersInOutlineViewForDocument(m_mainDocument);
        if (selection && selection->hasSelectionContent() && !model->isQuickMaskMode() && !rows.empty() &&
            rows.back() != selection->_layerWithSelectionContentLayerAttached())
            selection->endSelectionContentMove();
    }
    if (ZVToolsController::exists())
        if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
            textTool->TT_updateFontPanelsWithSelectedLayers();
    // Posted last, so that observers find the controls and any committed floating content already
    // up to date.
    platform::NotificationCenter::defaultCenter().postNotification(layerSelectionChangedNotification, m_mainDocument);
}

// The file's values.

platform::Rect ZVLayersController::tableVisibleRect() const { return m_outlineView->visibleRect(); }

// This and the two setters below may be called in any order before the document is loaded: each
// creates the waiting entry if needed and fills its own part. The next loadLayers() for that
// document uses the entry up.
void ZVLayersController::setOpenSelectionIndexes(const QString& uniqueID, const QList<qint64>& indexes)
{
    m_stateAfterOpen[uniqueID].selection = indexes;
}

void ZVLayersController::setVisibleTableRect(const QString& uniqueID, const platform::Rect& rect)
{
    m_stateAfterOpen[uniqueID].visibleRect = rect;
}

void ZVLayersController::setOpenExpansionStates(const QString& uniqueID, const ExpansionStates& states)
{
    m_stateAfterOpen[uniqueID].expansionStates = states;
}

bool ZVLayersController::isShown(const QString& uniqueID) const
{
    return m_mainDocument && m_mainDocument->uniqueID() == uniqueID;
}

// For the shown document the outline is asked, because the map still holds what was saved when it
// was last left. No value means nothing was remembered, which differs from an empty selection.
std::optional<QList<qint64>> ZVLayersController::selectionIndexesForDocument(const QString& uniqueID) const
{
    if (isShown(uniqueID))
        return selectionIndexes();
    const auto found = m_selectedIndexes.find(uniqueID);
    if (found == m_selectedIndexes.end())
        return std::nullopt;
    return found->second;
}

std::optional<platform::Rect> ZVLayersController::tableVisibleRectForDocument(const QString& uniqueID) const
{
    if (isShown(uniqueID))
        return tableVisibleRect();
    const auto found = m_scrollPositions.find(uniqueID);
    if (found == m_scrollPositions.end())
        return std::nullopt;
    return rectFromString(found->second);
}

// Saved states list the expanded layers and are matched by object identity, so an equal copy of a
// layer does not count. A document with no saved state reports its layers as collapsed.
bool ZVLayersController::isItemExpandedInDocument(const QString& uniqueID, const IMBaseLayer& layer) const
{
    if (isShown(uniqueID))
        return m_outlineView->isItemExpanded(layer);
    const auto found = m_outlineViewExpansionStates.find(uniqueID);
    if (found == m_outlineViewExpansionStates.end())
        return false;
    const auto& expanded = found->second->state();
    return std::any_of(expanded.begin(), expanded.end(),
                       [&](const std::shared_ptr<IMBaseLayer>& candidate) { return candidate.get() == &layer; });
}

// The canvas.

bool ZVLayersController::isCurrentViewDoingSaveForWeb() const
{
    // The view is tested as well as the controller, since either may be absent; both cases answer
    // false.
    return m_mainController && mainController()->view() && mainController()->view()->isSaveForWebInProgress();
}

bool ZVLayersController::isCurrentViewDoingCrop() const
{
    return m_mainController && mainController()->view() && mainController()->view()->hasCropInProgress();
}

// Without a controller or a view interface controller, nothing is disabled.
bool ZVLayersController::shouldDisableLayersManagement() const
{
    return m_mainController && mainController()->viewInterfaceController() &&
           mainController()->viewInterfaceController()->shouldDisableLayersManagement();
}

bool ZVLayersController::isCurrentSelectionMaskLayer() const
{
    const auto layer = selectedLayerForPropertiesChanging();
    return layer && layer->isMaskLayer();
}

// Controls.

bool ZVLayersController::layersPreservingTransparency(const LayerList& layers) const
{
    // Layers that are not bitmaps stay in the total, so they count against the majority.
    const LayerList filtered = masksFilteredOutArrayFromArray(layers);
    const auto preserving = std::count_if(filtered.begin(), filtered.end(), [](const LayerPointer& layer) {
        const auto* bitmap = layer->isBitmapLayer() ? dynamic_cast<const IMBitmapLayer*>(layer.get()) : nullptr;
        return bitmap && bitmap->preserveTransparency();
    });
    // The comparison is strict: 2 of 3 gives 2 > 1 and is true, 1 of 2 gives 1 > 1 and is false,
    // and an empty list is false too.
    return preserving > std::ptrdiff_t(filtered.size()) - preserving;
}

bool ZVLayersController::selectedLayersPreservingTransparency() const
{
    return layersPreservingTransparency(selectedLayersForPropertiesChangingList());
}

// Rebuilds the menu for the given layers and keeps the current choice where possible.
void ZVLayersController::reloadBlendModesWithSelectedLayers(const LayerList& layers)
{
    const ZVMenuItem* selected = m_blendsPopUp->popUpCell()->selectedItem();
    // The tag is copied before setMenu(), because the selected item belongs to the menu being
    // replaced.
    const int selectedTag = selected ? selected->tag : mixedBlendTag;
    m_blendsPopUp->popUpCell()->setMenu(blendModeItems(false, areAllLayersInArrayGroupLayers(layers)));
    m_blendsPopUp->selectItemWithTag(selectedTag);
}

QList<ZVMenuItem> ZVLayersController::blendModeItems(bool simpleTitle, bool addPassThroughMode)
{
    const auto menu =
        ZVSharedInfoManager::sharedInstance()->blendsMenuWithSelector(nullptr, nullptr, simpleTitle, addPassThroughMode);
    return ZVMenuItem::itemsOfMenu(*menu);
}

bool ZVLayersController::areAllLayersInArrayGroupLayers(const LayerList& layers)
{
    // The test for an empty list is needed because all_of is true for no elements, which would
    // offer pass-through with nothing selected.
    return !layers.empty() &&
           std::all_of(layers.begin(), layers.end(), [](const LayerPointer& layer) { return layer->isGroupLayer(); });
}

// Keeps no list apart from an empty one: no value comes back as no value, an empty list is passed
// on to be flattened.
std::optional<ZVLayersController::LayerList> ZVLayersController::flatListOfAllSublayersFromLayers(
    const std::optional<LayerList>& layers)
{
    if (!layers)
        return std::nullopt;
    return IMMagickWandLayersPalette::flatListOfAllSublayersFromLayers(*layers);
}

// Data source and delegate of the outline.

ZVLayersController::LayerPointer ZVLayersController::outlineViewChild(int index, const IMBaseLayer* item)
{
    const IMGroupLayer* group = item ? dynamic_cast<const IMGroupLayer*>(item)
                                     : (magickWand() ? magickWand()->rootLayer().get() : nullptr);
    if (!group || index < 0 || index >= int(group->sublayers().size()))
        return nullptr;
    return group->sublayers()[std::size_t(index)];
}

bool ZVLayersController::outlineViewIsItemExpandable(const IMBaseLayer& item) { return item.isGroupLayer(); }

// Uses the same rule for a null item as outlineViewChild(), so that the count and the children
// agree. Anything that is not a group has 0 children.
int ZVLayersController::outlineViewNumberOfChildrenOfItem(const IMBaseLayer* item)
{
    const IMGroupLayer* group = item ? dynamic_cast<const IMGroupLayer*>(item)
                                     : (magickWand() ? magickWand()->rootLayer().get() : nullptr);
    return group ? int(group->sublayers().size()) : 0;
}

QVariant ZVLayersController::outlineViewObjectValueForTableColumn(const QString& column, const IMBaseLayer& item)
{
    if (column == QLatin1String("name") || column == ZVLayersOutlineView::cellColumn)
        return item.name();
    if (column == ZVLayersOutlineView::visibleColumn)
        return item.isVisible();
    return {};
}

// Writes an edited cell back to its layer. Values for other columns, and a value in the cell
// column that is not a string, are ignored.
void ZVLayersController::outlineViewSetObjectValue(const QVariant& value, const QString& column, IMBaseLayer& item)
{
    if (column == QLatin1String("name")) {
        item.setName(value.toString());
    } else if (column == ZVLayersOutlineView::cellColumn && value.typeId() == QMetaType::QString) {
        // The item has to be owned by a shared pointer for shared_from_this() to work. The list is
        // redrawn only if the rename reports success.
        if (renameLayerWithUndo(item.shared_from_this(), value.toString()))
            redrawList();
    } else if (column == ZVLayersOutlineView::visibleColumn) {
        // The layer changes first; the canvas, the document's change count and the thumbnails are
        // then told in turn.
        item.setVisible(value.toBool());
        if (m_mainController)
            mainController()->imageChanged(nullptr);
        if (m_mainDocument)
            m_mainDocument->zanvoraUpdateChangeCount(10000);
        updateThumbnailOfLayers(nullptr);
    }
}

// An open text edit is committed before the controls follow the new selection, unless
// m_TT_ignoreCommitEditingOnSelectionChange is set. The whole list is repainted because linked
// badges depend on the selection, even in rows that were not clicked.
void ZVLayersController::outlineViewSelectionDidChange()
{
    if (!m_TT_ignoreCommitEditingOnSelectionChange)
        if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
            textTool->TT_Action_CommitCurrentEditingWithESC();
    selectionChanged();
    m_outlineView->viewport()->update();
}

bool ZVLayersController::outlineViewShouldSelectItem(const IMBaseLayer&) { return !shouldDisableLayersManagement(); }

// Collects what the row's cell draws. Flags are present only when they hold, so a reader tests for
// the key; most carry "Y", while isLinked carries a boolean. The layer must not be null.
QVariantMap ZVLayersController::rowDictionaryForLayer(const LayerPointer& layer)
{
    const auto yes = QStringLiteral("Y");
    QVariantMap row;
    row.insert(QStringLiteral("layer"), QVariant::fromValue(layer));
    // The thumbnail may not be available yet, and the key is then left out. The delegate passed
    // along brings a later result back to thumbnailChangedOfLayer().
    if (IMMagickWand* model = magickWand())
        if (auto thumbnail = layer->thumbnailWithImageSize(model->imageSize(), thumbnailDelegate()))
            row.insert(QStringLiteral("thumbnail"), QVariant::fromValue(thumbnail));
    if (layer->isTextLayer())
        row.insert(QStringLiteral("isTextLayer"), yes);
    const auto* bitmap = layer->isBitmapLayer() ? dynamic_cast<const IMBitmapLayer*>(layer.get()) : nullptr;
    if (bitmap && bitmap->preserveTransparency())
        row.insert(QStringLiteral("preserveTransparency"), yes);
    const auto* clipping = layer->isEditableLayer() ? dynamic_cast<const IMClippingMaskProtocol*>(layer.get()) : nullptr;
    if (clipping && clipping->isClippingMaskLayer())
        row.insert(QStringLiteral("isClippingMaskLayer"), yes);
    row.insert(QStringLiteral("name"), layer->name());
    if (IMMagickWand* model = magickWand())
        row.insert(QStringLiteral("thumbnailSize"), stringFromSize(model->thumbnailSize()));
    if (const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get())) {
        // Both the flag and the mask itself are required, since the mask is dereferenced for its
        // thumbnail.
        if (maskable->hasLayerMask() && maskable->layerMask()) {
            row.insert(QStringLiteral("hasLayerMask"), yes);
            if (IMMagickWand* model = magickWand())
                if (auto thumbnail = maskable->layerMask()->thumbnailWithImageSize(model->imageSize(), thumbnailDelegate()))
                    row.insert(QStringLiteral("maskThumbnail"), QVariant::fromValue(thumbnail));
            if (maskable->isLinkedWithMask())
                row.insert(QStringLiteral("isMaskLinkedWithLayer"), yes);
        }
        if (maskable->isEditingMask())
            row.insert(QStringLiteral("isEditingMask"), yes);
        if (maskable->hasLayerMask() && maskable->layerMask() && maskable->layerMask()->isVisible())
            row.insert(QStringLiteral("isLayerMaskVisible"), yes);
    }
    // The badge marks the partners of the selection, not links in general. With A and B linked,
    // selecting A marks both rows, while selecting an unrelated C marks neither. A group with
    // fewer than two members left shows no badge.
    if (const auto& link = layer->linkedLayersGroup()) {
        const LayerList members = link->linkedLayers();
        const LayerList selected = selectedLayersForPropertiesChangingWithMasksFiltered();
        if (members.size() >= 2 && std::any_of(members.begin(), members.end(), [&](const LayerPointer& member) {
                return std::find(selected.begin(), selected.end(), member) != selected.end();
            }))
            row.insert(QStringLiteral("isLinked"), true);
    }
    return row;
}
