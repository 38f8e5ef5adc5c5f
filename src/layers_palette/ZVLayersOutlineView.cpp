/*
 * Shows the layers as a tree with a cell and an eye column, and passes user actions to the data
 * source. Rows are numbered as displayed from the top, and hit tests use content coordinates:
 * viewport position plus scroll offset. A press is offered to the data source first; if taken,
 * m_pressTaken sends it the moves and the release too, otherwise Qt selects, edits or a drag
 * starts. Selection set by code is muted through m_restoring and reported once, if it changed. One
 * shared cell draws every row.
 */
#include "layers_palette/ZVLayersOutlineView.h"

#include "app/ZVApplication.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraItemDelegate.h"
#include "controls/UmbraTableView.h"
#include "layers_palette/ZVLayersOutlineModel.h"
#include "layers_palette/ZVLayersPaletteImages.h"
#include "model/IMGroupLayer.h"
#include "platform/KeyCodes.h"
#include "tools/ZVCursorController.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

// Both columns report this height. Uniform rows are what lets indexAtRow and rowOfIndex convert by
// plain arithmetic.
constexpr int kRowHeight = 44;

QImage layerSelectorImage()
{
    // Loaded at the first drawing and kept from then on. The palette's images have to be
    // registered before the lookup by name.
    static const QImage image = [] {
        registerLayersPaletteImages();
        return UmbraImages::imageNamed(QStringLiteral("LayerSelector"));
    }();
    return image;
}

QImage panelBackgroundImage()
{
    static const QImage image = [] {
        registerLayersPaletteImages();
        return UmbraImages::imageNamed(QStringLiteral("blkPanelMM"));
    }();
    return image;
}

void beep()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
}

} // namespace

// Draws the "cell" column with the row cell and edits names in a line edit
// placed over the recorded title; the eye column keeps the kit's drawing.
class ZVLayersOutlineView::CellDelegate : public UmbraItemDelegate {
public:
    explicit CellDelegate(ZVLayersOutlineView* view)
        : UmbraItemDelegate([view](QStyleOptionViewItem& cell, const QModelIndex& index) {
              view->preparedCellAtColumn(index.column(), index, cell);
          }, view),
          m_view(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index);
        if (index.column() != 0 || !layer) {
            QStyleOptionViewItem eye = option;
            // The delegate gets only a rectangle, so the row is found again from its centre. The
            // highlighted eye is then drawn in the pressed state.
            if (index.column() == 1 && m_view->m_highlightedEyeRow >= 0 &&
                m_view->rowAtPoint(m_view->contentPointFromViewport(option.rect.center())) ==
                    m_view->m_highlightedEyeRow)
                eye.state |= QStyle::State_Sunken;
            UmbraItemDelegate::paint(painter, eye, index);
            return;
        }
        ZVLayerThumbnailCell& cell = m_view->m_dataCell;
        // The one cell is refilled for each row just before it draws, so nothing set for an
        // earlier row may be relied on.
        m_view->m_dataSource->outlineViewWillDisplayCell(cell, ZVLayersOutlineView::cellColumn, *layer);
        cell.setHighlighted(m_view->selectionModel()->isSelected(index));
        const QPointF offset = m_view->contentOffset();
        painter->save();
        // The painter moves back by the scroll offset and the frame forward by it, so the pixels
        // stay put while the cell works in content coordinates. A row at viewport y 12 with the
        // list scrolled by 100 is drawn with y 112, and the rectangles it records match later hit
        // tests.
        painter->translate(-offset);
        cell.drawInteriorWithFrame(*painter, QRectF(option.rect).translated(offset), m_view);
        painter->restore();
        // No row dictionary or layer outlives the drawing.
        cell.setObjectValue({});
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The eye column is sized to its contents and so takes its width from here; the row column
        // stretches over the rest.
        return {index.column() == 0 ? 200 : 22, kRowHeight};
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* field = new QLineEdit(parent);
        field->setFont(ZVLayerThumbnailCell::nameFont());
        field->setFrame(false);
        // Dark text on the white field, whatever the dark list around it uses.
        QPalette colours = field->palette();
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::black);
        colours.setColor(QPalette::Highlight, QColor(60, 110, 200));
        colours.setColor(QPalette::HighlightedText, Qt::white);
        field->setPalette(colours);
        field->installEventFilter(const_cast<CellDelegate*>(this));
        m_view->m_fieldEditor = field;
        return field;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* field = static_cast<QLineEdit*>(editor);
        if (IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index))
            field->setText(layer->name());
        // With everything selected, typing replaces the old name at once.
        field->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index);
        if (!layer)
            return;
        // The row draws its field frame first and so records a fresh title.
        m_view->viewport()->repaint();
        const platform::Rect title = layer->displayRectValueForKey(ZVLayerThumbnailCell::titleRectKey);
        const QRectF frame = ZVLayerThumbnailCell::editingFrameForTitleRect(
            QRectF(title.origin.x, title.origin.y, title.size.width, title.size.height));
        // The recorded title is in content coordinates, but the editor is placed in the viewport,
        // so the scroll offset is taken off again.
        editor->setGeometry(frame.translated(-m_view->contentOffset()).toRect());
    }

