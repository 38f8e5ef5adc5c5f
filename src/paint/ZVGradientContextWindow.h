#pragma once

// The gradient tool's picker: a small frameless window that opens with its
// top-left corner at the pointer on a right-click on the canvas and shows the
// library's gradients as swatches, six to a row; a click picks one. One per
// process, made on first use and kept; it stays above the other windows and
// never takes the focus. While it is shown the application hands it the
// presses and keys (ZVApplication::dispatchByKind through the shell's tools
// service), and the gradient tool redraws it on every pointer move so the
// highlight follows the pointer.
//
// Layout, y down: 6 columns of 32 × 32 cells with a 1-unit separator (pitch
// 33), 197 wide and 33 × rows − 1 high; cell k is in column k mod 6 and row
// k / 6; each swatch is 20 × 20, centred in its cell. Main thread only.

#include "render/ZVView.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class ZVGradientTool;


class ZVGradientContextView : public QWidget {
    Q_OBJECT

public:
    explicit ZVGradientContextView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ZVGradientContextWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int columns = 6;
    static constexpr int pitch = 33;
    static constexpr int cellSide = 32;
    static constexpr int swatchSide = 20;
    static constexpr int width = columns * pitch - 1;

    // The picker, made when asked to; none before its first opening otherwise.
    static ZVGradientContextWindow* shared(bool make = false);
    static void releaseShared();

    static int rowsForCount(int count) { return count <= 0 ? 1 : (count - 1) / columns + 1; }
    static int heightForCount(int count) { return pitch * rowsForCount(count) - 1; }
    // The swatch index at a point of the view (y down); −1 outside the cells.
    static int indexAtPoint(QPointF point, int count);
    static QRect cellRect(int index);
    static QRect swatchRect(int index);

    // Opens at a screen point for the canvas it was opened from.
    void openAt(QPoint screenPoint, ZVView* canvas);
    bool isShown() const { return m_shown; }
    ZVView* canvasView() const { return m_canvasView; }
    int hoveredIndex() const { return m_hoveredIndex; }
    ZVGradientContextView* contentView() const { return m_view; }

    // The presses and keys while shown; each press answers whether it acted.
    bool leftDown();
    bool rightDown(const QWidget* receiver);
    void keyDown(const QKeyEvent& event);
    void removeContext();
    // The hover at the pointer, then a redraw.
    void pointerMoved();
    void updateHover();

private:
    ZVGradientContextWindow();

    ZVGradientContextView* m_view = nullptr;
    QPointer<ZVView> m_canvasView;
    bool m_shown = false;
    int m_hoveredIndex = -1;
    quint64 m_menuObserver = 0;
};
