#pragma once

// The controllers above the application shell as the shell reaches them: the
// tools controller with its text, move and gradient tools, the layers
// palette, the brushes, the gradient library, the colours, the action tips,
// the filters and sharing (Send To, the import window). Each is an interface with harmless
// answers; the executable installs the real controllers as they exist. A
// service nobody installed is "not there": the menu items that need it are
// disabled.
//
//   ZVShellService<ZVShellLayers>::install(&layersPalette);   // not owned
//   ZVShellService<ZVShellLayers>::shared().addLayer();         // the stand-in when none is installed

#include "model/ZVColor.h"

#include <QPoint>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class IMBaseLayer;
class IMGroupLayer;
class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QWidget;
class ZVDocument;
namespace platform {
class Document;
}

template <class Service>
class ZVShellService {
public:
    // Not owned; null uninstalls.
    static void install(Service* service) { slot() = service; }
    static Service* installed() { return slot(); }
    static Service& shared()
    {
        static Service standIn;
        return slot() ? *slot() : standIn;
    }

private:
    static Service*& slot()
    {
        static Service* service = nullptr;
        return service;
    }
};

using ZVLayerList = std::vector<std::shared_ptr<IMBaseLayer>>;

class ZVShellTools {
public:
    enum class ToolKind { Other, Move, Brush, Pencil, CloneStamp, OtherPainting, PaintBucket, Gradient };

    virtual ~ZVShellTools() = default;

    virtual ToolKind selectedToolKind() const { return ToolKind::Other; }
    bool selectedToolIsPainting() const;
    // A painting tool or the gradient tool.
    bool selectedToolIsBrushLike() const;
    // The tools whose options carry a blend mode.
    bool selectedToolHasBlendMode() const;

    // A transform runs in the current view's window.
    virtual bool transformIsActive() const { return false; }
    // The move tool drags a guide.
    virtual bool hasGuideBeingDragged() const { return false; }
    // Hands a modifier change to the current window's canvas; false when
    // there is no canvas.
    virtual bool canvasFlagsChanged(quint32 modifierFlags) { return false; }
    virtual void fixAutoselectLayer() {}
    virtual void restoreOldToolFromMove() {}
    virtual void saveCurrentSelectedTabSettings() {}
    virtual bool gradientOptionsSelected() const { return false; }
    virtual void selectPreviousBlendModeOfSelectedTool() {}
    virtual void selectNextBlendModeOfSelectedTool() {}

    // The gradient tool.
    virtual bool isGradientActive() const { return false; }
    // The gradient picker while it is shown: the presses and keys with the
    // widget that received them.
    virtual bool isMenuActive() const { return false; }
    virtual void menuLeftDown(QWidget* receiver, QEvent* event) {}
    // Whether the menu took the click.
    virtual bool menuRightDown(QWidget* receiver, QEvent* event) { return false; }
    virtual void menuKeyDown(QWidget* receiver, QEvent* event) {}
    virtual void removeContext() {}
    virtual void selectPreviousGradientType() {}
    virtual void selectNextGradientType() {}
    virtual void selectPreviousGradient() {}
    virtual void selectNextGradient() {}
    virtual void selectPreviousGradientBlendMode() {}
    virtual void selectNextGradientBlendMode() {}
    virtual void updateGradient() {}

    // The text tool.
    virtual void TT_Action_CommitCurrentEditingWithESC() {}
    virtual void TT_saveLastTypingAttributes() {}
    virtual bool TT_isRasterized(const std::shared_ptr<IMBaseLayer>& textLayer) const { return false; }
    // Fills a live text layer with the colour, with its undo step; false
    // when that cannot be done.
    virtual bool fillTextLayer(const std::shared_ptr<IMBaseLayer>& layer, const ZVColor::Pointer& color) { return false; }
    // The text tool takes a key with modifiers itself (only while it is the
    // selected tool); the characters ignore the modifiers but Shift.
    virtual bool TT_acceptsKeyEquivalent(quint16 keyCode, quint32 modifierFlags, const QString& characters)
    {
        return false;
    }

    // The current document's canvas.
    virtual bool hasCropInProgress() const { return false; }
    virtual bool isSaveForWebInProgress() const { return false; }
    virtual bool shouldDisableEditingMenuItems() const { return false; }
    virtual bool isSelectionDrawingDisabled() const { return false; }
    virtual void setSelectionDrawingDisabled(bool disabled) {}
    virtual bool hasSelection() const { return false; }
    virtual bool hasBitmapLayerToEdit() const { return false; }
    virtual void showFillPanel() {}
    // The mask a fill of the current layer goes through, made before fillOkAction.
    virtual void generateMaskImageFromCurrentLayer() {}
    // The one-step Edit > Fill of the current layer with the options
    // "compositeOp", "preserveTransparency", "opacity" and "color"; the mask
    // is prepared first.
    virtual void fillOkAction(const QVariantMap& options) {}
};

