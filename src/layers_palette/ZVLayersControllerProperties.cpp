// The commands that change a property of the selected layers without
// changing the tree: blend mode, opacity, preserve transparency,
// visibility, name and links. Each records the values it replaces and
// registers a handler with that record; the handler restores them and
// registers itself again with the values it replaced.

#include "layers_palette/ZVLayersController.h"

#include "app/ZVApplication.h"
#include "app/ZVSheetPositionDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "document/ZVDocument.h"
#include "layers_palette/ZVLayersButton.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "model/IMSelectionMoveLayer.h"
#include "model/ZVLinkedLayersGroup.h"
#include "platform/CollectionAdditions.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "window/ZVDrawWindowController.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using LayerPointer = ZVLayersController::LayerPointer;
using LayerList = ZVLayersController::LayerList;

// Keys of the undo records. The blend, opacity and link records also use computed keys: the old
// blend code, or a layer's unique ID.
const QString kLayers = QStringLiteral("layers");
const QString kActionName = QStringLiteral("actionName");
const QString kShow = QStringLiteral("show");
const QString kPreserve = QStringLiteral("preserve");
const QString kLayer = QStringLiteral("layer");
const QString kName = QStringLiteral("name");
const QString kAcceptsDynamicName = QStringLiteral("TT_acceptsDynamicName");

QVariant layersValue(const LayerList& layers) { return QVariant::fromValue(layers); }
// A QVariant that holds no layer list gives an empty list. The link handler relies on this for
// layers recorded as having no set.
LayerList layersOf(const QVariant& value) { return value.value<LayerList>(); }
LayerPointer layerOf(const QVariant& value) { return value.value<LayerPointer>(); }

// Null for a null layer as well as for one that is not a bitmap, so callers need only test the
// result.
IMBitmapLayer* bitmapOf(const LayerPointer& layer)
{
    return layer && layer->isBitmapLayer() ? dynamic_cast<IMBitmapLayer*>(layer.get()) : nullptr;
}

// Gives a copy of the members, the layer itself among them, or an empty list when it is not
// linked. A caller can go through the copy while the set itself changes.
LayerList linkedMembers(const LayerPointer& layer)
{
    const auto& link = layer->linkedLayersGroup();
    return link ? link->linkedLayers() : LayerList{};
}

// Tells the palette when a press on the opacity slider begins a gesture.
class PressWatcher : public QObject {
public:
    // The flag belongs to the palette and must outlive the watcher, which only keeps its address.
    explicit PressWatcher(bool* pending) : m_pending(pending) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees every event of the slider; anything but a mouse event gives null and
        // passes through.
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse && mouse->button() == Qt::LeftButton) {
            // An event filter runs before the slider handles the event, so the flag is already up
            // when the press causes its first change. The release takes it down again, so a press
            // that changed nothing does not leave it set for a later change.
            if (event->type() == QEvent::MouseButtonPress)
                *m_pending = true;
            else if (event->type() == QEvent::MouseButtonRelease)
                *m_pending = false;
        }
        // The event is not consumed: the slider still has to move.
        return QObject::eventFilter(watched, event);
    }

private:
    bool* m_pending;
};

// Places the palette's sheets as the palette says.
class SheetPlacement : public QObject, public ZVSheetPositionDelegate {
public:
    // Holds a reference, so the palette must outlive this object; the palette owns it through
    // m_sheetPlacement.
    explicit SheetPlacement(const ZVLayersController& palette) : m_palette(palette) {}
    platform::Rect windowWillPositionSheet(QWidget*, QWidget*, const platform::Rect& proposed) const override
    {
        return m_palette.windowWillPositionSheet(proposed);
    }

private:
    const ZVLayersController& m_palette;
};

} // namespace

// Shared steps.

platform::UndoManager* ZVLayersController::undoManager() const
{
    return m_mainDocument ? m_mainDocument->undoManager() : nullptr;
}

