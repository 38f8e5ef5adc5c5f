/*
 * Turns a left press into a running menu: the press lights the button and then blocks in the
 * menu's own event loop, and the menu's aboutToHide signal, connected in setActionMenu(), puts the
 * light out again.
 */
#include "app/ZVImagePresetsActionButton.h"

#include <QMenu>
#include <QMouseEvent>

ZVImagePresetsActionButton::ZVImagePresetsActionButton(QWidget* parent) : UmbraButton(parent) {}

void ZVImagePresetsActionButton::setActionMenu(QMenu* menu)
{
    // Without this the previous menu's closing would still drop the highlight, and setting the
    // same menu twice would connect it twice.
    if (m_actionMenu)
        disconnect(m_actionMenu, nullptr, this, nullptr);
    m_actionMenu = menu;
    if (menu)
        connect(menu, &QMenu::aboutToHide, this, &ZVImagePresetsActionButton::menu_gone);
}

QPoint ZVImagePresetsActionButton::menuLocation() const
{
    // The frame's origin of a y-up window is its lower-left corner.
    return mapToGlobal(QPoint(-2, height() + 3));
}

void ZVImagePresetsActionButton::showMenu()
{
    if (m_actionMenu)
        m_actionMenu->exec(menuLocation());
}

void ZVImagePresetsActionButton::menu_gone() { highlight(false); }

void ZVImagePresetsActionButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    highlight(true);
    showMenu();
}

void ZVImagePresetsActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_needDelayedAction = true;
    highlight(false);
}
