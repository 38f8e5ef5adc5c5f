#pragma once

// The pop-up button control: a click opens its menu with the selected item
// over the button; choosing an item selects it and sends the action.

#include "controls/ZVPlatformButton.h"
#include "controls/ZVPlatformPopUpButtonCell.h"

#include <QPointer>

#include <QMenu>

class ZVPlatformPopUpButton : public ZVPlatformButton {
    Q_OBJECT
    // What a plug-in writes to show a value (the button's state is not one).
    Q_PROPERTY(int indexOfSelectedItem READ indexOfSelectedItem WRITE selectItemAtIndex USER true)

public:
    explicit ZVPlatformPopUpButton(QWidget* parent = nullptr, bool pullsDown = false);

    ZVPlatformPopUpButtonCell* popUpCell() const;
    void setCell(std::unique_ptr<ZVPlatformCell> cell) override;

    void addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void addItem(const ZVMenuItem& item);
    void removeAllItems();
    int numberOfItems() const { return popUpCell()->numberOfItems(); }
    int indexOfSelectedItem() const { return popUpCell()->indexOfSelectedItem(); }
    void selectItemAtIndex(int index);
    bool selectItemWithTag(int tag);
    QString titleOfSelectedItem() const { return popUpCell()->titleOfSelectedItem(); }

    // The open menu, while it is open.
    QMenu* openMenu() const { return m_menu; }
    // Opens the menu as a click does.
    void popUpMenu();

    QSize sizeHint() const override { return {120, 20}; }

Q_SIGNALS:
    // The menu is about to open, before the person picks from it.
    void willPopUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QMenu> m_menu;
};
