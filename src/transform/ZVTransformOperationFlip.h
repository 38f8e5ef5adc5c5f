#pragma once

// Flips of the box: places exchange across the vertical or horizontal
// middle, so the box stays where it is with a negative width or height,
// which the preview turns into a mirrored layer.

#include "transform/ZVTransformOperationNonInteractive.h"

#include <utility>
#include <vector>

class ZVTransformOperationFlip : public ZVTransformOperationNonInteractive {
public:
    void performTransformation() override;
    // Signed: x of place 6 less x of place 0, y of place 2 less y of place 0.
    double currentWidth() const override;
    double currentHeight() const override;
    double currentAngle() const override { return 0; }

protected:
    virtual std::vector<std::pair<int, int>> exchangedPlaces() const = 0;
};

class ZVTransformOperationFlipHorizontal final : public ZVTransformOperationFlip {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationFlipHorizontal"); }
    int typeTag() const override { return kTypeFlipHorizontal; }

protected:
    std::vector<std::pair<int, int>> exchangedPlaces() const override { return {{0, 6}, {1, 5}, {2, 4}}; }
};

class ZVTransformOperationFlipVertical final : public ZVTransformOperationFlip {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationFlipVertical"); }
    int typeTag() const override { return kTypeFlipVertical; }

protected:
    std::vector<std::pair<int, int>> exchangedPlaces() const override { return {{0, 2}, {7, 3}, {6, 4}}; }
};
