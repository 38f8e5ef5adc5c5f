// Printing a document: the settings and their undo through Qt's page setup
// dialog, the resolution the layout gets, the print image's pixels with and
// without a profile, the panel with its accessory, prints to PDF files read
// again with poppler, the clean-up of cancelled and failed prints, and the
// memory a large print takes.
#include "ColorProfileTestSupport.h"
#include "DocumentTestSupport.h"
#include "LayeredDocumentFixture.h"

#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_AccessoryView.h"
#include "document/ZV_Print_Controller.h"
#include "platform/NotificationCenter.h"
#include "support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace DocumentPrintTest {

using namespace layeredtest;

namespace {

using StraightRGBA = std::array<std::uint8_t, 4>;
using Pattern = std::function<StraightRGBA(int x, int y)>;

// Premultiplied blue, green, red, alpha of the straight colours.
ZVLayerPixelsHolder::Pointer holderOf(int width, int height, const Pattern& pattern)
{
    // Fills a buffer pixel by pixel from the pattern, which gets x and y counted from the top
    // left.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(width), double(height)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are found through rowBytes and not width * 4, because a buffer may pad its
            // rows.
            auto* p = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes()
                + std::size_t(x) * 4;
            const StraightRGBA c = pattern(x, y);
            // Adding 127 rounds to the nearest value. The rounding costs up to one level when the
            // straight colour is recovered: 200 at alpha 128 is stored as 100, and 100 * 255 / 128
            // gives 199. The translucent pixel is therefore compared with a tolerance of 1.
            const auto premultiplied = [&](int value) { return std::uint8_t((value * c[3] + 127) / 255); };
            p[0] = premultiplied(c[2]);
            p[1] = premultiplied(c[1]);
            p[2] = premultiplied(c[0]);
            p[3] = c[3];
        }
    return ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
}

// Four quadrants: red, green, blue, magenta.
StraightRGBA quadrants(int x, int y, int width, int height)
{
    // The right and lower halves begin at the halved size: for 200 by 300 that is x 100 and y 150.
    // Four different colours make a flipped, turned or mirrored print show up.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom)
        return right ? StraightRGBA{0, 255, 0, 255} : StraightRGBA{255, 0, 0, 255};
    return right ? StraightRGBA{255, 0, 255, 255} : StraightRGBA{0, 0, 255, 255};
}

// Counts the calls so that a test can require each shown indicator to be hidden again, and none to
// appear for a cancelled panel.
class CountingWindowController : public documenttest::StandInWindowController {
public:
    void showProgressIndicator() override { ++progressShown; }
    void hideProgressIndicator() override { ++progressHidden; }
    int progressShown = 0;
    int progressHidden = 0;
};

// Null until the panel is on screen, so callers poll it while the event loop runs. A panel that
// exists but is hidden does not count.
QPrintDialog* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QPrintDialog*>(widget); panel && panel->isVisible())
            return panel;
    return nullptr;
}

// The wait ends on the first call of the handler, and the counter is kept beside the flag so that
// a handler called twice for one print is noticed.
struct PrintResult {
    bool called = false;
    int calls = 0;
    bool didPrint = false;
    ZVDocument* document = nullptr;
};

// Builds a one-layer document with known pixels and offers the ways to print it and read the
// result. The renderer is the first member, so it exists before a document is made and goes away
// after the document has been released.
class DocumentPrintTest : public testing::Test {
protected:
    void make(int width, int height, const Pattern& pattern, float resolution = 72, int unit = 1)
    {
        // A fresh document replaces the previous one, so a test may call this repeatedly, as the
        // resolution cases do.
        document = std::make_shared<ZVDocument>();
        IMMagickWand& model = document->magickWand();
        model.newImageWithSize({double(width), double(height)}, resolution, unit, nullptr, true);
        // The new image's own sublayers go, which leaves the pattern as the one source of pixels.
        model.rootLayer()->removeAllSublayers();
        model.rootLayer()->addSublayer(
            IMBitmapLayer::initWithWandContainer(holderOf(width, height, pattern), "paint"));
        window = std::make_shared<CountingWindowController>();
        document->addWindowController(window);
        // Documents take the display's profile when they are made. Clearing it keeps the expected
        // colours independent of the machine; a test that wants a profile has to set it after this
        // call.
        colour().setProfileData({});
    }
    ZVColorSyncPanelsController& colour() { return *document->colorSyncPanelsController(); }

