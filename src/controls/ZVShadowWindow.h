#pragma once

// A transparent window that takes no input and shows a soft nine-part
// shadow drawn by ZVShadowContentView, at alpha 0.8.

#include <QWidget>

class ZVShadowContentView;

class ZVShadowWindow : public QWidget {
    Q_OBJECT

public:
    // A new shadow window of {0, 0, 100, 100}. The caller owns it; closing
    // it does not delete it.
    static ZVShadowWindow* shadowWindow();

    ZVShadowContentView* contentView() const { return m_contentView; }

protected:
    ZVShadowWindow();
    void resizeEvent(QResizeEvent* event) override;

private:
    ZVShadowContentView* m_contentView = nullptr;
};
