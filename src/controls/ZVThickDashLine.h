#pragma once

// A separator that stretches its own copy of the line image over its whole
// area; it takes no clicks.

#include <QWidget>

class ZVThickDashLine : public QWidget {
    Q_OBJECT

public:
    explicit ZVThickDashLine(QWidget* parent = nullptr);

    QWidget* hitTest(const QPoint&) const { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
