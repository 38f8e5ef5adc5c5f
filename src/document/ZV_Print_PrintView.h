#pragma once

// What is printed and what the print panel's preview shows: one page, the
// paper's imageable rectangle, with the print image drawn where the print
// controller placed it, turned by 90° when it decided so. Every value comes
// from the controller at drawing time.
//
//   QPainter painter(&printer);           // points, origin at the area's top left
//   view.drawRect(painter, view.rectForPage(1));
//
// Drawing reads the controller without its lock: on the main thread for the
// preview, on the print's own thread while printing.

#include "platform/Geometry.h"

class QPainter;
class ZV_Print_Controller;

class ZV_Print_PrintView {
public:
    // The controller is not owned: it owns the view.
    ZV_Print_PrintView(const platform::Rect& frame, ZV_Print_Controller* printController);

    void setPrintController(ZV_Print_Controller* printController) { m_printController = printController; }
    ZV_Print_Controller* printController() const { return m_printController; }
    const platform::Rect& frame() const { return m_frame; }
    void setFrame(const platform::Rect& frame) { m_frame = frame; }
    platform::Rect bounds() const { return {{0, 0}, m_frame.size}; }

    // Always one page, the first.
    bool knowsPageRange(int* firstPage, int* pageCount) const;
    platform::Rect rectForPage(int) const { return bounds(); }
    // The whole image each time (a large one in bands of rows), into a painter in points whose origin is the
    // top left of the bounds (y down); what falls outside the bounds is cut.
    void drawRect(QPainter& painter, const platform::Rect& dirtyRect) const;

private:
    platform::Rect m_frame;
    ZV_Print_Controller* m_printController;
};
