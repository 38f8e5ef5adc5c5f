#pragma once

// The gear button of the New Image window: its menu pops up at once on
// mouse-down, just below the button's lower-left corner (2 points to the
// left, 3 down), and the button's highlight goes when the menu closes. The
// button sends no action of its own.

#include "controls/UmbraButton.h"

#include <QPointer>

class QMenu;

class ZVImagePresetsActionButton : public UmbraButton {
    Q_OBJECT

public:
    explicit ZVImagePresetsActionButton(QWidget* parent = nullptr);

    QMenu* actionMenu() const { return m_actionMenu; }
    // Observes the menu's end of tracking to drop the highlight.
    void setActionMenu(QMenu* menu);
    // Where the menu's top-left corner goes, in global coordinates.
    QPoint menuLocation() const;
    // Runs the menu until it closes.
    void showMenu();
    void menu_gone();
    bool needDelayedAction() const { return m_needDelayedAction; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QMenu> m_actionMenu;
    bool m_needDelayedAction = false;
};
