// File > Import over the libraries' real paths: libgphoto2's directory camera
// on a "disk:" port over a folder of pictures, and SANE's test backend
// enabled by a private configuration folder.
#include "../window/WindowTestSupport.h"
#include "app/ZVApplicationDelegate.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraPopUpButton.h"
#include "platform/Log.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVCaptureFileNames.h"
#include "sharing/ZVImageCaptureController.h"

#include <png.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace ZVImageCaptureControllerTest {

namespace {

// Simulated clicks drive the import window, and the tests check the files written and the
// documents opened. The ImageCaptureTest fixture gives SANE a private configuration, creates a
// ZVImageCaptureController and at the end closes it and drains its operation queue. Device calls
// must stay off the main thread, so tests wait for view state with qWaitFor, which keeps the event
// loop running meanwhile. This counter goes up for each assertion message about the main thread,
// and TearDown expects zero; it is atomic because an assertion may fire on another thread. Two
// plain tests cover file names without a window.
std::atomic<int> mainThreadDeviceCalls = 0;

// What the scanner sent, read independently of the import window.
struct ReferenceFrame {
    int width = 0;
    int height = 0;
    bool colour = false;
    // One byte per sample with no row padding: three bytes a pixel when colour is set, one when it
    // is not.
    QByteArray samples;
};

// Scans with the reference program (ZV_SANE_REFERENCE_SCAN), apart from the
// editor's helper.
ReferenceFrame scanReference(const QVariantMap& options)
{
    ReferenceFrame frame;
    QStringList arguments;
    for (auto it = options.begin(); it != options.end(); ++it)
        arguments << QStringLiteral("%1=%2").arg(it.key(), it.value().toString());
    QProcess process;
    process.start(QStringLiteral(ZV_SANE_REFERENCE_SCAN), arguments);
    // A failed run records a test failure and returns the empty frame. Its width of 0 is what the
    // caller checks before comparing anything.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return frame;
    }
    const QByteArray output = process.readAllStandardOutput();
    // The output is one text line, width, height and a colour flag, followed by raw samples; "80
    // 50 1" would announce a colour frame of 80 by 50. Only the first newline ends the header,
    // since a sample may have the same byte value.
    const qsizetype newline = output.indexOf('\n');
    const QList<QByteArray> header = output.left(newline).split(' ');
    if (newline < 0 || header.size() != 3) {
        ADD_FAILURE() << "malformed reference frame";
        return frame;
    }
    frame.width = header[0].toInt();
    frame.height = header[1].toInt();
    frame.colour = header[2] == "1";
    frame.samples = output.mid(newline + 1);
    return frame;
}

// The PNG as libpng reads it, as red, green, blue.
QByteArray readPNG(const QString& path, int* width, int* height)
{
    // libpng's simplified reader requires a zeroed structure with the version filled in before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, QFile::encodeName(path).constData()))
        return {};
    // The format has to be set before PNG_IMAGE_SIZE is used, because the size depends on it: a
    // 4x3 picture in RGB needs 4 * 3 * 3 = 36 bytes. The zero row stride passed below means rows
    // without padding.
    image.format = PNG_FORMAT_RGB;
    QByteArray pixels(qsizetype(PNG_IMAGE_SIZE(image)), '\0');
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    // The sizes are written only on success. After a failure the caller's zeros remain and its
    // comparison with the reference size fails.
    return pixels;
}

QStringList filesIn(const QString& folder)
{
    // Hidden and system files are listed too, so a temporary file left behind under a dotted name
    // would also break the exact comparisons in the tests.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void writePicture(const QString& path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // A fatal assertion in a helper like this one returns from the helper only; the test that
    // called it carries on, though it is marked as failed.
    ASSERT_TRUE(image.save(path, "PNG"));
}

