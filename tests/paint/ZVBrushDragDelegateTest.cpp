// The brush drag delegate: tips made from images through the real quick open,
// its answers to drags, and drops on the real grid and editor sheet, with the
// brush controller's calls recorded where the store is not the point.

#include "BrushesPaletteTestSupport.h"

#include "ci/ColorSpace.h"
#include "paint/ZVBrushDragDelegate.h"
#include "paint/ZVBrushEditor.h"
#include "paint/ZVBrushEditorSheet.h"

#include <QPainter>

namespace ZVBrushDragDelegateTest {

using namespace brushtest;

namespace {

// What the delegate asked of the brush controller, one line a call.
class RecordingBrushes : public ZVBrushDragDelegate::Brushes {
public:
    std::optional<qint64> selectedBrushNumber() const override { return std::nullopt; }
    // Answers true, as if the import had worked. The line keeps the file name without its folder,
    // which is a temporary matter, and shows the flag as 0 or 1: "zvb Set.zvb 3 1" is an import at
    // index 3 into a new collection.
    bool importBrushesFromFile(const QString& path, int index, bool createNewCollections) override
    {
        calls << QStringLiteral("zvb %1 %2 %3").arg(QFileInfo(path).fileName()).arg(index).arg(createNewCollections);
        return true;
    }
    bool importPhotoshopBrushesFromFile(const QString& path, int index, bool moreComing,
                                        bool createNewCollections) override
    {
        calls << QStringLiteral("abr %1 %2 more %3 new %4")
                     .arg(QFileInfo(path).fileName())
                     .arg(index)
                     .arg(moreComing)
                     .arg(createNewCollections);
        return true;
    }
    void copyBrushesWithNumbers(const std::vector<int>& numbers, int index) override
    {
        calls << QStringLiteral("copy %1 to %2").arg(joined(numbers)).arg(index);
    }
    void exchangeBrushesWithNumbers(const std::vector<int>& numbers, int brushNumber) override
    {
        calls << QStringLiteral("move %1 to %2").arg(joined(numbers)).arg(brushNumber);
    }

