// The update manager: versions, the feed, the cache, the release-notes
// window and the checks against a loopback https server; the dark update
// panel's drag and wheel hand-off.
#include "app/ZVUpdateManager.h"

#include "AppTestSupport.h"
#include "support/LoopbackHTTPSServer.h"
#include "UpdateTestSupport.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVPreferencesController.h"
#include "app/ZVPreferencesWindow.h"
#include "app/ZVSU_StatusAlertPanel.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace ZVUpdateManagerTest {

namespace {

using zvtest::LoopbackHTTPSServer;

// One store shared by the whole process. What a test writes here stays until it is removed, which
// is why the fixture clears its keys before and after each test.
platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

QByteArray feedWith(const QByteArray& items) { return "<zanvora-updates>" + items + "</zanvora-updates>"; }

// The one version argument fills both displayVersion and version, so the full version of such an
// item has nothing to join. The notes text goes into the attribute unescaped and must hold no
// quote or markup.
QByteArray item(const char* version, int lines, const QByteArray& notes)
{
    return QByteArray("<item displayVersion=\"") + version + "\" version=\"" + version
        + "\" date=\"2027-03-01\" lines=\"" + QByteArray::number(lines) + "\" notes=\"" + notes
        + "\" download=\"https://example.org/download/\"/>";
}

// --- Versions, the feed and the error texts -------------------------------------------

TEST(UpdateVersions, TheFullVersionJoinsADifferingDisplayVersionAndVersion)
{
    // Equal strings appear once, differing ones are joined by a slash, and an empty display
    // version leaves the version alone with no slash before it.
    EXPECT_EQ(ZVUpdateManager::fullVersionString(QStringLiteral("2.1"), QStringLiteral("2.1")), QStringLiteral("2.1"));
    EXPECT_EQ(ZVUpdateManager::fullVersionString(QStringLiteral("2.1"), QStringLiteral("1280")),
              QStringLiteral("2.1/1280"));
    EXPECT_EQ(ZVUpdateManager::fullVersionString(QString(), QStringLiteral("1280")), QStringLiteral("1280"));
}

TEST(UpdateFeed, TheNewestItemNewerThanTheRunningVersionIsTheUpdate)
{
    platform::Error error;
    // 1.10 must beat 1.2, so the parts are compared as numbers; compared as text, 1.10 would come
    // first. The winner stands in the middle of the feed, so picking the first or the last item
    // would fail here.
    const auto found = ZVUpdateClient::newestUpdate(
        feedWith(item("1.2", 4, "https://a/1.2") + item("1.10", 7, "https://a/1.10") + item("0.9", 1, "x")),
        QStringLiteral("1.0"), &error);
    ASSERT_TRUE(error.isNull());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->versionString, QStringLiteral("1.10"));
    EXPECT_EQ(found->releaseNotesLinesCount, 7);
    EXPECT_EQ(found->releaseNotesURL, QStringLiteral("https://a/1.10"));
    EXPECT_EQ(found->date, QDate(2027, 3, 1));
    EXPECT_EQ(found->downloadURL, QStringLiteral("https://example.org/download/"));

    // An item equal to the running version is not newer. The result is empty while the error stays
    // null, and callers need both to tell "up to date" from a failure.
    EXPECT_FALSE(ZVUpdateClient::newestUpdate(feedWith(item("1.0", 4, "n")), QStringLiteral("1.0"), &error));
    EXPECT_TRUE(error.isNull()) << "no update is no error";

    // Four ways to be unreadable: no XML at all, a different root element, an item lacking
    // attributes, and a document cut off inside a tag. They end in the same domain and code, so
    // the user gets one text for them.
    for (const QByteArray& broken : {QByteArray("garbage"), QByteArray("<other/>"),
                                     feedWith("<item displayVersion=\"2\"/>"),
                                     QByteArray("<zanvora-updates><item version=\"2\"")}) {
        SCOPED_TRACE(broken.toStdString());
        platform::Error parseError;
        EXPECT_FALSE(ZVUpdateClient::newestUpdate(broken, QStringLiteral("1.0"), &parseError));
        EXPECT_EQ(parseError.domain(), ZVSUErrorDomain);
        EXPECT_EQ(parseError.code(), ZVSUErrorParseFeed);
    }
}

