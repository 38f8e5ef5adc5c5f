/*
 * Samples the colour under the pointer and draws the magnified screen around it inside a lens
 * frame. While active, a timer polls the pointer, and a move leads through globalMouseMoved() and
 * colorChanged() to captureColor(). That grabs a square of the screen, takes a colour from its
 * middle, and replaces it with one read from the canvas when the pointer is over a document. The
 * colour, the snapshot and the tool's read-out are then updated in that order. Drawing uses the
 * last snapshot, clipped to the same lens shape from which the frame is made.
 */
#include "paint/ZVEyeDropperView.h"

#include "controls/UmbraApplicationServices.h"
#include "controls/ZVScreenGrab.h"
#include "document/ZVColorProfile.h"
#include "model/IMMagickWand.h"
#include "paint/ZVEyeDropperTool.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The controller's eyedropper, selected or not. Null while there is no controller, or if the tool
// held under that name is of another class.
ZVEyeDropperTool* eyeDropperTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVEyeDropperTool*>(
        ZVToolsController::sharedInstance().toolFromClass(ZVToolsController::eyeDropperToolClass));
}

ci::ColorSpace displayColorSpace()
{
    const ZVColorProfile::Pointer display = ZVColorProfile::profileWithDeviceProfile();
    return display ? display->colorspace() : ci::ColorSpace::deviceRGB();
}

// The loupe's clip, in the view's y-down coordinates: the lens circle, cut
// to the frame's opening.
QPainterPath lensClip()
{
    // The shape's numbers count y upwards from the bottom edge, so a box of height h at y starts
    // at kHeight - y - h here. The circle, 120 high at 12, starts at kHeight - 132.
    const auto flipped = [](double x, double y, double w, double h) {
        return QRectF(x, ZVEyeDropperView::kHeight - y - h, w, h);
    };
    QPainterPath opening;
    // The pieces of the opening overlap. With the winding rule the overlaps stay filled, where the
    // odd-even rule would cut holes in them.
    opening.setFillRule(Qt::WindingFill);
    opening.addRect(flipped(0, 0, 107, 98));
    opening.addEllipse(flipped(99, 91, 15, 15));
    opening.addRect(flipped(99, 0, 15, 95));
    opening.addRect(flipped(0, 93, 105, 13));
    QPainterPath circle;
    circle.addEllipse(flipped(25, 12, 120, 120));
    return circle.intersected(opening.simplified());
}

} // namespace

QImage ZVEyeDropperView::loupeImage()
{
    // Drawn once, on the first call, then shared.
    static const QImage image = [] {
        QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        // A dark rim inside the lens's whole outline, the straight edges too,
        // with a thin light ring just inside it.
        const QPainterPath lens = lensClip();
        // A stroke lies half on each side of the outline, and the intersection keeps the inner
        // half. Width 7 leaves a rim 3.5 deep; width 9 reaches 4.5, so taking away the rim leaves
        // a ring 1 wide.
        const auto band = [&lens](double width) {
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            return stroker.createStroke(lens).intersected(lens);
        };
        const QPainterPath rim = band(7);
        painter.fillPath(rim, QColor(40, 40, 40));
        painter.fillPath(band(9).subtracted(rim), QColor(200, 200, 200, 200));
        // The pixel under the pointer: the grab's centre block.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int centre = kGrabSide / 2;
        // The offsets must match the rectangle in which paintEvent() draws the snapshot, or the
        // marker would frame the wrong pixel.
        const QRect block(8 + kMagnification * centre, kHeight - 8 - kGrabSide * kMagnification + kMagnification * centre,
                          kMagnification, kMagnification);
        painter.setPen(QPen(Qt::black, 1));
        // A one-pixel pen draws one pixel past the rectangle's right and bottom, so this outline
        // lies just outside the block on all four sides. The white one goes round it, and the
        // block itself stays uncovered.
        painter.drawRect(block.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(block.adjusted(-2, -2, 1, 1));
        return frame;
    }();
    return image;
}

ZVEyeDropperView::ZVEyeDropperView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    m_pollTimer.setInterval(kPollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &ZVEyeDropperView::pollPointer);
}

ZVEyeDropperView::~ZVEyeDropperView() = default;

void ZVEyeDropperView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

// Activation.

void ZVEyeDropperView::activate()
{
    m_active = true;
    // Forgetting the last captured place makes colorChanged() capture at once, even if the pointer
    // has not moved. The polled place starts at the pointer, so the first tick does not repeat
    // that capture.
    m_lastMouseLocation = kNoLocation;
    m_lastPolledLocation = QCursor::pos();
    m_pollTimer.start();
    colorChanged();
}

