// The camera snapshot sheet: its countdown, the layer an accepted snapshot
// becomes, the no-camera state and the frames handed over across threads.

#include "VideoCaptureTestSupport.h"

#include "../document/ColorProfileTestSupport.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraSheet.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "sharing/ZVVideoCaptureView.h"

#include <QColorSpace>
#include <QLabel>
#include <QTest>

#include <lcms2.h>

#include <chrono>

namespace VideoCaptureTest {

namespace {

using capturetest::CaptureFixture;

// Four columns of distinct colours over two rows: a mirror shows at once.
QImage asymmetricPicture(QSize size = {4, 2})
{
    // ARGB32 keeps straight alpha, and the colours set below are opaque, so the bytes can be
    // compared without any premultiplying loss.
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Red follows the column and green the row. At the default size red runs 20, 80, 140, 200
        // from left to right and green is 40 then 130, so a flip on either axis changes the
        // picture. In wider pictures the values wrap at 256: column 4 has red 260 % 256 = 4.
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 60 + 20) % 256, (y * 90 + 40) % 256, (x * 37 + y * 11) % 256));
    }
    return picture;
}

// QImage's equality also compares the pixel format, so both sides of the countdown comparison are
// brought to ARGB32 first.
QImage countdownImage(const QLabel& label) { return label.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

QImage namedImage(const QString& name) { return UmbraImages::imageNamed(name).convertToFormat(QImage::Format_ARGB32); }

// The layer's pixels as straight red, green, blue, alpha.
QImage pixelsOfLayer(const IMBitmapLayer& layer)
{
    // The local pointer keeps the buffer alive while the image below reads from it.
    const ZVImageBuffer::Pointer buffer = layer.layerPixelsHolder()->_imageBuffer();
    // This image only borrows the buffer's bytes, and it takes the buffer's own row length because
    // rows may be longer than width times four. The conversion to straight alpha then yields an
    // image with its own pixels, which stays valid after the buffer is released.
    return QImage(static_cast<const uchar*>(buffer->bytes()), int(buffer->bufferWidth()), int(buffer->bufferHeight()),
                  qsizetype(buffer->rowBytes()), QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_ARGB32);
}

// Reports one fixed colour space as the embedded profile. A test sets it on a document's wand to
// choose the working space that the snapshot must be converted to.
class EmbeddedProfile : public IMMagickWandColorSyncController {
public:
    explicit EmbeddedProfile(ci::ColorSpace space) : space(std::move(space)) {}
    ci::ColorSpace embeddedProfileColorSpace() const override { return space; }
    ci::ColorSpace space;
};

class VideoCaptureTest : public CaptureFixture {};

// Drives the sheet by the fixture's clock instead of real time. The click gives step one and its
// beep at 0, the next steps follow at 750 and 1500, and the snapshot comes at 3 x 750 = 2250.
TEST_F(VideoCaptureTest, TheCountdownShowsItsStepsAndTakesTheSnapshotAfterThreeBeeps)
{
    ZVDrawWindowController& window = shownDocument({200, 150});
    auto controller = makeController();
    controller->beginSheetForWindow(window.window(), [](int) {});
    controller->startCaptureSession();
    // A frame must have arrived before the countdown ends, otherwise there is no picture to take
    // and the sheet shows a message instead.
    source->deliver(asymmetricPicture());

    QTest::mouseClick(controller->captureButton(), Qt::LeftButton);
    QLabel& countdown = *controller->animationView();
    EXPECT_TRUE(controller->captureButton()->isHidden());
    EXPECT_FALSE(countdown.isHidden());
    EXPECT_EQ(countdownImage(countdown), namedImage(QStringLiteral("Capture1")));
    EXPECT_EQ(sounds, std::vector<QString>{QStringLiteral("play iSightSound")});

    // Each change is checked one millisecond before it is due and at the moment itself: at 749
    // still the first image and one sound, at 750 the second image and two sounds. The sound
    // counts include the beep from the click.
    const struct {
        int time;
        const char* image;
        std::size_t sounds;
    } steps[] = {{749, "Capture1", 1}, {750, "Capture2", 2}, {1499, "Capture2", 2}, {1500, "Capture3", 3},
                 {2249, "Capture3", 3}};
    for (const auto& step : steps) {
        clock.advanceTo(step.time);
        SCOPED_TRACE(step.time);
        EXPECT_EQ(countdownImage(countdown), namedImage(QString::fromLatin1(step.image)));
        EXPECT_EQ(sounds.size(), step.sounds);
        // The still must not exist before the last step has run its full 750 milliseconds.
        EXPECT_TRUE(controller->capturedImage().isNull());
    }
    clock.advanceTo(2250);
    EXPECT_FALSE(controller->capturedImage().isNull());
    EXPECT_EQ(controller->view()->previewImage(), controller->capturedImage());
    // The whole sequence is compared, so a missing, extra or misplaced beep fails as well as a
    // missing end sound.
    EXPECT_EQ(sounds, (std::vector<QString>{QStringLiteral("play iSightSound"), QStringLiteral("play iSightSound"),
                                            QStringLiteral("play iSightSound"), QStringLiteral("play CaptureEndSound")}));
    EXPECT_EQ(flashes, 1);
    EXPECT_FALSE(controller->captureButton()->isHidden());
    EXPECT_TRUE(countdown.isHidden());
    EXPECT_FALSE(controller->isCountingDown());
    // The timer is done: nothing more happens later.
    clock.advanceTo(6000);
    EXPECT_EQ(sounds.size(), 4u);

    // Retake drops the still and shows the live picture again.
    QTest::mouseClick(controller->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->capturedImage().isNull());
    EXPECT_TRUE(controller->view()->previewImage().isNull());
    controller->cancel();
}

// Calls the snapshot directly, with neither sheet nor countdown, so that only the choice of frame
// and its mirroring are tested.
TEST_F(VideoCaptureTest, TheSnapshotIsTheLatestFrameMirrored)
{
    auto controller = makeController();
    controller->startCaptureSession();
    EXPECT_TRUE(controller->captureImage().isNull());
    // This older frame has another size. If the controller kept it instead of the newer one, the
    // comparison below would fail on the size alone.
    source->deliver(QImage(8, 8, QImage::Format_ARGB32));
    const QImage picture = asymmetricPicture();
    source->deliver(picture);
    const QImage snapshot = controller->captureImage().convertToFormat(QImage::Format_ARGB32);
    // Mirrored left to right only: the column with red 20 moves from x = 0 to x = 3, while the
    // rows stay in place.
    QImage expected = picture.mirrored(true, false);
    // QImage's equality takes the colour space into account, so the expected picture needs the
    // sRGB tag that the snapshot carries.
    expected.setColorSpace(QColorSpace::SRgb);
    EXPECT_EQ(snapshot, expected);
}

// Accept without a still starts the countdown and remembers the request. When the countdown ends,
// the same request adds the layer and closes the sheet.
TEST_F(VideoCaptureTest, AcceptBeforeASnapshotCountsDownThenAddsTheLayerWithoutASecondClick)
{
    capturetest::RecordingLayersPalette palette;
    installFakeCamera();
    ZVDocument& document = *shownDocument({1000, 800}).zvDocument();
    document.newLayerFromiSight();
    ZVVideoCaptureController& controller = controllerOf(document);
    ASSERT_TRUE(controller.panel()->isVisible());
    // The pixels are left unset because this test looks only at the size of the frame, which
    // decides the layer's origin.
    source->deliver(QImage(640, 480, QImage::Format_ARGB32));

    QTest::mouseClick(controller.acceptButton(), Qt::LeftButton);
    // The one layer is the document's own. The click alone adds nothing, and the sheet stays open
    // until the countdown is over.
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
    EXPECT_TRUE(controller.panel()->isVisible());
    clock.advanceTo(2250);
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_FALSE(source->running);

    const auto& layers = document.magickWand().rootLayer()->sublayers();
    ASSERT_EQ(layers.size(), 2u);
    // The new layer goes in at index 0, ahead of the document's first layer. Its origin is half of
    // what the canvas leaves over: (1000 - 640) / 2 = 180 and (800 - 480) / 2 = 160.
    EXPECT_EQ(layers[0]->name(), QStringLiteral("From Camera"));
    EXPECT_EQ(layers[0]->layerOrigin().x, 180);
    EXPECT_EQ(layers[0]->layerOrigin().y, 160);
    EXPECT_TRUE(layers[0]->isVisible());
    EXPECT_EQ(layers[0]->opacity(), 100);
    EXPECT_EQ(layers[0]->compositeOperator(), 39);
    EXPECT_EQ(palette.selected, IMLayerList{layers[0]});
    EXPECT_GE(palette.reloads, 1);
}

TEST_F(VideoCaptureTest, TheLayerIsCentredOnTheCanvasRoundedAndOverhangingASmallOne)
{
    installFakeCamera();
    // The snapshot is never scaled to the canvas, so a small canvas gives a negative origin: (300
    // - 640) / 2 = -170. The odd canvas gives halves, which must land on the lower whole number:
    // (101 - 640) / 2 = -269.5 becomes -270, and (51 - 480) / 2 = -214.5 becomes -215.
    const struct {
        platform::Size canvas;
        QSize snapshot;
        double x, y;
    } cases[] = {{{1000, 800}, {640, 480}, 180, 160}, {{300, 200}, {640, 480}, -170, -140}, {{101, 51}, {640, 480}, -270, -215}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canvas.width);
        ZVDocument& document = *shownDocument(c.canvas).zvDocument();
        document.newLayerFromiSight();
        source->deliver(QImage(c.snapshot, QImage::Format_ARGB32));
        controllerOf(document).capture();
        // The clock runs on from one case to the next, so each countdown is passed by a relative
        // step, not by an absolute time.
        clock.advanceBy(2250);
        controllerOf(document).accept();
        const IMBaseLayer::Pointer layer = document.magickWand().rootLayer()->sublayers().at(0);
        EXPECT_EQ(layer->layerOrigin().x, c.x);
        EXPECT_EQ(layer->layerOrigin().y, c.y);
        EXPECT_EQ(layer->layerSize().width, c.snapshot.width());
    }
}

