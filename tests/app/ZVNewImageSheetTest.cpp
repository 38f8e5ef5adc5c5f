// The New Image window driven by QTest events: units, presets, the clipboard,
// the remembered choice, the fill preference, refused sizes, the action
// menu with the new-preset and presets manager sheets; and screenshots of
// the window with its sheets.
#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "app/ZVApplication.h"
#include "app/ZVImagePresetsActionButton.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVImagePresetsManagerTableModel.h"
#include "app/ZVImagePresetsManagerTableView.h"
#include "app/ZVNewImageSheet.h"
#include "controls/HudKitTestSupport.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPulsatingButton.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/SettledGeometry.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ZVNewImageSheetTest {

namespace {

using P = ZVImagePreset;
using Sheet = ZVNewImageSheet;

// Drives the New Image window with key and mouse events inside its modal run and checks what comes
// out of it. Opening the window blocks until it closes, so a test hands its steps to runSheet,
// which queues them to run from the window's own event loop. The results are read afterwards from
// three places: the requests collected by the fixture's handler, the stored defaults, and the
// preset library, which some tests reread through a second manager. The fixture gives a test its
// own data folder, a small known library and cleared defaults, and the expected titles, rows and
// numbers rest on that library.
platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

using zvtest::choose;

// Replaces a field's text by typing; Tab ends the edit as leaving the field does.
void type(UmbraTextField* field, const QString& text, bool endEditing = true)
{
    // Focus comes first, so that leaving the field later counts as the end of an edit. Control-A
    // selects the old text and the first typed character replaces it. With endEditing false the
    // field is left in mid-edit, for tests in which a later step has to pick up the text.
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    if (endEditing)
        QTest::keyClick(field, Qt::Key_Tab);
}

void click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

QString selectedTitle(const ZVPlatformPopUpButton* popUp)
{
    return popUp->titleOfSelectedItem();
}

// Presses the gear button and chooses the menu item with the tag while the
// menu runs; answers where the menu stood and whether it was open during the press.
struct MenuSeen {
    // Stays false unless the menu was both visible and the application's active popup when the
    // queued step ran.
    bool shownDuringPress = false;
    // In global coordinates, since a popup menu is a top-level window; compare it with a
    // mapToGlobal result.
    QPoint at;
};
MenuSeen chooseFromActionMenu(ZVImagePresetsActionButton* button, int tag)
{
    // The queued lambda writes to this local by reference, so it must run before the function
    // returns. The event loop that the menu runs inside the press sees to that, which is why the
    // timer is set before the press is sent.
    MenuSeen seen;
    QTimer::singleShot(0, button, [&seen, button, tag] {
        QMenu* menu = button->actionMenu();
        seen.shownDuringPress = menu->isVisible() && QApplication::activePopupWidget() == menu;
        seen.at = menu->geometry().topLeft();
        // Separators have to be skipped by name: an action without data answers 0 from toInt, and
        // 0 is also the tag of the new-preset item.
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toInt() == tag)
                menu->setActiveAction(action);
        // Return triggers the active item and closes the menu, and that lets the mouse press below
        // come back.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    // Sent once the menu has closed, so the button gets the release that belongs to its press; a
    // test checks that it is not left highlighted.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return seen;
}

// Holds one window for a whole test, so several runs within a test show what the window remembers
// from one opening to the next. GoogleTest builds a new fixture object for each test, so the
// members start fresh, while the defaults, the clipboard and the environment belong to the process
// and are reset by hand.
class NewImageSheet : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        // The test's name keeps the library files of different tests apart. The fixture's name is
        // not part of the path, so a test of the same name in a derived fixture would share the
        // folder.
        m_dataHome = zvtest::isolatedRoot() + QStringLiteral("/new-image-")
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        qputenv("XDG_DATA_HOME", m_dataHome.toLocal8Bit());
        // Without a remembered preset or custom values the window opens on the library's first
        // preset, VGA at 640 x 480. Several tests rely on those numbers without choosing a preset
        // themselves.
        defaults().removeObjectForKey(Sheet::LastPresetIDKey);
        defaults().removeObjectForKey(Sheet::CustomValuesKey);
        defaults().setInteger(0, Sheet::NewImageContentsKey);
        defaults().setInteger(0, QStringLiteral("preferences_general_paletteHide"));
        // An image on the clipboard would be chosen ahead of the remembered preset and change what
        // the window opens with.
        QGuiApplication::clipboard()->clear();

        // A small library: two Screen presets, one Photo preset in centimetres, one Print preset in inches.
        const auto entry = [](const QString& title, int group, platform::Size size, int unit, float resolution,
                              int resolutionUnit) {
            return P::newPresetWithTitle(title, group, size, unit, resolution, resolutionUnit)->representationDictionary();
        };
        // Tests count on this content and its order. The manager's table shows five group headings
        // and these four presets, nine rows in all, with VGA in row 1, HD in row 2 and Postcard in
        // row 5. Adding or moving an entry here shifts those numbers.
        m_library = {
            {"PRESETS_SCREEN", QVariantList{entry("VGA", 0, {640, 480}, P::Pixels, 72, P::PixelsPerInch),
                                            entry("HD", 0, {1920, 1080}, P::Pixels, 72, P::PixelsPerInch)}},
            {"PRESETS_PHOTO", QVariantList{entry("Postcard", 2, {10, 15}, P::Centimeters, 118.11f, P::PixelsPerCentimeter)}},
            {"PRESETS_PRINT", QVariantList{entry("Letter", 3, {8.5, 11}, P::Inches, 300, P::PixelsPerInch)}},
        };
        // Writing the file does not create its folder, so the folder has to exist first.
        QDir().mkpath(m_dataHome + QStringLiteral("/Zanvora"));
        // The manager member exists already but loads the library only when it is needed, so the
        // file must be in place before the first window opens. A fatal failure here leaves SetUp,
        // and GoogleTest then skips the test body, which would otherwise use a null window.
        ASSERT_TRUE(platform::PropertyList::writeFile(m_library, libraryPath(), platform::PropertyListFormat::XML));

        m_sheet = std::make_unique<Sheet>(&m_presets);
        // Requests pile up over the runs of a test. Tests that loop over cases clear the list
        // first, so that a size of one means this run sent exactly one.
        m_sheet->setNewImageHandler([this](const ZVNewImageRequest& request) { m_requests.push_back(request); });
    }

