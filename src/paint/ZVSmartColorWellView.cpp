#include "paint/ZVSmartColorWellView.h"

#include "app/ZVPalettesController.h"

#include <QMouseEvent>

ZVSmartColorWellView::ZVSmartColorWellView(QWidget* parent) : ZVPlatformColorWell(parent) {}

void ZVSmartColorWellView::activate(bool exclusive)
{
    setIgnoresAlpha(true);
    ZVPlatformColorWell::activate(exclusive);
}

void ZVSmartColorWellView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    activate(true);
}

void ZVSmartColorWellView::deactivateIfNeeded()
{
    if (!isActive())
        return;
    deactivate();
    ZVPalettesController::sharedPalettesController()->closeSharedColorsPalette();
}