// Takes a snapshot in a document with a wide-gamut working space and compares the layer's pixels
// with a conversion computed separately by lcms2.
TEST_F(VideoCaptureTest, TheLayerHoldsTheFrameMirroredInTheDocumentsWorkingSpace)
{
    installFakeCamera();
    ZVDocument& document = *shownDocument({40, 30}).zvDocument();
    const QByteArray wideProfile = colortest::wideGamutProfile();
    const std::shared_ptr<IMMagickWandColorSyncController> previousProfile = document.magickWand().colorSyncController();
    // The working space has to be in place before the snapshot is accepted, since the layer's
    // pixels are converted for it then.
    document.magickWand().setColorSyncController(
        std::make_shared<EmbeddedProfile>(ci::ColorSpace::fromICCProfile(wideProfile)));
    const QImage picture = asymmetricPicture({5, 3});

    document.newLayerFromiSight();
    source->deliver(picture);
    controllerOf(document).capture();
    clock.advanceBy(2250);
    controllerOf(document).accept();
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(document.magickWand().rootLayer()->sublayers().at(0));
    ASSERT_NE(layer, nullptr);
    const QImage pixels = pixelsOfLayer(*layer);
    document.magickWand().setColorSyncController(previousProfile);

    // lcms2's own conversion of the mirrored frame.
    const QByteArray sRGBProfile = ci::ColorSpace::sRGB().iccProfile();
    cmsHPROFILE from = cmsOpenProfileFromMem(sRGBProfile.constData(), cmsUInt32Number(sRGBProfile.size()));
    cmsHPROFILE to = cmsOpenProfileFromMem(wideProfile.constData(), cmsUInt32Number(wideProfile.size()));
    // TYPE_BGRA_8 is the order in which ARGB32 pixels lie in memory on a little-endian machine.
    // With no flags set lcms2 does not write the alpha channel.
    cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    QImage expected = picture.mirrored(true, false).convertToFormat(QImage::Format_ARGB32);
    // Each row is converted in place, so the untouched alpha stays at the frame's 255.
    for (int y = 0; y < expected.height(); ++y)
        cmsDoTransform(transform, expected.constScanLine(y), expected.scanLine(y), cmsUInt32Number(expected.width()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(from);
    cmsCloseProfile(to);

    // The loop below reads both images at the same coordinates, so a size mismatch has to end the
    // test here.
    ASSERT_EQ(pixels.size(), expected.size());
    // Guards against an empty proof. If the profile left the colours as they were, a layer that
    // was never converted would pass the comparison too.
    bool differsFromTheFrame = false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QColor got = pixels.pixelColor(x, y);
            const QColor want = expected.pixelColor(x, y);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // One level of difference is allowed for rounding between the two conversions.
            EXPECT_NEAR(got.red(), want.red(), 1);
            EXPECT_NEAR(got.green(), want.green(), 1);
            EXPECT_NEAR(got.blue(), want.blue(), 1);
            EXPECT_EQ(got.alpha(), 255);
            // Compares with the unconverted frame at the mirrored column: in this picture of five
            // columns, x = 0 looks at column 4. Without that, mirroring alone would count as a
            // difference.
            differsFromTheFrame = differsFromTheFrame || got != picture.pixelColor(picture.width() - 1 - x, y);
        }
    }
    EXPECT_TRUE(differsFromTheFrame) << "the wide-gamut space changes the values";
}

