#pragma once

// The Preferences window: the pane strip over four panes (General,
// Transparency, Rulers, Updates). Its controls write the user defaults; the
// checkerboard pop-ups tell every canvas, the grid spacing is converted
// between units and kept within each unit's limits, the ruler unit changes
// every open document, and Check Now runs a sheet while the update manager
// checks. One controller serves the whole process.
//
//   ZVPreferencesController::sharedInstance().showWindow();             // the pane last picked
//   ZVPreferencesController::sharedInstance().showRulersPreferences();  // a guide's double click

#include "app/ZVPreferencesToolbar.h"
#include "app/ZVPreferencesWindow.h"
#include "app/ZVSheetPositionDelegate.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QWidget;
class QVariantAnimation;

class ZVPreferencesController : public QObject, public ZVPreferencesToolbarDelegate, public ZVSheetPositionDelegate {
    Q_OBJECT

public:
    static inline const QString GridSizeChangedNotification =
        QStringLiteral("ZVPreferencesTransparencyGridSizeChangedNotification");
    static inline const QString GridColorChangedNotification =
        QStringLiteral("ZVPreferencesTransparencyGridColorChangedNotification");
    static inline const QString CurrentGridSizeKey = QStringLiteral("currentGridSize");
    static inline const QString CurrentGridColorKey = QStringLiteral("currentGridColor");
    static inline const QString UpdateCheckFinishedNotification = QStringLiteral("ZVUpdateCheckFinished");

    // Indexes of the grid unit pop-up.
    enum GridUnit { Pixels = 0, Inches, Centimeters, Millimeters, Points, Picas, Percent };

    // The one controller, made with its window on first call.
    static ZVPreferencesController& sharedInstance();
    static bool exists();
    // Tests start from a controller made afresh, as at the next launch.
    static void releaseSharedInstance();

    ~ZVPreferencesController() override;

    void showWindow();
    void showWindowWithPane(const QString& paneID);
    void showRulersPreferences();
    // The strip's pick: the pane's page, and the window at the pane's height
    // with its top edge kept, animated.
    void changePaneTo(const QString& paneID) override;

    // The controls' actions.
    void general_onStartupPopupAction();
    void general_newImageContentPopupAction();
    void transparency_gridSizePopupAction();
    void transparency_gridColorPopupAction();
    void gridUnitPopUpAction();
    void unitChanged();
    void checkForUpdatesChanged();
    void checkForUpdatesNow();
    void cancelCheckUpdates();
    // A text change of the spacing or subdivisions field; other fields do nothing.
    void controlTextDidChange(QWidget* field);

    // The spacing from one grid unit into another, limited by the target
    // unit's range; an index outside 0 to 6 leaves its step unchanged.
    static float convertValue(float value, int fromUnit, int toUnit);
    // Within the unit's range: below gives the minimum, above the maximum;
    // pixels are rounded and either side gives 1.
    static float limitedGridSpace(float value, int unit);
    // Rounded, within 1 to 100.
    static int limitedSubdivisions(float value);

    // Reached through the application delegate.
    void updates_checkNowButtonSetEnabled(bool enabled);
    // The Check Now sheet hangs below the window's title strip.
    platform::Rect windowWillPositionSheet(QWidget* window, QWidget* sheet,
                                           const platform::Rect& proposed) const override;
    // The update manager's end of a manual check.
    void ZVSU_HideCheckNowSheet();
    void updaterFinished();

    const ZVPreferencesOutlets& outlets() const { return m_outlets; }
    UmbraPanel* window() const { return m_outlets.window.get(); }
    int lastGridUnit() const { return m_lastGridUnit; }
    // The page the tab view shows.
    QString selectedPaneID() const;
    bool isResizing() const;

private:
    ZVPreferencesController();

    void connectActions();
    void bindControls();
    // Calls `refresh` now and after every change of the key.
    void bind(const QString& key, std::function<void()> refresh);
    void refreshFields();
    void setWindowFrameAnimated(const platform::Rect& frame);
    void endCheckNowSheet();
    void setCheckNowButtonEnabledThroughDelegate(bool enabled);

    ZVPreferencesOutlets m_outlets;
    bool m_firstChange = true;
    int m_lastGridUnit = 0;
    // The field whose typing is being stored; it keeps its own text.
    QWidget* m_typingField = nullptr;
    std::multimap<QString, std::function<void()>> m_bindings;
    QVariantAnimation* m_frameAnimation = nullptr;
    platform::NotificationCenter::Token m_defaultsObserver = 0;
    platform::NotificationCenter::Token m_updateFinishedObserver = 0;
};
