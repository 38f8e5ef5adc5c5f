/*
 * Sets password echo at construction; awakeFromNib() then installs a bullet-drawing cell made with
 * the field's current string.
 */
#include "controls/ZVBlackSecureTextField.h"

#include "controls/ZVBlackSecureTextFieldCell.h"

ZVBlackSecureTextField::ZVBlackSecureTextField(QWidget* parent) : UmbraTextField(parent)
{
    setEchoMode(QLineEdit::Password);
}

void ZVBlackSecureTextField::awakeFromNib()
{
    installCell(std::make_unique<ZVBlackSecureTextFieldCell>(stringValue()));
}
