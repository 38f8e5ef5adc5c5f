/*
 * Shows a layers list as a two-column table and turns mouse and drag events into calls on its data
 * source. ZVLayersTableModel reads rows and eye values from that source, TableCellDelegate sends
 * column 0 back to drawCellOfRow, and the view writes eye changes to the source and then calls
 * reloadData. A drag passes through dragEnterEvent and dragMoveEvent, which set m_dragRow,
 * m_dragOrdering or m_dragMaskRow; paintEvent draws the indicator from these and dropEvent acts on
 * them. The view and its model hold the same raw source pointer, so setDataSource has to change
 * both.
 */
#include "layers_palette/ZVLayersTableView.h"

#include "app/ZVApplication.h"
#include "controls/UmbraImages.h"
#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersMaskAccess.h"
#include "layers_palette/ZVLayersPaletteImages.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "platform/KeyCodes.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 44;

// Loads each image once and keeps whatever imageNamed returned. std::map does not move its entries
// on insertion, so the returned references stay valid, which paintEvent needs when it holds two of
// them at once.
const QImage& sharedImage(const char* name)
{
    registerLayersPaletteImages();
    static std::map<QString, QImage> images;
    auto [at, added] = images.try_emplace(QString::fromLatin1(name));
    if (added)
        at->second = UmbraImages::imageNamed(at->first);
    return at->second;
}

using zvlayers::maskableOf;

} // namespace

// The data source's rows, with the eye as a check box.
class ZVLayersTableModel : public QAbstractTableModel {
public:
    ZVLayersTableModel(ZVLayersTableDataSource* dataSource, QObject* parent)
        : QAbstractTableModel(parent), m_dataSource(dataSource)
    {
    }
    void setDataSource(ZVLayersTableDataSource* dataSource) { m_dataSource = dataSource; }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !m_dataSource ? 0 : int(m_dataSource->layers().size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_dataSource || index.column() != 1 || role != Qt::CheckStateRole)
            return {};
        return m_dataSource->tableViewObjectValue(ZVLayersTableView::visibleColumn, index.row()).toInt() ? Qt::Checked
                                                                                                        : Qt::Unchecked;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Qt::ItemIsUserCheckable is left out, so Qt's delegate does not toggle the box itself;
        // mousePressEvent writes the value instead.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    ZVLayersTableDataSource* m_dataSource;
};

