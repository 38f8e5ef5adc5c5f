#pragma once

// The label near the pointer: a dark rounded plate with a soft shadow, the
// text centred on it and optionally a small colour square in front of it.

#include "controls/ZVAttributedString.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QWidget>

#include <optional>

class ZVInfoLabelsWindowContentView : public QWidget {
    Q_OBJECT

public:
    explicit ZVInfoLabelsWindowContentView(const QRect& frame, QWidget* parent = nullptr);

    // Swaps the string only when it differs from the current one.
    void setAttributtedStringToDraw(const std::optional<ZVAttributedString>& string);
    std::optional<ZVAttributedString> attributtedStringToDraw() const;
    // Kept, never drawn.
    void setImage(const QImage& image) { m_dImage = image; }
    // An invalid colour shows no square.
    void setColor(const QColor& color) { m_dColor = color; }
    QColor color() const { return m_dColor; }
    QColor eyeDropperBorderColor() const { return m_eyeDropperBorderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ZVAttributedString> m_attStringToDraw;
    mutable QMutex m_attStringLock;
    QImage m_dImage;
    QColor m_dColor;
    QColor m_eyeDropperBorderColor;
};
