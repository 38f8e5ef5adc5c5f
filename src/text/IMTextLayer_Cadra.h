#pragma once

// IMTextLayer_Cadra: a layer of live rich text. Until it is rasterized it
// has no pixels of its own: the renderer draws its rendering (a Core Image
// image of its text, made by the text tool and kept here), and whatever
// needs pixels asks for a rasterized rendering made on demand. Rasterizing
// turns it into a plain bitmap layer until an undo brings the text back.
//
// The outer frame is the layer origin and size, top-down; the text frame is
// the outer frame inset by the draw offset on every side; the flipped form
// of a frame is bottom-up in the layer's own document (y' = H - y - h).
//
//   auto layer = IMTextLayer_Cadra::newLayer();
//   layer->TT_setTextView(view);
//   tool.TT_redrawTextLayer(layer);      // the rendering
//   layer->TT_rasterizedLayerPixelsHolder();
//
// Main thread only.

#include "model/IMBitmapLayer.h"
#include "render/ZVRenderer.h"
#include "text/ZVTT_LayerRendering.h"
#include "text/ZVTT_TextView.h"

class IMTextLayer_Cadra : public IMBitmapLayer, public ZVRendererTextLayer {
public:
    using Pointer = std::shared_ptr<IMTextLayer_Cadra>;

    IMTextLayer_Cadra(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name);

    // Over the 1 × 1 placeholder, named "".
    static Pointer newLayer();
    static Pointer initWithWandContainer(ZVLayerPixelsHolder::Pointer holder, const QString& name);

    // Accessors.

    bool TT_hasBox() const override { return m_hasBox; }
    void TT_setHasBox(bool hasBox) override { m_hasBox = hasBox; }
    // Rounds to whole pixels; unless told to ignore it the anchor moves along.
    void TT_setLayerOrigin(platform::Point origin, bool ignoreOriginalMouseDown = false) override;
    platform::Point TT_getLayerOrigin() const override { return m_layerOrigin; }
    void TT_setLayerSize(platform::Size size) override { m_layerSize = size; }
    platform::Size TT_getLayerSize() const override { return m_layerSize; }
    platform::Rect TT_getLayerFrame(bool flipped, bool includeDrawOffset = false) const override;
    void TT_setTextView(ZVTT_TextView::Pointer textView);
    const ZVTT_TextView::Pointer& TT_getTextView() const { return m_textView; }
    void TT_setCIImageRepresentation(const ci::Image& image);
    // Placed at the flipped outer frame first.
    ci::Image TT_getCIImageRepresentation() override;
    // Where the rendering was last placed (the canvas's base coordinates),
    // zero without one.
    platform::Rect TT_lastPlacedRect() const;
    // The pixels of the last rendering and what they show, for the next;
    // a copy of the layer starts without.
    ZVTT_LayerRendering& TT_rendering() const { return *m_rendering; }
    void TT_setIsEditing(bool editing) { m_isEditing = editing; }
    bool TT_isEditing() const { return m_isEditing; }
    void TT_setAcceptsDynamicName(bool accepts) override { m_acceptsDynamicName = accepts; }
    bool TT_acceptsDynamicName() const override { return m_acceptsDynamicName; }
    void TT_setDynamicName(const QString& name) { m_dynamicName = name; }
    const QString& TT_getDynamicName() const { return m_dynamicName; }
    void TT_setIsFirstEditing(bool firstEditing) { m_isFirstEditing = firstEditing; }
    bool TT_isFIrstEditing() const { return m_isFirstEditing; }
    void TT_setNeedsManualRedraw(bool needs) { m_needManualyRedraw = needs; }
    bool TT_needsManualRedraw() const { return m_needManualyRedraw; }
    void TT_setIsRasterized(bool rasterized) { m_isRasterized = rasterized; }
    bool TT_isRasterized() const override { return m_isRasterized; }
    void setIsRasterized(bool rasterized) { TT_setIsRasterized(rasterized); }
    bool isRasterized() const { return TT_isRasterized(); }
    void TT_setOriginalMouseDownPoint(platform::Point point) override;
    platform::Point TT_getOriginalMouseDownPoint() const override { return m_originalMouseDownPoint; }
    // Ignored, and (0, 0), once rasterized.
    void TT_setDrawOffsetPoint(platform::Point offset) override;
    platform::Point TT_getDrawOffsetPoint() const override;
    ZVLayerPixelsHolder::Pointer TT_getTempRasterizedPixelsHolder() const override { return m_tempRasterizedPixelsHolder; }
    platform::Rect TT_rasterizedRect() const override { return m_rasterizedRect; }

