/*
 * Reads two launch switches, sets one environment variable and turns the command line into clean
 * file paths; these steps share no state.
 */
#include "app/ZVLaunch.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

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

QStringList fileArgumentsFromCommandLine(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The same pairing the user defaults read: the word after a key is its value.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            // For "prog -Key a.png b.png", i moves from -Key to a.png and the loop then steps to
            // b.png, the one path kept. A lone "-" is too short to be a switch and counts as a
            // file.
            ++i;
            continue;
        }
        if (!argument.isEmpty())
            files.append(launchedFilePath(argument));
    }
    return files;
}

QString launchedFilePath(const QString& path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist.
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}
