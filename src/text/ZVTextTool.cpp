// The text tool's set-up of text views, the layered format's text layers and
// the layout of point text after a change.

#include "text/ZVTextTool.h"

#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "text/ZVTT_PointTextLayout.h"
#include "text/ZVTT_TextStorage.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

bool isFinitePoint(platform::Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }
bool isFiniteRect(const platform::Rect& rect)
{
    return isFinitePoint(rect.origin) && std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
}

// What of a run's format a loaded text keeps: how its characters look, and
// nothing that names a resource or spaces them apart.
constexpr int familiesInTheHash = QTextFormat::UserProperty + 1;

QTextCharFormat keptCharacterFormat(const QTextCharFormat& format)
{
    static const int kept[] = {
        QTextFormat::FontFamilies,     QTextFormat::FontStyleName,    QTextFormat::FontPointSize,
        QTextFormat::FontWeight,       QTextFormat::FontItalic,       QTextFormat::FontOverline,
        QTextFormat::FontStrikeOut,    QTextFormat::FontFixedPitch,   QTextFormat::FontStretch,
        QTextFormat::FontCapitalization, QTextFormat::TextUnderlineStyle, QTextFormat::TextVerticalAlignment,
        QTextFormat::FontStyleHint,    QTextFormat::FontStyleStrategy, QTextFormat::FontHintingPreference,
    };
    QTextCharFormat result;
    for (const int property : kept) {
        if (format.hasProperty(property))
            result.setProperty(property, format.property(property));
    }
    // At 72 dpi a pixel is a point.
    if (!format.hasProperty(QTextFormat::FontPointSize) && format.hasProperty(QTextFormat::FontPixelSize))
        result.setFontPointSize(format.intProperty(QTextFormat::FontPixelSize));
    // Qt's format table leaves font families out of a format's hash, so a
    // text of many families would make each new format be compared with all
    // the earlier ones. This property, which nothing draws or saves, puts the
    // families into the hash.
    if (format.hasProperty(QTextFormat::FontFamilies))
        result.setProperty(familiesInTheHash, format.fontFamilies().toStringList().join(QChar(0x1f)));
    const QBrush foreground = format.foreground();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && foreground.style() == Qt::SolidPattern)
        result.setForeground(foreground.color());
    if (format.hasProperty(QTextFormat::TextUnderlineColor))
        result.setUnderlineColor(format.underlineColor());
    return result;
}

// Every run's font size is a size.
bool hasUsableFontSizes(const QTextDocument& text)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(QTextFormat::FontPointSize)) {
                const double size = format.doubleProperty(QTextFormat::FontPointSize);
                if (!(std::isfinite(size) && size > 0))
                    return false;
            }
        }
    }
    return true;
}

// Where the first line of a text saved without its anchor starts.
platform::Point firstLineStart(const ZVTextLayerRecord& record, int alignment)
{
    const platform::Point origin = record.layerOrigin;
    const platform::Point offset = record.drawOffset;
    switch (alignment) {
    case ZVTT_TypeSetter::centered:
        return {std::round(record.layerSize.width / 2 + origin.x), origin.y + offset.y};
    case ZVTT_TypeSetter::right:
        return {origin.x + record.layerSize.width - offset.x, origin.y + offset.y};
    default:
        return {origin.x + offset.x, origin.y + offset.y};
    }
}

double ascentOf(const QFont& font) { return QFontMetricsF(font, ZVTT_TextSystem::paintDevice()).ascent(); }

// Qt lays text out in 26.6 fixed point, so past 2^25 pixels its coordinates
// wrap round and a line is measured as short as it is not. Text whose lines
// could reach half that far is not laid out at all.
constexpr double maximumLayoutExtent = double(1 << 24);

