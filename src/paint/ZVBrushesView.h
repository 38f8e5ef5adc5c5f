#pragma once

// ZVBrushesView: the Brushes palette's grid of the current collection, six
// 33-point cells a row, each showing its brush's thumbnail (a small one over
// the size in pixels for brushes larger than the cell). A click selects, a
// double click opens the brush editor, a drag moves the brush within the grid
// (copies it with Alt) or out of the program as a "Brush.zvb" file; drops go
// to the drag delegate. The window grows and shrinks with the rows, keeping
// its top edge. Coordinates are the widget's (y down).
//
//   view->setBrushes(&controller.brushes());
//   view->updateBrushes();                  // redraw and fit the window

#include "paint/ZVBrushDragDelegate.h"
#include "paint/ZVBrushStore.h"
#include "paint/ZVPaletteGrid.h"

#include <QCursor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QMenu;
class QMimeData;
class QVariantAnimation;
class ZVBrushEditor;

class ZVBrushesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellSize = paletteGrid::cellSize;
    static constexpr int columns = paletteGrid::columns;
    static constexpr int gridWidth = paletteGrid::gridWidth;
    static constexpr int baseWindowHeight = paletteGrid::baseWindowHeight;
    static constexpr int titleStripHeight = paletteGrid::titleStripHeight;
    static inline const QString BrushFileName = QStringLiteral("Brush.zvb");

    explicit ZVBrushesView(QWidget* parent = nullptr);
    ~ZVBrushesView() override;

    // The controller's list, not owned.
    void setBrushes(const ZVBrushList* brushes) { m_brushes = brushes; }
    // Makes a new drag delegate with the editor (not owned).
    void setBrushEditor(ZVBrushEditor* editor);
    ZVBrushDragDelegate* dragDelegate() const { return m_dragDelegate.get(); }
    void setBrushMenu(QMenu* menu) { m_menu = menu; }
    QMenu* brushMenu() const { return m_menu; }

    // Redraws and fits the window to the rows, animated.
    void updateBrushes();
    void _sizeToFitAndAnimate(bool animate);
    static int windowHeightForBrushCount(int count) { return paletteGrid::windowHeightForCount(count); }

    static QImage selectorImage();
    static QCursor removeCursor();

    // The brush in the cell under the point, the column and row kept to the grid.
    ZVBrushHolder::Pointer brushAtPoint(QPointF point) const;
    // The cell's top-left corner, or the point itself where no brush is.
    QPointF originOfBrushAtPoint(QPointF point) const;
    // Where a drop lands: past the end below the last brush.
    static int brushIndexAtPoint(QPointF point) { return paletteGrid::dropIndexAtPoint(point); }
    void _selectBrushAtPoint(QPointF point);

    bool isOptionKeyDown() const { return m_optionKeyDown; }
    // Records the Alt key and shows the remove cursor while it is held.
    void flagsChanged(bool optionKeyDown);

    // Tests: runs a drag out of the grid in place of the window system, which
    // answers the operation done.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void setDragRunnerForTesting(DragRunner runner);
    // What a drag of the brush carries: its list position and, when a
    // target asks for it, a "Brush.zvb" file holding a copy.
    static QMimeData* mimeDataForBrush(const ZVBrushHolder::Pointer& brush);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // -1 where no brush is.
    int indexOfBrushAtPoint(QPointF point) const;
    int brushCount() const { return m_brushes ? int(m_brushes->size()) : 0; }
    void startDrag(const ZVBrushHolder::Pointer& brush, QPointF downPoint);
    void drawBrush(QPainter& painter, const ZVBrushHolder& brush, QPointF cellOrigin) const;

    const ZVBrushList* m_brushes = nullptr;
    std::unique_ptr<ZVBrushDragDelegate> m_dragDelegate;
    QMenu* m_menu = nullptr;
    bool m_optionKeyDown = false;
    std::optional<QPointF> m_mouseDownPoint;
    quint64 m_flagsObserver = 0;
    QPointer<QVariantAnimation> m_resizeAnimation;
};

// "BrushesSelector", "BrushTopRowLine", "Remove_brush" and "blkCancelButton".
void registerBrushesPaletteImages();
