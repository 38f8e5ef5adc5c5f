// Commands that change the shape of the layer tree: new layers and groups,
// grouping, duplicating, deleting and the stacking moves. Each saves the
// tree, registers one step under its name and shows that name as a tip.

#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMLayerProtocols.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "window/ZVDrawWindowController.h"

#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <set>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;

// Compares the pointers themselves, so two layers with equal names or contents stay different. The
// walk is linear.
bool contains(const LayerList& layers, const LayerPointer& layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// Finds the layer by address among the direct children. A layer that is not a child gives the
// number of children, not a negative value, so callers pass a parent they got from the layer's own
// parentLayer().
std::size_t indexInParent(const IMGroupLayer& parent, const IMBaseLayer* layer)
{
    const auto& children = parent.sublayers();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const LayerPointer& child) { return child.get() == layer; });
    return std::size_t(found - children.begin());
}

// Leading spaces, a sign and the digits that follow, held at the 32-bit
// limits as a number word is read elsewhere in the program.
std::int64_t integerValue(const QString& word)
{
    int at = 0;
    while (at < word.size() && word[at].isSpace())
        ++at;
    bool negative = false;
    if (at < word.size() && (word[at] == QLatin1Char('-') || word[at] == QLatin1Char('+')))
        negative = word[at++] == QLatin1Char('-');
    // Collects in 64 bits and stops once past the 32-bit range, so a long run of digits cannot
    // overflow. "99999999999" stops at 9999999999 and comes back as 2147483647; a word without
    // digits gives 0.
    std::int64_t value = 0;
    for (; at < word.size() && word[at] >= QLatin1Char('0') && word[at] <= QLatin1Char('9'); ++at) {
        value = value * 10 + (word[at].unicode() - '0');
        if (value > std::int64_t(INT_MAX) + 1)
            break;
    }
    if (negative)
        return std::max<std::int64_t>(-value, INT_MIN);
    return std::min<std::int64_t>(value, INT_MAX);
}

} // namespace

// Shared steps.

QString ZVLayersController::nameByCount(const LayerList& layers, const char* layer, const char* layersName,
                                        const char* group, const char* groups)
{
    // The group wording needs every layer to be a group: one group with one bitmap layer reads as
    // the plural layer name, and two groups as the plural group name.
    const bool allGroups = areAllLayersInArrayGroupLayers(layers);
    if (layers.size() == 1)
        return ZVLocalizedString(allGroups ? group : layer);
    return ZVLocalizedString(allGroups ? groups : layersName);
}

// The holder takes the root layer's state at the moment of this call, so callers register before
// they touch the tree. Registering afterwards would save the changed tree and leave undo nothing
// to go back to.
void ZVLayersController::registerTreeStep(const QString& actionName)
{
    if (IMMagickWand* model = magickWand())
        model->registerDefaultUndoWithActionNameUndoHolder(
            actionName, ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(model->rootLayer()), true);
}

void ZVLayersController::showTip(const QString& message)
{
    ZVView* view = m_mainController ? mainController()->view() : nullptr;
    if (view && ZVView::collaborators().startActionTip)
        ZVView::collaborators().startActionTip(*view, message);
}

// Ends a pending move of selected pixels. Grouping, ungrouping and deleting call it before
// registerTreeStep, so the saved tree is the one in which the move has already ended.
void ZVLayersController::commitSelectionContent()
{
    IMMagickWand* model = magickWand();
    IMSelectionServices* selection = model ? model->selectionController() : nullptr;
    if (selection && selection->hasSelectionContent())
        selection->endSelectionContentMove();
}

// New layers.

