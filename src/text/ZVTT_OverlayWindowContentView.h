#pragma once

// ZVTT_OverlayWindowContentView: the transparent layer over the visible part
// of a canvas while a text layer is edited there. It draws the dashed frame
// of the edited box with its knobs (or the rectangle being dragged out for
// a new box) and the caret; it takes no mouse events and no focus.
//
// Its own coordinates are y up, from its bottom-left corner, as the canvas's
// are; they are turned into the widget's y-down pixels once, where drawing
// starts.
//
// Main thread only.

#include "platform/Geometry.h"

#include <QImage>
#include <QWidget>

#include <functional>

class ZVView;

class ZVTT_OverlayWindowContentView : public QWidget {
public:
    // The frame to draw (top-down image coordinates, zero for none) and
    // whether it has knobs.
    using FrameSource = std::function<platform::Rect(bool* needControlPoints)>;

    // Over `canvas`, inside `parent` (the clip view's widget).
    ZVTT_OverlayWindowContentView(ZVView& canvas, QWidget* parent, FrameSource frameSource);

    // The knob image, drawn by our code; placed by the fixed offset 6.
    static const QImage& controlPointImage();

    // Whether the caret may be drawn now, from the selected tool and the
    // layers selected for editing; redraws when that or the frame's place
    // changed since the last drawing.
    void TT_displayWithZoom(float zoom, bool editedLayerAloneSelected);
    void TT_resetDrawParams()
    {
        m_layerEditing = false;
        m_shown = false;
    }
    bool TT_layerEditing() const { return m_layerEditing; }
    // Keeps the caret image for the next drawing, which draws it once over
    // where the last one was; none clears nothing while an image waits.
    void TT_drawInsertationPointImage(const QImage& image, platform::Point baseOrigin);
    const QImage& TT_insertationPointImage() const { return m_insertationPointImage; }
    platform::Point TT_insertationPointImageOrigin() const { return m_insertationPointImageOrigin; }

    // A base point (image pixels, y up) into this view's coordinates.
    platform::Point TT_convertZVViewPointIntoLocal(platform::Point basePoint) const;
    // Top-down to bottom-up in the canvas's base size.
    static platform::Rect TT_flipRect(const platform::Rect& rect, const ZVView& view);
    static float TT_distanceFromPoint(platform::Point a, platform::Point b);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBoxFrame(QPainter& painter);
    // What the frame and its knobs cover, in the widget's pixels; empty without one.
    QRect frameArea() const;
    // Local y-up to the widget's pixels.
    QPointF widgetPoint(platform::Point local) const { return {local.x, height() - local.y}; }

    ZVView& m_canvas;
    FrameSource m_frameSource;
    bool m_layerEditing = false;
    QImage m_insertationPointImage;
    platform::Point m_insertationPointImageOrigin;
    // What the last drawing showed: the frame's area and the caret's.
    bool m_shown = false;
    bool m_shownLayerEditing = false;
    QRect m_shownFrameArea;
    QRect m_caretArea;
};
