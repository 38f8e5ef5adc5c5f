// The application delegate: the launch order, files routed by their
// endings, activation around full screen, and the quit with its questions
// and its clean-up.
#include "app/ZVApplicationDelegate.h"

#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "support/LoopbackHTTPSServer.h"
#include "ShellStandIns.h"
#include "UpdateTestSupport.h"
#include "app/ZVDocumentController.h"
#include "app/ZVWelcomeController.h"
#include "document/ZVDocument.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace ZVApplicationDelegateTest {

namespace {

using zvtest::CallLog;

// Answers document alerts in place of a person for as long as the object lives. The answer is the
// number of the button: in the quit test 1 is Don't Save and 2 is Cancel.
class PlatformAlerts {
public:
    explicit PlatformAlerts(std::function<int(const platform::DocumentAlert&)> answer)
    {
        // The alert is recorded before it is answered, so it is listed even if the answer function
        // fails a check. The runner holds `this`, so the object has to stay where it was made.
        m_previous = platform::setDocumentAlertRunner([this, answer](const platform::DocumentAlert& alert) {
            alerts.push_back(alert);
            return answer(alert);
        });
    }
    ~PlatformAlerts() { platform::setDocumentAlertRunner(std::move(m_previous)); }
    std::vector<platform::DocumentAlert> alerts;

private:
    platform::DocumentAlertRunner m_previous;
};

class ZVApplicationDelegateTest : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        ASSERT_TRUE(m_folder.isValid());
        // The delegate opens files through the shared controller. If that were not the fixture's
        // own, the documents and alerts the tests count would end up elsewhere.
        ASSERT_EQ(ZVDocumentController::sharedDocumentController(), &m_documents);
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // Defaults and the termination counter belong to the process, not the fixture, and other
        // tests change them, so each test starts by setting the values it relies on.
        defaults.setBool(false, QStringLiteral("dontShowWelcomeScreen"));
        defaults.setBool(true, QStringLiteral("ZVSU_checkOnStartup"));
        zvtest::TestApplication::standardTerminations = 0;
        // The process keeps its own undo store: the flush is only noted.
        m_previousCleanup = ZVApplicationDelegate::setUndoStoreCleanupForTesting([this] {
            m_shell.log.note(QStringLiteral("flushUndoFolder"));
            // This sweep is really carried out, unlike the flush, because the clean-up test looks
            // at which folders are left on disk.
            ZVUndoStoreManager::removeLeftoverUndoFolders();
            m_shell.log.note(QStringLiteral("removeLeftoverUndoFolders"));
        });
    }

    void TearDown() override
    {
        // The hook holds `this`, so it has to be replaced before the fixture is destroyed.
        ZVApplicationDelegate::setUndoStoreCleanupForTesting(m_previousCleanup);
        // Closing takes a document out of the controller's list, which would upset a loop over the
        // list itself. The copy also keeps each document alive while it closes.
        for (const auto& document : std::vector(m_documents.documents()))
            document->close();
        zvtest::resetPaletteState();
    }

    static bool palettesOnScreen()
    {
        // A palette still fading in or out would give a chance answer, so animations finish first.
        // The Tools window stands for the palettes; if it was never made, the answer is false.
        zvtest::waitForAnimations();
        const QWidget* tools =
            ZVPalettesController::sharedPalettesController()->windowForPalette(ZVPalettesController::ToolsPalette);
        return tools && tools->isVisible();
    }

    QString image(const QString& name) const
    {
        const QString path = m_folder.filePath(name);
        QImage picture(4, 3, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // The name ends like a picture but the bytes are text, so the file is routed as a document and
    // fails when it is read. The local file object closes on return, which writes the bytes out.
    QString brokenFile(const QString& name) const
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
        return path;
    }

    QTemporaryDir m_folder;
    zvtest::RecordingDocumentController m_documents;
    zvtest::InstalledStandIns m_shell;
    ZVApplicationDelegate m_delegate;
    ZVApplicationDelegate::UndoStoreCleanup m_previousCleanup;
};

