#pragma once

// The dark outline: the dark table's look over the panel background, with
// the HUD disclosure triangles. Outline delegates give a row's disclosure
// cell its triangle through the shared handler; an outline without such a
// delegate uses the handler itself.

#include <QImage>
#include <QStyleOptionViewItem>
#include <QTreeView>

class UmbraItemDelegate;
class UmbraOutlineViewDelegate;
class UmbraTableHeaderView;
class ZVPlatformButtonCell;

class UmbraOutlineView : public QTreeView {
    Q_OBJECT

public:
    explicit UmbraOutlineView(QWidget* parent = nullptr);
    ~UmbraOutlineView() override;

    static QImage collapsedImage();
    static QImage transientImage();
    static QImage expandedImage();

    // The shared handler: the transient triangle while the left button is
    // held over the row's triangle, else expanded or collapsed.
    static void defaultWitllDisplayOutlineCellHandlerWithOutlineView(
        UmbraOutlineView* outlineView, ZVPlatformButtonCell& cell, int column, const QModelIndex& item);
    // The same choice for a given button state and pointer position (screen coordinates).
    static QImage disclosureImageForItem(
        const UmbraOutlineView* outlineView, const QModelIndex& item, Qt::MouseButtons buttons, const QPoint& screenPoint);

    void setOutlineDelegate(UmbraOutlineViewDelegate* delegate) { m_outlineDelegate = delegate; }
    UmbraOutlineViewDelegate* outlineDelegate() const { return m_outlineDelegate; }

    // The disclosure triangle's frame for the item's row, in viewport coordinates.
    QRect frameOfOutlineCellForItem(const QModelIndex& item) const;
    bool isItemExpanded(const QModelIndex& item) const { return isExpanded(item); }

    // The same hooks as the dark table; an outline's row is known by its item.
    virtual bool disableCellHighlighting() const { return true; }
    virtual void preparedCellAtColumn(int column, const QModelIndex& item, QStyleOptionViewItem& cell) const;
    void setNeedExtraBorder(bool needs) { m_needExtraBorders = needs; }
    virtual bool usesExtraBorder() const { return m_needExtraBorders; }
    virtual void drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect);

    UmbraTableHeaderView* umbraHeaderView() const { return m_headerView; }
    const QImage& borderPixel() const { return m_borderPixel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    void _init();

    QImage m_borderPixel;
    QColor m_platformHighlight;
    bool m_needExtraBorders = false;
    UmbraTableHeaderView* m_headerView = nullptr;
    UmbraItemDelegate* m_delegate = nullptr;
    UmbraOutlineViewDelegate* m_outlineDelegate = nullptr; // not owned
};
