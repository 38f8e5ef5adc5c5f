#include "paint/ZVDualColorWell.h"

#include "app/ZVPalettesController.h"
#include "paint/ZVColorsController.h"
#include "platform/LocalizedString.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kWellSize = 40;
}

ZVDualColorWell::ZVDualColorWell(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    resize(kWellSize, kWellSize);
    m_menu = new QMenu(this);
    connect(m_menu->addAction(ZVLocalizedString("Default Colors")), &QAction::triggered, this, &defaultColors);
    connect(m_menu->addAction(ZVLocalizedString("Switch Colors")), &QAction::triggered, this, &switchColors);

    ZVColorsController& colors = ZVColorsController::sharedInstance();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto redraw = [this](const platform::Notification&) { update(); };
    m_foregroundObserver = center.addObserver(ZVColorsController::ForegroundColorChangedNotification, &colors, redraw);
    m_backgroundObserver = center.addObserver(ZVColorsController::BackgroundColorChangedNotification, &colors, redraw);

    // The panel shows the foreground colour and belongs to this well.
    colors.setMode(0);
    colors.updateColorPanel();
    colors.setPanelActivationView(this);
}

ZVDualColorWell::~ZVDualColorWell()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_foregroundObserver);
    center.removeObserver(m_backgroundObserver);
}

void ZVDualColorWell::defaultColors()
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    colors.setForegroundColor(ZVColor::colorWithRed(0, 0, 0, 1));
    colors.setBackgroundColor(ZVColor::colorWithRed(1, 1, 1, 1));
    colors.foregroundColorChanged();
    colors.backgroundColorChanged();
    colors.updateColorPanel();
}

void ZVDualColorWell::switchColors()
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    const ZVColor::Pointer oldForeground = colors.foregroundColor()->copy();
    const ZVColor::Pointer oldBackground = colors.backgroundColor()->copy();
    colors.setForegroundColor(oldBackground);
    colors.setBackgroundColor(oldForeground);
    colors.foregroundColorChanged();
    colors.backgroundColorChanged();
    colors.updateColorPanel();
}

void ZVDualColorWell::installToolsControllerServices(ZVToolsController::Services& services)
{
    services.switchColors = &switchColors;
    services.defaultColors = &defaultColors;
}

int ZVDualColorWell::modeForPoint(QPointF upwardPoint)
{
    return upwardPoint.x() > 14 && upwardPoint.y() < 27 ? 0 : 1;
}

// The foreground square at the top left over the background square.
void ZVDualColorWell::paintEvent(QPaintEvent*)
{
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    QPainter painter(this);
    const int side = std::min(width(), height()) * 5 / 8;
    const QRect background(width() - side - 1, height() - side - 1, side, side);
    const QRect foreground(0, 0, side, side);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colors.backgroundColor()->NSColorRepresentation());
    painter.drawRect(background);
    painter.setBrush(colors.foregroundColor()->NSColorRepresentation());
    painter.drawRect(foreground);
}

void ZVDualColorWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::MetaModifier) {
        m_menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        switchColors();
        return;
    }
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    colors.setPanelActivationView(this);
    const QPointF upward(event->position().x(), height() - event->position().y());
    colors.setMode(modeForPoint(upward));
    colors.updateColorPanel();
    if (QColorDialog* panel = colors.colorPanel())
        panel->setOption(QColorDialog::ShowAlphaChannel, false);
    ZVPalettesController::sharedPalettesController()->showSharedColorsPalette();
}

void ZVDualColorWell::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
    event->accept();
}

void ZVDualColorWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasColor())
        event->acceptProposedAction();
}

void ZVDualColorWell::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData()))
        event->acceptProposedAction();
}

bool ZVDualColorWell::performDragOperation(const QMimeData* data)
{
    const QColor color = data && data->hasColor() ? qvariant_cast<QColor>(data->colorData()) : QColor();
    if (!color.isValid())
        return false;
    ZVColorsController::sharedInstance().changeColorTo(ZVColor::colorWithNSColor(color));
    return true;
}