TEST_F(ZVApplicationDelegateTest, LaunchWithNothingChecksTheCacheThenShowsTheWelcomeWindow)
{
    // The server check is held, so that it is seen still running.
    zvtest::LoopbackHTTPSServer server;
    // The `true` holds the answer back until release(), so the check cannot finish before the test
    // has seen it in progress.
    server.answer(QStringLiteral("/feed"), {200, "<zanvora-updates/>", true});
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(server.url(QStringLiteral("/feed")), ZVUpdateManager::InfoURLKey);
    // The welcome window runs modally inside the launch: noted, then closed.
    QObject scope;
    // Starts as true, so the last check on it fails if the welcome window never ran.
    bool palettesDuringWelcome = true;
    // The scope object ties the timer to this test: once it is destroyed, the callback with its
    // references to local variables can no longer run.
    QTimer::singleShot(0, &scope, [&] {
        if (ZVWelcomeController* welcome = ZVWelcomeController::runningModally()) {
            m_shell.log.note(QStringLiteral("welcome"));
            palettesDuringWelcome = palettesOnScreen();
            welcome->closeModal();
        }
    });
    // This first launch step must not start the server check yet; the check is expected only after
    // the second step.
    m_delegate.applicationWillFinishLaunching(nullptr);
    EXPECT_FALSE(m_delegate.ZVSU_updaterInProgress());
    m_delegate.applicationDidFinishLaunching();
    QStringList calls = m_shell.log.calls;
    calls.removeAll(QStringLiteral("fixAutoselectLayer")); // the modal run's own
    EXPECT_EQ(calls, QStringList{QStringLiteral("welcome")});
    EXPECT_TRUE(m_delegate.ZVSU_updaterInProgress()) << "the silent server check, after the welcome window";
    EXPECT_TRUE(zvtest::waitFor([&] { return server.requestCount(QStringLiteral("/feed")) == 1; }));
    // The check is cancelled while its answer is still held, and only then is the server let go.
    // The delegate notices the end through the event loop, so the test polls for it.
    m_delegate.ZVSU_cancelCurrentChecking();
    server.release();
    EXPECT_TRUE(zvtest::waitFor([&] { return !m_delegate.ZVSU_updaterInProgress(); }));
    // The address belongs to a server that ends with this test, while the defaults outlive it.
    defaults.removeObjectForKey(ZVUpdateManager::InfoURLKey);
    EXPECT_TRUE(m_documents.documents().empty()) << "no untitled document";
    EXPECT_FALSE(m_delegate.applicationShouldOpenUntitledFile());
    EXPECT_FALSE(palettesDuringWelcome) << "the welcome window ran instead";
    auto* colors = qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    ASSERT_TRUE(colors);
    EXPECT_FALSE(colors->testOption(QColorDialog::ShowAlphaChannel));
}

TEST_F(ZVApplicationDelegateTest, WhatLaunchPresentsFollowsTheUpdateCacheAndTheWelcomeSettings)
{
    // Valid holds version 99.0, which counts as newer than the running one. OfTheRunningVersion
    // names the version that is running, so there is nothing to offer.
    enum class Cache { None, Valid, OfTheRunningVersion };
    struct Case {
        const char* name;
        bool checkOnStartup;
        Cache cache;
        bool dontShowWelcome;
        QStringList expectedCalls;
        QStringList expectedWindows;
        bool cacheStays;
        bool palettes;
    };
    // Read a row as checks on, cache, welcome off, then the outcome. In the first row the notes
    // take the welcome window's place; in the last the same cache is left alone because checks are
    // off, and with the welcome window off as well the palettes show.
    const Case cases[] = {
        {"a valid cache shows its notes instead of the welcome window", true, Cache::Valid, false, {},
         {"ReleaseNotes"}, true, false},
        {"a cache of the running version is removed: the welcome window", true, Cache::OfTheRunningVersion, false,
         {"welcome"}, {}, false, false},
        {"no cache, welcome off: the palettes", true, Cache::None, true, {}, {}, false, true},
        {"checks off: the cache stays unread, the palettes", false, Cache::Valid, true, {}, {}, true, true},
    };
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(ZVUpdateManager::InfoURLKey); // no feed: the server check fails at once, silently
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from reset palettes, an empty log and freshly set defaults, because a
        // modal run or a removed cache in one row would otherwise carry over into the next.
        zvtest::resetPaletteState();
        m_shell.log.calls.clear();
        defaults.setBool(c.checkOnStartup, QStringLiteral("ZVSU_checkOnStartup"));
        defaults.setBool(c.dontShowWelcome, QStringLiteral("dontShowWelcomeScreen"));
        defaults.removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
        // Both kinds of cache have the same VERSION entry, 99.0, and differ only in FULLVERSION.
        // The different outcomes therefore show that the full version decides.
        if (c.cache != Cache::None)
            zvtest::storeUpdateCache(zvtest::updateCache(
                c.cache == Cache::Valid ? QStringLiteral("99.0") : ZVUpdateManager::fullVersionString()));
        // A new delegate for each row, since a delegate remembers what happened at its launch.
        ZVApplicationDelegate delegate;
        // Ends the release notes through "remind me later", which keeps the cache; that is why the
        // first row expects it to stay. Without the watcher the launch would wait in the modal
        // run.
        zvtest::UpdateWindowWatcher watcher(delegate.updateManager());
        QTimer welcomeCloser; // the welcome window runs modally inside the launch: noted, then closed
        QObject::connect(&welcomeCloser, &QTimer::timeout, [this] {
            if (ZVWelcomeController* welcome = ZVWelcomeController::runningModally()) {
                m_shell.log.note(QStringLiteral("welcome"));
                welcome->closeModal();
            }
        });
        // Repeats every 5 ms, because the welcome window may come up later than a single shot
        // would fire, or not at all.
        welcomeCloser.start(5);
        delegate.applicationDidFinishLaunching();
        // The wait happens while this row's delegate still exists, so a late failure is not
        // delivered during the next row.
        QTest::qWait(20); // the silent server check's failure, when one started
        // Only entries with "welcome" are compared; other calls a modal run makes are left out.
        EXPECT_EQ(m_shell.log.calls.filter(QStringLiteral("welcome")), c.expectedCalls);
        EXPECT_EQ(watcher.windows(), c.expectedWindows);
        EXPECT_EQ(zvtest::hasUpdateCache(), c.cacheStays);
        // A modal run (the notes, the welcome window) brings the palettes back when it ends.
        if (c.expectedWindows.isEmpty() && c.expectedCalls.isEmpty())
            EXPECT_EQ(palettesOnScreen(), c.palettes);
    }
    defaults.removeObjectForKey(ZVUpdateManager::CachedUpdateInfoKey);
    m_delegate.applicationDidFinishLaunching(); // the fixture's delegate is the application's again
}

