/*
 * Draws a colour well that has a second look for text of several colours, and turns a click into
 * activating or deactivating the well. One flag picks the look: TT_setMultipleColors sets it, a
 * valid colour clears it, and paintEvent follows it. The striped picture must be registered before
 * the first such paint, which the constructor sees to.
 */
#include "text/ZVTT_ColorWell.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraImages.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Three bands of red, green and blue: more than one colour.
void drawUnknownColor(QPainter& p, const QSize& size)
{
    const QColor bands[] = {QColor(220, 40, 40), QColor(40, 180, 60), QColor(50, 90, 230)};
    const double width = size.width() / 3.0;
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(i * width, 0, width, size.height()), bands[i]);
}

} // namespace

void ZVTT_ColorWell::registerImages()
{
    // The static runs its initialiser once, so every well can call this from its constructor.
    static const bool registered = [] {
        const QRectF strip = ZVColorWell::colorRect();
        UmbraImages::registerImage(QStringLiteral("UnknownColor"), strip.size().toSize(), drawUnknownColor);
        return true;
    }();
    (void)registered;
}

ZVTT_ColorWell::ZVTT_ColorWell(QWidget* parent) : ZVColorWell(parent) { registerImages(); }

void ZVTT_ColorWell::setColor(const QColor& color)
{
    // An invalid colour leaves the several-colours state as it is.
    if (color.isValid())
        m_multipleColors = false;
    ZVColorWell::setColor(color);
}

void ZVTT_ColorWell::TT_setMultipleColors()
{
    m_multipleColors = true;
    update();
}

void ZVTT_ColorWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        ZVColorWell::mousePressEvent(event);
        return;
    }
    // A click on the active well switches it off and leaves the panel alone.
    if (isActive()) {
        deactivateIfNeeded();
        return;
    }
    // The activation hook makes the well the colours' activation view.
    if (ZVPalettesController::exists())
        ZVPalettesController::setAlphaValue(ZVPalettesController::sharedPalettesController()->sharedColorPanel()->window(), 1.0);
    activate(true);
}

void ZVTT_ColorWell::paintEvent(QPaintEvent* event)
{
    if (!m_multipleColors) {
        ZVColorWell::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QImage art = isActive() ? borderPressedImage() : borderNormalImage();
    // Widget y runs down, so subtracting the height puts the art on the bottom edge: 20 high in a
    // widget of 24 starts at 4.
    painter.drawImage(QPointF(0, height() - art.height()), art);
    // At (7, 8) from the bottom-left corner.
    const QImage unknown = UmbraImages::imageNamed(QStringLiteral("UnknownColor"));
    const QRectF strip = colorRect();
    painter.drawImage(QPointF(strip.x(), height() - strip.y() - unknown.height()), unknown);
}
