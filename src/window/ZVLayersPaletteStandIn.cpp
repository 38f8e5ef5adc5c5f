#include "window/ZVLayersPaletteStandIn.h"

ZVLayersPaletteStandIn& ZVLayersPaletteStandIn::sharedInstance()
{
    static ZVLayersPaletteStandIn shared;
    return shared;
}

QWidget* ZVLayersPaletteStandIn::window()
{
    ++m_windowRequests;
    return nullptr;
}
