#include "paint/ZVSmartColorWellView.h"

#include "app/ZVPalettesController.h"
#include "paint/ZVColorsController.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

ZVSmartColorWellView::ZVSmartColorWellView(QWidget* parent) : QWidget(parent)
{
    resize(44, 22);
    // Another control claiming the panel ends this well's hold on it.
    connect(&ZVColorsController::sharedInstance(), &ZVColorsController::panelActivationViewChanged, this,
            [this](QObject* view) {
                if (view != this)
                    m_active = false;
            });
}

void ZVSmartColorWellView::setColor(const QColor& color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    update();
}

bool ZVSmartColorWellView::isActive() const
{
    return m_active && ZVColorsController::sharedInstance().panelActivationView() == this;
}

QColorDialog* ZVSmartColorWellView::colorPanel()
{
    QColorDialog* panel = ZVColorsController::sharedInstance().colorPanel();
    // The panel is remade with the palettes manager; observe each one once.
    if (panel && panel != m_observedPanel) {
        m_observedPanel = panel;
        connect(panel, &QColorDialog::currentColorChanged, this, [this](const QColor& chosen) {
            if (m_updatingPanel || !isActive() || !chosen.isValid() || chosen == m_color)
                return;
            setColor(chosen);
            if (m_action)
                m_action(this);
        });
    }
    return panel;
}

void ZVSmartColorWellView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QColorDialog* panel = colorPanel();
    ZVColorsController::sharedInstance().setPanelActivationView(this);
    m_active = true;
    if (panel) {
        m_updatingPanel = true;
        panel->setOption(QColorDialog::ShowAlphaChannel, false);
        panel->setCurrentColor(m_color);
        m_updatingPanel = false;
    }
    ZVPalettesController::sharedPalettesController()->showSharedColorsPalette();
    update();
}

void ZVSmartColorWellView::deactivateIfNeeded()
{
    if (!isActive()) {
        m_active = false;
        return;
    }
    m_active = false;
    ZVPalettesController::sharedPalettesController()->closeSharedColorsPalette();
    update();
}

void ZVSmartColorWellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_active ? QColor(255, 255, 255) : QColor(140, 140, 140), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.fillRect(QRectF(rect()).adjusted(3, 3, -3, -3), m_color);
}
