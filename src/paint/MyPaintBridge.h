#pragma once

// The brush engine over libmypaint. It keeps the painting brush's numbers and
// gives each role libmypaint's setting of that role: flow OPAQUE_MULTIPLY,
// radius RADIUS_LOGARITHMIC (ln r), hardness HARDNESS, dabs per radius
// DABS_PER_ACTUAL_RADIUS, random radius RADIUS_BY_RANDOM (ln(1 + value / r)),
// scatter OFFSET_BY_RANDOM, stroke jitter TRACKING_NOISE, colour COLOR_H/S/V.
// Every base value and curve is recorded as given and read back as given;
// the settings and curves without a counterpart drive nothing.
//
// The pressure and random curves of radius, flow and scatter say what the
// setting loses at no pressure (or random 0), as a fraction; libmypaint adds
// a curve to its setting, so they go over as that loss: −y × base for flow
// and scatter, ln(max(0.01, 1 − loss)) sampled at five pressures for the
// logarithmic radius.
//
//   mypaintbridge::Engine engine;
//   engine.setBaseValueOfID(3, 10.5f); // RADIUS_LOGARITHMIC = ln 10.5

#include "paint/ZVBrushEngine.h"

#include <mypaint-surface.h>

#include <map>
#include <utility>
#include <vector>

struct MyPaintBrush;

namespace mypaintbridge {

// libmypaint's surface over ours; the engine's dab and colour calls come
// straight through (its aspect ratio, dab angle, lock alpha and colorize are
// not ours), and its atomic calls do nothing.
struct SurfaceAdapter {
    MyPaintSurface base{};
    ZVBrushEngineSurface* target = nullptr;

    explicit SurfaceAdapter(ZVBrushEngineSurface* surface);

    static int drawDab(MyPaintSurface* self, float x, float y, float radius, float red, float green, float blue,
                       float opaque, float hardness, float alphaEraser, float aspectRatio, float angle,
                       float lockAlpha, float colorize);
    static void getColor(MyPaintSurface* self, float x, float y, float radius, float* red, float* green,
                         float* blue, float* alpha);
};

class Engine final : public ZVBrushEngine {
public:
    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // libmypaint's whole state vector.
    static int brushStatesCount();

    // The libmypaint brush, for reading back what the bridge gave it.
    MyPaintBrush* handle() const { return m_brush; }

    void setBaseValueOfID(int setting, float value) override;
    float getBaseValueOfID(int setting) const override;
    void setMappingNumberOfID(int setting, int input, int number) override;
    void setMappingPointOfID(int setting, int input, int index, MappingPoint xy) override;
    int statesCount() const override { return brushStatesCount(); }
    void setStateOfID(int state, float value) override;
    float getStateOfID(int state) const override;
    void newStroke() override;
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override;
    double getActualRadius() const override;
    std::unique_ptr<ZVBrushEngine> copy() const override;

private:
    void applyBaseValue(int setting);
    void applyMapping(int setting, int input);

    MyPaintBrush* m_brush;
    std::map<int, float> m_baseValues;
    std::map<std::pair<int, int>, std::vector<MappingPoint>> m_mappings;
};

} // namespace mypaintbridge