TEST_F(ZVApplicationDelegateTest, FilesAtLaunchOpenTwoDocumentsAndNoWelcomeWindow)
{
    // The result has three states: empty when the request was dropped, true when every file
    // opened, false when at least one did not. Opening comes before the end of the launch, and
    // that order is what keeps the welcome window away.
    const std::optional<bool> opened = m_delegate.applicationOpenFiles({image("a.png"), image("b.jpg")});
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened);
    m_delegate.applicationDidFinishLaunching();
    ASSERT_EQ(m_documents.documents().size(), 2u);
    EXPECT_EQ(m_documents.documents()[0]->fileURL().fileName(), QStringLiteral("a.png"));
    EXPECT_EQ(m_documents.documents()[1]->fileURL().fileName(), QStringLiteral("b.jpg"));
    EXPECT_FALSE(m_delegate.presentModalAtApplicationDidFinishLaunch()) << "no welcome window after files";
    EXPECT_TRUE(palettesOnScreen()) << "palettes, without animation";
    EXPECT_TRUE(m_documents.alerts.empty());
}

TEST_F(ZVApplicationDelegateTest, AnUnreadableFileShowsTheOpenAlertAndTheOthersStillOpen)
{
    // The broken file comes first on purpose: the good one opens only if the loop carries on after
    // a failure.
    const std::optional<bool> opened = m_delegate.applicationOpenFiles({brokenFile("broken.png"), image("good.png")});
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(*opened);
    ASSERT_EQ(m_documents.alerts.size(), 1u);
    EXPECT_EQ(m_documents.alerts[0].title, QStringLiteral("broken.png"));
    ASSERT_EQ(m_documents.documents().size(), 1u);
    EXPECT_EQ(m_documents.documents()[0]->fileURL().fileName(), QStringLiteral("good.png"));
}

