#pragma once

// Rotations of the box by a fixed angle about its centre: 180°, a quarter
// turn right (clockwise in y-up base coordinates) and a quarter turn left.
// The box keeps its width and height; the preview sees the angle.

#include "transform/ZVTransformOperationNonInteractive.h"

class ZVTransformOperationRotate : public ZVTransformOperationNonInteractive {
public:
    // Turns every point set by the angle about its own centre; set 0 stays at (0, 0).
    void performTransformation() override;
    // Of the box before the rotation.
    double currentWidth() const override;
    double currentHeight() const override;
    double currentAngle() const override { return _rotationAngle; }

protected:
    virtual double classAngle() const = 0;

    double _rotationAngle = 0;

private:
    // The platform's counter-clockwise rotation by `degrees` about the point.
    static ci::AffineTransform rotationAbout(platform::Point centre, double degrees);
    platform::Point unrotated(int place) const;
};

class ZVTransformOperationRotate180 final : public ZVTransformOperationRotate {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationRotate180"); }
    int typeTag() const override { return kTypeRotate180; }

protected:
    double classAngle() const override { return 180; }
};

class ZVTransformOperationRotate90Right final : public ZVTransformOperationRotate {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationRotate90Right"); }
    int typeTag() const override { return kTypeRotate90Right; }

protected:
    double classAngle() const override { return 90; }
};

class ZVTransformOperationRotate90Left final : public ZVTransformOperationRotate {
public:
    QString operationID() const override { return QStringLiteral("ZVTransformOperationRotate90Left"); }
    int typeTag() const override { return kTypeRotate90Left; }

protected:
    double classAngle() const override { return -90; }
};
