// The text tool's rendering of text layers, their selection on the canvas,
// the placement of their text views for the zoom, and the measuring of
// point text.

#include "text/ZVTextTool.h"

#include "ci/Context.h"
#include "model/IMMagickWand.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "text/ZVTT_CanvasText.h"
#include "text/ZVTT_PointTextLayout.h"
#include "text/ZVTT_TextStorage.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>
#include <optional>

namespace {

// Draws text layers into images, hands the images to the layers, keeps the canvas's selection
// rectangles in step and places the text views for the zoom. The redraw calls meet in
// TT_new_redrawTextLayer, which draws either the changed paragraphs or the whole text and then
// asks for the area touched. Text is measured with y growing downwards, while selection and redraw
// rectangles count y upwards, hence the subtractions from heights. The layer's rendering record
// passes from one redraw to the next, so each whole rendering either renews it or clears it.
const double measuringLinePadding = 5;

// The width the lines of point text take about their centre, and their
// height: `laidOut` holds the lines, unwrapped, `own` their alignments.
platform::Rect usedRectOfLaidOutText(const QTextDocument& laidOut, const QTextDocument& own, float* centerPointer)
{
    float left = 0;
    float right = 0;
    QTextBlock ownBlock = own.begin();
    // The two documents are walked in step, so they must hold the same paragraphs in the same
    // order; the walk ends with the shorter one.
    for (QTextBlock block = laidOut.begin(); block.isValid() && ownBlock.isValid();
         block = block.next(), ownBlock = ownBlock.next()) {
        // A paragraph can hold several lines, and its widest one decides.
        double natural = 0;
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            natural = std::max(natural, layout->lineAt(i).naturalTextWidth());
        const float width = float(natural + 2 * measuringLinePadding);
        switch (ZVTT_TextSystem::alignmentOfBlock(ownBlock)) {
        case ZVTT_TypeSetter::centered:
            left = std::max(left, width / 2);
            right = std::max(right, width / 2);
            break;
        case ZVTT_TypeSetter::right:
            left = std::max(left, width);
            break;
        // Every other alignment starts at the centre line and reaches to the right of it.
        default:
            right = std::max(right, width);
            break;
        }
    }
    // The distance from the left edge to the alignment line: 0 when all paragraphs fall under the
    // default case.
    if (centerPointer)
        *centerPointer = left;
    return {0, 0, double(left + right), laidOut.documentLayout()->documentSize().height()};
}

QStringList stringsOfRects(const std::vector<platform::Rect>& rects)
{
    QStringList strings;
    for (const platform::Rect& rect : rects)
        strings.append(stringFromRect(rect));
    return strings;
}

} // namespace

// Rendering.

void ZVTextTool::TT_setSelectionRectsArray(std::vector<platform::Rect> rects)
{
    // No selection leaves the stored strings unset instead of holding an empty list. The canvas
    // still gets the empty array, which replaces the rectangles it was given before.
    if (rects.empty())
        m_selectionRects.reset();
    else
        m_selectionRects = stringsOfRects(rects);
    if (ZVView* canvas = editingCanvas())
        canvas->setTextSelectionRects(std::move(rects));
}

void ZVTextTool::TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly, bool withImageReload)
{
    TT_redrawTextLayer(layer, selectionOnly, withImageReload, false, nullptr);
}

void ZVTextTool::TT_redrawTextLayer(const IMBitmapLayer::Pointer& layer, bool selectionOnly, bool withImageReload,
                                    bool usesCustomContext, const ci::Context* context)
{
    // The cast gives null for a layer of another kind, and the redraw then returns at once. Note
    // that the order of the flags changes between the two calls.
    TT_new_redrawTextLayer(std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer), selectionOnly, usesCustomContext,
                           context, withImageReload);
}

void ZVTextTool::TT_redrawTextLayers(const std::vector<std::shared_ptr<IMBaseLayer>>& layers,
                                     const ci::Context* context)
{
    // Each layer is laid out, then placed, then drawn, since the drawing takes its size and offset
    // from the layout. No layer asks for a canvas redraw of its own; one request after the loop
    // covers them all.
    for (const std::shared_ptr<IMBaseLayer>& each : layers) {
        const auto layer = std::dynamic_pointer_cast<IMTextLayer_Cadra>(each);
        if (!layer || !layer->isTextLayer())
            continue;
        _private_textDidChanged_inTextLayer(layer, false, m_ignoreBaselineFixOnOpen);
        TT_zoomTextLayer(layer, false);
        // The pixels are the same whichever context draws them.
        TT_redrawTextLayer(layer, false, false, context != nullptr, context);
    }
    imageChanged();
}

