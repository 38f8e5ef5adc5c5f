#pragma once

// The tools palette's images, drawn by our own code and registered with the
// kit's image registry on first use: "ToolFrame" (the cell background),
// "FullScreen_button" and "FullScreenExit" (the full-screen button),
// "QuickMaskOff" and "QuickMaskOn" (the mask-mode buttons) and
// "ClickAnimationImage" (the click ripple). resources/tools-images.md lists them.

#include <QImage>
#include <QString>

void registerToolsPaletteImages();

// The icon of a tool whose subsystem has not landed: a dashed frame around
// the letter of the tool's key, of the given side in pixels.
QImage placeholderToolIcon(const QString& letter, int side);

// A tool's icon at the palette cell's size.
inline constexpr int toolCellIconSide = 16;
QImage toolCellIcon(const QImage& icon);
