/*
 * Drives the shared palettes controller through launch, show, hide, close, the Tab toggle,
 * locking, reset and quit, and checks both its own record of what is open and the real windows.
 * The two are kept apart: hiding only drops a window's alpha to 0.001 and leaves it open, while
 * closing changes the open state at once and takes the window away after the fade. Places and
 * visibility travel between launches through the user defaults, read back here after
 * savePalettesDefaults or across relaunchPalettes. The end results of fades and moves come later
 * than the call, so they are read after a wait.
 */
#include "AppTestSupport.h"
#include "app/ZVPalettesController.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/SettledGeometry.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTabWidget>

namespace ZVPalettesControllerTest {

using P = ZVPalettesController;
using zvtest::app;
using zvtest::waitFor;
using zvtest::settledValue;
using zvtest::waitForAnimations;

namespace {

// Resets the palette state before each test and drops the shared controller afterwards, so that
// open palettes and windows do not leak into the next test, whose first call of palettes() gets a
// new controller.
class PalettesTest : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override { ZVPalettesController::releaseSharedPalettesController(); }

    static P& palettes() { return *P::sharedPalettesController(); }
    // Asking for a window is enough to have it made, without showing it.
    static QWidget* window(const QString& name) { return palettes().windowForPalette(name); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

    // Records as written at quit.
    static QVariantMap savedRecords()
    {
        palettes().savePalettesDefaults();
        return defaults().dictionaryForKey(P::PalettesDefaultsKey);
    }

    static QStringList openPalettes()
    {
        QStringList names;
        // Names come out in the order of the dictionary, not in the order of opening, so tests may
        // compare the lists directly.
        for (const auto& [name, registration] : palettes().palettesDictionary()) {
            if (palettes().isVisiblePalette(name))
                names.append(name);
        }
        return names;
    }

    QRect screen;
};

// Records the palette names a notification is posted for.
class PaletteNotifications {
public:
    explicit PaletteNotifications(const QString& name)
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const platform::Notification& notification) {
                // The object pointer is read as a QString, which holds only for notifications that
                // post a palette name. The name is copied, so the list stays valid after the post.
                names.append(*static_cast<const QString*>(notification.object));
            });
    }
    // The observer holds this, so it has to be removed before the object goes.
    ~PaletteNotifications() { platform::NotificationCenter::defaultCenter().removeObserver(m_token); }
    QStringList names;

private:
    quint64 m_token = 0;
};

