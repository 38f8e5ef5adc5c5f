#include "paint/ZVPaintShellTools.h"

#include "paint/ZVBrushTool.h"
#include "paint/ZVCloneStampTool.h"
#include "paint/ZVPaintBucketTool.h"
#include "paint/ZVPencilTool.h"
#include "paint/ZVStrengthPaintTool.h"

ZVShellTools::ToolKind ZVPaintShellTools::selectedToolKind() const
{
    const ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool();
    if (tool && tool->isKindOfClass(ZVBrushTool::staticClassName))
        return ToolKind::Brush;
    if (tool && tool->isKindOfClass(ZVPencilTool::staticClassName))
        return ToolKind::Pencil;
    if (ZVCloneStampTool::selectedCloneStampTool())
        return ToolKind::CloneStamp;
    if (ZVPaintBucketTool::selectedPaintBucketTool())
        return ToolKind::PaintBucket;
    if (ZVStrengthPaintTool::selectedStrengthPaintTool())
        return ToolKind::OtherPainting;
    return ToolKind::Other;
}

void ZVPaintShellTools::selectPreviousBlendModeOfSelectedTool()
{
    if (ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool())
        tool->selectPreviousBlendingMode();
    else if (ZVCloneStampTool* stamp = ZVCloneStampTool::selectedCloneStampTool())
        stamp->selectPreviousBlendingMode();
    else if (ZVPaintBucketTool* bucket = ZVPaintBucketTool::selectedPaintBucketTool())
        bucket->selectPreviousBlendingMode();
}

void ZVPaintShellTools::selectNextBlendModeOfSelectedTool()
{
    if (ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool())
        tool->selectNextBlendingMode();
    else if (ZVCloneStampTool* stamp = ZVCloneStampTool::selectedCloneStampTool())
        stamp->selectNextBlendingMode();
    else if (ZVPaintBucketTool* bucket = ZVPaintBucketTool::selectedPaintBucketTool())
        bucket->selectNextBlendingMode();
}
