#include "paint/ZVBrushDragDelegate.h"

#include "paint/ZVBrushDragDelegateStandIn.h"
#include "platform/PropertyList.h"

#include <QVariantList>

#include <limits>

QByteArray ZVBrushDragDelegate::brushNumbersData(const std::vector<int>& numbers)
{
    QVariantList list;
    for (const int number : numbers)
        list.append(number);
    return platform::PropertyList::toData(list, platform::PropertyListFormat::Binary);
}

std::optional<std::vector<int>> ZVBrushDragDelegate::brushNumbersFromData(const QByteArray& data)
{
    const std::optional<QVariant> value = platform::PropertyList::fromData(data);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    std::vector<int> numbers;
    for (const QVariant& entry : value->toList()) {
        bool isNumber = false;
        const qlonglong number = entry.toLongLong(&isNumber);
        if (!isNumber || entry.typeId() == QMetaType::QString || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        numbers.push_back(int(number));
    }
    return numbers;
}

std::unique_ptr<ZVBrushDragDelegate> ZVBrushDragDelegate::initWithBrushEditor(ZVBrushEditor*)
{
    return std::make_unique<ZVBrushDragDelegateStandIn>();
}