TEST_F(PalettesTest, FirstLaunchShowsTheDefaultPalettesAtTheirCorners)
{
    palettes().showPalettesAnimated(false);

    const QStringList shown{P::ToolsPalette, P::ToolOptionsPalette, P::LayersPalette, P::BrushesPalette,
                            P::SwatchesPalette};
    EXPECT_EQ(palettes().palettesDictionary().size(), 11u);
    for (const auto& [name, registration] : palettes().palettesDictionary()) {
        const bool expected = shown.contains(name);
        EXPECT_EQ(palettes().isVisiblePalette(name), expected) << name.toStdString();
        // Looks among the loaded windows first, because window(name) would itself create the ones
        // that were not shown.
        QWidget* paletteWindow = palettes().loadedPalettes().count(name) ? window(name) : nullptr;
        EXPECT_EQ(paletteWindow && paletteWindow->isVisible(), expected) << name.toStdString();
    }

    // Distances from the corner the gravity names, to the window's top-left corner.
    struct Placement {
        const QString& name;
        QPoint topLeft;
    };
    const int w = screen.width();
    const int h = screen.height();
    // On a 1920 x 1200 screen Layers lands at (1638, 40): being 270 wide, it ends 12 short of the
    // right edge. ToolOptions lands at (12, 930).
    const Placement placements[] = {
        {P::ToolsPalette, {12, 38}},
        {P::ToolOptionsPalette, {12, h - 270}},
        {P::LayersPalette, {w - 282, 40}},
        {P::BrushesPalette, {w - 250, h - 270}},
        {P::SwatchesPalette, {w - 250, 412}},
    };
    for (const Placement& placement : placements)
        EXPECT_EQ(window(placement.name)->frameGeometry().topLeft(), placement.topLeft) << placement.name.toStdString();
    EXPECT_EQ(window(P::LayersPalette)->size(), QSize(270, 364));
    EXPECT_DOUBLE_EQ(P::alphaValue(window(P::ToolsPalette)), 1.0);

    const QVariantMap records = savedRecords();
    EXPECT_EQ(records.size(), 11);
    const QVariantMap tools = records.value(P::ToolsPalette).toMap();
    EXPECT_TRUE(tools.value(P::VisibleKey).toBool());
    // Origins are saved as fractions of the screen, and the text keeps the double in full, so an
    // exact comparison holds.
    EXPECT_EQ(P::pointFromString(tools.value(P::FrameOriginKey).toString()).x, 12.0 / w);
    EXPECT_FALSE(tools.contains(P::FrameRelativeOriginKey)); // on the first screen
    const QVariantMap masks = records.value(P::MasksPalette).toMap();
    // Masks was not opened and still gets a record, filled from its registered size and corner.
    // The saved y runs upward from the bottom of the screen to the window's top edge: a top at 412
    // on a screen 1200 high is stored as 788 / 1200.
    EXPECT_FALSE(masks.value(P::VisibleKey).toBool());
    EXPECT_EQ(masks.value(P::FrameSizeKey).toString(), QStringLiteral("{250, 200}"));
    EXPECT_EQ(masks.value(P::FrameOriginKey).toString(),
              P::stringFromPoint({double(w - 726) / w, double(h - 412) / h}));
}

TEST_F(PalettesTest, EarlierVersionsVisibilityWinsOnceAndIsRemoved)
{
    // Both values are the opposite of the first-launch state, where Layers is open and Masks
    // closed, so each check shows that the old key was taken. The keys must be written exactly as
    // they were stored.
    defaults().setBool(false, QStringLiteral("panels_visibile_layers"));
    defaults().setBool(true, QStringLiteral("panels_visibile_masks"));
    // Read when the manager is made, at launch.
    zvtest::relaunchPalettes();
    EXPECT_FALSE(palettes().isVisiblePalette(P::LayersPalette));
    EXPECT_TRUE(palettes().isVisiblePalette(P::MasksPalette));
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("panels_visibile_layers")));
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("panels_visibile_masks")));
}

TEST_F(PalettesTest, SavedRecordsAreRestoredAtTheNextLaunch)
{
    palettes().showPalettesAnimated(false);
    QWidget* layers = window(P::LayersPalette);
    layers->move(400, 300);
    // The window system may report the move late, so each round saves again and compares the new
    // record. With a height of 1200 the expected y is 900 / 1200, or 0.75.
    ASSERT_TRUE(waitFor([&] {
        return savedRecords().value(P::LayersPalette).toMap().value(P::FrameOriginKey).toString()
            == P::stringFromPoint({400.0 / screen.width(), double(screen.height() - 300) / screen.height()});
    }));
    palettes().closePalette(P::SwatchesPalette, false);
    palettes().savePalettesDefaults();

    zvtest::relaunchPalettes();
    palettes().showPalettesAnimated(false);
    EXPECT_EQ(window(P::LayersPalette)->frameGeometry().topLeft(), QPoint(400, 300));
    EXPECT_FALSE(palettes().isVisiblePalette(P::SwatchesPalette));
    EXPECT_FALSE(window(P::SwatchesPalette)->isVisible());
    EXPECT_TRUE(window(P::ToolsPalette)->isVisible());
}

