/*
 * Runs the preferences window on top of the user defaults. A control's action writes its key, the
 * defaults post a change, and the bindings registered for that key refresh the controls that show
 * it, so changes made elsewhere appear too. Some pop-ups have no binding and are loaded when the
 * window is shown. Switching panes resizes the window to the height the toolbar gives for the
 * selected pane. The grid spacing is converted and limited whenever its unit changes, and a manual
 * update check runs behind a sheet that cancelling or the finished notification takes down.
 */
#include "app/ZVPreferencesController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformSlider.h"
#include "controls/ZVPreciseNumberField.h"
#include "controls/ZVProgressView.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <cmath>

namespace {

// These strings are the names under which settings are stored; changing one leaves the value saved
// under the old name unread.
const QString kDontShowWelcomeScreenKey = QStringLiteral("dontShowWelcomeScreen");
const QString kNewImageContentsKey = QStringLiteral("preferences_general_newImageContents");
const QString kPaletteHideKey = QStringLiteral("preferences_general_paletteHide");
const QString kInfoLabelsKey = QStringLiteral("preferences_general_infoLabelsEnabled");
const QString kGridSizeKey = QStringLiteral("preferences_transparency_gridSize");
const QString kGridColorKey = QStringLiteral("preferences_transparency_gridColor");
const QString kGridSpaceKey = QStringLiteral("ZVGridSpaceKey");
const QString kGridSpaceUnitKey = QStringLiteral("ZVGridSpaceUnitKey");
const QString kGridSubdivisionsKey = QStringLiteral("ZVGridSubdivisionsKey");
const QString kRulersUnitKey = QStringLiteral("ZVRulersMeasurementUnitKey");
const QString kCheckOnStartupKey = QStringLiteral("ZVSU_checkOnStartup");

constexpr int kFrameAnimationMilliseconds = 200;
constexpr int kTitleStripHeight = 24;
// Height above the pages; setWindowFrameAnimated subtracts it from the window's height to size
// them.
constexpr int kPagesTop = kTitleStripHeight + ZVPreferencesToolbar::kHeight;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// A guarded pointer, so it becomes null by itself when the controller is deleted by whatever
// route.
QPointer<ZVPreferencesController>& sharedController()
{
    static QPointer<ZVPreferencesController> controller;
    return controller;
}

// Null without an application, or when its delegate is of another type; callers have a branch for
// that.
ZVApplicationDelegate* applicationDelegate()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    return application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr;
}

// Limits are in the unit itself. The order of the rows must match the items of the grid unit
// pop-up, because its selected index is used as the row number.
struct UnitRule {
    double perInch; // how many of the unit make an inch; 0 for the units that are not lengths
    double minimum;
    double maximum;
};

// By grid unit index; pixels and percent pass the inch step unchanged.
constexpr UnitRule kUnitRules[] = {
    {0, 1, 1000},        // pixels
    {1, 0.0139, 1000},   // inches
    {2.54, 0.1, 10000},  // centimetres
    {25.4, 10, 1000000}, // millimetres
    {72, 1, 1000},       // points
    {6, 1, 1000},        // picas
    {0, 1, 100},         // percent
};

// Guards indexing into kUnitRules: an index from the defaults or from an empty selection (-1) may
// be outside the table.
bool isGridUnit(int unit) { return unit >= 0 && unit < int(std::size(kUnitRules)); }

// Seven digits are about what a float holds, so 0.1f shows as 0.1 and not as 0.1000000015.
QString fieldText(float value) { return QString::number(double(value), 'g', 7); }

} // namespace

// The one instance.

ZVPreferencesController& ZVPreferencesController::sharedInstance()
{
    // Creates the controller, and with it the window, on first use or after a release. Use
    // exists() to ask without creating.
    QPointer<ZVPreferencesController>& controller = sharedController();
    if (!controller)
        controller = new ZVPreferencesController;
    return *controller;
}

