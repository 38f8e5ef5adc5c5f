/*
 * Turns vectors and colours into text, reads vectors back from text, and gives a filter input's
 * held value as the type the caller asks for. The conversions look only at the kind held and never
 * fail: a mismatch yields a default, so a caller that must tell a stored 0 from a missing number
 * checks the kind first. Text is not parsed on the way to a number or vector.
 */
#include "ci/Value.h"

#include <QStringList>

namespace ci {

QString Vector::stringRepresentation() const
{
    // Twelve significant digits: 1/3 becomes 0.333333333333, so reading the text back can give a
    // slightly different vector.
    QStringList parts;
    for (double v : values_)
        parts << QString::number(v, 'g', 12);
    return "[" + parts.join(' ') + "]";
}

Vector Vector::fromString(const QString& text)
{
    QString body = text.trimmed();
    // Each bracket is optional by itself, so "[10 20" reads like "10 20".
    if (body.startsWith(u'['))
        body.remove(0, 1);
    if (body.endsWith(u']'))
        body.chop(1);
    std::vector<double> values;
    for (const QString& word : body.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = word.toDouble(&ok);
        // Keeps what came before: "10 20 x 30" gives (10, 20), and text with no leading number an
        // empty vector.
        if (!ok)
            break;
        values.push_back(v);
    }
    return Vector(std::move(values));
}

QString Color::stringRepresentation() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(red_, 0, 'g', 12)
        .arg(green_, 0, 'g', 12)
        .arg(blue_, 0, 'g', 12)
        .arg(alpha_, 0, 'g', 12);
}

bool Value::isNull() const
{
    if (kind() == Kind::None)
        return true;
    if (const auto* image = std::get_if<ci::Image>(&value_))
        return image->isNull();
    // The number 0, an empty string and an empty vector all count as values.
    return false;
}

double Value::toNumber(double fallback) const
{
    if (const auto* number = std::get_if<double>(&value_))
        return *number;
    return fallback;
}

ci::Vector Value::toVector() const
{
    if (const auto* vector = std::get_if<ci::Vector>(&value_))
        return *vector;
    if (const auto* number = std::get_if<double>(&value_))
        return ci::Vector(*number);
    return {};
}

ci::Color Value::toColor() const
{
    if (const auto* color = std::get_if<ci::Color>(&value_))
        return *color;
    if (const auto* vector = std::get_if<ci::Vector>(&value_)) {
        // (1, 0.5, 0) becomes opaque; components past the fourth are ignored.
        if (vector->count() >= 3)
            return {vector->X(), vector->Y(), vector->Z(), vector->count() >= 4 ? vector->W() : 1.0};
    }
    return ci::Color::clear();
}

ci::Image Value::toImage() const
{
    if (const auto* image = std::get_if<ci::Image>(&value_))
        return *image;
    return {};
}

AffineTransform Value::toTransform() const
{
    if (const auto* transform = std::get_if<AffineTransform>(&value_))
        return *transform;
    if (const auto* vector = std::get_if<ci::Vector>(&value_)) {
        // Exactly six, since missing components read as 0 and would collapse the image instead of
        // leaving it in place.
        if (vector->count() == 6)
            return vector->toTransform();
    }
    return {};
}

QString Value::toString() const
{
    if (const auto* string = std::get_if<QString>(&value_))
        return *string;
    return {};
}

std::shared_ptr<ci::Filter> Value::toFilter() const
{
    // The caller shares the held filter, so changes made through the result show here too.
    if (const auto* filter = std::get_if<std::shared_ptr<ci::Filter>>(&value_))
        return *filter;
    return {};
}

} // namespace ci