class ImageCaptureTest : public windowtest::OpenedDocumentsFixture {
protected:
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        // The base fixture may skip the test. SetUp then ends before capture exists, and TearDown
        // takes the null pointer as the sign that there is nothing to undo.
        if (IsSkipped())
            return;
        ASSERT_TRUE(cameraFolder.isValid() && downloads.isValid() && saneConfiguration().isValid());
        useScanners(true);
        ZVScannerDevice::setHostProgramForTesting(QStringLiteral(ZV_SANE_HOST));
        // The limit is static, so a value set by an earlier test that stopped halfway would
        // otherwise still apply here.
        ZVScannerDevice::setTimeLimitForTesting(ZVScannerDevice::DefaultTimeLimit);

        mainThreadDeviceCalls = 0;
        // While installed, this handler only counts messages that mention the main thread and
        // drops the rest. The previous handler is kept so that TearDown can put it back.
        previousHandler = platform::setAssertionHandler([](const char*, int, const QString& message) {
            if (message.contains(QLatin1String("main thread")))
                ++mainThreadDeviceCalls;
        });
        application = &zvtest::app();
        previousDelegate = application->delegate();
        application->setDelegate(&delegate);
        capture = std::make_unique<ZVImageCaptureController>();
    }

    void TearDown() override
    {
        if (capture) {
            capture->performClose();
            // Shutdown is a device call and so goes through the queue. Waiting for the queue
            // before the reset keeps the controller alive until its last operation has run, and
            // only then is the counter final.
            capture->operationQueue().addOperation([] { ZVScannerDevice::shutdown(); });
            capture->operationQueue().waitUntilAllOperationsAreFinished();
            capture.reset();
            EXPECT_EQ(mainThreadDeviceCalls.load(), 0);
            platform::setAssertionHandler(previousHandler);
            application->setDelegate(previousDelegate);
        }
        // This stands outside the condition because the list of additional cameras is static and
        // would otherwise reach the next test.
        ZVCameraDevice::setAdditionalCamerasForTesting({});
        OpenedDocumentsFixture::TearDown();
    }

    // SANE finds its configuration folder once per process (the helper's,
    // which inherits it) and reads the backends list at each start: the next
    // start lists the test backend's two scanners, or none.
    static QTemporaryDir& saneConfiguration()
    {
        // Both statics are initialised once, in this order, so the variable names a folder that
        // already exists and that stays until the process exits.
        static QTemporaryDir folder;
        static const bool set = qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
        Q_UNUSED(set);
        return folder;
    }
    static void useScanners(bool enabled)
    {
        // Truncating replaces the whole backends list. A helper that is already running does not
        // notice; it has to be shut down before the change counts.
        QFile dll(saneConfiguration().filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dll.write(enabled ? "test\n" : "");
    }

    void addDirectoryCamera()
    {
        // The port is the folder's path behind "disk:", which makes libgphoto2 treat the folder as
        // a camera.
        ZVCameraDevice::setAdditionalCamerasForTesting(
            {{ZVCaptureDeviceInfo::Camera, QStringLiteral("Card"), QStringLiteral("Directory Browse"),
              QStringLiteral("disk:") + cameraFolder.path()}});
    }

    void showAndWaitForDevices()
    {
        capture->showImport();
        ASSERT_TRUE(capture->imageCaptureWindow());
        // The listing arrives asynchronously, so the window may be up before any device is known.
        // An empty result also counts as listed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture->deviceBrowser()->hasListedDevices(); }, 10000));
    }

    int indexOfDevice(int type, const QString& model = {})
    {
        // The first match wins, an empty model accepts any device of the type, and -1 means there
        // is none.
        const auto& devices = capture->deviceBrowser()->devices();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].type == type && (model.isEmpty() || devices[i].model == model))
                return int(i);
        }
        return -1;
    }

    void selectCamera()
    {
        const int index = indexOfDevice(ZVCaptureDeviceInfo::Camera);
        ASSERT_GE(index, 0);
        capture->deviceBrowser()->selectDeviceAtIndex(index);
        // Selecting only starts the work. Returning before the pictures are listed would let a
        // test count an empty list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture->cameraView()->hasListedPictures(); }, 10000));
    }

    void selectScanner()
    {
        // The test backend offers two scanners, so the type alone would not settle which one is
        // meant.
        const int index = indexOfDevice(ZVCaptureDeviceInfo::Scanner, QStringLiteral("test:0"));
        ASSERT_GE(index, 0);
        capture->deviceBrowser()->selectDeviceAtIndex(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture->scannerView()->isReady(); }, 10000))
            << capture->scannerView()->statusText().toStdString();
    }

    std::size_t openedCount() const { return controller.documents().size(); }
    // The documents keep the controller's order; the scan test relies on the newest being last.
    std::vector<std::shared_ptr<ZVDocument>> openedDocuments() const
    {
        std::vector<std::shared_ptr<ZVDocument>> list;
        for (const auto& document : controller.documents())
            list.push_back(std::dynamic_pointer_cast<ZVDocument>(document));
        return list;
    }
    static QString sizeOf(ZVDocument& document)
    {
        const platform::Size size = document.magickWand().imageSize();
        return QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    }

    void waitForQueue() { capture->operationQueue().waitUntilAllOperationsAreFinished(); }

    static void click(UmbraButton* button)
    {
        // findChild gives null when no button has the requested name, and this check turns that
        // into a failure instead of a crash in the click.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    QTemporaryDir cameraFolder;
    QTemporaryDir downloads;
    ZVApplicationDelegate delegate;
    ZVApplication* application = nullptr;
    ZVApplication::Delegate* previousDelegate = nullptr;
    platform::AssertionHandler previousHandler;
    // Owned here but reset in TearDown, while the delegate and the two folders declared above
    // still exist.
    std::unique_ptr<ZVImageCaptureController> capture;
};

