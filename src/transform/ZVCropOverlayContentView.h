#pragma once

// The crop frame's view inside the crop overlay window. The crop operation
// hands it every canvas event and asks it for the cursor and the frame's
// rotation. For now it keeps the rotation and the resizing flag, takes the
// events and draws nothing.

#include "ci/Geometry.h"
#include "render/ZVViewCollaborators.h"

#include <QWidget>

class ZVView;

class ZVCropOverlayContentView : public QWidget {
    Q_OBJECT

public:
    explicit ZVCropOverlayContentView(QWidget* parent = nullptr);

    // The canvas of this crop; not owned.
    void setMainView(ZVView* view) { m_mainView = view; }
    ZVView* mainView() const { return m_mainView; }

    // The lower-right corner resizes the document window.
    void setResizingEnabled(bool enabled) { m_resizingEnabled = enabled; }
    bool isResizingEnabled() const { return m_resizingEnabled; }

    // The image's rotation about the crop centre, image pixels (y up).
    const ci::AffineTransform& rotateTransform() const { return m_rotateTransform; }
    void setRotateTransform(const ci::AffineTransform& transform) { m_rotateTransform = transform; }

    void mouseDown(const ZVViewEvent&) {}
    void mouseDragged(const ZVViewEvent&) {}
    void mouseUp(const ZVViewEvent&) {}
    void mouseMoved(const ZVViewEvent&) {}
    void keyDown(const ZVViewEvent&) {}
    void keyUp(const ZVViewEvent&) {}
    void flagsChanged(const ZVViewEvent&) {}
    void checkCursorForEvent(const ZVViewEvent&) {}
    ZVViewCursor currentCursor() const { return m_currentCursor; }

private:
    ZVView* m_mainView = nullptr;
    bool m_resizingEnabled = false;
    ci::AffineTransform m_rotateTransform;
    ZVViewCursor m_currentCursor;
};
