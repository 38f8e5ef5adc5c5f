#pragma once

// Shared helpers of the application tests: fresh palette state, plain
// windows for the palettes whose owners come later, waiting for fades, and
// modal runs that cannot hang a test.

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraPanel.h"
#include "controls/ZVPlatformPopUpButton.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace zvtest {

inline ZVApplication& app() { return *ZVApplication::sharedApplication(); }

// Picks an item of a pop-up as the person does: a click opens the menu, the
// item is chosen in it.
inline void choose(ZVPlatformPopUpButton* popUp, const QString& title)
{
    QTest::mouseClick(popUp, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMenu* menu = popUp->openMenu();
    ASSERT_TRUE(menu) << title.toStdString();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            chosen = action;
    }
    ASSERT_TRUE(chosen) << title.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << title.toStdString();
    chosen->trigger();
    menu->close();
    // The next click opens a new menu, with the items' present states.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tools, tool options, layers, masks, swatches and scratch palettes belong to
// folders above the application, and the editor gives the manager their real
// windows. Tests of
// the lower folders give it empty dark panels of about the same size, made
// on first request and deleted with the manager.
inline void installTestPaletteWindows()
{
    struct TestPalette {
        QString name;
        const char* title;
        QSize size;
    };
    const TestPalette testPalettes[] = {
        {ZVPalettesController::ToolsPalette, "Tools", {76, 400}},
        {ZVPalettesController::ToolOptionsPalette, "Tool Options", {263, 104}},
        {ZVPalettesController::LayersPalette, "Layers", {270, 364}},
        {ZVPalettesController::MasksPalette, "Masks", {250, 200}},
        {ZVPalettesController::SwatchesPalette, "Swatches", {210, 150}},
        {ZVPalettesController::ScratchPalette, "Scratch", {200, 150}},
        {ZVPalettesController::PhotoBrowserPalette, "Photo Browser", {300, 364}},
    };
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    for (const TestPalette& palette : testPalettes) {
        auto window = std::make_shared<QPointer<QWidget>>();
        QObject::connect(palettes, &QObject::destroyed, [window] { delete window->data(); });
        palettes->setWindowProviderForPalette(palette.name, [window, palette]() -> QWidget* {
            if (!*window) {
                auto* panel = new UmbraPanel(platform::Rect(0, 0, palette.size.width(), palette.size.height()),
                                             UmbraTitledWindowMask | UmbraClosableWindowMask);
                panel->setObjectName(palette.name);
                panel->setTitle(platform::localizedString(palette.title));
                panel->setAttribute(Qt::WA_ShowWithoutActivating);
                *window = panel;
            }
            return *window;
        });
    }
}

// The manager made again, as at the next launch, with the test windows.
inline void relaunchPalettes()
{
    ZVPalettesController::releaseSharedPalettesController();
    installTestPaletteWindows();
}

// A first launch as far as the palettes can tell: no saved records, no
// earlier versions' keys, palettes hidden during modal runs; the manager is
// made afresh with the test windows.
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
    installTestPaletteWindows();
}

inline bool waitFor(const std::function<bool()>& condition, int timeout = 3000)
{
    return QTest::qWaitFor(condition, timeout);
}

// Until every fade or move of the palettes has ended (bounded), once the
// events already queued have started theirs. A fixed wait is not enough on a
// loaded machine, where the animation's timer may not have run by then.
inline void waitForAnimations()
{
    QCoreApplication::processEvents();
    const auto noneRunning = [] {
        QList<QAbstractAnimation*> animations;
        if (ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController())
            animations = palettes->findChildren<QAbstractAnimation*>();
        for (QWidget* window : QApplication::topLevelWidgets())
            animations += window->findChildren<QAbstractAnimation*>();
        return std::none_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(noneRunning, 5000)) << "a palette animation was still running after five seconds";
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
    watchdog.start(30000); // a guard against a hang only: a loaded machine may take seconds
    QTimer::singleShot(0, &watchdog, std::move(during));
    return app().runModalForWindow(window);
}

} // namespace zvtest
