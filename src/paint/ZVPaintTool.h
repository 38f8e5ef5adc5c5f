#pragma once

// ZVPaintTool: the base of the painting tools. A press makes a painting
// surface over the region that may be painted, wraps it in a "Brush Layer"
// that a layer editor blends over the edited layer, and lays the first dab.
// Every pointer event of the press is queued as a sample on the main thread;
// a stroke thread drains the queue 60 times a second, smooths the path and
// drives a private copy of the current brush into the surface. A main-thread
// timer redraws what changed. The release stops the thread, paints what is
// left unsmoothed and commits the surface into the layer with one undo step.
// A canvas that goes before the release ends the stroke with no commit.
//
// Subclasses change the look through the hooks (blendFilter, opacity,
// isPencilMode, clipSurfaceRectToLayer...).
//
// Locks, always entered in these orders: tool lock (recursive), then queue
// lock; tool lock, then draw lock, then timer lock; tool lock, then timer
// lock, then draw lock. The draw lock is held per sample and around each
// redraw.

#include "ci/Filter.h"
#include "ci/Image.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVPaintingBrush.h"
#include "paint/ZVPaintingSurface.h"
#include "tools/ZVTool.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class IMBitmapLayer;

// One pointer event of a stroke as it was queued.
struct ZVPaintSample {
    // Seconds on the tool's clock when the sample was queued.
    double timestamp = 0;
    double pressure = 1;
    quint32 flags = 0;
    // Recorded, not used.
    double rotation = 0;
    // Global position, y down.
    QPointF point;
    // Canvas pixels (y down), made from point on the main thread.
    platform::Point canvasPoint;
};

class ZVPaintTool : public ZVTool {
    ZV_TOOL_CLASS(ZVPaintTool, ZVTool)

public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    ZVPaintTool();
    ~ZVPaintTool() override;

    // Hooks.
    virtual std::shared_ptr<ci::Filter> blendFilter();
    virtual ci::Image blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage);
    virtual float opaqueMultiplier() { return 1.0f; }
    virtual int opacity() { return 100; }
    virtual bool isPencilMode() { return false; }
    virtual bool clipSurfaceRectToLayer() { return false; }
    virtual void setupLayerEditor(ZVLayerEditor& editor) {}
    virtual void prepareForDrawing() {}
    virtual void prepareForMouseUp() {}
    virtual void cleanupAfterMouseUp() {}
    virtual QString undoString();
    virtual platform::Rect roiForSourceLayer(const std::shared_ptr<IMBitmapLayer>& layer,
                                             const platform::Rect& currentRect)
    {
        return currentRect;
    }

    // The tool interface.
    bool wantsToHandleOutsideEvents() override { return true; }
    bool supportsCanvasEditing() override { return true; }
    bool hasContextualMenuForView(ZVView&) override { return true; }
    // No menu: pops the brushes HUD this far left of the pointer.
    static constexpr int hudOffset = 10;
    QMenu* contextualMenuForView(ZVView& view) override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QCursor cursorForView(ZVView& view) override;
    void performDoubleClickAction() override;
    void tabletProximity(const ZVViewEvent& event, ZVView& view) override;

    virtual bool canPaintOnLayer(const std::shared_ptr<IMBitmapLayer>& layer);
    ci::Image blendDrawLayerOfEditor(const ci::Image& originalImage, const ci::Image& editorImage);
    static std::unique_ptr<ZVPaintingSurface> cleanSurfaceForDrawingWithSize(platform::Size size);
    // Degrees clockwise from up: 0 up the canvas, 90 right, ±180 down.
    static float angleBetweenCurrentPoint(platform::Point current, platform::Point last);
    // The eight points, t = 0 to 0.7, of the cubic from p0 to p2 whose two
    // control points both lie at p1.
    static std::array<platform::Point, 8> smoothedSubSteps(platform::Point p0, platform::Point p1, platform::Point p2);
    // Global position (y down) → canvas pixels (y down). Main thread.
    static platform::Point viewPointFromCGEventPoint(QPointF global, const ZVView& view);

    // The samples. A sample made from a canvas event has the canvas point
    // and the clock's time; one added directly is taken as given.
    void addEventToQueue(const ZVPaintSample& sample);
    ZVPaintSample sampleFromEvent(const ZVViewEvent& event, const ZVView& view) const;
    void paintCurrentQueue() { paintCurrentQueueWithSmooth(true); }
    void paintCurrentQueueWithSmooth(bool smooth);
    void _redrawPainting();

    // Tests: the clock (steady by default) and whether the stroke thread
    // runs (without it the queue is drained only when asked).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    double now() const { return m_clock(); }
    void setRunsStrokeThread(bool runs) { m_runsStrokeThread = runs; }

    // The stroke, while one runs.
    bool canPaint() const { return m_canPaint; }
    bool isStrokeThreadRunning() const { return m_strokeThread.joinable(); }
    bool hasDoneCheckPending() const;
    bool hasActiveTimers() const { return m_repaintTimer.isActive() || m_doneCheckTimer.isActive(); }
    const ZVPaintingSurface* surface() const { return m_surface.get(); }
    const ZVPaintingBrush::Pointer& brush() const { return m_brush; }
    const platform::Rect& surfaceRect() const { return m_surfaceRect; }
    const platform::Rect& dirtyRectUnion() const { return m_dirtyRectUnion; }
    platform::Point lastStrokePoint() const { return m_lastStrokePoint; }
    int straightLineState() const { return m_straightLineState; }

    // The pen's two ends: 0 initial, 1 the eraser end took over, 2 the pen
    // tip gave it back.
    static int penEndState();
    static void resetPenEndState();

