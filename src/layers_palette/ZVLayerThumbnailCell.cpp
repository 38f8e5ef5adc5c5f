/*
 * Paints one row of a layer list from left to right: clipping arrow, thumbnail, mask, then the
 * name in the space left before the badges at the right edge. The row's data come from a variant
 * map, where for many keys mere presence counts. While painting, the cell stores the frames of the
 * thumbnail, link mark, mask and title in the layer. Art is loaded once and blurred shadows are
 * kept in a cache, both shared by all cells. The drag image runs the same painting into an image,
 * with a new cell for each row.
 */
#include "layers_palette/ZVLayerThumbnailCell.h"

#include "controls/UmbraImages.h"
#include "controls/ZVNinePartImage.h"
#include "layers_palette/ZVLayersPaletteImages.h"
#include "model/IMBaseLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMLayerProtocols.h"
#include "model/ZVThumbnailImage.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The boxes' drop shadow: one point below, blur 3, black at 35 %.
constexpr double kShadowBlur = 3;
constexpr double kShadowAlpha = 0.35;
constexpr double kShadowDrop = 1;
// The names' glow: black, blur 1.5, all round.
constexpr double kGlowBlur = 1.5;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double nint(double v) { return std::round(v); }

// Filled by position in images(), so a field added or moved here must be added or moved there too.
struct SharedImages {
    QImage background;
    QImage linkedLayer;
    QImage lockedTransparency;
    QImage clippingArrow;
    QImage disabledMask;
    QImage linkedMask;
    ZVNinePartImage glow;
};

const SharedImages& images()
{
    // Runs once, on first use. The registration has to come before the lookups by name.
    static const SharedImages shared = [] {
        registerLayersPaletteImages();
        const auto named = [](const char* name) { return UmbraImages::imageNamed(QString::fromLatin1(name)); };
        return SharedImages{named("thumbnail_bc"),  named("LinkedLayer"),  named("LockedTransparency"),
                            named("ClippingArrow"), named("DisabledMask"), named("LinkedMask"),
                            ZVNinePartImage(named("LayerSelection"), QRectF(0, 0, 6, 6))};
    }();
    return shared;
}

// Pixels divided by the device pixel ratio: 30 pixels at ratio 2 are 15 points.
QSizeF pointSize(const QImage& image) { return image.deviceIndependentSize(); }

// A Gaussian blur of an alpha map in place (the blur radius is two sigmas).
void blurAlpha(std::vector<float>& alpha, int width, int height, double radius)
{
    // Radius 3 gives sigma 1.5 and reach 5, a kernel of 11 weights. The radius must be above 0,
    // since sigma is a divisor. shadowOfImage computes its margin as the same reach, so the two
    // formulas have to change together.
    const double sigma = radius / 2;
    const int reach = int(std::ceil(sigma * 3));
    std::vector<float> kernel(std::size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[std::size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // Weights that sum to 1 keep a fully covered interior at full alpha.
    for (float& k : kernel)
        k /= sum;
    // A Gaussian splits into a horizontal and a vertical pass, so reach 5 costs 22 samples a pixel
    // instead of 121. The second buffer is needed because neighbours still have to be read
    // unblurred.
    std::vector<float> pass(alpha.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            // Samples beyond the edge count as transparent and the weights aren't rescaled, so
            // coverage fades towards the border.
            for (int i = -reach; i <= reach; ++i)
                if (const int at = x + i; at >= 0 && at < width)
                    v += kernel[std::size_t(i + reach)] * alpha[std::size_t(y * width + at)];
            pass[std::size_t(y * width + x)] = v;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -reach; i <= reach; ++i)
                if (const int at = y + i; at >= 0 && at < height)
                    v += kernel[std::size_t(i + reach)] * pass[std::size_t(at * width + x)];
            alpha[std::size_t(y * width + x)] = v;
        }
}

// The shadow a picture casts: its alpha blurred, in black at the given
// opacity, grown on every side by the blur's reach (`margin`).
QImage shadowOfImage(const QImage& picture, double blur, double opacity, int* margin)
{
    *margin = int(std::ceil(blur * 1.5));
    // The QRgb access below needs 32-bit pixels, whatever format the picture came in.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A 40 × 40 picture with blur 3 has margin 5 and gives a 50 × 50 shadow.
    const int width = source.width() + 2 * *margin;
    const int height = source.height() + 2 * *margin;
    std::vector<float> alpha(std::size_t(width * height), 0.f);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[std::size_t((y + *margin) * width + x + *margin)] = qAlpha(line[x]) / 255.f;
    }
    blurAlpha(alpha, width, height, blur);
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        // Black is the same premultiplied or not, so the qRgba value can be stored directly. The
        // clamp catches sums that rounding pushed past 1.
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, int(std::lround(std::clamp(alpha[std::size_t(y * width + x)] * opacity, 0.0, 1.0) * 255)));
    }
    return shadow;
}

