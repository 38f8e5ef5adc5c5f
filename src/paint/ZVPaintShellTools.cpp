#include "paint/ZVPaintShellTools.h"

#include "paint/ZVBrushTool.h"
#include "paint/ZVPencilTool.h"
#include "paint/ZVStrengthPaintTool.h"

ZVShellTools::ToolKind ZVPaintShellTools::selectedToolKind() const
{
    const ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool();
    if (tool && tool->isKindOfClass(ZVBrushTool::staticClassName))
        return ToolKind::Brush;
    if (tool && tool->isKindOfClass(ZVPencilTool::staticClassName))
        return ToolKind::Pencil;
    if (ZVStrengthPaintTool::selectedStrengthPaintTool())
        return ToolKind::OtherPainting;
    return ToolKind::Other;
}

void ZVPaintShellTools::selectPreviousBlendModeOfSelectedTool()
{
    if (ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool())
        tool->selectPreviousBlendingMode();
}

void ZVPaintShellTools::selectNextBlendModeOfSelectedTool()
{
    if (ZVColorPaintTool* tool = ZVColorPaintTool::selectedColorPaintTool())
        tool->selectNextBlendingMode();
}