bool ZVPreferencesController::exists() { return !sharedController().isNull(); }

// Deleting null does nothing, so this may be called when no controller was made.
void ZVPreferencesController::releaseSharedInstance() { delete sharedController().data(); }

// The window and its controls are built in the initializer, because the body already connects and
// fills them.
ZVPreferencesController::ZVPreferencesController() : m_outlets(makePreferencesWindow())
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_updateFinishedObserver = center.addObserver(UpdateCheckFinishedNotification, nullptr,
                                                  [this](const platform::Notification&) { updaterFinished(); });
    m_lastGridUnit = m_outlets.gridUnitPopUpButton->indexOfSelectedItem();
    connectActions();
    bindControls();
    ZVApplication::setDelegateForWindow(m_outlets.window.get(), this);
}

// Both observers capture this and must go before the object does. The sheet is ended while
// m_outlets still exists, since members are destroyed after this body.
ZVPreferencesController::~ZVPreferencesController()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_defaultsObserver);
    center.removeObserver(m_updateFinishedObserver);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(m_outlets.updates_sheet);
}

void ZVPreferencesController::connectActions()
{
    ZVPreferencesOutlets& o = m_outlets;
    // Adapts a member function without parameters to the action signature; the sender is dropped
    // because the methods read their control from m_outlets.
    const auto action = [this](void (ZVPreferencesController::*method)()) {
        return [this, method](QWidget*) { (this->*method)(); };
    };
    o.general_onStartupPopup->setAction(action(&ZVPreferencesController::general_onStartupPopupAction));
    o.general_newImageContentPopup->setAction(action(&ZVPreferencesController::general_newImageContentPopupAction));
    o.transparency_gridSizePopup->setAction(action(&ZVPreferencesController::transparency_gridSizePopupAction));
    o.transparency_gridColorPopup->setAction(action(&ZVPreferencesController::transparency_gridColorPopupAction));
    o.gridUnitPopUpButton->setAction(action(&ZVPreferencesController::gridUnitPopUpAction));
    o.rulersUnitPopUpButton->setAction(action(&ZVPreferencesController::unitChanged));
    o.updates_checkOnStartupBox->setAction(action(&ZVPreferencesController::checkForUpdatesChanged));
    o.updates_checkNowButton->setAction(action(&ZVPreferencesController::checkForUpdatesNow));
    o.updates_cancelButton->setAction(action(&ZVPreferencesController::cancelCheckUpdates));
    // The unit the spacing is in before the person picks another.
    connect(o.gridUnitPopUpButton, &ZVPlatformPopUpButton::willPopUp, this,
            [this] { m_lastGridUnit = m_outlets.gridUnitPopUpButton->indexOfSelectedItem(); });
    // textEdited is sent for typing and not for text set by code, so a binding that refreshes the
    // field does not write the value back.
    for (UmbraTextField* field : {o.gridSpaceField, o.gridSubdivisionsField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
}

// Bindings: each bound control shows its key and follows its changes.

void ZVPreferencesController::bind(const QString& key, std::function<void()> refresh)
{
    // Runs once at once to show the stored value, then is kept for later changes. Several
    // refreshes may share one key.
    refresh();
    m_bindings.emplace(key, std::move(refresh));
}

void ZVPreferencesController::bindControls()
{
    ZVPreferencesOutlets& o = m_outlets;
    // Wires a check box both ways. asInteger decides how the state is stored: the palette box
    // writes 0 or 1, the info labels box a bool.
    const auto bindBox = [this](UmbraCheckBox* box, const QString& key, bool asInteger) {
        bind(key, [box, key] { box->setState(defaults().boolForKey(key) ? ZVOnState : ZVOffState); });
        box->setAction([key, asInteger](QWidget* sender) {
            const bool on = static_cast<UmbraCheckBox*>(sender)->state() == ZVOnState;
            if (asInteger)
                defaults().setInteger(on ? 1 : 0, key);
            else
                defaults().setBool(on, key);
        });
    };
    bindBox(o.general_paletteHideBox, kPaletteHideKey, true);
    bindBox(o.general_infoLabelsBox, kInfoLabelsKey, false);
    UmbraCheckBox* startupBox = o.updates_checkOnStartupBox;
    // Just the showing half; checkForUpdatesChanged does the writing.
    bind(kCheckOnStartupKey,
         [startupBox] { startupBox->setState(defaults().boolForKey(kCheckOnStartupKey) ? ZVOnState : ZVOffState); });

    UmbraPopUpButton* gridUnit = o.gridUnitPopUpButton;
    bind(kGridSpaceUnitKey, [gridUnit] {
        // A stored index outside the table falls back to 0, pixels.
        const qint64 unit = defaults().integerForKey(kGridSpaceUnitKey);
        gridUnit->selectItemAtIndex(isGridUnit(int(unit)) ? int(unit) : 0);
    });
    UmbraPopUpButton* rulersUnit = o.rulersUnitPopUpButton;
    bind(kRulersUnitKey, [rulersUnit] {
        // The defaults hold the item's tag, not its position. An unknown tag selects the first
        // item.
        if (!rulersUnit->selectItemWithTag(int(defaults().integerForKey(kRulersUnitKey))))
            rulersUnit->selectItemAtIndex(0);
    });
    bind(kGridSpaceKey, [this] {
        // While the person types here, the stored value may be a limited version of the text;
        // writing it back would change the field under the cursor.
        if (m_typingField != m_outlets.gridSpaceField)
            m_outlets.gridSpaceField->setStringValue(fieldText(defaults().floatForKey(kGridSpaceKey)));
    });
    bind(kGridSubdivisionsKey, [this] {
        if (m_typingField != m_outlets.gridSubdivisionsField)
            m_outlets.gridSubdivisionsField->setStringValue(
                QString::number(defaults().integerForKey(kGridSubdivisionsKey)));
    });

    m_defaultsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::UserDefaults::DidChangeNotification, nullptr, [this](const platform::Notification& n) {
            // Runs the refreshes of the changed key alone. A key without bindings gives an empty
            // range, and the loop does nothing.
            const QString key = n.userInfo.value(platform::UserDefaults::ChangedKeyKey).toString();
            const auto [first, last] = m_bindings.equal_range(key);
            for (auto binding = first; binding != last; ++binding)
                binding->second();
        });
}

// Puts the stored values back in the two number fields. After an entry outside the limits, the
// field otherwise still shows what was typed.
void ZVPreferencesController::refreshFields()
{
    for (const QString& key : {kGridSpaceKey, kGridSubdivisionsKey}) {
        const auto [first, last] = m_bindings.equal_range(key);
        for (auto binding = first; binding != last; ++binding)
            binding->second();
    }
}

// Showing.

void ZVPreferencesController::showWindow() { showWindowWithPane(m_outlets.toolbar->getSelectedID()); }

void ZVPreferencesController::showRulersPreferences()
{
    // The toolbar has to change first: showWindow takes the pane from it, and so does the size in
    // changePaneTo.
    m_outlets.toolbar->changeSelectedToPaneID(QStringLiteral("rulers"));
    showWindow();
}

void ZVPreferencesController::showWindowWithPane(const QString& paneID)
{
    ZVPreferencesOutlets& o = m_outlets;
    o.toolbar->setDelegate(this);
    // These four pop-ups are not bound to their keys, so they are brought up to date at each
    // showing.
    o.general_onStartupPopup->selectItemAtIndex(defaults().boolForKey(kDontShowWelcomeScreenKey) ? 1 : 0);
    o.general_newImageContentPopup->selectItemAtIndex(int(defaults().integerForKey(kNewImageContentsKey)));
    o.transparency_gridColorPopup->selectItemAtIndex(int(defaults().integerForKey(kGridColorKey)));
    o.transparency_gridSizePopup->selectItemAtIndex(int(defaults().integerForKey(kGridSizeKey)));
    refreshFields();
    // Comes before the centring below: a hidden window is resized at once, so its frame already
    // has the final height when it is centred.
    changePaneTo(paneID);

    UmbraPanel* window = o.window.get();
    if (!window->isVisible()) {
        platform::Rect frame = window->frame();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // Centres a window that was hidden; a visible one keeps its place. On 1920 by 1040
            // free pixels at 0, 0, a window of 600 by 400 goes to x = 660, y = 320.
            frame.origin.x = std::round(available.x() + (available.width() - frame.size.width) / 2);
            frame.origin.y = std::round(available.y() + (available.height() - frame.size.height) / 2);
        }
        window->setFrame(frame, false);
    }
    window->show();
    window->raise();
    window->makeKeyAndOrderFront();
}