TEST_F(PalettesTest, FadesShowHideAndClose)
{
    PaletteNotifications appearing(P::PaletteWillAppearNotification);
    PaletteNotifications closing(P::PaletteWillCloseNotification);
    QWidget* tools = window(P::ToolsPalette);

    palettes().showPalette(P::ToolsPalette);
    EXPECT_TRUE(tools->isVisible());
    // Read right after the call, before the event loop can carry the fade far.
    EXPECT_LT(P::alphaValue(tools), 0.5); // fading in from almost nothing
    EXPECT_EQ(appearing.names, QStringList{P::ToolsPalette});
    ASSERT_TRUE(waitFor([&] { return P::alphaValue(tools) == 1.0; }));

    palettes().hidePalette(P::ToolsPalette);
    waitForAnimations();
    EXPECT_DOUBLE_EQ(P::alphaValue(tools), 0.001);
    EXPECT_TRUE(tools->isVisible()); // hidden is not closed
    EXPECT_TRUE(palettes().isVisiblePalette(P::ToolsPalette));

    palettes().closePalette(P::ToolsPalette);
    EXPECT_EQ(closing.names, QStringList{P::ToolsPalette});
    EXPECT_FALSE(palettes().isVisiblePalette(P::ToolsPalette));
    ASSERT_TRUE(waitFor([&] { return !tools->isVisible(); }));
    EXPECT_DOUBLE_EQ(P::alphaValue(tools), 1.0); // ready to appear at full alpha

    // Any window fades; one that is no palette also leaves the screen.
    UmbraPanel other(platform::Rect(100, 100, 120, 80));
    palettes().showWindow(&other, true);
    ASSERT_TRUE(waitFor([&] { return P::alphaValue(&other) == 1.0; }));
    palettes().closeWindow(&other, true);
    ASSERT_TRUE(waitFor([&] { return !other.isVisible(); }));
    // other is not registered, so its close added no name to the one from Tools.
    EXPECT_EQ(closing.names.size(), 1);
}

TEST_F(PalettesTest, HideThenShowBringsBackExactlyTheOpenPalettes)
{
    palettes().showPalettesAnimated(false);
    palettes().closePalette(P::BrushesPalette, false);
    const QStringList open = openPalettes();

    palettes().hidePalettes();
    waitForAnimations();
    for (const QString& name : open)
        EXPECT_DOUBLE_EQ(P::alphaValue(window(name)), 0.001) << name.toStdString();
    EXPECT_EQ(openPalettes(), open);

    palettes().showPalettes();
    waitForAnimations();
    for (const QString& name : open)
        EXPECT_DOUBLE_EQ(P::alphaValue(window(name)), 1.0) << name.toStdString();
    EXPECT_FALSE(window(P::BrushesPalette)->isVisible());
    EXPECT_EQ(openPalettes(), open);
}

TEST_F(PalettesTest, TabClosesTheOpenPalettesAndBringsBackThoseOnly)
{
    palettes().showPalettesAnimated(false);
    palettes().closePalette(P::BrushesPalette, false);
    palettes().closePalette(P::SwatchesPalette, false);
    const QStringList open{P::LayersPalette, P::ToolOptionsPalette, P::ToolsPalette};
    ASSERT_EQ(openPalettes(), open);

    palettes().togglePalettes();
    EXPECT_TRUE(openPalettes().isEmpty());
    waitForAnimations();
    for (const QString& name : open)
        EXPECT_FALSE(window(name)->isVisible()) << name.toStdString();

    palettes().togglePalettes();
    // Brushes and Swatches were closed by name before the toggle, so they carry no Tab mark and
    // stay closed.
    EXPECT_EQ(openPalettes(), open);
    waitForAnimations();
    for (const QString& name : open)
        EXPECT_TRUE(window(name)->isVisible()) << name.toStdString();
    EXPECT_FALSE(window(P::BrushesPalette)->isVisible());

    // Closed by Tab, then quit: saved as open.
    palettes().togglePalettes();
    const QVariantMap records = savedRecords();
    for (const QString& name : open)
        EXPECT_TRUE(records.value(name).toMap().value(P::VisibleKey).toBool()) << name.toStdString();
    // Palettes with a Tab mark are saved as open, but one closed by name is saved as closed even
    // then.
    EXPECT_FALSE(records.value(P::BrushesPalette).toMap().value(P::VisibleKey).toBool());
}

