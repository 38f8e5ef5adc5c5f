#pragma once

// The New Image window, its new-preset sheet and its presets manager sheet, built from the dark kit:
// the layout of the two windows and the fixed items of their pop-ups. The
// controller (ZVNewImageSheet) connects the actions and fills the presets.

#include <initializer_list>
#include <memory>
#include <utility>

class QRect;

class QLabel;
class QMenu;
class QString;
class QWidget;
class UmbraButton;
class UmbraPanel;
class UmbraPopUpButton;
class UmbraSheet;
class UmbraTextField;
class ZVImagePresetsActionButton;
class ZVImagePresetsManagerTableView;
class ZVPulsatingButton;

// The size pop-ups' items carry 111101 plus their unit code, the resolution
// pop-up's 111201 plus theirs; the width pop-up's own tag is 1, the height
// pop-up's 0, which decides which field a unit change writes first.
inline constexpr int ZVNewImageSizeUnitTagBase = 111101;
inline constexpr int ZVNewImageResolutionUnitTagBase = 111201;
inline constexpr int ZVNewImageWidthPopUpTag = 1;
inline constexpr int ZVNewImageHeightPopUpTag = 0;

struct ZVNewImageWindowOutlets {
    std::unique_ptr<UmbraPanel> window;
    UmbraTextField* widthField = nullptr;
    UmbraTextField* heightField = nullptr;
    UmbraTextField* resolutionField = nullptr;
    UmbraPopUpButton* widthPopUp = nullptr;
    UmbraPopUpButton* heightPopUp = nullptr;
    UmbraPopUpButton* resolutionPopUp = nullptr;
    UmbraPopUpButton* presetsPopUp = nullptr;
    ZVImagePresetsActionButton* actionButton = nullptr;
    QMenu* actionMenu = nullptr; // child of the window; its actions carry their tags as data (0, 1, 2)
    UmbraButton* cancelButton = nullptr;
    ZVPulsatingButton* okButton = nullptr;
};

struct ZVNewPresetSheetOutlets {
    UmbraSheet* window = nullptr; // child window of the New Image window
    UmbraTextField* nameField = nullptr;
    UmbraPopUpButton* groupPopUp = nullptr; // items tagged with the group codes
    UmbraButton* cancelButton = nullptr;
    ZVPulsatingButton* okButton = nullptr;
};

struct ZVPresetsManagerSheetOutlets {
    UmbraSheet* window = nullptr; // child window of the New Image window
    ZVImagePresetsManagerTableView* table = nullptr;
    UmbraButton* addButton = nullptr;
    UmbraButton* removeButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    ZVPulsatingButton* okButton = nullptr;
};

// A caption of the dark sheets: 11 points, white at alpha 0.8, right-aligned.
QLabel* makeSheetLabel(const QString& text, QWidget* parent, const QRect& frame);

// A dark number field of the sheets, its text at the right, awake.
UmbraTextField* makeSheetNumberField(QWidget* parent, const QRect& frame);

// A dark pop-up with fixed items (localised titles and their tags); its own tag is ownTag.
UmbraPopUpButton* makeSheetPopUp(QWidget* parent, const QRect& frame,
                                 std::initializer_list<std::pair<const char*, int>> items, int ownTag = 0);

ZVNewImageWindowOutlets makeNewImageWindow();
ZVNewPresetSheetOutlets makeNewPresetSheet(QWidget* newImageWindow);
ZVPresetsManagerSheetOutlets makePresetsManagerSheet(QWidget* newImageWindow);