// The way into the undo stack for the commands and their handlers. The handler and a copy of the
// record go into the closure, so the caller's record may change or end afterwards. When the step
// runs, the handler is called on the shared palette.
void ZVLayersController::registerUndo(UndoHandler handler, const QVariantMap& record, const QString& actionName)
{
    // Without a document there is nowhere to register; the caller's change still takes place.
    platform::UndoManager* manager = undoManager();
    if (!manager)
        return;
    // The palette lives as long as the process; a test may end it first.
    manager->registerUndoWithTarget(this, [handler, record] {
        if (exists())
            (sharedInstance().*handler)(record);
    });
    // A null name, as opposed to an empty one, leaves the action name as it is. The merge handler
    // uses this because the tree step of the same command names it.
    if (!actionName.isNull())
        manager->setActionName(actionName);
}

void ZVLayersController::imageChanged()
{
    if (m_mainController)
        mainController()->imageChanged(this);
}

// Repaints the rows only. Commands that change what the list is built from call reloadTable
// instead.
void ZVLayersController::redrawList()
{
    if (m_outlineView)
        m_outlineView->viewport()->update();
}

void ZVLayersController::refreshLinkButton()
{
    // Either possibility is enough, because the one button both links and unlinks.
    m_linkLayersButton->setEnabled(!shouldDisableLayersManagement() && (canLink() || canUnlink()));
}

// Needs the controls to exist already. The name sheet is built last, as part of the same setup.
void ZVLayersController::connectControls()
{
    m_blendsPopUp->setAction([this](QWidget* sender) { blendChanged(sender); });
    // The slider reports while it is dragged, so one gesture calls opacityChanged many times; the
    // watcher installed below lets it be undone as one step.
    m_opacitySlider->setContinuous(true);
    m_opacitySlider->setAction([this](QWidget* sender) { opacityChanged(sender); });
    // Installing an event filter does not hand over ownership, so the palette keeps the watcher in
    // a member.
    m_opacityGestureWatcher = std::make_unique<PressWatcher>(&m_opacityGesturePending);
    m_opacitySlider->installEventFilter(m_opacityGestureWatcher.get());
    // The dark field the palette's other text is drawn in; the plain one
    // shows its value white on white.
    m_opacityTextField->awakeFromNib();
    m_preserveTransparencyButton->setAction([this](QWidget* sender) { togglePreserveTransparency(sender); });
    m_linkLayersButton->setAction([this](QWidget* sender) { linkLayersFromInterface(sender); });
    m_addLayerButton->setAction([this](QWidget* sender) { addLayer(sender); });
    m_removeLayerButton->setAction([this](QWidget* sender) { removeLayerIfCan(sender); });
    buildLayerNameSheet();
}

// Blend mode.

void ZVLayersController::blendChanged(QWidget*)
{
    const ZVMenuItem* item = m_blendsPopUp->popUpCell()->selectedItem();
    if (!item)
        return;
    const int code = item->tag;
    for (const auto& layer : masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList())) {
        const int old = layer->compositeOperator();
        layer->setCompositeOperator(code);
        // One record per layer, because the old code is the key: two layers that shared an old
        // code would overwrite each other in a single map.
        if (old != code)
            registerUndo(&ZVLayersController::_defaultBlendModeUndo,
                         {{QString::number(old), QVariant::fromValue(layer)}},
                         ZVLocalizedString("Layer Blending Mode"));
    }
    imageChanged();
}

void ZVLayersController::_defaultBlendModeUndo(const QVariantMap& record)
{
    QVariantMap inverse;
    for (auto entry = record.begin(); entry != record.end(); ++entry) {
        const LayerPointer layer = layerOf(entry.value());
        if (!layer)
            continue;
        // The present code becomes the key of the inverse before it is replaced, so redo finds it
        // there.
        inverse.insert(QString::number(layer->compositeOperator()), entry.value());
        layer->setCompositeOperator(entry.key().toInt());
    }
    registerUndo(&ZVLayersController::_defaultBlendModeUndo, inverse, ZVLocalizedString("Change Blending Mode"));
    // Brings the palette's controls in line with the restored values.
    selectionChanged();
    imageChanged();
}

