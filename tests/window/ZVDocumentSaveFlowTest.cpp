// Save, Save As and Save To through the real sheets of a document window:
// the save-merged alert, the JPEG quality sheet, the save panel with its
// options and the progress sheet of a layered save.

#include "WindowTestSupport.h"

#include "../document/DocumentTestSupport.h"

#include "app/ZVDocumentController.h"
#include "app/ZVDocumentSavingSheets.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/ZVProgressView.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanel.h"
#include "document/ZVSavePanelController.h"
#include "document/ZVSaveProgressController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMRootLayer.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace ZVDocumentSaveFlowTest {

namespace {

using namespace windowtest;

// Shared ground for the save tests: each one works on a document whose file lies in a temporary
// folder, so whether a save wrote anything can be read from the disk. The tests press the buttons
// of the real sheets, while alerts are answered by the helper and never wait for a user.
class ZVDocumentSaveFlowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, and the panel options are installed before a test body can
        // make its document.
        WindowFixture::SetUp();
        installSavePanelOptions();
        ASSERT_TRUE(folder.isValid());
    }

    // A document read from a file of the type, with its window shown and
    // one change made.
    ZVDocument& openedDocument(const QString& fileName, const QString& type, int layers)
    {
        ZVDrawWindowController& controller = makeDocument({8, 8}, white.get());
        ZVDocument& document = *controller.zvDocument();
        // The count starts at 1 because the document already has its first layer: asking for 2
        // layers adds one sublayer, asking for 1 adds none.
        for (int layer = 1; layer < layers; ++layer)
            document.magickWand().rootLayer()->addSublayer(IMBitmapLayer::create());
        // Only the URL and type are set; no file is created here. A test that later finds a file
        // at this URL knows that a save put it there.
        document.setFileURL(QUrl::fromLocalFile(folder.filePath(fileName)));
        document.setFileType(type);
        // As reading the file does.
        document.saveAs_setLastUsedPath(folder.path(), true);
        controller.showWindow();
        // Marks the document edited, so that a later unedited state can only come from a save that
        // finished.
        document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
        return document;
    }

    static ZVDrawWindowController& windowControllerOf(ZVDocument& document)
    {
        // The cast is unchecked. It holds because the documents here come from makeDocument, which
        // pairs them with a ZVDrawWindowController.
        return *static_cast<ZVDrawWindowController*>(document.mainWindowController());
    }

    static void clickButton(QWidget* sheet, const char* title)
    {
        // Buttons are found by their visible title and the first match is clicked in its centre,
        // so the whole mouse path runs. A missing title records a failure but does not stop the
        // test.
        for (UmbraButton* button : sheet->findChildren<UmbraButton*>()) {
            if (button->title() == QString::fromUtf8(title)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return;
            }
        }
        ADD_FAILURE() << "no button " << title;
    }

    static void cancelPanel(ZVSavePanel& panel) { panel.reject(); }

    static bool fileExists(const QUrl& url) { return QFileInfo::exists(url.toLocalFile()); }

    // Held by the fixture because makeDocument is given only the raw pointer.
    ZVColor::Pointer white = ZVColor::colorWithRed(1, 1, 1, 1);
    QTemporaryDir folder;
    ZVDocumentController documentController;
    // Keeps a record of the alerts that were shown and answers them with the button index in its
    // answer field.
    documenttest::AlertAnswerer alerts;
};

TEST_F(ZVDocumentSaveFlowTest, TwoLayerPNGShowsTheMergedAlertAgainAfterCancelAndSaveAnywayMergesIntoTheFile)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.png"), QStringLiteral("public.png"), 2);
    // The alert is one widget that the window controller reuses, so this pointer serves for both
    // saves.
    QWidget* alert = windowControllerOf(document).saveMergedSheetWindow();

    document.saveDocument();
    ASSERT_TRUE(alert->isVisible());
    clickButton(alert, "Cancel");
    EXPECT_FALSE(alert->isVisible());
    // Cancelling must clear the flag that the alert was shown; with it still set, the next save
    // could take the question as already answered.
    EXPECT_FALSE(document.saveMerged_global_alertSheetWasPresented());
    EXPECT_FALSE(fileExists(document.fileURL()));

    document.saveDocument();
    ASSERT_TRUE(alert->isVisible());
    clickButton(alert, "Save Anyway");
    EXPECT_FALSE(alert->isVisible());
    ASSERT_TRUE(fileExists(document.fileURL()));
    // The file has the document's 8 by 8 size, which shows that a readable image was written and
    // not just an empty file.
    EXPECT_EQ(QImageReader(document.fileURL().toLocalFile()).size(), QSize(8, 8));
    EXPECT_FALSE(document.isDocumentEdited());
    // The permission to overwrite covers one save. Both flags are down again after the write, so a
    // later Save starts from a clean state.
    EXPECT_FALSE(document.saveMerged_global_allowedToOverwrite());
    EXPECT_FALSE(document.saveMerged_global_alertSheetWasPresented());
    EXPECT_EQ(savePanelOf(document), nullptr);
}

