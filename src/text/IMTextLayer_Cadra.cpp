/*
 * Implements a text layer that is either live text or plain pixels and can switch between the two.
 * While live, its geometry comes from its own origin, size and draw offset, and pixels are
 * rendered on request from a stored image that is moved to the layer's place when read. Once
 * rasterized, the bitmap layer's versions of the overridden methods answer instead. Resizing acts
 * on live text only and notifies the installed text tool, if there is one. The visible extent of
 * the text is measured on a rasterized and trimmed copy, so the layer itself keeps its state.
 */
#include "text/IMTextLayer_Cadra.h"

#include "ci/Context.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVTextToolInterface.h"
#include "platform/Log.h"
#include "text/ZVTT_TextStorage.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>
#include <cstdlib>

namespace {

const QString textLayerKey = QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__KEY");

platform::Point roundedPoint(platform::Point point)
{
    // Rounds in single precision, with halves going away from zero: 2.5 becomes 3 and -2.5 becomes
    // -3.
    return {double(std::round(float(point.x))), double(std::round(float(point.y)))};
}

// The font sizes of every run that has one, times the ratio; a size that
// would not be a size is kept.
void scaleFontSizes(QTextDocument& text, float ratio)
{
    QTextCursor cursor(&text);
    // One edit block around the loop makes the size changes of all runs a single step for the
    // document.
    cursor.beginEditBlock();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Starts from the run's whole format, because setCharFormat below replaces the format
            // of the selection; weight, colour and the rest would otherwise be lost.
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::FontPointSize))
                continue;
            const float size = float(format.fontPointSize()) * ratio;
            // Refuses zero, negative, infinite and NaN results, so a ratio of 0 leaves the run at
            // its old size.
            if (!(std::isfinite(size) && size > 0))
                continue;
            format.setFontPointSize(size);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

// The fixed icon the layers palette shows for live text.
ZVThumbnailImage::Pointer textLayerThumbnail()
{
    // Drawn on first use and then shared: callers get the same object, so a change made to it
    // would show on every live text layer.
    static const ZVThumbnailImage::Pointer thumbnail = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
        painter.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(8, 9), QPointF(24, 9));
        painter.drawLine(QPointF(16, 9), QPointF(16, 25));
        painter.end();
        auto result = std::make_shared<ZVThumbnailImage>(image);
        result->setSize({32, 32});
        result->setFlipped(true);
        return result;
    }();
    return thumbnail;
}

} // namespace