void ZVLayersController::selectNextBlendingMode() { selectBlendingModeStepping(1); }

void ZVLayersController::selectPreviousBlendingMode() { selectBlendingModeStepping(-1); }

void ZVLayersController::selectBlendingModeStepping(int step)
{
    ZVPlatformPopUpButtonCell* cell = m_blendsPopUp->popUpCell();
    const int count = cell->numberOfItems();
    if (count == 0)
        return;
    // In C++ the remainder of a negative number is negative, so the count is added before the
    // second remainder. With 5 items, stepping back from 0 gives -1 and wraps to 4; stepping on
    // from 4 gives 5 and wraps to 0.
    const auto wrapped = [count](int index) { return (index % count + count) % count; };
    int index = wrapped(cell->indexOfSelectedItem() + step);
    // A separator is passed over to the item beyond it.
    if (cell->itemAtIndex(index)->separator)
        index = wrapped(index + step);
    // The item is selected first because blendChanged reads its code from the pop-up's selection.
    m_blendsPopUp->selectItemAtIndex(index);
    blendChanged(m_blendsPopUp);
}

// Opacity.

void ZVLayersController::opacityChanged(QWidget*)
{
    // Rounded and not cut off, so 49.6 becomes 50.
    const int value = int(std::lround(m_opacitySlider->doubleValue()));
    const LayerList layers = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    // The first change of a press takes the step, with the values from before the gesture.
    const bool startsGesture = std::exchange(m_opacityGesturePending, false);
    QVariantMap record;
    if (startsGesture)
        for (const auto& layer : layers)
            record.insert(layer->uniqueID(), QVariantList{QVariant::fromValue(layer), layer->opacity()});
    platform::Rect changed;
    for (const auto& layer : layers) {
        if (layer->opacity() != value)
            layer->setOpacity(value);
        changed = platform::unionRect(changed, layer->layerRect());
        // Floating selection content attached to the layer may reach outside the layer's own
        // rectangle, so its area is added.
        if (const IMBitmapLayer* bitmap = bitmapOf(layer); bitmap && bitmap->_hasAttachedMoveLayer())
            changed = platform::unionRect(changed, bitmap->_attachedSelectionMoveLayer()->layerRect());
    }
    if (startsGesture)
        registerUndo(&ZVLayersController::_defaultOpacityUndo, record, ZVLocalizedString("Layer Opacity"));
    // Only "%1" is a placeholder; the last percent sign stays, so 50 is shown as "50%".
    m_opacityTextField->setText(QStringLiteral("%1%").arg(value));
    // Only the touched area is reported. The inset of -1 makes it one pixel larger on each side
    // before it is converted with the image height.
    if (m_mainController && magickWand())
        mainController()->imageChangedInRect(
            canvasRectToCoreImage(platform::insetRect(changed, -1, -1), magickWand()->imageSize().height));
}

void ZVLayersController::_defaultOpacityUndo(const QVariantMap& record)
{
    QVariantMap inverse;
    for (const QVariant& entry : record) {
        const QVariantList pair = entry.toList();
        // An entry that is not a pair of layer and value gives a null layer and is skipped.
        const LayerPointer layer = pair.size() == 2 ? layerOf(pair[0]) : nullptr;
        if (!layer)
            continue;
        // Takes the present opacity before it is replaced, for the step in the other direction.
        inverse.insert(layer->uniqueID(), QVariantList{pair[0], layer->opacity()});
        layer->setOpacity(pair[1].toInt());
    }
    registerUndo(&ZVLayersController::_defaultOpacityUndo, inverse, ZVLocalizedString("Change Opacity"));
    imageChanged();
    selectionChanged();
}

// Preserve transparency.

void ZVLayersController::togglePreserveTransparency(QWidget*)
{
    togglePreserveTransparencyForLayers(selectedLayersForPropertiesChangingList());
}

