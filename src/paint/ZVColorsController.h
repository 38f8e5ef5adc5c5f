#pragma once

// ZVColorsController: the program-wide foreground and background colours.
// Readers ask it at the moment of use and nothing caches the colours. The
// setters only store (the same object again changes nothing) and write the
// colour to the user defaults at once; whoever changes a colour announces it
// with foregroundColorChanged / backgroundColorChanged and, where the colour
// panel should follow, updateColorPanel.
//
//   ZVColorsController& colors = ZVColorsController::sharedInstance();
//   colors.setForegroundColor(swatch);
//   colors.foregroundColorChanged();            // "ZVForegroundColorChanged"
//   colors.updateColorPanelRegardingMode(0);
//
// It also keeps the shared colour panel and the colours in step (only while a
// ZVDualColorWell owns the panel do its changes reach the colours), and owns
// the Swatches and Scratch palette windows. It installs itself as the shell's
// colours service. Main thread only.

#include "app/ZVShellServices.h"
#include "model/ZVColor.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QColorDialog;
class UmbraPanel;
class ZVScratchView;
class ZVSwatchesView;

class ZVColorsController : public QObject, public ZVShellColors {
    Q_OBJECT

public:
    static inline const QString ForegroundColorChangedNotification = QStringLiteral("ZVForegroundColorChanged");
    static inline const QString BackgroundColorChangedNotification = QStringLiteral("ZVBackgroundColorChanged");
    static inline const QString ForegroundColorKey = QStringLiteral("gui_foregroundColor");
    static inline const QString BackgroundColorKey = QStringLiteral("gui_backgroundColor");

    // Tags of the swatch context menu's items.
    enum SwatchMenuTag { AddCurrentColorTag = 0, DeleteSwatchTag = 1 };

    static ZVColorsController& sharedInstance();
    static bool exists();
    // Tests: forgets the service and its windows; the next call reads the
    // user defaults and the swatches file again.
    static void releaseSharedInstance();
    // The palettes manager fetches the Swatches and Scratch windows from the
    // service, making it on first need.
    static void installPaletteWindowProviders();

    ~ZVColorsController() override;

    ZVColor::Pointer foregroundColor() const override { return m_foregroundColor; }
    ZVColor::Pointer backgroundColor() const override { return m_backgroundColor; }
    void setForegroundColor(const ZVColor::Pointer& color);
    void setBackgroundColor(const ZVColor::Pointer& color);
    void foregroundColorChanged();
    void backgroundColorChanged();
    // setForegroundColor, the panel when asked, then foregroundColorChanged.
    void changeColorTo(const ZVColor::Pointer& color, bool updateSharedColorPanel = true);

    // 0: the colour panel edits the foreground colour; 1: the background.
    void setMode(int mode) { m_mode = mode == 0 ? 0 : 1; }
    int currentMode() const { return m_mode; }
    void updateColorPanel();
    void updateColorPanelRegardingMode(int mode);

    // The control that owns the colour panel now (not owned; null once it is gone).
    // Every claim is announced, and the active colour well lets go unless it is the claimant.
    void setPanelActivationView(QObject* view);
    QObject* panelActivationView() const { return m_panelActivationView; }
    // The panel's colour into the shared colours, when a dual well owns it.
    void nspanelColorChanged();
    void changeColor() { nspanelColorChanged(); }
    QColorDialog* colorPanel();

    QWidget* swatchesWindow() const;
    QWidget* scratchWindow() const;
    ZVSwatchesView* swatchesView() const;
    ZVScratchView* scratchView() const;
    void showSwatchesWindow();
    void hideSwatchesWindow();
    void showScratchWindow();
    void hideScratchWindow();
    bool swatchesWindowVisible() const;
    bool scratchWindowVisible() const;

    void addCurrentColorToSwatches();
    void swatchContextMenuAction(const QAction* item);
    bool validateMenuItem(const QAction* item) const;

    // The palettes show no eyedropper cursor while a modal window runs.
    static bool isModalWindowRunning();

    // The swatches file, at termination.
    void save() override;

Q_SIGNALS:
    void panelActivationViewChanged(QObject* view);

private:
    ZVColorsController();

    void loadColorsWindows();
    ZVColor::Pointer storedColor(const QString& key, float component) const;
    void writeColor(const ZVColor::Pointer& color, const QString& key) const;

    ZVColor::Pointer m_foregroundColor;
    ZVColor::Pointer m_backgroundColor;
    int m_mode = 0;
    QPointer<QObject> m_panelActivationView;
    QPointer<QColorDialog> m_observedPanel;
    // The service's own writes to the panel never come back as changes.
    bool m_updatingPanel = false;

    QPointer<UmbraPanel> m_swatchesWindow;
    QPointer<UmbraPanel> m_scratchWindow;
    QPointer<ZVSwatchesView> m_swatchesView;
    QPointer<ZVScratchView> m_scratchView;
};
