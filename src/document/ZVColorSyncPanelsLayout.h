#pragma once

// The Assign Profile and Match to Profile sheets, built from the dark kit:
// their layout and fixed texts. The colour controller fills the pop-ups and
// connects the actions.

class QLabel;
class QWidget;
class UmbraButton;
class UmbraPopUpButton;
class UmbraSheet;
class ZVPlatformMatrix;

struct ZVAssignProfileSheetOutlets {
    UmbraSheet* window = nullptr; // no parent until it begins on a window
    ZVPlatformMatrix* matrix = nullptr; // four cells, tags 0 to 3
    UmbraPopUpButton* profilePopup = nullptr;
    UmbraButton* convertPixelsButton = nullptr;
    UmbraButton* helpButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* okButton = nullptr;
};

struct ZVMatchToProfileSheetOutlets {
    UmbraSheet* window = nullptr;
    UmbraPopUpButton* colorModelPopup = nullptr;
    UmbraPopUpButton* profilePopup = nullptr;
    UmbraButton* helpButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* okButton = nullptr;
};

ZVAssignProfileSheetOutlets makeAssignProfileSheet();
ZVMatchToProfileSheetOutlets makeMatchToProfileSheet();

// Shared with the info sheet: a dark push button and an 11-point caption.
UmbraButton* makeSheetButton(const char* title, QWidget* parent, int x, int y, int width);
QLabel* makeSheetCaption(const char* text, QWidget* parent, int x, int y, int width);
