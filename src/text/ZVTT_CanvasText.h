#pragma once

// ZVTT_CanvasText: a canvas's text operations, kept beside each canvas view
// (a child object of it): the editing overlay over the clip view's visible
// area, the text view edited over the canvas, and the zoom placement of that
// view. The canvas reaches it through its collaborators' text hooks, which
// installInCanvases sets.
//
//   ZVTT_CanvasText& text = ZVTT_CanvasText::of(view);
//   text.TT_configureOverLayWindowIfNeeded();   // first mouse-down of an edit
//   text.TT_removeTextOverlayWindow();          // at commit
//
// Main thread only.

#include "platform/Geometry.h"
#include "text/ZVTT_OverlayWindowContentView.h"
#include "text/ZVTT_TextView.h"

#include <QObject>
#include <QPointer>

struct ZVViewCollaborators;
class ZVTextTool;
class ZVView;

class ZVTT_CanvasText : public QObject {
    // The canvas finds its text among its other children by type.
    Q_OBJECT

public:
    // Made on first use.
    static ZVTT_CanvasText& of(ZVView& view);
    // The canvas's regular redraws and zoom changes reach the text tool.
    static void installInCanvases(ZVViewCollaborators& collaborators);
    // The installed text tool, or none.
    static ZVTextTool* textTool();

    // The clip view's visible rectangle on the screen (y down).
    QRect TT_overlayWindowRect() const;
    void TT_configureOverLayWindowIfNeeded();
    void TT_parentWindowDidResize();
    ZVTT_OverlayWindowContentView* TT_getContentView() const { return m_overlay; }
    void TT_removeTextOverlayWindow();

    ~ZVTT_CanvasText() override;

    // The edited view goes onto the canvas (keys and the input method reach
    // it there; the pointer goes to the canvas, which hands it over); none
    // takes the present one off.
    void TT_setCurrentTextView(const ZVTT_TextView::Pointer& view);
    // The canvas learns the view's zoomed frame, and the view sits over it.
    void TT_textViewFrameChanged();
    const ZVTT_TextView::Pointer& TT_getCurrentTextView() const { return m_currentTextView; }
    bool TT_hasTextView() const { return m_currentTextView != nullptr; }
    void TT_zoomCurrentTextView();
    // Whether the caret may show: the text tool is selected and the edited
    // text layer (or its mask) is the one layer selected for editing.
    void TT_displayWithZoom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ZVTT_CanvasText(ZVView& view);

    ZVView& m_view;
    QPointer<ZVTT_OverlayWindowContentView> m_overlay;
    ZVTT_TextView::Pointer m_currentTextView;
};