void ZVEyeDropperView::deactivate()
{
    // The snapshot is cleared, which empties the view, but the sampled colour stays and can still
    // be read.
    m_active = false;
    m_pollTimer.stop();
    setSnapshot({});
}

void ZVEyeDropperView::setShouldCapture(bool capture)
{
    m_capture = capture;
    // Catches up with a pointer that moved while capturing was off.
    if (capture)
        globalMouseMoved();
}

void ZVEyeDropperView::pollPointer()
{
    const QPoint location = QCursor::pos();
    if (location == m_lastPolledLocation)
        return;
    // Noted even if the capture is then refused. m_lastMouseLocation is separate and holds the
    // place of the last real capture.
    m_lastPolledLocation = location;
    globalMouseMoved();
}

void ZVEyeDropperView::globalMouseMoved()
{
    if (m_active && m_capture)
        colorChanged();
}

// The guarded way to a capture: the application must be active, the loupe visible and the pointer
// away from the last captured place. captureColor() itself checks none of these.
void ZVEyeDropperView::colorChanged()
{
    if (!UmbraApplicationServices::shared().isActive())
        return;
    if (!isVisible())
        return;
    if (QCursor::pos() == m_lastMouseLocation)
        return;
    captureColor();
}

int ZVEyeDropperView::sampleSize() const
{
    const ZVEyeDropperTool* tool = eyeDropperTool();
    return tool ? tool->sampleSize() : 1;
}

// Capturing.

QRect ZVEyeDropperView::grabRectForPointer(QPoint pointer, const QRect& screen)
{
    const int half = kGrabSide / 2;
    const QPoint topLeft(int(std::lround(float(pointer.x() - half))), int(std::lround(float(pointer.y() - half))));
    return ZVScreenGrab::squareInside(topLeft, kGrabSide, screen);
}

void ZVEyeDropperView::captureColor()
{
    const QPoint location = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(location);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect screenGeometry = screen ? screen->geometry() : QRect(0, 0, kGrabSide, kGrabSide);
    const int size = sampleSize();

    // A failed grab leaves the colour as it was, and the canvas below may still supply one.
    const QImage grab = ZVScreenGrab::grab(grabRectForPointer(location, screenGeometry));
    m_grabFailed = grab.isNull();
    if (!m_grabFailed) {
        const std::array<int, 3> sample = screenSample(grab, size);
        setColor({{sample[0] / 255.0f, sample[1] / 255.0f, sample[2] / 255.0f}, displayColorSpace()});
    }
    // Runs after the screen sample so that the document's own pixels win. Where the canvas gives
    // nothing, the screen's colour stands.
    if (ZVView* view = canvasAtScreenPoint(location))
        sampleCanvas(*view, location, size);

    setSnapshot(grab);
    m_lastMouseLocation = location;
    // Comes last, because the tool reads the colour stored above.
    updateToolReadOut();
}

std::array<int, 3> ZVEyeDropperView::screenSample(const QImage& grab, int sampleSize)
{
    // In this format each pixel can be read as one QRgb value.
    const QImage pixels = grab.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = pixels.width();
    const int h = pixels.height();
    const auto component = [](QRgb pixel, int channel) {
        return channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
    };
    std::array<int, 3> result{0, 0, 0};
    if (w == 0 || h == 0)
        return result;
    // The square is centred in the grab: in one 15 pixels wide, size 3 starts at 6 and covers 6 to
    // 8. The sums are divided by 9 and truncated, so 1000 gives 111. Size 1, or a size wider than
    // the grab, falls through to the single centre pixel.
    if (sampleSize >= 2 && sampleSize <= w) {
        const int origin = (w - sampleSize) / 2;
        std::array<long, 3> sums{0, 0, 0};
        for (int row = origin; row < origin + sampleSize && row < h; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
            for (int column = origin; column < origin + sampleSize; ++column)
                for (int c = 0; c < 3; ++c)
                    sums[c] += component(line[column], c);
        }
        for (int c = 0; c < 3; ++c)
            result[c] = int(sums[c] / (long(sampleSize) * sampleSize));
        return result;
    }
    const QRgb centre = reinterpret_cast<const QRgb*>(pixels.constScanLine(h / 2))[w / 2];
    for (int c = 0; c < 3; ++c)
        result[c] = component(centre, c);
    return result;
}

ZVView* ZVEyeDropperView::canvasAtScreenPoint(QPoint globalPoint)
{
    // The window under the pointer decides, as the front-most document would.
    QWidget* window = QApplication::topLevelAt(globalPoint);
    if (!window)
        return nullptr;
    ZVView* view = window->findChild<ZVView*>();
    if (!view || !view->windowController() || !view->isVisible())
        return nullptr;
    const QPoint local = view->mapFromGlobal(globalPoint);
    // A pointer over another part of the window, such as a panel, gives null, and the screen
    // sample is kept.
    return view->visibleRegion().contains(local) ? view : nullptr;
}

