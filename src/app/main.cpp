#include "app/ZVApplication.h"
#include "app/ZVLaunch.h"
#include "app/ZVReadBackBenchmark.h"
#include "platform/UserDefaults.h"

#include <QMainWindow>
#include <QMenuBar>

#include <cstdlib>

int main(int argc, char** argv)
{
    platform::UserDefaults::setArguments(argc, argv);
    switch (launchOutcome(platform::UserDefaults::standardUserDefaults())) {
    case LaunchOutcome::ReadBackBenchmark:
        runReadBackBenchmark(argc, argv);
    case LaunchOutcome::ExitAtOnce:
        std::exit(0);
    case LaunchOutcome::Editor:
        break;
    }

    prepareLaunchEnvironment();
    ZVApplication application(argc, argv);
    // The main menu bar; its menus arrive with the commands they hold.
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Zanvora"));
    mainWindow.menuBar()->setNativeMenuBar(false);
    mainWindow.resize(640, 32);
    mainWindow.show();
    return application.exec();
}
