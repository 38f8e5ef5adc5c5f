// Reading a document through the image model's open/save side, writing it in
// the format of a type, the folders a write moves, and revert.
#include "DocumentTestSupport.h"

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "opensave/ZVOS_Errors.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

namespace ZVDocumentReadWriteTest {

using namespace documenttest;

namespace {

class RecordingLayersPalette : public ZVDocumentLayersPalette {
public:
    void loadLayers() override { events().append(QStringLiteral("layers loaded")); }
    void reloadTable() override { events().append(QStringLiteral("layers table reloaded")); }
    void _documentWithUniqueIDWillDealloc(const QString& uniqueID) override { forgotten.append(uniqueID); }
    QStringList forgotten;
};

// Logs the two calls whose place in the revert sequence is checked and keeps the last main window
// it was given. The queries answer with empty values, so a document restoring mask selections from
// this palette finds none.
class RecordingMasksPalette : public ZVDocumentMasksPalette {
public:
    void setMainWindow(QWidget* window) override { mainWindow = window; }
    void loadMasks() override { events().append(QStringLiteral("masks loaded")); }
    void selectionChanged() override { events().append(QStringLiteral("masks selection changed")); }
    void setOpenSelectionIndexes(const QList<qint64>&) override {}
    void setVisibleTableRect(const platform::Rect&) override {}
    QList<qint64> selectionIndexesWithoutQuickMask() const override { return {}; }
    platform::Rect tableVisibleRect() const override { return {}; }
    QWidget* mainWindow = nullptr;
};

class ZVDocumentReadWriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        events().clear();
        // The running test's name is part of the folder, so a file such as a.tif made by one test
        // is not found by another.
        m_folder = zvtest::isolatedRoot() + QStringLiteral("/readwrite-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_folder);
        ZVDocumentCollaborators collaborators;
        // The fixture keeps a second reference to the controller it hands out, so a test can look
        // at what the document did to its window. The pointer stays null until a document asks for
        // a controller.
        collaborators.makeWindowController = [this](ZVDocument&) {
            m_windowController = std::make_shared<StandInWindowController>();
            return m_windowController;
        };
        // The same options object is handed out for each request. A test can therefore set its
        // flags once and have a document created later see them.
        collaborators.makeSavePanelController = [this](ZVDocument&) { return m_options; };
        m_collaborators.emplace(std::move(collaborators));
        ZVDocumentLayersPalette::setShared(&m_layers);
        ZVDocumentMasksPalette::setShared(&m_masks);
        m_document = std::make_shared<ZVDocument>();
    }

    // The document goes first, while the palettes and collaborators are still installed, because
    // its destruction reports its unique ID to the layers palette. The shared palette pointers are
    // then cleared before the members they point to are destroyed.
    void TearDown() override
    {
        m_document.reset();
        ZVDocumentLayersPalette::setShared(nullptr);
        ZVDocumentMasksPalette::setShared(nullptr);
        m_collaborators.reset();
    }

    // Makes sure a file exists at the path and leaves one that is already there untouched. The
    // five bytes written are no image, so a successful read of such a file needs a fake reader;
    // the framework's own readers refuse it.
    QUrl fileURL(const QString& name) const
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write("bytes");
        return QUrl::fromLocalFile(path);
    }

    StandInDocumentController m_controller;
    FakeFileManager m_files;
    RecordingLayersPalette m_layers;
    RecordingMasksPalette m_masks;
    std::shared_ptr<StandInSavePanelController> m_options = std::make_shared<StandInSavePanelController>();
    std::shared_ptr<StandInWindowController> m_windowController;
    std::optional<InstalledCollaborators> m_collaborators;
    std::shared_ptr<ZVDocument> m_document;
    QString m_folder;
};

// Null stands for two cases: a root layer without sublayers, and a front layer that is not a
// bitmap layer. Callers have to check the result before using it.
IMBitmapLayer::Pointer topLayer(const ZVDocument& document)
{
    const auto& layers = document.magickWand().rootLayer()->sublayers();
    return layers.empty() ? nullptr : std::dynamic_pointer_cast<IMBitmapLayer>(layers.front());
}

// Reading.

