// The text tool's editing session: opening a layer for editing, the layout
// after each change of its text, the commit with its dynamic name and undo
// step, and the keys the tool takes while a layer is edited.

#include "text/ZVTextTool.h"

#include "app/ZVApplication.h"
#include "app/ZVShellServices.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/IMGroupLayer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVUndoManager.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "text/ZVTT_CanvasText.h"
#include "text/ZVTextToolImages.h"
#include "tools/ZVCursors.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVTransformCursors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <QTimer>
#include <utility>

namespace {

// Runs the editing session of a text layer from opening to commit. Opening ends any other edit,
// records the layer for undo, attaches its text view and starts to watch its text. Changes are
// queued and laid out from a timer, and a caret drawn meanwhile waits for that layout. Committing
// runs the queue first, undoes the editing state, and then either registers the undo step or
// withdraws a new layer that stayed empty. The current layer, the undo record and the canvas last
// as long as the session and are cleared at its end.
ZVShellLayers& layersPalette() { return ZVShellService<ZVShellLayers>::shared(); }

// Black, the system's sans-serif at 24, as long as nothing was typed.
QTextCharFormat defaultTypingAttributes()
{
    QTextCharFormat format;
    // The family the system's alias resolves to, as the font lists name it.
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    format.setFontFamilies({QFontInfo(font).family()});
    format.setFontPointSize(24);
    format.setForeground(QColor(Qt::black));
    return format;
}

} // namespace

ZVTextTool::ZVTextTool()
    : ZVPlaceholderTool(staticClassName, QStringLiteral("texttool"), ZVLocalizedString("The text tool"))
    , m_lastTypingAttributes(defaultTypingAttributes())
{
    registerTextToolImages();
    // Comes after the initialiser list, so the built-in defaults are in place before stored
    // attributes are loaded.
    TT_loadLastTypingAttributes();
    m_moveCursor = TransformCursors::transformCursor_Move();
    // "Resize1", "Resize3", "Resize0" and "Resize2", shared with the other tools.
    m_cursorLBRT = ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor();
    m_cursorLTRB = ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor();
    m_cursorLMRM = ZVCursorExtensions::zanvoraResizeHorizontalCursor();
    m_cursorMTMB = ZVCursorExtensions::zanvoraResizeVerticalCursor();
    m_cursorIBeam = ZVCursorExtensions::cursorWithImage(QStringLiteral("TypeCursor"), {9, 13});
    observeFontPalette();
}

ZVTextTool::~ZVTextTool() { stopObservingOptions(); }

void ZVTextTool::activate()
{
    ZVPlaceholderTool::activate();
    optionsDidActivate();
}

// Leaving the tool commits the way Escape does, so a new layer that is still empty is withdrawn.
void ZVTextTool::deactivate() { TT_Action_CommitCurrentEditingWithESC(); }

ZVView* ZVTextTool::editingCanvas() const
{
    // The canvas remembered when the edit began comes first, so that a commit still reaches it
    // after another view has become the main one.
    if (m_editingCanvas)
        return static_cast<ZVView*>(m_editingCanvas.data());
    return toolsController() ? currentMainView() : nullptr;
}

void ZVTextTool::setApplicationIsEditing(bool editing) const
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->TT_setIsEditing(editing);
}

// Opening a layer.

void ZVTextTool::TT_activateTextToolAndStartEditLayer(const IMBitmapLayer::Pointer& bitmap)
{
    // The tool is made the selected one before the edit starts, since TT_acceptsKeyEquivalent
    // refuses keys while another tool is selected.
    if (ZVToolsController* tools = toolsController(); tools && tools->selectedTool() != this)
        tools->switchToToolAndUpdateInterface(staticClassName);
    if (ZVView* view = toolsController() ? currentMainView() : nullptr)
        ZVTT_CanvasText::of(*view).TT_configureOverLayWindowIfNeeded();
    TT_startToEditTextLayer(std::dynamic_pointer_cast<IMTextLayer_Cadra>(bitmap), true);
}

void ZVTextTool::TT_startToEditTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, bool selectAll)
{
    const IMMagickWand* model = magickWand();
    // A rasterized layer no longer has text to edit, and while the quick mask is on no edit is
    // started.
    if ((model && model->isQuickMaskMode()) || !layer || layer->TT_isRasterized() || !layer->TT_getTextView())
        return;
    // A layer already being edited is not opened again: that would replace its undo record with
    // one taken in the middle of the edit.
    if (m_currentLayer != layer || !layer->TT_isEditing())
        beginEditing(layer);
    if (selectAll) {
        ZVTT_TextView& view = *layer->TT_getTextView();
        view.selectAll();
    }
    m_mouseDownAction = 11;
}

