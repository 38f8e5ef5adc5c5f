#pragma once

// The floating dark panel the palettes are built from: a frameless tool
// window filled by an UmbraContentView, with a close button in its title
// strip when it is created closable. It keeps its frame within the frame
// rules (whole numbers, top edge at most 4 points above the screen's top),
// can lock its width, and filters its own input: while another window of
// the application runs modally the panel ignores input, and while a sheet is
// attached the person can still move it by its background.
//
// The UmbraPanel class also answers the kit-wide style values the other dark
// controls ask for.

#include "controls/UmbraContentViewHost.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <functional>

class UmbraButton;
class UmbraContentView;
class ZVPlatformButton;

class UmbraPanel : public QWidget, public UmbraContentViewHost {
    Q_OBJECT

public:
    // Kit-wide style values, made on first request and kept.
    static QImage contentBackgroundImage();
    static QColor highlighedCellColor();
    static QList<QColor> alternatingRowBackgroundColors();
    static QColor majorGridColor();

    // A panel with the given content rectangle (screen coordinates, y
    // downward) and style bits (UmbraWindowStyleMask).
    explicit UmbraPanel(const platform::Rect& contentRect, unsigned styleMask = UmbraBorderlessWindowMask,
                        QWidget* parent = nullptr);
    ~UmbraPanel() override;

    UmbraContentView* contentView() const { return m_contentView; }
    // Moves the children of `view` into the content view, in order, after
    // removing the content view's own; `view` itself stays where it is.
    void setContentView(QWidget* view);

    UmbraButton* closeButton() const;
    QWidget* blackWindowCloseButton() const override;
    bool isCloseable() const override { return m_closeable; }
    bool isResizable() const override { return m_resizable; }
    bool isPanel() const override { return true; }

    void addMouseMoveListener(QObject* listener);
    void removeMouseMoveListener(QObject* listener);
    QList<QObject*> mouseMoveListeners() const;

    void setOnlyHeightResizable(bool onlyHeight) { m_onlyHeightResizable = onlyHeight; }
    bool isOnlyHeightResizable() const { return m_onlyHeightResizable; }

    // Flags the precise number field keeps on its panel.
    void setEndPreciseNumberWithoutAnimation(bool withoutAnimation) { m_endPNWithoutAnimation = withoutAnimation; }
    bool shouldEndPreciseNumberWithoutAnimation() const { return m_endPNWithoutAnimation; }
    void setPreciseEditorClosed(bool closed) { m_preciseNumberEditorClosed = closed; }
    bool preciseEditorClosed() const { return m_preciseNumberEditorClosed; }

    // The panel's Cancel button (not owned), clicked by fix_performSheetCancelAction().
    void setCancelButtonOutlet(ZVPlatformButton* button);
    // Sends the Cancel button's action when there is a Cancel button.
    void fix_performSheetCancelAction();

    // Closes the panel through the palettes controller, with animation.
    void animatedClose();

    void setTitle(const QString& title);
    // The frame rules (see above), then the width lock, then the frame.
    void setFrame(const platform::Rect& frame, bool display) override;
    platform::Rect frame() const;

    void makeKeyAndOrderFront();
    // Makes the panel the key window, the one that gets the keys.
    void makeKeyWindow();
    void orderFront();
    void orderOut();

    // A panel that becomes key only if needed stays out of the keyboard's
    // way: a click on it leaves the key window where it is, unless the click
    // goes to a control that takes typing (or opens one), and once another
    // window is key the panel gives the keys up again.
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded);
    bool becomesKeyOnlyIfNeeded() const { return m_becomesKeyOnlyIfNeeded; }
    // Whether a press on `widget` needs the keys: text fields and the like.
    static bool needsPanelToBecomeKey(const QWidget* widget);

    bool hasShadow() const { return true; }
    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return false; }
    bool worksWhenModal() const { return true; }

    // The visible sheet attached to this panel, if any: a child window that
    // is an UmbraSheet or is modal to this panel.
    QWidget* attachedSheet() const;
    // Whether this turn of dispatch has tracked a move of the panel itself.
    bool draggingWasPerformed() const { return m_draggingWasPerformed; }

    // The panel's filter over the input events of its own widgets, called
    // before they are delivered; true when the event is consumed here.
    virtual bool dispatchEvent(QWidget* receiver, QEvent* event);

protected:
    // The mouse event at the same screen position, in the target's coordinates.
    static QMouseEvent translatedMouseEvent(QWidget* target, const QMouseEvent* event);
    static bool isMouseEvent(QEvent::Type type);

    struct CreationOptions {
        std::function<UmbraContentView*(QWidget* parent)> makeContentView;
        bool mayHaveCloseButton = true;
    };
    UmbraPanel(const platform::Rect& contentRect, unsigned styleMask, const CreationOptions& options,
               QWidget* parent);

    void setVisible(bool visible) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void createCloseButton();
    bool dispatchLeftMouseDownWhileModal(QWidget* receiver, QMouseEvent* event);
    bool continueSheetDrag(QMouseEvent* event);
    void setAcceptsKeys(bool accepts);
    void becomeKeyIfPressNeedsIt(QWidget* receiver);

    UmbraContentView* m_contentView = nullptr;
    QPointer<UmbraButton> m_closeButton;
    QList<QPointer<QObject>> m_mouseMoveListeners;
    bool m_resizable = false;
    bool m_onlyHeightResizable = false;
    bool m_closeable = false;
    bool m_endPNWithoutAnimation = false;
    bool m_preciseNumberEditorClosed = false;
    bool m_draggingWasPerformed = false;
    bool m_trackingSheetDrag = false;
    bool m_becomesKeyOnlyIfNeeded = false;
    QPointer<ZVPlatformButton> m_cancelButtonOutlet;
};