protected:
    // An empty name is refused with a beep and the field stays.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* field = qobject_cast<QLineEdit*>(object);
        if (field && field->text().isEmpty()) {
            // These are the events that would end editing and commit the text. Escape is not among
            // them and goes on to the base class, so an emptied field can still be abandoned.
            const bool ending = (event->type() == QEvent::KeyPress &&
                                 (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)) ||
                                event->type() == QEvent::FocusOut;
            if (ending) {
                beep();
                return true;
            }
        }
        return UmbraItemDelegate::eventFilter(object, event);
    }

private:
    ZVLayersOutlineView* m_view;
};

ZVLayersOutlineView::ZVLayersOutlineView(ZVLayersOutlineDataSource* dataSource, QWidget* parent)
    : UmbraOutlineView(parent), m_dataSource(dataSource), m_model(new ZVLayersOutlineModel(dataSource, this)),
      m_cellDelegate(new CellDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_cellDelegate);
    setUniformRowHeights(true);
    // A double click is kept for renaming; see edit().
    setExpandsOnDoubleClick(false);
    setMouseTracking(true);
    // The right press itself shows the row menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAnimated(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // paintEvent draws its own indicator from m_dropRow and m_dropPlace, so Qt's would be a second
    // one.
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setHeaderHidden(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // This has to come after setModel, which gives the view a new selection model; an earlier
    // connection would stay on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionModelChanged(); });
    // The callback captures this view, so the destructor must remove the observer.
    m_flagsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        UmbraContentView::FlagsChangedNotification, nullptr, [this](const platform::Notification& notification) {
            Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
            // A modifier key's own event may still carry the state from before it.
            if (const auto event = notification.userInfo.value(UmbraContentView::EventKey)
                                       .value<std::shared_ptr<const QKeyEvent>>()) {
                modifiers = event->modifiers();
                if (event->key() == Qt::Key_Alt)
                    modifiers.setFlag(Qt::AltModifier, event->type() == QEvent::KeyPress);
            }
            _modifiersChanged(modifiers);
        });
}

ZVLayersOutlineView::~ZVLayersOutlineView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_flagsObserver);
    // A clipping cursor still on display would outlast the view. The controller may already be
    // gone at this point, hence the variant that can answer null.
    if (m_clippingCursorVisible)
        if (ZVCursorController* cursors = ZVCursorController::sharedInstanceIfExists())
            cursors->setCursorToShow({});
}

void ZVLayersOutlineView::reloadData()
{
    // Runs before the rows are recorded and the model is reset, so the reload shows the result of
    // the check.
    if (performClippingLayerCheckBeforeReload())
        m_dataSource->_checkIfLastLayerIsNotClippingLayer();
    // Open groups by identity; a layer that went away is simply not found.
    std::vector<std::weak_ptr<IMBaseLayer>> expanded;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index))
        if (isExpanded(index))
            if (IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index))
                expanded.push_back(layer->shared_from_this());
    // The selection is kept by row number, not by layer: after a deletion or a move the same rows
    // are selected again, whatever they now hold.
    const QList<qint64> selected = selectedRowIndexes();
    // Resetting and selecting again would report changes of selection in between; while this is
    // set they are held back.
    m_restoring = true;
    m_model->reset();
    for (const auto& weak : expanded)
        if (const auto layer = weak.lock())
            expandItem(*layer);
    // The groups must be open again before this, or the row numbers would mean other layers.
    applyRowSelection(selected, false);
    m_restoring = false;
    // Reports only a real difference. If row 4 was selected and three rows remain, nothing is
    // selected now and the data source has to know.
    if (selectedRowIndexes() != selected)
        m_dataSource->outlineViewSelectionDidChange();
}

int ZVLayersOutlineView::numberOfRows() const
{
    // Counts the rows on display: layers inside closed groups are not included.
    int count = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index))
        ++count;
    return count;
}

