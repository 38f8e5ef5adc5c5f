#pragma once

// What an outline view asks of its delegate before it draws a row's
// disclosure triangle. Optional: the default answers "not implemented".

#include <QModelIndex>

class UmbraOutlineView;
class ZVPlatformButtonCell;

class UmbraOutlineViewDelegate {
public:
    virtual ~UmbraOutlineViewDelegate() = default;

    // Answers false when the delegate does not implement it.
    virtual bool outlineViewWillDisplayOutlineCell(
        UmbraOutlineView* outlineView, ZVPlatformButtonCell& cell, int column, const QModelIndex& item)
    {
        return false;
    }
};
