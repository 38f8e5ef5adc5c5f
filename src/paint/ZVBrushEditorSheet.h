#pragma once

// The brush editor's sheet: never the key or the main window, so its number
// fields are click targets and nothing is typed into them. Images and brush
// files dropped on it go to the brush drag delegate.

#include "controls/UmbraSheet.h"

#include <memory>

class ZVBrushDragDelegate;
class ZVBrushEditor;

class ZVBrushEditorSheet : public UmbraSheet {
    Q_OBJECT

public:
    ZVBrushEditorSheet(ZVBrushEditor* brushEditor, const platform::Rect& contentRect);
    ~ZVBrushEditorSheet() override;

    void awakeFromNib();
    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }
    ZVBrushEditor* brushEditor() const { return m_brushEditor; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ZVBrushEditor* m_brushEditor = nullptr;
    std::unique_ptr<ZVBrushDragDelegate> m_dragDelegate;
};
