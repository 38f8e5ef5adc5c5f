#pragma once

// What a painting brush asks of the brush engine, in the brush's own setting,
// input and state numbers (1 flow, 3 dab radius in pixels, 4 hardness, 6 dabs
// per radius, 8 random radius, 13 scatter, 18 stroke jitter, 19 to 21 paint
// colour; inputs 0 pressure, 3 random, 7 stroke speed). The engine calls the
// surface once a dab, synchronously, on the thread that moves the brush.
//
//   engine->setBaseValueOfID(3, 10.5f);
//   engine->setMappingNumberOfID(3, 0, 2);
//   engine->setMappingPointOfID(3, 0, 0, {0, 1});
//   engine->strokeTo(x, y, pressure, dTime, surface);

#include <memory>

// The dab target the engine draws into.
class ZVBrushEngineSurface {
public:
    virtual ~ZVBrushEngineSurface() = default;

    // Centre in surface pixels; colour 0 to 1, not premultiplied. Answers
    // whether it drew.
    virtual bool drawAtPoint(double x, double y, double radius, float red, float green, float blue, float opaque,
                             float hardness, float alphaEraser) = 0;
    virtual void getColorForPoint(double x, double y, double radius, float& red, float& green, float& blue,
                                  float& alpha) = 0;
};

class ZVBrushEngine {
public:
    struct MappingPoint {
        double x = 0;
        double y = 0;
        bool operator==(const MappingPoint&) const = default;
    };

    virtual ~ZVBrushEngine() = default;

    // Base values stay until set again.
    virtual void setBaseValueOfID(int setting, float value) = 0;
    virtual float getBaseValueOfID(int setting) const = 0;

    // A count of 0 switches the mapping off.
    virtual void setMappingNumberOfID(int setting, int input, int number) = 0;
    virtual void setMappingPointOfID(int setting, int input, int index, MappingPoint xy) = 0;

    // Writing back a stored set of states 0 to statesCount() − 1 returns the
    // engine to where an earlier stroke ended.
    virtual int statesCount() const = 0;
    virtual void setStateOfID(int state, float value) = 0;
    virtual float getStateOfID(int state) const = 0;

    virtual void newStroke() = 0;
    virtual void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) = 0;
    // The radius in pixels of the next dab, consistent with setting 3.
    virtual double getActualRadius() const = 0;

    // An independent engine with the same base values, mappings and states.
    virtual std::unique_ptr<ZVBrushEngine> copy() const = 0;
};
