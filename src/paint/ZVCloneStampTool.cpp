/*
 * Copies pixels from one place of a document to another under the brush. A press either sets the
 * document's source point or takes a snapshot layer shifted by the source-to-brush offset; the
 * painting base then runs the stroke and blendedBrushImage() cuts the snapshot with the brush's
 * alpha at each draw. The source point lives in the model, while the offset, the snapshot and the
 * cross live in the tool. Drag and release follow the choice made at the press, and
 * cleanupAfterMouseUp() drops the snapshot.
 */
#include "paint/ZVCloneStampTool.h"

#include "controls/UmbraCheckBoxCell.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVCloneStampFilter.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVInvertedDrawing.h"
#include "render/ZVView.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

const QString sampleAllName = QStringLiteral("sampleAll");

// Half the cross's side: its lines are 15 pixels long.
constexpr double crossReach = 7;

bool optionHeld(quint32 modifiers) { return modifiers & platform::AlternateKeyMask; }

platform::Point minus(platform::Point a, platform::Point b) { return {a.x - b.x, a.y - b.y}; }
platform::Point plus(platform::Point a, platform::Point b) { return {a.x + b.x, a.y + b.y}; }

} // namespace

// The check box is made here and not with the options page, so that settings can be loaded into it
// and samplesAllLayers() can read it before the page is first asked for.
ZVCloneStampTool::ZVCloneStampTool()
{
    m_sampleAllLayersButton = new ZVPlatformButton;
    m_sampleAllLayersButton->setObjectName(QStringLiteral("sampleAllLayersButton"));
    m_sampleAllLayersButton->setCell(std::make_unique<UmbraCheckBoxCell>(ZVLocalizedString("Sample all layers")));
    m_sampleAllLayersButton->setButtonType(ZVSwitchButton);
    m_sampleAllLayersButton->setState(ZVOffState);
}

// The guarded pointer reads null once the box has been deleted elsewhere, and a box with a parent
// is left for that parent to delete, so it is not deleted twice.
ZVCloneStampTool::~ZVCloneStampTool()
{
    // Until the options page takes it, the check box is the tool's own.
    if (m_sampleAllLayersButton && !m_sampleAllLayersButton->parent())
        delete m_sampleAllLayersButton;
}

void ZVCloneStampTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVCloneStampTool>(); });
}

ZVCloneStampTool* ZVCloneStampTool::selectedCloneStampTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    // The class check has to come before the static cast, since the selected tool may be of
    // another class.
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVCloneStampTool*>(tool) : nullptr;
}

QString ZVCloneStampTool::undoString() { return ZVLocalizedString("Clone Stamp"); }

bool ZVCloneStampTool::samplesAllLayers() const
{
    return m_sampleAllLayersButton && m_sampleAllLayersButton->state() == ZVOnState;
}

// Hooks.

std::shared_ptr<ci::Filter> ZVCloneStampTool::blendFilter()
{
    // Read at every draw, so the filter follows the pop-up during a stroke.
    if (std::shared_ptr<ci::Filter> filter = m_controls.selectedBlendFilter())
        return filter;
    // Reached when the pop-up yields no filter. The call names ZVPaintTool directly and so goes
    // past any override in ZVCoreImagePaintTool.
    return ZVPaintTool::blendFilter();
}

ci::Image ZVCloneStampTool::blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage)
{
    // Each early return hands back the layer image unchanged, so a stroke without a brush image, a
    // blend filter or a snapshot shows the layer as it is.
    if (!brushImage)
        return layerImage;
    const std::shared_ptr<ci::Filter> blend = blendFilter();
    if (!blend || !m_sourceLayer || !m_sourceModel)
        return layerImage;
    blend->setValue(layerImage, QStringLiteral("inputBackgroundImage"));

    // The region covers the layer as well as the brush, and just the brush when there is no layer
    // image.
    ci::Rect region = layerImage ? ci::uniteRects(brushImage.extent(), layerImage.extent()) : brushImage.extent();
    const double height = m_sourceModel->imageSize().height;
    // Turns the region over for the renderer, which is given y from the top. With an image 100
    // high, a region at y 10 and 30 high begins at 100 - 10 - 30 = 60.
    region.origin.y = height - region.origin.y - region.size.height;
    // Only the region the renderer draws is read from the snapshot.
    IMMagickWandRenderer* renderer = m_sourceModel->renderer();
    const ci::Image source =
        renderer ? renderer->imageForLayerVisibleRect(m_sourceLayer, region, 1.0f, 0) : ci::Image();
    if (!source)
        return layerImage;

    ci::registerFilterClass<ZVCloneStampFilter>();
    const std::shared_ptr<ci::Filter> clone = ci::Filter::filterWithName(QStringLiteral("ZVCloneStampFilter"));
    if (!clone)
        return layerImage;
    clone->setValue(source, QStringLiteral("inputImage"));
    clone->setValue(brushImage, QStringLiteral("inputMaskImage"));
    // The cut-out copy is the blend's foreground; the layer was set as its background above.
    blend->setValue(clone->outputImage(), QStringLiteral("inputImage"));
    return blend->outputImage();
}

