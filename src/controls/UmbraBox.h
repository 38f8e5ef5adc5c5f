#pragma once

// Two rules across a group: one along the top edge, one along the bottom.

#include <QWidget>

class UmbraBox : public QWidget {
    Q_OBJECT

public:
    explicit UmbraBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
