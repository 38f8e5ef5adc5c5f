/*
 * Draws a tree view over the panel's background image with its own disclosure triangles.
 * paintEvent() lays the background first and then lets QTreeView draw the rows on top; the item
 * delegate passes each cell's style through preparedCellAtColumn(), and drawBranches() replaces
 * the platform's branch drawing. A triangle's image comes from the outline delegate if that
 * answers true, otherwise from the shared handler, which looks at the live mouse state.
 */
#include "controls/UmbraOutlineView.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImageSlot.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraItemDelegate.h"
#include "controls/UmbraOutlineViewDelegate.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraScrollView.h"
#include "controls/UmbraTableHeaderView.h"
#include "controls/UmbraTableView.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVPlatformButtonCell.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

namespace {

struct DisclosureImages {
    UmbraImageSlot collapsed{QStringLiteral("blkDiscCollapsed")};
    UmbraImageSlot transient{QStringLiteral("blkDiscTransient")};
    UmbraImageSlot expanded{QStringLiteral("blkDiscExpanded")};
};

// Loaded together on first use and kept for the process.
const DisclosureImages& disclosureImages()
{
    static const DisclosureImages images = [] {
        // The images must be registered before the slots are read, since a slot that finds nothing
        // stays empty for good.
        ZVControlArtwork::registerImages();
        DisclosureImages loaded;
        loaded.collapsed.image();
        loaded.transient.image();
        loaded.expanded.image();
        return loaded;
    }();
    return images;
}

} // namespace

UmbraOutlineView::UmbraOutlineView(QWidget* parent) : QTreeView(parent) { _init(); }

UmbraOutlineView::~UmbraOutlineView() = default;

QImage UmbraOutlineView::collapsedImage() { return disclosureImages().collapsed.image(); }

QImage UmbraOutlineView::transientImage() { return disclosureImages().transient.image(); }

QImage UmbraOutlineView::expandedImage() { return disclosureImages().expanded.image(); }

void UmbraOutlineView::_init()
{
    m_headerView = new UmbraTableHeaderView(this);
    m_headerView->setStretchLastSection(true); // as the platform outline's own header
    setHeader(m_headerView);
    // The corner between the scrollers is an empty dark content view.
    if (QWidget* corner = cornerWidget())
        corner->hide();
    setCornerWidget(new UmbraContentView(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    // Rows draw no selection of their own: a cell shows the platform's
    // highlight only when a subclass lets it (see preparedCellAtColumn).
    m_platformHighlight = palette().color(QPalette::Highlight);
    // The platform colour has to be saved before this change; afterwards the palette holds only
    // the transparent one.
    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, Qt::transparent);
    setPalette(colors);
    // The hook is called when a cell is prepared, not here, so a subclass's override applies
    // although _init() runs in the base constructor.
    m_delegate = new UmbraItemDelegate(
        [this](QStyleOptionViewItem& cell, const QModelIndex& index) { preparedCellAtColumn(index.column(), index, cell); },
        this);
    setItemDelegate(m_delegate);
    UmbraScrollView::styleScrollersDark(this);
    UmbraScrollView::applyScrollAmounts(this, UmbraScrollView::defaultScrollAmounts());

    ZVControlArtwork::registerImages();
    m_borderPixel = UmbraImages::imageNamed(QStringLiteral("1px3.tif"));
    m_needExtraBorders = false;
}

void UmbraOutlineView::preparedCellAtColumn(int, const QModelIndex&, QStyleOptionViewItem& cell) const
{
    if (cell.features & QStyleOptionViewItem::HasDisplay) {
        cell.palette.setColor(QPalette::Text, Qt::white);
        // Both text roles are white because a selected cell that keeps its highlight is drawn with
        // HighlightedText.
        cell.palette.setColor(QPalette::HighlightedText, Qt::white);
    }
    // The focus frame of the current cell is a highlight too.
    if (disableCellHighlighting())
        cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    else
        cell.palette.setColor(QPalette::Highlight, m_platformHighlight);
}

void UmbraOutlineView::drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect)
{
    painter.save();
    painter.setClipRect(clipRect, Qt::IntersectClip);
    // Source mode replaces the pixels instead of blending, so translucent parts of the image do
    // not build up over earlier paint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // One stretch over the visible area, so that partial redraws agree.
    painter.drawImage(QRectF(viewport()->rect()), UmbraPanel::contentBackgroundImage());
    painter.restore();
    // The border lines come after restore(), so they are drawn in the painter's normal mode and
    // with the caller's clip.
    if (usesExtraBorder())
        UmbraTableView::drawExtraBorderLines(painter, m_borderPixel, viewport()->width(), viewport()->height(),
            UmbraTableView::fillsScrollViewWidth(this));
}