TEST_F(PalettesTest, ShowingOnePaletteClearsOnlyItsTabMark)
{
    palettes().showPalettesAnimated(false);
    palettes().togglePalettes();
    palettes().showPalette(P::LayersPalette, false);
    EXPECT_EQ(openPalettes(), QStringList{P::LayersPalette});
    // One palette is open and four are marked. The marks decide, so the toggle reopens the four
    // instead of closing the one, which makes five.
    palettes().togglePalettes(); // others still marked: they come back
    EXPECT_EQ(openPalettes().size(), 5);
}

TEST_F(PalettesTest, LockTokens)
{
    palettes().lockWithKey(P::ModalModeLockKey);
    // The same key twice counts once: a single unlock is enough, so locks taken with one key do
    // not nest.
    palettes().lockWithKey(P::ModalModeLockKey);
    EXPECT_TRUE(palettes().isLocked());
    palettes().unlockWithKey(P::ModalModeLockKey);
    EXPECT_FALSE(palettes().isLocked());

    palettes().showPalettesAnimated(false);
    palettes().hidePalettesAnimated(false);
    palettes().lockWithKey(P::WebExportModeLockKey);
    palettes().showPalettesAnimated(false);
    EXPECT_DOUBLE_EQ(P::alphaValue(window(P::LayersPalette)), 0.001);
    palettes().showPalette(P::ToolsPalette, false); // by name it still works
    EXPECT_DOUBLE_EQ(P::alphaValue(window(P::ToolsPalette)), 1.0);

    palettes().unlockWithKey(P::WebExportModeLockKey);
    palettes().showPalettesAnimated(false);
    EXPECT_DOUBLE_EQ(P::alphaValue(window(P::LayersPalette)), 1.0);
    EXPECT_TRUE(palettes().lockKeys().isEmpty());
}

TEST_F(PalettesTest, ResetMovesEveryPaletteBackWithoutChangingWhichAreOpen)
{
    palettes().showPalettesAnimated(false);
    window(P::LayersPalette)->move(400, 300);
    // window() makes Masks without showing it, so the reset also has a loaded but unopened window
    // to move.
    window(P::MasksPalette)->move(10, 10); // never shown
    palettes().closePalette(P::ToolsPalette, false);
    window(P::ToolsPalette)->move(700, 700);
    const QStringList open = openPalettes();

    palettes().resetPalettes();
    waitForAnimations();
    // The shown one moved on the screen: its last place comes back after the animation.
    const QPoint layersHome(screen.width() - 282, 40);
    EXPECT_EQ(settledValue([&] { return window(P::LayersPalette)->frameGeometry().topLeft(); }, layersHome),
              layersHome);
    EXPECT_EQ(window(P::MasksPalette)->frameGeometry().topLeft(), QPoint(screen.width() - 726, 412));
    EXPECT_EQ(window(P::ToolsPalette)->frameGeometry().topLeft(), QPoint(12, 38));
    EXPECT_EQ(openPalettes(), open);
    EXPECT_FALSE(window(P::ToolsPalette)->isVisible());
    EXPECT_FALSE(window(P::MasksPalette)->isVisible());
}

