#pragma once

// ZVGradientsView: the Gradients palette's grid of the gradient library, six
// 33-point cells a row, each with a 20-point swatch over a checkerboard. A
// click selects, a double click opens the editor, a drag moves the gradient
// within the grid (copies it with Alt) or out of the program as a library
// file of that one gradient; dropped library files are imported at the cell.
// The window grows and shrinks with the rows, keeping its top edge.
// Coordinates are the widget's (y down).
//
//   view->updateGradients();                  // redraw and fit the window

#include "paint/ZVBrushDragDelegate.h"
#include "paint/ZVBrushesView.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVPaletteGrid.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QMenu;
class QMimeData;
class QVariantAnimation;
class ZVGradientsDragDelegate;

class ZVGradientsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellSize = paletteGrid::cellSize;
    static constexpr int columns = paletteGrid::columns;
    static constexpr int swatchSize = 20;
    static constexpr int maximumFileNumber = 9998;

    explicit ZVGradientsView(QWidget* parent = nullptr);
    ~ZVGradientsView() override;

    const ZVGradientsController::GradientList& gradients() const;
    ZVGradientsDragDelegate* dragDelegate() const { return m_dragDelegate.get(); }
    void setGradientMenu(QMenu* menu) { m_menu = menu; }
    QMenu* gradientMenu() const { return m_menu; }

    // The library gradient's thumbnail, made first when it has none.
    static QImage imageForGradientWithIndex(int index);
    // A 33 × 33 picture of the cell with the image's swatch: the drag image.
    static QImage thumbnailImage(const QImage& image);
    static QRectF swatchRect(QPointF cellOrigin);
    static QPointF cellOrigin(int index) { return paletteGrid::cellOrigin(index); }

    // Redraws and fits the window to the rows, animated.
    void updateGradients();
    void _sizeToFitAndAnimate(bool animate);

    // The cell's index, the column kept to the grid; not tested against the library.
    static int gradientIndexAtPoint(QPointF point) { return paletteGrid::dropIndexAtPoint(point); }
    // The row kept to the last one there is.
    TinctGradient::Pointer gradientAtPoint(QPointF point) const;
    QPointF originOfGradientAtPoint(QPointF point) const;
    void _selectGradientAtPoint(QPointF point);

    // The first of "Gradient.zvg", "Gradient 1.zvg"… missing from the
    // folder, written there with the gradients; empty, with nothing written,
    // when every name is taken or the file cannot be written.
    static QStringList namesOfPromisedFilesDroppedAtDestination(const QString& folder,
                                                                const ZVGradientsController::GradientList& gradients);
    // What a drag of the gradient carries: its index and, when a target
    // asks for it, a library file holding it.
    static QMimeData* mimeDataForGradient(const TinctGradient::Pointer& gradient, int index);

    // Tests: runs a drag out of the grid in place of the window system.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void setDragRunnerForTesting(DragRunner runner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int indexOfGradientAtPoint(QPointF point) const;
    void startDrag(QPointF downPoint, QPointF currentPoint);
    void drawThumbnail(QPainter& painter, const QImage& image, QPointF origin) const;

    std::unique_ptr<ZVGradientsDragDelegate> m_dragDelegate;
    QMenu* m_menu = nullptr;
    std::optional<QPointF> m_mouseDownPoint;
    // The gradient dragged out, from the drag's start to its end.
    ZVGradientsController::GradientList m_draggedGradients;
    QPointer<QVariantAnimation> m_resizeAnimation;
};

// "ZVGradientsPaletteCheckerboard", with the Brushes palette's images.
void registerGradientsPaletteImages();
