/*
 * Runs the masks palette: it shows the mask list of the main document's model in a table and
 * carries out the commands on it. Window notifications reach setMainWindow, which stores the
 * selection and scroll position of the document being left, switches m_mainDocument and calls
 * loadMasks to restore those of the new one. Commands that add a mask change the model's list
 * first, then reload the table, select the row and call selectionChanged, in that order. The
 * controls exist only after window() has run, which is why many methods test m_tableView first.
 */
#include "layers_palette/ZVMasksController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVPalettesController.h"
#include "app/ZVSheetPositionDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVMasksTableView.h"
#include "layers_palette/ZVMasksThumbnailCell.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMask.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One pointer shared by sharedInstance, exists and releaseSharedInstance. Kept as a plain pointer
// so that exists can ask without creating the palette.
ZVMasksController*& sharedController()
{
    static ZVMasksController* controller = nullptr;
    return controller;
}

// Thumbnails finished in the background come back here, whether or not the
// palette still exists.
class MasksThumbnailDelegate : public ZVThumbnailDelegate {
public:
    void thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer) override
    {
        // Without this test a thumbnail that arrives after releaseSharedInstance would build a new
        // palette.
        if (ZVMasksController::exists())
            ZVMasksController::sharedInstance().thumbnailChangedOfLayer(layer);
    }
};

ZVThumbnailDelegate* thumbnailDelegate()
{
    // Not deleted, so background work may keep this pointer beyond the palette's lifetime.
    static auto* delegate = new MasksThumbnailDelegate;
    return delegate;
}

// Answers the sheet's placement by asking the palette. It holds a reference, so it must not
// outlive the palette, which owns it through m_sheetPlacement.
class SheetPlacement : public QObject, public ZVSheetPositionDelegate {
public:
    explicit SheetPlacement(const ZVMasksController& palette) : m_palette(palette) {}
    platform::Rect windowWillPositionSheet(QWidget*, QWidget*, const platform::Rect& proposed) const override
    {
        return m_palette.windowWillPositionSheet(proposed);
    }

private:
    const ZVMasksController& m_palette;
};

const QString didBecomeMain = QStringLiteral("NSWindowDidBecomeMainNotification");
const QString didResignMain = QStringLiteral("NSWindowDidResignMainNotification");

} // namespace

ZVMasksController& ZVMasksController::sharedInstance()
{
    if (!sharedController())
        sharedController() = new ZVMasksController();
    return *sharedController();
}

bool ZVMasksController::exists() { return sharedController() != nullptr; }

void ZVMasksController::releaseSharedInstance()
{
    // The pointer is cleared after the delete, so exists still answers true while the destructor
    // runs. A later sharedInstance builds a new palette.
    delete sharedController();
    sharedController() = nullptr;
}

void ZVMasksController::installPaletteWindowProvider()
{
    // The lambda calls sharedInstance when the window is asked for, so installing it creates no
    // palette and it keeps working after a release.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::MasksPalette, []() -> QWidget* { return sharedInstance().window(); });
}

ZVMasksController::ZVMasksController()
{
    IMMagickWandMasksPalette::setShared(this);
    ZVDocumentMasksPalette::setShared(this);
}

ZVMasksController::~ZVMasksController()
{
    // The observers capture this, so they go first. The shared pointers are cleared only if they
    // still name this palette, which leaves one registered since in place.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto token : m_observers)
        center.removeObserver(token);
    if (IMMagickWandMasksPalette::shared() == this)
        IMMagickWandMasksPalette::setShared(nullptr);
    if (ZVDocumentMasksPalette::shared() == this)
        ZVDocumentMasksPalette::setShared(nullptr);
    // Takes the table, buttons and name sheet with it, as they are its children. Null if window()
    // was not called, which delete accepts.
    delete m_window;
}

// Window.

