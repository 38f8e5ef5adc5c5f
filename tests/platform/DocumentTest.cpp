// The document architecture: document types from the resource, opening
// through the open panel and the recent documents, change counting, saving
// to a URL, revert and the close check.
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace DocumentTest {

using namespace platform;

namespace {

// Answers every alert with the chosen button and records it.
class AlertAnswerer {
public:
    explicit AlertAnswerer(int answer) : answer(answer)
    {
        // The runner captures this, so the object must stay in place while installed. Instances
        // have to end in reverse order of creation, or a destructor would put back the wrong
        // runner. The answer is read when an alert comes, so a test may change it in between.
        m_previous = setDocumentAlertRunner([this](const DocumentAlert& alert) {
            alerts.push_back(alert);
            return this->answer;
        });
    }
    ~AlertAnswerer() { setDocumentAlertRunner(std::move(m_previous)); }
    int answer;
    std::vector<DocumentAlert> alerts;

private:
    DocumentAlertRunner m_previous;
};

// Counts the calls a document makes on its window controller and does nothing to the widget
// itself. The widget is a real QWidget, so a QApplication must exist before one of these is made.
class TestWindowController : public WindowController {
public:
    QWidget* window() const override { return const_cast<QWidget*>(&widget); }
    void showWindow() override { ++shows; }
    void setDocumentEdited(bool value) override { edited = value; }
    void close() override { ++closes; }
    QWidget widget;
    int shows = 0;
    int closes = 0;
    bool edited = false;
};

// Stands in for a real document without touching the disk: reading and writing just log their
// arguments and succeed or fail by a flag. The logs grow before the flag is looked at, so their
// sizes count attempts, failed ones included.
class TestDocument : public Document {
public:
    bool readFromURL(const QUrl& url, const QString& type, Error* error) override
    {
        reads.append(url);
        readTypes.append(type);
        // The caller may pass no error object, so it is filled in only when there is one; the
        // return value alone tells of the failure.
        if (failReads && error)
            *error = Error::withDescription(QStringLiteral("TestDomain"), 3, QStringLiteral("unreadable"));
        return !failReads;
    }
    bool writeToURL(const QUrl& url, const QString& type, SaveOperation operation, const QUrl&, Error* error) override
    {
        writes.append(url);
        if (failWrites && error)
            *error = Error::withDescription(QStringLiteral("TestDomain"), 4, QStringLiteral("unwritable"));
        return !failWrites;
    }
    void makeWindowControllers() override
    {
        // Kept here as well as handed to the base class, so a test can look at the counters of the
        // very controller the document uses.
        window = std::make_shared<TestWindowController>();
        addWindowController(window);
    }
    // Each document owns its undo manager, so steps registered on one can't show up in another.
    // The cast is needed because the const accessor hands out a mutable pointer.
    UndoManager* undoManager() const override { return const_cast<UndoManager*>(&undo); }

    QList<QUrl> reads;
    QStringList readTypes;
    QList<QUrl> writes;
    bool failReads = false;
    bool failWrites = false;
    std::shared_ptr<TestWindowController> window;
    UndoManager undo;
};

// The open panel answers the files a test chose; the application's tests
// run the real panel (a file dialog leaks inside the system's libraries
// under the sanitizers).
class TestDocumentController : public DocumentController {
public:
    // Copied into a document when it is made. Setting it later changes the documents made from
    // then on, not those already open.
    bool failReads = false;
    std::vector<Error> presented;
    QList<QUrl> panelChoice;

    QList<QUrl> URLsFromRunningOpenPanel() override { return panelChoice; }

    bool presentError(const Error& error) override
    {
        // Errors are collected instead of shown, so no dialog can block a test.
        presented.push_back(error);
        return false;
    }

protected:
    std::shared_ptr<Document> makeDocumentForType(const QString&) override
    {
        auto document = std::make_shared<TestDocument>();
        document->failReads = failReads;
        return document;
    }
};

class DocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The recent documents outlive a controller in the user defaults, so they are removed
        // before the controller is made; otherwise entries from an earlier test would appear in
        // this one.
        UserDefaults::standardUserDefaults().removeObjectForKey(DocumentController::RecentDocumentsKey);
        // A folder named after the test keeps equal file names in different tests apart.
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/documents-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        m_controller = std::make_unique<TestDocumentController>();
    }
    void TearDown() override { m_controller.reset(); }

    // Gives the URL of a file in the test's folder, creating the file on first use. Later calls
    // with the same name give an equal URL and leave the file as it is, so tests call this again
    // to compare. The content is a single letter whatever the extension, which is enough because
    // TestDocument never parses it.
    QUrl file(const QString& name) const
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile created(path);
        if (!created.exists() && created.open(QIODevice::WriteOnly))
            created.write("x");
        return QUrl::fromLocalFile(path);
    }

    // The cast is not checked at run time. It holds because makeDocumentForType makes nothing but
    // TestDocument.
    static TestDocument& asTest(const std::shared_ptr<Document>& document)
    {
        return static_cast<TestDocument&>(*document);
    }

    std::unique_ptr<TestDocumentController> m_controller;
    QString m_folder;
};