void ZVLayersController::togglePreserveTransparencyForLayers(const LayerList& layers)
{
    // One new value for all the layers, the opposite of what the palette reports for them
    // together. It is not flipped layer by layer.
    const bool preserve = !layersPreservingTransparency(layers);
    LayerList list = masksFilteredOutArrayFromArray(layers);
    // Only the layers that change are recorded: undo gives each of them the
    // flag it had, and leaves those that already had the new one alone.
    std::erase_if(list, [preserve](const LayerPointer& layer) {
        const IMBitmapLayer* bitmap = bitmapOf(layer);
        return layer->isTextLayer() || !bitmap || bitmap->preserveTransparency() == preserve;
    });
    if (!list.empty()) {
        // One flag is enough for the whole list: every layer left in it had the opposite value.
        registerUndo(&ZVLayersController::_defaultPreserveTransparencyUndo,
                     {{kLayers, layersValue(list)}, {kPreserve, preserve}}, ZVLocalizedString("Preserve Transparency"));
        // bitmapOf cannot be null here, because the filter above dropped the layers without a
        // bitmap.
        for (const auto& layer : list)
            bitmapOf(layer)->setPreserveTransparency(preserve);
    }
    // Also puts back the button's state when its own click flipped it.
    selectionChanged();
    redrawList();
}

// "preserve" is what the step being undone had set, so its opposite is applied and stored.
// Switching on records true; undo sets false and registers false; redo sets true again.
void ZVLayersController::_defaultPreserveTransparencyUndo(const QVariantMap& record)
{
    const bool preserve = record.value(kPreserve).toBool();
    const LayerList list = layersOf(record.value(kLayers));
    registerUndo(&ZVLayersController::_defaultPreserveTransparencyUndo, {{kLayers, layersValue(list)}, {kPreserve, !preserve}},
                 ZVLocalizedString("Preserve Transparency"));
    for (const auto& layer : list)
        if (IMBitmapLayer* bitmap = bitmapOf(layer); bitmap && !layer->isTextLayer())
            bitmap->setPreserveTransparency(!preserve);
    selectionChanged();
    redrawList();
}

// Visibility.

void ZVLayersController::hideShowLayers(int senderTag)
{
    const LayerList layers = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (layers.empty())
        return;
    // The menu item's tag chooses the direction: 50051 shows the layers and any other tag hides
    // them.
    const bool show = senderTag == 50051;
    const bool several = layers.size() > 1;
    const QString name = show ? (several ? ZVLocalizedString("Show Layers") : ZVLocalizedString("Show Layer"))
                              : (several ? ZVLocalizedString("Hide Layers") : ZVLocalizedString("Hide Layer"));
    registerUndo(&ZVLayersController::_defaultHideShowUndo,
                 {{kLayers, layersValue(layers)}, {kShow, show}, {kActionName, name}}, name);
    for (const auto& layer : layers)
        layer->setVisible(show);
    // The list is rebuilt and not just repainted, unlike after a mask or link change.
    reloadTable();
    imageChanged();
}

void ZVLayersController::_defaultHideShowUndo(const QVariantMap& record)
{
    // The step undone showed the layers when "show" is set.
    const bool show = !record.value(kShow).toBool();
    const LayerList layers = layersOf(record.value(kLayers));
    for (const auto& layer : layers)
        layer->setVisible(show);
    const QString name = record.value(kActionName).toString();
    // Stores the value just applied, as the command does, so one rule serves both directions.
    // Hiding records false; undo shows the layers and records true; redo hides them.
    registerUndo(&ZVLayersController::_defaultHideShowUndo,
                 {{kLayers, record.value(kLayers)}, {kShow, show}, {kActionName, name}}, name);
    reloadTable();
    imageChanged();
}

// Name.

