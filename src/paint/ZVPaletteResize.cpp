/*
 * Moves palette windows to new frames and places sheets under them. The caller keeps one animation
 * pointer per window: paletteTargetFrame reads the pending end from it, and setPaletteFrame stops
 * the old animation and stores the new one there.
 */
#include "paint/ZVPaletteResize.h"

#include "controls/UmbraPanel.h"

#include <QScreen>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

platform::Rect paletteTargetFrame(const UmbraPanel& panel, const QPointer<QVariantAnimation>& running)
{
    if (running)
        return platform::Rect::fromQRectF(QRectF(running->endValue().toRect()));
    return panel.frame();
}

void setPaletteFrame(UmbraPanel& panel, const platform::Rect& frame, bool animate,
                     QPointer<QVariantAnimation>& running)
{
    if (running)
        running->stop();
    // A window not shown yet is sized at once: an animation would outlast
    // the palettes' placement of the window and carry it back.
    if (!animate || !panel.isVisible()) {
        panel.setFrame(frame, false);
        return;
    }
    auto* animation = new QVariantAnimation(&panel);
    running = animation;
    animation->setDuration(150);
    // Starts from where the window is now, so a resize stopped halfway continues without a jump.
    animation->setStartValue(panel.geometry());
    animation->setEndValue(frame.toQRectF().toRect());
    QObject::connect(animation, &QVariantAnimation::valueChanged, &panel, [target = &panel](const QVariant& value) {
        target->setFrame(platform::Rect::fromQRectF(QRectF(value.toRect())), true);
    });
    // Deletion on stopping clears the caller's QPointer, after which paletteTargetFrame reads the
    // panel's own frame again.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

platform::Rect sheetFrameBelowPalette(const QWidget* window, const platform::Rect& proposed, double offset)
{
    // Screen coordinates are y down here: moving down adds.
    platform::Rect moved = proposed;
    moved.origin.y += offset;
    if (const QScreen* screen = window ? window->screen() : nullptr) {
        const QRect area = screen->availableGeometry();
        // The outer max wins, so a sheet wider than the screen keeps its left edge visible.
        // QRect's right() is left + width - 1, hence the + 1.
        moved.origin.x = std::max(double(area.left()), std::min(moved.origin.x, double(area.right() + 1) - moved.size.width));
        moved.origin.y = std::max(double(area.top()), std::min(moved.origin.y, double(area.bottom() + 1) - moved.size.height));
    }
    return moved;
}
