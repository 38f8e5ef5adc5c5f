/*
 * Gathers the registration of the transform's filters into one call and hands out one category
 * list, built on first request and returned by reference.
 */
#include "transform/ZVTransformFilters.h"

const QStringList& transformFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage",
                                        "CICategoryInterlaced", "CICategoryNonSquarePixels"};
    return categories;
}

void registerTransformFilters()
{
    registerZV_CF_AffineTransform();
    registerZV_CIF_LRotate();
    registerZV_CIF_TransformAffine();
    registerZV_CIF_TransformPerspective();
    registerZV_CIF_ApplyInvertedSelectionMask();
}
