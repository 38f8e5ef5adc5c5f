#pragma once

// The keyboard and mouse state read apart from the event stream: whether a
// key (by its virtual key code) is held now, the modifier flags and the left
// mouse button. Qt gives the modifiers and the buttons; held keys are kept
// by an application-wide event filter installed on first use, which records
// every key press and release the application receives.
//
// Main thread only.

#include <QtGlobal>

class ZVKeyboardState {
public:
    static void installIfNeeded();
    static bool isKeyDown(quint16 macKeyCode);
    // The modifier flags (platform::ModifierFlag) held now.
    static quint32 currentModifierFlags();
    static bool isLeftMouseButtonDown();

    // The filter's record; also used where key events are made by hand.
    static void noteKey(quint16 macKeyCode, bool down);
    static void forgetAllKeys();
};
