#pragma once

// The dark table: white cell text, no highlighted cells, a dark background,
// dark column headers with white titles and, when asked, a one-point border
// line along the left edge (and the right edge when the table fills its
// scroll view exactly). Subclasses change the look through the hooks below.

#include <QImage>
#include <QStyleOptionViewItem>
#include <QTableView>

class UmbraItemDelegate;
class UmbraTableHeaderView;

class UmbraTableView : public QTableView {
    Q_OBJECT

public:
    explicit UmbraTableView(QWidget* parent = nullptr);
    ~UmbraTableView() override;

    // Hook: while it answers true, prepared cells are not highlighted.
    virtual bool disableCellHighlighting() const { return true; }
    // Hook: the cell about to be drawn. Overrides call this version first.
    virtual void preparedCellAtColumn(int column, int row, QStyleOptionViewItem& cell) const;

    void setNeedExtraBorder(bool needs) { m_needExtraBorders = needs; }
    // Hook: subclasses answer a fixed value.
    virtual bool usesExtraBorder() const { return m_needExtraBorders; }

    // Hook: the background under the rows, in viewport coordinates.
    virtual void drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect);

    UmbraTableHeaderView* umbraHeaderView() const { return m_headerView; }
    const QImage& borderPixel() const { return m_borderPixel; }
    static QColor backgroundColor();

    // The border lines of the dark lists: the left edge always, the right edge
    // when `withRightLine`, each one point wide and `lineHeight` high.
    static void drawExtraBorderLines(QPainter& painter, const QImage& borderPixel, double viewWidth, double lineHeight,
        bool withRightLine);
    // Whether a list fills its scrolling area exactly, so that its right line shows.
    static bool fillsScrollViewWidth(const QAbstractItemView* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _init();

    QImage m_borderPixel;
    QColor m_platformHighlight;
    bool m_needExtraBorders = false;
    UmbraTableHeaderView* m_headerView = nullptr;
    UmbraItemDelegate* m_delegate = nullptr;
};
