// ZVSlicesController: dragging slices out of the optimise panel's preview.
// X11 has no file promises: the drag offers file URLs, written when a target
// asks for them into a private folder under the export's names, so a drag
// that ends inside the program writes nothing. The promised types ride along
// under our own type.

#include "slices/ZVSlicesController.h"

#include "platform/LocalizedString.h"
#include "platform/PromisedFilesMimeData.h"
#include "platform/PropertyList.h"
#include "slices/ZVSharedSlicesPanelController.h"

#include <QDrag>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

// The thumbnail is fitted into 39 × 30 and drawn with a 5-pixel offset, which leaves the strip
// from x = 53 to the badge's right edge for the title and size.
constexpr int kBadgeWidth = 250;
constexpr int kBadgeHeight = 40;
constexpr double kThumbnailWidth = 39;
constexpr double kThumbnailHeight = 30;

// Moves a rectangle from image coordinates into those of a picture whose top-left pixel is
// `origin`, without scaling. With the origin at (100, 50), an area at (120, 60) lands at (20, 10).
QRectF qtRect(const platform::Rect& rect, platform::Point origin)
{
    return {rect.origin.x - origin.x, rect.origin.y - origin.y, rect.size.width, rect.size.height};
}

// Text whose box's bottom edge lies `bottomFromBadgeBottom` above the badge's bottom.
void drawBadgeText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, double left,
                   double bottomFromBadgeBottom)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Painter coordinates run downwards, so the distance is turned round: the title's 22 gives a
    // bottom edge at 18, the size's 7 one at 33.
    const double bottom = kBadgeHeight - bottomFromBadgeBottom;
    painter.drawText(QRectF(left, bottom - metrics.height(), kBadgeWidth - left, metrics.height()),
                     Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text);
}

} // namespace

// Gathers what a drag needs and remembers the slices for the drop. A null result leaves the
// previous drag's slices and report untouched, because both are replaced only after the area
// check. Otherwise the caller owns the returned data until it hands it on.
QMimeData* ZVSlicesController::dragDataForSlices(const SliceList& slices)
{
    QVariantList types;
    platform::Rect covered = platform::zeroRect;
    for (const Slice& slice : slices) {
        if (!slice)
            continue;
        types.append(promisedFileTypeForFormat(slice->settings.value(ZVSliceKeys::format).toString()));
        // Must come before the preview area is read, since encoding is what records that area.
        if (sliceImageForSlice(slice).isNull())
            generatePreviewAndFilesizeForSlice(slice);
        // The zero rectangle stands for "nothing yet", so the first area is taken as it is. Areas
        // (10, 10, 20, 20) and (50, 10, 10, 30) together give (10, 10, 50, 30).
        if (const std::optional<platform::Rect>& preview = slice->cache.generatedPreviewRect)
            covered = covered == platform::zeroRect ? *preview : platform::unionRect(covered, *preview);
    }
    if (!(covered.size.width > 0 && covered.size.height > 0))
        return nullptr;
    m_draggedSlices = slices;
    m_dragReport.reset();
    // The data may outlive the controller, so the callback holds it weakly and offers no files
    // once it is gone.
    const std::weak_ptr<ZVSlicesController> self = weak_from_this();
    auto* data = new platform::PromisedFilesMimeData([self](const QString& folder) {
        const std::shared_ptr<ZVSlicesController> controller = self.lock();
        return controller ? controller->namesOfPromisedFilesDroppedAtDestination(folder) : QStringList();
    });
    data->setData(promisedFileTypesPboardType,
                  platform::PropertyList::toData(types, platform::PropertyListFormat::XML));
    return data;
}

