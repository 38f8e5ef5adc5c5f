#pragma once

// ZVTextTool: the text tool of the palette (tag 16). It creates text layers
// by a click (point text) or a drag (box text), opens them for editing on
// the canvas, moves and resizes the edited one, runs the editing session
// (layout after each change, the commit with its undo step), lays text
// layers out, renders them, measures point text, configures text views and
// makes and reads text layers for the layered format, and shows and changes
// the character attributes in its options tab ("texttool") and through the
// font manager's panel.
//
// It answers the folders below it through ZVTextToolInterface, which the
// executable points at the palette's tool.
//
// Main thread only.

#include "controls/ZVPlatformPopUpButton.h"
#include "model/ZVTextToolInterface.h"
#include "platform/NotificationCenter.h"
#include "text/IMTextLayer_Cadra.h"
#include "text/ZVFontManager.h"
#include "text/ZVTT_AlignButtonsView.h"
#include "text/ZVTT_ColorWell.h"
#include "tools/ZVPlaceholderTool.h"

#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ZVLayerEditor;
class ZVTT_TextStorage;
class QAction;
class QObject;
class QMenu;
class ZVColor;
class ZVDocument;
namespace platform {
class UndoManager;
}

class ZVTextTool : public ZVPlaceholderTool, public ZVTextToolInterface, public ZVFontManager::Target {
public:
    static inline const QString staticClassName = QStringLiteral("ZVTextTool");

    ZVTextTool();

    // Set-up of every new text view; nothing for none.
    void TT_setupPrimaryParamsForTextView(ZVTT_TextView* view, bool isBoxLayer) const;
    // Only the characters, their character formats (without background
    // colours, letter spacing or anything that names a resource) and each
    // paragraph's alignment. None and empty texts come back as they are.
    static std::shared_ptr<QTextDocument> TT_fixedAttributedString(const std::shared_ptr<QTextDocument>& text);
    // The same for a text that is not empty, as a text view's own storage.
    static std::unique_ptr<ZVTT_TextStorage> TT_fixedTextStorage(const QTextDocument& text);
    // Of the first paragraph: 0 left (also natural), 1 right, 2 centred, 3 justified.
    static int TT_firstAlignmentInAttributedString(const QTextDocument* text);
    ~ZVTextTool() override;

    // The tool on the canvas (ZVTextToolGestures.cpp).

    bool wantsMouseMovedTracking() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    bool supportsCanvasEditing() override { return true; }
    QImage iconForAnimation() override;
    void keyDownAtPoint(platform::Point, quint32, const ZVViewEvent&, ZVView&) override {}
    QCursor cursorForView(ZVView& view) override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    // The action code under a base point (image pixels, y up): 0 nothing
    // edited there, 1 the edited text, 2 elsewhere (move), 3 to 10 the box's
    // knobs and sides from the left-bottom corner round, 11 an edit opened.
    int TT_getMousePositionActionForBaseZVViewPoint(platform::Point basePoint) const;
    // The cursor of an action code; the crosshair over the text with Option.
    QCursor TT_cursorForAction(int action, bool optionDown) const;
    // A base point in the overlay's coordinates (screen points, y up); the
    // canvas's view coordinates while it has no overlay.
    platform::Point TT_overlayWindowPointFromZVViewBasePoint(platform::Point basePoint) const;
    // "Text Layer 1", "Text Layer 2"...: the first no layer has.
    static QString uniqueTextLayerNameWithMagickWand(const IMMagickWand& model);
    bool TT_willNeedNewLayer() const { return m_willNeedNewLayer; }
    bool TT_isDragging() const { return m_isDragging; }
    int TT_mouseDownAction() const { return m_mouseDownAction; }
    const ZVTT_TextView::Pointer& TT_getZVViewTextView() const;
    bool TT_ZVViewHasTextView() const;
    // The empty bitmap layer a new text layer took the place of, until its first edit ends.
    const std::shared_ptr<IMBaseLayer>& TT_emptyLayerReplacedByTextLayer() const { return m_emptyLayerReplaced; }

    // The editing session (ZVTextToolSession.cpp).