QModelIndex ZVLayersOutlineView::indexAtRow(int row) const
{
    if (row < 0)
        return {};
    // Rows are all one height: the row's place gives its index at once.
    const QModelIndex first = m_model->index(0, 0);
    const int height = first.isValid() ? rowHeight(first) : 0;
    if (height <= 0)
        return {};
    // Aims at the middle of the row. Row 3 at height 44 with the list scrolled by 100 gives 132 -
    // 100 + 22 = 54. For rows scrolled out of sight the y lies outside the viewport, which still
    // works with uniform rows.
    const QPoint inRow(header()->sectionViewportPosition(0) + 1,
                       row * height - verticalScrollBar()->value() + height / 2);
    const QModelIndex index = indexAt(inRow);
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

int ZVLayersOutlineView::rowOfIndex(const QModelIndex& index) const
{
    // The reverse of indexAtRow: a row whose top is at viewport y 32 with a scroll of 100 is 132 /
    // 44 = 3. An index that is not displayed has an empty rectangle and gives -1, which also
    // avoids a division by zero.
    const QRect rect = visualRect(index.siblingAtColumn(0));
    if (!index.isValid() || rect.height() <= 0)
        return -1;
    return (rect.y() + verticalScrollBar()->value()) / rect.height();
}

std::shared_ptr<IMBaseLayer> ZVLayersOutlineView::itemAtRow(int row) const
{
    IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(indexAtRow(row));
    return layer ? layer->shared_from_this() : nullptr;
}

// Gives -1 for a layer inside a closed group, as it has no row at present. Use indexOfLayer to
// reach such a layer.
int ZVLayersOutlineView::rowForItem(const IMBaseLayer* layer) const
{
    if (!layer)
        return -1;
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
            return row;
    return -1;
}

// Works down from the top level: it finds the parent's index first, then searches among its
// children. The result does not depend on which groups are open, so expandItem and isItemExpanded
// can use it. Null and the root layer match no row and give an invalid index.
QModelIndex ZVLayersOutlineView::indexOfLayer(const IMBaseLayer* layer) const
{
    if (!layer || !layer->parentLayer() || !layer->parentLayer()->parentLayer()) {
        // Top level: the root's sublayers.
        for (int row = 0, count = m_model->rowCount(); row < count; ++row) {
            const QModelIndex index = m_model->index(row, 0);
            if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
                return index;
        }
        return {};
    }
    const QModelIndex parent = indexOfLayer(layer->parentLayer().get());
    if (!parent.isValid())
        return {};
    for (int row = 0, count = m_model->rowCount(parent); row < count; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
            return index;
    }
    return {};
}

// The numbers come out in ascending order because the walk goes from top to bottom; callers take
// the first as the topmost selected row.
QList<qint64> ZVLayersOutlineView::selectedRowIndexes() const
{
    QList<qint64> rows;
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (selectionModel()->isRowSelected(index.row(), index.parent()))
            rows.append(row);
    return rows;
}

void ZVLayersOutlineView::selectRowIndexes(const QList<qint64>& rows, bool byExtendingSelection)
{
    // Set while the eye is pressed, so that code reacting to the click cannot change the selection
    // either.
    if (m_selectionChangeDisabled)
        return;
    // Comparing before and after turns the single signals of the selection model into one message,
    // and into none if the rows are the same.
    const QList<qint64> before = selectedRowIndexes();
    m_restoring = true;
    applyRowSelection(rows, byExtendingSelection);
    m_restoring = false;
    if (selectedRowIndexes() != before)
        m_dataSource->outlineViewSelectionDidChange();
}

void ZVLayersOutlineView::applyRowSelection(const QList<qint64>& rows, bool byExtendingSelection)
{
    QItemSelection selection;
    int row = 0;
    // Row numbers that do not exist are passed over. Without the extending flag an empty list
    // clears the selection.
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (rows.contains(row))
            selection.select(index, index.siblingAtColumn(m_model->columnCount() - 1));
    selectionModel()->select(selection, (byExtendingSelection ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::ClearAndSelect) |
                                            QItemSelectionModel::Rows);
    // Moves the current index to the topmost chosen row, so that keyboard steps start there.
    // NoUpdate keeps this from changing the selection just made.
    if (!selection.isEmpty())
        selectionModel()->setCurrentIndex(selection.indexes().first(), QItemSelectionModel::NoUpdate);
}

QRect ZVLayersOutlineView::rectOfRow(int row) const { return visualRect(indexAtRow(row)); }

QRect ZVLayersOutlineView::frameOfOutlineCellAtRow(int row) const { return frameOfOutlineCellForItem(indexAtRow(row)); }

void ZVLayersOutlineView::scrollRowToVisible(int row)
{
    const QModelIndex index = indexAtRow(row);
    if (index.isValid())
        scrollTo(index);
}

bool ZVLayersOutlineView::isItemExpanded(const IMBaseLayer& layer) const
{
    const QModelIndex index = indexOfLayer(&layer);
    return index.isValid() && isExpanded(index);
}

void ZVLayersOutlineView::expandItem(const IMBaseLayer& layer, bool expandChildren)
{
    const QModelIndex index = indexOfLayer(&layer);
    if (!index.isValid())
        return;
    if (expandChildren)
        expandRecursively(index);
    else
        expand(index);
}

void ZVLayersOutlineView::collapseItem(const IMBaseLayer& layer, bool collapseChildren)
{
    const QModelIndex index = indexOfLayer(&layer);
    if (!index.isValid())
        return;
    // Subgroups are closed as well, so opening this group again later shows them closed.
    if (collapseChildren) {
        for (int row = 0, count = m_model->rowCount(index); row < count; ++row)
            if (IMBaseLayer* child = ZVLayersOutlineModel::layerOfIndex(m_model->index(row, 0, index)))
                collapseItem(*child, true);
    }
    collapse(index);
}

platform::Rect ZVLayersOutlineView::visibleRectOf(const QAbstractScrollArea& area)
{
    const QSize size = area.viewport()->size();
    return {double(area.horizontalScrollBar()->value()), double(area.verticalScrollBar()->value()),
            double(size.width()), double(size.height())};
}

void ZVLayersOutlineView::scrollRectToVisibleIn(QAbstractScrollArea& area, const platform::Rect& rect)
{
    const QSize size = area.viewport()->size();
    // Scrolls as little as needed. In a viewport of 100 at value 0, a rectangle from 130 to 174
    // gives 74, which brings its end to the edge. One longer than the viewport is shown from its
    // start: 130 with length 200 gives min(130, 230) = 130.
    const auto scrollAxis = [](QScrollBar* bar, double origin, double extent, int visible) {
        const int value = bar->value();
        if (origin < value)
            bar->setValue(int(origin));
        else if (origin + extent > value + visible)
            bar->setValue(int(std::min(origin, origin + extent - visible)));
    };
    scrollAxis(area.horizontalScrollBar(), rect.origin.x, rect.size.width, size.width());
    scrollAxis(area.verticalScrollBar(), rect.origin.y, rect.size.height, size.height());
}

QItemSelectionModel::SelectionFlags ZVLayersOutlineView::selectionCommand(const QModelIndex& index,
                                                                           const QEvent* event) const
{
    // Clicks on the eye never change the selection.
    if (m_selectionChangeDisabled)
        return QItemSelectionModel::NoUpdate;
    // A layer the data source refuses leaves the selection as it was; it is not cleared.
    const IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index);
    if (layer && !m_dataSource->outlineViewShouldSelectItem(*layer))
        return QItemSelectionModel::NoUpdate;
    return UmbraOutlineView::selectionCommand(index, event);
}