void ZVTextTool::TT_redrawTextLayerSelection(const std::shared_ptr<IMTextLayer_Cadra>& layer)
{
    TT_new_redrawTextLayer(layer, true, false, nullptr, true);
}

void ZVTextTool::TT_new_redrawTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer, bool selectionOnly,
                                        bool useCustomContext, const ci::Context* customContext, bool needReloadImage)
{
    // A redraw of the selection alone means nothing outside an edit. The custom context is merely
    // checked for presence here: the pixels go into the layer's image either way.
    if (!layer || (selectionOnly && !layer->TT_isEditing()) || (useCustomContext && !customContext)
        || !layer->TT_getTextView())
        return;
    const ZVTT_TextView& view = *layer->TT_getTextView();
    // This path ends before any drawing, so a moved selection costs no rendering and leaves the
    // rendering record as it was.
    if (layer->TT_isEditing() && selectionOnly) {
        const ZVTT_TextView::Range range = view.selectedRange();
        std::vector<platform::Rect> rects;
        for (const platform::Rect& rect : view.rectsForCharacterRange(range))
            rects.push_back(TT_flipRect(rect, *layer));
        // The canvas draws the inverted selection over the layer's pixels: they stay.
        TT_setSelectionRectsArray(std::move(rects));
        return;
    }
    const platform::Size size = layer->TT_getLayerSize();
    if (size.width == 0 || size.height == 0)
        return;
    if (!isRenderableLayerSize(size)) {
        // What a file brings is refused at load; only an edit gets here.
        ZV_LOG(QStringLiteral("a text layer of %1 × %2 is too large to draw").arg(size.width).arg(size.height));
        return;
    }
    // Rounded up, so that a fractional size loses no edge: 100.2 becomes 101 pixels.
    const int width = int(std::ceil(size.width));
    const int height = int(std::ceil(size.height));

    const platform::Point offset = layer->TT_getDrawOffsetPoint();
    const platform::Point origin = layer->TT_getLayerOrigin();
    // Where the text itself begins on the canvas: the layer's origin moved by the margin that the
    // layer keeps around its text.
    const platform::Point textOrigin{origin.x + offset.x, origin.y + offset.y};
    // A partial update works with an offset in whole pixels. An offset such as 2.5 fails the test
    // and leads to a whole rendering, and the size limit keeps the conversion to int in range.
    const bool wholeOffset = offset.x == std::floor(offset.x) && offset.y == std::floor(offset.y)
        && std::abs(offset.x) < maximumRenderingPixels && std::abs(offset.y) < maximumRenderingPixels;
    const QPoint pixelOffset = wholeOffset ? QPoint(int(offset.x), int(offset.y)) : QPoint();
    ZVTT_LayerRendering& rendering = layer->TT_rendering();

    // After an edit of point text, the paragraphs that changed alone are
    // drawn again, from the view's own layout when it is up to date.
    const auto* own = dynamic_cast<const ZVTT_PointTextLayout*>(view.textStorage()->documentLayout());
    // The text's own layout may be drawn from only if it was made with the view's present
    // typesetter and container width and has caught up with the last change.
    const bool ownLayoutIsCurrent = own && view.typesetter() && own->typesetter() == view.typesetter()
        && own->containerWidth() == view.containerSize().width && own->isCurrent();
    std::optional<ZVTT_LayerRendering::Update> update;
    // The update can also decline and return nothing, in which case the whole text is drawn below.
    if (ownLayoutIsCurrent && wholeOffset)
        update = rendering.update(*view.textStorage(), QSize(width, height), pixelOffset, textOrigin);

    std::shared_ptr<QImage> image;
    ZVTT_TextView::Pointer copy;
    if (update) {
        image = update->image;
    } else {
        // A whole rendering draws the view's own layout when it is laid out
        // as the view is set: copying a text of many formats costs more than
        // drawing it. Else the own view is not laid out for it: a copy is.
        const bool ownQtLayoutIsCurrent = !own && !view.typesetter()
            && view.textStorage()->textWidth() == view.containerSize().width;
        if (!(ownLayoutIsCurrent || ownQtLayoutIsCurrent))
            copy = view.copy();
        const ZVTT_TextView& drawn = copy ? *copy : view;
        image = ZVTT_LayerRendering::newImage(width, height);
        // Without memory for the new image, the layer keeps its present one and the record that
        // belongs to it.
        if (!image)
            return;
        ZVTT_LayerRendering::drawWhole(*image, *drawn.textStorage(), {offset.x, offset.y});
        // A rendering that later updates cannot build on must clear the record; otherwise the next
        // update would start from an image that is no longer the layer's.
        if (wholeOffset && drawn.typesetter())
            rendering.recordWholeRendering(image, *drawn.textStorage(), pixelOffset, textOrigin);
        else
            rendering.clear();
    }

    const ZVTT_TextView::Range range = view.selectedRange();
    std::vector<platform::Rect> rects;
    // The rectangles come from the same layout that was drawn, the copy if there is one, so the
    // selection lies exactly over the new glyphs.
    if (layer->TT_isEditing() && range.length > 0)
        for (const platform::Rect& rect : (copy ? *copy : view).rectsForCharacterRange(range))
            rects.push_back(TT_flipRect(rect, *layer));
    TT_setSelectionRectsArray(std::move(rects));

    // Read before the new image is set, so that the redraw also covers the place the old pixels
    // took.
    const platform::Rect drawnBefore = layer->TT_lastPlacedRect();
    // Premultiplied ARGB words are blue, green, red, alpha bytes here.
    const QImage& pixels = *image;
    // The bits belong to the image and are valid no longer than it is, so the shared image is
    // passed along with the pointer.
    layer->TT_setCIImageRepresentation(ci::Image::imageWithBitmap(
        pixels.constBits(), pixels.bytesPerLine(), width, height, ci::PixelFormat::BGRA8, image));
    layer->setDirty(true);
    // Callers that redraw several layers pass false here and ask for the canvas once at the end.
    if (!needReloadImage)
        return;
    if (!update) {
        layerAreaChanged(*layer, drawnBefore);
        return;
    }
    // Only the changed paragraphs' pixels differ: the image's top row is
    // the layer's top row on the canvas. Their rows are redrawn across the
    // canvas, so that the next keystroke on the same line asks the renderer
    // for the same rectangle and finds the composite beneath the layer kept.
    if (!update->changedRect.isEmpty() && toolsController()) {
        if (IMMagickWand* model = magickWand()) {
            const QRect changed = update->changedRect;
            const double canvasHeight = model->imageSize().height;
            const double top = origin.y + changed.y();
            // Counted from the bottom, with a spare row above and below. On a canvas 600 high,
            // with the layer at 100 and rows 20 to 50 changed, top is 120 and the rectangle starts
            // at 600 - 120 - 30 - 1 = 449 and is 32 high.
            redrawViewInBaseRect({0, canvasHeight - top - changed.height() - 1, model->imageSize().width,
                                  double(changed.height()) + 2});
        }
    }
}