void ZVLayersController::buildLayerNameSheet()
{
    // The application is given a plain pointer, so the palette keeps the object alive in a member.
    m_sheetPlacement = std::make_unique<SheetPlacement>(*this);
    ZVApplication::setDelegateForWindow(m_window, m_sheetPlacement.get());
    // Narrower than the palette, which it hangs from.
    m_layerNameWindow = new UmbraSheet(platform::Rect(0, 0, 250, 84), 0, m_window);
    m_layerNameWindow->setObjectName(QStringLiteral("LayerName"));
    m_layerNameWindow->awakeFromNib();
    m_layerNameWindow->hide();
    QWidget* view = m_layerNameWindow->contentView();
    m_layerNameField = new UmbraTextField(view);
    m_layerNameField->setObjectName(QStringLiteral("layerNameField"));
    // The sheet is 250 wide with margins of 16: the field runs from 16 to 234, and the OK button,
    // 150 plus 84, ends at 234 too. Cancel ends at 142, which leaves 8 between the buttons. A
    // change of width has to move all three.
    m_layerNameField->setGeometry(16, 16, 218, 19);
    m_layerNameField->awakeFromNib();
    auto* cancel = new UmbraButton(view);
    cancel->setObjectName(QStringLiteral("layerNameCancel"));
    cancel->setTitle(ZVLocalizedString("Cancel"));
    cancel->setGeometry(58, 52, 84, 20);
    cancel->setAction([this](QWidget* sender) { layerNameCancel(sender); });
    auto* ok = new UmbraButton(view);
    ok->setObjectName(QStringLiteral("layerNameOK"));
    ok->setTitle(ZVLocalizedString("OK"));
    ok->setGeometry(150, 52, 84, 20);
    ok->setAction([this](QWidget* sender) { layerNameOK(sender); });
    m_layerNameWindow->setCancelButtonOutlet(cancel);
    // Return in the field is the OK button.
    QObject::connect(m_layerNameField, &QLineEdit::returnPressed, ok, [this] { layerNameOK(nullptr); });
}

// Opens the sheet for one layer. The name is not changed here; that happens in layerNameOK.
void ZVLayersController::changeLayerName(QWidget*)
{
    // The sheet hangs from the palette's window, so the window must be showing first.
    if (!windowVisible())
        showWindow();
    ZVApplication* application = ZVApplication::sharedApplication();
    const LayerPointer layer = selectedLayerForPropertiesChanging();
    if (!layer) {
        if (application)
            application->beep();
        return;
    }
    m_layerNameField->setStringValue(layer->name());
    reloadBlendModesWithSelectedLayers({layer});
    if (application)
        application->beginSheet(m_layerNameWindow, m_window);
    m_layerNameField->setFocus(Qt::OtherFocusReason);
}

// The layer must not be null. An empty name is refused with a beep and false, before anything is
// registered or changed; the caller can then leave its editor open.
bool ZVLayersController::renameLayerWithUndo(const LayerPointer& layer, const QString& name)
{
    if (name.isEmpty()) {
        if (ZVApplication* application = ZVApplication::sharedApplication())
            application->beep();
        return false;
    }
    const IMBitmapLayer* bitmap = bitmapOf(layer);
    // Recorded for text layers only, and before setName, so that undo can give back this setting
    // together with the old name.
    const bool acceptsDynamicName = bitmap && layer->isTextLayer() && bitmap->TT_acceptsDynamicName();
    registerUndo(&ZVLayersController::_layerNameUndo,
                 {{kLayer, QVariant::fromValue(layer)}, {kName, layer->name()}, {kAcceptsDynamicName, acceptsDynamicName}},
                 ZVLocalizedString("Layer Name"));
    layer->setName(name);
    return true;
}

void ZVLayersController::layerNameOK(QWidget*)
{
    // The layer is asked for again, because the selection is what counts when the name is
    // confirmed and not when the sheet was opened.
    const LayerPointer layer = selectedLayerForPropertiesChanging();
    if (!layer || !renameLayerWithUndo(layer, m_layerNameField->stringValue())) {
        // A refused name keeps the sheet open, with the cursor back in the field for another try.
        m_layerNameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    reloadTable();
    // Closing is the same as for Cancel; by now the name is already set.
    layerNameCancel(nullptr);
}

void ZVLayersController::layerNameCancel(QWidget*)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    application->endSheet(m_layerNameWindow);
    // Gives the keyboard back to the document the user was working in.
    if (QWidget* window = application->lastActiveDocumentWindow())
        window->activateWindow();
}

