// The layers list's row menu, "Layers Menu", made again at every showing
// from what the palette says can be done with the selected layers.

#include "layers_palette/ZVLayersOutlineView.h"

#include "app/ZVMainMenu.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersController.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

namespace {

// Set on the throwaway action in menuForEvent that is handed to validateMenuItem. No entry of the
// shown menu carries it.
constexpr int textLayerProbeTag = 5014;
// Add Mask and Remove Mask share one handler, as do Enable Mask and Disable Mask. Besides its
// title, an entry differs from its opposite by this tag: the adding or enabling one carries it,
// the other carries 0.
constexpr int addMaskTag = 50200;
constexpr int enableMaskTag = 50201;

using Command = std::function<void(ZVLayersController&, QAction*)>;

// The menu owns the new action, so the returned pointer is good only while the menu lives. The
// command gets the palette that is current when the entry is triggered, not one held since the
// menu was built.
QAction* addItem(QMenu& menu, const QString& title, Command command, int tag = 0)
{
    QAction* item = menu.addAction(title);
    ZVMainMenu::setTagOfItem(item, tag);
    // The action is also the connection's context object, so the connection ends with it and the
    // captured pointer cannot outlive what it points to.
    QObject::connect(item, &QAction::triggered, item,
                     [item, command = std::move(command)] { command(ZVLayersController::sharedInstance(), item); });
    return item;
}

// A palette without a window controller, or one without a view interface controller, counts as not
// disabled, so the menu is still built.
bool editingMenuItemsDisabled(const ZVLayersController& palette)
{
    const ZVDrawWindowController* controller = palette.mainController();
    return controller && controller->viewInterfaceController()
           && controller->viewInterfaceController()->shouldDisableEditingMenuItems();
}

// Counts over the selected layers, masks filtered out: a layer that cannot
// carry a mask counts as without one, and a missing mask as not visible.
struct MaskCounts {
    int withMask = 0;
    int withoutMask = 0;
    int visible = 0;
    int notVisible = 0;
};

// A layer is counted once in each pair, so withMask + withoutMask and visible + notVisible both
// equal the list's size. Three layers, one with a visible mask, one with a hidden mask and one
// with none, give 2 and 1, then 1 and 2.
MaskCounts maskCounts(const ZVLayersController::LayerList& layers)
{
    MaskCounts counts;
    for (const auto& layer : layers) {
        // The cast gives null for a null layer as well as for a type without mask support, and
        // both then count as without a mask.
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
        const bool hasMask = maskable && maskable->hasLayerMask();
        const bool maskVisible = hasMask && maskable->layerMask() && maskable->layerMask()->isVisible();
        ++(hasMask ? counts.withMask : counts.withoutMask);
        ++(maskVisible ? counts.visible : counts.notVisible);
    }
    return counts;
}

} // namespace

void ZVLayersOutlineView::rightMouseDown(QMouseEvent* event)
{
    // No menu opens and the selection stays put while a row is being edited.
    if (m_editedRow >= 0)
        return;
    // With two or more rows selected the selection is kept wherever the click lands, so the menu
    // acts on all of them. Otherwise the clicked row becomes the selection, and a click below the
    // rows changes nothing. This has to come before menuForEvent, which builds its entries from
    // the selection.
    if (selectedRowIndexes().size() <= 1) {
        const int row = rowAtPoint(contentPointFromViewport(event->position()));
        if (row >= 0)
            selectRowIndexes({row});
    }
    std::unique_ptr<QMenu> menu = menuForEvent(*event);
    if (menu->actions().isEmpty())
        return;
    // popup returns at once, while the menu is still open, so ownership leaves the unique_ptr here
    // and the menu deletes itself on closing. The early return above keeps ownership, which frees
    // an empty menu.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPosition().toPoint());
}

