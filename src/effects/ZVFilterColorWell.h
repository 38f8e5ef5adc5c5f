#pragma once

// ZVFilterColorWell: the colour well of the filter palettes. Each colour set
// posts "ZVFilterColorWellColorChanged" with the well as object; while it
// is active the colour dialog shows and edits the alpha channel.

#include "controls/ZVColorWell.h"

class ZVFilterColorWell : public ZVColorWell {
    Q_OBJECT
    // What a plug-in writes to show a value.
    Q_PROPERTY(QColor color READ color WRITE setColor USER true)

public:
    static inline const QString ColorChangedNotification = QStringLiteral("ZVFilterColorWellColorChanged");

    using ZVColorWell::ZVColorWell;

    void setColor(const QColor& color) override;
    void activate(bool exclusive) override;
    void deactivate() override;
};
