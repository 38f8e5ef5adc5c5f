#pragma once

// A button under the layers list (add 1, delete 2, link 3, preserve
// transparency 4, by tag); layers dropped on it come with their own change.

#include "controls/UmbraButton.h"

class ZVLayersButton : public UmbraButton {
    Q_OBJECT

public:
    static constexpr int addTag = 1;
    static constexpr int deleteTag = 2;
    static constexpr int linkTag = 3;
    static constexpr int preserveTransparencyTag = 4;

    ZVLayersButton(int tag, const QString& title, QWidget* parent = nullptr);
};