TEST_F(PalettesTest, WindowsOffTheScreenComeBackBeforeTheyShow)
{
    // The clamping goes by the available area, while default places go by the full screen
    // geometry.
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget* layers = window(P::LayersPalette);
    palettes().showPalette(P::LayersPalette, false);

    // Half off the right edge: at most 8 points stay beyond the side.
    layers->move(visible.right() + 1 - layers->width() / 2, 200);
    // QRect::right() is one less than the true edge, hence the + 1. With an area from 0 to 1920
    // the window, 270 wide, now ends at 2055, and the show pulls it back to end at 1928.
    palettes().showPalette(P::LayersPalette, false);
    waitForAnimations();
    // Moved by an animation: the window system reports its last frame a moment later.
    const QPoint beside(visible.right() + 1 + 8, 200);
    EXPECT_EQ(settledValue([&] { return QPoint(layers->frameGeometry().right() + 1, layers->frameGeometry().top()); },
                           beside),
              beside);

    // Wider than the visible area: centred.
    static_cast<UmbraPanel*>(layers)->setFrame(platform::Rect(100, 200, visible.width() + 200, 300), false);
    palettes().showPalette(P::LayersPalette, false);
    waitForAnimations();
    EXPECT_EQ(settledValue([&] { return layers->frameGeometry().center().x(); }, visible.center().x()),
              visible.center().x());

    // On no screen at all: the default place.
    static_cast<UmbraPanel*>(layers)->setFrame(platform::Rect(9000, 9000, 270, 364), false);
    // A frame at 9000 meets no screen, so instead of being clamped the window returns to its
    // registered corner.
    palettes().showPalette(P::LayersPalette, false);
    EXPECT_EQ(layers->frameGeometry().topLeft(), QPoint(screen.width() - 282, 40));
}

TEST_F(PalettesTest, ClampRectWorksPerAxis)
{
    const platform::Rect target(0, 0, 100, 50);
    const std::pair<platform::Rect, platform::Rect> cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}},    // inside: stays
        {{-5, 10, 20, 20}, {0, 10, 20, 20}},     // starts before
        {{90, 40, 20, 20}, {80, 30, 20, 20}},    // ends after, both axes
        {{30, 10, 120, 20}, {-10, 10, 120, 20}}, // wider: centred
        {{30, 10, 100, 50}, {0, 0, 100, 50}},    // as large: centred
    };
    // Each axis is handled alone. In the fourth case x is centred, (100 - 120) / 2 = -10, while y
    // fits and stays 10. In the third both ends stick out, so the rect is pulled to 100 - 20 = 80
    // and 50 - 20 = 30.
    for (const auto& [rect, expected] : cases)
        EXPECT_EQ(P::clampRect(rect, target), expected);
}

TEST_F(PalettesTest, PhotoBrowserOpensAtLeast300PointsWide)
{
    // The record has to be in the defaults before the window is first asked for, as its size is
    // taken from there. The saved width of 250 is raised to 300; the height of 364 stays.
    defaults().setObject(QVariantMap{{P::PhotoBrowserPalette,
                                      QVariantMap{{P::VisibleKey, false},
                                                  {P::FrameSizeKey, QStringLiteral("{250, 364}")},
                                                  {P::FrameOriginKey, QStringLiteral("{0.5, 0.5}")}}}},
                         P::PalettesDefaultsKey);
    EXPECT_EQ(window(P::PhotoBrowserPalette)->size(), QSize(300, 364));
}

TEST_F(PalettesTest, ClosingWaitsForAnAttachedSheet)
{
    palettes().showPalette(P::LayersPalette, false);
    QWidget* layers = window(P::LayersPalette);
    UmbraSheet sheet(platform::Rect(0, 0, 200, 80));
    app().beginSheet(&sheet, layers);

    // Called with only a name, close and toggle leave a palette open while a sheet is attached to
    // it.
    palettes().closePalette(P::LayersPalette);
    EXPECT_TRUE(palettes().isVisiblePalette(P::LayersPalette));
    palettes().togglePalette(P::LayersPalette);
    EXPECT_TRUE(palettes().isVisiblePalette(P::LayersPalette));

    // The Tab key's way closes it, and the sheet goes with it.
    palettes().closePalette(P::LayersPalette, true);
    EXPECT_FALSE(palettes().isVisiblePalette(P::LayersPalette));
    ASSERT_TRUE(waitFor([&] { return !layers->isVisible(); }));
    EXPECT_FALSE(sheet.isVisible());
    // The sheet stayed attached while its palette was away, so it returns with it.
    palettes().showPalette(P::LayersPalette, false);
    EXPECT_TRUE(sheet.isVisible());
    // Ended before the local sheet is destroyed, so the application keeps no attachment to a dead
    // widget.
    app().endSheet(&sheet, ZVApplication::ModalResponseCancel);
}