TEST_F(ImageCaptureTest, PagesFollowTheDevicesAndTheSelection)
{
    // SetUp has enabled the scanners, so the list is emptied before the window first asks for
    // devices.
    useScanners(false);
    showAndWaitForDevices();
    EXPECT_TRUE(capture->deviceBrowser()->devices().empty());
    EXPECT_EQ(capture->selectedTabIdentifier(), ZVImageCaptureController::NoConnectedPage);
    capture->performClose();
    // The helper reads the backends list only when it starts. Without this shutdown the scanners
    // enabled below would stay invisible.
    capture->operationQueue().addOperation([] { ZVScannerDevice::shutdown(); });
    waitForQueue();

    useScanners(true);
    writePicture(cameraFolder.filePath(QStringLiteral("a.png")), Qt::red, {4, 3});
    addDirectoryCamera();
    showAndWaitForDevices();
    // One directory camera and the test backend's two scanners make three.
    EXPECT_EQ(capture->deviceBrowser()->devices().size(), 3u);
    EXPECT_EQ(capture->selectedTabIdentifier(), ZVImageCaptureController::NoSelectedPage);

    selectCamera();
    EXPECT_EQ(capture->selectedTabIdentifier(), ZVImageCaptureController::CameraPage);
    EXPECT_TRUE(capture->cameraView()->cameraDevice());
    // A view holds its device only while its page is selected. Each switch in this test checks
    // that the page left behind has let go, and the camera's picture list is emptied as well.
    EXPECT_FALSE(capture->scannerView()->scannerDevice());

    selectScanner();
    EXPECT_EQ(capture->selectedTabIdentifier(), ZVImageCaptureController::ScannerPage);
    EXPECT_TRUE(capture->scannerView()->scannerDevice());
    EXPECT_FALSE(capture->cameraView()->cameraDevice());
    EXPECT_EQ(capture->cameraView()->picturesList()->count(), 0);

    selectCamera();
    EXPECT_EQ(capture->selectedTabIdentifier(), ZVImageCaptureController::CameraPage);
    EXPECT_FALSE(capture->scannerView()->scannerDevice());
}