UmbraPanel* ZVMasksController::window()
{
    // Built on first use, and the observers are added only here, so a second call adds none. The
    // main window's notification may already have passed by then, hence the call with the last
    // active document window at the end.
    if (!m_window) {
        buildWindow();
        auto& center = platform::NotificationCenter::defaultCenter();
        m_observers.push_back(center.addObserver(didBecomeMain, nullptr, [this](const platform::Notification& note) {
            // The object travels as a void pointer, so the sender has to pass it as a QWidget* for
            // this cast to be right.
            setMainWindow(static_cast<QWidget*>(const_cast<void*>(note.object)));
        }));
        m_observers.push_back(center.addObserver(didResignMain, nullptr,
                                                 [this](const platform::Notification&) { setMainWindow(nullptr); }));
        ZVApplication* application = ZVApplication::sharedApplication();
        setMainWindow(application ? application->lastActiveDocumentWindow() : nullptr);
    }
    return m_window;
}

void ZVMasksController::buildWindow()
{
    m_window = new UmbraPanel({0, 0, 250, 200}, UmbraTitledWindowMask | UmbraClosableWindowMask);
    m_window->setObjectName(ZVPalettesController::MasksPalette);
    m_window->setTitle(ZVLocalizedString("Masks"));
    // Showing the palette must not take activation from the document window it works on.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(m_window->contentView());
    layout->setContentsMargins(6, 26, 6, 6);
    m_tableView = new ZVMasksTableView(this);
    layout->addWidget(m_tableView, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(2);
    const auto button = [&](const char* title, const char* name, void (ZVMasksController::*action)()) {
        auto* made = new UmbraButton();
        made->setObjectName(QString::fromLatin1(name));
        made->setTitle(ZVLocalizedString(title));
        made->setAction([this, action](QWidget*) { (this->*action)(); });
        buttons->addWidget(made);
        return made;
    };
    m_addMaskButton = button("+", "addMask", &ZVMasksController::addMask);
    m_duplicateMaskButton = button("Copy", "duplicateMask", &ZVMasksController::duplicateMask);
    m_editMaskButton = button("Edit", "editMask", &ZVMasksController::editMask);
    m_loadSelectionButton = button("Load", "loadMaskSelection", &ZVMasksController::loadMaskSelection);
    m_removeMaskButton = button("-", "removeMask", &ZVMasksController::removeMask);
    layout->addLayout(buttons);
    buildNameSheet();
}

void ZVMasksController::buildNameSheet()
{
    // Has to exist before it is registered as the window's delegate on the next line, and to live
    // as long as the window: the destructor deletes the window in its body, before the unique_ptr
    // is released.
    m_sheetPlacement = std::make_unique<SheetPlacement>(*this);
    ZVApplication::setDelegateForWindow(m_window, m_sheetPlacement.get());
    m_newMaskWindow = new UmbraSheet(platform::Rect(0, 0, 230, 84), 0, m_window);
    m_newMaskWindow->setObjectName(QStringLiteral("NewMask"));
    m_newMaskWindow->awakeFromNib();
    m_newMaskWindow->hide();
    QWidget* view = m_newMaskWindow->contentView();
    m_newMaskName = new UmbraTextField(view);
    m_newMaskName->setObjectName(QStringLiteral("newMaskName"));
    m_newMaskName->setGeometry(16, 16, 198, 19);
    m_newMaskName->awakeFromNib();
    auto* cancel = new UmbraButton(view);
    cancel->setObjectName(QStringLiteral("newMaskCancel"));
    cancel->setTitle(ZVLocalizedString("Cancel"));
    cancel->setGeometry(38, 52, 84, 20);
    cancel->setAction([this](QWidget*) { newMaskCancel(); });
    auto* ok = new UmbraButton(view);
    ok->setObjectName(QStringLiteral("newMaskOK"));
    ok->setTitle(ZVLocalizedString("OK"));
    ok->setGeometry(130, 52, 84, 20);
    ok->setAction([this](QWidget*) { newMaskOK(); });
    m_newMaskWindow->setCancelButtonOutlet(cancel);
    QObject::connect(m_newMaskName, &QLineEdit::returnPressed, ok, [this] { newMaskOK(); });
}

void ZVMasksController::showWindow()
{
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::MasksPalette);
}