// Pages are identified by their object names, which must equal the pane IDs of the toolbar.
QString ZVPreferencesController::selectedPaneID() const
{
    const QWidget* page = m_outlets.tabView->currentWidget();
    return page ? page->objectName() : QString();
}

bool ZVPreferencesController::isResizing() const
{
    return m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running;
}

void ZVPreferencesController::changePaneTo(const QString& paneID)
{
    QStackedWidget* tabView = m_outlets.tabView;
    // The first call goes on even when the page is already current, because the window has not yet
    // been sized for it.
    if (selectedPaneID() == paneID && !m_firstChange)
        return;
    for (int i = 0; i < tabView->count(); ++i) {
        if (tabView->widget(i)->objectName() == paneID)
            tabView->setCurrentIndex(i);
    }
    // The height belongs to the toolbar's selected pane and not to paneID, so the two must agree
    // when this is called. The width stays as it is.
    const platform::Size size = m_outlets.toolbar->getSizeForSelectedPane();
    const platform::Rect old = m_outlets.window->frame();
    // y grows downward here, so the top edge stays where it is by itself.
    setWindowFrameAnimated({old.origin.x, old.origin.y, old.size.width, size.height});
    m_firstChange = false;
}

void ZVPreferencesController::setWindowFrameAnimated(const platform::Rect& frame)
{
    UmbraPanel* window = m_outlets.window.get();
    QStackedWidget* tabView = m_outlets.tabView;
    const auto apply = [window, tabView](const QRect& rect) {
        window->setFrame(platform::Rect::fromQRectF(QRectF(rect)), true);
        // Keeps the pages in step with the window at each animation step; the height stops at 0
        // when the window is lower than the strip and toolbar together.
        tabView->resize(tabView->width(), std::max(0, rect.height() - kPagesTop));
    };
    // Stopping a resize in progress leaves the window where it has got to, and the next one starts
    // from there.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    const QRect target = frame.toQRectF().toRect();
    // A hidden window shows nothing of a resize; it is sized at once.
    if (!window->isVisible()) {
        apply(target);
        return;
    }
    // The animation is made once, owned by the window, and reused. isResizing therefore checks its
    // state and not just that it exists.
    if (!m_frameAnimation) {
        m_frameAnimation = new QVariantAnimation(window);
        m_frameAnimation->setDuration(kFrameAnimationMilliseconds);
        connect(m_frameAnimation, &QVariantAnimation::valueChanged, window,
                [apply](const QVariant& value) { apply(value.toRect()); });
    }
    m_frameAnimation->setStartValue(window->geometry());
    m_frameAnimation->setEndValue(target);
    m_frameAnimation->start();
}

