#pragma once

// A text whose characters fly in one after another: each character is a
// layer of its own that shrinks from ten times its size and fades in. The
// text is first shrunk in steps of 1 % of its size until it fits the
// layer's width.

#include "app/ZVWelcomeLayer.h"

#include <QFont>
#include <QString>

class ZVFlyInTextLayer : public ZVWelcomeLayer {
    Q_OBJECT

public:
    // Fitting stops here, for a text that fits at no size.
    static constexpr double MinimumFontSize = 6.0;

    QString string;
    QFont stringFont;
    QColor stringColor = Qt::white;
    double masterDuration = 0;
    double masterDelay = 0;

    // Fits the text, then adds one character layer per character with its
    // animations; each run adds a new set.
    void display();
    void fitString();

    // The width of the text in its current font.
    double stringWidth() const;
};
