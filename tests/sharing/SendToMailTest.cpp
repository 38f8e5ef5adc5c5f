// Send To Mail: the sizes of its files, one file a size per send, the
// sentence, the saved size, and the hand-over to xdg-email (a fake one first
// on PATH records what it receives), reached from the real File menu too.

#include "SendToTestSupport.h"

#include "../model/SelectionTestSupport.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraTextField.h"
#include "platform/LocalizedString.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace SendToMailTest {

namespace {

using sendtotest::readJPEGHeaderOfFile;

// Builds the expected sentence from the same localized template, so comparisons hold in whatever
// language the tests run. The size goes in after the lookup, because the lookup key contains the
// placeholder itself.
QString infoText(const QString& fileSize)
{
    return ZVLocalizedString("Send the image (###FILE_SIZE###) in an email message.")
        .replace(QStringLiteral("###FILE_SIZE###"), fileSize);
}

// An xdg-email first on PATH: it writes each argument it gets, NUL-ended,
// to a file, then exits with its code, or waits while the hold file exists.
class FakeMailProgram {
public:
    // The script and the hold file are in place before PATH changes, so the first lookup of
    // xdg-email already finds a complete program. The defaults give a mail program that succeeds
    // at once.
    explicit FakeMailProgram(int exitCode = 0, bool holds = false)
    {
        // Quoting "$@" keeps each argument whole, spaces and line breaks included, and NUL is the
        // one byte an argument can't contain, so it separates them without doubt. The script sets
        // its own PATH so that sleep is found whatever the test did to PATH. The arguments are
        // written before the wait loop, so they can be read while the program is still held.
        // QString's arg fills in only numbered markers, which leaves %s for printf.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "PATH=/usr/bin:/bin\n"
                                              "printf '%s\\0' \"$@\" > '%1'\n"
                                              "while [ -e '%2' ]; do sleep 0.05; done\n"
                                              "exit %3\n")
                                   .arg(argumentsPath(), holdPath())
                                   .arg(exitCode);
        QFile file(m_folder.filePath("xdg-email"));
        file.open(QIODevice::WriteOnly);
        file.write(script.toUtf8());
        file.close();
        // Without the execute bit, a search of PATH would pass over this file and go on to a real
        // xdg-email further along.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The loop in the script ends as soon as this file is missing, so it must exist before the
        // program is started.
        if (holds) {
            QFile hold(holdPath());
            hold.open(QIODevice::WriteOnly);
        }
        // The old value is kept as raw bytes and put back unchanged. The rest of PATH stays behind
        // the fake's folder, so other programs can still be found.
        m_previousPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_folder.path()) + ":" + m_previousPath);
    }
    ~FakeMailProgram()
    {
        // A fake still waiting must be let go here: its loop watches a file in m_folder, and that
        // folder is deleted only after this body, when the members are destroyed.
        release();
        qputenv("PATH", m_previousPath);
    }
    // The waiting fake ends.
    void release() { QFile::remove(holdPath()); }
    QString argumentsPath() const { return m_folder.filePath("arguments"); }
    QString holdPath() const { return m_folder.filePath("hold"); }
    // The arguments file is the script's first output, so its presence shows a start even when the
    // program hasn't ended yet.
    bool ran() const { return QFileInfo::exists(argumentsPath()); }
    QStringList arguments() const
    {
        QFile file(argumentsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Every argument ends with NUL, so the split leaves one empty piece after the last: "a",
        // NUL, "b", NUL gives "a", "b" and "". That piece is removed, while an argument that is
        // really empty stays in the list.
        QStringList list = QString::fromUtf8(file.readAll()).split(QChar(0));
        list.removeLast();
        return list;
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_previousPath;
};

// PATH with no xdg-email on it.
class NoMailProgram {
public:
    // An empty folder becomes the whole of PATH, so no program can be found by its bare name until
    // the destructor puts the old value back.
    NoMailProgram() : m_previousPath(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_empty.path())); }
    ~NoMailProgram() { qputenv("PATH", m_previousPath); }

private:
    QTemporaryDir m_empty;
    QByteArray m_previousPath;
};

