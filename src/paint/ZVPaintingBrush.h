#pragma once

// The engine brush made from a brush's settings dictionary and optional
// bitmap tip. It translates the dictionary into the engine's numbered
// settings and curves, holds the tip, and caches the tip resampled to the
// brush size for the stroke being painted.
//
//   auto brush = ZVPaintingBrush::initWithDictionary(savedForm);
//   auto stroke = brush->copy();                // the painting tool's own copy
//   stroke->setColor(*foreground);
//   stroke->newStroke();
//   stroke->strokeTo(x, y, pressure, dTime, surface);
//   auto tip = stroke->bitmapBufferForSurface(); // once per stroke

#include "paint/ZVBitmapBrushBuffer.h"
#include "paint/ZVBrushEngine.h"
#include "platform/Geometry.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class ZVColor;

// The settings dictionary's keys.
namespace brushkeys {
inline const QString radius = "BRUSH_DICT_RADIUS_KEY";
inline const QString radiusByPressure = "BRUSH_DICT_RADIUS_BY_PRESSURE_KEY";
inline const QString radiusBySpeed = "BRUSH_DICT_RADIUS_BY_SPEED_KEY";
inline const QString hardness = "BRUSH_DICT_HARDNESS_KEY";
inline const QString spacing = "BRUSH_DICT_SPACING_KEY";
inline const QString flow = "BRUSH_DICT_FLOW_KEY";
inline const QString wantsAngle = "BRUSH_DICT_WANTS_ANGLE_KEY";
inline const QString sizeJitter = "BRUSH_DICT_SIZE_JITTER_KEY";
inline const QString strokeJitter = "BRUSH_DICT_STROKE_JITTER_KEY";
inline const QString opacityJitter = "BRUSH_DICT_OPACITY_JITTER_KEY";
inline const QString scatter = "BRUSH_DICT_SCATTER_KEY";
inline const QString scatterByPressure = "BRUSH_DICT_SCATTER_BY_PRESSURE_KEY";
inline const QString scatterBySpeed = "BRUSH_DICT_SCATTER_BY_SPEED_KEY";
inline const QString hue = "BRUSH_DICT_HUE_KEY";
inline const QString saturation = "BRUSH_DICT_SATURATION_KEY";
inline const QString lightness = "BRUSH_DICT_LIGHTNESS_KEY";
inline const QString flowByPressure = "BRUSH_DICT_FLOW_BY_PRESSURE_KEY";
inline const QString flowBySpeed = "BRUSH_DICT_FLOW_BY_SPEED_KEY";
inline const QString angleJitter = "BRUSH_DICT_ANGLE_JITTER_KEY";
} // namespace brushkeys

class ZVPaintingBrush {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Pointer = std::shared_ptr<ZVPaintingBrush>;
    using TipPointer = std::shared_ptr<const ZVBitmapBrushBuffer>;

    // The per-stroke cache.
    struct CacheDictionary {
        TipPointer cachedBuffer;
    };

    ZVPaintingBrush(ConstructionKey, std::unique_ptr<ZVBrushEngine> engine);

    // A new round brush with the default settings; without an engine it
    // paints with libmypaint.
    static Pointer init(std::unique_ptr<ZVBrushEngine> engine = nullptr);
    // From the saved form: the tip first (the spacing looks at it), then the
    // settings. A malformed tip is dropped and the brush is round.
    static Pointer initWithDictionary(const QVariantMap& savedForm, std::unique_ptr<ZVBrushEngine> engine = nullptr);

    static int brushStatesCount();

    // Stores the dictionary and sets every engine value it drives; every
    // curve a key controls is rewritten.
    void updateSettingsToDictionary(const QVariantMap& dictionary);
    const std::optional<QVariantMap>& settingsDictionary() const { return m_settingsDictionary; }
    // Applies nothing.
    void setSettingsDictionary(std::optional<QVariantMap> dictionary)
    {
        m_settingsDictionary = std::move(dictionary);
        changed();
    }
    // {"bitmapBuffer": tip archive, "settings": dictionary}, each only when
    // present.
    QVariantMap saveDictionary() const;

    const TipPointer& bitmapBuffer() const { return m_bitmapBuffer; }
    // Does not re-apply the settings.
    void setBitmapBuffer(TipPointer tip)
    {
        m_bitmapBuffer = std::move(tip);
        changed();
    }

    // Only a brush with a tip turns along the stroke.
    bool wantsAngleSupport() const { return m_wantsAngleSupport && m_bitmapBuffer != nullptr; }
    void setWantsAngleSupport(bool wants)
    {
        m_wantsAngleSupport = wants;
        changed();
    }

    // Twice the engine radius both ways.
    platform::Size size() const;
    // Components clamped to 0..1; alpha is not used.
    void setColor(const ZVColor& color);

    void newStroke();
    void resetState();

    const CacheDictionary& cacheDictionary() const { return m_cacheDictionary; }
    void clearCache() { m_cacheDictionary = {}; }
    void _setCacheDictionary(CacheDictionary cache) { m_cacheDictionary = std::move(cache); }

    // The tip resampled to the brush size, once per stroke; none for a round
    // brush.
    TipPointer bitmapBufferForSurface();

    // Shares the tip and the cache entries; an independent engine.
    Pointer copy() const;

    static float flowValueFromFlow(float flow, float spacing);

    // The engine, in its own numbers.
    void setBaseValueOfID(int setting, float value)
    {
        m_engine->setBaseValueOfID(setting, value);
        changed();
    }
    float getBaseValueOfID(int setting) const { return m_engine->getBaseValueOfID(setting); }
    void setMappingNumberOfID(int setting, int input, int number)
    {
        m_engine->setMappingNumberOfID(setting, input, number);
        changed();
    }
    void setMappingPointOfID(int setting, int input, int index, ZVBrushEngine::MappingPoint xy)
    {
        m_engine->setMappingPointOfID(setting, input, index, xy);
        changed();
    }
    void setStateOfID(int state, float value) { m_engine->setStateOfID(state, value); }
    float getStateOfID(int state) const { return m_engine->getStateOfID(state); }
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface)
    {
        m_engine->strokeTo(x, y, pressure, dTime, surface);
    }
    double getActualRadius() const { return m_engine->getActualRadius(); }
    ZVBrushEngine& engine() const { return *m_engine; }

    // Degrees; read by the surface for bitmap tips.
    void setAngle(float angle) { m_angle = angle; }
    float angle() const { return m_angle; }

    // The brush editor's preview stroke marks its own copy; copies of a brush
    // are marked as it is.
    void setIsPreview(bool preview) { m_isPreview = preview; }
    bool isPreview() const { return m_isPreview; }

    // A number no other brush or earlier state of this one has had: it moves
    // with every change of the settings, the curves or the tip made through
    // the brush (states and strokes leave it), so a copy made from the brush
    // is known to be current while it stands.
    std::uint64_t revision() const { return m_revision; }

private:
    void changed();

    void setCurve(int setting, int input, std::initializer_list<ZVBrushEngine::MappingPoint> points);
    void setSpeedCurve(int setting, double percent);
    void setLossCurve(int setting, int input, double loss);
    void setColourChange(int setting, double value);

    std::unique_ptr<ZVBrushEngine> m_engine;
    std::optional<QVariantMap> m_settingsDictionary;
    TipPointer m_bitmapBuffer;
    bool m_wantsAngleSupport = false;
    CacheDictionary m_cacheDictionary;
    float m_angle = 0;
    bool m_isPreview = false;
    std::uint64_t m_revision = 0;
};
