#pragma once

// The window of the main menu bar: a bar across the top of the main screen's
// work area, as a desktop's panels are. A stacking window manager keeps it
// above every document window and leaves it out of the area windows are
// placed in; with no window manager it raises itself whenever another
// window of the editor becomes key. A click on it never takes the keys from
// the document, and the window manager's close request never takes the
// menus away: the bar lives as long as the editor.

#include <QMainWindow>

class ZVMainMenuWindow : public QMainWindow {
    Q_OBJECT

public:
    ZVMainMenuWindow();

    // Places the bar, tells the window system what it is, and shows it.
    void showBar();
    // Whether the window manager has left the bar out of the work area yet.
    bool isLeftOutOfWorkArea() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QRect barFrame() const;
    void raiseAboveDocuments();
};