TEST_F(DocumentTest, DocumentTypesComeFromTheResource)
{
    // Making a controller is enough to have it become the shared one, which the documents made
    // directly in later tests depend on to reach this controller.
    ASSERT_EQ(DocumentController::sharedDocumentController(), m_controller.get());
    EXPECT_EQ(m_controller->defaultType(), QStringLiteral("ZVM"));
    Error error;
    // The type is found from the name's extension, ignoring case.
    EXPECT_EQ(m_controller->typeForContentsOfURL(QUrl::fromLocalFile("/a/b.JPG"), &error), QStringLiteral("JPEG"));
    EXPECT_EQ(m_controller->typeForContentsOfURL(QUrl::fromLocalFile("/a/b.tif"), &error), QStringLiteral("TIFF"));
    EXPECT_EQ(m_controller->typeForContentsOfURL(QUrl::fromLocalFile("/a/b.zvm"), &error), QStringLiteral("ZVM"));
    // An unknown extension gives an empty type, with the reason in the error.
    EXPECT_TRUE(m_controller->typeForContentsOfURL(QUrl::fromLocalFile("/a/notes.txt"), &error).isEmpty());
    EXPECT_EQ(error.domain(), DocumentControllerErrorDomain);
    EXPECT_EQ(error.code(), DocumentTypeUnknownError);

    EXPECT_EQ(m_controller->fileExtensionsFromType("TIFF"), (QStringList{"tiff", "tif"}));
    // The lookup takes a type's short name or its identifier and gives the same extensions for
    // both.
    EXPECT_EQ(m_controller->fileExtensionsFromType("public.tiff"), (QStringList{"tiff", "tif"}));
    EXPECT_EQ(m_controller->fileExtensionsFromType("com.zanvora-team.image.webp"), QStringList{"webp"});
    EXPECT_EQ(m_controller->displayNameForType("com.zanvora.zvm"), QStringLiteral("Zanvora Image"));
    EXPECT_EQ(m_controller->displayNameForType("PNG"), QStringLiteral("PNG"));
    // A type nobody declared is its own display name, so the result is never blank here.
    EXPECT_EQ(m_controller->displayNameForType("public.unknown"), QStringLiteral("public.unknown"));
}

