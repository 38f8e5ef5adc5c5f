#pragma once

// ZVToolsController: the process-wide registry and switchboard of the palette
// tools. It keeps the nineteen tools in their fixed order, the selected tool
// and the palette's selected cell (by tag), switches tools on palette clicks
// and single-letter keys, performs the temporary switches (space for the
// hand, command for the move tool, option for the eyedropper), tells every
// tool when the main document window changes and saves the selected tool and
// the shown tool's options in the user defaults.
//
//   ZVToolsController& tools = ZVToolsController::sharedInstance();
//   tools.changeToolTo(ZVHandTool::staticClassName);
//   tools.wantsToHandleKeyEvent(event);        // "h" selects the hand
//
// The main document window is the window of the last canvas whose window
// became active (setMainView); palettes becoming active leave it as it is.
// What other subsystems do for the controller (the colour well, the
// eyedropper loupe, the move tool's flags, the quick mask and full screen)
// goes through `Services`, which the executable fills as those land. The
// tools themselves come from the makers the executable installs by class
// name (setToolMaker); a class whose tool has not landed is a placeholder.
//
// Main thread only.

#include "platform/NotificationCenter.h"
#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"
#include "tools/ZVTool.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;
class UmbraPanel;
class ZVPlatformButton;
class ZVToolAnimator;
class ZVToolsMatrix;

class ZVToolsController : public QObject, public ZVViewToolsController {
    Q_OBJECT

public:
    static inline const QString toolChangedNotificationName = QStringLiteral("ZVToolChanged");
    static inline const QString restoredOldToolNotificationName =
        QStringLiteral("ZVToolsControllerRestoredOldToolNotificationName");
    static inline const QString selectedToolClassKey = QStringLiteral("selectedToolClass");
    static inline const QString keyCodeMarker = QStringLiteral("KEY_CODE_MARKER");
    static inline const QString emptyTabIdentifier = QStringLiteral("empty");
    // The classes the controller itself names.
    static inline const QString moveToolClass = QStringLiteral("ZVMoveTool");
    static inline const QString eyeDropperToolClass = QStringLiteral("ZVEyeDropperTool");
    static inline const QString lassoToolClass = QStringLiteral("ZVLassoTool");
    static inline const QString rectangularSelectionToolClass = QStringLiteral("ZVRectangularSelectionTool");
    static inline const QString eraserToolClass = QStringLiteral("ZVEraserTool");
    static inline const QString cropToolClass = QStringLiteral("ZVCropTool");
    static inline const QString gradientToolClass = QStringLiteral("ZVGradientTool");

    // What other subsystems do for the controller; each may be left empty.
    struct Services {
        std::function<void()> switchColors;
        std::function<void()> defaultColors;
        // The main window controller's quick-mask switch.
        std::function<void(ZVViewWindowController&)> toggleQuickMask;
        // The application's full-screen switch, and whether it is on.
        std::function<void()> switchFullScreenMode;
        std::function<bool()> isFullScreen;
        // The window controller's Delete command.
        std::function<void(ZVViewWindowController&)> deleteCommand;
        // The move tool.
        std::function<void()> fixAutoselectLayer;
        std::function<void(bool)> setMoveToolIgnoresCommandKey;
        std::function<bool()> moveToolIsMovingGuide;
        // The eyedropper's loupe, made on first need.
        std::function<void()> addEyeDropperLoupeIfNeeded;
        // An image rectangle (flipped, y down) of the window controller redrawn.
        std::function<void(ZVViewWindowController&, const platform::Rect&)> imageChangedInRect;
        // The system beep; QApplication's when empty.
        std::function<void()> beep;
        // After each switch of the Tool Options page: the optimise panel fits
        // the window to the page shown (and is made at the first switch).
        std::function<void()> updateOptionsWindowWithCurrentSettingsSize;
    };

    static bool exists();
    static ZVToolsController& sharedInstance();
    // Tests: a fresh controller in place of the shared one.
    static void resetSharedInstance();
    static Services& services();

    ~ZVToolsController() override;

