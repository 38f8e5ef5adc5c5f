#pragma once

// Images of the application's resources by name, and repeating pattern
// brushes made from them, both cached by name for the life of the process.
// A name that begins with "/" is a file path; any other name is a resource
// name carrying its extension ("SheetBackground.png"), looked up among the
// kit's own images and then in the resources folder.

#include <QBrush>
#include <QImage>
#include <QString>

#include <optional>

// The first image of the file, or none when it cannot be read. The caller owns it.
std::optional<QImage> CreateCGImageFromFile(const QString& path);

// The cached image for the name. A name without a resource, or a resource
// that cannot be read, is a programming error: it fails an assertion, is not
// cached and answers a null image.
QImage GetCGImageNamed(const QString& name);

// The cached pattern brush of the image GetCGImageNamed answers for the name.
QBrush GetCGPatternNamed(const QString& name);

// A new opaque pattern brush (alpha 1.0) that tiles the image.
QBrush CreatePatternColor(const QImage& image);

// A new brush that tiles the image every image width across and every image
// height down; a null image fails an assertion and answers an empty brush.
QBrush CreateImagePattern(const QImage& image);

// For tests: forgets every cached image and pattern.
void ResetQuartzUtilitiesCachesForTesting();
