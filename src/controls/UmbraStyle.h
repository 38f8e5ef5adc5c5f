#pragma once

// The dark kit's colours and fonts. Colours are calibrated white or RGB
// values whose components sit on whole steps of 1/255, as the kit's
// artwork does; fonts are the system sans-serif measured in the kit's points
// (one point is one device-independent pixel, so the kit's fixed geometry and
// its text keep their proportions whatever the screen's dots per inch).

#include <QColor>
#include <QFont>

class UmbraStyle {
public:
    // Components are clamped to [0, 1] and rounded to the nearest 1/255.
    static QColor calibratedWhite(double white, double alpha);
    static QColor calibratedRGB(double red, double green, double blue, double alpha);

    // The system sans-serif at `points` kit points.
    static QFont systemFontOfSize(double points);

    // Titles of the dark cells: 11 points, white at alpha 0.8.
    static QFont titleFont() { return systemFontOfSize(11); }
    static QColor titleColor() { return calibratedWhite(1.0, 0.8f); }
    // Disabled titles: white 0.7 at alpha 0.8.
    static QColor disabledTitleColor() { return calibratedWhite(0.7f, 0.8f); }
};
