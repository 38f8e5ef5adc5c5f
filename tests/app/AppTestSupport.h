#pragma once

// Shared helpers of the application tests: fresh palette state, waiting for
// fades, and modal runs that cannot hang a test.

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>

namespace zvtest {

inline ZVApplication& app() { return *ZVApplication::sharedApplication(); }

// A first launch as far as the palettes can tell: no saved records, no
// earlier versions' keys, palettes hidden during modal runs.
inline void resetPaletteState()
{
    ZVPalettesController::releaseSharedPalettesController();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(ZVPalettesController::PalettesDefaultsKey);
    for (const char* key : {"panels_visibile_tools", "panels_visibile_toolsOptions", "panels_visibile_layers",
                            "panels_visibile_masks", "panels_visibile_brush", "panels_visibile_gradients",
                            "panels_visibile_swatches", "panels_visibile_scratch", "panels_visibile_photobrowser",
                            "panels_visibile_colors", "panels_visibile_fonts"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
    defaults.setInteger(1, QStringLiteral("preferences_general_paletteHide"));
}

inline bool waitFor(const std::function<bool()>& condition, int timeout = 3000)
{
    return QTest::qWaitFor(condition, timeout);
}

// Long enough for any fade or move of the palettes to end.
inline void waitForAnimations()
{
    QTest::qWait(ZVPalettesController::ResetDuration + 150);
}

// Runs `window` modally with `during` called inside the run; a run still
// going after five seconds fails the test and is aborted.
inline int runModal(QWidget* window, std::function<void()> during)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the modal run did not end";
        app().abortModal();
    });
    watchdog.start(5000);
    QTimer::singleShot(0, &watchdog, std::move(during));
    return app().runModalForWindow(window);
}

} // namespace zvtest
