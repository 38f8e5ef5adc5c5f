/*
 * Converts between a document's print settings, kept as a plain variant map, and Qt's QPageLayout.
 * Reading goes through helpers that accept a value only if its type and range fit, and whatever
 * fails is replaced from a default QPrinter's layout, so an incomplete or damaged map still gives
 * a layout. Writing stores paper size, orientation and margins in the types and units, points,
 * that the readers expect, and leaves other keys in the map alone.
 */
#include "document/ZVPrintInfo.h"

#include <QMarginsF>
#include <QMetaType>
#include <QPageSize>
#include <QPrinter>

#include <cmath>
#include <optional>

namespace {

// Larger than any paper a printer takes: 200 inches.
constexpr double kLargestSide = 14400;

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

std::optional<double> numberIn(const QVariantMap& info, const QString& key, double lowest, double highest)
{
    const QVariant value = info.value(key);
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // NaN compares false with both bounds and would pass them, hence the separate finiteness test.
    // The bounds themselves are allowed.
    if (!std::isfinite(number) || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// Stricter than numberIn: a value stored as a double is refused even when whole, so 1.0 is not an
// orientation.
std::optional<qint64> integerIn(const QVariantMap& info, const QString& key, qint64 lowest, qint64 highest)
{
    const QVariant value = info.value(key);
    const int type = value.metaType().id();
    if (type != QMetaType::Int && type != QMetaType::UInt && type != QMetaType::LongLong
        && type != QMetaType::ULongLong)
        return std::nullopt;
    const qint64 number = value.toLongLong();
    if (number < lowest || number > highest)
        return std::nullopt;
    return number;
}

std::optional<QPageSize> pageSizeIn(const QVariantMap& info)
{
    // A known size ID wins over the stored width and height, which count only when the ID is
    // absent, out of range or Custom.
    const std::optional<qint64> id = integerIn(info, ZVPrintInfo::paperSizeIDKey, 0, QPageSize::LastPageSize);
    if (id && *id != QPageSize::Custom)
        return QPageSize(QPageSize::PageSizeId(*id));
    const std::optional<double> width = numberIn(info, ZVPrintInfo::paperWidthKey, 1, kLargestSide);
    const std::optional<double> height = numberIn(info, ZVPrintInfo::paperHeightKey, 1, kLargestSide);
    if (!width || !height)
        return std::nullopt;
    // ExactMatch keeps the given measurements instead of snapping them to a standard size close
    // by.
    return QPageSize(QSizeF(*width, *height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

QVariantMap ZVPrintInfo::defaultPrintInfo()
{
    QVariantMap info = withPageLayout({}, QPrinter().pageLayout());
    info.insert(scalingFactorKey, 1.0);
    return info;
}

QPageLayout ZVPrintInfo::pageLayout(const QVariantMap& printInfo)
{
    const QPageLayout fallback = QPrinter().pageLayout();
    const QPageSize pageSize = pageSizeIn(printInfo).value_or(fallback.pageSize());
    const std::optional<qint64> orientation = integerIn(printInfo, orientationKey, 0, 1);
    QPageLayout layout(pageSize,
                       orientation ? (*orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait)
                                   : fallback.orientation(),
                       QMarginsF(), QPageLayout::Point);
    // The full rectangle is already turned by the orientation, so margins are checked against the
    // paper as it is used: 612 by 792 in landscape allows a left margin up to 792. The four are
    // taken together or not at all; left 300 with right 312 on a width of 612 leaves nothing, and
    // the fallback margins apply.
    const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
    const std::optional<double> left = numberIn(printInfo, leftMarginKey, 0, paper.width());
    const std::optional<double> top = numberIn(printInfo, topMarginKey, 0, paper.height());
    const std::optional<double> right = numberIn(printInfo, rightMarginKey, 0, paper.width());
    const std::optional<double> bottom = numberIn(printInfo, bottomMarginKey, 0, paper.height());
    // Margins that leave no paper between them are no margins.
    if (left && top && right && bottom && *left + *right < paper.width() && *top + *bottom < paper.height())
        layout.setMargins(QMarginsF(*left, *top, *right, *bottom));
    else
        layout.setMargins(fallback.margins(QPageLayout::Point));
    return layout;
}

QVariantMap ZVPrintInfo::withPageLayout(QVariantMap printInfo, const QPageLayout& layout)
{
    // The page size is the unturned one, with orientation stored beside it. Saving turned
    // measurements would make pageLayout() turn them a second time.
    const QSizeF points = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    // Stored as qint64, since integerIn would refuse a variant holding the enum type.
    printInfo.insert(paperSizeIDKey, qint64(layout.pageSize().id()));
    printInfo.insert(paperWidthKey, points.width());
    printInfo.insert(paperHeightKey, points.height());
    printInfo.insert(orientationKey, qint64(layout.orientation() == QPageLayout::Landscape ? 1 : 0));
    printInfo.insert(leftMarginKey, margins.left());
    printInfo.insert(topMarginKey, margins.top());
    printInfo.insert(rightMarginKey, margins.right());
    printInfo.insert(bottomMarginKey, margins.bottom());
    return printInfo;
}

// A missing, non-numeric or non-finite entry reads as 1; other numbers come back as stored, with
// no range applied.
double ZVPrintInfo::scalingFactor(const QVariantMap& printInfo)
{
    const QVariant value = printInfo.value(scalingFactorKey);
    const double factor = value.toDouble();
    return isNumber(value) && std::isfinite(factor) ? factor : 1;
}

// Without a valid orientation this answers false, whereas pageLayout() takes the default printer's
// orientation.
bool ZVPrintInfo::isLandscape(const QVariantMap& printInfo)
{
    return integerIn(printInfo, orientationKey, 0, 1).value_or(0) == 1;
}