    void TearDown() override
    {
        // The window goes first, while the manager it points to and the test's data folder are
        // still in place.
        m_sheet.reset();
        QGuiApplication::clipboard()->clear();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    QString libraryPath() const { return m_dataHome + QStringLiteral("/Zanvora/ImagePresets.zvimagepresets"); }

    // Opens the window, runs `during` inside its modal run, and makes sure
    // the run ends: a window still open afterwards (or after five seconds)
    // is cancelled and, when `expectClosed`, fails the test.
    void runSheet(const std::function<void()>& during, bool expectClosed = true)
    {
        // Being a local, the timer stops as soon as the run returns. It is also the context of the
        // queued steps: should the window return without running an event loop, destroying the
        // timer drops those steps instead of letting them run later against a closed window.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the New Image window did not close";
            // Cancelling ends the modal run, so a hang becomes an ordinary failure and the
            // remaining tests still get their turn.
            m_sheet->newImageCancel();
        });
        // Only a guard against a hang: a loaded machine may take seconds.
        watchdog.start(30000);
        // Queued before the window opens because newDocument does not return until the run is
        // over; the zero timer fires once the modal loop is turning.
        QTimer::singleShot(0, &watchdog, [this, during, expectClosed] {
            // Fields gain and lose focus properly only in an active window, and the end of an edit
            // depends on that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w().window.get()));
            during();
            // An ASSERT inside `during` returns from that lambda alone, not from the test, so the
            // window can still be open here. Without this clean-up the modal run would go on until
            // the watchdog fired.
            if (m_sheet->isOpen()) {
                if (expectClosed)
                    ADD_FAILURE() << "the window stayed open";
                // The attached sheet is closed before the window it belongs to.
                if (m_sheet->newPresetSheet().window->isVisible())
                    m_sheet->presets_new_cancelAction();
                m_sheet->newImageCancel();
            }
        });
        // Blocks for the whole run. Locals that the steps capture by reference therefore stay
        // alive, and the checks after it see the finished state.
        m_sheet->newDocument();
        EXPECT_FALSE(m_sheet->isOpen());
        EXPECT_FALSE(w().window->isVisible());
    }

    const ZVNewImageWindowOutlets& w() { return m_sheet->window(); }
    QString shown(UmbraTextField* field) const { return field->stringValue(); }

    QString m_dataHome;
    QByteArray m_savedDataHome;
    QVariantMap m_library;
    // Declared before the window, which keeps a pointer to it; members are destroyed in reverse
    // order, so the manager outlives the window.
    ZVImagePresetsManager m_presets;
    std::unique_ptr<Sheet> m_sheet;
    std::vector<ZVNewImageRequest> m_requests;
};

TEST_F(NewImageSheet, MakesTheImageInEveryUnit)
{
    struct Case {
        const char* sizeUnit;
        const char* resolutionUnit;
        const char* width;
        const char* height;
        const char* resolution;
        platform::Size expected;
        float expectedResolution;
        // 1 stands for pixels per inch and 2 for pixels per centimetre, as the cases pair them.
        int expectedType;
    };
    // Pixels are length times resolution once both use the same unit. 10 inches at 300 per inch
    // give 3000; 2.5 cm at 254 per inch are 2.5 / 2.54 * 254 = 250; 1 inch at 100 per centimetre
    // is 2.54 * 100 = 254. A size in pixels ignores the resolution, which is passed on unchanged.
    const Case cases[] = {
        {"inches", "pixels/inch", "10", "8", "300", {3000, 2400}, 300, 1},
        {"cm", "pixels/cm", "20", "10", "100", {2000, 1000}, 100, 2},
        {"pixels", "pixels/inch", "1000", "500", "72", {1000, 500}, 72, 1},
        {"cm", "pixels/inch", "2.5", "5", "254", {250, 500}, 254, 1},
        {"inches", "pixels/cm", "1", "0.5", "100", {254, 127}, 100, 2},
    };
    for (const Case& c : cases) {
        m_requests.clear();
        runSheet([&] {
            // Units are set before the numbers because a unit switch converts what the fields
            // hold. From the second case on the window opens with the values of the case before,
            // so a run sets all five inputs.
            choose(w().widthPopUp, c.sizeUnit);
            choose(w().resolutionPopUp, c.resolutionUnit);
            type(w().widthField, c.width);
            type(w().heightField, c.height);
            type(w().resolutionField, c.resolution);
            EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("Custom"));
            click(w().okButton);
        });
        // Fatal, because the lines below index the first request.
        ASSERT_EQ(m_requests.size(), 1u) << c.sizeUnit;
        EXPECT_EQ(m_requests[0].size, c.expected) << c.sizeUnit << " " << c.width;
        EXPECT_EQ(m_requests[0].resolution, c.expectedResolution);
        EXPECT_EQ(m_requests[0].resolutionType, c.expectedType);
    }
}