// Bounds from above the width of every line and the height of all of them,
// from each run's widest character and its line spacing, without a layout.
bool fitsTheLayoutCoordinates(const QTextDocument& text)
{
    struct Metrics {
        double advance = 0;
        double lineSpacing = 0;
    };
    std::unordered_map<int, Metrics> metricsOfFormat;
    const double tab = text.defaultTextOption().tabStopDistance();
    const auto metricsOf = [&](const QTextFragment& fragment) {
        const auto [it, added] = metricsOfFormat.try_emplace(fragment.charFormatIndex());
        if (added) {
            const QFont font = fragment.charFormat().font().resolve(text.defaultFont());
            const QFontMetricsF metrics(font, ZVTT_TextSystem::paintDevice());
            // A character the font lacks comes from another font of the same size.
            it->second = {std::max({metrics.maxWidth(), 2 * metrics.height(), tab}), metrics.lineSpacing()};
        }
        return it->second;
    };
    double height = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        double width = 0;
        double lineSpacing = QFontMetricsF(text.defaultFont(), ZVTT_TextSystem::paintDevice()).lineSpacing();
        int lines = 1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Metrics metrics = metricsOf(fragment);
            width += metrics.advance * fragment.length();
            lineSpacing = std::max(lineSpacing, metrics.lineSpacing);
            lines += int(fragment.text().count(QChar::LineSeparator));
        }
        height += lineSpacing * lines;
        if (!(width <= maximumLayoutExtent && height <= maximumLayoutExtent))
            return false;
    }
    return true;
}

// The outer size, draw offset and centre that the layout after a change
// gives point text, from the view's laid-out text.
struct PointTextGeometry {
    platform::Size textSize;
    platform::Point drawOffset;
    float center = 0;
    platform::Size layerSize() const
    {
        return {textSize.width + 2 * drawOffset.x, textSize.height + 2 * drawOffset.y};
    }
};

PointTextGeometry pointTextGeometry(const ZVTextTool& tool, const ZVTT_TextView& view)
{
    PointTextGeometry geometry;
    const platform::Rect used = tool.TT_realUsedRectInTextView(&view, &geometry.center);
    const double width = std::ceil(float(used.size.width));
    const double height = std::ceil(float(used.size.height));
    geometry.textSize = {width, height};
    geometry.drawOffset = {std::max(50.0f, std::round(0.1f * float(width))),
                           std::max(50.0f, std::round(0.1f * float(height)))};
    return geometry;
}

} // namespace

bool ZVTextTool::isRenderableLayerSize(platform::Size size)
{
    const double width = std::ceil(size.width);
    const double height = std::ceil(size.height);
    return width >= 1 && height >= 1 && width * height <= maximumRenderingPixels;
}

// Set-up.

void ZVTextTool::TT_setupPrimaryParamsForTextView(ZVTT_TextView* view, bool isBoxLayer) const
{
    if (!view)
        return;
    if (isBoxLayer) {
        view->setResizable(true, true);
        view->setTracksTextView(true, true);
    } else {
        view->setMinSize({1, 1});
        view->setMaxSize({1, 1});
        view->setResizable(true, true);
        view->setTracksTextView(false, false);
    }
    view->setLineFragmentPadding(0);
    view->setDelegate(const_cast<ZVTextTool*>(this));
    view->setUsesFontPanel(true);
    view->relayout();
}

std::shared_ptr<QTextDocument> ZVTextTool::TT_fixedAttributedString(const std::shared_ptr<QTextDocument>& text)
{
    if (!text || text->isEmpty())
        return text;
    std::unique_ptr<ZVTT_TextStorage> fixed = TT_fixedTextStorage(*text);
    fixed->setDocumentLayout(nullptr); // Qt's own, when it is asked for
    return fixed;
}

