#pragma once

// ZVTransformOperationNonInteractive: a transform without interaction. The
// controller makes it over the layers' box, tells it performTransformation,
// which only moves the control points, and bakes the result at once. The
// rotate and flip families answer the affine information the preview reads.

#include "transform/ZVTransformOperation.h"

class ZVTransformOperationNonInteractive : public ZVTransformOperation, public ZVTransformAffineInfoProtocol {
public:
    virtual void performTransformation();
    double currentWidth() const override;
    double currentHeight() const override;
    double currentAngle() const override;
    bool isInteractive() const override { return false; }
};