// The controls.

void ZVPreferencesController::general_onStartupPopupAction()
{
    defaults().setBool(m_outlets.general_onStartupPopup->indexOfSelectedItem() == 1, kDontShowWelcomeScreenKey);
}

void ZVPreferencesController::general_newImageContentPopupAction()
{
    defaults().setInteger(m_outlets.general_newImageContentPopup->indexOfSelectedItem(), kNewImageContentsKey);
}

void ZVPreferencesController::transparency_gridSizePopupAction()
{
    const int index = m_outlets.transparency_gridSizePopup->indexOfSelectedItem();
    // Stored before the notification, so an observer that reads the defaults finds the new index,
    // which is also passed along.
    defaults().setInteger(index, kGridSizeKey);
    platform::NotificationCenter::defaultCenter().postNotification(GridSizeChangedNotification, this,
                                                                   {{CurrentGridSizeKey, index}});
}

void ZVPreferencesController::transparency_gridColorPopupAction()
{
    const int index = m_outlets.transparency_gridColorPopup->indexOfSelectedItem();
    // Same order as for the grid size: first the default, then the notification.
    defaults().setInteger(index, kGridColorKey);
    platform::NotificationCenter::defaultCenter().postNotification(GridColorChangedNotification, this,
                                                                   {{CurrentGridColorKey, index}});
}