TEST_F(ZVDocumentSaveFlowTest, SaveAnywayOnATwoLayerJPEGAsksTheQualityAndWritesWithTheSlidersValue)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.jpg"), QStringLiteral("public.jpeg"), 2);
    ZVDrawWindowController& controller = windowControllerOf(document);

    document.saveDocument();
    // Save Anyway settles only the question of the layers. A JPEG still needs its quality, so the
    // second sheet opens and no file exists yet.
    clickButton(controller.saveMergedSheetWindow(), "Save Anyway");
    ASSERT_TRUE(controller.jpegSaveWindow()->isVisible());
    EXPECT_FALSE(fileExists(document.fileURL()));
    EXPECT_DOUBLE_EQ(controller.jpegSaveSlider()->doubleValue(), document.saveAs_JPEGqualityValue());

    // Reset goes back to the value the sheet opened with.
    const double opened = controller.jpegSaveSlider()->doubleValue();
    // 12 is a throwaway value that differs from the one the sheet opened with; without it, Reset
    // would have nothing to undo.
    controller.jpegSaveSlider()->setDoubleValue(12);
    clickButton(controller.jpegSaveWindow(), "Reset");
    EXPECT_DOUBLE_EQ(controller.jpegSaveSlider()->doubleValue(), opened);

    controller.jpegSaveSlider()->setDoubleValue(40);
    clickButton(controller.jpegSaveWindow(), "OK");
    EXPECT_FALSE(controller.jpegSaveWindow()->isVisible());
    ASSERT_TRUE(fileExists(document.fileURL()));
    EXPECT_FALSE(document.isDocumentEdited());
    // The accepted 40 ends up in two places: on the document, together with the mark that a
    // quality was chosen, and in the user defaults as the last quality used.
    EXPECT_TRUE(document.saveAs_JPEGqualitySaved());
    EXPECT_FLOAT_EQ(document.saveAs_JPEGqualityValue(), 40);
    EXPECT_FLOAT_EQ(platform::UserDefaults::standardUserDefaults().floatForKey(QStringLiteral("save_lastJpegQuality")),
                    40);
    EXPECT_FALSE(document.isDirectSave()); // the write took it
}

TEST_F(ZVDocumentSaveFlowTest, JPEGQualityIsAskedOnceThenAgainAfterSaveAs)
{
    // With a single layer there is nothing to merge, so Save goes straight to the quality sheet.
    ZVDocument& document = openedDocument(QStringLiteral("one.jpg"), QStringLiteral("public.jpeg"), 1);
    ZVDrawWindowController& controller = windowControllerOf(document);

    document.saveDocument();
    ASSERT_TRUE(controller.jpegSaveWindow()->isVisible());
    // Cancel does not count as a choice: nothing is written, and the next Save asks again.
    clickButton(controller.jpegSaveWindow(), "Cancel");
    EXPECT_FALSE(fileExists(document.fileURL()));

    document.saveDocument();
    ASSERT_TRUE(controller.jpegSaveWindow()->isVisible());
    clickButton(controller.jpegSaveWindow(), "OK");
    ASSERT_TRUE(fileExists(document.fileURL()));

    // Chosen: the next Save writes at once.
    document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    // The document is marked edited again first, so the unedited state checked below proves that
    // this save really wrote.
    document.saveDocument();
    EXPECT_FALSE(controller.jpegSaveWindow()->isVisible());
    EXPECT_FALSE(document.isDocumentEdited());

    // Save As forgets the choice, even when its panel is cancelled.
    document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    // The choice is dropped when Save As starts, not when it succeeds. That is why cancelling the
    // panel still leads to a new question at the next Save.
    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    cancelPanel(*panel);
    document.saveDocument();
    EXPECT_TRUE(controller.jpegSaveWindow()->isVisible());
    // Closes the sheet so that it is not left open when the fixture is taken down.
    clickButton(controller.jpegSaveWindow(), "Cancel");
}

