#pragma once

// A multi-line text view on the panel background, in white.

#include <QTextEdit>

class ZVBlackTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit ZVBlackTextView(QWidget* parent = nullptr);

    bool drawsBackground() const { return false; }
    static QColor textColor() { return Qt::white; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
