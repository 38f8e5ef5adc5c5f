#pragma once

// The layers list: a dark outline whose items are the layers themselves
// (the root layer's sublayers on the top level, index 0 on top). The data
// source answers for the rows; reloading keeps open groups open (by layer
// identity) and selected rows selected (by row number), which a model reset
// alone would lose. Rows never animate.
//
// The view offers every press, and the release that ends a click in place,
// to the data source before its own handling; it draws the rows with
// ZVLayerThumbnailCell, edits names in place over the recorded title, makes
// drag images and shows the clipping-mask cursor over the bands between rows
// while Alt is held.

#include "controls/UmbraOutlineView.h"
#include "layers_palette/ZVLayerThumbnailCell.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QLineEdit>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class IMBaseLayer;
class QMenu;
class QMimeData;

class ZVLayersOutlineModel;

// A mouse event as the controller sees it: the point in the outline's
// content coordinates (viewport position plus scroll offset, y down).
struct ZVLayersMouseEvent {
    enum class Type { Down, Dragged, Up };
    Type type = Type::Down;
    QPointF point;
    Qt::KeyboardModifiers modifiers;
    int clickCount = 1;
};

// A drag over the outline: its data and the action the drag proposes (copy
// while the copy modifier is held or when the source made copy its default).
struct ZVLayersDragInfo {
    const QMimeData* pasteboard = nullptr;
    Qt::DropAction proposedAction = Qt::MoveAction;
    Qt::DropActions sourceOperationMask = Qt::CopyAction | Qt::MoveAction;
    bool isCopyDrag() const { return proposedAction == Qt::CopyAction; }
};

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
    virtual bool outlineViewShouldEditTableColumn(const IMBaseLayer& item) { return true; }
    // Fills a row cell before it draws.
    virtual void outlineViewWillDisplayCell(ZVLayerThumbnailCell& cell, const QString& column, const IMBaseLayer& item) {}
    // True when the controller handled the event; the view then does nothing more with it.
    virtual bool outlineViewDelegateWantsToHandleMouseEvent(const ZVLayersMouseEvent& event) { return false; }
    // The moves and the release after a press the controller took: true
    // while its own tracking (the eye, the mask link) uses them.
    virtual bool outlineViewTrackMouseEvent(const ZVLayersMouseEvent& event) { return false; }
    virtual bool canChangeClippingModeForMouseLocation(const QPointF& point, std::shared_ptr<IMBaseLayer>* layer)
    {
        return false;
    }
    virtual bool lastMouseDownWasOnMask() const { return false; }
    virtual int lastMouseDownWasOnMaskIndex() const { return -1; }
    // Drags: the data of a drag of the items (null: no drag), the files
    // written for a target that asks for them, and drops at (item, child
    // index), -1 meaning on the item itself.
    virtual QMimeData* outlineViewWriteItems(const std::vector<std::shared_ptr<IMBaseLayer>>& items) { return nullptr; }
    virtual QStringList outlineViewNamesOfPromisedFilesDroppedAtDestination(
        const QString& destination, const std::vector<std::shared_ptr<IMBaseLayer>>& items)
    {
        return {};
    }
    virtual Qt::DropAction outlineViewValidateDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item, int childIndex)
    {
        return Qt::IgnoreAction;
    }
    virtual bool outlineViewAcceptDrop(const ZVLayersDragInfo& info, const IMBaseLayer* item, int childIndex)
    {
        return false;
    }
    // The document window, made key again after name editing.
    virtual QWidget* outlineViewMainWindow() const { return nullptr; }
};

class ZVLayersOutlineView : public UmbraOutlineView, public ZVLayerThumbnailCellControlView {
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
    platform::Rect visibleRect() const { return visibleRectOf(*this); }
    void scrollRectToVisible(const platform::Rect& rect) { scrollRectToVisibleIn(*this, rect); }
    // The same for any list that scrolls by points.
    static platform::Rect visibleRectOf(const QAbstractScrollArea& area);
    static void scrollRectToVisibleIn(QAbstractScrollArea& area, const platform::Rect& rect);

    // Content coordinates: the viewport's plus the scroll offset.
    QPointF contentOffset() const;
    QPointF contentPointFromViewport(const QPointF& point) const { return point + contentOffset(); }
    QRectF contentRectOfRow(int row) const;
    // The cell of a column in a row, in content coordinates.
    QRectF frameOfCellAtColumn(const QString& column, int row) const;
    int rowAtPoint(const QPointF& contentPoint) const override;
    int editedRow() const override { return m_editedRow; }
    // The eye of the row drawn pressed.
    void setHighlightedEyeRow(int row);
    int highlightedEyeRow() const { return m_highlightedEyeRow; }
    // The cell that draws the rows; the controller sets its flags.
    ZVLayerThumbnailCell& dataCell() { return m_dataCell; }
    void setDataCellEditable(bool editable) { m_cellEditable = editable; }
    bool isDataCellEditable() const { return m_cellEditable; }