// The order matters here: the other edit is committed before any session state is set, because the
// commit clears the current layer, the undo record and the canvas.
void ZVTextTool::beginEditing(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // Another edit ends first.
    if (m_currentLayer && m_currentLayer != layer)
        TT_Action_CommitCurrentEditingWithESC();
    TT_performDeselectIfNeededWithUndo();
    const ZVLayerList selected = layersPalette().selectedLayers();
    // Selecting is skipped when the layer is already the sole selected one.
    if (!(selected.size() == 1 && selected.front() == layer))
        layersPalette().selectLayers({layer});
    m_editingCanvas = toolsController() ? currentMainView() : nullptr;
    if (ZVView* view = editingCanvas())
        ZVTT_CanvasText::of(*view).TT_configureOverLayWindowIfNeeded();
    m_needSaveUndo = false;
    // Taken before the layer is marked as edited and before its text can change, so that undo
    // returns to the state the edit started from.
    m_textViewUndoDict = TT_undoRedo_SaveCurrentInfoForTextLayer(layer);
    layer->TT_setIsEditing(true);
    m_currentLayer = layer;
    attachLiveEditor(layer);
    m_isUsingTempEditableLayer = false;

    const ZVTT_TextView::Pointer& textView = layer->TT_getTextView();
    m_frameDrawRect = layer->TT_getLayerFrame(false, true);
    textView->TT_setRealFrame(layer->TT_getLayerFrame(true, true));
    textView->TT_setForceResignFirstResponder(false);
    textView->setDelegate(this);
    attachTextView(textView);
    // Watching starts last, so that nothing done to the text while the view is set up counts as an
    // edit.
    observeTextStorage(layer);
    setApplicationIsEditing(true);
    TT_updateFontPanelsWithSelectedLayers();
}

void ZVTextTool::attachLiveEditor(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // An editor set by someone else stays. m_liveEditor is then not assigned, and the commit
    // removes an editor only when it is the one made here.
    if (layer->layerEditor())
        return;
    m_liveEditor = ZVLayerEditor::create();
    layer->setLayerEditor(m_liveEditor);
}

void ZVTextTool::attachTextView(const ZVTT_TextView::Pointer& textView)
{
    ZVView* view = editingCanvas();
    if (!view)
        return;
    ZVTT_CanvasText& canvasText = ZVTT_CanvasText::of(*view);
    canvasText.TT_setCurrentTextView(textView);
    canvasText.TT_zoomCurrentTextView();
    textView->setFocus(Qt::OtherFocusReason);
    textView->setCaretBlinking(true);
}

// The layout after a change.

void ZVTextTool::observeTextStorage(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // One text is watched at a time; a second connection would queue layouts for a layer that is
    // no longer edited.
    stopObservingTextStorage();
    if (!layer || !layer->TT_getTextView())
        return;
    m_storageObserver = std::make_unique<QObject>();
    // A weak pointer, so that the connection does not keep a removed layer alive. Deleting the
    // observer object, which is the connection's context, ends the connection.
    const std::weak_ptr<IMTextLayer_Cadra> weak = layer;
    QObject::connect(layer->TT_getTextView()->textStorage(), &QTextDocument::contentsChanged, m_storageObserver.get(),
                     [this, weak] { TT_TextStorageContentChanged(weak.lock()); });
}

void ZVTextTool::stopObservingTextStorage() { m_storageObserver.reset(); }

void ZVTextTool::TT_TextStorageContentChanged(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    // Marked before the layer is checked; the commit registers an undo step only if this is set.
    m_needSaveUndo = true;
    if (!layer)
        return;
    // A layer is queued once however many changes come before the timer fires: three quick changes
    // give one layout.
    for (const std::weak_ptr<IMTextLayer_Cadra>& pending : m_pendingLayouts)
        if (pending.lock() == layer)
            return;
    m_pendingLayouts.push_back(layer);
    // After the text system has finished with the edit.
    if (!m_layoutTimerContext)
        m_layoutTimerContext = std::make_unique<QObject>();
    // If a commit has run the queue in the meantime, the timer finds it empty and does nothing.
    // The context object drops the timer when the tool goes away.
    QTimer::singleShot(1, m_layoutTimerContext.get(), [this] { runPendingLayouts(); });
}

void ZVTextTool::runPendingLayouts()
{
    // The queue is moved out before the loop, so changes made by the layouts themselves go into a
    // fresh queue and not into the one being walked.
    const std::vector<std::weak_ptr<IMTextLayer_Cadra>> pending = std::move(m_pendingLayouts);
    m_pendingLayouts.clear();
    for (const std::weak_ptr<IMTextLayer_Cadra>& each : pending)
        if (const std::shared_ptr<IMTextLayer_Cadra> layer = each.lock())
            _private_textDidChanged_inTextLayer(layer, true);
    // Taking the value also empties it, so the caret is drawn once. It uses the position after the
    // layout, not the one at the time it was asked for.
    if (const std::optional<bool> caret = std::exchange(m_caretAfterLayout, std::nullopt);
        caret && m_currentLayer && m_currentLayer->TT_getTextView()) {
        const ZVTT_TextView& view = *m_currentLayer->TT_getTextView();
        drawInsertionPointInRect(view, view.insertionPointRect(), *caret);
    }
}

