#pragma once

// The dark password field: the dark text field's font, colour, bezel and
// trimming, with the platform's hidden text, focus ring and drawing.

#include "controls/UmbraTextField.h"

class ZVBlackSecureTextField : public UmbraTextField {
    Q_OBJECT

public:
    explicit ZVBlackSecureTextField(QWidget* parent = nullptr);

    void awakeFromNib() override;

protected:
    bool drawsTextShadow() const override { return false; }
};
