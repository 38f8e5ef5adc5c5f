/*
 * Draws one row of the masks list from a map of values: the mask, its thumbnail and thumbnail
 * size, the quick mask flag and the name. drawWithFrame places the box with thumbnailBox, paints
 * and frames the picture, then lays out the name to its right and stores that rectangle on the
 * mask before drawShadowedName paints the text. The map has to be set first, as the cell holds no
 * other row state. Changes to the painter's clip, pen and transform sit between save and restore,
 * so one row does not affect the next.
 */
#include "layers_palette/ZVMasksThumbnailCell.h"

#include "model/IMBaseLayer.h"
#include "model/ZVThumbnailImage.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kQuickMaskObliqueness = 0.2;
constexpr double kShadowBlur = 2;

// The name with its shadow: offset one point right and down, blurred.
void drawShadowedName(QPainter& painter, const QString& name, const QFont& font, const QRectF& rect)
{
    // Three pixels on each side, enough for the blur below, which spreads two pixels outwards.
    const int margin = int(std::ceil(kShadowBlur)) + 1;
    QImage shadow(int(std::ceil(rect.width())) + 2 * margin, int(std::ceil(rect.height())) + 2 * margin,
                  QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(margin, margin, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop, name);
    }
    // A small box blur of the alpha stands for the shadow's blur radius.
    QImage blurred = shadow;
    const int w = shadow.width();
    const int h = shadow.height();
    // Gives 2, so a 5 × 5 window. Samples outside the image are left out of the count: a corner
    // pixel averages 9 values, not 25.
    const int r = int(kShadowBlur / 2) + 1;
    for (int y = 0; y < h; ++y) {
        // The result goes to a second image because later pixels still need the unblurred
        // neighbours.
        auto* out = reinterpret_cast<QRgb*>(blurred.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            int n = 0;
            for (int dy = -r; dy <= r; ++dy) {
                if (y + dy < 0 || y + dy >= h)
                    continue;
                const auto* in = reinterpret_cast<const QRgb*>(shadow.constScanLine(y + dy));
                for (int dx = -r; dx <= r; ++dx) {
                    if (x + dx >= 0 && x + dx < w) {
                        sum += qAlpha(in[x + dx]);
                        ++n;
                    }
                }
            }
            out[x] = qRgba(0, 0, 0, n ? sum / n : 0);
        }
    }
    // The text starts at the margin inside the image, so the margin is taken off again: for a rect
    // at x = 50 the image lands at 48 and its text at 51.
    painter.drawImage(QPointF(rect.x() + 1 - margin, rect.y() + 1 - margin), blurred);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, name);
}

} // namespace

// Centres the thumbnail in a 48-point column at the frame's left. In a frame at 0, 0 that is 45
// high, a 40 × 26 thumbnail gets x = 4 and y = ceil(9.5) = 10. A width of 1 starts at 23.5, so its
// box widens to 23..25.
QRectF ZVMasksThumbnailCell::thumbnailBox(const QRectF& f, double tw, double th)
{
    const double x = f.x() + (48 - tw) / 2;
    const double y = f.y() + double(std::ceil(float((f.height() - th) / 2)));
    // The integral rectangle enclosing it.
    const double left = std::floor(x);
    const double top = std::floor(y);
    return {left, top, std::ceil(x + tw) - left, std::ceil(y + th) - top};
}

QFont ZVMasksThumbnailCell::nameFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(10);
    font.setBold(true);
    return font;
}

void ZVMasksThumbnailCell::drawWithFrame(QPainter& painter, const QRectF& f)
{
    const auto mask = m_value.value(QStringLiteral("mask")).value<std::shared_ptr<IMBaseLayer>>();
    const platform::Point size = pointFromString(m_value.value(QStringLiteral("thumbnailSize")).toString());
    const QRectF box = thumbnailBox(f, size.x, size.y);
    const bool quickMask = m_value.value(QStringLiteral("isQuickMask")).toBool();

    painter.save();
    const QRectF taller(box.x(), box.y(), box.width(), box.height() + 1);
    // Keeps a thumbnail with an offset or a larger image from painting over the rest of the row.
    painter.setClipRect(taller, Qt::IntersectClip);
    painter.fillRect(taller, Qt::black);
    if (const auto thumbnail = m_value.value(QStringLiteral("thumbnail")).value<ZVThumbnailImage::Pointer>()) {
        const platform::Point offset = thumbnail->offset();
        const platform::Size drawn = thumbnail->size();
        const QPointF origin(box.x() + offset.x, box.y() + offset.y);
        if (drawn.width > 0 && drawn.height > 0)
            painter.drawImage(QRectF(origin, QSizeF(drawn.width, drawn.height)), thumbnail->image());
        else
            painter.drawImage(origin, thumbnail->image());
    }
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Outlines of one point along the rectangles' inner edges.
    const auto stroke = [&painter](const QRectF& r, const QColor& colour) {
        painter.setPen(QPen(colour, 1));
        // Without antialiasing a one-point pen covers one pixel more than the rectangle's size,
        // hence the minus 1.
        painter.drawRect(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
    };
    stroke({box.x() - 1, box.y(), box.width() + 1, box.height() + 1}, Qt::black);
    stroke({box.x() - 2, box.y() - 1, box.width() + 3, box.height() + 3}, Qt::white);
    painter.restore();

    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const double textHeight = metrics.height();
    // The width runs 2 points past the frame's right edge; the elision below takes them off again.
    // In a frame 200 wide, the title spans 50 to 202 and the text ends by 200.
    const QRectF title(f.x() + 50, f.y() + (f.height() - textHeight) / 2, f.width() - 48, textHeight);
    if (mask)
        mask->setDisplayRectValue(platform::Rect::fromQRectF(title), titleRectKey);
    const QString name = metrics.elidedText(m_value.value(QStringLiteral("name")).toString(), Qt::ElideRight,
                                            std::max(0.0, title.width() - 2));
    painter.save();
    if (quickMask) {
        // Slanted about the text's baseline.
        const double baseline = title.y() + metrics.ascent();
        painter.translate(0, baseline);
        // Points above the baseline have negative y here, so the negative shear moves them right:
        // 10 points up shifts by 2.
        painter.shear(-kQuickMaskObliqueness, 0);
        painter.translate(0, -baseline);
    }
    drawShadowedName(painter, name, font, title);
    painter.restore();
}