void ZVMasksController::hideWindow()
{
    ZVPalettesController::sharedPalettesController()->closePalette(ZVPalettesController::MasksPalette);
}

bool ZVMasksController::isWindowVisible() const { return m_window && m_window->isVisible(); }

platform::Rect ZVMasksController::windowWillPositionSheet(const platform::Rect& proposed) const
{
    // Screen coordinates are y down here: lowering adds.
    platform::Rect moved = proposed;
    moved.origin.y += sheetOffset;
    return moved;
}

// The document shown.

IMMagickWand* ZVMasksController::magickWand() const { return m_mainDocument ? &m_mainDocument->magickWand() : nullptr; }

ZVDrawWindowController* ZVMasksController::mainController() const
{
    return static_cast<ZVDrawWindowController*>(m_mainController.data());
}

void ZVMasksController::setMainWindow(QWidget* window)
{
    // The state of the document being left has to be read now, because loadMasks resets the table.
    // An empty visible rectangle is not stored, so a table without a size does not overwrite an
    // earlier position.
    if (m_mainDocument && m_tableView) {
        const QString& id = m_mainDocument->uniqueID();
        const platform::Rect visible = m_tableView->visibleRect();
        if (visible.size.width > 0 && visible.size.height > 0)
            m_scrollPositions[id] = stringFromRect(visible);
        m_selectedIndexes[id] = m_tableView->selectedRowIndexes();
    }
    // Null, or a window that belongs to no document, leaves both pointers null, and loadMasks then
    // empties the palette.
    auto* documentWindow = qobject_cast<ZVDocumentWindow*>(window);
    ZVDrawWindowController* controller = documentWindow ? documentWindow->windowController() : nullptr;
    auto* document = controller ? dynamic_cast<ZVDocument*>(controller->document()) : nullptr;
    m_mainDocument = document;
    m_mainController = document ? controller : nullptr;
    loadMasks();
}

std::vector<ZVMasksController::MaskPointer> ZVMasksController::masks() const
{
    return magickWand() ? magickWand()->masks() : std::vector<MaskPointer>{};
}

int ZVMasksController::masksCount() const { return magickWand() ? int(magickWand()->masks().size()) : 0; }

bool ZVMasksController::isQuickMaskMode() const { return magickWand() && magickWand()->isQuickMaskMode(); }

// With several rows selected the first in the list counts; -1 stands for none and fails
// isValidRow.
int ZVMasksController::selectedRow() const
{
    const QList<qint64> rows = selectionIndexes();
    return rows.isEmpty() ? -1 : int(rows.front());
}

ZVMasksController::MaskPointer ZVMasksController::selectedMask() const
{
    const int row = selectedRow();
    return isValidRow(row) ? magickWand()->masks()[std::size_t(row)] : nullptr;
}

void ZVMasksController::selectRows(const QList<qint64>& rows)
{
    if (m_tableView)
        m_tableView->selectRowIndexes(rows);
}

void ZVMasksController::scrollRectToVisible(const platform::Rect& rect)
{
    if (m_tableView)
        m_tableView->scrollRectToVisible(rect);
}