TEST_F(NewImageSheet, UnitSwitchesConvertAndKeepTheFieldTypedLast)
{
    runSheet([&] {
        choose(w().widthPopUp, "pixels");
        choose(w().resolutionPopUp, "pixels/inch");
        type(w().widthField, "1000");
        type(w().heightField, "500");
        type(w().resolutionField, "72");
        // The resolution was typed last, so both lengths convert: 1000 / 72 = 13.889 and 500 / 72
        // = 6.944. Width and height share one unit, so the height's pop-up follows.
        choose(w().widthPopUp, "inches");
        EXPECT_EQ(shown(w().widthField), QStringLiteral("13.889"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("6.944"));
        EXPECT_EQ(selectedTitle(w().heightPopUp), QStringLiteral("inches"));
        // Going back gives exactly 1000. Converting the rounded text would give 13.889 * 72 =
        // 1000.008, so the window must keep more than it shows.
        choose(w().heightPopUp, "pixels");
        EXPECT_EQ(shown(w().widthField), QStringLiteral("1000"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("500"));

        // The height typed last keeps its number; the width follows the unit.
        type(w().heightField, "300");
        // The number 300 now means 300 inches, while the width goes from 1000 pixels to 13.889
        // inches as before.
        choose(w().widthPopUp, "inches");
        EXPECT_EQ(shown(w().widthField), QStringLiteral("13.889"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("300"));

        // 72 pixels per inch is about 28.346 per centimetre, unless it was just typed.
        choose(w().resolutionPopUp, "pixels/cm");
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("28.346"));
        choose(w().resolutionPopUp, "pixels/inch");
        // Typed last, the resolution now keeps its number and just changes its unit, where the
        // untouched 72 above was converted.
        type(w().resolutionField, "150");
        choose(w().resolutionPopUp, "pixels/cm");
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("150"));
        click(w().cancelButton);
    });
    // Cancel ends the run without sending a request.
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(NewImageSheet, PixelSizesSurviveAUnitSwitch)
{
    // Shown in another unit and confirmed, or switched back, a size typed in
    // pixels stays those pixels.
    const struct {
        const char* pixels;
        const char* resolution;
        const char* unit;
        double expected;
    } cases[] = {
        {"1920", "72", "inches", 1920}, {"640", "96", "inches", 640}, {"4000", "300", "inches", 4000},
        {"1920", "72", "cm", 1920},     {"4000", "300", "cm", 4000},  {"333", "7", "inches", 333},
    };
    // The cases are chosen so that rounding to three decimals loses something. 4000 pixels at 300
    // per inch are 13.3333 inches, shown as 13.333, and 13.333 * 300 is 3999.9; 333 at 7 per inch
    // shows as 47.571, which gives back 332.997.
    for (const auto& c : cases) {
        m_requests.clear();
        runSheet([&] {
            choose(w().widthPopUp, "pixels");
            choose(w().resolutionPopUp, "pixels/inch");
            type(w().widthField, c.pixels);
            type(w().heightField, c.pixels);
            type(w().resolutionField, c.resolution);
            choose(w().widthPopUp, c.unit);
            choose(w().widthPopUp, "pixels");
            EXPECT_EQ(shown(w().widthField), QString::fromLatin1(c.pixels)) << c.unit;
            // Switched away once more, so that OK is pressed with the other unit showing and the
            // request still has to carry the typed pixels.
            choose(w().widthPopUp, c.unit);
            click(w().okButton);
        });
        ASSERT_EQ(m_requests.size(), 1u) << c.pixels << " at " << c.resolution;
        EXPECT_EQ(m_requests[0].size, (platform::Size{c.expected, c.expected})) << c.pixels << " in " << c.unit;
    }
}

TEST_F(NewImageSheet, TypedValuesAreCorrectedWhenEditingEnds)
{
    runSheet([&] {
        // Numbers out of range and text that is no number give way to 72, 640 and 480, which are
        // also VGA's values. Good numbers are rounded to three decimals and lose trailing zeros:
        // 12.3456 becomes 12.346 and 7.50 becomes 7.5. The order matters, since the checks after
        // the loop read the last width and the last height.
        const std::tuple<UmbraTextField*, const char*, const char*> cases[] = {
            {w().resolutionField, "0.5", "72"}, {w().widthField, "0", "640"}, {w().heightField, "-3", "480"},
            {w().widthField, "abc", "640"}, {w().heightField, "12.3456", "12.346"}, {w().widthField, "7.50", "7.5"},
        };
        for (const auto& [field, typed, expected] : cases) {
            type(field, typed);
            EXPECT_EQ(shown(field), QString::fromLatin1(expected)) << typed;
        }
        EXPECT_EQ(m_sheet->cachedValues().value(Sheet::WidthKey).toDouble(), 7.5);
        // The stored height is the corrected 12.346, not the typed 12.3456, so field and stored
        // value agree.
        EXPECT_EQ(m_sheet->cachedValues().value(Sheet::HeightKey).toFloat(), 12.346f);
        QTest::keyClick(w().widthField, Qt::Key_Escape); // Cancel
    });
}

TEST_F(NewImageSheet, NumbersTooLargeForAnyValueAreRefusedAndTheFieldKeepsItsValue)
{
    runSheet([&] {
        choose(w().widthPopUp, "pixels");
        type(w().widthField, "640");
        int beeps = zvtest::TestApplication::beeps;
        // Both texts are plain digits but exceed the largest double, about 1.8 * 10^308: one is
        // 400 nines, the other 10^320.
        for (const QString& typed : {QString(400, QLatin1Char('9')), QStringLiteral("1") + QString(320, QLatin1Char('0'))}) {
            type(w().widthField, typed);
            EXPECT_EQ(shown(w().widthField), QStringLiteral("640"));
            // The expected count goes up by one per text, so a missing beep and a second beep both
            // fail.
            EXPECT_EQ(zvtest::TestApplication::beeps, ++beeps);
        }
        EXPECT_EQ(m_sheet->cachedValues().value(Sheet::WidthKey).toDouble(), 640);
        click(w().cancelButton);
    });
}

// A comma-decimal locale: the fields' pattern keeps its own terms, the
// numbers show with the locale's comma.
class GermanNewImageSheet : public NewImageSheet {
protected:
    void SetUp() override
    {
        m_savedLocale = QLocale();
        // Set before the base class builds the window, so whatever the window takes from the
        // default locale is German from the start.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        NewImageSheet::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window is gone before the former locale returns.
        NewImageSheet::TearDown();
        QLocale::setDefault(m_savedLocale);
    }
    QLocale m_savedLocale;
};

TEST_F(GermanNewImageSheet, FieldsShowTheLocalesDecimalComma)
{
    runSheet([&] {
        choose(w().presetsPopUp, "VGA"); // 72 pixels per inch
        choose(w().resolutionPopUp, "pixels/cm");
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("28,346"));
        choose(w().widthPopUp, "inches");
        // 0.0004 rounds to zero at three decimals and shows as a bare 0, with no comma or zeros
        // after it.
        type(w().widthField, "0,0004");
        EXPECT_EQ(shown(w().widthField), QStringLiteral("0"));
        type(w().heightField, "2,5");
        EXPECT_EQ(shown(w().heightField), QStringLiteral("2,5"));
        click(w().cancelButton);
    });
}

TEST_F(NewImageSheet, PresetsFillTheFieldsAndAreRemembered)
{
    runSheet([&] {
        // No choice stored: the first preset.
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("VGA"));
        EXPECT_EQ(shown(w().widthField), QStringLiteral("640"));
        // A preset brings its units along with its numbers: the window was in pixels for VGA and
        // changes to inches here.
        choose(w().presetsPopUp, "Letter");
        EXPECT_EQ(selectedTitle(w().widthPopUp), QStringLiteral("inches"));
        EXPECT_EQ(shown(w().widthField), QStringLiteral("8.5"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("11"));
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("300"));
        choose(w().presetsPopUp, "Postcard");
        EXPECT_EQ(selectedTitle(w().widthPopUp), QStringLiteral("cm"));
        EXPECT_EQ(selectedTitle(w().resolutionPopUp), QStringLiteral("pixels/cm"));
        EXPECT_EQ(shown(w().widthField), QStringLiteral("10"));
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("118.11"));
        click(w().okButton);
    });
    ASSERT_EQ(m_requests.size(), 1u);
    // 10 * 118.11 is 1181.1 and 15 * 118.11 is 1771.65; the second shows that sizes are rounded,
    // since cutting off the fraction would give 1771.
    EXPECT_EQ(m_requests[0].size, (platform::Size{1181, 1772})); // 10 and 15 cm at 118.11 px/cm, to the nearest pixel
    EXPECT_EQ(m_requests[0].resolution, 118.11f);
    EXPECT_EQ(m_requests[0].resolutionType, 2);
    const auto postcard = m_presets.presetWithName(QStringLiteral("Postcard"));
    EXPECT_EQ(defaults().stringForKey(Sheet::LastPresetIDKey), postcard->getID());
    // A remembered preset and stored custom values exclude each other; confirming a preset leaves
    // no custom values behind.
    EXPECT_FALSE(defaults().hasValueForKey(Sheet::CustomValuesKey));

    runSheet([&] {
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("Postcard")); // the last preset
        click(w().cancelButton);
    });

    // A deleted last preset gives the first one again, which is then remembered.
    defaults().setObject(QStringLiteral("ZANVORA-PRESET-IMAGE-ID-gone"), Sheet::LastPresetIDKey);
    runSheet([&] {
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("VGA"));
        click(w().cancelButton);
    });
    // The run above was cancelled, so the fallback to the first preset is stored without an OK.
    EXPECT_EQ(defaults().stringForKey(Sheet::LastPresetIDKey), m_presets.presetWithName(QStringLiteral("VGA"))->getID());
}

