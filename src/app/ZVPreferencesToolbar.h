#pragma once

// The strip of pane buttons at the top of the Preferences window: one item
// per pane, an icon above a title, the selected one on a lit background. A
// click picks the item under the pointer; while the button stays down a drag
// picks the item under the pointer's horizontal position, above or below the
// strip and beyond its ends. The delegate hears of every pick. The strip
// also knows the window size of each pane.
//
//   strip->setDelegate(controller);        // not owned
//   strip->changeSelectedToPaneID("rulers"); // no delegate call, no redraw
//   platform::Size size = strip->getSizeForSelectedPane();

#include "platform/Geometry.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

class ZVPreferencesToolbarDelegate {
public:
    virtual ~ZVPreferencesToolbarDelegate() = default;
    virtual void changePaneTo(const QString& paneID) {}
};

class ZVPreferencesToolbar : public QWidget {
    Q_OBJECT

public:
    struct Pane {
        QString icon;
        QString title;
        QString id;
        platform::Size windowSize;
        // The item's hit area in the strip's coordinates, stored at every drawing.
        platform::Rect rect;
    };

    static constexpr int kHeight = 60;
    static constexpr double kMinimumItemWidth = 44;
    static constexpr double kItemGap = 15;

    explicit ZVPreferencesToolbar(QWidget* parent = nullptr);

    // Builds the panes: General, Transparency, Rulers, Updates.
    void awakeFromNib();

    // Not owned; null leaves the strip without one.
    void setDelegate(ZVPreferencesToolbarDelegate* delegate) { m_delegate = delegate; }
    ZVPreferencesToolbarDelegate* delegate() const { return m_delegate; }

    // An identifier no pane has leaves the selection as it is.
    void changeSelectedToPaneID(const QString& paneID);
    // Null when there are no panes; an index outside the panes is reset to 0 first.
    QString getSelectedID();
    // The zero size when there are no panes; an index outside is reset to 0 first.
    platform::Size getSizeForSelectedPane();

    const std::vector<Pane>& panes() const { return m_panes; }
    int selectionIndex() const { return m_selectionIndex; }

    // Lays the items out and stores their hit areas, as a drawing does.
    void layoutItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ItemLayout {
        QRectF selection;
        QRectF title;
        QRectF icon;
    };
    std::vector<ItemLayout> computeLayout() const;
    void select(int index);
    // The first pane whose hit area, widened for a drag or not, holds the point; -1 for none.
    int paneAt(const platform::Point& point, bool widened) const;

    std::vector<Pane> m_panes;
    int m_selectionIndex = 0;
    ZVPreferencesToolbarDelegate* m_delegate = nullptr;
    bool m_tracking = false;
};

// The strip's icons and its selection background, registered once.
void registerPreferencesImages();