void ZVTextTool::textViewDidChangeSelection(const ZVTT_TextView& view, bool stillSelecting)
{
    // The commit sets the selection back to the start, and that must not redraw the selection or
    // touch the panels. Views other than the edited one are ignored too.
    if (!m_currentLayer || m_currentLayer->TT_getTextView().get() != &view || m_isFinalizing)
        return;
    TT_redrawTextLayerSelection(m_currentLayer);
    // While the mouse still drags the selection the font panels are left alone; they follow when
    // it ends.
    if (!stillSelecting)
        TT_updateFontPanelsWithSelectedLayers();
}

// Colour by key.

void ZVTextTool::TT_fillEditedTextWithSharedColor(bool foreground)
{
    if (!m_currentLayer || !m_currentLayer->TT_isEditing())
        return;
    const ZVShellColors& colors = ZVShellService<ZVShellColors>::shared();
    const ZVColor::Pointer color = foreground ? colors.foregroundColor() : colors.backgroundColor();
    if (color)
        TT_ChangeColorOfLayer(m_currentLayer, color->NSColorRepresentation(), true);
}

// Finishing.

void ZVTextTool::TT_finalizeTextLayerEditing()
{
    // A copy of the pointer keeps the layer alive after m_currentLayer is reset below.
    const IMTextLayer_Cadra::Pointer layer = m_currentLayer;
    if (!layer || !layer->TT_getTextView())
        return;
    const ZVTT_TextView::Pointer textView = layer->TT_getTextView();
    // A layout still to come belongs to this edit.
    runPendingLayouts();
    stopObservingTextStorage();
    setApplicationIsEditing(false);
    // Kept in points, so a document of another resolution starts the same size.
    m_lastTypingAttributes = TT_adjustedDPIattributesFromViewAttributes(textView->typingAttributes());
    // A following text should not start underlined because this one ended that way.
    m_lastTypingAttributes.setFontUnderline(false);

    textView->unmarkText();
    textView->setSelectedRange({0, 0});
    textView->setCaretBlinking(false);
    if (m_liveEditor && layer->layerEditor() == m_liveEditor)
        layer->setLayerEditor(nullptr);
    m_liveEditor.reset();
    layer->TT_rendering().releaseSpares();
    ZVView* view = editingCanvas();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    // Switched off before the redraw below, which then passes no rectangles and so clears the
    // selection on the canvas.
    layer->TT_setIsEditing(false);

    if (layer->TT_acceptsDynamicName()) {
        QString name = textView->string();
        // The pair is replaced first: otherwise "a\r\nb" would get two spaces in the layer's name
        // instead of one.
        name.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        layer->TT_setDynamicName(name);
    }
    TT_redrawTextLayer(layer);
    if (view)
        ZVTT_CanvasText::of(*view).TT_setCurrentTextView(nullptr);

    // All three must hold: a text that existed before and was emptied stays as an edit that can be
    // undone, and so does a new one committed without Escape.
    if (layer->TT_isFIrstEditing() && textView->textStorage()->isEmpty() && m_commitingWithEsc) {
        cancelEmptyNewLayer();
        return;
    }
    m_emptyLayerReplaced.reset();
    layer->TT_setIsFirstEditing(false);
    // No step is registered when nothing changed or when no layer was recorded.
    if (m_needSaveUndo && m_textViewUndoDict.contains(QStringLiteral("undo_LAYER"))) {
        if (platform::UndoManager* manager = undoManager()) {
            // The step keeps its own copy, since the member is cleared right after.
            const QVariantMap record = m_textViewUndoDict;
            manager->registerUndoWithTarget(this, [this, record] { TT_undoRedo_Action(record); });
            manager->setActionName(ZVLocalizedString("Edit Text Layer"));
        }
    }
    m_textViewUndoDict.clear();
    m_currentLayer.reset();
    m_editingCanvas.clear();
    layersPalette().reloadTable();
}