// Picks the selection in this order: the one remembered for the document, then the one set by
// setOpenSelectionIndexes, then row 0. Does nothing until the table exists; window() gets here
// again through setMainWindow once it does.
void ZVMasksController::loadMasks()
{
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    if (!m_mainDocument) {
        // Still needed without a document, to disable the buttons.
        selectionChanged();
        return;
    }
    const QString id = m_mainDocument->uniqueID();
    if (const auto saved = m_selectedIndexes.find(id); saved != m_selectedIndexes.end()) {
        selectRows(saved->second);
    } else if (m_selectionAfterOpen) {
        // Rows a file names past the list are dropped; none left selects row 0.
        selectRows(*m_selectionAfterOpen);
        if (m_tableView->selectedRowIndexes().isEmpty())
            selectRows({0});
        // Remembered at once and the pending selection dropped, so it serves one document only and
        // the next load of that document takes the first branch.
        m_selectedIndexes[id] = m_tableView->selectedRowIndexes();
        m_selectionAfterOpen.reset();
        if (m_tableVisibleRect.size.width != -1.0)
            scrollRectToVisible(m_tableVisibleRect);
    } else {
        selectRows({0});
    }
    selectionChanged();
    // After the selection, so that the remembered position has the last word on scrolling.
    if (const auto saved = m_scrollPositions.find(id); saved != m_scrollPositions.end() && !saved->second.isEmpty())
        scrollRectToVisible(rectFromString(saved->second));
}

void ZVMasksController::selectionChanged()
{
    if (!m_tableView)
        return;
    const MaskPointer selected = selectedMask();
    const bool rowSelected = selected != nullptr;
    m_removeMaskButton->setEnabled(rowSelected && !selected->isQuickMask());
    m_addMaskButton->setEnabled(hasDocument());
    for (UmbraButton* button : {m_duplicateMaskButton, m_editMaskButton, m_loadSelectionButton})
        button->setEnabled(rowSelected);
    // In quick-mask mode the edited mask follows the selected row.
    if (IMMagickWand* model = magickWand()) {
        // The comparison with currentMask matters: editMask on the mask already being edited would
        // leave quick-mask mode. It also ends the chain when editing leads back here.
        if (selected && model->isQuickMaskMode() && selected != model->currentMask())
            editMask();
    }
}

// Redraws only the cells of the given masks. Entries that are null, no mask layer or not in this
// document's list are passed over.
void ZVMasksController::updateThumbnailOfMasks(const IMLayerList* layers)
{
    if (!m_tableView || !layers)
        return;
    const std::vector<MaskPointer> list = masks();
    for (const auto& layer : *layers) {
        if (!layer || !layer->isMaskLayer())
            continue;
        const auto found = std::find(list.begin(), list.end(), layer);
        if (found != list.end())
            m_tableView->viewport()->update(
                m_tableView->frameOfCellAtColumn(ZVLayersTableView::cellColumn, int(found - list.begin())));
    }
}

void ZVMasksController::thumbnailChangedOfLayer(const std::shared_ptr<IMBaseLayer>& layer)
{
    if (!m_tableView)
        return;
    const std::vector<MaskPointer> list = masks();
    // A layer not found in the list repaints the whole table, where updateThumbnailOfMasks would
    // skip it.
    const auto found = std::find(list.begin(), list.end(), layer);
    if (found != list.end())
        m_tableView->viewport()->update(
            m_tableView->frameOfCellAtColumn(ZVLayersTableView::cellColumn, int(found - list.begin())));
    else
        m_tableView->viewport()->update();
}

// Rows and the saved state.

QList<qint64> ZVMasksController::selectionIndexes() const
{
    return m_tableView ? m_tableView->selectedRowIndexes() : QList<qint64>();
}

QList<qint64> ZVMasksController::selectionIndexesWithoutQuickMask() const
{
    QList<qint64> rows;
    const std::vector<MaskPointer> list = masks();
    for (const qint64 row : selectionIndexes()) {
        if (row < qint64(list.size()) && !list[std::size_t(row)]->isQuickMask())
            rows.append(row);
    }
    return rows;
}

platform::Rect ZVMasksController::tableVisibleRect() const
{
    return m_tableView ? m_tableView->visibleRect() : platform::zeroRect;
}

// Held until loadMasks reaches a document with no remembered selection, so it has to be set before
// that load.
void ZVMasksController::setOpenSelectionIndexes(const QList<qint64>& indexes) { m_selectionAfterOpen = indexes; }

// Commands.

void ZVMasksController::beep() const
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
}

