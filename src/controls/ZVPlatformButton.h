#pragma once

// The push button, check box and radio button control: it tracks the mouse
// (highlighted while the pointer is over it, a release inside clicks it)
// and clicks on its key equivalent anywhere in its window. A click moves the
// cell to its next state, then sends the action. Buttons take no keyboard
// focus, so the keys stay with the fields and the canvas.

#include "controls/ZVPlatformButtonCell.h"
#include "controls/ZVPlatformControl.h"

#include <QList>

class QShortcut;

class ZVPlatformButton : public ZVPlatformControl {
    Q_OBJECT
    // What a plug-in writes to show a value.
    Q_PROPERTY(int state READ state WRITE setState USER true)

public:
    explicit ZVPlatformButton(QWidget* parent = nullptr);
    ~ZVPlatformButton() override;

    ZVPlatformButtonCell* buttonCell() const;
    void setCell(std::unique_ptr<ZVPlatformCell> cell) override;

    int buttonType() const { return buttonCell()->buttonType(); }
    void setButtonType(int type);
    int bezelStyle() const { return buttonCell()->bezelStyle(); }
    void setBezelStyle(int style);
    bool isBordered() const { return buttonCell()->isBordered(); }
    void setBordered(bool bordered);
    QImage alternateImage() const { return buttonCell()->alternateImage(); }
    void setAlternateImage(const QImage& image);
    QString keyEquivalent() const { return buttonCell()->keyEquivalent(); }
    void setKeyEquivalent(const QString& key);

    // Highlights or unhighlights the cell and redraws.
    virtual void highlight(bool highlighted);
    bool isHighlighted() const { return buttonCell()->isHighlighted(); }

    // As a click with the mouse: highlight, click, unhighlight.
    void performClick();

    QSize sizeHint() const override;

protected:
    // A cell of the given kind for the constructors of the subclasses.
    ZVPlatformButton(std::unique_ptr<ZVPlatformButtonCell> cell, QWidget* parent);

    // What a completed click does: the next state, then the action.
    virtual void clickCompleted();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool isTracking() const { return m_tracking; }

private:
    void updateKeyEquivalentShortcuts();

    bool m_tracking = false;
    QList<QShortcut*> m_shortcuts;
};
