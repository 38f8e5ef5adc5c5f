/*
 * Sets up a dark table and paints its background before Qt paints the rows. _init() installs the
 * header, the delegate and the palette; the delegate's callback leads to preparedCellAtColumn(),
 * where a cell's colours and state are settled. paintEvent() calls drawBackgroundInClipRect(),
 * which adds the border lines when usesExtraBorder() says so. The static helpers take any view or
 * painter, so other lists can share the border rule.
 */
#include "controls/UmbraTableView.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraItemDelegate.h"
#include "controls/UmbraScrollView.h"
#include "controls/UmbraStyle.h"
#include "controls/UmbraTableHeaderView.h"
#include "controls/ZVControlArtwork.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QTreeView>

UmbraTableView::UmbraTableView(QWidget* parent) : QTableView(parent) { _init(); }

UmbraTableView::~UmbraTableView() = default;

void UmbraTableView::_init()
{
    m_headerView = new UmbraTableHeaderView(this);
    setHorizontalHeader(m_headerView);
    verticalHeader()->hide();
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    // Rows draw no selection of their own: a cell shows the platform's
    // highlight only when a subclass lets it (see preparedCellAtColumn).
    m_platformHighlight = palette().color(QPalette::Highlight);
    // The real highlight colour has to be saved before this, as the table's palette loses it
    // below.
    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, Qt::transparent);
    setPalette(colors);
    // The hook is virtual and is looked up when the callback runs, so a subclass's override
    // applies although the delegate is made in this constructor. The hook takes the column before
    // the row.
    m_delegate = new UmbraItemDelegate(
        [this](QStyleOptionViewItem& cell, const QModelIndex& index) { preparedCellAtColumn(index.column(), index.row(), cell); },
        this);
    setItemDelegate(m_delegate);
    UmbraScrollView::styleScrollersDark(this);
    UmbraScrollView::applyScrollAmounts(this, UmbraScrollView::defaultScrollAmounts());

    ZVControlArtwork::registerImages();
    m_borderPixel = UmbraImages::imageNamed(QStringLiteral("1px3.tif"));
    m_needExtraBorders = false;
}

// By default the selected and focus states are removed from the cell. When a subclass allows
// highlighting, the saved colour goes back into this cell's palette only, since the table's own
// highlight is transparent.
void UmbraTableView::preparedCellAtColumn(int, int, QStyleOptionViewItem& cell) const
{
    // Only cells that show text take a text colour; image cells keep theirs.
    if (cell.features & QStyleOptionViewItem::HasDisplay) {
        cell.palette.setColor(QPalette::Text, Qt::white);
        cell.palette.setColor(QPalette::HighlightedText, Qt::white);
    }
    // The focus frame of the current cell is a highlight too.
    if (disableCellHighlighting())
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    else
        cell.palette.setColor(QPalette::Highlight, m_platformHighlight);
}

// The alpha 0.969 becomes step 247 of 255, so a little of what lies behind still shows.
QColor UmbraTableView::backgroundColor() { return UmbraStyle::calibratedRGB(33 / 255.0, 33 / 255.0, 33 / 255.0, 0.969); }

void UmbraTableView::drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect)
{
    painter.save();
    // Source replaces the pixels, alpha included; blending would make the translucent background
    // denser with each repaint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(clipRect, backgroundColor());
    painter.restore();
    if (!usesExtraBorder())
        return;
    drawExtraBorderLines(painter, m_borderPixel, viewport()->width(), viewport()->height(), fillsScrollViewWidth(this));
}

bool UmbraTableView::fillsScrollViewWidth(const QAbstractItemView* view)
{
    const QHeaderView* header = nullptr;
    if (const auto* table = qobject_cast<const QTableView*>(view))
        header = table->horizontalHeader();
    else if (const auto* tree = qobject_cast<const QTreeView*>(view))
        header = tree->header();
    // With a view 400 wide and no vertical scroller, a viewport of 400 gives true. If a scroller
    // leaves the viewport 385, columns of 300 in all give false, while columns of exactly 400 give
    // true. A view that is neither table nor tree is judged by its viewport alone.
    const int contentWidth = std::max(view->viewport()->width(), header ? header->length() : 0);
    return static_cast<float>(contentWidth) == static_cast<float>(view->width());
}

// Each line replaces what is under it, as a copy of the border pixel would.
void UmbraTableView::drawExtraBorderLines(
    QPainter& painter, const QImage& borderPixel, double viewWidth, double lineHeight, bool withRightLine)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // One pixel of the image is stretched over the line's whole height.
    painter.drawImage(QRectF(0, 0, 1, lineHeight), borderPixel, QRectF(0, 0, 1, 1));
    if (withRightLine)
        painter.drawImage(QRectF(viewWidth - 1, 0, 1, lineHeight), borderPixel, QRectF(0, 0, 1, 1));
    painter.restore();
}

void UmbraTableView::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport.
        QPainter painter(viewport());
        // The region can be smaller than its bounding rectangle; without this clip the fill would
        // also replace pixels between the parts to be redrawn.
        painter.setClipRegion(event->region());
        drawBackgroundInClipRect(painter, QRectF(event->rect()));
    }
    QTableView::paintEvent(event);
}