TEST_F(ZVDocumentReadWriteTest, ReadingPassesTheGateAndTheModelBuildsThePicture)
{
    // Both pointers are taken inside the reader because the document is attached to the open/save
    // object and to the controller only for the length of the read. Once readFromURL has returned,
    // both places must be null again, as checked further down.
    ZVDocument* readingDocument = nullptr;
    ZVDocument* pdfDocumentDuringRead = nullptr;
    m_files.reader = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&) {
        // The downcast holds because the delegate passed to the reader is the model's own
        // IMMagickWandOpenSave, the same object that magickWandOpenSave() returns later.
        readingDocument = static_cast<IMMagickWandOpenSave&>(delegate).getZVDocumentToUse();
        pdfDocumentDuringRead = m_controller.currentPDFDocument;
        return deliverPicture(delegate, 2, 1);
    };
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(fileURL(QStringLiteral("photo.png")), QStringLiteral("PNG"), &error));

    // The whole log is compared, so the order counts: the wait comes before the document is set,
    // and the clearing comes after the read.
    EXPECT_EQ(events(), (QStringList{"pdf wait", "pdf document set", "read", "pdf document cleared"}));
    EXPECT_EQ(readingDocument, m_document.get());
    EXPECT_EQ(pdfDocumentDuringRead, m_document.get());
    EXPECT_EQ(m_document->magickWandOpenSave().getZVDocumentToUse(), nullptr);
    EXPECT_EQ(m_controller.currentPDFDocument, nullptr);
    EXPECT_TRUE(m_document->fitOnStartup());

    const IMMagickWand& model = m_document->magickWand();
    EXPECT_EQ(model.imageSize(), platform::Size(2, 1));
    EXPECT_EQ(model.imageResolution(), platform::Size(72, 72));
    ASSERT_EQ(model.layersList().size(), 1u);
    const IMBitmapLayer::Pointer layer = topLayer(*m_document);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name(), QStringLiteral("Untitled Layer"));
    // Red, green, blue, alpha (1, 0, 200, 255) stored as blue, green, red, alpha.
    const auto* bytes = static_cast<const std::uint8_t*>(layer->layerPixelsHolder()->_imageBuffer()->bytes());
    // At four bytes a pixel, offsets 4 to 7 are the second pixel of the first row. Red 1 and blue
    // 200 differ, so a missing swap would show as 1, 0, 200, 255 and fail.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes + 4, bytes + 8)), (std::vector<std::uint8_t>{200, 0, 1, 255}));

    // Only the document's own folders follow the file.
    EXPECT_EQ(m_document->saveAs_getLastUsedPath(), m_folder);
    EXPECT_EQ(m_document->export_getLastUsedPath(), m_folder);
    // A read leaves the controller's shared folders empty. They move with a successful save, as
    // the table of operations further down shows.
    EXPECT_TRUE(m_controller.saveAsGlobal.isEmpty());
    EXPECT_TRUE(m_controller.exportGlobal.isEmpty());
}

// Three pages arrive through three callbacks within one read and must end up in one document. The
// first name carries no number and the numbered ones start at 3, not at 2.
TEST_F(ZVDocumentReadWriteTest, PagesOfOneFileBecomeLayersNamedByTheirNumber)
{
    m_files.reader = [](ZVOS_OpenSaveDelegate& delegate, const QUrl&) -> std::optional<platform::Error> {
        for (qint64 page = 0; page < 3; ++page) {
            const QVariantMap properties{{ZVOS_ImageProperty::MultiPageNumber, page},
                                         {ZVOS_ImageProperty::MultiPageCount, qint64(3)}};
            // An error from one page ends the loop and becomes the result of the read, so later
            // pages are not delivered on top of a failed one.
            if (auto error = deliverPicture(delegate, 4 + page, 3, properties))
                return error;
        }
        return std::nullopt;
    };
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(fileURL(QStringLiteral("pages.tif")), QStringLiteral("TIFF"), &error));
    QStringList names;
    for (const IMBaseLayer::Pointer& layer : m_document->magickWand().layersList())
        names.append(layer->name());
    // Sorting leaves the stacking order out of the comparison; this test fixes the set of names,
    // not which page lies on top.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Untitled Layer", "Untitled Layer 3", "Untitled Layer 4"}));
    // The widths delivered are 4, 5 and 6, so a width of 6 can only come from the last page.
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(6, 3)) << "the last page's size";
}