// Relies on preview areas already recorded: a slice without one adds nothing to the thumbnail,
// though its file size still counts.
ZVSlicesController::DragBadge ZVSlicesController::dragBadgeForSlices(const SliceList& slices)
{
    DragBadge badge;
    platform::Rect covered = platform::zeroRect;
    double bytes = 0;
    for (const Slice& slice : slices) {
        if (!slice)
            continue;
        if (const std::optional<platform::Rect>& preview = slice->cache.generatedPreviewRect)
            covered = covered == platform::zeroRect ? *preview : platform::unionRect(covered, *preview);
        bytes += float(slice->cache.filesize);
    }
    badge.title = slices.size() >= 2 ? ZVLocalizedString("Multiple Slices") : (slices.empty() ? QString() : slices.back()->name);
    badge.sizeText = ZVSharedSlicesPanelController::_humanReadableSizeFromDouble(float(bytes));

    // The thumbnail: each slice's picture inside its visible parts.
    const QSize coveredSize(int(covered.size.width), int(covered.size.height));
    QImage thumbnail;
    // Fractions are cut off above, so an area less than one pixel wide or high gives no thumbnail
    // and the badge shows text alone.
    if (!coveredSize.isEmpty()) {
        thumbnail = QImage(coveredSize, QImage::Format_ARGB32_Premultiplied);
        thumbnail.fill(Qt::transparent);
        // Painted at full size and scaled afterwards. The painter's life ends with this block,
        // before the thumbnail is replaced by its scaled copy.
        QPainter painter(&thumbnail);
        const std::vector<ExportPart> parts = exportPartsForSlices(slices);
        for (const Slice& slice : slices) {
            if (!slice || !slice->cache.generatedPreviewRect)
                continue;
            QImage picture = sliceImageForSlice(slice);
            if (picture.isNull()) {
                generatePreviewAndFilesizeForSlice(slice);
                picture = sliceImageForSlice(slice);
            }
            if (picture.isNull())
                continue;
            // Clipping to the slice's visible parts keeps its picture out of places where another
            // slice covers it.
            QPainterPath visible;
            for (const ExportPart& part : parts)
                if (part.slice == slice)
                    visible.addRect(qtRect(part.rect, covered.origin));
            painter.save();
            painter.setClipPath(visible);
            painter.drawImage(qtRect(*slice->cache.generatedPreviewRect, covered.origin), picture);
            painter.restore();
        }
    }
    if (!thumbnail.isNull() && (thumbnail.width() > kThumbnailWidth || thumbnail.height() > kThumbnailHeight)) {
        // The tighter side decides the factor: 400 × 300 gives max(10.26, 10), so the result is 39
        // × 29. Smaller thumbnails are never enlarged. The minimum of 1 keeps very thin areas
        // visible: 2000 × 4 would otherwise round to a height of 0.
        const float f = std::max(float(thumbnail.width() / kThumbnailWidth), float(thumbnail.height() / kThumbnailHeight));
        const int width = std::max(1, int(std::lround(thumbnail.width() / f)));
        const int height = std::max(1, int(std::lround(thumbnail.height() / f)));
        thumbnail = thumbnail.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    badge.image = QImage(kBadgeWidth, kBadgeHeight, QImage::Format_ARGB32_Premultiplied);
    badge.image.fill(Qt::transparent);
    QPainter painter(&badge.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!thumbnail.isNull()) {
        painter.setOpacity(0.7);
        // Centres the thumbnail in its box, on whole pixels. For 39 × 29 both x and y are 5, and
        // the picture's top comes to 40 − 5 − 29 = 6.
        const double x = std::floor((kThumbnailWidth - thumbnail.width()) / 2) + 5;
        const double y = std::floor((kThumbnailHeight - thumbnail.height()) / 2) + 5;
        // Laid out from the bottom edge, as the badge's other parts are.
        painter.drawImage(QPointF(x, kBadgeHeight - y - thumbnail.height()), thumbnail);
        // The text colours carry their own alpha, which the thumbnail's opacity would otherwise
        // weaken further.
        painter.setOpacity(1);
    }
    QFont title = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    title.setPixelSize(11);
    title.setBold(true);
    drawBadgeText(painter, badge.title, title, QColor::fromRgbF(1, 1, 1, 0.8f), 53, 22);
    QFont size = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    size.setPixelSize(9);
    drawBadgeText(painter, badge.sizeText, size, QColor::fromRgbF(0.58f, 0.58f, 0.58f, 0.8f), 53, 7);
    return badge;
}

void ZVSlicesController::dragSlices(const SliceList& slices, QWidget* view, QPoint pressInView,
                                    const platform::Rect& /*thumbnailRect*/)
{
    if (!view)
        return;
    // Comes before the badge, which draws from the previews this call generates, and ends the drag
    // early when there is nothing to show.
    QMimeData* data = dragDataForSlices(slices);
    if (!data)
        return;
    const DragBadge badge = dragBadgeForSlices(slices);
    auto* drag = new QDrag(view);
    // The drag object takes ownership of the data here.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(badge.image));
    // The badge sits on the view's bottom-left corner, where the press found it.
    drag->setHotSpot(QPoint(pressInView.x(), pressInView.y() - (view->height() - kBadgeHeight)));
    // Blocks until the drag ends. The result is ignored because the clean-up below is the same for
    // a drop and a cancelled drag.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    draggedImageEndedAt();
}

// Runs from the mime data's callback while the drag is still going on. It therefore passes no
// window and no error presenter, and failures travel in the report instead.
QStringList ZVSlicesController::namesOfPromisedFilesDroppedAtDestination(const QString& folder)
{
    // The target's own file manager asks about names it already holds.
    ExportReport report = writeSlices(m_draggedSlices, folder, nullptr, false, {});
    // One drop uses the list up; a further call would find no slices to write.
    m_draggedSlices.clear();
    // Copied first, because the report may be moved away below.
    QStringList written = report.written;
    if (!report.unwritten.empty()) {
        // The private folder means nothing to the person.
        report.folder.clear();
        m_dragReport = std::move(report);
    }
    return written;
}

void ZVSlicesController::draggedImageEndedAt()
{
    // Needed when no target asked for the files, as the list is then still full. Taking the report
    // out of its member below means it is presented once only.
    m_draggedSlices.clear();
    // Said only now: a target asks for the files in the middle of the drag.
    if (const std::optional<ExportReport> report = std::exchange(m_dragReport, std::nullopt))
        presentExportReport(*report);
}