struct CachedShadow {
    QImage image;
    // Pixels added on each side; callers subtract it from the position so that the shadow lines up
    // with its source.
    int margin = 0;
};

// Shadows are made once per box size, picture or name.
CachedShadow cachedShadow(const QString& key, const std::function<QImage()>& makeSource, double blur, double opacity)
{
    // Costs are bytes: a few rows' worth of names and pictures stay.
    static QCache<QString, CachedShadow> cache(16 * 1024 * 1024);
    // The key has to name all that shapes the result. Blur and opacity aren't added to it here, so
    // each caller's prefix (box, picture, name) must stand for one fixed pair of them.
    if (const CachedShadow* found = cache.object(key))
        return *found;
    auto* made = new CachedShadow;
    made->image = shadowOfImage(makeSource(), blur, opacity, &made->margin);
    // Copied before the insert: the cache owns the object from then on and deletes it at once if
    // its cost exceeds the limit. The copy is cheap, as QImage shares its pixels.
    const CachedShadow copy = *made;
    cache.insert(key, made, qsizetype(made->image.sizeInBytes()));
    return copy;
}

void drawBoxShadow(QPainter& painter, const QRectF& box)
{
    // Rounded up to whole points, so boxes 39.2 and 40 wide share one cached shadow.
    const int w = int(std::ceil(box.width()));
    const int h = int(std::ceil(box.height()));
    if (w <= 0 || h <= 0)
        return;
    const CachedShadow shadow = cachedShadow(QStringLiteral("box:%1:%2").arg(w).arg(h), [w, h] {
        QImage solid(w, h, QImage::Format_ARGB32_Premultiplied);
        solid.fill(Qt::black);
        return solid;
    }, kShadowBlur, kShadowAlpha);
    // With blur 3 the margin is 5, so a box at 10, 10 gets its shadow image at 5, 6.
    painter.drawImage(QPointF(box.x() - shadow.margin, box.y() - shadow.margin + kShadowDrop), shadow.image);
}

// The shadow of the part `source` of a picture drawn into `target`.
void drawPictureShadow(QPainter& painter, const QImage& picture, const QRectF& source, const QRectF& target)
{
    // Grown outwards to whole pixels, because copy() takes an integer rectangle.
    const QRect part = source.toAlignedRect();
    // The picture's cacheKey changes when its pixels are modified, so an edited picture doesn't
    // get its old shadow; the outdated entry stays until the cache evicts it.
    const CachedShadow shadow = cachedShadow(
        QStringLiteral("picture:%1:%2,%3,%4,%5:%6x%7")
            .arg(picture.cacheKey())
            .arg(part.x())
            .arg(part.y())
            .arg(part.width())
            .arg(part.height())
            .arg(target.width())
            .arg(target.height()),
        [&] {
            // Scaled to the target size before the blur, so the softness doesn't depend on the
            // picture's resolution.
            return picture.copy(part).scaled(target.size().toSize(), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        },
        kShadowBlur, kShadowAlpha);
    painter.drawImage(QPointF(target.x() - shadow.margin, target.y() - shadow.margin + kShadowDrop), shadow.image);
}

// Uses the same font, origin and alignment flags as the final drawing of the name; they must stay
// equal for the glow to sit exactly behind the letters.
QImage textImage(const QString& text, const QFont& font, const QSizeF& size, const QColor& colour)
{
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(QPointF(), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return image;
}

// Tests presence, not value: a key stored as false still counts as set. Whoever fills the row has
// to leave the key out to turn a flag off.
bool hasFlag(const QVariantMap& row, const char* key) { return row.contains(QString::fromLatin1(key)); }

// A missing key gives a null pointer, which callers test before use.
ZVThumbnailImage::Pointer pictureOf(const QVariantMap& row, const char* key)
{
    return row.value(QString::fromLatin1(key)).value<ZVThumbnailImage::Pointer>();
}

// The size the picture declares wins; the image's own size in points serves when either side is
// not positive.
QSizeF drawingSize(const ZVThumbnailImage& picture)
{
    const platform::Size size = picture.size();
    if (size.width > 0 && size.height > 0)
        return {size.width, size.height};
    return pointSize(picture.image());
}

// The part of the picture at `origin` that falls inside `clip`.
void drawPictureClipped(QPainter& painter, const ZVThumbnailImage& picture, const QPointF& origin, const QRectF& clip,
                        bool withShadow)
{
    const QSizeF size = drawingSize(picture);
    const QRectF placed(origin, size);
    const QRectF inside = clip.intersected(placed);
    if (inside.width() <= 0 || inside.height() <= 0 || picture.image().isNull())
        return;
    // From points to image pixels: an 80-pixel image shown 40 points wide has sx 2, so a clip
    // starting 5 points in reads from pixel 10. The early return above also rules out a division
    // by zero.
    const double sx = picture.image().width() / size.width();
    const double sy = picture.image().height() / size.height();
    const QRectF source((inside.x() - origin.x()) * sx, (inside.y() - origin.y()) * sy, inside.width() * sx,
                        inside.height() * sy);
    // Drawn first, so that it lies beneath the picture, and only for the part that survives the
    // clip.
    if (withShadow)
        drawPictureShadow(painter, picture.image(), source, inside);
    painter.drawImage(inside, picture.image(), source);
}

// Offsets are expressed for a box of 40 by 40 and scaled to the real one: 10 in a box 20 wide
// moves the picture by 5.
QPointF scaledOffset(const ZVThumbnailImage& picture, double bw, double bh)
{
    const platform::Point offset = picture.offset();
    return {offset.x != 0 ? nint(offset.x / 40 * bw) : 0, offset.y != 0 ? nint(offset.y / 40 * bh) : 0};
}

} // namespace

// Has the shared art loaded before the first drawing; later cells find it ready.
ZVLayerThumbnailCell::ZVLayerThumbnailCell() { images(); }

QImage ZVLayerThumbnailCell::thumbnailBackground() { return images().background; }

QFont ZVLayerThumbnailCell::nameFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(10);
    return font;
}

