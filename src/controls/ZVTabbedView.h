#pragma once

// A horizontal strip of icon-and-title tab buttons centred in the view.
// Choosing a tab selects a page of a tab view, can resize the window that
// holds the strip to a content size chosen for that tab (keeping the
// window's top edge in place), and tells the action delegate by the name of
// an action.
//
// Build order: setTabSize, addTabWithTitle for each tab, createTabs,
// setActionDelegate; then the owner selects a tab with setSelectedTag.

#include "platform/Geometry.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class ZVTabbedViewActionDelegate;
class ZVTabbedViewButton;
class ZVTabView;

class ZVTabbedView : public QWidget {
    Q_OBJECT

public:
    explicit ZVTabbedView(QWidget* parent = nullptr);
    ~ZVTabbedView() override;

    // The connections an interface file makes (none owned).
    void setActionDelegateOutlet(ZVTabbedViewActionDelegate* delegate) { m_actionDelegate = delegate; }
    void setTabViewOutlet(ZVTabView* tabView) { m_tabView = tabView; }
    void setWindowToResizeOutlet(QWidget* window) { m_windowToResize = window; }

    void addTabWithTitle(const QString& title, const QImage& image, int tag);
    // A null title or identifier and a null image leave their keys out.
    void addTabWithTitle(const QString& title, const QImage& image, int tag, bool shouldResizeWindow,
        const platform::Size& windowSize, const QString& tabId, bool askSizeAdjustment);
    void setTabSize(const platform::Size& size);
    platform::Size tabSize() const { return m_tabSize; }
    void createTabs();
    // The delegate argument is not stored: the delegate is the outlet. A null
    // action name fails an assertion.
    void setActionDelegate(ZVTabbedViewActionDelegate* delegate, const QString& actionSelectorString);

    int selectedTag() const;
    // An unknown tag selects the first tab; a view without tabs does nothing.
    void setSelectedTag(int tag);
    int selectedIndex() const { return m_selectedIndex; }

    const QList<QVariantMap>& tabsInfoArray() const { return m_tabsInfoArray; }
    QList<ZVTabbedViewButton*> tabButtons() const { return m_buttons; }
    // The selection marker's frame: the selected button's frame.
    QRectF selectedButtonRect() const;
    const QImage& selectorBorderImage() const { return m_selectorBorderImage; }

    // The form a frame takes in the records' "buttonRect": "{{x, y}, {w, h}}".
    static QString stringFromRect(const QRectF& rect);
    static QRectF rectFromString(const QString& string);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _action_tabButtonAction(ZVTabbedViewButton* button);
    void __actionForTag(int index);
    void resizeWindowForRecord(const QVariantMap& record);

    ZVTabbedViewActionDelegate* m_actionDelegate = nullptr;
    QPointer<ZVTabView> m_tabView;
    QPointer<QWidget> m_windowToResize;
    QList<QVariantMap> m_tabsInfoArray;
    QString m_delegateActionString;
    int m_selectedIndex = 0;
    platform::Size m_tabSize;
    QSizeF m_selectorImageSize;
    QVariantMap m_tagToIndexInfo;
    QImage m_selectorBorderImage;
    QList<ZVTabbedViewButton*> m_buttons;
};