TEST_F(NewImageSheet, CustomValuesAreStoredAndShownAgain)
{
    runSheet([&] {
        choose(w().widthPopUp, "inches");
        type(w().widthField, "4.25");
        type(w().heightField, "6");
        choose(w().resolutionPopUp, "pixels/cm");
        type(w().resolutionField, "120");
        click(w().okButton);
    });
    // The values are stored as typed, together with their units, rather than as pixels; the next
    // run can then show 4.25 inches again.
    const QVariantMap custom = defaults().dictionaryForKey(Sheet::CustomValuesKey);
    EXPECT_EQ(custom.value(Sheet::WidthKey).toDouble(), 4.25);
    EXPECT_EQ(custom.value(Sheet::HeightKey).toDouble(), 6);
    EXPECT_EQ(custom.value(Sheet::ResolutionKey).toDouble(), 120);
    EXPECT_EQ(custom.value(Sheet::SizeUnitsKey).toInt(), P::Inches);
    EXPECT_EQ(custom.value(Sheet::ResolutionUnitsKey).toInt(), P::PixelsPerCentimeter);

    runSheet([&] {
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("Custom"));
        EXPECT_EQ(selectedTitle(w().widthPopUp), QStringLiteral("inches"));
        EXPECT_EQ(shown(w().widthField), QStringLiteral("4.25"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("6"));
        EXPECT_EQ(selectedTitle(w().resolutionPopUp), QStringLiteral("pixels/cm"));
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("120"));
        choose(w().presetsPopUp, "HD");
        click(w().okButton);
    });
    EXPECT_FALSE(defaults().hasValueForKey(Sheet::CustomValuesKey)); // a preset removes them
    ASSERT_EQ(m_requests.size(), 2u);
    // 120 per centimetre are 120 * 2.54 = 304.8 per inch, so 4.25 inches are 1295.4 pixels and 6
    // inches are 1828.8.
    EXPECT_EQ(m_requests[0].size, (platform::Size{1295, 1829})); // 4.25 and 6 inches at 304.8 px/inch, to the nearest pixel
    EXPECT_EQ(m_requests[1].size, (platform::Size{1920, 1080}));
}

