/*
 * Builds the whole widget tree of the window in one call and returns pointers to the parts that
 * need wiring. makePreferencesWindow creates the panel first, then the strip and the page stack
 * inside it, and one helper per pane fills a page at fixed coordinates. The sheet comes last and
 * hangs on the panel. No action is connected and no stored setting is read here, so the controls
 * have no effect until the caller attaches them.
 */
#include "app/ZVPreferencesWindow.h"

#include "app/ZVNewImageSheetLayout.h"
#include "app/ZVPreferencesToolbar.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVProgressView.h"
#include "platform/LocalizedString.h"

#include <QLabel>
#include <QStackedWidget>

namespace {

constexpr int kWidth = 400;
constexpr int kTitleStripHeight = 24;
// The Rulers pane is the tallest; the window shows as much of a page as its height allows.
constexpr int kPageHeight = 560 - kTitleStripHeight - ZVPreferencesToolbar::kHeight;
constexpr int kLabelX = 16;
constexpr int kLabelWidth = 150;
// Labels end at 16 + 150 = 166, which leaves 6 units before the controls.
constexpr int kControlX = 172;

QLabel* caption(const char* text, QWidget* page, int y)
{
    return makeSheetLabel(platform::localizedString(text), page, QRect(kLabelX, y, kLabelWidth, 19));
}

UmbraTextField* numberField(QWidget* page, int y)
{
    return makeSheetNumberField(page, QRect(kControlX, y, 80, 19));
}

UmbraButton* pushButton(const char* title, QWidget* parent, const QRect& frame)
{
    auto* button = new UmbraButton(parent);
    button->setGeometry(frame);
    button->setTitle(platform::localizedString(title));
    button->awakeFromNib();
    return button;
}

QWidget* page(QStackedWidget* tabView, const char* paneID)
{
    // The page is made without a parent because addWidget gives it to the stack, which then owns
    // it. Its index is the order of the calls, and its object name is the key that ties it to a
    // pane of the strip.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(paneID));
    page->setAttribute(Qt::WA_TranslucentBackground);
    tabView->addWidget(page);
    return page;
}

void makeGeneralPane(ZVPreferencesOutlets& o)
{
    QWidget* general = page(o.tabView, "general");
    caption("On start-up:", general, 20);
    // Pop-ups start one unit above their captions and are one taller, so both end at the same
    // line, here 39. The number beside each title is the item's code, independent of the
    // translated text.
    o.general_onStartupPopup = makeSheetPopUp(general, QRect(kControlX, 19, 200, 20),
                                              {{"Show Welcome Screen", 0}, {"Do Nothing", 1}});
    caption("New image contents:", general, 52);
    o.general_newImageContentPopup = makeSheetPopUp(general, QRect(kControlX, 51, 200, 20),
                                                    {{"White", 0}, {"Black", 1}, {"Transparent", 2}});
    o.general_paletteHideBox = UmbraCheckBox::checkBoxWithTitle(
        ZVLocalizedString("Hide palettes while a dialog is open"), general, QRect(kControlX - 2, 88, 220, 18));
    // This box ends at y 132. At the General pane's window height of 262, the page shows 262 - 24
    // - 60 = 178 units, so anything added below that needs a taller pane in the strip's table.
    o.general_infoLabelsBox = UmbraCheckBox::checkBoxWithTitle(
        ZVLocalizedString("Show info labels near the pointer"), general, QRect(kControlX - 2, 114, 220, 18));
}

void makeTransparencyPane(ZVPreferencesOutlets& o)
{
    QWidget* transparency = page(o.tabView, "transparency");
    caption("Grid size:", transparency, 20);
    o.transparency_gridSizePopup = makeSheetPopUp(transparency, QRect(kControlX, 19, 160, 20),
                                                  {{"Small", 0}, {"Medium", 1}, {"Large", 2}});
    caption("Grid colors:", transparency, 52);
    o.transparency_gridColorPopup = makeSheetPopUp(transparency, QRect(kControlX, 51, 160, 20),
                                                   {{"Light", 0}, {"Medium", 1}, {"Dark", 2}});
}

void makeRulersPane(ZVPreferencesOutlets& o)
{
    QWidget* rulers = page(o.tabView, "rulers");
    auto* heading = new QLabel(ZVLocalizedString("Grid"), rulers);
    heading->setFont(UmbraTextField::fieldFont());
    heading->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    heading->setGeometry(kLabelX, 16, 200, 19);
    caption("Gridline every:", rulers, 44);
    o.gridSpaceField = numberField(rulers, 44);
    // The pop-up begins at 260, 8 units after the field's right edge at 252, and ends at 372. Its
    // codes follow the controller's GridUnit values, which the conversion between units depends
    // on, so the two lists must change together.
    o.gridUnitPopUpButton = makeSheetPopUp(rulers, QRect(kControlX + 88, 43, 112, 20),
                                           {{"pixels", 0}, {"inches", 1}, {"cm", 2}, {"mm", 3},
                                            {"points", 4}, {"picas", 5}, {"percent", 6}});
    caption("Subdivisions:", rulers, 74);
    o.gridSubdivisionsField = numberField(rulers, 74);

    auto* rulersHeading = new QLabel(ZVLocalizedString("Rulers"), rulers);
    rulersHeading->setFont(UmbraTextField::fieldFont());
    rulersHeading->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    rulersHeading->setGeometry(kLabelX, 118, 200, 19);
    caption("Units:", rulers, 146);
    // The same seven codes as in the grid's unit pop-up, in the same order.
    o.rulersUnitPopUpButton = makeSheetPopUp(rulers, QRect(kControlX, 145, 160, 20),
                                             {{"Pixels", 0}, {"Inches", 1}, {"Centimeters", 2}, {"Millimeters", 3},
                                              {"Points", 4}, {"Picas", 5}, {"Percent", 6}});
}

void makeUpdatesPane(ZVPreferencesOutlets& o)
{
    QWidget* updates = page(o.tabView, "updates");
    o.updates_checkOnStartupBox = UmbraCheckBox::checkBoxWithTitle(
        ZVLocalizedString("Check for updates at start-up"), updates, QRect(kLabelX + 20, 22, 240, 18));
    // The button is placed from the right: 400 - 16 - 100 = 284, so it ends at 384 with a margin
    // of 16.
    o.updates_checkNowButton = pushButton("Check Now", updates, QRect(kWidth - 16 - 100, 50, 100, 20));
}

void makeCheckNowSheet(ZVPreferencesOutlets& o)
{
    // The sheet is 40 narrower than the window, 360 wide. The window must already exist, as it is
    // passed as the parent.
    o.updates_sheet = new UmbraSheet(platform::Rect(0, 0, kWidth - 40, 96), 0, o.window.get());
    o.updates_sheet->setObjectName(QStringLiteral("CheckNow"));
    o.updates_sheet->awakeFromNib();
    QWidget* view = o.updates_sheet->contentView();
    auto* text = new QLabel(ZVLocalizedString("Checking for updates..."), view);
    text->setFont(UmbraTextField::fieldFont());
    text->setStyleSheet(QStringLiteral("color: white;"));
    text->setGeometry(20, 14, kWidth - 80, 19);
    o.updates_progress = new ZVProgressView(QRect(20, 40, kWidth - 80, 9), view);
    // Measured from the sheet's right side, x is 400 - 40 - 20 - 84 = 256. The button therefore
    // ends at 340, in line with the progress bar above it.
    o.updates_cancelButton = pushButton("Cancel", view, QRect(kWidth - 40 - 20 - 84, 62, 84, 20));
    // The character is Escape, so that key works as Cancel.
    o.updates_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    o.updates_sheet->setCancelButtonOutlet(o.updates_cancelButton);
}

} // namespace