TEST_F(DocumentTest, TypeConformanceFollowsSystemAndDeclaredParents)
{
    struct Case {
        const char* type;
        const char* parent;
        bool conforms;
    };
    // A type conforms to itself and to its ancestors, not just to its direct parent, and never the
    // other way round: public.png is a public.image, but public.image is not a public.png. Unknown
    // and empty types conform to nothing asked here.
    const Case cases[] = {
        {"public.png", "public.image", true},
        {"public.png", "public.data", true},
        {"public.image", "public.image", true},
        {"com.zanvora-team.image.webp", "public.image", true},
        {"com.zanvora.zvm", "public.item", true},
        {"com.adobe.pdf", "public.image", false},
        {"public.image", "public.png", false},
        {"com.example.unknown", "public.image", false},
        {"", "public.image", false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(DocumentController::typeConformsTo(item.type, item.parent), item.conforms)
            << item.type << " " << item.parent;
}

TEST_F(DocumentTest, OpeningAFileMakesReadsAddsNotesAndShowsADocument)
{
    const QUrl url = file("picture.png");
    Error error;
    const std::shared_ptr<Document> document = m_controller->openDocumentWithContentsOfURL(url, true, &error);
    ASSERT_TRUE(document);
    EXPECT_EQ(asTest(document).reads, QList<QUrl>{url});
    EXPECT_EQ(asTest(document).readTypes, QStringList{"PNG"});
    EXPECT_EQ(document->fileURL(), url);
    EXPECT_EQ(document->fileType(), QStringLiteral("PNG"));
    EXPECT_EQ(m_controller->documents().size(), 1u);
    EXPECT_EQ(m_controller->recentDocumentURLs(), QList<QUrl>{url});
    ASSERT_TRUE(asTest(document).window);
    EXPECT_EQ(asTest(document).window->shows, 1);
    EXPECT_EQ(asTest(document).window->document(), document.get());

    // Open again: the same document comes forward, nothing is read.
    const std::shared_ptr<Document> again = m_controller->openDocumentWithContentsOfURL(url, true, &error);
    EXPECT_EQ(again, document);
    EXPECT_EQ(asTest(document).reads.size(), 1);
    EXPECT_EQ(asTest(document).window->shows, 2);
}

TEST_F(DocumentTest, AFailedReadAddsNothingAndHandsBackTheError)
{
    // Has to be set before opening, since the document takes the flag over when it is made.
    m_controller->failReads = true;
    Error error;
    EXPECT_FALSE(m_controller->openDocumentWithContentsOfURL(file("bad.png"), true, &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("unreadable"));
    EXPECT_TRUE(m_controller->documents().empty());
    EXPECT_TRUE(m_controller->recentDocumentURLs().isEmpty());
}

TEST_F(DocumentTest, EachFileChosenInTheOpenPanelIsOpenedOrItsFailurePresented)
{
    const QUrl first = file("one.png");
    const QUrl second = file("two.jpg");
    m_controller->panelChoice = {first, second};
    m_controller->openDocument();
    ASSERT_EQ(m_controller->documents().size(), 2u);
    EXPECT_EQ(m_controller->documents()[0]->fileURL(), first);
    EXPECT_EQ(m_controller->documents()[1]->fileURL(), second);

    m_controller->failReads = true;
    // The two fail at different stages: three.png has a known type but its read fails, while
    // four.txt is turned down for its type. Two presented errors show that the first failure
    // doesn't stop the second file from being tried.
    m_controller->panelChoice = {file("three.png"), file("four.txt")};
    m_controller->openDocument();
    EXPECT_EQ(m_controller->documents().size(), 2u);
    ASSERT_EQ(m_controller->presented.size(), 2u);
    EXPECT_EQ(m_controller->presented[1].code(), DocumentTypeUnknownError);
}

TEST_F(DocumentTest, RecentDocumentsAreNewestFirstWithoutRepeatsKeptAndCapped)
{
    for (int index = 0; index < 12; ++index)
        m_controller->noteNewRecentDocumentURL(file(QStringLiteral("%1.png").arg(index)));
    // 5.png is in the list already, so it moves to the front and 11.png, the newest until now,
    // becomes second.
    m_controller->noteNewRecentDocumentURL(file("5.png"));
    // Not a local file, so it must not be noted; if it were, it would be first in place of 5.png.
    m_controller->noteNewRecentDocumentURL(QUrl(QStringLiteral("https://example.org/remote.png")));
    const QList<QUrl> recent = m_controller->recentDocumentURLs();
    ASSERT_EQ(recent.size(), DocumentController::maximumRecentDocumentCount);
    EXPECT_EQ(recent.first(), file("5.png"));
    EXPECT_EQ(recent[1], file("11.png"));
    // Twelve different files were noted and the list is at its maximum, so the oldest has dropped
    // off.
    EXPECT_FALSE(recent.contains(file("0.png")));

    // The next launch's controller reads the same list.
    m_controller.reset();
    m_controller = std::make_unique<TestDocumentController>();
    EXPECT_EQ(m_controller->recentDocumentURLs(), recent);

    // A relative entry, as an earlier launch could leave, names another file
    // in every working folder: it is dropped when read, and never noted.
    m_controller->noteNewRecentDocumentURL(QUrl::fromLocalFile(QStringLiteral("launch/a.png")));
    EXPECT_EQ(m_controller->recentDocumentURLs(), recent);
    // Written straight to the defaults, past the check made when a URL is noted. A new controller
    // is then needed, because this tests what is dropped on reading.
    UserDefaults::standardUserDefaults().setObject(QStringList{QStringLiteral("file:launch/a.png"), file("5.png").toString()},
                                                   DocumentController::RecentDocumentsKey);
    m_controller.reset();
    m_controller = std::make_unique<TestDocumentController>();
    EXPECT_EQ(m_controller->recentDocumentURLs(), QList<QUrl>{file("5.png")});
}

TEST_F(DocumentTest, TheOpenRecentMenuOpensItsFilesAndClears)
{
    const QUrl url = file("recent.png");
    m_controller->noteNewRecentDocumentURL(url);
    QMenu* menu = m_controller->recentDocumentsMenu();
    ASSERT_EQ(menu->actions().size(), 3); // the file, a separator, Clear Menu
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("recent.png"));

    menu->actions()[0]->trigger();
    ASSERT_EQ(m_controller->documents().size(), 1u);
    EXPECT_EQ(m_controller->documents()[0]->fileURL(), url);

    // Asked for again after each change, so the entries looked at are those of the current list.
    menu = m_controller->recentDocumentsMenu();
    QAction* clear = menu->actions().last();
    EXPECT_EQ(clear->text(), QStringLiteral("Clear Menu"));
    clear->trigger();
    EXPECT_TRUE(m_controller->recentDocumentURLs().isEmpty());
    menu = m_controller->recentDocumentsMenu();
    // With the file entry gone two entries are left, and Clear Menu is disabled as there is
    // nothing to clear.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions().last()->isEnabled());
}

TEST_F(DocumentTest, ChangeKindsCountAndMarkTheWindows)
{
    TestDocument document;
    // This document wasn't opened through the controller, so its window has to be made by hand.
    document.makeWindowControllers();
    document.updateChangeCount(ChangeDone);
    document.updateChangeCount(ChangeDone);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.window->edited);
    // Two changes done and one undone leave a count of 1, so the document is still edited;
    // clearing drops whatever is left at once.
    document.updateChangeCount(ChangeUndone);
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(ChangeCleared);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.window->edited);
}