    QStringList calls;

private:
    // Puts commas between the numbers in the order given, so {2, 4} becomes "2,4" and a change of
    // order shows in the recorded line.
    static QString joined(const std::vector<int>& numbers)
    {
        QStringList texts;
        for (const int number : numbers)
            texts << QString::number(number);
        return texts.join(QLatin1Char(','));
    }
};

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A 20 × 30 black square on a white 40 × 50 image.
QImage blackSquare()
{
    QImage image = filled(40, 50, Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(QRect(10, 5, 20, 30), Qt::black);
    return image;
}

// A disc of red at half opacity with an opaque core, on transparency, without smoothing.
QImage redDisc()
{
    QImage image = filled(30, 30, Qt::transparent, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Squared distance from the centre (14, 16): up to 9 is the opaque core of radius 3,
            // up to 64 the half-opaque ring of radius 8. The disc therefore covers x from 6 to 22
            // and y from 8 to 24.
            const int distance = (x - 14) * (x - 14) + (y - 16) * (y - 16);
            if (distance <= 9)
                image.setPixelColor(x, y, QColor(255, 0, 0));
            else if (distance <= 64)
                image.setPixelColor(x, y, QColor(255, 0, 0, 128));
        }
    return image;
}

// Reads row by row through rowBytes() and leaves out the padding: a 2 × 2 tip with rows of 64
// bytes gives four values.
std::vector<int> tipValues(const ZVBitmapBrushBuffer& tip)
{
    std::vector<int> values;
    for (std::uint32_t y = 0; y < tip.height(); ++y)
        for (std::uint32_t x = 0; x < tip.width(); ++x)
            values.push_back(tip.data()[y * tip.rowBytes() + x]);
    return values;
}

class BrushTipTest : public testing::Test {
protected:
    QString save(const QImage& image, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // The tip the delegate keeps after a quick open of the file.
    static ZVBitmapBrushBuffer::Pointer tipOfFile(const QString& path)
    {
        auto delegate = ZVBrushDragDelegate::initWithBrushEditor(nullptr);
        // The quick open answers false even for images that give a tip, so its result says nothing
        // about success. What counts is the buffer left in the delegate, which is null when the
        // image gave none.
        EXPECT_FALSE(ZVOS_FileManager::initQuickOpenWithDelegate(delegate.get())
                         ->QuickOpenImageAtPath(QUrl::fromLocalFile(path), ci::ColorSpace()));
        return delegate->quickOpenSaveBitmapBuffer();
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(BrushTipTest, ImagesGiveTheirDrawnAreaAsPaint)
{
    // Three of the four pixels are not white, so the drawn area is the whole image and the white
    // pixel at (0, 1) lies inside it.
    QImage values = filled(2, 2, Qt::white);
    values.setPixelColor(0, 0, QColor(128, 128, 128));
    values.setPixelColor(1, 0, QColor(255, 0, 0));
    values.setPixelColor(1, 1, Qt::black);
    QImage line = filled(10, 10, Qt::white);
    QPainter(&line).fillRect(QRect(4, 1, 1, 8), Qt::black);

    struct Case {
        const char* name;
        QImage image;
        std::optional<QSize> size;
        std::vector<int> values; // row by row; empty: every value 255
    };
    // Paint is 255 less the lightness: grey 128 gives 127, red 255 - 54 = 201, white 255 - 254 = 1
    // and black 255. An image without anything drawn gives no tip, and neither does a line one
    // pixel wide.
    const Case cases[] = {
        {"square", blackSquare(), QSize(20, 30), {}},
        // Grey, red (L = 54), white inside the area (L = 254), black.
        {"values", values, QSize(2, 2), {127, 201, 1, 255}},
        {"line", line, std::nullopt, {}},
        {"white", filled(8, 8, Qt::white), std::nullopt, {}},
        {"transparent", filled(8, 8, Qt::transparent, QImage::Format_ARGB32), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVBitmapBrushBuffer::Pointer tip = tipOfFile(save(c.image, QString(c.name) + ".png"));
        if (!c.size) {
            EXPECT_EQ(tip, nullptr);
            continue;
        }
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->size(), (platform::Size{double(c.size->width()), double(c.size->height())}));
        // The tips here are 20 and 2 pixels wide, yet both have rows of 64 bytes. Code that reads
        // a tip has to step by rowBytes(), not by the width.
        EXPECT_EQ(tip->rowBytes(), 64u);
        const std::vector<int> expected =
            c.values.empty() ? std::vector<int>(std::size_t(c.size->width() * c.size->height()), 255) : c.values;
        EXPECT_EQ(tipValues(*tip), expected);
    }
}

TEST_F(BrushTipTest, ADiscOnTransparencyIsCutToItsBoxAndLaysAlphaLessLightness)
{
    const QImage disc = redDisc();
    const ZVBitmapBrushBuffer::Pointer tip = tipOfFile(save(disc, "disc.png"));
    ASSERT_TRUE(tip);
    // Radius 8 round (14, 16).
    ASSERT_EQ(tip->size(), (platform::Size{17, 17}));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            // The box of the disc starts at x = 14 - 8 = 6 and y = 16 - 8 = 8, which is the shift
            // from tip to image. Its side is 2 × 8 + 1 = 17.
            const int alpha = disc.pixelColor(x + 6, y + 8).alpha();
            // Premultiplied red: 128 at half opacity, L = 27; opaque, L = 54.
            const int expected = alpha == 255 ? 255 - 54 : alpha == 128 ? 128 - 27 : 0;
            ASSERT_EQ(tip->data()[y * tip->rowBytes() + x], expected) << x << ", " << y;
        }
}

TEST(BrushTipPixelsTest, PixelsLighterThanTheirAlphaLayNothingRatherThanWrapping)
{
    // Straight, not premultiplied: a faint white, a dark half-opaque, black and white opaque.
    std::uint8_t pixels[2 * 2 * 4] = {255, 255, 255, 10, 0, 0, 0, 200, 0, 0, 0, 255, 255, 255, 255, 255};
    // Two pixels of four bytes make rows of 8 bytes. The faint white pixel has alpha 10 and
    // lightness 254: the difference of -244 has to become 0, where wrapping in a byte would give
    // 12. The others give 200, 255 and 255 - 254 = 1.
    const ZVBitmapBrushBuffer::Pointer tip = ZVBrushDragDelegate::bitmapBrushBufferFromPixels({pixels, 2, 2, 8});
    ASSERT_TRUE(tip);
    EXPECT_EQ(tipValues(*tip), (std::vector<int>{0, 200, 255, 1}));
}

TEST(BrushDragAnswerTest, BrushesMoveOrCopyFilesCopyAndAnythingElseIsRefused)
{
    const auto brushes = [] {
        auto* data = new QMimeData;
        data->setData(ZVBrushDragDelegate::BrushPasteboardType, ZVBrushDragDelegate::brushNumbersData({1}));
        return data;
    };
    const auto urls = [](QList<QUrl> list) {
        auto* data = new QMimeData;
        data->setUrls(list);
        return data;
    };
    // Text that looks like a path to a brush file is still text. The answer goes by the type of
    // the data, not by what the text says.
    auto* text = new QMimeData;
    text->setText("/tmp/brush.zvb");
    struct Case {
        const char* name;
        std::shared_ptr<QMimeData> data;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction answer;
    };
    // Alt turns the move of brushes into a copy, while files are copied with or without it. A list
    // of addresses needs a local file in it: an empty list and a web address are both refused.
    const Case cases[] = {
        {"brushes", std::shared_ptr<QMimeData>(brushes()), {}, Qt::MoveAction},
        {"brushes with Alt", std::shared_ptr<QMimeData>(brushes()), Qt::AltModifier, Qt::CopyAction},
        {"files", std::shared_ptr<QMimeData>(urls({QUrl::fromLocalFile("/tmp/a.png")})), {}, Qt::CopyAction},
        {"files with Alt", std::shared_ptr<QMimeData>(urls({QUrl::fromLocalFile("/tmp/a.abr")})), Qt::AltModifier,
         Qt::CopyAction},
        {"no files", std::shared_ptr<QMimeData>(urls({})), {}, Qt::IgnoreAction},
        {"web address", std::shared_ptr<QMimeData>(urls({QUrl("https://example.com/a.png")})), {}, Qt::IgnoreAction},
        {"text", std::shared_ptr<QMimeData>(text), {}, Qt::IgnoreAction},
    };
    const auto delegate = ZVBrushDragDelegate::initWithBrushEditor(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entering and moving on must give the same answer, or the cursor would change during a
        // drag that itself has not changed.
        EXPECT_EQ(delegate->draggingEntered({c.data.get(), {}, c.modifiers}), c.answer);
        EXPECT_EQ(delegate->draggingUpdated({c.data.get(), {}, c.modifiers}), c.answer);
    }
    // A drag that carries no data object at all is refused as well, so the delegate has to check
    // for null.
    EXPECT_EQ(delegate->draggingEntered({}), Qt::IgnoreAction);
}

namespace {

class BrushDropTest : public BrushesPaletteFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the outside folder used below belongs to it. The
        // brush files hold filler text because the tests that drop them record the calls instead
        // of reading the files. The two images that give no tip differ: junk.png cannot be
        // decoded, while white.png can but has nothing drawn on it.
        BrushesPaletteFixture::SetUp();
        QDir().mkpath(outsideFolder());
        for (const char* name : {"A.abr", "B.ABR", "C.abr", "Set.zvb"})
            writeBytes(outsideFile(name), "not read");
        writeBytes(outsideFile("junk.png"), "not an image");
        ASSERT_TRUE(blackSquare().save(outsideFile("square.png")));
        ASSERT_TRUE(filled(8, 8, Qt::white).save(outsideFile("white.png")));
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so the delegate must drop it before the fixture
        // is destroyed.
        ZVBrushDragDelegate::setBrushesForTesting(nullptr);
        // Asks exists() first, because controller() would otherwise start a controller just to be
        // torn down. An edit left open by a failed test is cancelled before the base fixture
        // cleans up.
        if (ZVBrushController::exists() && controller().brushEditor().isEditingInProgress())
            controller().brushEditor().brushSheetCancel();
        BrushesPaletteFixture::TearDown();
    }
    QString outsideFile(const QString& name) const { return QDir(outsideFolder()).filePath(name); }
    // From this call on the delegate's requests end in the recorder and the list no longer changes
    // through them. Tests that check the list or the stored file leave it out.
    void record() { ZVBrushDragDelegate::setBrushesForTesting(&m_recorded); }
    // Gives null for a brush without a tip, which the tests use to show that a stored brush has
    // none.
    static std::shared_ptr<const ZVBitmapBrushBuffer> tipOf(const ZVBrushHolder& holder)
    {
        return ZVBrushController::paintingBrushFromBrushHolder(holder)->bitmapBuffer();
    }

    RecordingBrushes m_recorded;
};

} // namespace

TEST_F(BrushDropTest, OnTheOpenEditorAnImageChangesOnlyTheEditedBrush)
{
    startWith({10, 30});
    controller().setSelectedBrush(controller().brushes()[1]);
    showPalette();
    controller().editSelectedBrush();
    ZVBrushEditorSheet& sheet = *controller().brushEditor().sheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    record();

    // Of the three files the sheet uses just the image. The two brush files lead to no import,
    // which the empty record below confirms, but they do not spoil the drop either.
    EXPECT_EQ(dropOnGrid(sheet, fileDrop({outsideFile("Set.zvb"), outsideFile("A.abr"), outsideFile("square.png")}),
                         sheet.rect().center()),
              Qt::CopyAction);
    EXPECT_TRUE(m_recorded.calls.isEmpty()) << m_recorded.calls.join("; ").toStdString();
    const auto tip = controller().brushEditor().currentBrush()->bitmapBuffer();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->size(), (platform::Size{20, 30}));
    // The sheet takes its height for brushes with a tip as soon as the image arrives, without
    // being opened again.
    EXPECT_EQ(sheet.height(), ZVBrushEditor::sheetHeightWithTip);
    // The stored brushes stay as they were until OK.
    EXPECT_EQ(radii(), (std::vector<double>{10, 30}));
    EXPECT_FALSE(tipOf(*controller().brushes()[1]));

    // Brush files alone take nothing in.
    EXPECT_EQ(dropOnGrid(sheet, fileDrop({outsideFile("Set.zvb")}), sheet.rect().center()), Qt::IgnoreAction);
}

TEST_F(BrushDropTest, BrushFilesGoToTheControllerWithABRFilesLastAtTheDropCell)
{
    startWith({1, 2, 3, 4, 5});
    showPalette();
    record();
    // Set.zvb stands between two ABR files so that the change of order shows: it is imported first
    // and the ABR files follow in their own order. B.ABR checks that the case of the extension
    // does not matter, and junk.png that a useless file does not stop the rest.
    const QStringList files = {outsideFile("A.abr"), outsideFile("Set.zvb"), outsideFile("B.ABR"),
                               outsideFile("C.abr"), outsideFile("junk.png")};
    // Alt keeps them in the current collection; otherwise each becomes a new one.
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        m_recorded.calls.clear();
        EXPECT_EQ(dropOnGrid(view(), fileDrop(files), cellCentre(3), alt ? Qt::AltModifier : Qt::NoModifier),
                  Qt::CopyAction);
        const QString newCollections = alt ? "0" : "1";
        // The flag for more to come is 1 for the first two ABR files and 0 for the last, so the
        // receiver can tell when the series is complete. All imports get the same index 3, that of
        // the cell under the drop.
        EXPECT_EQ(m_recorded.calls, (QStringList{"zvb Set.zvb 3 " + newCollections,
                                                 "abr A.abr 3 more 1 new " + newCollections,
                                                 "abr B.ABR 3 more 1 new " + newCollections,
                                                 "abr C.abr 3 more 0 new " + newCollections}));
    }
}

TEST_F(BrushDropTest, BrushesDraggedInThePaletteMoveOrCopyToTheCellUnderTheDrop)
{
    startWith({1, 2, 3, 4, 5, 6, 7, 8});
    showPalette();
    record();
    const auto dragged = [](const std::vector<int>& numbers) {
        auto* data = new QMimeData;
        data->setData(ZVBrushDragDelegate::BrushPasteboardType, ZVBrushDragDelegate::brushNumbersData(numbers));
        return data;
    };
    // The numbers are passed on as dragged, with the cell under the drop as the target. The
    // delegate leaves it to the controller to work out how the list shifts.
    EXPECT_EQ(dropOnGrid(view(), dragged({2, 4}), cellCentre(7)), Qt::MoveAction);
    EXPECT_EQ(dropOnGrid(view(), dragged({5}), cellCentre(1), Qt::AltModifier), Qt::CopyAction);
    EXPECT_EQ(m_recorded.calls, (QStringList{"move 2,4 to 7", "copy 5 to 1"}));

    // An empty list, and any drop of brushes without a brushes view, fail.
    m_recorded.calls.clear();
    EXPECT_EQ(dropOnGrid(view(), dragged({}), cellCentre(1)), Qt::IgnoreAction);
    // The delegate is called directly here, not through dropOnGrid(), so the test keeps the data
    // itself. The data is valid; it is the null view that makes the drop fail.
    std::unique_ptr<QMimeData> data(dragged({1}));
    EXPECT_FALSE(view().dragDelegate()->performDragOperation({data.get(), cellCentre(1), {}}, false, nullptr));
    EXPECT_TRUE(m_recorded.calls.isEmpty());
}

TEST_F(BrushDropTest, AnImageOnThePaletteBecomesANewBrushAtTheDropCell)
{
    startWith({1, 2, 3, 4});
    // The selection decides where a new brush is first added, so it is fixed at index 0, away from
    // the cell used for the drop.
    controller().setSelectedBrush(controller().brushes()[0]);
    showPalette();

    // Files that give no tip are skipped; a drop of nothing else answers no.
    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("junk.png"), outsideFile("white.png")}), cellCentre(2)),
              Qt::IgnoreAction);
    EXPECT_EQ(dropOnGrid(view(), fileDrop({outsideFile("junk.png"), outsideFile("square.png")}), cellCentre(3)),
              Qt::CopyAction);
    // Added after the selected brush, then moved to the cell: its radius is the tip's larger side.
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 3, 30, 4}));
    EXPECT_EQ(controller().selectedBrushIndex(), 3);
    const ZVBrushHolder& added = *controller().brushes()[3];
    EXPECT_TRUE(added.attributesHolder().savedForm().contains("bitmapBuffer"));
    ASSERT_TRUE(tipOf(added));
    EXPECT_EQ(tipOf(added)->size(), (platform::Size{20, 30}));
    // Dropping on the palette adds a finished brush and does not open the editor, unlike a drop on
    // the sheet, which changes the brush being edited.
    EXPECT_FALSE(controller().brushEditor().isEditingInProgress());
    // Stored with its tip.
    const auto stored = ZVBrushStore::brushesFromFile(userFile("Default.zvb"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(radiiOf(*stored), radii());
    ASSERT_TRUE(tipOf(*(*stored)[3]));
    EXPECT_EQ(tipValues(*tipOf(*(*stored)[3])), std::vector<int>(600, 255));

    // Chosen in the import panel: the cell under the window's top-left corner.
    controller().brushesImportOpenPanelDidEnd({outsideFile("square.png")});
    EXPECT_EQ(radii(), (std::vector<double>{30, 1, 2, 3, 30, 4}));
    EXPECT_TRUE(tipOf(*controller().brushes()[0]));
    EXPECT_TRUE(answerAlerts().isEmpty());
}

TEST_F(BrushDropTest, TheImportCommandHasNoDragAndMakesNewCollections)
{
    startWith({1, 2});
    showPalette();
    record();
    // Without a drag there is no cell and no Alt key. The collection file gets index 10000, far
    // beyond this list of two, the ABR files get 0, and all are to make new collections. The order
    // is as for a drop: B.ABR and A.abr come after Set.zvb in the order chosen.
    controller().brushesImportOpenPanelDidEnd({outsideFile("B.ABR"), outsideFile("Set.zvb"), outsideFile("A.abr")});
    EXPECT_EQ(m_recorded.calls,
              (QStringList{"zvb Set.zvb 10000 1", "abr B.ABR 0 more 1 new 1", "abr A.abr 0 more 0 new 1"}));
}

}  // namespace ZVBrushDragDelegateTest
