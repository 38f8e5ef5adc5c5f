/*
 * Declares the layers palette's implementation of the shell's ZVShellLayers interface, so that
 * callers in the shell can work through the base class alone. The class declares no data members,
 * so what it reports has to come from state kept elsewhere. The const methods answer questions,
 * while the commands are not const.
 */
#pragma once

// What the application shell asks of the layers palette: its queries, the
// keys for the next and previous layer and blend mode, and the Layer menu's
// commands of the palette.

#include "app/ZVShellServices.h"

// Each method overrides a virtual of ZVShellLayers, so a signature changed here must change there
// too, or override makes the build fail.
class ZVLayersShellService : public ZVShellLayers {
public:
    bool hasDocument() const override;
    ZVLayerList layers() const override;
    ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const override;
    ZVLayerList selectedLayersForPropertiesChanging() const override;
    std::shared_ptr<IMBaseLayer> selectedLayerForPropertiesChanging() const override;
    ZVLayerList selectedLayers() const override;
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override;
    ZVLayerList outlineRows() const override;
    bool isCurrentSelectionMaskLayer() const override;
    bool TT_selectedRowWillChangeByClickingWindowPoint(QPoint point) const override;
    bool selectedLayersPreservingTransparency() const override;
    bool isCurrentViewDoingSaveForWeb() const override;
    bool isCurrentViewDoingCrop() const override;
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override;
    QString lastSelectedLayerUUIDForDocumentWithUUID(const QString& uniqueID) const override;
    // Besides the returned group, index and selectedLayer are pointers through which further
    // results can be handed back.
    std::shared_ptr<IMGroupLayer> parentLayerForNewLayer(int* index,
                                                         std::shared_ptr<IMBaseLayer>* selectedLayer) const override;
    bool isLayerEmpty(const std::shared_ptr<IMBaseLayer>& layer, bool ignoreSelection) const override;
    void TT_setIgnoreSelectionChangeCommit(bool ignore) override;
    ZVLayerList transform_layersToTransform(bool skipTextLayers, bool skipSelectionLayers, bool skipLayerMaskLayers,
                                            bool skipQuickMaskLayers, bool skipGroups) const override;
    void loadLayers() override;
    void reloadTable() override;
    void TT_rasterizeTextLayers(const ZVLayerList& layers) override;
    void removeLayerIfCan() override;
    void selectLayers(const ZVLayerList& layers) override;
    bool selectNextVisibleLayer() override;
    bool selectPreviousVisibleLayer() override;
    bool canRemove() const override;
    bool canLink() const override;
    bool canUnlink() const override;
    // Takes the menu item itself and is not const, unlike canRemove, canLink and canUnlink, which
    // only answer.
    bool validateClippingMaskMenuItem(QAction* item) override;
    bool mergeSelectedLayersWithCopy() override;
    bool mergeVisibleLayersWithCopy() override;
    void addLayer() override;
    void togglePreserveTransparency() override;
    void selectPreviousBlendMode() override;
    void selectNextBlendMode() override;
    // The unique_ptr passes ownership of the new sheet controller to the caller, which decides how
    // long it lives.
    std::unique_ptr<ZVShellNewLayerSheet> makeNewLayerSheetController() override;
    void perform(const QString& command, int tag) override;
};