TEST_F(NewImageSheet, TheClipboardsImageSizeComesFirstAndIsNotRemembered)
{
    runSheet([&] {
        // Starts as true so that the check also fails when the menu has no clipboard item at all.
        bool clipboardEnabled = true;
        for (const ZVMenuItem& item : w().presetsPopUp->popUpCell()->menu()) {
            if (item.tag == ZVImagePresetsManager::ClipboardItemTag)
                clipboardEnabled = item.enabled;
        }
        EXPECT_FALSE(clipboardEnabled); // nothing on the clipboard
        choose(w().presetsPopUp, "HD");
        click(w().okButton);
    });
    const QString lastID = defaults().stringForKey(Sheet::LastPresetIDKey);

    QImage copied(320, 200, QImage::Format_ARGB32);
    copied.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(copied);
    // Waits until the window's own clipboard reader sees the image. Opening earlier could find no
    // image and choose the remembered preset instead.
    ASSERT_TRUE(QTest::qWaitFor([] { return Sheet::clipboardImageSize().has_value(); }, 3000));
    runSheet([&] {
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("Clipboard"));
        EXPECT_EQ(selectedTitle(w().widthPopUp), QStringLiteral("pixels"));
        EXPECT_EQ(shown(w().widthField), QStringLiteral("320"));
        EXPECT_EQ(shown(w().heightField), QStringLiteral("200"));
        EXPECT_EQ(shown(w().resolutionField), QStringLiteral("72"));
        click(w().okButton);
    });
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests[1].size, (platform::Size{320, 200}));
    // Still HD's ID from the first run: confirming the clipboard's size changes neither the
    // remembered preset nor the custom values.
    EXPECT_EQ(defaults().stringForKey(Sheet::LastPresetIDKey), lastID);
    EXPECT_FALSE(defaults().hasValueForKey(Sheet::CustomValuesKey));

    std::vector<ZVNewImageFromClipboardRequest> fromClipboard;
    m_sheet->setNewImageFromClipboardHandler([&](const ZVNewImageFromClipboardRequest& r) { fromClipboard.push_back(r); });
    // This path makes its request straight from the clipboard, through a handler of its own and
    // without opening the window, so no runSheet is needed.
    m_sheet->newImageFromClipboard();
    ASSERT_EQ(fromClipboard.size(), 1u);
    EXPECT_EQ(fromClipboard[0].image.size(), QSize(320, 200));
    EXPECT_EQ(fromClipboard[0].resolution, 72);
    EXPECT_EQ(fromClipboard[0].resolutionType, 1);
    QGuiApplication::clipboard()->clear();
    m_sheet->newImageFromClipboard();
    // With an empty clipboard no request is sent, so the count stays at one.
    EXPECT_EQ(fromClipboard.size(), 1u);
}

TEST_F(NewImageSheet, TheWindowManagersCloseCancelsIt)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
        ADD_FAILURE() << "the run went on after its window closed";
        m_sheet->newImageCancel();
    });
    watchdog.start(30000); // a guard against a hang only
    bool closeWasOffered = false;
    QTimer::singleShot(0, &watchdog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w().window.get()));
        // Kept for a check after the run, which tells a close request that was not delivered from
        // a window that did not react to it.
        closeWasOffered = zvtest::sendWindowManagerClose(w().window.get());
    });
    // Returns when the run ends.
    m_sheet->newDocument();
    EXPECT_TRUE(closeWasOffered);
    EXPECT_FALSE(m_sheet->isOpen());
    EXPECT_FALSE(w().window->isVisible());
    EXPECT_TRUE(m_requests.empty());
    // Closing by the window manager must end the modal session as well as hide the window; a
    // session left behind would carry over into later tests.
    EXPECT_EQ(zvtest::app().modalSessionCount(), 0);
    EXPECT_EQ(zvtest::app().modalWindow(), nullptr);
}

