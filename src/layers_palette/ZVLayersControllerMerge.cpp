// Merging layers into one, flattening, and turning text layers into pixels.
// The compositing is the image model's; these decide which layers go in,
// where the result goes and how each step is undone.

#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "window/ZVDrawWindowController.h"

#include <QPointF>

#include <algorithm>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;

// Keys of the undo records. Which of them are present matters: the merge handler restores
// visibility or links only when "visibility" or "groups" is in the record.
const QString kActionName = QStringLiteral("actionName");
const QString kLayers = QStringLiteral("layers");
const QString kVisibility = QStringLiteral("visibility");
const QString kGroups = QStringLiteral("groups");
const QString kRemoved = QStringLiteral("removed");
const QString kRelink = QStringLiteral("relink");
const QString kIsRasterize = QStringLiteral("isRasterize");
const QString kOrigins = QStringLiteral("_undo_origins_");

// One flag per layer in the order of the list. Readers match flag and layer by position, so the
// list must be stored or kept in the same order.
QVariantList visibilityOf(const LayerList& layers)
{
    QVariantList visibility;
    for (const auto& layer : layers)
        visibility.append(layer->isVisible());
    return visibility;
}

// Matched with the layers by position, as the visibility flags are.
QVariantList originsOf(const LayerList& layers)
{
    QVariantList origins;
    for (const auto& layer : layers)
        origins.append(QPointF(layer->layerOrigin().x, layer->layerOrigin().y));
    return origins;
}

// Text layers still text, bitmap-backed.
LayerList textLayersOf(const LayerList& layers)
{
    // Filters by what the layer is now, so text already converted drops out. The dynamic_cast is
    // also what makes the unchecked cast in bitmapOf valid.
    LayerList text;
    for (const auto& layer : layers)
        if (layer->isTextLayer() && dynamic_cast<IMBitmapLayer*>(layer.get()))
            text.push_back(layer);
    return text;
}

// The cast is not checked. It may be used only on layers that came through textLayersOf, or
// through a record made from such a list.
IMBitmapLayer& bitmapOf(const LayerPointer& layer) { return static_cast<IMBitmapLayer&>(*layer); }

void beep()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
}

} // namespace

// Notes which layers are linked to each other as positions in `list`. With layers A, B, C, D and a
// link between A and C, the groups are one entry holding 0 and 2. Positions are enough because the
// record holds the same list beside them.
QVariantMap ZVLayersController::linkRecord(const LayerList& list, const LayerList& removed)
{
    QVariantList groups;
    std::vector<bool> noted(list.size(), false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& link = list[i]->linkedLayersGroup();
        // A layer already noted belongs to a set written down earlier in the loop, so each set is
        // recorded once.
        if (noted[i] || !link)
            continue;
        const LayerList members = link->linkedLayers();
        QVariantList indexes;
        // Starting at i misses no one: had an earlier layer been in this set, layer i would have
        // been noted by then.
        for (std::size_t j = i; j < list.size(); ++j) {
            if (std::find(members.begin(), members.end(), list[j]) == members.end())
                continue;
            noted[j] = true;
            indexes.append(qint64(j));
        }
        // The explicit QVariant keeps the positions together as one element. Appending the list
        // itself would pour its numbers into `groups`, and the borders between the sets would be
        // lost.
        groups.append(QVariant(indexes));
    }
    // "relink" is true because the first run of the handler is an undo, which has to bring the
    // links back.
    return {{kLayers, QVariant::fromValue(list)},
            {kGroups, groups},
            {kRemoved, QVariant::fromValue(removed)},
            {kRelink, true}};
}

