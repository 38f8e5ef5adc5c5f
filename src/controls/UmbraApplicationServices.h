#pragma once

// What the dark kit asks of the application object. The kit sits below the
// application in the build order, so the application installs its own
// answers here at start-up; until it does (and in the kit's tests) the
// defaults below answer.

class QColorDialog;
class QString;
class QWidget;

class UmbraApplicationServices {
public:
    virtual ~UmbraApplicationServices() = default;

    // The installed services, or the defaults.
    static UmbraApplicationServices& shared();
    // Installs the application's services (not owned); nullptr restores the defaults.
    static void setShared(UmbraApplicationServices* services);

    // Whether the application reports a sheet; the application answers false.
    virtual bool hasSheet() const { return false; }
    // The window the application runs modally, or none. Default: Qt's
    // active modal widget.
    virtual QWidget* modalWindow() const;
    // Default: the user-defaults key "preferences_general_infoLabelsEnabled".
    virtual bool infoLabelsAreEnabled() const;
    virtual bool isLionOrLater() const { return true; }
    virtual void setTabFromPreciseNumber(bool fromPreciseNumber) {}

    // Whether the application is the active one, and bringing it forward.
    virtual bool isActive() const;
    virtual void activateIgnoringOtherApps(QWidget* window);

    // The palettes controller's animated close. Default: hides the window.
    virtual void closeWindow(QWidget* window, bool animated);

    // The program's one colour dialog, which every colour well shares; none by default.
    virtual QColorDialog* sharedColorDialog() { return nullptr; }
    // Shows a palette by its name ("ZVColorPalette"); nothing by default.
    virtual void showPalette(const QString& name) {}
};
