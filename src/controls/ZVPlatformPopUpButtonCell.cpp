/*
 * Keeps a list of menu items and one selected index, and copies the selected item's title into the
 * base cell's title. An index of -1 means no selection, and then the title is empty. Code here
 * writes that copy through the base class's setTitle, because the override does the reverse: it
 * takes a title and finds or adds the item to select.
 */
#include "controls/ZVPlatformPopUpButtonCell.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QList<ZVMenuItem> ZVMenuItem::itemsOfMenu(const QMenu& menu)
{
    QList<ZVMenuItem> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items.append(separatorItem());
            continue;
        }
        ZVMenuItem item;
        item.title = action->text();
        // Data that does not convert to a number gives 0, the same as the default tag.
        item.tag = action->data().toInt();
        items.append(item);
    }
    return items;
}

ZVPlatformPopUpButtonCell::ZVPlatformPopUpButtonCell(const QString& title, bool pullsDown)
    : ZVPlatformButtonCell(title), m_pullsDown(pullsDown)
{
    if (!title.isEmpty())
        addItemWithTitle(title);
}

void ZVPlatformPopUpButtonCell::setMenu(const QList<ZVMenuItem>& items)
{
    m_items = items;
    // The selection is kept by position, not by title: index 2 stays with a new list of three
    // items, becomes 0 with a list of two, and -1 with an empty one.
    if (m_selectedIndex < 0 || m_selectedIndex >= numberOfItems())
        m_selectedIndex = m_items.isEmpty() ? -1 : 0;
    ZVPlatformButtonCell::setTitle(titleOfSelectedItem());
}

void ZVPlatformPopUpButtonCell::addItemWithTitle(const QString& title)
{
    ZVMenuItem item;
    item.title = title;
    addItem(item);
}

void ZVPlatformPopUpButtonCell::addItem(const ZVMenuItem& item)
{
    m_items.append(item);
    // While nothing is selected, the first item that is not a separator becomes the selection;
    // later additions leave it alone.
    if (m_selectedIndex < 0 && !item.separator)
        selectItemAtIndex(numberOfItems() - 1);
}

void ZVPlatformPopUpButtonCell::removeAllItems()
{
    m_items.clear();
    m_selectedIndex = -1;
    // The override would append an item with an empty title to the list just cleared.
    ZVPlatformButtonCell::setTitle(QString());
}

const ZVMenuItem* ZVPlatformPopUpButtonCell::itemAtIndex(int index) const
{
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    // Points into the list, so it must not be kept across a change to the items.
    return &m_items[index];
}

int ZVPlatformPopUpButtonCell::indexOfItemWithTag(int tag) const
{
    for (int i = 0; i < numberOfItems(); ++i) {
        // Separators carry the default tag 0, so without this test a search for 0 could return
        // one.
        if (!m_items[i].separator && m_items[i].tag == tag)
            return i;
    }
    return -1;
}

void ZVPlatformPopUpButtonCell::selectItemAtIndex(int index)
{
    m_selectedIndex = itemAtIndex(index) ? index : -1;
    ZVPlatformButtonCell::setTitle(titleOfSelectedItem());
}

bool ZVPlatformPopUpButtonCell::selectItemWithTag(int tag)
{
    const int index = indexOfItemWithTag(tag);
    // An unknown tag leaves the selection as it was, whereas selectItemAtIndex clears it for an
    // index out of range.
    if (index < 0)
        return false;
    selectItemAtIndex(index);
    return true;
}

QString ZVPlatformPopUpButtonCell::titleOfSelectedItem() const
{
    const ZVMenuItem* item = selectedItem();
    return item ? item->title : QString();
}

void ZVPlatformPopUpButtonCell::setTitle(const QString& title)
{
    for (int i = 0; i < numberOfItems(); ++i) {
        if (m_items[i].title == title) {
            selectItemAtIndex(i);
            return;
        }
    }
    addItemWithTitle(title);
    // addItem selects a new item just when nothing was selected. With A selected, setTitle("B")
    // appends B at index 1, and this call moves the selection there.
    selectItemAtIndex(numberOfItems() - 1);
}

void ZVPlatformPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath bezel;
    bezel.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(bezel, isHighlighted() ? QColor(200, 200, 200) : QColor(240, 240, 240));
    painter.setPen(QColor(140, 140, 140));
    painter.drawPath(bezel);
    painter.setFont(font());
    painter.setPen(isEnabled() ? QColor(20, 20, 20) : QColor(20, 20, 20, 110));
    // A frame 120 wide leaves 120 - 8 - 20 = 92 for the title; a longer one is cut with an
    // ellipsis.
    const QRectF textRect = frame.adjusted(8, 0, -20, 0);
    painter.drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(titleOfSelectedItem(), Qt::ElideRight, int(textRect.width())));
    painter.restore();
}