// The New Layer sheet a document window runs, made by the layers palette.
class ZVShellNewLayerSheet {
public:
    virtual ~ZVShellNewLayerSheet() = default;
    virtual void showNewLayerSheetForWindow(QWidget* window, ZVDocument* document) = 0;
};

class ZVShellLayers {
public:
    virtual ~ZVShellLayers() = default;

    virtual bool hasDocument() const { return false; }
    virtual ZVLayerList layers() const { return {}; }
    virtual ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const { return {}; }
    virtual ZVLayerList selectedLayersForPropertiesChanging() const { return {}; }
    virtual std::shared_ptr<IMBaseLayer> selectedLayerForPropertiesChanging() const { return nullptr; }
    // The layers selected for editing.
    virtual ZVLayerList selectedLayers() const { return {}; }
    // The same, each mask replaced by the layer it belongs to.
    virtual ZVLayerList selectedLayersForEditingWithMasksFiltered() const { return {}; }
    // The outline's rows, first row first.
    virtual ZVLayerList outlineRows() const { return {}; }
    virtual bool isCurrentSelectionMaskLayer() const { return false; }
    // A click at the point of the palette's window changes the selected layer.
    virtual bool TT_selectedRowWillChangeByClickingWindowPoint(QPoint point) const { return true; }
    virtual bool canRemove() const { return false; }
    virtual bool canLink() const { return false; }
    virtual bool canUnlink() const { return false; }
    virtual bool selectedLayersPreservingTransparency() const { return false; }
    // Sets the item's title; answers whether it is enabled.
    virtual bool validateClippingMaskMenuItem(QAction* item) { return false; }
    virtual bool isCurrentViewDoingSaveForWeb() const { return false; }
    virtual bool isCurrentViewDoingCrop() const { return false; }
    // The first of the layers selected for editing.
    virtual std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const { return nullptr; }
    // The unique ID of the layer last selected in the document, empty when none.
    virtual QString lastSelectedLayerUUIDForDocumentWithUUID(const QString& uniqueID) const { return {}; }
    // The group a new layer goes into and its index there (0 is the top),
    // and the layer of the first selected row.
    virtual std::shared_ptr<IMGroupLayer> parentLayerForNewLayer(int* index,
                                                                 std::shared_ptr<IMBaseLayer>* selectedLayer = nullptr) const
    {
        return nullptr;
    }
    // A bitmap layer without visible pixels (within the selection's bounds
    // unless told to ignore the selection).
    virtual bool isLayerEmpty(const std::shared_ptr<IMBaseLayer>& layer, bool ignoreSelection) const { return false; }
    // While set, selection changes do not end a text edit.
    virtual void TT_setIgnoreSelectionChangeCommit(bool ignore) {}
    // The layers a transform would act on.
    virtual ZVLayerList transform_layersToTransform(bool skipTextLayers, bool skipSelectionLayers,
                                                    bool skipLayerMaskLayers, bool skipQuickMaskLayers,
                                                    bool skipGroups) const
    {
        return {};
    }

    virtual void loadLayers() {}
    virtual void reloadTable() {}
    // Converts the text layers into pixels, as a step of its own.
    virtual void TT_rasterizeTextLayers(const ZVLayerList& layers) {}
    // Removes the selected layers unless that would leave none at the top.
    virtual void removeLayerIfCan() {}
    virtual void selectLayers(const ZVLayerList& layers) {}
    virtual bool mergeSelectedLayersWithCopy() { return false; }
    virtual bool mergeVisibleLayersWithCopy() { return false; }
    virtual void addLayer() {}
    virtual void togglePreserveTransparency() {}
    virtual void selectPreviousBlendMode() {}
    virtual void selectNextBlendMode() {}
    virtual bool selectNextVisibleLayer() { return false; }
    virtual bool selectPreviousVisibleLayer() { return false; }

    // A new New Layer sheet controller for a window controller to keep;
    // null when there is no palette.
    virtual std::unique_ptr<ZVShellNewLayerSheet> makeNewLayerSheetController() { return nullptr; }