    ZVDocument::DidPrintHandler recorder(PrintResult& result)
    {
        // The handler holds a reference, so the result must outlive the print. Tests wait for the
        // handler before their result goes out of scope.
        return [&result](ZVDocument* printed, bool didPrint) {
            result.called = true;
            ++result.calls;
            result.didPrint = didPrint;
            result.document = printed;
        };
    }
    // A guard against a hang, not a measure of speed.
    static bool waitFor(const PrintResult& result) { return QTest::qWaitFor([&] { return result.called; }, 120000); }

    // Prints without the panel and waits for the end. A failed assertion here leaves just this
    // helper, so callers still check didPrint themselves.
    void printToFile(const QString& path, PrintResult& result)
    {
        document->printDocumentWithSettings({{ZVPrintInfo::outputFileNameKey, path}}, false, recorder(result));
        ASSERT_TRUE(waitFor(result));
    }

    // A null image stands for a file that cannot be read or has other than one page. Rendering at
    // 72 dots per inch makes one pixel one point, so positions from the layout can be used as
    // pixel positions directly.
    static QImage renderedPage(const QString& path, QSizeF* pageSize = nullptr)
    {
        std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
        if (!pdf || pdf->numPages() != 1)
            return {};
        std::unique_ptr<Poppler::Page> page(pdf->page(0));
        if (pageSize)
            *pageSize = page->pageSizeF();
        return page->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
    }

    RendererInstalled renderer;
    QTemporaryDir folder;
    std::shared_ptr<ZVDocument> document;
    std::shared_ptr<CountingWindowController> window;
};

} // namespace

TEST_F(DocumentPrintTest, PageSetupUndoAndRedoSwapTheSettingsUnderOneName)
{
    make(20, 10, [](int, int) { return StraightRGBA{1, 2, 3, 255}; });
    platform::UndoManager& undo = *document->undoManager();
    // Grouping by event is turned off so that the explicit group around the dialog is the unit
    // that one undo takes back.
    undo.setGroupsByEvent(false);
    const QPageLayout before = ZVPrintInfo::pageLayout(document->printInfo());
    ASSERT_EQ(before.orientation(), QPageLayout::Portrait);

    // The dialog runs its own loop: it is answered from inside it.
    bool answered = false;
    // Looks for the visible dialog and tries again every 10 ms until it is there. The function
    // reschedules itself through its own reference, which is valid because runPageLayout does not
    // return before the dialog has closed.
    std::function<void()> answer = [&] {
        QPageSetupDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QPageSetupDialog*>(widget); found && found->isVisible())
                dialog = found;
        if (!dialog) {
            QTimer::singleShot(10, answer);
            return;
        }
        if (auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"))) {
            landscape->click();
            answered = true;
        }
        // Accepted even when the landscape button was not found: the dialog's loop then ends, and
        // the check of answered fails instead of the test hanging.
        dialog->accept();
    };
    // Queued before runPageLayout, since that call blocks and nothing after it could answer the
    // dialog.
    QTimer::singleShot(0, answer);
    undo.beginUndoGrouping();
    document->runPageLayout();
    undo.endUndoGrouping();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(ZVPrintInfo::isLandscape(document->printInfo()));
    EXPECT_EQ(undo.undoActionName(), "Change Print Settings");
    EXPECT_EQ(ZVPrintInfo::pageLayout(document->printInfo()).pageSize(), before.pageSize());

    undo.undo();
    EXPECT_FALSE(ZVPrintInfo::isLandscape(document->printInfo()));
    EXPECT_EQ(undo.redoActionName(), "Change Print Settings");
    undo.redo();
    EXPECT_TRUE(ZVPrintInfo::isLandscape(document->printInfo()));
    EXPECT_EQ(undo.undoActionName(), "Change Print Settings");
}

