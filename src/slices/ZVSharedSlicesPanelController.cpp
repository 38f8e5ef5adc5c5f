#include "slices/ZVSharedSlicesPanelController.h"

#include "platform/UserDefaults.h"

namespace {

const QString lastSliceInfoKey = QStringLiteral("ZVLastSliceInfoDataKey");

} // namespace

// Read each time rather than cached: the defaults are the one place it lives.
std::optional<QVariantMap> ZVSharedSlicesPanelController::_lastSliceInfo()
{
    const QVariant stored = platform::UserDefaults::standardUserDefaults().objectForKey(lastSliceInfoKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored.toMap();
}

void ZVSharedSlicesPanelController::_setLastSliceInfo(const QVariantMap& info)
{
    platform::UserDefaults::standardUserDefaults().setObject(info, lastSliceInfoKey);
}