// A selection model whose floating content, when committed, paints the
// layer below it in a colour of its own.
class FloatingSelection : public selectiontest::StandInSelectionServices {
public:
    // The model is only borrowed. It has to be set before the floating content is committed, since
    // the commit paints through this pointer.
    void setMagickWand(IMMagickWand* model) override { m_model = model; }
    void endSelectionContentMove() override
    {
        ++commits;
        // The front layer has to be a bitmap layer, as the cast result is used directly.
        auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(m_model->layers().front());
        ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        const imagelib::BufferDescription pixels = buffer->bufferDescription();
        for (std::size_t y = 0; y < pixels.height; ++y) {
            for (std::size_t x = 0; x < pixels.width; ++x) {
                // A pixel takes four bytes, and row() gives the start of the line, so any padding
                // between lines is left to the buffer. At x = 3 the pixel starts 12 bytes into its
                // row.
                std::uint8_t* pixel = pixels.row(y) + x * 4;
                pixel[0] = 0;   // blue
                pixel[1] = 200; // green
                pixel[2] = 0;   // red
                pixel[3] = 255;
            }
        }
        // The bytes were changed directly in the buffer, so the holder has to be told that its
        // contents differ.
        layer->layerPixelsHolder()->setImageBufferDirty(true);
    }
    int commits = 0;

private:
    IMMagickWand* m_model = nullptr;
};

// Shared set-up for the mail tests. The hand-over wait is static and outlives a controller, so it
// is set to the same value before and after each test, and a test that shortens it doesn't affect
// the next.
class SendToMailTest : public sendtotest::SendToFixture {
protected:
    void SetUp() override
    {
        sendtotest::SendToFixture::SetUp();
        ZVSendToController::setHandOverWaitForTesting(5000);
    }
    void TearDown() override
    {
        ZVSendToController::setHandOverWaitForTesting(5000);
        sendtotest::SendToFixture::TearDown();
    }

    // The Mail sheet open on a new document's window.
    ZVDocument& openMail(ZVSendToController& controller, platform::Size size)
    {
        ZVDocument& document = makeColouredDocument(size);
        controller.runForTag(ZVSendToController::Mail, &document);
        return document;
    }
    // The selection comes first because the action is passed no tag and has to find the chosen
    // size in the popup.
    static void chooseSize(ZVSendToController& controller, int tag)
    {
        controller.mailSheet().sizePopup->selectItemWithTag(tag);
        controller.mail_action_sizeChanged();
    }
    // Returns -100 when nothing is selected. That lies outside the size tags 0 to 3, so an empty
    // selection can't pass for a real size.
    static int selectedSize(ZVSendToController& controller)
    {
        const ZVMenuItem* item = controller.mailSheet().sizePopup->popUpCell()->selectedItem();
        return item ? item->tag : -100;
    }
    static QString sentence(ZVSendToController& controller) { return controller.mailSheet().infoField->stringValue(); }
};

