#pragma once

// A translucent borderless window without shadow (alpha 0.7) for progress
// displays.

#include "platform/Geometry.h"

#include <QWidget>

class ZVProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit ZVProgressWindow(const platform::Rect& contentRect, unsigned styleMask = 0, QWidget* parent = nullptr);

    bool isOpaque() const { return false; }
    bool hasShadow() const { return false; }
};
