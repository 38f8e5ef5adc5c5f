#pragma once

// The disappearing-item effect: a grey puff that fades at a screen point
// where an item was dragged away and removed, and the cursor that announces
// the removal before the release.

#include <QImage>
#include <QPoint>
#include <QWidget>

class ZVDisappearingItemAnimation final : public QWidget {
public:
    static constexpr int kSize = 48;

    // Plays at the screen point; the window closes and deletes itself.
    static void showAtScreenPoint(QPoint centre);

    // A puff over a small arrow, 24 × 24, and its hot spot at the arrow's tip.
    static const QImage& cursorImage();
    static QPoint cursorHotSpot() { return {3, 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit ZVDisappearingItemAnimation(QPoint centre);
};