namespace {

// Draws the "cell" column with the row cell, filled by the data source.
class TableCellDelegate : public QStyledItemDelegate {
public:
    explicit TableCellDelegate(ZVLayersTableView* view)
        : QStyledItemDelegate(view), m_view(view)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // drawCellOfRow dereferences the data source without a test, so a table without one falls
        // back to Qt's painting.
        if (index.column() != 0 || !m_view->dataSource()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        m_view->drawCellOfRow(*painter, QRectF(option.rect), index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

private:
    ZVLayersTableView* m_view;
};

} // namespace

ZVLayersTableView::ZVLayersTableView(ZVLayersTableDataSource* dataSource, QWidget* parent)
    : UmbraTableView(parent), m_dataSource(dataSource), m_model(new ZVLayersTableModel(dataSource, this))
{
    // The model comes first: the header's calls for sections 0 and 1 below need those columns to
    // exist.
    setModel(m_model);
    setItemDelegate(new TableCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(1, 24);
}

ZVLayersTableView::~ZVLayersTableView() = default;

void ZVLayersTableView::setDataSource(ZVLayersTableDataSource* dataSource)
{
    // Both pointers change before the reload, which reads the one in the view and, through the
    // model, the other. Null is allowed and gives an empty table.
    m_dataSource = dataSource;
    m_model->setDataSource(dataSource);
    reloadData();
}

void ZVLayersTableView::drawCellOfRow(QPainter& painter, const QRectF& frame, int row)
{
    ZVLayerThumbnailCell cell;
    m_dataSource->tableViewWillDisplayCell(cell, cellColumn, row);
    cell.drawInteriorWithFrame(painter, frame, nullptr);
}

const QImage& ZVLayersTableView::gradientImage() const { return sharedImage("LayerSelector"); }

int ZVLayersTableView::numberOfRows() const { return m_model->rowCount({}); }

QRect ZVLayersTableView::rectOfRow(int row) const
{
    // visualRect covers column 0 alone; the result is widened to the viewport so that it takes in
    // the eye as well. A row outside the table gives an empty QRect.
    const QRect cell = visualRect(m_model->index(row, 0));
    return cell.isValid() ? QRect(0, cell.y(), viewport()->width(), cell.height()) : QRect();
}

QRect ZVLayersTableView::frameOfCellAtColumn(const QString& column, int row) const
{
    return visualRect(m_model->index(row, column == visibleColumn ? 1 : 0));
}

int ZVLayersTableView::rowAtPoint(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

int ZVLayersTableView::visibleValue(int row) const
{
    return m_dataSource ? m_dataSource->tableViewObjectValue(visibleColumn, row).toInt() : 0;
}

void ZVLayersTableView::reloadData()
{
    // Runs before the reset, so that any change the source makes here is already in the rows Qt
    // reads back.
    if (performClippingLayerCheckBeforeReload() && m_dataSource)
        m_dataSource->_checkIfLastLayerIsNotClippingLayer();
    m_model->reset();
    if (!wantsClippingLayerCursorTracking())
        return;
    // Leaving the old rectangles gives back every cursor they pushed.
    m_trackingRects.clear();
    m_cursorStackCounter = 0;
    // Stops one row early, since n rows have n - 1 boundaries. With rows of 44 pixels and the
    // first at y 0, the first rectangle starts at 0 + 44 - 4 = 40 and is 7 high: it covers 40 to
    // 46, four pixels above the boundary at 44 and three from it on.
    for (int row = 0; row + 1 < numberOfRows(); ++row) {
        const QRect rect = rectOfRow(row);
        m_trackingRects.emplace_back(0, rect.y() + rect.height() - 4, rect.width(), 7);
    }
}

// Mouse.

void ZVLayersTableView::rightMouseDown(QMouseEvent* event)
{
    // Handed on as a context menu event, so a Control-click and a right click take the same path
    // through the viewport.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, event->position().toPoint(),
                           event->globalPosition().toPoint(), event->modifiers());
    QCoreApplication::sendEvent(viewport(), &menu);
}

// Tries the right click, then the eye, then the data source, and gives the press to the base class
// only if none of them took it. A press on an eye returns before that, so the base class does not
// change the selection.
void ZVLayersTableView::mousePressEvent(QMouseEvent* event)
{
    if (platform::KeyCodes::isRightClick(event->button(), event->modifiers())) {
        rightMouseDown(event);
        return;
    }
    m_dragVisibleRow = -1;
    const QPoint point = event->position().toPoint();
    const int row = rowAtPoint(point);
    if (m_dataSource && row >= 0 && frameOfCellAtColumn(visibleColumn, row).contains(point)) {
        m_dragVisibleRow = row;
        if (event->modifiers() & Qt::AltModifier) {
            optionClickOnEye(row);
        } else {
            // A plain eye click ends a pending Alt-click preview, so the next Alt-click saves the
            // eyes anew instead of restoring old ones.
            m_previewUndoAvailable = false;
            m_dataSource->tableViewSetObjectValue(visibleValue(row) == 0 ? 1 : 0, visibleColumn, row);
            reloadData();
        }
        return;
    }
    if (m_dataSource
        && m_dataSource->tableViewDelegateWantsToHandleMouseEvent(
            {ZVLayersMouseEvent::Type::Down, event->position(), event->modifiers(), 1}))
        return;
    UmbraTableView::mousePressEvent(event);
}

// Carries the pressed eye's new value along the column. If the press turned row 2 from 1 to 0,
// moving onto the eye of row 3 with value 1 writes 0 there; a row that already has 0 is left
// alone, which also avoids a reload for each move.
void ZVLayersTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragVisibleRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        UmbraTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int row = rowAtPoint(point);
    if (row < 0 || !frameOfCellAtColumn(visibleColumn, row).contains(point))
        return;
    const int pressed = visibleValue(m_dragVisibleRow);
    if (visibleValue(row) != pressed) {
        m_dataSource->tableViewSetObjectValue(pressed, visibleColumn, row);
        scrollTo(m_model->index(row, 1));
        reloadData();
    }
}

void ZVLayersTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class did not see the press on the eye, so it is not given the release either.
    if (m_dragVisibleRow >= 0) {
        m_dragVisibleRow = -1;
        return;
    }
    UmbraTableView::mouseReleaseEvent(event);
}

// Shows one row alone, or undoes that on a second Alt-click on the same row. With eyes 1, 0, 1, an
// Alt-click on row 2 saves them and leaves 0, 0, 1; the next one writes 1, 0, 1 back.
void ZVLayersTableView::optionClickOnEye(int row)
{
    const IMLayerList layers = m_dataSource->layers();
    if (m_previewUndoAvailable) {
        m_previewUndoAvailable = false;
        bool applies = int(layers.size()) == m_previewLayers.size() && row < int(layers.size())
            && m_previewLayer >= 0 && m_previewLayer < m_previewLayers.size()
            && layers[std::size_t(row)]->uniqueID() == m_previewLayers[m_previewLayer];
        // Saved values are matched by ID and not by row, so a list that was only reordered since
        // can still be restored. One missing ID cancels the whole restore.
        std::map<QString, int> rowOfID;
        for (int i = 0; i < int(layers.size()); ++i)
            rowOfID[layers[std::size_t(i)]->uniqueID()] = i;
        for (const QString& id : m_previewLayers)
            applies = applies && rowOfID.count(id);
        if (applies) {
            for (int i = 0; i < m_previewLayers.size(); ++i)
                m_dataSource->tableViewSetObjectValue(m_previewLayersVisibility[i], visibleColumn,
                                                      rowOfID[m_previewLayers[i]]);
            reloadData();
            return;
        }
    }
    m_previewUndoAvailable = true;
    m_previewLayer = row;
    m_previewLayers.clear();
    m_previewLayersVisibility.clear();
    for (int i = 0; i < int(layers.size()); ++i) {
        m_previewLayers.append(layers[std::size_t(i)]->uniqueID());
        // Read before the next write sets this row to 0, or the old value would be lost.
        m_previewLayersVisibility.append(visibleValue(i));
        if (i != row)
            m_dataSource->tableViewSetObjectValue(0, visibleColumn, i);
    }
    m_dataSource->tableViewSetObjectValue(1, visibleColumn, row);
    reloadData();
}

// Drop targeting.

bool ZVLayersTableView::isDraggingRefused() const
{
    auto* application = qobject_cast<ZVApplication*>(QCoreApplication::instance());
    if (application && application->modalWindow())
        return true;
    if (!ZVLayersController::exists())
        return false;
    const ZVLayersController& palette = ZVLayersController::sharedInstance();
    if (palette.isCurrentViewDoingCrop() || palette.isCurrentViewDoingSaveForWeb())
        return true;
    ZVDrawWindowController* controller = palette.mainController();
    return controller && controller->viewInterfaceController()
        && controller->viewInterfaceController()->shouldDisableEditingMenuItems();
}

// Rows are split at their middle: for a row at top 88 and 44 high, y 109 gives +1 (above) and y
// 110 gives -1 (below). A point under the last row counts as below that row; an empty table gives
// no target. m_dragOrdering keeps its old value when m_dragRow is -1, so it means something only
// with a valid row.
bool ZVLayersTableView::decideDropRow(const QPoint& viewportPoint, Qt::DropActions sourceOperations)
{
    const int count = numberOfRows();
    int row = rowAtPoint(viewportPoint);
    if (row < 0 && count > 0 && viewportPoint.y() >= rectOfRow(count - 1).bottom()) {
        m_dragRow = count - 1;
        m_dragOrdering = -1;
    } else if (row >= 0) {
        const QRect rect = rectOfRow(row);
        m_dragRow = row;
        m_dragOrdering = viewportPoint.y() >= rect.top() + rect.height() / 2.0 ? -1 : 1;
    } else {
        m_dragRow = -1;
    }
    // A drop beside a dragged row would leave the rows where they are.
    if (m_dragRow >= 0 && sourceOperations != Qt::CopyAction && m_dataSource) {
        // With row 3 dragged, the refused places are above or below 3, above 4 and below 2. A
        // copy-only drag skips this test, because a copy beside its original does add a row.
        for (const qint64 d : m_dataSource->draggedRowIndexes()) {
            const bool above = m_dragOrdering == 1 && (m_dragRow == d || m_dragRow == d + 1);
            const bool below = m_dragOrdering == -1 && (m_dragRow == d || m_dragRow == d - 1);
            if (above || below)
                m_dragRow = -1;
        }
    }
    viewport()->update();
    return m_dragRow >= 0;
}

Qt::DropAction ZVLayersTableView::layersOrFilesOperation(QDropEvent* event, bool filesAnswerCopy)
{
    const QMimeData* data = event->mimeData();
    const bool layers = data->hasFormat(ZVLayersController::layerPboardType);
    if (!layers && !data->hasUrls()) {
        clearDropState();
        return Qt::IgnoreAction;
    }
    if (!decideDropRow(event->position().toPoint(), event->possibleActions()))
        return Qt::IgnoreAction;
    if (event->possibleActions() == Qt::CopyAction || (!layers && filesAnswerCopy))
        return Qt::CopyAction;
    return Qt::MoveAction;
}

void ZVLayersTableView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool handled = data->hasFormat(ZVLayersController::layerPboardType) || data->hasUrls()
        || data->hasFormat(ZVLayersController::maskPboardType);
    if (isDraggingRefused() || !handled) {
        clearDropState();
        event->ignore();
        return;
    }
    // Qt sends the moves only to a view that took the enter; the moves decide each place.
    const Qt::DropAction action = data->hasFormat(ZVLayersController::maskPboardType) && !data->hasUrls()
            && !data->hasFormat(ZVLayersController::layerPboardType)
        ? Qt::IgnoreAction
        : layersOrFilesOperation(event, false);
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
    event->accept();
}