void ZVLayersOutlineView::selectionModelChanged()
{
    // Here arrive the changes made by the user through Qt. Those made by applyRowSelection are
    // reported by its callers.
    if (!m_restoring)
        m_dataSource->outlineViewSelectionDidChange();
}

// Drawing.

void ZVLayersOutlineView::drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode overwrites what is there, alpha included, instead of blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(clipRect, panelBackgroundImage());
    painter.restore();
    if (usesExtraBorder())
        UmbraTableView::drawExtraBorderLines(painter, borderPixel(), viewport()->width(), viewport()->height(),
                                             UmbraTableView::fillsScrollViewWidth(this));
}

void ZVLayersOutlineView::highlightSelectionInClipRect(QPainter& painter, const QRectF& clipRect)
{
    const QImage bar = layerSelectorImage();
    const double height = bar.deviceIndependentSize().height();
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        // A selected layer inside a closed group has no rectangle and is passed over.
        const QRect row = visualRect(index);
        if (!row.isValid())
            continue;
        // The bar starts at 0 and spans the viewport, so it also lies under the indentation, and
        // it keeps the image's own height.
        const QRectF target(0, row.y(), viewport()->width(), height);
        if (target.intersects(clipRect))
            painter.drawImage(target, bar);
    }
}

void ZVLayersOutlineView::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QTreeView::paintEvent opens its own, since two
        // painters may not be active on one widget. Background and selection come first so that
        // the cells are drawn over them.
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        drawBackgroundInClipRect(painter, QRectF(event->rect()));
        highlightSelectionInClipRect(painter, QRectF(event->rect()));
    }
    QTreeView::paintEvent(event);
    if (m_dropRow < 0)
        return;
    QPainter painter(viewport());
    const QRectF row = contentRectOfRow(m_dropRow).translated(-contentOffset());
    painter.setPen(QPen(QColor(120, 170, 255), 2));
    // A negative place frames the row for a drop onto it; 0 draws a line at its top and 1 a line
    // at its bottom.
    if (m_dropPlace < 0)
        painter.drawRect(row.adjusted(1, 1, -1, -1));
    else
        painter.drawLine(QLineF(row.left(), m_dropPlace ? row.bottom() : row.top(), row.right(),
                                m_dropPlace ? row.bottom() : row.top()));
}

// Geometry.

QPointF ZVLayersOutlineView::contentOffset() const
{
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
}

QRectF ZVLayersOutlineView::contentRectOfRow(int row) const
{
    const QRect cell = visualRect(indexAtRow(row));
    if (!cell.isValid())
        return {};
    // Spans the viewport's width instead of the cell's, so the indentation and the eye belong to
    // the row as well.
    return QRectF(0, cell.y(), viewport()->width(), cell.height()).translated(0, contentOffset().y());
}

QRectF ZVLayersOutlineView::frameOfCellAtColumn(const QString& column, int row) const
{
    const QModelIndex index = indexAtRow(row);
    if (!index.isValid())
        return {};
    // Any identifier other than the eye's means the row cell.
    const int at = column == visibleColumn ? 1 : 0;
    return QRectF(visualRect(index.siblingAtColumn(at))).translated(contentOffset());
}

