#pragma once

// The Preferences window built from the dark kit: the pane strip over a
// stack of the four panes, and the sheet of a manual update check. The
// controller (ZVPreferencesController) connects the actions and the keys.

#include <memory>

class QStackedWidget;
class UmbraButton;
class UmbraCheckBox;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraTextField;
class ZVPreferencesToolbar;
class ZVProgressView;

struct ZVPreferencesOutlets {
    std::unique_ptr<UmbraPanel> window;
    ZVPreferencesToolbar* toolbar = nullptr;
    // One page per pane, in the strip's order; each page's object name is the pane identifier.
    QStackedWidget* tabView = nullptr;

    UmbraPopUpButton* general_onStartupPopup = nullptr;
    UmbraPopUpButton* general_newImageContentPopup = nullptr;
    UmbraCheckBox* general_paletteHideBox = nullptr;
    UmbraCheckBox* general_infoLabelsBox = nullptr;

    UmbraPopUpButton* transparency_gridSizePopup = nullptr;
    UmbraPopUpButton* transparency_gridColorPopup = nullptr;

    UmbraPopUpButton* gridUnitPopUpButton = nullptr;
    UmbraTextField* gridSpaceField = nullptr;
    UmbraTextField* gridSubdivisionsField = nullptr;
    // Its items are tagged with the unit codes 0 to 6.
    UmbraPopUpButton* rulersUnitPopUpButton = nullptr;

    UmbraCheckBox* updates_checkOnStartupBox = nullptr;
    UmbraButton* updates_checkNowButton = nullptr;
    UmbraSheet* updates_sheet = nullptr; // child window of the Preferences window
    ZVProgressView* updates_progress = nullptr;
    UmbraButton* updates_cancelButton = nullptr;
};

// The window at the General pane's size, hidden.
ZVPreferencesOutlets makePreferencesWindow();
