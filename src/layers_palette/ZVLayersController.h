#pragma once

// The floating Layers palette: shows the current document's layer tree,
// keeps its controls in step with the selected rows, remembers per document
// which rows were selected, which groups were open and where the list was
// scrolled, and answers for the whole program which layers are selected.
// Created once for the process; main thread only.
//
//   auto& layers = ZVLayersController::sharedInstance();
//   layers.setMainWindow(window);                 // shows that window's document
//   auto target = layers.selectedLayerForEditing();

#include "document/ZVDocumentServices.h"
#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMMagickWandServices.h"
#include "opensave/ZVOS_FileManager.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IMBaseLayer;
class IMBitmapLayerMask;
class IMGroupLayer;
class IMMagickWand;
class QAction;
class QLabel;
class QWidget;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraSlider;
class UmbraTextField;
class ZVDocument;
class ZVDrawWindowController;
class ZVImageBuffer;
class ZVLayersButton;
class ZVLayersOutlineViewExpansionState;
struct ZVMenuItem;
namespace platform {
class UndoManager;
}

class ZVLayersController final : public ZVLayersOutlineDataSource,
                                 public IMMagickWandLayersPalette,
                                 public ZVDocumentLayersPalette,
                                 public ZVOS_QuickOpenProtocol {
public:
    using LayerPointer = std::shared_ptr<IMBaseLayer>;
    using LayerList = std::vector<LayerPointer>;

    static inline const QString layerSelectionChangedNotification = QStringLiteral("ZVLayerSelectionChanged");
    static inline const QString didBecomeMainNotification = QStringLiteral("NSWindowDidBecomeMainNotification");
    static inline const QString didResignMainNotification = QStringLiteral("NSWindowDidResignMainNotification");
    // Sheets of the palette sit this far below its top edge.
    static constexpr double sheetOffset = 23;
    // The pop-up's tag when the selected layers' blend codes differ or none is selected.
    static constexpr int mixedBlendTag = 39;

    // Made on first use; it installs itself as the image model's and the
    // documents' layers palette.
    static ZVLayersController& sharedInstance();
    static bool exists();
    // Ends the process-wide palette (tests).
    static void releaseSharedInstance();
    // Gives the palettes manager this palette's window.
    static void installPaletteWindowProvider();

    ~ZVLayersController() override;

    // Window and palette.
    UmbraPanel* window() const { return m_window; }
    void showWindow();
    void hideWindow();
    bool windowVisible() const;
    platform::Rect windowWillPositionSheet(const platform::Rect& proposed) const;
    ZVLayersOutlineView* layersOutlineView() const { return m_outlineView; }
    UmbraPopUpButton* blendsPopUp() const { return m_blendsPopUp; }
    UmbraSlider* opacitySlider() const { return m_opacitySlider; }
    UmbraTextField* opacityTextField() const { return m_opacityTextField; }
    ZVLayersButton* addLayerButton() const { return m_addLayerButton; }
    ZVLayersButton* removeLayerButton() const { return m_removeLayerButton; }
    ZVLayersButton* linkLayersButton() const { return m_linkLayersButton; }
    ZVLayersButton* preserveTransparencyButton() const { return m_preserveTransparencyButton; }

    // Refreshes.
    void updateThumbnailOfLayers(const IMLayerList* layers);
    // A thumbnail made in the background is ready: its group's picture is
    // made again and the list redrawn.
    void thumbnailChangedOfLayer(const LayerPointer& layer);
    void reloadTable() override;
    void loadLayers() override;
    void updateThumbnailOfLayersIfExists(const IMLayerList* layers) override;

    // The document shown.
    void setMainWindow(QWidget* window);
    bool hasDocument() const { return m_mainDocument != nullptr; }
    ZVDocument* currentDocument() const { return m_mainDocument; }
    ZVDrawWindowController* mainController() const;
    LayerList layers() const;
    int layersCount() const { return int(layers().size()); }
    LayerPointer layerWithID(const QString& uniqueID) const;
    void _documentWithUniqueIDWillDealloc(const QString& uniqueID) override;

    // Rows and what is remembered of them.
    QList<qint64> selectionIndexes() const;
    void setSelectedIndexes(const QList<qint64>& indexes);
    const std::map<QString, QList<qint64>>& dictionaryOfSelectionIndexes() const { return m_selectedIndexes; }
    QString lastSelectedLayerUUIDForDocumentWithUUID(const QString& uniqueID) const;
    bool hasSavedStateForDocument(const QString& uniqueID) const;
    std::shared_ptr<IMLayersOutlineViewExpansionState> outlineViewItemsExpansionState() override;
    void selectLayers(const IMLayerList& layers) override;
    void scrollSelectedRowToVisible() override { ensureSelectedLayerIsVisibleInTable(); }
    void ensureSelectedLayerIsVisibleInTable();
    bool selectPreviousOrNextLayersAndIncludeVisibleOnly(bool visibleOnly, int direction, const LayerList& afterLayers);
    bool selectNextVisibleLayer();
    bool selectPreviousVisibleLayer();
    void selectionChanged();

    // The file's values. What a file brought waits, by the document's unique
    // ID, for that document's first loadLayers; a save asks for the
    // document's own values (none when the palette never showed it).
    platform::Rect tableVisibleRect() const;
    void setOpenSelectionIndexes(const QString& uniqueID, const QList<qint64>& indexes) override;
    void setVisibleTableRect(const QString& uniqueID, const platform::Rect& rect) override;
    void setOpenExpansionStates(const QString& uniqueID, const ExpansionStates& states) override;
    std::optional<QList<qint64>> selectionIndexesForDocument(const QString& uniqueID) const override;
    std::optional<platform::Rect> tableVisibleRectForDocument(const QString& uniqueID) const override;
    bool isItemExpandedInDocument(const QString& uniqueID, const IMBaseLayer& layer) const override;

    // The canvas.
    bool isCurrentViewDoingSaveForWeb() const;
    bool isCurrentViewDoingCrop() const;
    bool shouldDisableLayersManagement() const;
    bool isCurrentSelectionMaskLayer() const;

    // Controls.
    bool layersPreservingTransparency(const LayerList& layers) const;
    bool selectedLayersPreservingTransparency() const;
    void reloadBlendModesWithSelectedLayers(const LayerList& layers);
    // The shared blend-mode menu as pop-up items, tagged with the codes.
    static QList<ZVMenuItem> blendModeItems(bool simpleTitle, bool addPassThroughMode);
    static bool areAllLayersInArrayGroupLayers(const LayerList& layers);
    static std::optional<LayerList> flatListOfAllSublayersFromLayers(const std::optional<LayerList>& layers);
    void TT_setIgnoreSelectionChangeCommit(bool ignore) { m_TT_ignoreCommitEditingOnSelectionChange = ignore; }
    platform::UndoManager* undoManager() const;

    // Property commands: each registers its record with a handler that
    // restores it and registers the inverse.
    void blendChanged(QWidget* sender);
    void selectNextBlendingMode();
    void selectPreviousBlendingMode();
    void opacityChanged(QWidget* sender);
    void togglePreserveTransparency(QWidget* sender = nullptr);
    void togglePreserveTransparencyForLayers(const LayerList& layers);
    // Tag 50051 shows; any other tag hides.
    void hideShowLayers(int senderTag);
    void changeLayerName(QWidget* sender = nullptr);
    void layerNameOK(QWidget* sender = nullptr);
    void layerNameCancel(QWidget* sender = nullptr);
    UmbraSheet* layerNameWindow() const { return m_layerNameWindow; }
    UmbraTextField* layerNameField() const { return m_layerNameField; }
    bool canLink() const;
    bool canUnlink() const;
    void linkLayers();
    void linkLayersArray(const LayerList& layers);
    void unlinkLayers();
    void linkLayersFromInterface(QWidget* sender = nullptr);
    void selectLinkedLayers();
    QVariantMap _linkDictionaryForLayers(const LayerList& layers) const;

    // Clipping masks.
    static bool canLayerBecomeClippingMask(const LayerPointer& layer);
    void toggleClippingMask(QWidget* sender = nullptr);
    // Sets the item's title; answers whether it is enabled.
    bool validateClippingMaskMenuItem(QAction* item) const;
    void validateCurrentClippingMasks();
    void _checkIfLastLayerIsNotClippingLayer() override { validateCurrentClippingMasks(); }
    static QVariantMap _clippingMaskUndoDictionaryForLayers(const LayerList& layers);

    // Layer masks.
    void addSelectedLayersMasks();
    void removeSelectedLayersMasks();
    void showSelectedLayersMasks();
    void hideSelectedLayersMasks();

    // Structure commands: each saves the tree and registers one step under
    // its name. A control's click with Option adds a group instead.
    void addLayer(QWidget* sender = nullptr);
    void newGroupLayer(QWidget* sender = nullptr);
    void showNewLayerSheet(QWidget* sender = nullptr);
    void groupSelectedLayers(QWidget* sender = nullptr);
    void ungroupSelectedGroups(QWidget* sender = nullptr);
    // The copies, directly above the first of the layers in list order.
    LayerList duplicateLayers(const LayerList& layers, bool redraw = true, bool registerUndo = true);
    void duplicateLayer(QWidget* sender = nullptr);
    void removeLayers(const LayerList& layers);
    void removeLayer(QWidget* sender = nullptr);
    void removeLayerIfCan(QWidget* sender = nullptr);
    void bringToFront(QWidget* sender = nullptr);
    void bringForward(QWidget* sender = nullptr);
    void sendToBack(QWidget* sender = nullptr);
    void sendBackward(QWidget* sender = nullptr);
    // Deleting the selection leaves a top-level layer.
    bool canRemove() const;
    // The group a new layer goes into; the index there and the first
    // selected row's layer when asked.
    std::shared_ptr<IMGroupLayer> parentLayerForNewLayerByCurrentSelecttion_newLayerIndexAtParent(
        int* index = nullptr, LayerPointer* selectedLayer = nullptr) const;
    // Null for no layers.
    static QString uniqueLayerCopyNameWithList(const LayerList& layers, const QString& formerName);

    // Merging and converting text into pixels. The answers say whether
    // there were enough layers.
    void mergeSelectedLayers();
    bool mergeSelectedLayersWithCopy();
    bool mergeVisibleLayers();
    bool mergeVisibleLayersWithCopy();
    void flattenImage();
    // The merged layer; null when there is nothing to merge or not the memory.
    LayerPointer mergeLayers(const LayerList& layers);
    LayerPointer mergeLayersWithCopy(const LayerList& layers);
    void rasterizeSelectedLayers();
    // For the pixel operations that follow: the conversion closes its own step.
    void TT_rasterizeTextLayers(const LayerList& layers);

    // The selected-layers service (null document: the current one).
    LayerList selectedLayersForDocument(ZVDocument* document, bool includeMasks, bool withLinked, bool forEditing) const;
    LayerList selectedLayersForEditing() const { return selectedLayersForDocument(nullptr, true, false, true); }
    LayerPointer selectedLayerForEditing() const override { return first(selectedLayersForEditing()); }
    LayerPointer selectedLayerForEditingForDocument(ZVDocument* document) const
    {
        return first(selectedLayersForDocument(document, true, false, true));
    }
    LayerList selectedLayersForEditingWithMasksFiltered() const { return selectedLayersForDocument(nullptr, false, false, true); }
    LayerList selectedLayersForEditingWithLinked() const { return selectedLayersForDocument(nullptr, true, true, true); }
    std::optional<IMLayerList> selectedLayersForPropertiesChanging() override
    {
        return selectedLayersForDocument(nullptr, true, false, false);
    }
    LayerList selectedLayersForPropertiesChangingList() const { return selectedLayersForDocument(nullptr, true, false, false); }
    LayerPointer selectedLayerForPropertiesChanging() const { return first(selectedLayersForPropertiesChangingList()); }
    LayerList selectedLayersForPropertiesChangingWithMasksFiltered() const
    {
        return selectedLayersForDocument(nullptr, false, false, false);
    }
    // Step R: the selected rows' layers, a mask being painted in place of its layer.
    LayerList _selectedLayersInOutlineViewForDocument(const ZVDocument* document) const;
    static LayerList masksFilteredOutArrayFromArray(const LayerList& layers);
    static LayerList _arrayWithLinkedLayersIncludedFromLayersArray(const LayerList& layers);
    // The layers that show, in list order: visible, in visible groups only.
    LayerList visibleLayers() const;
    static bool isLayerEmpty(const IMBaseLayer& layer, bool ignoreSelection = false);
    // No pixel of width × height (rows rowBytes apart, alpha the fourth byte)
    // has a non-zero alpha.
    static bool isBufferEmpty(const std::uint8_t* bytes, std::size_t width, std::size_t height, std::size_t rowBytes);
    LayerList transform_selectedLayersOnly() const;
    LayerList transform_layersToTransform(bool skipTextLayers, bool skipSelectionLayers, bool skipLayerMaskLayers,
                                          bool skipQuickMaskLayers, bool skipGroups,
                                          int* trueLayersCount = nullptr) const;
    static int _trueLayersCountOf(const LayerList& layers, LayerList* trueLayersArray = nullptr);

    // Data source and delegate of the outline.
    LayerPointer outlineViewChild(int index, const IMBaseLayer* item) override;
    bool outlineViewIsItemExpandable(const IMBaseLayer& item) override;
    int outlineViewNumberOfChildrenOfItem(const IMBaseLayer* item) override;
    QVariant outlineViewObjectValueForTableColumn(const QString& column, const IMBaseLayer& item) override;
    void outlineViewSetObjectValue(const QVariant& value, const QString& column, IMBaseLayer& item) override;
    void outlineViewSelectionDidChange() override;
    bool outlineViewShouldSelectItem(const IMBaseLayer& item) override;
    // The dictionary the row cell draws from.
    QVariantMap rowDictionaryForLayer(const LayerPointer& layer);
    bool outlineViewShouldEditTableColumn(const IMBaseLayer& item) override { return !shouldDisableLayersManagement(); }
    void outlineViewWillDisplayCell(ZVLayerThumbnailCell& cell, const QString& column, const IMBaseLayer& item) override;
    QWidget* outlineViewMainWindow() const override;

    // Clicks on the rows' parts: the eye, the thumbnails, the mask link and
    // the clipping bands between rows.
    bool outlineViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event) override;
    bool outlineViewTrackMouseEvent(const ZVLayersMouseEvent& event) override;
    bool canChangeClippingModeForMouseLocation(const QPointF& point, LayerPointer* layer) override;
    bool lastMouseDownWasOnMask() const override { return m_isMouseDownOnMask; }
    bool lastOptKeyDownWasOnMask() const { return m_optKeyOnMouseDown; }
    int lastMouseDownWasOnMaskIndex() const override { return m_mouseDownOnMaskRow; }
    void checkMouseUpEvent() { m_isMouseDownOnMask = false; }
    // The Alt-click solo of one document's visibility: every other layer
    // hidden, then their visibility back.
    void _saveAndHideLayersVisibilityStateExceptLayer(const LayerPointer& layer);
    void _restoreHideLayersVisibility();
    bool isVisibilitySoloActive() const;
    // Drag and drop of rows, masks and image files.
    static inline const QString layerPboardType = QStringLiteral("ZVLayerPboardType");
    static inline const QString maskPboardType = QStringLiteral("ZVMaskPboardType");
    static inline const QString documentIDPboardType = QStringLiteral("ZVPrivateDocumentIDPboardType");
    QMimeData* outlineViewWriteItems(const IMLayerList& items) override;
    // The names of the files written into the folder, one TIFF per layer.
    QStringList outlineViewNamesOfPromisedFilesDroppedAtDestination(const QString& destination,
                                                                    const IMLayerList& items) override;
    Qt::DropAction outlineViewValidateDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item,
                                           int childIndex) override;
    bool outlineViewAcceptDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item, int childIndex) override;
    void _registerLayerMaskDragUndoWith_layerFrom(const LayerPointer& layerFrom,
                                                  const std::shared_ptr<IMBitmapLayerMask>& layerFromMask,
                                                  const LayerPointer& layerTo,
                                                  const std::shared_ptr<IMBitmapLayerMask>& layerToMask, bool isCopy);
    void ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width, std::uint32_t height,
                                          std::size_t rowBytes, const QByteArray& colorSpaceData,
                                          bool wasConvertedToGenericRGB) override;
    // Starts editing the selected row's name in place.
    void contextmenu_renameLayer(QWidget* sender = nullptr);
    // The row menu's commands (ZVLayersControllerContextMenu.cpp), each
    // handing its item to the application delegate's command.
    void contextmenu_duplicateLayer(QAction* item);
    void contextmenu_deleteLayer(QAction* item);
    void contextmenu_rasterizeTypeLayer(QAction* item);
    void contextmenu_addRemoveLayerMask(QAction* item);
    void contextmenu_showHideLayerMask(QAction* item);
    void contextmenu_linkLayers(QAction* item);
    void contextmenu_unlinkLayers(QAction* item);
    void contextmenu_selectLinkedLayers(QAction* item);
    void contextmenu_mergeLayers(QAction* item);
    void contextmenu_flattenImage(QAction* item);
    void layerCreateClippingMask(QAction* item);
    // The application delegate's answer; false without one.
    bool validateMenuItem(QAction* item) const;
    void layers_showHelp();

