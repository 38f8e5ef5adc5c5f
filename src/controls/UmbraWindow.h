#pragma once

// The dark window for windows that can become main: frameless, filled by an
// UmbraContentView, with its own close, minimise and zoom buttons drawn from
// images at the top left. It keeps its frame within the dark windows' frame
// rules. The UmbraWindow class answers the same kit-wide style values as
// UmbraPanel.

#include "controls/UmbraContentViewHost.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class UmbraContentView;
class ZVWindowButton;
class ZVWindowCloseButton;

enum ZVWindowButtonKind : int { ZVWindowCloseButtonKind = 0, ZVWindowMiniaturizeButtonKind = 1, ZVWindowZoomButtonKind = 2 };

class UmbraWindow : public QWidget, public UmbraContentViewHost {
    Q_OBJECT

public:
    static QImage contentBackgroundImage();
    static QColor highlighedCellColor();
    static QList<QColor> alternatingRowBackgroundColors();
    static QColor majorGridColor();

    // A new title-bar button of frame {0, 0, 14, 16} with the images of its
    // kind (close, minimise, zoom), or null for any other kind. The caller owns it.
    static ZVWindowButton* standardWindowButton(int kind);

    explicit UmbraWindow(const platform::Rect& contentRect, unsigned styleMask = UmbraBorderlessWindowMask,
                         QWidget* parent = nullptr);
    ~UmbraWindow() override;

    UmbraContentView* contentView() const { return m_contentView; }
    // Moves the children of `view` into the content view, in order, after
    // removing the content view's own, and puts the title-bar buttons back.
    void setContentView(QWidget* view);

    ZVWindowCloseButton* closeButton() const;
    ZVWindowButton* minimizeButton() const;
    ZVWindowButton* zoomButton() const;
    QWidget* blackWindowCloseButton() const override;
    // From the style bits given at creation.
    bool isCloseable() const override { return m_closeable; }
    bool isResizable() const override { return m_resizable; }
    bool isPanel() const override { return false; }

    void addMouseMoveListener(QObject* listener);
    void removeMouseMoveListener(QObject* listener);
    QList<QObject*> mouseMoveListeners() const;

    // The frame rules; a frame equal to the present one is not applied again.
    void setFrame(const platform::Rect& frame, bool display) override;
    platform::Rect frame() const;

    // The dark title shows no "[*]" mark: the close button shows the state.
    void setDocumentEdited(bool edited);
    bool isDocumentEdited() const { return m_documentEdited; }

    void performMiniaturize();
    void performZoom();
    void performClose();
    void _backFromMinimize();

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void addTitleBarButtons();

    UmbraContentView* m_contentView = nullptr;
    QList<QPointer<QObject>> m_mouseMoveListeners;
    QPointer<ZVWindowButton> m_zoomButton;
    QPointer<ZVWindowButton> m_minimizeButton;
    QPointer<ZVWindowCloseButton> m_closeButton;
    bool m_closeable = false;
    bool m_resizable = false;
    bool m_documentEdited = false;
};
