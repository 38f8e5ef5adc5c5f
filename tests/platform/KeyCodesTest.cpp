/*
 * Checks the translation of X11 keycodes, Qt keys and Qt modifiers into Mac key codes and modifier
 * flags, and back where a way back exists. The keycode table is tested first by samples and then
 * over the whole range from 0 to 255. The event tests build on it: an event's native scan code
 * goes through that table, and the Qt key decides only when the table has no answer. The keys and
 * the modifiers share one swap, with Ctrl acting as Command and Meta or Super as Control.
 */
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <set>

namespace KeyCodesTest {

using namespace platform;

TEST(KeyCodes, X11KeycodesMapToPositions)
{
    // One expected pair; the key name only labels a failure.
    struct Case {
        const char* key;
        quint32 x11;
        quint16 mac;
    };
    // The modifier rows carry the swap: Control_L gives 55, the Command code, and Super_L gives
    // 59, the Control code. Print and F13 both give 105, so the mapping is not one to one and the
    // way back has to choose.
    const Case cases[] = {
        {"Space", 65, 49}, {"Return", 36, 36}, {"Tab", 23, 48}, {"BackSpace", 22, 51}, {"Escape", 9, 53},
        {"Control_L", 37, 55}, {"Control_R", 105, 54}, {"Shift_L", 50, 56}, {"Shift_R", 62, 60},
        {"Caps_Lock", 66, 57}, {"Alt_L", 64, 58}, {"Alt_R", 108, 61}, {"Super_L", 133, 59}, {"Super_R", 134, 62},
        {"A", 38, 0}, {"S", 39, 1}, {"D", 40, 2}, {"F", 41, 3}, {"H", 43, 4}, {"G", 42, 5}, {"Z", 52, 6},
        {"X", 53, 7}, {"C", 54, 8}, {"V", 55, 9}, {"B", 56, 11}, {"Q", 24, 12}, {"W", 25, 13}, {"E", 26, 14},
        {"R", 27, 15}, {"Y", 29, 16}, {"T", 28, 17}, {"1", 10, 18}, {"5", 14, 23}, {"0", 19, 29},
        {"grave", 49, 50}, {"backslash", 51, 42}, {"slash", 61, 44},
        {"Left", 113, 123}, {"Right", 114, 124}, {"Down", 116, 125}, {"Up", 111, 126},
        {"F1", 67, 122}, {"F2", 68, 120}, {"F10", 76, 109}, {"F12", 96, 111}, {"F13", 191, 105}, {"F15", 193, 113},
        {"Print", 107, 105}, {"Home", 110, 115}, {"End", 115, 119}, {"Prior", 112, 116}, {"Next", 117, 121},
        {"Delete", 119, 117}, {"Insert", 118, 114}, {"KP_0", 90, 82}, {"KP_8", 80, 91}, {"KP_Enter", 104, 76},
        {"KP_Decimal", 91, 65}, {"KP_Equal", 125, 81}, {"Num_Lock", 77, 71},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodes::macKeyCodeFromX11(c.x11), std::optional<quint16>(c.mac)) << c.key;

    // The argument is a quint32, so values above 255 can arrive and must give no result, just like
    // the gaps inside the range.
    for (quint32 unknown : {0u, 8u, 93u, 135u, 255u, 256u, 100000u})
        EXPECT_FALSE(KeyCodes::macKeyCodeFromX11(unknown).has_value()) << unknown;
}

TEST(KeyCodes, ReverseLookUpIsConsistentAndPrefersThePlainKey)
{
    std::set<quint16> macCodes;
    // Goes from X11 to Mac, back to X11 and to Mac again, and compares the two Mac codes.
    // Comparing the X11 codes would fail for keys that share a Mac code: 107 gives 105, which
    // leads back to 191.
    for (quint32 x11 = 0; x11 < 256; ++x11) {
        const auto mac = KeyCodes::macKeyCodeFromX11(x11);
        if (!mac)
            continue;
        macCodes.insert(*mac);
        const auto back = KeyCodes::x11KeycodeFromMac(*mac);
        // Must stop the test here, since the next line dereferences the value.
        ASSERT_TRUE(back.has_value()) << x11;
        EXPECT_EQ(KeyCodes::macKeyCodeFromX11(*back), mac) << x11;
    }
    // Letters, digits, punctuation, editing keys, F1-F15, keypad, modifiers.
    EXPECT_GE(macCodes.size(), 100u);
    // Print (107) and F13 (191) share this code; the way back has to pick F13 although Print has
    // the lower keycode.
    EXPECT_EQ(KeyCodes::x11KeycodeFromMac(MacKey::F13), std::optional<quint32>(191));
    EXPECT_EQ(KeyCodes::x11KeycodeFromMac(MacKey::Help), std::optional<quint32>(118));
    EXPECT_FALSE(KeyCodes::x11KeycodeFromMac(10).has_value()) << "the ISO section key is not on ANSI keyboards";
    EXPECT_FALSE(KeyCodes::x11KeycodeFromMac(0xFFFF).has_value());
}

TEST(KeyCodes, ModifiersMapBothWays)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        quint32 flags;
    };
    // Each row is checked in both directions, so a modifier and its flag must pair exactly.
    // Combined modifiers translate bit by bit, as the last row shows with three at once.
    const Case cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ControlModifier, CommandKeyMask},
        {Qt::AltModifier, AlternateKeyMask},
        {Qt::MetaModifier, ControlKeyMask},
        {Qt::ShiftModifier, ShiftKeyMask},
        {Qt::KeypadModifier, NumericPadKeyMask},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, CommandKeyMask | ShiftKeyMask | AlternateKeyMask},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodes::modifierFlagsFromQt(c.qt), c.flags) << c.flags;
        EXPECT_EQ(KeyCodes::qtModifiersFromFlags(c.flags), c.qt) << c.flags;
    }
    // Device-dependent bits and flags without a Qt modifier are dropped.
    EXPECT_EQ(KeyCodes::qtModifiersFromFlags(0x0000FFFFu | AlphaShiftKeyMask | HelpKeyMask | FunctionKeyMask),
              Qt::KeyboardModifiers());
    // A Qt modifier without a Mac flag adds nothing, the same rule as for unmatched flags.
    EXPECT_EQ(KeyCodes::modifierFlagsFromQt(Qt::GroupSwitchModifier), 0u);
}