std::unique_ptr<ZVTT_TextStorage> ZVTextTool::TT_fixedTextStorage(const QTextDocument& text)
{
    auto fixed = std::make_unique<ZVTT_TextStorage>();
    // Laying out each run's family, most of them missing, is not for this
    // text: its view lays it out.
    fixed->stopLayingOut();
    QFont font = fixed->defaultFont();
    font.setFamilies(text.defaultFont().families());
    if (text.defaultFont().pointSizeF() > 0)
        font.setPointSizeF(text.defaultFont().pointSizeF());
    fixed->setDefaultFont(font);
    // Each new format is compared with every one before it whose hash is
    // the same, and font families do not enter the hash: a run's kept
    // format is made once per format of the text, and the runs are written
    // once, into the storage the text view keeps.
    std::unordered_map<int, std::optional<QTextCharFormat>> keptOfFormat;
    QTextCursor cursor(fixed.get());
    cursor.beginEditBlock();
    bool first = true;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat paragraph;
        paragraph.setAlignment(ZVTT_TextSystem::qtAlignment(ZVTT_TextSystem::alignmentOfBlock(block)));
        if (first)
            cursor.setBlockFormat(paragraph);
        else
            cursor.insertBlock(paragraph);
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const auto [kept, added] = keptOfFormat.try_emplace(fragment.charFormatIndex());
            if (added && !fragment.charFormat().isImageFormat())
                kept->second = keptCharacterFormat(fragment.charFormat());
            if (!kept->second)
                continue;
            QString characters = fragment.text();
            characters.remove(QChar::ObjectReplacementCharacter);
            cursor.insertText(characters, *kept->second);
        }
    }
    cursor.endEditBlock();
    return fixed;
}

int ZVTextTool::TT_firstAlignmentInAttributedString(const QTextDocument* text)
{
    if (!text || text->isEmpty())
        return ZVTT_TypeSetter::left;
    return ZVTT_TextSystem::alignmentOfBlock(text->begin());
}

// The layered format.

IMBitmapLayer::Pointer ZVTextTool::makeTextLayer(const ZVTextLayerRecord& record, const QString& name,
                                                 QString* whyRefused, platform::Size* renderedSize)
{
    const auto refuse = [whyRefused](const QString& reason) -> IMBitmapLayer::Pointer {
        if (whyRefused)
            *whyRefused = reason;
        return nullptr;
    };
    const platform::Size size = record.layerSize;
    if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0))
        return refuse(QStringLiteral("the text layer's size is not usable"));
    if (!isFinitePoint(record.layerOrigin) || !isFinitePoint(record.drawOffset)
        || !isFinitePoint(record.originalMouseDownPoint.value_or(platform::Point{}))
        || !isFiniteRect(record.textViewFrame)
        || (record.containerCenter && !std::isfinite(*record.containerCenter)))
        return refuse(QStringLiteral("the text layer's frame is not a number"));
    // The fixed text becomes the view's own storage, uncopied.
    const std::shared_ptr<QTextDocument>& stored = record.attributedString;
    std::unique_ptr<ZVTT_TextStorage> fixed = stored && !stored->isEmpty() ? TT_fixedTextStorage(*stored) : nullptr;
    const QTextDocument* text = fixed ? fixed.get() : stored.get();
    if (text && !hasUsableFontSizes(*text))
        return refuse(QStringLiteral("the text layer's font sizes are not usable"));
    if (text && !fitsTheLayoutCoordinates(*text))
        return refuse(QStringLiteral("the text layer's text is too large to lay out"));
    if (record.hasBox && !isRenderableLayerSize(size))
        return refuse(QStringLiteral("the text layer is too large to draw"));

    const IMTextLayer_Cadra::Pointer layer = IMTextLayer_Cadra::initWithWandContainer(nullptr, name);
    layer->TT_setIsRasterized(false);
    layer->TT_setHasBox(record.hasBox);
    layer->TT_setAcceptsDynamicName(record.acceptsDynamicName);
    layer->TT_setIsFirstEditing(false);
    layer->TT_setIsEditing(false);
    layer->TT_setDrawOffsetPoint(record.drawOffset);
    layer->TT_setLayerOrigin(record.layerOrigin);
    layer->TT_setLayerSize(size);
    layer->TT_setOriginalMouseDownPoint(
        record.originalMouseDownPoint.value_or(firstLineStart(record, TT_firstAlignmentInAttributedString(text))));
    layer->TT_setNeedsManualRedraw(true);

    const ZVTT_TextView::Pointer view = ZVTT_TextView::create();
    TT_setupPrimaryParamsForTextView(view.get(), record.hasBox);
    if (!record.hasBox) {
        auto typesetter = std::make_shared<ZVTT_TypeSetter>();
        typesetter->TT_setContainerCenter(record.containerCenter.value_or(0));
        view->setTypesetter(typesetter);
    }
    const platform::Rect textFrame = layer->TT_getLayerFrame(false, true);
    view->setContainerSize(textFrame.size);
    view->TT_setRealFrame(platform::isEmptyRect(record.textViewFrame) ? textFrame : record.textViewFrame);
    if (record.hasBox)
        view->setMaxSize(textFrame.size);
    if (fixed)
        view->setTextStorage(std::move(fixed));
    else if (text)
        view->setAttributedString(*text);
    // Point text takes the size of its laid-out lines when it is first drawn.
    const platform::Size rendered = record.hasBox ? size : pointTextGeometry(*this, *view).layerSize();
    if (!isRenderableLayerSize(rendered))
        return refuse(QStringLiteral("the text layer's text is too large to draw"));
    if (renderedSize)
        *renderedSize = rendered;
    layer->TT_setTextView(view);
    return layer;
}