TEST_F(VideoCaptureTest, UndoRemovesTheLayerAndRedoBringsItBack)
{
    ZVDrawWindowController& window = openCameraSheet({100, 80});
    ZVDocument& document = *window.zvDocument();
    source->deliver(asymmetricPicture({20, 10}));
    controllerOf(document).capture();
    clock.advanceBy(2250);
    controllerOf(document).accept();
    IMRootLayer& root = *document.magickWand().rootLayer();
    ASSERT_EQ(root.sublayers().size(), 2u);
    // Kept so that redo can be shown to bring back this very layer, not a new one with the same
    // name.
    const QString added = root.sublayers()[0]->uniqueID();

    // The step's group closes at the end of the event-loop turn.
    platform::RunLoop::runPendingActionsForTesting();
    platform::UndoManager& undo = *window.undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Layer from Camera"));
    undo.undo();
    // The root layer is asked for again after undo and after redo, so the checks do not depend on
    // the same root object staying in place.
    ASSERT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
    // The count alone would also be right if undo had removed the document's own layer.
    EXPECT_NE(document.magickWand().rootLayer()->sublayers()[0]->name(), QStringLiteral("From Camera"));
    undo.redo();
    const auto& layers = document.magickWand().rootLayer()->sublayers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->uniqueID(), added);
    EXPECT_EQ(layers[0]->name(), QStringLiteral("From Camera"));
}

