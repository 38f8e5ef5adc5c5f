#pragma once

// One row of the Masks palette: the mask's thumbnail in a black box framed
// black then white, and its bold white name with a black shadow, slanted for
// the quick mask. Each draw records the name's rectangle on the mask under
// "titleRect" for the double-click test.
//
//   ZVMasksThumbnailCell cell;
//   cell.setObjectValue(controller.rowValueOfRow(row));
//   cell.drawWithFrame(painter, frame);

#include <QFont>
#include <QRectF>
#include <QVariantMap>

class QPainter;

class ZVMasksThumbnailCell {
public:
    static inline const QString titleRectKey = QStringLiteral("titleRect");

    void setObjectValue(QVariantMap value) { m_value = std::move(value); }
    const QVariantMap& objectValue() const { return m_value; }

    // The thumbnail box for a frame (y down) and a thumbnail size.
    static QRectF thumbnailBox(const QRectF& frame, double thumbnailWidth, double thumbnailHeight);
    // The names' font: bold, 10 points; the quick mask's is drawn slanted.
    static QFont nameFont();

    void drawWithFrame(QPainter& painter, const QRectF& frame);

private:
    QVariantMap m_value;
};