int ZVLayersOutlineView::rowAtPoint(const QPointF& contentPoint) const
{
    return rowOfIndex(indexAt((contentPoint - contentOffset()).toPoint()));
}

void ZVLayersOutlineView::setHighlightedEyeRow(int row)
{
    if (row == m_highlightedEyeRow)
        return;
    m_highlightedEyeRow = row;
    viewport()->update();
}

// Mouse.

ZVLayersMouseEvent ZVLayersOutlineView::layersEvent(const QMouseEvent& event, ZVLayersMouseEvent::Type type,
                                                    int clickCount) const
{
    return {type, contentPointFromViewport(event.position()), event.modifiers(), clickCount};
}

void ZVLayersOutlineView::mousePressEvent(QMouseEvent* event) { mouseDown(event, 1); }

void ZVLayersOutlineView::mouseDoubleClickEvent(QMouseEvent* event) { mouseDown(event, 2); }

void ZVLayersOutlineView::mouseDown(QMouseEvent* event, int clickCount)
{
    // Each press starts afresh, so nothing is left over from one whose release never arrived, for
    // example after a drag.
    m_pressTaken = false;
    m_dragPossible = false;
    m_pressPosition = event->position();
    // A right click, or a Control-click, is the context menu's; never while a name is edited.
    if (platform::KeyCodes::isRightClick(event->button(), event->modifiers())) {
        rightMouseDown(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        UmbraOutlineView::mousePressEvent(event);
        return;
    }
    const QPointF point = contentPointFromViewport(event->position());
    const int row = rowAtPoint(point);
    const auto layer = itemAtRow(row);
    // Remembers that the double click began on the title as last drawn. edit() asks for this flag
    // before it opens the editor, and the release clears it.
    if (clickCount >= 2 && layer) {
        const platform::Rect title = layer->displayRectValueForKey(ZVLayerThumbnailCell::titleRectKey);
        if (QRectF(title.origin.x, title.origin.y, title.size.width, title.size.height).contains(point))
            m_cellEditable = true;
    }
    m_selectionChangeDisabled = false;
    if (m_dataSource->outlineViewDelegateWantsToHandleMouseEvent(
            layersEvent(*event, ZVLayersMouseEvent::Type::Down, clickCount))) {
        // The base class never sees this press, so the following moves and the release must not
        // reach it either.
        m_pressTaken = true;
        return;
    }
    // A press on the eye freezes the selection until the release. Elsewhere in a row a drag may
    // follow, but not from a double click or while a name is being edited.
    if (row >= 0 && frameOfCellAtColumn(visibleColumn, row).contains(point))
        m_selectionChangeDisabled = true;
    else
        m_dragPossible = row >= 0 && clickCount == 1 && m_editedRow < 0;
    // The double-click handler of the base class is what leads to edit() with the DoubleClicked
    // trigger.
    if (clickCount >= 2)
        UmbraOutlineView::mouseDoubleClickEvent(event);
    else
        UmbraOutlineView::mousePressEvent(event);
}

void ZVLayersOutlineView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressTaken) {
        m_dataSource->outlineViewTrackMouseEvent(layersEvent(*event, ZVLayersMouseEvent::Type::Dragged, 1));
        return;
    }
    // The clipping bands follow the bare pointer only; with the left button held they are left as
    // they are.
    if (!(event->buttons() & Qt::LeftButton))
        clippingBandsMouseMoved(contentPointFromViewport(event->position()), event->modifiers());
    if (m_dragPossible && (event->buttons() & Qt::LeftButton)
        && (event->position() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, because the drag runs its own event loop and must not be
        // started a second time. The press position is passed on, so the row under the press is
        // dragged and not the one the pointer has reached.
        m_dragPossible = false;
        startDragOfRows(m_pressPosition, event->modifiers());
        return;
    }
    UmbraOutlineView::mouseMoveEvent(event);
}

void ZVLayersOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragPossible = false;
    m_cellEditable = false;
    const ZVLayersMouseEvent up = layersEvent(*event, ZVLayersMouseEvent::Type::Up, 1);
    // A click counts only if the pointer is at exactly the same position as at the press.
    const bool inPlace = event->position() == m_pressPosition && event->button() == Qt::LeftButton;
    if (m_pressTaken) {
        m_pressTaken = false;
        // A tracked press first gets its release through tracking. Only if that declines and the
        // pointer has not moved is it offered as a click.
        if (!m_dataSource->outlineViewTrackMouseEvent(up) && inPlace)
            m_dataSource->outlineViewDelegateWantsToHandleMouseEvent(up);
        return;
    }
    const bool handled = inPlace && m_dataSource->outlineViewDelegateWantsToHandleMouseEvent(up);
    if (!handled)
        UmbraOutlineView::mouseReleaseEvent(event);
    // Released after the base class has handled the event, as that too may try to change the
    // selection.
    m_selectionChangeDisabled = false;
    viewport()->update();
}

// Name editing.

