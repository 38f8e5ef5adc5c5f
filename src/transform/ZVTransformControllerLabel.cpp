// The floating label near the pointer during a transform drag: the size
// while scaling, the offsets while moving, the angle while rotating.

#include "transform/ZVTransformController.h"

#include "transform/ZVTransformOperationFree.h"

#include "controls/ZVInfoLabelsController.h"
#include "platform/LocalizedString.h"
#include "platform/NumberFormatter.h"
#include "platform/UserDefaults.h"

#include <QCursor>

#include <cmath>

namespace {

const QString kWidthUnitKey = QStringLiteral("kFreeTransformUnitValueKey_Width");
const QString kHeightUnitKey = QStringLiteral("kFreeTransformUnitValueKey_Height");
constexpr int kPercentUnit = 6;

int unitOf(const QString& key)
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    return value.isValid() ? value.toInt() : kPercentUnit;
}

// Pixels in a unit, at 72 pixels an inch; percent of the size at the start.
double inUnit(double pixels, double original, int unit)
{
    switch (unit) {
    case 1:
        return pixels / 72;
    case 2:
        return pixels / 72 * 2.54;
    case 3:
        return pixels / 72 * 25.4;
    case 4:
        return pixels;
    case 5:
        return pixels / 12;
    case kPercentUnit:
        return original != 0 ? pixels / original * 100 : 0;
    default:
        return pixels;
    }
}

} // namespace

QString ZVTransformController::_stringForFieldValue(double value, int unitsType)
{
    static const char* const titles[] = {"px", "in", "cm", "mm", "pt", "pica", "%", "\u00B0"};
    platform::NumberFormatter formatter;
    formatter.setLocalizesFormat(true);
    formatter.setHasThousandSeparators(false);
    formatter.setFormat(QStringLiteral("0.##"));
    // Halves away from zero, on the value as a single-precision number.
    const double rounded = std::round(double(float(value)) * 100) / 100;
    const QString number = formatter.stringForObjectValue(rounded + 0.0).value_or(QString::number(rounded));
    const QString unit = unitsType >= 0 && unitsType < 8 ? ZVLocalizedString(titles[unitsType]) : QString();
    return number + QLatin1Char(' ') + unit;
}

QString ZVTransformController::infoLabelTextWithInfo(const QVariantMap& info) const
{
    const auto* free = dynamic_cast<const ZVTransformOperationFree*>(m_activeOperation.get());
    if (!free)
        return {};
    const qint64 kind = free->transformType();
    if (kind == ZVTransformOperationInteractive::kMoveDrag) {
        const QPointF offset = info.value(ZVTransformOperationFree::MoveOffsetPointKey).toPointF();
        const QChar delta(0x0394);
        return ZVLocalizedString("%1X: %2, %1Y: %3")
            .arg(delta, _stringForFieldValue(offset.x(), 0), _stringForFieldValue(offset.y(), 0));
    }
    if (kind == ZVTransformOperationFree::kRotateDrag)
        return QStringLiteral("%1: %2").arg(ZVLocalizedString("Angle"),
                                            _stringForFieldValue(info.value(ZVTransformOperationFree::RotateAngleKey).toDouble(), 7));
    if ((kind >= 0 && kind <= 7) || (kind >= 9 && kind <= 12)) {
        const QRectF box = free->transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF();
        const int widthUnit = unitOf(kWidthUnitKey), heightUnit = unitOf(kHeightUnitKey);
        return ZVLocalizedString("%1: %2, %3: %4")
            .arg(ZVLocalizedString("W"), _stringForFieldValue(inUnit(free->currentWidth(), box.width(), widthUnit), widthUnit),
                 ZVLocalizedString("H"),
                 _stringForFieldValue(inUnit(free->currentHeight(), box.height(), heightUnit), heightUnit));
    }
    return {};
}

void ZVTransformController::updateInfoLabelWithInfo(const QVariantMap& info)
{
    const QString text = infoLabelTextWithInfo(info);
    if (text.isEmpty())
        return;
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(QCursor::pos(), text, QPointF(10, 10), false, 0,
                                                                     false);
}

void ZVTransformController::hideInfoLabel()
{
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
}
