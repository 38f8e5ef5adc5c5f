#pragma once

// The dark pop-up panel that holds a ZVContextualMenuView as its content:
// a frameless tool window above the others, clear behind the view's rounded
// body, that never takes the focus and hides when the application becomes
// inactive. Its content view decides when it closes.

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
