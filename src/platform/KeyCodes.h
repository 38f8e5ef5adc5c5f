#pragma once

// Keys by position. Code that names keys uses the classic desktop's virtual
// key codes (Space 49, left Command 55...), and this maps the X11 keycodes
// that Qt reports (evdev code + 8) to them, left and right modifiers apart.
// The modifiers map as Command → Ctrl, Option → Alt, Control → Meta (the
// Super key under X11), Shift → Shift.

#include <QString>
#include <QtGlobal>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace platform {

// The device-independent modifier flags, as the classic desktop's event masks.
enum ModifierFlag : quint32 {
    AlphaShiftKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19,
    CommandKeyMask = 1u << 20,
    NumericPadKeyMask = 1u << 21,
    HelpKeyMask = 1u << 22,
    FunctionKeyMask = 1u << 23,
    DeviceIndependentModifierFlagsMask = 0xffff0000u,
};

// The virtual key codes of the ANSI keyboard.
namespace MacKey {
enum : quint16 {
    A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12, W = 13, E = 14, R = 15,
    Y = 16, T = 17, Digit1 = 18, Digit2 = 19, Digit3 = 20, Digit4 = 21, Digit6 = 22, Digit5 = 23, Equal = 24,
    Digit9 = 25, Digit7 = 26, Minus = 27, Digit8 = 28, Digit0 = 29, RightBracket = 30, O = 31, U = 32,
    LeftBracket = 33, I = 34, P = 35, Return = 36, L = 37, J = 38, Quote = 39, K = 40, Semicolon = 41,
    Backslash = 42, Comma = 43, Slash = 44, N = 45, M = 46, Period = 47, Tab = 48, Space = 49, Grave = 50,
    Delete = 51, Escape = 53, RightCommand = 54, Command = 55, Shift = 56, CapsLock = 57, Option = 58,
    Control = 59, RightShift = 60, RightOption = 61, RightControl = 62, KeypadDecimal = 65, KeypadMultiply = 67,
    KeypadPlus = 69, KeypadClear = 71, VolumeUp = 72, VolumeDown = 73, Mute = 74, KeypadDivide = 75,
    KeypadEnter = 76, KeypadMinus = 78, KeypadEquals = 81, Keypad0 = 82, Keypad1 = 83, Keypad2 = 84,
    Keypad3 = 85, Keypad4 = 86, Keypad5 = 87, Keypad6 = 88, Keypad7 = 89, Keypad8 = 91, Keypad9 = 92, F5 = 96,
    F6 = 97, F7 = 98, F3 = 99, F8 = 100, F9 = 101, F11 = 103, F13 = 105, F14 = 107, F10 = 109, F12 = 111,
    F15 = 113, Help = 114, Home = 115, PageUp = 116, ForwardDelete = 117, F4 = 118, End = 119, F2 = 120,
    PageDown = 121, F1 = 122, LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126,
};
} // namespace MacKey

class KeyCodes {
public:
    // Empty for a keycode with no place on the ANSI keyboard.
    static std::optional<quint16> macKeyCodeFromX11(quint32 x11Keycode);
    static std::optional<quint32> x11KeycodeFromMac(quint16 macKeyCode);

    // Ctrl → Command, Alt → Option (Alternate), Meta → Control, Shift →
    // Shift, Keypad → NumericPad.
    static quint32 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qtModifiersFromFlags(quint32 flags);

    // The right button, or the left one with the Control key (Qt's Meta).
    static bool isRightClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    // From the event's scan code; an event without one (synthesised) goes by
    // its Qt key as it lies on an ANSI keyboard.
    static std::optional<quint16> macKeyCodeForEvent(const QKeyEvent& event);
    static std::optional<quint16> macKeyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers);

    // The key's character with Shift alone applied, whatever else is held
    // ("p" for Ctrl+Alt+P, "J" for Ctrl+Shift+J); the event's own text for
    // keys outside printable ASCII.
    static QString charactersIgnoringModifiers(const QKeyEvent& event);
};

} // namespace platform