std::shared_ptr<IMGroupLayer> ZVLayersController::parentLayerForNewLayerByCurrentSelecttion_newLayerIndexAtParent(
    int* index, LayerPointer* selectedLayer) const
{
    const QList<qint64> rows = m_outlineView->selectedRowIndexes();
    // Without a selection the top row still serves as the reference for the place, but
    // selectedLayer is then set to null so that the caller can tell the two cases apart.
    const LayerPointer layer = m_outlineView->itemAtRow(rows.isEmpty() ? 0 : int(rows.front()));
    if (selectedLayer)
        *selectedLayer = rows.isEmpty() ? nullptr : layer;
    int at = 0;
    std::shared_ptr<IMGroupLayer> parent;
    if (layer && layer->isGroupLayer() && m_outlineView->isItemExpanded(*layer)) {
        // An open group takes the new layer inside, as its first child. A closed group is treated
        // like any other layer, and the new one goes beside it.
        parent = std::static_pointer_cast<IMGroupLayer>(layer);
    } else if (layer && layer->parentLayer()) {
        parent = layer->parentLayer();
        // The new layer takes the reference layer's index and pushes it down. With children A, B,
        // C and B selected the index is 1, which gives A, new, B, C.
        at = int(indexInParent(*parent, layer.get()));
    } else if (IMMagickWand* model = magickWand()) {
        // Reached when the outline has no usable row, as in an empty list: the new layer becomes
        // the first child of the root.
        parent = model->rootLayer();
    }
    if (index)
        *index = at;
    return parent;
}

void ZVLayersController::addLayer(QWidget* sender)
{
    // Option counts on a control's click only: the key that adds a layer
    // is itself pressed with Option.
    if (sender && (QGuiApplication::keyboardModifiers() & Qt::AltModifier)) {
        newGroupLayer();
        return;
    }
    IMMagickWand* model = magickWand();
    if (!model)
        return;
    insertNewLayer(IMBitmapLayer::create(), model->uniqueLayerName(), ZVLocalizedString("New Layer"), true);
}

void ZVLayersController::newGroupLayer(QWidget*)
{
    IMMagickWand* model = magickWand();
    if (!model)
        return;
    insertNewLayer(IMGroupLayer::create(), model->uniqueGroupLayerName(), ZVLocalizedString("New Group"), false);
}

// Common end of addLayer and newGroupLayer. The place is looked up before anything is registered,
// so a missing parent leaves neither an undo step nor a half-prepared layer in the tree.
void ZVLayersController::insertNewLayer(const LayerPointer& layer, const QString& layerName, const QString& actionName,
                                        bool redraw)
{
    int index = 0;
    const auto parent = parentLayerForNewLayerByCurrentSelecttion_newLayerIndexAtParent(&index);
    if (!parent)
        return;
    registerTreeStep(actionName);
    layer->setName(layerName);
    layer->setOpacity(100);
    // Groups keep the operator they were created with; just bitmap layers are given one here.
    if (layer->isBitmapLayer())
        layer->setCompositeOperator(39);
    parent->insertSublayer(layer, std::size_t(index));
    // The table is rebuilt before the selection, because the new layer has no row to select until
    // then.
    reloadTable();
    selectLayers({layer});
    if (redraw)
        imageChanged();
    showTip(actionName);
}

void ZVLayersController::showNewLayerSheet(QWidget* sender)
{
    if (m_mainController)
        mainController()->showNewLayerSheet(sender);
}

// Groups.

void ZVLayersController::groupSelectedLayers(QWidget*)
{
    IMMagickWand* model = magickWand();
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (!model || selected.empty())
        return;
    // The group is filled in before the checks below but stays outside the tree until
    // insertSublayer, so an early return simply drops it.
    const auto group = IMGroupLayer::create();
    group->setName(model->uniqueGroupLayerName());
    group->setOpacity(100);
    // The shallowest layer; among equals the lowest row.
    LayerPointer anchor;
    // The walk runs from the bottom and replaces the anchor only for a strictly smaller level.
    // Levels 2, 1, 1 from top to bottom therefore choose the third layer: the second is equal and
    // the first is deeper.
    for (auto layer = selected.rbegin(); layer != selected.rend(); ++layer)
        if (!anchor || (*layer)->childLevel() < anchor->childLevel())
            anchor = *layer;
    const auto parent = anchor->parentLayer();
    if (!parent)
        return;
    commitSelectionContent();
    registerTreeStep(ZVLocalizedString("Group Layers"));
    // The group goes in while the anchor still holds its old index. Moving the members first would
    // take the anchor out of its parent and lose the place.
    parent->insertSublayer(group, indexInParent(*parent, anchor.get()));
    // Members of a selected group stay in it.
    for (const auto& layer : selected)
        if (!group->containsChildLayer(layer))
            group->addSublayer(layer);
    reloadTable();
    // A group around a single layer is opened so that the layer stays in sight. This has to follow
    // the reload, since expandItem looks the group up among the rebuilt rows.
    if (selected.size() < 2)
        m_outlineView->expandItem(*group);
    selectLayers({group});
    imageChanged();
    showTip(ZVLocalizedString("Group Layers"));
}