TEST(UpdateErrors, EachCodeOfOurDomainHasItsTextAndEverythingElseTheUnknownOne)
{
    const QString unknown = QStringLiteral("An unknown error occurred while updating. Please try again later.");
    // A text needs both the domain and the code to match: 1001 in our own domain and 1000 in a
    // foreign one both fall back to the unknown text.
    const struct {
        QString domain;
        int code;
        QString text;
    } cases[] = {
        {ZVSUErrorDomain, 1000, QStringLiteral("An error occurred while parsing the update feed.")},
        {ZVSUErrorDomain, 1002,
         QStringLiteral("An error occurred in retrieving update information. Please try again later.")},
        {ZVSUErrorDomain, 1001, unknown},
        {QStringLiteral("OtherDomain"), 1000, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVUpdateManager::localizedErrorDescription(platform::Error(c.domain, c.code)), c.text) << c.code;
}

TEST(UpdateReleaseNotes, TheHeaderAndTheWindowHeight)
{
    // An empty date is put in as it is, which leaves the two spaces after "on".
    EXPECT_EQ(ZVUpdateManager::releaseNotesHeader(QStringLiteral("2.1"), QString()),
              QStringLiteral("Version 2.1 released on  is a free update and features:"));
    // Twelve lines need 1107, which fits below the limit of 1200, while thirty are cut to it. The
    // largest 32-bit count must reach the same limit, so the height may not overflow on its way
    // there.
    EXPECT_EQ(ZVUpdateManager::releaseNotesWindowHeight(12, 1200), 1107);
    EXPECT_EQ(ZVUpdateManager::releaseNotesWindowHeight(30, 1200), 1200);
    EXPECT_EQ(ZVUpdateManager::releaseNotesWindowHeight(std::numeric_limits<qint32>::max(), 1200), 1200);
}

// --- The manager with a delegate and a loopback server --------------------------------

class UpdateManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A cache or feed address left in the defaults would change what the first check of a test
        // finds.
        defaults().removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
        defaults().removeObjectForKey(ZVUpdateManager::InfoURLKey);
        // The setting goes back to true for each test, because the release-notes test clicks its
        // check box off.
        defaults().setBool(true, ZVUpdateManager::CheckOnStartupKey);
        // Addresses are recorded instead of opened, so no browser starts. The opener captures this
        // fixture, so TearDown has to put the former one back before the fixture is gone.
        m_previousOpener = ZVApplicationDelegate::setURLOpener([this](const QUrl& url) { m_opened.append(url); });
    }
    void TearDown() override
    {
        ZVApplicationDelegate::setURLOpener(m_previousOpener);
        defaults().removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
        defaults().removeObjectForKey(ZVUpdateManager::InfoURLKey);
        // The shared preferences controller outlives a single test unless it is released here; the
        // cancel test creates it.
        ZVPreferencesController::releaseSharedInstance();
    }

    ZVUpdateManager& manager() { return m_delegate.updateManager(); }
    // Answers /feed with the given bytes and points the manager at that address through the
    // defaults, so it has to run before the check begins.
    void serveFeed(const QByteArray& feed, bool held = false)
    {
        m_server.answer(QStringLiteral("/feed"), {200, feed, held});
        defaults().setObject(m_server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
    }
    // The address goes into a feed item, from where the manager fetches the notes. It leads
    // nowhere useful until serveNotes has set the answer.
    QByteArray notesAddress() const { return m_server.url(QStringLiteral("/notes")).toUtf8(); }
    void serveNotes() { m_server.answer(QStringLiteral("/notes"), {200, "<h1>2.0</h1><p>Better.</p>"}); }
    // Looks at the fixture's own delegate. Tests that make a delegate of their own wait on that
    // one's manager instead.
    bool waitUntilIdle() { return zvtest::waitFor([this] { return !manager().ZVSU_workInProgress(); }, 10000); }

    // Declared before the delegate and so destroyed after it: the server is still there while the
    // manager is torn down.
    zvtest::LoopbackHTTPSServer m_server;
    ZVApplicationDelegate m_delegate;
    QList<QUrl> m_opened;

private:
    ZVApplicationDelegate::URLOpener m_previousOpener;
};