std::optional<ZVTextLayerRecord> ZVTextTool::textLayerRecord(const IMBaseLayer& layer) const
{
    const auto* text = dynamic_cast<const IMTextLayer_Cadra*>(&layer);
    if (!text || !text->isTextLayer())
        return std::nullopt;
    ZVTextLayerRecord record;
    record.hasBox = text->TT_hasBox();
    record.acceptsDynamicName = text->TT_acceptsDynamicName();
    record.originalMouseDownPoint = text->TT_getOriginalMouseDownPoint();
    record.layerOrigin = text->TT_getLayerOrigin();
    record.layerSize = text->TT_getLayerSize();
    record.drawOffset = text->TT_getDrawOffsetPoint();
    if (const ZVTT_TextView::Pointer& view = text->TT_getTextView()) {
        record.textViewFrame = view->frame();
        // Lives as long as the view.
        record.attributedString = std::shared_ptr<QTextDocument>(view, view->textStorage());
        if (!text->TT_hasBox() && view->typesetter())
            record.containerCenter = view->typesetter()->TT_getContainerCenter();
    }
    return record;
}

// Layout after a change.

void ZVTextTool::_private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& layer, bool zoomAndRedrawLayer)
{
    _private_textDidChanged_inTextLayer(layer, zoomAndRedrawLayer, false);
}

void ZVTextTool::_private_textDidChanged_inTextLayer(const IMBitmapLayer::Pointer& bitmapLayer,
                                                     bool zoomAndRedrawLayer, bool ignoreBaselineFix)
{
    const auto layer = std::dynamic_pointer_cast<IMTextLayer_Cadra>(bitmapLayer);
    if (!layer || !layer->TT_getTextView())
        return;
    if (!layer->TT_hasBox()) {
        ZVTT_TextView& view = *layer->TT_getTextView();
        const platform::Point anchor = layer->TT_getOriginalMouseDownPoint();
        const QTextDocument& storage = *view.textStorage();

        double baseline = 0;
        if (!storage.isEmpty()) {
            const QTextBlock first = storage.begin();
            for (auto it = first.begin(); !it.atEnd(); ++it) {
                QFont font = it.fragment().charFormat().font().resolve(storage.defaultFont());
                baseline = std::max(baseline, ascentOf(font));
            }
        } else {
            const double ascent = ascentOf(view.typingAttributes().font().resolve(storage.defaultFont()));
            baseline = ascent > 0 ? ascent : 0;
        }

        const PointTextGeometry geometry = pointTextGeometry(*this, view);
        const float center = geometry.center;
        const double width = geometry.textSize.width;
        const double height = geometry.textSize.height;
        const platform::Point offset = geometry.drawOffset;
        layer->TT_setDrawOffsetPoint(offset);
        layer->TT_setLayerOrigin({0, 0}, true);
        layer->TT_setLayerSize(geometry.layerSize());
        const double top = ignoreBaselineFix ? anchor.y - offset.y : anchor.y - offset.y - baseline;
        layer->TT_setLayerOrigin({anchor.x - offset.x - center, top}, true);
        if (view.typesetter())
            view.typesetter()->TT_setContainerCenter(center);
        view.setContainerSize({width, height});
        view.relayout();
    }
    if (zoomAndRedrawLayer)
        TT_zoomTextLayer(layer, true);
}
