#include "paint/ZVSmartColorWellView.h"

#include "app/ZVPalettesController.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace {

// A dark rounded plate over a soft shadow, with a recessed slot for the
// colour strip and a small chevron that says a palette opens; the pressed
// plate is lighter, with a bright rim.
void drawHUDWell(QPainter& painter, const QSize& size, bool pressed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double plateHeight = size.height() - 5.0;
    painter.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.3), 1.0));
    painter.drawLine(QPointF(3, plateHeight + 0.5), QPointF(size.width() - 3, plateHeight + 0.5));
    const QRectF plate(0.5, 0.5, size.width() - 1.0, plateHeight - 1.0);
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, UmbraStyle::calibratedWhite(pressed ? 0.42 : 0.26, 0.95));
    fill.setColorAt(1, UmbraStyle::calibratedWhite(pressed ? 0.3 : 0.14, 0.95));
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, pressed ? 0.75 : 0.3), 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(plate, 4, 4);
    // The slot around the colour strip (7, 8, 22, 10 y-up: 3 to 13 from the top here).
    const QRectF strip = ZVSmartColorWellView::colorRect();
    const QRectF slot(strip.x() - 1.5, size.height() - strip.bottom() - 1.5, strip.width() + 3, strip.height() + 3);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.6), 1.0));
    painter.setBrush(UmbraStyle::calibratedWhite(0.05, 1.0));
    painter.drawRect(slot);
    QPainterPath chevron;
    const QPointF tip(strip.right() + 8.5, slot.center().y() + 2);
    chevron.moveTo(tip + QPointF(-3, -3));
    chevron.lineTo(tip);
    chevron.lineTo(tip + QPointF(3, -3));
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, pressed ? 0.95 : 0.7), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}

} // namespace

ZVSmartColorWellView::ZVSmartColorWellView(QWidget* parent) : ZVPlatformColorWell(parent) { resize(kWidth, kHeight); }

QImage ZVSmartColorWellView::borderImage(bool pressed)
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const bool each : {false, true}) {
            UmbraImages::registerImage(each ? QStringLiteral("HUD-ColorWell-P") : QStringLiteral("HUD-ColorWell-N"),
                                       QSize(kWidth, kHeight),
                                       [each](QPainter& p, const QSize& s) { drawHUDWell(p, s, each); });
        }
    });
    return UmbraImages::imageNamed(pressed ? QStringLiteral("HUD-ColorWell-P") : QStringLiteral("HUD-ColorWell-N"));
}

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
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    if (!palettes->isVisiblePalette(ZVPalettesController::ColorPalette))
        m_showedColorPanelByMouseDown = true;
    // A palette faded out while a panel runs shows at full strength.
    if (QWidget* window = palettes->windowForPalette(ZVPalettesController::ColorPalette))
        ZVPalettesController::setAlphaValue(window, 1.0);
    // The activation tells the colours controller, which then keeps the
    // dialog's changes from the shared colours.
    activate(true);
}

void ZVSmartColorWellView::deactivateIfNeeded()
{
    // A palette the person had open before the press stays open.
    if (m_showedColorPanelByMouseDown)
        ZVPalettesController::sharedPalettesController()->closeSharedColorsPalette();
    if (isActive())
        deactivate();
    m_showedColorPanelByMouseDown = false;
}

void ZVSmartColorWellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawArtAndColor(painter, isActive() ? borderPressedImage() : borderNormalImage(), colorRect());
}