void ZVPreferencesController::gridUnitPopUpAction()
{
    const int unit = m_outlets.gridUnitPopUpButton->indexOfSelectedItem();
    // Uses the stored spacing and not the field's text. The unit stored so far is about to be
    // replaced, so m_lastGridUnit supplies the one to convert from.
    const float converted = convertValue(defaults().floatForKey(kGridSpaceKey), m_lastGridUnit, unit);
    defaults().setInteger(unit, kGridSpaceUnitKey);
    defaults().setFloat(converted, kGridSpaceKey);
    // The new unit is the starting point of the next conversion; without this a second change
    // would convert from the wrong unit.
    m_lastGridUnit = unit;
}

void ZVPreferencesController::unitChanged()
{
    UmbraPopUpButton* popUp = m_outlets.rulersUnitPopUpButton;
    // Items are stored by tag, which the binding looks up again with selectItemWithTag, so the two
    // must stay in step.
    const int code = popUp->popUpCell()->menu().value(popUp->indexOfSelectedItem()).tag;
    defaults().setInteger(code, kRulersUnitKey);
    ZVShellService<ZVShellWindows>::shared().setRulersUnitOfOpenDocuments(code);
}

// Runs at each edit. With points selected, typing "0" stores 1, the minimum, while the field goes
// on showing "0" until it is refreshed.
void ZVPreferencesController::controlTextDidChange(QWidget* field)
{
    ZVPreferencesOutlets& o = m_outlets;
    if (field != o.gridSpaceField && field != o.gridSubdivisionsField)
        return;
    const float value = ZVPreciseNumberField::floatValueOfString(static_cast<UmbraTextField*>(field)->text());
    // The field keeps the text as typed; only the stored value is limited.
    m_typingField = field;
    if (field == o.gridSpaceField)
        defaults().setFloat(limitedGridSpace(value, o.gridUnitPopUpButton->indexOfSelectedItem()), kGridSpaceKey);
    else
        defaults().setInteger(limitedSubdivisions(value), kGridSubdivisionsKey);
    // From here on, changes to the key show in the field again.
    m_typingField = nullptr;
}

void ZVPreferencesController::checkForUpdatesChanged()
{
    defaults().setBool(m_outlets.updates_checkOnStartupBox->state() == ZVOnState, kCheckOnStartupKey);
}

// The grid units.

float ZVPreferencesController::convertValue(float value, int fromUnit, int toUnit)
{
    // Goes through inches. 36 points become 36 / 72 = 0.5 inch, and then 0.5 * 25.4 = 12.7
    // millimetres. A unit with perInch 0 skips its step, so 1 inch becomes 1 pixel.
    double inches = value;
    if (isGridUnit(fromUnit) && kUnitRules[fromUnit].perInch > 0)
        inches /= kUnitRules[fromUnit].perInch;
    // With an unknown target the value stays in inches and is not limited.
    if (!isGridUnit(toUnit))
        return float(inches);
    double converted = inches;
    if (kUnitRules[toUnit].perInch > 0)
        converted *= kUnitRules[toUnit].perInch;
    // Limits apply after conversion: 50 pixels to points gives 50 * 72 = 3600, which is cut to
    // 1000.
    return limitedGridSpace(float(converted), toUnit);
}