// The first three sizes limit the longest side to 320, 640 and 1280, and the fourth keeps the
// document's own size. For 2000 x 1500, Small is 320 wide and 1500 * 320 / 2000 = 240 high; the
// upright document swaps the two. A 300 x 200 document is already under the smallest limit and is
// never enlarged.
TEST_F(SendToMailTest, EachSizeHasItsLongestSide)
{
    // The first index of sizes is the popup tag, the second picks width or height.
    const struct {
        platform::Size document;
        int sizes[4][2];
    } cases[] = {
        {{2000, 1500}, {{320, 240}, {640, 480}, {1280, 960}, {2000, 1500}}},
        {{1500, 2000}, {{240, 320}, {480, 640}, {960, 1280}, {1500, 2000}}},
        {{300, 200}, {{300, 200}, {300, 200}, {300, 200}, {300, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.document.width << "x" << c.document.height);
        ZVSendToController controller;
        ZVDocument& document = makeColouredDocument(c.document);
        // Resolution and units are set before the send starts, as the files are expected to carry
        // them in their headers.
        document.magickWand().setImageResolution({150, 150});
        document.magickWand().setImageUnits(1);
        controller.runForTag(ZVSendToController::Mail, &document);
        for (int tag = 0; tag < 4; ++tag) {
            chooseSize(controller, tag);
            const std::optional<sendtotest::JPEGHeader> header = readJPEGHeaderOfFile(controller.mail_filePathForSize(tag));
            // This must stop the test on failure, because the header is dereferenced right after.
            ASSERT_TRUE(header) << tag;
            EXPECT_EQ(header->width, c.sizes[tag][0]) << tag;
            EXPECT_EQ(header->height, c.sizes[tag][1]) << tag;
            // Only the resolution goes with the file, and the render's profile.
            EXPECT_EQ(header->densityUnit, 1);
            EXPECT_EQ(header->xDensity, 150);
            EXPECT_EQ(header->yDensity, 150);
            EXPECT_EQ(header->iccProfile, ci::ColorSpace::genericRGB().iccProfile());
        }
        EXPECT_EQ(QFileInfo(controller.mail_filePathForSize(0)).fileName(), "small_image.jpg");
        EXPECT_EQ(QFileInfo(controller.mail_filePathForSize(3)).fileName(), "original_image.jpg");
        // A tag outside 0 to 3 falls back to the original size's file.
        EXPECT_EQ(QFileInfo(controller.mail_filePathForSize(9)).fileName(), "original_image.jpg");
        // Four files were written, yet the document was rendered once: each size is made from the
        // same rendered image.
        EXPECT_EQ(controller.renderCount(), 1);
        EXPECT_FALSE(controller.canRunTag(ZVSendToController::Mail)) << "one send at a time";
        controller.mail_action_cancel();
        EXPECT_TRUE(controller.canRunTag(ZVSendToController::Mail));
    }
}

TEST_F(SendToMailTest, EachSizeIsWrittenOncePerSendAndTheSentenceShowsItsSize)
{
    ZVSendToController controller;
    openMail(controller, {2000, 1500});
    // Opening the sheet already writes the file for the selected size, which is why Medium counts
    // among the files at the end.
    ASSERT_EQ(selectedSize(controller), 1) << "Medium without a saved size";
    chooseSize(controller, 2);
    const QString large = controller.mail_filePathForSize(2);
    ASSERT_TRUE(QFileInfo(large).isFile());
    const std::uint64_t largeSize = controller.mailFileSize(2);
    ASSERT_GT(largeSize, 0u);
    EXPECT_EQ(sentence(controller), infoText(ZVSendToController::sizeStringFromValue(float(largeSize))));

    chooseSize(controller, 0);
    EXPECT_EQ(sentence(controller), infoText(ZVSendToController::sizeStringFromValue(float(controller.mailFileSize(0)))));
    // The first Large is written again over nothing: same file, same size shown.
    QFile::resize(large, 10);
    // The time is read after the file was cut to 10 bytes, so the cut itself doesn't count as a
    // change. Writing the file again would bring back its full length and fail the next checks.
    const QDateTime written = QFileInfo(large).lastModified();
    chooseSize(controller, 2);
    EXPECT_EQ(QFileInfo(large).size(), 10);
    EXPECT_EQ(QFileInfo(large).lastModified(), written);
    // The sentence still shows the size from the first write, not the 10 bytes now on disk, so the
    // size is remembered per tag.
    EXPECT_EQ(sentence(controller), infoText(ZVSendToController::sizeStringFromValue(float(largeSize))));
    // Medium (opened with), Large and Small.
    EXPECT_EQ(QDir(controller.tempFolder()).entryList(QDir::Files).size(), 3);
    controller.mail_action_cancel();
}

TEST_F(SendToMailTest, TheSentenceShowsDashesWithoutAFile)
{
    ZVSendToController controller;
    // The failure has to be in place before the sheet opens, since opening already encodes the
    // Medium file.
    ZVSendToController::setFailureInjectionForTesting([](ZVSendToController::Step step) {
        return step == ZVSendToController::Step::Encoding;
    });
    // The failure is reported on stderr; capturing it keeps an expected message out of the test
    // output.
    testing::internal::CaptureStderr();
    openMail(controller, {400, 300});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sentence(controller), infoText("---"));
    EXPECT_EQ(controller.mailFileSize(1), 0u);
    EXPECT_FALSE(QFileInfo::exists(controller.mail_filePathForSize(1)));
    controller.mail_action_cancel();
}

// Each case makes one step fail and looks for that step's own message. The document is large
// enough for Medium to be a real reduction, from 2000 to 640 on the longest side, so the two
// scaling steps have work to do.
TEST_F(SendToMailTest, TheMailFilesReportTheirFailedSteps)
{
    const struct {
        ZVSendToController::Step step;
        const char* report;
    } cases[] = {
        {ZVSendToController::Step::MergedHolder, "Could not create rendered holder."},
        {ZVSendToController::Step::MergedPixels, "Could not create rendered data provider"},
        {ZVSendToController::Step::MergedImage, "Could not create rendered image."},
        {ZVSendToController::Step::ScaleBuffer, "Resize context is nil."},
        {ZVSendToController::Step::ScaledImage, "Resized image is nil."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        ZVSendToController controller;
        // The hook refers to the loop's current case, so it is cleared before the iteration ends.
        ZVSendToController::setFailureInjectionForTesting([&](ZVSendToController::Step step) { return step == c.step; });
        testing::internal::CaptureStderr();
        openMail(controller, {2000, 1500});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.report), std::string::npos) << log;
        EXPECT_EQ(sentence(controller), infoText("---"));
        controller.mail_action_cancel();
        ZVSendToController::setFailureInjectionForTesting({});
    }
}

