// The Export sheet on its real widgets and the file-size estimate behind it:
// the start from the defaults, the Other tab's sizes, Next and Cancel, the
// export's save panel, and the files the estimate writes and hands over.
#include "DocumentTestSupport.h"
#include "LayeredDocumentFixture.h"
#include "support/WebFileReadBack.h"

#include "ci/ColorSpace.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "controls/ZVTabbedViewButton.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanel.h"
#include "document/ZVSavePanelController.h"
#include "model/ZVColor.h"
#include "model/ZVUndoStoreManager.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <condition_variable>
#include <poppler/qt6/poppler-qt6.h>
#include <cstdio>
#include <sys/stat.h>
#include <tiffio.h>

namespace ExportSheetTest {

using namespace documenttest;
using namespace layeredtest;

namespace {

// Settings that the sheet and the saves read or write. The fixture removes them before and after
// each test, so every test begins from the fallbacks and leaves nothing for the next one.
const char* const kExportKeys[] = {"_export_lastUsedTypeTag",         "_export_jpeg_qualityValue",
                                   "_export_tiff_compressionTag",     "_export_lastUsedOtherFormatPopupTitle",
                                   "_export_lastUsedJPEG2000quality", "_export_lastUsedWebPquality",
                                   "save_lastJpegQuality",            "save_lastJpeg2000Quality",
                                   "save_lastTiffCompressionIndex"};

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The formats table of the editor with a JPEG 2000 row; JPEG 2000, WebP
// and BMP count as written, GIF as read only.
class ExportFormatsController : public StandInDocumentController {
public:
    QVariantList _fFormats_allFormatsInfo() const override
    {
        static const char* const rows[][3] = {
            {"Zanvora Image", "com.zanvora.zvm", "ZVM"}, {"JPEG", "public.jpeg", "JPG"},
            {"PNG", "public.png", "PNG"},                {"TIFF", "public.tiff", "TIFF"},
            {"JPEG 2000", "public.jpeg-2000", "JP2"},    {"WebP", "com.zanvora-team.image.webp", "WEBP"},
            {"Photoshop", "com.adobe.photoshop-image", "PSD"}, {"PDF", "com.adobe.pdf", "PDF"},
            {"-", "-", "-"},                              {"GIF", "com.compuserve.gif", "GIF"},
            {"BMP", "com.microsoft.bmp", "BMP"}};
        QVariantList list;
        for (const auto& row : rows)
            list.append(QVariantMap{{"displayName", row[0]}, {"fullFormat", row[1]}, {"magickFormat", row[2]}});
        return list;
    }
    bool _fFormats_canWriteMagickFormat(const QString& format) const override
    {
        // Says yes to everything but GIF, even to the separator row and to the formats that have
        // tabs of their own. Leaving those out of the Other popup is therefore up to the sheet.
        return format != QLatin1String("GIF");
    }
    QStringList allowedExtensionsForDocumentType(const QString& type) const override
    {
        static const std::map<QString, QString> extensions{
            {"public.jpeg", "jpg"}, {"public.png", "png"}, {"public.tiff", "tiff"},
            {"com.adobe.photoshop-image", "psd"}, {"com.adobe.pdf", "pdf"}, {"com.zanvora-team.image.webp", "webp"}};
        const auto found = extensions.find(type);
        // Gives the extension first and the type after it, for example "jpg", "public.jpeg", the
        // list that the save panel is later expected to allow. Types without an entry, such as
        // BMP, get an empty list.
        return found == extensions.end() ? QStringList() : QStringList{found->second, type};
    }
    // Every format of the table is known to the save.
    QByteArray magickTypeFromType(const QString& type, const ZVDocument*) const override
    {
        // Matches the identifier column only; the short names that the base class accepts fall
        // through to JPG.
        for (const QVariant& row : _fFormats_allFormatsInfo())
            if (row.toMap().value("fullFormat") == type)
                return row.toMap().value("magickFormat").toByteArray();
        return "JPG";
    }
    // The base class takes JPG to mean unknown, which cannot work with a table that contains JPEG,
    // so the question is answered separately here.
    bool hasMagickTypeForType(const QString& type) const override { return type != QLatin1String("unknown"); }
    bool presentError(const platform::Error& error) override
    {
        // Stores the failure reason, not the description, so the tests compare against the reason
        // text that an error carries.
        presentedErrors.append(error.localizedFailureReason());
        return false;
    }
    QStringList presentedErrors;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty array as an empty file. The
    // helpers below turn that into -1 or false.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first entry of the JPEG's luminance quantization table: 13 at quality
// 60, 5 at 85 (the standard table's 16 scaled by libjpeg's rule); -1 for
// bytes that are no JPEG.
int jpegFirstQuantizer(const QByteArray& bytes)
{
    // For qualities from 50 up, libjpeg scales by 200 − 2 × quality percent and rounds: at 60 that
    // is 80, and (16 × 80 + 50) / 100 gives 13; at 85 it is 30, and (16 × 30 + 50) / 100 gives 5.
    // The entry thus tells which quality a file was written with.
    const std::optional<webreadback::JPEGTables> tables = webreadback::tablesOfJPEG(bytes);
    return tables ? int(tables->luminance[0]) : -1;
}

// In a PNG the colour type follows 8 bytes of signature, 8 of chunk length and type, 8 of width
// and height and 1 of bit depth, which puts it at offset 25. 2 is RGB, 6 is RGB with alpha.
int pngColourType(const QByteArray& bytes) { return bytes.size() > 25 ? int(std::uint8_t(bytes[25])) : -1; }

bool pngHasChunk(const QByteArray& bytes, const char* type) { return bytes.indexOf(QByteArray(type, 4)) >= 0; }

struct TIFFFacts {
    int compression = -1;
    bool hasProfile = false;
};

TIFFFacts tiffFacts(const QString& path)
{
    TIFFFacts facts;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return facts;
    // libtiff stores through untyped variadic pointers, so the variables must have exactly the
    // width that the tag uses: 16 bits for the compression, 32 for the length of the profile.
    std::uint16_t compression = 0;
    if (TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression))
        facts.compression = compression;
    std::uint32_t length = 0;
    void* data = nullptr;
    // The data pointer belongs to the open file and is of no use after TIFFClose, so only the
    // presence of the tag is kept.
    facts.hasProfile = TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &data) != 0;
    TIFFClose(tiff);
    return facts;
}

// Holds a tab's write on the calculation's thread until released.
class WriteGate {
public:
    // The hook captures this, so the gate has to outlive the calculations that use it. It returns
    // no error, which lets the write go on as usual once it is released.
    ZVSavePanelController::ExportWriteHook hook()
    {
        return [this](int) -> std::optional<platform::Error> {
            std::unique_lock lock(m_mutex);
            // Set under the lock and announced before the wait, so the test thread knows that the
            // calculation has really arrived at its write.
            m_waiting = true;
            m_changed.notify_all();
            // Waiting releases the mutex, which lets open() take it. The gate stays open after
            // that, so later writes pass without stopping, also when open() came first.
            m_changed.wait(lock, [this] { return m_open; });
            return std::nullopt;
        };
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        // The condition covers the case where the write arrived before the test began to wait; the
        // wait then returns at once.
        m_changed.wait(lock, [this] { return m_waiting; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_open = false;
};

class ExportSheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : kExportKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
        ZVDocumentCollaborators collaborators;
        // Hands out the fixture's own controller, so the test looks at the very object that the
        // document's export runs on.
        collaborators.makeSavePanelController = [this](ZVDocument&) { return m_options; };
        m_collaborators.emplace(std::move(collaborators));
        ZVDocumentSheets sheets;
        sheets.runAlertModalWithMessage = [this](const QString& message, const QString& title) {
            m_alerts.append(title);
        };
        sheets.showContextSpecificMenuForTag = [this](int tag) { m_helpTags.append(tag); };
        m_previousSheets = ZVDocumentSheets::setShared(sheets);
        // Made only after the collaborators and sheets are in place, so nothing the document asks
        // for can reach the previous ones.
        m_document = std::make_shared<ZVDocument>();
        m_document->magickWandOpenSave().setZVDocumentToUse(m_document.get());
        buildDocument(48, 32, 1.0f);
    }
    void TearDown() override
    {
        // A test may end with the sheet or its panel still open. Cancelling first ends that
        // export, and the wait after it makes sure that no calculation still uses the document
        // when it is released.
        if (m_options->export_inProgress())
            m_options->export_action_cancel(m_options->exportCancelButton());
        settle();
        closePanels();
        ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished();
        m_document.reset();
        m_options.reset();
        // The installed functions capture the fixture, so the previous sheets must be back before
        // it is destroyed.
        ZVDocumentSheets::setShared(m_previousSheets);
        m_collaborators.reset();
        for (const char* key : kExportKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // A gradient of colours over the width; alpha below 1 makes it translucent.
    void buildDocument(int width, int height, float alpha)
    {
        m_document->magickWand().newImageWithSize({double(width), double(height)}, 72, 1,
                                                  ZVColor::colorWithRed(1, 0.5f, 0, alpha).get(), false);
        const auto layer
            = std::dynamic_pointer_cast<IMBitmapLayer>(m_document->magickWand().rootLayer()->sublayers().front());
        const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        // Alpha as a byte: 1.0 gives 255, and 0.5 would give 128 after rounding.
        const int a = int(std::lround(alpha * 255));
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y) {
            auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
            for (int x = 0; x < width; ++x) {
                // Each colour is multiplied by alpha, as the buffer holds premultiplied values.
                // For an opaque pixel at (10, 4) the bytes are 50, 28, 190, 255. The products fit
                // a byte up to column 51 and row 36, which the 48 × 32 document respects.
                const std::uint8_t pixel[4] = {std::uint8_t(x * 5 * a / 255), std::uint8_t(y * 7 * a / 255),
                                               std::uint8_t((200 - x) * a / 255), std::uint8_t(a)};
                std::memcpy(row + std::size_t(x) * 4, pixel, 4);
            }
        }
        layer->layerPixelsHolder()->setImageBufferDirty(true);
    }

    // Opens the sheet through the menu command, on a given tab when a tag is stored first. Tags 0
    // to 4 are JPEG, PNG, TIFF, Photoshop and PDF, and 5 is Other. It returns after the first
    // estimate has ended, so the tab's file and size text can be checked right away.
    void startExport(std::optional<int> tag = std::nullopt)
    {
        if (tag)
            defaults().setInteger(*tag, QStringLiteral("_export_lastUsedTypeTag"));
        m_document->menu_file_export();
        ASSERT_TRUE(m_options->export_inProgress());
        settle();
    }
    void settle() { m_options->waitForExportCalculations(); }

    // A person's click on a tab of the strip.
    void clickTab(int tag)
    {
        QTest::mouseClick(m_options->exportTabbedView()->tabButtons().at(tag), Qt::LeftButton);
    }
    void clickNext() { QTest::mouseClick(m_options->exportNextButton(), Qt::LeftButton, {}, QPoint(10, 10)); }
    void moveJPEGSlider(double value)
    {
        // Setting the value in code is followed by the action, so the controller hears of it as it
        // would from a drag.
        m_options->exportJPEGQualitySlider()->setDoubleValue(value);
        m_options->exportJPEGQualitySlider()->sendAction();
    }
    QString sizeText(int tag) { return m_options->_export_fileSizeFieldForTag(tag)->stringValue(); }

    // Polls because the panel may open only after a calculation has ended. qWait keeps the event
    // loop running meanwhile, which that step needs. With a wait of 0 it still looks once, which
    // serves to check that there is no panel.
    ZVSavePanel* savePanel(int waitMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* panel = qobject_cast<ZVSavePanel*>(widget); panel && panel->isVisible())
                    return panel;
            QTest::qWait(10);
        } while (timer.elapsed() < waitMs);
        return nullptr;
    }
    void closePanels()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<ZVSavePanel*>(widget); panel && panel->isVisible())
                panel->reject();
        // Objects released with deleteLater normally go when control is back in the event loop.
        // Delivering these events here deletes them before the fixture takes its members apart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Confirms the panel with a file in the test's folder.
    QString exportTo(ZVSavePanel& panel, const QString& name)
    {
        // The full path goes into the name field, so the panel's current folder has no influence.
        // The path is returned whether or not the export succeeds.
        const QString path = m_folder.filePath(name);
        panel.setNameFieldStringValue(path);
        panel.accept();
        return path;
    }

