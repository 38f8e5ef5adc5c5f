/*
 * Shrinks the font until the text fits, lays the text out once to find where each character falls,
 * then builds one sublayer per character with staggered animations. display runs the steps in that
 * order because the layout and the layers take the font that fitString settled on. stringWidth
 * measures without shaping too, so its widths agree with the layout.
 */
#include "app/ZVFlyInTextLayer.h"

#include "controls/ZVBezierEvaluator.h"
#include "controls/ZVExponentialDecayEvaluator.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace {

QFont withoutLigatures(QFont font)
{
    // Without shaping features: no ligatures, each character stands alone.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Up to a whole number, then up to an even one.
double evenCeiling(double value)
{
    // 7.2 gives 8, and 8.1 gives 9 and then 10. Half of the result is a whole number, which
    // display uses for the centre of a character.
    double whole = std::ceil(value);
    if (std::fmod(whole, 2.0) != 0)
        whole += 1;
    return whole;
}

} // namespace

double ZVFlyInTextLayer::stringWidth() const
{
    QFontMetricsF metrics(withoutLigatures(stringFont));
    double widest = 0;
    for (const QString& line : string.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void ZVFlyInTextLayer::fitString()
{
    if (string.contains(QLatin1Char('\n')))
        return;
    // A layer with no width fits no text: it is left alone.
    if (bounds.width() <= 0 || stringWidth() <= bounds.width())
        return;
    const QFont initial = stringFont;
    // A font set in pixels reports a point size of -1, so the first step is already below the
    // minimum and the font stays unchanged.
    const float initialSize = float(initial.pointSizeF());
    for (int k = 1;; ++k) {
        // Each step is taken from the initial size, not from the previous step: 20 is tried at
        // 19.8, then 19.6.
        const float size = (1.0f - 0.01f * float(k)) * initialSize;
        if (size < MinimumFontSize) {
            break;
        }
        stringFont = initial;
        stringFont.setPointSizeF(size);
        if (stringWidth() <= bounds.width())
            break;
    }
}

void ZVFlyInTextLayer::display()
{
    fitString();
    if (string.isEmpty())
        return;

    const QFont font = withoutLigatures(stringFont);
    QTextLayout layout(string, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(bounds.width(), 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (y > bounds.height() && bounds.height() > 0)
            break;
    }
    layout.endLayout();

    const qsizetype n = string.size();
    const double g = masterDuration / 2.5;
    // The text is not empty here, so n is at least 1. With a duration of 2.5 and 4 characters, g
    // is 1 and step is 0.5: the last character begins at 1.5 and ends at 2.5.
    const double step = (masterDuration - g / 2) / double(n);
    const ZVExponentialDecayEvaluator decay(6);
    const ZVBezierEvaluator ease(1.0 / 6.0, 1.0 / 3.0);
    QFontMetricsF metrics(font);
    for (qsizetype i = 0; i < n; ++i) {
        auto character = std::make_unique<ZVWelcomeLayer>();
        character->setOpacity(0);
        character->text = string.mid(i, 1);
        character->font = font;
        character->textColor = stringColor;
        character->shadowOpacity = shadowOpacity;
        character->shadowOffset = shadowOffset;
        character->shadowRadius = shadowRadius;

        // The glyph's box in the laid-out text, whose y grows downwards.
        QRectF box;
        const QTextLine line = layout.lineForTextPosition(int(i));
        if (line.isValid()) {
            const double x = line.cursorToX(int(i));
            const double next = line.cursorToX(int(i + 1));
            // The smaller edge is taken as the left one because in right-to-left text the next
            // cursor position lies to the left.
            box = QRectF(std::min(x, next), line.y(), std::abs(next - x), line.height());
        }
        const double width = evenCeiling(box.width());
        const double height = evenCeiling(box.height());
        character->bounds = QSizeF(width, height);
        character->position = QPointF(box.x() + width / 2, -(box.y() + height / 2));

        const double begin = masterDelay + double(i) * step;
        character->addAnimation(QStringLiteral("scaleAnimation"),
                                {"transform.scale", 10.0, 1.0, &decay, 30, begin, g, false, true});
        character->addAnimation(QStringLiteral("opacity"), {"opacity", 0.06, 1.0, &ease, 30, begin, g, true, false});
        addSublayer(std::move(character));
    }
}