// Settings from a file are read only with the right type and range.
TEST_F(DocumentPrintTest, DamagedSettingsReadAsTheDefaults)
{
    const QPageLayout fallback = ZVPrintInfo::pageLayout({});
    // Each kind of damage appears once: text for the paper id, a negative width, an orientation
    // outside portrait and landscape, and a margin far larger than a page. The zero margins would
    // be acceptable alone, yet the expected result is the default for all four sides.
    const QPageLayout read = ZVPrintInfo::pageLayout({{ZVPrintInfo::paperSizeIDKey, QStringLiteral("A3")},
                                                      {ZVPrintInfo::paperWidthKey, -5.0},
                                                      {ZVPrintInfo::orientationKey, qint64(7)},
                                                      {ZVPrintInfo::leftMarginKey, 1e9},
                                                      {ZVPrintInfo::topMarginKey, 0.0},
                                                      {ZVPrintInfo::rightMarginKey, 0.0},
                                                      {ZVPrintInfo::bottomMarginKey, 0.0}});
    EXPECT_EQ(read.pageSize(), fallback.pageSize());
    EXPECT_EQ(read.orientation(), fallback.orientation());
    EXPECT_EQ(read.margins(QPageLayout::Point), fallback.margins(QPageLayout::Point));
    // Text is refused even though it would convert to a number; the factor falls back to 1, as it
    // does for a missing key.
    EXPECT_EQ(ZVPrintInfo::scalingFactor({{ZVPrintInfo::scalingFactorKey, QStringLiteral("2")}}), 1);
    EXPECT_EQ(ZVPrintInfo::scalingFactor({}), 1);

    // The way through the stored map and back. Four different margins are used so that two swapped
    // sides would be noticed.
    const QVariantMap a5 = ZVPrintInfo::withPageLayout(
        {}, QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 20, 30, 40), QPageLayout::Point));
    const QPageLayout back = ZVPrintInfo::pageLayout(a5);
    EXPECT_EQ(back.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(back.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(back.margins(QPageLayout::Point), QMarginsF(10, 20, 30, 40));
}

TEST_F(DocumentPrintTest, TheLayoutGetsTheResolutionInPixelsPerInch)
{
    // Unit 2 counts per centimetre, so 100 becomes 100 * 2.54 = 254. Unit 1 is already per inch
    // and passes unchanged. With unit 0 the stored 300 is ignored and 72 is used.
    const struct {
        float resolution;
        int unit;
        float perInch;
    } cases[] = {{100, 2, 254}, {300, 0, 72}, {300, 1, 300}};
    for (const auto& c : cases) {
        make(4, 4, [](int, int) { return StraightRGBA{0, 0, 0, 255}; }, c.resolution, c.unit);
        EXPECT_FLOAT_EQ(document->getRealDPI(), c.perInch) << c.unit;
    }
}

TEST_F(DocumentPrintTest, FitInPageIsStoredAndAnnounced)
{
    make(4, 4, [](int, int) { return StraightRGBA{0, 0, 0, 255}; });
    QVariantMap told;
    const void* object = nullptr;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ZVPrintViewScaleToFitChanged"), nullptr, [&](const platform::Notification& notification) {
            told = notification.userInfo;
            object = notification.object;
        });
    document->print_fitInPageChanged(1);
    // Removed before the checks because the handler writes to locals of this test by reference.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    // The number 1 passed in is stored as a boolean, while the notification carries it as a
    // number.
    EXPECT_EQ(document->printInfo().value(ZVPrintInfo::scaleToFitKey), QVariant(true));
    EXPECT_EQ(told.value(QStringLiteral("_status")).toInt(), 1);
    EXPECT_EQ(object, document.get());
}