void ZVMasksController::prepareMask(const MaskPointer& mask)
{
    // Ends a pending move of selected content before the mask is trimmed. A null mask skips only
    // the trimming.
    if (IMMagickWand* model = magickWand())
        if (IMSelectionServices* selection = model->selectionController())
            selection->endSelectionContentMove();
    if (mask)
        mask->trimLayer();
}

void ZVMasksController::beginNameSheet()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(m_newMaskWindow, window());
    m_newMaskName->setFocus(Qt::OtherFocusReason);
}

void ZVMasksController::endNameSheet()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    application->endSheet(m_newMaskWindow);
    if (QWidget* document = application->lastActiveDocumentWindow())
        document->activateWindow();
}

void ZVMasksController::addMask()
{
    // The name field and sheet used below are created by window().
    window();
    if (const MaskPointer selected = selectedMask())
        prepareMask(selected);
    // Tells newMaskOK to insert a mask; changeMaskName sets it to true for a rename. Both use the
    // same sheet.
    m_maskEditMode = false;
    m_newMaskName->setStringValue(QString());
    beginNameSheet();
}

void ZVMasksController::changeMaskName()
{
    window();
    const MaskPointer selected = selectedMask();
    if (!selected) {
        beep();
        return;
    }
    m_maskEditMode = true;
    m_newMaskName->setStringValue(selected->name());
    beginNameSheet();
}

void ZVMasksController::newMaskOK()
{
    // Closes the sheet first, so it goes away even when no document is left. The model is fetched
    // afterwards, because activating a window can change the document shown.
    endNameSheet();
    IMMagickWand* model = magickWand();
    if (!model)
        return;
    const QString name = m_newMaskName->stringValue();
    if (m_maskEditMode) {
        if (const MaskPointer selected = selectedMask())
            selected->setName(name);
        m_tableView->reloadData();
        return;
    }
    auto mask = IMMask::initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), ZVLocalizedString("Quick Mask"));
    mask->setName(name);
    auto& list = model->masks();
    const int row = selectedRow();
    // The new mask takes the selected row and pushes that mask down: with three masks and row 1
    // selected it goes to 1 and the old one to 2. Without a selection it goes to the end, index 3.
    const int at = isValidRow(row) ? row : int(list.size());
    list.insert(list.begin() + at, mask);
    // The reload must precede selectRows, or the table would not know a row added at the end of
    // the list.
    m_tableView->reloadData();
    selectRows({at});
    // Called outright, since the selected row number can be the same as before although another
    // mask now stands there.
    selectionChanged();
}

void ZVMasksController::newMaskCancel() { endNameSheet(); }

void ZVMasksController::duplicateMask()
{
    const int row = selectedRow();
    if (!isValidRow(row))
        return;
    auto& list = magickWand()->masks();
    const MaskPointer mask = list[std::size_t(row)];
    prepareMask(mask);
    auto copy = std::dynamic_pointer_cast<IMBitmapLayer>(mask->copy());
    if (!copy)
        return;
    copy->setName(ZVLayersController::uniqueLayerCopyNameWithList(IMLayerList(list.begin(), list.end()), mask->name()));
    list.insert(list.begin() + row + 1, copy);
    m_tableView->reloadData();
    selectRows({row + 1});
    selectionChanged();
}

void ZVMasksController::removeMask()
{
    const MaskPointer mask = selectedMask();
    if (!mask || mask->isQuickMask()) {
        beep();
        return;
    }
    auto& list = magickWand()->masks();
    list.erase(list.begin() + selectedRow());
    m_tableView->reloadData();
}

void ZVMasksController::loadMaskSelection() { loadSelectionWithMaskAtIndex(selectedRow()); }

void ZVMasksController::editMask() { editMaskWithIndex(selectedRow()); }

void ZVMasksController::loadSelectionWithMaskAtIndex(int index)
{
    if (!isValidRow(index)) {
        beep();
        return;
    }
    const MaskPointer mask = magickWand()->masks()[std::size_t(index)];
    prepareMask(mask);
    magickWand()->makeSelectionFromMask(mask, false);
}