QRect ZVEyeDropperView::canvasSampleArea(ZVView& view, QPoint globalPoint, int sampleSize)
{
    platform::Point point = view.viewPointFromWidgetPoint(QPointF(view.mapFromGlobal(globalPoint)));
    // The pointer's pixel lies below its view point's y.
    point.y -= 1;
    const platform::Point base = view.basePointFromPoint(point);
    // Size 5 at pixel 10 covers 8 to 12. At pixel 1 it would cover -1 to 3, and the cut to the
    // image leaves 0 to 3. Wholly outside the image the result is empty.
    const int half = sampleSize / 2;
    const QRect square(int(base.x) - half, int(base.y) - half, sampleSize, sampleSize);
    const platform::Size imageSize = view.baseSize();
    return square.intersected(QRect(0, 0, int(imageSize.width), int(imageSize.height)));
}

std::optional<std::array<int, 3>> ZVEyeDropperView::canvasSample(const ZVViewBitmap& bitmap)
{
    std::array<int, 3> sums{0, 0, 0};
    int count = 0;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* pixel = bitmap.row(y);
        for (int x = 0; x < bitmap.width; ++x, pixel += 4) {
            // Alpha comes first in each pixel, and the colours after it are multiplied by it.
            // Transparent pixels are left out of the sum and the count, so they do not darken the
            // average at an edge.
            const int alpha = pixel[0];
            if (alpha == 0)
                continue;
            // Each sum keeps its integer part after every addition.
            for (int c = 0; c < 3; ++c)
                sums[c] = int(float(sums[c]) + float(pixel[1 + c]) * 255.0f / float(alpha));
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return std::array<int, 3>{sums[0] / count, sums[1] / count, sums[2] / count};
}

void ZVEyeDropperView::sampleCanvas(ZVView& view, QPoint globalPoint, int sampleSize)
{
    // Each early return from here on keeps the colour that the screen sample set.
    const QRect area = canvasSampleArea(view, globalPoint, sampleSize);
    if (area.isEmpty())
        return;
    const ZVViewBitmap bitmap =
        view.bitmapRepFromArea({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    if (bitmap.isNull())
        return;
    const std::optional<std::array<int, 3>> average = canvasSample(bitmap);
    if (!average)
        return;
    IMMagickWand* model = view.magickWand();
    ci::ColorSpace space = model ? model->workingColorSpace() : ci::ColorSpace();
    if (space.isNull())
        space = ci::ColorSpace::genericRGB();
    // The components are already in the document's space, so they are stored without a conversion.
    setColor({{(*average)[0] / 255.0f, (*average)[1] / 255.0f, (*average)[2] / 255.0f}, space}, false);
}

void ZVEyeDropperView::updateToolReadOut()
{
    if (!ZVToolsController::exists())
        return;
    // Only the selected tool's read-out is refreshed. The texts are prepared first, since
    // updateValues() merely copies them into the fields.
    auto* tool = dynamic_cast<ZVEyeDropperTool*>(ZVToolsController::sharedInstance().selectedTool());
    if (!tool)
        return;
    tool->prepareValues();
    tool->updateValues();
}

void ZVEyeDropperView::setSnapshot(const QImage& snapshot)
{
    m_snapshot = snapshot;
    update();
}

void ZVEyeDropperView::setColor(const ZVEyeDropperColor& color, bool matchToEmbedded)
{
    // Components and colour space are replaced together. If there is no space to match, or the
    // conversion fails, the colour is kept in the space it came with.
    ZVEyeDropperColor stored = color;
    const ci::ColorSpace embedded = matchToEmbedded && m_magickWand ? m_magickWand->workingColorSpace() : ci::ColorSpace();
    if (!embedded.isNull()) {
        if (const auto matched = ZVColor::convertedComponents(color.components, color.colorSpace, embedded))
            stored = {*matched, embedded};
    }
    m_color = stored;
}

// Drawing.

void ZVEyeDropperView::paintEvent(QPaintEvent*)
{
    // With no snapshot the view stays blank, except when it is active and the grab failed: then
    // the frame is drawn alone.
    if (m_snapshot.isNull() && !(m_active && m_grabFailed))
        return;
    QPainter painter(this);
    if (!m_snapshot.isNull()) {
        painter.save();
        painter.setClipPath(lensClip());
        // Smoothing is off so that each grabbed pixel shows as a sharp square.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const int side = kGrabSide * kMagnification;
        painter.drawImage(QRect(8, kHeight - 8 - side, side, side), m_snapshot);
        // Lifts the lens clip before the frame is drawn over the snapshot.
        painter.restore();
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, m_image);
}