bool ZVLayersOutlineView::editColumn(const QString&, int row, QEvent* event, bool)
{
    const QModelIndex index = indexAtRow(row);
    if (!index.isValid())
        return false;
    // With an event the request counts as a double click and has to pass the title test in edit();
    // without one the name opens at once.
    if (event)
        return edit(index, DoubleClicked, event);
    return edit(index, AllEditTriggers, nullptr);
}

bool ZVLayersOutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid())
        return false;
    // Names are always edited in the row cell.
    const QModelIndex cell = index.siblingAtColumn(0);
    if (trigger == AllEditTriggers && !event) {
        // The rename command: at once.
    } else if (trigger == DoubleClicked) {
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(cell);
        bool inside = false;
        if (mouse && layer && m_cellEditable) {
            const platform::Rect title = layer->displayRectValueForKey(ZVLayerThumbnailCell::titleRectKey);
            // The area is 4 larger above and below than the title: one at y 100 with height 16
            // accepts points from 96 to 120.
            inside = QRectF(title.origin.x, title.origin.y - 4, title.size.width, title.size.height + 8)
                         .contains(contentPointFromViewport(mouse->position()));
        }
        // A double click beside the title edits nothing and gives the main window its activation
        // back.
        if (!inside) {
            restoreMainWindowKey();
            return false;
        }
    } else {
        return false;
    }
    // Set before the base call, in which the editor is placed and the row repainted. If no editor
    // opens it goes back to -1, or drags would stay blocked.
    m_editedRow = rowOfIndex(cell);
    if (!UmbraOutlineView::edit(cell, AllEditTriggers, event)) {
        m_editedRow = -1;
        return false;
    }
    return true;
}

void ZVLayersOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Cleared before the base call, so a repaint or a new edit during closing already sees that no
    // row is being edited.
    m_editedRow = -1;
    UmbraOutlineView::closeEditor(editor, hint);
    viewport()->update();
    // Waits for the next turn of the event loop, when Qt has finished closing the editor and
    // moving the focus.
    QTimer::singleShot(0, this, [this] { _layerNameEditMainRestore(); });
}

void ZVLayersOutlineView::restoreMainWindowKey()
{
    QWidget* main = m_dataSource->outlineViewMainWindow();
    if (main && QApplication::activeWindow() != main)
        main->activateWindow();
}

void ZVLayersOutlineView::_layerNameEditMainRestore()
{
    QWidget* main = m_dataSource->outlineViewMainWindow();
    if (main && QApplication::activeWindow() != main) {
        main->activateWindow();
        main->raise();
    }
}

// Drag image.

QImage ZVLayersOutlineView::dragImageForRows(const QList<qint64>& rows, const QPointF& contentPoint, QPointF* offset)
{
    const int rowUnderPoint = rowAtPoint(contentPoint);
    // All rows share the size of one cell: that under the pointer or, failing this, the first
    // dragged row's.
    const QRectF frame = frameOfCellAtColumn(cellColumn, rowUnderPoint >= 0 ? rowUnderPoint : int(rows.value(0)));
    const double w = frame.width();
    const double h = frame.height();
    if (rows.isEmpty() || w <= 0 || h <= 0)
        return {};
    const bool maskOnly = m_dataSource->lastMouseDownWasOnMask();
    // The image's cells leave the rows' hit rectangles as the list drew them.
    const QString keys[] = {ZVLayerThumbnailCell::thumbnailFrameKey, ZVLayerThumbnailCell::isMaskLinkedFrameKey,
                            ZVLayerThumbnailCell::maskFrameKey, ZVLayerThumbnailCell::titleRectKey};
    std::vector<std::pair<std::shared_ptr<IMBaseLayer>, std::array<platform::Rect, 4>>> kept;
    for (const qint64 row : rows)
        if (auto layer = itemAtRow(int(row))) {
            std::array<platform::Rect, 4> rects;
            for (int k = 0; k < 4; ++k)
                rects[std::size_t(k)] = layer->displayRectValueForKey(keys[k]);
            kept.emplace_back(std::move(layer), rects);
        }
    // A row for which the callback answers false is not drawn. In a drag of a mask that applies to
    // all rows except the one whose mask was pressed.
    const QImage image = ZVLayerThumbnailCell::dragImageOfRows(
        int(rows.size()), {w, h}, [&](int i, ZVLayerThumbnailCell& cell) {
            if (maskOnly && rows[i] != m_dataSource->lastMouseDownWasOnMaskIndex())
                return false;
            const auto layer = itemAtRow(int(rows[i]));
            if (!layer)
                return false;
            m_dataSource->outlineViewWillDisplayCell(cell, cellColumn, *layer);
            cell.setDrawMaskOnly(maskOnly);
            return true;
        });
    // Only rectangles that had been recorded are put back; a zero one means the list had none for
    // that layer.
    for (const auto& [layer, rects] : kept)
        for (int k = 0; k < 4; ++k)
            if (rects[std::size_t(k)] != platform::zeroRect)
                layer->setDisplayRectValue(rects[std::size_t(k)], keys[k]);
    const int under = int(rows.indexOf(rowUnderPoint));
    const int i = under >= 0 ? under : 0;
    const double offsetX = frame.x() + w / 2 - contentPoint.x();
    // The distance from the top of the image to the pointer. Pressed 10 below the top of the
    // second dragged row, at height 44, this is 54; with an image 132 high the offset from its
    // centre is 54 - 66 = -12. startDragOfRows adds the 66 again for the hot spot.
    const double offsetY = contentPoint.y() - frame.y() + i * h;
    if (offset)
        *offset = {offsetX, offsetY - image.height() / 2.0};
    return image;
}

