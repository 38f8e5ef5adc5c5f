/*
 * Builds text fields in code, including read-only captions whose fixed width is measured from
 * their string.
 */
#include "transform/ZVTransformTextField.h"

#include <QFontMetrics>

#include <cmath>

ZVTransformTextField::ZVTransformTextField(QWidget* parent)
    : UmbraTextField(parent)
{
    setDrawsBackground(false);
}

ZVTransformTextField* ZVTransformTextField::captionWithString(const QString& string, QWidget* parent)
{
    auto* caption = new ZVTransformTextField(parent);
    caption->setBezeled(false);
    caption->setEditable(false);
    caption->setSelectable(false);
    caption->awakeFromNib();
    caption->setStringValue(string);
    // Room for the line edit's own margins and the shadow's blur each side.
    const int margins = 2 * 2 + 2 * 3;
    // Rounding up keeps a fractional advance from being cut short: 40.2 becomes 41, plus 10 of
    // margins, 51.
    caption->setFixedWidth(int(std::ceil(QFontMetricsF(fieldFont()).horizontalAdvance(string))) + margins);
    return caption;
}