    // The tools in palette order: tag 1 to 18 and the key that selects each,
    // and the elliptical selection (tag 0, no key) after the rectangle whose
    // options it holds. A class without a maker is a placeholder with the
    // entry's title and base class.
    struct PaletteTool {
        int tag;
        QString className;
        QString key;
        quint16 keyCode;
        QString settingsIdentifier;
        const char* title;
        QString baseClassName;
        // The painting tools lend themselves to the eyedropper while option is held.
        bool wantsAutoEyeDropperSwitch;
    };
    static const std::vector<PaletteTool>& paletteTools();
    static const PaletteTool* paletteToolOfClass(const QString& className);
    static QString toolClassFromTag(int tag);
    static int tagFromToolClass(const QString& className);

    // Makes the real tool of a class in the table in place of its placeholder;
    // the tools before it in list order are already there to look up (the
    // hand finds the zoom). Answering null keeps the placeholder.
    using ToolMaker = std::function<std::unique_ptr<ZVTool>(ZVToolsController&)>;
    // Installed by the executable before the shared controller is made, so
    // that tools of later folders take their placeholders' places; an empty
    // maker removes the installed one.
    static void setToolMaker(const QString& className, ToolMaker maker);
    // Tests: every class back to its own tool or placeholder.
    static void removeAllToolMakers();

    // The nineteen tools in the list's order.
    const std::vector<ZVTool*>& tools() const { return m_toolList; }
    ZVTool* selectedTool() override;
    ZVViewTool* gradientTool() override;
    ZVViewTool* handTool() override;
    ZVViewCursor handToolCursorForView(ZVView& view) override;
    ZVViewTool* cropTool() override;
    // The first tool in list order of the class or a subclass.
    ZVTool* toolOfClass(const QString& className) const;
    ZVTool* toolFromClass(const QString& className) const { return toolOfClass(className); }
    template <class Tool>
    Tool* tool() const
    {
        return static_cast<Tool*>(toolOfClass(Tool::staticClassName));
    }

    // The palette's selected cell, by tag (0 none).
    int selectedCellTag() const { return m_selectedCellTag; }
    void selectCellWithTag(int tag);

    void setSelectedTool(ZVTool* tool, bool sendDeactivate = true);
    void changeToolTo(const QString& className, bool updateToolOptions = true, bool animate = false,
                      bool sendDeactivate = true);
    // The palette's action: the tool of the cell's tag.
    void changeTool(int cellTag);
    void switchToToolAndUpdateInterface(const QString& className);
    void toolChanged();
    void animateToTool(ZVTool& tool);

    // The two palettes: the tools window (the matrix of tool cells, the
    // colour well's place, the mask-mode buttons and the full-screen button,
    // with the animation view over it) and the tool options window around
    // the tab view. Each is made on first request; the palettes manager
    // shows and hides them under "ZVToolsPalette" and "ZVToolOptionsPalette".
    static void installPaletteWindowProviders();
    UmbraPanel* toolsWindow();
    UmbraPanel* toolOptionsWindow();
    void showWindow();
    void hideWindow();
    void showToolOptionsWindow();
    void hideToolOptionsWindow();
    bool windowVisible() const;
    bool toolOptionsWindowVisible() const;
    // The animation view follows the tools window when it appears.
    void toolsPaletteWillAppear();
    // What the tools window holds (made with it).
    ZVToolsMatrix* toolsMatrix();
    QWidget* animationView();
    ZVToolAnimator* toolAnimator();
    // Tag 0 standard mode, 1 quick mask.
    ZVPlatformButton* maskModeButton(int tag);
    ZVPlatformButton* fullScreenButton();
    // Where the palette's foreground and background colour well goes.
    QWidget* colorWellHolderView();

    // The enlarged icon over the palette.
    void animateTool(ZVTool& tool, QPointF centre);
    // The centre of a cell, in the animation view's coordinates.
    QPointF centerPointWithRow(int row, int column);
    void willSendDoubleClickActionToTool(ZVTool& tool);
    void swapAnimationViewToImage(const QImage& image);
    void setAnimationViewToImage(const QImage& image) { swapAnimationViewToImage(image); }
    void changeToolsMatrixCellImageOfTag(int tag, const QImage& image);
    // The mask-mode buttons follow the main document's mode.
    void setMaskModeMatrixToTag(int tag) override;
    int maskModeMatrixTag() const { return m_maskModeTag; }
    void _fsModeChanged();

