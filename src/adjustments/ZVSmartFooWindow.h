#pragma once

// ZVSmartFooWindow: the see-through picker laid over the canvas while a
// colour-range palette runs modally. It is a child of the document window,
// fixed where the canvas was visible when it opened, and marked to work
// while modal, so the modal run lets its presses through; it takes every
// press and release itself, so neither the canvas nor a tool acts on them.
// The press reaches the palette as the application's picker notification.
//
//   auto* picker = new ZVSmartFooWindow(documentWindow, rectInWindow);
//   picker->show();

#include <QWidget>

class ZVSmartFooWindow final : public QWidget {
    Q_OBJECT

public:
    ZVSmartFooWindow(QWidget* parentWindow, const QRect& frame);

    bool worksWhenModal() const { return true; }
    int pressesTaken() const { return m_pressesTaken; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    int m_pressesTaken = 0;
};
