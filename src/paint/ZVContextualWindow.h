#pragma once

// The dark pop-up panel that holds a ZVContextualMenuView as its content:
// borderless, clear behind the view's rounded body, above other windows. It
// is a pop-up of the window system: a click outside it closes it, and
// input goes to it while it is up.

#include <QWidget>

class ZVContextualMenuView;

class ZVContextualWindow : public QWidget {
    Q_OBJECT

public:
    explicit ZVContextualWindow(const QSize& contentSize);

    ZVContextualMenuView* contentView() const { return m_contentView; }
    void setContentSize(const QSize& size) { resize(size); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZVContextualMenuView* m_contentView = nullptr;
};