// Cancels at the latest point, with the still already taken, so the snapshot must be dropped along
// with the sheet.
TEST_F(VideoCaptureTest, CancelMakesNothingAndRegistersNothing)
{
    ZVDrawWindowController& window = openCameraSheet({100, 80});
    ZVDocument& document = *window.zvDocument();
    ZVVideoCaptureController& controller = controllerOf(document);
    source->deliver(asymmetricPicture());
    controller.capture();
    clock.advanceBy(2250);
    ASSERT_FALSE(controller.capturedImage().isNull());
    QTest::mouseClick(controller.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
    EXPECT_FALSE(hasUndoStep(window));
    EXPECT_FALSE(source->running);
    EXPECT_TRUE(controller.capturedImage().isNull());
}

// Accept has asked for a layer and one further beep is past when the cancel comes at 800. The next
// 5000 milliseconds run well beyond 2250, where the snapshot and its flash would have come.
TEST_F(VideoCaptureTest, ACancelDuringTheCountdownTakesNoSnapshotLater)
{
    ZVDrawWindowController& window = openCameraSheet({100, 80});
    ZVDocument& document = *window.zvDocument();
    ZVVideoCaptureController& controller = controllerOf(document);
    source->deliver(asymmetricPicture());
    controller.accept();
    clock.advanceBy(800);
    controller.cancel();
    clock.advanceBy(5000);
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
    EXPECT_FALSE(hasUndoStep(window));
    EXPECT_EQ(flashes, 0);
}

// Cancel stops the source but keeps both the controller and its session. Opening the sheet again
// starts the source once more, while the count of opens stays at one.
TEST_F(VideoCaptureTest, TheSheetOpensAgainLiveOnTheSameSession)
{
    ZVDocument& document = *openCameraSheet({100, 80}).zvDocument();
    ZVVideoCaptureController& controller = controllerOf(document);
    source->deliver(asymmetricPicture());
    controller.cancel();
    document.newLayerFromiSight();
    EXPECT_EQ(&controllerOf(document), &controller);
    EXPECT_TRUE(controller.panel()->isVisible());
    EXPECT_TRUE(source->running);
    EXPECT_EQ(source->opens, 1);
    // The last sheet's frame is not shown as this one's.
    EXPECT_TRUE(controller.latestFrameImage().isNull());
    controller.cancel();
}

// Accept counts down, finds no frame, and says so instead of counting again.
TEST_F(VideoCaptureTest, AnAcceptedSnapshotWithoutAFrameSaysSoAndTheSheetStaysOpen)
{
    ZVDocument& document = *openCameraSheet({100, 80}).zvDocument();
    ZVVideoCaptureController& controller = controllerOf(document);
    controller.accept();
    clock.advanceBy(2250);
    EXPECT_FALSE(controller.isCountingDown());
    EXPECT_TRUE(controller.panel()->isVisible());
    EXPECT_EQ(controller.view()->message(), QStringLiteral("The camera sent no picture"));
    EXPECT_FALSE(controller.captureButton()->isHidden());
    clock.advanceBy(10000);
    // The three beeps and the end sound are played even though no frame came. The count is still
    // four after ten more seconds, which shows that the pending accept did not start a second
    // countdown.
    EXPECT_EQ(sounds.size(), 4u);
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);

    // Once a frame comes, Accept takes it.
    source->deliver(asymmetricPicture());
    controller.accept();
    // The message goes as soon as the new countdown starts, not when its snapshot succeeds.
    EXPECT_TRUE(controller.view()->message().isEmpty());
    clock.advanceBy(2250);
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 2u);
}

