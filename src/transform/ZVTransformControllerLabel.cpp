// The floating label near the pointer during a transform drag: the size
// while scaling, the offsets while moving, the angle while rotating.

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformOperationFree.h"
#include "transform/ZVTransformOperationPerspectiveGroup.h"

#include "controls/ZVInfoLabelsController.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/NumberFormatter.h"
#include "platform/UserDefaults.h"

#include <QCursor>

#include <cmath>

namespace {

struct UnitTitles {
    const char* full;
    const char* shortTitle;
};
// Indexed by unit number, so the order must match the rows filled by
// _free_recalculateDisplayValues and the cases of _free_pixelsValueForValue. The titles are the
// keys handed to ZVLocalizedString.
constexpr UnitTitles kUnitTitles[] = {{"pixels", "px"}, {"inches", "in"}, {"cm", "cm"},          {"mm", "mm"},
                                      {"points", "pt"}, {"picas", "pica"}, {"percent", "%"}, {"degree", "\u00B0"}};

// Guards the index into kUnitTitles; -1, meaning no unit, fails it and gets an empty title.
bool isUnit(qint64 unit) { return unit >= 0 && unit <= ZVTransformController::kDegreeUnit; }

qint64 unitOf(const QString& key)
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    // An invalid value means nothing was stored yet, which must be told apart from a stored 0,
    // since 0 is pixels.
    return value.isValid() ? value.toLongLong() : ZVTransformController::kPercentUnit;
}

} // namespace

void ZVTransformController::readUnitsDefaults()
{
    m_freeWidthUnit = unitOf(WidthUnitKey);
    m_freeHeightUnit = unitOf(HeightUnitKey);
}

// The unit is stored as given, without a range check; code that uses it as an index has to check
// it first.
void ZVTransformController::setFree_width_unit(qint64 unit)
{
    m_freeWidthUnit = unit;
    platform::UserDefaults::standardUserDefaults().setInteger(unit, WidthUnitKey);
}

void ZVTransformController::setFree_height_unit(qint64 unit)
{
    m_freeHeightUnit = unit;
    platform::UserDefaults::standardUserDefaults().setInteger(unit, HeightUnitKey);
}

QString ZVTransformController::_unitLocalizedFullTitle(qint64 unit)
{
    return isUnit(unit) ? ZVLocalizedString(kUnitTitles[unit].full) : QString();
}

QString ZVTransformController::_stringRepresentationOfUnit(qint64 unit)
{
    return isUnit(unit) ? ZVLocalizedString(kUnitTitles[unit].shortTitle) : QString();
}

QString ZVTransformController::_stringForValue(double value)
{
    // Built on the first call and shared by all later ones. With the rounding below, 2.125 becomes
    // 212.5, then 213, and shows as 2.13; -2.125 gives -2.13.
    static platform::NumberFormatter* const formatter = [] {
        auto* made = new platform::NumberFormatter;
        made->setLocalizesFormat(true);
        made->setHasThousandSeparators(false);
        made->setFormat(QStringLiteral("0.##"));
        return made;
    }();
    // Halves away from zero, on the value as a single-precision number; a
    // value that rounds to zero shows as 0, never -0.
    const double rounded = std::round(double(float(value)) * 100) / 100 + 0.0;
    // If the formatter yields no text, the plain number is shown instead.
    return formatter->stringForObjectValue(rounded).value_or(QString::number(rounded));
}

QString ZVTransformController::_stringForFieldValue(double value, qint64 unitsType)
{
    const QString number = _stringForValue(value);
    return unitsType == -1 ? number : QStringLiteral("%1 %2").arg(number, _stringRepresentationOfUnit(unitsType));
}

double ZVTransformController::dpiInInches() const
{
    const IMMagickWand* wand = magickWand();
    const float dpi = wand ? wand->getDPIinInches() : 0;
    // A missing wand and a zero, negative or NaN resolution all give 72, so callers can divide by
    // the result.
    return dpi > 0 ? double(dpi) : 72.0;
}

double ZVTransformController::_free_pixelsValueForValue(double value, qint64 inputUnits, double originalValue) const
{
    const double dpi = float(dpiInInches());
    switch (inputUnits) {
    case 1:
        return value * dpi;
    case 2:
        return value * dpi / 2.54;
    case 3:
        return value * dpi / 25.4;
    case 4:
        return value * dpi / 72;
    case 5:
        return value * dpi / 6;
    case kPercentUnit:
        return value / 100 * originalValue;
    default:
        return value;
    }
}

