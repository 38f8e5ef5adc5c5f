/*
 * Joins a widget to the cell it owns: setters write to the cell and ask for a repaint, and
 * painting is handed to the cell. The enabled state lives in both, and changeEvent() carries the
 * widget's changes over to the cell. m_cell is never null after construction, so the other methods
 * use it unchecked.
 */
#include "controls/ZVPlatformControl.h"

#include "platform/Log.h"

#include <QEvent>
#include <QPainter>

ZVPlatformControl::ZVPlatformControl(std::unique_ptr<ZVPlatformCell> cell, QWidget* parent)
    : QWidget(parent)
{
    ZV_ASSERT(cell, "A control needs a cell");
    if (!cell)
        cell = std::make_unique<ZVPlatformCell>();
    // Virtual, but during construction this class's own version runs, not a subclass's.
    setCell(std::move(cell));
}

ZVPlatformControl::~ZVPlatformControl() = default;

void ZVPlatformControl::setCell(std::unique_ptr<ZVPlatformCell> cell)
{
    if (!cell)
        return;
    if (m_cell)
        m_cell->setControlView(nullptr);
    m_cell = std::move(cell);
    m_cell->setControlView(this);
    // Must follow the installation of the new cell: setEnabled() can trigger changeEvent(), which
    // writes to m_cell.
    QWidget::setEnabled(m_cell->isEnabled());
    update();
}

void ZVPlatformControl::setTitle(const QString& title)
{
    m_cell->setTitle(title);
    update();
}

void ZVPlatformControl::setImage(const QImage& image)
{
    m_cell->setImage(image);
    update();
}

void ZVPlatformControl::setState(int state)
{
    m_cell->setState(state);
    update();
}

void ZVPlatformControl::setControlEnabled(bool enabled)
{
    m_cell->setEnabled(enabled);
    QWidget::setEnabled(enabled);
    update();
}

bool ZVPlatformControl::sendAction()
{
    // A copy: the action may replace itself or the cell while it runs.
    const ZVAction action = m_cell->action();
    if (!action)
        return false;
    action(this);
    return true;
}

void ZVPlatformControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell->drawWithFrame(painter, QRectF(rect()), this);
}

void ZVPlatformControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        m_cell->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}