void ZVLayersController::ungroupSelectedGroups(QWidget*)
{
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    // Only the first group in the selection is dissolved; further selected groups and plain layers
    // are left as they are.
    const auto found = std::find_if(selected.begin(), selected.end(),
                                    [](const LayerPointer& layer) { return layer->isGroupLayer(); });
    const auto group = found != selected.end() ? std::static_pointer_cast<IMGroupLayer>(*found) : nullptr;
    const auto parent = group ? group->parentLayer() : nullptr;
    // With no group to dissolve, the palette and the image are refreshed but no undo step or tip
    // appears.
    if (!parent) {
        selectionChanged();
        imageChanged();
        return;
    }
    const std::size_t index = indexInParent(*parent, group.get());
    // This is a copy of the list, since removeAllSublayers empties the group before the children
    // are put back. The index is likewise taken while the group is still in its parent.
    const LayerList children = group->sublayers();
    commitSelectionContent();
    registerTreeStep(ZVLocalizedString("Ungroup Layers"));
    group->removeAllSublayers();
    parent->removeSublayer(group);
    // Inserting from last to first at one fixed index keeps the order. Parent X, G, Y with G
    // holding a, b becomes X, b, Y and then X, a, b, Y.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        parent->insertSublayer(*child, index);
    reloadTable();
    // An empty group has been removed and its step registered, but there is no child to select.
    if (children.empty()) {
        selectionChanged();
        imageChanged();
        return;
    }
    selectLayers({children.front()});
    showTip(ZVLocalizedString("Ungroup Layers"));
    imageChanged();
}

// Copies.

QString ZVLayersController::uniqueLayerCopyNameWithList(const LayerList& layers, const QString& formerName)
{
    if (layers.empty())
        return QString();
    const QString copyWord = ZVLocalizedString("copy");
    QStringList words = formerName.split(QLatin1Char(' '));
    const int count = int(words.size());
    // A name is numbered only if "copy" is its last word or the one before it; otherwise the word
    // is appended, so "Sky" becomes "Sky copy".
    if (count < 2 || (words[count - 2] != copyWord && words[count - 1] != copyWord))
        return QStringLiteral("%1 %2").arg(formerName, copyWord);
    // The word "copy" itself reads as 0.
    std::int64_t number = integerValue(words.back()) + 1;
    // A trailing number is dropped from the stem, while a trailing "copy" belongs to it: "Sky copy
    // 4" leads to "Sky copy 5", and "Sky copy" to "Sky copy 1".
    if (words.back() != copyWord)
        words.removeLast();
    const QString stem = words.join(QLatin1Char(' '));
    const auto candidateFor = [&](std::int64_t n) { return QStringLiteral("%1 %2").arg(stem).arg(n); };
    QString candidate = candidateFor(number);
    // Each clash starts the scan again from the first layer.
    for (std::size_t at = 0; at < layers.size();) {
        // A higher number may clash with a layer already passed, hence the restart. If 1 and 2 are
        // taken, the scan ends with 3; it must end, because the number only grows and the list is
        // finite.
        if (layers[at]->name() == candidate) {
            candidate = candidateFor(++number);
            at = 0;
        } else {
            ++at;
        }
    }
    return candidate;
}

