#include "controls/ZVColorWell.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"

#include <QPainter>

#include <mutex>

namespace {

// A dark rounded plate with a recessed slot for the colour strip; the
// pressed plate is lighter, with a bright rim.
void drawMiniWell(QPainter& painter, const QSize& size, bool pressed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(1.0, pressed ? 0.75 : 0.3), 1.0));
    painter.setBrush(UmbraStyle::calibratedWhite(pressed ? 0.32 : 0.16, 0.95));
    painter.drawRoundedRect(plate, 4, 4);
    // The slot around the colour strip (7, 8, 22, 6 y-up: 7, 8 from the top here).
    const QRectF slot(5.5, size.height() - 8.0 - 6.0 - 2.0 + 0.5, 25, 9);
    painter.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.6), 1.0));
    painter.setBrush(UmbraStyle::calibratedWhite(0.05, 1.0));
    painter.drawRect(slot);
}

} // namespace

ZVColorWell::ZVColorWell(QWidget* parent) : ZVPlatformColorWell(parent)
{
    registerImages();
    resize(kWidth, kHeight);
    // The palettes controller names the palette by a stable copy of its name.
    m_paletteObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ZVPaletteWillCloseNotification"), nullptr, [this](const platform::Notification& n) {
            const auto* name = static_cast<const QString*>(n.object);
            if (name && *name == ColorPaletteName)
                deactivateIfNeeded();
        });
}

ZVColorWell::~ZVColorWell() { platform::NotificationCenter::defaultCenter().removeObserver(m_paletteObserver); }

void ZVColorWell::registerImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QSize size(kWidth, kHeight);
        UmbraImages::registerImage(QStringLiteral("ColorWellMini_N"), size,
                                   [](QPainter& p, const QSize& s) { drawMiniWell(p, s, false); });
        UmbraImages::registerImage(QStringLiteral("ColorWellMini_P"), size,
                                   [](QPainter& p, const QSize& s) { drawMiniWell(p, s, true); });
    });
}

QImage ZVColorWell::borderNormalImage()
{
    registerImages();
    return UmbraImages::imageNamed(QStringLiteral("ColorWellMini_N"));
}

QImage ZVColorWell::borderPressedImage()
{
    registerImages();
    return UmbraImages::imageNamed(QStringLiteral("ColorWellMini_P"));
}

// The platform well's activation shows the colour palette.
void ZVColorWell::activate(bool exclusive)
{
    setIgnoresAlpha(true);
    ZVPlatformColorWell::activate(exclusive);
}

void ZVColorWell::deactivateIfNeeded()
{
    if (isActive())
        deactivate();
}

void ZVColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawArtAndColor(painter, isActive() ? borderPressedImage() : borderNormalImage(), colorRect());
}
