/*
 * Turns a left press on the disabled pop-up into a selection of its own cell in the matrix, then
 * lets the base class filter the same event.
 */
#include "controls/ZVColorsPanelPopUpButton.h"

#include "controls/ZVColorsPanelMatrix.h"

#include <QMouseEvent>

ZVColorsPanelPopUpButton::ZVColorsPanelPopUpButton(QWidget* parent) : UmbraPopUpButton(parent)
{
    installEventFilter(this);
}

void ZVColorsPanelPopUpButton::selectOwnOption()
{
    // The QPointer turns null when the matrix is destroyed, so a later press does nothing.
    if (!m_matrix || !m_matrix->selectCellWithTag(tag()))
        return;
    if (const ZVAction& send = m_matrix->action())
        send(m_matrix);
}

bool ZVColorsPanelPopUpButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress && !isEnabled()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        selectOwnOption();
    return UmbraPopUpButton::eventFilter(watched, event);
}
