/*
 * Compares the origin before and after the base class sets it, and gives the delegate the old one
 * only if they differ.
 */
#include "tools/IMSelectionMoveLayerMask.h"

#include "tools/ZVSelectionController.h"

void IMSelectionMoveLayerMask::setLayerOrigin(platform::Point origin)
{
    const platform::Point oldOrigin = layerOrigin();
    IMSelectionLayer::setLayerOrigin(origin);
    if (layerOrigin() != oldOrigin && m_delegate)
        m_delegate->_didChangeOriginOfSelectionContentMoveLayerMask(*this, oldOrigin);
}