// Undone, gives back the visibility the merge forced on and relinks the
// removed layers' sets; redone, the reverse. The tree step of the same
// command restores the layers themselves and names the step.
void ZVLayersController::_mergeLayersUndo(const QVariantMap& record)
{
    const auto layers = record.value(kLayers).value<LayerList>();
    // Starts as a copy, so the layers, groups, removed layers and name pass on unchanged from undo
    // to redo and back; only the parts that flip are replaced below.
    QVariantMap inverse = record;
    if (record.contains(kVisibility)) {
        const QVariantList visibility = record.value(kVisibility).toList();
        // The present visibility is read before the loop overwrites it, or redo would have nothing
        // to return to.
        inverse.insert(kVisibility, visibilityOf(layers));
        for (std::size_t i = 0; i < layers.size() && i < std::size_t(visibility.size()); ++i)
            layers[i]->setVisible(visibility[qsizetype(i)].toBool());
    }
    // A merge that keeps its sources records no groups, so its links are left alone in both
    // directions.
    if (record.contains(kGroups)) {
        const bool relink = record.value(kRelink).toBool();
        if (relink) {
            for (const QVariant& indexes : record.value(kGroups).toList()) {
                LayerList members;
                for (const QVariant& index : indexes.toList())
                    if (index.toULongLong() < layers.size())
                        members.push_back(layers[index.toULongLong()]);
                // A set needs two members. A recorded group of one position is not rebuilt.
                if (members.size() > 1)
                    ZVLinkedLayersGroup::newGroup()->addLayers(members);
            }
        } else {
            // Redo takes the merged layers out of their sets again, leaving the other members
            // linked among themselves.
            for (const auto& layer : record.value(kRemoved).value<LayerList>())
                if (const auto link = layer->linkedLayersGroup())
                    link->removeLayer(layer);
        }
        inverse.insert(kRelink, !relink);
    }
    registerUndo(&ZVLayersController::_mergeLayersUndo, inverse);
    if (IMMagickWand* model = magickWand())
        model->clearRendererCache();
    redrawList();
    imageChanged();
}

// The common path of every merge but flattening. It makes the result first and touches the tree
// and the undo stack only when there is one. It gives null when there is no model, nothing to
// merge or no result. An empty `record` means that the tree step is the only undo step registered
// here.
LayerPointer ZVLayersController::mergeLayersRegistering(const LayerList& layers, bool keepSources,
                                                        const QVariantMap& record)
{
    IMMagickWand* model = magickWand();
    if (!model || layers.empty())
        return nullptr;
    // The next load selects the merged layer.
    if (m_mainDocument)
        m_selectedIndexes.erase(m_mainDocument->uniqueID());
    commitSelectionContent();
    // Kept apart from the record, which may be empty, so that a failed merge can put the flags
    // back.
    const QVariantList visibility = visibilityOf(layers);
    // Hidden layers are merged as well, so all are turned on before the compositing.
    for (const auto& layer : layers)
        layer->setVisible(true);
    const auto root = model->rootLayer();
    // Directly above the top-most merged layer, or on top of the document.
    IMGroupLayer::Pointer parent = root;
    // Index 0 is the top of the group. A copy stays with this default and lands on top of the
    // document, while a merge that replaces its sources looks for their place.
    std::size_t index = 0;
    if (!keepSources) {
        const int rows = m_outlineView->numberOfRows();
        // Starts one past the last row, which stands for "none found". With 6 rows and merged
        // layers in rows 2 and 4, top ends as 2; if no layer has a row it stays 6 and the result
        // goes on top of the document.
        int top = rows;
        for (const auto& layer : layers) {
            const int row = m_outlineView->rowForItem(layer.get());
            // A negative row means that the list does not show the layer, so it has no say in the
            // place.
            if (row >= 0)
                top = std::min(top, row);
        }
        const LayerPointer above = top < rows ? m_outlineView->itemAtRow(top) : nullptr;
        if (const auto aboveParent = above ? above->parentLayer() : nullptr) {
            parent = aboveParent;
            const auto& children = parent->sublayers();
            // Inserting at the top-most layer's own index pushes that layer down. For children X,
            // A, B with A and B merged, the index is 1: first X, result, A, B, and after the
            // removal X, result.
            index = std::size_t(std::find(children.begin(), children.end(), above) - children.begin());
        }
    }
    // Made for the group it goes into, which adds its own opacity, mask and
    // blend mode again.
    const auto merged = model->mergeLayers(layers, false, parent);
    if (!merged) {
        // Not the memory for the result: nothing changes.
        for (std::size_t i = 0; i < layers.size(); ++i)
            layers[i]->setVisible(visibility[qsizetype(i)].toBool());
        beep();
        return nullptr;
    }
    // Registered ahead of the tree step. Undo runs the latest step first, so the tree gets its
    // layers back before their links and visibility are restored.
    if (!record.isEmpty())
        registerUndo(&ZVLayersController::_mergeLayersUndo, record, record.value(kActionName).toString());
    // Registered while the tree still has its old content, before the insertion and removal below.
    registerTreeStep(keepSources ? ZVLocalizedString("Merge Layers with Copy") : ZVLocalizedString("Merge Layers"));
    // The index was found with the sources in place, so the insertion comes before their removal.
    parent->insertSublayer(merged, index);
    if (!keepSources)
        model->removeLayers(layers);
    // The list has to know the new layer before it can be selected.
    loadLayers();
    selectLayers({merged});
    if (!keepSources)
        model->clearRendererCache();
    imageChanged();
    showTip(ZVLocalizedString("Merge Layers"));
    return merged;
}

