#pragma once

// A small frameless tool window that shows one number with a format near a
// point of the screen, such as a position being dragged. The format is a
// pattern like "0.0%": the digits after the point give the decimals, a
// trailing "%" shows the value times 100.

#include <QString>
#include <QWidget>

class ZVFloatingInfoWindow final : public QWidget {
public:
    explicit ZVFloatingInfoWindow(const QString& numberFormat = QStringLiteral("0.0%"));

    void setDoubleValue(double value);
    double doubleValue() const { return m_value; }
    QString text() const;
    static QString formattedValue(double value, const QString& numberFormat);

    // Places the window's bottom-left corner just above the screen point.
    void moveNextToScreenPoint(QPoint screenPoint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_format;
    double m_value = 0;
};