TEST_F(ZVDocumentSaveFlowTest, FormatsThatCannotHoldTheDocumentGoToTheSavePanel)
{
    // Each row reaches the panel for its own reason. The two-layer GIF does not get the merged
    // alert that a two-layer PNG gets, PDF and BMP go there even with one layer, and the last row
    // differs from the plain two-layer PNG case only in its created-new flag.
    struct Case {
        const char* what;
        const char* fileName;
        const char* type;
        int layers;
        bool createdNewOnOpen;
    };
    const Case cases[] = {
        {"two-layer GIF", "two.gif", "com.compuserve.gif", 2, false},
        {"one-layer PDF", "one.pdf", "com.adobe.pdf", 1, false},
        {"one-layer BMP, not writable", "one.bmp", "com.microsoft.bmp", 1, false},
        {"two-layer PNG made new on open", "new.png", "public.png", 2, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // Each pass makes a document of its own, so no flag or panel carries over from the
        // previous format.
        ZVDocument& document = openedDocument(QString::fromUtf8(item.fileName), QString::fromUtf8(item.type), item.layers);
        document.setIsCreatedNewOnOpen(item.createdNewOnOpen);
        document.saveDocument();
        EXPECT_FALSE(windowControllerOf(document).saveMergedSheetWindow()->isVisible());
        ZVSavePanel* panel = savePanelOf(document);
        ASSERT_NE(panel, nullptr);
        // The panel opens on the layered format whatever type the document had, with the bare
        // extension first and the type identifier second.
        EXPECT_EQ(panel->allowedFileTypes(), QStringList({"zvm", "com.zanvora.zvm"}));
        cancelPanel(*panel);
        EXPECT_EQ(savePanelOf(document), nullptr);
        // Going to the panel and cancelling it saves nothing, so the change is still pending.
        EXPECT_TRUE(document.isDocumentEdited());
    }
}

TEST_F(ZVDocumentSaveFlowTest, TheAlertsSaveAsOpensThePanelAndSavingThereMakesALayeredDocument)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.png"), QStringLiteral("public.png"), 2);
    document.saveDocument();
    clickButton(windowControllerOf(document).saveMergedSheetWindow(), "Save As...");
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    // Leaving the alert through Save As clears its flag just as Cancel does.
    EXPECT_FALSE(document.saveMerged_global_alertSheetWasPresented());

    // The name is typed without an extension and the panel's format supplies it: "layered" becomes
    // layered.zvm. The document moves to that file and type, and two.png is never written.
    saveFromPanel(*panel, QStringLiteral("layered"));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("layered.zvm"))));
    EXPECT_EQ(document.fileType(), ZVDocument::layeredFormatUTI);
    EXPECT_TRUE(fileExists(document.fileURL()));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(fileExists(QUrl::fromLocalFile(folder.filePath(QStringLiteral("two.png")))));
}