LayerPointer ZVLayersController::mergeLayers(const LayerList& layers) { return mergeLayersRegistering(layers, false, {}); }

LayerPointer ZVLayersController::mergeLayersWithCopy(const LayerList& layers)
{
    return mergeLayersRegistering(layers, true, {});
}

// Builds the record from the state before the merge, then merges. It must run before any
// visibility is forced on.
bool ZVLayersController::mergeWithRecord(const LayerList& layers, bool keepSources)
{
    IMMagickWand* model = magickWand();
    if (!model)
        return false;
    const LayerList list = model->layersList();
    // With the sources kept, no layer leaves its linked set, so only the list is noted. Otherwise
    // the sets are recorded along with the layers about to go.
    QVariantMap record = keepSources ? QVariantMap{{kLayers, QVariant::fromValue(list)}} : linkRecord(list, layers);
    record.insert(kActionName,
                  layers.size() == 1 ? ZVLocalizedString("Merge Layer") : ZVLocalizedString("Merge Layers"));
    // Covers every layer in the model's list, not just the merged ones, in the order stored under
    // "layers".
    record.insert(kVisibility, visibilityOf(list));
    return mergeLayersRegistering(layers, keepSources, record) != nullptr;
}

// A single layer is accepted here, which is where the name "Merge Layer" comes from. The commands
// below ask for at least two.
void ZVLayersController::mergeSelectedLayers()
{
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (!selected.empty())
        mergeWithRecord(selected, false);
}

bool ZVLayersController::mergeSelectedLayersWithCopy()
{
    const LayerList selected = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (selected.size() < 2)
        return false;
    // The true that follows tells the caller only that there were enough layers; the outcome of
    // the merge itself is not passed on.
    mergeWithRecord(selected, true);
    return true;
}

// Takes the visible layers whatever is selected, and replaces them with the result.
bool ZVLayersController::mergeVisibleLayers()
{
    const LayerList visible = visibleLayers();
    if (visible.size() < 2)
        return false;
    mergeWithRecord(visible, false);
    return true;
}

bool ZVLayersController::mergeVisibleLayersWithCopy()
{
    const LayerList visible = visibleLayers();
    if (visible.size() < 2)
        return false;
    mergeWithRecord(visible, true);
    return true;
}