TEST_F(SendToMailTest, FloatingContentIsCommittedBeforeTheImageIsMade)
{
    auto selection = std::make_shared<FloatingSelection>();
    // The factories are replaced before the document is created and put back once the sheet is
    // open. The test shares ownership of the selection object, so it can still read the commit
    // count afterwards.
    IMMagickWand::Collaborators previous = IMMagickWand::setCollaborators(
        {.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
         .makeSelectionController = [selection] { return selection; }});
    ZVSendToController controller;
    openMail(controller, {200, 100});
    IMMagickWand::setCollaborators(previous);
    EXPECT_EQ(selection->commits, 1);
    // At 200 x 100 the document is below Medium's limit and keeps its size, so (100, 50) is the
    // centre.
    const QImage file(controller.mail_filePathForSize(1));
    ASSERT_FALSE(file.isNull());
    const QColor centre = file.pixelColor(100, 50);
    // JPEG is lossy, so the painted green may come back slightly changed; 3 levels either way are
    // accepted.
    EXPECT_NEAR(centre.green(), 200, 3);
    EXPECT_NEAR(centre.red(), 0, 3);
    controller.mail_action_cancel();
}

// Tags 0 and 3 are the ends of the valid range and are kept, while 7 and -1 fall outside it. The
// text "large" would convert to the number 0, so selecting Medium shows that it isn't taken for
// Small.
TEST_F(SendToMailTest, ASavedSizeOutsideTheTagsSelectsMedium)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const struct {
        QVariant saved;
        int selected;
    } cases[] = {{7, 1}, {-1, 1}, {QStringLiteral("large"), 1}, {0, 0}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.toString().toStdString());
        defaults.setObject(c.saved, ZVSendToController::MailSizeDefaultsKey);
        ZVSendToController controller;
        openMail(controller, {100, 100});
        EXPECT_EQ(selectedSize(controller), c.selected);
        // The file exists without a size being chosen by hand, so the sheet wrote the size it
        // actually selected.
        EXPECT_TRUE(QFileInfo(controller.mail_filePathForSize(c.selected)).isFile());
        controller.mail_action_cancel();
    }
}

