#pragma once

// A view that fills itself with white.

#include <QWidget>

class ZVWhiteView : public QWidget {
    Q_OBJECT

public:
    explicit ZVWhiteView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