void ZVLayersTableView::dragMoveEvent(QDragMoveEvent* event)
{
    Qt::DropAction action = Qt::IgnoreAction;
    if (isDraggingRefused()) {
        clearDropState();
    } else if (event->mimeData()->hasFormat(ZVLayersController::maskPboardType)) {
        const int row = rowAtPoint(event->position().toPoint());
        // The row the mask was picked up from is no target. Without a palette own is -1, which
        // equals only the case of no row under the pointer.
        const int own = ZVLayersController::exists() ? ZVLayersController::sharedInstance().lastMouseDownWasOnMaskIndex()
                                                     : -1;
        m_dragMaskRow = row == own ? -1 : row;
        viewport()->update();
        if (m_dragMaskRow >= 0)
            action = Qt::MoveAction;
    } else {
        action = layersOrFilesOperation(event, true);
    }
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void ZVLayersTableView::dragLeaveEvent(QDragLeaveEvent*) { clearDropState(); }

void ZVLayersTableView::clearDropState()
{
    m_dragRow = -1;
    m_dragMaskRow = -1;
    viewport()->update();
}

void ZVLayersTableView::dropEvent(QDropEvent* event)
{
    bool accepted = false;
    // Uses the target set by the last move and does not work it out again, so the drop lands where
    // the indicator was drawn.
    if (m_dragMaskRow >= 0) {
        accepted = performMaskDrop();
    } else if (m_dragRow >= 0 && m_dataSource) {
        const ZVLayersDragInfo info{event->mimeData(), event->proposedAction(), event->possibleActions()};
        accepted = m_dataSource->tableViewAcceptDrop(info, m_dragRow, m_dragOrdering);
    }
    // Only after the drop is carried out, since both branches read the rows cleared here.
    clearDropState();
    if (accepted)
        event->accept();
    else
        event->ignore();
}

bool ZVLayersTableView::performMaskDrop()
{
    if (!ZVLayersController::exists() || !m_dataSource)
        return false;
    ZVLayersController& palette = ZVLayersController::sharedInstance();
    // The source index counts in the palette's list and the target row in this table's, which may
    // differ, so the target is looked up in the palette's list by identity.
    const IMLayerList paletteLayers = palette.layers();
    const IMLayerList rows = m_dataSource->layers();
    const int sourceIndex = palette.lastMouseDownWasOnMaskIndex();
    // Rows that name no layer of the palette, a target without a mask of its
    // own to carry, or a source without a mask: nothing to do.
    if (sourceIndex < 0 || sourceIndex >= int(paletteLayers.size()) || m_dragMaskRow >= int(rows.size()))
        return false;
    const auto source = paletteLayers[std::size_t(sourceIndex)];
    const auto target = rows[std::size_t(m_dragMaskRow)];
    if (std::find(paletteLayers.begin(), paletteLayers.end(), target) == paletteLayers.end() || source == target)
        return false;
    IMMaskableLayerProtocol* from = maskableOf(source);
    IMMaskableLayerProtocol* to = maskableOf(target);
    if (!from || !to || !from->hasLayerMask())
        return false;
    const bool copying = palette.lastOptKeyDownWasOnMask();
    const auto mask = from->layerMask();
    // Registered before anything changes, while the target's old mask, or null for none, can still
    // be read.
    palette._registerLayerMaskDragUndoWith_layerFrom(source, mask, target, to->hasLayerMask() ? to->layerMask() : nullptr,
                                                     copying);
    // The target gets its own copy, so that the two layers do not share one mask object when
    // copying.
    auto copy = std::static_pointer_cast<IMBitmapLayerMask>(mask->copy());
    copy->setVisible(true);
    to->setLayerMask(copy);
    to->setIsLinkedWithMask(from->isLinkedWithMask());
    // A move drops the source's mask last, after the copy and the link flag have been taken from
    // it.
    if (!copying)
        from->setHasLayerMask(false);
    if (ZVDrawWindowController* controller = palette.mainController())
        controller->imageChanged(nullptr);
    const IMLayerList changed{copy};
    palette.updateThumbnailOfLayersIfExists(&changed);
    copy->setDirty(true);
    return true;
}

// Drawing.

QImage ZVLayersTableView::dragImageForRows(const QList<qint64>& rows, const QPoint& point, QPointF* offset)
{
    const int rowUnderPoint = rowAtPoint(point);
    const QRect row = rectOfRow(rowUnderPoint >= 0 ? rowUnderPoint : int(rows.value(0)));
    const double w = frameOfCellAtColumn(cellColumn, rowUnderPoint >= 0 ? rowUnderPoint : int(rows.value(0))).width();
    const double h = row.height();
    if (rows.isEmpty() || !m_dataSource)
        return {};
    const QImage image = ZVLayerThumbnailCell::dragImageOfRows(
        int(rows.size()), {w, h}, [&](int i, ZVLayerThumbnailCell& cell) {
            if (rows[i] < 0 || rows[i] >= numberOfRows())
                return false;
            m_dataSource->tableViewWillDisplayCell(cell, cellColumn, int(rows[i]));
            return true;
        });
    const int under = std::max(int(rows.indexOf(rowUnderPoint)), 0);
    // Places the image's centre relative to the pointer, with x counted to the right and y upward.
    // For w 200, h 44, two rows in an image 88 high and the pointer at (30, 100) on the second
    // dragged row, whose top is 88: x = 100 - 30 + 1 = 71 and y = 12 + 44 - 44 + 1 = 13.
    if (offset && !image.isNull())
        *offset = {w / 2 - point.x() + 1, point.y() - row.top() + under * h - image.height() / 2.0 + 1};
    return image;
}

void ZVLayersTableView::paintEvent(QPaintEvent* event)
{
    UmbraTableView::paintEvent(event);
    if (m_dragRow < 0 && m_dragMaskRow < 0)
        return;
    QPainter painter(viewport());
    const QImage& bubble = sharedImage("SeparatorBuble");
    const QImage& line = sharedImage("SeparatorLine");
    if (m_dragMaskRow >= 0) {
        const QRect row = rectOfRow(m_dragMaskRow);
        painter.drawImage(QRect(row.left(), row.top(), row.width(), line.height()), line);
        painter.drawImage(QRect(row.left(), row.bottom() - line.height() + 1, row.width(), line.height()), line);
        return;
    }
    const QRect row = rectOfRow(m_dragRow);
    // QRect::bottom() is top + height - 1, hence the + 1: below a row at top 88 and 44 high gives
    // 132, the same line as above the next row.
    const int y = m_dragOrdering == 1 ? row.top() : row.bottom() + 1;
    painter.drawImage(QRect(bubble.width() / 2, y - line.height() / 2, row.width() - bubble.width() / 2, line.height()),
                      line);
    painter.drawImage(QPoint(0, y - bubble.height() / 2), bubble);
}