// The common checks for a camera that was never there and for one that failed later. The image
// must pulse from full to clear and back in two seconds, and the loop count of -1 makes Qt repeat
// it without end.
void expectNoCameraState(ZVVideoCaptureController& controller)
{
    EXPECT_FALSE(controller.isCameraAvailable());
    EXPECT_TRUE(controller.view()->showsNoCamera());
    EXPECT_FALSE(controller.captureButton()->isEnabled());
    const QVariantAnimation& pulse = controller.view()->noCameraAnimation();
    EXPECT_EQ(pulse.state(), QAbstractAnimation::Running);
    EXPECT_EQ(pulse.loopCount(), -1);
    EXPECT_EQ(pulse.duration(), 2000);
    EXPECT_EQ(pulse.keyValueAt(0).toDouble(), 1.0);
    EXPECT_EQ(pulse.keyValueAt(0.5).toDouble(), 0.0);
    EXPECT_EQ(pulse.keyValueAt(1).toDouble(), 1.0);
}

// Xvfb has no video device, so the camera found through Qt Multimedia is none.
TEST_F(VideoCaptureTest, WithoutACameraTheSheetShowsTheMessageAndAcceptCancels)
{
    // Setting an empty set hands back the current one. Only the maker of the capture controller is
    // replaced before the set is installed again, so the document's other collaborators stay as
    // they were.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    collaborators.makeVideoCaptureController = [](ZVDocument&) {
        return std::make_shared<ZVVideoCaptureController>(nullptr, ZVCaptureServices{});
    };
    ZVDocument::setCollaborators(std::move(collaborators));
    ZVDocument& document = *shownDocument({100, 80}).zvDocument();
    document.newLayerFromiSight();
    ZVVideoCaptureController& controller = controllerOf(document);
    expectNoCameraState(controller);
    const ZVVideoCaptureView& view = *controller.view();
    // The image's height is measured from the bottom of the 480-pixel view, so 270.5 up is 209.5
    // down from the top.
    EXPECT_EQ(view.noCameraImageCentre(), QPointF(320, 480 - 270.5));
    EXPECT_EQ(view.noCameraTextCentre(), QPointF(320, 280));

    // The picture shows the camera image, pulsing, and the message in half-white.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.noCameraOpacity() < 0.9; }, 3000)) << "the image pulses";
    const QImage shown = controller.view()->grab().toImage();
    // The first point lies at the centre of the text and the second near a corner, on plain
    // background. Equal colours would mean that no message was drawn.
    EXPECT_NE(shown.pixelColor(320, 280), shown.pixelColor(10, 10)) << "the message's line";
    // Pictures are saved only when the variable names a folder. The result of saving is ignored
    // and has no effect on the test.
    if (const char* folder = std::getenv("ZV_CAPTURE_SCREENSHOTS"))
        controller.panel()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/no-camera.png"));

    // With no camera there is nothing to count down to, so the sheet closes within the click,
    // without the clock moving.
    QTest::mouseClick(controller.acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
}