void ZVTransformController::_free_recalculateDisplayValues(double newPixelsWidth, double newPixelsHeight,
                                                           double newDegreesAngle, bool calcWidth, bool calcHeight,
                                                           bool calcAngle)
{
    const double dpi = float(dpiInInches());
    // Without an active operation the original size is zero, and the percent row then becomes 0.
    const QRectF original = m_activeOperation
        ? m_activeOperation->transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF()
        : QRectF();
    // One dimension: inches first, centimetres from inches, millimetres from
    // centimetres, points and picas from inches, percent from the pixels.
    const auto fill = [&](double pixels, double originalSize, double std::pair<double, double>::*member) {
        // The member pointer picks the half of each pair: first for width, second for height. The
        // order of the lines matters, because rows 2 to 5 are computed from rows filled just
        // before them.
        auto& values = m_freeTransformDisplayValues;
        values[0].*member = pixels;
        values[1].*member = pixels / dpi;
        values[2].*member = values[1].*member * 2.54;
        values[3].*member = values[2].*member * 10;
        values[4].*member = values[1].*member * 72;
        values[5].*member = values[1].*member * 6;
        // A box with no width or height would otherwise divide by zero here.
        values[6].*member = originalSize != 0 ? pixels / originalSize * 100 : 0;
    };
    if (calcWidth)
        fill(newPixelsWidth, original.width(), &std::pair<double, double>::first);
    if (calcHeight)
        fill(newPixelsHeight, original.height(), &std::pair<double, double>::second);
    // An infinite or NaN angle is dropped and the last good one stays on display.
    if (calcAngle && std::isfinite(newDegreesAngle))
        m_freeTransformDisplayValues[kDegreeUnit].first = displayAngle(newDegreesAngle);
}

double ZVTransformController::displayAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return degrees;
    // fmod keeps the sign of its argument, so -450 gives -90, which the next step lifts to 270 and
    // the last one returns as -90.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added; this brings it
    // back to 0.
    if (a >= 360)
        a -= 360;
    // Exactly 180 stays positive, and -180 arrives here as 180 too, so the half turn has a single
    // form.
    return a > 180 ? a - 360 : a;
}

QString ZVTransformController::infoLabelTextWithInfo(const QVariantMap& info) const
{
    const ZVTransformOperation* operation = m_activeOperation.get();
    if (!operation)
        return {};
    // The kind says which drag is running, while the tag says which transform it belongs to; the
    // label depends on both.
    const qint64 kind = operation->transformType();
    const int tag = operation->typeTag();
    const bool quadrilateral = tag == ZVTransformOperation::kTypeSkew || tag == ZVTransformOperation::kTypeDistort
        || tag == ZVTransformOperation::kTypePerspective;
    const auto* free = dynamic_cast<const ZVTransformOperationFree*>(operation);
    if (!free && !quadrilateral)
        return {};
    // Free and quadrilateral operations number their whole-box move differently, so each is
    // compared with its own constant.
    if (quadrilateral ? kind == ZVTransformOperationPerspectiveGroup::kWholeBoxDrag
                      : kind == ZVTransformOperationInteractive::kMoveDrag) {
        const QPointF offset = info.value(ZVTransformOperationFree::MoveOffsetPointKey).toPointF();
        const QChar delta(0x0394);
        // Both offsets are always shown in pixels, whatever units the size fields use.
        return ZVLocalizedString("%1X: %2, %1Y: %3")
            .arg(delta, _stringForFieldValue(offset.x(), 0), _stringForFieldValue(offset.y(), 0));
    }
    // For skew, distort and perspective the move is the one drag with a label.
    if (!free)
        return {};
    if (kind == ZVTransformOperationFree::kRotateDrag)
        return QStringLiteral("%1: %2").arg(ZVLocalizedString("Angle"),
                                            _stringForFieldValue(info.value(ZVTransformOperationFree::RotateAngleKey).toDouble(), kDegreeUnit));
    if ((kind >= 0 && kind <= 7) || (kind >= 9 && kind <= 12)) {
        // The display values the drag step has just recalculated.
        const auto& values = m_freeTransformDisplayValues;
        // Width and height may be in different units, so each picks its own row.
        const qint64 w = m_freeWidthUnit, h = m_freeHeightUnit;
        // Row 7 is kept out because its first member is the angle. With unit -1 the pixel size is
        // shown as a bare number.
        const double width = w >= 0 && w <= kPercentUnit ? values[w].first : values[0].first;
        const double height = h >= 0 && h <= kPercentUnit ? values[h].second : values[0].second;
        return ZVLocalizedString("%1: %2, %3: %4")
            .arg(ZVLocalizedString("W"), _stringForFieldValue(width, w), ZVLocalizedString("H"),
                 _stringForFieldValue(height, h));
    }
    return {};
}

void ZVTransformController::updateInfoLabelWithInfo(const QVariantMap& info)
{
    const QString text = infoLabelTextWithInfo(info);
    // Empty text leaves any label already on screen as it is; taking it down is the job of
    // hideInfoLabel.
    if (text.isEmpty())
        return;
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(QCursor::pos(), text, QPointF(10, 10), false, 0,
                                                                     false);
}

void ZVTransformController::hideInfoLabel()
{
    // Asks for an existing instance so that hiding does not create the labels controller just to
    // hide nothing.
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
}
