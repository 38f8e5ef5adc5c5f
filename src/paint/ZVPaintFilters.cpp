/*
 * Registers the stroke, the fill and the three gradient filters with the engine in a single call.
 */
#include "paint/ZVPaintFilters.h"

#include "paint/ZVFillFilter.h"
#include "paint/ZVGradientFilter.h"
#include "paint/ZVStrokeFilter.h"

void registerPaintFilters()
{
    ci::registerFilterClass<ZVStrokeFilter>();
    ZVFillFilter::initialize();
    ZVGradientFilterLinear::registerFilter();
    ZVGradientFilterRadius::registerFilter();
    ZVGradientFilterSwept::registerFilter();
}
