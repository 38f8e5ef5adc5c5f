#pragma once

// The kit's tab view: pages stacked in one place, one shown at a time, each
// known by an identifier. Tab strips are drawn by the owners (ZVTabbedView),
// so the view itself shows no tabs and, unless asked, no background.
//
// A view without tabs, border or background lets clicks on the empty parts
// of its page through to whatever lies behind it: only the page's controls
// take hits (the whole page when it is a splitter; in the transform panel
// the page's last child stands for the page).

#include <QStackedWidget>

class ZVTabView : public QStackedWidget {
    Q_OBJECT

public:
    // The platform's tab view types this view distinguishes.
    enum TabViewType { TopTabsBezelBorder = 0, NoTabsBezelBorder = 4, NoTabsLineBorder = 5, NoTabsNoBorder = 6 };

    explicit ZVTabView(QWidget* parent = nullptr);

    // Adds a page; the view takes ownership of it.
    int addTabViewItem(QWidget* view, const QString& identifier);
    int indexOfTabViewItemWithIdentifier(const QString& identifier) const;
    QString identifierOfTabViewItem(int index) const;
    QWidget* selectedTabViewItem() const { return currentWidget(); }
    int numberOfTabViewItems() const { return count(); }
    // Shows the page at the index; subclasses animate the change.
    virtual void selectTabViewItem(int index);

    TabViewType tabViewType() const { return m_tabViewType; }
    void setTabViewType(TabViewType type);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

    // The widget a click at `point` (in the tab view's parent) reaches, or
    // nullptr when it passes through to what lies behind.
    QWidget* hitTest(const QPoint& pointInParent) const;
    bool passesClicksThroughEmptyAreas() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Shows the page at the index the platform way, without a transition.
    void selectTabViewItemWithoutTransition(int index);
    // While a subclass draws over the whole page (a transition), the view
    // keeps all of its area; afterwards only the page's controls take hits again.
    void setDrawsOverWholePage(bool whole);
    void updateHitRegion();

private:
    QWidget* hitPage() const;
    void watchPage(QWidget* page);

    TabViewType m_tabViewType = NoTabsNoBorder;
    bool m_drawsBackground = false;
    bool m_drawsOverWholePage = false;
};