TEST_F(NewImageSheet, FillsWhiteBlackOrTransparentAsThePreferenceSays)
{
    // 0 is white, 1 black, and 2 white with the transparent flag set. 7 stands for a stored value
    // outside that range and is treated like 0.
    const std::tuple<int, QColor, bool> cases[] = {
        {0, Qt::white, false}, {1, Qt::black, false}, {2, Qt::white, true}, {7, Qt::white, false},
    };
    for (const auto& [contents, colour, transparent] : cases) {
        // Set before the run, so the request made by that run has to reflect it.
        defaults().setInteger(contents, Sheet::NewImageContentsKey);
        m_requests.clear();
        runSheet([&] { QTest::keyClick(w().widthField, Qt::Key_Return); }); // OK
        ASSERT_EQ(m_requests.size(), 1u);
        ASSERT_TRUE(m_requests[0].backgroundColor);
        EXPECT_EQ(m_requests[0].backgroundColor->NSColorRepresentation().rgba(), colour.rgba()) << contents;
        EXPECT_EQ(m_requests[0].transparentBackground, transparent) << contents;
        EXPECT_EQ(m_requests[0].size, (platform::Size{640, 480}));
    }
}

TEST_F(NewImageSheet, RefusesSizesNoImageCanHave)
{
    const int beepsBefore = zvtest::TestApplication::beeps;
    runSheet([&] {
        // The width is what gets refused in these cases. At 300 pixels per inch 0.4 pixels round
        // to none, 0.001 inch is 0.3 of a pixel, and 1000 cm come to about 118110 pixels, while
        // the limit is 30000.
        const std::tuple<const char*, const char*, const char*> refused[] = {
            {"pixels", "0.4", "100"}, {"pixels", "30001", "100"}, {"inches", "0.001", "1"}, {"cm", "1000", "1"},
        };
        int beeps = zvtest::TestApplication::beeps;
        for (const auto& [unit, width, height] : refused) {
            choose(w().widthPopUp, unit);
            type(w().widthField, width);
            type(w().heightField, height);
            type(w().resolutionField, "300");
            click(w().okButton);
            // A refusal leaves the window open with its run going on, so the next case types into
            // the same window.
            EXPECT_TRUE(m_sheet->isOpen()) << width;
            EXPECT_EQ(zvtest::TestApplication::beeps, ++beeps) << width;
        }
        choose(w().widthPopUp, "pixels");
        // The largest and the smallest accepted side in one image.
        type(w().widthField, "30000");
        type(w().heightField, "1");
        click(w().okButton);
    });
    // Counts over the whole run: the four refusals beep, and neither the typing nor the accepted
    // size adds to them.
    EXPECT_EQ(zvtest::TestApplication::beeps, beepsBefore + 4);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].size, (platform::Size{30000, 1}));
}

TEST_F(NewImageSheet, SavesTheCurrentSizeAsANewPreset)
{
    runSheet([&] {
        choose(w().presetsPopUp, "VGA");
        ASSERT_TRUE(chooseFromActionMenu(w().actionButton, 0).shownDuringPress);
        const ZVNewPresetSheetOutlets& s = m_sheet->newPresetSheet();
        ASSERT_TRUE(s.window->isVisible());
        EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(w().window.get()), s.window);
        EXPECT_EQ(s.nameField->stringValue(), QStringLiteral("640 x 480, Untitled Preset"));
        // Just the words after the size are selected, so typing at once replaces them and keeps
        // the 640 x 480 in front.
        EXPECT_EQ(s.nameField->selectedText(), QStringLiteral("Untitled Preset"));
        EXPECT_EQ(selectedTitle(s.groupPopUp), QStringLiteral("Other"));

        // A name a preset has already is refused.
        const int beeps = zvtest::TestApplication::beeps;
        s.nameField->setStringValue(QStringLiteral("HD"));
        click(s.okButton);
        EXPECT_TRUE(s.window->isVisible());
        EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1);

        // No Tab follows, so the edit has not been ended by leaving the field when the group is
        // chosen; OK must still take the new name.
        type(s.nameField, "Small Banner", false);
        choose(s.groupPopUp, "Web");
        click(s.okButton);
        EXPECT_FALSE(s.window->isVisible());
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("Small Banner"));

        // A proposal that a preset already has is made unique by the library.
        m_sheet->presets_actionMenuAction(0);
        EXPECT_EQ(s.nameField->stringValue(), QStringLiteral("640 x 480, Untitled Preset"));
        // Accepts the proposed name as it stands, so the name is taken when the sheet opens next
        // and the proposal gains the suffix -1.
        click(s.okButton);
        m_sheet->presets_actionMenuAction(0);
        EXPECT_EQ(s.nameField->stringValue(), QStringLiteral("640 x 480, Untitled Preset-1"));
        click(s.cancelButton);
        EXPECT_FALSE(s.window->isVisible());
        click(w().cancelButton);
    });
    const auto added = m_presets.presetWithName(QStringLiteral("Small Banner"));
    ASSERT_TRUE(added);
    // value(0) answers null for an empty group instead of reading out of range, and the comparison
    // then fails in the ordinary way.
    EXPECT_EQ(m_presets.savedPresetsInGroup(P::WebGroup).value(0), added);
    EXPECT_EQ(added->getSize(), (platform::Size{640, 480}));
    EXPECT_EQ(added->getResolution(), 72);

    // Cancel saved the library too.
    ZVImagePresetsManager nextRun;
    nextRun.loadSavedPresetsIfNeeded();
    ASSERT_TRUE(nextRun.presetWithName(QStringLiteral("Small Banner")));
    EXPECT_EQ(nextRun.presetWithName(QStringLiteral("Small Banner"))->getID(), added->getID());
}

