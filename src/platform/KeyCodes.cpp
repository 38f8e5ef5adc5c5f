/*
 * Translates keys and modifiers between X11, Qt and the Mac-style virtual key codes that the rest
 * of the code names keys by. One hand-written position list feeds two arrays built at compile
 * time, one for each direction, so a look-up between X11 and Mac codes is a bounds check and an
 * array read. Key events go through the X11 array first and fall back to two tables of Qt keys,
 * one of them for the keypad, when the scan code gives no answer. Modifiers are converted both
 * ways through one shared table of pairs. Nothing here changes after compilation, so the functions
 * depend on their arguments alone and may be called in any order.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <array>

namespace platform {
namespace {

// One physical key under both numberings. An X11 keycode may stand in the list once only, since a
// later entry would silently replace the earlier one in macByX11; a Mac code may repeat.
struct KeyPosition {
    quint32 x11;
    quint16 mac;
};

// X11 keycodes (evdev + 8) of the PC keyboard, by position. Where two PC keys
// stand for one key (F13 or Print Screen, Help or Insert), the first listed
// is the one the reverse look-up answers.
constexpr KeyPosition keyPositions[] = {
    {9, MacKey::Escape},
    {10, MacKey::Digit1}, {11, MacKey::Digit2}, {12, MacKey::Digit3}, {13, MacKey::Digit4}, {14, MacKey::Digit5},
    {15, MacKey::Digit6}, {16, MacKey::Digit7}, {17, MacKey::Digit8}, {18, MacKey::Digit9}, {19, MacKey::Digit0},
    {20, MacKey::Minus}, {21, MacKey::Equal}, {22, MacKey::Delete}, {23, MacKey::Tab},
    {24, MacKey::Q}, {25, MacKey::W}, {26, MacKey::E}, {27, MacKey::R}, {28, MacKey::T}, {29, MacKey::Y},
    {30, MacKey::U}, {31, MacKey::I}, {32, MacKey::O}, {33, MacKey::P},
    {34, MacKey::LeftBracket}, {35, MacKey::RightBracket}, {36, MacKey::Return},
    {37, MacKey::Command}, // Control_L
    {38, MacKey::A}, {39, MacKey::S}, {40, MacKey::D}, {41, MacKey::F}, {42, MacKey::G}, {43, MacKey::H},
    {44, MacKey::J}, {45, MacKey::K}, {46, MacKey::L}, {47, MacKey::Semicolon}, {48, MacKey::Quote},
    {49, MacKey::Grave}, {50, MacKey::Shift}, {51, MacKey::Backslash},
    {52, MacKey::Z}, {53, MacKey::X}, {54, MacKey::C}, {55, MacKey::V}, {56, MacKey::B}, {57, MacKey::N},
    {58, MacKey::M}, {59, MacKey::Comma}, {60, MacKey::Period}, {61, MacKey::Slash},
    {62, MacKey::RightShift}, {63, MacKey::KeypadMultiply},
    {64, MacKey::Option}, // Alt_L
    {65, MacKey::Space}, {66, MacKey::CapsLock},
    {67, MacKey::F1}, {68, MacKey::F2}, {69, MacKey::F3}, {70, MacKey::F4}, {71, MacKey::F5}, {72, MacKey::F6},
    {73, MacKey::F7}, {74, MacKey::F8}, {75, MacKey::F9}, {76, MacKey::F10},
    {77, MacKey::KeypadClear}, // Num_Lock stands where Clear does
    {79, MacKey::Keypad7}, {80, MacKey::Keypad8}, {81, MacKey::Keypad9}, {82, MacKey::KeypadMinus},
    {83, MacKey::Keypad4}, {84, MacKey::Keypad5}, {85, MacKey::Keypad6}, {86, MacKey::KeypadPlus},
    {87, MacKey::Keypad1}, {88, MacKey::Keypad2}, {89, MacKey::Keypad3}, {90, MacKey::Keypad0},
    {91, MacKey::KeypadDecimal},
    {95, MacKey::F11}, {96, MacKey::F12},
    {104, MacKey::KeypadEnter},
    {105, MacKey::RightCommand}, // Control_R
    {106, MacKey::KeypadDivide},
    {108, MacKey::RightOption}, // Alt_R
    {110, MacKey::Home}, {111, MacKey::UpArrow}, {112, MacKey::PageUp}, {113, MacKey::LeftArrow},
    {114, MacKey::RightArrow}, {115, MacKey::End}, {116, MacKey::DownArrow}, {117, MacKey::PageDown},
    {118, MacKey::Help}, // Insert
    {119, MacKey::ForwardDelete},
    {121, MacKey::Mute}, {122, MacKey::VolumeDown}, {123, MacKey::VolumeUp},
    {125, MacKey::KeypadEquals},
    {133, MacKey::Control},      // Super_L
    {134, MacKey::RightControl}, // Super_R
    {191, MacKey::F13}, {192, MacKey::F14}, {193, MacKey::F15},
    // Second names for keys already listed.
    {107, MacKey::F13}, // Print
    {78, MacKey::F14},  // Scroll_Lock
    {127, MacKey::F15}, // Pause
    {146, MacKey::Help},
};

// Marks an empty slot in macByX11. Zero cannot serve, because MacKey::A is 0.
constexpr quint16 NoMacKey = 0xFFFF;
// Zero is free to mean "none" here because X11 keycodes start at 8.
constexpr quint32 NoX11Key = 0;

// Indexed by X11 keycode; 256 slots cover the protocol's 8-bit keycodes. As the array is built at
// compile time, a list entry beyond its end fails the build instead of writing out of bounds.
constexpr auto macByX11 = [] {
    std::array<quint16, 256> table{};
    // Without this fill the unlisted keycodes would hold 0 and read as the letter A.
    table.fill(NoMacKey);
    for (const KeyPosition& key : keyPositions)
        table[key.x11] = key.mac;
    return table;
}();

// Indexed by Mac key code; 128 slots are enough because the highest code in MacKey is 126.
constexpr auto x11ByMac = [] {
    std::array<quint32, 128> table{};
    table.fill(NoX11Key);
    for (const KeyPosition& key : keyPositions) {
        // Keeps the first entry for a Mac code, so the order of keyPositions matters. F13 is
        // listed with 191 and later with 107: both keycodes map to F13, but F13 maps back to 191,
        // and a round trip from 107 therefore ends at 191.
        if (table[key.mac] == NoX11Key)
            table[key.mac] = key.x11;
    }
    return table;
}();

// A Qt key code and the Mac key it lies on. Several Qt keys may share one Mac key, as 1 and ! do,
// so these tables are read in one direction only.
struct QtKeyPosition {
    int key;
    quint16 mac;
};

// Qt keys as they lie on the ANSI keyboard, shifted characters included.
constexpr QtKeyPosition qtKeyPositions[] = {
    {Qt::Key_A, MacKey::A}, {Qt::Key_B, MacKey::B}, {Qt::Key_C, MacKey::C}, {Qt::Key_D, MacKey::D},
    {Qt::Key_E, MacKey::E}, {Qt::Key_F, MacKey::F}, {Qt::Key_G, MacKey::G}, {Qt::Key_H, MacKey::H},
    {Qt::Key_I, MacKey::I}, {Qt::Key_J, MacKey::J}, {Qt::Key_K, MacKey::K}, {Qt::Key_L, MacKey::L},
    {Qt::Key_M, MacKey::M}, {Qt::Key_N, MacKey::N}, {Qt::Key_O, MacKey::O}, {Qt::Key_P, MacKey::P},
    {Qt::Key_Q, MacKey::Q}, {Qt::Key_R, MacKey::R}, {Qt::Key_S, MacKey::S}, {Qt::Key_T, MacKey::T},
    {Qt::Key_U, MacKey::U}, {Qt::Key_V, MacKey::V}, {Qt::Key_W, MacKey::W}, {Qt::Key_X, MacKey::X},
    {Qt::Key_Y, MacKey::Y}, {Qt::Key_Z, MacKey::Z},
    {Qt::Key_1, MacKey::Digit1}, {Qt::Key_2, MacKey::Digit2}, {Qt::Key_3, MacKey::Digit3},
    {Qt::Key_4, MacKey::Digit4}, {Qt::Key_5, MacKey::Digit5}, {Qt::Key_6, MacKey::Digit6},
    {Qt::Key_7, MacKey::Digit7}, {Qt::Key_8, MacKey::Digit8}, {Qt::Key_9, MacKey::Digit9},
    {Qt::Key_0, MacKey::Digit0},
    {Qt::Key_Exclam, MacKey::Digit1}, {Qt::Key_At, MacKey::Digit2}, {Qt::Key_NumberSign, MacKey::Digit3},
    {Qt::Key_Dollar, MacKey::Digit4}, {Qt::Key_Percent, MacKey::Digit5}, {Qt::Key_AsciiCircum, MacKey::Digit6},
    {Qt::Key_Ampersand, MacKey::Digit7}, {Qt::Key_Asterisk, MacKey::Digit8}, {Qt::Key_ParenLeft, MacKey::Digit9},
    {Qt::Key_ParenRight, MacKey::Digit0},
    {Qt::Key_Minus, MacKey::Minus}, {Qt::Key_Underscore, MacKey::Minus},
    {Qt::Key_Equal, MacKey::Equal}, {Qt::Key_Plus, MacKey::Equal},
    {Qt::Key_BracketLeft, MacKey::LeftBracket}, {Qt::Key_BraceLeft, MacKey::LeftBracket},
    {Qt::Key_BracketRight, MacKey::RightBracket}, {Qt::Key_BraceRight, MacKey::RightBracket},
    {Qt::Key_Backslash, MacKey::Backslash}, {Qt::Key_Bar, MacKey::Backslash},
    {Qt::Key_Semicolon, MacKey::Semicolon}, {Qt::Key_Colon, MacKey::Semicolon},
    {Qt::Key_Apostrophe, MacKey::Quote}, {Qt::Key_QuoteDbl, MacKey::Quote},
    {Qt::Key_Comma, MacKey::Comma}, {Qt::Key_Less, MacKey::Comma},
    {Qt::Key_Period, MacKey::Period}, {Qt::Key_Greater, MacKey::Period},
    {Qt::Key_Slash, MacKey::Slash}, {Qt::Key_Question, MacKey::Slash},
    {Qt::Key_QuoteLeft, MacKey::Grave}, {Qt::Key_AsciiTilde, MacKey::Grave},
    {Qt::Key_Space, MacKey::Space}, {Qt::Key_Return, MacKey::Return}, {Qt::Key_Enter, MacKey::KeypadEnter},
    {Qt::Key_Tab, MacKey::Tab}, {Qt::Key_Backtab, MacKey::Tab}, {Qt::Key_Backspace, MacKey::Delete},
    {Qt::Key_Delete, MacKey::ForwardDelete}, {Qt::Key_Escape, MacKey::Escape},
    {Qt::Key_Home, MacKey::Home}, {Qt::Key_End, MacKey::End}, {Qt::Key_PageUp, MacKey::PageUp},
    {Qt::Key_PageDown, MacKey::PageDown}, {Qt::Key_Left, MacKey::LeftArrow}, {Qt::Key_Right, MacKey::RightArrow},
    {Qt::Key_Up, MacKey::UpArrow}, {Qt::Key_Down, MacKey::DownArrow},
    {Qt::Key_Insert, MacKey::Help}, {Qt::Key_Help, MacKey::Help},
    {Qt::Key_NumLock, MacKey::KeypadClear}, {Qt::Key_Clear, MacKey::KeypadClear},
    {Qt::Key_F1, MacKey::F1}, {Qt::Key_F2, MacKey::F2}, {Qt::Key_F3, MacKey::F3}, {Qt::Key_F4, MacKey::F4},
    {Qt::Key_F5, MacKey::F5}, {Qt::Key_F6, MacKey::F6}, {Qt::Key_F7, MacKey::F7}, {Qt::Key_F8, MacKey::F8},
    {Qt::Key_F9, MacKey::F9}, {Qt::Key_F10, MacKey::F10}, {Qt::Key_F11, MacKey::F11}, {Qt::Key_F12, MacKey::F12},
    {Qt::Key_F13, MacKey::F13}, {Qt::Key_F14, MacKey::F14}, {Qt::Key_F15, MacKey::F15},
    {Qt::Key_Shift, MacKey::Shift}, {Qt::Key_Control, MacKey::Command}, {Qt::Key_Alt, MacKey::Option},
    {Qt::Key_Meta, MacKey::Control}, {Qt::Key_Super_L, MacKey::Control}, {Qt::Key_Super_R, MacKey::RightControl},
    {Qt::Key_CapsLock, MacKey::CapsLock},
    {Qt::Key_VolumeMute, MacKey::Mute}, {Qt::Key_VolumeDown, MacKey::VolumeDown},
    {Qt::Key_VolumeUp, MacKey::VolumeUp},
};

// The same keys typed on the keypad (Qt sets the keypad modifier).
constexpr QtKeyPosition qtKeypadPositions[] = {
    {Qt::Key_0, MacKey::Keypad0}, {Qt::Key_1, MacKey::Keypad1}, {Qt::Key_2, MacKey::Keypad2},
    {Qt::Key_3, MacKey::Keypad3}, {Qt::Key_4, MacKey::Keypad4}, {Qt::Key_5, MacKey::Keypad5},
    {Qt::Key_6, MacKey::Keypad6}, {Qt::Key_7, MacKey::Keypad7}, {Qt::Key_8, MacKey::Keypad8},
    {Qt::Key_9, MacKey::Keypad9}, {Qt::Key_Period, MacKey::KeypadDecimal}, {Qt::Key_Comma, MacKey::KeypadDecimal},
    {Qt::Key_Asterisk, MacKey::KeypadMultiply}, {Qt::Key_Plus, MacKey::KeypadPlus},
    {Qt::Key_Minus, MacKey::KeypadMinus}, {Qt::Key_Slash, MacKey::KeypadDivide},
    {Qt::Key_Equal, MacKey::KeypadEquals}, {Qt::Key_Enter, MacKey::KeypadEnter},
    {Qt::Key_Return, MacKey::KeypadEnter}, {Qt::Key_Clear, MacKey::KeypadClear},
    {Qt::Key_NumLock, MacKey::KeypadClear},
};

// One modifier in both notations, each a single bit, so that the pairs can be tested and combined
// with bit operations.
struct ModifierPair {
    Qt::KeyboardModifier qt;
    ModifierFlag flag;
};

// Serves both conversions, which keeps them inverse to each other for the five modifiers listed.
// Caps Lock, Help and Function have flags but no pair, so they are lost on the way to Qt and never
// set on the way back.
constexpr ModifierPair modifierPairs[] = {
    {Qt::ControlModifier, CommandKeyMask},
    {Qt::AltModifier, AlternateKeyMask},
    {Qt::MetaModifier, ControlKeyMask},
    {Qt::ShiftModifier, ShiftKeyMask},
    {Qt::KeypadModifier, NumericPadKeyMask},
};

} // namespace

std::optional<quint16> KeyCodes::macKeyCodeFromX11(quint32 x11Keycode)
{
    // The size test must come first, as it guards the array read beside it. Keycode 300 fails the
    // first test, and 94, which is not in the list, fails the second.
    if (x11Keycode >= macByX11.size() || macByX11[x11Keycode] == NoMacKey)
        return std::nullopt;
    return macByX11[x11Keycode];
}

std::optional<quint32> KeyCodes::x11KeycodeFromMac(quint16 macKeyCode)
{
    if (macKeyCode >= x11ByMac.size() || x11ByMac[macKeyCode] == NoX11Key)
        return std::nullopt;
    return x11ByMac[macKeyCode];
}

// Ctrl with Shift gives 0x100000 | 0x20000 = 0x120000. Qt modifiers without a pair are dropped.
quint32 KeyCodes::modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint32 flags = 0;
    for (const ModifierPair& pair : modifierPairs) {
        if (modifiers.testFlag(pair.qt))
            flags |= pair.flag;
    }
    return flags;
}

// Bits without a pair are ignored, so a full event mask can be passed without masking it first.
Qt::KeyboardModifiers KeyCodes::qtModifiersFromFlags(quint32 flags)
{
    Qt::KeyboardModifiers modifiers;
    for (const ModifierPair& pair : modifierPairs) {
        if (flags & pair.flag)
            modifiers |= pair.qt;
    }
    return modifiers;
}

bool KeyCodes::isRightClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return button == Qt::RightButton || (button == Qt::LeftButton && modifiers.testFlag(Qt::MetaModifier));
}

std::optional<quint16> KeyCodes::macKeyCodeForEvent(const QKeyEvent& event)
{
    // Position wins over the Qt key because it does not depend on the layout and tells left from
    // right: keycode 62 gives RightShift, while Qt::Key_Shift can only give Shift. A scan code
    // that is not in the table falls through to the Qt key as well.
    if (event.nativeScanCode() != 0) {
        if (auto code = macKeyCodeFromX11(event.nativeScanCode()))
            return code;
    }
    return macKeyCodeFromQtKey(event.key(), event.modifiers());
}

QString KeyCodes::charactersIgnoringModifiers(const QKeyEvent& event)
{
    const int key = event.key();
    // Qt names a letter by its capital and other keys by the symbol Shift gives.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Letters are handled before the wider ASCII range, which contains them and would return
        // them as capitals. Case follows Shift alone, so Caps Lock has no effect here.
        const QChar letter(key);
        return event.modifiers().testFlag(Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
    }
    // Qt has already applied Shift to these keys: Shift+1 on a US layout arrives as Key_Exclam and
    // gives "!".
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    return event.text();
}

std::optional<quint16> KeyCodes::macKeyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad table has to be searched first, since its digits and signs also stand in the main
    // table: Key_5 gives Keypad5 with the keypad modifier and Digit5 without it. Keys missing from
    // the keypad table, such as Key_Home from a keypad with Num Lock off, go on to the main table.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        for (const QtKeyPosition& position : qtKeypadPositions) {
            if (position.key == key)
                return position.mac;
        }
    }
    for (const QtKeyPosition& position : qtKeyPositions) {
        if (position.key == key)
            return position.mac;
    }
    return std::nullopt;
}

} // namespace platform
