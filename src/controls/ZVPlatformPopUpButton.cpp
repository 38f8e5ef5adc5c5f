/*
 * Wraps a pop-up cell as a widget: calls that change the items or the selection go to the cell,
 * which holds both, and are followed by a repaint. A left press, Space or Down builds a new QMenu
 * from the cell's items, and picking an entry selects it by index, then sends the action. The open
 * menu is held in a QPointer, which turns null by itself when Qt deletes the closed menu.
 */
#include "controls/ZVPlatformPopUpButton.h"

#include "platform/Log.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

ZVPlatformPopUpButton::ZVPlatformPopUpButton(QWidget* parent, bool pullsDown)
    : ZVPlatformButton(std::make_unique<ZVPlatformPopUpButtonCell>(QString(), pullsDown), parent)
{
}

ZVPlatformPopUpButtonCell* ZVPlatformPopUpButton::popUpCell() const
{
    // The static cast relies on the constructor and setCell admitting nothing but pop-up cells.
    return static_cast<ZVPlatformPopUpButtonCell*>(cell());
}

void ZVPlatformPopUpButton::setCell(std::unique_ptr<ZVPlatformCell> cell)
{
    ZV_ASSERT(dynamic_cast<ZVPlatformPopUpButtonCell*>(cell.get()), "A pop-up button needs a pop-up cell");
    // A null cell or one of another type is dropped and the present cell stays, should the
    // assertion let execution go on.
    if (dynamic_cast<ZVPlatformPopUpButtonCell*>(cell.get()))
        ZVPlatformButton::setCell(std::move(cell));
}

void ZVPlatformPopUpButton::addItemWithTitle(const QString& title)
{
    popUpCell()->addItemWithTitle(title);
    update();
}

void ZVPlatformPopUpButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles)
        popUpCell()->addItemWithTitle(title);
    update();
}

void ZVPlatformPopUpButton::addItem(const ZVMenuItem& item)
{
    popUpCell()->addItem(item);
    update();
}

void ZVPlatformPopUpButton::removeAllItems()
{
    popUpCell()->removeAllItems();
    update();
}

void ZVPlatformPopUpButton::selectItemAtIndex(int index)
{
    popUpCell()->selectItemAtIndex(index);
    update();
}

bool ZVPlatformPopUpButton::selectItemWithTag(int tag)
{
    const bool found = popUpCell()->selectItemWithTag(tag);
    update();
    return found;
}

void ZVPlatformPopUpButton::popUpMenu()
{
    // A menu that is still open, or closed but not yet deleted, keeps a second one from being
    // built.
    if (!isEnabled() || m_menu)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* selected = nullptr;
    const QList<ZVMenuItem>& items = popUpCell()->menu();
    for (int i = 0; i < items.size(); ++i) {
        const ZVMenuItem& item = items[i];
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.title);
        if (!item.image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item.image)));
        action->setEnabled(item.enabled);
        action->setCheckable(true);
        action->setChecked(i == indexOfSelectedItem());
        if (i == indexOfSelectedItem())
            selected = action;
        // The index counts separators too: with A, a separator and B, picking B selects index 2.
        // Selecting comes before sending, so the action's receiver reads the new item.
        connect(action, &QAction::triggered, this, [this, i] {
            selectItemAtIndex(i);
            sendAction();
        });
    }
    connect(menu, &QMenu::aboutToShow, this, &ZVPlatformPopUpButton::willPopUp);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        highlight(false);
    });
    // Stored before popup() emits willPopUp, so a slot on that signal can already reach the menu
    // through openMenu().
    m_menu = menu;
    highlight(true);
    // The selected item opens over the button, as a pop-up menu does.
    if (selected && !popUpCell()->pullsDown()) {
        menu->setActiveAction(selected);
        menu->popup(mapToGlobal(QPoint(0, 0)), selected);
    } else {
        // A pull-down, or a menu with nothing selected, opens from the button's bottom edge
        // instead.
        menu->popup(mapToGlobal(QPoint(0, height())));
    }
}

void ZVPlatformPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    popUpMenu();
}

void ZVPlatformPopUpButton::mouseMoveEvent(QMouseEvent* event)
{
    // The press has already opened the menu, so there is no drag to follow here.
    event->ignore();
}

void ZVPlatformPopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

void ZVPlatformPopUpButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        popUpMenu();
        return;
    }
    ZVPlatformButton::keyPressEvent(event);
}