TEST_F(DocumentTest, SavingTakesTheURLForSaveAndSaveAsOnly)
{
    TestDocument document;
    document.updateChangeCount(ChangeDone);
    const QUrl copy = file("copy.png");
    Error error;
    ASSERT_TRUE(document.saveToURL(copy, "PNG", SaveOperation::SaveTo, &error));
    // SaveTo writes a copy elsewhere. The document doesn't move to that URL, and its changes still
    // count as unsaved.
    EXPECT_TRUE(document.fileURL().isEmpty());
    EXPECT_TRUE(document.isDocumentEdited());

    const QUrl saved = file("saved.jpg");
    ASSERT_TRUE(document.saveToURL(saved, "JPEG", SaveOperation::SaveAs, &error));
    EXPECT_EQ(document.fileURL(), saved);
    EXPECT_EQ(document.fileType(), QStringLiteral("JPEG"));
    EXPECT_FALSE(document.isDocumentEdited());
    // The list holds the SaveAs file alone, so the copy written by SaveTo was not noted.
    EXPECT_EQ(m_controller->recentDocumentURLs(), QList<QUrl>{saved});

    document.failWrites = true;
    EXPECT_FALSE(document.saveToURL(copy, "PNG", SaveOperation::SaveAs, &error));
    // A failed save leaves the document on its former URL.
    EXPECT_EQ(document.fileURL(), saved);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("unwritable"));
}

TEST_F(DocumentTest, RevertAsksThenReadsAgainDroppingTheUndoSteps)
{
    TestDocument document;
    document.setFileURL(file("revert.png"));
    document.setFileType("PNG");
    document.updateChangeCount(ChangeDone);
    // An empty action is enough, as the test just needs canUndo to be true before the revert.
    document.undo.registerUndoWithTarget(this, [] {});
    {
        // Answer 1 cancels and 0 reverts. The inner scope ends this answerer, restoring the runner
        // before the next one is installed.
        AlertAnswerer cancel(1);
        document.revertDocumentToSaved();
        ASSERT_EQ(cancel.alerts.size(), 1u);
        EXPECT_TRUE(cancel.alerts[0].messageText.contains(QStringLiteral("revert.png")));
        EXPECT_TRUE(document.reads.isEmpty());
    }
    AlertAnswerer revert(0);
    document.revertDocumentToSaved();
    EXPECT_EQ(document.reads.size(), 1);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.undo.canUndo());

    // The same answerer confirms this second revert. revertDocumentToSaved has no error parameter,
    // so the failed read is expected at the shared controller's presentError.
    document.failReads = true;
    document.revertDocumentToSaved();
    EXPECT_EQ(m_controller->presented.size(), 1u);
}