TEST_F(ZVDocumentSaveFlowTest, ACopyRunsAsSaveToAndIsRefusedOverTheWorkingFile)
{
    ZVDocument& document = openedDocument(QStringLiteral("work.png"), QStringLiteral("public.png"), 1);
    const QUrl workingFile = document.fileURL();
    auto* options = static_cast<ZVSavePanelController*>(document.savepanelController());

    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->accessoryView(), options->saveAsAccessoryView());
    // The checkbox is clicked instead of being set, so that its action runs and switches the
    // options over to making a copy.
    QTest::mouseClick(options->saveAsCopyCheckbox(), Qt::LeftButton, {},
                      options->saveAsCopyCheckbox()->rect().center());
    ASSERT_TRUE(options->_saveAs_savingAsCopy());
    UmbraPopUpButton* formats = options->saveAsCopyPopup();
    formats->selectItemAtIndex(2); // PNG
    // Selecting an item by index does not by itself tell the options about it. Sending the action
    // is what changes the panel's allowed types to PNG.
    formats->sendAction();
    EXPECT_EQ(panel->allowedFileTypes(), QStringList({"png", "public.png"}));

    // Over the document's own file: refused, the panel stays.
    saveFromPanel(*panel, QStringLiteral("work.png"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("Can't save a copy over the current working file."));
    EXPECT_EQ(alerts.alerts[0].informativeText,
              QStringLiteral("Can't save a copy in public.png format to the file \"work.png\" since it is the "
                             "current working file. Please select another file to save to."));
    EXPECT_TRUE(panel->isVisible());

    saveFromPanel(*panel, QStringLiteral("copy.png"));
    EXPECT_EQ(savePanelOf(document), nullptr);
    EXPECT_TRUE(fileExists(QUrl::fromLocalFile(folder.filePath(QStringLiteral("copy.png")))));
    // A copy leaves the document as it was: same URL, same type and still edited, because the
    // working file has not received the changes.
    EXPECT_EQ(document.fileURL(), workingFile);
    EXPECT_EQ(document.fileType(), QStringLiteral("public.png"));
    EXPECT_TRUE(document.isDocumentEdited());
    // The options forget the document's URL once the panel is done.
    EXPECT_TRUE(options->currentDocumentURL().isEmpty());
}

// Records what the Export side of the options is told.
class RecordingSavePanelController : public ZVSavePanelController {
public:
    // Adds one entry for each panel that ends, in order: true after a save, false after a cancel.
    // The base class version is not called.
    void export_DidFinishProcessAndSaved(bool saved) override { finished.push_back(saved); }
    std::vector<bool> finished;
};

TEST_F(ZVDocumentSaveFlowTest, CancellingThePanelTellsTheOptionsTheSaveDidNotFinish)
{
    // The test keeps its own share of the options object, so it can still read the recorded
    // results after the document has finished with it.
    auto options = std::make_shared<RecordingSavePanelController>();
    // Setting an empty set hands back the current one. That lets the test replace a single factory
    // and put the other collaborators back unchanged.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    collaborators.makeSavePanelController = [options](ZVDocument&) { return options; };
    ZVDocument::setCollaborators(std::move(collaborators));
    ZVDocument& document = openedDocument(QStringLiteral("one.png"), QStringLiteral("public.png"), 1);

    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    // While the panel is open the options point at the document and its URL. The pointer is raw,
    // so it has to be cleared when the panel ends, by a cancel as well as by a save.
    EXPECT_EQ(options->lastDocument(), &document);
    EXPECT_EQ(options->currentDocumentURL(), document.fileURL());
    cancelPanel(*panel);
    EXPECT_EQ(options->finished, std::vector<bool>({false}));
    EXPECT_EQ(options->lastDocument(), nullptr);

    document.saveDocumentAs();
    saveFromPanel(*savePanelOf(document), QStringLiteral("saved"));
    // The second run adds its true after the earlier false, so each panel reported exactly once.
    EXPECT_EQ(options->finished, std::vector<bool>({false, true}));
}

