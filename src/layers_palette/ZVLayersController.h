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
class IMMagickWand;
class QLabel;
class QWidget;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSlider;
class UmbraTextField;
class ZVDocument;
class ZVDrawWindowController;
class ZVLayersButton;
class ZVLayersOutlineViewExpansionState;

class ZVLayersController final : public ZVLayersOutlineDataSource,
                                 public IMMagickWandLayersPalette,
                                 public ZVDocumentLayersPalette {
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
    static bool areAllLayersInArrayGroupLayers(const LayerList& layers);
    static std::optional<LayerList> flatListOfAllSublayersFromLayers(const std::optional<LayerList>& layers);
    void TT_setIgnoreSelectionChangeCommit(bool ignore) { m_TT_ignoreCommitEditingOnSelectionChange = ignore; }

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

private:
    ZVLayersController();
    void buildWindow();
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

    bool m_isMouseDownOnMask = false;
    bool m_TT_ignoreCommitEditingOnSelectionChange = false;
    std::vector<platform::NotificationCenter::Token> m_observers;
};
