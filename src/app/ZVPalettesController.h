#pragma once

// The one manager of the floating palettes. It knows each palette by name,
// fetches its window from the owner, remembers across launches whether it is
// open and where it stands ("ZVPalettes" in the user defaults), brings it
// back onto a screen before showing it, fades palettes in and out, hides all
// of them with the Tab key and brings back exactly those, resets the layout,
// and keeps them out of sight while a lock token is held.
//
// Positions are kept as the saved records describe them: fractions of the
// screen, the top-left corner measured upward from the bottom of the first
// screen. They are turned into the window system's downward coordinates only
// where a window is read or moved. Main thread only.

#include "platform/Geometry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QVariantAnimation;

class ZVPalettesController : public QObject {
    Q_OBJECT

public:
    // The palettes, by the names every part of the editor uses.
    static inline const QString ToolsPalette = QStringLiteral("ZVToolsPalette");
    static inline const QString ToolOptionsPalette = QStringLiteral("ZVToolOptionsPalette");
    static inline const QString LayersPalette = QStringLiteral("ZVLayersPalette");
    static inline const QString MasksPalette = QStringLiteral("ZVMasksPalette");
    static inline const QString BrushesPalette = QStringLiteral("ZVBrushesPalette");
    static inline const QString GradientsPalette = QStringLiteral("ZVGradientsPalette");
    static inline const QString SwatchesPalette = QStringLiteral("ZVSwatchesPalette");
    static inline const QString ScratchPalette = QStringLiteral("ZVScratchPalette");
    static inline const QString PhotoBrowserPalette = QStringLiteral("ZVPhotoBrowserPalette");
    static inline const QString ColorPalette = QStringLiteral("ZVColorPalette");
    static inline const QString FontPalette = QStringLiteral("ZVFontPalette");

    // Lock tokens.
    static inline const QString ModalModeLockKey = QStringLiteral("ZVModalModeLockKey");
    static inline const QString WebExportModeLockKey = QStringLiteral("ZVWebExportModeLockKey");

    // Posted with the manager's copy of the palette's name (a const QString*,
    // see paletteNameObject) as object and no user info.
    static inline const QString PaletteWillAppearNotification = QStringLiteral("ZVPaletteWillAppearNotification");
    static inline const QString PaletteWillCloseNotification = QStringLiteral("ZVPaletteWillCloseNotification");

    // The user-defaults key of the saved records.
    static inline const QString PalettesDefaultsKey = QStringLiteral("ZVPalettes");

    // Registration record keys (options of addPalette).
    static inline const QString DefaultsVisibleKey = QStringLiteral("ZVPaletteDefaultsVisible");
    static inline const QString DefaultsFrameSizeKey = QStringLiteral("ZVPaletteDefaultsFrameSize");     // QSizeF
    static inline const QString DefaultsFrameOriginKey = QStringLiteral("ZVPaletteDefaultsFrameOrigin"); // QPointF (dx, dy)
    static inline const QString DefaultsFrameOriginGravityKey = QStringLiteral("ZVPaletteDefaultsFrameOriginGravity");
    static inline const QString OldDefaultsVisibleKey = QStringLiteral("ZVPaletteOldDefaultsVisible");
    static inline const QString LoadedKey = QStringLiteral("ZVPaletteLoaded");
    static inline const QString ToggleLockKey = QStringLiteral("ZVPaletteToggleLockKey");

    static inline const QString GravityTopLeft = QStringLiteral("ZVGravityTopLeft");
    static inline const QString GravityTopRight = QStringLiteral("ZVGravityTopRight");
    static inline const QString GravityBottomLeft = QStringLiteral("ZVGravityBottomLeft");
    static inline const QString GravityBottomRight = QStringLiteral("ZVGravityBottomRight");

    // Saved record keys; sizes and points are strings "{a, b}".
    static inline const QString VisibleKey = QStringLiteral("ZVPaletteVisible");
    static inline const QString FrameSizeKey = QStringLiteral("ZVPaletteFrameSize");
    static inline const QString FrameOriginKey = QStringLiteral("ZVPaletteFrameOrigin");
    static inline const QString FrameRelativeOriginKey = QStringLiteral("ZVPaletteFrameRelativeOrigin");

    // Fade and move durations, in milliseconds.
    static constexpr int FadeDuration = 200;
    static constexpr int MoveDuration = 250;
    static constexpr int ResetDuration = 400;

    // The manager, made on first call with the eleven palettes registered.
    static ZVPalettesController* sharedPalettesController();
    static bool exists();
    // Deletes the manager and the windows it made; the next call makes a new
    // one that reads the saved records again. At application end, and in tests.
    static void releaseSharedPalettesController();

    ~ZVPalettesController() override;

    // The owners sit above this layer: each tells the manager how to reach
    // its palette's window. The layers, swatches and scratch palettes have
    // no window until their owner does; the other palettes are stand-in
    // windows until then. A new manager knows only its own windows.
    using WindowProvider = std::function<QWidget*()>;
    void setWindowProviderForPalette(const QString& name, WindowProvider provider);

    // A second registration of the same name changes nothing.
    void addPalette(const QString& name, const QVariantMap& options);

    // Set up on first request; null for an unknown name or an owner without a window.
    QWidget* windowForPalette(const QString& name);
    QString paletteForWindow(const QWidget* window) const;
    // The stable copy of a registered name that the notifications carry, or null.
    const QString* paletteNameObject(const QString& name) const;

