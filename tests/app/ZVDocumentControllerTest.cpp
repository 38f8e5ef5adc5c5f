// The document controller: the formats table and the document-type look-ups,
// the alerts for the program's errors, the PDF-open gate, the last-used
// folders, and opening files into documents through the open panel and the
// recent documents.
#include "app/ZVDocumentController.h"

#include "ShellStandIns.h"

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <optional>

namespace ZVDocumentControllerTest {

namespace {

using zvtest::RecordingDocumentController;

// Counts failed assertions and keeps their messages.
class AssertionRecorder {
public:
    // The handler captures this object's address, so the recorder must stay in place while it is
    // installed. It is a process-wide setting, and the destructor puts the earlier handler back.
    AssertionRecorder()
    {
        m_previous = platform::setAssertionHandler(
            [this](const char*, int, const QString& message) { messages.append(message); });
    }
    ~AssertionRecorder() { platform::setAssertionHandler(std::move(m_previous)); }
    QStringList messages;

private:
    platform::AssertionHandler m_previous;
};

// Answers the platform's alerts and records them.
class PlatformAlerts {
public:
    PlatformAlerts()
    {
        // Returning at once keeps an alert from waiting for a click. The alert is copied into the
        // list, so its text can be examined after the run.
        m_previous = platform::setDocumentAlertRunner([this](const platform::DocumentAlert& alert) {
            alerts.push_back(alert);
            return 0;
        });
    }
    ~PlatformAlerts() { platform::setDocumentAlertRunner(std::move(m_previous)); }
    std::vector<platform::DocumentAlert> alerts;

private:
    platform::DocumentAlertRunner m_previous;
};

// Builds one document type in the form of an application's property list. Empty parts are left out
// instead of stored empty, so the table meets a truly missing key.
QVariantMap entry(const char* name, QStringList utis, QStringList extensions)
{
    QVariantMap map;
    if (name)
        map.insert(QStringLiteral("CFBundleTypeName"), QString::fromLatin1(name));
    if (!utis.isEmpty())
        map.insert(QStringLiteral("LSItemContentTypes"), utis);
    if (!extensions.isEmpty())
        map.insert(QStringLiteral("CFBundleTypeExtensions"), extensions);
    return map;
}

// The formats table.

TEST(ZVDocumentControllerFormatsTableTest, TheSeparatorSplitsMainFormatsFromAllFormats)
{
    // Each line holds a display name, a full format and a magick format, split by three bars. The
    // line of dashes ends the main formats: A and B come before it, while the full list keeps all
    // four lines, the dashes included.
    const auto table = ZVDocumentControllerFormatsTable::parse(
        "A|||public.a|||AA\nB|||public.b|||BB\n-|||-|||-\nC|||public.c|||CC");
    QStringList main, all;
    for (const QVariant& info : table.mainFormatsInfo())
        main.append(info.toMap().value("displayName").toString());
    for (const QVariant& info : table.allFormatsInfo())
        all.append(info.toMap().value("displayName").toString());
    EXPECT_EQ(main, (QStringList{"A", "B"}));
    EXPECT_EQ(all, (QStringList{"A", "B", "-", "C"}));
    EXPECT_EQ(table.infoForFull("public.c"),
              (QVariantMap{{"displayName", "C"}, {"fullFormat", "public.c"}, {"magickFormat", "CC"}}));
    EXPECT_FALSE(table.infoForFull("public.d"));

    // With no line of dashes, every format counts as a main one.
    const auto withoutSeparator = ZVDocumentControllerFormatsTable::parse("A|||a|||AA\nB|||b|||BB");
    EXPECT_EQ(withoutSeparator.mainFormatsInfo().size(), 2);

    // A later line with the same full format wins the index and stays in the list.
    const auto repeated = ZVDocumentControllerFormatsTable::parse("A|||x|||AA\nB|||x|||BB");
    EXPECT_EQ(repeated.allFormatsInfo().size(), 2);
    EXPECT_EQ(repeated.infoForFull("x")->value("displayName"), QStringLiteral("B"));
}

TEST(ZVDocumentControllerFormatsTableTest, AMalformedTableFailsItsAssertionAndStaysEmpty)
{
    // Pairs a faulty text with the assertion message it must raise.
    struct Case {
        const char* what;
        QByteArray text;
        const char* message;
    };
    // One bad line spoils the whole table: the closing line feed leaves an empty last line without
    // three parts, and the good line before it is dropped too.
    const Case cases[] = {
        {"empty", "", "FIle formats info must be provided."},
        {"a final line feed", "A|||a|||AA\n", "Info need 3 parts."},
        {"four fields", "A|||a|||AA|||more", "Info need 3 parts."},
        {"two fields", "A|||a", "Info need 3 parts."},
    };
    for (const Case& item : cases) {
        // Made anew for each case, so the comparison also proves that exactly one assertion
        // failed.
        AssertionRecorder assertions;
        const auto table = ZVDocumentControllerFormatsTable::parse(item.text);
        EXPECT_EQ(assertions.messages, QStringList{QString::fromLatin1(item.message)}) << item.what;
        EXPECT_TRUE(table.allFormatsInfo().isEmpty()) << item.what;
    }
}

TEST(ZVDocumentControllerFormatsTableTest, TheShippedTableAgreesWithTheDocumentTypesAndTheFramework)
{
    RecordingDocumentController controller;
    const QVariantList all = controller._fFormats_allFormatsInfo();
    const QVariantList main = controller._fFormats_mainFormatsInfo();
    // Ten entries: seven main formats at 0 to 6, the separator at 7 and two further formats after
    // it.
    ASSERT_EQ(all.size(), 10);
    ASSERT_EQ(main.size(), 7);
    EXPECT_EQ(main.first().toMap(), (QVariantMap{{"displayName", "Zanvora Image"},
                                                 {"fullFormat", "com.zanvora.zvm"},
                                                 {"magickFormat", "ZVM"}}));
    EXPECT_EQ(all[7].toMap().value("fullFormat"), QStringLiteral("-"));
    EXPECT_EQ(controller._fFormats_infoForFull("com.zanvora-team.image.webp")->value("magickFormat"),
              QStringLiteral("WEBP"));

    // The formats used to check the main list: a main format whose magick name is missing here
    // fails the test.
    const QStringList frameworkSaves{"ZVM", "JPG", "PNG", "TIFF", "WEBP", "PSD", "PDF"};
    for (const QVariant& value : all) {
        const QVariantMap info = value.toMap();
        const QString full = info.value("fullFormat").toString();
        if (full == QLatin1String("-"))
            continue;
        const QString magick = info.value("magickFormat").toString();
        // The formats table and the document types are two separate sources, and they must give
        // the same magick name for the same full format.
        EXPECT_EQ(QString::fromLatin1(controller.magickTypeFromType(full, nullptr)), magick) << full.toStdString();
        EXPECT_TRUE(controller.hasMagickTypeForType(full)) << full.toStdString();
        EXPECT_FALSE(controller.allowedExtensionsForDocumentType(full).isEmpty()) << full.toStdString();
        if (main.contains(value)) {
            EXPECT_TRUE(frameworkSaves.contains(magick)) << magick.toStdString();
        }
    }
}

TEST(ZVDocumentControllerFormatsTableTest, AMissingResourceFailsTheFirstAssertion)
{
    const QString empty = zvtest::isolatedRoot() + QStringLiteral("/no-resources");
    QDir().mkpath(empty);
    // The search paths are shared by the whole process. They are put back after the block, once
    // the controller that read them is gone.
    platform::Bundle::mainBundle().setSearchPathsForTesting({empty});
    {
        AssertionRecorder assertions;
        // The table is read during construction, so the recorder has to be in place first.
        RecordingDocumentController controller;
        EXPECT_EQ(assertions.messages, QStringList{"FIle formats info must be provided."});
        EXPECT_TRUE(controller._fFormats_allFormatsInfo().isEmpty());
    }
    platform::Bundle::mainBundle().setSearchPathsForTesting({});
}

// Document types.

TEST(ZVDocumentControllerTypesTableTest, LookUpsFollowTheirEdgeCases)
{
    // The entries cover missing identifiers, a missing name, neither identifiers nor extensions,
    // and two entries that share an identifier.
    const ZVDocumentControllerTypesTable table({
        entry("TIFF file", {}, {"tif", "tiff"}),
        entry("JPEG file", {"public.jpeg"}, {"jpeg", "jpg"}),
        entry("Layered", {"com.zanvora.zvm"}, {"zvm"}),
        entry(nullptr, {"com.example.nameless"}, {"nls"}),
        entry("Bare", {}, {}),
        entry("First", {"com.example.shared"}, {"one"}),
        entry("Second", {"com.example.shared"}, {"two"}),
    });

    // No entry has this identifier. The string is returned because it already has a usable form,
    // so an answer does not prove the type is known.
    EXPECT_EQ(table.documentUTIforType("public.png"), QStringLiteral("public.png")) << "usable as it is";
    EXPECT_EQ(table.documentUTIforType("TIFF file"), QStringLiteral("tif")) << "no identifiers: first extension";
    EXPECT_EQ(table.documentUTIforType("JPEG file"), QStringLiteral("public.jpeg"));
    EXPECT_EQ(table.documentUTIforType("com.example.nameless"), QStringLiteral("com.example.nameless"));
    // With neither an identifier nor an extension to offer, the entry gives the same null string
    // as an unknown name.
    EXPECT_TRUE(table.documentUTIforType("Bare").isNull());
    EXPECT_TRUE(table.documentUTIforType("Unknown").isNull());

    // The magick name is the first extension in upper case: the list jpeg, jpg gives JPEG, whether
    // the entry is found by name or by identifier.
    EXPECT_EQ(table.magickTypeFromType("JPEG file"), QByteArray("JPEG"));
    EXPECT_EQ(table.magickTypeFromType("public.jpeg"), QByteArray("JPEG"));
    // JPG is the fallback when there is no entry or no extension. The answer alone cannot be told
    // from a real match, which is why hasMagickTypeForType exists beside it.
    EXPECT_EQ(table.magickTypeFromType("Unknown"), QByteArray("JPG"));
    EXPECT_EQ(table.magickTypeFromType("Bare"), QByteArray("JPG"));
    EXPECT_EQ(table.magickTypeFromType("com.example.shared"), QByteArray("TWO")) << "the later entry wins";
    EXPECT_TRUE(table.hasMagickTypeForType("TIFF file"));
    EXPECT_FALSE(table.hasMagickTypeForType("Bare"));
    EXPECT_FALSE(table.hasMagickTypeForType("Unknown"));

    // The identifiers follow the extensions in the result. An entry without identifiers, such as
    // TIFF, gives its extensions alone.
    EXPECT_EQ(table.allowedExtensionsForDocumentType("com.zanvora.zvm"), (QStringList{"zvm", "com.zanvora.zvm"}));
    EXPECT_EQ(table.allowedExtensionsForDocumentType("TIFF file"), (QStringList{"tif", "tiff"}));
    EXPECT_TRUE(table.allowedExtensionsForDocumentType("Unknown").isEmpty());

    EXPECT_FALSE(table.infoForTypeName("com.example.nameless")) << "a nameless entry has identifiers only";
    EXPECT_TRUE(table.infoForUTI("com.example.nameless"));
}

TEST(ZVDocumentControllerTypesTableTest, TheControllerAnswersFromTheApplicationsTypes)
{
    RecordingDocumentController controller;
    EXPECT_TRUE(ZVDocumentController::isStringUsableUTI("public.png"));
    EXPECT_TRUE(ZVDocumentController::isStringUsableUTI("com.zanvora-team.image.webp"));
    // Well formed but not accepted as usable, although documentUTIforType can still return it for
    // the type name PDF, as checked below.
    EXPECT_FALSE(ZVDocumentController::isStringUsableUTI("com.adobe.pdf"));
    EXPECT_FALSE(ZVDocumentController::isStringUsableUTI("PNG"));
    EXPECT_EQ(controller.documentUTIforType("TIFF"), QStringLiteral("public.tiff"));
    EXPECT_EQ(controller.documentUTIforType("PDF"), QStringLiteral("com.adobe.pdf"));
    // The application's own types give JPG for this name, where the made-up table in the previous
    // test gives JPEG. The unknown type below reaches JPG through the fallback.
    EXPECT_EQ(controller.magickTypeFromType("JPEG", nullptr), QByteArray("JPG"));
    EXPECT_EQ(controller.magickTypeFromType("public.tiff", nullptr), QByteArray("TIFF"));
    EXPECT_EQ(controller.magickTypeFromType("com.example.unknown", nullptr), QByteArray("JPG"));
    EXPECT_EQ(controller.defaultType(), QStringLiteral("ZVM"));

    struct Case {
        const char* type;
        const char* shown;
    };
    // Type names get their own shown names, and PNG is shown as it is. The full identifier yields
    // the formats table's display name, so ZVM and com.zanvora.zvm differ.
    const Case cases[] = {{"ZVM", "Zanvora"}, {"PSD", "Photoshop"}, {"PNG", "PNG"}, {"JP2", "JPEG-2000"},
                          {"PCDS", "Photo CD"}, {"com.zanvora.zvm", "Zanvora Image"}};
    for (const Case& item : cases)
        EXPECT_EQ(controller.displayNameForType(item.type), QString::fromLatin1(item.shown)) << item.type;
}

// Errors.

TEST(ZVDocumentControllerErrorsTest, TheProgramsErrorsShowTheirAlertOrNothing)
{
    const QString openMessage = QStringLiteral(
        "Couldn't open the file. It may be corrupt or a file format that Zanvora doesn't recognize.");
    const QVariantMap photo{{"_filePath", "/pictures/photo.psd"}};
    struct Case {
        QString domain;
        int code;
        QVariantMap userInfo;
        QString title;   // empty: nothing of ours is shown
        QString message;
    };
    // The title is the last part of _filePath, so /pictures/photo.psd gives photo.psd. Without a
    // path, or with "/" whose last part is empty, it falls back to "Could not open". Rows with an
    // empty title are errors that must pass in silence.
    const std::vector<Case> cases = {
        {"ZVFakeErrorDomain", 10004, {}, {}, {}},
        {"ZVFakeErrorDomain", 10201, {}, {}, {}},
        {"ZVOpenSaveErrorDomain", 10004, photo, {}, {}},
        {"ZVOpenSaveErrorDomain", 10001, photo, "photo.psd", openMessage},
        {"ZVOpenSaveErrorDomain", 10002, photo, "photo.psd", openMessage},
        {"ZVOpenSaveErrorDomain", 10002, {}, "Could not open", openMessage},
        {"ZVOpenSaveErrorDomain", 10003, {{"_filePath", "/"}}, "Could not open", openMessage},
        {"ZVPSDErrorDomain", 10104, {}, {}, {}},
        {"ZVPSDErrorDomain", 10105, {}, {}, {}},
        {"ZVPSDErrorDomain", 10101, photo, "photo.psd", openMessage},
        {"ZVPSDErrorDomain", 10103, {}, "Could not open", openMessage},
        {"IMMagickWandErrorDomain", 1, photo, "photo.psd", openMessage},
        {"ZVPDFErrorDomain", 10301, {}, "Could not save", "An unknown error occured while trying to save PDF."},
        {"ZVPDFErrorDomain", 10303, photo, "photo.psd", openMessage},
        {"ZVSaveErrorDomain", 10402, {}, "Could not save", "An unknown error occured while trying to save file."},
    };
    for (const Case& item : cases) {
        // A new controller and a new alert recorder for each row, so the alert counts start from
        // zero.
        RecordingDocumentController controller;
        PlatformAlerts platformAlerts;
        // The result is false whether an alert was shown or the error was passed over.
        EXPECT_FALSE(controller.presentError(platform::Error(item.domain, item.code, item.userInfo)));
        const std::string what = item.domain.toStdString() + " " + std::to_string(item.code);
        // None of these errors may reach the platform's alert, including those that show nothing.
        EXPECT_TRUE(platformAlerts.alerts.empty()) << what;
        if (item.title.isEmpty()) {
            EXPECT_TRUE(controller.alerts.empty()) << what;
            continue;
        }
        ASSERT_EQ(controller.alerts.size(), 1u) << what;
        EXPECT_EQ(controller.alerts[0].title, item.title) << what;
        EXPECT_EQ(controller.alerts[0].message, item.message) << what;
    }
}

TEST(ZVDocumentControllerErrorsTest, OtherErrorsGoToThePlatformsAlert)
{
    // Domain and code decide together: the first two errors have the program's domains with codes
    // it does not handle, and the third has a handled code, 10001, under a foreign domain.
    for (const platform::Error& error :
         {platform::Error::withDescription("ZVOpenSaveErrorDomain", 10010, "not implemented"),
          platform::Error::withDescription("ZVSaveErrorDomain", 1, "other save error"),
          platform::Error::withDescription("SomeDomain", 10001, "someone else's")}) {
        RecordingDocumentController controller;
        PlatformAlerts platformAlerts;
        EXPECT_FALSE(controller.presentError(error));
        EXPECT_TRUE(controller.alerts.empty());
        ASSERT_EQ(platformAlerts.alerts.size(), 1u);
        // The platform's alert shows the error's own description, not one of the program's fixed
        // texts.
        EXPECT_EQ(platformAlerts.alerts[0].messageText, error.localizedDescription());
    }
}

// The last-used folders.

TEST(ZVDocumentControllerFoldersTest, FoldersAreKeptAndStoredOrRemovedAtQuit)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // The defaults are shared by the process, so the test first sets the state it needs: no save
    // folder and a stored export folder.
    defaults.removeObjectForKey(ZVDocumentController::SaveAsLastUsedPathKey);
    defaults.setObject(QStringLiteral("/stored/export"), ZVDocumentController::ExportLastUsedPathKey);
    {
        RecordingDocumentController controller;
        EXPECT_TRUE(controller.saveAs_getGlobalLastUsedPath().isNull());
        EXPECT_EQ(controller.export_getGlobalLastUsedPath(), QStringLiteral("/stored/export"));
        controller.saveAs_setGlobalLastUsedPath(QStringLiteral("/saved"));
        // Setting the same folder twice must leave the value as it is.
        controller.saveAs_setGlobalLastUsedPath(QStringLiteral("/saved"));
        EXPECT_EQ(controller.saveAs_getGlobalLastUsedPath(), QStringLiteral("/saved"));
        controller.saveAs_export_saveValuesToUserDefaults();
    }
    EXPECT_EQ(defaults.stringForKey(ZVDocumentController::SaveAsLastUsedPathKey), QStringLiteral("/saved"));
    // The export folder was read but not changed, and saving keeps it instead of dropping it.
    EXPECT_EQ(defaults.stringForKey(ZVDocumentController::ExportLastUsedPathKey), QStringLiteral("/stored/export"));