TEST_F(ZVDocumentReadWriteTest, EveryFailureToReadReachesTheCallerAsAnOpenErrorNamingTheFile)
{
    const QUrl url = fileURL(QStringLiteral("broken.png"));
    const QString path = url.toLocalFile();
    struct Case {
        const char* what;
        FakeFileManager::Reader reader;
        QString domain;
        int code;
        // Says whether the caller's error must carry the path. The first reader returns its error
        // without one, so the path has to be added on the way out; the last two errors pass
        // through without it.
        bool namesTheFile;
    };
    const Case cases[] = {
        {"damaged data without a path",
         [](ZVOS_OpenSaveDelegate&, const QUrl&) { return std::optional(ZVOS_openError(ZVOSDamagedImageError, {})); },
         ZVOpenSaveErrorDomain, ZVOSDamagedImageError, true},
        {"a callback the model does not take yet",
         [](ZVOS_OpenSaveDelegate& delegate, const QUrl&) {
             return delegate.ZVOS_OldZVM_addMaskWithInfo_size(ZVOS_OldZVMLayerMaskInfo());
         },
         ZVOpenSaveErrorDomain, ZVOSUnknownFormatError, true},
        {"a flat callback without pixels",
         [](ZVOS_OpenSaveDelegate& delegate, const QUrl&) {
             return delegate.ZVOS_LoadImageWith_width(3, 3, 12, nullptr, {}, {}, false, false);
         },
         ZVOpenSaveErrorDomain, ZVOSDamagedImageError, true},
        {"pages opened in documents of their own",
         [](ZVOS_OpenSaveDelegate&, const QUrl&) {
             return std::optional(platform::Error(ZVOpenSaveErrorDomain, ZVOSOpenedInNewDocumentsError));
         },
         ZVOpenSaveErrorDomain, ZVOSOpenedInNewDocumentsError, false},
        {"the layered loader's bad layer data",
         [](ZVOS_OpenSaveDelegate&, const QUrl&) { return std::optional(platform::Error(ZVOpenSaveErrorDomain, 0)); },
         ZVOpenSaveErrorDomain, 0, false},
    };
    for (const Case& item : cases) {
        m_files.reader = item.reader;
        // A new document for each case keeps what one failed read leaves behind, such as the
        // recorded folder, from satisfying the checks of the next.
        const auto document = std::make_shared<ZVDocument>();
        platform::Error error;
        EXPECT_FALSE(document->readFromURL(url, QStringLiteral("PNG"), &error)) << item.what;
        EXPECT_EQ(error.domain(), item.domain) << item.what;
        EXPECT_EQ(error.code(), item.code) << item.what;
        // A missing key gives an invalid variant, whose string is empty. That is why comparing
        // with an empty QString proves that no path was added.
        EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), item.namesTheFile ? path : QString())
            << item.what;
        EXPECT_EQ(document->saveAs_getLastUsedPath(), m_folder) << "a failed read still records the folder";
    }
}

TEST_F(ZVDocumentReadWriteTest, TheFrameworksOwnReadersOpenAPlainFileAndRefuseGarbage)
{
    // The empty set of calls sends the read to the framework's own readers instead of the fakes.
    // The set that was installed is returned and kept, so the end of the test can put it back.
    IMMagickWandOpenSave::FileManagerCalls fake = IMMagickWandOpenSave::setFileManagerCallsForTesting({});
    const QString picture = m_folder + QStringLiteral("/real.png");
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(picture, "PNG"));
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(QUrl::fromLocalFile(picture), QStringLiteral("PNG"), &error))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(5, 4));

    // The name and the type both say PNG while the content is the placeholder text, so the refusal
    // has to come from looking at the data.
    const QUrl garbage = fileURL(QStringLiteral("garbage.png"));
    const auto other = std::make_shared<ZVDocument>();
    EXPECT_FALSE(other->readFromURL(garbage, QStringLiteral("PNG"), &error));
    EXPECT_EQ(error.domain(), ZVOpenSaveErrorDomain);
    EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), garbage.toLocalFile());
    IMMagickWandOpenSave::setFileManagerCallsForTesting(std::move(fake));
}

