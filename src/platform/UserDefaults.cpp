/*
 * Keeps application settings in memory and writes them to one file, with command-line values laid
 * over the stored ones. Reads look in the arguments first, then in the stored map, and convert
 * what they find to the requested type. A change updates the map, marks its key as changed and
 * queues one write for the event loop; without an application object it is written at once.
 * Writing merges just the changed keys into a fresh read of the file, under a lock file. Two
 * mutexes guard the state, and where both are needed instanceMutex is taken before m_mutex.
 */
#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaultsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace platform {
namespace {

// The earlier form of the file: QSettings INI, with every non-string value
// inside a one-entry map written as a typed @Variant(...).
const QString EarlierTypedValueKey = QStringLiteral("ZVTypedValue");

// Allocated once and never freed, so code that runs during static destruction can still lock it.
std::mutex& instanceMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Never destroyed at process exit: by then Qt's own globals are gone and
// the file cannot be written. Pending changes are written before that instead, when
// the application object goes away.
std::unique_ptr<UserDefaults>& instance()
{
    static auto* defaults = new std::unique_ptr<UserDefaults>;
    return *defaults;
}

// The last arguments given to setArguments, kept apart from the instance so that they survive a
// reset and reach an instance created later. Guarded by instanceMutex.
QVariantMap& argumentDomain()
{
    static QVariantMap arguments;
    return arguments;
}

// ZANVORA_CONFIG_DIR wins and holds the file directly; otherwise the file goes into a Zanvora
// folder below XDG_CONFIG_HOME, or below ~/.config when that variable is empty or a relative path.
QString settingsFilePath()
{
    const QString configDir = qEnvironmentVariable("ZANVORA_CONFIG_DIR");
    if (!configDir.isEmpty())
        return QDir(configDir).filePath(QStringLiteral("Zanvora.conf"));
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(configHome).filePath(QStringLiteral("Zanvora/Zanvora.conf"));
}

// The earlier form wrote '%', '/' and '\\' in keys as %XX, so they made no groups.
QString unescapedKey(const QString& escaped)
{
    QString key;
    key.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // Two characters must follow the '%': in "a%2F" (size 4) i is 1 and 3 < 4 holds, giving
        // "a/". A shorter tail or another code, such as the lower-case "2f", is copied unchanged.
        if (escaped[i] == QLatin1Char('%') && i + 2 < escaped.size()) {
            const QStringView code = QStringView(escaped).mid(i + 1, 2);
            QChar decoded;
            if (code == QLatin1String("25"))
                decoded = QLatin1Char('%');
            else if (code == QLatin1String("2F"))
                decoded = QLatin1Char('/');
            else if (code == QLatin1String("5C"))
                decoded = QLatin1Char('\\');
            if (!decoded.isNull()) {
                key += decoded;
                // Skips the two code digits; the loop's own step passes the '%'.
                i += 2;
                continue;
            }
        }
        key += escaped[i];
    }
    return key;
}

// Unwraps a typed value of the earlier form. A map with further entries beside the marker key
// counts as an ordinary map and comes back whole.
QVariant decodedValue(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = stored.toMap();
        if (map.size() == 1 && map.contains(EarlierTypedValueKey))
            return map.value(EarlierTypedValueKey);
    }
    return stored;
}

// Property-list kinds: what the file keeps and gives back with its type.
bool isStorable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // Checks nested values recursively, so one unsuitable element at any depth rejects the
        // whole list; an empty list passes.
        return std::all_of(list.cbegin(), list.cend(), isStorable);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isStorable);
    }
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant& value)
{
    return value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double;
}

// Drops the fraction toward zero (-3.9 gives -3) and clamps to the range of qint64, because
// casting a NaN or an out-of-range double is undefined behaviour.
qint64 truncatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2^63, one above the largest qint64. That largest value has no exact double,
    // hence the test with >= against the next power of two.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// Text read as a number, as the command line gives every value: "12", " 3.5 ".
std::optional<double> numberInText(const QString& text, qint64* integer = nullptr)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Tried as an integer first so that large whole numbers reach the integer result exactly:
    // 9007199254740993 would lose its last digit in a double. "3.5", or digits too long for
    // qint64, fall through to the double reading.
    const qint64 asInteger = trimmed.toLongLong(&ok);
    if (ok) {
        if (integer)
            *integer = asInteger;
        return static_cast<double>(asInteger);
    }
    const double asDouble = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (integer)
        *integer = truncatedInteger(asDouble);
    return asDouble;
}

void postChange(const UserDefaults* defaults, const QString& key)
{
    NotificationCenter::defaultCenter().postNotification(UserDefaults::DidChangeNotification, defaults,
                                                         {{UserDefaults::ChangedKeyKey, key}});
}

// Used both as queued call and as post routine. It does nothing when no instance exists, so it
// never creates one during shutdown.
void synchronizeStandardUserDefaultsIfAny()
{
    std::lock_guard lock(instanceMutex());
    if (instance())
        instance()->synchronize();
}

