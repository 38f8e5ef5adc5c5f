#pragma once

// A dark column header: black at alpha 0.7 framed by a one-point white
// line, with the title in white.

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

class UmbraTableHeaderCell {
public:
    UmbraTableHeaderCell(QString stringValue, QFont font) : m_stringValue(std::move(stringValue)), m_font(std::move(font)) {}

    const QString& stringValue() const { return m_stringValue; }
    const QFont& font() const { return m_font; }
    static QColor textColor();
    static QColor fillColor();

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, Qt::Alignment alignment = Qt::AlignLeft) const;

private:
    QString m_stringValue;
    QFont m_font;
};
