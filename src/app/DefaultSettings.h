#pragma once

// The settings every feature may count on after launch. Defaults are never
// registered as fallbacks: at each launch every missing key of the table is
// written once as an ordinary stored value, so a removed key comes back.

#include <QString>
#include <QVariant>

#include <vector>

namespace platform {
class UserDefaults;
}

struct DefaultSetting {
    QString key;
    QVariant value;
};

// The table in the order the keys are examined and written. The update check
// key is not in it: it is decided from the updater's own older key.
const std::vector<DefaultSetting>& defaultSettingsTable();

// The updater's older check-at-launch key, taken over once into "ZVSU_checkOnStartup".
inline const QString UpdaterCheckAtLaunchKey = QStringLiteral("ZVUpdaterEnableAutomaticChecks");
inline const QString CheckOnStartupKey = QStringLiteral("ZVSU_checkOnStartup");

// Writes each missing key; an existing value of any kind is left alone.
void writeMissingDefaultSettings(platform::UserDefaults& defaults);
