/*
 * Stores, looks up and deletes passwords behind the Keychain interface, with one implementation
 * over libsecret and one over a hash in memory. The libsecret methods share one path: check for a
 * session bus, convert the texts to UTF-8, make the blocking call, and pass any GError to
 * unreachable(), which logs once and frees it. Callers therefore see a failure as a missing item
 * or a plain false. The process-wide keychain sits in a shared pointer guarded by defaultMutex(),
 * is created on first use, and is created anew after a null was installed.
 */
#include "platform/Keychain.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <libsecret/secret.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace {

// The schema of generic secrets that other secret-service clients know, with
// our two attributes.
const SecretSchema* genericPasswordSchema()
{
    // Static because its address is returned. Store, lookup and clear must agree on the schema and
    // its two attributes to reach the same item; the entry with the null name ends the list.
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

class SecretServiceKeychain : public Keychain {
public:
    bool addGenericPassword(const QString& service, const QString& account, const QString& password) override
    {
        if (!sessionBusExists())
            return unreachable(nullptr);
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        const QByteArray passwordText = password.toUtf8();
        // A display text such as "smtp (work)". Lookup and removal go by the two attributes and do
        // not use it.
        const QByteArray label = (service + QStringLiteral(" (") + account + QLatin1Char(')')).toUtf8();
        GError* error = nullptr;
        // The attributes are variable arguments, name followed by value, and the last null ends
        // them; the null before &error stands for no cancellable.
        const gboolean stored = secret_password_store_sync(
            genericPasswordSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), passwordText.constData(), nullptr,
            &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
        if (error)
            return unreachable(error);
        return stored;
    }

    std::optional<QString> findGenericPassword(const QString& service, const QString& account) override
    {
        if (!sessionBusExists()) {
            unreachable(nullptr);
            return std::nullopt;
        }
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        GError* error = nullptr;
        gchar* password = secret_password_lookup_sync(genericPasswordSchema(), nullptr, &error, "service",
                                                      serviceText.constData(), "account", accountText.constData(),
                                                      nullptr);
        if (error) {
            unreachable(error);
            return std::nullopt;
        }
        // Null without an error means that no item matched, so nothing is logged.
        if (!password)
            return std::nullopt;
        QString found = QString::fromUtf8(password);
        // The returned text belongs to this method and needs libsecret's own free function, which
        // also wipes it; the QString copy has to be made first.
        secret_password_free(password);
        return found;
    }

    bool removeGenericPassword(const QString& service, const QString& account) override
    {
        if (!sessionBusExists())
            return unreachable(nullptr);
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        GError* error = nullptr;
        const gboolean removed = secret_password_clear_sync(genericPasswordSchema(), nullptr, &error, "service",
                                                            serviceText.constData(), "account",
                                                            accountText.constData(), nullptr);
        // When nothing matched, libsecret returns false and leaves the error null, so an absent
        // item does not use up the one log line.
        if (error)
            return unreachable(error);
        return removed;
    }

private:
    // Without a bus address GLib would try to launch a bus of its own.
    static bool sessionBusExists()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return true;
        // With XDG_RUNTIME_DIR set to /run/user/1000, the path tested is /run/user/1000/bus. An
        // unset variable counts as no bus.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
    }

    // One line a process: the person has no keyring, and every send would say so again.
    static bool unreachable(GError* error)
    {
        // Shared by all the methods above. exchange() lets one thread log even when several fail
        // at once; later errors stay silent, whatever their message.
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) {
            ZV_LOG(QStringLiteral("No secret service answers (%1); passwords are neither found nor stored.")
                       .arg(error ? QString::fromUtf8(error->message) : QStringLiteral("no session bus")));
        }
        // The error is owned here, and is freed on the calls that log nothing too.
        if (error)
            g_error_free(error);
        return false;
    }
};

class InMemoryKeychain : public Keychain {
public:
    bool addGenericPassword(const QString& service, const QString& account, const QString& password) override
    {
        std::lock_guard lock(m_mutex);
        // insert() overwrites the value under an equal pair, so one service and account never hold
        // two passwords.
        m_items.insert({service, account}, password);
        return true;
    }
    std::optional<QString> findGenericPassword(const QString& service, const QString& account) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_items.constFind({service, account});
        if (found == m_items.cend())
            return std::nullopt;
        return *found;
    }
    bool removeGenericPassword(const QString& service, const QString& account) override
    {
        std::lock_guard lock(m_mutex);
        return m_items.remove({service, account}) > 0;
    }

private:
    std::mutex m_mutex;
    QHash<std::pair<QString, QString>, QString> m_items;
};

std::mutex& defaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold defaultMutex() for as long as they use the reference.
std::shared_ptr<Keychain>& installedKeychain()
{
    static std::shared_ptr<Keychain> keychain;
    return keychain;
}

} // namespace

Keychain& Keychain::defaultKeychain()
{
    std::lock_guard lock(defaultMutex());
    std::shared_ptr<Keychain>& keychain = installedKeychain();
    if (!keychain)
        keychain = makeSecretServiceKeychain();
    // The reference outlives the lock but does not own the keychain: once setDefaultKeychain()
    // replaces it, it stays valid only if another shared pointer holds it.
    return *keychain;
}

void Keychain::setDefaultKeychain(std::shared_ptr<Keychain> keychain)
{
    std::lock_guard lock(defaultMutex());
    installedKeychain() = std::move(keychain);
}

std::shared_ptr<Keychain> Keychain::makeSecretServiceKeychain() { return std::make_shared<SecretServiceKeychain>(); }

std::shared_ptr<Keychain> Keychain::makeInMemoryKeychain() { return std::make_shared<InMemoryKeychain>(); }

} // namespace platform
