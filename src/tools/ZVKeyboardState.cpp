/*
 * Keeps one bit for each key code below 128, set and cleared from the events that pass through the
 * application. KeyStateFilter writes the bits through noteKey and forgetAllKeys, and isKeyDown
 * reads them. A key pressed before the filter is installed reads as up until its next press.
 */
#include "tools/ZVKeyboardState.h"

#include "platform/KeyCodes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>

#include <bitset>

namespace {

std::bitset<128>& heldKeys()
{
    static std::bitset<128> keys;
    return keys;
}

class KeyStateFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            // Each event reaches the filter once a receiver it passes through.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat sends a release before each repeated press.
            if (type == QEvent::KeyRelease && key->isAutoRepeat())
                return QObject::eventFilter(watched, event);
            if (const std::optional<quint16> code = platform::KeyCodes::macKeyCodeForEvent(*key))
                ZVKeyboardState::noteKey(*code, type == QEvent::KeyPress);
        } else if (type == QEvent::ApplicationDeactivate) {
            // Releases made in other applications never arrive.
            ZVKeyboardState::forgetAllKeys();
        }
        // The filter only watches; events go on to their receivers.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ZVKeyboardState::installIfNeeded()
{
    static bool installed = false;
    // The flag stays false while there is no application, so a call made too early can be repeated
    // later.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // The application is the filter's parent and deletes it.
    QCoreApplication::instance()->installEventFilter(new KeyStateFilter(QCoreApplication::instance()));
}

bool ZVKeyboardState::isKeyDown(quint16 macKeyCode)
{
    installIfNeeded();
    // The range is tested first because bitset's test throws on a position beyond its size; codes
    // from 128 up read as not held.
    return macKeyCode < heldKeys().size() && heldKeys().test(macKeyCode);
}

quint32 ZVKeyboardState::currentModifierFlags()
{
    // Asks the platform for the present state, where keyboardModifiers would give that of the last
    // event received.
    return platform::KeyCodes::modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
}

bool ZVKeyboardState::isLeftMouseButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

void ZVKeyboardState::noteKey(quint16 macKeyCode, bool down)
{
    if (macKeyCode < heldKeys().size())
        heldKeys().set(macKeyCode, down);
}

void ZVKeyboardState::forgetAllKeys() { heldKeys().reset(); }