    // As the first member it is made before the document and the sheet's controller, and it is
    // destroyed after them.
    ExportFormatsController m_controller;
    RendererInstalled m_renderer;
    std::shared_ptr<ZVSavePanelController> m_options = std::make_shared<ZVSavePanelController>();
    std::optional<InstalledCollaborators> m_collaborators;
    ZVDocumentSheets m_previousSheets;
    std::shared_ptr<ZVDocument> m_document;
    QStringList m_alerts;
    QList<int> m_helpTags;
    QTemporaryDir m_folder;
};

// ---- The sheet ----

TEST_F(ExportSheetTest, TheFirstExportStartsFromTheFallbacks)
{
    startExport();
    ZVSavePanelController& options = *m_options;
    EXPECT_TRUE(options.exportWindow()->isVisible());
    EXPECT_EQ(options.exportTabbedView()->selectedTag(), 0);
    EXPECT_EQ(options.exportTabView()->identifierOfTabViewItem(options.exportTabView()->currentIndex()), "jpeg");
    EXPECT_EQ(options.exportWindow()->height(), 253);
    EXPECT_EQ(options.exportJPEGQualitySlider()->doubleValue(), 85);
    EXPECT_EQ(options.exportJPEGQualityField()->stringValue(), QStringLiteral("85 %"));
    EXPECT_TRUE(options.exportJPEGQualitySlider()->needsToDrawThickmarks());
    // 5 is libtiff's number for LZW, and it is also what the TIFF tab writes when nothing is
    // stored.
    EXPECT_EQ(options._export_tiff_selectedCompression(), 5);
    EXPECT_EQ(options.exportTIFFCompressedButton()->state(), ZVOnState);
    EXPECT_EQ(options.exportTIFFNoneButton()->state(), ZVOffState);
    // The formats the framework writes, in table order, without the sheet's own.
    QStringList titles;
    for (int index = 0; index < options.exportOtherFormatPopup()->numberOfItems(); ++index)
        titles << options.exportOtherFormatPopup()->popUpCell()->itemAtIndex(index)->title;
    // GIF is missing because it cannot be written. JPEG, PNG, TIFF, Photoshop and PDF have tabs of
    // their own, and neither the layered format nor the separator row is offered.
    EXPECT_EQ(titles, QStringList({"JPEG 2000", "WebP", "BMP"}));
    EXPECT_EQ(options.exportOtherFormatPopup()->indexOfSelectedItem(), 0);
    EXPECT_EQ(options.exportJPEG2000QualitySlider()->doubleValue(), 100);
    EXPECT_EQ(options.exportWebPQualitySlider()->doubleValue(), 100);
    EXPECT_EQ(options.exportWebPQualityField()->stringValue(), QStringLiteral("100 %"));
    // The JPEG estimate ran; the other tabs wait.
    EXPECT_TRUE(sizeText(0).startsWith(QStringLiteral("File Size: "))) << sizeText(0).toStdString();
    EXPECT_NE(sizeText(0), QStringLiteral("File Size: ---"));
    // Each tab is estimated only when it is shown, so the dashes mean that no PNG has been written
    // yet.
    EXPECT_EQ(sizeText(1), QStringLiteral("File Size: ---"));
    QTest::mouseClick(options.exportHelpButton(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(m_helpTags, QList<int>({10311}));

    // A stored title that names no format any more selects the first one;
    // the other stored values come back.
    QTest::mouseClick(options.exportCancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    ASSERT_FALSE(options.export_inProgress());
    // The format table has no such title, so the lookup must fall back to the first entry and not
    // leave the popup without a selection.
    defaults().setObject(QStringLiteral("Quick Look"), QStringLiteral("_export_lastUsedOtherFormatPopupTitle"));
    defaults().setDouble(42.5, QStringLiteral("_export_jpeg_qualityValue"));
    defaults().setInteger(1, QStringLiteral("_export_tiff_compressionTag"));
    startExport(2);
    EXPECT_EQ(options.exportOtherFormatPopup()->indexOfSelectedItem(), 0);
    // The stored 42.5 is shown rounded to the nearest whole number, with the half going up.
    EXPECT_EQ(options.exportJPEGQualityField()->stringValue(), QStringLiteral("43 %"));
    EXPECT_EQ(options._export_tiff_selectedCompression(), 1);
    EXPECT_EQ(options.exportTabbedView()->selectedTag(), 2);
    EXPECT_EQ(options.exportWindow()->height(), 232);
}

TEST_F(ExportSheetTest, TheOtherTabGrowsForAQualityAndLaysItsControlsOut)
{
    defaults().setObject(QStringLiteral("WebP"), QStringLiteral("_export_lastUsedOtherFormatPopupTitle"));
    startExport(5);
    ZVSavePanelController& options = *m_options;
    // The two checks are not opposites: a group with only some controls showing fails both, so a
    // half-switched page is noticed. Visibility in Qt also depends on the parents, so controls on
    // a hidden tab page count as hidden.
    const auto visible = [](const std::vector<QWidget*>& controls) {
        return std::all_of(controls.begin(), controls.end(), [](QWidget* control) { return control->isVisible(); });
    };
    const auto hidden = [](const std::vector<QWidget*>& controls) {
        return std::none_of(controls.begin(), controls.end(), [](QWidget* control) { return control->isVisible(); });
    };
    const auto choose = [&](int index) {
        options.exportOtherFormatPopup()->selectItemAtIndex(index);
        options.exportOtherFormatPopup()->sendAction();
    };
    ASSERT_EQ(options.exportOtherFormatPopup()->titleOfSelectedItem(), QStringLiteral("WebP"));
    const int withWebP = options.exportWindow()->height();
    EXPECT_TRUE(visible(options.exportWebPControls()));
    EXPECT_TRUE(hidden(options.exportJPEG2000Controls()));
    // Taken while the WebP quality is showing, because the next choice moves the description.
    const int descriptionWithQuality = options.exportOtherDescription()->geometry().bottom();

    choose(2); // BMP
    // The quality row accounts for the difference: 270 with it, 230 without.
    EXPECT_EQ(withWebP - options.exportWindow()->height(), 40);
    EXPECT_EQ(options.exportWindow()->height(), 230);
    EXPECT_TRUE(hidden(options.exportWebPControls()));
    EXPECT_TRUE(hidden(options.exportJPEG2000Controls()));
    EXPECT_EQ(options.exportOtherDescription()->text(), QStringLiteral("BMP Image."));
    EXPECT_TRUE(options.exportOtherDescription()->isVisible());
    // The description keeps to the page's bottom edge: 8 higher without a quality.
    EXPECT_EQ(descriptionWithQuality - options.exportOtherDescription()->geometry().bottom(), 40 + 8);

    choose(0); // JPEG 2000
    EXPECT_EQ(options.exportWindow()->height(), 270);
    EXPECT_TRUE(visible(options.exportJPEG2000Controls()));
    EXPECT_TRUE(hidden(options.exportWebPControls()));
    // Going back to WebP checks that controls which were hidden before appear again, and that
    // those of JPEG 2000 give way.
    choose(1);
    EXPECT_TRUE(visible(options.exportWebPControls()));
    EXPECT_TRUE(hidden(options.exportJPEG2000Controls()));
    // The bottom row follows the sheet's bottom edge.
    EXPECT_EQ(options.exportNextButton()->geometry().bottom(), 270 - 44 + 12 + 19);

    clickTab(1);
    EXPECT_EQ(options.exportWindow()->height(), 200);
    EXPECT_FALSE(options.exportOtherDescription()->isVisible());
}

TEST_F(ExportSheetTest, NextDuringACalculationGoesOnOnceItEndsWithTheSettingsShown)
{
    WriteGate gate;
    m_options->setExportWriteHook(gate.hook());
    // The menu command is called directly because startExport waits for the calculation to end,
    // and the gate holds it back until the test opens it.
    m_document->menu_file_export();
    // From here on the calculation is known to stand in its write, so the click and the slider
    // move below certainly fall into a running one.
    gate.waitUntilHeld();
    ASSERT_TRUE(m_options->exportCalculationIsRunning());

    clickNext();
    // Gives the event loop time in which a panel could wrongly appear. Next must only be
    // remembered while the calculation runs, with the sheet still on the screen.
    QTest::qWait(150);
    EXPECT_EQ(savePanel(0), nullptr);
    EXPECT_TRUE(m_options->exportWindow()->isVisible());
    // Moved after the click: the running calculation began with 85, so the export has to write
    // again before it may go on.
    moveJPEGSlider(60);
    // Settings are stored when Next really proceeds, not when it is clicked or when a slider
    // moves.
    EXPECT_FALSE(defaults().hasValueForKey(QStringLiteral("_export_jpeg_qualityValue")));
    gate.open();

    ZVSavePanel* panel = savePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(m_options->exportWindow()->isVisible());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("_export_lastUsedTypeTag")), 0);
    EXPECT_EQ(defaults().doubleForKey(QStringLiteral("_export_jpeg_qualityValue")), 60);
    EXPECT_EQ(panel->allowedFileTypes(), QStringList({"jpg", "public.jpeg"}));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    const QString handed = m_options->export_tempFilePath();
    // 13 belongs to quality 60. A 5 would show that the file of the first calculation, made at 85,
    // had been handed over.
    EXPECT_EQ(jpegFirstQuantizer(readAll(handed)), 13);

    const QString path = exportTo(*panel, QStringLiteral("out.jpg"));
    EXPECT_EQ(jpegFirstQuantizer(readAll(path)), 13);
    EXPECT_FALSE(m_options->export_inProgress());
    EXPECT_TRUE(m_controller.presentedErrors.isEmpty()) << m_controller.presentedErrors.join(", ").toStdString();
}

TEST_F(ExportSheetTest, CancellingThePanelAfterNextDeletesTheFolderAndTheExportImage)
{
    startExport(1);
    // Noted while the export runs, so its absence can still be checked when the controller is done
    // with it.
    const QString folder = m_options->exportFolder();
    // Makes sure that there is a file to delete; otherwise the check for the missing folder would
    // prove little.
    ASSERT_TRUE(QFileInfo(m_options->exportFileForTag(1)).isFile());
    EXPECT_NE(m_document->magickWand()._export_getExportWand(), nullptr);
    clickNext();
    ZVSavePanel* panel = savePanel();
    ASSERT_NE(panel, nullptr);
    panel->reject();
    EXPECT_FALSE(m_options->export_inProgress());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(m_document->magickWand()._export_getExportWand(), nullptr);
    // With the folder gone, the path of the file to hand over must be forgotten too, or a later
    // export could pick up a file that no longer exists.
    EXPECT_TRUE(m_options->export_tempFilePath().isEmpty());
    // Nothing was written, nothing left the document clean or dirty.
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

TEST_F(ExportSheetTest, AnExportOntoTheDocumentsOwnFileIsRefused)
{
    const QString own = m_folder.filePath(QStringLiteral("own.png"));
    // Only gives the document its location. No file is created there, so the later check that none
    // exists shows that the refused export wrote nothing.
    m_document->setFileURL(QUrl::fromLocalFile(own));
    startExport(1);
    clickNext();
    ZVSavePanel* panel = savePanel();
    ASSERT_NE(panel, nullptr);
    panel->setNameFieldStringValue(own);
    panel->accept();
    EXPECT_EQ(m_alerts, QStringList({"Can't export over the current working file."}));
    // A refusal leaves panel and export open, so another name can be chosen. TearDown cancels what
    // is still running.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(m_options->export_inProgress());
}

TEST_F(ExportSheetTest, WebPSavesGetTheLastWebPQualityUnlessTheyStayLossless)
{
    namespace property = ZVOS_ImageProperty;
    const QString webp = QStringLiteral("com.zanvora-team.image.webp");
    // An empty stored means that the setting does not exist yet, and an empty handed means that
    // the key must be absent. The order matters, because a stored value stays for the cases after
    // it. 70.6 is handed on as 70: the quality is cut to a whole number, not rounded as in the
    // sheet's text.
    struct Case {
        const char* name;
        std::optional<double> stored;
        bool readLossless;
        std::optional<int> handed;
    } cases[] = {
        {"before any WebP export", std::nullopt, false, 100},
        {"after an export at 70.6", 70.6, false, 70},
        {"a lossless file saved again", 70.0, true, std::nullopt},
    };
    for (const Case& each : cases) {
        if (each.stored)
            defaults().setDouble(*each.stored, QStringLiteral("_export_lastUsedWebPquality"));
        QVariantMap info;
        // Stands for what a reader found in a lossless file. Adding a quality to it would turn the
        // next save lossy.
        if (each.readLossless)
            info.insert(property::WebPDictionary, QVariantMap{{property::WebPIsLossless, true}});
        m_options->export_EXIF_IPTC_modifyInfoIfNeededInDictionary(info, webp);
        if (each.handed)
            EXPECT_EQ(info.value(opensave::kWebPQualityKey).toInt(), *each.handed) << each.name;
        else
            EXPECT_FALSE(info.contains(opensave::kWebPQualityKey)) << each.name;
        // Other types get nothing outside an export.
        QVariantMap jpeg;
        m_options->export_EXIF_IPTC_modifyInfoIfNeededInDictionary(jpeg, QStringLiteral("public.jpeg"));
        EXPECT_TRUE(jpeg.isEmpty()) << each.name;
    }

    // Through the document's own save: the quality reaches the file.
    defaults().setDouble(5, QStringLiteral("_export_lastUsedWebPquality"));
    const QString low = m_folder.filePath(QStringLiteral("low.webp"));
    platform::Error error;
    ASSERT_TRUE(m_document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(low), webp, "WEBP", &error));
    defaults().setDouble(95, QStringLiteral("_export_lastUsedWebPquality"));
    const QString high = m_folder.filePath(QStringLiteral("high.webp"));
    ASSERT_TRUE(m_document->magickWandOpenSave().ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(high), webp, "WEBP", &error));
    const QByteArray lowBytes = readAll(low);
    const QByteArray highBytes = readAll(high);
    EXPECT_NE(lowBytes, highBytes);
    // The fourth character is a space: "VP8 " marks a lossy image chunk, while a lossless one is
    // called VP8L.
    for (const QByteArray& bytes : {lowBytes, highBytes})
        EXPECT_TRUE(bytes.contains("VP8 ")); // lossy
}