// Magenta 255, 0, 255 stays magenta without a profile; a translucent pixel
// keeps its straight colour. Cancelling the panel cleans up and answers NO.
TEST_F(DocumentPrintTest, WithoutAProfileThePrintImageHoldsTheDocumentsOwnValuesAndCancelCleansUp)
{
    make(4, 2, [](int x, int) { return x == 3 ? StraightRGBA{200, 100, 50, 128} : StraightRGBA{255, 0, 255, 255}; });
    ASSERT_FALSE(colour()._reallyHasProfile());
    PrintResult result;
    document->printDocumentWithSettings({}, true, recorder(result));
    QPrintDialog* panel = nullptr;
    // The print call returns while the panel is still to come, so the test waits for it and then
    // looks at the document in the middle of a print.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = openPanel()) != nullptr; }));
    EXPECT_TRUE(document->isPrinting());
    EXPECT_FALSE(document->validateMenuItem(ZVDocument::PrintMenuTag));
    EXPECT_EQ(document->_print_getWorkDPI(), 72);

    // Looked at before the panel is rejected, because the clean-up empties the print image.
    const QImage& image = document->_print_CGImage();
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 255, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgba(255, 0, 255, 255));
    const QRgb translucent = image.pixel(3, 0);
    EXPECT_EQ(qAlpha(translucent), 128);
    EXPECT_NEAR(qRed(translucent), 200, 1);
    EXPECT_NEAR(qGreen(translucent), 100, 1);
    EXPECT_NEAR(qBlue(translucent), 50, 1);

    panel->reject();
    ASSERT_TRUE(waitFor(result));
    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(result.didPrint);
    EXPECT_EQ(result.document, document.get());
    EXPECT_FALSE(document->isPrinting());
    EXPECT_TRUE(document->_print_CGImage().isNull());
    EXPECT_TRUE(document->printController().printCGImage().isNull());
    // The panel was cancelled before any page was made, so the indicator must not have appeared at
    // all.
    EXPECT_EQ(window->progressShown, 0);
    EXPECT_TRUE(document->validateMenuItem(ZVDocument::PrintMenuTag));
}

TEST_F(DocumentPrintTest, WithAProfileThePrintImageIsInSRGBAsLittleCMSConvertsIt)
{
    // Over 6 by 5 pixels the channels stay within a byte: x * 37 reaches 185, y * 51 reaches 204,
    // and 255 - x * 20 goes down to 155. Each pixel differs from the others, so a misplaced one is
    // noticed.
    const auto pattern = [](int x, int y) {
        return StraightRGBA{std::uint8_t(x * 37), std::uint8_t(y * 51), std::uint8_t(255 - x * 20), 255};
    };
    make(6, 5, pattern);
    const QByteArray profile = colortest::wideGamutProfile();
    colour().setProfileData(profile);
    ASSERT_TRUE(colour()._reallyHasProfile());
    PrintResult result;
    document->printDocumentWithSettings({}, true, recorder(result));
    QPrintDialog* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = openPanel()) != nullptr; }));

    cmsHPROFILE source = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
    // The reference conversion, made straight from the profile's bytes with the perceptual intent.
    // The document's result is compared with this one channel by channel.
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, sRGB, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    const QImage& image = document->_print_CGImage();
    ASSERT_EQ(image.size(), QSize(6, 5));
    int worst = 0;
    int changed = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const StraightRGBA given = pattern(x, y);
            std::uint8_t expected[3];
            // The format reads three bytes per pixel, so the alpha in the fourth is left alone;
            // the pattern is opaque, and straight and premultiplied colours are the same.
            cmsDoTransform(transform, given.data(), expected, 1);
            const QRgb got = image.pixel(x, y);
            const int channels[3] = {qRed(got), qGreen(got), qBlue(got)};
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(channels[c] - expected[c]));
                changed += channels[c] != given[std::size_t(c)];
            }
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(sRGB);
    cmsCloseProfile(source);
    EXPECT_LE(worst, 1);
    // There are 6 * 5 * 3 = 90 channels. Requiring more than 30 to differ from the input keeps the
    // comparison from passing for a conversion that does nothing.
    EXPECT_GT(changed, 30) << "the profile is not sRGB: the values move";
    // The panel is closed and the handler awaited even though the checks are done, as the handler
    // refers to the local result.
    panel->reject();
    ASSERT_TRUE(waitFor(result));
}

