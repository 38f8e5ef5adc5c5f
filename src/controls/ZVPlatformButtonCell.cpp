/*
 * Holds the settings of a button and paints it from them. The button type decides which highlight
 * effects apply and when the alternate image replaces the normal one. Painting runs from
 * drawWithFrame, which adds the bezel, to drawInteriorWithFrame, which lays out image and title,
 * and on to drawImage, which shows the disabled and pressed looks.
 */
#include "controls/ZVPlatformButtonCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

ZVPlatformButtonCell::ZVPlatformButtonCell() = default;

ZVPlatformButtonCell::ZVPlatformButtonCell(const QString& title) : ZVPlatformCell(title) {}

void ZVPlatformButtonCell::setButtonType(int type)
{
    // Any number is kept as the type; one without a case below highlights like a push button.
    m_buttonType = type;
    switch (type) {
    case ZVMomentaryChangeButton:
        m_highlightsBy = ZVContentsCellMask;
        break;
    case ZVSwitchButton:
    case ZVRadioButton:
        m_highlightsBy = ZVContentsCellMask;
        // No other type turns the border back on, so a change from a check box or radio button to
        // a push button needs setBordered(true) as well.
        m_bordered = false;
        break;
    default:
        m_highlightsBy = ZVPushInCellMask | ZVChangeGrayCellMask;
        break;
    }
}

void ZVPlatformButtonCell::copySettings(const ZVPlatformButtonCell& from, unsigned settings)
{
    // The settings are a set of bits, each tested on its own; whatever is not asked for keeps its
    // present value.
    if (settings & ZVCopyAction)
        setAction(from.action());
    if (settings & ZVCopyTitle)
        setTitle(from.title());
    if (settings & ZVCopyImage)
        setImage(from.image());
    if (settings & ZVCopyAlternateImage)
        setAlternateImage(from.alternateImage());
    if (settings & ZVCopyKeyEquivalent)
        setKeyEquivalent(from.keyEquivalent());
    if (settings & ZVCopyBezelStyle)
        setBezelStyle(from.bezelStyle());
    if (settings & ZVCopyState) {
        // Comes before the state, so that a mixed state is already allowed when it is set.
        setAllowsMixedState(from.allowsMixedState());
        setState(from.state());
    }
    if (settings & ZVCopyBordered)
        setBordered(from.isBordered());
    if (settings & ZVCopyEnabled)
        setEnabled(from.isEnabled());
}

void ZVPlatformButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    if (m_bordered) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath bezel;
        // The inset of half a unit centres the outline, one unit wide, on whole pixels and keeps
        // it inside the frame.
        bezel.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // A push-on, push-off button that is on looks the same as one being pressed.
        const bool pressed = isHighlighted() || (state() == ZVOnState && m_buttonType == ZVPushOnPushOffButton);
        painter.fillPath(bezel, pressed ? QColor(180, 180, 180) : QColor(236, 236, 236));
        painter.setPen(QColor(140, 140, 140));
        painter.drawPath(bezel);
        painter.restore();
    }
    drawInteriorWithFrame(painter, frame, controlView);
}

void ZVPlatformButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    QImage shown = image();
    // One type swaps the image while it is pressed, two others for as long as they are on. Without
    // an alternate image the normal one stays.
    const bool showsAlternate = (m_buttonType == ZVMomentaryChangeButton && isHighlighted())
        || ((m_buttonType == ZVToggleButton || m_buttonType == ZVOnOffButton) && state() == ZVOnState);
    if (showsAlternate && !m_alternateImage.isNull())
        shown = m_alternateImage;
    // An image without a title is centred in the whole frame.
    if (!shown.isNull() && title().isEmpty()) {
        drawImage(painter, shown, frame, controlView);
        return;
    }
    double textLeft = frame.x() + 2;
    if (!shown.isNull()) {
        const QSizeF size = shown.deviceIndependentSize();
        drawImage(painter, shown, QRectF(frame.x() + 2, frame.y(), size.width(), frame.height()), controlView);
        // In a frame 100 wide starting at 0, an image 16 wide puts the text at 2 + 16 + 3 = 21 and
        // leaves it 100 - 2 - 21 = 77. A longer title is cut with an ellipsis at its right end.
        textLeft += size.width() + 3;
    }
    if (title().isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(isEnabled() ? QColor(20, 20, 20) : QColor(20, 20, 20, 110));
    const QRectF textRect(textLeft, frame.y(), frame.right() - 2 - textLeft, frame.height());
    const Qt::Alignment alignment = shown.isNull() ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.drawText(textRect, int(alignment | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(title(), Qt::ElideRight, int(textRect.width())));
    painter.restore();
}

void ZVPlatformButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget*)
{
    if (image.isNull())
        return;
    // The size in layout units: an image of 32 pixels with a device pixel ratio of 2 takes up 16.
    const QSizeF size = image.deviceIndependentSize();
    // Rounding the margin keeps the image off fractional positions. An image larger than the frame
    // sticks out on both sides: 20 in a frame of 16 starts at -2.
    const QPointF origin(frame.x() + std::round((frame.width() - size.width()) / 2),
                         frame.y() + std::round((frame.height() - size.height()) / 2));
    painter.save();
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Types that highlight by contents alone, such as check boxes and radio buttons, are not
    // darkened here.
    if (isHighlighted() && (m_highlightsBy & (ZVPushInCellMask | ZVChangeGrayCellMask))) {
        // Darken only where the image itself is.
        QImage shade = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter shadePainter(&shade);
        // SourceAtop keeps the alpha of the image, so its transparent parts stay clear. The
        // painting is done on a copy, and the cell's own image is unchanged.
        shadePainter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        shadePainter.fillRect(shade.rect(), QColor(0, 0, 0, 90));
        shadePainter.end();
        painter.drawImage(origin, shade);
    } else {
        painter.drawImage(origin, image);
    }
    painter.restore();
}