    // The Layer menu's commands, by their action names ("newGroupLayer:",
    // "showSelectedLayersMasks"...), with the menu item's tag.
    virtual void perform(const QString& command, int tag) {}
};

class ZVShellBrushes {
public:
    virtual ~ZVShellBrushes() = default;
    virtual bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) { return false; }
    virtual bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                                bool createNewCollections)
    {
        return false;
    }
    virtual void decreaseCurrentBrushSize() {}
    virtual void increaseCurrentBrushSize() {}
    virtual void decreaseCurrentBrushHardness() {}
    virtual void increaseCurrentBrushHardness() {}
    virtual void selectPrevBrush() {}
    virtual void selectNextBrush() {}
    // Quitting cancels an open brush editor sheet first.
    virtual void closeBrushEditorIfOpened() {}
    // At termination.
    virtual void saveBrushes() {}
};

class ZVShellGradientLibrary {
public:
    virtual ~ZVShellGradientLibrary() = default;
    virtual bool importGradientsFromFile(const QString& path, int index, bool createNewCollections) { return false; }
};

class ZVShellColors {
public:
    virtual ~ZVShellColors() = default;
    virtual ZVColor::Pointer foregroundColor() const { return ZVColor::colorWithRed(0, 0, 0, 1); }
    virtual ZVColor::Pointer backgroundColor() const { return ZVColor::colorWithRed(1, 1, 1, 1); }
    // Writes the swatches.
    virtual void save() {}
};

class ZVShellActionTips {
public:
    virtual ~ZVShellActionTips() = default;
    virtual void startAnimationWithZVDocument(platform::Document* document, const QString& message) {}
};

class ZVShellFilters {
public:
    virtual ~ZVShellFilters() = default;
    // The Filters menu gets its items from the filters controller.
    virtual void becomeDelegateOfFiltersMenu(QMenu* menu) {}
    virtual void applyLastFilterInfo(const QVariantMap& info, const QString& managerClass) {}
    // Opens or applies a filter or adjustment on the main document by its
    // menu action ("image_newReplaceColor:", "filter_generator_noise:"...).
    virtual void perform(const QString& action) {}
    // Whether an item that targets the filters controller is enabled now.
    virtual bool validateMenuItem(QAction* item) { return true; }
};

class ZVShellWindows {
public:
    virtual ~ZVShellWindows() = default;
    // Every open document, in the document controller's order, takes the
    // ruler unit code (0 pixels to 6 percent) and redraws both rulers' marks.
    virtual void setRulersUnitOfOpenDocuments(int unitCode) {}
    // Commits text editing of the main document window.
    virtual void finalizeTextOperationIfNeeded() {}
    // The rulers of the current canvas, when shown, are drawn again.
    virtual void setRulersNeedDisplay() {}
    // A command of the document window or its canvas by its action name
    // ("zoomIn:"...), with the menu item's tag.
    virtual void perform(const QString& command, int tag = 0) {}
    // Whether the document window and its canvas take the item of the tag
    // (in the submenu of the item tagged parentTag) now, with the title the
    // canvas gives it (left empty when the item keeps its own).
    virtual bool validateMenuItem(int tag, QString* title, int parentTag = 0) { return true; }
    // The check mark validation gives the item of the tag; none leaves it unchecked.
    virtual std::optional<bool> isMenuItemChecked(int tag) { return std::nullopt; }
    // Asked before the main menu's key equivalents: whether the key window,
    // when it is a document window, performed a command for the key.
    virtual bool performKeyEquivalent(QWidget* receiver, const QKeyEvent& event) { return false; }
};

// File > Send To of one document window: the items are told apart by their
// tags (0 Mail, 2 Flickr...).
class ZVShellSendTo {
public:
    virtual ~ZVShellSendTo() = default;
    // Starts the service of the tag on the document; other tags do nothing.
    virtual void runForTag(int tag, ZVDocument* document) = 0;
    // Whether the item of the tag can start its service now.
    virtual bool canRunTag(int tag) const = 0;
};

class ZVShellSharing {
public:
    virtual ~ZVShellSharing() = default;
    // A new Send To controller for a window controller to keep; null when
    // sharing is not installed.
    virtual std::unique_ptr<ZVShellSendTo> makeSendToController() { return nullptr; }
    // The photo browser palette is loaded, is key and edits text.
    virtual bool isTypingInPhotoBrowser() const { return false; }
    // File > Import: the window that takes pictures in from cameras and scanners.
    virtual void showImport() {}
    // At quit: the import devices are closed and their libraries ended.
    virtual void applicationWillTerminate() {}
};
