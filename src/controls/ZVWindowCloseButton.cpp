/*
 * Puts the unsaved look ahead of the plain one by overriding the image choice that the inherited
 * paintEvent draws.
 */
#include "controls/ZVWindowCloseButton.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraWindow.h"

ZVWindowCloseButton::ZVWindowCloseButton(QWidget* parent)
    : ZVWindowButton(parent),
      m_unsavedImage(UmbraImages::imageNamed(QStringLiteral("Window_CloseUnsaved"))),
      m_unsavedInactive(UmbraImages::imageNamed(QStringLiteral("Window_CloseUnsavedInactive"))),
      m_unsavedPressed(UmbraImages::imageNamed(QStringLiteral("Window_CloseUnsavedPressed")))
{
}

QImage ZVWindowCloseButton::imageToDraw() const
{
    const auto* darkWindow = qobject_cast<const UmbraWindow*>(window());
    // A button that is its own window counts as unedited.
    const bool edited = darkWindow ? darkWindow->isDocumentEdited() : window() != this && window()->isWindowModified();
    if (!edited)
        return ZVWindowButton::imageToDraw();
    if (isHighlighted())
        return m_unsavedPressed;
    // Hover and an active window share one image here, while the plain button has one for each.
    if (mouseInside() || isWindowMain())
        return m_unsavedImage;
    return m_unsavedInactive;
}
