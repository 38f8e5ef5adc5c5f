/*
 * Sorts the selected tool into overlapping groups, asking the virtual selectedToolKind() afresh on
 * each call; its default, Other, belongs to none.
 */
#include "app/ZVShellServices.h"

bool ZVShellTools::selectedToolIsPainting() const
{
    switch (selectedToolKind()) {
    case ToolKind::Brush:
    case ToolKind::Pencil:
    case ToolKind::CloneStamp:
    case ToolKind::OtherPainting:
        return true;
    default:
        return false;
    }
}

bool ZVShellTools::selectedToolIsBrushLike() const
{
    return selectedToolIsPainting() || selectedToolKind() == ToolKind::Gradient;
}

// Not a superset of the painting tools: OtherPainting gives false here, while PaintBucket gives
// true without being brush-like.
bool ZVShellTools::selectedToolHasBlendMode() const
{
    switch (selectedToolKind()) {
    case ToolKind::PaintBucket:
    case ToolKind::Gradient:
    case ToolKind::Brush:
    case ToolKind::CloneStamp:
    case ToolKind::Pencil:
        return true;
    default:
        return false;
    }
}