    const std::map<QString, QVariantMap>& palettesDictionary() const { return m_palettesDictionary; }
    const std::map<QString, QVariantMap>& palettesDefaults();
    const std::map<QString, QPointer<QWidget>>& loadedPalettes() const { return m_loadedPalettes; }
    const QStringList& lockKeys() const { return m_lockKeys; }

    bool isVisiblePalette(const QString& name);
    bool isVisibleOnScreenPalette(const QString& name);

    void showPalette(const QString& name, bool animated = true);
    void hidePalette(const QString& name, bool animated = true);
    // Does nothing while a sheet is attached to the palette's window.
    void closePalette(const QString& name);
    void closePalette(const QString& name, bool animated);
    void togglePalette(const QString& name);

    void showPalettes() { showPalettesAnimated(true); }
    void showPalettesAnimated(bool animated);
    void hidePalettes() { hidePalettesAnimated(true); }
    void hidePalettesAnimated(bool animated);
    void closePalettes();
    // The Tab key: closes the open palettes, or brings back those it closed.
    void togglePalettes();
    void resetPalettes();
    // At quit: records every palette and writes the records out at once.
    void savePalettesDefaults();

    // The Tab key's marks.
    void lockPalettes();
    void lockPalette(const QString& name);
    void unlockPalettes();
    void unlockPalette(const QString& name);

    // Tokens hide nothing themselves: their holder hides the palettes first.
    void lockWithKey(const QString& key);
    // Removes every occurrence.
    void unlockWithKey(const QString& key);
    bool isLocked() const { return !m_lockKeys.isEmpty(); }

    // Whether palettes hide while a modal window runs ("preferences_general_paletteHide").
    bool hideUnnecessaryPalettes() const;

    // The fades, for any window.
    void showWindow(QWidget* window, bool animated);
    void hideWindow(QWidget* window, bool animated);
    void closeWindow(QWidget* window, bool animated);
    // The end of a palette's fade: palettes faded to nothing leave the screen.
    void animationDidStop(bool finished);

    void updateFrameForPalette(const QString& name);
    // Per axis, keeping the size: centred when as large as the target or
    // larger, else moved just inside.
    static platform::Rect clampRect(const platform::Rect& rect, const platform::Rect& target);
    void loadDefaultsForPalette(const QString& name);
    void updateDefaultsForPalette(const QString& name);

    // The system colour and font panels open and close through the manager.
    void showSharedColorsPalette() { showPalette(ColorPalette); }
    void closeSharedColorsPalette() { closePalette(ColorPalette); }
    void closeSharedFontsPalette() { closePalette(FontPalette); }
    // The one colour panel's dialog (a QColorDialog), the holder of the
    // colour every colour well shares; its window is the palette's window.
    QWidget* sharedColorPanel();

    // A window's alpha as last set here (the window system keeps only 256
    // steps, too few to tell "hidden" from "closed").
    static double alphaValue(const QWidget* window);
    static void setAlphaValue(QWidget* window, double alpha);

    // Palette frames as the records see them: y upward from the bottom of the first screen.
    static platform::Rect frameOfWindow(const QWidget* window);
    static void setFrameOfWindow(QWidget* window, const platform::Rect& frame);
    static void setFrameTopLeftPoint(QWidget* window, const platform::Point& topLeft);
    // The screen the key window is on (else the first), and its visible part.
    static platform::Rect mainScreenFrame();
    static platform::Rect mainScreenVisibleFrame();

    // Every screen, the first one (with the menu bar) first.
    static QList<platform::Rect> screenFrames();
    // The screen a frame overlaps most, or its visible part; none when the
    // frame lies on no screen.
    static std::optional<platform::Rect> screenFrameOfWindow(const platform::Rect& frame, bool visiblePart);

    static QString stringFromPoint(const platform::Point& point);
    static QString stringFromSize(const platform::Size& size);
    // "{a, b}"; zero for what cannot be read.
    static platform::Point pointFromString(const QString& string);
    static platform::Size sizeFromString(const QString& string);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZVPalettesController();

    void registerDefaultPalettes();
    QWidget* standInWindow(const QString& name);
    // The colour panel's window, made with its pickers on first use.
    QWidget* colorPanelWindow();
    QWidget* sharedFontPanel();

    QVariantMap& savedRecord(const QString& name);
    QStringList visiblePaletteNames();
    void setPaletteVisible(const QString& name, bool visible);
    platform::Point defaultTopLeft(const QVariantMap& registration, const platform::Rect& screen) const;
    void windowWillClose(QWidget* window);
    void postPaletteNotification(const QString& notification, const QString& name);

    QList<QWidget*> childWindows(const QWidget* window) const;
    QWidget* sheetOfWindow(const QWidget* window) const;
    void orderFront(QWidget* window);
    void orderOutFadedWindow(QWidget* window);
    void animateAlpha(QWidget* window, double alpha);
    void setAlphaAtOnce(QWidget* window, double alpha);
    void animateFrame(QWidget* window, const platform::Rect& frame, int duration);

    std::map<QString, QVariantMap> m_palettesDictionary;
    std::map<QString, QVariantMap> m_palettesDefaults;
    bool m_palettesDefaultsRead = false;
    std::map<QString, QPointer<QWidget>> m_loadedPalettes;
    QStringList m_lockKeys;

    std::map<QString, WindowProvider> m_windowProviders;
    std::map<QString, QPointer<QWidget>> m_ownWindows;
    QHash<const QWidget*, QPointer<QVariantAnimation>> m_alphaAnimations;
    QHash<const QWidget*, QPointer<QVariantAnimation>> m_frameAnimations;
    quint64 m_willCloseObserver = 0;
};
