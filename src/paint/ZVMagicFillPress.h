#pragma once

// ZVMagicFillPress: one press of a drag-to-set-tolerance fill, as the paint
// bucket and the magic eraser make it. The press starts a flood fill of the
// layer at tolerance 0 and opens the tolerance overlay; every drag sets the
// tolerance to the screen distance from the click (0 to 255), shows it in the
// info label and refills; the release waits for the last fill and commits it.
//
// Each result is handed from the fill's worker to the main thread without
// waiting, and only there dressed (by the tool's dress, from what the tool
// copied at the press) and attached to the edited layer's editor. Results
// that reach the main thread after the release, or that belong to an earlier
// press, are dropped: they would otherwise land on the next press's editor.
//
//   m_press.begin(view, screenPoint, layer, editor, fillRect, dress);
//   m_press.drag(point, screenPoint, view);
//   m_press.end(undoName);                    // commits, then detaches
//
// Main thread only, except the delegate call.

#include "tools/ZVFloodFill.h"
#include "tools/_ZVPaintBucketOverlayView.h"

#include "model/ZVLayerEditor.h"
#include "platform/Geometry.h"

#include <QPointF>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class IMBitmapLayer;
class ZVTool;
class ZVView;

class ZVMagicFillPress : public ZVFloodFillDelegate {
public:
    // Gives the result layer its colouring editor, opacity and blend; on the
    // main thread, with the tolerance of the fill that made it.
    using Dress = std::function<void(IMBitmapLayer& result, int tolerance)>;

    ZVMagicFillPress();
    ~ZVMagicFillPress() override;
    ZVMagicFillPress(const ZVMagicFillPress&) = delete;
    ZVMagicFillPress& operator=(const ZVMagicFillPress&) = delete;

    // The editor is attached to the layer here; the point is the click in
    // view coordinates and the screen point where the overlay is centred.
    void begin(ZVView& view, platform::Point point, QPointF screenPoint, std::shared_ptr<IMBitmapLayer> layer,
               ZVLayerEditor::Pointer editor, platform::Rect fillRect, Dress dress);
    void drag(platform::Point point, QPointF screenPoint, ZVView& view);
    // Commits the last result, if any, under the undo name, then detaches the
    // editor, refreshes the layer's thumbnail and tells the window. Answers
    // the rectangle committed, or the zero rectangle.
    platform::Rect end(const QString& undoName);
    bool isActive() const { return bool(m_fill); }

    // The layer selected for editing, when a press may fill it: none for no
    // layer, no image model, or an opacity that is 0 once scaled to a byte;
    // a text layer beeps through the tool's controller.
    static std::shared_ptr<IMBitmapLayer> layerForPress(ZVTool& tool, const ZVView& view, double opacityPercent);
    // The options a press copies are read there, and results dressed there.
    static bool isMainThread();
    // "Tolerance: 39%" for 100: the label's percentage of the tolerance.
    static QString toleranceLabel(int tolerance);

    const std::shared_ptr<IMBitmapLayer>& layer() const { return m_layer; }
    platform::Rect fillRect() const { return m_fillRect; }
    _ZVPaintBucketOverlayView* overlayView() const { return m_overlay; }
    ZVFloodFill* floodFill() const { return m_fill.get(); }
    // The result the editor shows, or none.
    std::shared_ptr<IMBitmapLayer> shownResult() const;

    // Tests: called with every fill a press makes, before its first fill.
    static void setFillMadeHookForTesting(std::function<void(ZVFloodFill&)> hook);

    void floodFill(ZVFloodFill* floodFill, std::shared_ptr<IMBitmapLayer> didFill, int tolerance) override;

private:
    void show(std::uint64_t press, std::shared_ptr<IMBitmapLayer> result, int tolerance);
    void redrawFlippedRect(const platform::Rect& rect) const;
    void closeOverlay();

    std::shared_ptr<IMBitmapLayer> m_layer;
    ZVLayerEditor::Pointer m_editor;
    std::unique_ptr<ZVFloodFill> m_fill;
    platform::Rect m_fillRect = platform::zeroRect;
    platform::Point m_toleranceStartPoint;
    platform::Rect m_shownRect = platform::zeroRect;
    Dress m_dress;
    QPointer<ZVView> m_view;
    QPointer<_ZVPaintBucketOverlayView> m_overlay;
    // Which press a hand-over belongs to; read by the workers.
    std::atomic<std::uint64_t> m_press{0};
    // Cleared when the press object goes, so late hand-overs do nothing.
    std::shared_ptr<ZVMagicFillPress*> m_alive;
};