    // Pixels on demand.

    // The rendering in the layer's pixel format; none without a rendering.
    ZVLayerPixelsHolder::Pointer TT_rasterizedLayerPixelsHolder() override;
    void TT_rasterize() override;
    void rasterize() { TT_rasterize(); }
    void unrasterize() override;
    void TT_saveTempRasterizedPixelsHolder() override;
    void TT_releaseTempRasterizedPixelsHolder() override { m_tempRasterizedPixelsHolder.reset(); }
    void TT_updateRasterizedRectIfNeeded() override;
    platform::Rect TT_rasterizedLayerRect() override;
    // For the Trim command: the trimmed rasterized copy's rectangle, and its
    // origin less the text frame's.
    platform::Rect bitmapTrimmedRect_originOffset(platform::Point* originOffset) const override;

    // Image Size: "__widthRatio" and "__heightRatio"; fonts follow the height.
    void TT_resizeWithInfo(const QVariantMap& info) override;
    // Its undo and redo: "_ATT_STRING_" (a text document), "_MOUSE_DOWN_POINT_",
    // and for box text "_ORIGIN_POINT_", "_SIZE_", "_DRAW_OFFSET_".
    void TT_resizeWithExactInfo(const QVariantMap& info) override;
    QString TT_textStorageCopy() const override;

    QVariantMap ZVOSF_LayerCustomInfoDictionary() const override;
    QString description() const override;

    // Overrides of the layer classes.

    bool isTextLayer() const override { return !m_isRasterized; }
    bool isBitmapLayer() const override { return true; }
    const ZVLayerPixelsHolder::Pointer& layerPixelsHolder() const override;
    platform::Point layerOrigin() const override;
    platform::Size layerSize() const override;
    // Whole pixels; the anchor moves along.
    void setLayerOrigin(platform::Point origin) override;
    // The dynamic name ends for good.
    void setName(const QString& name) override;
    QString name() const override;
    bool isDirty() const override;
    bool trimLayerCreateNewPixelsHolderIfNeeded(bool createNewPixelsHolder) override;
    std::int32_t opacityAtLocalPoint(platform::Point point) const override;
    ZVThumbnailImage::Pointer thumbnailWithImageSize(platform::Size imageSize, ZVThumbnailDelegate* delegate) override;
    platform::Rect visibleRect() override;

protected:
    IMBaseLayer::Pointer makeLayerOfSameClass() const override;
    void copyStateTo(IMBaseLayer& copy) const override;

private:
    // The height H of flipped frames: the layer's own document's canvas.
    double canvasHeight() const;
    // Box text: the view's frame and largest size become the flipped text frame.
    void fitTextViewToTextFrame();

    bool m_hasBox = false;
    platform::Point m_layerOrigin;
    platform::Size m_layerSize;
    bool m_isEditing = false;
    bool m_isRasterized = false;
    ZVTT_TextView::Pointer m_textView;
    ci::Image m_CIImageRep;
    QString m_dynamicName;
    bool m_acceptsDynamicName = true;
    bool m_isFirstEditing = false;
    bool m_needManualyRedraw = false;
    ZVLayerPixelsHolder::Pointer m_tempRasterizedPixelsHolder;
    platform::Point m_originalMouseDownPoint;
    platform::Point m_drawOffsetPoint;
    bool m_needUpdateRasterizedRect = false;
    platform::Rect m_rasterizedRect;
    platform::Point m_lastUsedLayerOrigin{-999, -999};
    std::unique_ptr<ZVTT_LayerRendering> m_rendering = std::make_unique<ZVTT_LayerRendering>();
};