    void activate() override;
    // Switching tools commits the edit.
    void deactivate() override;
    void TT_Action_CommitCurrentEditingWithESC() override;
    void TT_Action_CommitCurrentEditing();
    void TT_finalizeTextLayerEditing();
    // Selects the text tool and opens the layer with its whole text selected.
    void TT_activateTextToolAndStartEditLayer(const IMBitmapLayer::Pointer& layer) override;
    void TT_startToEditTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, bool selectAll);
    // Key equivalents while the text tool is selected; true when taken.
    bool TT_acceptsKeyEquivalent(quint16 keyCode, quint32 modifierFlags, const QString& characters);
    bool TT_processAction_Bold_forTLayer() const { return false; }
    // The text storage of the edited view changed: its layer is laid out a
    // moment later, and before any commit ends.
    void TT_TextStorageContentChanged(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    bool TT_hasPendingLayout() const { return !m_pendingLayouts.empty(); }
    // The edited view's selection moved (still being dragged, or done).
    void textViewDidChangeSelection(const ZVTT_TextView& view, bool stillSelecting);
    // Option-Delete (foreground) and Command-Delete (background) on the edited text.
    void TT_fillEditedTextWithSharedColor(bool foreground);
    // What new layers start with: the look last typed.
    const QTextCharFormat& TT_lastTypingAttributes() const { return m_lastTypingAttributes; }

    // The options tab (ZVTextToolOptions.cpp).

    QWidget* makeOptionsView() override;
    // Families and sizes are filled once, on the first activation.
    void TT_loadFontsIfNeeded();
    void TT_setupFontSizesPopup();
    // The tab and the font panel show what a change would land on.
    void TT_updateFontPanelsWithSelectedLayers() override;
    void TT_reloadFontTypesPopupWithoutAction();
    QStringList availableFontFamilies() const;
    QStringList localizedFontFamilies();
    const QHash<QString, QString>& availableLocalizedFontFamilies();
    QString fontFamilyOfLocalizedFontFamily(const QString& localized);
    QString selectedFontFamily();
    QString localizedFontFamilyMember(const QString& face);
    // Shows or hides the fonts palette.
    void formatButtonAction();
    void _fontsPanelVisibilityChanged();
    ZVPlatformPopUpButton* TT_fontNamesPopup() const { return m_fontNamesPopup; }
    ZVPlatformPopUpButton* TT_fontTypesPopup() const { return m_fontTypesPopup; }
    ZVPlatformPopUpButton* TT_fontSizesPopup() const { return m_fontSizesPopup; }
    ZVTT_ColorWell* TT_fontColorWell() const { return m_fontColorWell; }
    ZVTT_AlignButtonsView* TT_fontAlignTabView() const { return m_fontAlignTabView; }
    ZVPlatformButton* TT_showHideFontsButton() const { return m_showHideFontsButton; }
    bool TT_fontSizesPopupHasExtraValue() const { return m_fontSizesPopupHasExtraValue; }
    bool TT_fontsLoaded() const { return m_fontsLoaded; }
    // The standard sizes, in points.
    static const std::vector<float>& TT_standardFontSizes();

    // Character attributes (ZVTextToolAttributes.cpp). Layers hold sizes in
    // image pixels, everything shown holds points.
    static float TT_convertFontSize(float size, float resolution, int unit, bool toImage);
    float TT_adjustFontSizeAccordingDPIForView(float points) const;
    float TT_adjustFontSizeAccordingDPIFromView(float pixels) const;
    // Button tags 0 left, 1 centre, 2 right, 3 justify; alignments 0 left,
    // 1 right, 2 centre, 3 justified, 4 natural; -4 is the mixed tag.
    static int TT_alignmentFromTag(int tag);
    static int TT_alignmentTagFromAlignment(int alignment);
    // The selected text layers to change: masks stand for their layers,
    // rasterized layers are left out.
    std::vector<std::shared_ptr<IMTextLayer_Cadra>> TT_getSelectedNonRasterizedTextLayers() const;
    bool TT_applicationIsEditing() const;
    void TT_Action_FontSizeChanged(float points);
    void TT_Action_FontNameChanged(const QString& family);
    void TT_Action_FontColorChanged(const QColor& color);
    void TT_Action_FontAlignmentChanged(int tag);
    // The face at that index of the selected family's members.
    void TT_Action_FontTypeChanged(int index);
    // The font panel's changes, converted by the sender; a colour from the
    // colour panel while text is edited.
    void changeFont(ZVFontManager& sender) override;
    void changeAttributes(ZVFontManager& sender) override;
    void changeColor(const QColor& color);
    int TT_lastTypingAlignment() const { return m_lastTypingAlignment; }
    // The family, style, size in points, colour and alignment under
    // "TT_lastTypingAttributes"; reading keeps the default where none is stored.
    void TT_saveLastTypingAttributes() override;
    void TT_loadLastTypingAttributes();
    // The font of the view's attributes in points.
    QTextCharFormat TT_adjustedDPIattributesFromViewAttributes(const QTextCharFormat& attributes) const;
    // The typing attributes of a new view: without background, kerning or
    // spacing, the font in image pixels.
    QTextCharFormat TT_adjustColorInTypingAttributes(const QTextCharFormat& attributes) const;
    // The alignment a new layer starts with: point text is never justified.
    int TT_alignmentForNewLayer(bool pointText) const;
    // What the selection reads as; none where the fonts differ, size -1.
    struct FontReadBack {
        std::optional<QString> family;
        std::optional<QString> typeface;
        float size = 0;
        QFont firstFont;
        bool hasFirstFont = false;
        bool onlyReference = false;
    };
    FontReadBack TT_getFontOfTextLayers(const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers,
                                        bool useLastTypingAttr) const;
    // None when the colours differ or nothing gives one.
    std::optional<QColor> TT_getFontColorInTextLayers(const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers,
                                                      bool useLastTypingAttr) const;
    int TT_getAlignmentTagForTextLayers(const std::vector<std::shared_ptr<IMTextLayer_Cadra>>& layers,
                                        bool useLastTypingAttr) const;
    void setG_ignoreBaselineFixOnOpen(bool ignore) override { m_ignoreBaselineFixOnOpen = ignore; }
    bool g_ignoreBaselineFixOnOpen() const override { return m_ignoreBaselineFixOnOpen; }

    // Layout after a change: point text takes the size of its text, its
    // first baseline through the anchor (the top there with the fix skipped).
    void _private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer) override;
    void _private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer,
                                             bool ignoreBaselineFix);

    // Rendering.
    void TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly = false,
                            bool withImageReload = true) override;
    void TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly, bool withImageReload,
                            bool usesCustomContext, const ci::Context* context);
    void TT_redrawTextLayers(const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                             const ci::Context* context) override;
    void TT_new_redrawTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, bool selectionOnly,
                                bool useCustomContext, const ci::Context* customContext, bool needReloadImage);
    void TT_redrawTextLayerSelection(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    // The selection the canvas inverts: rectangles in the canvas's bottom-up
    // image coordinates, in their string form; none when nothing is selected.
    const std::optional<QStringList>& TT_selectionRectsArray() const { return m_selectionRects; }
    // Kept here and handed to the editing canvas, which inverts them; none when empty.
    void TT_setSelectionRectsArray(std::vector<platform::Rect> rects);
    // Places the text view for the canvas zoom (1 without a canvas).
    void TT_zoomTextLayer(const IMBitmapLayer::Pointer& layer, bool withRedraw) override;

    // Measuring.

    // The used rectangle of point text, measured with 5 pixels of padding
    // at each end of a line, and the anchor's distance from its left edge.
    platform::Rect TT_realUsedRectInTextView(const ZVTT_TextView* view, float* centerPointer,
                                             const IMTextLayer_Cadra* textLayer = nullptr) const;
    // The first and last characters that are not a space or line break; -1 for none.
    static void TT_findFirst(int* first, int* last, const QString& string);
    // Top-down image rectangle about the visible characters; zero for none.
    platform::Rect TT_realRectForClickInTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer) const;
    // Container rectangle to the canvas's bottom-up image coordinates.
    static platform::Rect TT_flipRect(const platform::Rect& rect, const IMTextLayer_Cadra& layer);

    // The layered format.
    IMBitmapLayer::Pointer makeTextLayer(const ZVTextLayerRecord& record, const QString& name,
                                         QString* whyRefused, platform::Size* renderedSize = nullptr) override;
    // Whether a layer of this size can be rendered: the rendering of a text
    // layer holds at most this many pixels.
    static constexpr double maximumRenderingPixels = double(1 << 28);
    static bool isRenderableLayerSize(platform::Size size);
    std::optional<ZVTextLayerRecord> textLayerRecord(const IMBaseLayer& layer) const override;

    // The current layer: the edited one, or a temporary one.
    const std::shared_ptr<IMTextLayer_Cadra>& TT_getCurrentTextLayer() const { return m_currentLayer; }
    void TT_setCurrentTextLayer(std::shared_ptr<IMTextLayer_Cadra> layer) { m_currentLayer = std::move(layer); }
    void TT_setTempEditableLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    void TT_releaseTempEditableLayer();
    bool TT_needSaveUndo() const { return m_needSaveUndo; }
    void TT_setNeedSaveUndo(bool need) { m_needSaveUndo = need; }

    // What the editing overlay draws: the rectangle being dragged out for a
    // new box (no knobs), the edited box's frame (knobs unless a new layer
    // will be needed), or the zero rectangle. Top-down image coordinates.
    platform::Rect TT_draw_getCurrentFrameDrawRect_needControlPoints(bool* needControlPoints) const;
    // Draws the caret of the edited view on the current canvas's overlay:
    // white when on, black when off; `caret` in the view's bounds coordinates.
    void drawInsertionPointInRect(const ZVTT_TextView& view, const platform::Rect& caret, bool on);
    // Snapped by the current canvas (guides, grid); unchanged without one.
    platform::Point TT_draw_snap_snappedPoint(platform::Point point) const;
    // The gestures' state the frame comes from.
    void TT_setFrameDrawRect(const platform::Rect& rect) { m_frameDrawRect = rect; }
    void TT_setWillNeedNewLayer(bool will) { m_willNeedNewLayer = will; }
    void TT_setIsDragging(bool dragging) { m_isDragging = dragging; }
    void TT_setMouseDownAction(int action) { m_mouseDownAction = action; }

    // Undo by snapshots (ZVTextToolUndo.cpp).

    // A record of the layer whole, keyed "undo_LAYER"...; empty for none, a
    // rasterized layer or a layer without a text view.
    QVariantMap TT_undoRedo_SaveCurrentInfoForTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    void TT_undoRedo_SetUndoDict(const QVariantMap& record, const std::shared_ptr<IMTextLayer_Cadra>& layer);
    // The handlers: each puts its records back and registers the records of
    // what it replaced.
    void TT_undoRedo_Action(const QVariantMap& record);
    void TT_undoRedo_ActionForLayers(const QVariantList& records);
    void TT_undoRedo_Fill_ActionForLayers(const QVariantList& records);
    // An invalid colour is none.
    void TT_ChangeColorOfLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, const QColor& color, bool redraw);
    // Edit > Fill of an unrasterized text layer, with its own undo step;
    // false when the layer cannot take it or there is a pixel selection.
    bool TT_fillTextLayer(const std::shared_ptr<IMBaseLayer>& layer, const std::shared_ptr<ZVColor>& color);
    // Drops the pixel selection as a step of its own on the real undo manager.
    void TT_performDeselectIfNeededWithUndo();

    // The document the tool works on: the current window's, or the one set
    // while no window is current.
    ZVDocument* TT_currentDocument() const;
    void TT_setCurrentDocument(ZVDocument* document) { m_document = document; }
    // The current document's undo manager (none while text is edited).
    platform::UndoManager* undoManager() const;

    // The canvas menu (ZVTextToolCommands.cpp).

    bool hasContextualMenuForView(ZVView& view) override;
    QMenu* contextualMenuForView(ZVView& view) override;
    // A new menu the caller owns, or none.
    QMenu* TT_contextualMenu(QWidget* parent = nullptr);
    bool validateMenuItem(const QAction* item) const;
    void TT_editSelectedTextLayer();
    void TT_rasterizeSelectedTextLayer();

