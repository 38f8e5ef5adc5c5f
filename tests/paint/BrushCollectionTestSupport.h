/*
 * Lets tests tell brushes apart by radius, so that the contents and order of a collection compare
 * as a plain list of numbers. Holders built from radii go to disk through ZVBrushStore and come
 * back through it, while the byte and SQL helpers reach the same files without it. BrushFolders
 * redirects process-wide state, namely XDG_DATA_HOME, the main bundle's search paths, two stored
 * defaults and the shared controller, to one temporary folder. Its setUp() therefore has to run
 * before a test touches the controller, and tearDown() after the last use.
 */
#pragma once

// Collection files made from lists of radii, read back by radius, and
// fresh application-support folders with a bundle of their own whose
// "Default Brush Collections" the test fills, alone or as a fixture.

#include "PaintTestSupport.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVBrushStore.h"
#include "platform/Bundle.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <vector>

namespace brushtest {

inline ZVBrushHolder::Pointer holderWithRadius(double radius, double hardness = 65)
{
    auto brush = ZVPaintingBrush::init();
    // Starts from the new brush's own settings so that only radius and hardness differ; a brush
    // without settings starts from an empty map.
    QVariantMap settings = brush->settingsDictionary().value_or(QVariantMap());
    settings.insert(brushkeys::radius, radius);
    settings.insert(brushkeys::hardness, hardness);
    brush->updateSettingsToDictionary(settings);
    auto holder = ZVBrushHolder::create();
    ZVBrushController::updateSettingsOfBrushHolder(*holder, *brush);
    return holder;
}

inline ZVBrushList holdersWithRadii(const std::vector<double>& radii)
{
    ZVBrushList holders;
    for (const double radius : radii) {
        holders.push_back(holderWithRadius(radius));
        // Numbered after the push, hence the minus one: radii {5, 10, 20} get the numbers 0, 1 and
        // 2.
        holders.back()->setNum(qint64(holders.size() - 1));
    }
    return holders;
}

// A failed ASSERT returns from this helper only, so the calling test runs on unless it checks for
// the failure.
inline void writeCollection(const QString& path, const std::vector<double>& radii)
{
    QDir().mkpath(QFileInfo(path).path());
    platform::Error error;
    ASSERT_TRUE(ZVBrushStore::writeNewCollection(path, holdersWithRadii(radii), &error))
        << error.localizedDescription().toStdString();
}

inline double radiusOf(const ZVBrushHolder& holder)
{
    // A missing key at either level converts to 0, so a radius of 0 can also mean that none was
    // saved.
    return holder.attributesHolder().savedForm().value("settings").toMap().value(brushkeys::radius).toDouble();
}

inline std::vector<double> radiiOf(const ZVBrushList& brushes)
{
    std::vector<double> radii;
    for (const auto& holder : brushes)
        radii.push_back(radiusOf(*holder));
    return radii;
}

inline std::vector<double> radiiInFile(const QString& path)
{
    const auto brushes = ZVBrushStore::brushesFromFile(path);
    // An unreadable file gives {-1}, which keeps it distinct from a readable collection without
    // brushes, whose list is empty.
    return brushes ? radiiOf(*brushes) : std::vector<double>{-1};
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs SQL on a file as any other program could.
inline bool runSQL(const QString& path, const char* sql)
{
    sqlite3* database = nullptr;
    // Creates the file if it does not exist, unlike the read-only open in integersInFile().
    sqlite3_open(QFile::encodeName(path).constData(), &database);
    const bool ran = sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(database);
    return ran;
}

// One column of a table, as integers, in row order.
inline std::vector<qint64> integersInFile(const QString& path, const char* sql)
{
    sqlite3* database = nullptr;
    std::vector<qint64> values;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // SQL that does not compile gives an empty list, the same as a query without rows.
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.push_back(sqlite3_column_int64(statement, 0));
    // The statement has to go first: sqlite3_close() refuses to close a connection that still has
    // one. Finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return values;
}

// A fresh application-support folder and a bundle of its own whose
// "Default Brush Collections" the test fills, from setUp() to tearDown().
class BrushFolders {
protected:
    void setUp()
    {
        // Drops a controller left by an earlier test before the paths change, so the next use
        // makes one that sees the new folders.
        ZVBrushController::releaseSharedInstance();
        ASSERT_TRUE(m_root.isValid());
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_root.filePath("data").toLocal8Bit());
        QDir().mkpath(supportFolder());
        QDir().mkpath(defaultsFolder());
        platform::Bundle::mainBundle().setSearchPathsForTesting({m_root.filePath("resources")});
        // Stored defaults outlive a single test; without this, the collection and index chosen in
        // one would carry over to the next.
        painttest::defaults().removeObjectForKey(ZVBrushController::LastLoadedCollectionKey);
        painttest::defaults().removeObjectForKey(ZVBrushController::SelectedBrushIndexKey);
    }
    void tearDown()
    {
        // Released while the paths still lead to this test's folder, before the old ones return.
        ZVBrushController::releaseSharedInstance();
        platform::Bundle::mainBundle().setSearchPathsForTesting({});
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    // Must stay below the "data" folder that setUp() puts in XDG_DATA_HOME.
    QString supportFolder() const { return m_root.filePath("data/Zanvora"); }
    QString userFolder() const { return m_root.filePath("data/Zanvora/Brushes"); }
    QString userFile(const QString& name) const { return QDir(userFolder()).filePath(name); }
    QString defaultsFolder() const { return m_root.filePath("resources/Default Brush Collections"); }
    // Only a path: setUp() does not create it, but writeCollection() and writeBytes() make the
    // folders they need.
    QString outsideFolder() const { return m_root.filePath("outside"); }

    static ZVBrushController& controller() { return ZVBrushController::sharedInstance(); }
    static std::vector<double> radii() { return radiiOf(controller().brushes()); }
    static QString lastLoaded()
    {
        return painttest::defaults().stringForKey(ZVBrushController::LastLoadedCollectionKey);
    }
    static qint64 storedIndex() { return painttest::defaults().integerForKey(ZVBrushController::SelectedBrushIndexKey); }

    // A user folder holding one collection of these radii, loaded.
    void startWith(const std::vector<double>& radiiOfDefault)
    {
        // Written before radii() reaches for the shared controller, which then has to show exactly
        // these brushes.
        writeCollection(userFile("Default.zvb"), radiiOfDefault);
        ASSERT_EQ(radii(), radiiOfDefault);
    }

    QTemporaryDir m_root;
    QByteArray m_previousDataHome;
};

// A derived fixture that overrides SetUp() or TearDown() must call these versions, or the
// redirection is not made or not undone.
class CollectionFixture : public testing::Test, protected BrushFolders {
protected:
    void SetUp() override { BrushFolders::setUp(); }
    void TearDown() override { BrushFolders::tearDown(); }
};

} // namespace brushtest