void ZVTextTool::layerAreaChanged(const IMTextLayer_Cadra& layer, const platform::Rect& drawnBefore) const
{
    if (!toolsController() || !magickWand())
        return;
    // Where the layer is now, and where the canvas last showed it.
    const platform::Rect now = layer.TT_getLayerFrame(true);
    // An empty earlier rectangle is left out, so that the union does not stretch to a place where
    // nothing was shown.
    const platform::Rect area = platform::isEmptyRect(drawnBefore) ? now : platform::unionRect(drawnBefore, now);
    // The negative inset widens the area by one unit on each side.
    redrawViewInBaseRect(platform::insetRect(area, -1, -1));
}

void ZVTextTool::imageChanged() const
{
    if (!toolsController())
        return;
    if (IMMagickWand* model = magickWand())
        redrawViewInBaseRect({{0, 0}, model->imageSize()});
}

platform::Rect ZVTextTool::TT_flipRect(const platform::Rect& rect, const IMTextLayer_Cadra& layer)
{
    // Turns a rectangle of the text view into canvas coordinates, counted from the bottom. With
    // the text's frame at y 300 and 100 high, a line at 20 that is 15 high lands at 300 + 100 - 35
    // = 365.
    const platform::Rect text = layer.TT_getLayerFrame(true, true);
    return {text.origin.x + rect.origin.x, text.origin.y + text.size.height - (rect.origin.y + rect.size.height),
            rect.size.width, rect.size.height};
}