    // In-place name editing in the "cell" column; without an event it starts
    // at once. The field is the delegate's line edit.
    bool editColumn(const QString& column, int row, QEvent* event, bool select);
    QLineEdit* fieldEditor() const { return m_fieldEditor; }
    void _layerNameEditMainRestore();

    // Rows at 60 % in one image; the offset places it under the pointer.
    QImage dragImageForRows(const QList<qint64>& rows, const QPointF& contentPoint, QPointF* offset);

    // Where a drop at the viewport point lands: on a row (that layer, -1),
    // above it (its parent, its index), below it (its parent, its index + 1,
    // or an open group, 0), below every row (the root, its count). A null
    // item is the root.
    // The indicator's row and place (-1 on it, 0 above, 1 below) when asked.
    void dropTargetAtPoint(const QPointF& viewportPoint, std::shared_ptr<IMBaseLayer>* item, int* childIndex,
                           int* indicatorRow = nullptr, int* indicatorPlace = nullptr) const;
    int dropIndicatorRow() const { return m_dropRow; }

    // The 11-point band over the boundary below a row, in content coordinates.
    QRectF clippingAreaRectForRow(int row) const;
    bool isClippingCursorVisible() const { return m_clippingCursorVisible; }
    bool canShowClippingCursor() const { return m_canShowClippingCursor; }
    void showClippingCursor();

    // The row menu (ZVLayersOutlineViewContextMenu.cpp): a right press
    // selects the row under it when at most one row is selected, then shows
    // the menu built afresh from the palette's answers; while a name is
    // edited it does nothing.
    void rightMouseDown(QMouseEvent* event);
    std::unique_ptr<QMenu> menuForEvent(const QMouseEvent& event);

    // The clipping-mask check that a reload runs; a snapshot turns it off.
    void _setAutoClippingMaskCheckDisabled(bool disabled) { m_autoClippingMaskCheckDisabled = disabled; }
    bool isAutoClippingMaskCheckDisabled() const { return m_autoClippingMaskCheckDisabled; }
    bool performClippingLayerCheckBeforeReload() const { return !m_autoClippingMaskCheckDisabled; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void paintEvent(QPaintEvent* event) override;
    void drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect) override;
    bool usesExtraBorder() const override { return true; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class CellDelegate;
    friend class CellDelegate;
    void mouseDown(QMouseEvent* event, int clickCount);
    void startDragOfRows(const QPointF& viewportPoint, Qt::KeyboardModifiers modifiers);
    // The drop the event would make, shown by the indicator; IgnoreAction when refused.
    Qt::DropAction validateDropEvent(QDropEvent* event, std::shared_ptr<IMBaseLayer>* item, int* childIndex);
    void setDropIndicator(int row, int place);
    ZVLayersMouseEvent layersEvent(const QMouseEvent& event, ZVLayersMouseEvent::Type type, int clickCount) const;
    void highlightSelectionInClipRect(QPainter& painter, const QRectF& clipRect);
    bool isInClippingBand(const QPointF& contentPoint) const;
    void clippingBandsMouseMoved(const QPointF& contentPoint, Qt::KeyboardModifiers modifiers);
    void clippingBandLeft();
    void _modifiersChanged(Qt::KeyboardModifiers modifiers);
    void restoreMainWindowKey();
    QModelIndex indexOfLayer(const IMBaseLayer* layer) const;
    QModelIndex indexAtRow(int row) const;
    int rowOfIndex(const QModelIndex& index) const;
    void applyRowSelection(const QList<qint64>& rows, bool byExtendingSelection);
    void selectionModelChanged();

    ZVLayersOutlineDataSource* m_dataSource; // not owned: the controller owns the view
    ZVLayersOutlineModel* m_model;
    CellDelegate* m_cellDelegate;
    ZVLayerThumbnailCell m_dataCell;
    bool m_restoring = false;
    bool m_autoClippingMaskCheckDisabled = false;
    bool m_selectionChangeDisabled = false;
    bool m_cellEditable = false;
    int m_editedRow = -1;
    int m_highlightedEyeRow = -1;
    QPointer<QLineEdit> m_fieldEditor;
    // The press the controller took, whose moves and release it is offered.
    bool m_pressTaken = false;
    QPointF m_pressPosition;
    bool m_dragPossible = false;
    // The drop indicator: a row and where beside it (-1 on it, 0 above, 1 below).
    int m_dropRow = -1;
    int m_dropPlace = 0;
    bool m_clippingCursorVisible = false;
    bool m_canShowClippingCursor = false;
    QPointF m_lastMousePoint;
    platform::NotificationCenter::Token m_flagsObserver{};
};