// The page made on the print's thread, rendered again: the image in the
// rectangle the layout computed, with its colours, white around it; a second
// print works the same.
TEST_F(DocumentPrintTest, PrintsToAPDFFileWhoseImageLiesInTheComputedRectangle)
{
    make(200, 300, [](int x, int y) { return quadrants(x, y, 200, 300); });
    // Both prints use the same document, so the second one fails if the first leaves state behind.
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        PrintResult result;
        printToFile(path, result);
        EXPECT_TRUE(result.didPrint) << name;
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(document->isPrinting());
        EXPECT_EQ(document->_print_getWorkDPI(), 72);

        QSizeF pageSize;
        const QImage page = renderedPage(path, &pageSize);
        ASSERT_FALSE(page.isNull()) << name;
        const QPageLayout layout = ZVPrintInfo::pageLayout(document->printInfo());
        EXPECT_EQ(pageSize, layout.fullRect(QPageLayout::Point).size());
        // PDF pages have no unprintable border: the area is the page.
        const platform::Rect area = document->printController().printPaperImageableRect();
        EXPECT_EQ(area.size.width, pageSize.width());
        const platform::Rect draw = document->printController().printImageDrawRect();
        ASSERT_FALSE(document->printController().isActuallyRotated()) << "an upright image on an upright page";
        // y up from the bottom of the area.
        const int left = int(draw.origin.x);
        // The layout counts y upwards from the bottom and the rendered page downwards from the
        // top. In an area 800 high, a rectangle from y 100 with height 500 starts 800 - 100 - 500
        // = 200 pixels below the top.
        const int top = int(area.size.height - draw.origin.y - draw.size.height);
        const int w = int(draw.size.width);
        const int h = int(draw.size.height);
        EXPECT_TRUE(w == int(area.size.width) || h == int(area.size.height)) << "scaled to fit";
        // The samples sit at a quarter and three quarters of each side, the middle of each
        // quadrant, well away from edges that scaling may blend.
        EXPECT_EQ(page.pixel(left + w / 4, top + h / 4), qRgb(255, 0, 0));
        EXPECT_EQ(page.pixel(left + 3 * w / 4, top + h / 4), qRgb(0, 255, 0));
        EXPECT_EQ(page.pixel(left + w / 4, top + 3 * h / 4), qRgb(0, 0, 255));
        EXPECT_EQ(page.pixel(left + 3 * w / 4, top + 3 * h / 4), qRgb(255, 0, 255));
        // White beyond the edges the fit leaves room at.
        if (left >= 3) {
            EXPECT_EQ(page.pixel(left - 3, top + h / 2), qRgb(255, 255, 255));
            EXPECT_EQ(page.pixel(left + w + 2, top + h / 2), qRgb(255, 255, 255));
        } else {
            EXPECT_EQ(page.pixel(left + w / 2, top - 3), qRgb(255, 255, 255));
            EXPECT_EQ(page.pixel(left + w / 2, top + h + 2), qRgb(255, 255, 255));
        }
    }
    // One showing and one hiding for each of the two prints.
    EXPECT_EQ(window->progressShown, 2);
    EXPECT_EQ(window->progressHidden, 2);
}

