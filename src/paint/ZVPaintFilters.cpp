#include "paint/ZVPaintFilters.h"

#include "paint/ZVStrokeFilter.h"

void registerPaintFilters()
{
    ci::registerFilterClass<ZVStrokeFilter>();
}
