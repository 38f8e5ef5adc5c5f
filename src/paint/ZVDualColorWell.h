#pragma once

// ZVDualColorWell: the tools palette's foreground and background well. It
// claims the shared colour panel when made and when clicked (the click's
// place chooses which colour the panel edits, and any other well lets the
// panel go), switches the colours on an Option-click, offers "Default
// Colors" and "Switch Colors" on a Control-click or a right click, and takes
// a dropped colour as the foreground. It redraws when either colour changes.
// It draws the background square, its "ColorPlace" art and the foreground
// square over the lower right, in y-up rectangles flipped where it paints.

#include "platform/NotificationCenter.h"
#include "tools/ZVToolsController.h"

#include <QMenu>
#include <QMimeData>
#include <QPointF>
#include <QWidget>

class ZVDualColorWell : public QWidget {
    Q_OBJECT

public:
    explicit ZVDualColorWell(QWidget* parent = nullptr);
    ~ZVDualColorWell() override;

    // Black over white; both announced and the panel updated.
    static void defaultColors();
    // Copies, so a reader holding the old object sees no change.
    static void switchColors();

    // The tools controller's x and d keys run the well's sequences.
    static void installToolsControllerServices(ZVToolsController::Services& services);

    // The mode a click at the point sets: 0 (foreground) when x > 14 and
    // y < 27 in the well's y-up coordinates, else 1.
    static int modeForPoint(QPointF upwardPoint);

    // A dropped colour becomes the foreground colour; other data changes
    // nothing. Every drop is accepted.
    bool performDragOperation(const QMimeData* data);
    // The menu, at the well's point (5, height - 10) y up.
    void _showContextualMenu();

    QMenu* contextMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QMenu* m_menu = nullptr;
    platform::NotificationCenter::Token m_foregroundObserver = 0;
    platform::NotificationCenter::Token m_backgroundObserver = 0;
};
