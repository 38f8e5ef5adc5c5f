#pragma once

// The strip under the camera sheet's buttons: the image "CaptureFill" at its
// own size at the view's origin, replacing what is below.

#include <QWidget>

class CaptureGradientView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