TEST_F(ZVApplicationDelegateTest, FilesAreRoutedByTheirEndingsWithoutCaringForCase)
{
    // The gradient library's palette comes from its controller, in a later folder.
    QWidget gradientsWindow;
    // The provider hands out a local widget, so it is taken away again at the end of the test,
    // before the widget is destroyed.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::GradientsPalette, [&gradientsWindow] { return &gradientsWindow; });
    const std::optional<bool> opened = m_delegate.applicationOpenFiles(
        {QStringLiteral("/x/Set.ZVB"), QStringLiteral("/x/tips.abr"), QStringLiteral("/x/blendszvg")});
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(*opened) << "the ABR stand-in fails";
    // The calls follow the order of the files, and the gradients are still imported after the
    // brushes before them failed.
    EXPECT_EQ(m_shell.log.calls, (QStringList{QStringLiteral("importBrushes /x/Set.ZVB 9999 1"),
                                              QStringLiteral("importPhotoshopBrushes /x/tips.abr 10000 1"),
                                              QStringLiteral("importGradients /x/blendszvg 9999")}));
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    EXPECT_TRUE(palettes->isVisiblePalette(ZVPalettesController::BrushesPalette));
    EXPECT_TRUE(palettes->isVisiblePalette(ZVPalettesController::GradientsPalette));
    EXPECT_TRUE(m_documents.documents().empty());
    EXPECT_TRUE(m_delegate.openedByFileOpenRequest());
    palettes->setWindowProviderForPalette(ZVPalettesController::GradientsPalette, {});
}

TEST_F(ZVApplicationDelegateTest, AnOpenRequestDuringAModalRunIsDroppedUnlessTheWelcomeWindowRuns)
{
    QWidget other;
    // Starts with a value, so an empty result can only have come from the dropped request.
    std::optional<bool> answer = true;
    zvtest::runModal(&other, [&] {
        answer = m_delegate.applicationOpenFiles({image("a.png")});
        zvtest::app().stopModal();
    });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(m_documents.documents().empty());

    QWidget welcome;
    ZVWelcomeController controller;
    // A modal window counts as the welcome window through its delegate. The first widget had none,
    // so the request made during its run was dropped.
    ZVApplication::setDelegateForWindow(&welcome, &controller);
    // The open request ends the welcome run with Abort before the file is opened, so the
    // stopModal() that follows no longer changes the code.
    const int code = zvtest::runModal(&welcome, [&] {
        answer = m_delegate.applicationOpenFiles({image("a.png")});
        zvtest::app().stopModal();
    });
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(code, ZVApplication::ModalResponseAbort) << "the welcome run was ended first";
    EXPECT_EQ(m_documents.documents().size(), 1u);
}

TEST_F(ZVApplicationDelegateTest, QuitAsksForEachUnsavedDocumentAndCancelKeepsTheApplication)
{
    m_delegate.applicationOpenFiles({image("a.png"), image("b.png"), image("c.png")});
    ASSERT_EQ(m_documents.documents().size(), 3u);
    // Only the first and the third document get a change, so b.png must pass without a question.
    // The cast to a reference throws if a document is of another class.
    for (std::size_t index : {0u, 2u})
        dynamic_cast<ZVDocument&>(*m_documents.documents()[index]).zanvoraUpdateChangeCount(platform::ChangeDone);
    ASSERT_TRUE(m_documents.documents()[0]->isDocumentEdited());

    {
        // Don't Save for the first, Cancel for the second.
        int asked = 0;
        // The counter gives 1 to the first alert and 2 to any later one: a.png is closed without
        // saving, then the question about c.png cancels the quit. b.png and c.png remain, which
        // makes two.
        PlatformAlerts alerts([&](const platform::DocumentAlert&) { return ++asked == 1 ? 1 : 2; });
        zvtest::app().terminate();
        EXPECT_EQ(alerts.alerts.size(), 2u);
        EXPECT_TRUE(alerts.alerts[0].messageText.contains(QStringLiteral("a.png")));
        EXPECT_TRUE(alerts.alerts[1].messageText.contains(QStringLiteral("c.png")));
        EXPECT_EQ(zvtest::TestApplication::standardTerminations, 0);
        EXPECT_EQ(m_documents.documents().size(), 2u) << "the first closed, the others stay";
    }
    {
        // c.png is still unsaved after the cancelled quit, so the new quit asks once more, and
        // this time the answer lets it through.
        PlatformAlerts alerts([](const platform::DocumentAlert&) { return 1; });
        zvtest::app().terminate();
        EXPECT_EQ(alerts.alerts.size(), 1u) << "only the unsaved one is asked";
        EXPECT_EQ(zvtest::TestApplication::standardTerminations, 1);
    }
}