TEST_F(ImageCaptureTest, DirectoryCameraDownloadsEachPictureAsItsOwnDocument)
{
    writePicture(cameraFolder.filePath(QStringLiteral("a.png")), Qt::red, {4, 3});
    writePicture(cameraFolder.filePath(QStringLiteral("b.png")), Qt::blue, {5, 2});
    // A file of the same name is already in the downloads folder, so the camera's a.png must be
    // saved under another name.
    QFile old(downloads.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the person's own file");
    old.close();
    addDirectoryCamera();
    showAndWaitForDevices();
    selectCamera();

    ZVCameraDeviceView* view = capture->cameraView();
    view->setDownloadsFolder(downloads.path());
    QListWidget* pictures = view->picturesList();
    ASSERT_EQ(pictures->count(), 2);
    // Draining the queue and then running the event loop once gives any preview work the chance to
    // finish, so the absence of thumbnails and downloads below is not just a matter of looking too
    // early.
    waitForQueue();
    QTest::qWait(0);
    QStringList names;
    for (int row = 0; row < pictures->count(); ++row) {
        names << pictures->item(row)->text();
        // The directory camera gives no previews: placeholders, and nothing downloaded for them.
        EXPECT_FALSE(pictures->item(row)->data(ZVCameraDeviceView::HasThumbnailRole).toBool());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(filesIn(downloads.path()), QStringList{QStringLiteral("a.png")});

    pictures->selectAll();
    click(view->findChild<UmbraButton*>(QStringLiteral("downloadSelected")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount() == 2; }, 10000)) << view->statusText().toStdString();
    // The documents can be open before the view has finished, so both conditions are awaited
    // before the folder is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isBusy(); }, 10000));
    EXPECT_EQ(filesIn(downloads.path()),
              (QStringList{QStringLiteral("a 2.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));
    // The file is opened again from disk to show that its content, not merely its name, has
    // survived.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the person's own file"));
    old.close();
    const auto opened = openedDocuments();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0]->mainWindowController()->window(), opened[1]->mainWindowController()->window());
    QStringList sizes;
    for (const auto& document : opened)
        sizes << sizeOf(*document);
    // Sorting makes the check independent of the order in which the two downloads opened.
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("4x3"), QStringLiteral("5x2")}));

    click(view->findChild<UmbraButton*>(QStringLiteral("downloadAll")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount() == 4; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isBusy(); }, 10000));
    // Three files were there, and downloading both pictures again adds two under new names instead
    // of overwriting: 3 + 2 = 5.
    EXPECT_EQ(filesIn(downloads.path()).size(), 5);
    EXPECT_TRUE(capture->imageCaptureWindow());
}

TEST(ImageCaptureFileNames, ReportedNamesStayInsideTheFolder)
{
    // A leading dot, separators and control characters become "-", while later dots stay: in
    // "../x.jpg" the first dot and the slash change, which gives "-.-x.jpg". A name that is empty
    // or only spaces becomes "Picture".
    const struct {
        const char* reported;
        const char* safe;
    } cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"}, {"../x.jpg", "-.-x.jpg"}, {"..", "-."},        {".", "-"},
        {".hidden.png", "-hidden.png"},   {"a/b\\c.png", "a-b-c.png"}, {"a\nb\x01.png", "a-b-.png"},
        {"", "Picture"},                  {"   ", "Picture"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        const QString safe = ZVSafeCaptureFileName(QString::fromUtf8(c.reported));
        EXPECT_EQ(safe, QString::fromUtf8(c.safe)) << c.reported;
        const QFileInfo target(ZVUniqueCapturePath(folder.path(), safe));
        // A separator surviving in the name would move the parent directory away from the folder.
        // The folder is empty, so no number is added here.
        EXPECT_EQ(target.absolutePath(), QFileInfo(folder.path()).absoluteFilePath()) << c.reported;
    }
}

TEST(ImageCaptureFileNames, ATakenNameGetsTheNextNumberBeforeItsExtension)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"x.png", "x 2.png", "README"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // For x.png both the plain name and number 2 are taken, so 3 follows. In "x 2.png" the
    // existing 2 counts as part of the name and is not raised, which gives "x 2 2.png". README has
    // no extension, so its number goes at the end.
    const struct {
        const char* name;
        const char* unique;
    } cases[] = {{"x.png", "x 3.png"}, {"y.png", "y.png"}, {"README", "README 2"}, {"x 2.png", "x 2 2.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(ZVUniqueCapturePath(folder.path(), QString::fromUtf8(c.name))).fileName(),
                  QString::fromUtf8(c.unique));
}