// The source fails 800 milliseconds into a countdown. That must end the countdown, stop the source
// and leave the sheet as if no camera had been found, so the following accept closes it without a
// layer.
TEST_F(VideoCaptureTest, ACameraThatFailsMidSessionGivesTheNoCameraState)
{
    ZVDocument& document = *openCameraSheet({100, 80}).zvDocument();
    ZVVideoCaptureController& controller = controllerOf(document);
    source->deliver(asymmetricPicture({64, 48}));
    EXPECT_TRUE(controller.isCameraAvailable());
    EXPECT_FALSE(controller.view()->showsNoCamera());
    if (const char* folder = std::getenv("ZV_CAPTURE_SCREENSHOTS"))
        controller.panel()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/live.png"));

    controller.capture();
    clock.advanceBy(800);
    source->fail();
    expectNoCameraState(controller);
    EXPECT_FALSE(controller.isCountingDown());
    EXPECT_FALSE(source->running);
    controller.accept();
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(document.magickWand().rootLayer()->sublayers().size(), 1u);
}

TEST_F(VideoCaptureTest, TheLiveViewShowsTheFrameMirroredAndFilled)
{
    auto controller = makeController();
    controller->startCaptureSession();
    // Left half red, right half blue, at 4:3 under the 4:3 view.
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixelColor(x, y, Qt::red);
    source->deliver(picture);
    const QImage shown = controller->view()->grab().toImage();
    // Both points are 20 pixels from a side at mid-height. Mirroring puts the frame's blue right
    // half on the left and its red left half on the right.
    EXPECT_EQ(shown.pixelColor(20, 240), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(620, 240), QColor(Qt::red));
}

// Frames at 120 a second from the source's thread while the main thread
// takes snapshots: each snapshot is one whole frame.
TEST_F(VideoCaptureTest, SnapshotsTakenWhileFramesArriveAreWholeFrames)
{
    auto controller = makeController();
    controller->startCaptureSession();
    source->startStreaming({160, 120}, 120);
    // This test runs in real time because the frames come from another thread. At 120 a second,
    // 1500 milliseconds give about 180 frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int snapshots = 0;
    int distinct = 0;
    int last = -1;
    while (std::chrono::steady_clock::now() < end) {
        const QImage snapshot = controller->captureImage();
        // Until the first frame has arrived there is nothing to check.
        if (snapshot.isNull())
            continue;
        ++snapshots;
        // The check relies on each streamed frame being a single colour: a pixel unlike the first
        // one then means that two frames were mixed.
        const QRgb first = snapshot.pixel(0, 0);
        bool whole = true;
        for (int y = 0; y < snapshot.height() && whole; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(snapshot.constScanLine(y));
            for (int x = 0; x < snapshot.width(); ++x)
                whole = whole && row[x] == first;
        }
        ASSERT_TRUE(whole) << "snapshot " << snapshots << " mixes two frames";
        // Counts changes of red from one snapshot to the next. The starting value of -1 matches no
        // red value, so the first snapshot counts too.
        if (qRed(first) != last)
            ++distinct;
        last = qRed(first);
    }
    source->stopStreaming();
    // The limits are far below the expected numbers, for instance 60 against about 180 frames, so
    // a slow machine does not fail the test.
    EXPECT_GT(snapshots, 10);
    EXPECT_GT(distinct, 10) << "the frames kept coming while the snapshots were taken";
    EXPECT_GT(source->delivered.load(), 60);
}

} // namespace

}  // namespace VideoCaptureTest
