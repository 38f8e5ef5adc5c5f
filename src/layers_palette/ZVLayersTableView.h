#pragma once

// The flat, table form of a layers list: a "cell" column drawn by the row
// cell and an eye column "visible". Eyes toggle by click and by dragging
// along them without touching the selection; an Alt-click on an eye shows
// that row alone and a second one puts every row back. Drops of rows, files
// and masks are targeted with an indicator beside a row (or on a row, for a
// mask) and handed to the data source, a mask drop to the layers palette.
//
//   ZVLayersTableView table(&dataSource);
//   table.reloadData();

#include "controls/UmbraTableView.h"
#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMMagickWandServices.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <QVariant>

#include <vector>

class ZVLayersTableModel;

// What the table asks of the controller whose rows it shows.
class ZVLayersTableDataSource {
public:
    virtual ~ZVLayersTableDataSource() = default;

    // The row objects in row order.
    virtual IMLayerList layers() = 0;
    // The "visible" column holds 0 or 1.
    virtual QVariant tableViewObjectValue(const QString& column, int row) = 0;
    virtual void tableViewSetObjectValue(const QVariant& value, const QString& column, int row) = 0;
    // True when the data source handled the press.
    virtual bool tableViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event) { return false; }
    virtual QList<qint64> draggedRowIndexes() { return {}; }
    // dropOperation: -1 below the row, +1 above it.
    virtual bool tableViewAcceptDrop(const ZVLayersDragInfo& info, int row, int dropOperation) { return false; }
    virtual void tableViewWillDisplayCell(ZVLayerThumbnailCell& cell, const QString& column, int row) {}
    virtual void _checkIfLastLayerIsNotClippingLayer() {}
};

class ZVLayersTableView : public UmbraTableView {
    Q_OBJECT

public:
    static inline const QString visibleColumn = QStringLiteral("visible");
    static inline const QString cellColumn = QStringLiteral("cell");

    // The data source is not owned.
    explicit ZVLayersTableView(ZVLayersTableDataSource* dataSource, QWidget* parent = nullptr);
    ~ZVLayersTableView() override;

    ZVLayersTableDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(ZVLayersTableDataSource* dataSource);

    // Hooks a subclass answers differently.
    virtual bool wantsClippingLayerCursorTracking() const { return true; }
    virtual bool performClippingLayerCheckBeforeReload() const { return true; }
    bool usesExtraBorder() const override { return true; }
    bool clippingCursorON() const { return m_cursorStackCounter > 0; }

    // Draws the "cell" column of the row (the data source is set).
    virtual void drawCellOfRow(QPainter& painter, const QRectF& frame, int row);
    // The selected rows' bar.
    const QImage& gradientImage() const;

    void reloadData();
    int numberOfRows() const;
    // In viewport coordinates.
    QRect rectOfRow(int row) const;
    QRect frameOfCellAtColumn(const QString& column, int row) const;
    int rowAtPoint(const QPoint& viewportPoint) const;

    // The drop state: the row beside which rows would land (-1 for none),
    // -1 below it or +1 above it; the row a mask would land on.
    int dragRow() const { return m_dragRow; }
    int dragOrdering() const { return m_dragOrdering; }
    int dragMaskRow() const { return m_dragMaskRow; }
    int dragVisibleRow() const { return m_dragVisibleRow; }
    bool isPreviewUndoAvailable() const { return m_previewUndoAvailable; }
    // Rows at 60 % in one image; the offset places it under the pointer
    // (a viewport point).
    QImage dragImageForRows(const QList<qint64>& rows, const QPoint& point, QPointF* offset);

    // Over each boundary between two rows, in viewport coordinates.
    const std::vector<QRect>& trackingRects() const { return m_trackingRects; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A Control-click arrives here too.
    virtual void rightMouseDown(QMouseEvent* event);
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void optionClickOnEye(int row);
    // Sets the drop row and ordering for the point; false when there is none.
    bool decideDropRow(const QPoint& viewportPoint, Qt::DropActions sourceOperations);
    // The answer to a drag of rows or files, or IgnoreAction.
    Qt::DropAction layersOrFilesOperation(QDropEvent* event, bool filesAnswerCopy);
    bool isDraggingRefused() const;
    bool performMaskDrop();
    void clearDropState();
    int visibleValue(int row) const;

    ZVLayersTableDataSource* m_dataSource;
    ZVLayersTableModel* m_model;
    int m_dragRow = -1;
    int m_dragOrdering = -1;
    int m_dragVisibleRow = -1;
    int m_dragMaskRow = -1;
    QStringList m_previewLayers;
    QList<int> m_previewLayersVisibility;
    int m_previewLayer = -1;
    bool m_previewUndoAvailable = false;
    std::vector<QRect> m_trackingRects;
    int m_cursorStackCounter = 0;
};
