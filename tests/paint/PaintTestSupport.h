/*
 * Gives each test a colours service that starts from known defaults instead of what an earlier
 * test left behind. ColorsFixture releases the shared instance, removes the swatches file and
 * writes the two default colours; the service is then asked for through colors().
 * NotificationCounter listens on the default notification centre for as long as it is in scope.
 */
#pragma once

// A fresh colours service over the start-up defaults, with no swatches file,
// and helpers to count the colour notifications.

#include "../app/AppTestSupport.h"
#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVSwatchesView.h"
#include "platform/ColorArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tools/ZVCursorController.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFile>
#include <QTest>

namespace painttest {

// The observer captures this, so a counter must stay where it was built and must not be copied.
class NotificationCounter {
public:
    explicit NotificationCounter(const QString& name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr,
                                                                            [this](const platform::Notification& n) {
                                                                                ++count;
                                                                                lastObject = n.object;
                                                                            }))
    {
    }
    ~NotificationCounter() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }

    int count = 0;
    // Kept for comparing addresses; the object may be gone by the time it is read, so don't
    // dereference it.
    const void* lastObject = nullptr;

private:
    // Declared last so that count and lastObject are initialised before the observer is
    // registered.
    platform::NotificationCenter::Token m_token;
};

inline platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Builds the archived form in which the defaults hold a colour. Components run from 0 to 1.
inline QVariantMap archivedRGB(double red, double green, double blue, double alpha = 1)
{
    return platform::archiveColor({platform::CalibratedRGBColorSpace, red, green, blue, alpha});
}

inline void removeSwatchesFile() { QFile::remove(ZVSwatchesView::swatchesPathForSaving()); }

class ColorsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        ZVColorsController::installPaletteWindowProviders();
        // The old instance goes first, so that it can't live on beside the defaults written below.
        ZVColorsController::releaseSharedInstance();
        removeSwatchesFile();
        // As the start-up writes them.
        defaults().setObject(archivedRGB(0, 0, 0), ZVColorsController::ForegroundColorKey);
        defaults().setObject(archivedRGB(1, 1, 1), ZVColorsController::BackgroundColorKey);
    }
    void TearDown() override
    {
        // The shared colours, palettes and cursor outlast a test, so they are reset here as well
        // as in SetUp.
        ZVColorsController::releaseSharedInstance();
        ZVPalettesController::releaseSharedPalettesController();
        ZVCursorController::sharedInstance().setCursorToShow({});
        removeSwatchesFile();
    }

    // Asked for at each call instead of being stored, so no reference to a released instance stays
    // behind.
    static ZVColorsController& colors() { return ZVColorsController::sharedInstance(); }
    static QColorDialog& panel() { return *colors().colorPanel(); }
    // The person moves the panel's colour.
    static void movePanelTo(const QColor& color) { panel().setCurrentColor(color); }
};

} // namespace painttest
