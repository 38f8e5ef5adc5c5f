#pragma once

// The rulers of a document scroll view until the ruler views exist: they
// keep what the window controller and the canvas set on them (units, origin
// offset, client view and document, whether the window is resizing), record
// the events they are handed and never have the mouse down, so guides are
// never dragged from them. Not a widget: nothing is drawn.

#include "render/ZVViewCollaborators.h"

#include <QString>

class ZVRulerStandIn : public ZVViewRuler {
public:
    enum class Orientation { Horizontal, Vertical };
    explicit ZVRulerStandIn(Orientation orientation) : m_orientation(orientation) {}

    Orientation orientation() const { return m_orientation; }

    bool isMouseDown() const override { return m_mouseDown; }
    ZVViewCursor currentCursor() const override { return std::nullopt; }
    void setWindowIsResizing(bool resizing) override { m_windowIsResizing = resizing; }
    void handleMouseEvent(const ZVViewEvent&) override { ++m_mouseEventsHandled; }
    void setClientView(ZVView* view) override { m_clientView = view; }
    void setCurrentDocument(ZVViewDocument* document) override { m_document = document; }
    // Sent by the rulers tracker while this ruler has the mouse down.
    void flagsChanged(const ZVViewEvent&) { ++m_flagsChanges; }

    void setMeasurementUnits(const QString& units) { m_units = units; }
    QString measurementUnits() const { return m_units; }
    void setReservedThicknessForMarkers(double thickness) { m_reservedThickness = thickness; }
    void setOriginOffset(double offset) { m_originOffset = offset; }
    double originOffset() const { return m_originOffset; }
    void setNeedsDisplay() { ++m_displayRequests; }
    void disable() {}
    void updateHighlight() {}

    ZVView* clientView() const { return m_clientView; }
    ZVViewDocument* currentDocument() const { return m_document; }
    bool windowIsResizing() const { return m_windowIsResizing; }
    int mouseEventsHandled() const { return m_mouseEventsHandled; }
    int flagsChanges() const { return m_flagsChanges; }
    int displayRequests() const { return m_displayRequests; }
    // A seam until the rulers track the mouse themselves.
    void _setMouseDown(bool down) { m_mouseDown = down; }

private:
    Orientation m_orientation;
    QString m_units;
    double m_reservedThickness = 0;
    double m_originOffset = 0;
    ZVView* m_clientView = nullptr;
    ZVViewDocument* m_document = nullptr;
    bool m_windowIsResizing = false;
    bool m_mouseDown = false;
    int m_mouseEventsHandled = 0;
    int m_flagsChanges = 0;
    int m_displayRequests = 0;
};
