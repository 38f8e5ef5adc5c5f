#pragma once

// The dark kit's push button. Made in code it has an UmbraButtonCell at once;
// awakeFromNib() replaces the cell by a new dark one (a check-box cell for
// bezel style 2), copying its settings. Its own mouse tracking sends the
// action on a release inside and then flips the state; a release outside
// sends nothing.

#include "controls/UmbraMouseMoveListener.h"
#include "controls/ZVPlatformButton.h"

#include <QRect>

class UmbraButton : public ZVPlatformButton, public UmbraMouseMoveListener {
    Q_OBJECT

public:
    explicit UmbraButton(QWidget* parent = nullptr);

    static std::unique_ptr<ZVPlatformButtonCell> cellClass();

    void awakeFromNib() override;
    // Does nothing while the button is hidden.
    void highlight(bool highlighted) override;
    void umbraWindowMouseMoved(QWidget* window, QMouseEvent* event) override {}

protected:
    UmbraButton(std::unique_ptr<ZVPlatformButtonCell> cell, QWidget* parent);
    // The action first, then the state: on becomes off, anything else on.
    void clickCompleted() override;

public:
    // The dark cell awakeFromNib() installs: a check-box cell for bezel style
    // 2, else a push-button cell, with the old cell's action, title, image,
    // key equivalent, bezel style and state (and enabled flag when asked),
    // not bordered.
    static std::unique_ptr<ZVPlatformButtonCell> darkCellCopyingSettings(const ZVPlatformButtonCell& old,
                                                                         bool copyEnabled);
};

// A dark check box whose action reads the new state: it flips first, then
// sends, as a check box does.
class UmbraCheckBox : public UmbraButton {
public:
    using UmbraButton::UmbraButton;
    // Titled, placed and awake.
    static UmbraCheckBox* checkBoxWithTitle(const QString& title, QWidget* parent, const QRect& frame);

protected:
    void clickCompleted() override;
};
