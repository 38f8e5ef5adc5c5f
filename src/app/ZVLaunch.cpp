#include "app/ZVLaunch.h"

#include "platform/UserDefaults.h"

#include <cstdlib>

LaunchOutcome launchOutcome(const platform::UserDefaults& defaults)
{
    if (!defaults.stringForKey(QStringLiteral("glReadPixelsTest")).isNull())
        return LaunchOutcome::ReadBackBenchmark;
    if (!defaults.stringForKey(QStringLiteral("ZVCommandLineMode")).isNull())
        return LaunchOutcome::ExitAtOnce;
    return LaunchOutcome::Editor;
}

void prepareLaunchEnvironment()
{
    ::setenv("MAGICK_CONFIGURE_PATH", MagickConfigurePath, 1);
}
