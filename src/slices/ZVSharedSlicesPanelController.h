#pragma once

// The optimise panel's class operations that the slices controller uses.
// The panel itself is not made yet: it never exists, so there is nothing to
// refresh.

#include <QVariantMap>

#include <optional>

class ZVSharedSlicesPanelController {
public:
    static bool exists() { return false; }
    static void updateSettingsIfExists() {}
    // The slice tool's options page hides, or shows and fits the panel's settings.
    static void _prepareForHidding() {}
    static void updateOptionsWindowWithCurrentSettingsSize() {}

    // The application's last-used optimisation settings, kept in the user
    // defaults under "ZVLastSliceInfoDataKey"; none when there are none.
    static std::optional<QVariantMap> _lastSliceInfo();
    static void _setLastSliceInfo(const QVariantMap& info);
};
