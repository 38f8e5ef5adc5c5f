#pragma once

// What the process becomes, decided from two launch switches before any
// window or application object exists.

#include <QString>
#include <QStringList>

namespace platform {
class UserDefaults;
}

enum class LaunchOutcome { Editor, ReadBackBenchmark, ExitAtOnce };

// Any string value counts, the empty one too; the benchmark switch wins.
LaunchOutcome launchOutcome(const platform::UserDefaults& defaults);

// A folder no component can find a configuration file in.
inline constexpr const char* MagickConfigurePath = "/nonexistent/zanvora/magick-configuration";

// Sets the process environment the editor runs in, replacing earlier values.
void prepareLaunchEnvironment();

// The files named on the command line: every argument after the program's
// name that is not a "-Key value" switch of the user defaults, each as
// launchedFilePath gives it.
QStringList fileArgumentsFromCommandLine(const QStringList& arguments);

// A file named at launch as one absolute, clean path with its links
// resolved (only cleaned when it does not exist), so one file is one
// document whatever name it was given by.
QString launchedFilePath(const QString& path);
