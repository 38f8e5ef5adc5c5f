/*
 * Forwards the shell's questions and commands to the selected painting tool, to the shared
 * gradient picker or to the current document. Nothing is kept here: the target is looked up afresh
 * at the call, so a change of tool or document needs no notice. A command whose target does not
 * exist does nothing.
 */
#include "paint/ZVPaintShellTools.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVCloneStampTool.h"
#include "paint/ZVGradientContextWindow.h"
#include "paint/ZVPaintBucketTool.h"
#include "paint/ZVPencilTool.h"
#include "paint/ZVStrengthPaintTool.h"

#include <QKeyEvent>

ZVShellTools::ToolKind ZVPaintShellTools::selectedToolKind() const
{
    // A colour paint tool that is neither a brush nor a pencil falls through to the tests below.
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

// The lookups are tried in turn and the first tool found is moved; with no match the key has no
// effect.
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

// The gradient picker.

bool ZVPaintShellTools::isMenuActive() const
{
    const ZVGradientContextWindow* picker = ZVGradientContextWindow::shared();
    return picker && picker->isShown();
}

void ZVPaintShellTools::menuLeftDown(QWidget*, QEvent*)
{
    if (ZVGradientContextWindow* picker = ZVGradientContextWindow::shared())
        picker->leftDown();
}

// True only when a picker exists and its own rightDown() says so; the receiver is passed on for it
// to judge.
bool ZVPaintShellTools::menuRightDown(QWidget* receiver, QEvent*)
{
    ZVGradientContextWindow* picker = ZVGradientContextWindow::shared();
    return picker && picker->rightDown(receiver);
}

void ZVPaintShellTools::menuKeyDown(QWidget*, QEvent* event)
{
    ZVGradientContextWindow* picker = ZVGradientContextWindow::shared();
    // The type is tested before the cast, since a plain QEvent is not a QKeyEvent. Key releases
    // and shortcut overrides are dropped here.
    if (picker && event && event->type() == QEvent::KeyPress)
        picker->keyDown(*static_cast<QKeyEvent*>(event));
}

void ZVPaintShellTools::removeContext()
{
    if (ZVGradientContextWindow* picker = ZVGradientContextWindow::shared())
        picker->removeContext();
}

// Edit > Fill.

namespace {

ZVDocumentStrokeOperations* currentFillOperations()
{
    // The dynamic_cast gives null both for no current document and for one of another class, and
    // the callers then skip the fill.
    auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument());
    return document ? document->strokeOperations() : nullptr;
}

} // namespace

bool ZVPaintShellTools::hasBitmapLayerToEdit() const { return ZVLayerEditor::hasBitmapLayerToEdit(); }

void ZVPaintShellTools::showFillPanel()
{
    if (auto* document = dynamic_cast<ZVDocument*>(ZVApplication::currentDocument()))
        document->showFillPanel();
}

void ZVPaintShellTools::generateMaskImageFromCurrentLayer()
{
    if (ZVDocumentStrokeOperations* operations = currentFillOperations())
        operations->generateMaskImageFromCurrentLayer();
}

void ZVPaintShellTools::fillOkAction(const QVariantMap& options)
{
    if (ZVDocumentStrokeOperations* operations = currentFillOperations()) {
        // The preparation runs on the same operations object that then commits, so the two calls
        // must keep this order.
        operations->_prepareForFillOperationWithSelectedLayer();
        operations->fillOkAction(options);
    }
}