TEST_F(DocumentTest, TheCloseCheckAsksOnlyAboutUnsavedChanges)
{
    struct Case {
        const char* what;
        bool edited;
        bool hasFile;
        int answer;
        bool closes;
        int writes;
    };
    // Answers are 0 to save, 1 to discard and 2 to cancel. Saving lets the document close only if
    // it was written: with no file to save to, answer 0 writes nothing and the document stays
    // open. The answer in the first row is never used, since no alert appears.
    const Case cases[] = {
        {"nothing to save", false, false, 0, true, 0},
        {"save to its file", true, true, 0, true, 1},
        {"save without a file", true, false, 0, false, 0},
        {"don't save", true, true, 1, true, 0},
        {"cancel", true, true, 2, false, 0},
    };
    for (const Case& item : cases) {
        // A new document for each row, so change counts and logged writes start from nothing.
        TestDocument document;
        if (item.hasFile) {
            document.setFileURL(file("close.png"));
            document.setFileType("PNG");
        }
        if (item.edited)
            document.updateChangeCount(ChangeDone);
        AlertAnswerer alerts(item.answer);
        int calls = 0;
        bool closes = false;
        int context = 0;
        void* receivedContext = nullptr;
        // The delegate is expected to run exactly once and before this call returns, as the locals
        // it fills in are checked right after. The context pointer is passed through untouched.
        document.canCloseDocumentWithDelegate(
            [&](Document* closing, bool shouldClose, void* contextInfo) {
                ++calls;
                closes = shouldClose;
                receivedContext = contextInfo;
                EXPECT_EQ(closing, &document);
            },
            &context);
        EXPECT_EQ(alerts.alerts.size(), item.edited ? 1u : 0u) << item.what;
        EXPECT_EQ(calls, 1) << item.what;
        EXPECT_EQ(closes, item.closes) << item.what;
        EXPECT_EQ(receivedContext, &context) << item.what;
        EXPECT_EQ(document.writes.size(), item.writes) << item.what;
    }
}

// The alert is played by a nested event loop that waits before it answers
// (a real message box leaks inside the system's libraries under the
// sanitizers).
TEST_F(DocumentTest, WorkDeferredBeforeTheSaveAlertRunsAfterItNotInside)
{
    TestDocument document;
    document.setFileURL(file("unsaved.png"));
    document.setFileType("PNG");
    document.updateChangeCount(ChangeDone);
    bool ran = false;
    RunLoop::performAtEndOfTurn(0, [&ran] { ran = true; });
    // Stays empty if the alert never ran, so the check below can tell that apart from an alert
    // during which the work was still waiting.
    std::optional<bool> ranWhileTheAlertRan;
    const DocumentAlertRunner previous = setDocumentAlertRunner([&](const DocumentAlert&) {
        QEventLoop alertLoop;
        QTimer::singleShot(30, &alertLoop, &QEventLoop::quit);
        // Spins for 30 ms, giving the deferred work every chance to run inside the alert, which is
        // what must not happen.
        alertLoop.exec();
        ranWhileTheAlertRan = ran;
        return 2; // Cancel
    });
    // Starts as true, so a false afterwards proves the delegate was called with a refusal.
    bool closes = true;
    document.canCloseDocumentWithDelegate([&closes](Document*, bool shouldClose, void*) { closes = shouldClose; },
                                          nullptr);
    // The runner refers to locals of this test and must be gone before they are.
    setDocumentAlertRunner(previous);
    EXPECT_EQ(ranWhileTheAlertRan, std::optional<bool>(false));
    EXPECT_FALSE(closes);
    // End-of-turn work runs when a loop is about to wait: one waiting turn.
    QEventLoop turn;
    QTimer::singleShot(20, &turn, &QEventLoop::quit);
    turn.exec();
    EXPECT_TRUE(ran);
}

TEST_F(DocumentTest, ClosingADocumentClosesItsWindowsAndLeavesTheController)
{
    Error error;
    // Held weakly, so that the controller is the sole owner once this statement ends; a strong
    // reference here would keep the document from ever expiring.
    std::weak_ptr<Document> weak = m_controller->openDocumentWithContentsOfURL(file("closing.png"), true, &error);
    ASSERT_FALSE(weak.expired());
    // The window controller is held strongly instead, because its state is read after the document
    // is destroyed.
    const std::shared_ptr<TestWindowController> window = asTest(weak.lock()).window;
    // The temporary from lock() keeps the document alive until close() has returned, even though
    // the controller lets go of it during the call.
    weak.lock()->close();
    EXPECT_TRUE(m_controller->documents().empty());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(window->closes, 1);
    // The pointer back to the document must be cleared, or it would dangle for anyone still
    // holding the window controller.
    EXPECT_EQ(window->document(), nullptr);
}

} // namespace

}  // namespace DocumentTest
