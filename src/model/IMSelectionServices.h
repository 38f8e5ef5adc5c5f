#pragma once

// The document's selection as the image model, its layers, its undo holders
// and the renderer use it: an 8-bit mask (255 = fully selected) kept
// bottom-up with its own size and offset in image points (y up). The tools'
// ZVSelectionController implements it; the image model owns one and hands it
// out as selectionController().
//
//   IMSelectionServices* selection = magickWand->selectionController();
//   if (selection && selection->hasSelection()) {
//       auto bytes = selection->getMaskRegion(selection->_localSelectionRect()); // top row first
//       auto layer = selection->selectionLayer();   // the mask as pixels, cached
//   }
//
// A change made from outside the selection model is bracketed by
// willChangeSelection() and selectionChanged(). Main thread only.

#include "platform/Geometry.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class IMBaseLayer;
class IMBitmapLayer;
class IMMagickWand;
class IMSelectionLayer;
class IMSelectionMoveLayer;

class IMSelectionServices : public std::enable_shared_from_this<IMSelectionServices> {
public:
    // The combine modes shared by the selection model and the tools.
    enum Mode : std::int32_t { kModeNew = 0, kModeAdd = 1, kModeSubtract = 2, kModeIntersect = 3 };

    virtual ~IMSelectionServices() = default;

    // The model that owns the selection (not owned); none when the model
    // goes, which also lets the saved Reselect states go.
    virtual void setMagickWand(IMMagickWand* magickWand) = 0;
    // A new canvas size empties the selection and keeps it for Reselect.
    virtual void setImageSize(platform::Size size) = 0;
    // The size last set; none for a model that keeps no size.
    virtual platform::Size imageSize() const { return {}; }

    // Reading.

    // Some mask byte is 64 or more.
    virtual bool hasSelection() const = 0;
    // The bounds of the non-zero bytes in flipped image coordinates (y down).
    virtual platform::Rect selectionRectInViewCoordinates() const = 0;
    // The bounds of the non-zero bytes within the mask, rows counted from
    // the bottom; the zero rectangle without a selection.
    virtual platform::Rect _localSelectionRect() const = 0;
    // The bytes over a rectangle in mask coordinates, top row first (the
    // row order of layer pixels), each 255 − value when inverting. The
    // answer always holds width × height bytes; outside the mask they are 0
    // (255 inverted).
    virtual std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool invert = false) const = 0;
    // The offset with the size.
    virtual platform::Rect maskRect() const = 0;
    // Width × height bytes, row after row from the bottom.
    virtual const std::uint8_t* mask() const = 0;
    // The edge list as records of 24 bytes; empty without a selection.
    virtual QByteArray _edgesData() const = 0;

    // The selection as a mask layer ("Selection Layer", all four bytes of a
    // pixel the selection value, edge type 1, at the selection's bounds),
    // built on the first call after a change; none without a selection.
    virtual std::shared_ptr<IMSelectionLayer> selectionLayer() = 0;
    virtual bool _selectionLayerExists() const = 0;
    virtual void _clearSelectionLayer() = 0;

    // Changing.

    // The empty selection: one zero byte at (0, 0).
    virtual void _clearCurrentArray() = 0;
    // A saved mask back at the rectangle's offset; edge data that is not a
    // whole number of records is computed anew. False, with the selection
    // unchanged, when the data does not hold width × height bytes.
    virtual bool restoreSelectionFromData(const QByteArray& data, const platform::Rect& selectionRect,
                                          const QByteArray& edgesData) = 0;
    // Combines an 8-bit map (top row first, rect.width bytes a row) over a
    // rectangle in flipped image coordinates; the bytes stay the caller's.
    virtual void selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect, std::int32_t mode,
                              bool registerUndo) = 0;
    // Empties the selection as one undo step "Deselect".
    virtual void deselect() = 0;
    // The Select menu's commands, each its own undo step; a model without
    // them does nothing.
    virtual void selectAll() {}
    virtual void invertSelection() {}
    // A selection emptied earlier can come back.
    virtual bool canReselect() const { return false; }
    virtual void reselect() {}
    virtual void willChangeSelection() = 0;
    // Announces a change ("ZVSelectionChanged") and drops the selection layer.
    virtual void selectionChanged() = 0;

    // The outline on the canvas.

    virtual void setNeedsDisplaySelection() = 0;
    virtual void setSelectionDrawingDisabled(bool disabled) = 0;

    // Floating content of a selection being moved.

    virtual bool hasSelectionContent() const = 0;
    virtual std::shared_ptr<IMSelectionMoveLayer> selectionContentLayer() const = 0;
    // Composites the content back into its layer as "Commit Selection";
    // nothing while none floats.
    virtual void endSelectionContentMove() = 0;
    virtual void endSelectionContentMoveWithCompositing(bool compositing, bool registerUndo) = 0;
    // The layer the floating content is attached to; none while none floats.
    virtual std::shared_ptr<IMBitmapLayer> _layerWithSelectionContentLayerAttached() const { return nullptr; }
};