// Works as a switch. Editing the mask that is already current in quick-mask mode leaves the mode;
// another mask becomes current, and the mode is turned on only if it was off, so changing masks
// does not restart it.
void ZVMasksController::editMaskWithIndex(int index)
{
    if (!isValidRow(index)) {
        beep();
        return;
    }
    IMMagickWand* model = magickWand();
    const MaskPointer mask = model->masks()[std::size_t(index)];
    prepareMask(mask);
    ZVDrawWindowController* controller = mainController();
    if (model->isQuickMaskMode() && mask == model->currentMask()) {
        if (controller)
            controller->switchQuickMaskMatrixToMaskMode(false);
        model->setQuickMaskMode(false, false);
        model->setCurrentMask(nullptr);
    } else {
        // The current mask is set before the mode is turned on, so the mode starts with its mask
        // in place; on leaving, the mode ends before the mask is cleared.
        model->setCurrentMask(std::dynamic_pointer_cast<IMMask>(mask));
        if (!model->isQuickMaskMode()) {
            if (controller)
                controller->switchQuickMaskMatrixToMaskMode(true);
            model->setQuickMaskMode(true, false);
        }
    }
    model->setDirty(true);
    if (controller)
        controller->imageChanged(nullptr);
    m_tableView->viewport()->update();
}

void ZVMasksController::showMasksHelp()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->showContextSpecificMenuForTag(helpTag);
}

// The first tests come before the tag, so a crop, save for web or disabled editing turns off the
// whole menu, help included. After that the rules match those of the buttons in selectionChanged.
bool ZVMasksController::validateMenuItem(int tag) const
{
    if (ZVDrawWindowController* controller = mainController()) {
        const ZVView* view = controller->view();
        if (view && (view->hasCropInProgress() || view->isSaveForWebInProgress()))
            return false;
        if (controller->viewInterfaceController() && controller->viewInterfaceController()->shouldDisableEditingMenuItems())
            return false;
    }
    const MaskPointer selected = selectedMask();
    switch (tag) {
    case addMaskTag:
        return hasDocument();
    case removeMaskTag:
        return selected && !selected->isQuickMask();
    case duplicateMaskTag:
    case editMaskTag:
    case loadSelectionTag:
        return selected != nullptr;
    default:
        return true;
    }
}

QMenu* ZVMasksController::menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        const std::pair<int, const char*> items[] = {
            {addMaskTag, "New Mask..."},         {removeMaskTag, "Delete Mask"}, {duplicateMaskTag, "Duplicate Mask"},
            {editMaskTag, "Edit in Quick Mask"}, {loadSelectionTag, "Load Selection"}, {helpTag, "Masks Help"},
        };
        for (const auto& [tag, title] : items) {
            if (tag == helpTag)
                m_menu->addSeparator();
            QAction* action = m_menu->addAction(ZVLocalizedString(title));
            action->setData(tag);
            // tag = tag makes a plain copy, since C++17 does not let a lambda capture a structured
            // binding directly.
            QObject::connect(action, &QAction::triggered, m_menu.get(), [this, tag = tag] { performMenuItem(tag); });
        }
        // The menu is built once, so the enabled states are worked out anew each time it opens.
        QObject::connect(m_menu.get(), &QMenu::aboutToShow, m_menu.get(), [this] {
            for (QAction* action : m_menu->actions())
                if (!action->isSeparator())
                    action->setEnabled(validateMenuItem(action->data().toInt()));
        });
    }
    return m_menu.get();
}

// Does not validate again; the commands that need a row test for one themselves.
void ZVMasksController::performMenuItem(int tag)
{
    switch (tag) {
    case addMaskTag:
        addMask();
        break;
    case removeMaskTag:
        removeMask();
        break;
    case duplicateMaskTag:
        duplicateMask();
        break;
    case editMaskTag:
        editMask();
        break;
    case loadSelectionTag:
        loadMaskSelection();
        break;
    case helpTag:
        showMasksHelp();
        break;
    default:
        break;
    }
}