    defaults.removeObjectForKey(ZVDocumentController::ExportLastUsedPathKey);
    {
        // A second controller starts from what the first one stored. It has a save folder and no
        // export folder, so it keeps one key and removes the other.
        RecordingDocumentController controller;
        controller.saveAs_export_saveValuesToUserDefaults();
    }
    EXPECT_FALSE(defaults.hasValueForKey(ZVDocumentController::ExportLastUsedPathKey))
        << "never set: the key is removed";
    EXPECT_TRUE(defaults.hasValueForKey(ZVDocumentController::SaveAsLastUsedPathKey));
    defaults.removeObjectForKey(ZVDocumentController::SaveAsLastUsedPathKey);
}

// Opening files.

class ZVDocumentControllerOpenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The recent list may still hold entries from an earlier controller, and the tests compare
        // it exactly.
        m_controller.clearRecentDocuments();
        // Named after the running test, so files made by one test do not show up in another.
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/open-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        IMMagickWandOpenSave::FileManagerCalls calls;
        // Takes the place of the real file reading. The lambda captures the fixture, so TearDown
        // must put the earlier calls back before the fixture is destroyed.
        calls.openFileAtURL = [this](ZVOS_FileManager&, ZVOS_OpenSaveDelegate& delegate,
                                     const QUrl& url) -> std::optional<platform::Error> {
            ++m_reads;
            // Noted during the read, because the gate is free again by the time the open call
            // returns.
            m_pdfDocumentDuringRead = m_controller.currentPDFDocument();
            // A file name that begins with "broken" selects the failing read.
            if (url.fileName().startsWith(QLatin1String("broken")))
                return ZVOS_openError(ZVOSDamagedImageError, {});
            // Three by two pixels of four bytes make 24 zeroed bytes, and the row length passed
            // below is 3 * 4 = 12.
            auto* pixels = static_cast<std::uint8_t*>(std::calloc(3 * 2 * 4, 1));
            return delegate.ZVOS_LoadImageWith_width(3, 2, 12, ZVOS_PixelsBuffer(pixels), {}, {}, false, false);
        };
        m_previousCalls = IMMagickWandOpenSave::setFileManagerCallsForTesting(std::move(calls));
    }
    void TearDown() override { IMMagickWandOpenSave::setFileManagerCallsForTesting(std::move(m_previousCalls)); }

    // Creates the file on the first call and returns the same URL on later ones. One byte of
    // content is enough, since the replaced read looks at the name alone.
    QUrl file(const QString& name) const
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile created(path);
        if (!created.exists() && created.open(QIODevice::WriteOnly))
            created.write("x");
        return QUrl::fromLocalFile(path);
    }

    // Types the name into the panel's file name field, as a person would,
    // and presses Open.
    void chooseInOpenPanelSoon(const QString& name)
    {
        // Queued before openDocument, which blocks in the panel's own loop, where the timer then
        // fires. A failed ASSERT_TRUE leaves the lambda and not the test.
        QTimer::singleShot(0, [this, name] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(panel);
            m_panelWasNonNative = panel->testOption(QFileDialog::DontUseNativeDialog);
            m_panelFilters = panel->nameFilters();
            // The bare name typed below is looked up in the panel's current folder, so that has to
            // be the test's own.
            panel->setDirectory(m_folder);
            // This is the object name of the field inside Qt's own dialog. A native panel would
            // have no such child, and the result would be null.
            panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            // QFileDialog makes accept protected. Calling it through QDialog is allowed and still
            // runs the QFileDialog version, since it is virtual.
            static_cast<QDialog*>(panel)->accept();
        });
    }

    // Null unless the controller holds exactly one document and that is a ZVDocument. The pointer
    // is borrowed from the controller's list, so it must not be used after the document closes.
    ZVDocument* onlyDocument() const
    {
        return m_controller.documents().size() == 1
            ? dynamic_cast<ZVDocument*>(m_controller.documents().front().get())
            : nullptr;
    }

    RecordingDocumentController m_controller;
    IMMagickWandOpenSave::FileManagerCalls m_previousCalls;
    QString m_folder;
    int m_reads = 0;
    // Compared with the opened document by address after the read.
    ZVDocument* m_pdfDocumentDuringRead = nullptr;
    bool m_panelWasNonNative = false;
    QStringList m_panelFilters;
};