// The panel's accessory tab is bound to the layout: Percentage at 50 % and
// no centring print the image at its natural half size at the top left.
TEST_F(DocumentPrintTest, ThePanelsAccessoryChoicesArePrinted)
{
    make(200, 100, [](int x, int y) { return quadrants(x, y, 200, 100); });
    const QString path = folder.filePath(QStringLiteral("panel.pdf"));
    PrintResult result;
    document->printDocumentWithSettings({{ZVPrintInfo::outputFileNameKey, path}}, true, recorder(result));
    QPrintDialog* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = openPanel()) != nullptr; }));
    // Qt's panel folds its option tabs away until asked.
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("Options")) && button->isVisible())
            button->click();
    auto* accessory = panel->findChild<ZV_Print_AccessoryView*>();
    ASSERT_TRUE(accessory);
    EXPECT_EQ(accessory->windowTitle(), "Image");
    EXPECT_FALSE(accessory->scaleFactorField()->isEnabled()) << "Scale To Fit shows the fitted percentage";

    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the
    // accessory's grandparent.
    auto* tabs = qobject_cast<QTabWidget*>(accessory->parentWidget()->parentWidget());
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(accessory);
    QApplication::processEvents();
    // Taken after the tab has been shown and its events handled, so that the later comparison
    // looks for a redraw beyond those already made.
    const int redraws = accessory->previewRedraws();
    // Percentage is chosen before the value is set, because the factor's field is disabled while
    // Scale To Fit is on.
    accessory->scaleTypeGroup()->button(ZV_Print_Controller::PercentageMode)->click();
    accessory->scaleFactorField()->setValue(50);
    // A click toggles the box, and the checks below rely on centring having been on until now.
    accessory->centerImageButton()->click();
    EXPECT_EQ(document->printController().scaleModeTag(), ZV_Print_Controller::PercentageMode);
    EXPECT_EQ(document->printController().scalePercentFactor(), 50);
    EXPECT_FALSE(document->printController().shouldCenterImage());
    EXPECT_TRUE(accessory->summaryLabel()->text().contains("Center Image: Off"));
    EXPECT_TRUE(accessory->summaryLabel()->text().contains("Scale Mode: Percentage"));
    // The redraw the choices ask for comes once the panel is on screen, which
    // a loaded machine may not have done yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return accessory->previewRedraws() > redraws; }));

    panel->accept();
    ASSERT_TRUE(waitFor(result));
    EXPECT_TRUE(result.didPrint);
    const QImage page = renderedPage(path);
    ASSERT_FALSE(page.isNull());
    // At 72 per inch and 50 % the 200 by 100 image covers 100 by 50 points. The first two samples
    // lie in its red and magenta quadrants; x 120 is beyond its right edge and y 60 below its
    // lower edge, so both must be white.
    EXPECT_EQ(page.pixel(25, 12), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(75, 37), qRgb(255, 0, 255));
    EXPECT_EQ(page.pixel(120, 20), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(20, 60), qRgb(255, 255, 255));
}

TEST_F(DocumentPrintTest, WithoutMemoryForTheImageThePersonIsToldAndNothingPrints)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "the sanitizer reserves the address space";
    make(10, 10, [](int, int) { return StraightRGBA{0, 0, 0, 255}; });
    // The one small layer no longer covers the canvas, so the print merges.
    document->magickWand().setImageSize({20000, 20000});
    documenttest::AlertAnswerer alerts;
    // The print runs in a child process so that the limit does not touch the other tests. The
    // child reports through its exit code: 1 for a wrong answer from the handler, 2 for the wrong
    // alert, 3 for a print still open or a file left behind, and 0 when all holds.
    const int answer = zvtest::exitCodeOfChildWithAddressSpaceLimit(256 << 20, [&] {
        PrintResult result;
        document->printDocumentWithSettings({{ZVPrintInfo::outputFileNameKey, folder.filePath("none.pdf")}}, false,
                                            recorder(result));
        if (!result.called || result.didPrint || result.calls != 1)
            return 1;
        if (alerts.alerts.size() != 1 || alerts.alerts[0].informativeText != QStringLiteral("There is not enough memory."))
            return 2;
        if (document->isPrinting() || QFile::exists(folder.filePath("none.pdf")))
            return 3;
        return 0;
    });
    EXPECT_EQ(answer, 0);
}

