#pragma once

// The small views of the optimise panel: the preview picture (also where a
// drag of the slices starts), the colour table grid, the slice name field and
// its cell, a container that lets clicks through its empty areas, and the
// tick marks under the quality slider. Main thread only.

#include "controls/UmbraTextField.h"
#include "controls/UmbraTextFieldCell.h"
#include "controls/ZVPlatformImageView.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// The preview picture, fitted into the bounds inset by 5 points (enlarged
// too), centred, with a soft shadow.
class ZVCGImageView : public ZVPlatformImageView {
    Q_OBJECT

public:
    explicit ZVCGImageView(QWidget* parent = nullptr);

    const QImage& cgImage() const { return m_cgImage; }
    void setCGImage(const QImage& image);
    // Only setCGImage changes the picture.
    void setImage(const QImage&) {}
    bool acceptsFirstMouse() const { return true; }
    // Where the picture of the size is drawn: fitted into the inset bounds
    // and centred in the full bounds.
    QRectF pictureRectForSize(QSizeF size) const;
    // The rectangle of the size fitted into the whole bounds and centred.
    QRectF thumbnailRectForSize(QSizeF size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_cgImage;
};

// A colour table: colours in 3 bytes each (red, green, blue), their count,
// and the locked and ignored colours packed as red × 65536 + green × 256 + blue.
struct ZVIndexedColorsInfo {
    QByteArray data;
    qint64 count = 0;
    QList<quint32> lockedColors;
    QList<quint32> ignoredColors;
    friend bool operator==(const ZVIndexedColorsInfo&, const ZVIndexedColorsInfo&) = default;
};

// The colour table grid: 22 cells of 10 × 10 points a row, then the ignored
// colours as red squares below. Flipped: the origin is the top left.
class ZVIndexedColorsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 22;
    static constexpr int kCellSize = 10;

    explicit ZVIndexedColorsView(QWidget* parent = nullptr);

    const std::optional<ZVIndexedColorsInfo>& colorsInfo() const { return m_colors; }
    void setColorsInfo(const std::optional<ZVIndexedColorsInfo>& colors);
    qint32 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint32 index) { m_selectedIndex = index; }
    // The index a point (view coordinates) selects; none without colours.
    std::optional<qint32> indexAtPoint(QPointF point) const;
    // Where the ignored square of position j goes.
    QRect ignoredSquareRect(qint32 j) const;
    static QRect cellRect(qint32 index);
    // The colour panel's colour, changed while the view has the keyboard focus.
    void changeColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setSelectedIndexWithEvent(QPointF point);
    void followColorPanel(bool follow);

    std::optional<ZVIndexedColorsInfo> m_colors;
    qint32 m_selectedIndex = 0;
    QMetaObject::Connection m_colorPanelConnection;
};

// The name cell: the dark field background only while the text is edited;
// long names cut at the tail.
class ZVSlicesNameTextFieldCell : public UmbraTextFieldCell {
public:
    using UmbraTextFieldCell::UmbraTextFieldCell;
    Qt::TextElideMode lineBreakMode() const { return Qt::ElideRight; }
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};

// The slice name: plain text until it is edited.
class ZVSlicesNameTextField : public UmbraTextField {
    Q_OBJECT

public:
    explicit ZVSlicesNameTextField(QWidget* parent = nullptr);
    void awakeFromNib() override;
    // The editing is given up and the shown text stays.
    void abortEditing();
    bool isBeingEdited() const;
    // The answer of the delegate's check before editing may end.
    using ShouldEndEditing = std::function<bool(const QString& text)>;
    void setShouldEndEditing(ShouldEndEditing check) { m_shouldEndEditing = std::move(check); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // An abandoned edit sends nothing.
    void controlTextDidEndEditing() override;

private:
    // Asks the delegate; a refusal keeps the field editing.
    bool mayEndEditing();

    ShouldEndEditing m_shouldEndEditing;
    bool m_aborting = false;
};

// A plain container whose own empty areas take no clicks; its class name is
// what a DashLine inside it spans for.
class ZVInvisibleSlicesSuperview : public QWidget {
    Q_OBJECT

public:
    explicit ZVInvisibleSlicesSuperview(QWidget* parent = nullptr);
    // The subview hit at a point of the superview, first to last; never the view itself.
    QWidget* hitTest(const QPoint& pointInSuperview) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void updateMask();
};

// Twelve ticks under the quality slider, 14 points apart.
class ZVSlicesJPEGSliderMarkerView : public QWidget {
    Q_OBJECT

public:
    explicit ZVSlicesJPEGSliderMarkerView(QWidget* parent = nullptr);
    static QRect tickRect(int i);

protected:
    void paintEvent(QPaintEvent* event) override;
};