void ZVLayersController::_layerNameUndo(const QVariantMap& record)
{
    const LayerPointer layer = layerOf(record.value(kLayer));
    if (!layer)
        return;
    IMBitmapLayer* bitmap = bitmapOf(layer);
    const bool isText = bitmap && layer->isTextLayer();
    // The present name and setting are read before the lines below replace them.
    registerUndo(&ZVLayersController::_layerNameUndo,
                 {{kLayer, record.value(kLayer)},
                  {kName, layer->name()},
                  {kAcceptsDynamicName, isText && bitmap->TT_acceptsDynamicName()}},
                 ZVLocalizedString("Layer Name"));
    layer->setName(record.value(kName).toString());
    // Set after the name, so the recorded setting holds whatever setName may do to it.
    if (isText)
        bitmap->TT_setAcceptsDynamicName(record.value(kAcceptsDynamicName).toBool());
    reloadTable();
}

// Links.

bool ZVLayersController::canLink() const
{
    // Counts what is left after the mask filter, since a link needs two layers.
    return masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList()).size() > 1;
}

bool ZVLayersController::canUnlink() const
{
    const LayerList layers = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    // One linked layer in the selection is enough; unlinkLayers passes over the others.
    return std::any_of(layers.begin(), layers.end(), [](const LayerPointer& layer) { return !linkedMembers(layer).empty(); });
}

// Notes for each layer involved, under its ID, the members of its set. If A and B are linked and B
// is about to be linked with C, the record holds A and B, each with the set A, B, and C with no
// set.
QVariantMap ZVLayersController::_linkDictionaryForLayers(const LayerList& layers) const
{
    // Every member of the layers' sets too: a command that merges or
    // splits a set changes theirs as well.
    LayerList involved;
    for (const auto& layer : layers) {
        platform::addObjectsFromArrayIgnoringDuplicates(involved, LayerList{layer});
        platform::addObjectsFromArrayIgnoringDuplicates(involved, linkedMembers(layer));
    }
    QVariantMap record;
    for (const auto& layer : involved) {
        const LayerList members = linkedMembers(layer);
        // An empty value still makes an entry. It tells the handler that this layer had no link
        // and must end up without one.
        record.insert(layer->uniqueID(), members.empty() ? QVariant() : layersValue(members));
    }
    return record;
}

void ZVLayersController::linkLayers()
{
    if (canLink())
        linkLayersArray(selectedLayersForPropertiesChangingList());
}

void ZVLayersController::linkLayersArray(const LayerList& layers)
{
    const LayerList list = masksFilteredOutArrayFromArray(layers);
    // One layer alone is no link.
    if (list.size() < 2)
        return;
    // Taken before any layer moves, since adding to the new set changes the old ones.
    QVariantMap record = _linkDictionaryForLayers(list);
    const QString name = ZVLocalizedString("Link Layers");
    // The name shares the map with the layer IDs, so the handler has to step over this key.
    record.insert(kActionName, name);
    registerUndo(&ZVLayersController::_defaultLinkLayersUndo, record, name);
    const auto link = ZVLinkedLayersGroup::newGroup();
    // Adding merges each layer's former set into the new one.
    for (const auto& layer : list)
        link->addLayer(layer);
    redrawList();
    refreshLinkButton();
}

void ZVLayersController::unlinkLayers()
{
    if (!canUnlink())
        return;
    const LayerList layers = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    QVariantMap record = _linkDictionaryForLayers(layers);
    const QString name = ZVLocalizedString("Unlink Layers");
    record.insert(kActionName, name);
    registerUndo(&ZVLayersController::_defaultLinkLayersUndo, record, name);
    for (const auto& layer : layers) {
        // Read afresh for each layer, since an earlier pass may have dissolved the set. With a
        // linked pair A, B both selected, A's turn frees both and B finds no link. With three
        // selected, the first leaves alone and the second takes the third along.
        const auto link = layer->linkedLayersGroup();
        if (!link)
            continue;
        const LayerList members = link->linkedLayers();
        // A set of two cannot keep one member.
        if (members.size() == 2)
            link->removeLayers(members);
        else
            link->removeLayer(layer);
    }
    redrawList();
    refreshLinkButton();
}

