/*
 * Supplies a platform button with the tab cell that draws it, both in code and when loaded from an
 * interface file.
 */
#include "controls/ZVTabbedViewButton.h"

#include "controls/ZVTabbedViewButtonCell.h"

ZVTabbedViewButton::ZVTabbedViewButton(QWidget* parent)
    : ZVPlatformButton(std::make_unique<ZVTabbedViewButtonCell>(), parent)
{
}

// Null when the installed cell is of another type.
ZVTabbedViewButtonCell* ZVTabbedViewButton::tabCell() const { return dynamic_cast<ZVTabbedViewButtonCell*>(cell()); }

void ZVTabbedViewButton::awakeFromNib()
{
    auto fresh = std::make_unique<ZVTabbedViewButtonCell>(QString());
    // Copies from the old cell while it is still installed.
    fresh->copySettings(*buttonCell(),
        ZVCopyAction | ZVCopyTitle | ZVCopyImage | ZVCopyKeyEquivalent | ZVCopyBezelStyle | ZVCopyState);
    fresh->setBordered(false);
    fresh->setHighlightsBy(ZVPushInCellMask);
    setCell(std::move(fresh));
}