private:
    ZVLayersController();
    void buildWindow();
    void buildLayerNameSheet();
    void connectControls();
    // The undo handlers, each given its record.
    void _defaultBlendModeUndo(const QVariantMap& record);
    void _defaultOpacityUndo(const QVariantMap& record);
    void _defaultPreserveTransparencyUndo(const QVariantMap& record);
    void _defaultHideShowUndo(const QVariantMap& record);
    void _layerNameUndo(const QVariantMap& record);
    void _defaultLinkLayersUndo(const QVariantMap& record);
    void _defaultToggleClippingMaskUndo(const QVariantMap& record);
    void _undoClippingMaskState(const QVariantMap& record);
    void _addRemoveLayerMaskUndo(const QVariantMap& record);
    void _showHideLayerMaskUndo(const QVariantMap& record);
    void _mergeLayersUndo(const QVariantMap& record);
    void _rasterizeDefaultUndo(const QVariantMap& record);
    void _undoMaskLink(const QVariantMap& record);
    void _defaultLayerMaskDragUndo(const QVariantMap& record);
    bool acceptLayersDrop(const ZVLayersDragInfo& info, const std::shared_ptr<IMGroupLayer>& target, int childIndex);
    bool acceptFilesDrop(const ZVLayersDragInfo& info, const std::shared_ptr<IMGroupLayer>& target, int childIndex);
    bool acceptMasksDrop(const ZVLayersDragInfo& info, const LayerPointer& target);
    LayerList layersNamedOnPasteboard(const QMimeData& pasteboard, const QString& type) const;
    void optionClickOnEye(const LayerPointer& layer);
    void markEditedWithoutUndo();
    using UndoHandler = void (ZVLayersController::*)(const QVariantMap&);
    // Registers the handler with the record on the document's undo manager
    // and names the step (a null name leaves the step's name as it is).
    void registerUndo(UndoHandler handler, const QVariantMap& record, const QString& actionName = QString());
    // Renames with undo, as the sheet and the in-place edit do; false when
    // the name is empty (which beeps).
    bool renameLayerWithUndo(const LayerPointer& layer, const QString& name);
    // The tree saved before a structure change, registered under the name.
    void registerTreeStep(const QString& actionName);
    // The one-layer form or the many-layers form, each with its group form.
    static QString nameByCount(const LayerList& layers, const char* layer, const char* layersName, const char* group,
                               const char* groups);
    void showTip(const QString& message);
    void commitSelectionContent();
    enum class StackMove { ToFront, Forward, ToBack, Backward };
    void moveSelectedLayers(StackMove move, const QString& name);
    // Merges into one layer at its place (or on top, keeping the sources),
    // registering the record first when it has one.
    LayerPointer mergeLayersRegistering(const LayerList& layers, bool keepSources, const QVariantMap& record);
    bool mergeWithRecord(const LayerList& layers, bool keepSources);
    void convertTextLayers(const LayerList& layers);
    void insertNewLayer(const LayerPointer& layer, const QString& layerName, const QString& actionName, bool redraw);
    // The record of the link sets among the list, for undoing the removal
    // of `removed`.
    static QVariantMap linkRecord(const LayerList& list, const LayerList& removed);
    void selectBlendingModeStepping(int step);
    void imageChanged();
    void redrawList();
    void setSelectedLayersMasksVisible(bool show);
    void refreshLinkButton();
    void saveStateOfShownDocument();
    void showDocument(ZVDocument* document, ZVDrawWindowController* controller);
    IMMagickWand* magickWand() const;
    bool isShown(const QString& uniqueID) const;
    static LayerPointer first(const LayerList& layers) { return layers.empty() ? nullptr : layers.front(); }

    ZVDocument* m_mainDocument = nullptr;                 // not owned; cleared when it goes
    QPointer<QObject> m_mainController;                     // a ZVDrawWindowController
    UmbraPanel* m_window = nullptr;                         // owned
    ZVLayersOutlineView* m_outlineView = nullptr;           // owned by the window
    UmbraPopUpButton* m_blendsPopUp = nullptr;
    UmbraSlider* m_opacitySlider = nullptr;
    UmbraTextField* m_opacityTextField = nullptr;
    ZVLayersButton* m_removeLayerButton = nullptr;
    ZVLayersButton* m_linkLayersButton = nullptr;
    ZVLayersButton* m_addLayerButton = nullptr;
    ZVLayersButton* m_preserveTransparencyButton = nullptr;

    std::map<QString, QString> m_scrollPositions;
    std::map<QString, QList<qint64>> m_selectedIndexes;
    std::map<QString, std::shared_ptr<ZVLayersOutlineViewExpansionState>> m_outlineViewExpansionStates;
    std::map<QString, QString> m_selectedLayersUUIDs;

    // What opened files brought, by document.
    struct FileState {
        std::optional<QList<qint64>> selection;
        std::optional<platform::Rect> visibleRect;
        ExpansionStates expansionStates;
    };
    std::map<QString, FileState> m_stateAfterOpen;

    UmbraSheet* m_layerNameWindow = nullptr;              // owned by the palette window
    UmbraTextField* m_layerNameField = nullptr;
    // A press on the opacity slider has begun a gesture whose first change
    // takes the undo step.
    bool m_opacityGesturePending = false;
    std::unique_ptr<QObject> m_opacityGestureWatcher;
    std::unique_ptr<QObject> m_sheetPlacement;

    bool m_isMouseDownOnMask = false;
    int m_mouseDownOnMaskRow = -1;
    bool m_optKeyOnMouseDown = false;
    bool m_shiftKeyOnMouseDown = false;
    // Per document: layer unique ID -> visibility before the solo.
    std::map<QString, std::map<QString, bool>> m_optionClickVisibilityInfo;
    // A press on the eye or the mask link, followed until the release.
    struct RowTracking {
        enum class Part { None, Eye, MaskLink } part = Part::None;
        std::weak_ptr<IMBaseLayer> layer;
        int row = -1;
        QRectF area;
    };
    RowTracking m_tracking;
    bool m_TT_ignoreCommitEditingOnSelectionChange = false;
    // The pixels of the last quick open, until a layer is made of them.
    std::shared_ptr<ZVImageBuffer> m_dragAndDropBuffer;
    std::vector<platform::NotificationCenter::Token> m_observers;
};