TEST_F(ZVApplicationDelegateTest, QuitCleansUpInOrderAndSweepsOnlyStaleUndoFolders)
{
    const QString temporary = QDir::tempPath();
    // A folder of a process that is gone, one of a process that is not the
    // editor, and one with no number.
    const QString stale = temporary + QStringLiteral("/Zanvora_999999_1");
    // The parent process is surely running while the test does, and it is not the editor. Its
    // folder shows that a live process number alone does not protect a folder.
    const QString notTheEditor = temporary + QStringLiteral("/Zanvora_%1_2").arg(::getppid());
    const QString noNumber = temporary + QStringLiteral("/Zanvora_abc");
    for (const QString& folder : {stale, notTheEditor, noNumber})
        ASSERT_TRUE(QDir().mkpath(folder));
    // A file inside makes the folder one that a plain rmdir would refuse, so the sweep has to
    // remove contents too.
    QFile block(stale + QStringLiteral("/ZV_block"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();

    // The path is only kept by the controller at this point; the quit is what writes it to the
    // defaults, as the check near the end shows.
    m_documents.saveAs_setGlobalLastUsedPath(QStringLiteral("/somewhere/saved"));
    zvtest::app().terminate();

    EXPECT_EQ(zvtest::TestApplication::standardTerminations, 1);
    // The whole list is compared, so an extra, repeated or moved call fails as well. The undo
    // store is flushed before leftover folders are swept, and the typing attributes are saved
    // last.
    EXPECT_EQ(m_shell.log.calls, (QStringList{QStringLiteral("closeBrushEditorIfOpened"),
                                              QStringLiteral("saveColors"),
                                              QStringLiteral("saveBrushes"),
                                              QStringLiteral("saveCurrentSelectedTabSettings"),
                                              QStringLiteral("flushUndoFolder"),
                                              QStringLiteral("removeLeftoverUndoFolders"),
                                              QStringLiteral("TT_saveLastTypingAttributes")}));
    EXPECT_FALSE(QDir(stale).exists());
    EXPECT_FALSE(QDir(notTheEditor).exists()) << "a running process that is not the editor";
    EXPECT_TRUE(QDir(noNumber).exists()) << "no process number: kept";
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(ZVDocumentController::SaveAsLastUsedPathKey),
              QStringLiteral("/somewhere/saved"));
    // The sweep rightly leaves this folder, and it lies in the shared temporary folder, so the
    // test removes it itself.
    QDir(noNumber).removeRecursively();
}

TEST_F(ZVApplicationDelegateTest, TheQuitNotificationQuits)
{
    // Only the first launch step is run, so the delegate has to answer the notification before the
    // launch is complete.
    m_delegate.applicationWillFinishLaunching(nullptr);
    platform::NotificationCenter::defaultCenter().postNotification(
        ZVApplicationDelegate::ApplicationNeedToQuitNotification);
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, 1);
}

// A canvas operation in progress that answers the close question with its
// own alert, later.
class PendingOperation : public ZVDocumentViewInterfaceController {
public:
    bool shouldDisableEditingMenuItems() const override { return true; }
    // Keeps the question and returns without calling either of its selectors, so the quit stays
    // undecided until the test picks one, as a person would in an alert.
    bool canCloseDocumentWithInfo(const ZVDocumentCloseInfo& info) override
    {
        pending = info;
        return true;
    }
    // Holds a value once the question was asked. Clearing it lets a test see whether the next quit
    // asks again.
    std::optional<ZVDocumentCloseInfo> pending;
};

// Leads the quit to the operation through viewInterfaceController(). Crop and web export report
// nothing in progress, so that only the operation can hold the quit; the remaining overrides do
// nothing because the interface demands them. The controller is borrowed, not owned.
class CanvasStandIn : public ZVDocumentCanvasView {
public:
    explicit CanvasStandIn(ZVDocumentViewInterfaceController* controller) : m_controller(controller) {}
    bool hasCropInProgress() const override { return false; }
    bool isSaveForWebInProgress() const override { return false; }
    ZVDocumentViewInterfaceController* viewInterfaceController() const override { return m_controller; }
    void resetQuartzEraseCache() override {}
    platform::Size baseSize() const override { return {}; }
    void setBaseSize(platform::Size) override {}
    void setZoom(float) override {}
    void updateFrameWithNewZoomValue() override {}
    void centerScrollView() override {}
    void scrollRectToVisible(const platform::Rect&) override {}
    platform::Rect frame() const override { return {}; }
    platform::Rect clipViewFrame() const override { return {}; }
    platform::Rect clipViewVisibleRect() const override { return {}; }
    void setNeedsDisplay() override {}
    void updateCursor() override {}
    ZVDocumentViewInterfaceController* m_controller;
};