void ZVCloneStampTool::cleanupAfterMouseUp()
{
    if (m_sourceLayer) {
        // A stroke abandoned with its window has no model left to tidy.
        if (IMMagickWand* model = strokeModel())
            model->removeCacheForUUID(m_sourceLayer->uniqueID());
        m_sourceLayer.reset();
    }
    m_sourceModel = nullptr;
    ZVCoreImagePaintTool::cleanupAfterMouseUp();
}

// The source point and the cross.

platform::Point ZVCloneStampTool::imagePoint(platform::Point viewPoint, const ZVView& view)
{
    // View y runs up and image y runs down, hence the flip. With zoom 2 and a base height of 100,
    // the view point (31, 51) gives floor(15.5) = 15 and floor(100 - 25.5) = 74. Rounding down,
    // and not towards zero, keeps points left of the image negative. The zoom must not be zero.
    const double zoom = view.zoom();
    return {std::floor(viewPoint.x / zoom), std::floor(view.baseSize().height - viewPoint.y / zoom)};
}

void ZVCloneStampTool::setSourcePointToPoint(platform::Point viewPoint, ZVView& view)
{
    if (IMMagickWand* model = view.magickWand())
        model->setCloneToolPoint(imagePoint(viewPoint, view));
    // The cursor depends on whether the document has a source point, which may just have changed.
    view.updateCursor();
}

void ZVCloneStampTool::updateCloneSourcePositionWithView(ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    if (!model)
        return;
    const platform::Point source = model->cloneToolPoint();
    const float zoom = view.zoom();
    // The way back from imagePoint(), to whole view pixels: with zoom 2 and a base height of 100,
    // the source (15, 74) gives (30, 52).
    const double x = std::round(float(source.x) * zoom);
    const double y = std::round(float(view.baseSize().height - source.y) * zoom);
    // The square that holds the cross, 2 * 7 + 1 = 15 pixels a side. For x = 30 it spans 23 to 38.
    const platform::Rect square{x - crossReach, y - crossReach, 2 * crossReach + 1, 2 * crossReach + 1};
    // A press empties the last rectangle, so the first call of a stroke has no earlier cross to
    // wipe and starts from the new square.
    if (m_lastRedrawRect.size.width == 0 || m_lastRedrawRect.size.height == 0)
        m_lastRedrawRect = square;
    m_crossHairPoint = {x, y};
    // The old square is repainted together with the new one; without it the previous cross would
    // stay on the canvas.
    view.setNeedsDisplayInRect(platform::unionRect(square, m_lastRedrawRect));
    m_lastRedrawRect = square;
}

void ZVCloneStampTool::performCustomViewDrawingWithView(ZVView&, const ZVViewDrawContext& context)
{
    if (!context.painter || m_crossHairPoint == noCrossHair)
        return;
    QPainter& painter = *context.painter;
    // The pixel the cross is centred on, in the widget.
    const QPointF centre = context.viewToWidget.map(QPointF(m_crossHairPoint.x + 0.5, m_crossHairPoint.y + 0.5));
    // The half pixel added before mapping keeps the result inside the right pixel when the mapping
    // flips y: in a view 200 high, 52 maps as 200 - 52.5 = 147.5 and rounds down to 147, where 52
    // alone would give 148.
    const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const int reach = int(crossReach);
    const QRect arms[] = {QRect(pixel.x() - reach, pixel.y(), 2 * reach + 1, 1),
                          QRect(pixel.x(), pixel.y() - reach, 1, 2 * reach + 1)};
    ZVInvertedDrawing::invertRects(painter, arms);
}

// Events.

void ZVCloneStampTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Both are reset before the model is looked at, so nothing from an earlier gesture carries
    // over into this one.
    m_startedWithAlt = false;
    m_lastRedrawRect = platform::zeroRect;
    IMMagickWand* model = view.magickWand();
    if (!model)
        return;
    const platform::Point q = imagePoint(point, view);
    // This branch also takes a press without Alt when no source is set. It still raises
    // m_startedWithAlt, which is what keeps the following drag and release from painting, and it
    // drops the offset so that the next stroke measures a new one.
    if (optionHeld(modifiers) || !model->isClonePointValid()) {
        m_hasDiff = false;
        m_startPoint = q;
        m_startedWithAlt = true;
        setSourcePointToPoint(point, view);
        return;
    }
    // With the source at (40, 60) and the first stroke pressed at (100, 80), the offset is (60,
    // 20). A later press at (130, 90) keeps it and so copies from (70, 70).
    if (!m_hasDiff) {
        // From the source as it was left: an Alt-drag moves it away from
        // where its click began.
        m_hasDiff = true;
        m_diff = minus(q, model->cloneToolPoint());
    }
    m_startPoint = q;
    m_startClonePoint = minus(m_startPoint, m_diff);
    // The model gets the point first, because the cross is placed from what the model holds.
    model->setCloneToolPoint(m_startClonePoint);
    updateCloneSourcePositionWithView(view);
    // Taken from the model's own point, so the snapshot is shifted by the same distance that the
    // cross shows.
    m_cloneTransformOffset = minus(q, model->cloneToolPoint());

    // The snapshot the whole stroke copies from.
    m_sourceLayer.reset();
    if (samplesAllLayers()) {
        platform::Rect merged;
        if (ZVLayerPixelsHolder::Pointer holder = model->pixelHolderOfMergedLayers({}, true, &merged)) {
            m_sourceLayer = IMBitmapLayer::initWithWandContainer(std::move(holder), QStringLiteral("Clone Source"));
            // The merged pixels begin at the corner of their own rectangle, which need not be the
            // image's corner.
            m_sourceLayer->setLayerOrigin(merged.origin);
        }
    } else if (const std::shared_ptr<IMBitmapLayer> edited = ZVLayerEditor::bitmapLayerToEdit()) {
        // A copy is needed, since the edited layer itself changes as the stroke is painted.
        m_sourceLayer = std::dynamic_pointer_cast<IMBitmapLayer>(edited->copy());
    }
    if (m_sourceLayer) {
        m_sourceLayer->layerPixelsHolder()->disableCaching();
        // Shifting the snapshot puts the source pixels under the brush, so that drawing can read
        // the same region for both. With an offset of (60, 20), the pixel at (40, 60) lands at
        // (100, 80).
        m_sourceLayer->setLayerOrigin(plus(m_sourceLayer->layerOrigin(), m_cloneTransformOffset));
        m_sourceModel = model;
    }
    // The base starts the stroke last, when the snapshot its drawing hook reads is in place.
    ZVCoreImagePaintTool::mouseDownAt(point, modifiers, event, view);
}

void ZVCloneStampTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // Letting go of Alt midway stops the source from moving but does not turn the gesture into a
    // stroke.
    if (m_startedWithAlt) {
        // The source follows the pointer while Alt is held.
        if (optionHeld(modifiers))
            setSourcePointToPoint(point, view);
        return;
    }
    IMMagickWand* model = view.magickWand();
    if (!model || !model->isClonePointValid())
        return;
    // Measured from the press and not from the previous event, so errors don't add up: pressed at
    // (100, 80) with the source at (40, 60), a drag to (110, 85) puts the source at (50, 65).
    model->setCloneToolPoint(plus(m_startClonePoint, minus(imagePoint(point, view), m_startPoint)));
    updateCloneSourcePositionWithView(view);
    ZVCoreImagePaintTool::mouseDraggedTo(point, modifiers, event, view);
}

void ZVCloneStampTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    // The cross is cleared before its rectangle is repainted, or the repaint would draw it again.
    m_crossHairPoint = noCrossHair;
    view.setNeedsDisplayInRect(m_lastRedrawRect);
    if (m_startedWithAlt) {
        if (optionHeld(modifiers))
            setSourcePointToPoint(point, view);
        return;
    }
    IMMagickWand* model = view.magickWand();
    if (model && model->isClonePointValid())
        ZVCoreImagePaintTool::mouseUpAt(point, modifiers, event, view);
}

QCursor ZVCloneStampTool::cursorForView(ZVView& view)
{
    IMMagickWand* model = view.magickWand();
    // Shown whenever a press would set the source and not paint, the same test that mouseDownAt()
    // makes.
    if (!model || !model->isClonePointValid() || optionHeld(ZVKeyboardState::currentModifierFlags()))
        return sourceCursor();
    return ZVCoreImagePaintTool::cursorForView(view);
}

