#include "paint/ZVPaletteResize.h"

#include "controls/UmbraPanel.h"

#include <QVariantAnimation>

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
    animation->setStartValue(panel.geometry());
    animation->setEndValue(frame.toQRectF().toRect());
    QObject::connect(animation, &QVariantAnimation::valueChanged, &panel, [target = &panel](const QVariant& value) {
        target->setFrame(platform::Rect::fromQRectF(QRectF(value.toRect())), true);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
