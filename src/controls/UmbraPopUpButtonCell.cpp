/*
 * Draws the dark pop-up control from three horizontal image slices and lays the selected item's
 * image and title over them. Highlighting picks the slice set, and both the drawing and the title
 * rectangle measure from that same set, so the text stays clear of the caps. The constructor loads
 * the shared images up front, while the text attributes are built on first use and then shared by
 * the cells.
 */
#include "controls/UmbraPopUpButtonCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"
#include "platform/Geometry.h"

#include <QPainter>

#include <cmath>

namespace {

// The order matters: left, fill, right for the normal look, then the same three pressed, because
// currentImages() picks a set by its starting index.
const UmbraImageSlot& slot(int index)
{
    static const UmbraImageSlot images[] = {
        UmbraImageSlot(QStringLiteral("hud_popupLeft-N")),  UmbraImageSlot(QStringLiteral("hud_popupFill-N")),
        UmbraImageSlot(QStringLiteral("hud_popupRight-N")), UmbraImageSlot(QStringLiteral("hud_popupLeft-P")),
        UmbraImageSlot(QStringLiteral("hud_popupFill-P")),  UmbraImageSlot(QStringLiteral("hud_popupRight-P")),
    };
    return images[index];
}

// Narrows to float before rounding; halves go away from zero, so 2.5 gives 3.
float roundedf(double value)
{
    return std::round(static_cast<float>(value));
}

} // namespace

void UmbraPopUpButtonCell::loadImages()
{
    // The first slot stands for all six, since the loop below starts with it.
    if (slot(0).isLoaded())
        return;
    for (int i = 0; i < 6; ++i)
        slot(i).image();
}

UmbraPopUpButtonCell::UmbraPopUpButtonCell(const QString& title, bool pullsDown)
    : ZVPlatformPopUpButtonCell(title, pullsDown)
{
    loadImages();
}

const UmbraTextAttributes& UmbraPopUpButtonCell::titleAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::titleFont(), UmbraStyle::titleColor(), Qt::AlignLeft);
    return attributes;
}

const UmbraTextAttributes& UmbraPopUpButtonCell::disabledTitleAttributes()
{
    static const UmbraTextAttributes attributes = titleAttributes().withColor(UmbraStyle::disabledTitleColor());
    return attributes;
}

UmbraPopUpButtonCell::CapImages UmbraPopUpButtonCell::currentImages() const
{
    // A pressed cell starts at 3 and so takes slots 3, 4 and 5.
    const int base = isHighlighted() ? 3 : 0;
    return {&slot(base), &slot(base + 1), &slot(base + 2)};
}

QString UmbraPopUpButtonCell::flattenedTitle(const QString& title)
{
    QString flat = title;
    // Pairs must go first, or a single line break would turn into two spaces.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat;
}

double UmbraPopUpButtonCell::titleOffset() const
{
    const ZVMenuItem* item = selectedItem();
    if (!item || item->image.isNull())
        return 0;
    // Measured in points, not pixels: an image 32 pixels wide at ratio 2 counts as 16, giving an
    // offset of 22.
    return item->image.deviceIndependentSize().width() + 6;
}

QRectF UmbraPopUpButtonCell::titleRectForFrame(const QRectF& frame) const
{
    const CapImages images = currentImages();
    const double leftWidth = images.left->width();
    const double fillWidth = std::trunc(frame.width() - leftWidth - images.right->width());
    const double offset = titleOffset();
    const double textHeight = titleAttributes().lineHeight();
    // With a frame at 0,0 and 100 wide, caps 8 wide, an offset of 22 and text 14 high, the fill is
    // 84 and the rectangle is x 30, y 2, width 58, height 14.
    const QRectF rect(frame.x() + leftWidth + offset, frame.y() - 1 + (imageHeight - textHeight) / 2,
                      std::trunc(fillWidth - offset) - 4, textHeight);
    return QRectF(platform::integralRect(platform::Rect::fromQRectF(rect)).toQRectF());
}

void UmbraPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    const CapImages images = currentImages();
    const double x = frame.x();
    const double y = frame.y();
    const double leftWidth = images.left->width();
    const double rightWidth = images.right->width();
    const double fillWidth = std::trunc(frame.width() - leftWidth - rightWidth);

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(roundedf(x), roundedf(y), leftWidth, imageHeight), images.left->image(),
                      QRectF(0, 0, leftWidth, imageHeight));
    // A frame no wider than its two caps gets no fill, and the right cap then starts where the
    // left one ends, even if that runs past the frame.
    if (fillWidth > 0) {
        painter.drawImage(QRectF(std::floor(x + leftWidth), std::floor(y), fillWidth, imageHeight), images.fill->image(),
                          QRectF(0, 0, images.fill->width(), imageHeight));
    }
    painter.drawImage(QRectF(std::floor(x + leftWidth + std::max(0.0, fillWidth)), std::floor(y), rightWidth, imageHeight),
                      images.right->image(), QRectF(0, 0, rightWidth, imageHeight));

    const ZVMenuItem* item = selectedItem();
    if (item && !item->image.isNull()) {
        const QSizeF imageSize = item->image.deviceIndependentSize();
        // Centred on the 20-point image height, not on the frame: a 16-point image sits 2 points
        // down.
        painter.drawImage(QPointF(x + leftWidth, roundedf((imageHeight - imageSize.height()) / 2 + y)), item->image);
    }
    const QString title = item ? item->title : QString();
    if (!title.isEmpty()) {
        const UmbraTextAttributes& attributes = isEnabled() ? titleAttributes() : disabledTitleAttributes();
        attributes.drawInRect(painter, titleRectForFrame(frame), flattenedTitle(title));
    }
    painter.restore();
}
