#pragma once

// The named images of the dark kit. Each name has a drawing of our own and a
// natural size; the image is drawn the first time it is asked for and kept
// for the life of the process. The kit's built-in artwork is registered on
// first use; other files of the kit add theirs with registerImage().

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

class UmbraImages {
public:
    // Paints the image into a transparent canvas of its natural size.
    using Drawing = std::function<void(QPainter& painter, const QSize& size)>;

    // The image of that name (ARGB32 premultiplied, at its natural size), or
    // a null image when the kit has none; a missing name is logged once.
    static QImage imageNamed(const QString& name);
    static bool hasImageNamed(const QString& name);
    // The natural size of a registered image; an invalid size otherwise.
    static QSize naturalSize(const QString& name);

    // Adds a named image. A name is registered once: a second registration
    // of the same name is refused and answers false.
    static bool registerImage(const QString& name, const QSize& naturalSize, Drawing drawing);

    // Every registered name, sorted.
    static QStringList imageNames();
};