// The table's data source.

IMLayerList ZVMasksController::layers()
{
    // Row i of the table is index i of the model's list; the other methods of the data source rely
    // on this.
    const std::vector<MaskPointer> list = masks();
    return IMLayerList(list.begin(), list.end());
}

QVariant ZVMasksController::tableViewObjectValue(const QString& column, int row)
{
    if (!isValidRow(row))
        return {};
    const MaskPointer mask = magickWand()->masks()[std::size_t(row)];
    if (column == QLatin1String("name"))
        return mask->name();
    if (column == ZVLayersTableView::visibleColumn)
        return mask->isVisible();
    return {};
}

void ZVMasksController::tableViewSetObjectValue(const QVariant& value, const QString& column, int row)
{
    // Names are the only thing the table can change here; a write to the eye column is ignored.
    if (column == QLatin1String("name") && isValidRow(row))
        magickWand()->masks()[std::size_t(row)]->setName(value.toString());
}

QVariantMap ZVMasksController::rowValueOfRow(int row)
{
    QVariantMap value;
    if (!isValidRow(row))
        return value;
    IMMagickWand* model = magickWand();
    const MaskPointer mask = model->masks()[std::size_t(row)];
    // Stored as a pointer to IMBaseLayer, the type a reader has to name to get it back out of the
    // QVariant.
    value.insert(QStringLiteral("mask"), QVariant::fromValue(std::static_pointer_cast<IMBaseLayer>(mask)));
    // The key is absent while there is no thumbnail. One finished later reaches
    // thumbnailChangedOfLayer through the delegate, which redraws the row.
    if (auto thumbnail = mask->thumbnailWithImageSize(model->imageSize(), thumbnailDelegate()))
        value.insert(QStringLiteral("thumbnail"), QVariant::fromValue(thumbnail));
    value.insert(QStringLiteral("name"), mask->name());
    value.insert(QStringLiteral("thumbnailSize"), stringFromSize(model->thumbnailSize()));
    value.insert(QStringLiteral("isQuickMask"), mask->isQuickMask());
    return value;
}

bool ZVMasksController::tableViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event)
{
    if (event.type != ZVLayersMouseEvent::Type::Down || !m_tableView)
        return false;
    const int row = m_tableView->rowAtPoint(event.point.toPoint());
    if (!isValidRow(row))
        return false;
    const Qt::KeyboardModifiers keys = event.modifiers;
    // With Qt's usual mapping on macOS, ControlModifier is the Command key and MetaModifier the
    // Control key.
    if (!(keys & Qt::MetaModifier)) {
        const bool command = keys & Qt::ControlModifier;
        const bool option = keys & Qt::AltModifier;
        const bool shift = keys & Qt::ShiftModifier;
        if (command && !option && !shift) {
            loadSelectionWithMaskAtIndex(row);
            return true;
        }
        if (option && !command && !shift) {
            editMaskWithIndex(row);
            // False lets the table select the row as well. The resulting selectionChanged finds
            // the mask already current, so it does not switch the mode off again.
            return false;
        }
    }
    const MaskPointer mask = magickWand()->masks()[std::size_t(row)];
    const platform::Rect title = mask->displayRectValueForKey(ZVMasksThumbnailCell::titleRectKey);
    // Only a double click within the title renames; elsewhere in the row it goes on to the table.
    if (event.clickCount >= 2 && title.toQRectF().contains(event.point)) {
        changeMaskName();
        return true;
    }
    return false;
}

void ZVMasksController::tableViewSelectionDidChange()
{
    if (!m_tableView)
        return;
    m_tableView->viewport()->update();
    selectionChanged();
}

// Gray as long as no mask is being edited in quick-mask mode.
bool ZVMasksController::shouldDrawGraySelectorInTableView() const { return !isQuickMaskMode(); }
