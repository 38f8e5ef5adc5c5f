#pragma once

// ZVColorWell: the small colour well of the palettes and sheets. It draws
// its own art ("ColorWellMini_N", or "ColorWellMini_P" while active) with
// its colour in a strip, opens the program's colour palette with the alpha
// channel hidden, and lets the dialog go when the colour palette closes.
// Rectangles are y-up from the well's bottom-left corner, as the art is
// laid out; they are flipped once where the well paints.

#include "controls/ZVPlatformColorWell.h"
#include "platform/NotificationCenter.h"

class ZVColorWell : public ZVPlatformColorWell {
    Q_OBJECT

public:
    // The well's natural size, the size of its art.
    static constexpr int kWidth = 36;
    static constexpr int kHeight = 22;
    // Where the colour shows, y up.
    static QRectF colorRect() { return {7, 8, 22, 6}; }

    explicit ZVColorWell(QWidget* parent = nullptr);
    ~ZVColorWell() override;

    bool isBordered() const { return false; }
    static QImage borderNormalImage();
    static QImage borderPressedImage();

    void activate(bool exclusive) override;
    // Deactivates only when active.
    void deactivateIfNeeded();

    // Registers the wells' art once.
    static void registerImages();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::NotificationCenter::Token m_paletteObserver = 0;
};