TEST_F(ZVDocumentControllerOpenTest, TheOpenPanelAndTheRecentListLeadToADocument)
{
    // The fixture's controller must be the shared one, so that code asking for the shared
    // controller during the open reaches this object.
    ASSERT_EQ(ZVDocumentController::sharedDocumentController(), &m_controller);
    const QUrl url = file("photo.png");
    chooseInOpenPanelSoon(QStringLiteral("photo.png"));
    m_controller.openDocument();
    EXPECT_TRUE(m_panelWasNonNative) << "option views can sit inside";
    // A single filter carries all the patterns, so a person sees every readable format without
    // switching.
    ASSERT_EQ(m_panelFilters.size(), 1);
    for (const char* pattern : {"*.zvm", "*.jpg", "*.tiff", "*.webp", "*.psd", "*.pdf", "*.gif", "*.bmp"})
        EXPECT_TRUE(m_panelFilters[0].contains(QLatin1String(pattern))) << pattern;

    ZVDocument* document = onlyDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->fileURL(), url);
    EXPECT_EQ(document->fileType(), QStringLiteral("PNG"));
    EXPECT_EQ(document->magickWand().imageSize(), platform::Size(3, 2));
    EXPECT_EQ(m_pdfDocumentDuringRead, document) << "the reading document holds the PDF gate";
    // The gate was held during the read and has to be free again, or a later wait would find it
    // taken.
    EXPECT_EQ(m_controller.currentPDFDocument(), nullptr);
    EXPECT_EQ(m_controller.recentDocumentURLs(), QList<QUrl>{url});

    document->close();
    EXPECT_TRUE(m_controller.documents().empty());
    QMenu* recent = m_controller.recentDocumentsMenu();
    ASSERT_FALSE(recent->actions().isEmpty());
    recent->actions().first()->trigger();
    // Fetched again, because closing ended the first document and the old pointer no longer
    // counts.
    document = onlyDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->fileURL(), url);
    // The second open reads the file again instead of reusing the first result.
    EXPECT_EQ(m_reads, 2);
    EXPECT_TRUE(m_controller.alerts.empty());
}

