/*
 * Replaces the brush engine and its surface with doubles whose results follow from simple rules,
 * so a test can state them exactly. RecordingBrushEngine writes each setter, newStroke and
 * strokeTo call as text and also keeps the values, from which strokeTo draws one dab.
 * RecordingSurface stores such dabs, and RecordedDab is the form in which they are compared.
 */
#pragma once

// Test doubles for the brush engine: an engine that records every call in
// the brush's numbers, and a surface that records every dab.

#include "paint/ZVBrushEngine.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

// Equality is exact in all nine numbers, with no tolerance, so it suits a replay of the same calls
// but not values computed in another way.
struct RecordedDab {
    double x, y, radius;
    float red, green, blue, opaque, hardness, alphaEraser;
    bool operator==(const RecordedDab&) const = default;
};

class RecordingSurface : public ZVBrushEngineSurface {
public:
    bool drawAtPoint(double x, double y, double radius, float red, float green, float blue, float opaque,
                     float hardness, float alphaEraser) override
    {
        dabs.push_back({x, y, radius, red, green, blue, opaque, hardness, alphaEraser});
        return true;
    }
    // The surface reads as fully transparent everywhere, whatever was drawn before.
    void getColorForPoint(double, double, double, float& red, float& green, float& blue, float& alpha) override
    {
        red = green = blue = alpha = 0;
    }

    std::vector<RecordedDab> dabs;
};

class RecordingBrushEngine : public ZVBrushEngine {
public:
    // Valid states are 0 to 20; other indexes make at() throw.
    static constexpr int recordedStates = 21;

    void setBaseValueOfID(int setting, float value) override
    {
        calls << QString("base %1 %2").arg(setting).arg(value);
        baseValues[setting] = value;
    }
    // A setting that was never given reads as 0, and asking for it adds no entry to baseValues.
    float getBaseValueOfID(int setting) const override
    {
        const auto found = baseValues.find(setting);
        return found == baseValues.end() ? 0 : found->second;
    }
    // Drops the earlier points and makes room for the given number of zero points. It has to come
    // before setMappingPointOfID, whose at() throws for an index beyond that number.
    void setMappingNumberOfID(int setting, int input, int number) override
    {
        calls << QString("mapping %1 %2 %3").arg(setting).arg(input).arg(number);
        mappings[{setting, input}].assign(std::size_t(number), {});
    }
    void setMappingPointOfID(int setting, int input, int index, MappingPoint xy) override
    {
        calls << QString("point %1 %2 %3 (%4, %5)").arg(setting).arg(input).arg(index).arg(xy.x).arg(xy.y);
        mappings[{setting, input}].at(std::size_t(index)) = xy;
    }
    int statesCount() const override { return recordedStates; }
    void setStateOfID(int state, float value) override
    {
        calls << QString("state %1 %2").arg(state).arg(value);
        states.at(std::size_t(state)) = value;
    }
    float getStateOfID(int state) const override { return states.at(std::size_t(state)); }
    void newStroke() override { calls << "newStroke"; }
    void strokeTo(double x, double y, float pressure, double dTime, ZVBrushEngineSurface& surface) override
    {
        calls << QString("strokeTo %1 %2 %3 %4").arg(x).arg(y).arg(pressure).arg(dTime);
        // One call gives exactly one dab, at the given point and built from base values alone.
        // Pressure and time appear in the call's text but don't alter the dab. The radius is
        // setting 3 as it stands.
        surface.drawAtPoint(x, y, getActualRadius(), getBaseValueOfID(19), getBaseValueOfID(20),
                            getBaseValueOfID(21), getBaseValueOfID(1), getBaseValueOfID(4), 1);
    }
    double getActualRadius() const override { return getBaseValueOfID(3); }
    // Values, mappings and states are copied, but the copy's list of calls starts empty, so it
    // shows only what was done to the copy.
    std::unique_ptr<ZVBrushEngine> copy() const override
    {
        auto copy = std::make_unique<RecordingBrushEngine>();
        copy->baseValues = baseValues;
        copy->mappings = mappings;
        copy->states = states;
        return copy;
    }

    // Returns a copy of the points, or an empty list when the pair was never set.
    std::vector<MappingPoint> mapping(int setting, int input) const
    {
        const auto found = mappings.find({setting, input});
        return found == mappings.end() ? std::vector<MappingPoint>() : found->second;
    }

    // Entries read like "base 3 2.5", in call order.
    QStringList calls;
    std::map<int, float> baseValues;
    std::map<std::pair<int, int>, std::vector<MappingPoint>> mappings;
    std::vector<float> states = std::vector<float>(recordedStates, 0.0f);
};