// Gives back a menu in every case; one without entries tells rightMouseDown to show nothing.
std::unique_ptr<QMenu> ZVLayersOutlineView::menuForEvent(const QMouseEvent&)
{
    auto menu = std::make_unique<QMenu>(ZVLocalizedString("Layers Menu"), this);
    ZVLayersController& palette = ZVLayersController::sharedInstance();
    if (editingMenuItemsDisabled(palette))
        return menu;

    const ZVLayersController::LayerList selected = palette.selectedLayersForPropertiesChangingList();
    const std::size_t allLayers = palette.layers().size();
    const IMMagickWand* model = palette.hasDocument() ? &palette.currentDocument()->magickWand() : nullptr;
    const auto newLayer = [](ZVLayersController& layers, QAction*) { layers.addLayer(); };
    const auto flatten = [](ZVLayersController& layers, QAction* item) { layers.contextmenu_flattenImage(item); };

    // The short menu, for no selection or quick-mask mode. A set model implies a document, so the
    // check inside matters only when nothing is selected.
    if (selected.empty() || (model && model->isQuickMaskMode())) {
        if (!palette.hasDocument())
            return menu;
        addItem(*menu, ZVLocalizedString("New Layer"), newLayer);
        if (allLayers >= 2) {
            menu->addSeparator();
            addItem(*menu, ZVLocalizedString("Merge All Layers"), flatten);
        }
        return menu;
    }

    addItem(*menu, ZVLocalizedString("New Layer"), newLayer);
    menu->addSeparator();
    addItem(*menu, ZVLocalizedString("Duplicate"),
            [](ZVLayersController& layers, QAction* item) { layers.contextmenu_duplicateLayer(item); });
    if (palette.canRemove())
        addItem(*menu, ZVLocalizedString("Delete"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_deleteLayer(item); });
    menu->addSeparator();

    // Lives on the stack and never joins the menu: it only carries the tag, so that the palette's
    // own validation decides whether the conversion is offered.
    QAction probe;
    ZVMainMenu::setTagOfItem(&probe, textLayerProbeTag);
    if (palette.validateMenuItem(&probe)) {
        addItem(*menu, ZVLocalizedString("Convert into Pixels"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_rasterizeTypeLayer(item); });
        menu->addSeparator();
    }

    const ZVLayersController::LayerList filtered = palette.selectedLayersForPropertiesChangingWithMasksFiltered();
    const MaskCounts masks = maskCounts(filtered);
    // Only a strict majority of masked layers offers removal. Two with and one without give 1 < 2,
    // Remove Mask; one of each gives 1 < 1, Add Mask, as does an empty list.
    const bool removeMask = masks.withoutMask < masks.withMask;
    addItem(*menu, removeMask ? ZVLocalizedString("Remove Mask") : ZVLocalizedString("Add Mask"),
            [](ZVLayersController& layers, QAction* item) { layers.contextmenu_addRemoveLayerMask(item); },
            removeMask ? 0 : addMaskTag);
    if (masks.withMask > 0) {
        // Layers without a mask weigh in on the hidden side. Two visible masks and one unmasked
        // layer give 1 < 2, Disable Mask; a tie gives Enable Mask.
        const bool disableMask = masks.notVisible < masks.visible;
        addItem(*menu, disableMask ? ZVLocalizedString("Disable Mask") : ZVLocalizedString("Enable Mask"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_showHideLayerMask(item); },
                disableMask ? 0 : enableMaskTag);
    }
    menu->addSeparator();

    // Added before it is known to be wanted, since the palette's validation needs an action to
    // look at.
    QAction* clipping = addItem(*menu, ZVLocalizedString("Create Clipping Mask"),
                                [](ZVLayersController& layers, QAction* item) { layers.layerCreateClippingMask(item); });
    if (palette.validateClippingMaskMenuItem(clipping)) {
        menu->addSeparator();
    } else {
        // removeAction only takes the entry out of the menu. Without the delete, the action would
        // stay allocated as the menu's child until the menu goes.
        menu->removeAction(clipping);
        delete clipping;
    }

    const bool canLink = palette.canLink();
    const bool canUnlink = palette.canUnlink();
    if (canLink)
        addItem(*menu, ZVLocalizedString("Link"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_linkLayers(item); });
    if (canUnlink) {
        addItem(*menu, ZVLocalizedString("Unlink"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_unlinkLayers(item); });
        addItem(*menu, ZVLocalizedString("Select Linked"),
                [](ZVLayersController& layers, QAction* item) { layers.contextmenu_selectLinkedLayers(item); });
    }
    if (canLink || canUnlink)
        menu->addSeparator();

    addItem(*menu, ZVLocalizedString("Group"), [](ZVLayersController& layers, QAction*) { layers.groupSelectedLayers(); });
    const bool anyGroup = std::any_of(selected.begin(), selected.end(),
                                      [](const auto& layer) { return layer && layer->isGroupLayer(); });
    if (anyGroup)
        addItem(*menu, ZVLocalizedString("Ungroup"),
                [](ZVLayersController& layers, QAction*) { layers.ungroupSelectedGroups(); });
    if (allLayers >= 2)
        menu->addSeparator();

    // Stays null when there is nothing to merge, as with one plain layer. The group test comes
    // first, so a single group still gets Merge Group, while a mixed selection of two or more
    // falls through to Merge Layers.
    QString mergeTitle;
    if (ZVLayersController::areAllLayersInArrayGroupLayers(selected))
        mergeTitle = selected.size() == 1 ? ZVLocalizedString("Merge Group") : ZVLocalizedString("Merge Groups");
    else if (selected.size() >= 2)
        mergeTitle = ZVLocalizedString("Merge Layers");
    if (!mergeTitle.isNull())
        addItem(*menu, mergeTitle, [](ZVLayersController& layers, QAction* item) { layers.contextmenu_mergeLayers(item); });
    if (allLayers >= 2)
        addItem(*menu, ZVLocalizedString("Merge All Layers"), flatten);
    return menu;
}
