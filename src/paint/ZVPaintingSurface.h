#pragma once

// The surface a brush paints into: libmypaint calls it once a dab and it
// rasterizes the dab into its own pixel holder, growing the last stroke
// rectangle. A dab is a bitmap tip of the brush (scaled to the dab and turned
// by the brush's angle), or a round dab: soft from radius and hardness, or
// hard and aliased in pencil mode. Every dab lays colour over what the
// surface holds; the eraser value is not used.
//
// Pixels are premultiplied blue, green, red, alpha; a preview surface (brush
// thumbnails and cursors) stores red, green, blue, alpha. The pixels start as
// fresh zero pages, so a canvas-sized surface costs memory only on the pages
// its dabs reach.
//
// One thread at a time; a large soft dab spreads its rows over the cores and
// waits for them.
//
//   ZVPaintingSurface surface({640, 480});
//   surface.setBrush(stroke);
//   stroke->strokeTo(x, y, pressure, dTime, surface);
//   platform::Rect dirty = surface.lastStrokeRect();

#include "imagelib/BufferDescription.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/MyPaintBridge.h"
#include "paint/ZVBrushEngine.h"
#include "paint/ZVPaintingBrush.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZVPaintingSurface final : public ZVBrushEngineSurface {
public:
    // All transparent; no brush, opaque multiplier 1, painting byte order.
    // Without the memory the holder has no pixels and every dab paints
    // nothing.
    explicit ZVPaintingSurface(platform::Size size);
    ~ZVPaintingSurface() override;
    ZVPaintingSurface(const ZVPaintingSurface&) = delete;
    ZVPaintingSurface& operator=(const ZVPaintingSurface&) = delete;

    // The dab. Answers NO for a round dab dropped as invisible, YES
    // otherwise. Colours are 0 to 1, not premultiplied.
    bool drawAtPoint(double x, double y, double radius, float red, float green, float blue, float opaque,
                     float hardness, float alphaEraser) override;
    // Always transparent black: the engine never picks colour up here.
    void getColorForPoint(double x, double y, double radius, float& red, float& green, float& blue,
                          float& alpha) override;

    // For libmypaint's own calls (mypaint_surface_draw_dab and the atomic
    // pair, which do nothing).
    MyPaintSurface* mypaintSurface() { return &m_engineSurface.base; }

    const ZVLayerPixelsHolder::Pointer& pixelsHolder() const { return m_pixelsHolder; }
    platform::Size size() const { return m_size; }

    const platform::Rect& lastStrokeRect() const { return m_lastStrokeRect; }
    void _resetStrokeRect() { m_lastStrokeRect = platform::zeroRect; }
    void addRectToStrokeRect(const platform::Rect& rect);

    void setBrush(ZVPaintingBrush::Pointer brush) { m_brush = std::move(brush); }
    const ZVPaintingBrush::Pointer& brush() const { return m_brush; }
    void setIsPencilMode(bool pencil) { m_isPencilMode = pencil; }
    bool isPencilMode() const { return m_isPencilMode; }
    void setIsPreview(bool preview) { m_isPreview = preview; }
    bool isPreview() const { return m_isPreview; }
    void setOpaqueMultiplier(float multiplier) { m_opaqueMultiplier = multiplier; }
    float opaqueMultiplier() const { return m_opaqueMultiplier; }
    // Set by the first dab call and never cleared.
    bool didDraw() const { return m_didDraw; }

    // Every byte of the pixels to 0.
    void clear();

    // Reusable planar work buffers, zeroed over the requested size; they grow
    // and never shrink. Null when the memory cannot be had. Handing one out
    // drops the tips kept for later dabs: the next dab makes its tip anew.
    std::uint8_t* _getScaleBufferOfSize(platform::Size size, std::size_t& rowBytes);
    std::uint8_t* _getRotateBufferOfSize(platform::Size size, std::size_t& rowBytes);

private:
    struct WorkBuffer {
        std::uint8_t* bytes = nullptr;
        std::size_t rowBytes = 0;
        std::size_t width = 0;
        std::size_t height = 0;
    };
    struct Colour {
        std::uint8_t red, green, blue;
    };

    void dropPreparedTips();
    static std::uint8_t* workBufferOfSize(WorkBuffer& buffer, platform::Size size, std::size_t& rowBytes);

    // The tip as the last bitmap dab laid it, resampled (for its width and
    // height) and turned (for its angle and box), in the work buffers; the tip
    // is held so its address names it.
    struct PreparedTip {
        ZVPaintingBrush::TipPointer tip;
        double width = 0, height = 0;
        imagelib::BufferDescription resampled;
        bool isTurned = false;
        float angle = 0;
        double boxWidth = 0, boxHeight = 0;
        imagelib::BufferDescription pixels;
    };

    // The tips made for earlier dabs of one tip, resampled and turned, in
    // one block of memory that starts over when it fills: a stroke's sizes,
    // and a preview's angles, come round again.
    struct TipCache {
        struct Entry {
            double width = 0, height = 0;
            bool isTurned = false;
            float angle = 0;
            double boxWidth = 0, boxHeight = 0;
            imagelib::BufferDescription pixels;
        };
        ZVPaintingBrush::TipPointer tip;
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t used = 0;
        std::vector<Entry> entries;
    };

    const imagelib::BufferDescription* preparedTip(const ZVPaintingBrush::TipPointer& tip, double width,
                                                   double height, float angle, double radians, double boxWidth,
                                                   double boxHeight);
    const imagelib::BufferDescription* cachedTip(const ZVPaintingBrush::TipPointer& tip, double width, double height,
                                                 float angle, double radians, double boxWidth, double boxHeight);
    // The sines the last turned dab's box was measured with.
    struct TurnOfBox {
        float angle = 0;
        double cosine = 1, sine = 0;
    };

    void makeResident(double x, double y, double reach);
    bool drawBitmapDab(const ZVPaintingBrush::TipPointer& tip, double x, double y, float radius, Colour colour,
                       float opacity);
    bool drawHardRoundDab(double x, double y, float radius, Colour colour);
    bool drawSoftRoundDab(double x, double y, float radius, float red, float green, float blue, Colour colour,
                          float opacity, float hardness);

    platform::Size m_size;
    ZVLayerPixelsHolder::Pointer m_pixelsHolder;
    // The holder's pixels, kept so the stroke thread never asks the holder.
    ZVImageBuffer::Pointer m_pixels;
    platform::Rect m_lastStrokeRect = platform::zeroRect;
    bool m_isPencilMode = false;
    bool m_isPreview = false;
    ZVPaintingBrush::Pointer m_brush;
    WorkBuffer m_scaleBuffer;
    WorkBuffer m_rotateBuffer;
    PreparedTip m_preparedTip;
    TipCache m_tipCache;
    TurnOfBox m_turnOfBox;
    float m_opaqueMultiplier = 1.0f;
    bool m_didDraw = false;
    // Large surfaces only: the pages already made resident, counted from the
    // page the pixels start in.
    std::vector<bool> m_residentPages;
    std::uintptr_t m_firstPage = 0;
    std::size_t m_pageBytes = 0;
    // The pages the pixels lie in.
    std::uintptr_t m_mappedStart = 0, m_mappedEnd = 0;
    mypaintbridge::SurfaceAdapter m_engineSurface{this};
};
