#pragma once

// A platform progress bar whose drawing is a solid red fill.

#include <QProgressBar>

class ZVBlackProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ZVBlackProgressBar(QWidget* parent = nullptr);

    void awakeFromNib() { m_drawsFrame = true; }
    bool drawsFrame() const { return m_drawsFrame; }
    // Stored only: the drawing does not depend on it.
    void setDrawsFrame(bool drawsFrame) { m_drawsFrame = drawsFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawsFrame = true;
};