TEST_F(ImageCaptureTest, TestScannerFramesOpenAsDocumentsOfTheirSize)
{
    const struct {
        double resolution;
        const char* mode;
        const char* picture;
    } cases[] = {{100, "Color", "Color pattern"}, {200, "Gray", "Grid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QVariantMap options{{QStringLiteral("br-x"), 20.0},
                                  {QStringLiteral("br-y"), 12.0},
                                  {QStringLiteral("test-picture"), QString::fromLatin1(c.picture)}};
        // A new folder for each round lets the file be called Scan.png both times. Documents from
        // the first round stay open, hence the count taken before the scan.
        QTemporaryDir folder;
        const std::size_t before = openedCount();
        showAndWaitForDevices();
        selectScanner();
        ZVScannerDeviceView* view = capture->scannerView();
        view->setDownloadsFolder(folder.path());
        view->setAdditionalScanOptionsForTesting(options);
        zvtest::choose(view->resolutionPopUp(), QStringLiteral("%1 dpi").arg(c.resolution));
        zvtest::choose(view->modePopUp(), QString::fromLatin1(c.mode));
        click(view->findChild<UmbraButton*>(QStringLiteral("scanButton")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount() == before + 1; }, 20000))
            << view->statusText().toStdString();
        // The window is closed and its queue drained before the reference program starts, so the
        // two scans do not overlap.
        capture->performClose();
        waitForQueue();

        // Resolution and mode were chosen through the pop-ups, so the reference program needs them
        // added to the shared options to produce the same frame.
        QVariantMap referenceOptions = options;
        referenceOptions[QStringLiteral("resolution")] = c.resolution;
        referenceOptions[QStringLiteral("mode")] = QString::fromLatin1(c.mode);
        const ReferenceFrame reference = scanReference(referenceOptions);
        ASSERT_GT(reference.width, 0);
        EXPECT_EQ(reference.colour, QByteArray(c.mode) == "Color");
        const auto opened = openedDocuments();
        ZVDocument* document = opened.back().get();
        EXPECT_EQ(sizeOf(*document), QStringLiteral("%1x%2").arg(reference.width).arg(reference.height));

        ASSERT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("Scan.png")});
        int width = 0;
        int height = 0;
        const QByteArray rgb = readPNG(folder.filePath(QStringLiteral("Scan.png")), &width, &height);
        ASSERT_EQ(width, reference.width);
        ASSERT_EQ(height, reference.height);
        QByteArray expected;
        // The PNG is read as RGB, so each gray sample is repeated three times: a byte of 128
        // becomes 128, 128, 128. Colour samples already come as triples. The comparison is exact,
        // so a single changed byte fails it.
        for (char sample : reference.samples)
            expected.append(reference.colour ? QByteArray(1, sample) : QByteArray(3, sample));
        EXPECT_EQ(rgb, expected);
    }
}