TEST_F(ZVApplicationDelegateTest, AnOperationInProgressHoldsTheQuitUntilItsAlertIsAnswered)
{
    m_delegate.applicationOpenFiles({image("a.png")});
    ASSERT_EQ(m_documents.documents().size(), 1u);
    auto* document = dynamic_cast<ZVDocument*>(m_documents.documents()[0].get());
    PendingOperation operation;
    CanvasStandIn canvas(&operation);
    // The document now points to the local canvas and operation, so this controller has to be
    // removed before the test ends.
    document->addWindowController(std::make_shared<zvtest::DocumentWindowController>(nullptr, &canvas));

    zvtest::app().terminate();
    ASSERT_TRUE(operation.pending);
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, 0);
    operation.pending->performCancelSelector();
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, 0) << "Cancel keeps the application";

    // Cleared so that the next assertion proves the second quit asked anew and did not find the
    // first question.
    operation.pending.reset();
    zvtest::app().terminate();
    ASSERT_TRUE(operation.pending);
    // Apply: the operation ends, the quit runs again from the start and finds nothing in progress.
    const ZVDocumentCloseInfo answered = *operation.pending;
    // Without the controller the document has no operation in progress, so the repeated quit does
    // not stop at the same question. It also keeps TearDown() from closing a document that points
    // to a destroyed canvas.
    document->removeWindowController(document->windowControllers().front().get());
    answered.performCloseSelector();
    // The repeated quit may run after the selector has returned, so the count is polled. The
    // document has no changes, so no alert gets in the way.
    EXPECT_TRUE(zvtest::waitFor([] { return zvtest::TestApplication::standardTerminations == 1; }));
}

} // namespace

namespace {

TEST_F(ZVApplicationDelegateTest, FullScreenIsLeftWhileInactiveAndComesBack)
{
    // Full screen needs a document window; without one the switch only beeps.
    ZVDocumentWindow window;
    window.show();
    ZVApplication& application = zvtest::app();
    application.switchFullScreenMode();
    ASSERT_TRUE(application.isFullScreen());
    m_delegate.applicationWillResignActive();
    EXPECT_FALSE(application.isFullScreen());
    m_delegate.applicationWillBecomeActive();
    EXPECT_TRUE(application.isFullScreen());
    // Full screen is left by hand here, so the next pair of calls shows that the state remembered
    // from the first round is not used again.
    application.switchFullScreenMode();
    m_delegate.applicationWillResignActive();
    m_delegate.applicationWillBecomeActive();
    EXPECT_FALSE(application.isFullScreen()) << "it was not in full screen when it went inactive";
}

TEST_F(ZVApplicationDelegateTest, HelpTagsAndPagesOpenTheMakersPages)
{
    QList<QUrl> opened;
    // Catches the addresses so that no browser opens. The function refers to a local list, so the
    // previous opener is put back at the end.
    const auto previous = ZVApplicationDelegate::setURLOpener([&](const QUrl& url) { opened.append(url); });
    EXPECT_EQ(ZVApplicationDelegate::contextHelpAnchorForTag(10304), QStringLiteral("colorsync"));
    EXPECT_EQ(ZVApplicationDelegate::contextHelpAnchorForTag(10305), QStringLiteral("colorsync"));
    EXPECT_EQ(ZVApplicationDelegate::contextHelpAnchorForTag(10318), QStringLiteral("export_web"));
    m_delegate.showContextSpecificMenuForTag(10300);
    EXPECT_TRUE(opened.isEmpty()) << "a tag not in the table does nothing";
    // The anchor of the tag becomes the fragment of the address, the part after the number sign.
    m_delegate.showContextSpecificMenuForTag(10302);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("layers"));

    opened.clear();
    platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("https://pages.test/"),
                                                             ZVApplicationDelegate::WebSiteHostKey);
    m_delegate.learnWebsite();
    m_delegate.userGuide();
    m_delegate.help_getSupport();
    m_delegate.menu_application_provideFeedback();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://pages.test/learn/"), QUrl("https://pages.test/support/documentation/"),
                                   QUrl("https://pages.test/support/"), QUrl("https://pages.test/support/email/")}));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVApplicationDelegate::WebSiteHostKey);
    // With the setting removed, the address is built from the default host again.
    EXPECT_EQ(ZVApplicationDelegate::webPageURL(QStringLiteral("/learn/")),
              QUrl(ZVApplicationDelegate::DefaultWebSiteHost + QStringLiteral("/learn/")));
    ZVApplicationDelegate::setURLOpener(previous);
}

} // namespace

}  // namespace ZVApplicationDelegateTest