TEST_F(ZVDocumentSaveFlowTest, ThroughTheApplicationsSheetsThePanelAndTheProgressAttachToTheWindow)
{
    ZVApplication& application = *ZVApplication::sharedApplication();
    ZVDocumentSheets sheets;
    // Adapts the application's callback, which also passes an int, to the document's, which takes
    // only the sheet. The check matters because calling an empty std::function throws.
    sheets.beginSheet = [&application](QWidget* sheet, QWidget* window, std::function<void(QWidget*)> didEnd) {
        application.beginSheet(sheet, window, [didEnd](QWidget* ended, int) {
            if (didEnd)
                didEnd(ended);
        });
    };
    sheets.endSheet = [&application](QWidget* sheet) { application.endSheet(sheet); };
    addDocumentSavingSheets(sheets, application);
    // Installs the new sheets and keeps the previous ones in a single step. The destructor puts
    // them back even when a failed ASSERT returns early, so other tests do not run with these
    // hooks.
    struct Restore {
        ZVDocumentSheets previous;
        ~Restore() { ZVDocumentSheets::setShared(std::move(previous)); }
    } restore{ZVDocumentSheets::setShared(sheets)};

    ZVDocument& document = openedDocument(QStringLiteral("one.png"), QStringLiteral("public.png"), 1);
    QWidget* window = document.mainWindowController()->window();
    auto* options = static_cast<ZVSavePanelController*>(document.savepanelController());
    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(application.attachedSheet(window), panel);
    EXPECT_EQ(options->lastDocument(), &document);
    cancelPanel(*panel);
    EXPECT_EQ(application.attachedSheet(window), nullptr);
    EXPECT_EQ(options->lastDocument(), nullptr);

    QWidget* attachedDuringWrite = nullptr;
    documenttest::FakeFileManager files;
    // Stands in for the real write. It notes the attached sheet from inside the write, since the
    // progress sheet is gone again by the time the save returns. Returning nullopt means success.
    files.writer = [&](ZVOS_OpenSaveDelegate&, const QUrl&, const QString&, const char*)
        -> std::optional<platform::Error> {
        attachedDuringWrite = application.attachedSheet(window);
        return std::nullopt;
    };
    document.saveDocumentAs();
    saveFromPanel(*savePanelOf(document), QStringLiteral("layered"));
    ASSERT_NE(document.saveProgressController(), nullptr);
    EXPECT_EQ(attachedDuringWrite, document.saveProgressController()->saveWindow());
    // The progress sheet must be detached after the write, or the window would stay blocked.
    EXPECT_EQ(application.attachedSheet(window), nullptr);
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(ZVDocumentSaveFlowTest, ALayeredSaveShowsTheProgressSheetAndRedrawsItsBarAtEachReport)
{
    ZVDocument& document = openedDocument(QStringLiteral("layers.zvm"), ZVDocument::layeredFormatUTI, 2);
    QWidget* window = document.mainWindowController()->window();
    documenttest::EventCounter keys(window, QEvent::KeyPress);

    // A snapshot taken right after each progress report, because the sheet and its bar cannot be
    // looked at once the save has returned.
    struct Seen {
        bool sheetVisible;
        double barValue;
        int paints;
    };
    std::vector<Seen> seen;
    // Created inside the writer, where the progress view is first at hand, so paints from before
    // the first report are not counted. It is declared out here so that the count outlives the
    // call.
    std::unique_ptr<documenttest::EventCounter> paints;
    documenttest::FakeFileManager files;
    files.writer = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&, const QString&, const char*)
        -> std::optional<platform::Error> {
        ZVSaveProgressController* progress = document.saveProgressController();
        paints = std::make_unique<documenttest::EventCounter>(progress->progressView(), QEvent::Paint);
        // Input that arrives during the write waits for the event loop.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        // The bar keeps two decimals. 10 draws once, 41.234 becomes 41.23 and draws again, 41.2349
        // also becomes 41.23 and draws nothing, and 100 draws a third time: paint counts 1, 2, 2,
        // 3.
        for (float report : {10.0f, 41.234f, 41.2349f, 100.0f}) {
            delegate.fileManager(nullptr, report);
            seen.push_back({progress->saveWindow()->isVisible(), progress->progressView()->doubleValue(),
                            paints->count});
        }
        // The bar is repainted without handing out queued input. A key handled in the middle of
        // the write could change the document while it is being saved.
        EXPECT_EQ(keys.count, 0);
        return std::nullopt;
    };

    document.saveDocument();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].sheetVisible);
    EXPECT_DOUBLE_EQ(seen[0].barValue, 10.0f);
    EXPECT_EQ(seen[0].paints, 1);
    EXPECT_FLOAT_EQ(float(seen[1].barValue), 41.23f);
    EXPECT_EQ(seen[1].paints, 2);
    EXPECT_EQ(seen[2].paints, 2); // the same two decimals: no redraw
    EXPECT_DOUBLE_EQ(seen[3].barValue, 100);
    EXPECT_EQ(seen[3].paints, 3);
    EXPECT_FALSE(document.saveProgressController()->saveWindow()->isVisible());
    EXPECT_FALSE(document.isDocumentEdited());
    // Now the queue is run, and the key posted during the write arrives: it was delayed, not lost.
    QCoreApplication::processEvents();
    EXPECT_EQ(keys.count, 1);
}