TEST_F(NewImageSheet, TheNewPresetSheetKeepsItsPlaceBelowTheTitleStripWhenTheWindowMoves)
{
    runSheet([&] {
        m_sheet->presets_actionMenuAction(0);
        const ZVNewPresetSheetOutlets& s = m_sheet->newPresetSheet();
        ASSERT_TRUE(s.window->isVisible());
        // Measured from the window's content area, as geometry leaves out the window manager's
        // frame.
        const auto offset = [&] { return s.window->pos().y() - w().window->geometry().y(); };
        EXPECT_EQ(offset(), int(Sheet::SheetOffset));
        // Both windows' moves are reported a moment later: the sheet follows
        // each report of the window.
        const QPoint moved = w().window->pos() + QPoint(30, 40);
        w().window->move(moved);
        EXPECT_EQ(zvtest::settledValue([&] { return w().window->pos(); }, moved), moved);
        // Worked out after the window has settled; taken earlier, it could still be based on the
        // old position.
        const int sheetTop = w().window->geometry().y() + int(Sheet::SheetOffset);
        EXPECT_EQ(zvtest::settledValue([&] { return s.window->pos().y(); }, sheetTop), sheetTop)
            << "after the window moved";
        click(s.cancelButton);
        click(w().cancelButton);
    });
}

// The presets manager sheet.

TEST_F(NewImageSheet, TheActionMenuOpensTheManagerOnThePopUpsPresetOrAsksForHelp)
{
    std::vector<int> help;
    m_sheet->setHelpHandler([&](int tag) { help.push_back(tag); });
    runSheet([&] {
        choose(w().presetsPopUp, "Postcard");
        ZVImagePresetsActionButton* button = w().actionButton;
        const MenuSeen seen = chooseFromActionMenu(button, 1);
        EXPECT_TRUE(seen.shownDuringPress);
        // The menu opens 2 pixels to the left of the button's edge and 3 pixels below its bottom.
        EXPECT_EQ(seen.at, button->mapToGlobal(QPoint(-2, button->height() + 3)));
        EXPECT_FALSE(button->isHighlighted());
        const ZVPresetsManagerSheetOutlets& m = m_sheet->presetsManagerSheet();
        ASSERT_TRUE(m.window->isVisible());
        EXPECT_EQ(ZVApplication::sharedApplication()->attachedSheet(w().window.get()), m.window);
        EXPECT_EQ(m.window->pos().y() - w().window->geometry().y(), int(Sheet::SheetOffset));
        EXPECT_TRUE(m_presets.isInEditMode());
        // Display, VGA, HD, Web, Photo, Postcard: the pop-up's preset is row 5.
        EXPECT_EQ(m.table->selectedRow(), 5);
        EXPECT_EQ(m.table->numberOfRows(), 9);
        EXPECT_TRUE(m.removeButton->isEnabled());
        click(m.cancelButton);
        EXPECT_FALSE(m.window->isVisible());
        EXPECT_FALSE(m_presets.isInEditMode());

        // Opening the manager must not ask for help, so the single entry checked after the run
        // comes from the menu's item with tag 2.
        EXPECT_TRUE(help.empty());
        chooseFromActionMenu(button, 2);
        click(w().cancelButton);
    });
    EXPECT_EQ(help, std::vector<int>{Sheet::NewImageHelpTag});
    EXPECT_EQ(Sheet::NewImageHelpTag, 10303);
}

