#pragma once

// What the image model asks of the parts of the editor built above it: the
// renderer, the selection model, the canvas view and its window controller,
// the colour-management controller and the layers palette. Each is an
// interface here; the renderer, the tools, the document, the windows and the
// layers palette implement them, and the model's tests use small stand-ins.

#include "ci/ColorSpace.h"
#include "ci/Image.h"
#include "model/IMBaseLayer.h"
#include "model/IMSelectionServices.h"
#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class IMMagickWand;
class ZVDocumentUndo;

using IMLayerList = std::vector<IMBaseLayer::Pointer>;

// The renderer made for each image model.
class IMMagickWandRenderer {
public:
    virtual ~IMMagickWandRenderer() = default;

    // Sent by the model's teardown: empties the caches and forgets the model.
    virtual void willDeallocIMMagickWand(IMMagickWand* magickWand) = 0;
    // The composite of the layers (the model's redraw objects); may be null.
    virtual ci::Image _redrawnLayers(const IMLayerList& layers, bool isMergeOperation) = 0;
    // The temporary layer drawn above all others, or none.
    virtual IMBaseLayer::Pointer overlayLayer() const = 0;
    virtual void setOverlayLayer(IMBaseLayer::Pointer layer) = 0;

    // What commits, merges and read-backs ask; a renderer that draws
    // nothing into memory keeps these defaults (no image).

    // Bracket every render into memory.
    virtual void prepareForRenderingToPixels() {}
    virtual void doneRenderingToPixels() {}
    // One layer for a canvas rectangle at a zoom, up to a placement of its
    // chain (10: the finished image), placed in Core Image space.
    virtual ci::Image imageForLayerVisibleRect(const IMBaseLayer::Pointer& layer, const platform::Rect& visibleRect,
                                               float zoom, std::int32_t returnForPlacement)
    {
        return {};
    }
    // The composite of every visible layer for a canvas rectangle at zoom 1.
    virtual ci::Image imageForRenderingRect(const platform::Rect& rect) { return {}; }
    // The same without what only the view shows (the quick-mask tint, the
    // overlay layer): what merges, saves and prints are made of.
    virtual ci::Image documentImageForRenderingRect(const platform::Rect& rect) { return imageForRenderingRect(rect); }
    // The same for a merge: the given bases shape the layers clipped to
    // them and show none of their own pixels.
    virtual ci::Image mergeImageForRenderingRect(const platform::Rect& rect,
                                                 const std::unordered_set<const IMBaseLayer*>& basesForTheirClipOnly)
    {
        return documentImageForRenderingRect(rect);
    }
    virtual ci::Image imageOfLayer(const IMBaseLayer::Pointer& layer) { return {}; }
    virtual void clearCache() {}
    virtual void removeCacheForUUID(const QString& uuid) {}
};

// The document window's controller.
class IMMagickWandWindowController {
public:
    virtual ~IMMagickWandWindowController() = default;

    // The document's undo side (its undoManager is the manager in charge).
    virtual ZVDocumentUndo* document() const = 0;
    // Redraws the canvas.
    virtual void imageChanged(const void* sender) = 0;
};

// The canvas view that shows the model.
class IMMagickWandView {
public:
    virtual ~IMMagickWandView() = default;

    virtual void didRedrawImage() = 0;
    // Not owned; none while the view is not in a document window.
    virtual IMMagickWandWindowController* zvWindowController() const = 0;
};

// The document's colour-profile controller.
class IMMagickWandColorSyncController {
public:
    virtual ~IMMagickWandColorSyncController() = default;

    // The colour space of the profile in force; null without one.
    virtual ci::ColorSpace embeddedProfileColorSpace() const = 0;
    // The colour space of the display the document is shown on; null when
    // unknown (the display is then taken as sRGB).
    virtual ci::ColorSpace displayProfileColorSpace() const { return {}; }
};

// Which rows of the layers palette were expanded; restores once.
class IMLayersOutlineViewExpansionState {
public:
    virtual ~IMLayersOutlineViewExpansionState() = default;
    virtual void restoreExpansionState() = 0;
};

// The layers palette, installed by the palette once it exists.
class IMMagickWandLayersPalette {
public:
    virtual ~IMMagickWandLayersPalette() = default;

    // The installed palette (not owned), or none.
    static IMMagickWandLayersPalette* shared();
    static void setShared(IMMagickWandLayersPalette* palette);

    // The layers selected for property changes, when the palette gives them.
    virtual std::optional<IMLayerList> selectedLayersForPropertiesChanging() = 0;
    // A new expansion state of the outline, when the palette gives one.
    virtual std::shared_ptr<IMLayersOutlineViewExpansionState> outlineViewItemsExpansionState() = 0;
    virtual void reloadTable() = 0;
    // Refreshes the thumbnails of the layers (none: of all rows) when the
    // palette is visible, or else those of the masks palette.
    virtual void updateThumbnailOfLayersIfExists(const IMLayerList* layers) = 0;
    virtual void selectLayers(const IMLayerList& layers) = 0;
    // The layer the Edit commands work on; none when the palette gives none.
    virtual std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const { return nullptr; }
    // Scrolls the outline view to its selected row.
    virtual void scrollSelectedRowToVisible() = 0;

    // The layers and all their descendants, in order, each group followed
    // by its own flat list; none for no layers.
    static std::optional<IMLayerList> flatListOfAllSublayersFromLayers(const IMLayerList& layers);
};

// The masks palette, installed by the palette once it exists.
class IMMagickWandMasksPalette {
public:
    virtual ~IMMagickWandMasksPalette() = default;

    // The installed palette (not owned), or none.
    static IMMagickWandMasksPalette* shared();
    static void setShared(IMMagickWandMasksPalette* palette);

    // Reloads the list from the document's saved masks.
    virtual void loadMasks() = 0;
    // Redraws the masks' thumbnails (none: of all rows).
    virtual void updateThumbnailOfMasks(const IMLayerList* layers) {}
};
