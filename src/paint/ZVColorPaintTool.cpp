/*
 * Connects the brush and the pencil to the shared blend and opacity controls. Makers are
 * registered under the two class names, and the painting hooks, options page and stored settings
 * are passed on to the one controls member, so what is drawn and what is saved come from the same
 * state.
 */
#include "paint/ZVColorPaintTool.h"

#include "paint/ZVBrushTool.h"
#include "paint/ZVPencilTool.h"
#include "tools/ZVToolsController.h"


void ZVColorPaintTool::installInToolsController()
{
    ZVToolsController::setToolMaker(ZVBrushTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVBrushTool>(); });
    ZVToolsController::setToolMaker(ZVPencilTool::staticClassName,
                                    [](ZVToolsController&) { return std::make_unique<ZVPencilTool>(); });
}

ZVColorPaintTool* ZVColorPaintTool::selectedColorPaintTool()
{
    // Gives null without a controller, without a selected tool or with a tool of another class;
    // the class check makes the cast valid.
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVColorPaintTool*>(tool) : nullptr;
}

// Hooks.

std::shared_ptr<ci::Filter> ZVColorPaintTool::blendFilter()
{
    // Read at every draw, so the filter follows the pop-up during a stroke.
    if (std::shared_ptr<ci::Filter> filter = m_controls.selectedBlendFilter())
        return filter;
    // The base's own filter serves when the pop-up yields none.
    return ZVPaintTool::blendFilter();
}

int ZVColorPaintTool::opacity() { return m_controls.opacity(); }

// Options.

QWidget* ZVColorPaintTool::makeOptionsView()
{ return m_controls.newOptionsPage(*this); }

void ZVColorPaintTool::opacitySliderAction(QWidget* sender) { m_controls.opacitySliderAction(sender); }

void ZVColorPaintTool::loadSettingsFromPreferences() { m_controls.loadSettings(*this); }

void ZVColorPaintTool::saveSettingsToPreferences() { m_controls.saveSettings(*this); }

void ZVColorPaintTool::selectNextBlendingMode() { m_controls.selectBlendingModeFrom(1); }

void ZVColorPaintTool::selectPreviousBlendingMode() { m_controls.selectBlendingModeFrom(-1); }