protected:
    // The stroke's private brush: a copy of the brush controller's.
    virtual ZVPaintingBrush::Pointer brushForStroke();
    ZVView* strokeView() const;
    // The stroke's document, reached through its canvas: none once the
    // canvas is gone.
    IMMagickWand* strokeModel() const;

private:
    void processEvent(const ZVPaintSample& sample, bool smooth);
    void processEventDoneCheck();
    std::vector<ZVPaintSample> flushEventsFromQueue();
    void flushAndRedrawEvents();
    void startStrokeThread();
    void _stopStrokeThread();
    void _strokeThread();
    void armDoneCheck(const ZVPaintSample& sample);
    void cancelDoneCheck();
    void strokeTo(platform::Point point, float pressure, double dTime);
    platform::Point heldPoint(platform::Point point, quint32 flags) const;
    // The canvas went with the button held: no release will come, so the
    // stroke stops where it is and nothing is committed.
    void abandonStroke();
    void endStroke(bool committed);

    Clock m_clock;
    bool m_runsStrokeThread = true;

    std::shared_ptr<IMBitmapLayer> m_drawLayer;
    std::unique_ptr<ZVPaintingSurface> m_surface;
    ZVPaintingBrush::Pointer m_brush;
    std::shared_ptr<IMBitmapLayer> m_brushLayer;
    ZVLayerEditor::Pointer m_editor;
    platform::Rect m_dirtyRectUnion = platform::zeroRect;
    platform::Rect m_surfaceRect = platform::zeroRect;
    double m_interval = 0;
    std::mutex m_drawLock;
    bool m_hasSelection = false;
    bool m_canPaint = false;
    // Cleared when the canvas goes, which also abandons the stroke.
    QPointer<ZVView> m_view;
    QMetaObject::Connection m_viewGoneConnection;
    platform::Point m_strokeList[3];
    std::mutex m_queueLock;
    std::vector<ZVPaintSample> m_eventsQueue;
    bool m_queueOpen = false;
    QTimer m_repaintTimer;
    platform::Point m_lastStrokePoint;
    std::optional<QCursor> m_cachedCursor;
    int m_straightLineState = 0;
    platform::Point m_straightLineHoldPoint;
    float m_mouseDownPressure = 1;
    bool m_compressedEvents = false;

    // The stroke thread.
    std::recursive_mutex m_toolLock;
    std::thread m_strokeThread;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stopStrokeThread = false;

    // The done-check: the sample to finish the path with, armed by the
    // stroke thread through queued calls to the main thread.
    mutable std::recursive_mutex m_timerLock;
    std::optional<ZVPaintSample> m_doneCheckSample;
    std::uint64_t m_doneCheckGeneration = 0;
    QTimer m_doneCheckTimer;
    // Lives on the main thread; receives the queued calls.
    QObject m_mainThreadContext;
};