// ---- The estimate ----

TEST_F(ExportSheetTest, SweepingTheSliderDuringACalculationRunsOneMoreForTheLastValue)
{
    WriteGate gate;
    m_options->setExportWriteHook(gate.hook());
    m_document->menu_file_export();
    gate.waitUntilHeld();
    // The held calculation is already part of this count, so the difference at the end covers only
    // what the slider caused.
    const int before = m_options->exportCalculationsRun();
    // Twelve moves, from 10 to 87 in steps of 7, with a last one to 60.4 after them. Each comes
    // while the write is held, so they must merge into a single run that uses the last value.
    for (double value = 10; value <= 90; value += 7)
        moveJPEGSlider(value);
    moveJPEGSlider(60.4);
    gate.open();
    settle();
    EXPECT_EQ(m_options->exportCalculationsRun() - before, 1);
    // The held write at 85 and the one at the final value; none of the values in between reached a
    // file.
    EXPECT_EQ(m_options->exportFilesWritten(), 2);
    EXPECT_EQ(jpegFirstQuantizer(readAll(m_options->exportFileForTag(0))), 13);
    EXPECT_EQ(m_options->exportJPEGQualityField()->stringValue(), QStringLiteral("60 %"));
}

TEST_F(ExportSheetTest, TheFirstWriteDecidesWhetherPNGCarriesAlpha)
{
    startExport(1);
    // The document is opaque. With PNG as the first file of the export, the image is written
    // without an alpha channel.
    EXPECT_EQ(pngColourType(readAll(m_options->exportFileForTag(1))), 2); // RGB
    // Ends the first export completely, so the next one builds its own image and the order of
    // writes starts anew.
    m_options->export_action_cancel(m_options->exportCancelButton());
    settle();

    startExport(0);
    clickTab(1);
    settle();
    // Same document, but the JPEG came first this time, and the PNG then carries alpha.
    EXPECT_EQ(pngColourType(readAll(m_options->exportFileForTag(1))), 6); // RGBA
}

