#pragma once

// The standard user defaults: the argument domain ("-Key value" pairs from the
// command line) over the persistent domain, a plain text file of key=value
// lines (UserDefaultsFile.h) at $ZANVORA_CONFIG_DIR/Zanvora.conf, or else
// $XDG_CONFIG_HOME/Zanvora/Zanvora.conf (~/.config when unset). A file in the
// earlier QSettings form is read once and rewritten in the plain one. Usable
// before any QCoreApplication exists.
//
// The persistent domain lives in memory. Changes reach the file on
// synchronize(), at the next turn of the event loop, when the application
// object is destroyed and on reset; while no application object exists, at
// once. Every call is thread-safe.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

namespace platform {

class UserDefaults {
public:
    // Posted through the default notification center after every set or
    // remove, with the defaults as sender and {"key": key} as user info.
    static inline const QString DidChangeNotification = QStringLiteral("NSUserDefaultsDidChangeNotification");
    static inline const QString ChangedKeyKey = QStringLiteral("key");

    static UserDefaults& standardUserDefaults();
    // The argument domain; call before first use.
    static void setArguments(int argc, char** argv);
    // For tests: writes pending changes and drops the instance, so the next
    // call reads the environment and the file again.
    static void resetStandardUserDefaults();

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The argument domain first, then the stored value; invalid when absent.
    QVariant objectForKey(const QString& key) const;
    bool hasValueForKey(const QString& key) const { return objectForKey(key).isValid(); }
    // Strings as they are, numbers in their decimal form; null otherwise.
    QString stringForKey(const QString& key) const;
    // Numbers read YES when non-zero; strings when "YES"/"true" in any case
    // or a non-zero number.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // An invalid value removes the key. Values must be of kinds the file can
    // keep (strings, numbers, data, dates, lists and maps of them).
    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Keys of the persistent domain only.
    QStringList storedKeys() const;
    // Writes pending changes to the file now.
    void synchronize();

    QString filePath() const { return m_filePath; }

private:
    UserDefaults();

    void load();
    void loadEarlierForm();
    void store(const QString& key, const QVariant& value);
    void scheduleSynchronize();
    void writePendingChanges();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QVariantMap m_arguments;
    QVariantMap m_stored;
    QSet<QString> m_changedKeys;
    bool m_synchronizeScheduled = false;
};

// Whether a value is a number, booleans included: what the number getters read.
bool isNumber(const QVariant& value);

} // namespace platform