QRectF ZVLayerThumbnailCell::editingFrameForTitleRect(const QRectF& titleRect)
{
    // 20.4, 5.6 with size 100 × 14 gives 19, 5 with size 91 × 14.
    return {nint(titleRect.x()) - 1, nint(titleRect.y()) - 1, titleRect.width() - 9, titleRect.height()};
}

// The steps depend on their order. T is the right end of what has been placed from the left, R the
// width used up by badges at the right, and the name gets what remains between them. In mask-only
// mode the layout is computed and the frames are stored just the same, while most of the painting
// is skipped; a change to the geometry must therefore stay outside the maskOnly tests.
void ZVLayerThumbnailCell::drawInteriorWithFrame(QPainter& painter, const QRectF& F,
                                                 const ZVLayerThumbnailCellControlView* controlView)
{
    const SharedImages& art = images();
    const QVariantMap row = m_row;
    const auto layer = row.value(QStringLiteral("layer")).value<std::shared_ptr<IMBaseLayer>>();
    const bool maskOnly = m_drawMaskOnly;
    const bool isGroup = layer && layer->isGroupLayer();
    const auto thumbnail = pictureOf(row, "thumbnail");
    const bool emptyGroupPicture = thumbnail && thumbnail->isEmptyGroupImage();
    // The size arrives as the text of a point: x is the width, y the height.
    const platform::Point sizeText = pointFromString(row.value(QStringLiteral("thumbnailSize")).toString());
    const platform::Size thumbnailSize{sizeText.x, sizeText.y};
    painter.save();

    // 1. The clipping arrow and the indent it takes.
    double contentX = F.x();
    double contentW = F.width();
    if (hasFlag(row, "isClippingMaskLayer")) {
        const QSizeF arrow = pointSize(art.clippingArrow);
        if (!maskOnly)
            painter.drawImage(QPointF(nint(F.x() + 6), nint(F.y() + (F.height() - arrow.height()) / 2)),
                              art.clippingArrow);
        contentX += 14;
        contentW -= 14;
    }
    // For a row at x 0 and 200 wide, L is 3 and E is 203; with the clipping indent L becomes 17
    // and E stays, so the badges don't move.
    const double L = contentX + 3;
    const double E = contentX + contentW + 3;

    // 2, 3. The thumbnail box.
    double bw = thumbnailSize.width;
    double bh = thumbnailSize.height;
    if (emptyGroupPicture) {
        bw = 40;
        bh = 40;
    } else if (hasFlag(row, "isTextLayer")) {
        bw = 40;
        bh = 30;
    }
    // A box 40 wide gets a column of 50 and so starts 5 points after L.
    const double column = bw <= 40 ? std::trunc(bw + 10) : 40;
    const double bx = nint(L + (column - bw) / 2);
    const double by = nint(F.y() + std::ceil((F.height() - bh) / 2));
    const QRectF box(bx, by, bw, bh);
    const bool hasMask = hasFlag(row, "hasLayerMask");
    const bool editingMask = hasFlag(row, "isEditingMask");

    // 4. What sits behind the picture of a layer that is not a group.
    if (!isGroup && !maskOnly) {
        // The glow shows which of the two boxes is being edited, so a layer without a mask gets
        // the plain shadow even when highlighted.
        if (hasMask && !editingMask && m_highlighted)
            art.glow.drawInRect(painter, box.adjusted(-6, -6, 6, 6));
        else
            drawBoxShadow(painter, box);
        painter.fillRect(box, Qt::black);
        painter.drawImage(box, art.background);
    }

    // 5. The picture.
    if (thumbnail && !maskOnly) {
        QPointF origin = QPointF(bx, by) + scaledOffset(*thumbnail, bw, bh);
        if (hasFlag(row, "isTextLayer")) {
            const QSizeF size = drawingSize(*thumbnail);
            // Centres a text picture on the box: one 100 wide in a box of 40 starts 30 points
            // further left, and the clip cuts off both ends.
            origin -= QPointF((size.width() - bw) / 2, (size.height() - bh) / 2);
        }
        // A group has no box behind it, so its picture may reach 20 points past the right and 15
        // past the bottom, and it casts its own shadow.
        const QRectF destination = isGroup ? QRectF(bx, by, bw + 20, bh + 15) : box;
        drawPictureClipped(painter, *thumbnail, origin, destination, isGroup);
    }

    // 6.
    if (layer)
        layer->setDisplayRectValue({bx, by, bw, bh}, thumbnailFrameKey);
    double T = std::trunc(bx + bw);

    // 7. The mask.
    if (hasMask) {
        // The mask box is as large as the layer's, except beside an empty group picture, whose 40
        // × 40 was forced; there the mask goes back to the row's thumbnail size.
        double mw = bw;
        double mh = bh;
        if (emptyGroupPicture) {
            mw = thumbnailSize.width;
            mh = thumbnailSize.height;
        }
        const double lx = nint(bx + bw + 15);
        const QSizeF link = pointSize(art.linkedMask);
        // Centres the mark in the 15-point gap between the boxes: a mark 9 wide leaves 3 on each
        // side. The frame is stored even when no mark is drawn.
        const QPointF linkPoint(nint(lx - 15 + (15 - link.width()) / 2), nint(by + (mh - link.height()) / 2));
        if (layer)
            layer->setDisplayRectValue({linkPoint.x(), linkPoint.y(), link.width(), link.height()},
                                       isMaskLinkedFrameKey);
        // The highlighted mark takes precedence and appears whether or not the mask is linked.
        if (m_maskLinkHighlighted)
            painter.drawImage(linkPoint, UmbraImages::imageNamed(QStringLiteral("LinkedMaskHighlighted")));
        else if (hasFlag(row, "isMaskLinkedWithLayer") && !maskOnly)
            painter.drawImage(linkPoint, art.linkedMask);

        const QRectF maskBox(lx, by, mw, mh);
        // The cast gives null for a missing layer or one that can't carry a mask, and the box is
        // then filled white.
        const auto* maskable = dynamic_cast<const IMMaskableLayerProtocol*>(layer.get());
        const auto mask = maskable ? maskable->layerMask() : nullptr;
        // Limits the clip set below to the mask picture; without the restore, the disabled mark,
        // badges and name would be clipped to the mask box too. Glow and shadow come before the
        // clip because they reach outside the box.
        painter.save();
        if (m_highlighted && editingMask)
            art.glow.drawInRect(painter, maskBox.adjusted(-6, -6, 6, 6));
        else
            drawBoxShadow(painter, maskBox);
        painter.fillRect(maskBox, (!mask || mask->edgeType() == 0) ? Qt::white : Qt::black);
        painter.setClipRect(maskBox, Qt::IntersectClip);
        if (const auto maskPicture = pictureOf(row, "maskThumbnail"))
            painter.drawImage(QRectF(QPointF(lx, by) + scaledOffset(*maskPicture, bw, bh), drawingSize(*maskPicture)),
                              maskPicture->image());
        painter.restore();
        if (!hasFlag(row, "isLayerMaskVisible") && !maskOnly) {
            const QSizeF mark = pointSize(art.disabledMask);
            painter.drawImage(QPointF(nint(lx + (mw - mark.width()) / 2), nint(by + (mh - mark.height()) / 2)),
                              art.disabledMask);
        }
        if (layer)
            layer->setDisplayRectValue({lx, by, mw, mh}, maskFrameKey);
        // With T at 48 and a mask 40 wide, the name is laid out from 103.
        T = std::trunc(T + 15 + mw);
    }

    // 8. The badges at the right.
    double R = 2;
    const QSizeF linked = pointSize(art.linkedLayer);
    // Read by value, unlike the presence flags, so a stored false means not linked.
    if (row.value(QStringLiteral("isLinked")).toBool()) {
        if (!maskOnly)
            painter.drawImage(QPointF(E - linked.width() - 2, F.y() + (F.height() - linked.height()) / 2),
                              art.linkedLayer);
        R = std::trunc(linked.width() + 3);
    }
    if (hasFlag(row, "preserveTransparency")) {
        const QSizeF lock = pointSize(art.lockedTransparency);
        if (!maskOnly)
            painter.drawImage(QPointF(E - lock.width() - R, F.y() + (F.height() - linked.height()) / 2 - 1),
                              art.lockedTransparency);
        // Badges stack leftwards: a link 12 wide sets R to 15, and a lock 10 wide then raises it
        // to 27.
        R = std::trunc(R + lock.width() + 2);
    }

    // 9. The name.
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const double sh = metrics.height();
    const double tx = T + 10;
    const double ty = F.y() + (F.height() - sh) / 2;
    // With E 203, T 48 and R 2, the name starts at 58 and has 143 points. In a narrow row this can
    // drop to zero or below, hence the test before drawing.
    const double tw = E - tx - R;
    if (layer)
        layer->setDisplayRectValue({tx, ty, tw, sh}, titleRectKey);
    // The cell isn't told its row number, so it asks the view which row lies under the title.
    // Without a view, as for drag images, no row counts as edited.
    const bool edited = controlView && controlView->editedRow() >= 0 &&
                        controlView->editedRow() == controlView->rowAtPoint(QPointF(tx, ty));
    if (edited) {
        const QRectF field(tx - 4, ty - 2, F.x() + F.width() - (tx - 4) - R, sh + 4);
        painter.fillRect(field, Qt::white);
        painter.setPen(QColor(128, 128, 128));
        // The half-point inset centres the one-wide line on whole pixels, which keeps it sharp and
        // inside the field.
        painter.drawRect(field.adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (!maskOnly && tw > 0) {
        // Shortened before the key is built, so the glow matches the visible text, ellipsis
        // included.
        const QString name = metrics.elidedText(row.value(QStringLiteral("name")).toString(), Qt::ElideRight, tw);
        const QSizeF size(tw, sh);
        // The width is part of the key, so resizing the row makes new glows. Only the alpha of the
        // white text matters, as the blur result is painted black.
        const CachedShadow glow = cachedShadow(QStringLiteral("name:%1:%2:%3").arg(name).arg(tw).arg(sh),
                                               [&] { return textImage(name, font, size, Qt::white); }, kGlowBlur, 1);
        painter.drawImage(QPointF(tx - glow.margin, ty - glow.margin), glow.image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(tx, ty, tw, sh), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }
    painter.restore();
}

QImage ZVLayerThumbnailCell::dragImageOfRows(int count, const QSizeF& rowSize,
                                             const std::function<bool(int row, ZVLayerThumbnailCell& cell)>& prepare)
{
    // No rows or an empty row size gives a null image, on which no painter could be opened.
    if (count <= 0 || rowSize.width() <= 0 || rowSize.height() <= 0)
        return {};
    const double w = rowSize.width(), h = rowSize.height();
    QImage drawn(int(std::ceil(w)), int(std::ceil(h * count)), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The scope ends this painter before the finished image is read below.
        QPainter painter(&drawn);
        for (int i = 0; i < count; ++i) {
            // A new cell for each row keeps one row's settings from leaking into the next. When
            // prepare declines, the row's strip stays transparent and later rows keep their
            // places.
            ZVLayerThumbnailCell cell;
            if (prepare(i, cell))
                cell.drawInteriorWithFrame(painter, QRectF(0, i * h, w, h), nullptr);
        }
    }
    QImage faded(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    // Fading the finished picture in one go keeps overlaps intact; opacity during the first pass
    // would let boxes and shadows show through the thumbnails.
    painter.setOpacity(0.6);
    painter.drawImage(0, 0, drawn);
    return faded;
}