// Works in three stages: read the recorded sets, record the present ones for the other direction,
// then take the layers out and rebuild. The stages cannot be swapped, because each later one
// changes what an earlier one reads.
void ZVLayersController::_defaultLinkLayersUndo(const QVariantMap& record)
{
    const QString name = record.value(kActionName).toString();
    std::vector<std::pair<LayerPointer, LayerList>> restored;
    LayerList layers;
    for (auto entry = record.begin(); entry != record.end(); ++entry) {
        if (entry.key() == kActionName)
            continue;
        // Layers are looked up by ID; those not found are left out of the restored sets and of the
        // inverse alike.
        if (LayerPointer layer = layerWithID(entry.key())) {
            layers.push_back(layer);
            // The pointer is moved from here, so it is copied into `layers` first.
            restored.emplace_back(std::move(layer), layersOf(entry.value()));
        }
    }
    // Covers the present sets of these layers as well, including members that joined later, and
    // must be taken before the removal below.
    QVariantMap inverse = _linkDictionaryForLayers(layers);
    inverse.insert(kActionName, name);
    registerUndo(&ZVLayersController::_defaultLinkLayersUndo, inverse, name);

    // Out of their present sets first, so that no set of now survives in
    // the sets given back.
    for (const auto& layer : layers)
        if (const auto link = layer->linkedLayersGroup())
            link->removeLayer(layer);
    for (const auto& [layer, members] : restored) {
        // This layer had no set when the record was made, and having been taken out above it is
        // now as it was.
        if (members.empty())
            continue;
        ZVLinkedLayersGroup::Pointer link;
        // Each member's entry names the whole set, so the same set comes up several times. For A
        // and B linked, A's entry finds no set and makes one with both; B's entry then finds that
        // set on a member and uses it instead of making a second.
        for (const auto& member : members)
            if (member->linkedLayersGroup()) {
                link = member->linkedLayersGroup();
                break;
            }
        if (!link)
            link = ZVLinkedLayersGroup::newGroup();
        link->addLayer(layer);
        for (const auto& member : members)
            link->addLayer(member);
    }
    redrawList();
    refreshLinkButton();
}

// Unlinks when all the selected layers belong to the first one's set, and links otherwise. With A
// and B linked, selecting A and B unlinks them, while A, B and C are linked together. A single
// layer without a link reaches linkLayers, where canLink turns it down.
void ZVLayersController::linkLayersFromInterface(QWidget*)
{
    const LayerList layers = masksFilteredOutArrayFromArray(selectedLayersForPropertiesChangingList());
    if (layers.empty())
        return;
    const LayerList firstSet = linkedMembers(layers.front());
    // The test for an empty set comes first: a first layer without a link always leads to linking.
    const bool allInFirstSet = !firstSet.empty() && std::all_of(layers.begin(), layers.end(), [&](const LayerPointer& layer) {
                                   return std::find(firstSet.begin(), firstSet.end(), layer) != firstSet.end();
                               });
    if (allInFirstSet)
        unlinkLayers();
    else
        linkLayers();
}

void ZVLayersController::selectLinkedLayers()
{
    LayerList linked;
    // Layers from several sets are gathered without repeats. Selected layers that have no link add
    // nothing, so they are not in the list passed on.
    for (const auto& layer : selectedLayersForPropertiesChangingList())
        platform::addObjectsFromArrayIgnoringDuplicates(linked, linkedMembers(layer));
    // With nothing linked the selection stays as it is and is not replaced by an empty one.
    if (linked.empty())
        return;
    selectLayers(linked);
    redrawList();
}
