#pragma once

// Generic passwords by service and account: add or replace, find, remove.
// The default keychain is the desktop's secret service (libsecret); tests
// install the in-memory one. Where no secret service answers (no session bus,
// no keyring), the default keychain finds nothing and stores nothing, and says
// so once in the log: callers go on as without an item.
//
// Calls to the secret service wait for its answer on the calling thread.

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class Keychain {
public:
    virtual ~Keychain() = default;

    // Replaces the password of an existing item; false when nothing was stored.
    virtual bool addGenericPassword(const QString& service, const QString& account, const QString& password) = 0;
    virtual std::optional<QString> findGenericPassword(const QString& service, const QString& account) = 0;
    // False when there was no such item or it could not be removed.
    virtual bool removeGenericPassword(const QString& service, const QString& account) = 0;

    // The secret service's keychain unless a test installed another one.
    static Keychain& defaultKeychain();
    // Null restores the secret service's keychain.
    static void setDefaultKeychain(std::shared_ptr<Keychain> keychain);

    static std::shared_ptr<Keychain> makeSecretServiceKeychain();
    static std::shared_ptr<Keychain> makeInMemoryKeychain();
};

} // namespace platform
