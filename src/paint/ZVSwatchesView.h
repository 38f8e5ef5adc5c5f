#pragma once

// ZVSwatchesView: the Swatches palette's grid of saved colours, with the list,
// its file "SavedSwatches.zvs", the layout, the drawing and the mouse. A click
// or drag over a swatch makes it the foreground colour; a context click
// records the swatch under the pointer for the menu's Delete item.
//
// Cells are 12 points apart, 16 a row, except that the rows from n / 16 − 1
// on hold 14 (n colours). Picks and context clicks use the cells of the last
// drawing, as the person saw them. Coordinates are the widget's (y down).

#include "model/ZVColor.h"

#include <QHash>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QMenu;
class QVariantAnimation;

class ZVSwatchesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellSize = 12;
    static constexpr int columns = 16;
    // Wide enough for the frame of column 15.
    static constexpr int viewWidth = columns * cellSize + 2;

    explicit ZVSwatchesView(QWidget* parent = nullptr);

    // The 123 colours a new list starts with.
    static std::vector<ZVColor::Pointer> builtInColors();
    // Row and column of each of n colours, in list order.
    static std::vector<QPoint> layoutCells(int count); // x column, y row
    // The grid's height for n colours: 12 a row, at least 36.
    static int wantedHeight(int count);

    const std::vector<ZVColor::Pointer>& colors() const { return m_colors; }

    static QString swatchesPathForLoading();
    static QString swatchesPathForSaving();
    // A failure is logged and leaves the last good file.
    void saveSwatches() const;

    void addColor(const ZVColor::Pointer& color);
    // Keeps the window's top edge; the grid's height follows the list.
    void sizePanelToFit(bool animate);
    void changeColorToTheOneAtPoint(QPointF point);

    bool lastRightOverSwatch() const { return m_lastRightOverSwatch; }
    int lastRightSwatchIndex() const { return m_lastRightSwatchIndex; }
    void removeLastRightSwatch();
    // Records the swatch under the point (or that none was there).
    void contextClick(QPointF point);

    void setSwatchMenu(QMenu* menu) { m_menu = menu; }
    QMenu* swatchMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void loadSwatches();
    // The cell under a point: floor(x / 12) at most 15, floor((y − 1) / 12) at least 0.
    static QPoint cellAtPoint(QPointF point);
    static QString cellKey(int row, int column);
    void updateCursorForPoint(QPointF point);

    std::vector<ZVColor::Pointer> m_colors;
    QPainterPath m_hitPath;
    QHash<QString, ZVColor::Pointer> m_colorIndexes;
    bool m_lastRightOverSwatch = false;
    int m_lastRightSwatchIndex = 0;
    bool m_mouseDown = false;
    QMenu* m_menu = nullptr;
    QPointer<QVariantAnimation> m_resizeAnimation;
};