TEST_F(SendToMailTest, ComposeHandsTheFileAndTheNameOverUnchangedAndSavesTheSize)
{
    FakeMailProgram fake;
    ZVSendToController controller;
    ZVDrawWindowController& window = makeDocument({800, 600});
    // Quotes, a backslash, a line break and shell syntax would all be altered or acted on if the
    // name passed through a shell, so an exact match shows it travels as one plain argument.
    const QString name = QStringLiteral("Say \"cheese\" \\ 'now'\n$(rm -rf ~) `x` ; done");
    window.window()->setWindowTitle(name);
    // Confirms that the document's name follows the window title, which the expected subject and
    // body rely on.
    ASSERT_EQ(window.zvDocument()->getDocumentName(), name);
    controller.runForTag(ZVSendToController::Mail, window.zvDocument());
    chooseSize(controller, 0);
    // The path is taken before composing, because the controller forgets its temporary folder once
    // the hand-over succeeds.
    const QString path = controller.mail_filePathForSize(0);
    controller.mail_action_compose();

    EXPECT_TRUE(alerts.empty()) << alerts.front().toStdString();
    // The body is the name between two line breaks, and the list must match in order and count.
    EXPECT_EQ(fake.arguments(), (QStringList{"--subject", name, "--body", "\n" + name + "\n", "--attach", path}));
    EXPECT_FALSE(controller.mailSheet().window->isVisible());
    EXPECT_EQ(controller.documentToUse(), nullptr);
    EXPECT_TRUE(controller.tempFolder().isEmpty());
    EXPECT_FALSE(controller.hasRenderedImage());
    EXPECT_TRUE(QFileInfo(path).isFile()) << "the mail program reads it later";
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().objectForKey(ZVSendToController::MailSizeDefaultsKey).toInt(), 0);
    // After a successful hand-over the controller leaves the folder behind for the mail program,
    // so the test removes it.
    QDir(QFileInfo(path).path()).removeRecursively();
}

// The saved size starts at 3 and the popup is moved to 0, so finding 3 at the end shows that
// choosing a size alone saves nothing.
TEST_F(SendToMailTest, CancelHandsNothingOverAndKeepsTheSavedSize)
{
    FakeMailProgram fake;
    platform::UserDefaults::standardUserDefaults().setInteger(3, ZVSendToController::MailSizeDefaultsKey);
    ZVSendToController controller;
    openMail(controller, {300, 200});
    chooseSize(controller, 0);
    controller.mail_action_cancel();
    EXPECT_FALSE(fake.ran());
    EXPECT_EQ(controller.documentToUse(), nullptr);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(ZVSendToController::MailSizeDefaultsKey), 3);
}

TEST_F(SendToMailTest, AFailedSendShowsItsReasonAndHandsNothingOver)
{
    enum class Failure { NoProgram, ExitCode, Encoding };
    const struct {
        Failure failure;
        const char* reason;
    } cases[] = {
        {Failure::NoProgram, "The program xdg-email was not found; it comes with xdg-utils."},
        {Failure::ExitCode, "The program xdg-email ended with code 3."},
        {Failure::Encoding, "The image could not be encoded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        alerts.clear();
        // One of the two is filled for each case. Both restore PATH when the iteration ends, so
        // the next case starts from the real one.
        std::optional<FakeMailProgram> fake;
        std::optional<NoMailProgram> none;
        if (c.failure == Failure::NoProgram)
            none.emplace();
        else
            fake.emplace(c.failure == Failure::ExitCode ? 3 : 0);
        if (c.failure == Failure::Encoding) {
            ZVSendToController::setFailureInjectionForTesting([](ZVSendToController::Step step) {
                return step == ZVSendToController::Step::Encoding;
            });
        }
        // With no saved value to begin with, any value found after the failed send must have come
        // from that send.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVSendToController::MailSizeDefaultsKey);
        ZVSendToController controller;
        testing::internal::CaptureStderr();
        openMail(controller, {300, 200});
        chooseSize(controller, 2);
        controller.mail_action_compose();
        testing::internal::GetCapturedStderr();
        // Kept until after composing, so that neither opening, nor the size change, nor the
        // hand-over can encode a file in the Encoding case.
        ZVSendToController::setFailureInjectionForTesting({});

        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(alerts.front().contains(ZVLocalizedString(c.reason))) << alerts.front().toStdString();
        // The fake exists here because only the missing-program case goes without one.
        if (c.failure == Failure::Encoding)
            EXPECT_FALSE(fake->ran()) << "no file, no hand-over";
        EXPECT_EQ(controller.documentToUse(), nullptr);
        EXPECT_TRUE(controller.tempFolder().isEmpty());
        EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().hasValueForKey(ZVSendToController::MailSizeDefaultsKey));
    }
}

