/*
 * Draws a horizontal bar as a three-part track with a three-part fill over it. The artwork is
 * shared by all bars and loaded once by awakeFromNib(), which has to run before anything is
 * painted. On each paint, fillLayout() turns value and maximum into widths, and paintEvent()
 * places the pieces by them. Setting a value only stores it, so the caller has to ask for a
 * repaint.
 */
#include "controls/UmbraThreadlessProgressIndicator.h"

#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct Images {
    UmbraImageSlot left{QStringLiteral("leftprogress")};
    UmbraImageSlot middle{QStringLiteral("middleprogress")};
    UmbraImageSlot right{QStringLiteral("rightprogress")};
    UmbraImageSlot leftFill{QStringLiteral("leftprogressfill")};
    UmbraImageSlot middleFill{QStringLiteral("middleprogressfill")};
    UmbraImageSlot rightFill{QStringLiteral("rightprogressfill")};
};

// The slots are built on the first call and then shared by all indicators.
Images& images()
{
    static Images pieces;
    return pieces;
}

// Set after all six slots have been asked for their image, and never cleared; paintEvent() draws
// nothing while it is false.
bool g_imagesLoaded = false;

} // namespace

UmbraThreadlessProgressIndicator::UmbraThreadlessProgressIndicator(QWidget* parent) : QWidget(parent) {}

void UmbraThreadlessProgressIndicator::awakeFromNib()
{
    if (g_imagesLoaded)
        return;
    // Registration comes before the first image request below.
    ZVControlArtwork::registerImages();
    Images& pieces = images();
    for (const UmbraImageSlot* slot :
        {&pieces.left, &pieces.middle, &pieces.right, &pieces.leftFill, &pieces.middleFill, &pieces.rightFill})
        slot->image();
    g_imagesLoaded = true;
}

// With value 50 of 100, a width of 200 and end fills 5 wide, filled is 100, the left piece shows
// 5, the middle is 100 - 1 - 5 - 5 = 89 and the right stays 0. At value 100, filled is 200, the
// middle is 189 and the right shows min(11, 5) = 5.
UmbraThreadlessProgressIndicator::FillLayout UmbraThreadlessProgressIndicator::fillLayout(
    double value, double maxValue, double width, double leftFillWidth, double rightFillWidth)
{
    FillLayout layout;
    // A zero maximum gives no finite fill; absurd values are held to a range
    // an integer can carry (a value above the maximum is not clamped otherwise).
    const float ratio = static_cast<float>(value * width / maxValue);
    // 0 / 0 gives NaN and 5 / 0 gives infinity; both return the empty layout, so a bar whose
    // maximum was never set shows just its track.
    if (!std::isfinite(ratio))
        return layout;
    layout.filled = static_cast<int>(std::lround(std::clamp(ratio, -1.0e9f, 1.0e9f)));
    if (layout.filled <= 0)
        return layout;

    layout.leftShown = std::min<double>(layout.filled, leftFillWidth);
    if (layout.filled <= leftFillWidth)
        return layout;

    // Held at 0 when the fill is longer than the left piece but too short for both ends.
    layout.middleWidth = std::max(0.0, std::trunc(layout.filled - 1 - leftFillWidth - rightFillWidth));
    // The right end appears only once the fill reaches into the last rightFillWidth points of the
    // bar.
    if (layout.filled <= width - rightFillWidth)
        return layout;
    layout.rightShown = std::trunc(std::min(layout.filled - layout.middleWidth, rightFillWidth));
    return layout;
}

void UmbraThreadlessProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!g_imagesLoaded)
        return;
    const Images& pieces = images();
    QPainter painter(this);
    const double w = width();
    const double h = height();
    // Pieces are placed from the bottom edge up, as the bar's artwork expects.
    const auto fromBottom = [h](double y, double pieceHeight) { return h - y - pieceHeight; };

    painter.drawImage(QPointF(0, fromBottom(0, pieces.left.height())), pieces.left.image());
    painter.drawImage(QRectF(pieces.left.width(), fromBottom(0, pieces.middle.height()),
                          w - pieces.left.width() - pieces.right.width(), pieces.middle.height()),
        pieces.middle.image());
    painter.drawImage(QPointF(w - pieces.right.width(), fromBottom(0, pieces.right.height())), pieces.right.image());

    const FillLayout layout = fillLayout(m_value, m_maxValue, w, pieces.leftFill.width(), pieces.rightFill.width());
    if (layout.filled <= 0)
        return;
    const QImage& leftFill = pieces.leftFill.image();
    // The source rectangle is in image pixels while the target is in points, hence the device
    // pixel ratio: 3 points at ratio 2 take 6 pixels. The piece is cut off, not squeezed.
    painter.drawImage(QRectF(1, fromBottom(1, pieces.leftFill.height()), layout.leftShown, pieces.leftFill.height()),
        leftFill, QRectF(0, 0, layout.leftShown * leftFill.devicePixelRatio(), leftFill.height()));
    if (layout.middleWidth > 0) {
        painter.drawImage(QRectF(pieces.leftFill.width() + 1, fromBottom(1, pieces.middleFill.height()),
                              layout.middleWidth, pieces.middleFill.height()),
            pieces.middleFill.image());
    }
    if (layout.rightShown > 0) {
        const QImage& rightFill = pieces.rightFill.image();
        painter.drawImage(QRectF(w - pieces.rightFill.width() - 1, fromBottom(1, pieces.rightFill.height()),
                              layout.rightShown, pieces.rightFill.height()),
            rightFill, QRectF(0, 0, layout.rightShown * rightFill.devicePixelRatio(), rightFill.height()));
    }
}