TEST_F(ExportSheetTest, TIFFIsWrittenAgainOnlyForAnotherCompression)
{
    startExport(2);
    const QString tiff = m_options->exportFileForTag(2);
    EXPECT_EQ(tiffFacts(tiff).compression, COMPRESSION_LZW);
    const QString lzwText = sizeText(2);
    // The later counts are relative to this one, so they do not depend on how many files opening
    // the sheet wrote.
    const int written = m_options->exportFilesWritten();
    clickTab(1);
    settle();
    clickTab(2);
    settle();
    // Going to PNG and back must reuse the TIFF, as its compression has not changed. The size text
    // therefore has to be the same as well.
    EXPECT_EQ(m_options->exportFilesWritten(), written + 1); // the PNG only
    EXPECT_EQ(sizeText(2), lzwText);

    QTest::mouseClick(m_options->exportTIFFNoneButton(), Qt::LeftButton, {}, QPoint(6, 9));
    settle();
    EXPECT_EQ(m_options->_export_tiff_selectedCompression(), 1);
    // The PNG from before and the TIFF with its new compression: a changed setting is what makes
    // the existing file out of date.
    EXPECT_EQ(m_options->exportFilesWritten(), written + 2);
    EXPECT_EQ(tiffFacts(tiff).compression, COMPRESSION_NONE);
    EXPECT_NE(sizeText(2), lzwText);
}