TEST_F(NewImageSheet, ManagerOKKeepsTheEditsAndTheFileFollowsWhenTheWindowCloses)
{
    // The file's bytes before any edit, compared later to show that the manager's OK leaves the
    // file alone.
    const QByteArray before = [&] {
        QFile file(libraryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    runSheet([&] {
        choose(w().presetsPopUp, "HD");
        m_sheet->presets_actionMenuAction(1);
        const ZVPresetsManagerSheetOutlets& m = m_sheet->presetsManagerSheet();
        ZVImagePresetsManagerTableView* table = m.table;
        ASSERT_EQ(table->selectedRow(), 2);
        // Rename HD by typing, as a person would, and give VGA another width.
        const QPoint hd = table->visualRect(table->tableModel()->index(2, 0)).center();
        // visualRect answers in the viewport's coordinates, so the mouse events go to the viewport
        // and not to the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, hd);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, hd);
        ASSERT_TRUE(table->fieldEditor());
        QTest::keyClick(table->fieldEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(table->fieldEditor(), "Full HD");
        QTest::keyClick(table->fieldEditor(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate ends an edit on the next turn
        EXPECT_FALSE(table->fieldEditor());
        // Return ended the edit only: the sheet's OK did not take it.
        EXPECT_TRUE(m.window->isVisible());
        EXPECT_TRUE(m_presets.isInEditMode());
        // Row 1 is VGA. The value goes in through the manager's own table method, without an
        // editor.
        m_presets.tableViewSetObjectValue(800.0, "width", 1);
        // The pop-up still shows the saved presets.
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("HD"));
        click(m.okButton);
        EXPECT_FALSE(m.window->isVisible());
        EXPECT_FALSE(m_presets.isInEditMode());
        // The pop-up is refilled; HD is gone, so its first item is chosen and applied.
        EXPECT_TRUE(m_presets.presetWithName("Full HD"));
        EXPECT_EQ(selectedTitle(w().presetsPopUp), QStringLiteral("VGA"));
        // The 800 set in the manager has reached the window, so the first item was applied from
        // the edited presets.
        EXPECT_EQ(shown(w().widthField), QStringLiteral("800"));
        // Nothing is written before the window closes.
        QFile file(libraryPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        click(w().cancelButton);
    });
    ZVImagePresetsManager nextRun;
    nextRun.loadSavedPresetsIfNeeded();
    EXPECT_TRUE(nextRun.presetWithName("Full HD"));
    // The old name is gone as well, so the edit renamed HD and did not add a copy.
    EXPECT_FALSE(nextRun.presetWithName("HD"));
    EXPECT_EQ(nextRun.presetWithName("VGA")->getSize(), (platform::Size{800, 480}));
}

TEST_F(NewImageSheet, ManagerCancelDropsTheEditsAndARefusedEditKeepsTheSheet)
{
    runSheet([&] {
        m_sheet->presets_actionMenuAction(1);
        const ZVPresetsManagerSheetOutlets& m = m_sheet->presetsManagerSheet();
        ZVImagePresetsManagerTableView* table = m.table;
        // The pop-up's VGA is selected: the new preset goes above it.
        ASSERT_EQ(table->selectedRow(), 1);
        click(m.addButton);
        // The two Screen presets and the new one. It takes row 1 and its title opens for editing
        // straight away, while VGA moves down to row 2.
        EXPECT_EQ(m_presets.editablePresetsInGroup(P::ScreenGroup).size(), 3);
        EXPECT_EQ(table->selectedRow(), 1);
        ASSERT_TRUE(table->fieldEditor());
        // A title another preset has: OK beeps and the sheet stays, the editor open.
        table->fieldEditor()->setText(QStringLiteral("Letter"));
        const int beeps = zvtest::TestApplication::beeps;
        click(m.okButton);
        EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1);
        EXPECT_TRUE(m.window->isVisible());
        EXPECT_TRUE(table->fieldEditor());
        // Remove takes the selected preset, the new one.
        click(m.removeButton);
        EXPECT_EQ(m_presets.editablePresetsInGroup(P::ScreenGroup).size(), 2);
        // With nothing selected there is nothing to remove, and the button has to show that.
        table->deselectAll();
        EXPECT_FALSE(m.removeButton->isEnabled());
        click(m.cancelButton);
        EXPECT_FALSE(m.window->isVisible());
        click(w().cancelButton);
    });
    // The add and the remove touched the editable presets; after Cancel the saved group still has
    // its two.
    EXPECT_EQ(m_presets.savedPresetsInGroup(P::ScreenGroup).size(), 2);
    EXPECT_TRUE(m_presets.savedPresetsInGroup(P::OtherGroup).isEmpty());
}

TEST_F(NewImageSheet, Screenshot)
{
    runSheet([&] {
        choose(w().presetsPopUp, "Letter");
        // Drawn before a sheet opens and used again as the background of both composed pictures.
        const QImage window = hudtest::render(w().window.get());
        m_sheet->presets_actionMenuAction(0);
        QTest::qWait(50);
        const ZVNewPresetSheetOutlets& s = m_sheet->newPresetSheet();
        // The window with its sheet over it, where the sheet stands on screen.
        QImage composed = window;
        QPainter painter(&composed);
        // Both positions are on screen, so their difference is where the sheet belongs inside the
        // window's picture.
        painter.drawImage(s.window->geometry().topLeft() - w().window->geometry().topLeft(), hudtest::render(s.window));
        painter.end();
        EXPECT_TRUE(hudtest::saveScreenshotOnDesktop(window, QStringLiteral("new-image-sheet.png")));
        EXPECT_TRUE(hudtest::saveScreenshotOnDesktop(composed, QStringLiteral("new-image-sheet-new-preset.png")));
        EXPECT_TRUE(QFileInfo::exists(zvtest::isolatedRoot() + QStringLiteral("/new-image-sheet.png")));
        m_sheet->presets_new_cancelAction();

        m_sheet->presets_actionMenuAction(1);
        QTest::qWait(50);
        const ZVPresetsManagerSheetOutlets& m = m_sheet->presetsManagerSheet();
        // The picture covers the union of both rectangles, so a sheet reaching past the window's
        // edges is not cut off. Positions are then taken from the union's corner, and what neither
        // covers stays transparent.
        QImage manager(m.window->geometry().united(w().window->geometry()).size(), QImage::Format_ARGB32_Premultiplied);
        manager.fill(Qt::transparent);
        const QPoint origin = m.window->geometry().united(w().window->geometry()).topLeft();
        QPainter managerPainter(&manager);
        managerPainter.drawImage(w().window->geometry().topLeft() - origin, window);
        managerPainter.drawImage(m.window->geometry().topLeft() - origin, hudtest::render(m.window));
        managerPainter.end();
        EXPECT_TRUE(hudtest::saveScreenshotOnDesktop(manager, QStringLiteral("new-image-sheet-presets-manager.png")));
        click(m.cancelButton);
        click(w().cancelButton);
    });
}

} // namespace

}  // namespace ZVNewImageSheetTest
