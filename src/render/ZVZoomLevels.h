#pragma once

// The zoom levels of the canvas and the one place a stepped zoom is applied
// to a canvas view. The canvas's zoom commands, its wheel zoom and the zoom
// and hand tools' sliders all go through here:
//
//   float next = ZVZoomLevels::_normalizedValue(ZVZoomLevels::closestZoomInValue(view.zoom()));
//   ZVZoomLevels::sharedInstance()._actuallyZoomView(view, next, clickPoint, fullscreenPoint);
//
// A zoom is a single-precision factor, 1 being 100 %. Every comparison and
// rounding here is in single precision, halves away from zero.
//
// Applying a zoom switches the renderer's zoom-cache check off and schedules
// one full redraw 0.2 s after the last zoom change, so that rapid zooming
// stays fluid. Main thread only.

#include "platform/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>

class ZVView;

class ZVZoomLevels : public QObject {
    Q_OBJECT

public:
    // Posted after every applied zoom, with the notifying object as object.
    static inline const QString viewDidZoomNotificationName = QStringLiteral("ZVViewDidZoom");

    static constexpr int kLevelCount = 28;
    static constexpr int kSliderPositionCount = 122;
    // Sliders have 121 tick marks over positions 0 ... 121.
    static constexpr int kSliderTickCount = 121;

    static ZVZoomLevels& sharedInstance();

    // The 28 levels, largest first: entry 0 is the maximum, the last the minimum.
    static const std::array<float, kLevelCount>& zoomValues();
    static float maximumZoom() { return zoomValues().front(); }
    static float minimumZoom() { return zoomValues().back(); }
    // The slider's zoom for each of its 122 positions.
    static const std::array<float, kSliderPositionCount>& predefinedZoom();

    // Rounded to hundredths (thousandths below 1 %), then held within the
    // minimum and the maximum.
    static float _normalizedValue(float value);
    // The smallest normalised level above the zoom, or the maximum.
    static float closestZoomInValue(float zoom);
    // The largest level below the zoom, or the minimum.
    static float closestZoomOutValue(float zoom);
    static bool canZoomIn(float zoom) { return closestZoomInValue(zoom) > zoom; }
    static bool canZoomOut(float zoom) { return closestZoomOutValue(zoom) < zoom; }
    static bool canZoomInView(const ZVView& view);
    static bool canZoomOutView(const ZVView& view);

    // Sliders: the position that shows a zoom, the zoom a slider value
    // chooses, and the value of a tick mark.
    static int sliderPositionForZoom(float zoom);
    static float zoomForSliderValue(float sliderValue);
    static float sliderValueOfTick(int tick) { return float(tick) * float(kSliderPositionCount - 1) / float(kSliderTickCount - 1); }
    // The percentage field's text: "%d%%", at least 1.
    static QString stringZoomValue(float zoom);
    // The one-percent steps of the options view.
    static float onePercentUp(float zoom);
    static float onePercentDown(float zoom);

    // Zooms the view to the normalised value, bringing the point `clickPoint`
    // (view coordinates before the change) to the middle of the visible area
    // on the axes where the canvas is larger than its clip view. In the
    // application's full screen the image point under `fullscreenPoint`
    // returns under its window position. Posts "ZVViewDidZoom" with
    // `notificationObject` (this object when none), whether or not the zoom
    // changed.
    void _actuallyZoomView(ZVView& view, float value, platform::Point clickPoint, platform::Point fullscreenPoint,
                           const void* notificationObject = nullptr);

    // The deferred redraw pending, and the view it is for (tests).
    bool hasPendingRedraw() const { return m_redrawTimer.isActive(); }
    // Runs the pending redraw now.
    void _autoZoomRedrawCheck();

private:
    ZVZoomLevels();

    QTimer m_redrawTimer;
    QPointer<QObject> m_redrawView;
    ZVView* m_redrawViewPointer = nullptr;
};
