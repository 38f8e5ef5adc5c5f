#pragma once

// A motion curve: the progress of a motion at a time fraction t from 0 to 1.
// Custom key-frame animations take their values from one of these.
class ZVEvaluate {
public:
    virtual ~ZVEvaluate() = default;
    virtual double evaluateAt(double t) const = 0;
};