// Dragging rows and dropping on them.

void ZVLayersOutlineView::startDragOfRows(const QPointF& viewportPoint, Qt::KeyboardModifiers modifiers)
{
    const QPointF point = contentPointFromViewport(viewportPoint);
    const int pressed = rowAtPoint(point);
    QList<qint64> rows = selectedRowIndexes();
    // A pressed row outside the selection is dragged alone, and the selection stays as it is.
    if (!rows.contains(pressed))
        rows = {pressed};
    std::vector<std::shared_ptr<IMBaseLayer>> items;
    for (const qint64 row : rows)
        if (auto layer = itemAtRow(int(row)))
            items.push_back(std::move(layer));
    // Null means the data source does not allow these layers to be dragged. This is asked before
    // the drag object is made, so there is nothing to undo.
    QMimeData* data = m_dataSource->outlineViewWriteItems(items);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QPointF offset;
    const QImage image = dragImageForRows(rows, point, &offset);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(QPoint(int(image.width() / 2.0 - offset.x()), int(offset.y() + image.height() / 2.0)));
    }
    // Alt makes copy the drag's own choice; Qt proposes copy while Ctrl is held.
    drag->exec(Qt::CopyAction | Qt::MoveAction, modifiers & Qt::AltModifier ? Qt::CopyAction : Qt::MoveAction);
    // The drag took the release: the press ends here.
    setState(NoState);
}

void ZVLayersOutlineView::dropTargetAtPoint(const QPointF& viewportPoint, std::shared_ptr<IMBaseLayer>* item,
                                            int* childIndex, int* indicatorRow, int* indicatorPlace) const
{
    int rowShown = -1, place = 0;
    // Writes the indicator on every way out, including the early return below. Both pointers may
    // be null, as when dropEvent asks.
    const auto answer = qScopeGuard([&] {
        if (indicatorRow)
            *indicatorRow = rowShown;
        if (indicatorPlace)
            *indicatorPlace = place;
    });
    const QPointF point = contentPointFromViewport(viewportPoint);
    const int row = rowAtPoint(point);
    const auto layer = itemAtRow(row);
    if (!layer) {
        *item = nullptr;
        *childIndex = m_dataSource->outlineViewNumberOfChildrenOfItem(nullptr);
        // Below the last row, the drop goes to the end of the top level and the line appears under
        // the last row.
        rowShown = numberOfRows() - 1;
        place = 1;
        return;
    }
    rowShown = row;
    const QRectF rect = contentRectOfRow(row);
    // The bands at the row's edges, as Qt's own indicator sizes them.
    const double margin = std::clamp(rect.height() / 5.5, 2.0, 12.0);
    const auto parent = layer->parentLayer();
    // Null stands for the root in calls to the data source, so a parent that has no parent itself
    // is turned into null.
    std::shared_ptr<IMBaseLayer> parentItem = parent && parent->parentLayer() ? parent : nullptr;
    int index = 0;
    const int count = m_dataSource->outlineViewNumberOfChildrenOfItem(parentItem.get());
    while (index < count && m_dataSource->outlineViewChild(index, parentItem.get()) != layer)
        ++index;
    if (point.y() < rect.top() + margin) {
        *item = parentItem;
        *childIndex = index;
    } else if (point.y() >= rect.bottom() - margin) {
        place = 1;
        // The line under an open group lies directly above its first child, so the drop goes into
        // the group at index 0. Under any other row it goes behind that row in the same parent.
        if (layer->isGroupLayer() && isItemExpanded(*layer)) {
            *item = layer;
            *childIndex = 0;
        } else {
            *item = parentItem;
            *childIndex = index + 1;
        }
    } else {
        *item = layer;
        *childIndex = -1;
        // Together with the child index -1 this marks a drop onto the layer itself.
        place = -1;
    }
}

Qt::DropAction ZVLayersOutlineView::validateDropEvent(QDropEvent* event, std::shared_ptr<IMBaseLayer>* item,
                                                      int* childIndex)
{
    int row = -1, place = 0;
    dropTargetAtPoint(event->position(), item, childIndex, &row, &place);
    const ZVLayersDragInfo info{event->mimeData(), event->proposedAction(), event->possibleActions()};
    const Qt::DropAction action = m_dataSource->outlineViewValidateDrop(info, item->get(), *childIndex);
    // A refused place shows no indicator, so the user sees a mark only where the drop would be
    // taken.
    setDropIndicator(action == Qt::IgnoreAction ? -1 : row, place);
    return action;
}