TEST(KeyCodes, RightClickIsTheRightButtonOrAControlClick)
{
    EXPECT_TRUE(KeyCodes::isRightClick(Qt::RightButton, Qt::NoModifier));
    EXPECT_TRUE(KeyCodes::isRightClick(Qt::RightButton, Qt::ShiftModifier));
    // Qt's Meta is the Mac Control key, so Meta with the left button is the control-click. Shift
    // held as well does not change that, and the middle button does not qualify even with Meta.
    EXPECT_TRUE(KeyCodes::isRightClick(Qt::LeftButton, Qt::MetaModifier));
    EXPECT_TRUE(KeyCodes::isRightClick(Qt::LeftButton, Qt::MetaModifier | Qt::ShiftModifier));
    EXPECT_FALSE(KeyCodes::isRightClick(Qt::LeftButton, Qt::ControlModifier)) << "Ctrl is Command";
    EXPECT_FALSE(KeyCodes::isRightClick(Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(KeyCodes::isRightClick(Qt::MiddleButton, Qt::MetaModifier));
}

TEST(KeyCodes, EventsGoByScanCodeThenByQtKey)
{
    // On a French layout the key at the Q position types A: the position counts.
    const QKeyEvent azerty(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 24, 0, 0, QStringLiteral("a"));
    EXPECT_EQ(KeyCodes::macKeyCodeForEvent(azerty), std::optional<quint16>(MacKey::Q));
    // Qt::Key_Control is the same for both Ctrl keys. Only scan code 105 tells that this is the
    // right one; without it the result is plain Command, as the table below expects.
    const QKeyEvent rightCommand(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0, 0);
    EXPECT_EQ(KeyCodes::macKeyCodeForEvent(rightCommand), std::optional<quint16>(MacKey::RightCommand));

    // One event described by Qt key and modifiers; a mac value of nullopt means that the key has
    // no Mac code.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<quint16> mac;
    };
    // These events carry no scan code, so Qt leaves it at 0, which the keycode table does not
    // know, and the Qt key decides. The keypad modifier then separates keypad 5 from the 5 in the
    // number row, and a shifted symbol such as the exclamation mark must lead back to its key,
    // Digit1. Mac's Delete is the backspace key, so Qt's Key_Delete becomes ForwardDelete.
    const Case cases[] = {
        {"space", Qt::Key_Space, Qt::NoModifier, MacKey::Space},
        {"a", Qt::Key_A, Qt::NoModifier, MacKey::A},
        {"shifted 1", Qt::Key_Exclam, Qt::ShiftModifier, MacKey::Digit1},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, MacKey::Keypad5},
        {"row 5", Qt::Key_5, Qt::NoModifier, MacKey::Digit5},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, MacKey::KeypadEnter},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, MacKey::Delete},
        {"delete", Qt::Key_Delete, Qt::NoModifier, MacKey::ForwardDelete},
        {"ctrl", Qt::Key_Control, Qt::ControlModifier, MacKey::Command},
        {"meta", Qt::Key_Meta, Qt::MetaModifier, MacKey::Control},
        {"alt", Qt::Key_Alt, Qt::AltModifier, MacKey::Option},
        {"F15", Qt::Key_F15, Qt::NoModifier, MacKey::F15},
        {"menu", Qt::Key_Menu, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyCodes::macKeyCodeForEvent(event), c.mac) << c.what;
    }
    // A scan code the table does not know falls back on the Qt key.
    const QKeyEvent unknownScan(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 250, 0, 0);
    EXPECT_EQ(KeyCodes::macKeyCodeForEvent(unknownScan), std::optional<quint16>(MacKey::Escape));
}

}  // namespace KeyCodesTest
