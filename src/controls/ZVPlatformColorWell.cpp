/*
 * Keeps one well in the program tied to the shared colour dialog. activate() claims the single
 * active slot, tells the hook, loads the well's colour into the dialog and shows the palette. From
 * then on the dialog's changes reach the well through the connection made in observe(), which sets
 * the colour and sends the action. Wells stay connected after they are deactivated, so the active
 * test inside that connection decides which one reacts.
 */
#include "controls/ZVPlatformColorWell.h"

#include "controls/UmbraApplicationServices.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A QPointer, so the slot reads as null once the well it names is destroyed.
QPointer<ZVPlatformColorWell>& activeSlot()
{
    static QPointer<ZVPlatformColorWell> active;
    return active;
}

ZVPlatformColorWell::ActivationHook& activationHook()
{
    static ZVPlatformColorWell::ActivationHook hook;
    return hook;
}

bool& ignoresAlphaFlag()
{
    static bool ignores = true;
    return ignores;
}

} // namespace

ZVPlatformColorWell::ZVPlatformColorWell(QWidget* parent) : QWidget(parent) { resize(44, 22); }

ZVPlatformColorWell::~ZVPlatformColorWell()
{
    // The QPointer would clear itself only later, in the base destructors; clearing it here keeps
    // activeWell() from returning a half-destroyed well.
    if (activeSlot() == this)
        activeSlot() = nullptr;
}

void ZVPlatformColorWell::setColor(const QColor& color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    update();
}

bool ZVPlatformColorWell::sendAction()
{
    if (!m_action)
        return false;
    m_action(this);
    return true;
}

QColorDialog* ZVPlatformColorWell::colorDialog() { return UmbraApplicationServices::shared().sharedColorDialog(); }

void ZVPlatformColorWell::observe(QColorDialog* dialog)
{
    // The dialog is remade with the palettes; each one is observed once.
    if (!dialog || dialog == m_observedDialog)
        return;
    // Also a QPointer: when the dialog is destroyed it turns null, so a new dialog is connected
    // even if it lands at the same address.
    m_observedDialog = dialog;
    connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& chosen) {
        // Changes are dropped while the well itself writes to the dialog, while another well or
        // none is active, and when the colour is invalid or already shown, so the action goes out
        // only for a real change.
        if (m_updatingDialog || !isActive() || !chosen.isValid() || chosen == m_color)
            return;
        setColor(chosen);
        sendAction();
    });
}

void ZVPlatformColorWell::activate(bool)
{
    ZVPlatformColorWell* previous = activeWell();
    if (previous && previous != this)
        previous->deactivate();
    // Claimed before the hook runs, so the hook already finds this well active.
    activeSlot() = this;
    if (activationHook())
        activationHook()(this);
    QColorDialog* dialog = colorDialog();
    observe(dialog);
    if (dialog) {
        // setCurrentColor() can emit currentColorChanged before it returns, and this well is
        // already active by then; the flag keeps that signal from sending the action.
        m_updatingDialog = true;
        dialog->setCurrentColor(m_color);
        m_updatingDialog = false;
    }
    UmbraApplicationServices::shared().showPalette(ColorPaletteName);
    update();
}

void ZVPlatformColorWell::deactivate()
{
    // Deactivating a well that is not active leaves the active one in its slot.
    if (activeSlot() == this)
        activeSlot() = nullptr;
    update();
}

ZVPlatformColorWell* ZVPlatformColorWell::activeWell() { return activeSlot().data(); }

void ZVPlatformColorWell::deactivateActiveWell()
{
    if (ZVPlatformColorWell* active = activeWell())
        active->deactivate();
}

void ZVPlatformColorWell::setIgnoresAlpha(bool ignores)
{
    ignoresAlphaFlag() = ignores;
    if (QColorDialog* dialog = colorDialog())
        dialog->setOption(QColorDialog::ShowAlphaChannel, !ignores);
}

bool ZVPlatformColorWell::ignoresAlpha() { return ignoresAlphaFlag(); }

void ZVPlatformColorWell::setActivationHook(ActivationHook hook) { activationHook() = std::move(hook); }

void ZVPlatformColorWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    isActive() ? deactivate() : activate(true);
}

// A framed square of the colour; the kit's wells draw their own art.
void ZVPlatformColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(isActive() ? QColor(255, 255, 255) : QColor(140, 140, 140), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillRect(QRectF(rect()).adjusted(3, 3, -3, -3), m_color);
}

void ZVPlatformColorWell::drawArtAndColor(QPainter& painter, const QImage& art, const QRectF& stripUpward) const
{
    painter.drawImage(QPointF(0, height() - art.height()), art);
    QColor opaque = m_color;
    opaque.setAlphaF(1.0);
    // Turns the y-up strip into widget coordinates. In a well 22 high, a strip at y 4 with height
    // 10 has its bottom() at 14, so it is filled from 22 - 14 = 8 down to 18, leaving 4 below it.
    painter.fillRect(QRectF(stripUpward.x(), height() - stripUpward.bottom(), stripUpward.width(), stripUpward.height()),
                     opaque);
}