void ZVLayersOutlineView::setDropIndicator(int row, int place)
{
    if (row == m_dropRow && place == m_dropPlace)
        return;
    m_dropRow = row;
    m_dropPlace = place;
    viewport()->update();
}

// Any drag is followed in the list: each move decides whether its place takes the drop.
void ZVLayersOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
    // Accepted even if the first place was refused: Qt sends no further moves to a widget that
    // ignores the entry.
    event->accept();
}

void ZVLayersOutlineView::dragMoveEvent(QDragMoveEvent* event)
{

    std::shared_ptr<IMBaseLayer> item;
    int childIndex = -1;
    const Qt::DropAction action = validateDropEvent(event, &item, &childIndex);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The data source may choose another action than the proposed one, so its answer is set before
    // the plain accept().
    event->setDropAction(action);
    event->accept();
}

void ZVLayersOutlineView::dragLeaveEvent(QDragLeaveEvent*) { setDropIndicator(-1, 0); }

void ZVLayersOutlineView::dropEvent(QDropEvent* event)
{
    std::shared_ptr<IMBaseLayer> item;
    int childIndex = -1;
    // The place is worked out afresh from the drop's position, not taken from the last move.
    dropTargetAtPoint(event->position(), &item, &childIndex);
    setDropIndicator(-1, 0);
    const ZVLayersDragInfo info{event->mimeData(), event->proposedAction(), event->possibleActions()};
    if (!m_dataSource->outlineViewAcceptDrop(info, item.get(), childIndex)) {
        event->ignore();
        return;
    }
    // Tells the source of the drag which action was carried out.
    event->setDropAction(info.isCopyDrag() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

// The clipping-mask band and cursor.

QRectF ZVLayersOutlineView::clippingAreaRectForRow(int row) const
{
    const QRectF rect = contentRectOfRow(row);
    if (rect.isNull())
        return {};
    // The band straddles the lower edge: a row from 0 to 44 gives 38 to 49, the last 6 of this row
    // and the first 5 of the next.
    return {rect.x(), rect.y() + rect.height() - 6, rect.width(), 11};
}

bool ZVLayersOutlineView::isInClippingBand(const QPointF& contentPoint) const
{
    // One band per boundary between two rows: none below the last.
    const int row = rowAtPoint(contentPoint);
    // The point may be in the lower part of its own row or at the top of the next. At y 46 it is
    // in row 1, but the band from 38 to 49 belongs to row 0.
    for (const int candidate : {row, row - 1})
        if (candidate >= 0 && indexAtRow(candidate + 1).isValid() &&
            clippingAreaRectForRow(candidate).contains(contentPoint))
            return true;
    return false;
}

void ZVLayersOutlineView::clippingBandsMouseMoved(const QPointF& contentPoint, Qt::KeyboardModifiers modifiers)
{
    // Kept for showClippingCursor, since a modifier key pressed later brings no pointer position
    // with it.
    m_lastMousePoint = contentPoint;
    const bool inside = QGuiApplication::applicationState() == Qt::ApplicationActive && isInClippingBand(contentPoint);
    // Acts only on entering or leaving. Inside the band the cursor is merely permitted; it appears
    // if Alt is already down or, through _modifiersChanged, once it is pressed.
    if (inside && !m_canShowClippingCursor) {
        m_canShowClippingCursor = true;
        if (modifiers & Qt::AltModifier)
            showClippingCursor();
    } else if (!inside && m_canShowClippingCursor) {
        clippingBandLeft();
    }
}

void ZVLayersOutlineView::clippingBandLeft()
{
    if (m_clippingCursorVisible)
        ZVCursorController::sharedInstance().setCursorToShow({});
    m_clippingCursorVisible = false;
    m_canShowClippingCursor = false;
}

void ZVLayersOutlineView::leaveEvent(QEvent* event)
{
    // Without this the cursor would stay on outside the list, where no further moves arrive to
    // clear it.
    if (m_canShowClippingCursor)
        clippingBandLeft();
    UmbraOutlineView::leaveEvent(event);
}

void ZVLayersOutlineView::_modifiersChanged(Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & Qt::AltModifier) && m_canShowClippingCursor) {
        showClippingCursor();
    } else if (m_clippingCursorVisible) {
        // Letting go of Alt hides the cursor but keeps the permission, so pressing it again inside
        // the band shows it again.
        ZVCursorController::sharedInstance().setCursorToShow({});
        m_clippingCursorVisible = false;
    }
}

void ZVLayersOutlineView::showClippingCursor()
{
    // Being in a band is not enough: the data source decides whether the clipping can change at
    // this place.
    if (!m_dataSource->canChangeClippingModeForMouseLocation(m_lastMousePoint, nullptr) || m_clippingCursorVisible)
        return;
    ZVCursorController::sharedInstance().setCursorToShow(createClippingMaskCursor());
    m_clippingCursorVisible = true;
}
