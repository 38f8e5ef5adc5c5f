#pragma once

// The layers list: a dark outline whose items are the layers themselves
// (the root layer's sublayers on the top level, index 0 on top). The data
// source answers for the rows; reloading keeps open groups open (by layer
// identity) and selected rows selected (by row number), which a model reset
// alone would lose. Rows never animate.

#include "controls/UmbraOutlineView.h"
#include "platform/Geometry.h"

#include <QList>
#include <QVariant>

#include <memory>

class IMBaseLayer;
class ZVLayersOutlineModel;

// What the outline asks of its controller, by the data source's names. A
// null item is the root.
class ZVLayersOutlineDataSource {
public:
    virtual ~ZVLayersOutlineDataSource() = default;

    virtual std::shared_ptr<IMBaseLayer> outlineViewChild(int index, const IMBaseLayer* item) = 0;
    virtual bool outlineViewIsItemExpandable(const IMBaseLayer& item) = 0;
    virtual int outlineViewNumberOfChildrenOfItem(const IMBaseLayer* item) = 0;
    virtual QVariant outlineViewObjectValueForTableColumn(const QString& column, const IMBaseLayer& item) = 0;
    virtual void outlineViewSetObjectValue(const QVariant& value, const QString& column, IMBaseLayer& item) = 0;
    virtual void outlineViewSelectionDidChange() = 0;
    virtual bool outlineViewShouldSelectItem(const IMBaseLayer& item) = 0;
    // Runs before every reload that checks clipping marks.
    virtual void _checkIfLastLayerIsNotClippingLayer() {}
};

class ZVLayersOutlineView : public UmbraOutlineView {
    Q_OBJECT

public:
    static inline const QString visibleColumn = QStringLiteral("visible");
    static inline const QString cellColumn = QStringLiteral("cell");

    explicit ZVLayersOutlineView(ZVLayersOutlineDataSource* dataSource, QWidget* parent = nullptr);
    ~ZVLayersOutlineView() override;

    void reloadData();

    // Rows are the shown rows from the top, children of open groups included.
    int numberOfRows() const;
    std::shared_ptr<IMBaseLayer> itemAtRow(int row) const;
    // -1 when the layer has no row.
    int rowForItem(const IMBaseLayer* layer) const;
    QList<qint64> selectedRowIndexes() const;
    // Rows past the end are dropped. Runs the selection handler when the
    // selection changes.
    void selectRowIndexes(const QList<qint64>& rows, bool byExtendingSelection = false);
    void scrollRowToVisible(int row);
    // The row's cell and its disclosure triangle, in viewport coordinates.
    QRect rectOfRow(int row) const;
    QRect frameOfOutlineCellAtRow(int row) const;

    bool isItemExpanded(const IMBaseLayer& layer) const;
    void expandItem(const IMBaseLayer& layer, bool expandChildren = false);
    void collapseItem(const IMBaseLayer& layer, bool collapseChildren = false);

    // The viewport in content coordinates (y down), and scrolling to one.
    platform::Rect visibleRect() const;
    void scrollRectToVisible(const platform::Rect& rect);

    // The clipping-mask check that a reload runs; a snapshot turns it off.
    void _setAutoClippingMaskCheckDisabled(bool disabled) { m_autoClippingMaskCheckDisabled = disabled; }
    bool isAutoClippingMaskCheckDisabled() const { return m_autoClippingMaskCheckDisabled; }
    bool performClippingLayerCheckBeforeReload() const { return !m_autoClippingMaskCheckDisabled; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    QModelIndex indexOfLayer(const IMBaseLayer* layer) const;
    QModelIndex indexAtRow(int row) const;
    void applyRowSelection(const QList<qint64>& rows, bool byExtendingSelection);
    void selectionModelChanged();

    ZVLayersOutlineDataSource* m_dataSource; // not owned: the controller owns the view
    ZVLayersOutlineModel* m_model;
    bool m_restoring = false;
    bool m_autoClippingMaskCheckDisabled = false;
};