TEST_F(ExportSheetTest, WithoutAProfileTheFilesCarryNoneAndOurReadersOpenTheLayeredOnes)
{
    for (const bool hasProfile : {true, false}) {
        SCOPED_TRACE(hasProfile ? "with a profile" : "without a profile");
        m_document->colorSyncPanelsController()->setProfileData(hasProfile ? ci::ColorSpace::sRGB().iccProfile()
                                                                          : QByteArray());
        ASSERT_EQ(m_document->colorSyncPanelsController()->_reallyHasProfile(), hasProfile);
        startExport(0);
        for (int tag = 1; tag <= 4; ++tag) {
            // Each click is followed by a wait, so the tab's file is complete before the next tab
            // is chosen and all five exist when they are read.
            clickTab(tag);
            settle();
        }
        const QByteArray jpeg = readAll(m_options->exportFileForTag(0));
        const QByteArray png = readAll(m_options->exportFileForTag(1));
        // A JPEG profile sits in segments that begin with this text, and a PNG keeps its own in an
        // iCCP chunk. Searching the bytes for the names is enough to tell whether one is there.
        EXPECT_EQ(jpeg.contains("ICC_PROFILE"), hasProfile);
        EXPECT_EQ(pngHasChunk(png, "iCCP"), hasProfile);
        EXPECT_EQ(tiffFacts(m_options->exportFileForTag(2)).hasProfile, hasProfile);

        auto opened = std::make_shared<ZVDocument>();
        platform::Error error;
        EXPECT_TRUE(opened->readFromURL(QUrl::fromLocalFile(m_options->exportFileForTag(3)),
                                        QStringLiteral("com.adobe.photoshop-image"), &error))
            << error.localizedDescription().toStdString();
        EXPECT_EQ(opened->magickWand().imageSize().width, 48);
        int pages = 0;
        const QByteArray pdf = readAll(m_options->exportFileForTag(4));
        EXPECT_TRUE(opensave::readPDF(opensave::FileBytes(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                                                          std::size_t(pdf.size())),
                                      [&](opensave::DecodedPage&, int) { return ++pages > 0; }));
        EXPECT_EQ(pages, 1);
        // The round without a profile needs an export of its own, as files of this one already
        // carry the profile.
        m_options->export_action_cancel(m_options->exportCancelButton());
        settle();
    }
}