void UmbraOutlineView::paintEvent(QPaintEvent* event)
{
    {
        // This painter has to be gone before QTreeView::paintEvent() opens its own on the
        // viewport, hence the inner block.
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        drawBackgroundInClipRect(painter, QRectF(event->rect()));
    }
    QTreeView::paintEvent(event);
}

QRect UmbraOutlineView::frameOfOutlineCellForItem(const QModelIndex& item) const
{
    const QModelIndex first = item.siblingAtColumn(0);
    const QRect itemRect = visualRect(first);
    // A row that is not laid out, such as one under a collapsed parent, has no frame.
    if (!itemRect.isValid())
        return {};
    // With an indentation of 20 and a cell starting at x 40, the frame covers x 20 to 39, the last
    // indentation step before the cell.
    return {itemRect.x() - indentation(), itemRect.y(), indentation(), itemRect.height()};
}

QImage UmbraOutlineView::disclosureImageForItem(
    const UmbraOutlineView* outlineView, const QModelIndex& item, Qt::MouseButtons buttons, const QPoint& screenPoint)
{
    const QRect frame = outlineView->frameOfOutlineCellForItem(item);
    const QRect onScreen(outlineView->viewport()->mapToGlobal(frame.topLeft()), frame.size());
    // Holding the button outside the frame, or dragging off it, leaves the triangle in its resting
    // state.
    if ((buttons & Qt::LeftButton) && frame.isValid() && onScreen.contains(screenPoint))
        return transientImage();
    return outlineView->isItemExpanded(item) ? expandedImage() : collapsedImage();
}

void UmbraOutlineView::defaultWitllDisplayOutlineCellHandlerWithOutlineView(
    UmbraOutlineView* outlineView, ZVPlatformButtonCell& cell, int, const QModelIndex& item)
{
    // The mouse state is read at the moment of drawing, so the triangle changes only when its row
    // is repainted.
    cell.setImage(disclosureImageForItem(outlineView, item, QGuiApplication::mouseButtons(), QCursor::pos()));
}

// Only items with children get a triangle; nothing else of the platform's
// branch drawing (lines, the selection's colour) is drawn.
void UmbraOutlineView::drawBranches(QPainter* painter, const QRect&, const QModelIndex& index) const
{
    if (!model() || !model()->hasChildren(index.siblingAtColumn(0)))
        return;
    ZVPlatformButtonCell cell;
    auto* self = const_cast<UmbraOutlineView*>(this);
    const bool handled = m_outlineDelegate && m_outlineDelegate->outlineViewWillDisplayOutlineCell(self, cell, 0, index);
    // A delegate that answers true keeps its choice, even an empty image, and then no triangle is
    // drawn.
    if (!handled)
        defaultWitllDisplayOutlineCellHandlerWithOutlineView(self, cell, 0, index);
    const QImage image = cell.image();
    if (image.isNull())
        return;
    const QRect frame = frameOfOutlineCellForItem(index);
    const QSizeF size = image.deviceIndependentSize();
    // Centred and rounded to whole points: an image 9 wide in a frame 20 wide would start 5.5 from
    // the left edge, which becomes 6.
    painter->drawImage(QPointF(frame.x() + std::round((frame.width() - size.width()) / 2),
                           frame.y() + std::round((frame.height() - size.height()) / 2)),
        image);
}
