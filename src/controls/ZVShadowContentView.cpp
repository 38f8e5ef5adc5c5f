/*
 * Paints a shadow frame from eight images: shadowParts works out each rectangle from the present
 * size, and paintEvent draws the images in that order. The Shadow values index both the image
 * table and the array of parts, so all three must keep the same order.
 */
#include "controls/ZVShadowContentView.h"

#include "controls/UmbraImageSlot.h"

#include <QPainter>

namespace {

enum Shadow { LM, RM, RB, LB, MB, LT, RT, MT, ShadowCount };

const UmbraImageSlot& shadowImage(Shadow part)
{
    static const UmbraImageSlot images[ShadowCount] = {
        UmbraImageSlot(QStringLiteral("blkPanelLMSH")), UmbraImageSlot(QStringLiteral("blkPanelRMSH")),
        UmbraImageSlot(QStringLiteral("blkPanelRBSH")), UmbraImageSlot(QStringLiteral("blkPanelLBSH")),
        UmbraImageSlot(QStringLiteral("blkPanelMBSH")), UmbraImageSlot(QStringLiteral("blkPanelLTSH")),
        UmbraImageSlot(QStringLiteral("blkPanelRTSH")), UmbraImageSlot(QStringLiteral("blkPanelMTSH")),
    };
    return images[part];
}

} // namespace

ZVShadowContentView::ZVShadowContentView(QWidget* parent) : QWidget(parent) {}

std::array<std::pair<QString, QRectF>, 8> ZVShadowContentView::shadowParts() const
{
    const double w = width();
    const double h = height();
    const auto size = [](Shadow part) { return shadowImage(part).size(); };
    // The layout of an upward view, turned: a rectangle at y with height t
    // lands at h - y - t.
    const auto up = [h](double x, double y, double width, double height) { return QRectF(x, h - y - height, width, height); };
    return {{
        {shadowImage(LM).name(), up(8, 8, size(LM).width(), h - 24)},
        {shadowImage(RM).name(), up(w - 24, 16, size(RM).width(), h - 32)},
        {shadowImage(RB).name(), up(w - 40, 8, size(RB).width(), size(RB).height())},
        {shadowImage(LB).name(), up(8, 8, size(LB).width(), size(LB).height())},
        {shadowImage(MB).name(), up(24, 8, w - 60, size(MB).height())},
        {shadowImage(LT).name(), up(8, h - 44, size(LT).width(), size(LT).height())},
        {shadowImage(RT).name(), up(w - 24, h - 44, size(RT).width(), size(RT).height())},
        {shadowImage(MT).name(), up(24, h - 44, w - 48, size(MT).height())},
    }};
}

void ZVShadowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces pixels, alpha included, instead of blending them. Where parts overlap,
    // as LT does with LM, the later one wins and the shadow is not darkened twice.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const auto parts = shadowParts();
    for (int i = 0; i < ShadowCount; ++i) {
        const QRectF& destination = parts[i].second;
        // A small view leaves no room between the corners: at a width of 50 the MB part would be
        // -10 wide and is left out.
        if (destination.width() > 0 && destination.height() > 0)
            painter.drawImage(destination, shadowImage(Shadow(i)).image());
    }
}