// Qt forgets its post routines once it has called them, so each application
// object gets its own registration.
std::atomic<QCoreApplication*> applicationWithPostRoutine = nullptr;

} // namespace

// Creates the instance on first use, reading the file while instanceMutex is held, so concurrent
// first callers wait for the loaded object. The reference is valid until
// resetStandardUserDefaults.
UserDefaults& UserDefaults::standardUserDefaults()
{
    std::lock_guard lock(instanceMutex());
    if (!instance())
        instance().reset(new UserDefaults);
    return *instance();
}

// Replaces the whole argument set, also in an instance that already exists. Arguments are never
// written to the file.
void UserDefaults::setArguments(int argc, char** argv)
{
    QVariantMap arguments;
    // "-Key value": the word after a key is its value, even when it starts with '-'.
    for (int i = 1; i + 1 < argc; ++i) {
        // Words without a leading '-', and a lone "-", are passed over one at a time. With "file
        // -Zoom 2 -Offset -5" this yields Zoom = "2" and Offset = "-5".
        if (!argv[i] || argv[i][0] != '-' || argv[i][1] == '\0' || !argv[i + 1])
            continue;
        const QString key = QString::fromLocal8Bit(argv[i] + 1);
        QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (value.isNull())
            value = QStringLiteral(""); // "-Key ''" still answers a string
        // When a key is given twice, the later value wins.
        arguments.insert(key, value);
        // Steps over the value too; otherwise the "-5" above would be examined as a key.
        ++i;
    }
    std::lock_guard lock(instanceMutex());
    argumentDomain() = arguments;
    if (instance()) {
        std::lock_guard instanceLock(instance()->m_mutex);
        instance()->m_arguments = arguments;
    }
}

void UserDefaults::resetStandardUserDefaults()
{
    // Declared outside the inner block so that the destructor, which may wait for the lock file
    // and write, runs after instanceMutex is released.
    std::unique_ptr<UserDefaults> dropped;
    {
        std::lock_guard lock(instanceMutex());
        dropped = std::move(instance());
    }
}

// Nothing else can reach the object yet, so load runs without m_mutex, even where it goes on to
// writePendingChanges.
UserDefaults::UserDefaults()
    : m_filePath(settingsFilePath())
    , m_arguments(argumentDomain())
{
    load();
}

// Last chance to write: changes that fail here are lost with the object.
UserDefaults::~UserDefaults()
{
    std::lock_guard lock(m_mutex);
    writePendingChanges();
}

void UserDefaults::load()
{
    const std::optional<UserDefaultsFile> file = UserDefaultsFile::read(m_filePath);
    if (!file) {
        ZV_LOG(QStringLiteral("The settings file %1 could not be read.").arg(m_filePath));
        // The map stays empty and no key is marked as changed, so a failed read does not by itself
        // cause a write.
        return;
    }
    if (!file->isEarlierForm()) {
        m_stored = file->values(m_filePath);
        return;
    }
    loadEarlierForm();
    // Rewritten at once in the plain form, so the earlier one is read only this time.
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
        m_changedKeys.insert(it.key());
    // If this write fails, the keys stay marked and the next synchronize tries again.
    writePendingChanges();
}

void UserDefaults::loadEarlierForm()
{
    // Local to this method, so the QSettings object is gone before load rewrites the same file.
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        ZV_LOG(QStringLiteral("The settings file %1 could not be read in full.").arg(m_filePath));
    const QStringList keys = settings.allKeys();
    for (const QString& escaped : keys) {
        // The lookup needs the key as QSettings lists it; the unescaped form is used just for
        // m_stored.
        const QVariant value = decodedValue(settings.value(escaped));
        if (value.isValid() && isStorable(value))
            m_stored.insert(unescapedKey(escaped), value);
        else
            ZV_LOG(QStringLiteral("The setting %1 in %2 cannot be read; it is left out.").arg(escaped, m_filePath));
    }
}

// An argument hides a stored value of the same key, even after that key is set anew. Arguments are
// strings, which is why the typed getters also parse text. An unknown key gives an invalid
// QVariant.
QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto argument = m_arguments.constFind(key);
    if (argument != m_arguments.cend())
        return *argument;
    return m_stored.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    // Tested before isNumber, which accepts Bool too; QVariant would turn a bool into "true" or
    // "false" instead of "1" or "0".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(value))
        return value.toString();
    return {};
}