    // Keys.
    bool wantsToHandleKeyEvent(const ZVViewEvent& event);
    void _toolKeyboard_addToolClass(const QString& className, const QString& key, int keyCode);
    QString _toolKeyboard_toolClassStringForEvent(const ZVViewEvent& event) const;
    static bool _toolKeyboard_isEvent(const ZVViewEvent& event, const QString& plainKey, quint16 keyCode);

    // Temporary tools; each answers whether it acted.
    bool saveCurrentToolAndSwitchToHand();
    bool saveCurrentToolAndSwitchToMove();
    bool saveCurrentToolAndSwitchToEyeDropper();
    bool restoreOldToolFromHand();
    bool restoreOldToolFromMove();
    bool restoreOldToolFromEyeDropper();
    bool isSwitchedToOtherToolTemporary() const { return m_oldTool != nullptr; }
    bool isHandToolActivatedWithShortcut() const;
    bool isMoveToolActivatedWithShortcut() const;
    bool isEyedropperActivatedWithShortcut() const;
    ZVTool* _selectedToolInToolsPalette() const;

    // Tool options: one page a settings identifier, plus "empty".
    QStackedWidget* toolOptionsTabView();
    QString selectedToolOptionsTabIdentifier() const { return m_shownTabIdentifier; }
    void switchToolOptionsToTool(ZVTool& tool);
    void saveCurrentTabSettings(const QString& identifier);
    // At quit.
    void saveCurrentSelectedTabSettings();
    bool gradientOptionsSelected() const;

    // The main document window.
    void setMainView(ZVView* view);
    ZVView* currentMainView() const { return m_mainView; }
    ZVViewWindowController* currentWindowController() const;
    ZVViewDocument* currentDocument() const;

    // A tool was used on a text layer it cannot change: a beep.
    void presentStandardTextLayerError();

    // The zoom tool's options follow the canvas.
    void updateZoomSliderWithView(ZVView& view) override;

private:
    ZVToolsController();
    void buildTools();
    std::unique_ptr<ZVTool> makeTool(const PaletteTool& entry);
    void registerKeys();
    void awakeFromNib();
    void loadToolsWindow();
    void addAnimationWindow();
    void switchMaskOrSimpleMode(int tag);
    bool saveCurrentToolAndSwitchTo(const QString& className);
    bool restoreOldTool(const QString& ownerClassName);
    void forgetOldTool();
    void _notifyToolsAboutDocumentWillChange();
    void _notifyToolsAboutDocumentChanged();
    void activeWindowChanged();
    bool tryOtherKeys(const ZVViewEvent& event);
    bool isAnyGuideMoving() const;

    std::vector<std::unique_ptr<ZVTool>> m_ownedTools;
    std::vector<ZVTool*> m_toolList;
    ZVTool* m_selectedTool = nullptr;
    // The tool to return to, not owned, and the class of the temporary tool.
    ZVTool* m_oldTool = nullptr;
    QString m_oldToolOwnerClass;
    std::map<QString, QString> m_keyboardMap;
    int m_selectedCellTag = 0;

    QPointer<QStackedWidget> m_tabView;
    std::map<QString, QWidget*> m_tabPages;
    QString m_shownTabIdentifier;

    QPointer<UmbraPanel> m_toolsWindow;
    QPointer<UmbraPanel> m_toolOptionsWindow;
    QPointer<ZVToolsMatrix> m_toolsMatrix;
    QPointer<QWidget> m_animationView;
    std::unique_ptr<ZVToolAnimator> m_toolAnimator;
    QPointer<ZVPlatformButton> m_maskModeButtons[2];
    QPointer<ZVPlatformButton> m_fullScreenButton;
    QPointer<QWidget> m_colorWellHolder;
    int m_maskModeTag = 0;
    platform::NotificationCenter::Token m_fullScreenObserver = 0;
    platform::NotificationCenter::Token m_paletteWillAppearObserver = 0;

    QPointer<ZVView> m_mainView;
    // Compared only, never called: the controller of the main canvas's window.
    ZVViewWindowController* m_mainWindowController = nullptr;
    QMetaObject::Connection m_mainViewDestroyed;
};

// Fills the canvas's collaborators that the tools provide: the shared tools
// controller and the two trackers of every canvas.
void addToolsCollaborators(ZVViewCollaborators& collaborators);