namespace {

// Reads one line of Linux's process status, such as "VmRSS:   1234 kB". The number conversion
// skips the leading blanks and stops at the unit. A field that is not found gives 0.
std::size_t statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoul(line.substr(std::strlen(field)));
    return 0;
}

} // namespace

// The flattened copy is the only full copy the print makes: the engine
// takes its pixels as they are.
TEST_F(DocumentPrintTest, APrintOfALargeDocumentTakesLessThanItsPixelsAndTwiceTheFlatImage)
{
    if (!zvtest::canLimitAddressSpace())
        GTEST_SKIP() << "the sanitizer's shadow memory counts too";
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    // 4000 * 3000 * 4 is 48 MB, so the bound of three times this is 144 MB.
    const double pixelsBytes = double(kWidth) * kHeight * 4;
    // Measured before the document is made, so the document's own pixels count as one of the three
    // shares and the other two are what the print may use.
    const double baseline = double(statusKilobytes("VmRSS:")) * 1024;
    make(kWidth, kHeight, [](int, int) { return StraightRGBA{128, 64, 32, 255}; });
    // The peak from here on: making the fixture is not the print's.
    std::ofstream("/proc/self/clear_refs") << "5";
    PrintResult result;
    printToFile(folder.filePath(QStringLiteral("large.pdf")), result);
    ASSERT_TRUE(result.didPrint);
    const double peak = double(statusKilobytes("VmHWM:")) * 1024;
    RecordProperty("peak_above_baseline_MB", std::to_string(int((peak - baseline) / 1e6)));
    EXPECT_LT(peak - baseline, pixelsBytes * 3) << "peak " << (peak - baseline) / 1e6 << " MB";

    // The bands the engine gets leave no seam between them, at any zoom.
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(folder.filePath(QStringLiteral("large.pdf"))));
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const platform::Rect area = document->printController().printPaperImageableRect();
    const platform::Rect draw = document->printController().printImageDrawRect();
    // At 72 one point is one pixel; 53 and 150 put the borders between bands at fractions of a
    // pixel, where a seam would be blended into view.
    for (const double dpi : {72.0, 53.0, 150.0}) {
        const QImage shown = page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
        const double scale = dpi / 72;
        // The turned image keeps the rectangle's centre; y down on the page.
        const bool turned = document->printController().isActuallyRotated();
        // A quarter turn about the centre swaps the sides: a rectangle of 400 by 300 covers 300 by
        // 400 on the page around the same middle point.
        const double coveredWidth = turned ? draw.size.height : draw.size.width;
        const double coveredHeight = turned ? draw.size.width : draw.size.height;
        const double centreX = draw.origin.x + draw.size.width / 2;
        const double centreY = area.size.height - (draw.origin.y + draw.size.height / 2);
        // Rounded inwards and then moved in by two more pixels, so that the image's blended outer
        // edge is not mistaken for a seam.
        const int top = int(std::ceil((centreY - coveredHeight / 2) * scale)) + 2;
        const int bottom = int((centreY + coveredHeight / 2) * scale) - 2;
        const int left = int(std::ceil((centreX - coveredWidth / 2) * scale)) + 2;
        const int right = int((centreX + coveredWidth / 2) * scale) - 2;
        // Guards the loop below: with an empty or tiny region it would count nothing and pass.
        ASSERT_GT(bottom - top, 100);
        int off = 0;
        // Every row is visited, while every seventh pixel is enough to meet a line running across
        // the image. One level of difference per channel is allowed for rounding; the picture is a
        // single colour, so anything more counts as off.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; x += 7) {
                const QRgb pixel = shown.pixel(x, y);
                off += std::abs(qRed(pixel) - 128) > 1 || std::abs(qGreen(pixel) - 64) > 1
                    || std::abs(qBlue(pixel) - 32) > 1;
            }
        EXPECT_EQ(off, 0) << dpi;
    }
}

}  // namespace DocumentPrintTest