// Text counts as true for "yes", "true" in any letter case, or a number other than zero such as
// "0.5". Other text, "on" included, is false, as is a missing key.
bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        const auto number = numberInText(text);
        return number && *number != 0.0;
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Must come before the isNumber branch, which also accepts floating-point values: here 3.9
    // gives 3 and 1e30 gives the largest qint64.
    if (isFloatingPoint(value))
        return truncatedInteger(value.toDouble());
    if (isNumber(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString) {
        qint64 integer = 0;
        return numberInText(value.toString(), &integer) ? integer : 0;
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return numberInText(value.toString()).value_or(0.0);
    return 0.0;
}

float UserDefaults::floatForKey(const QString& key) const
{
    return static_cast<float>(doubleForKey(key));
}

// No conversion from text: a command-line argument for the key hides stored data and gives an
// empty array. The list and map getters behave the same way.
QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    // An invalid QVariant means removal, and this path comes before the assertions, so an empty
    // key is then ignored silently.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    ZV_ASSERT(!key.isEmpty(), "A user-defaults key must not be empty.");
    ZV_ASSERT(isStorable(value), "Only strings, numbers, data, dates, lists and maps can be kept in the user defaults.");
    if (key.isEmpty() || !isStorable(value))
        return;
    store(key, value);
}

void UserDefaults::setBool(bool value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setFloat(float value, const QString& key) { setObject(QVariant(value), key); }
void UserDefaults::setDouble(double value, const QString& key) { setObject(QVariant(value), key); }

void UserDefaults::removeObjectForKey(const QString& key)
{
    if (key.isEmpty())
        return;
    store(key, QVariant());
}

// Shared end of setting and removing; an invalid value removes. The notification is posted even
// when the new value equals the old one.
void UserDefaults::store(const QString& key, const QVariant& value)
{
    {
        std::lock_guard lock(m_mutex);
        if (value.isValid())
            m_stored.insert(key, value);
        else
            m_stored.remove(key);
        // Removed keys are marked as well, since the removal has to reach the file too.
        m_changedKeys.insert(key);
        scheduleSynchronize();
    }
    // Posted after m_mutex is released, so an observer called from here can read or change
    // settings without deadlocking.
    postChange(this, key);
}

// Leaves out keys that exist only as arguments.
QStringList UserDefaults::storedKeys() const
{
    std::lock_guard lock(m_mutex);
    return m_stored.keys();
}

void UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    writePendingChanges();
}

// Called with m_mutex held.
void UserDefaults::scheduleSynchronize()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // No event loop to defer to (start-up, or a tool without one).
        writePendingChanges();
        return;
    }
    // exchange returns the previous object, so the routine is registered once for a run of changes
    // under the same application object.
    if (applicationWithPostRoutine.exchange(application) != application)
        qAddPostRoutine(&synchronizeStandardUserDefaultsIfAny);
    // Further changes before the queued call runs join the same write.
    if (m_synchronizeScheduled)
        return;
    m_synchronizeScheduled = true;
    // Has to be queued: a direct call would take instanceMutex and then m_mutex while this thread
    // already holds m_mutex.
    QMetaObject::invokeMethod(application, &synchronizeStandardUserDefaultsIfAny, Qt::QueuedConnection);
}

// Called with m_mutex held.
void UserDefaults::writePendingChanges()
{
    // Cleared before any early return; otherwise a failed write would leave the flag set and later
    // changes would not be scheduled.
    m_synchronizeScheduled = false;
    if (m_changedKeys.isEmpty())
        return;
    // Every editor of the session writes this file, each its own keys over
    // what it reads: without the lock, one that read before another's write
    // would take that write back.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    // Waits up to ten seconds. The lock lasts until the method returns, covering both the read and
    // the write.
    if (!lock.tryLock(10000))
        ZV_LOG(QStringLiteral("The settings file %1 stayed locked; it is written all the same.").arg(m_filePath));
    // Read afresh rather than written from m_stored: if another process has changed A and this one
    // B, only B is replaced and the new A survives. m_stored does not take over that A.
    std::optional<UserDefaultsFile> file = UserDefaultsFile::read(m_filePath);
    if (!file) {
        // Kept pending, so the next synchronize tries again; the file stays as it is.
        ZV_LOG(QStringLiteral("The settings file %1 could not be read before writing.").arg(m_filePath));
        return;
    }
    QStringList keys(m_changedKeys.cbegin(), m_changedKeys.cend());
    if (file->isEarlierForm()) {
        // Every value was read from it at start-up; the whole file is rewritten.
        file = UserDefaultsFile();
        keys = m_stored.keys();
    }
    keys.sort();
    // A removed key has no entry in m_stored, so setValue receives an invalid QVariant for it.
    for (const QString& key : std::as_const(keys))
        file->setValue(key, m_stored.value(key));
    Error error;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())
        || !AtomicFile::writeData(file->contents(), m_filePath, &error)) {
        ZV_LOG(QStringLiteral("The settings could not be written to %1. %2").arg(m_filePath, error.localizedDescription()));
        return;
    }
    // Reached only after a successful write; the failure paths above keep the keys for the next
    // attempt.
    m_changedKeys.clear();
}

// Bool counts as a number, so callers that treat it differently test for it first. Numeric text
// does not count.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace platform