void ZVLayersController::flattenImage()
{
    IMMagickWand* model = magickWand();
    if (!model)
        return;
    commitSelectionContent();
    if (m_mainDocument)
        m_selectedIndexes.erase(m_mainDocument->uniqueID());
    const auto root = model->rootLayer();
    // Made before the step is registered and before anything is removed, so without a result the
    // tree and the undo stack are as they were.
    const auto merged = model->mergeLayers(root->sublayers(), true);
    if (!merged) {
        beep();
        return;
    }
    // Has to come before the root is emptied, as undo needs the tree from before.
    registerTreeStep(ZVLocalizedString("Merge All Layers"));
    root->removeAllSublayers();
    root->insertSublayer(merged, 0);
    loadLayers();
    selectLayers({merged});
    imageChanged();
    showTip(ZVLocalizedString("Merge All Layers"));
}

// Text into pixels.

void ZVLayersController::convertTextLayers(const LayerList& layers)
{
    // Expects a list that is not empty and holds only bitmap-backed text, as textLayersOf gives
    // it; both callers check this first.
    const QString name = ZVLocalizedString("Convert into Pixels");
    // Registered before the loop, so the origins are those of the text and not of the trimmed
    // pixels.
    registerUndo(&ZVLayersController::_rasterizeDefaultUndo,
                 {{kActionName, name},
                  {kLayers, QVariant::fromValue(layers)},
                  {kIsRasterize, true},
                  {kOrigins, originsOf(layers)}},
                 name);
    for (const auto& layer : layers) {
        bitmapOf(layer).TT_rasterize();
        bitmapOf(layer).trimLayer();
    }
    redrawList();
    imageChanged();
}

void ZVLayersController::rasterizeSelectedLayers()
{
    const LayerList text = textLayersOf(masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList()));
    if (!text.empty())
        convertTextLayers(text);
}

void ZVLayersController::TT_rasterizeTextLayers(const LayerList& layers)
{
    // Open text editing is finished first, so that the conversion works on the committed text and
    // the test below sees the layers as they then are.
    if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
        textTool->TT_Action_CommitCurrentEditingWithESC();
    const LayerList text = textLayersOf(layers);
    if (text.empty())
        return;
    convertTextLayers(text);
    // The conversion is a step of its own, ahead of the operation that asked for it.
    if (platform::UndoManager* manager = undoManager(); manager && manager->groupingLevel() > 0)
        manager->endUndoGrouping();
}

// Undo turns the pixels back into text and restores the origins; redo converts again.
// "isRasterize" says what the step being undone did.
void ZVLayersController::_rasterizeDefaultUndo(const QVariantMap& record)
{
    const bool undoingConversion = record.value(kIsRasterize).toBool();
    const auto layers = record.value(kLayers).value<LayerList>();
    const QString name = record.value(kActionName).toString();
    QVariantMap inverse{{kActionName, name}, {kLayers, record.value(kLayers)}, {kIsRasterize, !undoingConversion}};
    // Read before the layers change below. On redo these are the origins of the text, which the
    // undo after it will need.
    if (record.contains(kOrigins))
        inverse.insert(kOrigins, originsOf(layers));
    registerUndo(&ZVLayersController::_rasterizeDefaultUndo, inverse, name);
    if (undoingConversion) {
        const QVariantList origins = record.value(kOrigins).toList();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            // The text comes back first and the origin is set after it, so the recorded position
            // is the one that stays.
            bitmapOf(layers[i]).unrasterize();
            if (i < std::size_t(origins.size())) {
                const QPointF origin = origins[qsizetype(i)].toPointF();
                layers[i]->setLayerOrigin({origin.x(), origin.y()});
            }
        }
    } else {
        // An editing session still open is closed before layers are converted beneath it.
        if (m_mainController)
            mainController()->finalizeTextOperationIfNeeded();
        // Converted as the command did, so redo gives the same layer.
        for (const auto& layer : layers) {
            bitmapOf(layer).TT_rasterize();
            bitmapOf(layer).trimLayer();
        }
    }
    redrawList();
    imageChanged();
}