TEST_F(ImageCaptureTest, FailedDownloadsAndScansOpenNothingAndNameTheFile)
{
    writePicture(cameraFolder.filePath(QStringLiteral("c.png")), Qt::green, {3, 3});
    addDirectoryCamera();
    showAndWaitForDevices();
    selectCamera();
    ZVCameraDeviceView* camera = capture->cameraView();
    camera->setDownloadsFolder(downloads.path());
    ASSERT_EQ(camera->picturesList()->count(), 1);
    // The card lost the picture after it was listed.
    ASSERT_TRUE(QFile::remove(cameraFolder.filePath(QStringLiteral("c.png"))));
    camera->picturesList()->selectAll();
    click(camera->findChild<UmbraButton*>(QStringLiteral("downloadSelected")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !camera->isBusy(); }, 10000));
    // One more pass of the event loop lets late events arrive before the test claims that no
    // document was opened.
    QTest::qWait(0);
    EXPECT_TRUE(camera->statusText().contains(QLatin1String("c.png"))) << camera->statusText().toStdString();
    EXPECT_EQ(openedCount(), 0u);
    EXPECT_TRUE(filesIn(downloads.path()).isEmpty());
    EXPECT_TRUE(capture->imageCaptureWindow() && capture->imageCaptureWindow()->isVisible());

    selectScanner();
    ZVScannerDeviceView* scanner = capture->scannerView();
    scanner->setDownloadsFolder(downloads.path());
    // read-return-value makes the test backend's read fail with the given status, so the scan
    // starts and then breaks off.
    scanner->setAdditionalScanOptionsForTesting({{QStringLiteral("br-x"), 10.0},
                                                 {QStringLiteral("br-y"), 10.0},
                                                 {QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR")}});
    click(scanner->findChild<UmbraButton*>(QStringLiteral("scanButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanner->isBusy(); }, 10000));
    EXPECT_TRUE(scanner->statusText().contains(QLatin1String("Scan"))) << scanner->statusText().toStdString();
    EXPECT_EQ(openedCount(), 0u);
    EXPECT_TRUE(filesIn(downloads.path()).isEmpty());
    EXPECT_TRUE(capture->imageCaptureWindow() && capture->imageCaptureWindow()->isVisible());
}

TEST_F(ImageCaptureTest, CancelStopsAScanAndWritesNothing)
{
    showAndWaitForDevices();
    selectScanner();
    ZVScannerDeviceView* scanner = capture->scannerView();
    scanner->setDownloadsFolder(downloads.path());
    // Slow reads of small pieces (the backend waits after each of its 64 KB
    // buffers), so the scan runs for seconds when Cancel is pressed.
    zvtest::choose(scanner->resolutionPopUp(), QStringLiteral("300 dpi"));
    scanner->setAdditionalScanOptionsForTesting({{QStringLiteral("br-x"), 80.0},
                                                 {QStringLiteral("br-y"), 80.0},
                                                 {QStringLiteral("read-limit"), true},
                                                 {QStringLiteral("read-limit-size"), 512},
                                                 {QStringLiteral("read-delay"), true},
                                                 {QStringLiteral("read-delay-duration"), 200000}});
    click(scanner->findChild<UmbraButton*>(QStringLiteral("scanButton")));
    // Waiting for some progress makes sure that Cancel meets a scan already delivering data, not
    // one that has yet to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->progress() > 0; }, 10000));
    click(scanner->findChild<UmbraButton*>(QStringLiteral("cancelButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scanner->isBusy(); }, 10000));
    // Progress short of 1 shows that the scan was cut off and had not simply finished before the
    // click.
    EXPECT_LT(scanner->progress(), 1.0);
    EXPECT_TRUE(scanner->statusText().contains(QLatin1String("cancelled"))) << scanner->statusText().toStdString();
    EXPECT_TRUE(filesIn(downloads.path()).isEmpty());
    EXPECT_EQ(openedCount(), 0u);
}

TEST_F(ImageCaptureTest, ClosingReleasesTheDevicesAndReopeningMakesNewViews)
{
    showAndWaitForDevices();
    selectScanner();
    // QPointer turns null when its object is deleted, so these two can tell a destroyed window
    // from a hidden one. The controller forgets the window at once, but deletion may come later,
    // hence the wait below.
    const QPointer<UmbraPanel> firstWindow = capture->imageCaptureWindow();
    const QPointer<ZVScannerDeviceView> firstScanner = capture->scannerView();
    click(firstWindow->closeButton());
    EXPECT_FALSE(capture->imageCaptureWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstWindow && !firstScanner; }, 5000));
    waitForQueue();
    // The scanner's handle was closed: the test backend, which lets one
    // handle of a scanner be open at a time, opens it again.
    bool reopened = false;
    // The lambda writes to a local variable by reference. That holds only because the queue is
    // drained before the variable is read or goes out of scope.
    capture->operationQueue().addOperation([&] {
        ZVScannerDevice scanner({ZVCaptureDeviceInfo::Scanner, QStringLiteral("test:0"), QStringLiteral("test:0"), {}});
        platform::Error error;
        reopened = scanner.open(&error);
        scanner.close();
    });
    waitForQueue();
    EXPECT_TRUE(reopened);

    showAndWaitForDevices();
    EXPECT_NE(capture->imageCaptureWindow(), nullptr);
    EXPECT_NE(capture->scannerView(), nullptr);
    EXPECT_EQ(capture->deviceBrowser()->delegate(), capture.get());
    selectScanner();
    // Text here would mean that the new view could not open the scanner or still showed an old
    // message.
    EXPECT_TRUE(capture->scannerView()->statusText().isEmpty());
}

TEST_F(ImageCaptureTest, ACrashedOrHungHelperFailsTheScanAndANewOneScansNext)
{
    showAndWaitForDevices();
    selectScanner();
    ZVScannerDeviceView* scanner = capture->scannerView();
    const QVariantMap slow{{QStringLiteral("br-x"), 80.0},
                           {QStringLiteral("br-y"), 80.0},
                           {QStringLiteral("read-limit"), true},
                           {QStringLiteral("read-limit-size"), 512},
                           {QStringLiteral("read-delay"), true},
                           {QStringLiteral("read-delay-duration"), 200000}};
    zvtest::choose(scanner->resolutionPopUp(), QStringLiteral("300 dpi"));
    // Killed in the middle of a frame; then stopped, so it answers no more.
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        // A folder of its own each time: the scan of the last one is still open.
        QTemporaryDir folder;
        scanner->setDownloadsFolder(folder.path());
        const std::size_t opened = openedCount();
        // A stopped process keeps its connection open and says nothing, so only the time limit can
        // end that scan, and 500 ms keeps it short. For the killed one the limit of 30 s exceeds
        // the 10 s wait below, so the scan must fail because the helper died, not because time ran
        // out.
        ZVScannerDevice::setTimeLimitForTesting(std::chrono::milliseconds(signal == SIGSTOP ? 500 : 30000));
        scanner->setAdditionalScanOptionsForTesting(slow);
        click(scanner->findChild<UmbraButton*>(QStringLiteral("scanButton")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return scanner->progress() > 0; }, 10000));
        const pid_t helper = ZVScannerDevice::hostProcessIDForTesting();
        // kill treats zero and negative numbers as process groups, so a missing helper must not
        // get as far as the call.
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::kill(helper, signal), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scanner->isBusy(); }, 10000));
        EXPECT_TRUE(scanner->statusText().contains(QLatin1String("Scan"))) << scanner->statusText().toStdString();
        EXPECT_EQ(openedCount(), opened);
        EXPECT_TRUE(filesIn(folder.path()).isEmpty());
        // The stopped helper was killed, not left behind.
        EXPECT_NE(ZVScannerDevice::hostProcessIDForTesting(), helper);
        // Signal 0 only asks whether the process exists. It still succeeds for a dead child that
        // nobody has waited for, so a failure here means the helper has been reaped too.
        EXPECT_NE(::kill(helper, 0), 0);

        // The next scan gets the normal limit and a small area without delays. It must succeed in
        // the same window, with a helper started afresh.
        ZVScannerDevice::setTimeLimitForTesting(ZVScannerDevice::DefaultTimeLimit);
        scanner->setAdditionalScanOptionsForTesting({{QStringLiteral("br-x"), 5.0}, {QStringLiteral("br-y"), 5.0}});
        click(scanner->findChild<UmbraButton*>(QStringLiteral("scanButton")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount() == opened + 1; }, 20000))
            << scanner->statusText().toStdString();
        EXPECT_NE(ZVScannerDevice::hostProcessIDForTesting(), helper);
    }
}

} // namespace

}  // namespace ZVImageCaptureControllerTest
