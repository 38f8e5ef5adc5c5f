#pragma once

// ZVCustomWindow: the dark window of the document windows. A frameless
// window with a title bar of its own (24 points, its background and title
// drawn from the program's images) and its own close, minimise and zoom
// buttons, whose images follow the pointer, the window's key and main state,
// the document's unsaved changes and the system colour variant. Key events
// that reach its content are posted as "ZVKeyDown", "ZVKeyUp" and
// "ZVFlagsChanged" so the canvas hears them wherever the focus is. Its full
// screen covers the main screen with the title bar and the scrollers hidden.
//
// Frames are screen rectangles, y down, title bar included.
//
// Main thread only.

#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QSizeGrip;
class ZVCustomWindowButton;
class _ZVPrivateBlackWindowContentView;
class _ZVPrivateTitleBarView;

// What the window asks of its delegate (the window controller). Every
// operation has the platform's default.
class ZVCustomWindowDelegate {
public:
    virtual ~ZVCustomWindowDelegate() = default;

    virtual void windowDidBecomeKey() {}
    virtual void windowDidResignKey() {}
    virtual void windowDidBecomeMain() {}
    virtual void windowDidResignMain() {}
    virtual void windowWillClose() {}
    virtual void windowDidResize() {}
    virtual void windowDidMove() {}
    virtual void windowWillMove() {}
    // The size a resize by the person ends at.
    virtual platform::Size windowWillResizeToSize(platform::Size proposed) { return proposed; }
    // The zoom button's frame, and whether zooming may go ahead.
    virtual std::optional<platform::Rect> windowWillUseStandardFrame(const platform::Rect&) { return std::nullopt; }
    virtual bool windowShouldZoom(const platform::Rect&) { return true; }
    // A close request: the delegate that has a document asks it, then calls
    // `close` with its answer; answer false to let the window decide alone.
    virtual bool askDocumentShouldClose(std::function<void(bool shouldClose)> close) { return false; }
    virtual std::optional<bool> windowShouldClose() { return std::nullopt; }
    // The document's file is known (the title then starts at its icon).
    virtual bool documentHasFile() const { return false; }
};

class ZVCustomWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr double titleBarHeight = 24;
    static constexpr double titleBarViewHeight = 26;
    enum ButtonKind : int { CloseButton = 0, MiniaturizeButton = 1, ZoomButton = 2, DocumentIconButton = 4 };

    // A content rectangle and its frame: the title bar's height is added or
    // removed below the top edge, whatever the style.
    static platform::Rect frameRectForContentRect(const platform::Rect& contentRect, unsigned styleMask = 0);
    static platform::Rect contentRectForFrameRect(const platform::Rect& frameRect, unsigned styleMask = 0);

    // What a title-bar button shows, and the name of its image.
    struct ButtonState {
        ButtonKind kind = CloseButton;
        bool enabled = true;
        bool inGroup = false;  // the pointer is over the buttons, or pressed there
        bool pressed = false;
        bool active = false;   // main with a sheet or key, else key
        bool modalWindowRuns = false;
        bool documentEdited = false;
        bool graphite = false; // the "AppleAquaColorVariant" setting is 6
    };
    static QString buttonImageName(const ButtonState& state);

    explicit ZVCustomWindow(const platform::Rect& contentRect, QWidget* parent = nullptr);
    ~ZVCustomWindow() override;

    // Not owned.
    void setWindowDelegate(ZVCustomWindowDelegate* delegate) { m_delegate = delegate; }
    ZVCustomWindowDelegate* windowDelegate() const { return m_delegate; }

    // A ZVCustomWindowContentView is wrapped in the window's black content
    // view; any other view is installed as it is, under the title bar.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_contentView; }
    // The view that posts the key notifications.
    QWidget* blackContentView() const;
    _ZVPrivateTitleBarView* titleBarView() const { return m_titleBar; }
    QWidget* standardWindowButton(ButtonKind kind) const;

    platform::Rect frame() const;
    void setFrame(const platform::Rect& frame, bool display);
    platform::Size minSize() const { return m_minSize; }
    platform::Size maxSize() const { return m_maxSize; }
    // The limits of the frame's size, applied to every resize.
    void setMinSize(platform::Size size);
    void setMaxSize(platform::Size size);
    platform::Rect constrainFrameRectToScreen(const platform::Rect& frame) const;
    // Centres the window a little above the middle of the main screen.
    void center();

    bool isInFullScreen() const { return m_fullScreen; }
    // The scroll view that hides its scrollers in full screen, when the
    // window has one.
    void setFullScreenScrollView(std::function<void(bool hasScrollers)> showScrollers)
    {
        m_showScrollers = std::move(showScrollers);
    }
    virtual void setFullScreen(bool fullScreen);
    void showTitleAndScrollers(bool show);
    platform::Rect normalFrame() const { return m_normalFrame; }

    bool isZoomInProgress() const { return m_isZooming; }
    void setZoomIsInProgress(bool zooming) { m_isZooming = zooming; }
    void zoom();
    void performMiniaturize();
    void _performClose();

    bool canBecomeMainWindow() const { return !m_cannotBecomeMain; }
    void setCanBecomeMain(bool can) { m_cannotBecomeMain = !can; }
    bool isMainWindow() const { return m_isMain; }
    bool isKeyWindow() const { return isActiveWindow(); }
    bool isDarkWindow() const { return true; }

    void setDocumentEdited(bool edited);
    bool isDocumentEdited() const { return m_documentEdited; }
    // The state of a button now, from the pointer, the window and the settings.
    ButtonState currentButtonState(ButtonKind kind) const;
    void redisplayCloseButtons();
    void setMouseEnteredButtons(bool entered) { m_mouseEnteredButtons = entered; }
    bool mouseEnteredButtons() const { return m_mouseEnteredButtons; }
    // The buttons' group in global (screen) pixels.
    QRect buttonGroupRect() const;

    void setMovableByWindowBackground(bool movable) { m_movableByBackground = movable; }
    bool isMovableByWindowBackground() const { return m_movableByBackground; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class _ZVPrivateTitleBarView;
    void layoutChrome();
    void beginMove(QPointF globalPosition);
    void continueMove(QPointF globalPosition);

    ZVCustomWindowDelegate* m_delegate = nullptr;
    _ZVPrivateTitleBarView* m_titleBar = nullptr;
    _ZVPrivateBlackWindowContentView* m_blackContentView = nullptr;
    QPointer<QWidget> m_contentView;
    ZVCustomWindowButton* m_closeButton = nullptr;
    ZVCustomWindowButton* m_miniaturizeButton = nullptr;
    ZVCustomWindowButton* m_zoomButton = nullptr;
    ZVCustomWindowButton* m_documentIconButton = nullptr;
    QSizeGrip* m_sizeGrip = nullptr;
    std::function<void(bool)> m_showScrollers;
    platform::Size m_minSize{200, 150};
    platform::Size m_maxSize{1e6, 1e6};
    platform::Rect m_normalFrame;
    platform::Rect m_userFrame;
    bool m_fullScreen = false;
    bool m_isZooming = false;
    bool m_cannotBecomeMain = false;
    bool m_isMain = false;
    bool m_documentEdited = false;
    bool m_mouseEnteredButtons = false;
    bool m_movableByBackground = true;
    bool m_settingFrame = false;
    bool m_moving = false;
    // A close request from outside waits for its turn; repeats join it.
    bool m_outsideCloseRequested = false;
    QPointF m_moveStart;
    QPoint m_moveStartOrigin;
    platform::NotificationCenter::Token m_resignMainObserver = 0;
    platform::NotificationCenter::Token m_defaultsObserver = 0;
};

// A content view that an interface gives to a custom window: it is wrapped
// in the window's black content view, and never takes the keyboard focus.
class ZVCustomWindowContentView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};