// Returns the copies in the order of their sources, or an empty list when there was nothing to
// copy, which duplicateLayer uses to leave out the tip.
LayerList ZVLayersController::duplicateLayers(const LayerList& layers, bool redraw, bool registerUndo)
{
    IMMagickWand* model = magickWand();
    // A mask stands for its layer.
    LayerList sources;
    for (LayerPointer layer : layers) {
        if (const auto* mask = dynamic_cast<IMLayerMaskProtocol*>(layer.get()); mask && mask->maskParentLayer())
            layer = mask->maskParentLayer();
        // A layer selected together with its own mask arrives here twice and is copied once.
        if (layer && !contains(sources, layer))
            sources.push_back(layer);
    }
    if (!model || sources.empty())
        return {};
    // The pending move is ended before the tree is saved, and registerUndo is handed on so that
    // both follow the caller's wish.
    if (IMSelectionServices* selection = model->selectionController(); selection && selection->hasSelectionContent())
        selection->endSelectionContentMoveWithCompositing(true, registerUndo);
    if (registerUndo)
        registerTreeStep(nameByCount(sources, "Duplicate Layer", "Duplicate Layers", "Duplicate Group",
                                     "Duplicate Groups"));
    // The list is taken before any copy is inserted. The anchor is the first source in list order,
    // whatever order the caller passed.
    const LayerList list = model->layersList();
    const auto anchor = std::find_if(list.begin(), list.end(),
                                     [&](const LayerPointer& layer) { return contains(sources, layer); });
    std::shared_ptr<IMGroupLayer> target = anchor != list.end() ? (*anchor)->parentLayer() : nullptr;
    std::size_t index = 0;
    // All copies gather above the anchor, even those whose sources lie in other groups. With A, B,
    // C and sources B and C the index is 1, giving A, B copy, C copy, B, C.
    if (target)
        index = indexInParent(*target, anchor->get());
    else
        target = model->rootLayer();
    LayerList copies;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const LayerPointer copy = sources[i]->copy();
        copy->setName(uniqueLayerCopyNameWithList(list, sources[i]->name()));
        // The setting is carried over after setName, so the copy ends up with its source's value
        // whatever naming did to it.
        if (sources[i]->isTextLayer())
            if (auto* text = dynamic_cast<IMBitmapLayer*>(copy.get()))
                text->TT_setAcceptsDynamicName(dynamic_cast<const IMBitmapLayer&>(*sources[i]).TT_acceptsDynamicName());
        target->insertSublayer(copy, index + i);
        copies.push_back(copy);
    }
    // Copies of linked layers are linked among themselves, never to their sources.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // A separate pass, since a link needs the copies of all its members. If A and B are
        // linked, A's turn links both copies and B's turn is skipped, because its copy already has
        // a set.
        const auto& link = sources[i]->linkedLayersGroup();
        if (!link || copies[i]->linkedLayersGroup())
            continue;
        const LayerList members = link->linkedLayers();
        LayerList joined{copies[i]};
        for (std::size_t j = 0; j < sources.size(); ++j)
            if (j != i && contains(members, sources[j]))
                joined.push_back(copies[j]);
        // A source whose linked partners were not duplicated leaves just its own copy in the list,
        // and that copy stays unlinked.
        if (joined.size() > 1)
            ZVLinkedLayersGroup::newGroup()->addLayers(joined);
    }
    reloadTable();
    selectLayers(copies);
    if (redraw)
        imageChanged();
    return copies;
}

void ZVLayersController::duplicateLayer(QWidget*)
{
    const LayerList selected = selectedLayersForPropertiesChangingList();
    if (duplicateLayers(selected).empty())
        return;
    showTip(selected.size() == 1 ? ZVLocalizedString("Duplicate Layer") : ZVLocalizedString("Duplicate Layers"));
}

// Deleting.

bool ZVLayersController::canRemove() const
{
    IMMagickWand* model = magickWand();
    const LayerList selected = selectedLayersForPropertiesChangingList();
    if (!model || selected.empty())
        return false;
    const LayerList list = model->layersList();
    // Refuses when there are fewer than two layers or when the whole list is selected.
    if (list.size() < 2 || list.size() == selected.size())
        return false;
    // Counting is not enough, as deleting a group takes its children along. If the only top-level
    // layer is a selected group, the counts differ but nothing would be left, so one top-level
    // layer must be unselected.
    const auto& top = model->rootLayer()->sublayers();
    return std::any_of(top.begin(), top.end(), [&](const LayerPointer& layer) { return !contains(selected, layer); });
}