TEST_F(PalettesTest, SystemPanelsOpenAndCloseThroughTheManager)
{
    QWidget* colors = window(P::ColorPalette);
    ASSERT_TRUE(colors);
    ASSERT_TRUE(qobject_cast<QColorDialog*>(palettes().sharedColorPanel()));
    // The colour dialog sits inside the palette window, whereas the font dialog is the palette
    // window itself.
    EXPECT_EQ(palettes().sharedColorPanel()->window(), colors);
    EXPECT_TRUE(qobject_cast<QFontDialog*>(window(P::FontPalette)));

    palettes().showSharedColorsPalette();
    EXPECT_TRUE(colors->isVisible());
    EXPECT_TRUE(palettes().isVisiblePalette(P::ColorPalette));

    // The title bar's close button.
    QCloseEvent close;
    // Marks the event as coming from the window system, which is how a title bar click arrives; a
    // close from code is not spontaneous.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(colors, &close);
    EXPECT_FALSE(palettes().isVisiblePalette(P::ColorPalette));
    ASSERT_TRUE(waitFor([&] { return !colors->isVisible(); }));

    // Escape, on the dialog's page or on any other, closes the panel whole.
    auto* tabs = colors->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
        palettes().showSharedColorsPalette();
        ASSERT_TRUE(colors->isVisible());
        tabs->setCurrentIndex(page);
        QTest::keyClick(tabs->currentWidget(), Qt::Key_Escape);
        EXPECT_FALSE(palettes().isVisiblePalette(P::ColorPalette)) << page;
        ASSERT_TRUE(waitFor([&] { return !colors->isVisible(); })) << page;
        // Escape makes a QDialog hide itself. isVisibleTo asks whether the dialog would show
        // inside the panel once the panel opens, so a dialog left hidden, which would reopen as an
        // empty page, is caught.
        EXPECT_TRUE(palettes().sharedColorPanel()->isVisibleTo(colors)) << page;
    }

    palettes().togglePalette(P::FontPalette);
    EXPECT_TRUE(window(P::FontPalette)->isVisible());
    palettes().closeSharedFontsPalette();
    EXPECT_FALSE(palettes().isVisiblePalette(P::FontPalette));
}

TEST_F(PalettesTest, UnknownNamesDoNothing)
{
    const QString unknown = QStringLiteral("ZVNoSuchPalette");
    EXPECT_EQ(window(unknown), nullptr);
    EXPECT_FALSE(palettes().isVisiblePalette(unknown));
    palettes().showPalette(unknown);
    palettes().closePalette(unknown);
    EXPECT_EQ(palettes().loadedPalettes().size(), 0u);

    // A registration is made once.
    palettes().addPalette(P::ToolsPalette, {{P::DefaultsVisibleKey, false}});
    // Tools is open by default, and the second registration, which asks for closed, was ignored.
    EXPECT_TRUE(palettes().isVisiblePalette(P::ToolsPalette));
}

TEST_F(PalettesTest, PointAndSizeStrings)
{
    // Numbers are written with as many digits as they need: 0.25 stays short, while 1162 / 1200
    // takes sixteen decimals.
    EXPECT_EQ(P::stringFromPoint({0.25, 1162.0 / 1200}), QStringLiteral("{0.25, 0.9683333333333334}"));
    EXPECT_EQ(P::pointFromString(QStringLiteral("{ 0.5 ,2}")), (platform::Point{0.5, 2}));
    EXPECT_EQ(P::sizeFromString(QStringLiteral("{300, 364}")), (platform::Size{300, 364}));
    // Missing braces, a wrong count, a word or nan all give the zero point, so a caller cannot
    // tell bad text from a stored {0, 0}.
    for (const char* bad : {"", "{1}", "{a, 2}", "{nan, 1}", "1, 2", "{1, 2, 3}"})
        EXPECT_EQ(P::pointFromString(QString::fromLatin1(bad)), platform::Point{}) << bad;
}

} // namespace

}  // namespace ZVPalettesControllerTest