// The compression sits in a TIFF dictionary nested inside the image properties. PackBits (32773)
// and LZW (5) both lead to index 1, uncompressed (1) to index 0.
TEST_F(ZVDocumentReadWriteTest, AnOpenedTIFFsCompressionBecomesTheNextSavesChoice)
{
    const auto tiffWith = [](const QVariant& compression) {
        return QVariantMap{{ZVOS_ImageProperty::TIFFDictionary,
                            QVariantMap{{ZVOS_ImageProperty::TIFFCompression, compression}}}};
    };
    struct Case {
        const char* what;
        QVariantMap properties;
        int index;
        // Tells the two zeros apart. An uncompressed file has made the choice, so the flag is
        // false; a file without TIFF properties leaves index 0 with the flag true, and the choice
        // still has to come from the panel.
        bool takeFromPanel;
    };
    const Case cases[] = {
        {"PackBits", tiffWith(qint64(32773)), 1, false},
        {"LZW", tiffWith(qint64(5)), 1, false},
        {"uncompressed", tiffWith(qint64(1)), 0, false},
        {"no TIFF properties", {}, 0, true},
    };
    for (const Case& item : cases) {
        m_files.reader = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&) {
            return deliverPicture(delegate, 1, 1, item.properties);
        };
        const auto document = std::make_shared<ZVDocument>();
        platform::Error error;
        ASSERT_TRUE(document->readFromURL(fileURL(QStringLiteral("a.tif")), QStringLiteral("TIFF"), &error));
        EXPECT_EQ(document->save_tiffCompressionIndex(), item.index) << item.what;
        EXPECT_EQ(document->save_needToTakeTIFFCompressionFromPanel(), item.takeFromPanel) << item.what;
    }
}

// Writing.

TEST_F(ZVDocumentReadWriteTest, WritingHandsTheFrameworkTheTypeAndItsFormatName)
{
    // Taken during the write for the same reason as in the read: the open/save object knows its
    // document only while the call runs, and the pointer is null again afterwards.
    ZVDocument* writingDocument = nullptr;
    m_files.writer = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&, const QString&, const char*) {
        writingDocument = static_cast<IMMagickWandOpenSave&>(delegate).getZVDocumentToUse();
        return std::optional<platform::Error>();
    };
    // The URL is built by hand because fileURL() would create a file at the destination first.
    const QUrl url = QUrl::fromLocalFile(m_folder + QStringLiteral("/out.png"));
    platform::Error error;
    ASSERT_TRUE(m_document->writeToURL(url, QStringLiteral("public.png"), platform::SaveOperation::SaveAs, {}, &error));
    // The logged entry holds both arguments, the type as the caller gave it and the format name
    // found for it: public.png becomes PNG.
    EXPECT_EQ(events(), QStringList{"write public.png PNG"});
    EXPECT_EQ(writingDocument, m_document.get());
    EXPECT_EQ(m_document->magickWandOpenSave().getZVDocumentToUse(), nullptr);
    EXPECT_EQ(m_document->saveOKCounter(), 1);
    EXPECT_FLOAT_EQ(m_document->lastReportedSaveProgress(), 2);
    // A bare writeToURL leaves this flag raised. After a saveToURL, the table of operations below
    // finds the folder moved and the flag lowered.
    EXPECT_TRUE(m_document->saveAs_needChangeSaveAsPath());
}

// The lookup of the format name has to fail before the framework is called. An empty log and an
// unchanged counter prove that order, and the error still names the destination.
TEST_F(ZVDocumentReadWriteTest, ATypeTheTablesDoNotKnowIsRefusedInsteadOfWrittenAsJPEG)
{
    const QUrl url = QUrl::fromLocalFile(m_folder + QStringLiteral("/out.xyz"));
    platform::Error error;
    EXPECT_FALSE(m_document->writeToURL(url, QStringLiteral("com.example.unknown"), platform::SaveOperation::SaveAs,
                                        {}, &error));
    EXPECT_EQ(error.domain(), ZVSaveErrorDomain);
    EXPECT_EQ(error.code(), ZVSaveUnknownError);
    EXPECT_EQ(error.userInfo().value(ZVOSFilePathKey).toString(), url.toLocalFile());
    EXPECT_TRUE(events().isEmpty()) << "the framework is not asked";
    EXPECT_EQ(m_document->saveOKCounter(), 0);
}

