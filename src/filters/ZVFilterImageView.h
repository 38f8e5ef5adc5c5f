#pragma once

// The image well of the filter palettes (a colour map, a texture, a
// displacement image): once it has taken a dropped image it posts
// "ZVFilterImageViewImageHasChanged" with itself as object, and the palette
// that owns it takes the new image up.

#include "controls/ZVPlatformImageView.h"

#include <QString>

class ZVFilterImageView : public ZVPlatformImageView {
    Q_OBJECT

public:
    static inline const QString ImageHasChangedNotification = QStringLiteral("ZVFilterImageViewImageHasChanged");

    using ZVPlatformImageView::ZVPlatformImageView;

protected:
    void concludeDragOperation() override;
};