TEST_F(ExportSheetTest, SizeTexts)
{
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 bytes"},           {1023, "1023 bytes"},        {1024, "1.00 KB"},
        {1536, "1.50 KB"},        {1048575, "1024.00 KB"},     {1048576, "1.00 MB"},
        {std::uint64_t(1) << 59, "512.00 PB"}, {std::uint64_t(1) << 60, "1.00 "}, {std::uint64_t(-1), "16.00 "},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(ZVSavePanelController::sizeStringFromValue(bytes), QString::fromLatin1(text)) << bytes;
    // The half goes up and anything below it goes down, so the label can differ from the stored
    // value by up to half a percent.
    EXPECT_EQ(ZVSavePanelController::qualityText(84.5), QStringLiteral("85 %"));
    EXPECT_EQ(ZVSavePanelController::qualityText(84.49), QStringLiteral("84 %"));
}

TEST_F(ExportSheetTest, TheExportedFileIsTheMeasuredOne)
{
    const char* const names[] = {"a.jpg", "a.png", "a.tiff", "a.psd", "a.pdf"};
    for (int tag = 0; tag <= 4; ++tag) {
        SCOPED_TRACE(tag);
        startExport(tag);
        const QString measured = m_options->exportFileForTag(tag);
        // Read before Next, because the measured file no longer exists once the export is
        // finished.
        const QByteArray bytes = readAll(measured);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(sizeText(tag), QStringLiteral("File Size: ") + ZVSavePanelController::sizeStringFromValue(bytes.size()));
        clickNext();
        ZVSavePanel* panel = savePanel();
        ASSERT_NE(panel, nullptr);
        const QString path = exportTo(*panel, QString::fromLatin1(names[tag]));
        // Equal bytes show that the estimate's file itself is delivered. Encoding again could give
        // another size than the one the sheet showed.
        EXPECT_EQ(readAll(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(measured));
    }
    EXPECT_TRUE(m_controller.presentedErrors.isEmpty()) << m_controller.presentedErrors.join(", ").toStdString();
    // The document stays as it was, its edits unsaved.
    EXPECT_TRUE(m_document->fileURL().isEmpty());
    // An export is no save: the document gets no location from it and its count of successful
    // saves stays at zero.
    EXPECT_EQ(m_document->saveOKCounter(), 0);
}

// The estimate writes into a file of the export's folder: the PDF takes its
// title from the document, not from that file.
TEST_F(ExportSheetTest, AnExportedPDFIsTitledAfterTheDocument)
{
    // Three names are in play, those of the document, the estimate's file and the exported file.
    // They all differ, so the title shows which one was used. The document's file need not exist.
    m_document->setFileURL(QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("Holiday.zvm"))));
    startExport(4);
    clickNext();
    ZVSavePanel* panel = savePanel();
    ASSERT_NE(panel, nullptr);
    const QString path = exportTo(*panel, QStringLiteral("Printed.pdf"));
    const std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Holiday"));
}