void ZVTextTool::TT_zoomTextLayer(const IMBitmapLayer::Pointer& bitmapLayer, bool withRedraw)
{
    const auto layer = std::dynamic_pointer_cast<IMTextLayer_Cadra>(bitmapLayer);
    if (!layer || !layer->TT_getTextView())
        return;
    ZVTT_TextView& view = *layer->TT_getTextView();
    const ZVView* canvas = toolsController() ? currentMainView() : nullptr;
    // Without a canvas the view is placed at its natural size.
    const double zoom = canvas ? canvas->zoom() : 1.0;
    const IMMagickWand* model = IMMagickWand::imageModelOwningLayer(*layer);
    const double viewHeight = (model ? model->imageSize().height : 0) * zoom;
    const platform::Point origin = layer->TT_getLayerOrigin();
    const platform::Size size = layer->TT_getLayerSize();
    const platform::Point offset = layer->TT_getDrawOffsetPoint();
    // Going through float drops the tiny excess of double products before rounding. A width of 110
    // at zoom 1.1 gives slightly more than 121 as a double, which ceil would make 122; as a float
    // it is 121.
    const double x = std::floor(float((origin.x + offset.x) * zoom));
    const double top = std::floor(float((origin.y + offset.y) * zoom));
    // The offset is a margin on both sides: a layer 200 wide with an offset of 5 has 190 for its
    // text.
    const double width = std::ceil(float((size.width - 2 * offset.x) * zoom));
    const double height = std::ceil(float((size.height - 2 * offset.y) * zoom));
    const platform::Size unzoomed{size.width - 2 * offset.x, size.height - 2 * offset.y};
    // The frame counts from the bottom of the zoomed canvas: with a height of 600, a text at 100
    // that is 50 high is placed at 450.
    view.TT_setRealFrame({x, viewHeight - (top + height), width, height});
    // The bounds stay in unzoomed units while the frame grows with the zoom, so the text's own
    // coordinates do not depend on it.
    view.setBoundsSize(unzoomed);
    // Only text with a box takes its wrapping width from the layer; point text keeps the container
    // it has.
    if (layer->TT_hasBox())
        view.setContainerSize(unzoomed);
    view.TT_setZoomValue(float(zoom));
    if (ZVView* hosting = toolsController() ? currentMainView() : nullptr) {
        ZVTT_CanvasText& canvasText = ZVTT_CanvasText::of(*hosting);
        // The overlay shows one text view at a time, so placing any other layer's view must not
        // disturb it.
        if (canvasText.TT_getCurrentTextView().get() == &view)
            canvasText.TT_textViewFrameChanged();
    }
    if (withRedraw)
        TT_redrawTextLayer(layer);
}

// The frame the editing overlay draws.

platform::Rect ZVTextTool::TT_draw_getCurrentFrameDrawRect_needControlPoints(bool* needControlPoints) const
{
    bool knobs = false;
    platform::Rect frame = platform::zeroRect;
    // A box still being dragged out has no layer yet, so the dragged rectangle is shown, without
    // control points.
    if (!m_currentLayer && m_willNeedNewLayer && m_isDragging) {
        frame = m_frameDrawRect;
    } else if (m_currentLayer && m_currentLayer->TT_isEditing() && m_currentLayer->TT_hasBox()) {
        knobs = !m_willNeedNewLayer;
        // During a mouse action the frame follows the tracked rectangle, and otherwise the layer's
        // own. Point text keeps the zero rectangle.
        frame = m_mouseDownAction != 0 ? m_frameDrawRect : m_currentLayer->TT_getLayerFrame(false, true);
    }
    if (needControlPoints)
        *needControlPoints = knobs;
    return frame;
}

