/*
 * Default bodies that a concrete transform must override: each one asserts when reached, and the
 * three getters then return 0, so that a caller still gets a defined number if execution goes on.
 */
#include "transform/ZVTransformOperationNonInteractive.h"

#include "platform/Log.h"

void ZVTransformOperationNonInteractive::performTransformation()
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
}

double ZVTransformOperationNonInteractive::currentWidth() const
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return 0;
}

double ZVTransformOperationNonInteractive::currentHeight() const
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return 0;
}

double ZVTransformOperationNonInteractive::currentAngle() const
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return 0;
}