TEST_F(ZVDocumentControllerOpenTest, WorkDeferredBeforeTheOpenPanelRunsAfterItNotInside)
{
    bool ran = false;
    // Queued before the panel opens. The panel runs a loop of its own, and the work must not slip
    // into that one.
    platform::RunLoop::performAtEndOfTurn(0, [&ran] { ran = true; });
    // The timer fires inside the panel's own loop, after it has waited once.
    std::optional<bool> ranWhileThePanelRan;
    // The optional tells three outcomes apart: empty if the timer did not fire, true if the work
    // ran inside the panel, and false as wanted.
    QTimer::singleShot(30, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        ranWhileThePanelRan = ran;
        // Closes the panel without a choice, which lets openDocument return and makes no document.
        panel->reject();
    });
    m_controller.openDocument();
    EXPECT_EQ(ranWhileThePanelRan, std::optional<bool>(false));
    EXPECT_TRUE(m_controller.documents().empty());
    // End-of-turn work runs when a loop is about to wait: one waiting turn.
    QEventLoop turn;
    QTimer::singleShot(20, &turn, &QEventLoop::quit);
    turn.exec();
    EXPECT_TRUE(ran);
}

TEST_F(ZVDocumentControllerOpenTest, AFileThatCannotBeReadShowsTheOpenAlertNamedAfterIt)
{
    // Called for its side effect: the file has to exist before its name is chosen in the panel.
    file("broken.tif");
    chooseInOpenPanelSoon(QStringLiteral("broken.tif"));
    m_controller.openDocument();
    EXPECT_TRUE(m_controller.documents().empty());
    // One alert titled with the file's name, while a failed open leaves neither a document nor a
    // recent entry.
    ASSERT_EQ(m_controller.alerts.size(), 1u);
    EXPECT_EQ(m_controller.alerts[0].title, QStringLiteral("broken.tif"));
    EXPECT_TRUE(m_controller.recentDocumentURLs().isEmpty());
}

