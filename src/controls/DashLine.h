#pragma once

// A horizontal separator drawn from the line image. It takes no clicks, so a
// press on it reaches what lies under it; a press handed to the line itself
// goes on to a plain push button under it.

#include <QWidget>

class DashLine : public QWidget {
    Q_OBJECT

public:
    explicit DashLine(QWidget* parent = nullptr);

    // Moves behind its siblings and takes its fixed geometry: 25 points high,
    // its top one point above its old bottom edge, across the full width of a
    // sheet's content view or a plain container and inset 8 points elsewhere.
    void awakeFromNib();

    QWidget* hitTest(const QPoint&) const { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
