#include "controls/UmbraContentViewHost.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

platform::Rect umbraConstrainedFrame(const platform::Rect& frame)
{
    const auto rounded = [](double value) { return static_cast<double>(std::round(static_cast<float>(value))); };
    platform::Rect result(rounded(frame.origin.x), rounded(frame.origin.y), rounded(frame.size.width),
                          rounded(frame.size.height));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // y grows downward: "more than 4 points above the top" is a y below top - 4.
        const double highestTop = screen->availableGeometry().top() - 4.0;
        if (result.origin.y < highestTop)
            result.origin.y = highestTop;
    }
    return result;
}