TEST_F(ExportSheetTest, AFailedEstimateIsWrittenAgainAtNextAndAFailedSaveSaysWhy)
{
    // Every write fails while this hook is set, both in the estimate and in the new attempt at
    // Next.
    m_options->setExportWriteHook([](int) -> std::optional<platform::Error> {
        return platform::Error(QStringLiteral("ZVSaveErrorDomain"), 10402,
                               {{platform::Error::LocalizedFailureReasonKey, QStringLiteral("The disk is full.")}});
    });
    startExport(1);
    EXPECT_EQ(sizeText(1), QStringLiteral("File Size: 0 bytes"));
    EXPECT_FALSE(QFileInfo::exists(m_options->exportFileForTag(1)));

    // Still failing at Next: the reason shows and the sheet stays.
    clickNext();
    // Exactly one error after Next also shows that the failed estimate before it presented
    // nothing; it only left the size at 0 bytes.
    EXPECT_EQ(m_controller.presentedErrors, QStringList({"The disk is full."}));
    EXPECT_TRUE(m_options->exportWindow()->isVisible());
    EXPECT_EQ(savePanel(0), nullptr);

    // An empty hook lets writes through again. The file is still missing, so Next has to write it
    // now instead of trusting the finished estimate.
    m_options->setExportWriteHook({});
    const int written = m_options->exportFilesWritten();
    clickNext();
    EXPECT_EQ(m_options->exportFilesWritten(), written + 1);
    ZVSavePanel* panel = savePanel();
    ASSERT_NE(panel, nullptr);
    // The file went missing before the save.
    QFile::remove(m_options->export_tempFilePath());
    const QString path = exportTo(*panel, QStringLiteral("b.png"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(m_controller.presentedErrors.size(), 2);
    // value(1) gives an empty string when there is no second error, so the test fails with a
    // message where at() would stop the program.
    EXPECT_EQ(m_controller.presentedErrors.value(1), QStringLiteral("The exported file could not be read."));
    // A failure at this last step still ends the export; the sheet does not come back.
    EXPECT_FALSE(m_options->export_inProgress());
}

TEST_F(ExportSheetTest, TheExportFolderIsPrivateAndNothingOutsideItIsTouched)
{
    const QDir temporary(QDir::tempPath());
    // The fixture's own temporary folder exists already and is part of this list, so it cancels
    // out in the comparisons. Hidden entries are included to catch files that begin with a dot.
    const QStringList before = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    startExport(0);
    for (int tag = 1; tag <= 4; ++tag) {
        clickTab(tag);
        settle();
    }
    const QString folder = m_options->exportFolder();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The mask removes the file type bits from the mode. What remains must be 0700: full access
    // for the owner and none for others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("ZanvoraExport-%1-").arg(m_document->uniqueID())));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"ZANVORA_TEMP_EXPORT_FILE.jpg", "ZANVORA_TEMP_EXPORT_FILE.pdf",
                           "ZANVORA_TEMP_EXPORT_FILE.png", "ZANVORA_TEMP_EXPORT_FILE.psd",
                           "ZANVORA_TEMP_EXPORT_FILE.tiff"}));
    QStringList during = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The export's folder is the one permitted addition. With its name taken out, the list must
    // equal the one from before the export.
    during.removeAll(QFileInfo(folder).fileName());
    EXPECT_EQ(during, before);
    m_options->export_action_cancel(m_options->exportCancelButton());
    settle();
    // After cancelling, the folder has to be gone as well, so this time nothing is taken out of
    // the list.
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

} // namespace

}  // namespace ExportSheetTest