// Options.

QWidget* ZVCloneStampTool::makeOptionsView()
{ return m_controls.newOptionsPage(*this, {m_sampleAllLayersButton}); }

void ZVCloneStampTool::loadSettingsFromPreferences()
{
    m_controls.loadSettings(*this);
    // A setting never stored comes back invalid and leaves the check box as it is.
    const QVariant stored = optionValue(sampleAllName);
    if (stored.isValid() && m_sampleAllLayersButton)
        m_sampleAllLayersButton->setState(stored.toBool() ? ZVOnState : ZVOffState);
}

void ZVCloneStampTool::saveSettingsToPreferences()
{
    m_controls.saveSettings(*this);
    setOptionValue(samplesAllLayers(), sampleAllName);
}

// Images.

const QCursor& ZVCloneStampTool::sourceCursor()
{
    // Built at the first call and kept, with the text and font of that moment. It needs a running
    // QApplication for the font and the pixmap.
    static const QCursor cursor = [] {
        const QString text = ZVLocalizedString("Click an area to define the clone source");
        QFont font = QApplication::font();
        font.setPointSizeF(9);
        const QFontMetricsF metrics(font);
        // Leaves 15 pixels on either side of the text.
        const int width = int(std::round(metrics.horizontalAdvance(text) + 30));
        constexpr int labelHeight = 36;

        // The label: a dark rounded plate with a pointer down to the target.
        QImage label(width, labelHeight, QImage::Format_ARGB32_Premultiplied);
        label.fill(Qt::transparent);
        {
            QPainter painter(&label);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 190));
            painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 29), 8, 8);
            // Keeps the pointer's tip on a whole pixel: a width of 200 gives 92 + 8 = 100, and 201
            // gives round(92.5) + 8 = 101.
            const double middle = std::round((width - 16) / 2.0) + 8;
            QPainterPath pointer;
            pointer.moveTo(middle - 6, 30);
            pointer.lineTo(middle + 6, 30);
            pointer.lineTo(middle, labelHeight);
            pointer.closeSubpath();
            painter.drawPath(pointer);
            painter.setFont(font);
            painter.setPen(QColor(255, 255, 255, int(std::lround(0.9 * 255))));
            painter.drawText(QRectF(0, 0, width, 30), Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, width));
        }

        // "CloneSourceTarget": a ring with a dot, in black and white so it
        // shows on any image.
        QImage target(17, 17, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::NoBrush);
            // The white ring is drawn over a wider black one, which leaves a black rim on both
            // sides of it.
            painter.setPen(QPen(Qt::black, 3));
            painter.drawEllipse(QRectF(2.5, 2.5, 12, 12));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawEllipse(QRectF(2.5, 2.5, 12, 12));
            painter.fillRect(QRectF(7.5, 7.5, 2, 2), Qt::white);
        }

        const int cursorWidth = std::max(label.width(), target.width());
        const int cursorHeight = label.height() + 1 + target.height();
        QImage image(cursorWidth, cursorHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage((cursorWidth - label.width()) / 2, 0, label);
        painter.drawImage((cursorWidth - target.width()) / 2, cursorHeight - target.height(), target);
        // The painter has to finish before the image is turned into a pixmap.
        painter.end();
        // The hot spot is the middle of the ring, not of the whole picture: 36 + 1 + lround(8.5) =
        // 46 down in an image 54 high.
        return QCursor(QPixmap::fromImage(image), int(std::lround(cursorWidth / 2.0)),
                       label.height() + 1 + int(std::lround(target.height() / 2.0)));
    }();
    return cursor;
}

// Drawn once; later calls return a QImage that shares the same pixels.
QImage ZVCloneStampTool::iconForAnimation()
{
    // "StampBig": a rubber stamp, handle up.
    static const QImage image = [] {
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(20, 20, 20), 1.0));
        painter.setBrush(QColor(150, 90, 50));
        painter.drawEllipse(QRectF(11, 3, 10, 9));
        painter.drawRect(QRectF(14, 11, 4, 8));
        painter.setBrush(QColor(90, 90, 100));
        painter.drawRoundedRect(QRectF(5, 19, 22, 6), 2, 2);
        painter.setBrush(QColor(200, 40, 40));
        painter.drawRect(QRectF(6, 25, 20, 3));
        return icon;
    }();
    return image;
}