TEST_F(ZVDocumentSaveFlowTest, AFailedSaveLeavesTheDocumentEditedAndShowsWhy)
{
    ZVDocument& document = openedDocument(QStringLiteral("layers.zvm"), ZVDocument::layeredFormatUTI, 1);
    documenttest::FakeFileManager files;
    // Fails every write with an error whose text the test can look for in the alert.
    files.writer = [](ZVOS_OpenSaveDelegate&, const QUrl&, const QString&, const char*) -> std::optional<platform::Error> {
        return platform::Error::withDescription(QStringLiteral("TestDomain"), 7,
                                                QStringLiteral("The disk is full."));
    };
    bool answered = false;
    // Starts as true, the opposite of what is expected, so the false checked below must have come
    // from the callback.
    bool answer = true;
    document.saveDocumentWithDelegate(
        [&](ZVDocument*, bool didSave, void*) {
            answered = true;
            answer = didSave;
        },
        nullptr);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(document.isDocumentEdited());
    // The progress sheet has to go away on failure too, and its flag is cleared so that the next
    // save starts fresh.
    EXPECT_FALSE(document.saveProgressController()->saveWindow()->isVisible());
    EXPECT_FALSE(document.saveProgressSheetWasShowed());
    ASSERT_FALSE(alerts.alerts.empty());
    // The reason may stand in either text of the alert; the test only asks that the user can read
    // it.
    EXPECT_TRUE(alerts.alerts.back().messageText.contains(QStringLiteral("The disk is full."))
                || alerts.alerts.back().informativeText.contains(QStringLiteral("The disk is full.")));
}

} // namespace

