/*
 * Joins the platform button to the dark cells. The constructors hand a cell to the base class, and
 * awakeFromNib() swaps it for one chosen by the old cell's bezel style, so that style has to be
 * set before the call. The two clickCompleted() versions differ only in whether the action goes
 * out before or after the state flips.
 */
#include "controls/UmbraButton.h"

#include "controls/UmbraButtonCell.h"
#include "controls/UmbraCheckBoxCell.h"

UmbraButton::UmbraButton(QWidget* parent) : UmbraButton(cellClass(), parent) {}

UmbraButton::UmbraButton(std::unique_ptr<ZVPlatformButtonCell> cell, QWidget* parent)
    : ZVPlatformButton(std::move(cell), parent)
{
}

std::unique_ptr<ZVPlatformButtonCell> UmbraButton::cellClass()
{
    return std::make_unique<UmbraButtonCell>();
}

std::unique_ptr<ZVPlatformButtonCell> UmbraButton::darkCellCopyingSettings(const ZVPlatformButtonCell& old,
                                                                           bool copyEnabled)
{
    std::unique_ptr<ZVPlatformButtonCell> cell;
    if (old.bezelStyle() == ZVRegularSquareBezelStyle)
        cell = std::make_unique<UmbraCheckBoxCell>(QString());
    else
        cell = std::make_unique<UmbraButtonCell>(QString());
    unsigned settings = ZVCopyAction | ZVCopyTitle | ZVCopyImage | ZVCopyKeyEquivalent | ZVCopyBezelStyle | ZVCopyState;
    if (copyEnabled)
        settings |= ZVCopyEnabled;
    cell->copySettings(old, settings);
    cell->setBordered(false);
    return cell;
}

void UmbraButton::awakeFromNib()
{
    // The argument is complete before setCell() runs, so the old cell still exists while its
    // settings are read.
    setCell(darkCellCopyingSettings(*buttonCell(), false));
}

void UmbraButton::highlight(bool highlighted)
{
    // Hidden by its owner, that is, not merely not shown yet.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    ZVPlatformButton::highlight(highlighted);
}

void UmbraButton::clickCompleted()
{
    sendAction();
    setState(state() == ZVOnState ? ZVOffState : ZVOnState);
}

void UmbraCheckBox::clickCompleted()
{
    setState(state() == ZVOnState ? ZVOffState : ZVOnState);
    sendAction();
}

UmbraCheckBox* UmbraCheckBox::checkBoxWithTitle(const QString& title, QWidget* parent, const QRect& frame)
{
    auto* box = new UmbraCheckBox(parent);
    box->setGeometry(frame);
    box->setButtonType(ZVSwitchButton);
    // This must come before awakeFromNib(), which picks the cell by bezel style; set later, the
    // box would keep a push-button cell.
    box->setBezelStyle(ZVRegularSquareBezelStyle);
    box->setTitle(title);
    box->awakeFromNib();
    return box;
}