// The fake writes its arguments and then waits on the hold file, so composing has to return while
// the program is still running. The shorter wait, 300 in place of 5000, keeps the test quick.
TEST_F(SendToMailTest, AMailProgramThatKeepsRunningCountsAsHandedOver)
{
    FakeMailProgram fake(0, true);
    ZVSendToController::setHandOverWaitForTesting(300);
    ZVSendToController controller;
    ZVDocument& document = openMail(controller, {300, 200});
    // Fetched before composing, as the controller lets go of the document once the send is over.
    auto* window = static_cast<ZVDrawWindowController*>(document.mainWindowController());
    controller.mail_action_compose();
    EXPECT_TRUE(fake.ran());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(controller.documentToUse(), nullptr);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(ZVSendToController::MailSizeDefaultsKey), 1);
    // Passes both when no progress sheet was ever made and when one exists but is hidden.
    EXPECT_FALSE(window->progressSheet() && window->progressSheet()->isVisible());
    fake.release();
}

TEST_F(SendToMailTest, HelpAsksForTheMailPage)
{
    ZVSendToController controller;
    openMail(controller, {50, 50});
    controller.mailSheet().helpButton->performClick();
    // The whole list is compared, so a second help request would fail too.
    EXPECT_EQ(helpTags, std::vector<int>{10313});
    controller.mail_action_cancel();
}

TEST_F(SendToMailTest, TheFileMenusMailItemIsEnabledOnlyWithADocumentWindowAndOpensTheSheet)
{
    sendtotest::InstalledMainMenu installed;
    ZVMainMenu& menu = *installed.menu;
    QMenu* sendTo = installed.sendTo();
    ASSERT_NE(sendTo, nullptr);
    // value(0) gives null for an empty menu, where indexing would be out of range.
    QAction* mail = sendTo->actions().value(0);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(ZVMainMenu::tagOfItem(mail), 0);
    EXPECT_EQ(mail->text(), ZVLocalizedString("Mail..."));
    QAction* sendToItem = menu.itemWithTag(ZVMainMenu::SendToTag);
    ASSERT_NE(sendToItem, nullptr);
    // It follows Import in the File menu.
    const QList<QAction*> file = menu.submenuWithTag(2000)->actions();
    EXPECT_EQ(file.indexOf(sendToItem), file.indexOf(menu.itemWithTag(2009)) + 1);

    // Validation is called by hand, and again once a window is open, because the enabled state is
    // only as fresh as the last validation.
    menu.validateMenu(sendTo);
    EXPECT_FALSE(mail->isEnabled()) << "no document window";
    EXPECT_FALSE(menu.validateItem(sendToItem));

    ZVDocumentController documents;
    ZVDrawWindowController& controller = showActiveDocumentWindow(documents);
    ZVDocument& document = *controller.zvDocument();
    menu.validateMenu(sendTo);
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_TRUE(menu.validateItem(sendToItem));
    // The photo libraries' tags stay off under Send To.
    EXPECT_FALSE(controller.validateMenuItem(1, ZVMainMenu::SendToTag));
    EXPECT_FALSE(controller.validateMenuItem(5, ZVMainMenu::SendToTag));
    EXPECT_FALSE(controller.validateMenuItem(3, ZVMainMenu::SendToTag));

    // The item's tag alone isn't enough: 0 is Mail only together with the Send To parent tag.
    EXPECT_TRUE(menu.performItemWithTag(0, ZVMainMenu::SendToTag));
    // The cast reaches the mail sheet and document, and its null check also shows that performing
    // the item created a controller of the right type.
    auto* sendToController = dynamic_cast<ZVSendToController*>(controller.sendToController());
    ASSERT_NE(sendToController, nullptr);
    EXPECT_EQ(sendToController->documentToUse(), &document);
    EXPECT_TRUE(sendToController->mailSheet().window->isVisible());
    EXPECT_EQ(sendToController, controller.sendToController()) << "kept";
    // The send is ended before its window closes, so the controller no longer holds a document
    // that is about to go away.
    sendToController->mail_action_cancel();
    closeDocumentWindow(documents, controller);
}

} // namespace

}  // namespace SendToMailTest
