/*
 * Looks the image up by name on the first call and remembers that it did, so even a null result is
 * not looked up again.
 */
#include "controls/UmbraImageSlot.h"

#include "controls/UmbraImages.h"

const QImage& UmbraImageSlot::image() const
{
    if (!m_loaded) {
        m_image = UmbraImages::imageNamed(m_name);
        m_loaded = true;
    }
    return m_image;
}

QSizeF UmbraImageSlot::size() const
{
    const QImage& loaded = image();
    if (loaded.isNull())
        return {0, 0};
    return loaded.deviceIndependentSize();
}