ZVPreferencesOutlets makePreferencesWindow()
{
    ZVPreferencesOutlets o;
    // The height of 262 repeats the General pane's size in the strip's table, and the strip starts
    // with index 0 selected. Changing one without the other would open the window at a height that
    // does not fit its first pane.
    o.window = std::make_unique<UmbraPanel>(platform::Rect(0, 0, kWidth, 262),
                                            UmbraTitledWindowMask | UmbraClosableWindowMask);
    o.window->setTitle(ZVLocalizedString("Preferences"));
    o.window->setObjectName(QStringLiteral("Preferences"));
    QWidget* view = o.window->contentView();

    o.toolbar = new ZVPreferencesToolbar(view);
    o.toolbar->setGeometry(0, kTitleStripHeight, kWidth, ZVPreferencesToolbar::kHeight);
    o.toolbar->awakeFromNib();

    o.tabView = new QStackedWidget(view);
    o.tabView->setAttribute(Qt::WA_TranslucentBackground);
    // The stack starts at y 84 and is 476 high, ending at 560, the Rulers pane's full window
    // height. It keeps that size for every pane, so a shorter window simply cuts off the lower
    // part.
    o.tabView->setGeometry(0, kTitleStripHeight + ZVPreferencesToolbar::kHeight, kWidth, kPageHeight);
    // These four calls fix the page order, which has to stay the same as the strip's.
    makeGeneralPane(o);
    makeTransparencyPane(o);
    makeRulersPane(o);
    makeUpdatesPane(o);
    makeCheckNowSheet(o);
    // Only the window is owned by the returned structure. The other pointers refer to widgets
    // beneath it and become invalid once it is destroyed.
    return o;
}
