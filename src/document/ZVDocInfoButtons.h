#pragma once

// The backdrop of the info sheet's tab strip: a one-point white outline
// without its four corner points and two dividers that cut it into three
// equal segments, drawn at opacity 0.9.

#include <QWidget>

class ZVDocInfoButtons : public QWidget {
    Q_OBJECT

public:
    explicit ZVDocInfoButtons(QWidget* parent = nullptr);

    // Kept for the interface; the drawing does not depend on it.
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab) { m_selectedTab = tab; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selectedTab = 0;
};