TEST_F(ZVDocumentReadWriteTest, AFailedWriteCopiesTheErrorAndMovesNoFolder)
{
    m_files.writer = [](ZVOS_OpenSaveDelegate&, const QUrl&, const QString&, const char*) {
        // This path differs from the real destination on purpose. An error rebuilt by the document
        // with its own path would fail the comparison, so the test proves that the framework's
        // error is handed on whole, user info included.
        return std::optional(platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError, {{"_filePath", "/x/out.png"}}));
    };
    platform::Error error;
    EXPECT_FALSE(m_document->saveToURL(QUrl::fromLocalFile(m_folder + "/out.png"), QStringLiteral("PNG"),
                                       platform::SaveOperation::SaveAs, &error));
    EXPECT_EQ(error, platform::Error(ZVSaveErrorDomain, ZVSaveUnknownError, {{"_filePath", "/x/out.png"}}));
    EXPECT_EQ(m_document->saveOKCounter(), 0);
    // Both flags must stay down, since a raised one would be left over from a write that did not
    // happen. The document does not take on the destination as its URL either.
    EXPECT_FALSE(m_document->saveAs_needChangeSaveAsPath());
    EXPECT_FALSE(m_document->export_needChangeExportPath());
    EXPECT_TRUE(m_controller.saveAsGlobal.isEmpty());
    EXPECT_TRUE(m_document->fileURL().isEmpty());
}

// Save As moves the Save As folder unless an export is in progress. Save To with the copy box
// ticked moves the export folder for PNG but not for ZVM. The box has no effect on Save As, and
// the counter rises for Save As, even during an export, but not for Save To.
TEST_F(ZVDocumentReadWriteTest, ASuccessfulWriteMovesTheFoldersItsOperationCallsFor)
{
    struct Case {
        const char* what;
        platform::SaveOperation operation;
        QString type;
        bool copyBox, exporting;
        bool saveAsMoves, exportMoves;
        int saveOKCounter;
    };
    const Case cases[] = {
        {"Save As", platform::SaveOperation::SaveAs, "PNG", false, false, true, false, 1},
        {"Save To a copy in a flat format", platform::SaveOperation::SaveTo, "PNG", true, false, false, true, 0},
        {"Save To a copy in the layered format", platform::SaveOperation::SaveTo, "ZVM", true, false, false, false, 0},
        {"a save during an Export", platform::SaveOperation::SaveAs, "PNG", false, true, false, false, 1},
        {"the copy box with Save As is no copy", platform::SaveOperation::SaveAs, "PNG", true, false, true, false, 1},
    };
    for (const Case& item : cases) {
        // The controller outlives the loop, so a folder left by the previous case has to go before
        // the next one is judged.
        m_controller.saveAsGlobal.clear();
        m_controller.exportGlobal.clear();
        m_options->savingAsCopy = item.copyBox;
        m_options->exportInProgress = item.exporting;
        const auto document = std::make_shared<ZVDocument>();
        // The case's own text names the folder, for example "Save As" with the file "out" in it.
        // As the names differ, a path recorded for one case cannot match another.
        const QString folder = m_folder + QStringLiteral("/") + QString::fromLatin1(item.what);
        platform::Error error;
        ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(folder + QStringLiteral("/out")), item.type,
                                        item.operation, &error))
            << item.what;
        // The comparison with the folder gives a bool that is checked against the table, so one
        // line covers both the cases that must move the folder and those that must not.
        EXPECT_EQ(m_controller.saveAsGlobal == folder, item.saveAsMoves) << item.what;
        EXPECT_EQ(m_controller.exportGlobal == folder, item.exportMoves) << item.what;
        EXPECT_EQ(document->saveAs_getLastUsedPath() == folder, item.saveAsMoves) << item.what;
        EXPECT_EQ(document->saveOKCounter(), item.saveOKCounter) << item.what;
        EXPECT_FALSE(document->saveAs_needChangeSaveAsPath()) << item.what;
        EXPECT_FALSE(document->export_needChangeExportPath()) << item.what;
    }
}

// Revert.

