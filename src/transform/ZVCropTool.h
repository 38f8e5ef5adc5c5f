#pragma once

// ZVCropTool: the palette tool of tag 5 (key "c"). It starts crops on a
// canvas, confirms or cancels them, tells the crop its mode (cropType: 0
// keeps the pixels outside the new canvas in the layers, any other value
// cuts them) and handles the crop's undo and redo (_cropUndo).
//
// Main thread only.

#include "tools/ZVTool.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>

class ZVCropOperation;
class ZVDocument;

class ZVCropTool : public ZVTool {
    ZV_TOOL_CLASS(ZVCropTool, ZVTool)

public:
    ZVCropTool();
    ~ZVCropTool() override;

    // Puts the crop tool in the placeholder's place; before the tools controller is made.
    static void installInToolsController();
    // The tools controller's crop tool, or none.
    static ZVCropTool* paletteCropTool();

    QString settingsIdentifier() override { return QStringLiteral("crop"); }

    // The crop mode.
    std::int8_t cropType() const { return m_cropType; }
    void setCropType(std::int8_t type) { m_cropType = type; }

    // The crop operation of the view, or none.
    static ZVCropOperation* cropOperationOfView(const ZVView& view);
    // A new operation in the view's chain, replacing any crop there.
    static std::shared_ptr<ZVCropOperation> addCropOperationDelegateToView(ZVView& view);

    // Crop and Cancel, of the current document's canvas or of the view;
    // nothing without a crop operation there.
    void doCrop();
    void cancelCrop();
    void doCropForView(ZVView& view);
    void cancelCropForView(ZVView& view);

    // The undo and redo handler: saves the document's present state in a
    // new record, restores the record's and registers itself with the new one.
    static void _cropUndo(ZVDocument& document, const QVariantMap& record);
    // Registers the handler with the record, named "Crop", on the document's
    // undo manager; the palette's crop tool (if any) is the target.
    static void registerCropUndo(ZVDocument& document, const QVariantMap& record);

    // Refreshes the options: the state of the crop changed.
    void cropStateChanged() {}

private:
    std::int8_t m_cropType = 0;
};
