#pragma once

// ZVTransformTextField: the transform panel's text, in the dark kit field's
// look: the system font at 11 points, white, a black shadow of blur 2 over
// the whole text, no background of its own. The width, height and angle
// fields are editing ones (ZVTextFieldWithUnits); the panel's captions and
// page titles neither edit nor select.
//
// Built in code, a field takes the dark look at awakeFromNib().

#include "controls/UmbraTextField.h"

class ZVTransformTextField : public UmbraTextField {
    Q_OBJECT

public:
    explicit ZVTransformTextField(QWidget* parent = nullptr);

    // A caption of the panel: the string, unbezeled, neither editable nor
    // selectable, as wide as its text, in the dark look.
    static ZVTransformTextField* captionWithString(const QString& string, QWidget* parent);
};
