#pragma once

// The pieces of a custom window: its black content view (which posts the
// key notifications), its title bar view and its title-bar buttons.

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QWidget>

class ZVCustomWindow;

// The real content view of a custom window: keys that reach it are posted as
// "ZVKeyDown" and "ZVKeyUp" and go no further; modifier changes are posted
// as "ZVFlagsChanged" and then handled as usual; clicks on its background
// are swallowed.
class _ZVPrivateBlackWindowContentView : public QWidget {
    Q_OBJECT

public:
    explicit _ZVPrivateBlackWindowContentView(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void repostKey(QKeyEvent* event, const QString& keyNotification);
};

// The title bar: its background images and the window's title, which moves
// the window when dragged and zooms it on a double click.
class _ZVPrivateTitleBarView : public QWidget {
    Q_OBJECT

public:
    explicit _ZVPrivateTitleBarView(ZVCustomWindow* window);

    static QFont titleFont();
    QColor titleColor() const;
    // Where the title is drawn: after the document icon when the document
    // has a file, otherwise centred but at least 75 points from the left.
    QRectF titlebarTitleRect() const;
    bool canDrawTitle() const { return true; }
    bool isTitleHidden() const { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ZVCustomWindow* m_window;
};

// A title-bar button, drawn from the image its window names for its state.
class ZVCustomWindowButton : public QAbstractButton {
    Q_OBJECT

public:
    ZVCustomWindowButton(ZVCustomWindow* window, int kind);
    int kind() const { return m_kind; }
    // The image it shows now.
    QString currentImageName() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZVCustomWindow* m_window;
    int m_kind;
};

// Registers the title-bar images and the surround colour labels once.
void registerCustomWindowImages();
