#pragma once

// ZVSmartColorWellView: the colour well of the dark adjustment panels and
// sheets. It draws its own art ("HUD-ColorWell-P" while active,
// "HUD-ColorWell-N" otherwise) with its colour, opaque, in a strip. A press
// takes the shared colour dialog as a platform colour well does (with the
// alpha channel hidden) and shows the colour palette, remembering whether
// that palette was closed; while the well is active, the dialog's changes
// become the well's colour and send its action. The shared colours never see
// them: only a dual well's changes reach those. Rectangles are y-up from the
// well's bottom-left corner, as the art is laid out.
//
//   auto* well = new ZVSmartColorWellView(panel);
//   well->setColor(foreground->NSColorRepresentation());
//   well->setAction([](QWidget*) { ... well->color() ... });
//   ...
//   well->deactivateIfNeeded();   // the panel resets, confirms or cancels

#include "controls/ZVPlatformColorWell.h"

class ZVSmartColorWellView : public ZVPlatformColorWell {
    Q_OBJECT

public:
    // The well's natural size, the size of its art.
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 21;
    // Where the colour shows, y up.
    static QRectF colorRect() { return {7, 8, 22, 10}; }

    explicit ZVSmartColorWellView(QWidget* parent = nullptr);

    bool isBordered() const { return false; }
    static QImage borderNormalImage() { return borderImage(false); }
    static QImage borderPressedImage() { return borderImage(true); }

    void activate(bool exclusive) override;
    // Closes the colour palette only when this well's press opened it, lets
    // the dialog go, and forgets the press.
    void deactivateIfNeeded();
    bool showedColorPanelByMouseDown() const { return m_showedColorPanelByMouseDown; }

protected:
    // A press always takes the dialog.
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Registered on first use.
    static QImage borderImage(bool pressed);

    bool m_showedColorPanelByMouseDown = false;
};
