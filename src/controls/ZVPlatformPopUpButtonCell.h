#pragma once

// The pop-up button cell: a menu of items, one of them selected, whose
// title is the cell's title. The dark pop-up cell derives from it.

#include "controls/ZVPlatformButtonCell.h"

#include <QList>

class QMenu;

struct ZVMenuItem {
    QString title;
    QImage image;
    int tag = 0;
    bool enabled = true;
    bool separator = false;
    QVariant representedObject;

    static ZVMenuItem separatorItem()
    {
        ZVMenuItem item;
        item.separator = true;
        item.enabled = false;
        return item;
    }
    // The menu's items in order: separators as separators, every other item
    // with its title and its data as the tag.
    static QList<ZVMenuItem> itemsOfMenu(const QMenu& menu);
};

class ZVPlatformPopUpButtonCell : public ZVPlatformButtonCell {
public:
    ZVPlatformPopUpButtonCell(const QString& title = {}, bool pullsDown = false);

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown) { m_pullsDown = pullsDown; }

    const QList<ZVMenuItem>& menu() const { return m_items; }
    // Keeps the selection when it still names an item, else selects the first item.
    void setMenu(const QList<ZVMenuItem>& items);
    void addItemWithTitle(const QString& title);
    void addItem(const ZVMenuItem& item);
    void removeAllItems();
    int numberOfItems() const { return static_cast<int>(m_items.size()); }
    const ZVMenuItem* itemAtIndex(int index) const;
    int indexOfItemWithTag(int tag) const;

    // -1 when nothing is selected.
    int indexOfSelectedItem() const { return m_selectedIndex; }
    const ZVMenuItem* selectedItem() const { return itemAtIndex(m_selectedIndex); }
    // An index outside the menu selects nothing.
    void selectItemAtIndex(int index);
    bool selectItemWithTag(int tag);
    QString titleOfSelectedItem() const;

    // The title of a pop-up cell is that of its selected item.
    void setTitle(const QString& title) override;

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

private:
    QList<ZVMenuItem> m_items;
    int m_selectedIndex = -1;
    bool m_pullsDown = false;
};