void ZVLayersController::removeLayers(const LayerList& layers)
{
    IMMagickWand* model = magickWand();
    const LayerList list = masksFilteredOutArrayFromArray(layers);
    // Pending pixel moves and text editing are ended first, even if the deletion is then refused
    // with a beep.
    commitSelectionContent();
    if (m_mainController)
        mainController()->finalizeTextOperationIfNeeded();
    if (!model || model->layersList().size() < 2 || list.empty()) {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
        return;
    }
    const QString name = nameByCount(list, "Delete Layer", "Delete Layers", "Delete Group", "Delete Groups");
    // Starts beyond the last row, so that min finds the topmost removed row. Layers without a row,
    // such as those in closed groups, do not count. The rows have to be read before the removal
    // shifts them.
    int firstRow = m_outlineView->numberOfRows() + 1;
    for (const auto& layer : list) {
        const int row = m_outlineView->rowForItem(layer.get());
        if (row >= 0)
            firstRow = std::min(firstRow, row);
    }
    // The tree step does not keep link sets, and removing unlinks.
    registerUndo(&ZVLayersController::_mergeLayersUndo, linkRecord(model->layersList(), list), name);
    // Both registrations share one name and come before the removal, while the tree and its links
    // are still whole.
    registerTreeStep(name);
    if (model->removeLayers(list)) {
        reloadTable();
        // The selection goes to the row that moved up into the gap, or to the last one. Removing
        // rows 3 and 4 of five leaves last at 2, so row 2 is selected.
        const int last = m_outlineView->numberOfRows() - 1;
        setSelectedIndexes({std::max(0, std::min(firstRow, last))});
    }
    imageChanged();
    showTip(name);
}

void ZVLayersController::removeLayer(QWidget*) { removeLayers(selectedLayersForPropertiesChangingList()); }

// The silent variant: when canRemove says no, nothing happens, whereas removeLayers answers a
// refusal with a beep.
void ZVLayersController::removeLayerIfCan(QWidget* sender)
{
    if (canRemove())
        removeLayer(sender);
}

// Stacking order. Selected layers keep their order among themselves, and a
// run of adjacent ones moves as a block.

void ZVLayersController::bringToFront(QWidget*) { moveSelectedLayers(StackMove::ToFront, ZVLocalizedString("Bring to Front")); }

void ZVLayersController::bringForward(QWidget*) { moveSelectedLayers(StackMove::Forward, ZVLocalizedString("Bring Forward")); }

void ZVLayersController::sendToBack(QWidget*) { moveSelectedLayers(StackMove::ToBack, ZVLocalizedString("Send to Back")); }

void ZVLayersController::sendBackward(QWidget*) { moveSelectedLayers(StackMove::Backward, ZVLocalizedString("Send Backward")); }

// ToFront and ToBack move the layers to the root, out of any group; Forward and Backward move them
// one place inside their own parent. Index 0 is the front.
void ZVLayersController::moveSelectedLayers(StackMove move, const QString& name)
{
    IMMagickWand* model = magickWand();
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (!model || selected.empty())
        return;
    registerTreeStep(name);
    const auto root = model->rootLayer();
    // Selected layers that could not move: a neighbour does not pass them.
    std::set<const IMBaseLayer*> stayed;
    const auto stepWithin = [&](const LayerPointer& layer, int direction) {
        const auto parent = layer->parentLayer();
        if (!parent)
            return;
        const std::size_t index = indexInParent(*parent, layer.get());
        const std::size_t count = parent->sublayers().size();
        const bool atEnd = direction < 0 ? index == 0 : index + 1 >= count;
        // The end test comes first and keeps the neighbour's index in range. With A, B, C and A, B
        // selected, Forward leaves A at the end, and B then stays too; otherwise B would jump over
        // A.
        if (atEnd || stayed.count(parent->sublayers()[index + std::size_t(direction)].get())) {
            stayed.insert(layer.get());
            return;
        }
        // The target counts before the layer is taken out.
        parent->moveSublayerAtIndex(index, direction < 0 ? index - 1 : index + 2);
    };
    switch (move) {
    case StackMove::ToFront:
        // Each insertion at 0 lands above the previous one, so the walk runs from the bottom: for
        // b, c first c goes in, then b, and b is again above c.
        for (auto layer = selected.rbegin(); layer != selected.rend(); ++layer)
            root->insertSublayer(*layer, 0);
        break;
    case StackMove::ToBack:
        for (const auto& layer : selected)
            root->addSublayer(layer);
        break;
    case StackMove::Forward:
        // The upper layer steps first and clears the way. With A, B, C and B, C selected, B gives
        // B, A, C and C gives B, C, A. Backward mirrors this from the bottom.
        for (const auto& layer : selected)
            stepWithin(layer, -1);
        break;
    case StackMove::Backward:
        for (auto layer = selected.rbegin(); layer != selected.rend(); ++layer)
            stepWithin(*layer, 1);
        break;
    }
    reloadTable();
    selectLayers(selected);
    ensureSelectedLayerIsVisibleInTable();
    imageChanged();
    showTip(name);
}