TEST_F(ZVDocumentControllerOpenTest, TheControllerMakesTheApplicationsDocumentsAndServesThem)
{
    platform::Error error;
    const std::shared_ptr<platform::Document> untitled =
        m_controller.makeUntitledDocumentOfType(m_controller.defaultType(), &error);
    // Proves the type here, so the static casts below are sound.
    ASSERT_TRUE(dynamic_cast<ZVDocument*>(untitled.get()));
    EXPECT_EQ(untitled->fileType(), QStringLiteral("ZVM"));
    // The same object answers as the shared services, so code that knows that interface alone
    // reaches this controller.
    EXPECT_EQ(ZVDocumentControllerServices::shared(), &m_controller);

    // The gate is free: waiting returns at once.
    m_controller.ZVOSF_Open_PDF_wait();
    m_controller.setCurrentPDFDocument(static_cast<ZVDocument*>(untitled.get()));
    EXPECT_EQ(m_controller.currentPDFDocument(), untitled.get());
    // Frees the gate while the document still exists, so the controller is not left with a pointer
    // to a destroyed one.
    m_controller.setCurrentPDFDocument(nullptr);
    EXPECT_EQ(m_controller.currentPDFDocument(), nullptr);
}

} // namespace

}  // namespace ZVDocumentControllerTest