void ZVTextTool::cancelEmptyNewLayer()
{
    const IMTextLayer_Cadra::Pointer layer = m_currentLayer;
    auto* document = TT_currentDocument();
    IMMagickWand* model = magickWand();
    layer->TT_setIsFirstEditing(false);
    // The layer's place in the list, kept so that a neighbour can be selected once it is gone; -1
    // if it is not found.
    int j = -1;
    if (model) {
        const auto list = model->layersList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == layer)
                j = int(i);
    }
    // Everything the creation did goes back, the removed selection with it,
    // and nothing is left to redo.
    auto* manager = document ? dynamic_cast<ZVUndoManager*>(document->_realUndoManager()) : nullptr;
    // The creation's step may still be open in this turn.
    if (manager && manager->groupingLevel() == 1)
        manager->endUndoGrouping();
    // With the creation as the last step, taking it back restores everything at once. Otherwise
    // the layer is removed by hand.
    if (manager && manager->undoActionName() == ZVLocalizedString("New Text Layer")) {
        manager->TT_takeBackLastAction();
    } else if (const std::shared_ptr<IMGroupLayer> parent = layer->parentLayer()) {
        const auto& children = parent->sublayers();
        // The index is read before the removal, so that a layer that was replaced returns to the
        // same place.
        const std::size_t i = std::size_t(std::find(children.begin(), children.end(), layer) - children.begin());
        parent->removeSublayer(layer);
        if (m_emptyLayerReplaced)
            parent->insertSublayer(m_emptyLayerReplaced, i);
    }
    m_emptyLayerReplaced.reset();
    layersPalette().reloadTable();
    if (model) {
        // The list is read again because it has changed. If the layer was the last of five, at
        // index 4, four remain and index 3 is selected.
        const auto list = model->layersList();
        if (j >= int(list.size()))
            j = int(list.size()) - 1;
        if (j >= 0 && j < int(list.size()))
            layersPalette().selectLayers({list[std::size_t(j)]});
    }
    m_currentLayer.reset();
    m_textViewUndoDict.clear();
    m_editingCanvas.clear();
    if (document)
        document->zanvoraUpdateChangeCount(1);
    // The whole canvas is redrawn, as the layer whose area would have been asked for is gone.
    imageChanged();
}

// Committing.

void ZVTextTool::TT_Action_CommitCurrentEditing()
{
    // Read first, because finishing the edit clears the remembered canvas and the overlay still
    // has to be removed from it.
    ZVView* view = editingCanvas();
    // Makes textViewDidChangeSelection ignore the selection changes that finishing causes.
    m_isFinalizing = true;
    if (m_currentLayer && m_currentLayer->TT_getTextView())
        m_currentLayer->TT_getTextView()->TT_setForceResignFirstResponder(true);
    TT_finalizeTextLayerEditing();
    m_isFinalizing = false;
    m_frameDrawRect = platform::zeroRect;
    if (view) {
        ZVTT_CanvasText& canvasText = ZVTT_CanvasText::of(*view);
        if (ZVTT_OverlayWindowContentView* overlay = canvasText.TT_getContentView()) {
            overlay->TT_resetDrawParams();
            overlay->update();
        }
        TT_updateFontPanelsWithSelectedLayers();
        canvasText.TT_removeTextOverlayWindow();
    }
}

void ZVTextTool::TT_Action_CommitCurrentEditingWithESC()
{
    // Set just for the length of the commit, where it decides whether an empty new layer is
    // withdrawn.
    m_commitingWithEsc = true;
    TT_Action_CommitCurrentEditing();
    m_commitingWithEsc = false;
}

// Keys.

bool ZVTextTool::TT_acceptsKeyEquivalent(quint16 keyCode, quint32 flags, const QString& characters)
{
    ZVToolsController* tools = toolsController();
    ZVTool* selected = tools ? tools->selectedTool() : nullptr;
    // Keys belong to this tool only while it is the selected one, even if a layer of its own is
    // still being edited.
    if (!selected || selected->settingsIdentifier() != settingsIdentifier())
        return false;
    const bool editing = m_currentLayer && m_currentLayer->TT_isEditing();
    const ZVTT_TextView::Pointer textView = editing ? m_currentLayer->TT_getTextView() : nullptr;
    const bool option = flags & ZVModifiers::option;
    const bool command = flags & ZVModifiers::command;
    if (textView && keyCode == platform::MacKey::Delete) {
        // Option with Delete fills with the foreground colour and needs selected text; without
        // any, the key goes on to the text view. Command with Delete fills with the background
        // colour and asks for no selection here.
        if (option && textView->selectedRange().length > 0) {
            TT_fillEditedTextWithSharedColor(true);
            return true;
        }
        if (command && !option) {
            TT_fillEditedTextWithSharedColor(false);
            return true;
        }
    }
    // Comes before the text view gets the key, and needs no layer in editing.
    if (command && characters == QLatin1String("b"))
        return TT_processAction_Bold_forTLayer();
    // Outside an edit there is no view to ask, and the key is left to others.
    return textView && textView->performKeyEquivalent(keyCode, flags, characters);
}
