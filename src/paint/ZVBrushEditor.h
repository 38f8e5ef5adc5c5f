#pragma once

// What the brush controller asks of the brush editor sheet: whether it is
// editing, the brush it edits, and opening and cancelling its sheets. The
// base class is the editor until the sheet exists: it never edits and its
// sheets do nothing.
//
//   if (editor.isEditingInProgress())
//       return editor.currentBrush();           // painting follows the sheet
//   editor.showEditBrushSheetForWindow(window, holder);

#include "paint/ZVBitmapBrushBuffer.h"
#include "paint/ZVBrushHolder.h"
#include "paint/ZVPaintingBrush.h"

#include <QVariantMap>

class QWidget;

class ZVBrushEditor {
public:
    virtual ~ZVBrushEditor() = default;

    // The new-brush or edit-brush sheet is open.
    virtual bool isEditingInProgress() const { return false; }
    // The brush being edited, none otherwise.
    virtual ZVPaintingBrush::Pointer currentBrush() const { return nullptr; }

    // Prepares a new default brush and opens the sheet on the window.
    virtual void showNewBrushSheetForWindow(QWidget* window) {}
    // Edits the brush read from the holder.
    virtual void showEditBrushSheetForWindow(QWidget* window, const ZVBrushHolder::Pointer& holder) {}
    // Drops the brush, closes the sheet and tells the controller
    // (brushEditorSettingsChanged).
    virtual void brushSheetCancel() {}
    // Writes an edited brush into its holder, or hands a new one to the controller.
    virtual void commitCurrentOperation() {}

    // The size slider's scale, both ways.
    virtual float radiusToSliderRadius(float radius) const { return radius; }
    virtual float sliderRadiusToRadius(float sliderRadius) const { return sliderRadius; }
    virtual void updateInterfaceFromBrushDictionary(const QVariantMap& settings) {}

    // A dropped image becomes a new brush: prepare, hand over the tip, commit, clean up.
    virtual void prepareNewBrush() {}
    virtual void brushBitmapBufferDragged(const ZVBitmapBrushBuffer::Pointer& tip) {}
    virtual void cleanup() {}
};