TEST_F(ZVDocumentReadWriteTest, RevertReadsTheFileAgainAndRefreshesTheWindowAndPalettes)
{
    // The reader captures this by reference. Changing it to 3 later plays a file that was changed
    // on disk, so the revert has to deliver a picture of another size than the first read.
    int size = 2;
    m_files.reader = [&](ZVOS_OpenSaveDelegate& delegate, const QUrl&) { return deliverPicture(delegate, size, size); };
    const QUrl url = fileURL(QStringLiteral("revert.png"));
    platform::Error error;
    ASSERT_TRUE(m_document->readFromURL(url, QStringLiteral("PNG"), &error));
    // Revert works from the document's own URL and type, so both are set here after the direct
    // call of readFromURL.
    m_document->setFileURL(url);
    m_document->setFileType(QStringLiteral("PNG"));
    m_document->makeWindowControllers();
    // Switched off so that the check at the end shows the revert itself turned it on again, not
    // that it was left from the first read.
    m_document->_setShouldFitImageOnSTartup(false);
    // The step does nothing when undone; it is there to make the document count as edited. The
    // pending run loop actions are run before that state is checked.
    m_document->undoManager()->registerUndoWithTarget(this, [] {});
    platform::RunLoop::runPendingActionsForTesting();
    ASSERT_TRUE(m_document->isDocumentEdited());

    size = 3;
    // Drops the entries of the first read and of making the window, so the list below holds the
    // revert's calls alone.
    events().clear();
    // Answers with the first button, which the check below shows to be Revert. The next test
    // answers with 1 to cancel.
    AlertAnswerer revert(0);
    m_document->revertDocumentToSaved();
    ASSERT_EQ(revert.alerts.size(), 1u);
    EXPECT_EQ(revert.alerts[0].buttons.first(), QStringLiteral("Revert"));
    EXPECT_EQ(m_document->magickWand().imageSize(), platform::Size(3, 3));
    EXPECT_EQ(m_windowController->view.imageSize, platform::Size(3, 3));
    // The order is fixed: the file is read completely, then the window takes the new size, then
    // the layers palette loads, then the masks palette. The palettes thus load from the new
    // picture.
    EXPECT_EQ(events(), (QStringList{"pdf wait", "pdf document set", "read", "pdf document cleared", "window resized",
                                     "layers loaded", "layers table reloaded", "masks loaded",
                                     "masks selection changed"}));
    EXPECT_EQ(m_masks.mainWindow, m_windowController->window());
    // At least one notice is required; the exact number is left open.
    EXPECT_GE(m_windowController->imageChanges, 1);
    EXPECT_FALSE(m_document->isDocumentEdited());
    EXPECT_FALSE(m_document->validateMenuItem(ZVDocument::UndoMenuTag)) << "the old steps are gone";
    EXPECT_TRUE(m_document->fitOnStartup());
}

TEST_F(ZVDocumentReadWriteTest, ACancelledRevertReadsNothingAndAFailedOneIsPresented)
{
    m_document->setFileURL(fileURL(QStringLiteral("kept.png")));
    m_document->setFileType(QStringLiteral("PNG"));
    {
        // The inner block ends this answerer before the second one is created, so the two do not
        // overlap.
        AlertAnswerer cancel(1);
        m_document->revertDocumentToSaved();
        EXPECT_EQ(cancel.alerts.size(), 1u);
        EXPECT_FALSE(events().contains(QStringLiteral("read")));
    }
    m_files.reader = [](ZVOS_OpenSaveDelegate&, const QUrl&) {
        return std::optional(ZVOS_openError(ZVOSDamagedImageError, {}));
    };
    // One answerer serves both alerts: button 0 confirms the question, and the same answer then
    // dismisses the error that the failed read brings up.
    AlertAnswerer revert(0);
    m_document->revertDocumentToSaved();
    ASSERT_EQ(revert.alerts.size(), 2u) << "the question, then the error";
    EXPECT_EQ(revert.alerts[1].messageText, QStringLiteral("The image in the file is damaged or too large."));
}

TEST_F(ZVDocumentReadWriteTest, ADocumentGoingTellsTheLayersPalette)
{
    // The ID has to be copied before the reset, since the document is gone afterwards. The fixture
    // holds the last reference, so the reset destroys it at once, and the second reset in TearDown
    // does nothing.
    const QString uniqueID = m_document->uniqueID();
    m_document.reset();
    EXPECT_EQ(m_layers.forgotten, QStringList{uniqueID});
}

} // namespace

}  // namespace ZVDocumentReadWriteTest
