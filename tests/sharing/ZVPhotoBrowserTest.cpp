// The photo browser palette over a test Pictures folder: its one source,
// the listing and the filter, the context menus, opening pictures, the
// photo-library record, metadata from headers and thumbnails from the
// browser's queue.
#include "../opensave/OpenSaveTestSupport.cpp"

#include "../window/WindowTestSupport.h"
#include "PhotoBrowserTestFiles.h"

#include "app/ZVApplicationDelegate.h"
#include "app/ZVImageThumbnailOperation.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "opensave/ZVOS_FileManager.h"
#include "sharing/ZVBrowserBrowserWindow.h"
#include "sharing/ZVBrowserViews.h"
#include "sharing/ZVPhotoBrowserController.h"
#include "sharing/ZVSharingShellService.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace ZVPhotoBrowserTest {

using namespace photobrowsertest;

namespace {

// The PNG with its header's size replaced, the header's checksum made again.
QByteArray pngClaiming(QByteArray png, std::uint32_t width, std::uint32_t height)
{
    // A PNG opens with an eight-byte signature, then the header chunk's length at 8 and its type
    // at 12, so the width lies at 16 to 19 and the height at 20 to 23, high byte first. 20000 is
    // 0x4e20 and is written as 00 00 4e 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // This is the CRC-32 that PNG uses. It covers the chunk's type and data, bytes 12 to 28, but
    // not its length. Without a matching checksum a reader could refuse the file for that reason
    // and never look at the claimed size.
    std::uint32_t crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= std::uint8_t(png[i]);
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The checksum follows the thirteen header bytes, at 29 to 32, and is also stored high byte
    // first.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

// The order of the objects is kept, so a comparison with the result checks the sorting as well as
// the contents.
std::vector<QString> namesOf(const std::vector<ZVBrowserObject>& objects)
{
    std::vector<QString> names;
    for (const ZVBrowserObject& object : objects)
        names.push_back(object.name);
    return names;
}

// The items of a menu as "title/tag", separators as "-".
std::vector<QString> itemsOf(const QMenu& menu)
{
    std::vector<QString> items;
    for (const QAction* item : menu.actions())
        items.push_back(item->isSeparator() ? QStringLiteral("-")
                                            : QStringLiteral("%1/%2").arg(item->text()).arg(ZVMainMenu::tagOfItem(item)));
    return items;
}

// Matches the exact text and returns null when no item has it. Callers here trigger the result
// directly, so the title they pass must be one the menu holds.
QAction* itemTitled(const QMenu& menu, const QString& title)
{
    for (QAction* item : menu.actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

// Every test starts with its own Pictures folder and a new shared controller, because TearDown
// releases the controller. The opener and the revealer only record what they are given, so a test
// can open pictures without making documents unless it installs another opener.
class PhotoBrowserTest : public windowtest::OpenedDocumentsFixture {
protected:
    void SetUp() override
    {
        OpenedDocumentsFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here before the rest of the setup runs.
        if (IsSkipped())
            return;
        // The names are picked for the listing: upper and lower case mixed to show the sort order,
        // a text file and a dot file that must not appear, and a nested folder whose contents must
        // not show at the top level.
        ASSERT_TRUE(pictures.write(QStringLiteral("B.jpg"), jpegWithOriginalDate(400, 300)));
        ASSERT_TRUE(pictures.write(QStringLiteral("a.png"), rgbPNG(40, 30)));
        ASSERT_TRUE(pictures.write(QStringLiteral("notes.txt"), "not a picture"));
        ASSERT_TRUE(pictures.write(QStringLiteral(".hidden.png"), rgbPNG(4, 4)));
        ASSERT_TRUE(pictures.makeFolder(QStringLiteral("work")));
        ASSERT_TRUE(pictures.makeFolder(QStringLiteral("Holidays/Beach")));
        ASSERT_TRUE(pictures.write(QStringLiteral("Holidays/sea.tif"), greyTIFF16(20, 10)));
        opened.clear();
        // Both callbacks hold this fixture's address while the controller is shared, so they must
        // not outlive the test. Releasing the controller in TearDown takes care of that.
        browser().setOpener([this](const QStringList& paths) { opened.push_back(paths); });
        browser().setRevealer([this](const QString& path) { revealed.append(path); });
    }
    void TearDown() override
    {
        // Goes before the base TearDown, while the fixture's members that the callbacks write to
        // still exist.
        ZVPhotoBrowserController::releaseSharedInstance();
        OpenedDocumentsFixture::TearDown();
    }

    static ZVPhotoBrowserController& browser() { return ZVPhotoBrowserController::sharedPhotobrowserController(); }
    static ZVBrowserBrowserWindow& window()
    {
        // The window is made on the first request, so this call has to come before browserWindow()
        // is dereferenced.
        browser().photobrowserWindow();
        return *browser().browserWindow();
    }
    // Shown as the key window.
    static ZVBrowserBrowserWindow& keyWindow()
    {
        ZVBrowserBrowserWindow& shown = window();
        shown.show();
        shown.activateWindow();
        // An ASSERT would not compile here because the function returns a value. A window that
        // never becomes active is therefore reported, and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        return shown;
    }

    TestPicturesFolder pictures;
    // One entry for each call of the opener, each with that call's paths, so one call with two
    // paths can be told from two calls with one.
    std::vector<QStringList> opened;
    QStringList revealed;
};

TEST_F(PhotoBrowserTest, OnlyTheFolderSourceAppearsAndListsThePicturesFolder)
{
    EXPECT_EQ(ZVPhotoBrowserController::zv_allowedParserClasses(), QStringList{ZVBrowserImageFolderParser::parserClassName});
    struct Case {
        QString parser;
        QString mediaType;
        bool loads;
    };
    // Parser and media type must both fit: the folder parser is refused when it comes with the
    // audio type, and the other parsers are refused even with the image type.
    const Case cases[] = {
        {ZVBrowserImageFolderParser::parserClassName, ZVPhotoBrowserController::ImageMediaType, true},
        {ZVBrowserImageFolderParser::parserClassName, QStringLiteral("com.zanvora.media.audio"), false},
        {QStringLiteral("ZVBrowserPhotoBoothFolderParser"), ZVPhotoBrowserController::ImageMediaType, false},
        {QStringLiteral("iPhotoLibraryParser"), ZVPhotoBrowserController::ImageMediaType, false},
        {QStringLiteral("MusicFolderParser"), QStringLiteral("com.zanvora.media.audio"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVPhotoBrowserController::shouldLoadParser(c.parser, c.mediaType), c.loads) << c.parser.toStdString();
    EXPECT_FALSE(ZVPhotoBrowserController::iPhotoIsInstalled());
    EXPECT_FALSE(ZVPhotoBrowserController::apertureIsInstalled());

    // The palettes manager gets the browser's window, made on that first request.
    EXPECT_EQ(browser().photobrowserWindowWithoutLoading(), nullptr);
    // The checks up to the palette request must not use window(), since that would make the window
    // early and the null check above would no longer hold.
    ZVPhotoBrowserController::installPaletteWindowProvider();
    QWidget* palette = ZVPalettesController::sharedPalettesController()->windowForPalette(
        ZVPalettesController::PhotoBrowserPalette);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette, browser().photobrowserWindowWithoutLoading());
    EXPECT_STREQ(palette->metaObject()->className(), "ZVBrowserBrowserWindow");
    EXPECT_EQ(browser().photobrowserWindow(), palette) << "made once, then kept";

    EXPECT_EQ(window().source().rootPath(), pictures.path());
    EXPECT_EQ(window().sourceNames(), QStringList{QStringLiteral("Pictures")});
    // Folders come before files and each group is sorted without regard to case: in plain byte
    // order "B.jpg" would precede "a.png". The text file and the dot file are left out, and the
    // contents of Holidays appear only once that node is selected.
    EXPECT_EQ(namesOf(window().visibleObjects()),
              (std::vector<QString>{"Holidays", "work", "a.png", "B.jpg"}));
    ASSERT_TRUE(window().selectNode(pictures.filePath(QStringLiteral("Holidays"))));
    EXPECT_EQ(namesOf(window().visibleObjects()), (std::vector<QString>{"Beach", "sea.tif"}));
    // A path that is not among the nodes is answered with false.
    EXPECT_FALSE(window().selectNode(pictures.filePath(QStringLiteral("elsewhere"))));
}

TEST_F(PhotoBrowserTest, TypingInTheFilterNarrowsTheListWhileThePaintingKeysStayOff)
{
    // The service is asked before keyWindow() makes the browser, so the first answer covers the
    // state with no window at all.
    const ZVSharingShellService sharing;
    EXPECT_FALSE(sharing.isTypingInPhotoBrowser()) << "no browser loaded";
    ZVBrowserBrowserWindow& shown = keyWindow();
    ZVBrowserSearchField& field = *shown.searchField();
    EXPECT_FALSE(field.cancelButton()->isVisible());
    field.setFocus();
    // Focus may arrive only after events have been processed, so it is waited for, not checked at
    // once.
    QTRY_VERIFY(field.hasFocus());
    EXPECT_TRUE(sharing.isTypingInPhotoBrowser());

    // Only "B.jpg" among the four listed names contains a "b" in either case, so one letter leaves
    // a single entry.
    QTest::keyClicks(&field, QStringLiteral("b"));
    EXPECT_TRUE(field.cancelButton()->isVisible()) << "after one typed character";
    EXPECT_EQ(namesOf(shown.visibleObjects()), std::vector<QString>{"B.jpg"});
    // The keys add to the text already there: the filter is now "b.J", which still matches "B.jpg"
    // without regard to case, and the next key makes it "b.Jx", which matches nothing.
    QTest::keyClicks(&field, QStringLiteral(".J"));
    EXPECT_EQ(namesOf(shown.visibleObjects()), std::vector<QString>{"B.jpg"});
    QTest::keyClicks(&field, QStringLiteral("x"));
    EXPECT_TRUE(shown.visibleObjects().empty());
    // Clearing the text brings back all four entries, Holidays, work, a.png and B.jpg, and hides
    // the button again.
    QTest::mouseClick(field.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(shown.visibleObjects().size(), 4u);
    EXPECT_FALSE(field.cancelButton()->isVisible());

    // Focus on the source list is not typing; neither is a browser that is not key.
    shown.nodeView()->setFocus();
    QTRY_VERIFY(shown.nodeView()->hasFocus());
    EXPECT_FALSE(sharing.isTypingInPhotoBrowser());
    // The answer is brought back to true first, so the false that follows can only come from the
    // other window taking the key.
    field.setFocus();
    QTRY_VERIFY(sharing.isTypingInPhotoBrowser());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(sharing.isTypingInPhotoBrowser());
}

TEST_F(PhotoBrowserTest, ContextMenusFollowTheObjectAndTheDisplayItemsSwitchTheView)
{
    using W = ZVBrowserBrowserWindow;
    const QString picture = pictures.filePath(QStringLiteral("a.png"));
    const QString folder = pictures.filePath(QStringLiteral("Holidays"));
    struct Case {
        const char* what;
        ZVBrowserObject object;
        std::vector<QString> items;
    };
    // A path is needed for "Show in File Manager", and for "Open" on a picture. A folder keeps
    // "Open" even without one. The two display items are in every menu, and a separator appears
    // only after a group that is present.
    const Case cases[] = {
        {"a picture with a path",
         {QStringLiteral("a.png"), picture, false},
         {"Open/99", "-", "Show in File Manager/99", "-", "Display as List/2", "Display as Icons/0"}},
        {"an object without a path", {QStringLiteral("lost"), QString(), false}, {"Display as List/2", "Display as Icons/0"}},
        {"a folder with a path",
         {QStringLiteral("Holidays"), folder, true},
         {"Open/99", "-", "Show in File Manager/99", "-", "Display as List/2", "Display as Icons/0"}},
        {"a folder without a path",
         {QStringLiteral("Somewhere"), QString(), true},
         {"Open/99", "-", "Display as List/2", "Display as Icons/0"}},
    };
    for (const Case& c : cases) {
        // No parent is passed, so the menu belongs to the test and is freed at the end of each
        // round.
        std::unique_ptr<QMenu> menu(window().makeContextMenu(c.object, nullptr));
        EXPECT_EQ(menu->title(), QStringLiteral("contextMenu"));
        EXPECT_EQ(itemsOf(*menu), c.items) << c.what;
    }

    // One menu serves all four actions. Going to the list and then to icons means that at least
    // one of the two checks sees a real change, whatever view the window started with.
    std::unique_ptr<QMenu> menu(window().makeContextMenu({QStringLiteral("a.png"), picture, false}, nullptr));
    itemTitled(*menu, QStringLiteral("Display as List"))->trigger();
    EXPECT_EQ(window().viewType(), W::ListView);
    EXPECT_EQ(window().objectView()->viewMode(), QListView::ListMode);
    itemTitled(*menu, QStringLiteral("Display as Icons"))->trigger();
    EXPECT_EQ(window().viewType(), W::IconView);
    EXPECT_EQ(window().objectView()->viewMode(), QListView::IconMode);
    itemTitled(*menu, QStringLiteral("Show in File Manager"))->trigger();
    EXPECT_EQ(revealed, QStringList{picture});
    itemTitled(*menu, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(opened, std::vector<QStringList>{QStringList{picture}});

    // Opening a folder must not reach the opener, so the count stays at the one picture opened
    // above.
    std::unique_ptr<QMenu> folderMenu(window().makeContextMenu({QStringLiteral("Holidays"), folder, true}, nullptr));
    itemTitled(*folderMenu, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(window().selectedNodePath(), folder) << "a folder opens as its node";
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PhotoBrowserTest, ADoubleClickHandsTheOnePathToTheApplicationOrOpensTheFolder)
{
    ZVBrowserBrowserWindow& shown = keyWindow();
    shown.setViewType(ZVBrowserBrowserWindow::ListView);
    QListView& list = *shown.objectView();
    // The clicks go to the viewport, because visualRect() answers in viewport coordinates and the
    // item view takes its mouse events there.
    const auto doubleClickRow = [&list](int row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    };
    // Rows follow the sorted listing: 0 Holidays, 1 work, 2 a.png, 3 B.jpg. A new file in SetUp
    // can shift these numbers.
    doubleClickRow(3); // B.jpg
    EXPECT_EQ(opened, std::vector<QStringList>{QStringList{pictures.filePath(QStringLiteral("B.jpg"))}});
    doubleClickRow(0); // Holidays
    EXPECT_EQ(shown.selectedNodePath(), pictures.filePath(QStringLiteral("Holidays")));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PhotoBrowserTest, ARealDocumentOpensAndItsWindowTakesTheKey)
{
    // Must stay alive for the whole test, since the opener below reaches the delegate through the
    // shared application.
    ZVApplicationDelegate delegate;
    // Replaces the recording opener from SetUp, so the path goes through the application's own
    // open routine and a real document results.
    browser().setOpener([](const QStringList& paths) {
        auto* application = dynamic_cast<ZVApplicationDelegate*>(ZVApplication::sharedApplication()->delegate());
        ASSERT_NE(application, nullptr);
        application->applicationOpenFiles(paths);
    });
    ZVBrowserBrowserWindow& shown = keyWindow();
    shown.openObject({QStringLiteral("a.png"), pictures.filePath(QStringLiteral("a.png")), false});
    ASSERT_EQ(controller.documents().size(), 1u);
    const auto& document = controller.documents().front();
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(pictures.filePath(QStringLiteral("a.png"))));
    QWidget* documentWindow = document->windowControllers().front()->window();
    // Activation comes through the event loop some time after the open call returned, hence the
    // wait.
    QTRY_COMPARE(QApplication::activeWindow(), documentWindow);
    EXPECT_EQ(ZVApplication::sharedApplication()->lastDocumentKeyWindow(), nullptr);
    EXPECT_TRUE(browser().openedLibraryURLs().isEmpty()) << "an ordinary folder is not a photo library";
}

TEST_F(PhotoBrowserTest, PicturesFromPhotoLibrariesAreRecordedUntilAskedOnce)
{
    // The folder name ending in ".aplibrary" is what sets this path apart from the ordinary
    // folders in the other tests. The picture lies one level below it, in Masters.
    ASSERT_TRUE(pictures.makeFolder(QStringLiteral("Trip.aplibrary/Masters")));
    const QString inLibrary = pictures.filePath(QStringLiteral("Trip.aplibrary/Masters/one.jpg"));
    ASSERT_TRUE(pictures.write(QStringLiteral("Trip.aplibrary/Masters/one.jpg"), jpegWithOriginalDate(8, 8)));
    const QUrl url = QUrl::fromLocalFile(inLibrary);

    // The layered opener asks through the document's hook, as the editor installs it.
    ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
    // The set handed back by the call above is installed again with just this hook replaced, so
    // its other members go back as they came.
    collaborators.wasOpenedFromPhotoLibrary = [](const QUrl& asked) {
        return browser().fileURLWasOpenedFromIphotoOrAperture(asked);
    };
    ZVDocument::setCollaborators(collaborators);
    makeDocument({4, 4});
    IMMagickWandOpenSave& opener = documents.back()->magickWandOpenSave();

    // Both calls reach the opener, but the second adds no second record for the same URL.
    browser().openURLInZanvora(url);
    browser().openURLInZanvora(url);
    EXPECT_EQ(browser().openedLibraryURLs(), QList<QUrl>{url}) << "recorded once";
    // Asking uses up the record: the first question is answered with true and removes the URL, so
    // the same question right after it gets false.
    EXPECT_EQ(opener.ZVOSF_Open_CheckIfURLIsInIphotoApertureLibrary(url), std::optional<bool>(true));
    EXPECT_EQ(opener.ZVOSF_Open_CheckIfURLIsInIphotoApertureLibrary(url), std::optional<bool>(false));
    // This entry point takes a path where the other takes a URL, and it must leave the same
    // record.
    browser().openInZanvora(inLibrary);
    EXPECT_TRUE(browser().fileURLWasOpenedFromIphotoOrAperture(url)) << "opened again, recorded again";
    EXPECT_FALSE(browser().fileURLWasOpenedFromIphotoOrAperture(QUrl()));

    browser().openInZanvora(pictures.filePath(QStringLiteral("a.png")));
    EXPECT_TRUE(browser().openedLibraryURLs().isEmpty()) << "an ordinary folder never is";
    // The opener ran for every request, recorded or not: two by URL and two by path.
    EXPECT_EQ(opened.size(), 4u);
}

TEST_F(PhotoBrowserTest, MetadataComesFromHeadersAndTheLayeredDocumentChunk)
{
    ASSERT_TRUE(writeLayeredFile(pictures.filePath(QStringLiteral("layers.zvm")), {48, 36}));
    // Cutting the JPEG at 180 bytes must give no metadata at all, not a map with some of its
    // entries.
    QByteArray damaged = jpegWithOriginalDate(64, 64);
    damaged.truncate(180);
    ASSERT_TRUE(pictures.write(QStringLiteral("damaged.jpg"), damaged));
    // 0x7fffffff is the largest width and height a PNG may state. The header is well formed, but
    // the size is refused and the map stays empty, unlike the 20000 pixels of the last test, which
    // are reported.
    ASSERT_TRUE(pictures.write(QStringLiteral("claims.png"), pngClaiming(rgbPNG(4, 4), 0x7fffffff, 0x7fffffff)));
    struct Case {
        const char* file;
        QVariantMap expected;
    };
    const auto entries = [](int width, int height, int depth, const char* model, const char* type) {
        return QVariantMap{{"width", width}, {"height", height}, {"depth", depth}, {"model", model}, {"filetype", type}};
    };
    QVariantMap jpeg = entries(400, 300, 8, "RGB", "JPG");
    jpeg.insert(QStringLiteral("dateTime"), kOriginalDate);
    // An empty map stands for a file without readable metadata. Only the JPEG has a dateTime
    // entry, so for the other pictures that key must be missing, not empty.
    const Case cases[] = {
        {"B.jpg", jpeg},
        {"a.png", entries(40, 30, 8, "RGB", "PNG")},
        {"Holidays/sea.tif", entries(20, 10, 16, "Gray", "TIF")},
        {"layers.zvm", entries(48, 36, 8, "RGB", "ZVM")},
        {"damaged.jpg", {}},
        {"claims.png", {}},
        {"notes.txt", {}},
    };
    for (const Case& c : cases) {
        const QVariantMap metadata = ZVPhotoBrowserController::metadataForFileAtPath(pictures.filePath(c.file));
        // A map gives its keys in sorted order, so the order of insertion does not matter. A
        // missing or extra key ends the test before the values are compared.
        ASSERT_EQ(metadata.keys(), c.expected.keys()) << c.file;
        // Values are compared as text, so an int expected here equals a 64-bit integer of the same
        // number.
        for (const QString& key : c.expected.keys())
            EXPECT_EQ(metadata.value(key).toString(), c.expected.value(key).toString()) << c.file << " " << key.toStdString();
    }
}

TEST_F(PhotoBrowserTest, ThumbnailsAreMadeOnTheQueueAndReachTheMainThread)
{
    const QString layered = pictures.filePath(QStringLiteral("layers.zvm"));
    ASSERT_TRUE(writeLayeredFile(layered, {48, 36}));
    // The signature and the header chunk end at byte 33, so the first 60 bytes keep a readable
    // size and the damage shows only when the pixels are decoded.
    ASSERT_TRUE(pictures.write(QStringLiteral("damaged.png"), rgbPNG(40, 30).left(60)));
    EXPECT_EQ(window().thumbnailQueue().maxConcurrentOperationCount(), ZVBrowserBrowserWindow::ThumbnailQueueLimit);
    EXPECT_EQ(ZVBrowserBrowserWindow::ThumbnailQueueLimit, 8);

    // Each thumbnail is handed over on the main thread, after the listing returned.
    ZVBrowserBrowserWindow& shown = window();
    QStringList arrived;
    bool allOnMainThread = true;
    // Connected before the nodes are selected, so no arrival from the new listing is missed.
    QObject::connect(&shown, &ZVBrowserBrowserWindow::thumbnailArrived, &shown, [&](const QString& path) {
        arrived.append(QFileInfo(path).fileName());
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
    });
    // Going to Holidays and back makes the Pictures folder list its files again, now including the
    // two written above. The picture in Holidays must not turn up among the arrivals checked
    // below.
    ASSERT_TRUE(shown.selectNode(pictures.filePath(QStringLiteral("Holidays"))));
    ASSERT_TRUE(shown.selectNode(pictures.path()));
    EXPECT_TRUE(arrived.isEmpty()) << "nothing is decoded while the list is made";
    QTRY_COMPARE(arrived.size(), 4);
    // Up to eight operations run at once, so the order of arrival varies. The sort is by character
    // code, which puts "B.jpg" before "a.png". The damaged file is announced too, although it has
    // no image.
    arrived.sort();
    EXPECT_EQ(arrived, (QStringList{"B.jpg", "a.png", "damaged.png", "layers.zvm"}));
    EXPECT_TRUE(allOnMainThread);

    // A JPEG decoded small is scaled to fit; a layered file shows its preview
    // as it is; a damaged file keeps the placeholder.
    const QImage jpeg = shown.thumbnailOfPath(pictures.filePath(QStringLiteral("B.jpg")));
    // 400 × 300 in a box of 64 scales by 0.16, which gives 64 × 48.
    ASSERT_EQ(jpeg.size(), QSize(64, 48));
    // JPEG is lossy, so the colour is compared within a few levels, at the centre of the picture.
    const QColor centre = jpeg.pixelColor(32, 24);
    EXPECT_NEAR(centre.red(), 200, 4);
    EXPECT_NEAR(centre.green(), 40, 4);
    EXPECT_NEAR(centre.blue(), 30, 4);
    const QImage preview = ZVOS_FileManager::ZVOSF_ZVM_PreviewImageForFileAtURL(QUrl::fromLocalFile(layered));
    ASSERT_EQ(preview.size(), QSize(48, 36));
    EXPECT_EQ(shown.thumbnailOfPath(layered), preview);
    EXPECT_TRUE(shown.thumbnailOfPath(pictures.filePath(QStringLiteral("damaged.png"))).isNull());
    EXPECT_FALSE(ZVBrowserBrowserWindow::placeholderThumbnail().isNull());

    // The same operation delivers to a function, on the main thread.
    bool delivered = false;
    QObject context;
    auto operation = ZVImageThumbnailOperation::operationWithURL(
        QUrl::fromLocalFile(pictures.filePath(QStringLiteral("a.png"))), QSizeF(20, 20), &context,
        [&](const QImage& image) {
            // 40 × 30 in a box of 20 is halved to 20 × 15. The flag is set only if both thread and
            // size are right, so either mistake shows up as a timeout of the wait below.
            delivered = QThread::currentThread() == qApp->thread() && image.size() == QSize(20, 15);
        });
    shown.thumbnailQueue().addOperation(operation);
    QTRY_VERIFY(delivered);
}

TEST_F(PhotoBrowserTest, AThumbnailOfAnAbsurdSizeIsRefusedBeforeDecoding)
{
    // A header of 20000 × 20000 pixels on a few bytes: a size a file may
    // have, past what a thumbnail decodes. A JPEG that large decodes at one
    // eighth and fails at the end of its data.
    ASSERT_TRUE(pictures.write(QStringLiteral("huge.png"), pngClaiming(rgbPNG(4, 4), 20000, 20000)));
    EXPECT_TRUE(ZVImageThumbnailOperation::thumbnailOfFile(pictures.filePath(QStringLiteral("huge.png")), {64, 64})
                    .isNull());
    // The metadata still gives the claimed width, which shows that the header was accepted and
    // that the null thumbnail is not due to a broken checksum.
    EXPECT_EQ(ZVPhotoBrowserController::metadataForFileAtPath(pictures.filePath(QStringLiteral("huge.png")))
                  .value(QStringLiteral("width")),
              QVariant(qint64(20000)));
    QByteArray jpeg = jpegWithOriginalDate(16, 16);
    // FF C0 starts the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the height and the width, two bytes each, begin at offset 5.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    // indexOf() answers -1 when the marker is absent, and 0 is impossible because a JPEG starts
    // with FF D8.
    ASSERT_GT(frame, 0);
    jpeg.replace(frame + 5, 4, QByteArray("\x75\x30\x75\x30", 4)); // 30000 × 30000
    ASSERT_TRUE(pictures.write(QStringLiteral("huge.jpg"), jpeg));
    // At one eighth the decoder would aim for 3750 × 3750 pixels, but the data is that of a 16 ×
    // 16 picture and runs out, so no partly filled image may be returned.
    EXPECT_TRUE(ZVImageThumbnailOperation::thumbnailOfFile(pictures.filePath(QStringLiteral("huge.jpg")), {64, 64})
                    .isNull());
    EXPECT_EQ(ZVPhotoBrowserController::metadataForFileAtPath(pictures.filePath(QStringLiteral("huge.jpg")))
                  .value(QStringLiteral("width")),
              QVariant(qint64(30000)))
        << "the header itself is readable";
}

} // namespace

}  // namespace ZVPhotoBrowserTest
