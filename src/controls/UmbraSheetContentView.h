#pragma once

// The content of a dark sheet: fills what it redraws with white 15/255 at
// alpha 0.9 behind the sheet's controls.

#include <QImage>
#include <QSizeF>
#include <QWidget>

class UmbraSheetContentView : public QWidget {
    Q_OBJECT

public:
    explicit UmbraSheetContentView(QWidget* parent = nullptr);

    static QColor fillColor();

    // Kept for the sheet's top line; nothing sets them yet.
    QImage sheetTopLineImage() const { return m_sheetTopLineImage; }
    QSizeF sheetTopLineImageSize() const { return m_sheetTopLineImageSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_sheetTopLineImage;
    QSizeF m_sheetTopLineImageSize;
};