void ZVTextTool::drawInsertionPointInRect(const ZVTT_TextView& view, const platform::Rect& caret, bool on)
{
    ZVView* canvas = toolsController() ? currentMainView() : nullptr;
    ZVTT_OverlayWindowContentView* overlay = canvas ? ZVTT_CanvasText::of(*canvas).TT_getContentView() : nullptr;
    if (!overlay || !m_currentLayer)
        return;
    // A caret that moved with an edit shows with the edit's pixels, in one
    // redraw of the window, once the layout has run.
    if (TT_hasPendingLayout()) {
        // Just the latest state is kept; runPendingLayouts draws it with the caret's new position.
        m_caretAfterLayout = on;
        return;
    }
    const float zoom = canvas->zoom();
    // The image is made in screen pixels: a caret 24 high at zoom 0.5 is 12 pixels, and one that
    // rounds to 0 is not drawn.
    const int height = int(std::round(float(zoom * caret.size.height)));
    if (height <= 0)
        return;
    QImage image(1, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(on ? Qt::white : Qt::black);
    const platform::Point origin = m_currentLayer->TT_getLayerOrigin();
    const platform::Point offset = m_currentLayer->TT_getDrawOffsetPoint();
    const double boundsHeight = view.boundsSize().height;
    // The foot of the caret, counted from the bottom. With a canvas of 600, the text at 100 and
    // 200 high, and a caret at 30 that is 20 high, y is 600 - 100 - 200 + 150 = 450.
    const platform::Point at{origin.x + offset.x + std::round(float(caret.origin.x)),
                             canvas->baseSize().height - (origin.y + offset.y) - boundsHeight
                                 + std::round(float(boundsHeight - caret.origin.y - caret.size.height))};
    overlay->TT_drawInsertationPointImage(image, at);
    overlay->TT_drawInsertationPointImage(QImage(), platform::Point{});
}

platform::Point ZVTextTool::TT_draw_snap_snappedPoint(platform::Point point) const
{
    const ZVView* view = toolsController() ? currentMainView() : nullptr;
    return view ? view->snappedPoint(point) : point;
}

// Measuring.

platform::Rect ZVTextTool::TT_realUsedRectInTextView(const ZVTT_TextView* view, float* centerPointer,
                                                     const IMTextLayer_Cadra*) const
{
    if (!view || !view->textStorage())
        return platform::zeroRect;
    const QTextDocument& own = *view->textStorage();
    // An empty text has no lines to measure and gets a fixed size instead, so that it never
    // measures as zero.
    if (own.isEmpty()) {
        if (centerPointer)
            *centerPointer = 0;
        return {0, 0, 5, 50};
    }
    // Point text's own layout has every line at its natural width already,
    // whatever its alignment, and is laid out again with each change.
    if (dynamic_cast<const ZVTT_PointTextLayout*>(own.documentLayout()) && view->typesetter())
        return usedRectOfLaidOutText(own, own, centerPointer);
    // Every line at its natural width, whatever its alignment.
    ZVTT_TextStorage measured;
    // Measuring changes the alignments, so it works on a copy. Done on the view's own text, it
    // would count as an edit and set off another layout.
    measured.setContentsOf(own);
    QTextCursor cursor(&measured);
    for (QTextBlock block = measured.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Without the absolute flag Qt takes left as the leading side, which is the right one in
        // right-to-left paragraphs.
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    ZVTT_TextSystem::installLayout(measured, std::make_shared<ZVTT_TypeSetter>(), 16000);
    // The copy is left-aligned throughout, so the alignments are read from the view's own text.
    return usedRectOfLaidOutText(measured, own, centerPointer);
}

void ZVTextTool::TT_findFirst(int* first, int* last, const QString& string)
{
    // Both stay -1 for a text of nothing but spaces and line ends. In "  ab \n" the first is 2 and
    // the last 3. Other blanks, such as tabs, count as visible.
    int lowest = -1;
    int highest = -1;
    for (int i = 0; i < string.size(); ++i) {
        const QChar c = string.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (lowest < 0)
            lowest = i;
        highest = i;
    }
    if (first)
        *first = lowest;
    if (last)
        *last = highest;
}

platform::Rect ZVTextTool::TT_realRectForClickInTextLayer(const std::shared_ptr<IMTextLayer_Cadra>& layer) const
{
    if (!layer || layer->TT_isRasterized() || !layer->TT_getTextView())
        return platform::zeroRect;
    const ZVTT_TextView& view = *layer->TT_getTextView();
    int first = -1;
    int last = -1;
    TT_findFirst(&first, &last, view.string());
    if (first < 0)
        return platform::zeroRect;
    // The last index is inclusive, hence the + 1: 2 and 3 give a length of 2. Blanks at either end
    // of the text thus do not widen the area that takes a click.
    const platform::Rect glyphs = view.boundingRectForCharacterRange({first, last + 1 - first});
    const platform::Point origin = layer->TT_getLayerFrame(false).origin;
    const platform::Point offset = layer->TT_getDrawOffsetPoint();
    return {std::floor(float(offset.x + origin.x + glyphs.origin.x)),
            std::floor(float(offset.y + origin.y + glyphs.origin.y)), std::ceil(float(glyphs.size.width)),
            std::ceil(float(glyphs.size.height))};
}