namespace {

// Qt keeps the "[*]" placeholder for the modified mark in the title string, so it is removed
// before titles are compared.
QString titleOf(ZVDocument& document)
{
    QString title = document.mainWindowController()->window()->windowTitle();
    title.remove(QStringLiteral("[*]"));
    return title;
}

// Runs on the same fixture and adds a look at the recent list, which the fixture's document
// controller keeps.
class ZVDocumentSaveAsTest : public ZVDocumentSaveFlowTest {
protected:
    bool isRecent(const QString& path) const
    {
        return documentController.recentDocumentURLs().contains(QUrl::fromLocalFile(path));
    }
};

TEST_F(ZVDocumentSaveAsTest, ATypedFolderIsKeptWithTheChosenFormatsExtension)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.png"), QStringLiteral("public.png"), 1);
    QTemporaryDir other;
    // The folder must exist beforehand, since the panel refuses a path whose folder is missing.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    // The panel is on the layered format, so a typed .png is replaced and not kept: "sub/name.png"
    // gives sub/name.zvm below the document's folder. The second entry is an absolute path, so the
    // folder shown plays no part in it.
    const struct {
        QString typed;
        QString written;
    } cases[] = {
        // Relative to the folder shown, the document's own first.
        {QStringLiteral("sub/name.png"), folder.filePath(QStringLiteral("sub/name.zvm"))},
        {other.filePath(QStringLiteral("outcopy.png")), other.filePath(QStringLiteral("outcopy.zvm"))},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.typed.toStdString());
        document.saveDocumentAs();
        ZVSavePanel* panel = savePanelOf(document);
        ASSERT_NE(panel, nullptr);
        saveFromPanel(*panel, item.typed);
        EXPECT_EQ(savePanelOf(document), nullptr);
        EXPECT_TRUE(QFileInfo::exists(item.written));
        EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(item.written));
        EXPECT_EQ(document.fileType(), ZVDocument::layeredFormatUTI);
    }
    // If the folder part of a typed name were dropped, the files would turn up here in the
    // document's own folder.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("outcopy.zvm"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("name.zvm"))));
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(ZVDocumentSaveAsTest, AFolderThatDoesNotExistIsRefusedInThePanelAndNothingIsWritten)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.png"), QStringLiteral("public.png"), 1);
    const QUrl before = document.fileURL();
    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    saveFromPanel(*panel, folder.filePath(QStringLiteral("missing/picture.png")));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    // The alert names the file that would have been written: the typed picture.png already carries
    // the layered extension.
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("The file \u201cpicture.zvm\u201d couldn\u2019t be saved."));
    EXPECT_TRUE(alerts.alerts[0].informativeText.contains(QStringLiteral("doesn\u2019t exist")));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
    // Hidden files are listed as well, so a temporary file left behind would show. Even two.png is
    // absent, because the document was never saved.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    cancelPanel(*panel);
    EXPECT_EQ(document.fileURL(), before);
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(ZVDocumentSaveAsTest, SaveAsMovesTheTitleTheFileAndTheRecentListButACopyDoesNot)
{
    ZVDocument& document = openedDocument(QStringLiteral("two.png"), QStringLiteral("public.png"), 1);
    // The fixture sets the URL directly, so the title is brought in line with it before it serves
    // as the starting point.
    windowControllerOf(document).synchronizeWindowTitleWithDocumentName();
    ASSERT_EQ(titleOf(document), QStringLiteral("two.png"));
    auto* options = static_cast<ZVSavePanelController*>(document.savepanelController());

    document.saveDocumentAs();
    QTest::mouseClick(options->saveAsCopyCheckbox(), Qt::LeftButton, {},
                      options->saveAsCopyCheckbox()->rect().center());
    options->saveAsCopyPopup()->selectItemAtIndex(2); // PNG
    options->saveAsCopyPopup()->sendAction();
    saveFromPanel(*savePanelOf(document), QStringLiteral("copy.png"));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("copy.png"))));
    EXPECT_EQ(titleOf(document), QStringLiteral("two.png"));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("two.png"))));
    EXPECT_EQ(document.fileType(), QStringLiteral("public.png"));
    EXPECT_FALSE(isRecent(folder.filePath(QStringLiteral("copy.png"))));

    document.saveDocumentAs();
    // The copy checkbox is not touched this time and the save still runs as a plain Save As, so
    // the copy choice from the previous panel does not carry over.
    saveFromPanel(*savePanelOf(document), QStringLiteral("second"));
    const QString second = folder.filePath(QStringLiteral("second.zvm"));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(second));
    EXPECT_EQ(document.fileType(), ZVDocument::layeredFormatUTI);
    // URL, type, display name, title and recent list must all move together, or the window would
    // name one file while Save wrote to another.
    EXPECT_EQ(document.displayName(), QStringLiteral("second.zvm"));
    EXPECT_EQ(titleOf(document), QStringLiteral("second.zvm"));
    EXPECT_TRUE(isRecent(second));
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(ZVDocumentSaveAsTest, TheTypeFilterListsExtensionsAloneForEveryFormat)
{
    ZVDocument& document = openedDocument(QStringLiteral("one.png"), QStringLiteral("public.png"), 1);
    auto* options = static_cast<ZVSavePanelController*>(document.savepanelController());
    document.saveDocumentAs();
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters(), QStringList({"*.zvm"}));
    // The type identifier stays with the allowed types for the name rule.
    EXPECT_EQ(panel->allowedFileTypes(), QStringList({"zvm", "com.zanvora.zvm"}));

    QTest::mouseClick(options->saveAsCopyCheckbox(), Qt::LeftButton, {},
                      options->saveAsCopyCheckbox()->rect().center());
    UmbraPopUpButton* formats = options->saveAsCopyPopup();
    // The test picks index 2 further down, so at least three formats are needed.
    ASSERT_GT(formats->numberOfItems(), 2);
    for (int index = 0; index < formats->numberOfItems(); ++index) {
        formats->selectItemAtIndex(index);
        formats->sendAction();
        SCOPED_TRACE(panel->nameFilters().join(QLatin1Char('|')).toStdString());
        ASSERT_EQ(panel->nameFilters().size(), 1);
        const QStringList patterns = panel->nameFilters().first().split(QLatin1Char(' '));
        // Builds the filter from the allowed types: entries with a dot are type identifiers and
        // are left out. From "png" and "public.png" only "*.png" remains.
        QStringList expected;
        for (const QString& entry : panel->allowedFileTypes())
            if (!entry.contains(QLatin1Char('.')))
                expected.append(QStringLiteral("*.") + entry);
        EXPECT_EQ(patterns, expected);
        // Each format must bring at least one plain extension, otherwise its filter would have no
        // pattern to match files with.
        EXPECT_FALSE(expected.isEmpty());
    }
    formats->selectItemAtIndex(2);
    formats->sendAction();
    EXPECT_EQ(panel->nameFilters(), QStringList({"*.png"}));
    cancelPanel(*panel);
}

