// The text tool's undo by snapshots: records of whole text layers, the
// handlers that put them back, the colour of text with Edit > Fill, the
// deselection that starts an edit and the temporary current layer.

#include "text/ZVTextTool.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVColor.h"
#include "model/ZVSelectionUndoHolder.h"
#include "platform/LocalizedString.h"
#include "text/ZVTT_TextStorage.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextCursor>

namespace {

// TT_undoRedo_SaveCurrentInfoForTextLayer writes a record under these keys and
// TT_undoRedo_SetUndoDict reads it back, so a change to what is stored under one must be made in
// both. A missing key gives a default value, not an error.
const QString kLayer = QStringLiteral("undo_LAYER");
const QString kOrigin = QStringLiteral("undo_LAYER_Origin");
const QString kSize = QStringLiteral("undo_LAYER_Size");
const QString kAcceptsDynamicName = QStringLiteral("undo_LAYER_AcceptsDynamicName");
const QString kDynamicName = QStringLiteral("undo_LAYER_DynamicName");
const QString kOriginalMouseDown = QStringLiteral("undo_LAYER_OriginalMouseDown");
const QString kFrame = QStringLiteral("undo_TEXTVIEW_Frame");
const QString kText = QStringLiteral("undo_TEXTVIEW_ATTSTRING");

QPointF toQt(platform::Point point) { return {point.x, point.y}; }
platform::Point pointOf(const QVariant& value) { return {value.toPointF().x(), value.toPointF().y()}; }

// Gives null when the record holds no layer, as with an empty map, so callers test the result
// instead of the record.
IMTextLayer_Cadra::Pointer layerOf(const QVariantMap& record)
{
    return record.value(kLayer).value<IMTextLayer_Cadra::Pointer>();
}

// A null document and a controller of another class both end as null, which leaves callers a
// single test.
ZVSelectionController* selectionOf(const ZVDocument* document)
{
    return document ? dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController()) : nullptr;
}

} // namespace

// The current layer.

void ZVTextTool::TT_setTempEditableLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // A current layer that is already there wins. The flag then stays as it was, so the later
    // release doesn't drop a layer that was not set here.
    if (m_currentLayer)
        return;
    m_currentLayer = layer;
    m_isUsingTempEditableLayer = true;
}

void ZVTextTool::TT_releaseTempEditableLayer()
{
    // Only a layer lent by TT_setTempEditableLayer is let go. Without the flag this would also
    // clear a current layer that came from elsewhere.
    if (m_isUsingTempEditableLayer)
        m_currentLayer.reset();
    m_isUsingTempEditableLayer = false;
}

ZVDocument* ZVTextTool::TT_currentDocument() const
{
    // The current window's document comes before m_document, which serves only when there is no
    // tools controller or no current window. A window whose document is of another class gives
    // null and doesn't fall back to m_document.
    ZVToolsController* tools = toolsController();
    if (ZVViewWindowController* controller = tools ? tools->currentWindowController() : nullptr)
        return dynamic_cast<ZVDocument*>(controller->document());
    return m_document;
}

platform::UndoManager* ZVTextTool::undoManager() const
{
    ZVDocument* document = TT_currentDocument();
    return document ? document->undoManager() : nullptr;
}

// Records.

QVariantMap ZVTextTool::TT_undoRedo_SaveCurrentInfoForTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // An empty map means there is nothing to record; putRecordsBack relies on this to leave such
    // layers out of its redo list.
    if (!layer || layer->TT_isRasterized() || !layer->TT_getTextView())
        return {};
    const ZVTT_TextView& view = *layer->TT_getTextView();
    // The text goes into a storage of its own. If the record held the view's storage, later edits
    // would change the snapshot too.
    auto text = std::make_shared<ZVTT_TextStorage>();
    text->setContentsOf(*view.textStorage());
    const platform::Size size = layer->TT_getLayerSize();
    const platform::Rect frame = view.frame();
    // The record shares ownership of the layer, so the layer stays alive for as long as an undo
    // step holds the record, even if nothing else refers to it.
    QVariantMap record{
        {kLayer, QVariant::fromValue(layer)},
        {kOrigin, toQt(layer->TT_getLayerOrigin())},
        {kSize, QSizeF(size.width, size.height)},
        {kAcceptsDynamicName, layer->TT_acceptsDynamicName()},
        {kOriginalMouseDown, toQt(layer->TT_getOriginalMouseDownPoint())},
        {kFrame, QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height)},
        {kText, QVariant::fromValue(std::shared_ptr<QTextDocument>(std::move(text)))},
    };
    // An empty name is left out. Reading the absent key gives an empty string, so the layer gets
    // the same name back either way.
    if (!layer->TT_getDynamicName().isEmpty())
        record.insert(kDynamicName, layer->TT_getDynamicName());
    return record;
}

