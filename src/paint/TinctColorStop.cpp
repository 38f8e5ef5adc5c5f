/*
 * Stores a stop's colour twice, as a colour object and as four numbers, and tells observers when
 * the colour or position really changes. setAlpha, initWithColor and initWithCoder all go through
 * setColor, which keeps the two forms in step. The setters compare old and new state first and
 * then notify, so observers see the new value already in place.
 */
#include "paint/TinctColorStop.h"

#include <QColor>

#include <algorithm>

namespace {

const QString kPositionKey = QStringLiteral("position");
const QString kColorKey = QStringLiteral("color");

QVariant colorValue(const ZVColor::Pointer& color)
{
    return color ? QVariant(color->NSColorRepresentation()) : QVariant();
}

} // namespace

// Two missing colours do not count as equal, so a stop without a colour is not isEqual even to
// itself. The comparison is exact, with no tolerance.
bool TinctColorsAreEqual(const ZVColor* first, const ZVColor* second)
{
    if (!first || !second)
        return false;
    return first->red() == second->red() && first->green() == second->green() && first->blue() == second->blue()
        && first->alpha() == second->alpha();
}

TinctColorStop::Pointer TinctColorStop::initWithColor(const ZVColor::Pointer& color, float position)
{
    auto stop = std::make_shared<TinctColorStop>();
    // Assigned directly because setPosition would clamp: 1.5 stays 1.5 here.
    stop->m_position = TinctFiniteOrZero(position);
    stop->setColor(color);
    return stop;
}

TinctColorStop::Pointer TinctColorStop::initWithCoder(const TesselPlistKeyValueCoding& coder)
{
    auto stop = std::make_shared<TinctColorStop>();
    // Decoded positions do go through the clamp, so a stored 1.5 becomes 1.
    stop->setPosition(coder.decodeFloatForKey(kPositionKey));
    const QVariant color = coder.decodeObjectForKey(kColorKey);
    // Under "color" there may be an image, text or a null object; the type check leaves the stop
    // without a colour then.
    if (color.typeId() == qMetaTypeId<ZVColor::Pointer>())
        stop->setColor(color.value<ZVColor::Pointer>());
    return stop;
}

TinctColorStop::Pointer TinctColorStop::copy() const
{
    // Passing through initWithColor preserves a position outside 0 to 1. Registered observers are
    // not carried over.
    return initWithColor(m_color, m_position);
}

void TinctColorStop::setColor(const ZVColor::Pointer& color)
{
    const ZVColor::Pointer oldColor = m_color;
    if (!color) {
        m_color = nullptr;
    } else {
        const QColor rgb = color->NSColorRepresentation().toRgb();
        m_color = ZVColor::colorWithNSColor(rgb);
        m_components = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    }
    // The second condition handles null to null, which TinctColorsAreEqual reports as unequal
    // although nothing changed.
    if (!TinctColorsAreEqual(oldColor.get(), m_color.get()) && (oldColor || m_color))
        colorChanged(oldColor);
}

void TinctColorStop::setAlpha(float alpha)
{
    const ZVColor::Pointer current = color();
    if (!current)
        return;
    QColor changed = current->NSColorRepresentation();
    // An alpha of 1.5 becomes 1 and NaN becomes 0; setColor then refreshes the cached components
    // and notifies.
    changed.setAlphaF(std::clamp(TinctFiniteOrZero(alpha), 0.0f, 1.0f));
    setColor(ZVColor::colorWithNSColor(changed));
}

void TinctColorStop::setPosition(float position)
{
    const float oldPosition = m_position;
    m_position = std::clamp(TinctFiniteOrZero(position), 0.0f, 1.0f);
    // Compared after clamping: moving a stop from 1 to 1.5 notifies nobody.
    if (m_position != oldPosition)
        positionChanged(oldPosition);
}

// Any stop is at least of this base class. Subclasses can override this to narrow what isEqual
// accepts.
bool TinctColorStop::isKindOfClassOf(const TinctColorStop&) const
{
    return true;
}

bool TinctColorStop::isEqual(const TinctColorStop* other) const
{
    if (!other || !isKindOfClassOf(*other))
        return false;
    if (other->position() != m_position)
        return false;
    const ZVColor::Pointer own = color();
    const ZVColor::Pointer theirs = other->color();
    return TinctColorsAreEqual(own.get(), theirs.get());
}

void TinctColorStop::encodeWithCoder(TesselPlistKeyValueCoding& coder) const
{
    coder.encodeFloat(m_position, kPositionKey);
    if (m_color)
        coder.encodeObject(QVariant::fromValue(m_color), kColorKey);
}

QString TinctColorStop::styleScript() const
{
    const ZVColor::Pointer stopColor = color();
    return QStringLiteral("(stop %1 %2)")
        .arg(double(m_position), 0, 'f', 1)
        .arg(stopColor ? stopColor->description() : QStringLiteral("(null)"));
}

void TinctColorStop::positionChanged(float oldPosition)
{
    m_observers.notify(this, PositionProperty, oldPosition, m_position);
}

void TinctColorStop::colorChanged(const ZVColor::Pointer& oldColor)
{
    m_observers.notify(this, ColorProperty, colorValue(oldColor), colorValue(color()));
}
