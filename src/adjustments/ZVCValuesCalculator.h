#pragma once

// ZVCValuesCalculator: four curves (0 composite, 1 red, 2 green, 3 blue)
// held without any view, for the Color Balance palette, which hands it the
// points of its curves and filters with the values image it answers:
//
//   ZVCValuesCalculator& calculator = ZVCValuesCalculator::sharedInstance();
//   calculator.resetCalculator();
//   calculator.setPoints(points, count, ZVCurveRed);
//   ci::Image ramp = calculator.valuesImageForColorSpace(workingSpace, false);
//
// One per process, main thread only, used by one palette at a time.

#include "adjustments/ZVCurveRoutines.h"

#include "ci/ColorSpace.h"
#include "platform/Geometry.h"

class ZVCValuesCalculator {
public:
    // Created on the first call with no points: reset it or set every
    // channel's points before asking for values.
    static ZVCValuesCalculator& sharedInstance();

    // Every channel back to (0, 0), (255, 255), recalculated in channel order.
    void resetCalculator();
    // A single-precision copy of the points (x strictly increasing, or the
    // two-point step of the same x; at least two), then the channel
    // recalculated. Anything else is a programming error and changes nothing.
    void setPoints(const platform::Point* points, int pointsCount, int channel);
    // A new values image in the float form from the four tables. Engine
    // images carry no colour-space tag and are read in the working space of
    // whatever renders them, which is what the document's working space asks
    // for; whether it is for OK or a preview does not change it either.
    ci::Image valuesImageForColorSpace(const ci::ColorSpace& colorSpace, bool forOKAction) const;

    const ZVCurveChannel& channel(int number) const { return m_channels.at(std::size_t(number)); }

private:
    ZVCValuesCalculator();

    ZVCurveChannels m_channels;
};
