#pragma once

// Draws a soft shadow from eight images around the view's bounds.

#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <utility>

class ZVShadowContentView : public QWidget {
    Q_OBJECT

public:
    explicit ZVShadowContentView(QWidget* parent = nullptr);

    // Each image name with where it goes, in drawing order, for the view's size.
    std::array<std::pair<QString, QRectF>, 8> shadowParts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