TEST_F(UpdateManagerTest, TheLaunchCheckKeepsOnlyAValidNewerCache)
{
    // Starts from a cache that passes and takes one key away, so a rejection can only come from
    // that key.
    const auto without = [](const char* key) {
        QVariantMap cache = zvtest::updateCache();
        cache.remove(QString::fromLatin1(key));
        return cache;
    };
    // The counterpart of the above: the key stays, but its value has the wrong type or range.
    const auto with = [](const char* key, const QVariant& value) {
        QVariantMap cache = zvtest::updateCache();
        cache.insert(QString::fromLatin1(key), value);
        return cache;
    };
    // Each key must be present and of the right type. A line count of 1 << 40 does not fit 32
    // bits, and cutting it down would give 0, so it is refused. An equal or older version is no
    // update, however complete its cache.
    const struct {
        const char* name;
        QVariant cache;
        bool valid;
    } cases[] = {
        {"valid", zvtest::updateCache(), true},
        {"of the running version", zvtest::updateCache(ZVUpdateManager::fullVersionString()), false},
        {"older", zvtest::updateCache(QStringLiteral("0.0.1")), false},
        {"no VERSION", without("VERSION"), false},
        {"no FULLVERSION", without("FULLVERSION"), false},
        {"no DATE", without("DATE"), false},
        {"no LINESCOUNT", without("LINESCOUNT"), false},
        {"no ARCHIVEDATA", without("ARCHIVEDATA"), false},
        {"LINESCOUNT 0", zvtest::updateCache(QStringLiteral("99.0"), 0), false},
        {"LINESCOUNT a string", with("LINESCOUNT", QStringLiteral("12")), false},
        {"LINESCOUNT beyond 32 bits", with("LINESCOUNT", qlonglong(1) << 40), false},
        {"DATE a string", with("DATE", QStringLiteral("2027-03-01")), false},
        {"empty notes", with("ARCHIVEDATA", QByteArray()), false},
        {"not a dictionary", QByteArray("archive"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate for each case, so the waiting state of one cannot leak into the next.
        ZVApplicationDelegate delegate;
        defaults().setObject(c.cache, ZVUpdateManager::CachedUpdateInfoKey);
        EXPECT_EQ(delegate.updateManager().ZVSU_checkForLocalUpdate(true, false, true), c.valid);
        // The return value, the stored cache and the waiting state must agree. A rejected cache is
        // also removed from the defaults, not just ignored.
        EXPECT_EQ(zvtest::hasUpdateCache(), c.valid);
        EXPECT_EQ(delegate.updateManager().ZVSU_updateIsWaiting(), c.valid);
    }
}

TEST_F(UpdateManagerTest, AFoundUpdateIsCachedOnlyWithItsNotesAndLines)
{
    serveNotes();
    // The feed names a newer version in all four cases; what differs is whether its notes and line
    // count are usable. An update without them could not fill or size the release-notes window and
    // is not cached.
    const struct {
        const char* name;
        QByteArray feed;
        bool cached;
    } cases[] = {
        {"notes and 12 lines", feedWith(item("99.0", 12, notesAddress())), true},
        {"0 lines", feedWith(item("99.0", 0, notesAddress())), false},
        {"no notes address", feedWith(item("99.0", 12, "")), false},
        {"notes not found", feedWith(item("99.0", 12, m_server.url(QStringLiteral("/gone")).toUtf8())), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVApplicationDelegate delegate;
        zvtest::UpdateWindowWatcher watcher(delegate.updateManager());
        serveFeed(c.feed);
        // False even when the feed holds an update: the answer arrives later through the event
        // loop, so the test waits for the work to end before it looks at the cache.
        EXPECT_FALSE(delegate.updateManager().ZVSU_checkForLocalUpdate(false, true, true));
        EXPECT_TRUE(zvtest::waitFor([&] { return !delegate.updateManager().ZVSU_workInProgress(); }, 10000));
        // Fatal, because the lines below read the cache's entries.
        ASSERT_EQ(zvtest::hasUpdateCache(), c.cached);
        EXPECT_TRUE(watcher.seen.isEmpty()) << "a silent check shows nothing";
        if (!c.cached)
            continue;
        const QVariantMap cache = defaults().dictionaryForKey(ZVUpdateManager::CachedUpdateInfoKey);
        EXPECT_EQ(cache.value(QStringLiteral("VERSION")), QVariant(QStringLiteral("99.0")));
        EXPECT_EQ(cache.value(QStringLiteral("FULLVERSION")), QVariant(QStringLiteral("99.0")));
        // The date is stored as a date and time, not as the feed's text; the cache check refuses a
        // string there.
        EXPECT_EQ(cache.value(QStringLiteral("DATE")).toDateTime().date(), QDate(2027, 3, 1));
        EXPECT_EQ(cache.value(QStringLiteral("LINESCOUNT")).toInt(), 12);
        // The notes are kept as the bytes the server sent, so the window can be shown later
        // without a request.
        EXPECT_EQ(cache.value(QStringLiteral("ARCHIVEDATA")).toByteArray(), QByteArray("<h1>2.0</h1><p>Better.</p>"));
        // The next launch finds it.
        ZVApplicationDelegate nextLaunch;
        EXPECT_TRUE(nextLaunch.updateManager().ZVSU_checkForLocalUpdate(true, false, true));
        // The cases after this one expect no cache, and this one would still be there and make
        // them fail.
        defaults().removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
    }
}

TEST_F(UpdateManagerTest, TheReleaseNotesWindowIsSizedByItsLinesAndItsControlsAct)
{
    zvtest::storeUpdateCache(zvtest::updateCache(QStringLiteral("99.0"), 12));
    // The show call below has nothing to show until this check has accepted the stored cache and
    // set the update waiting.
    ASSERT_TRUE(manager().ZVSU_checkForLocalUpdate(true, false, true));
    zvtest::UpdateWindowWatcher watcher(manager());
    const QString date = QLocale().toString(QDate(2027, 3, 1), QLocale::LongFormat);
    // Runs while the window is up. The show call returns only after the window is done, when its
    // controls could no longer be tried.
    watcher.react = [&](ZVSU_StatusAlertPanel* window) {
        // The height for twelve lines, as in the plain height test; it needs a screen with at
        // least that much room.
        EXPECT_EQ(window->height(), 1107);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(manager().versionField()->text(),
                  QStringLiteral("Version 99.0 released on %1 is a free update and features:").arg(date));
        EXPECT_TRUE(manager().releaseNotesView()->toPlainText().contains(QStringLiteral("Faster.")));
        // The check box writes the setting at once.
        QTest::mouseClick(manager().notifyMeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
        // SetUp stored true, so false here can only come from the click, and it is there before
        // the window closes.
        EXPECT_EQ(defaults().objectForKey(ZVUpdateManager::CheckOnStartupKey), QVariant(false));
        // Links: the web ones go to the browser, a local file is not opened.
        Q_EMIT manager().releaseNotesView()->anchorClicked(QUrl(QStringLiteral("https://example.org/more")));
        Q_EMIT manager().releaseNotesView()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        Q_EMIT manager().releaseNotesView()->anchorClicked(QUrl(QStringLiteral("mailto:team@example.org")));
        // The file link between the two is missing from the list, which shows it was dropped and
        // not just delayed.
        EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/more")),
                                         QUrl(QStringLiteral("mailto:team@example.org"))}));
        // Emptied so that the list checked after the window closes holds the download address
        // alone.
        m_opened.clear();
        // Has to be the last step, since the click closes the window.
        QTest::mouseClick(manager().installButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    };
    manager().ZVSU_showReleaseNotesWindowIfAvailable();
    ASSERT_EQ(watcher.windows(), QStringList{"ReleaseNotes"});
    EXPECT_FALSE(manager().releaseNotesWindow()->isVisible()) << "Install closes it";
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/download/"))});
    EXPECT_TRUE(zvtest::hasUpdateCache()) << "Install keeps the cache";
    // Showing the notes ends the waiting state although the cache stays, so a second showing needs
    // another check first, as below.
    EXPECT_FALSE(manager().ZVSU_updateIsWaiting()) << "shown";

    // Thirty lines do not fit: the window takes the screen's available height.
    zvtest::storeUpdateCache(zvtest::updateCache(QStringLiteral("99.0"), 30));
    ASSERT_TRUE(manager().ZVSU_checkForLocalUpdate(true, false, true));
    int height = 0;
    // Replaces the earlier reaction, so nothing clicks Install this time. The height is taken
    // while the window is up and compared afterwards.
    watcher.react = [&](ZVSU_StatusAlertPanel* window) { height = window->height(); };
    manager().ZVSU_showReleaseNotesWindowIfAvailable();
    EXPECT_EQ(height, manager().releaseNotesWindow()->screen()->availableGeometry().height());
    EXPECT_TRUE(zvtest::hasUpdateCache()) << "remind me later keeps the cache";
    // The watcher gathers over both showings, hence two entries.
    EXPECT_EQ(watcher.windows(), (QStringList{"ReleaseNotes", "ReleaseNotes"}));
}

TEST_F(UpdateManagerTest, NotesThatDoNotLoadRemoveTheCacheAndShowNothing)
{
    QVariantMap cache = zvtest::updateCache();
    // The length is given because the data holds a zero byte: without it the array would end after
    // two bytes. Three odd bytes and the nine of "not utf-8" make twelve.
    cache.insert(QStringLiteral("ARCHIVEDATA"), QByteArray("\xff\xfe\x00not utf-8", 12));
    zvtest::storeUpdateCache(cache);
    // The check still accepts this cache, since its notes are present and not empty. That they
    // cannot be read comes out only when the window is about to load them.
    ASSERT_TRUE(manager().ZVSU_checkForLocalUpdate(true, false, true));
    zvtest::UpdateWindowWatcher watcher(manager());
    manager().ZVSU_showReleaseNotesWindowIfAvailable();
    EXPECT_TRUE(watcher.seen.isEmpty());
    // With the cache left in place, the next launch would accept the same notes and fail on them
    // again.
    EXPECT_FALSE(zvtest::hasUpdateCache());
}

TEST_F(UpdateManagerTest, CheckForUpdatesShowsTheUpToDateWindowOrTheNotes)
{
    serveNotes();
    // 0.0.1 lies below the running version and 99.0 above it, so the same command ends in one
    // window or the other. Unlike the silent check, it reports that there is no update too.
    const struct {
        const char* name;
        QByteArray feed;
        QString window;
        QString text;
    } cases[] = {
        {"no update", feedWith(item("0.0.1", 3, notesAddress())), QStringLiteral("UpToDate"),
         QStringLiteral("Zanvora %1 is currently the newest version available.")
             .arg(ZVUpdateManager::displayVersionString())},
        {"an update", feedWith(item("99.0", 3, notesAddress())), QStringLiteral("ReleaseNotes"),
         QStringLiteral("Version 99.0 released on %1 is a free update and features:")
             .arg(QLocale().toString(QDate(2027, 3, 1), QLocale::LongFormat))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVApplicationDelegate delegate;
        zvtest::UpdateWindowWatcher watcher(delegate.updateManager());
        serveFeed(c.feed);
        delegate.ZVSU_checkForUpdatesNow(); // Check for Updates... and Check Now
        // The window opens only after the feed has been fetched, and for an update the notes as
        // well.
        EXPECT_TRUE(zvtest::waitFor([&] { return !watcher.seen.isEmpty(); }, 10000));
        // Fatal, as the next line reads the first entry.
        ASSERT_EQ(watcher.windows(), QStringList{c.window});
        EXPECT_EQ(watcher.seen[0].text, c.text);
    }
}

TEST_F(UpdateManagerTest, FailedChecksEndInTheErrorAlertAndRemoveTheCache)
{
    const QString parseText = QStringLiteral("An error occurred while parsing the update feed.");
    const QString fetchText =
        QStringLiteral("An error occurred in retrieving update information. Please try again later.");
    // Only a feed that arrives but cannot be parsed gets the parse text; no answer, a bad status,
    // plain http and an empty address share the retrieval text. The plain http case carries a
    // well-formed feed, so its address is what makes it fail.
    const struct {
        const char* name;
        LoopbackHTTPSServer::Answer answer;
        QString address;
        QString text;
    } cases[] = {
        {"a malformed feed", {200, "<zanvora-updates><item"}, m_server.url(QStringLiteral("/feed")), parseText},
        {"a time-out", {200, feedWith({}), true}, m_server.url(QStringLiteral("/feed")), fetchText},
        {"a server error", {500, "no"}, m_server.url(QStringLiteral("/feed")), fetchText},
        {"plain http", {200, feedWith({})}, m_server.url(QStringLiteral("/feed")).replace("https:", "http:"),
         fetchText},
        {"no address", {}, QString(), fetchText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVApplicationDelegate delegate;
        // The held answer is not released in this test, so only the time limit can end that case.
        // It must be far shorter than the wait below.
        delegate.updateManager().setTimeLimitsForTesting(300, 300);
        zvtest::UpdateWindowWatcher watcher(delegate.updateManager());
        m_server.answer(QStringLiteral("/feed"), c.answer);
        defaults().setObject(c.address, ZVUpdateManager::InfoURLKey);
        // A cache of the running version is no valid update, so the command goes on to the server
        // instead of showing stored notes. It also gives the removal checked below something to
        // remove.
        zvtest::storeUpdateCache(zvtest::updateCache(ZVUpdateManager::fullVersionString()));
        delegate.ZVSU_checkForUpdatesNow();
        EXPECT_TRUE(zvtest::waitFor([&] { return !watcher.seen.isEmpty(); }, 10000));
        ASSERT_EQ(watcher.windows(), QStringList{"UpdateError"});
        EXPECT_EQ(watcher.seen[0].text, c.text);
        EXPECT_FALSE(zvtest::hasUpdateCache());
    }
}

TEST_F(UpdateManagerTest, AnErrorDuringTheSilentLaunchCheckShowsNoAlert)
{
    m_server.answer(QStringLiteral("/feed"), {500, "no"});
    defaults().setObject(m_server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
    zvtest::storeUpdateCache(zvtest::updateCache(ZVUpdateManager::fullVersionString()));
    zvtest::UpdateWindowWatcher watcher(manager());
    // The launch sequence: first the stored cache is judged and refused, then the feed is asked
    // for silently.
    EXPECT_FALSE(manager().ZVSU_checkForLocalUpdate(true, false, true));
    EXPECT_FALSE(manager().ZVSU_checkForLocalUpdate(false, true, true));
    // Both calls together may lead to one request only.
    EXPECT_TRUE(zvtest::waitFor([&] { return m_server.requestCount(QStringLiteral("/feed")) == 1; }));
    EXPECT_TRUE(waitUntilIdle());
    // Lets events still queued run, so an alert that comes a little late would be seen.
    QTest::qWait(20);
    EXPECT_TRUE(watcher.seen.isEmpty());
    EXPECT_FALSE(zvtest::hasUpdateCache());
}

TEST_F(UpdateManagerTest, AfterCancelTheAnswerNeitherHidesASheetNorShowsAWindow)
{
    serveNotes();
    // The first version is an update and the second is not, so both the notes window and the
    // up-to-date window are shown to stay away after a cancel.
    for (const char* version : {"99.0", "0.0.1"}) {
        SCOPED_TRACE(version);
        ZVApplicationDelegate delegate;
        zvtest::UpdateWindowWatcher watcher(delegate.updateManager());
        // A server for each round, so its request count starts at zero and releasing it touches no
        // other answer. The notes still come from the fixture's server.
        LoopbackHTTPSServer server;
        // Held back, which leaves time to cancel between the request and its answer.
        server.answer(QStringLiteral("/feed"), {200, feedWith(item(version, 3, notesAddress())), true});
        defaults().setObject(server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
        ZVPreferencesController& preferences = ZVPreferencesController::sharedInstance();
        preferences.showWindowWithPane(QStringLiteral("updates"));
        preferences.checkForUpdatesNow();
        // Cancelling makes the point only once the request is on its way, so the test waits until
        // the server has seen it.
        ASSERT_TRUE(zvtest::waitFor([&] { return server.requestCount(QStringLiteral("/feed")) == 1; }));
        preferences.cancelCheckUpdates();
        // A sheet begun again afterwards must stay.
        UmbraSheet* sheet = preferences.outlets().updates_sheet;
        zvtest::app().beginSheet(sheet, preferences.window());
        // Released only now, with the new sheet up, so the late answer would close that sheet if
        // the cancel were forgotten.
        server.release();
        EXPECT_TRUE(zvtest::waitFor([&] { return !delegate.updateManager().ZVSU_workInProgress(); }, 10000));
        QTest::qWait(20);
        EXPECT_TRUE(watcher.seen.isEmpty());
        EXPECT_EQ(zvtest::app().attachedSheet(preferences.window()), sheet);
        // Cancelling silences the windows but does not throw the result away: 99.0 is cached,
        // 0.0.1 leaves nothing to cache.
        EXPECT_EQ(zvtest::hasUpdateCache(), QByteArray(version) == "99.0") << "the found update is still cached";
        // The preferences controller is shared by both rounds, so the sheet and window are put
        // away for the next one. The cache goes as well, or the second round would find a valid
        // update without asking its server.
        preferences.ZVSU_HideCheckNowSheet();
        preferences.window()->hide();
        defaults().removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
    }
}

TEST_F(UpdateManagerTest, TheCheckCommandWithAValidCachePostsAndShowsTheNotesALittleLater)
{
    zvtest::storeUpdateCache(zvtest::updateCache());
    zvtest::UpdateWindowWatcher watcher(manager());
    int posted = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer is removed right after the command, so the count covers just what is posted
    // during the call itself.
    const auto token = center.addObserver(ZVUpdateManager::VersionCheckFinishedNotification, &manager(),
                                          [&posted](const platform::Notification&) { ++posted; });
    m_delegate.updater_checkForUpdates();
    center.removeObserver(token);
    EXPECT_EQ(posted, 1);
    // The command returns before the window appears; it opens later from the event loop, which the
    // wait below keeps running.
    EXPECT_TRUE(watcher.seen.isEmpty()) << "not yet";
    EXPECT_TRUE(zvtest::waitFor([&] { return !watcher.seen.isEmpty(); }));
    EXPECT_EQ(watcher.windows(), QStringList{"ReleaseNotes"});
}

// --- The dark update panel ------------------------------------------------------------

void sendMouse(QWidget* receiver, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Worked out from the screen position at the moment of sending. Once a drag has moved the
    // panel, the same screen point has another local position, which a fixed one would miss.
    const QPointF local = receiver->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    // Marks the event as coming from the window system, as a real mouse event would, rather than
    // from the program.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(receiver, &event);
}

void dragBy(QWidget* receiver, QPoint local, QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The start is local to the receiver, but the path is kept in screen coordinates from here on,
    // so the panel moving under the pointer does not change where the drag ends.
    const QPoint global = receiver->mapToGlobal(local);
    sendMouse(receiver, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    // A move changes no button, so the button is none while the left one is still reported as
    // held. On release it is the other way round.
    sendMouse(receiver, QEvent::MouseMove, global + delta, Qt::NoButton, Qt::LeftButton, modifiers);
    sendMouse(receiver, QEvent::MouseButtonRelease, global + delta, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Counts the panel's moves to the front of the window stack.
struct RaiseCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends this event to a widget whose place in the stack changes. Returning false lets
        // every event go on to the panel, so counting does not alter its behaviour.
        if (event->type() == QEvent::ZOrderChange)
            ++count;
        return false;
    }
};

// The default style has a title but no close button, which the first panel test relies on. The
// frame starts 300 and 200 in from the screen's corner, leaving room for the drags.
std::unique_ptr<ZVSU_StatusAlertPanel> makeStatusPanel(unsigned style = UmbraTitledWindowMask)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto panel = std::make_unique<ZVSU_StatusAlertPanel>(
        platform::Rect(screen.left() + 300, screen.top() + 200, 300, 200), style);
    panel->show();
    return panel;
}

TEST(ZVSU_StatusAlertPanel, DuringAnotherModalRunTheTopStripDragsItAndOtherClicksDoNothing)
{
    auto panel = makeStatusPanel();
    EXPECT_EQ(panel->closeButton(), nullptr) << "made without the closable style";
    // Owned by the panel through its parent, so the test does not delete it.
    auto* button = new UmbraButton(panel->contentView());
    button->setGeometry(20, 100, 80, 20);
    button->awakeFromNib();
    button->show();
    int clicks = 0;
    button->setAction([&clicks](QWidget*) { ++clicks; });
    QWidget other;
    other.resize(100, 100);
    other.show();
    RaiseCounter raises;
    // Installed after the panel was shown, so being shown does not count as a raise.
    panel->installEventFilter(&raises);
    // The modal run belongs to another window, so the panel would normally get no clicks at all.
    // The drag must work all the same.
    zvtest::runModal(&other, [&] {
        const platform::Rect start = panel->frame();
        // Ten down from the top lies in the strip that drags.
        dragBy(panel->contentView(), {150, 10}, {30, 20});
        // The vertical origin grows downwards, so a drag by 30 and 20 adds both to the origin and
        // leaves the size alone.
        EXPECT_EQ(panel->frame(), platform::Rect(start.origin.x + 30, start.origin.y + 20, 300, 200));
        EXPECT_EQ(raises.count, 1) << "brought to the front";
        dragBy(panel->contentView(), {150, 10}, {-10, 5}, Qt::AltModifier);
        // The offsets add up over both drags: 30 - 10 = 20 across and 20 + 5 = 25 down from the
        // start.
        EXPECT_EQ(panel->frame(), platform::Rect(start.origin.x + 20, start.origin.y + 25, 300, 200));
        EXPECT_EQ(raises.count, 1) << "with Alt it stays where it is in the stack";
        // The button sits 100 down, below the strip. Its press must neither start a drag nor reach
        // its action while the other window is modal.
        dragBy(button, {10, 10}, {40, 40});
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(panel->frame(), platform::Rect(start.origin.x + 20, start.origin.y + 25, 300, 200))
            << "a control does not move the panel";
        // Ends the run from inside; runModal would not return otherwise.
        zvtest::app().stopModal();
    });
    // The same button now counts one click, so the zero above was due to the modal run and not to
    // a button that does not work.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1) << "after the modal run the control works";
}

TEST(ZVSU_StatusAlertPanel, TheWheelGoesToTheScrollViewsOfTags20And19)
{
    auto panel = makeStatusPanel();
    // The tag sits on the content, not on the scroll area around it. The content is 2000 high in a
    // view of 100, so there is something to scroll.
    const auto scrollView = [&](int tag, int x) {
        auto* area = new QScrollArea(panel->contentView());
        area->setGeometry(x, 40, 100, 100);
        auto* content = new QLabel(QStringLiteral("tagged"));
        content->resize(80, 2000);
        content->setProperty("tag", tag);
        area->setWidget(content);
        area->show();
        return area;
    };
    QScrollArea* twenty = scrollView(20, 20);
    QScrollArea* nineteen = scrollView(19, 160);
    const auto turn = [](QWidget* receiver, QPoint local) {
        // An angle of -120 is one notch of a common wheel, turned towards the user, which scrolls
        // down.
        QWheelEvent wheel(local, receiver->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(receiver, &wheel);
    };
    // Sent to the content, the widget under the pointer, as a real turn would be.
    turn(twenty->widget(), {40, 40});
    const int oneTurn = twenty->verticalScrollBar()->value();
    EXPECT_GT(oneTurn, 0);
    // The wheel must move only the view it was turned over.
    EXPECT_EQ(nineteen->verticalScrollBar()->value(), 0);
    turn(nineteen->widget(), {40, 40});
    // The first view's distance is the measure. Were the event handled both by the panel's
    // hand-off and by the view itself, the value would be twice as large.
    EXPECT_EQ(nineteen->verticalScrollBar()->value(), oneTurn) << "once, not twice";
    EXPECT_EQ(twenty->verticalScrollBar()->value(), oneTurn);
}

} // namespace

}  // namespace ZVUpdateManagerTest
