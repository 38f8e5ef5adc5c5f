#pragma once

// The Masks palette's list: the layers-style table without the clipping
// cursor and the clipping check, its rows drawn by ZVMasksThumbnailCell and
// its selected rows by a bar of its own (grey outside quick-mask mode, the
// layers list's bar inside it). Its scroll position is in points, so that a
// stored visible rectangle comes back exactly.
//
//   ZVMasksTableView table(&controller);
//   table.selectRowIndexes({0});

#include "layers_palette/ZVLayersTableView.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QList>

class ZVMasksController;

class ZVMasksTableView : public ZVLayersTableView {
    Q_OBJECT

public:
    // The controller is the data source and delegate; not owned.
    explicit ZVMasksTableView(ZVMasksController* controller, QWidget* parent = nullptr);

    bool wantsClippingLayerCursorTracking() const override { return false; }
    bool performClippingLayerCheckBeforeReload() const override { return false; }
    bool usesExtraBorder() const override { return true; }

    void drawCellOfRow(QPainter& painter, const QRectF& frame, int row) override;
    void drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect) override;
    // The bar the selected rows show now.
    const QImage& selectorImage() const;

    QList<qint64> selectedRowIndexes() const;
    void selectRowIndexes(const QList<qint64>& rows);
    // In content coordinates.
    platform::Rect visibleRect() const;
    void scrollRectToVisible(const platform::Rect& rect);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    ZVMasksController* m_controller;
    QImage m_grayGradient;
};