private:
    void imageChanged() const;
    // Redraws the canvas over the layer and over where it was last drawn.
    void layerAreaChanged(const IMTextLayer_Cadra& layer, const platform::Rect& drawnBefore) const;
    // The gestures' parts.
    platform::Point topDownPoint(platform::Point viewPoint, const ZVView& view) const;
    void applyBoxResize(platform::Rect frame);
    void createTextLayer(platform::Point point);
    void redrawOverlay() const;
    // The session's parts.
    void beginEditing(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    void attachTextView(const ZVTT_TextView::Pointer& view);
    // The editor that keeps the composite beneath the edited layer, unless
    // the layer has an editor of its own.
    void attachLiveEditor(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    void observeTextStorage(const std::shared_ptr<IMTextLayer_Cadra>& layer);
    void stopObservingTextStorage();
    void runPendingLayouts();
    void cancelEmptyNewLayer();
    ZVView* editingCanvas() const;
    void setApplicationIsEditing(bool editing) const;
    void registerRecordsHandler(void (ZVTextTool::*handler)(const QVariantList&), const QVariantList& records,
                                const char* singular, const char* plural);
    void putRecordsBack(void (ZVTextTool::*handler)(const QVariantList&), const QVariantList& records,
                        const char* singular, const char* plural);
    std::shared_ptr<IMTextLayer_Cadra> lastSelectedUnrasterizedTextLayer() const;
    // The transform gets each run's format and whether its layer is being
    // edited; the step is registered unless `changed` says nothing changed.
    using RunTransform = std::function<std::optional<QTextCharFormat>(const QTextCharFormat&, bool editing)>;
    void walkCharacterRuns(const RunTransform& transform, const bool* changed = nullptr);
    // The family, typeface and size actions' font walk and the font panel's
    // selection after it.
    void changeFontsOfSelection(const std::function<std::optional<QFont>(const QFont&)>& convert,
                                bool familyAction, std::optional<float> chosenPoints);
    void makeOptionsControls();
    void selectTypefaceTitled(const QString& title);
    // Set-up of the options' observers (creation) and their refresh (activation).
    void observeFontPalette();
    void optionsDidActivate();
    void connectColorPanel();
    void stopObservingOptions();

    std::shared_ptr<IMTextLayer_Cadra> m_currentLayer;
    bool m_isUsingTempEditableLayer = false;
    bool m_needSaveUndo = false;
    ZVDocument* m_document = nullptr; // not owned
    platform::Rect m_frameDrawRect;
    bool m_willNeedNewLayer = false;
    bool m_isDragging = false;
    int m_mouseDownAction = 0;

    // Gestures.
    bool m_mouseDowned = false;
    platform::Point m_mouseDownPoint;
    std::optional<QCursor> m_cachedCursor;
    platform::Point m_moveLayerOriginDiff;
    platform::Point m_baseLastCursorPoint;
    platform::Point m_lastCursorPoint;
    platform::Point m_resizeCorner2ndPoint;
    float m_resizeSideConst = 0;
    bool m_ignoreFontPaletteUpdate = false;
    std::shared_ptr<IMBaseLayer> m_emptyLayerReplaced;
    QCursor m_moveCursor;
    QCursor m_cursorLBRT;
    QCursor m_cursorLTRB;
    QCursor m_cursorLMRM;
    QCursor m_cursorMTMB;
    QCursor m_cursorIBeam;

    // Session.
    bool m_isFinalizing = false;
    bool m_commitingWithEsc = false;
    QTextCharFormat m_lastTypingAttributes;
    int m_lastTypingAlignment = 0;
    QVariantMap m_textViewUndoDict;
    QPointer<QWidget> m_editingCanvas;
    // The storage observed and the layers whose layout is still to come.
    std::unique_ptr<QObject> m_storageObserver;
    std::vector<std::weak_ptr<IMTextLayer_Cadra>> m_pendingLayouts;
    std::unique_ptr<QObject> m_layoutTimerContext;
    // On the edited layer: an editor that changes nothing, so the renderer
    // keeps the composite beneath the layer from one redraw to the next.
    std::shared_ptr<ZVLayerEditor> m_liveEditor;
    // The caret drawing asked for while a layout was pending: on or off.
    std::optional<bool> m_caretAfterLayout;

    bool m_ignoreBaselineFixOnOpen = false;
    std::optional<QStringList> m_selectionRects;

    // Options tab.
    QPointer<QWidget> m_optionsPage;
    QPointer<ZVPlatformPopUpButton> m_fontNamesPopup;
    QPointer<ZVPlatformPopUpButton> m_fontTypesPopup;
    QPointer<ZVPlatformPopUpButton> m_fontSizesPopup;
    QPointer<ZVTT_ColorWell> m_fontColorWell;
    QPointer<ZVTT_AlignButtonsView> m_fontAlignTabView;
    QPointer<ZVPlatformButton> m_showHideFontsButton;
    bool m_fontsLoaded = false;
    bool m_firstPanelUpdate = true;
    bool m_fontSizesPopupHasExtraValue = false;
    QStringList m_localizedFontFamilies;
    std::optional<QHash<QString, QString>> m_availableLocalizedFontFamilies;
    std::vector<platform::NotificationCenter::Token> m_optionsObservers;
    QMetaObject::Connection m_colorPanelConnection;
};