// Needs a full record, because absent keys would set a zero size and origin. TT_undoRedo_Action
// and putRecordsBack take the layer from the record itself, so an empty record is turned away
// before it gets here.
void ZVTextTool::TT_undoRedo_SetUndoDict(const QVariantMap& record, const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    if (!layer || !layer->TT_getTextView())
        return;
    ZVTT_TextView& view = *layer->TT_getTextView();
    layer->TT_setDynamicName(record.value(kDynamicName).toString());
    layer->TT_setAcceptsDynamicName(record.value(kAcceptsDynamicName).toBool());
    const QSizeF size = record.value(kSize).toSizeF();
    layer->TT_setLayerSize({size.width(), size.height()});
    // The origin moves the anchor along; the anchor then ends where it was.
    layer->TT_setLayerOrigin(pointOf(record.value(kOrigin)));
    layer->TT_setOriginalMouseDownPoint(pointOf(record.value(kOriginalMouseDown)));
    const QRectF frame = record.value(kFrame).toRectF();
    view.TT_setRealFrame({frame.x(), frame.y(), frame.width(), frame.height()});
    // A record without text leaves the view's present text alone; the other values are still put
    // back.
    if (const auto text = record.value(kText).value<std::shared_ptr<QTextDocument>>())
        view.setAttributedString(*text);
    // Comes last so that the update works on the restored size, origin, frame and text together.
    _private_textDidChanged_inTextLayer(layer, true);
}

// The handlers.

void ZVTextTool::TT_undoRedo_Action(const QVariantMap& record)
{
    const IMTextLayer_Cadra::Pointer layer = layerOf(record);
    if (!layer)
        return;
    // An open edit is ended before the snapshot, so that the redo record holds the state after
    // that edit and not one in the middle of it.
    TT_Action_CommitCurrentEditingWithESC();
    // The present state has to be read before the next line overwrites it; it becomes the record
    // for the opposite direction.
    const QVariantMap redo = TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
    TT_undoRedo_SetUndoDict(record, layer);
    ZVShellService<ZVShellLayers>::shared().reloadTable();
    if (platform::UndoManager* manager = undoManager()) {
        // The handler registers itself with the state it has just replaced. Each run thus prepares
        // the next one the other way, and one function serves both undo and redo.
        manager->registerUndoWithTarget(this, [this, redo] { TT_undoRedo_Action(redo); });
        manager->setActionName(ZVLocalizedString("Edit Text Layer"));
    }
}

void ZVTextTool::TT_undoRedo_ActionForLayers(const QVariantList& records)
{
    // Passes itself as the handler, so the step registered for the way back runs through here
    // again and keeps the same pair of action names.
    putRecordsBack(&ZVTextTool::TT_undoRedo_ActionForLayers, records, "Edit Text Layer", "Edit Text Layers");
}

void ZVTextTool::TT_undoRedo_Fill_ActionForLayers(const QVariantList& records)
{
    putRecordsBack(&ZVTextTool::TT_undoRedo_Fill_ActionForLayers, records, "Fill Text Layer", "Fill Text Layers");
}

// Swaps the recorded state of several layers with their present state. The handler is the public
// method that called, and it is registered again with the collected present states; the two texts
// name the step for one layer or for more.
void ZVTextTool::putRecordsBack(void (ZVTextTool::*handler)(const QVariantList&), const QVariantList& records,
                                const char* singular, const char* plural)
{
    TT_Action_CommitCurrentEditingWithESC();
    QVariantList redo;
    for (const QVariant& each : records) {
        const QVariantMap record = each.toMap();
        // Callers record only layers; a record without one is skipped.
        const IMTextLayer_Cadra::Pointer layer = layerOf(record);
        if (!layer)
            continue;
        // Each layer is recorded just before it is changed. One that can't be recorded, such as a
        // rasterized layer, adds nothing to the redo list: three records with one such layer
        // register two.
        const QVariantMap present = TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
        if (!present.isEmpty())
            redo.append(present);
        TT_undoRedo_SetUndoDict(record, layer);
    }
    // One reload after the loop covers all the layers. With no redo records, no step is
    // registered.
    ZVShellService<ZVShellLayers>::shared().reloadTable();
    if (!redo.isEmpty())
        registerRecordsHandler(handler, redo, singular, plural);
}