IMTextLayer_Cadra::IMTextLayer_Cadra(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
    : IMBitmapLayer(key, std::move(holder), name)
{
}

IMTextLayer_Cadra::Pointer IMTextLayer_Cadra::newLayer()
{
    // Empty, not null: a layer refuses a null name.
    return initWithWandContainer(ZVLayerPixelsHolder::smallHolder(), QStringLiteral(""));
}

IMTextLayer_Cadra::Pointer IMTextLayer_Cadra::initWithWandContainer(ZVLayerPixelsHolder::Pointer holder,
                                                                     const QString& name)
{
    // A null holder is replaced by the small placeholder, so the bitmap layer is not built on
    // null.
    return std::make_shared<IMTextLayer_Cadra>(ConstructionKey{}, holder ? holder : ZVLayerPixelsHolder::smallHolder(),
                                               name);
}

IMBaseLayer::Pointer IMTextLayer_Cadra::makeLayerOfSameClass() const { return newLayer(); }

// Accessors.

void IMTextLayer_Cadra::TT_setLayerOrigin(platform::Point origin, bool ignoreOriginalMouseDown)
{
    const platform::Point rounded = roundedPoint(origin);
    // The mouse-down point travels with the layer, by the rounded distance. Moving the origin from
    // (10, 10) to (15.4, 8) stores (15, 8) and takes a mouse-down point of (12, 20) to (17, 18).
    // This must run before m_layerOrigin is overwritten, as it needs the old origin.
    if (!ignoreOriginalMouseDown)
        TT_setOriginalMouseDownPoint({m_originalMouseDownPoint.x + rounded.x - m_layerOrigin.x,
                                      m_originalMouseDownPoint.y + rounded.y - m_layerOrigin.y});
    m_layerOrigin = rounded;
    IMBaseLayer::setLayerOrigin(rounded);
}

platform::Rect IMTextLayer_Cadra::TT_getLayerFrame(bool flipped, bool includeDrawOffset) const
{
    platform::Rect frame{m_layerOrigin, m_layerSize};
    // Turns a top-down y into a bottom-up one: on a canvas 600 high, a layer at y 100 with height
    // 50 gets y 450.
    if (flipped)
        frame.origin.y = canvasHeight() - frame.origin.y - frame.size.height;
    if (includeDrawOffset) {
        // Strips the margin around the text. The offset is taken off equally on opposite sides, so
        // the result is right in flipped and unflipped coordinates alike.
        const platform::Point offset = TT_getDrawOffsetPoint();
        frame = {frame.origin.x + offset.x, frame.origin.y + offset.y, frame.size.width - 2 * offset.x,
                 frame.size.height - 2 * offset.y};
    }
    return frame;
}

double IMTextLayer_Cadra::canvasHeight() const
{
    const IMMagickWand* model = IMMagickWand::imageModelOwningLayer(*this);
    // A layer that no model owns gets height 0, and flipped y values are then the negated bottom
    // edge: y 100 with height 50 gives -150.
    return model ? model->imageSize().height : 0;
}

void IMTextLayer_Cadra::TT_setTextView(ZVTT_TextView::Pointer textView)
{
    if (textView != m_textView)
        m_textView = std::move(textView);
}

void IMTextLayer_Cadra::TT_setCIImageRepresentation(const ci::Image& image)
{
    if (image == m_CIImageRep)
        return;
    m_CIImageRep = image;
    // A new rendering may cover a different area, so the cached m_rasterizedRect is measured again
    // when it is next asked for.
    m_needUpdateRasterizedRect = true;
}

ci::Image IMTextLayer_Cadra::TT_getCIImageRepresentation()
{
    if (m_CIImageRep.isNull())
        return m_CIImageRep;
    // The rendering covers whole pixels: its top row is the layer's top row.
    platform::Rect frame = TT_getLayerFrame(true);
    // The height is rounded up before the flip: on a canvas 600 high, a layer at y 100 with height
    // 49.3 is placed at 600 - 100 - 50 = 450, not at 450.7, which keeps the image on whole pixels.
    frame.origin.y = canvasHeight() - m_layerOrigin.y - std::ceil(m_layerSize.height);
    const platform::Rect extent = m_CIImageRep.extent();
    // The extent is tested as well as the last origin, because a newly set image may lie elsewhere
    // although the layer has not moved.
    if (frame.origin == m_lastUsedLayerOrigin && extent.origin == frame.origin)
        return m_CIImageRep;
    // Assigned directly, not through TT_setCIImageRepresentation: a mere move must not mark
    // m_rasterizedRect as out of date, since that rect is kept relative to the layer's origin.
    m_CIImageRep = m_CIImageRep.imageByApplyingTransform(
        ci::AffineTransform::translation(frame.origin.x - extent.origin.x, frame.origin.y - extent.origin.y),
        ci::Sampling::Nearest);
    m_lastUsedLayerOrigin = frame.origin;
    return m_CIImageRep;
}

platform::Rect IMTextLayer_Cadra::TT_lastPlacedRect() const
{
    // Reports where the image lies now, without moving it to the layer's current origin as
    // TT_getCIImageRepresentation would.
    return m_CIImageRep.isNull() ? platform::zeroRect : m_CIImageRep.extent();
}

void IMTextLayer_Cadra::TT_setOriginalMouseDownPoint(platform::Point point)
{
    if (point != m_originalMouseDownPoint)
        m_originalMouseDownPoint = point;
}

void IMTextLayer_Cadra::TT_setDrawOffsetPoint(platform::Point offset)
{
    // While the layer is rasterized the offset cannot be changed and reads as zero, so
    // TT_getLayerFrame gives the same frame with or without it. The stored value counts again
    // after unrasterize().
    if (!m_isRasterized && offset != m_drawOffsetPoint)
        m_drawOffsetPoint = offset;
}

platform::Point IMTextLayer_Cadra::TT_getDrawOffsetPoint() const
{
    return m_isRasterized ? platform::Point{} : m_drawOffsetPoint;
}

// Pixels on demand.

ZVLayerPixelsHolder::Pointer IMTextLayer_Cadra::TT_rasterizedLayerPixelsHolder()
{
    const ci::Image image = TT_getCIImageRepresentation();
    if (image.isNull() || ci::isEmptyExtent(image.extent()))
        return nullptr;
    const platform::Rect extent = image.extent();
    // The left edge goes down and the right edge up to whole pixels, so a partly covered column is
    // kept: an extent from x 10 to 110.4 gives 111 - 10 = 101 columns.
    const float left = std::floor(float(extent.origin.x));
    const float bottom = std::ceil(float(extent.origin.y));
    const float right = std::ceil(float(extent.origin.x + extent.size.width));
    const float top = std::ceil(float(extent.origin.y + extent.size.height));
    const auto width = std::size_t(right - left);
    const auto height = std::size_t(top - bottom);
    if (width == 0 || height == 0)
        return nullptr;
    const ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    if (!buffer) {
        ZV_ASSERT(false, "__pixelsBuffer could not be allocated.");
        return nullptr;
    }
    // Colours stay as given: the document's working space in and out.
    const IMMagickWand* model = IMMagickWand::imageModelOwningLayer(*this);
    ci::ColorSpace space = model ? model->workingColorSpace() : ci::ColorSpace();
    // A layer without a model, or a model without a colour space, falls back to sRGB. The same
    // space serves as both context options, so no conversion takes place between them.
    if (space.isNull())
        space = ci::ColorSpace::sRGB();
    const ci::Context context(ci::Context::Options{space, space});
    context.render(image, buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()),
                   ci::Rect(left, bottom, double(width), double(height)), ci::PixelFormat::BGRA8);
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

void IMTextLayer_Cadra::TT_rasterize()
{
    if (m_isRasterized)
        return;
    ZVLayerPixelsHolder::Pointer holder = TT_rasterizedLayerPixelsHolder();
    // Text with nothing to render gives no holder. The placeholder stands in, so the layer still
    // becomes rasterized.
    if (!holder)
        holder = ZVLayerPixelsHolder::smallHolder();
    setMagickWandContainer(holder);
    m_isRasterized = true;
    setDirty(true);
}

void IMTextLayer_Cadra::unrasterize()
{
    if (!m_isRasterized)
        return;
    m_isRasterized = false;
    // The bitmap layer keeps a placeholder; no one sees it while the text is live.
    setMagickWandContainer(ZVLayerPixelsHolder::smallHolder());
    // While the layer was rasterized, the base origin could differ from m_layerOrigin, so it is
    // set back to the place of the text.
    IMBaseLayer::setLayerOrigin(m_layerOrigin);
    setDirty(true);
}

void IMTextLayer_Cadra::TT_saveTempRasterizedPixelsHolder()
{
    if (m_isRasterized)
        return;
    // Stores null when there is nothing to render, which replaces any holder saved earlier.
    m_tempRasterizedPixelsHolder = TT_rasterizedLayerPixelsHolder();
}

void IMTextLayer_Cadra::TT_updateRasterizedRectIfNeeded()
{
    if (!m_needUpdateRasterizedRect)
        return;
    // The work is done on a copy because rasterizing and trimming change a layer's pixels, origin
    // and size.
    const auto copy = std::static_pointer_cast<IMTextLayer_Cadra>(this->copy());
    copy->rasterize();
    copy->trimLayer();
    const platform::Point copyOrigin = copy->layerOrigin();
    const platform::Point origin = layerOrigin();
    // Kept relative to the layer's origin so that moving the layer does not spoil it. With the
    // layer at (10, 20) and trimmed pixels at (30, 42), the stored origin is (20, 22); after a
    // move to (50, 20), TT_rasterizedLayerRect gives (70, 42).
    m_rasterizedRect = {copyOrigin.x - origin.x, copyOrigin.y - origin.y, copy->layerSize().width,
                        copy->layerSize().height};
    m_needUpdateRasterizedRect = false;
}

platform::Rect IMTextLayer_Cadra::TT_rasterizedLayerRect()
{
    if (m_isRasterized)
        return layerRect();
    TT_updateRasterizedRectIfNeeded();
    const platform::Point origin = layerOrigin();
    return {m_rasterizedRect.origin.x + origin.x, m_rasterizedRect.origin.y + origin.y, m_rasterizedRect.size.width,
            m_rasterizedRect.size.height};
}

platform::Rect IMTextLayer_Cadra::bitmapTrimmedRect_originOffset(platform::Point* originOffset) const
{
    const auto copy = std::static_pointer_cast<IMTextLayer_Cadra>(this->copy());
    copy->rasterize();
    copy->trimLayer();
    // The offset is counted from the text frame without its draw-offset margin, not from the
    // layer's origin, and can be negative where glyphs reach past that frame.
    const platform::Rect text = TT_getLayerFrame(false, true);
    if (originOffset)
        *originOffset = {copy->layerOrigin().x - text.origin.x, copy->layerOrigin().y - text.origin.y};
    return copy->layerRect();
}

// Image Size.

void IMTextLayer_Cadra::TT_resizeWithInfo(const QVariantMap& info)
{
    if (m_isRasterized)
        return;
    const float widthRatio = info.value(QStringLiteral("__widthRatio")).toFloat();
    const float heightRatio = info.value(QStringLiteral("__heightRatio")).toFloat();
    // The text frame is read before the fonts change and the tool is told, since either may lead
    // to another layout. Only the origin is taken from it; the size is read again further down.
    const platform::Rect text = TT_getLayerFrame(false, true);
    const platform::Point newTextOrigin{std::floor(widthRatio * float(text.origin.x)),
                                        std::floor(heightRatio * float(text.origin.y))};
    if (m_textView) {
        QTextDocument& storage = *m_textView->textStorage();
        if (!storage.isEmpty()) {
            // Fonts have a single size, so they follow the height ratio; the width ratio affects
            // only positions and the box.
            scaleFontSizes(storage, heightRatio);
            m_textView->relayout();
        } else {
            // Empty text has no runs to scale. The size is changed in the typing attributes
            // instead, so text entered later comes out at the new scale.
            QTextCharFormat typing = m_textView->typingAttributes();
            const float size = float(typing.fontPointSize()) * heightRatio;
            if (typing.hasProperty(QTextFormat::FontPointSize) && std::isfinite(size) && size > 0) {
                typing.setFontPointSize(size);
                m_textView->setTypingAttributes(typing);
            }
        }
    }
    TT_setOriginalMouseDownPoint({widthRatio * m_originalMouseDownPoint.x, heightRatio * m_originalMouseDownPoint.y});
    const auto self = std::static_pointer_cast<IMBitmapLayer>(shared_from_this());
    ZVTextToolInterface* tool = ZVTextToolInterface::installed();
    if (tool)
        tool->_private_textDidChanged_inTextLayer(self, false);
    if (m_hasBox) {
        // Measured after the tool has handled the text change, while the layer still has its
        // former draw offset.
        const platform::Rect laidOut = TT_getLayerFrame(false, true);
        const double width = std::ceil(widthRatio * float(laidOut.size.width));
        const double height = std::ceil(heightRatio * float(laidOut.size.height));
        // The margin is a tenth of the text size but at least 50 on each side. A text frame of 800
        // × 300 gets offsets of 80 and 50, so the layer becomes 800 + 160 = 960 wide and 300 + 100
        // = 400 high.
        const platform::Point offset{std::max(50.0f, std::ceil(0.1f * float(width))),
                                     std::max(50.0f, std::ceil(0.1f * float(height)))};
        TT_setDrawOffsetPoint(offset);
        // The layer starts one margin before the text, so the text frame itself lands on
        // newTextOrigin.
        TT_setLayerOrigin({newTextOrigin.x - offset.x, newTextOrigin.y - offset.y});
        TT_setLayerSize({width + 2 * offset.x, height + 2 * offset.y});
        // Comes after offset, origin and size are set, because it derives the text view's frame
        // from all three.
        fitTextViewToTextFrame();
    }
    if (tool) {
        tool->TT_zoomTextLayer(self, false);
        tool->TT_redrawTextLayer(self, false, false);
    }
}

void IMTextLayer_Cadra::TT_resizeWithExactInfo(const QVariantMap& info)
{
    if (m_isRasterized)
        return;
    // The text is replaced only when the entry is present. It is read as HTML, the form
    // TT_textStorageCopy gives out.
    if (m_textView && info.contains(QStringLiteral("_ATT_STRING_"))) {
        ZVTT_TextStorage text;
        text.setHtml(info.value(QStringLiteral("_ATT_STRING_")).toString());
        m_textView->setAttributedString(text);
    }
    TT_setOriginalMouseDownPoint(pointFromString(info.value(QStringLiteral("_MOUSE_DOWN_POINT_")).toString()));
    const auto self = std::static_pointer_cast<IMBitmapLayer>(shared_from_this());
    ZVTextToolInterface* tool = ZVTextToolInterface::installed();
    if (tool)
        tool->_private_textDidChanged_inTextLayer(self, false);
    if (m_hasBox) {
        // Passing true leaves the mouse-down point alone: it was set just above to its exact
        // value, and moving it along with the origin would shift it.
        TT_setLayerOrigin(pointFromString(info.value(QStringLiteral("_ORIGIN_POINT_")).toString()), true);
        // The size is stored in the same text form as a point, with the width as x and the height
        // as y.
        const platform::Point size = pointFromString(info.value(QStringLiteral("_SIZE_")).toString());
        TT_setLayerSize({size.x, size.y});
        TT_setDrawOffsetPoint(pointFromString(info.value(QStringLiteral("_DRAW_OFFSET_")).toString()));
        fitTextViewToTextFrame();
    }
    if (tool) {
        tool->TT_zoomTextLayer(self, false);
        tool->TT_redrawTextLayer(self, false, false);
    }
}

QString IMTextLayer_Cadra::TT_textStorageCopy() const
{
    return m_textView ? m_textView->textStorage()->toHtml() : QString();
}

void IMTextLayer_Cadra::fitTextViewToTextFrame()
{
    if (!m_textView)
        return;
    // The view is given the flipped frame without the draw-offset margin, and the same size as its
    // limit.
    const platform::Rect flipped = TT_getLayerFrame(true, true);
    m_textView->setMaxSize(flipped.size);
    m_textView->TT_setRealFrame(flipped);
}

QVariantMap IMTextLayer_Cadra::ZVOSF_LayerCustomInfoDictionary() const
{
    QVariantMap info = IMBitmapLayer::ZVOSF_LayerCustomInfoDictionary();
    // A rasterized layer writes no text entry, so that entry appears for live text alone.
    if (m_isRasterized)
        return info;
    info.insert(textLayerKey,
                QVariantMap{{QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__IS_BOX"), m_hasBox},
                            {QStringLiteral("TEXT_TOOL__KEY__TEXT_LAYER__ACCEPTS_DYNAMIC_NAME"), m_acceptsDynamicName},
                            {QStringLiteral("TEXTTOOL_KEY_TL_ORIGINALMOUSEDOWN"),
                             stringFromPoint(m_originalMouseDownPoint)}});
    return info;
}

QString IMTextLayer_Cadra::description() const
{
    if (m_isRasterized)
        return QStringLiteral("<%1: Rasterized. Frame: %2 >")
            .arg(QStringLiteral("IMTextLayer_Cadra"), stringFromRect(TT_getLayerFrame(false)));
    return QStringLiteral("<%1: \"%2\" %3>")
        .arg(QStringLiteral("IMTextLayer_Cadra"), m_dynamicName,
             m_hasBox ? QStringLiteral("Paragraph") : QStringLiteral("Point"));
}

// Overrides of the layer classes.

const ZVLayerPixelsHolder::Pointer& IMTextLayer_Cadra::layerPixelsHolder() const
{
    // The method returns a reference, so the null it gives for live text needs an object that
    // outlives the call.
    static const ZVLayerPixelsHolder::Pointer none;
    return m_isRasterized ? IMBitmapLayer::layerPixelsHolder() : none;
}

platform::Point IMTextLayer_Cadra::layerOrigin() const
{
    return m_isRasterized ? IMBitmapLayer::layerOrigin() : TT_getLayerOrigin();
}

platform::Size IMTextLayer_Cadra::layerSize() const
{
    return m_isRasterized ? IMBitmapLayer::layerSize() : TT_getLayerSize();
}

void IMTextLayer_Cadra::setLayerOrigin(platform::Point origin)
{
    const platform::Point rounded = roundedPoint(origin);
    // An origin that rounds to the current one leaves the dirty flag as it is: with the layer at
    // (10, 10), setting (10.3, 9.8) marks nothing.
    if (rounded != TT_getLayerOrigin()) {
        setDirty(true);
        TT_setLayerOrigin(rounded);
    } else if (m_isRasterized) {
        // The base origin of a rasterized layer may differ from m_layerOrigin, so it is set even
        // when the latter already matches.
        IMBaseLayer::setLayerOrigin(rounded);
    }
}

void IMTextLayer_Cadra::setName(const QString& name)
{
    if (m_acceptsDynamicName) {
        // The first explicit name ends dynamic naming for good as far as this method goes. The
        // dynamic name must be cleared, since name() prefers it and would hide the new one.
        m_acceptsDynamicName = false;
        m_dynamicName.clear();
    }
    IMBitmapLayer::setName(name);
}

QString IMTextLayer_Cadra::name() const { return m_dynamicName.isEmpty() ? IMBitmapLayer::name() : m_dynamicName; }

// Live text counts as dirty for as long as it is being edited, even if nothing has set the flag.
bool IMTextLayer_Cadra::isDirty() const { return (!m_isRasterized && m_isEditing) || IMBitmapLayer::isDirty(); }

bool IMTextLayer_Cadra::trimLayerCreateNewPixelsHolderIfNeeded(bool createNewPixelsHolder)
{
    // Live text has only placeholder pixels to trim, so the call does nothing and returns false.
    return m_isRasterized && IMBitmapLayer::trimLayerCreateNewPixelsHolderIfNeeded(createNewPixelsHolder);
}

std::int32_t IMTextLayer_Cadra::opacityAtLocalPoint(platform::Point point) const
{
    if (m_isRasterized)
        return IMBitmapLayer::opacityAtLocalPoint(point);
    // The negated test also turns away NaN coordinates, before they are converted to unsigned
    // indices below.
    if (!(point.x >= 0 && point.y >= 0 && point.x < m_layerSize.width && point.y < m_layerSize.height))
        return 0;
    // The cast is needed because reading the image may move it to the layer's place, which changes
    // a member. The whole text is rendered anew on each call, so repeated hit tests are costly.
    const ZVLayerPixelsHolder::Pointer holder = const_cast<IMTextLayer_Cadra*>(this)->TT_rasterizedLayerPixelsHolder();
    const ZVImageBuffer::Pointer buffer = holder ? holder->_imageBuffer() : nullptr;
    if (!buffer)
        return 0;
    const auto x = std::size_t(point.x);
    const auto y = std::size_t(point.y);
    // The buffer is sized from the image's extent, not from m_layerSize, so a point inside the
    // layer can still lie outside the buffer.
    if (x >= buffer->bufferWidth() || y >= buffer->bufferHeight())
        return 0;
    // Alpha is the fourth byte of a BGRA pixel. The result is a percentage: 128 gives 128 / 255 ×
    // 100 = 50.2, rounded to 50.
    const std::uint8_t alpha = static_cast<const std::uint8_t*>(buffer->bytes())[buffer->rowBytes() * y + 4 * x + 3];
    return std::int32_t(std::lround(double(alpha) / 255.0 * 100.0));
}

ZVThumbnailImage::Pointer IMTextLayer_Cadra::thumbnailWithImageSize(platform::Size imageSize,
                                                                     ZVThumbnailDelegate* delegate)
{
    if (m_isRasterized)
        return IMBitmapLayer::thumbnailWithImageSize(imageSize, delegate);
    return textLayerThumbnail();
}

platform::Rect IMTextLayer_Cadra::visibleRect()
{
    // Valid only for a rasterized layer. For live text the assertion reports the call, and the
    // result is the zero rect.
    ZV_ASSERT(m_isRasterized, "Need to implement");
    return m_isRasterized ? IMBitmapLayer::visibleRect() : platform::zeroRect;
}

// Copies.

void IMTextLayer_Cadra::copyStateTo(IMBaseLayer& copy) const
{
    IMBitmapLayer::copyStateTo(copy);
    // A target of another layer class gets the bitmap layer's state and nothing more.
    auto* layer = dynamic_cast<IMTextLayer_Cadra*>(&copy);
    if (!layer)
        return;
    layer->m_hasBox = m_hasBox;
    layer->m_layerOrigin = m_layerOrigin;
    layer->m_layerSize = m_layerSize;
    layer->m_isEditing = m_isEditing;
    layer->m_isRasterized = m_isRasterized;
    layer->m_acceptsDynamicName = m_acceptsDynamicName;
    layer->m_isFirstEditing = m_isFirstEditing;
    layer->m_originalMouseDownPoint = m_originalMouseDownPoint;
    layer->m_drawOffsetPoint = m_drawOffsetPoint;
    // Goes through the setter so that an image new to the copy also marks its rasterized rect for
    // measuring; the cached rect itself is not copied.
    layer->TT_setCIImageRepresentation(m_CIImageRep);
    if (m_textView) {
        // The text view is copied as well, so the two layers do not share one text to edit.
        ZVTT_TextView::Pointer view = m_textView->copy();
        // Its own typesetter: editing one layer must not move the other's lines.
        if (const ZVTT_TypeSetter::Pointer& typesetter = m_textView->typesetter())
            view->setTypesetter(std::make_shared<ZVTT_TypeSetter>(*typesetter));
        layer->TT_setTextView(std::move(view));
    }
    // Set directly, because setName would clear it and switch dynamic naming off in the copy.
    layer->m_dynamicName = m_dynamicName;
}
