#pragma once

// The close button of a dark window: while the window's document has
// unsaved changes (UmbraWindow::isDocumentEdited, or the window-modified
// state of another window) it shows the unsaved look ("Window_CloseUnsaved", its
// pressed and inactive forms) instead of the plain one.

#include "controls/ZVWindowButton.h"

class ZVWindowCloseButton : public ZVWindowButton {
    Q_OBJECT

public:
    explicit ZVWindowCloseButton(QWidget* parent = nullptr);

    QImage unsavedImage() const { return m_unsavedImage; }
    QImage unsavedInactiveImage() const { return m_unsavedInactive; }
    QImage unsavedPressedImage() const { return m_unsavedPressed; }

    QImage imageToDraw() const override;

private:
    QImage m_unsavedImage;
    QImage m_unsavedInactive;
    QImage m_unsavedPressed;
};