void ZVTextTool::registerRecordsHandler(void (ZVTextTool::*handler)(const QVariantList&), const QVariantList& records,
                                        const char* singular, const char* plural)
{
    platform::UndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->registerUndoWithTarget(this, [this, handler, records] { (this->*handler)(records); });
    // The number of records picks the name: one gives "Fill Text Layer", two give "Fill Text
    // Layers".
    manager->setActionName(ZVLocalizedString(records.size() == 1 ? singular : plural));
}

// Colour.

void ZVTextTool::TT_ChangeColorOfLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, const QColor& color,
                                       bool redraw)
{
    if (!layer || !color.isValid() || !layer->TT_getTextView() || !layer->TT_getTextView()->textStorage())
        return;
    ZVTT_TextView& view = *layer->TT_getTextView();
    QTextDocument& text = *view.textStorage();
    m_needSaveUndo = true;
    QTextCharFormat foreground;
    foreground.setForeground(color);
    // What gets the colour depends on the state: during an edit only the selected characters,
    // otherwise the whole text. An edit with nothing selected changes no characters.
    if (layer->TT_isEditing()) {
        const ZVTT_TextView::Range range = view.selectedRange();
        if (range.length > 0) {
            QTextCursor cursor(&text);
            cursor.setPosition(range.location);
            // The anchor stays at the start while the position moves to the end: location 3 and
            // length 4 select from 3 to 7, which is four characters.
            cursor.setPosition(range.location + range.length, QTextCursor::KeepAnchor);
            // The format holds nothing but the foreground, and merging keeps font, size and other
            // properties. Setting the format instead would wipe them.
            cursor.mergeCharFormat(foreground);
        }
    } else if (!text.isEmpty()) {
        QTextCursor cursor(&text);
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(foreground);
    } else {
        // An empty text has no characters to carry a colour, so it is kept in the typing
        // attributes.
        QTextCharFormat typing = view.typingAttributes();
        typing.setForeground(color);
        view.setTypingAttributes(typing);
    }
    if (redraw)
        _private_textDidChanged_inTextLayer(layer, true);
}

bool ZVTextTool::TT_fillTextLayer(const std::shared_ptr<IMBaseLayer>& baseLayer, const std::shared_ptr<ZVColor>& color)
{
    const auto layer = std::dynamic_pointer_cast<IMTextLayer_Cadra>(baseLayer);
    ZVDocument* document = TT_currentDocument();
    if (!layer || !color || !document || layer->TT_isRasterized() || !layer->TT_getTextView())
        return false;
    // A fill with a selection present is refused, and false tells the caller that the text was not
    // coloured.
    if (const ZVSelectionController* selection = selectionOf(document); selection && selection->hasSelection())
        return false;
    const QColor converted = color->nsColorWithColorSpace(document->magickWand().workingColorSpace());
    // The record is taken and registered before the colour changes, since afterwards the old
    // colours could no longer be read. The list has one entry, so the step gets the singular name.
    registerRecordsHandler(&ZVTextTool::TT_undoRedo_Fill_ActionForLayers,
                           {TT_undoRedo_SaveCurrentInfoForTextLayer(layer)}, "Fill Text Layer", "Fill Text Layers");
    TT_ChangeColorOfLayer(layer, converted, true);
    return true;
}

// The deselection that starts an edit.

void ZVTextTool::TT_performDeselectIfNeededWithUndo()
{
    ZVDocument* document = TT_currentDocument();
    ZVSelectionController* selection = selectionOf(document);
    if (!selection || !selection->hasSelection())
        return;
    // The real manager answers while text is edited; the step stands alone.
    platform::UndoManager& manager = *document->_realUndoManager();
    // The holder is made while the selection still exists. After the deselection there would be
    // nothing left to put back.
    selection->registerSelectionUndo(
        manager, {ZVSelectionUndoHolder::selectionHolderWithSelectionController(*selection),
                  ZVLocalizedString("Deselect")});
    // Closes the innermost open group, so what follows doesn't join the deselection in one step.
    // At level 0 there is no group to end.
    if (manager.groupingLevel() > 0)
        manager.endUndoGrouping();
    // Passes false because the undo step is already registered above.
    selection->deselectAndRegisterUndo(false);
}
