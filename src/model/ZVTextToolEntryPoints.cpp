/*
 * Keeps one process-wide pointer to the text tool and answers with a default object while none is
 * installed.
 */
#include "model/ZVTextToolEntryPoints.h"

namespace {
ZVTextToolEntryPoints*& installedEntryPoints()
{
    static ZVTextToolEntryPoints* entryPoints = nullptr;
    return entryPoints;
}
} // namespace

ZVTextToolEntryPoints& ZVTextToolEntryPoints::installed()
{
    // The base class can be instantiated because each virtual method has a body.
    static ZVTextToolEntryPoints nothing;
    ZVTextToolEntryPoints* entryPoints = installedEntryPoints();
    return entryPoints ? *entryPoints : nothing;
}

void ZVTextToolEntryPoints::install(ZVTextToolEntryPoints* entryPoints) { installedEntryPoints() = entryPoints; }