float ZVPreferencesController::limitedGridSpace(float value, int unit)
{
    if (!isGridUnit(unit))
        return value;
    const UnitRule& rule = kUnitRules[unit];
    // Pixels are whole numbers, and a value out of range becomes 1 instead of the nearest limit:
    // 12.6 gives 13, but 0.4 and 5000 both give 1.
    if (unit == Pixels) {
        const double rounded = std::round(double(value));
        return float(rounded < rule.minimum || rounded > rule.maximum ? 1.0 : rounded);
    }
    return float(std::clamp(double(value), rule.minimum, rule.maximum));
}

int ZVPreferencesController::limitedSubdivisions(float value)
{
    // Rounded and limited as a double before the cast, so a huge entry cannot overflow the int:
    // 2.6 gives 3, 0 gives 1 and 5000 gives 100.
    return int(std::clamp(std::round(double(value)), 1.0, 100.0));
}

// The manual update check.

void ZVPreferencesController::updates_checkNowButtonSetEnabled(bool enabled)
{
    m_outlets.updates_checkNowButton->setControlEnabled(enabled);
}

// When there is a delegate the button's state is left to it; otherwise the controller sets the
// button itself.
void ZVPreferencesController::setCheckNowButtonEnabledThroughDelegate(bool enabled)
{
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->ZVSU_setPreferencesCheckNowButtonEnabled(enabled);
    else
        updates_checkNowButtonSetEnabled(enabled);
}

void ZVPreferencesController::checkForUpdatesNow()
{
    m_outlets.updates_progress->setIndeterminate(true);
    setCheckNowButtonEnabledThroughDelegate(false);
    // The sheet goes up before the check starts, so a check that ends straight away still finds it
    // there to be closed.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beginSheet(m_outlets.updates_sheet, m_outlets.window.get());
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->ZVSU_checkForUpdatesNow();
    else
        ZV_LOG(QStringLiteral("Check Now without an application delegate: no check runs"));
}

// The delegate's check is stopped first, then the sheet is taken down and the button is enabled
// again. The other two ways of ending the sheet do not touch the button.
void ZVPreferencesController::cancelCheckUpdates()
{
    if (ZVApplicationDelegate* delegate = applicationDelegate())
        delegate->ZVSU_cancelCurrentChecking();
    endCheckNowSheet();
    setCheckNowButtonEnabledThroughDelegate(true);
}

// Called as the window's delegate, which the constructor registers. Other pairs of window and
// sheet keep the proposed place.
platform::Rect ZVPreferencesController::windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                                               const platform::Rect& proposed) const
{
    if (window != m_outlets.window.get() || sheet != m_outlets.updates_sheet)
        return proposed;
    // y grows downward, so adding 24 lowers the sheet below the title strip; a proposed y of 100
    // becomes 124.
    return {proposed.origin.x, proposed.origin.y + kTitleStripHeight, proposed.size.width, proposed.size.height};
}

void ZVPreferencesController::ZVSU_HideCheckNowSheet() { endCheckNowSheet(); }

void ZVPreferencesController::updaterFinished() { endCheckNowSheet(); }

void ZVPreferencesController::endCheckNowSheet()
{
    // Cancelling, the finished notification and ZVSU_HideCheckNowSheet all end here, so it may run
    // when the sheet is already down.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(m_outlets.updates_sheet);
    // Hidden directly as well, which also covers running without an application object.
    m_outlets.updates_sheet->hide();
    m_outlets.updates_progress->setIndeterminate(false);
}
