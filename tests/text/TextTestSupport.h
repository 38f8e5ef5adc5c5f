#pragma once

// Text layers in a small document, laid out and rendered by the text tool
// as an opened document's window would.

#include "../document/LayeredDocumentFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace texttest {

using namespace layeredtest;

// A text view of the HTML, set up as the text tool sets up every view.
inline ZVTT_TextView::Pointer textView(const QString& html, bool box)
{
    ZVTT_TextView::Pointer view = ZVTT_TextView::create();
    textTool().TT_setupPrimaryParamsForTextView(view.get(), box);
    if (!box)
        view->setTypesetter(std::make_shared<ZVTT_TypeSetter>());
    QTextDocument text;
    text.setHtml(html);
    view->setAttributedString(*ZVTextTool::TT_fixedAttributedString(std::shared_ptr<QTextDocument>(&text, [](auto*) {})));
    return view;
}

// Point text anchored at the point, laid out and rendered.
inline IMTextLayer_Cadra::Pointer pointTextLayer(IMMagickWand& model, const QString& html, platform::Point anchor)
{
    const IMTextLayer_Cadra::Pointer layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setHasBox(false);
    layer->TT_setOriginalMouseDownPoint(anchor);
    layer->TT_setTextView(textView(html, false));
    model.rootLayer()->addSublayer(layer);
    textTool()._private_textDidChanged_inTextLayer(layer, false);
    textTool().TT_redrawTextLayer(layer);
    return layer;
}

// Box text whose text frame is the rectangle (top-down), with the offset.
inline IMTextLayer_Cadra::Pointer boxTextLayer(IMMagickWand& model, const QString& html, platform::Rect textFrame,
                                               platform::Point offset = {50, 50})
{
    const IMTextLayer_Cadra::Pointer layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setHasBox(true);
    layer->TT_setDrawOffsetPoint(offset);
    layer->TT_setLayerOrigin({textFrame.origin.x - offset.x, textFrame.origin.y - offset.y}, true);
    layer->TT_setLayerSize({textFrame.size.width + 2 * offset.x, textFrame.size.height + 2 * offset.y});
    layer->TT_setTextView(textView(html, true));
    model.rootLayer()->addSublayer(layer);
    layer->TT_getTextView()->setContainerSize(textFrame.size);
    textTool().TT_zoomTextLayer(layer, false);
    textTool().TT_redrawTextLayer(layer);
    return layer;
}

inline IMBaseLayer::Pointer layerNamed(const ZVDocument& document, const QString& name)
{
    for (const IMBaseLayer::Pointer& layer : document.magickWand().orderedLayersList())
        if (layer->name() == name)
            return layer;
    return nullptr;
}

// The bytes of a holder's pixels, rows packed.
inline QByteArray holderBytes(ZVLayerPixelsHolder& holder)
{
    QByteArray bytes;
    const auto* data = static_cast<const char*>(holder.bytes());
    for (std::size_t y = 0; y < holder.getImageHeight(); ++y)
        bytes.append(data + y * holder.rowBytes(), qsizetype(holder.getImageWidth() * 4));
    return bytes;
}

// The largest alpha of the holder's pixels.
inline int largestAlpha(ZVLayerPixelsHolder& holder)
{
    int largest = 0;
    const auto* data = static_cast<const std::uint8_t*>(holder.bytes());
    for (std::size_t y = 0; y < holder.getImageHeight(); ++y)
        for (std::size_t x = 0; x < holder.getImageWidth(); ++x)
            largest = std::max<int>(largest, data[y * holder.rowBytes() + x * 4 + 3]);
    return largest;
}

} // namespace texttest