TEST_F(ZVDocumentSaveAsTest, SavingOverASixteenBitFileAsksFirstWithSaveAsOffered)
{
    ZVDocument& document = openedDocument(QStringLiteral("deep.png"), QStringLiteral("public.png"), 1);
    QImage deep(4, 3, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(40000, 1000, 20000, 65535));
    // Puts a real 16-bit file at the document's URL. There is only one layer, so the alert below
    // can come only from the bit depth.
    ASSERT_TRUE(deep.save(document.fileURL().toLocalFile(), "PNG"));
    const QByteArray original = [&] {
        QFile file(document.fileURL().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A PNG starts with an 8-byte signature, then 4 bytes of chunk length, 4 of chunk type, 4 of
    // width and 4 of height. That makes 24 bytes, so the bit depth is the byte at index 24.
    ASSERT_EQ(original.at(24), 16); // the header's bit depth
    platform::Error error;
    // Reading the file is what tells the document its depth; setting the URL and type alone does
    // not.
    ASSERT_TRUE(document.readFromURL(document.fileURL(), QStringLiteral("public.png"), &error));
    EXPECT_EQ(document.fileBitsPerChannel(), 16);
    document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    QWidget* alert = windowControllerOf(document).saveMergedSheetWindow();
    // Reads the file afresh at each call. If it cannot be opened the result is empty, so the
    // comparison with the original bytes fails instead of passing by accident.
    const auto fileBytes = [&] {
        QFile file(document.fileURL().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    document.saveDocument();
    ASSERT_TRUE(alert->isVisible());
    QStringList texts;
    for (QLabel* label : alert->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("\u201cdeep.png\u201d has 16 bits per channel; saving it here keeps 8.")))
        << texts.join(QLatin1Char('|')).toStdString();
    clickButton(alert, "Cancel");
    EXPECT_EQ(fileBytes(), original);

    document.saveDocument();
    clickButton(alert, "Save As...");
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    cancelPanel(*panel);
    // Neither leaving the alert nor cancelling the panel it opened may touch the file, so its
    // bytes are compared after both.
    EXPECT_EQ(fileBytes(), original);

    document.saveDocument();
    ASSERT_TRUE(alert->isVisible());
    clickButton(alert, "Save Anyway");
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(fileBytes().at(24), 8);
    // The document's depth follows what was written. If it stayed at 16, the alert would come back
    // at each save of a file that has only 8 bits left.
    EXPECT_EQ(document.fileBitsPerChannel(), 8);

    // The file is 8 bits now: the next Save writes at once.
    document.zanvoraUpdateChangeCount(ZVDocumentUndo::kChangeDone);
    document.saveDocument();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(ZVDocumentSaveAsTest, SavingOverAFileThatCannotBeWrittenOffersSaveAsAndReplacesNothing)
{
    ZVDocument& document = openedDocument(QStringLiteral("locked.png"), QStringLiteral("public.png"), 1);
    const QString path = document.fileURL().toLocalFile();
    {
        // The inner block closes the file, which flushes its four bytes, before the permissions
        // are changed.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // The answer is an index into the alert's buttons, where Save As... is 0 and Cancel is 1.
    alerts.answer = 1; // Cancel
    document.saveDocument();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Save As...", "Cancel"}));
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("The file \u201clocked.png\u201d couldn\u2019t be saved."));
    // The explanation is the system's own text for EACCES, so the test asks strerror for it
    // instead of spelling it out, and it matches in other languages too.
    EXPECT_EQ(alerts.alerts[0].informativeText, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(savePanelOf(document), nullptr);
    EXPECT_TRUE(document.isDocumentEdited());

    alerts.answer = 0; // Save As...
    document.saveDocument();
    ASSERT_EQ(alerts.alerts.size(), 2u);
    ZVSavePanel* panel = savePanelOf(document);
    ASSERT_NE(panel, nullptr);
    cancelPanel(*panel);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old content and the read-only permissions are both checked, because a save that swapped
    // in a new file could get round the permissions of the old one.
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    // No temporary file is left next to the locked one, hidden or not.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"locked.png"}));
}

} // namespace

}  // namespace ZVDocumentSaveFlowTest
